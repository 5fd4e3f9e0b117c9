// structcheck: structures and unions of 1 to 120 bytes by value in every
// place, under every option set, against the host's values (README.md).
//
//   structcheck [--seeds FIRST-LAST | --seed N] [--options "OPTS"]...
//               [--avoid FAMILY,...] [--interrupts] [--used-values] [--keep DIR] [--tmpdata]
//               [--print] [--verbose]
//
// For every seed: one program, run on the host and, under each option set,
// compiled by tqcc, linked with the test device's stand-ins and run in the
// simulator; every global's bytes must be the host's. Exit status: 0 when
// all agree, 1 when one does not, 2 for a bad command line or a host side
// that cannot run. --interrupts gives every program an interrupt routine
// that does what main does on data of its own, requested at random points
// of main; its values too must be the host's after one run. --used-values
// runs the programs of assignments whose value is used into frame objects,
// behind commas and at a call's index, and of '?:' in full frames
// (usedvalues.h), each function's .tmpdata bounded.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "structprogram.h"
#include "structrun.h"
#include "usedvalues.h"

namespace {

using namespace structcheck;

int usage(const std::string &problem)
{
    std::cerr << "structcheck: " << problem << "\n"
              << "usage: structcheck [--seeds FIRST-LAST | --seed N] [--options \"OPTS\"]... [--avoid FAMILY,...] "
                 "[--interrupts] [--used-values] [--keep DIR] [--tmpdata] [--print] [--verbose]\n";
    return 2;
}

void keep(const std::string &dir, const StructProgram &p)
{
    const std::string base = dir + "/seed" + std::to_string(p.seed);
    std::ofstream(base + ".c", std::ios::binary) << p.target;
    std::ofstream(base + "-host.c", std::ios::binary) << p.host;
}

} // namespace

int main(int argc, char **argv)
{
    runtime::CheckerArgs args;
    Avoid avoid;
    bool tmpdata = false;
    bool interrupts = false;
    bool usedValues = false;
    for (int i = 1; i < argc; ++i) {
        std::string problem;
        const runtime::ArgTaken taken = runtime::takeCheckerArg(argc, argv, i, args, problem);
        if (taken == runtime::ArgTaken::malformed)
            return usage(problem);
        if (taken == runtime::ArgTaken::yes)
            continue;
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--avoid" && hasValue) {
            std::string unknown;
            if (!avoid.parse(argv[++i], unknown)) {
                std::string known;
                for (int n = 0; Avoid::names[n] != nullptr; ++n)
                    known += std::string(n == 0 ? "" : ", ") + Avoid::names[n];
                return usage("no family '" + unknown + "' to avoid (" + known + ")");
            }
        } else if (arg == "--interrupts") {
            interrupts = true;
        } else if (arg == "--used-values") {
            usedValues = true;
        } else if (arg == "--tmpdata") {
            tmpdata = true;
        } else {
            return usage("unknown argument '" + arg + "'");
        }
    }
    const std::uint64_t first = args.first;
    const std::uint64_t last = args.last;
    std::vector<std::vector<std::string>> optionSets = args.optionSets;
    const std::string keepDir = args.keepDir;
    const bool print = args.print;
    const bool verbose = args.verbose;
    if (optionSets.empty())
        optionSets = defaultOptionSets();
    if (!keepDir.empty())
        mkdir(keepDir.c_str(), 0777);

    const auto program = [&](std::uint64_t seed) {
        return usedValues ? generateUsedValues(seed, interrupts) : generateProgram(seed, avoid, interrupts);
    };
    if (print) {
        for (std::uint64_t seed = first; seed <= last; ++seed)
            std::cout << program(seed).target << "\n";
        return 0;
    }

    char dirName[] = "/tmp/structcheck.XXXXXX";
    if (mkdtemp(dirName) == nullptr)
        return usage("no scratch directory");
    const std::string dir = dirName;
    const Tools tools = toolsFromBuild();
    std::uint64_t runs = 0;
    std::uint64_t wrong = 0;
    long largestTmpdata = -1;
    long mostInOneFunction = -1;
    std::string mostWhere;
    std::uint64_t functions = 0;
    long deepestStack = -1;
    int status = 0;
    for (std::uint64_t seed = first; seed <= last; ++seed) {
        const StructProgram p = program(seed);
        // Every definition opens its body on a line of its own.
        for (std::size_t at = p.target.find(")\n{\n"); at != std::string::npos; at = p.target.find(")\n{\n", at + 1))
            ++functions;
        const HostValues host = runOnHost(tools, p, dir);
        if (!host.ok) {
            std::cout << "seed " << seed << ": " << host.problem << "\n";
            if (!keepDir.empty())
                keep(keepDir, p);
            status = 2;
            break;
        }
        bool seedWrong = false;
        for (const std::vector<std::string> &options : optionSets) {
            ++runs;
            const Verdict v = runOnTarget(tools, p, host, options, dir);
            if (v.tmpdata > largestTmpdata)
                largestTmpdata = v.tmpdata;
            if (v.functionTmpdata > mostInOneFunction) {
                mostInOneFunction = v.functionTmpdata;
                mostWhere = "seed " + std::to_string(seed) + " " + optionText(options) + " " + v.tmpdataFunction;
            }
            if (v.stack > deepestStack)
                deepestStack = v.stack;
            if (tmpdata) {
                char size[32];
                std::snprintf(size, sizeof size, v.tmpdata < 0 ? "-" : "0x%02lX", v.tmpdata);
                std::cout << "tmpdata seed " << seed << " " << optionText(options) << ": " << size;
                if (v.functionTmpdata > 0)
                    std::cout << ", " << v.functionTmpdata << " in " << v.tmpdataFunction;
                std::cout << "\n";
            }
            if (verbose || !v.agrees())
                std::cout << "seed " << seed << " " << optionText(options) << ": " << (v.agrees() ? "agree" : v.failure)
                          << (v.agrees() && interrupts ? ", routine ran " + std::to_string(v.routineRuns) + " times"
                                                       : "")
                          << (v.agrees() ? ", stack " + std::to_string(v.stack) + " bytes" : "") << "\n"
                          << v.detail << (verbose && !v.stackPeaks.empty() ? "  functions' stack: " + v.stackPeaks + "\n" : "");
            if (!v.agrees()) {
                ++wrong;
                seedWrong = true;
                status = 1;
            }
        }
        if (seedWrong && !keepDir.empty())
            keep(keepDir, p);
    }
    std::cout << "seeds " << first << "-" << last << ": " << functions << " functions, " << runs << " runs, " << wrong
              << " wrong";
    if (largestTmpdata >= 0)
        std::cout << "; largest .tmpdata " << largestTmpdata << " bytes";
    if (mostInOneFunction > 0)
        std::cout << " (one function: " << mostInOneFunction << ", " << mostWhere << ")";
    if (deepestStack >= 0)
        std::cout << "; deepest stack " << deepestStack << " bytes";
    std::cout << "\n";
    const std::string cleanup = "rm -rf " + dir;
    if (std::system(cleanup.c_str()) != 0)
        std::cerr << "structcheck: " << dir << " stays\n";
    return status;
}
