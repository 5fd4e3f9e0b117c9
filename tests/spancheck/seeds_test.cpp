// A sample of spancheck's programs: objects and sections larger than a bank
// at random offsets, read and written at constant indexes and members. The
// first seed runs under several optimizer settings, the second as
// compiled by default; every global must hold the host's bytes. Every
// setting, over many seeds: tests/tools/spancheck/README.md.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "spanprogram.h"
#include "spanrun.h"

namespace spancheck {
namespace {

void checkSeed(std::uint64_t seed, const std::vector<std::vector<std::string>> &optionSets)
{
    const Tools tools = toolsFromBuild();
    char dirName[] = "/tmp/spancheck-test.XXXXXX";
    ASSERT_NE(mkdtemp(dirName), nullptr);
    const std::string dir = dirName;
    const SpanProgram p = generateProgram(seed);
    // Each program has a section larger than a bank.
    EXPECT_GT(p.spanningBytes, 256u) << "seed " << seed;
    const HostValues host = runOnHost(tools, p, dir);
    ASSERT_TRUE(host.ok) << host.problem;
    for (const std::vector<std::string> &options : optionSets) {
        const Verdict v = runOnTarget(tools, p, host, options, dir);
        EXPECT_TRUE(v.agrees()) << "seed " << seed << " " << optionText(options) << ": " << (v.agrees() ? "agree" : v.failure) << "\n"
                                << v.detail << "(spancheck --seed " << seed << " --keep DIR keeps the program)";
    }
    const std::string cleanup = "rm -rf " + dir;
    EXPECT_EQ(std::system(cleanup.c_str()), 0);
}

// The settings tests/e2e/tqcc_wide_objects.sh leaves out, with the default,
// no banking level and one that keeps W knowledge out.
TEST(SpancheckSeeds, FirstUnderTheSwitches)
{
    checkSeed(1, {{}, {"-On0"}, {"-Ob-"}, {"-Ou-"}, {"-ls"}, {"-On1", "-Ow-", "-Oi+"}});
}
TEST(SpancheckSeeds2, NextAsCompiledByDefault) { checkSeed(2, {{}}); }

} // namespace
} // namespace spancheck
