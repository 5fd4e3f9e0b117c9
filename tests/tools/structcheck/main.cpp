// structcheck: structures and unions of 1 to 120 bytes by value in every
// place, under every option set, against the host's values (README.md).
//
//   structcheck [--seeds FIRST-LAST | --seed N] [--options "OPTS"]...
//               [--avoid FAMILY,...] [--keep DIR] [--tmpdata] [--print] [--verbose]
//
// For every seed: one program, run on the host and, under each option set,
// compiled by tqcc, linked with the test device's stand-ins and run in the
// simulator; every global's bytes must be the host's. Exit status: 0 when
// all agree, 1 when one does not, 2 for a bad command line or a host side
// that cannot run.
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

namespace {

using namespace structcheck;

int usage(const std::string &problem)
{
    std::cerr << "structcheck: " << problem << "\n"
              << "usage: structcheck [--seeds FIRST-LAST | --seed N] [--options \"OPTS\"]... [--avoid FAMILY,...] "
                 "[--keep DIR] [--tmpdata] [--print] [--verbose]\n";
    return 2;
}

bool number(const std::string &text, std::uint64_t &value)
{
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos || text.size() > 18)
        return false;
    value = std::stoull(text);
    return true;
}

std::vector<std::string> words(const std::string &text)
{
    std::vector<std::string> list;
    std::string word;
    for (char c : text + " ") {
        if (c != ' ') {
            word += c;
        } else if (!word.empty()) {
            list.push_back(word);
            word.clear();
        }
    }
    return list;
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
    std::uint64_t first = 1;
    std::uint64_t last = 10;
    std::vector<std::vector<std::string>> optionSets;
    Avoid avoid;
    std::string keepDir;
    bool print = false;
    bool verbose = false;
    bool tmpdata = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--seed" && hasValue) {
            if (!number(argv[++i], first))
                return usage("a seed is a number");
            last = first;
        } else if (arg == "--seeds" && hasValue) {
            const std::string range = argv[++i];
            const std::size_t dash = range.find('-');
            if (dash == std::string::npos || !number(range.substr(0, dash), first) ||
                !number(range.substr(dash + 1), last) || last < first)
                return usage("--seeds takes FIRST-LAST");
        } else if (arg == "--options" && hasValue) {
            optionSets.push_back(words(argv[++i]));
        } else if (arg == "--avoid" && hasValue) {
            std::string unknown;
            if (!avoid.parse(argv[++i], unknown)) {
                std::string known;
                for (int n = 0; Avoid::names[n] != nullptr; ++n)
                    known += std::string(n == 0 ? "" : ", ") + Avoid::names[n];
                return usage("no family '" + unknown + "' to avoid (" + known + ")");
            }
        } else if (arg == "--keep" && hasValue) {
            keepDir = argv[++i];
        } else if (arg == "--tmpdata") {
            tmpdata = true;
        } else if (arg == "--print") {
            print = true;
        } else if (arg == "--verbose") {
            verbose = true;
        } else {
            return usage("unknown argument '" + arg + "'");
        }
    }
    if (optionSets.empty())
        optionSets = defaultOptionSets();
    if (!keepDir.empty())
        mkdir(keepDir.c_str(), 0777);

    if (print) {
        for (std::uint64_t seed = first; seed <= last; ++seed)
            std::cout << generateProgram(seed, avoid).target << "\n";
        return 0;
    }

    char dirName[] = "/tmp/structcheck.XXXXXX";
    if (mkdtemp(dirName) == nullptr)
        return usage("no scratch directory");
    const std::string dir = dirName;
    const Tools tools = Tools::fromBuild();
    std::uint64_t runs = 0;
    std::uint64_t wrong = 0;
    long largestTmpdata = -1;
    int status = 0;
    for (std::uint64_t seed = first; seed <= last; ++seed) {
        const StructProgram p = generateProgram(seed, avoid);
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
            if (tmpdata) {
                char size[32];
                std::snprintf(size, sizeof size, v.tmpdata < 0 ? "-" : "0x%02lX", v.tmpdata);
                std::cout << "tmpdata seed " << seed << " " << optionText(options) << ": " << size << "\n";
            }
            if (verbose || !v.agrees())
                std::cout << "seed " << seed << " " << optionText(options) << ": " << (v.agrees() ? "agree" : v.failure)
                          << "\n"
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
    std::cout << "seeds " << first << "-" << last << ": " << runs << " runs, " << wrong << " wrong";
    if (largestTmpdata >= 0)
        std::cout << "; largest .tmpdata " << largestTmpdata << " bytes";
    std::cout << "\n";
    const std::string cleanup = "rm -rf " + dir;
    if (std::system(cleanup.c_str()) != 0)
        std::cerr << "structcheck: " << dir << " stays\n";
    return status;
}
