// Host and target runs of spancheck (spanrun.h).
#include "spanrun.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "runtimefixture.h"

namespace spancheck {
namespace {

// Bounds far above the need: guards against a hang, never a measure.
constexpr int kToolSeconds = 120;
constexpr std::uint64_t kSimulatorSteps = 100000000;
// The differing bytes a verdict names per global.
constexpr int kBytesShown = 6;

void writeFile(const std::string &path, const std::string &text)
{
    std::ofstream out(path, std::ios::binary);
    out << text;
}


} // namespace

Tools Tools::fromBuild()
{
    Tools t;
    const char *bin = std::getenv("TQ_SPANCHECK_BIN");
    const char *fixtures = std::getenv("TQ_SPANCHECK_FIXTURES");
    const char *hostCc = std::getenv("TQ_SPANCHECK_HOST_CC");
    const std::string binDir = bin != nullptr ? bin : TQ_SPANCHECK_BIN_DIR;
    t.tqcc = binDir + "/tqcc";
    t.tqlink = binDir + "/_tqlink";
    t.fixtures = fixtures != nullptr ? fixtures : runtime::fixtureDir();
    t.hostCc = hostCc != nullptr ? hostCc : TQ_SPANCHECK_HOST_CC;
    return t;
}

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

HostValues runOnHost(const Tools &tools, const SpanProgram &p, const std::string &dir)
{
    HostValues values;
    writeFile(dir + "/host.c", p.host);
    const runtime::Result built =
        runtime::runCommandIn(dir, {tools.hostCc, "-std=c99", "-O1", "-w", "-o", "host", "host.c"}, kToolSeconds);
    if (built.status != 0 || built.timedOut) {
        values.problem = "the host compiler failed:\n" + built.out + built.err;
        return values;
    }
    const runtime::Result ran = runtime::runCommandIn(dir, {dir + "/host"}, kToolSeconds);
    if (ran.status != 0 || ran.timedOut) {
        values.problem = "the host program failed:\n" + ran.out + ran.err;
        return values;
    }
    std::istringstream lines(ran.out);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream words(line);
        std::string name;
        std::string equals;
        words >> name >> equals;
        std::vector<std::uint8_t> &bytes = values.bytes[name];
        unsigned byte = 0;
        while (words >> std::hex >> byte)
            bytes.push_back(static_cast<std::uint8_t>(byte));
    }
    for (const Global &g : p.globals) {
        if (values.bytes[g.name].size() != g.size) {
            values.problem = "the host program printed no " + g.name;
            return values;
        }
    }
    values.ok = true;
    return values;
}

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
        if (!run.program.find(g.name, symbol)) {
            v.failure = "wrong values";
            v.detail += g.name + ": no symbol\n";
            continue;
        }
        std::vector<std::uint8_t> got(g.size);
        for (std::uint32_t b = 0; b < g.size; ++b)
            got[b] = run.cpu->data(symbol.value + b);
        const std::vector<std::uint8_t> &want = host.bytes.at(g.name);
        int shown = 0;
        for (std::uint32_t b = 0; b < g.size; ++b) {
            if (got[b] == want[b])
                continue;
            v.failure = "wrong values";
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
