// Compile, link, run and compare (see checker.h).
#include "checker.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "dalvocpu.h"
#include "dalvoload.h"
#include "dalvomath.h"
#include "runtimefixture.h"

namespace randcheck {

namespace {

// Time bounds of the tools and the simulator's step limit: far above what a
// generated program needs.
constexpr int kToolSeconds = 120;
constexpr std::uint64_t kSimulatorSteps = 200000000;

// Writes the last byte first, so a little-endian object reads as a number: the bytes 34 12 become
// "0x1234". No bytes give a bare "0x".
std::string hexBytes(const std::vector<std::uint8_t> &bytes)
{
    std::string text = "0x";
    char two[4];
    for (std::size_t i = bytes.size(); i-- > 0;) {
        std::snprintf(two, sizeof two, "%02X", bytes[i]);
        text += two;
    }
    return text;
}

} // namespace

// Each environment variable replaces its own built-in folder independently of the other, so the
// tools can come from one place and the fixtures from another.
Toolchain Toolchain::fromBuild()
{
    Toolchain t;
    const char *bin = std::getenv("TQ_RANDCHECK_BIN");
    const char *fixtures = std::getenv("TQ_RANDCHECK_FIXTURES");
    const std::string binDir = bin != nullptr ? bin : TQ_RANDCHECK_BIN_DIR;
    t.tqcc = binDir + "/tqcc";
    t.tqlink = binDir + "/_tqlink";
    t.fixtures = fixtures != nullptr ? fixtures : runtime::fixtureDir();
    return t;
}

const char *verdictName(Verdict::Kind k)
{
    // Having no default label lets a compiler that checks enum switches point out a kind added
    // without a name.
    switch (k) {
    case Verdict::Kind::Agree: return "agree";
    case Verdict::Kind::Disagree: return "wrong values";
    case Verdict::Kind::Refused: return "refused by tqcc";
    case Verdict::Kind::LinkFailed: return "link failed";
    case Verdict::Kind::RunFailed: return "run failed";
    }
    return "?";
}

std::string optionText(const std::vector<std::string> &options)
{
    std::string text;
    for (const std::string &o : options)
        text += (text.empty() ? "" : " ") + o;
    return text.empty() ? "(default)" : text;
}

bool prepareCpu(const dalvo::Executable &program, dalvo::Cpu &cpu, dalvo::MathStandIns &math, std::string &error)
{
    program.load(cpu);
    if (!math.attach(cpu, program.symbolValues(), error))
        return false;
    cpu.setStandIns(&math);
    cpu.setDirectTableWrites(true);     // writes to program-memory objects land at once
    return true;
}

// Compares the globals from first up to but not including last, using the same index in the
// program and in the model's result. It only ever turns the verdict to Disagree and appends to the
// detail, so one call reports all the globals that differ, and several calls can share a verdict.
void compareGlobals(const dalvo::Executable &program, const dalvo::Cpu &cpu, const Program &p,
                    const ModelResult &expected, std::size_t first, std::size_t last, Verdict &v)
{
    for (std::size_t g = first; g < last; ++g) {
        const Var &var = p.globals[g];
        const GlobalImage &want = expected.globals[g];
        dalvo::Symbol symbol;
        if (!program.find(var.name, symbol)) {
            v.kind = Verdict::Kind::Disagree;
            v.detail += var.name + ": no symbol\n";
            continue;
        }
        std::vector<std::uint8_t> wantBytes = want.bytes;
        // The model cannot know where the linker puts an object, so it names a pointer's target as
        // a global and an offset. The expected bytes are built here from the linked address: a
        // target at 0x0123 with offset 2 gives 0x0125, stored as 25 01.
        if (want.isPointer && want.targetGlobal >= 0) {
            dalvo::Symbol target;
            program.find(p.globals[want.targetGlobal].name, target);
            const std::uint32_t address = target.value + static_cast<std::uint32_t>(want.targetOffset);
            wantBytes = {static_cast<std::uint8_t>(address), static_cast<std::uint8_t>(address >> 8)};
        }
        std::vector<std::uint8_t> got(wantBytes.size());
        bool same = true;
        for (std::size_t b = 0; b < got.size(); ++b) {
            const std::uint32_t address = symbol.value + static_cast<std::uint32_t>(b);
            // Bits that are clear in the mask do not count: with mask 0x0F, a target byte of 0xA5
            // and a model byte of 0x35 both become 0x05 and agree.
            got[b] = (symbol.inProgram ? cpu.programByte(address) : cpu.data(address)) & want.mask[b];
            same = same && got[b] == (wantBytes[b] & want.mask[b]);
        }
        if (!same) {
            v.kind = Verdict::Kind::Disagree;
            v.detail += var.name + ": target " + hexBytes(got) + ", model " + hexBytes(wantBytes) + "\n";
        }
    }
}

// Goes through build, load, run and comparison in that order, and the first stage that fails sets
// the kind and returns. Only compareGlobals() and the more callback come after a finished run, so
// a verdict they leave alone keeps its initial state.
Verdict checkProgram(const Toolchain &tools, const Program &p, const std::string &text, const ModelResult &expected,
                     const std::vector<std::string> &options, const std::string &dir, const MoreRuns &more,
                     const std::string &otherText)
{
    Verdict v;
    {
        // The inner block closes the stream, which flushes the text to the file before the
        // compiler opens it. The folder must exist already, as ofstream does not create it.
        std::ofstream out(dir + "/prog.c", std::ios::binary);
        out << text;
    }
    if (!otherText.empty()) {
        std::ofstream out(dir + "/prog2.c", std::ios::binary);
        out << otherText;
    }
    const runtime::ProgramBuild build =
        runtime::buildProgramIn(dir, tools.tqcc, tools.tqlink, tools.fixtures, tools.fixtures + "/dalvo_test.lkr",
                                options, kToolSeconds, otherText.empty() ? std::vector<std::string>{}
                                                                         : std::vector<std::string>{"prog2"});
    const runtime::Result &step = build.result;
    if (build.failed == runtime::ProgramBuild::Step::Compile) {
        v.kind = Verdict::Kind::Refused;
        v.detail = (step.timedOut ? "tqcc timed out\n" : "tqcc status " + std::to_string(step.status) + "\n") +
                   step.out + step.err;
        return v;
    }
    if (build.failed == runtime::ProgramBuild::Step::Link) {
        v.kind = Verdict::Kind::LinkFailed;
        v.detail = step.out + step.err;
        return v;
    }

    dalvo::Executable program;
    std::string error;
    if (!program.read(dir + "/prog.cof", error)) {
        v.kind = Verdict::Kind::RunFailed;
        v.detail = error;
        return v;
    }
    // The cpu takes its program memory size from the executable, so it can be made only after the
    // read has succeeded.
    dalvo::Cpu cpu(program.programSize());
    dalvo::MathStandIns math;
    if (!prepareCpu(program, cpu, math, error)) {
        v.kind = Verdict::Kind::RunFailed;
        v.detail = error;
        return v;
    }
    const dalvo::Outcome outcome = cpu.run(kSimulatorSteps);
    // Globals are compared only after a regular stop. After a step limit or a fault they hold
    // values from the middle of the run.
    if (outcome != dalvo::Outcome::Stopped) {
        v.kind = Verdict::Kind::RunFailed;
        v.detail = outcome == dalvo::Outcome::StepLimit ? "step limit reached" : cpu.message();
        return v;
    }

    compareGlobals(program, cpu, p, expected, 0, p.globals.size(), v);
    // The further runs are optional and are skipped once the first run has shown a difference.
    if (v.agrees() && more)
        more(program, v);
    return v;
}

} // namespace randcheck
