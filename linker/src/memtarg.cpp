// Ranges and memories: best-fit and fixed placement, loading, queries, the
// error-map rows and the debugging text.
#include "memtarg.h"

#include <algorithm>
#include <cstdio>

#include "textutil.h"
#include "tqassert.h"

// ---- Range ----

Range::Range()
    : cStart(0), cSize(0), cPc(0), cType(ram), cWidthBits(8), cIsOverlay(0), cLoadComplete(0)
{
}

// The length counts locations, not bytes; byteSize() converts. The pc, where load() puts the next
// file, begins at the start of the range.
Range::Range(std::uint32_t start, std::uint32_t length, std::uint8_t type, std::uint16_t widthBits)
    : cStart(start), cSize(length), cPc(start), cType(type), cWidthBits(widthBits), cIsOverlay(0),
      cLoadComplete(0)
{
}

// The last location is inclusive, so an empty range has none and must not ask. The sum is made in
// 64 bits: start 0xFFFFFF00 with size 0x100 ends at 0xFFFFFFFF.
std::uint32_t Range::getEnd() const
{
    TQ_ASSERT(cSize > 0);
    return static_cast<std::uint32_t>(static_cast<std::uint64_t>(cStart) + cSize - 1);
}

std::uint16_t Range::getWidthBits() const
{
    TQ_ASSERT(cWidthBits);
    return cWidthBits;
}

// Rounds up to whole bytes: 8 bits give 1, 12, 14 or 16 bits give 2. The width must be set by now,
// while a Memory creates its ranges with width 0.
std::uint32_t Range::bytesPerLoc() const
{
    TQ_ASSERT(cWidthBits);
    return (static_cast<std::uint32_t>(cWidthBits) + 7) / 8;
}

std::uint64_t Range::byteSize() const
{
    return static_cast<std::uint64_t>(cSize) * bytesPerLoc();
}

std::uint32_t Range::locs(std::uint32_t n) const
{
    // Rounds up without adding to n first, which could overflow near 2^32: 5 bytes at 2 per
    // location give 2 + 1 = 3.
    const std::uint32_t perLoc = bytesPerLoc();
    return n / perLoc + (n % perLoc != 0 ? 1 : 0);
}

bool Range::canFit(std::uint32_t length, std::uint16_t alignment) const
{
    if (length == 0)
        return true;
    if (cSize == 0)
        return false;
    if (alignment == 0)
        alignment = 1;
    // Alignment counts locations while length counts bytes, so the padding is converted before it
    // is taken off. A range of 4 locations of 16 bits at 0x103, aligned to 4, loses 1 location to
    // padding and holds up to 8 - 2 = 6 bytes. Padding that uses up the range leaves no room.
    const std::uint32_t rest = cStart % alignment;
    const std::uint64_t pad = rest == 0 ? 0 : alignment - rest;
    const std::uint64_t padBytes = pad * bytesPerLoc();
    const std::uint64_t size = byteSize();
    if (padBytes >= size)
        return false;
    return size - padBytes >= length;
}

bool Range::canFit(std::uint32_t start, std::uint32_t length) const
{
    if (length == 0)
        return true;
    if (cSize == 0)
        return false;
    // Inclusive last location, in 64 bits so that a section near the top of the address space
    // cannot wrap. A length of 0 has returned already, whatever its start.
    const std::uint64_t last = static_cast<std::uint64_t>(start) + locs(length) - 1;
    return start >= cStart && last <= getEnd();
}

// Cuts the section out of this free range and turns the range into the section's own; what is left
// on either side goes to out. Free 0x100 to 0x1FF with 0x20 one-byte locations taken at 0x120
// leaves 0x100 with length 0x20 and 0x140 with length 0xC0.
int Range::allocate(const std::string &name, std::uint32_t start, std::uint32_t length,
                    std::list<Range> &out, bool isOverlay)
{
    TQ_ASSERT(!isAllocated ());
    TQ_ASSERT(canFit (start, length));
    cAllocName = name;
    cIsOverlay = isOverlay ? 1 : 0;
    if (length == 0) {
        // An empty section uses no space: the whole range is handed back before the fields are
        // overwritten, and this object becomes a range of size 0 at the wanted start, which may
        // lie outside the old range.
        out.emplace_back(cStart, cSize, cType, cWidthBits);
        cSize = 0;
        cStart = start;
        cPc = start;
        return 1;
    }
    const std::uint32_t last = start + locs(length) - 1;
    // The old end must be read before cStart and cSize change, since getEnd() is computed from
    // them.
    const std::uint32_t oldEnd = getEnd();
    if (start > cStart)
        out.emplace_back(cStart, start - cStart, cType, cWidthBits);
    // With last below the old end, last + 1 cannot wrap.
    if (last < oldEnd)
        out.emplace_back(last + 1, oldEnd - last, cType, cWidthBits);
    cStart = start;
    cPc = start;
    cSize = locs(length);
    return 1;
}

bool Range::isLoaded(const std::string &file) const
{
    return cFileStart.find(file) != cFileStart.end();
}

// Puts a file's part of the section at the pc and moves the pc past it. In a section at 0x200 of
// 0x30 one-byte locations, files of 0x10 and 0x20 bytes land at 0x200 and 0x210; the pc then
// reaches 0x230, past the end 0x22F, and the section is complete. The order of the calls thus
// decides the addresses.
int Range::load(const std::string &file, std::uint32_t length)
{
    TQ_ASSERT(isAllocated ());
    TQ_ASSERT(!isLoaded (file));
    // A file with an empty part may still be recorded after the section is full; one with bytes
    // may not.
    if (length != 0)
        TQ_ASSERT(!loadComplete ());
    cLoadedFiles.push_back(file);
    cFileStart[file] = cPc;
    cFileSize[file] = length;
    // Must come before the code below, because getEnd() asserts on an empty range.
    if (cSize == 0) {
        if (!cIsOverlay)
            cLoadComplete = 1;
        return 1;
    }
    const std::uint64_t newPc = static_cast<std::uint64_t>(cPc) + locs(length);
    TQ_ASSERT(newPc <= (getEnd () + static_cast<std::uint64_t>(1)));
    // An overlay leaves the pc where it is, so its files share one start address. The assertion
    // above has still checked that this file fits.
    if (cIsOverlay)
        return 1;
    if (newPc > getEnd()) {
        cLoadComplete = 1;
        // A range that ends at the last location keeps its pc there.
        cPc = static_cast<std::uint32_t>(newPc > 0xFFFFFFFFu ? 0xFFFFFFFFu : newPc);
    } else {
        cPc = static_cast<std::uint32_t>(newPc);
    }
    return 1;
}

// Loads a file at the fixed start of the section. Outside an overlay this one file must fill the
// section exactly, so the section is complete after a single call; an overlay takes further files
// at the same start.
int Range::loadAbs(const std::string &file, std::uint32_t start, std::uint32_t length)
{
    TQ_ASSERT(isAllocated ());
    TQ_ASSERT(!isLoaded (file));
    TQ_ASSERT(!loadComplete ());
    TQ_ASSERT(start == cStart);
    if (!cIsOverlay)
        TQ_ASSERT(locs (length) == cSize);
    cLoadedFiles.push_back(file);
    cFileStart[file] = cStart;
    cFileSize[file] = length;
    if (cIsOverlay)
        return 1;
    cLoadComplete = 1;
    // Leaves the pc one past the end, held at 0xFFFFFFFF when the range reaches the last location.
    // An empty range has no end to ask for.
    if (cSize > 0) {
        const std::uint64_t next = static_cast<std::uint64_t>(getEnd()) + 1;
        cPc = static_cast<std::uint32_t>(next > 0xFFFFFFFFu ? 0xFFFFFFFFu : next);
    }
    return 1;
}

// The file must have been loaded, as the result of find() is used directly.
std::uint32_t Range::loadStart(const std::string &file) const
{
    TQ_ASSERT(isLoaded (file));
    return cFileStart.find(file)->second;
}

std::uint32_t Range::loadSize(const std::string &file) const
{
    TQ_ASSERT(isLoaded (file));
    return cFileSize.find(file)->second;
}

void Range::print(std::ostream &out) const
{
    // The size is printed in bytes, but start, end and pc in locations, so end - start + 1 differs
    // from size where a location is wider than 8 bits.
    out << "Range:   allocName=" << cAllocName << " start=" << hexString(cStart, 4)
        << " size=" << hexString(static_cast<std::uint32_t>(byteSize()), 4);
    if (cSize > 0)
        out << " end=" << hexString(getEnd(), 4);
    out << " pc=" << hexString(cPc, 4) << " type=" << (cType == rom ? "rom" : "ram")
        << " isOverlay=" << cIsOverlay << '\n';
    for (const std::string &file : cLoadedFiles) {
        const std::uint32_t start = cFileStart.find(file)->second;
        const std::uint32_t size = cFileSize.find(file)->second;
        out << std::string(20, ' ') << "Loaded Section: file=" << file << " start=" << hexString(start, 4)
            << " size=" << hexString(size, 4);
        // A part of size 0 has no last location; start + 0 - 1 would show an address before its
        // start.
        if (cSize != 0 && size != 0)
            out << " end=" << hexString(start + locs(size) - 1, 4);
        out << '\n';
    }
}

// ---- Memory ----

Memory::Memory()
    : cType(ram), cProtected(0), cHasFill(0), cStart(0), cEnd(0), cWidthBits(0)
{
    // END is inclusive, so a memory from 0 to 0 still has one free location.
    cFree.emplace_back(0, 1, ram, 0);
}

// The whole memory starts as one free range with width 0. setWidthBits() must follow before
// anything is placed, since sizes in bytes assert a width.
Memory::Memory(const std::string &name, std::uint32_t start, std::uint32_t end, std::uint8_t type,
               bool isProtected, bool hasFill, const std::string &fill)
    : cName(name), cType(type), cProtected(isProtected ? 1 : 0), cHasFill(hasFill ? 1 : 0),
      cFill(fill), cStart(start), cEnd(end), cWidthBits(0)
{
    // The directive parser refuses an END below START and a run of more than
    // 2^32 - 1 locations, so the length is exact here.
    TQ_ASSERT(end >= start);
    TQ_ASSERT(!(start == 0 && end == 0xFFFFFFFFu));
    cFree.emplace_back(start, end - start + 1, type, 0);
}

bool Memory::overlaps(const Memory &other) const
{
    // Both ends are inclusive: 0x00 to 0x7F overlaps 0x7F to 0xFF in one location, but not 0x80 to
    // 0xFF.
    return std::max(cStart, other.cStart) <= std::min(cEnd, other.cEnd);
}

void Memory::setWidthBits(std::uint16_t bits)
{
    cWidthBits = bits;
    // Only free ranges get the width. Sections copy it from the free range they are cut from, so
    // the call belongs before the first allocation.
    for (Range &r : cFree)
        r.setWidthBits(bits);
}

bool Memory::canFit(std::uint32_t length, std::uint16_t alignment) const
{
    // The section must fit into a single range; free space is not added up across ranges.
    for (const Range &r : cFree) {
        if (r.canFit(length, alignment))
            return true;
    }
    return false;
}

bool Memory::canFit(std::uint32_t start, std::uint32_t length) const
{
    for (const Range &r : cFree) {
        if (r.canFit(start, length))
            return true;
    }
    return false;
}

bool Memory::isAllocated(const std::string &secName) const
{
    const auto found = cAllocated.find(secName);
    return found != cAllocated.end() && found->second.isAllocated();
}

bool Memory::isLoaded(const std::string &file, const std::string &secName) const
{
    const auto found = cAllocated.find(secName);
    return found != cAllocated.end() && found->second.isLoaded(file);
}

// Best fit: with the ranges sorted by size, the first that holds the section is the smallest. Of
// free ranges of 0x20, 0x40 and 0x100 bytes, a section of 0x30 takes the one of 0x40.
int Memory::allocate(const std::string &secName, std::uint32_t length, bool isOverlay,
                     std::uint16_t alignment)
{
    TQ_ASSERT(!isAllocated (secName));
    TQ_ASSERT(canFit (length, alignment));
    if (alignment == 0)
        alignment = 1;
    sortFreeRanges();
    bool found = false;
    for (auto it = cFree.begin(); it != cFree.end(); ++it) {
        if (!it->canFit(length, alignment))
            continue;
        found = true;
        // Rounds the start up by the same padding that canFit() has allowed for: 0x105 aligned to
        // 4 has rest 1 and gives 0x108.
        const std::uint32_t rest = it->getStart() % alignment;
        const std::uint32_t start = it->getStart() + (rest == 0 ? 0 : alignment - rest);
        takeFrom(it, secName, start, length, isOverlay);
        // takeFrom() has erased the element that the iterator stood on, so the loop may not go on.
        break;
    }
    TQ_ASSERT(found);
    return 1;
}

namespace {

// The pieces of a free range outside keepOut (none, one or two), each with
// the range's width.
std::vector<Range> piecesOutside(const Range &r, const Span &keepOut)
{
    std::vector<Range> pieces;
    if (r.getLength() == 0)
        return pieces;
    // For the range 0x00 to 0xFF and a keep-out of 0x40 to 0x7F the pieces are 0x00 with length
    // 0x40 and 0x80 with length 0x80. The empty range returns above, as getEnd() asserts on it.
    const std::uint32_t first = r.getStart();
    const std::uint32_t last = r.getEnd();
    if (keepOut.empty() || keepOut.last < first || keepOut.first > last) {
        pieces.push_back(r);
        return pieces;
    }
    if (keepOut.first > first)
        pieces.emplace_back(first, keepOut.first - first, r.type(), r.getWidthBits());
    // Adding 1 cannot wrap here, because keepOut.last lies below the end of the range.
    if (keepOut.last < last)
        pieces.emplace_back(keepOut.last + 1, last - keepOut.last, r.type(), r.getWidthBits());
    return pieces;
}

// The first location at or above start that is a multiple of alignment.
std::uint32_t alignedStart(std::uint32_t start, std::uint16_t alignment)
{
    const std::uint32_t rest = alignment == 0 ? 0 : start % alignment;
    return rest == 0 ? start : start + (alignment - rest);
}

} // namespace

bool Memory::canFit(std::uint32_t length, std::uint16_t alignment, const Span &keepOut) const
{
    if (keepOut.empty())
        return canFit(length, alignment);
    // Tests the same pieces that the allocate() with a keep-out chooses from, so a true answer
    // here means that it will find a place.
    for (const Range &r : cFree) {
        for (const Range &piece : piecesOutside(r, keepOut)) {
            if (piece.canFit(length, alignment))
                return true;
        }
    }
    return false;
}

std::uint64_t Memory::largestFreeRange(const Span &keepOut) const
{
    if (keepOut.empty())
        return largestFreeRange();
    std::uint64_t largest = 0;
    for (const Range &r : cFree) {
        for (const Range &piece : piecesOutside(r, keepOut))
            largest = std::max(largest, piece.byteSize());
    }
    return largest;
}

int Memory::allocate(const std::string &secName, std::uint32_t length, bool isOverlay, std::uint16_t alignment,
                     const Span &keepOut)
{
    if (keepOut.empty())
        return allocate(secName, length, isOverlay, alignment);
    TQ_ASSERT(!isAllocated (secName));
    TQ_ASSERT(canFit (length, alignment, keepOut));
    if (alignment == 0)
        alignment = 1;
    sortFreeRanges();
    // The smallest piece that holds the section; of equal ones the first.
    auto best = cFree.end();
    std::uint32_t bestStart = 0;
    std::uint64_t bestSize = 0;
    // The first hit is not enough here: the list is ordered by whole ranges, and the keep-out can
    // leave a large range with the smaller piece. All pieces are compared, and >= keeps the
    // earlier one on a tie.
    for (auto it = cFree.begin(); it != cFree.end(); ++it) {
        for (const Range &piece : piecesOutside(*it, keepOut)) {
            if (!piece.canFit(length, alignment) || (best != cFree.end() && piece.byteSize() >= bestSize))
                continue;
            // Remembers the whole free range, not the piece. takeFrom() cuts the section out of
            // that range, so the kept-out locations return to the free list and stay available to
            // sections placed without this keep-out.
            best = it;
            bestStart = alignedStart(piece.getStart(), alignment);
            bestSize = piece.byteSize();
        }
    }
    TQ_ASSERT(best != cFree.end());
    takeFrom(best, secName, bestStart, length, isOverlay);
    return 1;
}

int Memory::allocateEmpty(const std::string &secName, std::uint32_t start, bool isOverlay)
{
    TQ_ASSERT(!isAllocated (secName));
    std::list<Range> pieces;
    // The empty range is made directly from the memory's type and width. No free range is touched,
    // and the empty leftover in pieces is dropped.
    Range taken(start, 0, cType, cWidthBits);
    taken.allocate(secName, start, 0, pieces, isOverlay);
    cAllocated[secName] = taken;
    return 1;
}

// Gives the section [start, start + length) of the free range at it: the
// range leaves the free list, the pieces left around the section join it.
void Memory::takeFrom(std::list<Range>::iterator it, const std::string &secName, std::uint32_t start,
                      std::uint32_t length, bool isOverlay)
{
    std::list<Range> pieces;
    // A copy is cut, so the list element can be erased afterwards. The leftovers join at the end
    // of the list, which breaks its order by size; that is why each allocation sorts again.
    Range taken = *it;
    taken.allocate(secName, start, length, pieces, isOverlay);
    cFree.erase(it);
    cAllocated[secName] = taken;
    cFree.splice(cFree.end(), pieces);
}

int Memory::allocateAbs(const std::string &secName, std::uint32_t start, std::uint32_t length,
                        bool isOverlay)
{
    TQ_ASSERT(!isAllocated (secName));
    TQ_ASSERT(canFit (start, length));
    sortFreeRanges();
    bool found = false;
    // Free ranges do not overlap, so at most one holds a section with bytes. An empty section fits
    // any range, and takeFrom() then puts that range back whole.
    for (auto it = cFree.begin(); it != cFree.end(); ++it) {
        if (!it->canFit(start, length))
            continue;
        found = true;
        takeFrom(it, secName, start, length, isOverlay);
        break;
    }
    TQ_ASSERT(found);
    return 1;
}

int Memory::load(const std::string &file, const std::string &secName, std::uint32_t length)
{
    TQ_ASSERT(isAllocated (secName));
    TQ_ASSERT(!isLoaded (file, secName));
    // operator[] would create an entry for an unknown name, hence the assertion on isAllocated()
    // before it.
    return cAllocated[secName].load(file, length);
}

int Memory::loadAbs(const std::string &file, const std::string &secName, std::uint32_t start,
                    std::uint32_t length)
{
    TQ_ASSERT(isAllocated (secName));
    TQ_ASSERT(!isLoaded (file, secName));
    return cAllocated[secName].loadAbs(file, start, length);
}

const Range &Memory::allocatedRange(const std::string &secName) const
{
    // The section must have an entry, as the result of find() is used directly. The reference
    // points into cAllocated.
    return cAllocated.find(secName)->second;
}

std::uint32_t Memory::sectionStart(const std::string &secName) const
{
    TQ_ASSERT(isAllocated (secName));
    return allocatedRange(secName).getStart();
}

std::uint64_t Memory::sectionSize(const std::string &secName) const
{
    TQ_ASSERT(isAllocated (secName));
    // In bytes, unlike the start address, which counts locations.
    return allocatedRange(secName).byteSize();
}

std::uint32_t Memory::loadStart(const std::string &file, const std::string &secName) const
{
    TQ_ASSERT(isLoaded (file, secName));
    return allocatedRange(secName).loadStart(file);
}

std::uint32_t Memory::loadSize(const std::string &file, const std::string &secName) const
{
    TQ_ASSERT(isLoaded (file, secName));
    return allocatedRange(secName).loadSize(file);
}

bool Memory::isLoadComplete() const
{
    // One unfinished section makes the answer false; a memory with no sections counts as complete.
    for (const auto &entry : cAllocated) {
        if (entry.second.isAllocated() && !entry.second.loadComplete())
            return false;
    }
    return true;
}

std::uint64_t Memory::largestFreeRange() const
{
    // The size in bytes of the largest single range, not the sum of the free space; 0 when nothing
    // is free.
    std::uint64_t largest = 0;
    for (const Range &r : cFree)
        largest = std::max(largest, r.byteSize());
    return largest;
}

// Smallest first, which is what lets allocate() stop at the first range that fits.
void Memory::sortFreeRanges()
{
    // list::sort is stable: ranges of equal size keep their order.
    cFree.sort([](const Range &a, const Range &b) { return a.byteSize() < b.byteSize(); });
}

void Memory::forEachFreeRange(FreeRangeCallback callback, Linker &linker) const
{
    if (!cHasFill)
        return;
    // The callback gets both bounds inclusive. getEnd() needs a range with locations, and the
    // splits add no empty one to the free list.
    for (const Range &r : cFree)
        callback(linker, *this, r.getStart(), r.getEnd(), cFill);
}

namespace {

void errorMapRow(std::ostream &out, const std::string &a, const std::string &b, const std::string &c,
                 const std::string &d, const std::string &e, const std::string &f)
{
    char line[512];
    const int n = std::snprintf(line, sizeof line, "%10s %10s %10s %20s %10s %10s\n", a.c_str(),
                                b.c_str(), c.c_str(), d.c_str(), e.c_str(), f.c_str());
    // snprintf returns the length the full row would have, so a value of 512 or more means that
    // the row was cut.
    if (n >= 0 && static_cast<std::size_t>(n) < sizeof line) {
        out << line;
        return;
    }
    // A name too long for the buffer: the same columns, built piece by piece.
    auto column = [](const std::string &text, std::size_t width) {
        // Pads on the left as %10s does and leaves a longer text uncut.
        return text.size() >= width ? text : std::string(width - text.size(), ' ') + text;
    };
    out << column(a, 10) << ' ' << column(b, 10) << ' ' << column(c, 10) << ' ' << column(d, 20)
        << ' ' << column(e, 10) << ' ' << column(f, 10) << '\n';
}

} // namespace

void Memory::writeErrorMap(std::ostream &out, bool withHeader) const
{
    std::vector<ScnAddr> sections;
    for (const auto &entry : cAllocated) {
        if (entry.second.isAllocated())
            sections.emplace_back(entry.first, entry.second.getStart());
    }
    std::stable_sort(sections.begin(), sections.end());
    // Two bytes of hexadecimal digits, more when an address or a size of
    // this memory needs them (byte-addressed program memory reaches 0x1FFFFF).
    std::uint64_t widest = cEnd;
    // Sizes are in bytes and can need more digits than the end address: a section that fills
    // 0x0000 to 0xFFFF at 16 bits per location has 0x20000 bytes.
    for (const auto &entry : cAllocated)
        widest = std::max(widest, entry.second.byteSize());
    int bytes = 2;
    // Adds a byte of digits while something remains above those shown, up to 4: 0x0FFF stays at 2,
    // and 0x1FFFFF leaves 0x1F above 16 bits and gets 3.
    while (bytes < 4 && (widest >> (8 * bytes)) != 0)
        ++bytes;
    if (withHeader) {
        errorMapRow(out, "Memory", "Start", "End", "Section", "Address", "Size(Bytes)");
        const std::string dashes = "---------";
        errorMapRow(out, dashes, dashes, dashes, dashes, dashes, dashes);
    }
    // A memory without sections still gets a row with its bounds. Otherwise name and bounds stand
    // only in the row of its first section.
    if (sections.empty()) {
        errorMapRow(out, cName, hexString(cStart, bytes), hexString(cEnd, bytes), "", "", "");
    } else {
        bool first = true;
        for (const ScnAddr &s : sections) {
            const Range &r = allocatedRange(s.cName);
            const std::string size = hexString(static_cast<std::uint32_t>(r.byteSize()), bytes);
            if (first)
                errorMapRow(out, cName, hexString(cStart, bytes), hexString(cEnd, bytes), s.cName,
                            hexString(s.cAddr, bytes), size);
            else
                errorMapRow(out, "", "", "", s.cName, hexString(s.cAddr, bytes), size);
            first = false;
        }
    }
    out << '\n';
}

void Memory::print(std::ostream &out) const
{
    const std::string ten(10, ' ');
    out << "Memory: name=" << cName << " start=" << hexString(cStart, 4) << " end=" << hexString(cEnd, 4)
        << " type=" << (cType == rom ? "rom" : "ram") << " protected=" << cProtected
        << " hasFill=" << cHasFill << " fill=" << cFill << '\n';
    out << ten << "---Allocated Ranges--- " << '\n';
    for (const auto &entry : cAllocated) {
        out << ten;
        // Range::print() ends its own lines, so only the indent is written here.
        entry.second.print(out);
    }
    out << ten << "---Unallocated Ranges--- " << '\n';
    for (const Range &r : cFree) {
        out << ten;
        r.print(out);
    }
}
