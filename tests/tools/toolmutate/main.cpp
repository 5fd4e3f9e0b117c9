// toolmutate: the mutation test of the librarian, the linker and the
// converters on damaged inputs. Every mutant is the example project with one
// file damaged by one kind of change (damage.h); the tools read it and every
// answer is judged (trial.h).
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "damage.h"
#include "trial.h"

namespace {

namespace fs = std::filesystem;
using namespace toolmutate;

const char kUsage[] =
    "usage: toolmutate --bin DIR --project DIR [--seed N] [--count N] [--first N] [--only INDEX]\n"
    "                  [--kind NAME] [--keep DIR] [--hang-limit SECONDS] [--verbose]\n"
    "  --bin      the folder of tqlib, _tqlink, tq2cod and tq2hex\n"
    "  --project  the example project built: main.o sfr.o helper.o unused.o libhelp.lib app.lkr\n"
    "             (and the C sources the listings show)\n";

// The defaults run mutants 0 to 199 of seed 1. A negative only means that no single mutant was
// asked for, and an empty keep or kind means that the option was not given.
struct Options {
    std::string bin, project, keep, kind;
    std::uint64_t seed = 1, count = 200, first = 0;
    long only = -1;
    int hangLimit = 600;
    bool verbose = false;
};

// Succeeds when strtoull consumed at least one character and stopped at the end of the text: "12"
// passes, while "12x" and an empty text do not.
bool number(const char *text, std::uint64_t &value)
{
    char *end = nullptr;
    value = std::strtoull(text, &end, 10);
    return end != text && *end == '\0';
}

// Apart from --verbose, an option takes the argument after it as its value, whatever that looks
// like. A repeated option overrides the earlier one.
bool parse(int argc, char **argv, Options &o)
{
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--verbose") {
            o.verbose = true;
            continue;
        }
        if (i + 1 >= argc)
            return false;
        const char *value = argv[++i];
        std::uint64_t n = 0;
        // A numeric option whose value does not parse fails its own condition and falls through to
        // the final else, so "--count x" is refused just like an unknown option. A hang limit of 0
        // goes the same way.
        if (arg == "--bin")
            o.bin = value;
        else if (arg == "--project")
            o.project = value;
        else if (arg == "--keep")
            o.keep = value;
        else if (arg == "--kind")
            o.kind = value;
        else if (arg == "--seed" && number(value, n))
            o.seed = n;
        else if (arg == "--count" && number(value, n))
            o.count = n;
        else if (arg == "--first" && number(value, n))
            o.first = n;
        else if (arg == "--only" && number(value, n))
            o.only = static_cast<long>(n);
        else if (arg == "--hang-limit" && number(value, n) && n > 0 && n < 100000)
            o.hangLimit = static_cast<int>(n);
        else
            return false;
    }
    // The two folders have no default; without either of them the usage text is shown.
    return !o.bin.empty() && !o.project.empty();
}

// Reads each file whole and in binary mode, so that object and library bytes arrive unchanged, and
// stores it under its bare name, the key used in Files.
bool readProject(const std::string &dir, Files &files)
{
    for (const char *name : {"main.o", "sfr.o", "helper.o", "unused.o", "libhelp.lib", "app.lkr", "main.c",
                             "helper.c", "unused.c"}) {
        std::ifstream in(dir + "/" + name, std::ios::binary);
        if (!in.is_open()) {
            // Of the names listed, just the three sources contain ".c"; a missing object, library
            // or command file ends the run.
            if (std::string(name).find(".c") != std::string::npos)
                continue;  // a listing without its source is a warning only
            std::cerr << "toolmutate: cannot read " << dir << "/" << name << "\n";
            return false;
        }
        std::ostringstream text;
        text << in.rdbuf();
        files[name] = text.str();
    }
    return true;
}

// Writes the mutant's files to a folder such as mutant-17 for a later look. Errors here are
// ignored and do not change the verdict on the mutant.
void keep(const std::string &dir, std::uint64_t index, const Mutant &m)
{
    const fs::path folder = fs::path(dir) / ("mutant-" + std::to_string(index));
    std::error_code ignored;
    fs::create_directories(folder, ignored);
    for (const auto &file : m.files)
        std::ofstream(folder / file.first, std::ios::binary) << file.second;
}

} // namespace

// Exit status: 0 when no mutant was faulty, 1 when at least one was, 2 when the run could not be
// set up.
int main(int argc, char **argv)
{
    Options o;
    if (!parse(argc, argv, o)) {
        std::cerr << kUsage;
        return 2;
    }
    Files project;
    if (!readProject(o.project, project))
        return 2;
    const std::vector<std::string> kinds = damageKinds();
    // Stays -1 without --kind, which lets makeMutant pick the kind from the index.
    int kind = -1;
    if (!o.kind.empty()) {
        for (std::size_t k = 0; k < kinds.size(); ++k) {
            if (kinds[k] == o.kind)
                kind = static_cast<int>(k);
        }
        if (kind < 0) {
            std::cerr << "toolmutate: no damage kind '" << o.kind << "'\n" << kUsage;
            return 2;
        }
    }
    // Each command runs in a folder of its own: the programs are named by
    // their absolute path.
    std::error_code failed;
    o.bin = fs::absolute(o.bin, failed).string();
    if (failed) {
        std::cerr << "toolmutate: cannot name the folder " << o.bin << "\n";
        return 2;
    }
    Programs programs;
    programs.tqlib = o.bin + "/tqlib";
    programs.tqlink = o.bin + "/_tqlink";
    programs.tq2cod = o.bin + "/tq2cod";
    programs.tq2hex = o.bin + "/tq2hex";
    programs.hangLimit = o.hangLimit;
    programs.verbose = o.verbose;

    // The converters' damage kinds start from the project linked.
    std::string executable, why;
    // The undamaged project has to link before any mutant is made; a failure here ends the run
    // with status 2, not as a fault.
    if (!linkProject(project, programs, executable, why)) {
        std::cerr << "toolmutate: " << why;
        return 2;
    }
    // Added before the loop, since makeMutant takes its input from project.
    project[kExecutable] = executable;

    // The range excludes its end: --first 100 --count 50 runs 100 to 149. With --only 7 it becomes
    // 7 to 8, and --first and --count no longer matter.
    std::uint64_t from = o.first, to = o.first + o.count;
    if (o.only >= 0) {
        from = static_cast<std::uint64_t>(o.only);
        to = from + 1;
    }
    Tally total;
    std::vector<Tally> byKind(kinds.size());
    std::vector<long> mutantsByKind(kinds.size());
    long faulty = 0;
    for (std::uint64_t index = from; index < to; ++index) {
        // The mutant follows from the project, seed, index and kind. To repeat a faulty one with
        // --only, pass the same --seed, and the same --kind if one was given.
        const Mutant m = makeMutant(project, o.seed, index, kind);
        const Trial trial = tryMutant(m, programs);
        std::size_t k = 0;
        // The mutant carries its kind by name, so the table position is searched for. The name
        // must be one that damageKinds() returns, because k then indexes both vectors.
        while (k < kinds.size() && kinds[k] != m.kind)
            ++k;
        byKind[k] += trial.tally;
        ++mutantsByKind[k];
        total += trial.tally;
        if (o.only >= 0 || o.verbose || !trial.faults.empty())
            std::cout << "mutant " << index << " (" << m.kind << "): " << m.what << "\n" << trial.log;
        // Mutants without a fault end here; the steps below count, print and keep the faulty ones.
        if (trial.faults.empty())
            continue;
        // Counts mutants, while total.faults adds up the tallies' faults; one mutant can have
        // several.
        ++faulty;
        for (const std::string &fault : trial.faults)
            std::cout << "  FAULT " << fault << "\n";
        if (!o.keep.empty())
            keep(o.keep, index, m);
    }

    std::cout << "toolmutate: " << (to - from) << " mutants of the example project (seed " << o.seed << "): "
              << total.runs << " runs, " << total.succeeded << " succeeded, " << total.refused << " refused, "
              << total.fatal << " ended by a fatal error; " << faulty << " faulty mutants, " << total.faults
              << " faults\n";
    // Kinds that had no mutant get no row, so a run with --kind prints a single one.
    for (std::size_t k = 0; k < kinds.size(); ++k) {
        if (mutantsByKind[k] == 0)
            continue;
        const Tally &t = byKind[k];
        std::printf("  %-24s %6ld mutants %7ld runs %7ld succeeded %7ld refused %5ld fatal %5ld faults\n",
                    kinds[k].c_str(), mutantsByKind[k], t.runs, t.succeeded, t.refused, t.fatal, t.faults);
    }
    return faulty == 0 ? 0 : 1;
}
