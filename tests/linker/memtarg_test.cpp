// Memories and ranges: best fit, fixed placement, alignment, loading and the
// error-map rows.
#include <sstream>

#include <gtest/gtest.h>

#include "linker.h"
#include "memtarg.h"

namespace {

// Checks how Memory hands out, loads and reports its locations. Tests mostly make a memory with
// bank(), place sections with allocate() or allocateAbs(), load parts of them and compare the free
// ranges as text. Start and end are both inclusive. Addresses count locations while lengths count
// bytes, so with 14 or 16 bits a location holds two bytes and with the default 8 bits the two
// counts agree. Placing needs room that canFit() confirms, and loading needs an allocated section.
Memory bank(std::uint32_t start, std::uint32_t end, std::uint16_t bits = 8, std::uint8_t type = ram)
{
    Memory m("m", start, end, type, false, false, "");
    m.setWidthBits(bits);
    return m;
}

// The free ranges as "start-end" texts, in list order.
std::vector<std::string> freeList(const Memory &m)
{
    // Written in hex without a prefix, both ends inclusive, so a single free location appears as
    // 201-201.
    std::vector<std::string> out;
    for (const Range &r : m.freeRanges()) {
        std::ostringstream text;
        text << std::hex << r.getStart() << "-" << r.getEnd();
        out.push_back(text.str());
    }
    return out;
}

// Gives the same type as freeList() for EXPECT_EQ. The parentheses of the call also keep the
// commas of the list from splitting the macro's arguments.
std::vector<std::string> texts(std::initializer_list<const char *> list)
{
    return std::vector<std::string>(list.begin(), list.end());
}

TEST(Memory, NewMemoryIsOneFreeRange)
{
    const Memory m = bank(0x100, 0x1FF);
    // 0x1FF - 0x100 + 1 = 256, as the end belongs to the memory.
    EXPECT_EQ(m.length(), 256u);
    EXPECT_EQ(freeList(m), texts({"100-1ff"}));
    EXPECT_EQ(m.largestFreeRange(), 256u);
}

TEST(Memory, PlacementOutsideASpanTakesTheSmallestPieceThatHoldsIt)
{
    // The locations 0x40 to 0x7F are kept clear: two pieces of 0x40 and
    // 0x80 locations.
    Memory m = bank(0, 0xFF);
    Span keepOut;
    keepOut.first = 0x40;
    keepOut.last = 0x7F;
    EXPECT_EQ(m.largestFreeRange(keepOut), 0x80u);
    // The type of the second argument picks the overload: std::uint16_t is an alignment for a
    // length, std::uint32_t a size for a fixed start. The casts must stay. 0x80 just fills the
    // upper piece; 0x81 fits only when the span is not given.
    EXPECT_TRUE(m.canFit(std::uint32_t(0x80), std::uint16_t(1), keepOut));
    EXPECT_FALSE(m.canFit(std::uint32_t(0x81), std::uint16_t(1), keepOut));
    EXPECT_TRUE(m.canFit(std::uint32_t(0x81), std::uint16_t(1)));

    m.allocate("a", 0x30, false, 1, keepOut);  // the smaller piece
    EXPECT_EQ(m.sectionStart("a"), 0u);
    m.allocate("b", 0x20, false, 1, keepOut);  // 0x10 are left below: the larger one
    EXPECT_EQ(m.sectionStart("b"), 0x80u);
    // The span limits one call and is not taken out of the memory: 30-7f still contains the
    // locations 0x40 to 0x7F.
    EXPECT_EQ(freeList(m), texts({"30-7f", "a0-ff"}));
    // Below the span 0x10 locations are left, above it a0-ff with 0x60.
    EXPECT_EQ(m.largestFreeRange(keepOut), 0x60u);

    // A piece that starts at an odd location starts aligned sections one
    // further; an empty span keeps nothing clear.
    Memory code = bank(0, 0xFF);
    // This keeps location 0 clear, since both ends of a span belong to it. The piece then starts
    // at 1, and alignment 2 moves the section to 2.
    keepOut.first = keepOut.last = 0;
    code.allocate("c", 4, false, 2, keepOut);
    EXPECT_EQ(code.sectionStart("c"), 2u);
    // Takes 6 to 9: the range 0-1 left below is too small for four bytes.
    code.allocate("d", 4, false, 2, Span());
    EXPECT_EQ(code.sectionStart("d"), 6u);
    EXPECT_EQ(freeList(code), texts({"0-1", "a-ff"}));
}

TEST(Memory, BestFitSplitsAndFixedPlacementAppendsPiecesLowerFirst)
{
    Memory m = bank(0x100, 0x1FF);
    ASSERT_TRUE(m.canFit(std::uint32_t(0x40), std::uint16_t(1)));
    m.allocate("a", 0x40, false, 1);
    EXPECT_EQ(m.sectionStart("a"), 0x100u);
    EXPECT_EQ(m.sectionSize("a"), 0x40u);
    EXPECT_EQ(freeList(m), texts({"140-1ff"}));

    ASSERT_TRUE(m.canFit(std::uint32_t(0x180), std::uint32_t(0x20)));
    // Occupies 0x180 to 0x19F in the middle of 140-1ff, which leaves a piece on either side.
    m.allocateAbs("b", 0x180, 0x20, false);
    EXPECT_EQ(m.sectionStart("b"), 0x180u);
    EXPECT_EQ(freeList(m), texts({"140-17f", "1a0-1ff"}));
    // 0x190 lies inside b, so not even one byte fits there.
    EXPECT_FALSE(m.canFit(std::uint32_t(0x190), std::uint32_t(1)));
    EXPECT_FALSE(m.canFit(std::uint32_t(0x1F0), std::uint32_t(0x20)));  // runs past the end
}

TEST(Memory, BestFitTakesTheSmallestRangeThatHoldsTheSection)
{
    // Free ranges of 16, 8 and 8 bytes in that order.
    Memory m = bank(0, 0x2F);
    m.allocateAbs("x1", 0x10, 8, false);
    m.allocateAbs("x2", 0x20, 8, false);
    // Free list now: 0-f (16), 18-1f (8), 28-2f (8) after sorting.
    m.allocate("six", 6, false, 1);
    // Both 8-byte ranges are the smallest that hold six bytes; the first of them in the list is
    // taken.
    EXPECT_EQ(m.sectionStart("six"), 0x18u);
    m.allocate("twelve", 12, false, 1);
    // Only 0-f can hold twelve bytes, as the other ranges have 2 and 8 left.
    EXPECT_EQ(m.sectionStart("twelve"), 0x0u);
}

TEST(Memory, SortKeepsListOrderAmongEqualSizes)
{
    Memory m = bank(0, 0x3F);
    m.allocateAbs("a", 0x08, 8, false);   // free: 0-7, 10-3f
    m.allocateAbs("b", 0x18, 8, false);   // free: 0-7, 10-17, 20-3f
    m.sortFreeRanges();
    // 0-7 and 10-17 are equally large, so a sort that swapped them would place c at 0x10 and not
    // at 0.
    EXPECT_EQ(freeList(m), texts({"0-7", "10-17", "20-3f"}));
    m.allocate("c", 4, false, 1);
    EXPECT_EQ(m.sectionStart("c"), 0u);
}

// placedAt and freeAfter are read only when fits is true.
struct AlignCase {
    std::uint32_t start, end, length;
    bool fits;
    std::uint32_t placedAt;
    std::vector<std::string> freeAfter;
};

TEST(Memory, AlignmentSkipsAnOddLocation)
{
    // 0x201-0x205 has five locations: one is skipped and stays free, and four remain from 0x202.
    // 0x201-0x204 loses one the same way and has three left for four bytes. A lone odd location
    // holds nothing.
    const std::vector<AlignCase> cases = {
        {0x201, 0x205, 4, true, 0x202, {"201-201"}},
        {0x201, 0x204, 4, false, 0, {}},
        {0x200, 0x203, 4, true, 0x200, {}},
        {0x201, 0x201, 1, false, 0, {}},
    };
    for (const AlignCase &c : cases) {
        Memory m = bank(c.start, c.end);
        EXPECT_EQ(m.canFit(c.length, std::uint16_t(2)), c.fits) << std::hex << c.start << "-" << c.end;
        // allocate() ends the process when the section does not fit, so these cases stop here.
        if (!c.fits)
            continue;
        m.allocate("s", c.length, false, 2);
        EXPECT_EQ(m.sectionStart("s"), c.placedAt);
        EXPECT_EQ(freeList(m), c.freeAfter);
    }
}

TEST(Memory, TwoBytesPerLocationRoundUp)
{
    Memory m = bank(0, 0xFF, 14, rom);
    m.allocate("s", 5, false, 1);
    // 5 bytes need three locations, and the recorded size is what they hold, 6 bytes.
    EXPECT_EQ(m.sectionSize("s"), 6u);
    EXPECT_EQ(freeList(m), texts({"3-ff"}));
    // In bytes: 3-ff has 0xFD locations of two bytes each.
    EXPECT_EQ(m.largestFreeRange(), 2u * 0xFD);
    // A fixed section of 3 bytes at 0x10 takes two locations.
    EXPECT_TRUE(m.canFit(std::uint32_t(0xFE), std::uint32_t(4)));
    // 0xFE and 0xFF together hold 4 bytes; a fifth would need a location past the end.
    EXPECT_FALSE(m.canFit(std::uint32_t(0xFE), std::uint32_t(5)));
}

TEST(Memory, ZeroLengthSectionTakesNoLocation)
{
    Memory m = bank(0x20, 0x3F);
    m.allocate("empty", 0, false, 1);
    EXPECT_TRUE(m.isAllocated("empty"));
    // The start of the free range is recorded although nothing is taken from it, so the full 0x20
    // stay free.
    EXPECT_EQ(m.sectionStart("empty"), 0x20u);
    EXPECT_EQ(m.sectionSize("empty"), 0u);
    EXPECT_EQ(m.largestFreeRange(), 0x20u);
    // An absolute empty section records its own start, inside the memory or not.
    m.allocateAbs("emptyabs", 0x1000, 0, false);
    EXPECT_EQ(m.sectionStart("emptyabs"), 0x1000u);
    EXPECT_EQ(m.largestFreeRange(), 0x20u);
    // An empty section also has to be loaded before the memory counts as complete.
    m.load("f.o", "empty", 0);
    EXPECT_EQ(m.loadStart("f.o", "empty"), 0x20u);
    EXPECT_TRUE(m.isLoadComplete() == false);  // emptyabs is not loaded yet
    m.loadAbs("f.o", "emptyabs", 0x1000, 0);
    EXPECT_TRUE(m.isLoadComplete());
}

TEST(Memory, PartsOfARelocatableSectionFollowEachOther)
{
    Memory m = bank(0, 0xFF, 14, rom);
    m.allocate("code", 10, false, 1);     // 5 locations
    // The 4 bytes take two locations, so the part of b.o starts at 2. Together the parts fill the
    // 10 bytes, which completes the load.
    m.load("a.o", "code", 4);
    m.load("b.o", "code", 6);
    EXPECT_EQ(m.loadStart("a.o", "code"), 0u);
    EXPECT_EQ(m.loadStart("b.o", "code"), 2u);
    EXPECT_EQ(m.loadSize("b.o", "code"), 6u);
    EXPECT_TRUE(m.isLoadComplete());
}

TEST(Memory, OverlayPartsShareTheirStartAndNeverComplete)
{
    Memory m = bank(0x40, 0x7F);
    // The third argument marks an overlay. Its parts do not advance the load position, so three
    // parts of 8 bytes pass through a section of 8.
    m.allocate("ov", 8, true, 1);
    for (const char *file : {"a.o", "b.o", "c.o"}) {
        m.load(file, "ov", 8);
        EXPECT_EQ(m.loadStart(file, "ov"), 0x40u);
    }
    EXPECT_FALSE(m.isLoadComplete());

    // Absolute overlay parts keep their own byte lengths.
    m.allocateAbs("abs", 0x60, 6, true);
    m.loadAbs("a.o", "abs", 0x60, 6);
    // The shorter part keeps its 2 bytes and is not widened to the section's 6.
    m.loadAbs("b.o", "abs", 0x60, 2);
    EXPECT_EQ(m.loadSize("a.o", "abs"), 6u);
    EXPECT_EQ(m.loadSize("b.o", "abs"), 2u);
}

TEST(Memory, QueriesOfUnknownSectionsAreFalse)
{
    const Memory m = bank(0, 0xF);
    EXPECT_FALSE(m.isAllocated("none"));
    EXPECT_FALSE(m.isLoaded("a.o", "none"));
}

TEST(Memory, OverlapIsInclusive)
{
    // a and b are neighbours without a common location, while a and c share exactly 0x7FF.
    const Memory a = bank(0, 0x7FF), b = bank(0x800, 0xFFF), c = bank(0x7FF, 0x900);
    EXPECT_FALSE(a.overlaps(b));
    EXPECT_TRUE(a.overlaps(c));
    EXPECT_TRUE(c.overlaps(b));
}

TEST(Memory, FreeRangeCallbackOnlyWithFill)
{
    Memory plain("p", 0, 0xF, rom, false, false, "");
    Memory filled("f", 0, 0xF, rom, false, true, "0x1234");
    plain.setWidthBits(16);
    filled.setWidthBits(16);
    // 4 bytes of 16-bit words take locations 4 and 5, leaving 0-3 and 6-15, which the callback
    // writes in decimal.
    filled.allocateAbs("s", 4, 4, false);
    // Static so that the callback can reach it without a capture. It outlives the test body, hence
    // the clear() for repeated runs.
    static std::vector<std::string> seen;
    seen.clear();
    auto callback = [](Linker &, const Memory &m, std::uint32_t first, std::uint32_t last,
                       const std::string &fill) {
        seen.push_back(m.name() + ":" + std::to_string(first) + "-" + std::to_string(last) + ":" + fill);
    };
    Linker linker;
    plain.forEachFreeRange(callback, linker);
    EXPECT_TRUE(seen.empty());
    filled.forEachFreeRange(callback, linker);
    EXPECT_EQ(seen, texts({"f:0-3:0x1234", "f:6-15:0x1234"}));
}

TEST(Memory, ErrorMapRows)
{
    Memory m("gpr0", 0x20, 0x7F, ram, false, false, "");
    m.setWidthBits(8);
    std::ostringstream empty;
    // The second argument asks for the two heading lines. A memory without sections still gets its
    // own row.
    m.writeErrorMap(empty, true);
    EXPECT_EQ(empty.str(),
              "    Memory      Start        End              Section    Address Size(Bytes)\n"
              " ---------  ---------  ---------            ---------  ---------  ---------\n"
              "      gpr0     0x0020     0x007f                                           \n\n");
}

TEST(Memory, ErrorMapListsSectionsByAddress)
{
    Memory m("page", 0, 0x7FF, rom, false, false, "");
    m.setWidthBits(14);
    m.allocateAbs("zeta", 0x10, 4, false);
    m.allocateAbs("alpha", 0x100, 6, false);
    // Allocated last but listed first, since it starts at 0. The memory's name and limits stand
    // only on the first row.
    m.allocate("empty", 0, false, 1);
    std::ostringstream out;
    m.writeErrorMap(out, false);
    EXPECT_EQ(out.str(),
              "      page     0x0000     0x07ff                empty     0x0000     0x0000\n"
              "                                                 zeta     0x0010     0x0004\n"
              "                                                alpha     0x0100     0x0006\n\n");
}

TEST(Memory, ErrorMapShowsWideAddressesWhole)
{
    // Byte-addressed program memory reaches 0x1FFFFF: no column is cut to
    // its low 16 bits.
    Memory m("big", 0x10000, 0x1FFFFF, rom, false, false, "");
    m.setWidthBits(8);
    // Addresses above 0xFFFF widen the numbers from four to six digits, and the size column
    // follows: 0x12345 becomes 0x012345.
    m.allocateAbs("high", 0x1E0000, 0x12345, false);
    std::ostringstream out;
    m.writeErrorMap(out, false);
    EXPECT_EQ(out.str(),
              "       big   0x010000   0x1fffff                 high   0x1e0000   0x012345\n\n");
}

TEST(Memory, DebugTextNamesRangesAndLoadedParts)
{
    Memory m("page", 0, 0xFF, rom, true, true, "0x3fff");
    m.setWidthBits(14);
    // 4 bytes take locations 0 and 1, so end is 1. After the load below, pc is 2, the location
    // behind the loaded part.
    m.allocate("code", 4, false, 1);
    m.load("a.o", "code", 4);
    std::ostringstream out;
    m.print(out);
    const std::string text = out.str();
    EXPECT_NE(text.find("Memory: name=page start=0x00000000 end=0x000000ff type=rom protected=1 hasFill=1 fill=0x3fff"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("Range:   allocName=code start=0x00000000 size=0x00000004 end=0x00000001 pc=0x00000002 "
                        "type=rom isOverlay=0"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("Loaded Section: file=a.o start=0x00000000 size=0x00000004 end=0x00000001"),
              std::string::npos)
        << text;
}

TEST(Memory, BrokenInvariantsStopWithTheExpression)
{
    // EXPECT_EXIT runs the block in a child process, so the exit with code 1 does not end the test
    // program. The pattern is matched against stderr, so rewording a checked expression in Memory
    // breaks these tests.
    EXPECT_EXIT(
        {
            Memory m = bank(0, 0xF);
            m.allocate("big", 0x20, false, 1);
        },
        testing::ExitedWithCode(1), "canFit \\(length, alignment\\)");
    // The second load has size 0 and would not overrun the section; what stops it is the repeated
    // pair of file and section.
    EXPECT_EXIT(
        {
            Memory m = bank(0, 0xF);
            m.allocate("s", 4, false, 1);
            m.load("a.o", "s", 4);
            m.load("a.o", "s", 0);
        },
        testing::ExitedWithCode(1), "isLoaded \\(file, secName\\)");
    // 2 + 4 = 6 bytes run past the 4 that were allocated.
    EXPECT_EXIT(
        {
            Memory m = bank(0, 0xF);
            m.allocate("s", 4, false, 1);
            m.load("a.o", "s", 2);
            m.load("b.o", "s", 4);
        },
        testing::ExitedWithCode(1), "newPc <= ");
}

TEST(MemSizeAndScnAddr, OrderBySizeAndAddressAlone)
{
    Memory a = bank(0, 0xF), b = bank(0x10, 0x1F);
    // The memories only go along with the sizes and take no part in the order.
    EXPECT_TRUE(MemSize(a, 3) < MemSize(b, 4));
    EXPECT_TRUE(MemSize(a, 5) > MemSize(b, 4));
    EXPECT_TRUE(ScnAddr("z", 1) < ScnAddr("a", 2));
    // With equal addresses neither comes first; the name does not break the tie.
    EXPECT_FALSE(ScnAddr("a", 2) < ScnAddr("z", 2));
}

} // namespace
