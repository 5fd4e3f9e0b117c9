// The programs of structcheck: structures and unions of 1 to 120 bytes by
// value in every place (parameters, returned values, nested calls,
// assignments, members of returned values, `?:` of two values, arrays of
// structures, values behind pointers), written twice from one generator:
// the C for tqcc and the C for the host (the same statements over the
// host's fixed-width types, packed as the target lays structures out, each
// operation computed in 32 unsigned bits and cut where it is stored).
#ifndef STRUCTCHECK_STRUCTPROGRAM_H
#define STRUCTCHECK_STRUCTPROGRAM_H

#include <cstdint>
#include <string>
#include <vector>

namespace structcheck {

// What a program keeps away from, to look past a known limit of the
// compiler (--avoid).
struct Avoid {
    // Values returned by calls and passed to calls are at most 8 bytes,
    // and a call's arguments hold no further call returning a structure
    // (what such values take in the access bank stays small).
    bool largeValues = false;
    // No value is selected from a `?:` of two structures.
    bool conditionalValues = false;
    // No element of an array member is read from a value that is no
    // variable (what a call or a `?:` gives): tqcc answers error 1190.
    bool valueArrays = false;

    // Reads a comma list of family names; false with the unknown one.
    bool parse(const std::string &list, std::string &unknown);
    // The families as --avoid writes them ("" when none).
    std::string text() const;
};

// A global whose bytes both sides compare after the run.
struct Global {
    std::string name;
    unsigned size = 0;
};

struct StructProgram {
    std::uint64_t seed = 0;
    std::vector<Global> globals;
    std::vector<unsigned> valueSizes;   // the sizes of the types that may be passed or returned by value
    std::string target;     // the C for tqcc
    std::string host;       // the C for the host compiler, printing every global's bytes
};

// The program of the seed: the same on every host for a seed and Avoid.
StructProgram generateProgram(std::uint64_t seed, const Avoid &avoid);

} // namespace structcheck

#endif
