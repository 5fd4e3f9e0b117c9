// compatgen: type compatibility and composite types of tqcc against the
// host's C compiler in C89 mode. Each case (cases.h) is a program whose
// declarations of one name, or whose pointer operator, are valid exactly
// when the types are compatible, or whose uses of a name declared in
// several scopes hang on its type in each; the host judges every case, and
// tqcc must agree: compile a case the host accepts without a word (but the
// warnings a case draws on purpose, cases.h), and answer one it refuses with
// a numbered diagnostic at the line where the host reports it. Cases that
// meet the dialect's own rules (float and double one type, the memory
// keywords) are counted apart.
//
//   compatgen --tqcc PATH [--host-cc PATH] [--seed N] [--count N] [--first N]
//             [--only N] [--show-agreeing] [--keep DIR]
//
// Case i is compiled with the options "", "-Oi+" and "-k" in turn. Exit 0
// when every case agrees (or differs on the dialect's own), 1 otherwise, 2
// on a usage error or when the host compiler cannot be run.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "cases.h"
#include "judge.h"
#include "process.h"

namespace {

struct Options {
    std::string tqcc;
    std::string hostCc = "gcc";
    uint64_t seed = 1;
    long count = 1000;
    long first = 0;
    long only = -1;
    bool showAgreeing = false;
    std::string keep;
};

int usage(const std::string &message)
{
    std::fprintf(stderr, "compatgen: %s\n", message.c_str());
    std::fprintf(stderr, "usage: compatgen --tqcc PATH [--host-cc PATH] [--seed N] [--count N] [--first N] "
                         "[--only N] [--show-agreeing] [--keep DIR]\n");
    return 2;
}

// A scratch directory, removed at the end.
class Scratch {
public:
    Scratch()
    {
        char name[] = "/tmp/compatgen.XXXXXX";
        if (mkdtemp(name) != nullptr)
            path_ = name;
    }
    ~Scratch()
    {
        if (!path_.empty())
            run_process("/", {"rm", "-rf", path_}, 60);
    }
    const std::string &path() const { return path_; }

private:
    std::string path_;
};

const char *const kModes[] = {"", "-Oi+", "-k"};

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
        else if (arg == "--first" && hasValue)
            options.first = std::strtol(argv[++i], nullptr, 10);
        else if (arg == "--only" && hasValue)
            options.only = std::strtol(argv[++i], nullptr, 10);
        else if (arg == "--keep" && hasValue)
            options.keep = argv[++i];
        else if (arg == "--show-agreeing")
            options.showAgreeing = true;
        else
            return usage("unknown argument '" + arg + "'");
    }
    if (options.tqcc.empty() || access(options.tqcc.c_str(), X_OK) != 0)
        return usage("--tqcc must name the compiler");
    // The compiler runs in the scratch directory.
    if (char *absolute = realpath(options.tqcc.c_str(), nullptr)) {
        options.tqcc = absolute;
        std::free(absolute);
    }
    if (options.count < 1 || options.first < 0)
        return usage("a count above 0 and a first case of 0 or more are needed");
    Scratch scratch;
    if (scratch.path().empty())
        return usage("no scratch directory");

    const long begin = options.only >= 0 ? options.only : options.first;
    const long end = options.only >= 0 ? options.only + 1 : options.first + options.count;
    // The host judges the cases in chunks, one run each.
    const long kChunk = 500;
    compatgen::Tally tally;
    for (long chunk = begin; chunk < end; chunk += kChunk) {
        std::vector<compatgen::Case> cases;
        for (long n = chunk; n < end && n < chunk + kChunk; ++n)
            cases.push_back(compatgen::makeCase(options.seed, n));
        std::string problem;
        const std::vector<compatgen::HostVerdict> verdicts =
            compatgen::hostVerdicts(options.hostCc, cases, scratch.path(), problem);
        if (verdicts.empty())
            return usage(problem);
        for (size_t i = 0; i < cases.size(); ++i) {
            const compatgen::Case &c = cases[i];
            const char *mode = kModes[c.number % 3];
            {
                std::ofstream out(scratch.path() + "/c.c", std::ios::binary);
                out << c.text;
            }
            std::vector<std::string> args = {options.tqcc, "-q"};
            if (*mode != '\0')
                args.push_back(mode);
            args.push_back("c.c");
            const process_result result = run_process(scratch.path(), args, 600);
            const std::vector<compatgen::TqccDiagnostic> answer = compatgen::tqccDiagnostics(result.out, "c.c");
            compatgen::Outcome outcome = compatgen::compare(c, verdicts[i], answer);
            if (result.signaled || result.timed_out || result.status < 0 ||
                result.out.find("-internal-") != std::string::npos)
                outcome = compatgen::Outcome::Unnumbered;
            tally.add(c, verdicts[i], outcome);
            const bool difference =
                outcome != compatgen::Outcome::Agree && outcome != compatgen::Outcome::Dialect;
            if (!difference && !options.showAgreeing)
                continue;
            std::cout << (difference ? "DIFFERENCE" : "case") << " " << c.number << " (seed " << options.seed
                      << ", " << c.kind << ", options '" << mode << "'; " << c.how << "): "
                      << compatgen::outcomeText(outcome) << "\n"
                      << "  host: "
                      << (verdicts[i].refused ? "line " + std::to_string(verdicts[i].line) + ": " + verdicts[i].message
                                              : std::string("accepts"))
                      << "\n--- tqcc (status " << result.status << ")\n"
                      << result.out << "--- source\n"
                      << c.text << "---\n";
            if (!options.keep.empty() && difference) {
                std::ofstream saved(options.keep + "/case-" + std::to_string(c.number) + ".c", std::ios::binary);
                saved << c.text;
            }
        }
    }
    std::cout << "compatgen (seed " << options.seed << "): " << tally.summary() << "\n";
    return tally.differences() == 0 ? 0 : 1;
}
