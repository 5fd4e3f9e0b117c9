// ScnAddr: a section name with a 32-bit address, ordered by address alone.
// The linker's error map and the COD converter's memory map both sort
// sections with it.
#ifndef SCNADDR_H
#define SCNADDR_H

#include <cstdint>
#include <string>

class ScnAddr {
public:
    std::string cName;
    std::uint32_t cAddr = 0;

    ScnAddr() = default;
    ScnAddr(const std::string &name, std::uint32_t addr) : cName(name), cAddr(addr) {}

    // Names play no part in the order.
    bool operator<(const ScnAddr &other) const { return cAddr < other.cAddr; }
    bool operator>(const ScnAddr &other) const { return cAddr > other.cAddr; }
};

#endif
