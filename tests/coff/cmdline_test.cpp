// The command lines' shared rules: switch or path, the switch's word, the
// quiet and verbose switches read before the rest, and the walk of an
// option table.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "cmdline.h"

namespace {

// The cases fix the rule that a leading '-' makes a switch whatever follows, while a leading '/'
// does so only without a second '/'. So "/oout.cof" is a switch, but "/i/usr/include" is a path
// although "-i/usr/include" is not.
TEST(CommandLine, SwitchOrPath)
{
    const struct {
        const char *arg;
        bool isSwitch;
    } cases[] = {
        {"-q", true},
        {"/q", true},
        {"-o", true},
        {"/oout.cof", true},
        {"-o/abs/out.cof", true},
        {"-x/y", true},
        {"-i/usr/include", true},
        {"-", true},
        {"/", true},
        {"/usr/src/app/main.c", false},
        {"/tmp/w/app.lkr", false},
        {"/obj/a.o", false},
        {"/usr/x.o", false},
        {"/i/usr/include", false},
        {"/a/", false},
        {"//x", false},
        {"app.o", false},
        {"./x.c", false},
        {"q", false},
        {"", false},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(isSwitchArgument(c.arg), c.isSwitch) << c.arg;
        // The pointer and the string form must agree, so every case goes through both.
        EXPECT_EQ(isSwitchArgument(std::string(c.arg)), c.isSwitch) << c.arg;
    }
    // A null pointer is accepted and is no switch. The cast keeps the call on the pointer form, as
    // a std::string cannot be built from null.
    EXPECT_FALSE(isSwitchArgument(static_cast<const char *>(nullptr)));
}

// Only the character after the switch sign is lowered: "-NX" becomes "-nX", and the X keeps its
// case because it may belong to a value. Whatever has no such character or is a path gives an
// empty word, so "/R/" yields "" although it begins like a switch. Bytes outside ASCII come back
// unchanged.
TEST(CommandLine, SwitchWordLowersTheLetterOnly)
{
    const struct {
        const char *arg;
        const char *word;
    } cases[] = {
        {"/N", "/n"},   {"-Q", "-q"},         {"/a", "/a"},       {"-NX", "-nX"}, {"/R/", ""},
        {"-", ""},      {"/", ""},            {"", ""},           {"a.cof", ""},  {"/x/a.cof", ""},
        {"-9", "-9"},   {"/\xc3\x89", "/\xc3\x89"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(switchWord(c.arg), c.word) << c.arg;
}

// The match is on the entire word, not on its beginning: "-qq" and "/quiet" are refused for 'q'.
// LowerOnly differs from AnyCase just in refusing the capital letter.
TEST(CommandLine, LetterSwitchIsOneOfItsExactWords)
{
    for (const char *word : {"-q", "/q", "-Q", "/Q"})
        EXPECT_TRUE(isLetterSwitch(word, 'q', SwitchCase::AnyCase)) << word;
    for (const char *word : {"q", "Q", "-qq", "/quiet", "", "-", "/", "-v", "+q", "/q/"})
        EXPECT_FALSE(isLetterSwitch(word, 'q', SwitchCase::AnyCase)) << word;
    for (const char *word : {"-q", "/q"})
        EXPECT_TRUE(isLetterSwitch(word, 'q', SwitchCase::LowerOnly)) << word;
    for (const char *word : {"-Q", "/Q", "-qq", "q"})
        EXPECT_FALSE(isLetterSwitch(word, 'q', SwitchCase::LowerOnly)) << word;
}

// This scan knows nothing of options that take values. In "/o /q" it reports quiet, although an
// option table whose "o" row takes the next argument would consume "/q" as that value.
TEST(CommandLine, EarlySwitchesWhereverTheyStand)
{
    const struct {
        std::vector<const char *> args;
        SwitchCase letterCase;
        bool quiet;
        bool verbose;
    } cases[] = {
        {{"tqcc", "-q"}, SwitchCase::LowerOnly, true, false},
        {{"tqcc", "x.c", "/q"}, SwitchCase::LowerOnly, true, false},
        {{"tqcc", "-Q"}, SwitchCase::LowerOnly, false, false},
        {{"tqcc", "/Q"}, SwitchCase::LowerOnly, false, false},
        {{"tqcc", "-qq"}, SwitchCase::LowerOnly, false, false},
        {{"tqcc", "q"}, SwitchCase::LowerOnly, false, false},
        {{"tqcc", "-w3", "-q"}, SwitchCase::LowerOnly, true, false},
        {{"tqcc"}, SwitchCase::LowerOnly, false, false},
        {{"tq2hex", "/Q", "a.cof"}, SwitchCase::AnyCase, true, false},
        {{"tq2hex", "a.cof", "-V", "-q"}, SwitchCase::AnyCase, true, true},
        {{"tq2cod", "/v", "a.cof"}, SwitchCase::AnyCase, false, true},
        {{"_tqlink", "/o", "/q"}, SwitchCase::AnyCase, true, false},
        {{"_tqlink", "/quiet", "/verbose", "/q/x.o"}, SwitchCase::AnyCase, false, false},
        // The program's own name is not one of its arguments.
        {{"-q"}, SwitchCase::AnyCase, false, false},
        {{"-v", nullptr}, SwitchCase::AnyCase, false, false},
    };
    for (const auto &c : cases) {
        // The count comes from the vector, so the last row passes a null pointer as a counted
        // argument, which the scan has to step over. In that row "-v" stands in the program name's
        // place and is not read.
        const EarlySwitches early = readEarlySwitches(static_cast<int>(c.args.size()), c.args.data(), c.letterCase);
        EXPECT_EQ(early.quiet, c.quiet) << c.args.back();
        EXPECT_EQ(early.verbose, c.verbose) << c.args.back();
    }
}

// A table with a row of every kind, each handler writing what it was given
// into a trace: "name=value" ("name=-" when the value is missing), "?arg"
// for a switch no row selects, "<arg>" for an argument that is no switch.
class OptionWalk {
public:
    // The handlers stored in `table` capture `this` and append to this object's trace. A copied or
    // moved OptionWalk would go on writing into the old object, so each walk is built where it is
    // used.
    OptionWalk()
    {
        const OptionSpelling whole{OptionMatch::Whole, SwitchCase::AnyCase};
        const OptionSpelling start{OptionMatch::Start, SwitchCase::AnyCase};
        // The rows mix both ways of matching, both letter rules and every way of taking a value.
        // Rows given no help lines add nothing to the help text. The name "-help-message" carries
        // a dash of its own, so the argument is written "--help-message".
        table.rows = {
            quietOption(whole, note("q"), {"  /q quiet"}),
            verboseOption(start, note("v")),
            helpOption(whole, note("help"), {"  /h, /? help"}),
            optionRow(start, "o", OptionValue::SameOrNext, note("o"), {"  /o <file>", "     the output"}),
            optionRow(whole, "r", OptionValue::Next, note("r")),
            optionRow(start, "i", OptionValue::Same, note("i")),
            optionRow(whole, "c", OptionValue::Rest,
                      [this](const OptionUse &use) {
                          // The handler gets all remaining arguments at once; they are joined by
                          // commas to make a single trace entry. With nothing left, the entry is
                          // just "c:".
                          std::string names;
                          for (const std::string &arg : use.rest)
                              names += (names.empty() ? "" : ",") + arg;
                          trace.push_back("c:" + names);
                          return OptionStep::Continue;
                      }),
            optionRow({OptionMatch::Whole, SwitchCase::LowerOnly}, "-help-message", OptionValue::Next,
                      note("-help-message")),
            optionRow({OptionMatch::Start, SwitchCase::LowerOnly}, "k", OptionValue::None, note("k")),
            optionRow(whole, "s", OptionValue::None, note("s", OptionStep::Stop)),
            optionRow(start, "t", OptionValue::Same, note("t", OptionStep::TakeFollowing)),
            optionRow(whole, "f", OptionValue::None,
                      [this](const OptionUse &use) {
                          // `following` only lets the handler look ahead. The next argument is
                          // still read afterwards, so "/f next" traces "f then next" and then
                          // "<next>"; it is null when the switch comes last.
                          trace.push_back("f then " + (use.following ? *use.following : std::string("-")));
                          return OptionStep::Continue;
                      }),
        };
        // Both fallbacks answer Continue, so an unknown switch or an operand never ends the walk
        // and later arguments still show in the trace.
        table.unknown = [this](const OptionUse &use) {
            trace.push_back("?" + use.arg);
            return OptionStep::Continue;
        };
        table.operand = [this](const std::string &arg) {
            trace.push_back("<" + arg + ">");
            return OptionStep::Continue;
        };
    }

    // Builds a handler that logs its name and gives a fixed answer. Name and step are captured by
    // value because the handler outlives this call.
    OptionHandler note(const std::string &name, OptionStep step = OptionStep::Continue)
    {
        return [this, name, step](const OptionUse &use) {
            std::string line = name;
            // An empty value and a missing one must look different: "-i" gives "i=", while "-o" at
            // the end gives "o=-". Only the rows that can lack a required value write the "=-"
            // form; plain flags write the bare name.
            if (use.hasValue)
                line += "=" + use.value;
            else if (name == "o" || name == "r" || name == "-help-message")
                line += "=-";
            trace.push_back(line);
            return step;
        };
    }

    OptionTable table;
    std::vector<std::string> trace;
};

// The expected trace shows both which row was chosen and what it was given. `toTheEnd` is false
// only where a handler answers Stop, and then the arguments behind it leave no trace.
TEST(OptionTable, EachArgumentReachesItsRowWithItsValue)
{
    using Trace = std::vector<std::string>;
    const struct {
        std::vector<std::string> args;
        Trace trace;
        bool toTheEnd;
    } cases[] = {
        // Whole: the switch character and the name, nothing more; in either
        // case where the row says so.
        {{"/q", "-Q"}, {"q", "q"}, true},
        {{"/quiet", "-qq"}, {"?/quiet", "?-qq"}, true},
        {{"-H", "/?", "-help"}, {"help", "help", "?-help"}, true},
        {{"--help-message", "12"}, {"-help-message=12"}, true},
        {{"--HELP-MESSAGE", "12"}, {"?--HELP-MESSAGE", "<12>"}, true},
        // Start: the name begins the switch, what follows is the value or,
        // for a flag, nothing.
        {{"-quiet"}, {"?-quiet"}, true},
        {{"-verbose", "/V"}, {"v", "v"}, true},
        {{"-k", "-kx", "-K"}, {"k", "k", "?-K"}, true},
        // Values: in the same argument or the next, whatever that looks
        // like; missing at the end.
        {{"-oout.cof", "/O", "b.cof"}, {"o=out.cof", "o=b.cof"}, true},
        {{"-o", "/q", "x"}, {"o=/q", "<x>"}, true},
        {{"x", "-o"}, {"<x>", "o=-"}, true},
        {{"/r", "0-7", "/R", "-q"}, {"r=0-7", "r=-q"}, true},
        {{"/r"}, {"r=-"}, true},
        {{"/r0-7"}, {"?/r0-7"}, true},
        {{"-iinc", "-i", "x"}, {"i=inc", "i=", "<x>"}, true},
        // Rest: every argument after the switch belongs to it.
        {{"/q", "/c", "lib.lib", "/q", "/usr/a.o"}, {"q", "c:lib.lib,/q,/usr/a.o"}, true},
        {{"/c"}, {"c:"}, true},
        // What the handler answers: stop, or take the following argument.
        {{"/s", "x", "/q"}, {"s"}, false},
        {{"-t", "word", "x"}, {"t=", "<x>"}, true},
        {{"-tv", "/q"}, {"t=v"}, true},
        {{"/f", "next", "/f"}, {"f then next", "<next>", "f then -"}, true},
        // Switch or path: an absolute path, an empty argument and a word are
        // operands; a bare '-' or '/' and any other switch are unknown.
        {{"/usr/x.o", "/q/a.o", "x.o", ""}, {"</usr/x.o>", "</q/a.o>", "<x.o>", "<>"}, true},
        {{"-", "/", "/z", "-x.o", "/\xc3\x84"}, {"?-", "?/", "?/z", "?-x.o", "?/\xc3\x84"}, true},
        {{}, {}, true},
    };
    for (const auto &c : cases) {
        // A new walk for each case keeps traces apart. "prog" goes in front because the first
        // argument is the program's name and is skipped.
        OptionWalk walk;
        std::vector<std::string> args = {"prog"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        SCOPED_TRACE(c.args.empty() ? std::string("(none)") : c.args.front());
        EXPECT_EQ(readOptions(args, walk.table), c.toTheEnd);
        EXPECT_EQ(walk.trace, c.trace);
    }
}

// A null entry in the middle counts as an empty argument. It becomes the value of "-o", hence "o="
// and not "o=-", and the walk still reaches "/q".
TEST(OptionTable, ArgumentVectorsAsTheProgramGetsThem)
{
    OptionWalk walk;
    const char *argv[] = {"prog", "-o", nullptr, "/q"};
    EXPECT_TRUE(readOptions(4, argv, walk.table));
    EXPECT_EQ(walk.trace, (std::vector<std::string>{"o=", "q"}));
}

// Lines follow the order of the rows, not the alphabet. A row may give several lines, as "o" does,
// and they stay together.
TEST(OptionTable, HelpLinesInTableOrder)
{
    OptionWalk walk;
    EXPECT_EQ(optionHelp(walk.table),
              (std::vector<std::string>{"  /q quiet", "  /h, /? help", "  /o <file>", "     the output"}));
}

// The shared builders fix the names and take no value; how the name is matched and its letter case
// come from the caller. Help answers to both "h" and "?".
TEST(OptionTable, SharedRows)
{
    const OptionSpelling spelling{OptionMatch::Start, SwitchCase::LowerOnly};
    const struct {
        OptionRow row;
        std::vector<std::string> names;
    } cases[] = {
        {quietOption(spelling, keepReading), {"q"}},
        {verboseOption(spelling, keepReading), {"v"}},
        {helpOption(spelling, keepReading, {"help"}), {"h", "?"}},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(c.row.names, c.names);
        EXPECT_EQ(c.row.value, OptionValue::None);
        EXPECT_EQ(c.row.match, OptionMatch::Start);
        EXPECT_EQ(c.row.letterCase, SwitchCase::LowerOnly);
    }
    EXPECT_EQ(helpOption(spelling, keepReading, {"help"}).help, std::vector<std::string>{"help"});
}

} // namespace
