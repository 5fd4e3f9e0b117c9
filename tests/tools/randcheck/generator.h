// The random program generator: structures with bit-fields, globals of
// every integer kind (scalars, arrays, structures, arrays of structures,
// pointers), functions with parameters (pointers too), locals, loops,
// switches, calls and every operator and compound assignment, mixing kinds
// and casts; main calls the functions, keeps their results in globals and
// folds every global into the checksum csum.
//
// A program is free of what C leaves undefined: the generator asks the
// model (model.h) and mends each expression the model finds undefined (a
// divisor or a shift count becomes a constant or is masked into range)
// until the model runs it through. It keeps the rules of rules.h. The same
// seed and mode give the same program on every host.
//
// What a program holds: one or two structures with bit-fields (1 to 8 bits,
// signed and unsigned) and members of every kind; globals of every kind in
// every spelling (char, signed char, short, unsigned, long int, ...), arrays,
// structures, arrays of structures, pointers to them, some static, some in
// program memory (rom), with and without initial values; two to five
// functions with scalar and pointer parameters, locals (scalars, an array, a
// structure, a pointer), loops (for up and down, while, do-while, with break
// and continue), if/else, switch (fall through, default anywhere), early
// returns, calls; every operator (unary - ~ ! +, casts, ?:, &&, ||, the ten
// binary arithmetic and bitwise operators, the six comparisons), every
// assignment operator on variables, elements (constant, variable and
// (k++) & 3 indexes), members, bit-fields and through pointers, ++ and --,
// structure copies. Constants in decimal, hexadecimal and octal, with U, L
// and UL, negated, and at the edges of every width. Impure functions fold
// their locals into csum too.
//
// Functions are pure (they write only their own locals and call only pure
// functions, so they may be called inside expressions) or not (called as
// statements, their results stored into locals they cannot reach). Nothing
// in a statement is written twice or read and written unsequenced: the only
// side effect inside an expression is a counter k++ that nothing else reads.
// A statement has at most 14 expression nodes, which keeps a failing
// program's reduction short.
//
// Left out: floats, unions, far pointers and far rom, function pointers,
// static locals, -ls, character constants ('a' is an unsigned char to the
// translation, an int in C).
#ifndef RANDCHECK_GENERATOR_H
#define RANDCHECK_GENERATOR_H

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "dialect.h"
#include "program.h"

namespace randcheck {

// Families of constructs a run may leave out, to look past a known fault
// until it is mended:
// - "compound-mixed": a compound assignment's value is cast to the target's
//   kind, and there is no >>= on a signed char with -Oi+ and no /= or %= on
//   a bit-field;
// - "constant-types": with -Oi+, every constant in an expression is cast to
//   the type C gives it, and no initial value is a negated constant of an
//   unsigned type;
// - "rom-compound": no compound assignment, ++ or -- on a bit-field or a
//   24- or 32-bit object in program memory, or on anything reached through
//   a program-memory pointer;
// - "rom-index": an element of an array in program memory has a constant
//   or a loop counter as its index.
const std::vector<std::string> &avoidableFamilies();

// longExpressions: the long-expression profile (longexpr.h).
Program generateProgram(std::uint64_t seed, Mode mode, const std::set<std::string> &avoid = {},
                        bool longExpressions = false);

// The model's step limit for generated programs (statements and calls).
constexpr long kStepLimit = 40000;

// Mends the program where the model meets something undefined, until it
// runs through; false when it cannot (the model's verdict in problem).
bool makeDefined(Program &p, Mode mode, std::string &problem);

} // namespace randcheck

#endif
