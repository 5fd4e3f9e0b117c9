// Probe functions: operators on operands in every place a value can be.
//
// The generator's other functions draw their operands at random, mostly
// globals; a probe function is built around one kind (8, 16, 24 or 32 bits,
// signed or unsigned) and puts every operator to work on operands of that
// kind in each place: a parameter, a local, an expression of two places, a
// value through a pointer parameter, an element of a local or global array,
// a member of a local or global structure, a global, a call of a pure
// function; against a constant (the edge values and the factors that are
// and are not powers of two) or another such operand. The results go to a
// global, a local, through the pointer, into an element or a member, or are
// returned as they are (a returned value is wanted in the product register,
// where the multiplier works). main calls the probes as it calls every
// function, and the impure probes fold their locals into the checksum.
//
// A program gets two or three probes (probe0, ...) before main, the kinds
// taking turns over the seeds, each with globals and a structure of its own
// (p0g, p0r, p0a, p0s, struct P0). The constants are mostly within the kind;
// a result is at times stored by a compound assignment. A product of a
// parameter by a constant returned as it was is a fault once found.
#ifndef RANDCHECK_PROBES_H
#define RANDCHECK_PROBES_H

#include <cstdint>
#include <set>
#include <string>

#include "dialect.h"
#include "program.h"

namespace randcheck {

// Appends probe functions, and the globals and the structure they use, to
// a program whose other functions (but main) are made. The globals come
// after those already there; the caller gives them their roles. The same
// seed, mode and avoided families (generator.h) give the same probes.
void addProbes(Program &p, std::uint64_t seed, Mode mode, const std::set<std::string> &avoid);

} // namespace randcheck

#endif
