// tqlib: keeps libraries of COFF objects. One run performs one command on
// one library file.
#include <iostream>

#include "archiver.h"
#include "arparser.h"
#include "banners.h"
#include "cmdline.h"
#include "toolmsg.h"

int main(int argc, char **argv)
{
    // Messages and everything else reach the standard output in the order
    // they are written.
    std::cerr.rdbuf(std::cout.rdbuf());
    Archiver archiver;

    // Quiet before the banner, wherever it stands.
    if (readEarlySwitches(argc, argv, SwitchCase::AnyCase).quiet)
        setQuiet(1);
    if (!getQuiet())
        std::cout << librarianBanner() << "\n" << copyrightBanner() << "\n\n";

    ArParser::parse(argc, argv, archiver);
    const int result = archiver.run();
    // Any error reported (a duplicate definition found while listing, say)
    // fails the run, even when the command itself went through.
    finish(result == 1 && errorCount() == 0 ? 0 : 1);
}
