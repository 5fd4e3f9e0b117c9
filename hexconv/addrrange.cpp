// Address ranges of the /r option.
#include "addrrange.h"

#include "textutil.h"

// Stops at the first match, so ranges may overlap and come in any order. An empty list holds no
// address; coff2hex::make tests for that case itself.
bool inAnyRange(std::uint64_t address, const std::vector<AddrRange> &ranges)
{
    for (const AddrRange &range : ranges) {
        if (range.contains(address))
            return true;
    }
    return false;
}

std::ostream &operator<<(std::ostream &out, const AddrRange &range)
{
    return out << "AddrRange:  cStart=" << hexString(range.cStart, 4)
               << ", cEnd=" << hexString(range.cEnd, 4) << "\n";
}
