// Memories of the target and the runs of locations inside them.
//
// A Memory is one CODEPAGE (program memory) or DATABANK, SHAREBANK or
// ACCESSBANK (data memory) of the linker command files. It keeps its free
// Ranges and the Range allocated to each section, and, once the sections are
// loaded, where each input's part of a section lies.
//
// Starts, ends and the load position count locations; lengths count bytes.
// A location holds (bits per location + 7) / 8 bytes: two in the program
// memory of the 12-, 14- and 16-bit families, one on the byte-addressed
// family and in data memory.
//
// Inputs are named by a key that the caller keeps unique per input (two
// library members may carry the same file name).
#ifndef MEMTARG_H
#define MEMTARG_H

#include "scnaddr.h"
#include <cstdint>
#include <list>
#include <map>
#include <ostream>
#include <string>
#include <vector>

class Linker;

// Memory types.
enum MemType : std::uint8_t {
    rom = 0,  // program memory
    ram = 1   // data memory
};

class Range {
public:
    // Start 0, length 0, type ram, 8 bits per location.
    Range();
    // length counts locations.
    Range(std::uint32_t start, std::uint32_t length, std::uint8_t type, std::uint16_t widthBits);

    std::uint32_t getStart() const { return cStart; }
    // Last location; the range must not be empty.
    std::uint32_t getEnd() const;
    std::uint32_t getLength() const { return cSize; }
    std::uint16_t getWidthBits() const;
    void setWidthBits(std::uint16_t bits) { cWidthBits = bits; }
    std::uint32_t bytesPerLoc() const;
    // The range's length in bytes (whole locations).
    std::uint64_t byteSize() const;
    // Locations that n bytes take, rounded up.
    std::uint32_t locs(std::uint32_t n) const;
    std::uint8_t type() const { return cType; }
    std::uint32_t pc() const { return cPc; }
    bool isOverlay() const { return cIsOverlay != 0; }
    const std::string &allocName() const { return cAllocName; }

    bool isAllocated() const { return !cAllocName.empty(); }
    // A section of length bytes fits when its start is rounded up to a
    // multiple of alignment locations.
    bool canFit(std::uint32_t length, std::uint16_t alignment) const;
    // A section of length bytes fits at the fixed start.
    bool canFit(std::uint32_t start, std::uint32_t length) const;
    // Gives the range to a section at start; what is left of the run is
    // appended to out as free ranges, the lower piece first.
    int allocate(const std::string &name, std::uint32_t start, std::uint32_t length,
                 std::list<Range> &out, bool isOverlay);

    bool isLoaded(const std::string &file) const;
    // Records a relocatable section's part of one input at the load position.
    int load(const std::string &file, std::uint32_t length);
    // Records an absolute section's part of one input.
    int loadAbs(const std::string &file, std::uint32_t start, std::uint32_t length);
    std::uint32_t loadStart(const std::string &file) const;
    std::uint32_t loadSize(const std::string &file) const;
    bool loadComplete() const { return cLoadComplete != 0; }
    const std::vector<std::string> &loadedFiles() const { return cLoadedFiles; }

    void print(std::ostream &out) const;

private:
    std::string cAllocName;
    std::uint32_t cStart;
    std::uint32_t cSize;
    std::uint32_t cPc;
    std::uint8_t cType;
    std::uint16_t cWidthBits;
    std::uint32_t cIsOverlay;
    std::uint32_t cLoadComplete;
    std::vector<std::string> cLoadedFiles;
    std::map<std::string, std::uint32_t> cFileStart;
    std::map<std::string, std::uint32_t> cFileSize;
};

// A run of locations first..last that a placement keeps out of (the part of
// a memory past the device's own memory); empty when first > last.
struct Span {
    std::uint32_t first = 1;
    std::uint32_t last = 0;

    bool empty() const { return first > last; }
};

// The callback of Memory::forEachFreeRange: (linker, memory, first location,
// last location, fill text).
using FreeRangeCallback = void (*)(Linker &, const class Memory &, std::uint32_t, std::uint32_t,
                                   const std::string &);

class Memory {
public:
    // Empty name, type ram, start 0, end 0, one free range of one location.
    Memory();
    // One free range from start to end (end at or above start).
    Memory(const std::string &name, std::uint32_t start, std::uint32_t end, std::uint8_t type,
           bool isProtected, bool hasFill, const std::string &fill);

    const std::string &name() const { return cName; }
    std::uint32_t start() const { return cStart; }
    std::uint32_t end() const { return cEnd; }
    std::uint8_t type() const { return cType; }
    bool isProtected() const { return cProtected != 0; }
    bool hasFill() const { return cHasFill != 0; }
    const std::string &fill() const { return cFill; }
    // Where the memory was defined, as messages name it ("'app.lkr:3'");
    // empty for a memory that no command file defined.
    const std::string &definedAt() const { return cDefinedAt; }
    void setDefinedAt(const std::string &where) { cDefinedAt = where; }
    // Locations from start to end.
    std::uint64_t length() const { return static_cast<std::uint64_t>(cEnd) - cStart + 1; }
    // The inclusive runs share a location.
    bool overlaps(const Memory &other) const;

    void setWidthBits(std::uint16_t bits);

    // A full memory has no free range, so nothing fits it, not even a
    // section of no bytes: that one goes through allocateEmpty.
    bool canFit(std::uint32_t length, std::uint16_t alignment) const;
    bool canFit(std::uint32_t start, std::uint32_t length) const;
    bool isAllocated(const std::string &secName) const;
    bool isLoaded(const std::string &file, const std::string &secName) const;

    // Best fit: the smallest free range that holds the section.
    int allocate(const std::string &secName, std::uint32_t length, bool isOverlay,
                 std::uint16_t alignment);
    // The same with the locations of keepOut left out of every free range:
    // the section fits, and goes to, the smallest piece of a free range
    // outside keepOut that holds it.
    bool canFit(std::uint32_t length, std::uint16_t alignment, const Span &keepOut) const;
    int allocate(const std::string &secName, std::uint32_t length, bool isOverlay, std::uint16_t alignment,
                 const Span &keepOut);
    // The largest byte size among the pieces of the free ranges outside
    // keepOut.
    std::uint64_t largestFreeRange(const Span &keepOut) const;
    // A section of no bytes at start, in a range of its own that takes no
    // location: how such a section is placed where no free range is left.
    int allocateEmpty(const std::string &secName, std::uint32_t start, bool isOverlay);
    // Placement at a fixed start.
    int allocateAbs(const std::string &secName, std::uint32_t start, std::uint32_t length,
                    bool isOverlay);
    int load(const std::string &file, const std::string &secName, std::uint32_t length);
    int loadAbs(const std::string &file, const std::string &secName, std::uint32_t start,
                std::uint32_t length);

    std::uint32_t sectionStart(const std::string &secName) const;
    std::uint64_t sectionSize(const std::string &secName) const;
    std::uint32_t loadStart(const std::string &file, const std::string &secName) const;
    std::uint32_t loadSize(const std::string &file, const std::string &secName) const;
    bool isLoadComplete() const;
    // The largest byte size among the free ranges; 0 when there is none.
    std::uint64_t largestFreeRange() const;
    // Orders the free list by increasing byte size, equal sizes keeping
    // their order.
    void sortFreeRanges();
    // With FILL= set, calls back for every free range in list order.
    void forEachFreeRange(FreeRangeCallback callback, Linker &linker) const;

    const std::list<Range> &freeRanges() const { return cFree; }
    const std::map<std::string, Range> &allocatedRanges() const { return cAllocated; }

    // This memory's rows of the error map.
    void writeErrorMap(std::ostream &out, bool withHeader) const;
    void print(std::ostream &out) const;

private:
    const Range &allocatedRange(const std::string &secName) const;
    void takeFrom(std::list<Range>::iterator it, const std::string &secName, std::uint32_t start,
                  std::uint32_t length, bool isOverlay);

    std::string cName;
    std::uint8_t cType;
    std::uint32_t cProtected;
    std::uint32_t cHasFill;
    std::string cFill;
    std::string cDefinedAt;
    std::uint32_t cStart;
    std::uint32_t cEnd;
    std::uint16_t cWidthBits;
    std::list<Range> cFree;
    std::map<std::string, Range> cAllocated;
};

// A memory with the byte size of its largest free range; ordered by that
// size alone.
struct MemSize {
    Memory *memory;
    std::uint64_t size;

    MemSize(Memory &m, std::uint64_t s) : memory(&m), size(s) {}
    bool operator<(const MemSize &other) const { return size < other.size; }
    bool operator>(const MemSize &other) const { return size > other.size; }
};


#endif
