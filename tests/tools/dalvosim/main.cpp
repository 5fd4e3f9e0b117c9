// dalvosim: runs a linked Dalvo executable in the test simulator.
//
//   dalvosim [--print NAME[+OFFSET]:SIZE|float]... [--check-stack] [--trace]
//            [--direct-table-writes] [--steps N] [--timer-high N] [--timer-low N]
//            [--irq-high S,...] [--irq-low S,...]
//            [--watch NAME[+OFFSET]:SIZE]... [--step-on-read NAME[+OFFSET]:SIZE]...
//            EXECUTABLE
//
// The program runs from address 0 until it stops (SLEEP, or a branch to
// itself): exit status 0, then each --print prints the SIZE bytes at the
// global NAME (OFFSET bytes further on): up to 8 bytes as
// "NAME = DECIMAL (0xHEX)", read little-endian, more as their hexadecimal
// values in memory order; with "float" for SIZE the 4 bytes of a float as a
// decimal number. A step limit reached gives exit status 2 (with a hint when
// the interrupt routines took at least half of the steps); an illegal word,
// a return-stack overflow or underflow or a jump out of program memory exit
// status 3; with --check-stack, FSR1 or a write through FSR1 or FSR2 leaving
// the software stack the linker placed exit status 4; a bad command line or
// executable exit status 1. Math routines the program
// defines (the test fixture's) run as native stand-ins (dalvomath.h). The
// timer and irq options raise the program's interrupts (irqoptions.h).
// --watch prints a line for every read and write of the bytes by an
// instruction as the program runs; after each read of a --step-on-read byte
// its value goes up by one (dalvowatch.h). NAME may be a data address.
#include <cstdio>
#include <iostream>
#include <string>
#include <utility>
#include <vector>

#include "dalvocpu.h"
#include "dalvoload.h"
#include "dalvomath.h"
#include "dalvowatch.h"
#include "irqoptions.h"
#include "watchoption.h"
#include "printrequest.h"

namespace {

constexpr std::uint64_t kDefaultSteps = 100000000;

int usage(const std::string &text)
{
    if (!text.empty())
        std::cerr << "dalvosim: " << text << "\n";
    std::cerr << "usage: dalvosim [--print NAME[+OFFSET]:SIZE|float]... [--check-stack] [--trace] [--direct-table-writes] "
                 "[--steps N] [--timer-high N] [--timer-low N] [--irq-high S,...] [--irq-low S,...] "
                 "[--watch NAME[+OFFSET]:SIZE]... [--step-on-read NAME[+OFFSET]:SIZE]... EXECUTABLE\n";
    return 1;
}

} // namespace

int main(int argc, char **argv)
{
    std::vector<dalvo::PrintRequest> prints;
    std::vector<std::pair<dalvo::PrintRequest, std::uint8_t>> watches;
    bool trace = false;
    bool directTableWrites = false;
    bool checkStack = false;
    std::uint64_t steps = kDefaultSteps;
    std::string path;
    dalvo::InterruptSchedule interrupts;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (dalvo::isInterruptOption(arg)) {
            std::string error;
            if (i + 1 == argc)
                return usage(arg + " needs a value");
            if (!dalvo::addInterruptOption(arg, argv[++i], interrupts, error))
                return usage(error);
            continue;
        }
        if (arg == "--print" || arg == "--steps") {
            if (i + 1 == argc)
                return usage(arg + " needs a value");
            const std::string value = argv[++i];
            if (arg == "--steps") {
                std::uint64_t n;
                if (!dalvo::parseOptionNumber(value, n) || n == 0)
                    return usage("bad step limit '" + value + "'");
                steps = n;
                continue;
            }
            dalvo::PrintRequest request;
            if (!dalvo::parsePrintRequest(value, request))
                return usage("--print takes NAME:SIZE or NAME+OFFSET:SIZE with a size of 1 or more bytes, or "
                             "NAME:float, not '" + value + "'");
            prints.push_back(request);
        } else if (arg == "--watch" || arg == "--step-on-read") {
            dalvo::PrintRequest request;
            if (i + 1 == argc || !dalvo::parsePrintRequest(argv[i + 1], request) || request.asFloat)
                return usage(arg + " takes NAME:SIZE or NAME+OFFSET:SIZE with a size of 1 or more bytes");
            ++i;
            watches.emplace_back(request, arg == "--watch" ? dalvo::AccessWatch::kLog : dalvo::AccessWatch::kStep);
        } else if (arg == "--check-stack") {
            checkStack = true;
        } else if (arg == "--trace") {
            trace = true;
        } else if (arg == "--direct-table-writes") {
            directTableWrites = true;
        } else if (arg == "--help" || arg == "-h") {
            usage("");
            return 0;
        } else if (!arg.empty() && arg[0] == '-') {
            return usage("unknown option '" + arg + "'");
        } else if (!path.empty()) {
            return usage("more than one executable");
        } else {
            path = arg;
        }
    }
    if (path.empty())
        return usage("no executable");

    dalvo::Executable program;
    std::string error;
    if (!program.read(path, error)) {
        std::cerr << "dalvosim: " << error << "\n";
        return 1;
    }
    // Where each print reads: the symbol's address plus the offset, inside
    // the memory the symbol lies in.
    std::vector<dalvo::Symbol> printed;
    for (const dalvo::PrintRequest &p : prints) {
        dalvo::Symbol symbol;
        if (!program.find(p.name, symbol)) {
            std::cerr << "dalvosim: no symbol '" << p.name << "' in '" << path << "'\n";
            return 1;
        }
        const std::uint64_t memory = symbol.inProgram ? program.programSize() : dalvo::kDataSize;
        if (symbol.value + p.offset + p.size > memory) {
            std::cerr << "dalvosim: --print " << p.text << " reaches past the end of "
                      << (symbol.inProgram ? "program" : "data") << " memory (" << memory << " bytes; '"
                      << p.name << "' is at " << symbol.value << ")\n";
            return 1;
        }
        symbol.value += static_cast<std::uint32_t>(p.offset);
        printed.push_back(symbol);
    }
    std::uint32_t stackStart = 0, stackSize = 0;
    if (checkStack && !program.stack(stackStart, stackSize)) {
        std::cerr << "dalvosim: --check-stack: '" << path
                  << "' has no software stack (its linker command file has no STACK directive)\n";
        return 1;
    }

    dalvo::Cpu cpu(program.programSize());
    program.load(cpu);
    cpu.setDirectTableWrites(directTableWrites);
    cpu.setStackCheck(stackStart, stackSize);
    dalvo::MathStandIns math;
    if (!math.attach(cpu, program.symbolValues(), error)) {
        std::cerr << "dalvosim: " << path << ": " << error << "\n";
        return 1;
    }
    cpu.setStandIns(&math);
    dalvo::AccessWatch watch;
    for (const auto &w : watches) {
        if (!dalvo::addWatch(watch, program, w.first, w.second, error)) {
            std::cerr << "dalvosim: " << (w.second == dalvo::AccessWatch::kLog ? "--watch " : "--step-on-read ")
                      << w.first.text << ": " << error << "\n";
            return 1;
        }
    }
    if (!watches.empty()) {
        watch.setLog(&std::cout);
        cpu.setAccessWatch(&watch);
    }
    if (!interrupts.empty())
        cpu.setInterruptSource(&interrupts);

    const dalvo::Outcome outcome = cpu.run(steps, trace ? &std::cout : nullptr);
    switch (outcome) {
    case dalvo::Outcome::StepLimit: {
        std::cerr << "dalvosim: " << cpu.message() << "\n";
        const std::string hint = dalvo::stepLimitHint(cpu);
        if (!hint.empty())
            std::cerr << "dalvosim: " << hint << "\n";
        return 2;
    }
    case dalvo::Outcome::Fault:
        std::cerr << "dalvosim: " << cpu.message() << "\n";
        return 3;
    case dalvo::Outcome::OutsideStack:
        std::cerr << "dalvosim: " << cpu.message() << "\n";
        return 4;
    default:
        break;
    }
    for (std::size_t i = 0; i < prints.size(); ++i) {
        std::vector<std::uint8_t> bytes(prints[i].size);
        for (std::uint32_t b = 0; b < bytes.size(); ++b) {
            const std::uint32_t address = printed[i].value + b;
            bytes[b] = printed[i].inProgram ? cpu.programByte(address) : cpu.data(address);
        }
        std::cout << dalvo::printedLine(prints[i], bytes) << "\n";
    }
    return 0;
}
