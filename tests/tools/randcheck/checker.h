// The runner: compiles a generated program with tqcc under a set of
// options, links it with the run-time fixtures of the test device
// (startup.o, mathlib.o, sfr.o under dalvo_test.lkr), runs it in the test
// simulator's core and compares every global's bytes with the model's.
#ifndef RANDCHECK_CHECKER_H
#define RANDCHECK_CHECKER_H

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "model.h"
#include "program.h"

namespace dalvo {
class Cpu;
class Executable;
class MathStandIns;
} // namespace dalvo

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

// A further run of the linked program, after the first run agreed; it
// sets the verdict (isrcheck.h runs the program with interrupts).
using MoreRuns = std::function<void(const dalvo::Executable &program, Verdict &v)>;

// Checks the program (text as printed, and otherText, when not empty, as
// a second file, prog2.c) under one option set in the work directory dir
// (left with prog.c, prog.o and prog.cof, and prog2.c, prog2.o).
Verdict checkProgram(const Toolchain &tools, const Program &p, const std::string &text, const ModelResult &expected,
                     const std::vector<std::string> &options, const std::string &dir, const MoreRuns &more = {},
                     const std::string &otherText = {});

// The core of the simulator with the program loaded as the checker runs it:
// the math stand-ins (which must live as long as the core) attached, table
// writes landing at once. False with the reason.
bool prepareCpu(const dalvo::Executable &program, dalvo::Cpu &cpu, dalvo::MathStandIns &math, std::string &error);

// Compares globals first .. last - 1 in the simulator's memory with the
// model's; a difference makes the verdict Disagree with a line per global.
void compareGlobals(const dalvo::Executable &program, const dalvo::Cpu &cpu, const Program &p,
                    const ModelResult &expected, std::size_t first, std::size_t last, Verdict &v);

// "-Oi+ -O-", or "(default)".
std::string optionText(const std::vector<std::string> &options);

} // namespace randcheck

#endif
