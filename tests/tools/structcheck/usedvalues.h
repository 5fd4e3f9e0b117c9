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
//
// Each type (a small one of 1 to 8 bytes, a larger of 13 to 36, 13 to 18
// beside a routine) has a function of such assignments: into frame locals,
// parameters and elements of a frame array (at a constant, a computed and a
// call's index) and into elements of a global at an index uvix(1) computes
// (which counts its calls); their values taken through a pointer, as an
// argument, by a member read, by an outer assignment and returned, behind
// commas; their sources globals, computed elements, program memory, a
// call's, through a pointer, a comma's, a '?:' of those and frame objects.
// One type also has uvh1, whose frame a local array fills: '?:' assigned at
// a call's index, used or not, and used assignments whose source lies at a
// call's index, in program memory at one, or behind a comma, and whose
// target is volatile (uvv1, uvvc1[uvix(1)]). The results, the targets, the
// frames' objects (copied into uvkeep0[]) and the count of calls are
// compared. With --interrupts a routine does the same with the small type on
// its own globals (isr_..., its count from 0 each run).
//
// A type of 1 to 4 bytes, moved as a scalar (13 to 15 bytes seen), has
// kScalarSizedTmpdata (24). Each function's use is read from the object (the
// relocations of its code that reach .tmpdata, functionTmpdata); past its
// bound is "tmpdata over its bound", naming the function and the bytes. A
// structure of 5 to 12 bytes held whole can hide under the bound beside one
// address; the larger type cannot.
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
