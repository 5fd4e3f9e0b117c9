// A sample of structcheck's programs: structures and unions by value as
// parameters, returned values, nested calls, assignments, members of
// returned values, arrays of structures, volatile targets, assignments whose
// value is used, copies of a large type through pointers, '?:' returned
// by functions that must keep within a budget of the stack, copies onto
// the same bytes and between overlapping parts, and functions whose frame
// is full (their values on the stack, their .tmpdata bounded). The first seed runs under both
// typings, static parameters, the large stack, data in the access bank and
// the large model; the next ones as compiled by default; two more with an
// interrupt routine that does the same on data of its own, requested at
// random points of main, low and high priority. Every global must
// hold the host's bytes. The sample keeps to what the compiler does today
// (kSample); more seeds and option sets: tests/tools/structcheck/README.md.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "runtimefixture.h"
#include "structprogram.h"
#include "structrun.h"
#include "usedvalues.h"

namespace structcheck {
namespace {

// Every family: no structure copy takes its size in .tmpdata any more
// (values passed, returned and held of every size, volatile targets,
// assignments whose value is used, copies past 128 bytes).
const char kSample[] = "";
Avoid sample()
{
    Avoid avoid;
    std::string unknown;
    EXPECT_TRUE(avoid.parse(kSample, unknown)) << unknown;
    return avoid;
}

void checkProgram(const StructProgram &p, const std::vector<std::vector<std::string>> &optionSets,
                  const std::string &rerun)
{
    const Tools tools = toolsFromBuild();
    char dirName[] = "/tmp/structcheck-test.XXXXXX";
    ASSERT_NE(mkdtemp(dirName), nullptr);
    const std::string dir = dirName;
    const std::uint64_t seed = p.seed;
    const HostValues host = runOnHost(tools, p, dir);
    ASSERT_TRUE(host.ok) << host.problem;
    for (const std::vector<std::string> &options : optionSets) {
        const Verdict v = runOnTarget(tools, p, host, options, dir);
        EXPECT_TRUE(v.agrees()) << "seed " << seed << " " << optionText(options) << ": "
                                << (v.agrees() ? "agree" : v.failure) << "\n"
                                << v.detail << "(structcheck --seed " << seed << rerun
                                << " --keep DIR keeps the program)";
        EXPECT_GE(v.tmpdata, 0) << "seed " << seed << " " << optionText(options) << ": no object read";
    }
    const std::string cleanup = "rm -rf " + dir;
    EXPECT_EQ(std::system(cleanup.c_str()), 0);
}

void checkSeed(std::uint64_t seed, const std::vector<std::vector<std::string>> &optionSets, bool interrupts = false)
{
    checkProgram(generateProgram(seed, sample(), interrupts), optionSets,
                 (kSample[0] != '\0' ? std::string(" --avoid ") + kSample : std::string()) +
                     (interrupts ? " --interrupts" : ""));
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

// The run measures the stack a function with a budget takes: a 20-byte
// value returned from a pointer passes through the stack (its size above
// the function's entry), which a budget of 10 bytes does not hold.
TEST(StructcheckStack, BudgetsAreMeasured)
{
    const Tools tools = toolsFromBuild();
    char dirName[] = "/tmp/structcheck-test.XXXXXX";
    ASSERT_NE(mkdtemp(dirName), nullptr);
    const std::string dir = dirName;
    StructProgram p;
    const std::string body = "struct b { unsigned char x[20]; };\n"
                             "struct b g0 = {{1, 2, 3}}, g1 = {{4, 5, 6}}, out, *p = &g0;\nunsigned char c = 1;\n"
                             "struct b pick(unsigned char k)\n{\n    if (k)\n        return *p;\n    return g1;\n}\n";
    p.target = body + "int main(void)\n{\n    out = pick(c);\n    return 0;\n}\n";
    p.host = "#include <stdio.h>\n" + body +
             "int main(void)\n{\n    unsigned n;\n    out = pick(c);\n    printf(\"out =\");\n"
             "    for (n = 0; n < 20; n++)\n        printf(\" %02X\", out.x[n]);\n    printf(\"\\n\");\n    return 0;\n}\n";
    p.globals.push_back({"out", 20});
    const HostValues host = runOnHost(tools, p, dir);
    ASSERT_TRUE(host.ok) << host.problem;
    p.stackBudgets.push_back({"pick", 30});
    Verdict v = runOnTarget(tools, p, host, {}, dir);
    EXPECT_TRUE(v.agrees()) << v.failure << "\n" << v.detail;
    EXPECT_TRUE(std::regex_search(v.stackPeaks, std::regex("^pick 2[0-9] of 30$"))) << v.stackPeaks;
    p.stackBudgets.back().bytes = 10;
    v = runOnTarget(tools, p, host, {}, dir);
    EXPECT_EQ(v.failure, "stack over budget");
    EXPECT_TRUE(std::regex_search(v.detail, std::regex("^pick: 2[0-9] bytes of the stack, budget 10\n$"))) << v.detail;
    const std::string cleanup = "rm -rf " + dir;
    EXPECT_EQ(std::system(cleanup.c_str()), 0);
}

// The generator: the same program for a seed, every size from 1 to 120
// bytes possible, and the families --avoid names are the ones it reads.
TEST(StructcheckGenerator, SameProgramForASeed)
{
    const Avoid none;
    EXPECT_EQ(generateProgram(5, none).target, generateProgram(5, none).target);
    EXPECT_NE(generateProgram(5, none).target, generateProgram(6, none).target);
    Avoid small;
    small.largeValues = true;
    EXPECT_NE(generateProgram(5, none).target, generateProgram(5, small).target);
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
        {"large-copies,chained-values,volatile-targets", true, "volatile-targets,chained-values,large-copies"},
        {"overlapping-copies,conditional-returns", true, "conditional-returns,overlapping-copies"},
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
    // a comma gives; the structures behind a pointer parameter, (*p0), and
    // behind the large type's pointers, (*bp0), left out: places.
    const Shape shapes[] = {
        {"a member of a value at a variable index", R"(([^p\d]|[^*b]p)\d*\)(\.m\d+(\[[^\]]*\])?)*\.m\d+\[\(?ix\d)",
         "value-indexes"},
        {"an array of structures", R"((struct|union) t\d+ m\d+\[\d+\];)", nullptr},
        {"an array of one element", R"( m\d+\[1\];)", nullptr},
        {"the value of an assignment", R"(\(a\d+ = )", nullptr},
        {"a comma", R"(\(m\d+ = \d+U, )", nullptr},
        {"a structure in program memory chosen by ?:", R"([?:] rga?\d)", "rom-operands"},
        {"a structure in program memory after a comma", R"(U, rga?\d)", "rom-operands"},
        // A function whose frame has no room for a call's structure reads it
        // at variable indexes and takes its elements whole.
        {"a call's element at a variable index in a full frame", R"(ffv\(\)\.qa\[big\[0\]\])", "value-indexes"},
        // A '?:' returned, nested, its arms calls among others, each
        // function within its budget of the stack.
        {"a nested '?:' returned", R"(\? \((c|d|\(c \^ d\)|!c|\(d && c\)) \?)", "conditional-returns"},
        {"a call as an arm of a '?:' returned", R"(return [^;]*\?[^;]*cr(mk|f\d)\()", "conditional-returns"},
        // The value of an assignment used, both sides at an index a call
        // computes, or its target volatile, in a full frame.
        {"an assignment's value at calls' indexes in a full frame",
         R"(\(ffra\[ffix\(\d\)\] = ffra\[ffix\(\d\)\]\)\.qa\[big\[0\]\])", "value-indexes"},
        {"a volatile target's value in a full frame", R"(\(ffvra?(\[ffix\(\d\)\])? = ffra\[ffix)",
         "volatile-targets"},
        // Copies onto the same bytes, and between parts that overlap.
        {"a named target from a pointer to it", R"(cov0 = \*cop;)", "overlapping-copies"},
        {"a frame union's members overlapping in part", R"(lu\.p\.x = lu\.a;)", "overlapping-copies"},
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
    Avoid small;
    small.largeValues = true;
    for (std::uint64_t seed = 1; seed <= 30; ++seed) {
        for (unsigned size : generateProgram(seed, Avoid()).valueSizes) {
            smallest = std::min(smallest, size);
            largest = std::max(largest, size);
        }
        for (unsigned size : generateProgram(seed, small).valueSizes)
            EXPECT_LE(size, 8u) << "seed " << seed;
    }
    EXPECT_EQ(smallest, 1u);
    EXPECT_GE(largest, 100u);
}

// The shapes of the later families show up across a few seeds, and the
// family that avoids one leaves it out: a whole volatile object assigned
// (from '?:' too), an assignment whose value is used (into globals kept for
// it, cg...), and a copy of the large type through its pointers.
TEST(StructcheckGenerator, LaterFamiliesAndTheirAvoidance)
{
    struct Shape {
        const char *what;
        std::regex pattern;
        bool Avoid::*family;
    };
    const Shape shapes[] = {
        {"volatile target", std::regex(R"(\n\s+vg[0-9]+ = )"), &Avoid::volatileTargets},
        {"'?:' into a volatile target", std::regex(R"(\n\s+vg[0-9]+ = \(.*\?)"), &Avoid::volatileTargets},
        {"assignment's value used", std::regex(R"(\(cg[0-9]+(\[ci\])? = )"), &Avoid::chainedValues},
        {"assignment's value from program memory", std::regex(R"(\(cg[0-9]+(\[ci\])? = rga?[0-9])"),
         &Avoid::romOperands},
        {"copy through the large type's pointers", std::regex(R"(\(\*bp[01]\) = )"), &Avoid::largeCopies},
        {"a call's value into a volatile target in a full frame", std::regex(R"(\(ffvr = ffv\(\)\))"),
         &Avoid::volatileTargets},
    };
    for (const Shape &shape : shapes) {
        int seen = 0;
        int seenAvoided = 0;
        Avoid avoid;
        avoid.*shape.family = true;
        for (std::uint64_t seed = 1; seed <= 30; ++seed) {
            seen += std::regex_search(generateProgram(seed, Avoid()).target, shape.pattern) ? 1 : 0;
            seenAvoided += std::regex_search(generateProgram(seed, avoid).target, shape.pattern) ? 1 : 0;
        }
        EXPECT_GE(seen, 3) << shape.what;
        EXPECT_EQ(seenAvoided, 0) << shape.what;
    }
}

// The programs of assignments whose value is used (usedvalues.h): into
// frame locals, parameters and elements at a call's index, behind commas,
// and '?:' where the frame has no room, each function within its bound of
// .tmpdata; the second with an interrupt routine that copies structures of
// its own meanwhile.
TEST(StructcheckUsedValues, SampleUnderOptionSets)
{
    checkProgram(generateUsedValues(1, false), {{}, {"-Ol+"}, {"-Oi+", "-Oa+", "-ml"}}, " --used-values");
    checkProgram(generateUsedValues(2, true), {{"-k", "-ls"}}, " --used-values --interrupts");
}

// The sample holds the shapes of the class, and its runs bound .tmpdata.
TEST(StructcheckUsedValues, TheSampleHoldsEveryShape)
{
    struct Shape {
        const char *what;
        const char *pattern;
    };
    const Shape shapes[] = {
        {"a frame object's value passed", R"(uvtake\d\((l|l2|p|la\[[^\]]+\]) = )"},
        {"a frame object's value through a pointer", R"(\*q = (l|l2|p|la\[[^\]]+\]) = )"},
        {"a frame object's value at a call's index", R"(uvc\d\[uvix\(\d\)\] = (l|l2|p|la\[[^\]]+\]) = )"},
        {"an element at a call's index, its value used", R"(= uvc\d\[uvix\(\d\)\] = )"},
        {"an assignment's value behind a comma", R"(\(uvn\+\+, (l|l2|p|la\[[^\]]+\]|uvc\d\[uvix\(\d\)\]) = )"},
        {"a structure in program memory so assigned", R"( = uvra?\d(\[uvz \+ \d\])?\)?;)"},
        {"'?:' at a call's index in a full frame", R"(big\[\d+\];\n(.*\n)*.*uvc\d\[uvix\(\d\)\] = \(uvk2? \?)"},
        // Neither side read again for the value, the frame full.
        {"a source at a call's index in a full frame", R"(uvc\d\[uvix\(\d\)\] = uvs\d\[uvix\(\d\)\])"},
        {"a volatile target's value used in a full frame", R"([(=] uvvc?\d(\[uvix\(\d\)\])? = [^;]+\)?;)"},
    };
    std::string sampled;
    for (std::uint64_t seed : {1, 2})
        sampled += generateUsedValues(seed, seed == 2).target;
    for (const Shape &shape : shapes)
        EXPECT_TRUE(std::regex_search(sampled, std::regex(shape.pattern))) << shape.what;
    EXPECT_EQ(generateUsedValues(1, false).tmpdataBound, kUsedValuesTmpdata);
    EXPECT_NE(generateUsedValues(2, true).target.find("void isr(void)"), std::string::npos);
    EXPECT_EQ(generateUsedValues(3, false).target, generateUsedValues(3, false).target);
}

// Each function's .tmpdata, read from the object: f's products take
// temporaries, g and main none.
TEST(StructcheckUsedValues, TmpdataOfEachFunction)
{
    const Tools tools = toolsFromBuild();
    char dirName[] = "/tmp/structcheck-test.XXXXXX";
    ASSERT_NE(mkdtemp(dirName), nullptr);
    const std::string dir = dirName;
    std::ofstream(dir + "/prog.c") << "long a, b, c;\n"
                                      "void f(void) { a = (b * c) + (b * a) * (c + b * a); }\n"
                                      "void g(void) { a = b; }\n"
                                      "int main(void) { f(); g(); return 0; }\n";
    const runtime::ProgramBuild build = runtime::buildProgramIn(dir, tools.tqcc, tools.tqlink, tools.fixtures,
                                                                tools.fixtures + "/dalvo_test.lkr", {}, 120);
    ASSERT_EQ(build.failed, runtime::ProgramBuild::Step::None) << build.result.out << build.result.err;
    const std::map<std::string, long> uses = functionTmpdata(dir + "/prog.o");
    ASSERT_EQ(uses.count("f"), 1u);
    EXPECT_GE(uses.at("f"), 4);
    EXPECT_EQ(uses.count("g"), 0u);
    EXPECT_EQ(uses.count("main"), 0u);
    EXPECT_LE(uses.at("f"), sectionSize(dir + "/prog.o", ".tmpdata"));
    const std::string cleanup = "rm -rf " + dir;
    EXPECT_EQ(std::system(cleanup.c_str()), 0);
}

} // namespace
} // namespace structcheck
