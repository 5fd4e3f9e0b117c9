// The command line of tq2hex.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hexcmdline.h"

namespace {

// Plain values copied out of one parse, so that a failing case compares and prints them without
// help from AddrRange: std::pair brings its own equality, and a whole list of ranges can go into
// one EXPECT_EQ. The fault text is not copied; the tests that need it call parseHexCommandLine()
// themselves.
struct Outcome {
    int result;
    int format;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> ranges;
    std::string file;
    bool verbose;
};

// Takes the words after the program name. The vector comes by value, so adding the name below
// leaves the caller's case table as it was.
Outcome parse(std::vector<std::string> args)
{
    // Index 0 holds the program name, as in argv. An empty case thus still gives a line of one
    // word.
    args.insert(args.begin(), "tq2hex");
    // Fresh options for each call: what a case expects without a switch is the default.
    // {"app.cof"} alone must give HEX_INHX32, no ranges and verbose off.
    HexOptions options;
    Outcome outcome;
    outcome.result = parseHexCommandLine(args, options);
    outcome.format = options.format;
    for (const AddrRange &range : options.ranges)
        outcome.ranges.emplace_back(range.cStart, range.cEnd);
    outcome.file = options.coffFile;
    outcome.verbose = options.verbose;
    return outcome;
}

// Switches may stand before or after the file, with '/' or '-' and a letter of either case. A
// repeated /a replaces the earlier format, while a repeated /r adds a range. Ranges stay in the
// order written, neither sorted nor merged: 16-0X20, 0x100-0x100 and 0-1 come back as {16, 32},
// {256, 256}, {0, 1}. The first mixes a decimal start with a hexadecimal end, the second covers a
// single address.
TEST(HexCommandLine, AcceptedLines)
{
    using R = std::vector<std::pair<std::uint32_t, std::uint32_t>>;
    struct Case {
        std::vector<std::string> args;
        int format;
        R ranges;
        const char *file;
        bool verbose;
    } cases[] = {
        {{"app.cof"}, HEX_INHX32, {}, "app.cof", false},
        {{"/a", "INHX8M", "app.cof"}, HEX_INHX8M, {}, "app.cof", false},
        {{"/A", "INHX8S", "app.cof"}, HEX_INHX8S, {}, "app.cof", false},
        {{"-a", "INHX32", "app.cof"}, HEX_INHX32, {}, "app.cof", false},
        {{"app.cof", "/a", "INHX8M", "/a", "INHX8S"}, HEX_INHX8S, {}, "app.cof", false},
        {{"/r", "0x0-0x7", "app.cof"}, HEX_INHX32, {{0, 7}}, "app.cof", false},
        {{"-R", "16-0X20", "/r", "0x100-0x100", "/r", "0-1", "x"}, HEX_INHX32,
         {{16, 32}, {0x100, 0x100}, {0, 1}}, "x", false},
        {{"/q", "x", "-Q", "/v"}, HEX_INHX32, {}, "x", true},
        {{"-V", "x"}, HEX_INHX32, {}, "x", true},
        // An absolute path is not a switch, even when it looks like one.
        {{"/r/app.cof"}, HEX_INHX32, {}, "/r/app.cof", false},
        {{"/Q/app.cof"}, HEX_INHX32, {}, "/Q/app.cof", false},
    };
    for (const Case &c : cases) {
        const Outcome o = parse(c.args);
        EXPECT_EQ(o.result, HEX_CMD_OK) << c.args[0];
        EXPECT_EQ(o.format, c.format) << c.args[0];
        EXPECT_EQ(o.ranges, c.ranges) << c.args[0];
        EXPECT_EQ(o.file, c.file) << c.args[0];
        EXPECT_EQ(o.verbose, c.verbose) << c.args[0];
    }
}

// A switch that ends the line without its value is answered by kind: a last /r gives the usage, a
// last /a the format error. Switch letters ignore case but format names do not, so "inhx32" is
// refused.
TEST(HexCommandLine, RefusedLines)
{
    struct Case {
        std::vector<std::string> args;
        int result;
    } cases[] = {
        {{}, HEX_CMD_USAGE},
        {{"/q"}, HEX_CMD_USAGE},
        {{"a.cof", "b.cof"}, HEX_CMD_USAGE},
        {{"/x", "a.cof"}, HEX_CMD_USAGE},
        {{"a.cof", "/r"}, HEX_CMD_USAGE},
        {{"/r", "0x200-0x100", "a.cof"}, HEX_CMD_BAD_RANGE},
        {{"/r", "5", "a.cof"}, HEX_CMD_BAD_RANGE},
        {{"/r", "0x100-", "a.cof"}, HEX_CMD_BAD_RANGE},
        {{"/r", "1-2-3", "a.cof"}, HEX_CMD_BAD_RANGE},
        {{"/r", "", "a.cof"}, HEX_CMD_BAD_RANGE},
        {{"/a", "inhx32", "a.cof"}, HEX_CMD_BAD_FORMAT},
        {{"/a", "INHX16", "a.cof"}, HEX_CMD_BAD_FORMAT},
        {{"/a", "", "a.cof"}, HEX_CMD_BAD_FORMAT},
        {{"a.cof", "/a"}, HEX_CMD_BAD_FORMAT},
        // The first failure answers.
        {{"/a", "bad", "/r", "9-1"}, HEX_CMD_BAD_FORMAT},
        {{"/r", "9-1", "/a", "bad"}, HEX_CMD_BAD_RANGE},
    };
    for (const Case &c : cases) {
        const Outcome o = parse(c.args);
        // The first case has no words at all, so args[0] may only be read after the check for
        // empty.
        EXPECT_EQ(o.result, c.result) << (c.args.empty() ? "(none)" : c.args[0]);
    }
}

TEST(HexCommandLine, AnUnknownSwitchIsNamedBeforeTheUsage)
{
    // '-', or '/' without a second '/', starts a switch: one tq2hex does not
    // know is never opened as the executable, wherever it stands.
    struct Case {
        std::vector<std::string> args;
        const char *unknown;
    } cases[] = {
        {{"/x"}, "/x"},
        {{"/X"}, "/X"},
        {{"-Foo.cof"}, "-Foo.cof"},
        {{"a.cof", "/x"}, "/x"},
        {{"/x", "a.cof"}, "/x"},
        {{"-"}, "-"},
        {{"/q", "/oout.cof", "a.cof"}, "/oout.cof"},
    };
    for (const Case &c : cases) {
        // The line is built here instead of by parse(), because Outcome does not carry
        // options.fault.
        std::vector<std::string> line = {"tq2hex"};
        line.insert(line.end(), c.args.begin(), c.args.end());
        HexOptions options;
        EXPECT_EQ(parseHexCommandLine(line, options), HEX_CMD_USAGE) << c.unknown;
        // The word is quoted whole and as typed: "/X" keeps its capital, and "/oout.cof" is not
        // cut down to "/o".
        EXPECT_EQ(options.fault, std::string("unknown switch: ") + c.unknown + "\n");
    }
}

TEST(HexCommandLine, RefusedRangesAreNamed)
{
    // Read up to their first stray character, numbers would select other
    // addresses than written: the /r message follows a line that names the
    // range, what is wrong with it and what a number would have read as.
    struct Case {
        // The '-' that joins the numbers also splits a range with a leading minus: "-5" is an
        // empty start and the end 5, so the fault is the empty number and not a negative one. The
        // size limit is quoted in the base of the number, 4294967295 for decimal and 0xffffffff
        // for hexadecimal.
        const char *range;
        const char *fault;
    } cases[] = {
        {"0x1g-0x5", "/r 0x1g-0x5: '0x1g' is not a valid number: 'g' follows its digits (read as 0x00000001).\n"},
        {"0x0-0x5zz", "/r 0x0-0x5zz: '0x5zz' is not a valid number: 'zz' follows its digits (read as "
                      "0x00000005).\n"},
        {"-0x5", "/r -0x5: '' is not a valid number: it is empty.\n"},
        {"-5", "/r -5: '' is not a valid number: it is empty.\n"},
        {"0x-0x5", "/r 0x-0x5: '0x' is not a valid number: it has no digits after '0x' (read as 0).\n"},
        {"1x10-0x20", "/r 1x10-0x20: '1x10' is not a valid number: 'x10' follows its digits (read as "
                      "0x00000010).\n"},
        {"0-99999999999", "/r 0-99999999999: '99999999999' is not a valid number: it is larger than "
                          "4294967295.\n"},
        {"0-0x100000000", "/r 0-0x100000000: '0x100000000' is not a valid number: it is larger than 0xffffffff.\n"},
        {"0- 5", "/r 0- 5: ' 5' is not a valid number: it has no digits (read as 5).\n"},
        {"5", "/r 5: not two numbers joined by '-'.\n"},
        {"0x200-0x100", "/r 0x200-0x100: the end lies below the start.\n"},
    };
    for (const Case &c : cases) {
        HexOptions options;
        EXPECT_EQ(parseHexCommandLine({"tq2hex", "/r", c.range, "a.cof"}, options), HEX_CMD_BAD_RANGE) << c.range;
        EXPECT_EQ(options.fault, c.fault) << c.range;
    }
    // The accepted side of the same limits: 0xFFFFFFFF is the last valid end, one below the
    // refused 0x100000000, and 4-4 shows that an end equal to the start is not below it. A
    // successful parse leaves the fault empty.
    HexOptions options;
    EXPECT_EQ(parseHexCommandLine({"tq2hex", "/r", "0x0-0xFFFFFFFF", "/r", "4-4", "a.cof"}, options), HEX_CMD_OK);
    EXPECT_EQ(options.fault, "");
}

// The texts are compared byte for byte, including the blank after the closing brace in the usage
// and its final empty line. They depend on the result code alone; details of the refused word are
// in options.fault.
TEST(HexCommandLine, MessagesOfRefusedLines)
{
    EXPECT_EQ(hexCommandLineMessage(HEX_CMD_BAD_RANGE),
              "/r requires 0xBBBB-0xEEEE where 0xEEEE >= 0xBBBB\n");
    EXPECT_EQ(hexCommandLineMessage(HEX_CMD_BAD_FORMAT),
              "-a switch requires {INHX32, INHX8S, INHX8M}\n");
    EXPECT_EQ(hexCommandLineMessage(HEX_CMD_USAGE),
              "Usage: tq2hex [/a <hexformat>] [/r 0xBBBB-0xEEEE]... [/q] <coffFile>\n"
              "   where, <hexformat> is {INHX32, INHX8S, INHX8M} \n"
              "          0xBBBB is the beginning program memory address of a range to include\n"
              "          0xEEEE is the ending program memory address of a range to include\n"
              "   If no /r option is present, all rom sections will be included.\n"
              "\n");
}

} // namespace
