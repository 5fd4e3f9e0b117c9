// The programs of spancheck: objects in data sections larger than a bank,
// placed by a command file whose spanning DATABANK starts at a random
// address, and statements that read and write them at constant indexes and
// members. One generator makes three texts of a program: the C for tqcc, the
// linker command file, and the C for the host, which keeps every object as
// its bytes and computes each statement at the bytes' widths.
#ifndef SPANCHECK_SPANPROGRAM_H
#define SPANCHECK_SPANPROGRAM_H

#include <cstdint>
#include <string>
#include <vector>

namespace spancheck {

// A global whose bytes both sides print: an object of a data section, or a
// result the statements copy values into.
struct Global {
    std::string name;
    std::uint32_t size = 0;
};

struct SpanProgram {
    std::uint64_t seed = 0;
    std::uint32_t bankStart = 0;        // the spanning DATABANK's first address
    std::vector<Global> globals;        // compared after the run
    std::vector<std::string> sections;  // the spanning sections' names
    std::uint32_t spanningBytes = 0;    // their sizes together
    std::string target;                 // the C for tqcc
    std::string host;                   // the C for the host compiler
    std::string lkr;                    // the command file
};

// The program of the seed: the same on every host.
SpanProgram generateProgram(std::uint64_t seed);

} // namespace spancheck

#endif
