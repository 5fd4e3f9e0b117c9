// AddrRange: one /r range of program-memory addresses, first and last
// address inclusive.
#ifndef ADDRRANGE_H
#define ADDRRANGE_H

#include <cstdint>
#include <ostream>
#include <vector>

class AddrRange {
public:
    AddrRange() = default;
    AddrRange(std::uint32_t start, std::uint32_t end) : cStart(start), cEnd(end) {}

    bool contains(std::uint64_t address) const { return cStart <= address && address <= cEnd; }

    std::uint32_t cStart = 0;
    std::uint32_t cEnd = 0;  // never below cStart
};

// True when some range of the list holds the address.
bool inAnyRange(std::uint64_t address, const std::vector<AddrRange> &ranges);

// "AddrRange:  cStart=0x..., cEnd=0x..." and a line break.
std::ostream &operator<<(std::ostream &out, const AddrRange &range);

#endif
