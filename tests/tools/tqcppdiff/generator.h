// The seeded generator of macro programs: a main file and up to two headers
// in one directory, made of object-like and function-like macros (bodies with
// literals, commas and parentheses, # and ##, calls of other macros, their
// own names), calls whose arguments hold literals, commas in parentheses,
// other calls and names, calls over several lines, #undef, nested
// conditionals with #if expressions, #ifdef and #elif, #line with __LINE__
// and __FILE__, includes (quoted, angle, through a macro, guarded), comments
// and line splices.
//
// A valid program is valid C89 for which both preprocessors compared must
// give the same tokens on the same lines. An invalid one carries one fault of
// a kind (unknown or glued directive names, missing operands, unbalanced
// conditionals, argument count, bad parameter lists, ## at an edge, bad #if
// and #include operands, a header that leaves a conditional or comment
// open), for which a host that refuses must find tqcpp refusing too.
#ifndef TQCPPDIFF_GENERATOR_H
#define TQCPPDIFF_GENERATOR_H

#include <cstdint>
#include <string>
#include <vector>

struct source_file {
    std::string name;  // within the program's directory
    std::string text;
};

struct pp_program {
    std::vector<source_file> files;  // files[0] is the main file
};

// The kinds of faults an invalid program may carry.
const std::vector<std::string> &fault_kinds();

// The program of a seed; with a fault kind (an index of fault_kinds(), -1
// for none) the program carries one fault of that kind.
pp_program generate_program(uint64_t seed, int fault);

#endif
