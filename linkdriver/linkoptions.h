// What the link driver reads of the linker's command line, the argument
// vectors it gives the three programs it starts, and the files the
// converters will write (which the linker engine checks before the link).
#ifndef LINKOPTIONS_H
#define LINKOPTIONS_H

#include <string>
#include <utility>
#include <vector>

// The options meant for the converters. Everything else on the command line
// is only the linker engine's business.
struct LinkOptions {
    std::string outputFile = "a.out"; // o: the executable both converters read
    bool hasPageLength = false;       // n given
    std::string pageLength;           // n: the listing's page length
    bool noListing = false;           // d
    bool hasHexFormat = false;        // a given
    std::string hexFormat;            // a: the HEX variant
    bool quiet = false;               // q
    bool verbose = false;             // v
};

// Scans the arguments after the program name by a table of six rows
// (cmdline.h). The switch letter is the second character, case-insensitive;
// a, n and o take the rest of the argument or, when that is empty, the next
// argument; d, q and v are flags; later options override earlier ones;
// anything else is skipped.
LinkOptions scanLinkOptions(const std::vector<std::string> &args);

// The COD converter's arguments after its program name: /v, /q, /d, /n with
// the page length (each when given), then the output file.
std::vector<std::string> codConverterArgs(const LinkOptions &options);

// The HEX converter's arguments after its program name: /v, /q, /a with the
// format (each when given), then the output file.
std::vector<std::string> hexConverterArgs(const LinkOptions &options);

// The environment variable that tqlink sets to "1" for the linker engine
// alone: the converters will run on the executable, so the engine checks
// the files they will write (converterOutputs of its own command line, read
// by scanLinkOptions as tqlink reads it) with its own outputs, before it
// writes anything.
extern const char *const kConvertersFollow;

// The files the converters will write for these options, each with its kind
// as messages name it: the COD file, the listing (unless d), the HEX file or
// files of the a variant (none for a variant the engine refuses). The names
// are those the converters take (convertnames.h).
std::vector<std::pair<std::string, std::string>> converterOutputs(const LinkOptions &options);

#endif
