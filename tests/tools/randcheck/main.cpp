// randcheck: the random-program checker of tqcc.
//
//   randcheck [--mode default|Oi+|both] [--seeds FIRST-LAST | --seed N]
//             [--options "OPTS"] [--avoid FAMILY,...] [--long] [--reduce]
//             [--out DIR] [--print] [--verbose] [--interrupts]
//
// For every seed and mode it generates a program, runs the model, then
// compiles the program under each of the mode's option sets (default: as is
// and -O-; Oi+: -Oi+ and -Oi+ -O-), runs it in the simulator and compares
// every global with the model. A disagreement prints its seed, mode,
// options and globals; with --reduce it is reduced to a minimal program,
// which is printed (and written into --out DIR with the original). --print
// prints the program of each seed and mode and runs nothing. --avoid leaves
// families of constructs out of the programs (generator.h), to look past a
// known fault; --long generates long expressions (longexpr.h); --options
// replaces the mode's option sets by one; --interrupts gives every program
// interrupt routines and runs it again with them firing at random points of
// main (isrgen.h); with -Ol+ among the options each program also gets a
// definition appended that static parameters rule out, which tqcc must
// refuse (staticrefusal.h). The summary
// line counts programs and disagreements per mode. Exit status: 0 when
// everything agrees, 1 when anything disagrees, 2 for a bad command line.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <set>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "checker.h"
#include "generator.h"
#include "isrcheck.h"
#include "printer.h"
#include "reducer.h"
#include "staticrefusal.h"

namespace {

using namespace randcheck;

int usage(const std::string &text)
{
    std::cerr << "randcheck: " << text << "\n"
              << "usage: randcheck [--mode default|Oi+|both] [--seeds FIRST-LAST | --seed N] [--options \"OPTS\"]"
                 " [--avoid FAMILY,...] [--long] [--reduce] [--out DIR] [--print] [--verbose] [--interrupts]\n";
    return 2;
}

std::vector<std::string> words(const std::string &text)
{
    std::vector<std::string> out;
    std::string word;
    for (char c : text + " ") {
        if (c == ' ') {
            if (!word.empty())
                out.push_back(word);
            word.clear();
        } else {
            word += c;
        }
    }
    return out;
}

bool parseSeeds(const std::string &text, std::uint64_t &first, std::uint64_t &last)
{
    char *end = nullptr;
    first = std::strtoull(text.c_str(), &end, 10);
    if (end == text.c_str())
        return false;
    if (*end == '\0') {
        last = first;
        return true;
    }
    if (*end != '-')
        return false;
    const char *rest = end + 1;
    last = std::strtoull(rest, &end, 10);
    return end != rest && *end == '\0' && last >= first;
}

void writeFile(const std::string &path, const std::string &text)
{
    std::ofstream out(path, std::ios::binary);
    out << text;
}

} // namespace

int main(int argc, char **argv)
{
    std::vector<Mode> modes = {Mode{false}, Mode{true}};
    std::uint64_t first = 1, last = 10;
    bool reduce = false, printOnly = false, verbose = false, longExpressions = false;
    bool fixedOptions = false;
    bool interrupts = false;
    std::vector<std::string> options;
    std::set<std::string> avoid;
    std::string outDir;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const auto value = [&]() -> std::string { return i + 1 < argc ? argv[++i] : ""; };
        if (arg == "--mode") {
            const std::string m = value();
            if (m == "default")
                modes = {Mode{false}};
            else if (m == "Oi+")
                modes = {Mode{true}};
            else if (m != "both")
                return usage("unknown mode '" + m + "'");
        } else if (arg == "--seeds" || arg == "--seed") {
            if (!parseSeeds(value(), first, last))
                return usage("bad seeds");
        } else if (arg == "--options") {
            options = words(value());
            fixedOptions = true;
        } else if (arg == "--avoid") {
            std::string list = value();
            for (char &c : list)
                c = c == ',' ? ' ' : c;
            for (const std::string &family : words(list)) {
                const auto &known = avoidableFamilies();
                if (std::find(known.begin(), known.end(), family) == known.end())
                    return usage("unknown family '" + family + "'");
                avoid.insert(family);
            }
        } else if (arg == "--long") {
            longExpressions = true;
        } else if (arg == "--reduce") {
            reduce = true;
        } else if (arg == "--out") {
            outDir = value();
            if (outDir.empty())
                return usage("--out needs a directory");
        } else if (arg == "--print") {
            printOnly = true;
        } else if (arg == "--verbose") {
            verbose = true;
        } else if (arg == "--interrupts") {
            interrupts = true;
        } else {
            return usage("unknown argument '" + arg + "'");
        }
    }
    if (interrupts && reduce)
        return usage("--reduce does not reduce programs with interrupt routines");
    if (interrupts && std::find(options.begin(), options.end(), "-Ol+") != options.end())
        return usage("--interrupts does not take -Ol+: the routines call functions that main calls, whose static "
                     "parameters they would overwrite (tqcc refuses such programs, error 1230)");
    if (!outDir.empty())
        mkdir(outDir.c_str(), 0777);

    // -Ol+ (only through --options): the programs keep their locals auto.
    const bool staticByDefault = std::find(options.begin(), options.end(), "-Ol+") != options.end();
    const Toolchain tools = Toolchain::fromBuild();
    char dirName[] = "/tmp/randcheck.XXXXXX";
    if (!printOnly && mkdtemp(dirName) == nullptr)
        return usage("cannot make a work directory");
    const std::string dir = dirName;

    struct Count {
        long programs = 0;
        long wrong = 0;
        long tooLarge = 0;  // with --interrupts: no room for the routines (isrcheck.h)
        long refusals = 0;  // with -Ol+: definitions it rules out (staticrefusal.h)
    };
    std::vector<Count> counts(modes.size());
    for (std::uint64_t seed = first; seed <= last; ++seed) {
        for (std::size_t m = 0; m < modes.size(); ++m) {
            const Mode mode = modes[m];
            Program p = generateProgram(seed, mode, avoid, longExpressions);
            if (staticByDefault)
                keepLocalsOnStack(p);
            const InterruptPlan plan = interrupts ? addInterruptRoutines(p, seed, mode) : InterruptPlan{};
            const std::string header = "randcheck seed " + std::to_string(seed) + ", mode " + mode.name() +
                                       (longExpressions ? ", long expressions" : "");
            const std::string text = printProgram(p, header) + (interrupts ? interruptText(p, plan) : "");
            const std::string otherText = printOtherFile(p, header + ", second file");
            if (printOnly) {
                std::cout << text << otherText;
                continue;
            }
            const ModelResult expected = runModel(p, mode, kStepLimit);
            ++counts[m].programs;
            bool wrong = false;
            const auto sets = fixedOptions ? std::vector<std::vector<std::string>>{options} : mode.optionSets();
            for (const auto &set : sets) {
                const Verdict v = checkProgram(tools, p, text, expected, set, dir,
                                               interrupts ? interruptRun(p, plan, mode, expected) : MoreRuns{},
                                               otherText);
                if (interrupts && tooLargeForInterrupts(v)) {
                    std::cout << "seed " << seed << " " << mode.name() << " " << optionText(set)
                              << ": too large for interrupt routines on the test device\n";
                    ++counts[m].tooLarge;
                    break;
                }
                if (v.agrees()) {
                    if (verbose)
                        std::cout << "seed " << seed << " " << mode.name() << " " << optionText(set) << ": agree\n";
                    continue;
                }
                wrong = true;
                std::cout << "seed " << seed << " " << mode.name() << " " << optionText(set) << ": "
                          << verdictName(v.kind) << "\n"
                          << v.detail;
                const std::string name = "seed" + std::to_string(seed) + "-" + (mode.promote ? "Oi" : "default");
                if (!outDir.empty())
                    writeFile(outDir + "/" + name + ".c", text);
                if (reduce) {
                    const Program small = reduceProgram(tools, p, mode, set, v, dir);
                    const std::string smallText = printProgram(small, header + ", reduced, " + optionText(set));
                    std::cout << smallText;
                    if (!outDir.empty())
                        writeFile(outDir + "/" + name + "-reduced.c", smallText);
                }
            }
            // Static parameters rule out some definitions: appended to the
            // program, one of them must be refused with its diagnostics.
            if (staticByDefault) {
                const StaticRefusal refusal = staticRefusal(text, seed);
                const std::vector<std::string> &set = options;
                const Verdict v = checkStaticRefusal(tools, refusal, set, dir);
                ++counts[m].refusals;
                if (!v.agrees()) {
                    wrong = true;
                    std::cout << "seed " << seed << " " << mode.name() << " " << optionText(set) << ": "
                              << verdictName(v.kind) << "\n"
                              << v.detail;
                }
            }
            if (wrong)
                ++counts[m].wrong;
        }
    }
    if (!printOnly) {
        for (std::size_t m = 0; m < modes.size(); ++m)
            std::cout << "mode " << modes[m].name() << ": " << counts[m].programs << " programs, " << counts[m].wrong
                      << " wrong"
                      << (interrupts ? ", " + std::to_string(counts[m].tooLarge) + " too large for interrupt routines"
                                     : "")
                      << (counts[m].refusals > 0 ? ", " + std::to_string(counts[m].refusals) +
                                                       " refusals of static parameters' definitions checked"
                                                 : "")
                      << "\n";
        std::string cleanup = "rm -rf " + dir;
        if (std::system(cleanup.c_str()) != 0)
            std::cerr << "randcheck: could not remove " << dir << "\n";
    }
    for (const Count &c : counts)
        if (c.wrong > 0)
            return 1;
    return 0;
}
