// tq2hex: writes the program memory of a linked COFF executable as Intel HEX.
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "banners.h"
#include "cmdline.h"
#include "coff.h"
#include "coff2hex.h"
#include "hexcmdline.h"
#include "programfit.h"
#include "toolmsg.h"

namespace {

// The conversion after a valid command line; the exit status.
int convert(const HexOptions &options)
{
    // Read and checked as every reader of an executable checks it; an
    // object that was never linked has no addresses to program. What the
    // linker would never write (an unknown processor, a section without a
    // type, sections past the device or on one another) is refused as
    // tq2cod refuses it.
    std::unique_ptr<Coff> coff = Coff::makeExecutable(options.coffFile);
    if (!coff || !checkExecutable(*coff))
        return 1;
    coff2hex image;
    if (image.make(*coff, options.ranges) == nullptr)
        return 1;
    coff.reset();
    if (!image.write(options.format))
        return 1;
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    // Messages and totals share the standard output, in the order written.
    std::cerr.rdbuf(std::cout.rdbuf());

    const std::vector<std::string> args(argv, argv + argc);
    // Quiet before the banner; verbose counts once the command line is read.
    if (readEarlySwitches(argc, argv, SwitchCase::AnyCase).quiet)
        setQuiet(1);
    if (!getQuiet())
        std::cout << hexConverterBanner() << "\n" << copyrightBanner() << "\n";

    HexOptions options;
    const int outcome = parseHexCommandLine(args, options);
    if (outcome != HEX_CMD_OK) {
        if (!getQuiet())
            std::cout << options.fault << hexCommandLineMessage(outcome);
        std::cout.flush();
        return 1;
    }
    if (options.verbose)
        setVerbose(1);

    finish(convert(options));
}
