// Host and target runs of spancheck (spanrun.h).
#include "spanrun.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "hostglobals.h"
#include "runtimefixture.h"

namespace spancheck {
namespace {

// Bounds far above the need: guards against a hang, never a measure.
constexpr int kToolSeconds = 120;
constexpr std::uint64_t kSimulatorSteps = 100000000;
// The differing bytes a verdict names per global.
constexpr int kBytesShown = 6;

// Binary mode keeps line ends as they are. The stream closes on return, so the text has been
// flushed before a tool opens the file.
void writeFile(const std::string &path, const std::string &text)
{
    std::ofstream out(path, std::ios::binary);
    out << text;
}


} // namespace

Tools toolsFromBuild()
{
    return Tools::fromEnvironment("TQ_SPANCHECK", TQ_SPANCHECK_BIN_DIR, TQ_SPANCHECK_HOST_CC);
}

// Each inner list is one build and run with its options given together; the empty list is the
// compiler's default. That makes 14 target runs per seed.
std::vector<std::vector<std::string>> optimizerSettings()
{
    return {{},      {"-O-"},  {"-On0"}, {"-On1"}, {"-Ow-"}, {"-On0", "-Ow-"}, {"-On1", "-Ow-"},
            {"-Os-"}, {"-Ot-"}, {"-Ob-"}, {"-Ou-"}, {"-Oi+"}, {"-Ol+"},         {"-ls"}};
}

std::string optionText(const std::vector<std::string> &options)
{
    std::string text;
    for (const std::string &o : options)
        text += (text.empty() ? "" : " ") + o;
    return text.empty() ? "(default)" : text;
}

// Passes on the names and sizes in the order in which the host program prints them.
HostValues runOnHost(const Tools &tools, const SpanProgram &p, const std::string &dir)
{
    std::vector<std::pair<std::string, std::size_t>> expected;
    for (const Global &g : p.globals)
        expected.emplace_back(g.name, g.size);
    return runtime::runHostProgram(tools.hostCc, p.host, expected, dir, kToolSeconds);
}

// Builds, runs, then compares, and returns at the first stage that fails. It writes fixed file
// names into `dir`, so two runs must not share a directory at the same time. `host` must come from
// a successful runOnHost, as main ensures.
Verdict runOnTarget(const Tools &tools, const SpanProgram &p, const HostValues &host,
                    const std::vector<std::string> &options, const std::string &dir)
{
    Verdict v;
    writeFile(dir + "/prog.c", p.target);
    writeFile(dir + "/span.lkr", p.lkr);
    const runtime::ProgramBuild build =
        runtime::buildProgramIn(dir, tools.tqcc, tools.tqlink, tools.fixtures, "span.lkr", options, kToolSeconds);
    if (build.failed == runtime::ProgramBuild::Step::Compile) {
        v.failure = "refused by tqcc";
        v.detail = "tqcc status " + std::to_string(build.result.status) + "\n" + build.result.out + build.result.err;
        return v;
    }
    if (build.failed == runtime::ProgramBuild::Step::Link) {
        v.failure = "link failed";
        v.detail = build.result.out + build.result.err;
        return v;
    }
    const runtime::CoreRun run = runtime::runInCore(dir + "/prog.cof", kSimulatorSteps);
    if (!run.stopped) {
        v.failure = "run failed";
        v.detail = run.problem;
        return v;
    }
    for (const Global &g : p.globals) {
        dalvo::Symbol symbol;
        // A missing symbol counts as a wrong value, but the remaining globals are still compared
        // so that the detail covers them all.
        if (!run.program.find(g.name, symbol)) {
            v.failure = "wrong values";
            v.detail += g.name + ": no symbol\n";
            continue;
        }
        std::vector<std::uint8_t> got(g.size);
        // Reads data memory directly at the symbol's address, so bytes past a bank boundary do not
        // depend on the bank the program selected last.
        for (std::uint32_t b = 0; b < g.size; ++b)
            got[b] = run.cpu->data(symbol.value + b);
        const std::vector<std::uint8_t> &want = host.bytes.at(g.name);
        int shown = 0;
        for (std::uint32_t b = 0; b < g.size; ++b) {
            if (got[b] == want[b])
                continue;
            v.failure = "wrong values";
            // After six differing bytes the seventh only adds the closing line and ends this
            // global; the count starts again for the next one.
            if (shown++ == kBytesShown) {
                v.detail += g.name + ": more bytes differ\n";
                break;
            }
            char text[96];
            std::snprintf(text, sizeof text, "+%u (address 0x%03X): target %02X, host %02X\n", b, symbol.value + b,
                          got[b], want[b]);
            v.detail += g.name + text;
        }
    }
    return v;
}

} // namespace spancheck
