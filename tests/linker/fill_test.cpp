// Fill sections: the pattern over every free range of a filled CODEPAGE, the
// warning for patterns that do not divide the hole, and the numbering.
#include <gtest/gtest.h>

#include "linktestutil.h"
#include "toolmsg.h"

namespace {

// Builds output sections for the unused ranges of code pages and checks their bytes, addresses,
// numbers and names. Some tests hand a single hole straight to the linker; others allocate
// sections in a page first and let the linker find what is left free. The number of the output
// section and the number in its name are counted separately, and the expected patterns come from
// repeating a unit of bytes.
std::vector<unsigned char> repeat(std::vector<unsigned char> unit, std::size_t count)
{
    std::vector<unsigned char> out;
    for (std::size_t k = 0; k < count; ++k)
        out.insert(out.end(), unit.begin(), unit.end());
    return out;
}

struct FillCase {
    const char *what;
    const char *device;
    std::string fill;     // as the directive parser stores it
    // Both ends belong to the hole and count locations, not bytes: 0x10 to 0x12 is three bytes on
    // kDalvoDevice but three two-byte words on kCorraDevice.
    std::uint32_t first, last;
    std::vector<unsigned char> bytes;
    bool warning;
};

TEST(Fill, PatternsOverOneHole)
{
    // A value is stored low byte first, and the values of a longer pattern keep their written
    // order: 0x12345678 gives 34 12 78 56. Six bytes hold one and a half such patterns, so the
    // warning is due although no value is cut. Decimal 65537 is 0x10001, whose low 16 bits leave
    // 1.
    const std::vector<FillCase> cases = {
        {"14-bit page above its sections", kBexaDevice, "0x3FFF", 0x100, 0x7FF, repeat({0xFF, 0x3F}, 0x700), false},
        {"byte hole of five", kDalvoDevice, "0x1234", 0x10, 0x14, {0x34, 0x12, 0x34, 0x12, 0x34}, true},
        {"two values on six bytes", kDalvoDevice, "0x12345678", 0x10, 0x15, {0x34, 0x12, 0x78, 0x56, 0x34, 0x12}, true},
        {"two values on eight bytes", kDalvoDevice, "0x12345678", 0x10, 0x17, repeat({0x34, 0x12, 0x78, 0x56}, 2), false},
        {"two values on seven bytes", kDalvoDevice, "0x12345678", 0x10, 0x16,
         {0x34, 0x12, 0x78, 0x56, 0x34, 0x12, 0x78}, true},
        {"decimal", kCorraDevice, "255", 0x10, 0x12, repeat({0xFF, 0x00}, 3), false},
        {"decimal on an odd hole", kDalvoDevice, "255", 0x10, 0x12, {0xFF, 0x00, 0xFF}, true},
        {"decimal takes the low 16 bits", kCorraDevice, "65537", 0x10, 0x10, {0x01, 0x00}, false},
        {"0x alone is decimal zero", kCorraDevice, "0x", 0x10, 0x11, {0, 0, 0, 0}, false},
        // A hole that begins at an odd byte address starts inside a word: the
        // pattern keeps to the words, so each word holds a whole value.
        {"byte hole from an odd address", kDalvoDevice, "0x1234", 0x11, 0x14, {0x12, 0x34, 0x12, 0x34}, true},
        {"byte hole from an odd address, two values", kDalvoDevice, "0x12345678", 0x11, 0x17,
         {0x12, 0x78, 0x56, 0x34, 0x12, 0x78, 0x56}, true},
    };
    for (const FillCase &c : cases) {
        Linker linker;
        setProcessor(linker, c.device);
        const Memory page("page", 0, 0xFFFF, rom, false, true, c.fill);
        // The count runs on from case to case, so only its increase says whether this hole drew a
        // warning.
        const int warnings = warningCount();
        linker.buildOutputHole(page, c.first, c.last, c.fill);
        const Coff &out = linker.cOutput;
        ASSERT_EQ(out.cScnNum.size(), 1u) << c.what;
        EXPECT_EQ(out.cScnNum.at(1), ".fill_1");
        EXPECT_EQ(bytesOf(out.cRawData.at(".fill_1")), c.bytes) << c.what;
        EXPECT_EQ(warningCount() - warnings, c.warning ? 1 : 0) << c.what;
        const scnhdr &h = out.cScnHdr.at(".fill_1");
        EXPECT_EQ(h.s_paddr, c.first);
        EXPECT_EQ(h.s_flags, STYP_TEXT);
        EXPECT_EQ(h.s_vaddr, 0u);
    }
}

TEST(Fill, TheWarningText)
{
    Linker linker;
    setProcessor(linker, kDalvoDevice);
    const Memory page("page", 0, 0xFF, rom, false, true, "0x1234");
    // The text is shown only in verbose mode, which is switched off again below so that later
    // tests stay quiet.
    setVerbose(1);
    CaptureErr err;
    // Locations 0 to 2 are three bytes: one whole value of two bytes and half of the next.
    linker.buildOutputHole(page, 0, 2, "0x1234");
    setVerbose(0);
    EXPECT_EQ(err.text(), "Warning - Fill pattern for memory 'page' doesn't divide evenly into\n"
                          "          unused program locations.  Last value was truncated.\n");
}

TEST(Fill, EveryHoleOfEveryFilledPageInOrder)
{
    Linker linker;
    std::string error;
    ASSERT_TRUE(linker.addCodePage(Memory("first", 0, 0xFF, rom, false, true, "0x0000"), error));
    ASSERT_TRUE(linker.addCodePage(Memory("plain", 0x100, 0x1FF, rom, false, false, ""), error));
    ASSERT_TRUE(linker.addCodePage(Memory("second", 0x200, 0x2FF, rom, false, true, "0xFFFF"), error));
    ASSERT_TRUE(linker.addCodePage(Memory("full", 0x300, 0x30F, rom, false, true, "0x1111"), error));
    setProcessor(linker, kCorraDevice);
    std::list<Memory>::iterator page;
    findMemory(linker.cCodePage, page, "first");
    page->allocateAbs("a", 0x80, 2, false);       // holes 0-7f and 81-ff
    findMemory(linker.cCodePage, page, "full");
    // 0x20 bytes fill 0x10 two-byte locations, which is the whole page from 0x300 to 0x30F.
    page->allocateAbs("b", 0x300, 0x20, false);   // nothing left
    // With number 1 taken, the fill sections get numbers from 2 on, while their names still begin
    // at .fill_1.
    linker.cOutput.cScnNum[1] = ".code";           // a section the output already has
    linker.buildOutputHoles();
    const Coff &out = linker.cOutput;
    ASSERT_EQ(out.cScnNum.size(), 4u);
    EXPECT_EQ(out.cScnNum.at(2), ".fill_1");
    EXPECT_EQ(out.cScnNum.at(3), ".fill_2");
    EXPECT_EQ(out.cScnNum.at(4), ".fill_3");
    // The free list holds the lower piece first.
    EXPECT_EQ(out.cScnHdr.at(".fill_1").s_paddr, 0x0u);
    EXPECT_EQ(out.cScnHdr.at(".fill_2").s_paddr, 0x81u);
    EXPECT_EQ(out.cScnHdr.at(".fill_3").s_paddr, 0x200u);
    // 0x100 locations of two bytes each.
    EXPECT_EQ(out.cRawData.at(".fill_3").size(), 0x200u);
    EXPECT_EQ(linker.cFillCount, 3u);
}

TEST(Fill, NoLimitToTheNumberOfFillSections)
{
    Linker linker;
    std::string error;
    ASSERT_TRUE(linker.addCodePage(Memory("page", 0, 0x3FF, rom, false, true, "0x1234"), error));
    setProcessor(linker, kCorraDevice);
    std::list<Memory>::iterator page;
    findMemory(linker.cCodePage, page, "page");
    // Each allocation of 2 bytes takes one location: 1, 3, up to 299. That leaves 150 single free
    // locations, 0 to 298, and one hole from 300 to 0x3FF, hence 151 fill sections.
    for (std::uint32_t k = 0; k < 150; ++k)
        page->allocateAbs("s" + std::to_string(k), 1 + 2 * k, 2, false);
    linker.buildOutputHoles();
    Coff &out = linker.cOutput;
    ASSERT_EQ(out.cScnNum.size(), 151u);
    EXPECT_EQ(out.cScnNum.at(151), ".fill_151");
    // Nine characters do not fit the eight-byte name field of a COFF section header, so the name
    // has to be read back by way of the string table.
    EXPECT_EQ(Coff::getName(out.cScnHdr.at(".fill_100"), out.cStringTbl), ".fill_100");
    out.preWrite();
    EXPECT_EQ(out.verify(), 1);
}

} // namespace
