// tq2cod: converts a COFF executable into a COD debug file (in the current
// directory) and a listing (beside the executable).
#include <climits>
#include <iostream>
#include <memory>
#include <string>

#include "banners.h"
#include "cmdline.h"
#include "coff.h"
#include "coff2cod.h"
#include "textutil.h"
#include "toolmsg.h"

namespace {

const char kUsage[] = "Usage: tq2cod [-n, /n <listingPageLength>] [-d, /d] [-q, /q] <coffFile>";

// The leading decimal digits of the text; none give 0.
int pageLength(const std::string &text)
{
    long long value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            break;
        value = value * 10 + (c - '0');
        if (value > INT_MAX)
            value = INT_MAX;
    }
    return static_cast<int>(value);
}

[[noreturn]] void usage()
{
    if (!getQuiet())
        std::cout << kUsage << std::endl;
    std::exit(1);
}

int run(int argc, char **argv)
{
    // Quiet before the banner; verbose is taken in its place among the
    // switches (a refused /n before it ends the run without the warning count).
    if (readEarlySwitches(argc, argv, SwitchCase::AnyCase).quiet)
        setQuiet(1);
    if (!getQuiet())
        std::cout << codConverterBanner() << std::endl << copyrightBanner() << std::endl;

    std::string coffName;
    bool haveName = false;
    bool noListing = false;
    bool havePageLength = false;
    int length = 0;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // A switch's letter is compared without regard to case; any other
        // argument (an absolute path too) names the file.
        const std::string option = switchWord(arg);
        if (option == "-n" || option == "/n") {
            if (i + 1 >= argc)
                usage();
            const std::string text = argv[++i];
            // A typo would change the listing's pages without a word.
            const std::string fault = numberFault(text, INT_MAX, true);
            if (!fault.empty()) {
                report(MSG_ERROR, "main()",
                       arg + " requires <listingPageLength>: '" + text + "' is not a valid number: " + fault + ".",
                       false);
                finish(1);
            }
            length = pageLength(text);
            havePageLength = true;
        } else if (option == "-q" || option == "/q") {
            // Taken before anything was printed.
        } else if (option == "-v" || option == "/v") {
            setVerbose(1);
        } else if (option == "-d" || option == "/d") {
            noListing = true;
        } else if (isSwitchArgument(arg)) {
            // A switch it does not know ("/x"): named before the usage line.
            if (!getQuiet())
                std::cout << "unknown switch: " << arg << "\n";
            usage();
        } else {
            if (haveName)
                usage();
            coffName = arg;
            haveName = true;
        }
    }
    if (!haveName)
        usage();
    if (noListing && havePageLength)
        report(MSG_WARNING, "main()", "no listing file generated: /n switch ignored", false);

    // Read and checked as every reader of an executable checks it; an
    // object that was never linked has no addresses to list.
    std::unique_ptr<Coff> coff = Coff::makeExecutable(coffName);
    if (!coff)
        return 1;
    Coff2Cod converter;
    if (converter.convert(*coff, length, noListing) == nullptr)
        return 1;
    if (!converter.preWrite() || !converter.writeOutputs())
        return 1;
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    // Messages reach the standard output in the order they were written.
    std::cerr.rdbuf(std::cout.rdbuf());
    const int status = run(argc, argv);
    finish(status);
}
