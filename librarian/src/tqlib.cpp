// tqlib: keeps libraries of COFF objects. One run performs one command on
// one library file.
#include <cstring>
#include <iostream>

#include "archiver.h"
#include "arparser.h"
#include "banners.h"
#include "toolmsg.h"

int main(int argc, char **argv)
{
    // Messages and everything else reach the standard output in the order
    // they are written.
    std::cerr.rdbuf(std::cout.rdbuf());
    Archiver archiver;

    for (int i = 0; i < argc; ++i) {
        if (std::strcmp(argv[i], "-q") == 0 || std::strcmp(argv[i], "/q") == 0 ||
            std::strcmp(argv[i], "-Q") == 0 || std::strcmp(argv[i], "/Q") == 0) {
            setQuiet(1);
        }
    }
    if (!getQuiet())
        std::cout << librarianBanner() << "\n" << copyrightBanner() << "\n\n";

    ArParser::parse(argc, argv, archiver);
    const int result = archiver.run();
    // Any error reported (a duplicate definition found while listing, say)
    // fails the run, even when the command itself went through.
    finish(result == 1 && errorCount() == 0 ? 0 : 1);
}
