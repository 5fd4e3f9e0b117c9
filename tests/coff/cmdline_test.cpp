// The command lines' shared rules: switch or path, the switch's word, the
// quiet and verbose switches read before the rest.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cmdline.h"

namespace {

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
        EXPECT_EQ(isSwitchArgument(std::string(c.arg)), c.isSwitch) << c.arg;
    }
    EXPECT_FALSE(isSwitchArgument(static_cast<const char *>(nullptr)));
}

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
        const EarlySwitches early = readEarlySwitches(static_cast<int>(c.args.size()), c.args.data(), c.letterCase);
        EXPECT_EQ(early.quiet, c.quiet) << c.args.back();
        EXPECT_EQ(early.verbose, c.verbose) << c.args.back();
    }
}

} // namespace
