// Host and target runs of structcheck (structrun.h).
#include "structrun.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "coff.h"
#include "dalvocpu.h"
#include "dalvoload.h"
#include "dalvomath.h"
#include "hostglobals.h"
#include "isrrequests.h"
#include "runtimefixture.h"
#include "stackpeaks.h"

namespace structcheck {
namespace {

// Bounds far above the need: guards against a hang, never a measure.
constexpr int kToolSeconds = 120;
// A run that uses up these steps ends with Outcome::StepLimit, which runOnTarget reports as "run
// failed" with "step limit reached".
constexpr std::uint64_t kSimulatorSteps = 100000000;
// The differing bytes a verdict names per global.
constexpr int kBytesShown = 6;

void writeFile(const std::string &path, const std::string &text)
{
    std::ofstream out(path, std::ios::binary);
    out << text;
}

// The most bytes of .tmpdata one function of the object took, into the
// verdict; the functions over the program's bound, one a line.
std::string tmpdataOverBound(Verdict &v, const StructProgram &p, const std::string &object)
{
    std::string over;
    for (const auto &[function, bytes] : functionTmpdata(object)) {
        // The map comes sorted by function name and only a strictly larger figure replaces the
        // last, so of two functions with the same use the first by name is kept.
        if (bytes > v.functionTmpdata) {
            v.functionTmpdata = bytes;
            v.tmpdataFunction = function;
        }
        // A function's own entry in tmpdataBounds replaces the program's bound, even when it is
        // larger. A bound of 0 means no check. With a bound of 4, a function that takes 4 bytes
        // passes and one that takes 5 gets a line.
        const auto own = p.tmpdataBounds.find(function);
        const unsigned bound = own != p.tmpdataBounds.end() ? own->second : p.tmpdataBound;
        if (bound > 0 && bytes > static_cast<long>(bound))
            over += function + ": " + std::to_string(bytes) + " bytes of .tmpdata, more than " +
                    std::to_string(bound) + "\n";
    }
    // Needs v.tmpdata set by the caller. An object was read but no function refers to .tmpdata, so
    // the figure is 0; -1 stays for the case without an object.
    if (v.functionTmpdata < 0 && v.tmpdata >= 0)
        v.functionTmpdata = 0;
    return over;
}

} // namespace

Tools toolsFromBuild()
{
    return Tools::fromEnvironment("TQ_STRUCTCHECK", TQ_STRUCTCHECK_BIN_DIR, TQ_STRUCTCHECK_HOST_CC);
}

std::vector<std::vector<std::string>> defaultOptionSets()
{
    // The empty first set passes no options at all; optionText shows it as "(default)".
    return {{},
            {"-Oi+"},
            {"-Ol+"},
            {"-Oi+", "-Ol+"},
            {"-ls"},
            {"-Oi+", "-ls"},
            {"-Oa+"},
            {"-Oi+", "-Oa+"},
            {"-ml"},
            {"-Oi+", "-ml", "-ls"},
            {"-Oa+", "-ml", "-Ol+"},
            {"-O-"}};
}

std::string optionText(const std::vector<std::string> &options)
{
    std::string text;
    for (const std::string &o : options)
        text += (text.empty() ? "" : " ") + o;
    return text.empty() ? "(default)" : text;
}

long sectionSize(const std::string &object, const std::string &section)
{
    std::ifstream in(object, std::ios::binary);
    if (!in)
        return -1;
    const std::unique_ptr<Coff> coff = Coff::make(in, 0, object);
    if (!coff)
        return -1;
    const auto found = coff->cScnHdr.find(section);
    return found == coff->cScnHdr.end() ? 0 : static_cast<long>(found->second.s_size);
}

HostValues runOnHost(const Tools &tools, const StructProgram &p, const std::string &dir)
{
    // Taken from p.globals, the same list runOnTarget walks, so that each name it looks up in the
    // host's values was asked for here.
    std::vector<std::pair<std::string, std::size_t>> expected;
    for (const Global &g : p.globals)
        expected.emplace_back(g.name, g.size);
    return runtime::runHostProgram(tools.hostCc, p.host, expected, dir, kToolSeconds);
}

// Goes through build, load, run and comparison. A stage that fails returns at once, and the
// verdict's later fields keep their defaults. The checks after the run don't return on a mismatch:
// they add to detail, and the last one to fail names the failure. The source, object and
// executable have fixed names in dir, so runs at the same time need a directory each.
Verdict runOnTarget(const Tools &tools, const StructProgram &p, const HostValues &host,
                    const std::vector<std::string> &options, const std::string &dir)
{
    Verdict v;
    writeFile(dir + "/prog.c", p.target);
    const runtime::ProgramBuild build = runtime::buildProgramIn(dir, tools.tqcc, tools.tqlink, tools.fixtures,
                                                                tools.fixtures + "/dalvo_test.lkr", options, kToolSeconds);
    if (build.failed == runtime::ProgramBuild::Step::Compile) {
        v.failure = "refused by tqcc";
        v.detail = "tqcc status " + std::to_string(build.result.status) + "\n" + build.result.out + build.result.err;
        return v;
    }
    // Read before the link step is judged, so that a program that compiles but does not link still
    // reports its .tmpdata and the functions over their bound.
    v.tmpdata = sectionSize(dir + "/prog.o", ".tmpdata");
    const std::string overBound = tmpdataOverBound(v, p, dir + "/prog.o");
    if (build.failed == runtime::ProgramBuild::Step::Link) {
        v.failure = "link failed";
        v.detail = build.result.out + build.result.err + overBound;
        return v;
    }
    // The run checks the software stack: a program whose calls outgrow it
    // stops there, not with values that overwritten frames make wrong.
    struct {
        dalvo::Executable program;
        std::unique_ptr<dalvo::Cpu> cpu;
    } run;
    std::string problem;
    std::uint32_t stackStart = 0;
    std::uint32_t stackSize = 0;
    if (!run.program.read(dir + "/prog.cof", problem) || !run.program.stack(stackStart, stackSize)) {
        v.failure = "run failed";
        // An empty problem means the file was read and only the stack lookup failed.
        v.detail = (problem.empty() ? "the executable has no software stack" : problem) + "\n";
        return v;
    }
    run.cpu.reset(new dalvo::Cpu(run.program.programSize()));
    run.program.load(*run.cpu);
    dalvo::MathStandIns math;
    if (!math.attach(*run.cpu, run.program.symbolValues(), problem)) {
        v.failure = "run failed";
        v.detail = problem + "\n";
        return v;
    }
    run.cpu->setStandIns(&math);
    // Leaving this range ends the run with Outcome::OutsideStack, which becomes "stack overflow"
    // below.
    run.cpu->setStackCheck(stackStart, stackSize);
    // With an interrupt routine, requests come at random points of main.
    dalvo::Symbol mainSymbol;
    dalvo::Symbol runsSymbol;
    if (p.interrupts && (!run.program.find("main", mainSymbol) || !run.program.find("isr_runs", runsSymbol))) {
        v.failure = "run failed";
        v.detail = "no main or isr_runs\n";
        return v;
    }
    // Built for every program but handed on only when p.interrupts is set; otherwise mainSymbol
    // was never looked up and its value plays no part.
    RoutineRequests requests(p.seed, mainSymbol.value, p.highPriority);
    // The functions with a budget are measured all through the run.
    std::vector<std::uint32_t> entries;
    for (const StackBudget &b : p.stackBudgets) {
        dalvo::Symbol symbol;
        if (!run.program.find(b.function, symbol)) {
            v.failure = "run failed";
            v.detail = "no function " + b.function + "\n";
            return v;
        }
        // Entries keep the order of p.stackBudgets, because peaks.peak(i) is later matched to
        // budget i by index.
        entries.push_back(symbol.value);
    }
    // The simulator is given one interrupt source. The peaks take that place and receive the
    // requests, if there are any, through their constructor.
    StackPeaks peaks(entries, p.interrupts ? &requests : nullptr);
    run.cpu->setInterruptSource(&peaks);
    const dalvo::Outcome outcome = run.cpu->run(kSimulatorSteps);
    run.cpu->setInterruptSource(nullptr);
    run.cpu->setStandIns(nullptr);
    if (outcome != dalvo::Outcome::Stopped) {
        v.failure = outcome == dalvo::Outcome::OutsideStack ? "stack overflow" : "run failed";
        v.detail = (outcome == dalvo::Outcome::StepLimit ? "step limit reached" : run.cpu->message()) + "\n";
        return v;
    }
    v.stack = static_cast<long>(run.cpu->stackDeepest());
    if (p.interrupts) {
        // The counter lies low byte first: 0x2C at the symbol and 0x01 after it give 0x012C, 300
        // runs.
        const unsigned runs = run.cpu->data(runsSymbol.value) | run.cpu->data(runsSymbol.value + 1) << 8;
        if (!requests.fault().empty() || runs == 0) {
            v.failure = "run failed";
            v.detail = (runs == 0 ? std::string("the interrupt routine never ran") : requests.fault()) + "\n";
            return v;
        }
        v.routineRuns = runs;
    }
    for (std::size_t i = 0; i < p.stackBudgets.size(); ++i) {
        const StackBudget &b = p.stackBudgets[i];
        const long taken = peaks.peak(i);
        v.stackPeaks += (i == 0 ? "" : ", ") + b.function + " " + std::to_string(taken) + " of " +
                        std::to_string(b.bytes);
        // (-1: the function never ran.)
        if (taken > static_cast<long>(b.bytes)) {
            // The cast keeps the comparison signed, so a peak of -1 is never over. There is no
            // return here: the globals are still compared, and a difference there renames the
            // failure while detail keeps both.
            v.failure = "stack over budget";
            v.detail += b.function + ": " + std::to_string(taken) + " bytes of the stack, budget " +
                        std::to_string(b.bytes) + "\n";
        }
    }
    for (const Global &g : p.globals) {
        dalvo::Symbol symbol;
        if (!run.program.find(g.name, symbol)) {
            v.failure = "wrong values";
            v.detail += g.name + ": no symbol\n";
            continue;
        }
        // Throws std::out_of_range when the host has no bytes for this global, so the host's run
        // must have succeeded before this is called.
        const std::vector<std::uint8_t> &want = host.bytes.at(g.name);
        int shown = 0;
        for (std::uint32_t b = 0; b < g.size; ++b) {
            const std::uint8_t got = run.cpu->data(symbol.value + b);
            if (got == want[b])
                continue;
            v.failure = "wrong values";
            // The count rises after the test: six differing bytes are printed, and the seventh
            // gives this line and ends the global.
            if (shown++ == kBytesShown) {
                v.detail += g.name + ": more bytes differ\n";
                break;
            }
            char text[96];
            std::snprintf(text, sizeof text, "+%u (address 0x%03X): target %02X, host %02X\n", b, symbol.value + b,
                          got, want[b]);
            v.detail += g.name + text;
        }
    }
    // Comes last and only when all else agrees, so an exceeded bound never hides wrong values or a
    // stack over budget.
    if (!overBound.empty() && v.agrees()) {
        v.failure = "tmpdata over its bound";
        v.detail = overBound;
    }
    return v;
}

// Works from relocations: each one that names a .tmpdata symbol is charged to the function whose
// code holds it. An unreadable object and one without .tmpdata both give an empty map.
std::map<std::string, long> functionTmpdata(const std::string &object)
{
    std::map<std::string, long> uses;
    std::ifstream in(object, std::ios::binary);
    const std::unique_ptr<Coff> coff = in ? Coff::make(in, 0, object) : nullptr;
    if (!coff)
        return uses;
    // Turned round to name to number, since relocations are grouped by section name while symbols
    // carry the section's number.
    std::map<std::string, int> numbers;
    for (const auto &[number, name] : coff->cScnNum)
        numbers[name] = number;
    const auto tmpdata = numbers.find(".tmpdata");
    if (tmpdata == numbers.end())
        return uses;
    // The symbols of .tmpdata by index, and the functions by section and
    // address (each runs to the next one of its section).
    std::map<std::uint32_t, std::uint32_t> temporaries;
    std::map<int, std::map<std::uint32_t, std::string>> functions;
    for (std::size_t i = 0; i < coff->cSymbolTbl.size(); ++i) {
        // Auxiliary entries take up indexes of the symbol table too. They are skipped but still
        // counted, so that i matches a relocation's r_symndx.
        if (coff->cAuxType[i] != 0)
            continue;
        const syment sym = coff->cSymbolTbl[i].get<syment>();
        if (sym.n_scnum == tmpdata->second)
            temporaries[static_cast<std::uint32_t>(i)] = sym.n_value;
        else if (isFunctionSym(sym) && sym.n_scnum > 0)
            functions[sym.n_scnum][sym.n_value] = Coff::getName(sym, coff->cStringTbl);
    }
    for (const auto &[section, relocations] : coff->cReloc) {
        // A name without a number yields 0 here, which no function has, as only sections above 0
        // were recorded.
        const auto ranges = functions.find(numbers[section]);
        if (ranges == functions.end())
            continue;
        for (const reloc &r : relocations) {
            const auto temporary = temporaries.find(r.r_symndx);
            // Finds the first function that starts after the address; the one before it holds the
            // relocation. With functions at 0x00 and 0x20, address 0x1E belongs to the first and
            // 0x20 to the second. An address before the first function is skipped.
            auto function = ranges->second.upper_bound(r.r_vaddr);
            if (temporary == temporaries.end() || function == ranges->second.begin())
                continue;
            --function;
            long &most = uses[function->second];
            // A symbol at 4 reached with offset 2 touches byte 6, so 7 bytes are in use. A new
            // entry starts at 0.
            most = std::max(most, static_cast<long>(temporary->second) + r.r_offset + 1);
        }
    }
    return uses;
}

} // namespace structcheck
