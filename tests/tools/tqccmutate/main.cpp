// tqccmutate: compiles mutants of seed programs with tqcc and checks that
// each answer is sound (verdict.h). Every mutant follows from the seed
// number and its index alone, so a run repeats exactly and --only replays
// one mutant.
//
//   tqccmutate --tqcc PATH [--host-cc PATH] [--seed N] [--count N]
//              [--hang-limit SECONDS] [--only INDEX] [--keep DIR] SEED.c...
//
// Mutant i takes seed program i modulo their number and the options
// "", "-Oi+", "-O-" in turn. Exit 0 when every mutant was answered
// soundly, 1 when one was not (each is printed with its source), 2 on a
// usage error. With --host-cc, a mutant that tqcc accepts is also given to
// the host's C compiler in C89 mode (hostcheck.h); one that the host refuses
// is listed for a look, not counted as a fault: the dialect differs from
// C89. Only mutants of seeds that the host accepts are judged so.
#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "hostcheck.h"
#include "mutator.h"
#include "runtimefixture.h"
#include "verdict.h"

namespace {

struct Options {
    std::string tqcc;
    std::string hostCc;
    uint64_t seed = 1;
    long count = 300;
    int hangLimit = 600;
    long only = -1;
    std::string keep;
    std::vector<std::string> seeds;
};

int usage(const char *message)
{
    std::fprintf(stderr, "tqccmutate: %s\n", message);
    std::fprintf(stderr, "usage: tqccmutate --tqcc PATH [--host-cc PATH] [--seed N] [--count N] "
                         "[--hang-limit SECONDS] [--only INDEX] [--keep DIR] SEED.c...\n");
    return 2;
}

bool readFile(const std::string &path, std::string &text)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::ostringstream buffer;
    buffer << in.rdbuf();
    text = buffer.str();
    return true;
}

std::vector<std::string> filesIn(const std::string &dir)
{
    std::vector<std::string> names;
    if (DIR *d = opendir(dir.c_str())) {
        while (const dirent *entry = readdir(d)) {
            const std::string name = entry->d_name;
            if (name != "." && name != "..")
                names.push_back(name);
        }
        closedir(d);
    }
    std::sort(names.begin(), names.end());
    return names;
}

void clear(const std::string &dir)
{
    for (const std::string &name : filesIn(dir))
        runtime::runCommand({"/bin/rm", "-rf", dir + "/" + name});
}

// The host compiler's verdict on a text in C89 mode: empty when it accepts
// it, else its first error line.
std::string hostRefusal(const std::string &hostCc, runtime::Scratch &scratch, const std::string &text,
                        int hangLimit)
{
    scratch.write("h.c", text);
    std::vector<std::string> args = {hostCc};
    for (const char *option : tqccmutate::kHostOptions)
        args.push_back(option);
    args.push_back("h.c");
    const runtime::Result result = runtime::runCommandIn(scratch.path(""), args, hangLimit);
    if (result.status == 0)
        return "";
    const std::string line = tqccmutate::firstHostError(result.err + result.out);
    return line.empty() ? "status " + std::to_string(result.status) : line;
}

// The generator of mutant `index`: the seed and the index mixed.
tqccmutate::Random generatorOf(uint64_t seed, long index)
{
    tqccmutate::Random mix(seed ^ (static_cast<uint64_t>(index) * 0xD1B54A32D192ED03ull));
    return tqccmutate::Random(mix.next());
}

} // namespace

int main(int argc, char **argv)
{
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--tqcc" && hasValue)
            options.tqcc = argv[++i];
        else if (arg == "--host-cc" && hasValue)
            options.hostCc = argv[++i];
        else if (arg == "--seed" && hasValue)
            options.seed = std::strtoull(argv[++i], nullptr, 10);
        else if (arg == "--count" && hasValue)
            options.count = std::strtol(argv[++i], nullptr, 10);
        else if (arg == "--hang-limit" && hasValue)
            options.hangLimit = static_cast<int>(std::strtol(argv[++i], nullptr, 10));
        else if (arg == "--only" && hasValue)
            options.only = std::strtol(argv[++i], nullptr, 10);
        else if (arg == "--keep" && hasValue)
            options.keep = argv[++i];
        else if (!arg.empty() && arg[0] == '-')
            return usage(("unknown option '" + arg + "'").c_str());
        else
            options.seeds.push_back(arg);
    }
    if (options.tqcc.empty() || access(options.tqcc.c_str(), X_OK) != 0)
        return usage("--tqcc must name the compiler");
    if (!options.hostCc.empty() && access(options.hostCc.c_str(), X_OK) != 0)
        return usage("--host-cc must name the host's C compiler");
    if (options.seeds.empty() || options.count < 1 || options.hangLimit < 1)
        return usage("seed programs, a count and a hang limit above 0 are needed");
    std::vector<std::string> sources;
    for (const std::string &path : options.seeds) {
        std::string text;
        if (!readFile(path, text))
            return usage(("cannot read '" + path + "'").c_str());
        sources.push_back(text);
    }

    // Seeds that the host refuses as they stand (the dialect's bit-fields of
    // char, inline assembly) tell nothing about their mutants.
    runtime::Scratch hostScratch;
    std::vector<bool> hostJudges(sources.size(), false);
    size_t judgedSeeds = 0;
    if (!options.hostCc.empty()) {
        for (size_t i = 0; i < sources.size(); ++i) {
            const std::string text = tqccmutate::hostText(sources[i]);
            hostJudges[i] = !text.empty() && hostRefusal(options.hostCc, hostScratch, text, options.hangLimit).empty();
            judgedSeeds += hostJudges[i] ? 1 : 0;
        }
    }

    static const char *const kModes[] = {"", "-Oi+", "-O-"};
    runtime::Scratch scratch;
    const std::string dir = scratch.path("");
    long tried = 0, faulty = 0, clean = 0, hostRefused = 0;
    const long first = options.only >= 0 ? options.only : 0;
    const long last = options.only >= 0 ? options.only + 1 : options.count;
    for (long index = first; index < last; ++index) {
        const size_t which = static_cast<size_t>(index) % sources.size();
        const char *mode = kModes[static_cast<size_t>(index) % 3];
        tqccmutate::Random random = generatorOf(options.seed, index);
        std::string edits;
        const std::string mutant = tqccmutate::mutate(sources[which], random, edits);
        clear(dir);
        scratch.write("m.c", mutant);
        std::vector<std::string> args = {options.tqcc, "-q"};
        if (*mode != '\0')
            args.push_back(mode);
        args.push_back("m.c");
        const runtime::Result result = runtime::runCommandIn(dir, args, options.hangLimit);
        tqccmutate::Outcome outcome;
        outcome.status = result.status;
        outcome.timedOut = result.timedOut;
        outcome.out = result.out;
        outcome.err = result.err;
        outcome.files = filesIn(dir);
        const std::vector<std::string> faults = tqccmutate::judge(outcome, "m");
        ++tried;
        if (result.status == 0)
            ++clean;
        const std::string hostText = tqccmutate::hostText(mutant);
        if (faults.empty() && result.status == 0 && hostJudges[which] && !hostText.empty()) {
            const std::string refusal = hostRefusal(options.hostCc, hostScratch, hostText, options.hangLimit);
            if (!refusal.empty()) {
                ++hostRefused;
                // A warning of tqcc may be the diagnostic C asks for.
                const bool warned = result.out.find("Warning") != std::string::npos;
                std::cout << "ACCEPTED, HOST REFUSES: mutant " << index << " of " << options.seeds[which]
                          << " (options '" << mode << "'; " << edits << (warned ? "; tqcc warned" : "")
                          << "): " << refusal << "\n";
                if (!options.keep.empty()) {
                    std::ofstream saved(options.keep + "/accepted-" + std::to_string(index) + ".c",
                                        std::ios::binary);
                    saved << mutant;
                }
            }
        }
        if (faults.empty())
            continue;
        ++faulty;
        std::cout << "FAULT: mutant " << index << " of " << options.seeds[which] << " (seed " << options.seed
                  << ", options '" << mode << "'; " << edits << ")\n";
        for (const std::string &fault : faults)
            std::cout << "  " << fault << "\n";
        std::cout << "--- output (status " << result.status << ")\n" << result.out << result.err
                  << "--- source\n" << mutant << "---\n";
        if (!options.keep.empty()) {
            std::ofstream saved(options.keep + "/mutant-" + std::to_string(index) + ".c", std::ios::binary);
            saved << mutant;
        }
    }
    std::cout << "tqccmutate: " << tried << " mutants of " << sources.size() << " programs (seed "
              << options.seed << "): " << clean << " compiled, " << tried - clean << " refused, " << faulty
              << " answered unsoundly";
    if (!options.hostCc.empty())
        std::cout << "; " << hostRefused << " accepted that the host compiler refuses in C89 mode (mutants of "
                  << judgedSeeds << " seeds judged)";
    std::cout << "\n";
    return faulty == 0 ? 0 : 1;
}
