// A fixed set of seeds: each program is compiled by tqcc under every option
// set of its mode (as is and with -O-; -Oi+ and -Oi+ -O-), run in the
// simulator and compared with the model, global by global. A few seeds also
// with long expressions (randcheck --long), and with -Ol+.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "checker.h"
#include "generator.h"
#include "printer.h"
#include "staticrefusal.h"

namespace randcheck {
namespace {

// Families of constructs left out while a fault in them is open; each goes
// from this list when its fix lands. None is open.
const std::set<std::string> kAvoidWhileOpen = {};

// Seeds 1 to 16 in both modes: every program agrees with the model today.
constexpr std::uint64_t kSeeds = 16;
// Seeds 1 to 8 of the long-expression profile in both modes.
constexpr std::uint64_t kLongSeeds = 8;

// Each program under every option set of its mode, or under `sets`; with
// -Ol+ among them the program keeps its locals auto (keepLocalsOnStack).
void checkSeeds(Mode mode, std::uint64_t first, std::uint64_t last,
                const std::vector<std::vector<std::string>> &sets = {}, bool longExpressions = false)
{
    bool staticByDefault = false;
    for (const auto &options : sets)
        staticByDefault = staticByDefault || std::find(options.begin(), options.end(), "-Ol+") != options.end();
    std::string avoid;
    for (const std::string &family : kAvoidWhileOpen)
        avoid += (avoid.empty() ? " --avoid " : ",") + family;
    const Toolchain tools = Toolchain::fromBuild();
    char dirName[] = "/tmp/randcheck-test.XXXXXX";
    ASSERT_NE(mkdtemp(dirName), nullptr);
    const std::string dir = dirName;
    for (std::uint64_t seed = first; seed <= last; ++seed) {
        Program p = generateProgram(seed, mode, kAvoidWhileOpen, longExpressions);
        if (staticByDefault)
            keepLocalsOnStack(p);
        numberExprs(p);
        const ModelResult expected = runModel(p, mode, kStepLimit);
        ASSERT_EQ(expected.status, ModelResult::Status::Done) << "seed " << seed;
        const std::string text = printProgram(p, "randcheck seed " + std::to_string(seed) + ", mode " + mode.name());
        for (const auto &options : sets.empty() ? mode.optionSets() : sets) {
            const Verdict v = checkProgram(tools, p, text, expected, options, dir);
            EXPECT_TRUE(v.agrees()) << "seed " << seed << " " << mode.name() << " " << optionText(options) << ": "
                                    << verdictName(v.kind) << "\n"
                                    << v.detail << "(randcheck --seed " << seed << " --mode " << mode.name() << avoid
                                    << (sets.empty() ? "" : " --options \"" + optionText(options) + "\"")
                                    << (longExpressions ? " --long" : "") << " --reduce prints a minimal program)";
        }
        if (staticByDefault) {
            // A definition static parameters rule out, appended: refused.
            const Verdict v = checkStaticRefusal(tools, staticRefusal(text, seed), sets.front(), dir);
            EXPECT_TRUE(v.agrees()) << "seed " << seed << " " << mode.name() << ": " << verdictName(v.kind) << "\n"
                                    << v.detail;
        }
    }
    const std::string cleanup = "rm -rf " + dir;
    EXPECT_EQ(std::system(cleanup.c_str()), 0);
}

// Four suites (CTest runs a suite's tests in one process), so that CTest can
// run them side by side.
TEST(RandcheckSeedsDefaultMode, FirstHalf) { checkSeeds(Mode{false}, 1, kSeeds / 2); }
TEST(RandcheckSeedsDefaultMode2, SecondHalf) { checkSeeds(Mode{false}, kSeeds / 2 + 1, kSeeds); }
TEST(RandcheckSeedsPromoted, FirstHalf) { checkSeeds(Mode{true}, 1, kSeeds / 2); }
TEST(RandcheckSeedsPromoted2, SecondHalf) { checkSeeds(Mode{true}, kSeeds / 2 + 1, kSeeds); }
TEST(RandcheckSeedsLong, DefaultMode) { checkSeeds(Mode{false}, 1, kLongSeeds, {}, true); }
TEST(RandcheckSeedsLong2, Promoted) { checkSeeds(Mode{true}, 1, kLongSeeds, {}, true); }

// Parameters in static objects (-Ol+): the pure functions' calls nest in
// the arguments of calls of the same function; a definition with '...' or
// a call cycle appended to the program is refused.
TEST(RandcheckSeedsStaticParameters, BothModes)
{
    checkSeeds(Mode{false}, 1, 4, {{"-Ol+"}});
    checkSeeds(Mode{true}, 1, 4, {{"-Oi+", "-Ol+"}});
}

} // namespace
} // namespace randcheck
