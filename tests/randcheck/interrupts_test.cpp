// A few seeds with interrupt routines (randcheck --interrupts): the program
// agrees with the model without interrupts, and again with its routines
// firing at random points of main, the high one also inside the low one.
// The seeds have both priorities or one, each routine calling functions of
// a second file that divide and work in floats, with no save= list; each
// runs under one option set of its mode. Longer runs: randcheck
// --interrupts.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "checker.h"
#include "generator.h"
#include "isrcheck.h"
#include "printer.h"

namespace randcheck {
namespace {

void checkWithInterrupts(Mode mode, const std::vector<std::string> &options, std::initializer_list<std::uint64_t> seeds)
{
    const Toolchain tools = Toolchain::fromBuild();
    char dirName[] = "/tmp/randcheck-irq.XXXXXX";
    ASSERT_NE(mkdtemp(dirName), nullptr);
    const std::string dir = dirName;
    for (std::uint64_t seed : seeds) {
        Program p = generateProgram(seed, mode);
        const InterruptPlan plan = addInterruptRoutines(p, seed, mode);
        ASSERT_FALSE(plan.routines.empty());
        const ModelResult expected = runModel(p, mode, kStepLimit);
        ASSERT_EQ(expected.status, ModelResult::Status::Done) << "seed " << seed << ": " << expected.problem;
        const std::string header = "randcheck seed " + std::to_string(seed) + ", mode " + mode.name();
        const std::string text = printProgram(p, header) + interruptText(p, plan);
        const Verdict v = checkProgram(tools, p, text, expected, options, dir, interruptRun(p, plan, mode, expected),
                                       printOtherFile(p, header));
        EXPECT_TRUE(v.agrees()) << "seed " << seed << " " << mode.name() << " " << optionText(options) << ": "
                                << verdictName(v.kind) << "\n"
                                << v.detail << "(randcheck --interrupts --seed " << seed << " --mode " << mode.name()
                                << " reproduces it)";
    }
    const std::string cleanup = "rm -rf " + dir;
    EXPECT_EQ(std::system(cleanup.c_str()), 0);
}

TEST(RandcheckInterrupts, DefaultMode) { checkWithInterrupts(Mode{false}, {}, {1, 3, 4}); }
TEST(RandcheckInterrupts2, Promoted) { checkWithInterrupts(Mode{true}, {"-Oi+", "-O-"}, {2, 5, 8}); }

} // namespace
} // namespace randcheck
