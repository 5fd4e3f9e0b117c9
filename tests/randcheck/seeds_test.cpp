// A fixed set of seeds: each program is compiled by tqcc under every option
// set of its mode (as is and with -O-; -Oi+ and -Oi+ -O-), run in the
// simulator and compared with the model, global by global.
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "checker.h"
#include "generator.h"
#include "printer.h"

namespace randcheck {
namespace {

// Families of constructs left out while a fault in them is open; each goes
// from this list when its fix lands.
const std::set<std::string> kAvoidWhileOpen = {
    // A compound assignment's value is cut to the target's type first (a
    // char's /= by a short long, a short long's /= 2UL); >>= shifts a
    // signed char without promoting it; /= and %= on bit-fields on the
    // stack or through a pointer are refused (error 1190).
    "compound-mixed",
    // With -Oi+ constants are still typed by their value: -1U is a char,
    // (-3L) * i multiplies at 16 bits, 2585820 is a short long.
    "constant-types",
    // Compound assignments, ++ and -- on bit-fields and 24- and 32-bit
    // objects in program memory are refused (error 1190); on a member or
    // an element through a program-memory pointer (p->m += 1) they change
    // a copy.
    "rom-compound",
    // -Oi+: tqcc fails an assertion (gendalvoptr.cpp, n == 3) on a
    // program-memory array indexed by an expression of a program-memory
    // byte, g6[g1 & 1].
    "rom-index",
};

// The seeds: every program agrees with the model today.
const std::vector<std::uint64_t> kDefaultSeeds = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
const std::vector<std::uint64_t> kPromotedSeeds = {2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 17, 18};

void checkSeeds(Mode mode, const std::vector<std::uint64_t> &seeds, std::size_t from, std::size_t to)
{
    const Toolchain tools = Toolchain::fromBuild();
    char dirName[] = "/tmp/randcheck-test.XXXXXX";
    ASSERT_NE(mkdtemp(dirName), nullptr);
    const std::string dir = dirName;
    for (std::size_t i = from; i < to && i < seeds.size(); ++i) {
        const std::uint64_t seed = seeds[i];
        Program p = generateProgram(seed, mode, kAvoidWhileOpen);
        numberExprs(p);
        const ModelResult expected = runModel(p, mode, kStepLimit);
        ASSERT_EQ(expected.status, ModelResult::Status::Done) << "seed " << seed;
        const std::string text = printProgram(p, "randcheck seed " + std::to_string(seed) + ", mode " + mode.name());
        for (const auto &options : mode.optionSets()) {
            const Verdict v = checkProgram(tools, p, text, expected, options, dir);
            EXPECT_TRUE(v.agrees()) << "seed " << seed << " " << mode.name() << " " << optionText(options) << ": "
                                    << verdictName(v.kind) << "\n"
                                    << v.detail << "(randcheck --seed " << seed << " --mode " << mode.name()
                                    << " --avoid ... --reduce prints a minimal program)";
        }
    }
    const std::string cleanup = "rm -rf " + dir;
    EXPECT_EQ(std::system(cleanup.c_str()), 0);
}

// Four tests, so that CTest can run them side by side.
TEST(RandcheckSeeds, DefaultModeFirstHalf) { checkSeeds(Mode{false}, kDefaultSeeds, 0, kDefaultSeeds.size() / 2); }
TEST(RandcheckSeeds, DefaultModeSecondHalf)
{
    checkSeeds(Mode{false}, kDefaultSeeds, kDefaultSeeds.size() / 2, kDefaultSeeds.size());
}
TEST(RandcheckSeeds, PromotedFirstHalf) { checkSeeds(Mode{true}, kPromotedSeeds, 0, kPromotedSeeds.size() / 2); }
TEST(RandcheckSeeds, PromotedSecondHalf)
{
    checkSeeds(Mode{true}, kPromotedSeeds, kPromotedSeeds.size() / 2, kPromotedSeeds.size());
}

} // namespace
} // namespace randcheck
