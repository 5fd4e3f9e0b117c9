// The link driver's option scan and the converters' argument vectors.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "linkoptions.h"

namespace {

using Args = std::vector<std::string>;

// One command line and the two argument vectors that must come of it. Since the scan's result is
// checked through both converters, a row also shows which options each of them is given.
struct ScanCase {
    const char *what;
    Args args; // after the program name
    Args cod;  // the COD converter's arguments after its name
    Args hex;  // the HEX converter's arguments after its name
};

// The converters' arguments have a fixed order whatever the order of the input: /v, /q, then /d
// and /n for COD or /a for HEX, and the file last. A value is the rest of its argument or else the
// whole next one, so "-output.cof" yields "utput.cof". In "/o", "/q", "/a", "-d", the "/q" is
// consumed as the file name and becomes "/./q", and "-d" becomes the format; neither acts as a
// switch.
const ScanCase kScanCases[] = {
    {"no arguments", {}, {"a.out"}, {"a.out"}},
    {"inputs only", {"app.lkr", "app.o", "c.lib"}, {"a.out"}, {"a.out"}},
    {"the usual link with every converter option",
     {"/o", "out.cof", "/n", "60", "/a", "INHX8M", "/q", "app.lkr", "app.o"},
     {"/q", "/n", "60", "out.cof"},
     {"/q", "/a", "INHX8M", "out.cof"}},
    {"all options, converters' order",
     {"/n", "60", "/d", "/a", "INHX32", "/v", "/q", "/o", "x.cof"},
     {"/v", "/q", "/d", "/n", "60", "x.cof"},
     {"/v", "/q", "/a", "INHX32", "x.cof"}},
    {"value in the same argument", {"/oout.cof", "/n55", "/aINHX8S"}, {"/n", "55", "out.cof"},
     {"/a", "INHX8S", "out.cof"}},
    {"letters in upper case, '-' switches", {"-O", "out.cof", "-N", "10", "-AINHX32", "-D", "-Q", "-V"},
     {"/v", "/q", "/d", "/n", "10", "out.cof"},
     {"/v", "/q", "/a", "INHX32", "out.cof"}},
    {"only the second character counts", {"-quiet", "/verbose", "/dump", "-output.cof"},
     {"/v", "/q", "/d", "utput.cof"},
     {"/v", "/q", "utput.cof"}},
    {"a repeated option overrides", {"/o", "a.cof", "/n", "10", "/o", "b.cof", "/n", "20", "/aINHX8M", "/a", "INHX32"},
     {"/n", "20", "b.cof"},
     {"/a", "INHX32", "b.cof"}},
    {"the value is the next argument whatever it is", {"/o", "/q", "/a", "-d"}, {"/./q"}, {"/a", "-d", "/./q"}},
    {"an executable in the root folder goes as a path, never as a switch", {"/o", "/app.cof"}, {"/./app.cof"},
     {"/./app.cof"}},
    {"other letters are skipped with their own argument only",
     {"/m", "app.map", "/l", "lib", "/k", "lkr", "/s", "/h", "/x"},
     {"a.out"},
     {"a.out"}},
    {"a value missing at the end", {"/q", "/o"}, {"/q", ""}, {"/q", ""}},
    {"a missing format is left out", {"/q", "/a"}, {"/q", "a.out"}, {"/q", "/a", "a.out"}},
    {"a missing page length is left out", {"/n"}, {"/n", "a.out"}, {"a.out"}},
    {"absolute paths are files, not switches",
     {"/usr/src/app/app.lkr", "/abs/dir/x.o", "/data/n.lib", "/q"},
     {"/q", "a.out"},
     {"/q", "a.out"}},
    {"an absolute output path", {"/o", "/tmp/build dir/out.cof"}, {"/tmp/build dir/out.cof"},
     {"/tmp/build dir/out.cof"}},
    {"blanks and quotes in the output name stay", {"-o", "my \"out\" 'x'.cof"}, {"my \"out\" 'x'.cof"},
     {"my \"out\" 'x'.cof"}},
    {"bare '/' and '-' and empty arguments are skipped", {"/", "-", "", "app.lkr"}, {"a.out"}, {"a.out"}},
    {"a letter outside A-Z is not lowered", {"/\xc3\x84", "x"}, {"a.out"}, {"a.out"}},
};

TEST(LinkOptionsTest, ScanAndConverterArguments)
{
    // Both vectors are built from one scan, so building the first must leave the options as the
    // second needs them.
    for (const ScanCase &c : kScanCases) {
        SCOPED_TRACE(c.what);
        const LinkOptions options = scanLinkOptions(c.args);
        EXPECT_EQ(codConverterArgs(options), c.cod);
        EXPECT_EQ(hexConverterArgs(options), c.hex);
    }
}

// Absolute paths whose first letter is a switch's are inputs, not switches
// (the rule itself: tests/coff/cmdline_test.cpp).
TEST(LinkOptionsTest, AbsolutePathsAreNoSwitches)
{
    // "/q/app.o", "/v/x.lkr", "/d/c.lib" and "/a/b.o" each start like a switch but have a second
    // slash. The bare "/o" is still one and takes the next argument, itself an absolute path, as
    // its value.
    const LinkOptions options =
        scanLinkOptions({"/q/app.o", "/v/x.lkr", "/d/c.lib", "/o", "/out/app.cof", "/a/b.o"});
    EXPECT_FALSE(options.quiet);
    EXPECT_FALSE(options.verbose);
    EXPECT_FALSE(options.noListing);
    EXPECT_FALSE(options.hasHexFormat);
    EXPECT_EQ(options.outputFile, "/out/app.cof");
}

TEST(LinkOptionsTest, TheFilesTheConvertersWillWrite)
{
    using Outputs = std::vector<std::pair<std::string, std::string>>;
    // The outputs are pairs of label and path. They are compared as a vector, so their order
    // counts as well.
    struct Case {
        Args args;
        Outputs outputs;
    } cases[] = {
        {{"app.lkr"}, {{"Cod file", "a.cod"}, {"list file", "a.lst"}, {"hex file", "a.hex"}}},
        {{"/o", "build/app.v2.cof", "/a", "INHX8M"},
         {{"Cod file", "app.v2.cod"}, {"list file", "build/app.v2.lst"}, {"hex file", "app.v2.hex"}}},
        {{"-Oapp.cof", "/D", "/aINHX8S"}, {{"Cod file", "app.cod"}, {"hex file", "app.hxl"}, {"hex file", "app.hxh"}}},
        // A variant the engine refuses: no HEX file.
        {{"/o", "x.cof", "/a", "inhx32"}, {{"Cod file", "x.cod"}, {"list file", "x.lst"}}},
    };
    // The first argument labels a failure, so a row needs at least one argument.
    for (const Case &c : cases)
        EXPECT_EQ(converterOutputs(scanLinkOptions(c.args)), c.outputs) << c.args[0];
}

} // namespace
