// The compiler's option reader: which setting each option reaches, the forms
// that stop the run, and how switches are told from file names.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "cerror.h"
#include "driver.h"
#include "driveroptions.h"
#include "gensettings.h"
#include "ltproc.h"
#include "optsettings.h"
#include "ptrans.h"
#include "trnlayer.h"
#include "type.h"

namespace {

// Puts the settings these tests read back to known values. They also serve as the baseline for the
// tables below: the row for "-Oi++" expects 1 because 1 is set here, so changing a value here
// means revisiting the rows that expect no change.
void restoreDefaults()
{
    resetDriverState();
    resetDiagnostics();
    setParseTreeDump(0);
    setDefaultRange(RAM_LOC, FAR_RANGE);
    setDefaultRange(ROM_LOC, NEAR_RANGE);
    setNoIntegerPromotion(1);
    setPlainCharSigned(1);
    setStringMerging(1);
    // 102 is what "-Ol-" gives and 101 what "-Ol" gives, so a plain "-Ol" row can show a change.
    setDefaultLocalStorage(102);
    setUnreachableCodeRemoval(1);
    setCodeStraightening(1);
    setTailMerging(1);
    setBranchOptimization(1);
    setWregTracking(1);
    setLargeStack(0);
    setUseLfsr(0);
    setTreeTrace(0);
    setBankingOptLevel(2);
}

class OptionsTest : public ::testing::Test {
protected:
    // The option reader writes settings that live outside this fixture, so a new fixture object
    // alone would not clear them. Restoring on both sides keeps a test independent of what ran
    // before it and leaves nothing behind for the next one.
    void SetUp() override { restoreDefaults(); }
    void TearDown() override { restoreDefaults(); }

    // Runs the reader on args as if they came from the command line, leaving its results in the
    // options member and, if asked, its standard output in printed. Module settings are not reset
    // here, so a test that calls this repeatedly carries them over unless it calls restoreDefaults
    // itself.
    OptionOutcome read(std::vector<std::string> args, std::string *printed = nullptr)
    {
        // The program name must go in before the pointers are gathered, since inserting later
        // could move the strings and leave argv dangling.
        args.insert(args.begin(), "tqcc");
        std::vector<char *> argv;
        for (std::string &a : args)
            argv.push_back(&a[0]);
        // Ends argv with a null pointer as main receives it; the count passed below comes from
        // args and so leaves it out.
        argv.push_back(nullptr);
        // A fresh object, so that nothing from an earlier read in the same test can satisfy an
        // expectation.
        options = DriverOptions();
        testing::internal::CaptureStdout();
        OptionOutcome outcome = readOptions(static_cast<int>(args.size()), argv.data(), options);
        std::string out = testing::internal::GetCapturedStdout();
        if (printed)
            *printed = out;
        return outcome;
    }
    DriverOptions options;
};

TEST_F(OptionsTest, SettingsReachTheirModules)
{
    // One row is a command line, the getter to ask afterwards and the value it must give. The
    // lambdas convert results to int so that getters of differing types fit one function type.
    struct Case {
        std::vector<std::string> args;
        std::function<int()> get;
        int expected;
    } cases[] = {
        {{"-Oi"}, isNoIntegerPromotion, 0},
        {{"-OI+"}, isNoIntegerPromotion, 0},
        {{"-Oi", "-Oi-"}, isNoIntegerPromotion, 1},
        {{"-Om-"}, isStringMerging, 0},
        {{"-Om-", "-Om"}, isStringMerging, 1},
        {{"-On0"}, getBankingOptLevel, 0},
        {{"-ON1"}, getBankingOptLevel, 1},
        {{"-On3"}, getBankingOptLevel, 2},
        {{"-Ou-"}, isUnreachableCodeRemoval, 0},
        {{"-Os-"}, isCodeStraightening, 0},
        {{"-Ot-"}, isTailMerging, 0},
        {{"-Ob-"}, isBranchOptimization, 0},
        {{"-Ob-", "-Ob+"}, isBranchOptimization, 1},
        {{"-Ow-"}, isWregTracking, 0},
        {{"-Ol"}, [] { return int(getDefaultLocalStorage()); }, 101},
        {{"-Ol+", "-Ol-"}, [] { return int(getDefaultLocalStorage()); }, 102},
        {{"-Oa"}, [] { return int(getDefaultRange(RAM_LOC)); }, NEAR_RANGE},
        {{"-Oa+", "-Oa-"}, [] { return int(getDefaultRange(RAM_LOC)); }, FAR_RANGE},
        // "-ms" and "-Oa+": the later one decides the data-memory range.
        {{"-Oa+", "-ms"}, [] { return int(getDefaultRange(RAM_LOC)); }, FAR_RANGE},
        {{"-ms", "-Oa+"}, [] { return int(getDefaultRange(RAM_LOC)); }, NEAR_RANGE},
        {{"-ml"}, [] { return int(getDefaultRange(ROM_LOC)); }, FAR_RANGE},
        {{"-ml", "-MS"}, [] { return int(getDefaultRange(ROM_LOC)); }, NEAR_RANGE},
        {{"-mq"}, [] { return int(getDefaultRange(ROM_LOC)); }, NEAR_RANGE},
        {{"-O-"}, [] { return int(isOptimizerEnabled()); }, 0},
        {{"-O-anything"}, [] { return int(isOptimizerEnabled()); }, 0},
        {{"-O"}, [] { return int(isOptimizerEnabled()); }, 1},
        {{"-Oz"}, [] { return int(isOptimizerEnabled()); }, 1},
        {{"-Ou+x"}, isUnreachableCodeRemoval, 1},  // not an on/off form: ignored
        // A text that means nothing is reported and changes no setting.
        {{"-Oi++"}, isNoIntegerPromotion, 1},
        {{"-Oi+,-Ou-"}, isNoIntegerPromotion, 1},
        {{"-Oi+,-Ou-"}, isUnreachableCodeRemoval, 1},
        {{"-On21"}, getBankingOptLevel, 2},
        {{"-ml+"}, [] { return int(getDefaultRange(ROM_LOC)); }, NEAR_RANGE},
        {{"-w3", "-w1x"}, [] { return int(getWarningLevel()); }, 3},
        {{"-nw2060x"}, [] { return isMessageSuppressed(2060); }, 0},
        {{"-l"}, isParseTreeDump, 1},
        {{"-ls"}, isLargeStack, 1},
        {{"-BS"}, isLargeStack, 1},
        {{"-LFSR"}, isUseLfsr, 1},
        {{"-x"}, getTreeTrace, 1},
        {{"-k"}, getPlainCharSigned, 0},
        {{"-s"}, getSourceListing, 1},
        {{"-Sanything"}, getSourceListing, 1},
        {{"-w3"}, [] { return int(getWarningLevel()); }, 3},
        {{"-w3", "-w0"}, [] { return int(getWarningLevel()); }, 3},
        {{"-nw2060"}, [] { return isMessageSuppressed(2060); }, 1},
        {{"-NW1199"}, [] { return isMessageSuppressed(1199); }, 0},
    };
    // Defaults come back before every row, so a row's outcome depends on its own words alone. With
    // "-Ob-" then "-Ob+" the setting goes from 1 to 0 and back to 1, which shows the later word
    // wins.
    for (const Case &c : cases) {
        // A failure is labelled with the row's last word only; rows such as "-Oi+,-Ou-" share
        // theirs and are told apart by the values.
        SCOPED_TRACE(c.args.back());
        restoreDefaults();
        EXPECT_EQ(read(c.args), OptionOutcome::Compile);
        EXPECT_EQ(c.get(), c.expected);
        // Even the rows with a meaningless text must leave the error count at zero, unlike "-kx"
        // further down.
        EXPECT_EQ(getErrorCount(), 0u);
    }
}

TEST_F(OptionsTest, FilesIncludesAndDefinitions)
{
    std::string printed;
    // One command line mixes everything, so order matters: x.c comes first and becomes the source,
    // while the two later names only earn warnings. The bare "-d" is followed by another option,
    // which is still read as one, leaving an empty definition. "-i/" keeps its slash, as the root
    // folder would otherwise become an empty name.
    EXPECT_EQ(read({"-fo=a.o", "-i/usr/include/", "x.c", "-FO=b.o", "-fe=e.txt", "-dA", "-d", "-iinc/",
                    "-i/", "-iback\\", "y.c", "/usr/src/z.c", "-e", "-tP", "-v"},
                   &printed),
              OptionOutcome::Compile);
    EXPECT_EQ(options.sourceName, "x.c");
    EXPECT_EQ(options.objectFileName, "b.o");  // the later one
    EXPECT_EQ(options.errorFileName, "e.txt");
    // A final '/' goes; a backslash is part of the folder's name.
    EXPECT_EQ(options.includes, (std::vector<std::string>{"/usr/include", "inc", "/", "back\\"}));
    EXPECT_EQ(options.defines, (std::vector<std::string>{"A", ""}));
    EXPECT_TRUE(options.preprocessOnly);
    EXPECT_TRUE(options.showPreprocessor);
    EXPECT_TRUE(options.versionRequested);
    EXPECT_EQ(printed, "Warning: 'y.c' ignored\nWarning: '/usr/src/z.c' ignored\n");
}

TEST_F(OptionsTest, ProcessorByNameGenericOrUnknown)
{
    // A device whose name starts with a digit 1 can be given without '='.
    uint8_t dalvo = 0, other = 0, digitOne = 0;
    // Picks sample devices from the table itself rather than fixing names here. The counter is
    // wider than uint8_t, which could never exceed 255 and would loop forever; code 0 is left out
    // because it marks a sample not found.
    for (unsigned code = 1; code <= 255; code++) {
        const char *name = ltprocName(static_cast<uint8_t>(code));
        if (!name)
            continue;
        // The default device is passed over because the generic name selects it too; a different
        // code proves that the name was looked up.
        if (ltprocFamily(static_cast<uint8_t>(code)) == CORE_DALVO && code != kDefaultDevice && !dalvo)
            dalvo = static_cast<uint8_t>(code);
        if (ltprocFamily(static_cast<uint8_t>(code)) != CORE_DALVO && !other)
            other = static_cast<uint8_t>(code);
        if (name[0] == '1' && !digitOne)
            digitOne = static_cast<uint8_t>(code);
    }
    // These two samples are required, while digitOne may stay 0 and its check is then skipped.
    ASSERT_NE(dalvo, 0);
    ASSERT_NE(other, 0);

    std::string lower = ltprocName(dalvo);
    for (char &c : lower)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // Lower case and blanks on both sides must not hinder the lookup.
    EXPECT_EQ(read({"-p=  " + lower + "  "}), OptionOutcome::Compile);
    EXPECT_EQ(options.device, dalvo);
    EXPECT_EQ(isGenericCore(), 0);

    // A device of another family is found here; the run refuses it later.
    EXPECT_EQ(read({std::string("-P=") + ltprocName(other)}), OptionOutcome::Compile);
    EXPECT_EQ(options.device, other);

    if (digitOne) {
        EXPECT_EQ(read({std::string("-p") + ltprocName(digitOne)}), OptionOutcome::Compile);
        EXPECT_EQ(options.device, digitOne);
    }

    EXPECT_EQ(read({"-p= dalvo"}), OptionOutcome::Compile);
    EXPECT_EQ(options.device, kDefaultDevice);
    // The device code alone cannot tell the generic name from the default device, so this flag
    // carries the difference.
    EXPECT_EQ(isGenericCore(), 1);

    std::string printed;
    EXPECT_EQ(read({"-p=nosuch", "x.c"}, &printed), OptionOutcome::ExitError);
    EXPECT_EQ(printed, "Unknown processor 'nosuch'\n");
    // An empty name is refused like an unknown one and does not fall back to the default device.
    EXPECT_EQ(read({"-p=", "x.c"}, &printed), OptionOutcome::ExitError);
    EXPECT_EQ(printed, "Unknown processor ''\n");
}

TEST_F(OptionsTest, FormsThatEndTheRun)
{
    struct Case {
        std::vector<std::string> args;
        OptionOutcome outcome;
        const char *printed;  // null: not compared
    } cases[] = {
        {{"-lx"}, OptionOutcome::ExitError, "uknown option -lx\n"},
        {{"-b"}, OptionOutcome::ExitError, "uknown option -b\n"},
        {{"-xx"}, OptionOutcome::ExitError, "uknown option -xx\n"},
        {{"-h", "-lx"}, OptionOutcome::ExitDone, nullptr},
        {{"/?"}, OptionOutcome::ExitDone, nullptr},
        {{"--HELP"}, OptionOutcome::ExitDone, nullptr},
        {{"--help-message"}, OptionOutcome::ExitDone, ""},
        {{"--help-message", "99999"}, OptionOutcome::ExitDone, ""},
        {{"--help-message", "-5"}, OptionOutcome::ExitDone, ""},
        {{"--help-message", "-1134"}, OptionOutcome::ExitDone, ""},
        {{"--help-message", "1502"}, OptionOutcome::ExitDone, nullptr},
        {{"--help-message-list"}, OptionOutcome::ExitDone, nullptr},
    };
    // The first form that ends the run decides: "-h" before "-lx" gives ExitDone, though "-lx"
    // alone gives ExitError. Settings are not restored between rows, as only the outcome and the
    // text are compared.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.args.front());
        std::string printed;
        EXPECT_EQ(read(c.args, &printed), c.outcome);
        // An empty string is still compared and demands silence, as for message number 99999; only
        // null skips the check.
        if (c.printed) {
            EXPECT_EQ(printed, c.printed);
        }
    }
}

TEST_F(OptionsTest, UnknownKOptionRaises1502AndStillSetsUnsignedChar)
{
    std::string printed;
    // Unlike "-lx", which stops the run, this one goes through the diagnostics: it counts as an
    // error, yet reading goes on to Compile.
    EXPECT_EQ(read({"-kx"}, &printed), OptionOutcome::Compile);
    EXPECT_EQ(printed, "Error [1502] unknown option '-kx'\n");
    EXPECT_EQ(getErrorCount(), 1u);
    EXPECT_EQ(getPlainCharSigned(), 0);
}

// An absolute path whose first letter is an option's is the source (the rule
// itself: tests/coff/cmdline_test.cpp).
TEST(SwitchOrPath, AbsoluteSourceIsNoOption)
{
    const char *args[] = {"tqcc", "/e/src/x.c", "/fo=a.o", "-I", "/i/usr/include"};
    // The count must match the array, which has no null pointer at its end. The cast drops const
    // from string literals, so the scan must not write to its arguments.
    DriverOptions request = scanOutputRequest(5, const_cast<char **>(args));
    EXPECT_TRUE(request.haveSource);
    EXPECT_EQ(request.sourceName, "/e/src/x.c");
    // Had "/e/src/x.c" been taken for the option "-e", this would be true.
    EXPECT_FALSE(request.preprocessOnly);
    EXPECT_EQ(request.objectFileName, "a.o");
}

TEST(OutputRequest, ScanTakesTheFirstSourceAndLastNames)
{
    const char *args[] = {"tqcc", "--help-message", "1134", "-fo=a.o", "-lx", "x.c", "-FO=b.o", "-fe=e", "y.c"};
    // The scan must pass over words that would end the real reading, here "--help-message" and
    // "-lx", and still collect the names after them. The number 1134 belongs to the option before
    // it and is not the source.
    DriverOptions request = scanOutputRequest(9, const_cast<char **>(args));
    EXPECT_TRUE(request.haveSource);
    EXPECT_EQ(request.sourceName, "x.c");
    EXPECT_EQ(request.objectFileName, "b.o");
    EXPECT_EQ(request.errorFileName, "e");
    EXPECT_FALSE(request.preprocessOnly);
    const char *more[] = {"tqcc", "-E", "x.c", "-v"};
    request = scanOutputRequest(4, const_cast<char **>(more));
    EXPECT_TRUE(request.preprocessOnly);
    EXPECT_TRUE(request.versionRequested);
    // The word after "-D" without its value was meant as that value: the
    // scan, like the reading, never takes it for the source.
    const char *split[] = {"tqcc", "-D", "C=3.c", "x.c", "-xx"};
    // "C=3.c" looks like a source name and comes first, so taking it would hide x.c.
    request = scanOutputRequest(5, const_cast<char **>(split));
    EXPECT_EQ(request.sourceName, "x.c");
}

} // namespace
