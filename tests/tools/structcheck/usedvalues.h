// Programs of their own for one class of structure copies: assignments whose
// value the expression uses, into frame locals, parameters, elements of
// frame arrays and elements at an index a call computes (`*q = l = v`,
// `take(p = v)`, `(la[ix(1)] = v).m`, `g = (c[ix(0)] = v)`), behind commas
// (`(n++, (l = v)).m`), and `?:` of structures in functions whose frame has
// no room to hold its value (`c[ix(0)] = k ? a : b`, used or not). Each
// such value must go where it is used, not wait in `.tmpdata` at its size:
// the run bounds what every function of the program takes of `.tmpdata`.
// Written for both sides from the seed's own sequence of choices; with
// interrupts, a routine copies structures of its own meanwhile.
#ifndef STRUCTCHECK_USEDVALUES_H
#define STRUCTCHECK_USEDVALUES_H

#include <cstdint>

#include "structprogram.h"

namespace structcheck {

// The most bytes of `.tmpdata` one function of such a program may take: a
// few bytes a statement (two computed addresses and a value of at most 4
// bytes, as a structure of 1 to 4 bytes is moved, or a scalar member read
// in each arm of a '?:'), never a structure of 13 bytes or more, the
// larger type's size.
constexpr unsigned kUsedValuesTmpdata = 12;
// The functions of a type of 1 to 4 bytes, which is moved as a scalar is
// (its chains through computed addresses, calls and '?:' take their
// values and addresses in .tmpdata as a scalar's do), are bounded loosely.
constexpr unsigned kScalarSizedTmpdata = 24;

StructProgram generateUsedValues(std::uint64_t seed, bool interrupts);

} // namespace structcheck

#endif
