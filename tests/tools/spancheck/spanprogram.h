// The programs of spancheck: objects in data sections larger than a bank,
// placed by a command file whose spanning DATABANK starts at a random
// address, and statements that read and write them at constant indexes and
// members. One generator makes three texts of a program: the C for tqcc, the
// linker command file, and the C for the host, which keeps every object as
// its bytes and computes each statement at the bytes' widths.
//
// The data: one to three sections of 257 to 600 bytes each (`#pragma udata
// spanN`, now and then `#pragma idata spanN` with every byte initialised),
// filled with objects of random kinds: runs of bytes (which move what
// follows to another offset), arrays of char, int, short long and long,
// signed and unsigned, up to 160 elements (some larger than a bank by
// themselves), structures of scalar and array members, arrays of structures
// and single scalars. The command file gives the sections one DATABANK from
// a random address between 0x100 and 0x1FF to 0x4FF.
//
// The code: three to five functions of 12 to 30 statements each read and
// write the objects at constant indexes and members: stores of constants,
// compound assignments (+= -= |= &= ^= with a constant, *= by 2 to 9, shifts
// of unsigned places), ++ and -- before and after, copies between places of
// one width or of two, x = y op z, ~x and -x, copies of one element of an
// array of structures onto another, values passed to helper functions that
// store them, results copied into globals of another section, and if/else
// on == or < of two places and for loops around two statements (so that
// bank knowledge flows between blocks).
//
// The host program (SpanProgram::host) keeps each object as its bytes and
// computes at the bytes' widths (ld, lds, st), so the layout the compiler
// gives (no padding, little-endian) is the reference; it prints every
// global as its bytes.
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
