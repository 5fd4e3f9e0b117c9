// A sample of structcheck's programs: structures and unions by value as
// parameters, returned values, nested calls, assignments, members of
// returned values and arrays of structures. The first seed runs under both
// typings, static parameters, the large stack, data in the access bank and
// the large model; the next ones as compiled by default; two more with an
// interrupt routine that does the same on data of its own, requested at
// random points of main, low and high priority. Every global must
// hold the host's bytes. The sample keeps to what the compiler does today
// (kSample); more seeds and option sets: tests/tools/structcheck/README.md.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <regex>
#include <string>
#include <vector>

#include "structprogram.h"
#include "structrun.h"

namespace structcheck {
namespace {

// Values passed and returned stay small: what the compiler does today
// without filling the access bank. Each family dropped widens the sample
// once the compiler takes such values out of .tmpdata.
const char kSample[] = "large-values";
Avoid sample()
{
    Avoid avoid;
    std::string unknown;
    EXPECT_TRUE(avoid.parse(kSample, unknown)) << unknown;
    return avoid;
}

void checkSeed(std::uint64_t seed, const std::vector<std::vector<std::string>> &optionSets, bool interrupts = false)
{
    const Tools tools = toolsFromBuild();
    char dirName[] = "/tmp/structcheck-test.XXXXXX";
    ASSERT_NE(mkdtemp(dirName), nullptr);
    const std::string dir = dirName;
    const StructProgram p = generateProgram(seed, sample(), interrupts);
    const HostValues host = runOnHost(tools, p, dir);
    ASSERT_TRUE(host.ok) << host.problem;
    for (const std::vector<std::string> &options : optionSets) {
        const Verdict v = runOnTarget(tools, p, host, options, dir);
        EXPECT_TRUE(v.agrees()) << "seed " << seed << " " << optionText(options) << ": "
                                << (v.agrees() ? "agree" : v.failure) << "\n"
                                << v.detail << "(structcheck --seed " << seed
                                << " --avoid " << kSample << (interrupts ? " --interrupts" : "")
                                << " --keep DIR keeps the program)";
        EXPECT_GE(v.tmpdata, 0) << "seed " << seed << " " << optionText(options) << ": no object read";
    }
    const std::string cleanup = "rm -rf " + dir;
    EXPECT_EQ(std::system(cleanup.c_str()), 0);
}

TEST(StructcheckSeeds, FirstUnderTheOptionSets)
{
    checkSeed(1, {{}, {"-Oi+"}, {"-Ol+"}, {"-ls"}, {"-Oa+"}, {"-ml"}, {"-Oi+", "-Ol+", "-ml"}});
}
TEST(StructcheckSeeds2, NextAsCompiledByDefault)
{
    checkSeed(2, {{}});
    checkSeed(3, {{"-Oi+"}});
}

// Seed 2's routine is of low priority, seed 8's of high.
TEST(StructcheckInterrupts, RoutineBesideMain)
{
    checkSeed(2, {{}, {"-Ol+"}, {"-Oi+", "-ls"}}, true);
    checkSeed(8, {{"-Oa+"}, {"-ml"}}, true);
}

// The generator: the same program for a seed, every size from 1 to 120
// bytes possible, and the families --avoid names are the ones it reads.
TEST(StructcheckGenerator, SameProgramForASeed)
{
    const Avoid none;
    EXPECT_EQ(generateProgram(5, none).target, generateProgram(5, none).target);
    EXPECT_NE(generateProgram(5, none).target, generateProgram(6, none).target);
    EXPECT_NE(generateProgram(5, none).target, generateProgram(5, sample()).target);
    // Only a program with interrupts has the routine.
    const StructProgram withRoutine = generateProgram(5, none, true);
    EXPECT_NE(withRoutine.target.find("void isr(void)"), std::string::npos);
    EXPECT_EQ(generateProgram(5, none).target.find("isr"), std::string::npos);
}

TEST(StructcheckGenerator, AvoidFamilies)
{
    struct Case {
        const char *list;
        bool ok;
        const char *text;
    };
    const Case cases[] = {
        {"", true, ""},
        {"large-values", true, "large-values"},
        {"value-arrays,conditional-values", true, "conditional-values,value-arrays"},
        {"large-values,nonsense", false, ""},
        {"value-arrays,pointer-reads,indexed-copies,frame-copies,large-values",
         true, "large-values,frame-copies,indexed-copies,pointer-reads,value-arrays"},
        {"rom-operands,value-indexes", true, "value-indexes,rom-operands"},
    };
    for (const Case &c : cases) {
        Avoid avoid;
        std::string unknown;
        EXPECT_EQ(avoid.parse(c.list, unknown), c.ok) << c.list;
        if (c.ok)
            EXPECT_EQ(avoid.text(), c.text) << c.list;
        else
            EXPECT_EQ(unknown, "nonsense");
    }
}

// The sample above holds every shape of structure values the generator
// writes, so that it runs them in every option set it has: members and
// elements of what a call, a ?:, an assignment or a comma gives at variable
// indexes, arrays of structures (of one element too), and structures in
// program memory as operands of ?: and of commas; --avoid takes them out.
TEST(StructcheckGenerator, TheSampleHoldsEveryShape)
{
    struct Shape {
        const char *what;
        const char *pattern;
        const char *avoidedBy;
    };
    // A member at a variable index of what a call, a ?:, an assignment or
    // a comma gives, the structure behind a pointer parameter, (*p0), left
    // out: a place.
    const Shape shapes[] = {
        {"a member of a value at a variable index", R"(([^p\d]|[^*]p)\d*\)(\.m\d+(\[[^\]]*\])?)*\.m\d+\[\(?ix\d)",
         "value-indexes"},
        {"an array of structures", R"((struct|union) t\d+ m\d+\[\d+\];)", nullptr},
        {"an array of one element", R"( m\d+\[1\];)", nullptr},
        {"the value of an assignment", R"(\(a\d+ = )", nullptr},
        {"a comma", R"(\(m\d+ = \d+U, )", nullptr},
        {"a structure in program memory chosen by ?:", R"([?:] rga?\d)", "rom-operands"},
        {"a structure in program memory after a comma", R"(U, rga?\d)", "rom-operands"},
    };
    std::string sampled;
    for (std::uint64_t seed : {1, 2, 3})
        sampled += generateProgram(seed, sample()).target;
    for (std::uint64_t seed : {2, 8})
        sampled += generateProgram(seed, sample(), true).target;
    for (const Shape &shape : shapes) {
        const std::regex pattern(shape.pattern);
        EXPECT_TRUE(std::regex_search(sampled, pattern)) << shape.what;
        if (shape.avoidedBy == nullptr)
            continue;
        Avoid avoid = sample();
        std::string unknown;
        ASSERT_TRUE(avoid.parse(shape.avoidedBy, unknown));
        for (std::uint64_t seed = 1; seed <= 10; ++seed)
            EXPECT_FALSE(std::regex_search(generateProgram(seed, avoid).target, pattern))
                << shape.what << ", seed " << seed << " with --avoid " << shape.avoidedBy;
    }
}

TEST(StructcheckGenerator, ValuesOfEverySizeAcrossSeeds)
{
    // Over a few seeds the types passed by value reach both ends of 1 to
    // 120 bytes; with large-values none is larger than 8.
    unsigned smallest = 1000;
    unsigned largest = 0;
    for (std::uint64_t seed = 1; seed <= 30; ++seed) {
        for (unsigned size : generateProgram(seed, Avoid()).valueSizes) {
            smallest = std::min(smallest, size);
            largest = std::max(largest, size);
        }
        for (unsigned size : generateProgram(seed, sample()).valueSizes)
            EXPECT_LE(size, 8u) << "seed " << seed;
    }
    EXPECT_EQ(smallest, 1u);
    EXPECT_GE(largest, 100u);
}

} // namespace
} // namespace structcheck
