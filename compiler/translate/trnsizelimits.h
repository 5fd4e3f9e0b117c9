// The largest types and objects: what no address reaches, and what no
// device's memory holds.
//
// A type takes at most 16777215 bytes, what a 24-bit address reaches and
// sizeof's widest type (unsigned short long) holds: an array past it is 1306
// once for its size as written and gets one element, so nothing later meets
// its size (an initializer, a frame, an object); a structure past it is 1306
// as it is laid out and keeps its size. A static or external object is
// measured against the largest program memory ('rom', a string literal) or
// data memory among the devices of the compiler's set (ltproc), 1307 as it
// is declared; a declaration with either error takes no initial values
// (dropsInitializer), so they are never built. An array sized by its
// initializer is measured as the elements are taken (1307 "at least N
// bytes", the rest skipped); an automatic object larger than any frame has
// its initializer dropped before the frame's error (1300).
#ifndef TRNSIZELIMITS_H
#define TRNSIZELIMITS_H

#include <cstdint>

struct Type;

// No type takes more than 16777215 bytes: a 24-bit address reaches no
// further, and sizeof's widest type, unsigned short long, holds no larger
// size.
const uint32_t kLargestTypeSize = 0xFFFFFF;

// The largest memory of that kind (program memory for ROM_LOC, else data
// memory) among the devices the compiler knows, in bytes.
uint32_t largestMemory(uint8_t location);

// Error 1306 for `what` ("array", "structure", "union", "type") of `size`
// bytes when it is larger than kLargestTypeSize; whether it fits.
bool typeSizeFits(const char *what, uint64_t size);

// Whether the type's size is within kLargestTypeSize; else error 1306 (once
// for a structure or union too large, which was reported as it was laid out)
// and false.
bool typeFits(const Type *type);

// Whether an object of `size` bytes in the memory of `location` fits that
// memory of some device.
bool objectSizeFits(uint8_t location, uint64_t size);
// Error 1307 for the object of that name (a string literal for a null name)
// when it does not fit; `atLeast` when it takes more bytes than `size`, which
// is as far as they were counted. Whether it fits.
bool checkObjectSize(const char *name, uint8_t location, uint64_t size, bool atLeast = false);

#endif
