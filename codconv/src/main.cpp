// tq2cod: converts a COFF executable into a COD debug file (in the current
// directory) and a listing (beside the executable).
#include <climits>
#include <cstdlib>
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

// What the command line asks.
struct CodRequest {
    std::string coffName;
    bool haveName = false;
    bool noListing = false;
    bool havePageLength = false;
    int length = 0;
};

[[noreturn]] void usage();

// tq2cod's options, in the order of its usage line: each switch the switch
// character and its letter, in either case, nothing glued to it; a value is
// the next argument, whatever it looks like. The handlers fill *REQUEST.
OptionTable codOptions(CodRequest *request)
{
    const OptionSpelling spelling{OptionMatch::Whole, SwitchCase::AnyCase};
    OptionTable table;
    table.rows = {
        optionRow(spelling, "n", OptionValue::Next,
                  [request](const OptionUse &use) {
                      if (!use.hasValue)
                          usage();
                      // A typo would change the listing's pages without a word.
                      const std::string fault = numberFault(use.value, INT_MAX, true);
                      if (!fault.empty()) {
                          report(MSG_ERROR, "main()",
                                 use.arg + " requires <listingPageLength>: '" + use.value +
                                     "' is not a valid number: " + fault + ".",
                                 false);
                          finish(1);
                      }
                      request->length = pageLength(use.value);
                      request->havePageLength = true;
                      return OptionStep::Continue;
                  },
                  {"[-n, /n <listingPageLength>]"}),
        optionRow(spelling, "d", OptionValue::None,
                  [request](const OptionUse &) {
                      request->noListing = true;
                      return OptionStep::Continue;
                  },
                  {"[-d, /d]"}),
        // Taken before anything was printed.
        quietOption(spelling, keepReading, {"[-q, /q]"}),
        // Taken in its place: a refused /n before it ends the run without
        // the warning count.
        verboseOption(spelling,
                      [](const OptionUse &) {
                          setVerbose(1);
                          return OptionStep::Continue;
                      }),
    };
    // A switch it does not know ("/x"): named before the usage line.
    table.unknown = [](const OptionUse &use) -> OptionStep {
        if (!getQuiet())
            std::cout << "unknown switch: " << use.arg << "\n";
        usage();
    };
    // Any other argument (an absolute path too) names the file; a second one
    // is refused.
    table.operand = [request](const std::string &arg) {
        if (request->haveName)
            usage();
        request->coffName = arg;
        request->haveName = true;
        return OptionStep::Continue;
    };
    return table;
}

void usage()
{
    if (!getQuiet()) {
        std::string line = "Usage: tq2cod";
        for (const std::string &part : optionHelp(codOptions(nullptr)))
            line += " " + part;
        std::cout << line << " <coffFile>" << std::endl;
    }
    std::exit(1);
}

int run(int argc, char **argv)
{
    // Quiet before the banner; verbose is taken in its place among the
    // switches.
    if (readEarlySwitches(argc, argv, SwitchCase::AnyCase).quiet)
        setQuiet(1);
    if (!getQuiet())
        std::cout << codConverterBanner() << std::endl << copyrightBanner() << std::endl;

    CodRequest request;
    readOptions(argc, argv, codOptions(&request));
    if (!request.haveName)
        usage();
    if (request.noListing && request.havePageLength)
        report(MSG_WARNING, "main()", "no listing file generated: /n switch ignored", false);

    // Read and checked as every reader of an executable checks it; an
    // object that was never linked has no addresses to list.
    std::unique_ptr<Coff> coff = Coff::makeExecutable(request.coffName);
    if (!coff)
        return 1;
    Coff2Cod converter;
    if (converter.convert(*coff, request.length, request.noListing) == nullptr)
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
