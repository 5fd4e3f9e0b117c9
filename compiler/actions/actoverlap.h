// Whether an assignment's value may be computed straight into its target.
//
// The assignments to a named object in data memory compute their value in
// the target's own bytes, byte by byte: a value that reads the target's
// bytes as they were must read each before that byte is written, which
// holds for the target itself (x = k - x) and for bytes the target does
// not cover. Only a union makes two objects of one variable overlap in
// part (u.m1.l = k - u.m0, the members at offsets 1 and 0): such a value
// goes through a temporary first.
#ifndef ACTOVERLAP_H
#define ACTOVERLAP_H

#include <cstdint>

#include "pcodell.h"

// True when the target (a named object of `size` bytes at `target`, 1 to 4)
// lies in a variable whose type holds a union and the value, computed from
// other values, reads bytes of that variable which the target covers in
// part, or reads it where the bytes cannot be told (an index that is no
// constant, a member of what a call gives, an address taken). A value read
// whole from another object, and a structure, may overlap its target
// exactly or not at all (as C asks): false for them.
bool valueReadsAcrossTarget(const PcodellNode *value, SymOffset target, int32_t size);

#endif
