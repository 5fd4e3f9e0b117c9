// The translation driver's settings, set by the compiler driver from its
// options and read while the tree is translated.
#ifndef PTRANS_H
#define PTRANS_H

#include <cstdint>

// "-l": print each high-level tree and declaration specifier list.
void setParseTreeDump(int32_t flag);
int32_t isParseTreeDump();

// Default range (FAR_RANGE / NEAR_RANGE) of objects in data memory (RAM_LOC)
// and program memory (ROM_LOC) that name none; any other location is an
// internal error. Initially data memory far, program memory near.
void setDefaultRange(uint8_t location, uint8_t range);
uint8_t getDefaultRange(uint8_t location);

#endif
