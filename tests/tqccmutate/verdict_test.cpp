// The verdict on one compilation: each unsound answer is named, a sound one
// has no fault.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "verdict.h"

namespace {

using tqccmutate::Outcome;

// Checks the judge of a compilation against hand-made outcomes, without running a compiler. This
// helper builds an outcome from an exit status, the printed text and the files left behind; the
// test puts these in a table and compares the first fault reported with the expected start.
Outcome outcome(int status, const std::string &out, std::vector<std::string> files)
{
    Outcome o;
    o.status = status;
    o.out = out;
    o.files = std::move(files);
    return o;
}

TEST(TqccmutateVerdict, NamesEachUnsoundAnswer)
{
    // Two common sets of files: only the source left, or the source with its object.
    const std::vector<std::string> source = {"m.c"};
    const std::vector<std::string> object = {"m.c", "m.o"};
    struct Case {
        const char *what;
        Outcome outcome;
        const char *fault;  // the start of the one fault, or empty for none
    };
    // The helper does not set timedOut, so this case is completed by hand. It also has status 0
    // and no object, yet the hang must be the first fault named.
    Outcome hang = outcome(0, "", source);
    hang.timedOut = true;
    // Statuses above 128 stand for signals, so 128 + 11 expects signal 11 and 134 expects signal
    // 6, while 255 with a driver's message is an ordinary failure. An m.err may remain after a
    // refusal, an m.i may not.
    const Case cases[] = {
        {"a clean compilation", outcome(0, "", object), ""},
        {"warnings only", outcome(0, "m.c:3:Warning [2058] call of function without prototype", object), ""},
        {"a refusal", outcome(1, "m.c:2:Error [1178] zero or negative array size detected", {"m.c", "m.err"}), ""},
        {"the driver's failure", outcome(255, "m.c:1: unable to locate 'x.h'\nerror 1 spawning tqcpp", source), ""},
        {"a multiply defined variable",
         outcome(1, "m.c:2:Fatal [152] -internal- objVariable() - variable 'g' is multiply defined.", source), ""},
        {"a signal", outcome(128 + 11, "", source), "ended by signal 11"},
        {"an internal error", outcome(1, "m.c:1:Fatal [100] -internal- unhandled opcode", source), "internal error"},
        {"an assertion", outcome(134, "Assertion failed: m.bitWidth >= 1", source), "ended by signal 6"},
        {"a sanitizer report", outcome(1, "==1==ERROR: AddressSanitizer: heap-use-after-free", source),
         "failure of the compiler"},
        {"success with an error", outcome(0, "m.c:1:Error [1219] integer constant expected", object),
         "exit status 0 after an error"},
        {"failure in silence", outcome(1, "m.c:1:Warning [2058] call of function without prototype", source),
         "exit status 1 without an error"},
        {"an object after failure", outcome(1, "m.c:1:Error [1100] syntax error", object), "an object after failure"},
        {"no object after success", outcome(0, "", source), "no object after success"},
        {"a temporary left", outcome(1, "m.c:1:Error [1100] syntax error", {"m.c", "m.i"}), "left behind: m.i"},
        {"a hang", hang, "stopped by the hang guard"},
    };
    for (const Case &c : cases) {
        const std::vector<std::string> faults = tqccmutate::judge(c.outcome, "m");
        if (*c.fault == '\0') {
            EXPECT_TRUE(faults.empty()) << c.what << ": " << (faults.empty() ? "" : faults[0]);
        } else {
            // An assertion rather than an expectation, because the next line reads faults[0]; a
            // failure here ends the test and the remaining cases are not run.
            ASSERT_FALSE(faults.empty()) << c.what;
            // rfind from position 0 matches only at the start, so the judge may add details after
            // the expected words.
            EXPECT_EQ(faults[0].rfind(c.fault, 0), 0u) << c.what << ": " << faults[0];
        }
    }
}

} // namespace
