// spancheck: objects and sections larger than a bank, read and written at
// constant indexes and members, under every optimizer setting (README.md).
//
//   spancheck [--seeds FIRST-LAST | --seed N] [--options "OPTS"]...
//             [--keep DIR] [--print] [--verbose]
//
// For every seed: one program, run on the host and, under each option set
// (default: every optimizer setting), compiled by tqcc, linked with the
// program's command file and run in the simulator; every global's bytes
// must be the host's. Exit status: 0 when all agree, 1 when one does not,
// 2 for a bad command line or a host side that cannot run.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "spanprogram.h"
#include "spanrun.h"

namespace {

using namespace spancheck;

int usage(const std::string &problem)
{
    std::cerr << "spancheck: " << problem << "\n"
              << "usage: spancheck [--seeds FIRST-LAST | --seed N] [--options \"OPTS\"]... [--keep DIR] [--print] "
                 "[--verbose]\n";
    return 2;
}

void keep(const std::string &dir, const SpanProgram &p)
{
    const std::string base = dir + "/seed" + std::to_string(p.seed);
    std::ofstream(base + ".c", std::ios::binary) << p.target;
    std::ofstream(base + ".lkr", std::ios::binary) << p.lkr;
    std::ofstream(base + "-host.c", std::ios::binary) << p.host;
}

} // namespace

int main(int argc, char **argv)
{
    runtime::CheckerArgs args;
    for (int i = 1; i < argc; ++i) {
        std::string problem;
        const runtime::ArgTaken taken = runtime::takeCheckerArg(argc, argv, i, args, problem);
        if (taken == runtime::ArgTaken::malformed)
            return usage(problem);
        if (taken == runtime::ArgTaken::yes)
            continue;
        const std::string arg = argv[i];
        return usage("unknown argument '" + arg + "'");
    }
    const std::uint64_t first = args.first;
    const std::uint64_t last = args.last;
    std::vector<std::vector<std::string>> optionSets = args.optionSets;
    const std::string keepDir = args.keepDir;
    const bool print = args.print;
    const bool verbose = args.verbose;
    if (optionSets.empty())
        optionSets = optimizerSettings();
    if (!keepDir.empty())
        mkdir(keepDir.c_str(), 0777);

    if (print) {
        for (std::uint64_t seed = first; seed <= last; ++seed) {
            const SpanProgram p = generateProgram(seed);
            std::cout << p.target << "\n" << p.lkr << "\n";
        }
        return 0;
    }

    char dirName[] = "/tmp/spancheck.XXXXXX";
    if (mkdtemp(dirName) == nullptr)
        return usage("no scratch directory");
    const std::string dir = dirName;
    const Tools tools = toolsFromBuild();
    std::uint64_t runs = 0;
    std::uint64_t wrong = 0;
    int status = 0;
    for (std::uint64_t seed = first; seed <= last && status != 2; ++seed) {
        const SpanProgram p = generateProgram(seed);
        const HostValues host = runOnHost(tools, p, dir);
        if (!host.ok) {
            std::cout << "seed " << seed << ": " << host.problem << "\n";
            status = 2;
            break;
        }
        bool seedWrong = false;
        for (const std::vector<std::string> &options : optionSets) {
            ++runs;
            const Verdict v = runOnTarget(tools, p, host, options, dir);
            if (verbose || !v.agrees())
                std::cout << "seed " << seed << " " << optionText(options) << ": " << (v.agrees() ? "agree" : v.failure) << "\n"
                          << v.detail;
            if (!v.agrees()) {
                ++wrong;
                seedWrong = true;
                status = 1;
            }
        }
        if (seedWrong && !keepDir.empty())
            keep(keepDir, p);
    }
    std::cout << "seeds " << first << "-" << last << ": " << runs << " runs, " << wrong << " wrong\n";
    const std::string cleanup = "rm -rf " + dir;
    if (std::system(cleanup.c_str()) != 0)
        std::cerr << "spancheck: " << dir << " stays\n";
    return status;
}
