// dalvosim: runs a linked Dalvo executable in the test simulator.
//
//   dalvosim [--print NAME:SIZE]... [--trace] [--direct-table-writes]
//            [--steps N] EXECUTABLE
//
// The program runs from address 0 until it stops (SLEEP, or a branch to
// itself): exit status 0, then each --print prints "NAME = DECIMAL (0xHEX)",
// the SIZE bytes of the global NAME read little-endian. A step limit reached
// gives exit status 2; an illegal word, a return-stack overflow or underflow
// or a jump out of program memory exit status 3; a bad command line or
// executable exit status 1. Math routines the program defines (the test
// fixture's) run as native stand-ins (dalvomath.h).
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "dalvocpu.h"
#include "dalvoload.h"
#include "dalvomath.h"

namespace {

constexpr std::uint64_t kDefaultSteps = 100000000;

struct Print {
    std::string name;
    unsigned size = 0;
};

int usage(const std::string &text)
{
    if (!text.empty())
        std::cerr << "dalvosim: " << text << "\n";
    std::cerr << "usage: dalvosim [--print NAME:SIZE]... [--trace] [--direct-table-writes] [--steps N] EXECUTABLE\n";
    return 1;
}

bool parseNumber(const std::string &text, unsigned long long &value)
{
    if (text.empty() || text[0] < '0' || text[0] > '9')
        return false;
    errno = 0;
    char *end = nullptr;
    value = std::strtoull(text.c_str(), &end, 0);
    return errno == 0 && end != nullptr && *end == '\0';
}

} // namespace

int main(int argc, char **argv)
{
    std::vector<Print> prints;
    bool trace = false;
    bool directTableWrites = false;
    std::uint64_t steps = kDefaultSteps;
    std::string path;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--print" || arg == "--steps") {
            if (i + 1 == argc)
                return usage(arg + " needs a value");
            const std::string value = argv[++i];
            if (arg == "--steps") {
                unsigned long long n;
                if (!parseNumber(value, n) || n == 0)
                    return usage("bad step limit '" + value + "'");
                steps = n;
                continue;
            }
            const std::size_t colon = value.rfind(':');
            unsigned long long size = 0;
            if (colon == std::string::npos || colon == 0 || !parseNumber(value.substr(colon + 1), size) ||
                size < 1 || size > 8)
                return usage("--print takes NAME:SIZE with a size of 1 to 8 bytes, not '" + value + "'");
            prints.push_back({value.substr(0, colon), static_cast<unsigned>(size)});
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
    std::vector<dalvo::Symbol> printed;
    for (const Print &p : prints) {
        dalvo::Symbol symbol;
        if (!program.find(p.name, symbol)) {
            std::cerr << "dalvosim: no symbol '" << p.name << "' in '" << path << "'\n";
            return 1;
        }
        printed.push_back(symbol);
    }

    dalvo::Cpu cpu(program.programSize());
    program.load(cpu);
    cpu.setDirectTableWrites(directTableWrites);
    dalvo::MathStandIns math;
    if (!math.attach(cpu, program.symbolValues(), error)) {
        std::cerr << "dalvosim: " << path << ": " << error << "\n";
        return 1;
    }
    cpu.setStandIns(&math);

    const dalvo::Outcome outcome = cpu.run(steps, trace ? &std::cout : nullptr);
    if (outcome == dalvo::Outcome::StepLimit) {
        std::cerr << "dalvosim: " << cpu.message() << "\n";
        return 2;
    }
    if (outcome == dalvo::Outcome::Fault) {
        std::cerr << "dalvosim: " << cpu.message() << "\n";
        return 3;
    }
    for (std::size_t i = 0; i < prints.size(); ++i) {
        std::uint64_t value = 0;
        for (unsigned b = prints[i].size; b-- > 0;) {
            const std::uint32_t address = printed[i].value + b;
            const std::uint8_t byte = printed[i].inProgram ? cpu.programByte(address) : cpu.data(address);
            value = (value << 8) | byte;
        }
        char hexText[24];
        std::snprintf(hexText, sizeof hexText, "0x%0*llX", static_cast<int>(2 * prints[i].size),
                      static_cast<unsigned long long>(value));
        std::cout << prints[i].name << " = " << value << " (" << hexText << ")\n";
    }
    return 0;
}
