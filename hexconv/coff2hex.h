// coff2hex: the image of a COFF executable's program memory, taken from its
// code and romdata sections (data memory is left out). Program addresses
// count two bytes per location on Avrel, Bexa and Corra and one on Dalvo; /r
// keeps the words whose address lies in a range. A section of odd size gets
// a 0x00 byte to complete its last word unless another section's data lies
// at that address.
#ifndef COFF2HEX_H
#define COFF2HEX_H

#include <vector>

#include "addrrange.h"
#include "coff.h"
#include "hex.h"

class coff2hex : public Hex {
public:
    // Fills the runs and the output base name (the COFF file's name without
    // directory and extension). Without ranges every code and romdata section
    // becomes one run; with ranges a section is taken word by word (two bytes
    // at a time) and only the words whose program-memory address lies in a
    // range, each unbroken stretch one run. A section of odd size gets a 0x00
    // byte to complete its last word unless that address holds another
    // section's data. Returns this, or nullptr after an error report (no
    // program-memory width, data beyond the 32-bit HEX address space, no data
    // inside the ranges).
    coff2hex *make(const Coff &coff, const std::vector<AddrRange> &ranges);
};

#endif
