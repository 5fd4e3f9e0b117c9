// Section placement: the order of the steps, best fit between memories and
// inside them, protected memories, share and access banks, the stack, the
// initialised-data table and the image sections, and every failure text.
#include <functional>

#include <gtest/gtest.h>

#include "linktestutil.h"

namespace {

// Where a placed section ended up: "memory@start".
std::string placed(Linker &linker, const std::string &name)
{
    // find is used rather than the index operator, which would add an empty entry to the map for a
    // section that has none.
    const auto found = linker.cScnMem.find(name);
    if (found == linker.cScnMem.end())
        return "-";
    std::ostringstream text;
    text << found->second->name() << "@" << std::hex << found->second->sectionStart(name);
    return text.str();
}

// The sizes make the order visible: if the section of 0x30 went first it would take b1, and the
// one of 0x50 would be pushed to b2.
TEST(Placement, LargestFirstIntoTheMemoryWithTheSmallestFittingHole)
{
    Linker linker;
    // A code page is needed even though both sections are data, because mapSections places a
    // .cinit table in program memory also when there is nothing to initialise.
    addMemory(linker, "CODEPAGE", "page", 0, 0xFF);
    addMemory(linker, "DATABANK", "b1", 0x00, 0x5F);
    addMemory(linker, "DATABANK", "b2", 0x60, 0xBF);
    setProcessor(linker, kCorraDevice);
    addTableSection(linker, "small", SCN_UDATA, 0x30);
    addTableSection(linker, "large", SCN_UDATA, 0x50);
    std::string error;
    ASSERT_TRUE(linker.mapSections(error)) << error;
    // Both banks have 0x60 free: the larger section goes to the first; the
    // smaller then fits only the second.
    EXPECT_EQ(placed(linker, "large"), "b1@0");
    EXPECT_EQ(placed(linker, "small"), "b2@60");
}

// The larger bank is listed first on purpose. Taking the first memory that fits would put "a"
// behind "b" at big@140; best fit compares the 0xC0 left in big with the 0x20 of small and takes
// small.
TEST(Placement, BestFitPrefersTheTighterMemory)
{
    Linker linker;
    addMemory(linker, "CODEPAGE", "page", 0, 0xFF);
    addMemory(linker, "DATABANK", "big", 0x100, 0x1FF);
    addMemory(linker, "DATABANK", "small", 0x00, 0x1F);
    setProcessor(linker, kCorraDevice);
    addTableSection(linker, "a", SCN_UDATA, 0x10);
    addTableSection(linker, "b", SCN_UDATA, 0x40);
    std::string error;
    ASSERT_TRUE(linker.mapSections(error)) << error;
    EXPECT_EQ(placed(linker, "b"), "big@100");
    EXPECT_EQ(placed(linker, "a"), "small@0");
}

// There are three ways into a protected memory here: a section directive, the stack directive and
// an absolute address. Everything else must stay out, even where a protected memory has room.
TEST(Placement, ProtectedMemoriesTakeOnlyWhatIsSentThere)
{
    Linker linker;
    addMemory(linker, "CODEPAGE", "page", 0, 0x1FF);
    addMemory(linker, "CODEPAGE", "vectors", 0x200, 0x2FF, true);
    addMemory(linker, "DATABANK", "gpr", 0x00, 0x7F);
    addMemory(linker, "DATABANK", "locked", 0x80, 0xFF, true);
    std::string error;
    // The arguments of SectionDesc are the section, its ROM memory and its RAM memory; an empty
    // string leaves that side unassigned.
    ASSERT_TRUE(linker.addSectionDesc(SectionDesc(".boot", "vectors", ""), error));
    ASSERT_TRUE(linker.setStackDesc(StackDesc(0x10, "locked"), error));
    setProcessor(linker, kCorraDevice);
    addTableSection(linker, ".code", SCN_CODE, 0x10);
    addTableSection(linker, ".boot", SCN_CODE, 0x10);
    // No directive names this section; its address alone puts it into the protected page. Its 4
    // bytes are two locations, 0x280 and 0x281, which leaves holes of 0x80 locations below and
    // 0x7E above for .boot.
    addTableSection(linker, ".abs", SCN_CODE, 0x4, STYP_ABS, 0x280);
    addTableSection(linker, ".data", SCN_IDATA, 0x4);
    addTableSection(linker, ".u", SCN_UDATA, 0x20);
    ASSERT_TRUE(linker.mapSections(error)) << error;
    // The smaller hole above the absolute section is the best fit.
    EXPECT_EQ(placed(linker, ".boot"), "vectors@282");
    EXPECT_EQ(placed(linker, ".abs"), "vectors@280");
    EXPECT_EQ(placed(linker, ".stack"), "locked@80");
    // Only the memory is checked, since the addresses inside the page are not the point here.
    // .cinit and .data_i are made by the linker itself and have to respect the protection too.
    for (const char *name : {".code", ".cinit", ".data_i"})
        EXPECT_EQ(placed(linker, name).substr(0, 5), "page@") << name;
    EXPECT_EQ(placed(linker, ".u"), "gpr@0");
}

// The share and access banks have tighter holes than gpr, so best fit alone would draw .plain into
// one of them. It must still go to the data bank, while the flagged sections go to the bank of
// their own kind.
TEST(Placement, SharedAndAccessSectionsUseTheirBanks)
{
    Linker linker;
    addMemory(linker, "CODEPAGE", "page", 0, 0x1FF);
    addMemory(linker, "DATABANK", "gpr", 0x100, 0x1FF);
    // One name covers two ranges. The expected "sh@70" therefore also tells which of the two was
    // used.
    addMemory(linker, "SHAREBANK", "sh", 0x70, 0x7F);
    addMemory(linker, "SHAREBANK", "sh", 0xF0, 0xFF);
    addMemory(linker, "ACCESSBANK", "acc", 0x00, 0x5F);
    setProcessor(linker, kDalvoDevice);
    addTableSection(linker, ".shared", SCN_UDATA, 0x8, STYP_SHARED);
    addTableSection(linker, ".fast", SCN_IDATA, 0x8, STYP_ACCESS);
    addTableSection(linker, ".plain", SCN_UDATA, 0x8);
    std::string error;
    ASSERT_TRUE(linker.mapSections(error)) << error;
    EXPECT_EQ(placed(linker, ".shared"), "sh@70");
    EXPECT_EQ(placed(linker, ".fast"), "acc@0");
    EXPECT_EQ(placed(linker, ".plain"), "gpr@100");
}

TEST(Placement, ByteAddressedCodeStartsAtEvenLocations)
{
    Linker linker;
    addMemory(linker, "CODEPAGE", "page", 0, 0xFF);
    addMemory(linker, "DATABANK", "gpr", 0, 0xFF);
    setProcessor(linker, kDalvoDevice);
    // The absolute section covers 0x21 to 0x23 and splits the page into a hole of 0x21 bytes below
    // and one of 0xDC above. Its odd start is accepted because it is ROM data, not code.
    addTableSection(linker, ".odd", SCN_ROMDATA, 0x3, STYP_ABS, 0x21);
    addTableSection(linker, ".code", SCN_CODE, 0x6);
    addTableSection(linker, ".rom", SCN_ROMDATA, 0x1);
    std::string error;
    ASSERT_TRUE(linker.mapSections(error)) << error;
    // The smallest hole, 0-0x20, takes .cinit (2 bytes), then .code (6),
    // then .rom (1).
    EXPECT_EQ(placed(linker, ".odd"), "page@21");
    EXPECT_EQ(placed(linker, ".cinit"), "page@0");
    EXPECT_EQ(placed(linker, ".code"), "page@2");
    EXPECT_EQ(placed(linker, ".rom"), "page@8");
    EXPECT_EQ(linker.cScnMem[".code"]->sectionStart(".code") % 2, 0u);

    Linker odd;
    addMemory(odd, "CODEPAGE", "page", 0, 0xFF);
    addMemory(odd, "DATABANK", "gpr", 0, 0xFF);
    // page2 starts at an odd address and holds 0xFF bytes, one fewer than page. Only code has to
    // be moved to an even location, so .cinit may start at 0x101.
    addMemory(odd, "CODEPAGE", "page2", 0x101, 0x1FF);
    setProcessor(odd, kDalvoDevice);
    // This size would fill page2 exactly. Since .cinit has already taken two bytes there, the
    // section fits only in page and leaves a single byte free, which forces the code section into
    // page2.
    addTableSection(odd, ".romx", SCN_ROMDATA, 0xFF);
    addTableSection(odd, ".codex", SCN_CODE, 0x4);
    ASSERT_TRUE(odd.mapSections(error)) << error;
    // .cinit takes 0x101-0x102 of the tighter page2 and .romx fills page up
    // to 0xfe; the code section then skips the odd location 0x103.
    EXPECT_EQ(placed(odd, ".cinit"), "page2@101");
    EXPECT_EQ(placed(odd, ".romx"), "page@0");
    EXPECT_EQ(placed(odd, ".codex"), "page2@104");
}

// The size is a fixed part plus one entry per initialised section. For kDalvoDevice that is 2 + 3
// * 12 = 38, for kCorraDevice 2 + 3 * 6 = 20, and for kBexaDevice 4 + 3 * 12 = 40. The rows with
// no sections show the fixed part alone.
TEST(Placement, CinitSizeDependsOnAddressWidthsAndWordWidth)
{
    struct Case {
        const char *device;
        int idataSections;
        std::uint32_t size;
    };
    const std::vector<Case> cases = {
        {kDalvoDevice, 3, 38}, {kCorraDevice, 3, 20}, {kBexaDevice, 3, 40}, {kAvrelDevice, 3, 40},
        {kDalvoDevice, 0, 2},  {kCorraDevice, 0, 2},  {kBexaDevice, 0, 4},
    };
    for (const Case &c : cases) {
        Linker linker;
        addMemory(linker, "CODEPAGE", "page", 0, 0x1FF);
        addMemory(linker, "DATABANK", "gpr", 0, 0x7F);
        setProcessor(linker, c.device);
        // The first section is empty and still counts as an entry: the expected sizes hold three
        // entries, not two.
        for (int k = 0; k < c.idataSections; ++k)
            addTableSection(linker, ".d" + std::to_string(k), SCN_IDATA, k == 0 ? 0 : 2);
        // The size is already known before anything is placed, as long as the processor and the
        // sections are set. The check after mapSections confirms that the placed table has the
        // same size.
        EXPECT_EQ(linker.cinitSize(), c.size) << c.device;
        std::string error;
        ASSERT_TRUE(linker.mapSections(error)) << error;
        EXPECT_EQ(linker.cScnMem[".cinit"]->sectionSize(".cinit"), c.size) << c.device;
    }
}

// Three bytes of data need 6 bytes of program memory where each byte takes a whole word, and 3
// where bytes are packed.
TEST(Placement, ImageSectionsAreNamedAfterTheirDataAndSized)
{
    struct Case {
        const char *device;
        std::uint32_t imageBytes;
    };
    for (const Case &c : std::vector<Case>{{kBexaDevice, 6}, {kAvrelDevice, 6}, {kCorraDevice, 3}, {kDalvoDevice, 3}}) {
        Linker linker;
        addMemory(linker, "CODEPAGE", "page", 0, 0x1FF);
        addMemory(linker, "DATABANK", "gpr", 0x20, 0x7F);
        setProcessor(linker, c.device);
        addTableSection(linker, "idata_x", SCN_IDATA, 3);
        std::string error;
        ASSERT_TRUE(linker.mapSections(error)) << error;
        // This has to stop the test when the image is absent, because the index operator below
        // would create an empty entry and then follow its null pointer.
        ASSERT_EQ(linker.cScnMem.count("idata_x_i"), 1u) << c.device;
        // Sizes of ranges count whole locations.
        const std::uint64_t bytes = linker.cScnMem["idata_x_i"]->sectionSize("idata_x_i");
        // The rounding matters for kCorraDevice, which has two bytes per location: 3 bytes occupy
        // two locations, so the range reports 4. For kDalvoDevice a location is one byte and 3
        // stays 3.
        EXPECT_EQ(bytes, (c.imageBytes + linker.bytesPerLoc(rom) - 1) / linker.bytesPerLoc(rom) * linker.bytesPerLoc(rom))
            << c.device;
        EXPECT_EQ(linker.romDataSize(3), c.imageBytes) << c.device;
    }
    EXPECT_EQ(Linker::romInitSectionName("idata_x"), "idata_x_i");
    EXPECT_EQ(Linker::initDataSectionName("idata_x_i"), "idata_x");
    // A name that is nothing but the suffix is returned whole, since removing the suffix would
    // leave no name; a name without the suffix also comes back unchanged.
    EXPECT_EQ(Linker::initDataSectionName("_i"), "_i");
    EXPECT_EQ(Linker::initDataSectionName("abc"), "abc");
}

TEST(Placement, StepsRunInTheirOrder)
{
    // Every memory is just big enough for what is sent to it in order, so
    // a change of order changes the addresses.
    Linker linker;
    addMemory(linker, "CODEPAGE", "page", 0, 0xFF);
    addMemory(linker, "CODEPAGE", "cpage", 0x100, 0x1FF);
    addMemory(linker, "DATABANK", "gpr", 0, 0xFF);
    std::string error;
    ASSERT_TRUE(linker.addSectionDesc(SectionDesc(".assigned", "cpage", ""), error));
    // This directive stands after the one for .assigned, yet .cinit is placed first, so the result
    // does not simply follow the list of directives.
    ASSERT_TRUE(linker.addSectionDesc(SectionDesc(".cinit", "cpage", ""), error));
    ASSERT_TRUE(linker.addSectionDesc(SectionDesc(".first", "cpage", ""), error));
    ASSERT_TRUE(linker.addSectionDesc(SectionDesc(".d_i", "cpage", ""), error));
    setProcessor(linker, kCorraDevice);
    // Locations are two bytes wide, so each section of 0x10 bytes takes 8 addresses. The absolute
    // one ends at 0x107, .cinit with one entry has 2 + 6 = 8 bytes and covers 0x108 to 0x10b, and
    // .assigned follows at 0x10c.
    addTableSection(linker, ".abs", SCN_CODE, 0x10, STYP_ABS, 0x100);
    // .first enters the table before .assigned but its directive comes later. It ends up behind
    // it, which shows that the order of the directives counts and not that of the table.
    addTableSection(linker, ".first", SCN_CODE, 0x10);
    addTableSection(linker, ".assigned", SCN_CODE, 0x10);
    addTableSection(linker, ".d", SCN_IDATA, 0x2);
    addTableSection(linker, ".free", SCN_CODE, 0x10);
    ASSERT_TRUE(linker.mapSections(error)) << error;
    // Absolute first, then .cinit (named by a directive) before the assigned
    // sections in directive order, the image among them, then the rest, which
    // goes to the page whose largest hole is the smaller one.
    EXPECT_EQ(placed(linker, ".abs"), "cpage@100");
    EXPECT_EQ(placed(linker, ".cinit"), "cpage@108");
    EXPECT_EQ(placed(linker, ".assigned"), "cpage@10c");
    EXPECT_EQ(placed(linker, ".first"), "cpage@114");
    EXPECT_EQ(placed(linker, ".d_i"), "cpage@11c");
    EXPECT_EQ(placed(linker, ".free"), "cpage@11d");
}

// .big is far larger than the .cinit table and would go first if size alone decided. The 0x10
// bytes of .assigned fill locations 0 to 7, the 2 bytes of .cinit take location 8, and .big starts
// at 9.
TEST(Placement, CinitWithoutDirectiveComesAfterAssignedBeforeUnassigned)
{
    Linker linker;
    addMemory(linker, "CODEPAGE", "page", 0, 0xFF);
    addMemory(linker, "DATABANK", "gpr", 0, 0xFF);
    std::string error;
    ASSERT_TRUE(linker.addSectionDesc(SectionDesc(".assigned", "page", ""), error));
    setProcessor(linker, kCorraDevice);
    addTableSection(linker, ".assigned", SCN_CODE, 0x10);
    addTableSection(linker, ".big", SCN_CODE, 0x40);
    ASSERT_TRUE(linker.mapSections(error)) << error;
    EXPECT_EQ(placed(linker, ".assigned"), "page@0");
    EXPECT_EQ(placed(linker, ".cinit"), "page@8");
    EXPECT_EQ(placed(linker, ".big"), "page@9");
    // Placement also stores the start of the table in the value of cCinitSym, so this must agree
    // with the address checked above.
    EXPECT_EQ(linker.cCinitSym.sym().n_value, 8u);
}

TEST(Placement, EqualSizesInNameOrderASectionBeforeItsImage)
{
    Linker linker;
    addMemory(linker, "CODEPAGE", "page", 0, 0xFF);
    addMemory(linker, "DATABANK", "gpr", 0, 0xFF);
    setProcessor(linker, kDalvoDevice);
    // "b" is added before "a" so that the expected result cannot come from the order of insertion.
    // With one byte per location, the 14 bytes of .cinit end at 0xd and each later section takes 4
    // addresses.
    addTableSection(linker, "b", SCN_ROMDATA, 4);
    addTableSection(linker, "a", SCN_ROMDATA, 4);
    addTableSection(linker, "a_data", SCN_IDATA, 4);
    // .cinit takes 14 bytes at 0; then a, a_data's image, b in that order.
    std::string error;
    ASSERT_TRUE(linker.mapSections(error)) << error;
    EXPECT_EQ(placed(linker, ".cinit"), "page@0");
    EXPECT_EQ(placed(linker, "a"), "page@e");
    EXPECT_EQ(placed(linker, "a_data_i"), "page@12");
    EXPECT_EQ(placed(linker, "b"), "page@16");
}

// The access bank, the share bank and the small data bank each have 0x40 free, and the first two
// are listed earlier. The stack must pass over them unless a directive names one.
TEST(Placement, StackWithoutAMemoryGoesToTheBestDataBankOnly)
{
    Linker linker;
    addMemory(linker, "CODEPAGE", "page", 0, 0xFF);
    addMemory(linker, "ACCESSBANK", "acc", 0x00, 0x3F);
    addMemory(linker, "SHAREBANK", "sh", 0x40, 0x7F);
    addMemory(linker, "DATABANK", "big", 0x100, 0x1FF);
    addMemory(linker, "DATABANK", "small", 0x80, 0xBF);
    std::string error;
    ASSERT_TRUE(linker.setStackDesc(StackDesc(0x20, ""), error));
    setProcessor(linker, kDalvoDevice);
    ASSERT_TRUE(linker.mapSections(error)) << error;
    EXPECT_EQ(placed(linker, ".stack"), "small@80");

    Linker tight;
    addMemory(tight, "CODEPAGE", "page", 0, 0xFF);
    addMemory(tight, "SHAREBANK", "sh", 0x40, 0x7F);
    // The only data bank holds 0x10 bytes, half of what the stack needs. The share bank would have
    // room, but the link has to fail rather than fall back to it.
    addMemory(tight, "DATABANK", "gpr", 0x80, 0x8F);
    ASSERT_TRUE(tight.setStackDesc(StackDesc(0x20, ""), error));
    setProcessor(tight, kDalvoDevice);
    EXPECT_FALSE(tight.mapSections(error));
    EXPECT_EQ(error, "section '.stack' can not fit the section. Section '.stack' length=0x00000020");

    Linker share;
    addMemory(share, "CODEPAGE", "page", 0, 0xFF);
    addMemory(share, "SHAREBANK", "sh", 0x40, 0x7F);
    // Naming the share bank lifts the restriction to data banks, so the same stack now fits
    // without any data bank in the link.
    ASSERT_TRUE(share.setStackDesc(StackDesc(0x20, "sh"), error));
    setProcessor(share, kDalvoDevice);
    ASSERT_TRUE(share.mapSections(error)) << error;
    EXPECT_EQ(placed(share, ".stack"), "sh@40");
}

// setUp adds one fault to a linker that already has the memories page, gpr and acc. The message is
// compared as a whole, including its punctuation.
struct FailureCase {
    const char *what;
    std::function<void(Linker &)> setUp;
    const char *message;
};

TEST(Placement, FailureTexts)
{
    // A message about an assigned section names its SECTION directive.
    auto sectionDesc = [](Linker &l, const char *name, const char *rom, const char *ram) {
        std::string e;
        SectionDesc desc(name, rom, ram);
        // The quotes belong to the stored text, which messages append as "In './app.lkr:7'."
        // Sections without a directive have no such ending.
        desc.setDefinedAt("'./app.lkr:7'");
        ASSERT_TRUE(l.addSectionDesc(desc, e)) << e;
    };
    const std::vector<FailureCase> cases = {
        // A memory of another kind than the section's: what it must go to.
        {"shared section sent to an access bank",
         [&](Linker &l) {
             sectionDesc(l, ".u", "", "acc");
             addTableSection(l, ".u", SCN_UDATA, 4, STYP_SHARED);
         },
         "section '.u' is a shared section and must go to a share bank (SHAREBANK), but memory 'acc' is an "
         "ACCESSBANK. In './app.lkr:7'."},
        {"access section sent to a data bank",
         [&](Linker &l) {
             sectionDesc(l, ".udata_a.o", "", "gpr");
             addTableSection(l, ".udata_a.o", SCN_UDATA, 4, STYP_ACCESS);
         },
         "section '.udata_a.o' is an access section and must go to an access bank (ACCESSBANK), but memory "
         "'gpr' is a DATABANK. In './app.lkr:7'."},
        {"absolute access section sent to a data bank",
         [&](Linker &l) {
             sectionDesc(l, ".fast", "", "gpr");
             // The section would fit gpr at 0x10, so the kind of the memory is the only thing
             // wrong and must be reported for absolute sections too.
             addTableSection(l, ".fast", SCN_IDATA, 4, STYP_ACCESS | STYP_ABS, 0x10);
         },
         "section '.fast' is an access section and must go to an access bank (ACCESSBANK), but memory 'gpr' is "
         "a DATABANK. In './app.lkr:7'."},
        {"banked section sent to an access bank",
         [&](Linker &l) {
             sectionDesc(l, ".u", "", "acc");
             addTableSection(l, ".u", SCN_UDATA, 4);
         },
         "section '.u' is neither a shared nor an access section and must go to a data bank (DATABANK), but "
         "memory 'acc' is an ACCESSBANK. In './app.lkr:7'."},
        {"assigned memory of no list",
         [&](Linker &l) {
             SectionDesc desc(".u", "", "nosuch");
             desc.setDefinedAt("'./app.lkr:7'");
             // The directive is put straight into cSectionDesc, past addSectionDesc and the
             // assertion on its result, so that the unknown memory name reaches mapSections.
             l.cSectionDesc.push_back(desc);
             addTableSection(l, ".u", SCN_UDATA, 4, STYP_ACCESS);
         },
         "section '.u' has a memory 'nosuch' which is not defined in the linker command file. In './app.lkr:7'."},
        {"assigned memory too small",
         [&](Linker &l) {
             sectionDesc(l, ".code", "page", "");
             addTableSection(l, ".code", SCN_CODE, 0x300);
         },
         "section '.code' has a memory 'page' which can not fit the section. Section '.code' length=0x00000300. In "
         "'./app.lkr:7'."},
        {"nothing holds an unassigned section",
         [](Linker &l) { addTableSection(l, ".u", SCN_UDATA, 0x300); },
         "section '.u' can not fit the section. Section '.u' length=0x00000300"},
        {"absolute code at an odd byte address",
         [](Linker &l) { addTableSection(l, ".v", SCN_CODE, 2, STYP_ABS, 0x11); },
         "Absolute code section '.v' must start at a word-aligned address."},
        {"assigned memory cannot hold an absolute section",
         [&](Linker &l) {
             sectionDesc(l, ".v", "page", "");
             // The start lies inside the page but the end does not: 0x1F8 + 0x10 goes up to 0x207,
             // beyond the last address 0x1FF.
             addTableSection(l, ".v", SCN_CODE, 0x10, STYP_ABS, 0x1F8);
         },
         "section '.v' has a memory 'page' which can not fit the absolute section. Section '.v' start=0x000001f8, "
         "length=0x00000010. In './app.lkr:7'."},
        {"no memory holds an absolute section",
         [](Linker &l) { addTableSection(l, ".v", SCN_UDATA, 0x10, STYP_ABS, 0x400); },
         "section '.v' can not fit the absolute section. Section '.v' start=0x00000400, length=0x00000010"},
        {"two absolute sections on one address",
         [](Linker &l) {
             // .a1 covers 0x40 to 0x4F, so .a2 at 0x48 overlaps its second half. The section
             // placed second is the one reported, with the same text as for an address in no
             // memory.
             addTableSection(l, ".a1", SCN_UDATA, 0x10, STYP_ABS, 0x40);
             addTableSection(l, ".a2", SCN_UDATA, 0x10, STYP_ABS, 0x48);
         },
         "section '.a2' can not fit the absolute section. Section '.a2' start=0x00000048, length=0x00000010"},
        {"RAM for an image",
         [&](Linker &l) {
             // The directive names the image, which exists only because .d is initialised data. An
             // image lies in program memory, so giving it a RAM memory is an error even though gpr
             // has room.
             sectionDesc(l, ".d_i", "", "gpr");
             addTableSection(l, ".d", SCN_IDATA, 2);
         },
         "section '.d_i' can not have a 'RAM' memory attribute specified in the linker command file. In "
         "'./app.lkr:7'."},
        {"RAM for .cinit",
         [&](Linker &l) { sectionDesc(l, ".cinit", "", "gpr"); },
         "section '.cinit' contains initialized rom data and can not have a 'RAM' memory attribute specified in the "
         "linker command file. In './app.lkr:7'."},
        {"a section of unknown type",
         [](Linker &l) { addTableSection(l, ".w", SCN_UNKNOWN, 2); },
         "unknown section type for section '.w'."},
    };
    for (const FailureCase &c : cases) {
        Linker linker;
        addMemory(linker, "CODEPAGE", "page", 0, 0x1FF);
        addMemory(linker, "DATABANK", "gpr", 0, 0xFF);
        addMemory(linker, "ACCESSBANK", "acc", 0x100, 0x17F);
        // The case fills in its directives and sections before the processor is set, so a setUp
        // function cannot depend on the core family.
        c.setUp(linker);
        setProcessor(linker, kDalvoDevice);
        std::string error;
        EXPECT_EQ(linker.mapSections(error), 0) << c.what;
        EXPECT_EQ(error, c.message) << c.what;
    }
}

TEST(Placement, ProgramSizesOfTheLink)
{
    Linker linker;
    addMemory(linker, "CODEPAGE", "p0", 0, 0x7FF);
    addMemory(linker, "CODEPAGE", "p1", 0x800, 0xFFF);
    addMemory(linker, "DATABANK", "gpr", 0, 0xFF);
    // Two pages of 0x800 locations add up to 0x1000. The sum counts locations and not bytes, so it
    // is available before a processor is set.
    EXPECT_EQ(linker.totalProgramLocations(), 0x1000u);
    setProcessor(linker, kBexaDevice);
    EXPECT_EQ(linker.bytesPerLoc(rom), 2u);
    EXPECT_EQ(linker.bytesPerLoc(ram), 1u);
    EXPECT_EQ(linker.romDataSize(5), 10u);
    // Doubling 0x80000000 does not fit in 32 bits and would wrap to 0, making a huge section look
    // empty. The result stays at the largest value instead.
    EXPECT_EQ(linker.romDataSize(0x80000000u), 0xFFFFFFFFu);
    // The same linker is switched to another processor to show that the sizes follow the current
    // one: 5 bytes now need 5 bytes of program memory, not 10.
    setProcessor(linker, kDalvoDevice);
    EXPECT_EQ(linker.bytesPerLoc(rom), 1u);
    EXPECT_EQ(linker.romDataSize(5), 5u);
}

} // namespace
