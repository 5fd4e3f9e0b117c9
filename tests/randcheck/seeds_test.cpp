// A fixed set of seeds: each program is compiled by tqcc under every option
// set of its mode (as is and with -O-; -Oi+ and -Oi+ -O-), run in the
// simulator and compared with the model, global by global.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "checker.h"
#include "generator.h"
#include "printer.h"

namespace randcheck {
namespace {

// Seeds whose programs show a known fault that is being mended: they are
// skipped, with the fault named, until the fix lands (then the seed moves
// back into the run and its entry goes).
struct KnownFault {
    std::uint64_t seed;
    bool promote;
    const char *fault;
};
const KnownFault kKnownFaults[] = {
    {0, false, nullptr},
};

const KnownFault *knownFault(std::uint64_t seed, Mode mode)
{
    for (const KnownFault &k : kKnownFaults)
        if (k.fault != nullptr && k.seed == seed && k.promote == mode.promote)
            return &k;
    return nullptr;
}

void checkSeeds(Mode mode, std::uint64_t first, std::uint64_t last)
{
    const Toolchain tools = Toolchain::fromBuild();
    char dirName[] = "/tmp/randcheck-test.XXXXXX";
    ASSERT_NE(mkdtemp(dirName), nullptr);
    const std::string dir = dirName;
    for (std::uint64_t seed = first; seed <= last; ++seed) {
        if (const KnownFault *k = knownFault(seed, mode)) {
            std::cout << "seed " << seed << " " << mode.name() << " skipped: " << k->fault << "\n";
            continue;
        }
        Program p = generateProgram(seed, mode);
        numberExprs(p);
        const ModelResult expected = runModel(p, mode, kStepLimit);
        ASSERT_EQ(expected.status, ModelResult::Status::Done) << "seed " << seed;
        const std::string text = printProgram(p, "randcheck seed " + std::to_string(seed) + ", mode " + mode.name());
        for (const auto &options : mode.optionSets()) {
            const Verdict v = checkProgram(tools, p, text, expected, options, dir);
            EXPECT_TRUE(v.agrees()) << "seed " << seed << " " << mode.name() << " " << optionText(options) << ": "
                                    << verdictName(v.kind) << "\n"
                                    << v.detail << "(randcheck --seed " << seed << " --mode " << mode.name()
                                    << " --reduce prints a minimal program)";
        }
    }
    const std::string cleanup = "rm -rf " + dir;
    EXPECT_EQ(std::system(cleanup.c_str()), 0);
}

TEST(RandcheckSeeds, DefaultModeFirstHalf) { checkSeeds(Mode{false}, 1, 15); }
TEST(RandcheckSeeds, DefaultModeSecondHalf) { checkSeeds(Mode{false}, 16, 30); }
TEST(RandcheckSeeds, PromotedFirstHalf) { checkSeeds(Mode{true}, 1, 15); }
TEST(RandcheckSeeds, PromotedSecondHalf) { checkSeeds(Mode{true}, 16, 30); }

} // namespace
} // namespace randcheck
