// tqcppdiff: the differential test of tqcpp against the host's C
// preprocessor over generated macro programs (README.md).
//
//   tqcppdiff [--tqcpp PATH] [--host "gcc -E ..."] [--seed N] [--count N]
//             [--faults N] [--only valid:I|fault:I] [--reduce] [--keep DIR]
//             [--print] [--verbose]
#include "generator.h"
#include "judge.h"
#include "reducer.h"

#include <cstdio>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Compares tqcpp with the host preprocessor over generated programs and exits with a status that
// tells whether they agreed. The command line fills one options object; main turns it into a
// judge_setup and makes two passes, first valid programs, then programs with a planted fault. Each
// program is generated from a seed derived from its index, judged, and, when the verdict is not
// empty, printed and optionally reduced and saved. Tallies per pass and a count per verdict are
// gathered along the way and printed once the scratch directory has been removed.
struct options {
    std::string tqcpp;
    std::vector<std::string> host = {"gcc", "-E", "-std=c89", "-pedantic", "-undef", "-nostdinc", "-Id"};
    uint64_t seed = 1;
    int count = 100;
    int faults = 100;
    std::string only;
    bool reduce = false;
    bool print = false;
    bool verbose = false;
    std::string keep;
};

// Returns the exit status, so main can return the call itself; 2 keeps a wrong command line apart
// from 1, which means that differences were found.
int usage()
{
    std::fprintf(stderr, "usage: tqcppdiff [--tqcpp PATH] [--host \"CMD\"] [--seed N] [--count N] [--faults N]\n"
                         "                 [--only valid:I|fault:I] [--reduce] [--keep DIR] [--print] [--verbose]\n");
    return 2;
}

// Splits at white space only, with no quoting: "gcc -E" becomes two words, and an argument of the
// host command cannot contain a blank.
std::vector<std::string> words(const std::string &text)
{
    std::istringstream in(text);
    std::vector<std::string> w;
    for (std::string s; in >> s;)
        w.push_back(s);
    return w;
}

bool parse(int argc, char **argv, options &o)
{
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // Takes the next argument and moves i past it, so the loop does not read it as an option.
        // At the end of the command line it returns false, which makes the && in the chain below
        // fail and drops through to the final else.
        auto value = [&](std::string &out) {
            if (i + 1 >= argc)
                return false;
            out = argv[++i];
            return true;
        };
        std::string v;
        if (a == "--reduce")
            o.reduce = true;
        else if (a == "--print")
            o.print = true;
        else if (a == "--verbose")
            o.verbose = true;
        else if (a == "--tqcpp" && value(v))
            o.tqcpp = v;
        else if (a == "--host" && value(v))
            o.host = words(v);
        else if (a == "--seed" && value(v))
            o.seed = std::strtoull(v.c_str(), nullptr, 10);
        else if (a == "--count" && value(v))
            o.count = std::atoi(v.c_str());
        else if (a == "--faults" && value(v))
            o.faults = std::atoi(v.c_str());
        else if (a == "--only" && value(v))
            o.only = v;
        else if (a == "--keep" && value(v))
            o.keep = v;
        else
            return false;
    }
    // A --host value of blanks only yields no words and so no program to run; it is refused like
    // an unknown option.
    return !o.host.empty();
}

std::string program_text(const pp_program &p)
{
    std::string text;
    for (const source_file &f : p.files)
        text += "---- d/" + f.name + "\n" + f.text;
    return text;
}

// Program i of the valid ones (fault -1) or of the faulty ones.
uint64_t program_seed(uint64_t seed, int i, bool faulty)
{
    // Depends on the run's seed and the index alone, so one program can be repeated with --only
    // without generating those before it. Valid programs take even offsets and faulty ones odd:
    // with seed 1, index 3 gives 1000009 for valid and 1000010 for faulty.
    return seed * 1000003u + static_cast<uint64_t>(i) * 2 + (faulty ? 1 : 0);
}

struct tally {
    int programs = 0;
    int refused = 0;
    int warned = 0;
    int differ = 0;
};

} // namespace

int main(int argc, char **argv)
{
    options o;
    if (!parse(argc, argv, o))
        return usage();
    judge_setup setup;
    // The programs run in a scratch directory: the path must not be relative.
    char *absolute = o.print || o.tqcpp.empty() ? nullptr : realpath(o.tqcpp.c_str(), nullptr);
    if (!o.tqcpp.empty() && !absolute) {
        std::fprintf(stderr, "tqcppdiff: no program %s\n", o.tqcpp.c_str());
        return 2;
    }
    // An empty path selects the tqcpp linked into this process.
    setup.tqcpp = absolute ? absolute : "";
    std::free(absolute);
    setup.host = o.host;
    // An array rather than a pointer to a literal, because mkdtemp writes the directory's final
    // name over the X characters.
    char scratch[] = "/tmp/tqcppdiff.XXXXXX";
    if (!o.print) {
        if (!mkdtemp(scratch)) {
            std::perror("mkdtemp");
            return 2;
        }
        setup.scratch = scratch;
    }
    // The result is not looked at, so a directory that already exists is simply used; only the
    // last component of the path is created.
    if (!o.keep.empty())
        mkdir(o.keep.c_str(), 0755);

    tally valid, faulty;
    std::map<std::string, int> verdicts;
    int kinds = static_cast<int>(fault_kinds().size());
    // An --only name is matched inside these loops, so its index must lie below --count or
    // --faults: fault:150 needs --faults of at least 151.
    for (int pass = 0; pass < 2; ++pass) {
        bool with_fault = pass == 1;
        int n = with_fault ? o.faults : o.count;
        for (int i = 0; i < n; ++i) {
            std::string name = (with_fault ? "fault:" : "valid:") + std::to_string(i);
            if (!o.only.empty() && o.only != name)
                continue;
            // The kinds are taken in turn: with 10 kinds, programs 3 and 13 both get kind 3. The
            // value -1 asks the generator for a valid program.
            int fault = with_fault ? i % kinds : -1;
            pp_program p = generate_program(program_seed(o.seed, i, with_fault), fault);
            if (o.print) {
                std::printf("==== %s%s%s\n%s", name.c_str(), with_fault ? " " : "",
                            with_fault ? fault_kinds()[static_cast<size_t>(fault)].c_str() : "",
                            program_text(p).c_str());
                continue;
            }
            tally &t = with_fault ? faulty : valid;
            ++t.programs;
            judgement j = judge_program(setup, p);
            if (j.host == host_answer::refused)
                ++t.refused;
            else if (j.host == host_answer::warned)
                ++t.warned;
            // Refusals and warnings are counted before this point, so the summary includes them
            // for agreeing programs too.
            if (j.verdict.empty())
                continue;
            ++t.differ;
            ++verdicts[j.verdict];
            std::printf("%s (seed %llu%s%s): %s: %s\n", name.c_str(), static_cast<unsigned long long>(o.seed),
                        with_fault ? ", fault " : "",
                        with_fault ? fault_kinds()[static_cast<size_t>(fault)].c_str() : "", j.verdict.c_str(),
                        j.detail.c_str());
            if (o.verbose)
                std::printf("%s", program_text(p).c_str());
            if (o.reduce) {
                // Reduction holds on to the signature, not the detail, so the small program is
                // judged once more to report its own first difference.
                pp_program small = reduce_program(setup, p, j.signature);
                judgement again = judge_program(setup, small);
                std::printf("reduced: %s\n%s", again.detail.c_str(), program_text(small).c_str());
                if (!o.keep.empty()) {
                    // The colon of the name becomes a dash: valid:7 is saved as
                    // valid-7-reduced.txt beside the full program in valid-7.txt.
                    std::ofstream(o.keep + "/" + name.substr(0, name.find(':')) + "-" + name.substr(name.find(':') + 1) +
                                  "-reduced.txt")
                        << again.verdict << ": " << again.detail << "\n"
                        << program_text(small);
                }
            }
            if (!o.keep.empty())
                std::ofstream(o.keep + "/" + name.substr(0, name.find(':')) + "-" + name.substr(name.find(':') + 1) +
                              ".txt")
                    << j.verdict << ": " << j.detail << "\n"
                    << program_text(p);
            // Shows each difference as it is found, even when the output goes to a pipe or a file.
            std::fflush(stdout);
        }
    }
    // The same condition as for mkdtemp: in print mode the name still holds the unfilled template
    // and no directory was made.
    if (!o.print) {
        std::string rm = "rm -rf " + std::string(scratch);
        if (std::system(rm.c_str()) != 0)
            std::fprintf(stderr, "tqcppdiff: cannot remove %s\n", scratch);
        std::printf("valid programs: %d, %d differ (the host refused %d, warned about %d)\n", valid.programs,
                    valid.differ, valid.refused, valid.warned);
        std::printf("programs with a fault: %d, %d differ (the host refused %d, warned about %d)\n",
                    faulty.programs, faulty.differ, faulty.refused, faulty.warned);
        for (const auto &v : verdicts)
            std::printf("  %s: %d\n", v.first.c_str(), v.second);
    }
    // Print mode judges nothing, so its tallies stay at zero and it ends with 0.
    return valid.differ + faulty.differ == 0 ? 0 : 1;
}
