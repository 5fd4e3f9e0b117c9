// The runner: compiles a generated program with tqcc under a set of
// options, links it with the run-time fixtures of the test device
// (startup.o, mathlib.o, sfr.o under dalvo_test.lkr), runs it in the test
// simulator's core and compares every global's bytes with the model's.
#ifndef RANDCHECK_CHECKER_H
#define RANDCHECK_CHECKER_H

#include <string>
#include <vector>

#include "model.h"
#include "program.h"

namespace randcheck {

// Where the programs and fixtures are.
struct Toolchain {
    std::string tqcc;       // the compiler (tqcpp beside it)
    std::string tqlink;     // the linker engine _tqlink
    std::string fixtures;   // the directory of startup.o, mathlib.o, sfr.o, dalvo_test.lkr

    // The build's own, as compiled in; TQ_RANDCHECK_BIN and
    // TQ_RANDCHECK_FIXTURES name others.
    static Toolchain fromBuild();
};

struct Verdict {
    enum class Kind {
        Agree,
        Disagree,       // a global's bytes differ from the model's
        Refused,        // tqcc ended with a status other than 0 (valid C refused, or a crash)
        LinkFailed,
        RunFailed,      // the simulator stopped on a fault or the step limit
    };
    Kind kind = Kind::Agree;
    std::string detail;     // the differing globals, or the tool's output

    bool agrees() const { return kind == Kind::Agree; }
};

const char *verdictName(Verdict::Kind k);

// Checks the program (text as printed) under one option set in the work
// directory dir (left with prog.c, prog.o and prog.cof).
Verdict checkProgram(const Toolchain &tools, const Program &p, const std::string &text, const ModelResult &expected,
                     const std::vector<std::string> &options, const std::string &dir);

// "-Oi+ -O-", or "(default)".
std::string optionText(const std::vector<std::string> &options);

} // namespace randcheck

#endif
