// Helpers shared by the Dalvo builders: type classes, size classes and the
// choice of an operation code among the forms of one operation.
#ifndef TRNDALVOUTIL_H
#define TRNDALVOUTIL_H

#include <cstdint>

#include "pcodell.h"
#include "type.h"

// A basic type whose signed flag is set.
bool dalvoIsSigned(const Type *type);
// A basic char or int type.
bool dalvoIsIntegral(const Type *type);
// A basic char, int, float or double type.
bool dalvoIsArithmetic(const Type *type);
// A basic float or double type.
bool dalvoIsFloat(const Type *type);

// The size class of a node's value: the size of its type in bytes.
uint32_t dalvoSizeClass(const PcodellNode *node);
// 0 .. 3 for sizes 1 .. 4, else -1.
int dalvoSizeIndex(uint32_t size);
// The size index of a form chosen by size; an operation without a form for
// that size is an internal error.
int dalvoRequireSizeIndex(uint32_t size);

// The address width of an access: 0 data memory near (RAM8), 1 data memory
// far (RAM16), 2 program memory near (ROM16), 3 program memory far (ROM24).
// Any other location or range is an internal error.
int dalvoAddressWidth(uint8_t location, uint8_t range);

#endif
