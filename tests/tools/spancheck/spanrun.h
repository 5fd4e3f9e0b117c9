// Runs a spancheck program: once on the host (compiled by the host's C
// compiler), and per option set through tqcc, the linker (the program's own
// command file with the test device's run-time stand-ins) and the
// simulator's core; compares the bytes of every global.
#ifndef SPANCHECK_SPANRUN_H
#define SPANCHECK_SPANRUN_H

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "checkertools.h"
#include "hostglobals.h"
#include "spanprogram.h"

namespace spancheck {

using Tools = runtime::CheckerTools;

// The build's own programs; TQ_SPANCHECK_BIN, TQ_SPANCHECK_FIXTURES and
// TQ_SPANCHECK_HOST_CC name others.
Tools toolsFromBuild();

// The host's bytes of every global, or what went wrong.
using HostValues = runtime::HostGlobals;

HostValues runOnHost(const Tools &tools, const SpanProgram &p, const std::string &dir);

struct Verdict {
    // Empty when every global agrees; else "wrong values", "refused by
    // tqcc", "link failed" or "run failed".
    std::string failure;
    std::string detail;     // the differing bytes, or the tool's output
    bool agrees() const { return failure.empty(); }
};

// Compiles, links and runs the program under the options in dir and
// compares its globals with the host's.
Verdict runOnTarget(const Tools &tools, const SpanProgram &p, const HostValues &host,
                    const std::vector<std::string> &options, const std::string &dir);

// Every optimizer setting: as is, no optimization, each banking level,
// each pass off, the integer promotions, static locals, the large stack.
std::vector<std::vector<std::string>> optimizerSettings();

// "-On0 -Ow-", or "(default)".
std::string optionText(const std::vector<std::string> &options);

} // namespace spancheck

#endif
