// The run with interrupts (see isrcheck.h).
#include "isrcheck.h"

#include <memory>
#include <random>

#include "dalvocpu.h"
#include "dalvointerrupt.h"
#include "dalvoload.h"
#include "dalvomath.h"

namespace randcheck {

namespace {

constexpr std::uint64_t kSimulatorSteps = 400000000;

std::string hex3(unsigned value)
{
    const char digits[] = "0123456789ABCDEF";
    return std::string("0x") + digits[(value >> 8) & 15] + digits[(value >> 4) & 15] + digits[value & 15];
}

// Requests at random points: once main has begun (the start-up code has
// set up the stack; the source then sets INTCON's enables as main would),
// each priority's next request comes a random number of instructions after
// its last, counted while its routine could be entered (with `nested`, the
// high priority also inside the low one's routine, which it so interrupts),
// so that main goes on however long the routines take. Some gaps are short,
// down to one instruction; most are longer. A request is taken at once, so
// FSR1 at the request is FSR1 on entry: the source checks that each
// routine gives it back as it found it.
class RandomInterrupts : public dalvo::InterruptSource {
public:
    RandomInterrupts(std::uint64_t seed, std::uint32_t main, bool high, bool low, bool nested)
        : cEngine(seed), cMain(main), cNested(nested)
    {
        cOn[1] = high;
        cOn[0] = low;
        cLeft[0] = gap();
        cLeft[1] = gap();
    }

    // Empty, or how a routine left FSR1.
    const std::string &fault() const { return cFault; }

    void beforeStep(dalvo::Cpu &cpu) override
    {
        if (!cStarted) {
            if (cpu.pc() != cMain)
                return;
            cpu.setData(sfr::INTCON, dalvo::kGieh | dalvo::kGiel);
            cStarted = true;
        }
        bool in[2];
        for (int high = 0; high < 2; ++high) {
            in[high] = cpu.interruptsInService(high == 1) != 0;
            if (cIn[high] && !in[high] && cpu.fsr(1) != cEntry[high] && cFault.empty())
                cFault = std::string(high ? "high" : "low") + "-priority routine entered with FSR1 = " +
                         hex3(cEntry[high]) + " returned with " + hex3(cpu.fsr(1));
            cIn[high] = in[high];
        }
        for (int high = 0; high < 2; ++high) {
            const bool blocked = in[1] || (in[0] && (high == 0 || !cNested));
            if (!cOn[high] || blocked || --cLeft[high] != 0)
                continue;
            cpu.requestInterrupt(high == 1);
            cEntry[high] = cpu.fsr(1);
            cLeft[high] = gap();
        }
    }

private:
    // mt19937_64's numbers are the standard's: the same points on every host.
    std::uint64_t gap() { return cEngine() % 4 == 0 ? 1 + cEngine() % 40 : 40 + cEngine() % 3000; }

    std::mt19937_64 cEngine;
    std::uint32_t cMain;
    bool cNested;
    bool cOn[2] = {};
    std::uint64_t cLeft[2] = {};
    bool cIn[2] = {};
    std::uint16_t cEntry[2] = {};
    bool cStarted = false;
    std::string cFault;
};

// One run with the routines firing; the core afterwards, or false with the
// reason in `failure` (stackLeft: the software stack overflowed).
bool runWithInterrupts(const dalvo::Executable &program, const InterruptPlan &plan, bool nested, dalvo::Cpu &cpu,
                       dalvo::MathStandIns &math, std::string &failure, bool &stackLeft)
{
    dalvo::Symbol main;
    if (!prepareCpu(program, cpu, math, failure) || !program.find("main", main)) {
        failure = failure.empty() ? "no main" : failure;
        return false;
    }
    std::uint32_t stackStart = 0, stackSize = 0;
    if (program.stack(stackStart, stackSize))
        cpu.setStackCheck(stackStart, stackSize);
    bool high = false, low = false;
    for (const InterruptRoutine &r : plan.routines)
        (r.high ? high : low) = true;
    RandomInterrupts source(plan.timing, main.value, high, low, nested);
    cpu.setInterruptSource(&source);
    const dalvo::Outcome outcome = cpu.run(kSimulatorSteps);
    cpu.setInterruptSource(nullptr);
    stackLeft = outcome == dalvo::Outcome::OutsideStack;
    if (!source.fault().empty())
        failure = source.fault();
    else if (outcome != dalvo::Outcome::Stopped)
        failure = outcome == dalvo::Outcome::StepLimit ? "step limit reached" : cpu.message();
    return failure.empty();
}

} // namespace

MoreRuns interruptRun(const Program &p, const InterruptPlan &plan, Mode mode, const ModelResult &expected)
{
    return [&p, &plan, mode, &expected](const dalvo::Executable &program, Verdict &v) {
        // Two routines nested, each with its saves, may need more than the
        // test device's 256 bytes of stack on top of main's deepest frames;
        // the run is then made again with the high priority waiting for the
        // low one's end.
        std::string failure;
        std::string note;
        bool stackLeft = false;
        auto cpu = std::make_unique<dalvo::Cpu>(program.programSize());
        auto math = std::make_unique<dalvo::MathStandIns>();
        bool ran = runWithInterrupts(program, plan, true, *cpu, *math, failure, stackLeft);
        if (!ran && stackLeft && plan.routines.size() == 2) {
            note = " (not nested: nested, the stack overflowed)";
            failure.clear();
            cpu = std::make_unique<dalvo::Cpu>(program.programSize());
            math = std::make_unique<dalvo::MathStandIns>();
            ran = runWithInterrupts(program, plan, false, *cpu, *math, failure, stackLeft);
        }
        if (!ran) {
            v.kind = Verdict::Kind::RunFailed;
            v.detail = "with interrupts" + note + ": " + failure + "\n";
            return;
        }
        compareGlobals(program, *cpu, p, expected, 0, plan.mainGlobals, v);
        std::vector<std::uint64_t> runs;
        std::string counts;
        for (const InterruptRoutine &r : plan.routines) {
            runs.push_back(cpu->interruptsTaken(r.high));
            counts += (counts.empty() ? "" : ", ") + p.funcs[r.func].name + " ran " + std::to_string(runs.back()) +
                      " times";
        }
        const ModelResult routines = runRoutinesModel(p, plan, mode, runs);
        if (routines.status != ModelResult::Status::Done) {
            v.kind = Verdict::Kind::RunFailed;
            v.detail += "with interrupts: the routines' model: " + routines.problem + "\n";
            return;
        }
        compareGlobals(program, *cpu, p, routines, plan.mainGlobals, p.globals.size(), v);
        if (!v.agrees())
            v.detail = "with interrupts" + note + " (" + counts + "):\n" + v.detail;
    };
}

bool tooLargeForInterrupts(const Verdict &v)
{
    return v.kind == Verdict::Kind::LinkFailed && v.detail.find("Error - section 'irq_") != std::string::npos &&
           v.detail.find("can not fit") != std::string::npos;
}

} // namespace randcheck
