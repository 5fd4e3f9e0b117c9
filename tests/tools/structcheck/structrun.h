// Runs a structcheck program: once on the host (compiled by the host's C
// compiler), and per option set through tqcc, the linker (the test device's
// command file and run-time stand-ins) and the simulator's core; compares
// the bytes of every global and reads what the object's .tmpdata took.
#ifndef STRUCTCHECK_STRUCTRUN_H
#define STRUCTCHECK_STRUCTRUN_H

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "checkertools.h"
#include "hostglobals.h"
#include "structprogram.h"

namespace structcheck {

using Tools = runtime::CheckerTools;

// The build's own programs; TQ_STRUCTCHECK_BIN, TQ_STRUCTCHECK_FIXTURES and
// TQ_STRUCTCHECK_HOST_CC name others.
Tools toolsFromBuild();

// The host's bytes of every global, or what went wrong.
using HostValues = runtime::HostGlobals;

HostValues runOnHost(const Tools &tools, const StructProgram &p, const std::string &dir);

struct Verdict {
    // Empty when every global agrees; else "wrong values", "refused by
    // tqcc", "link failed", "stack overflow" (the calls outgrew the
    // software stack, which the run checks), "stack over budget" (a
    // function took more of it than the values it moves need) or "run
    // failed".
    std::string failure;
    std::string detail;     // the differing bytes, or the tool's output
    // The size of the object's .tmpdata section; -1 when tqcc made no object.
    long tmpdata = -1;
    // The most bytes of the software stack the run took (its calls, and
    // the routine's on top of them); -1 when it did not run to its end.
    long stack = -1;
    // The functions with a budget of the stack: "crf0 40 of 42" each, what
    // it took and its budget.
    std::string stackPeaks;
    // With an interrupt routine: how often it ran (isr_runs, modulo 65536).
    unsigned routineRuns = 0;
    // The most bytes of .tmpdata one function took, and the function
    // (-1 and empty when tqcc made no object).
    long functionTmpdata = -1;
    std::string tmpdataFunction;
    bool agrees() const { return failure.empty(); }
};

// Compiles, links and runs the program under the options in dir and
// compares its globals with the host's.
Verdict runOnTarget(const Tools &tools, const StructProgram &p, const HostValues &host,
                    const std::vector<std::string> &options, const std::string &dir);

// The size of the section in the object; -1 when the file is no object,
// 0 when it has no such section.
long sectionSize(const std::string &object, const std::string &section);

// The bytes of .tmpdata each function of the object refers to (the highest
// byte it reaches, plus one), by name; functions that use none are absent.
std::map<std::string, long> functionTmpdata(const std::string &object);

// The option sets a run tries by default: both typings, static
// parameters, the large stack, data in the access bank, the large model,
// combinations of them, and no optimization.
std::vector<std::vector<std::string>> defaultOptionSets();

// "-Oi+ -Ol+", or "(default)".
std::string optionText(const std::vector<std::string> &options);

} // namespace structcheck

#endif
