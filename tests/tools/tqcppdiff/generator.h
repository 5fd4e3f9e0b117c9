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
//
// In detail (generator.cpp, ifexpr.cpp): a pool of object-like and
// function-like macros of zero to three parameters (one may be named L), each
// with one definition for the whole program that may be made, removed and
// made again; bodies of identifiers (other macros' names and the macro's
// own), numbers, character constants and string literals holding commas,
// parentheses and quotes (wide ones too), punctuators, parameters, #x and
// a ## b (a pasted parameter always receives one identifier or number),
// calls of other macros whose arguments hold the parameters, names of
// function-like macros that are not called, groups in parentheses, comments
// and splices. Text lines hold the same units and calls whose arguments run
// over lines, hold comments, other calls and __LINE__; __FILE__ after #line N
// and #line N "name"; conditionals nested three deep (#if expressions over
// decimal, hexadecimal, octal and character constants with suffixes, numeric
// macros, ADD, NEG, SEL calls, defined in its three spellings and names that
// are no macro; #ifdef, #ifndef, #elif, #else); includes in the quoted and
// angle forms and through a macro, guarded, at any depth; null directives;
// directives spelled with blanks or comments around their #; splices
// (single, two in a row, through a trigraph) anywhere in a line but next to
// a '/'; a trigraph definition. The faults are fault_kinds()'s: glued
// directive names, missing or bad operands, unbalanced conditionals, a
// header that leaves a conditional or a comment open or closes the
// includer's, wrong argument counts and unterminated calls, bad parameter
// lists, ## at an edge, # without a parameter, bad #if operands, unknown
// directives, conflicting redefinitions.
//
// The programs avoid what the dialect documents as its own (a // comment,
// floating constants in #if) and a habit of the host: it writes an
// identifier and a wide literal after it with no blank between, which reads
// back as one identifier.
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
