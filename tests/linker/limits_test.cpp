// The limits of the target: memories of the command files against the
// addresses of the link's core, placed sections against the device's own
// memory, and sections without bytes in memories that are full.
#include <tuple>

#include <gtest/gtest.h>

#include "linktestutil.h"
#include "ltproc.h"
#include "parser.h"

namespace {

// One row of the memory table. The test writes the line into a command file, runs
// checkMemoryLimits for the device, and reads an empty refusal as "must return 1"; other text must
// match the message to the last character.
struct MemoryCase {
    const char *device;
    const char *line;      // the memory's definition, line 3 of app.lkr
    const char *refusal;   // the part of the message after "memory 'm' in './app.lkr:3' ", or "" when accepted
};

// Only a command file and a processor are needed here: no section is added and mapSections is not
// called, so checkMemoryLimits must judge the memory definitions alone. The refusal carries the
// file name and line number that the parser recorded with the memory.
TEST(Limits, MemoriesOutsideTheCoreAreRefusedNamingTheirLine)
{
    // END is the last address of the memory, not one past it, so rows come close to a limit from
    // both sides: on 1A184 a code page ending at 0xFFF passes and one ending at 0x1000 is refused.
    // END=0xffffffff is the largest 32-bit value; a check that added 1 to it in 32 bits would get
    // 0 and accept the row. For an access bank the message gives only the part outside: 0x50 to
    // 0xF7F is reported as 0x60 to 0xF5F, the gap between the two halves.
    const MemoryCase cases[] = {
        {"1A184", "CODEPAGE NAME=m START=0x800 END=0xFFF", ""},
        {"1A184", "CODEPAGE NAME=m START=0x800 END=0x1000",
         "ends at 0x00001000, past the last program-memory address 0x00000fff of the core of processor 1A184."},
        {"1A184", "DATABANK NAME=m START=0x70 END=0x7F", ""},
        {"1A184", "DATABANK NAME=m START=0x70 END=0x80",
         "ends at 0x00000080, past the last data-memory address 0x0000007f of the core of processor 1A184."},
        {"1B209", "CODEPAGE NAME=m START=0x2000 END=0x3FFF", ""},
        {"1B209", "CODEPAGE NAME=m START=0x3FFF END=0x4000",
         "ends at 0x00004000, past the last program-memory address 0x00003fff of the core of processor 1B209."},
        {"1B209", "SHAREBANK NAME=m START=0x1F0 END=0x200",
         "ends at 0x00000200, past the last data-memory address 0x000001ff of the core of processor 1B209."},
        {"1C326", "CODEPAGE NAME=m START=0 END=0xFFFF", ""},
        {"1C326", "CODEPAGE NAME=m START=0x10000 END=0x10000",
         "ends at 0x00010000, past the last program-memory address 0x0000ffff of the core of processor 1C326."},
        {"1C326", "ACCESSBANK NAME=m START=0xF00 END=0x1000",
         "ends at 0x00001000, past the last data-memory address 0x00000fff of the core of processor 1C326."},
        {"1D0332", "CODEPAGE NAME=m START=0xF00000 END=0xFFFFFF", ""},
        {"1D0332", "CODEPAGE NAME=m START=0x1000000 END=0x1000010",
         "ends at 0x01000010, past the last program-memory address 0x00ffffff of the core of processor 1D0332."},
        {"1D0332", "CODEPAGE NAME=m START=0xfffffff0 END=0xffffffff",
         "ends at 0xffffffff, past the last program-memory address 0x00ffffff of the core of processor 1D0332."},
        {"1D0332", "ACCESSBANK NAME=m START=0xF60 END=0xFFF", ""},
        {"1D0332", "ACCESSBANK NAME=m START=0 END=0x5F", ""},
        // The core's access bank reaches 0x00 to 0x5F and 0xF60 to 0xFFF:
        // a line past them would have references through it reach other
        // bytes than the link placed there.
        {"1D0332", "ACCESSBANK NAME=m START=0x00 END=0x9F",
         "reaches 0x00000060 to 0x0000009f, outside the access bank of the core of processor 1D0332 (0x00000000 to "
         "0x0000005f and 0x00000f60 to 0x00000fff)."},
        {"1D0332", "ACCESSBANK NAME=m START=0x100 END=0x17F",
         "reaches 0x00000100 to 0x0000017f, outside the access bank of the core of processor 1D0332 (0x00000000 to "
         "0x0000005f and 0x00000f60 to 0x00000fff)."},
        {"1D1951", "ACCESSBANK NAME=m START=0xF00 END=0xFFF",
         "reaches 0x00000f00 to 0x00000f5f, outside the access bank of the core of processor 1D1951 (0x00000000 to "
         "0x0000005f and 0x00000f60 to 0x00000fff)."},
        {"1D0332", "ACCESSBANK NAME=m START=0x50 END=0xF7F",
         "reaches 0x00000060 to 0x00000f5f, outside the access bank of the core of processor 1D0332 (0x00000000 to "
         "0x0000005f and 0x00000f60 to 0x00000fff)."},
        {"1D0332", "DATABANK NAME=m START=0 END=0x9F", ""},
        {"1D0332", "DATABANK NAME=m START=0x1000 END=0x10FF",
         "ends at 0x000010ff, past the last data-memory address 0x00000fff of the core of processor 1D0332."},
    };
    for (const MemoryCase &c : cases) {
        SCOPED_TRACE(std::string(c.device) + ": " + c.line);
        // Declared before the linker and the parser, so it is destroyed after them. Each row gets
        // a new set of all three, otherwise the memory 'm' of one row would still be defined in
        // the next.
        ScratchDir dir;
        dir.writeFile("app.lkr", std::string("// memories\n\n") + c.line + "\n");
        Linker linker;
        Parser parser;
        parser.parseCommandFile("app.lkr", linker);
        // The device is set after parsing, since the command file names none. Both must be in
        // place before checkMemoryLimits, which compares the one with the other.
        setProcessor(linker, c.device);
        std::string error;
        const int ok = linker.checkMemoryLimits(error);
        if (*c.refusal == '\0') {
            EXPECT_EQ(ok, 1) << error;
        } else {
            EXPECT_EQ(ok, 0);
            EXPECT_EQ(error, std::string("memory 'm' in './app.lkr:3' ") + c.refusal);
        }
    }
}

// One absolute section and the verdict on it. The start counts addresses while the size counts
// bytes, and these differ between devices: on 1B209, with two bytes per location, 3 bytes at 0xFFF
// round up to two locations and end at 0x1000, while on 1D0332, with one byte per address, 4 bytes
// at 0x7FFE end at 0x8001.
struct SectionCase {
    const char *device;
    int kind;              // SCN_CODE or SCN_UDATA
    std::uint32_t start;   // of the absolute section
    std::uint32_t size;    // bytes
    const char *refusal;   // the message after "section 's' at ", or "" when accepted
};

// Tests checkDeviceSize, which compares sections already placed with the memory the device really
// has. This is narrower than the limit of the core: 1D0332 has data memory up to 0x5FF, although
// its core takes data addresses up to 0xFFF.
TEST(Limits, SectionsPastTheDeviceAreRefusedNamingItsLastAddress)
{
    // Being above the last address is not enough for a refusal. The rows at 0x200000, 0x300000 and
    // 0xF00000 on 1D0332, 0x2007 on 1B209 and 0xFFF on 1A184 lie past program memory and are still
    // accepted, as is data at 0xF80. A check reduced to one comparison with the last address would
    // break these rows.
    const SectionCase cases[] = {
        // 1D0332: 32768 bytes of program memory, 1536 bytes of data memory.
        {"1D0332", SCN_CODE, 0x7FFE, 2, ""},
        {"1D0332", SCN_CODE, 0x8000, 2,
         "0x00008000 to 0x00008001 does not fit the program memory of processor 1D0332, whose last address is "
         "0x00007fff."},
        {"1D0332", SCN_CODE, 0x7FFE, 4,
         "0x00007ffe to 0x00008001 does not fit the program memory of processor 1D0332, whose last address is "
         "0x00007fff."},
        {"1D0332", SCN_CODE, 0x1FFFFE, 2,
         "0x001ffffe to 0x001fffff does not fit the program memory of processor 1D0332, whose last address is "
         "0x00007fff."},
        {"1D0332", SCN_CODE, 0x200000, 8, ""},   // identification
        {"1D0332", SCN_CODE, 0x300000, 14, ""},  // configuration
        {"1D0332", SCN_CODE, 0xF00000, 256, ""}, // EEPROM data
        {"1D0332", SCN_UDATA, 0x5FF, 1, ""},
        {"1D0332", SCN_UDATA, 0x5FF, 2,
         "0x000005ff to 0x00000600 does not fit the data memory of processor 1D0332, whose last address is "
         "0x000005ff."},
        {"1D0332", SCN_UDATA, 0xEFF, 1,
         "0x00000eff to 0x00000eff does not fit the data memory of processor 1D0332, whose last address is "
         "0x000005ff."},
        {"1D0332", SCN_UDATA, 0xF80, 0x80, ""},  // the registers of the last bank
        // Without program memory of its own the device runs from external memory.
        {"1DX10", SCN_CODE, 0x100000, 2, ""},
        // 1B209: 4096 words, 512 bytes; two bytes per location.
        {"1B209", SCN_CODE, 0xFFF, 2, ""},
        {"1B209", SCN_CODE, 0xFFF, 3,
         "0x00000fff to 0x00001000 does not fit the program memory of processor 1B209, whose last address is "
         "0x00000fff."},
        {"1B209", SCN_CODE, 0x2007, 2, ""},
        {"1B209", SCN_UDATA, 0x1A0, 0x60, ""},
        // 1A184: 512 words, 32 bytes.
        {"1A184", SCN_CODE, 0x200, 2,
         "0x00000200 to 0x00000200 does not fit the program memory of processor 1A184, whose last address is "
         "0x000001ff."},
        {"1A184", SCN_CODE, 0xFFF, 2, ""},
        {"1A184", SCN_UDATA, 0x1F, 1, ""},
        {"1A184", SCN_UDATA, 0x20, 1,
         "0x00000020 to 0x00000020 does not fit the data memory of processor 1A184, whose last address is "
         "0x0000001f."},
        // 1C326: 4096 words, 1024 bytes.
        {"1C326", SCN_CODE, 0x1000, 2,
         "0x00001000 to 0x00001000 does not fit the program memory of processor 1C326, whose last address is "
         "0x00000fff."},
        {"1C326", SCN_UDATA, 0x400, 1,
         "0x00000400 to 0x00000400 does not fit the data memory of processor 1C326, whose last address is "
         "0x000003ff."},
    };
    for (const SectionCase &c : cases) {
        // The start appears in decimal in the trace, so the row at 0x8000 reads "section at
        // 32768".
        SCOPED_TRACE(std::string(c.device) + " section at " + std::to_string(c.start) + ", " +
                     std::to_string(c.size) + " bytes");
        std::uint8_t code = 0;
        // The code is needed below to size the memories. A failed ASSERT leaves the whole test,
        // not just this row, so the rows after an unknown device name are not run.
        ASSERT_EQ(ltprocLookup(c.device, &code), 1);
        Linker linker;
        // .cinit goes to a page of its own inside every device.
        addMemory(linker, "CODEPAGE", "low", 0, 0x1F);
        // The memories reach as far as the core allows, well past the device, so that mapSections
        // can place each absolute section of the table. With memories cut to the device, the rows
        // to be refused would have no memory to go to, and the test would not get as far as
        // checkDeviceSize.
        addMemory(linker, "CODEPAGE", "rest", 0x20, ltprocMaxImageAddress(code));
        addMemory(linker, "DATABANK", "gpr", 0, ltprocMaxDataAddress(code));
        std::string error;
        // Must come before mapSections, which does the placing. Keeping .cinit within 0 to 0x1F
        // holds it clear of the absolute code sections, the lowest of which starts at 0x200.
        ASSERT_TRUE(linker.addSectionDesc(SectionDesc(".cinit", "low", ""), error));
        setProcessor(linker, c.device);
        // STYP_ABS fixes the section at c.start, so the addresses in the expected message follow
        // from the row alone and not from how the linker chooses a place.
        addTableSection(linker, "s", c.kind, c.size, STYP_ABS, c.start);
        ASSERT_TRUE(linker.mapSections(error)) << error;
        const int ok = linker.checkDeviceSize(error);
        if (*c.refusal == '\0') {
            EXPECT_EQ(ok, 1) << error;
        } else {
            EXPECT_EQ(ok, 0);
            EXPECT_EQ(error, std::string("section 's' at ") + c.refusal);
        }
    }
}

// A small link described as data: its memories, its sections, at most one assignment to a memory,
// and the verdict of checkDeviceSize after mapping.
struct InsideCase {
    const char *what;
    const char *device;
    // The fields are kind, name, first address and last address, in the order addMemory takes
    // them. The last address is included, so 0x100 to 0x1FF holds 0x100 bytes.
    std::vector<std::tuple<const char *, const char *, std::uint32_t, std::uint32_t>> memories;
    // name, kind, bytes, flags, address
    std::vector<std::tuple<const char *, int, std::uint32_t, std::uint32_t, std::uint32_t>> sections;
    const char *assigned;  // a section that a SECTION directive gives to the memory 'p', or ""
    std::string refusal;   // the device check's message, or "" when every section fits
};

// Here the memories of the command file are larger than the device or partly outside it.
// mapSections has to prefer places that the device really has, and may go past them only when a
// section fits nowhere else; checkDeviceSize then shows where the sections ended up.
TEST(Limits, RelocatableSectionsStayInsideTheDeviceWhileItHasRoom)
{
    const std::string last64k = " does not fit the program memory of processor 1D3135, whose last address is 0x0000ffff.";
    const std::string last32k = " does not fit the program memory of processor 1D0332, whose last address is 0x00007fff.";
    // In the rows with .abs at 0x6000 on 1D0332, the hole above runs from 0x6002 to 0xBFFF, but
    // the device ends at 0x7FFF and leaves 0x1FFE bytes of it, too few for the 0x3000 of .big,
    // which must go below. In the .huge row, 0x9000 bytes exceed the 0x8000 of the device wherever
    // they start; placed at 0x2 they end at 0x9001, and that section is named.
    const std::vector<InsideCase> cases = {
        // The page runs to 0x1FFFF on a device of 64 KB: .cinit and the code
        // stay below 0x10000, and the absolute section past it is named.
        {"an absolute section past the device is the one named",
         "1D3135",
         {{"CODEPAGE", "p", 0, 0x1FFFF}, {"DATABANK", "g", 0x100, 0x1FF}},
         {{"hicode", SCN_CODE, 2, STYP_ABS, 0x12000}, {".startup", SCN_CODE, 0x40, 0, 0},
          {".mathlib", SCN_CODE, 0x400, 0, 0}},
         "",
         "section 'hicode' at 0x00012000 to 0x00012001" + last64k},
        // Above the absolute section lies the tighter hole, but most of it
        // is past the device.
        {"the hole below the absolute section takes what the device's part of the other cannot",
         "1D0332",
         {{"CODEPAGE", "p", 0, 0xBFFF}, {"DATABANK", "g", 0x100, 0x1FF}},
         {{".abs", SCN_CODE, 2, STYP_ABS, 0x6000}, {".big", SCN_CODE, 0x3000, 0, 0}},
         "",
         ""},
        {"a SECTION directive's memory too",
         "1D0332",
         {{"CODEPAGE", "p", 0, 0xBFFF}, {"DATABANK", "g", 0x100, 0x1FF}},
         {{".abs", SCN_CODE, 2, STYP_ABS, 0x6000}, {".big", SCN_CODE, 0x3000, 0, 0}},
         ".big",
         ""},
        {"a bank wholly past the device's bytes is passed over",
         "1D0332",
         {{"CODEPAGE", "p", 0, 0x7FFF}, {"DATABANK", "a", 0, 0x5FF}, {"DATABANK", "b", 0x600, 0x6FF}},
         {{".buf", SCN_UDATA, 0x80, 0, 0}},
         "",
         ""},
        {"the register bank of the last bank still takes data",
         "1D0332",
         {{"CODEPAGE", "p", 0, 0x7FFF}, {"DATABANK", "regs", 0xF00, 0xF5F}},
         {{".buf", SCN_UDATA, 0x20, 0, 0}},
         "",
         ""},
        {"a section the device has no room for goes past it and is named",
         "1D0332",
         {{"CODEPAGE", "p", 0, 0xFFFF}, {"DATABANK", "g", 0x100, 0x1FF}},
         {{".huge", SCN_CODE, 0x9000, 0, 0}},
         "",
         "section '.huge' at 0x00000002 to 0x00009001" + last32k},
        {"a device without program memory of its own holds nothing back",
         "1DX10",
         {{"CODEPAGE", "p", 0, 0x1FFFFF}, {"DATABANK", "g", 0x100, 0x1FF}},
         {{".abs", SCN_CODE, 2, STYP_ABS, 0x100000}, {".big", SCN_CODE, 0x3000, 0, 0}},
         "",
         ""},
    };
    for (const InsideCase &c : cases) {
        SCOPED_TRACE(c.what);
        Linker linker;
        for (const auto &m : c.memories)
            addMemory(linker, std::get<0>(m), std::get<1>(m), std::get<2>(m), std::get<3>(m));
        std::string error;
        // An empty string means that no directive is given and the linker is free to choose the
        // memory. The directive names 'p', so it depends on the row having a memory of that name.
        if (*c.assigned) {
            ASSERT_TRUE(linker.addSectionDesc(SectionDesc(c.assigned, "p", ""), error)) << error;
        }
        setProcessor(linker, c.device);
        for (const auto &scn : c.sections)
            addTableSection(linker, std::get<0>(scn), std::get<1>(scn), std::get<2>(scn), std::get<3>(scn),
                            std::get<4>(scn));
        // Mapping must succeed even in the rows that expect a refusal: the memories have room for
        // the sections, and only the device check that follows may object.
        ASSERT_TRUE(linker.mapSections(error)) << error;
        EXPECT_EQ(linker.checkDeviceSize(error), c.refusal.empty() ? 1 : 0) << error;
        if (!c.refusal.empty()) {
            EXPECT_EQ(error, c.refusal);
        }
    }
}

// An empty section needs no room, so a full memory must not make the link fail. The test fills the
// page and the access bank to the last byte, adds empty sections of several kinds, and then runs
// mapping, loading and the device check in turn.
TEST(Limits, SectionsWithoutBytesFitFullMemories)
{
    Linker linker;
    addMemory(linker, "CODEPAGE", "page", 0, 0xFF);
    addMemory(linker, "ACCESSBANK", "access", 0, 0x5F);
    addMemory(linker, "DATABANK", "gpr", 0x100, 0x1FF);
    setProcessor(linker, kDalvoDevice);
    // The access bank and the page are filled exactly: the page holds
    // .cinit (14 bytes: one entry) and the code.
    addTableSection(linker, ".full", SCN_UDATA, 0x60, STYP_ABS | STYP_ACCESS, 0);
    // The page has 0x100 bytes, which is 256: 0xF2 is 242, and the 14 of .cinit make up the rest.
    // If the size of .cinit changes, this number must change with it, or the page is no longer
    // exactly full.
    addTableSection(linker, ".code", SCN_CODE, 0xF2);
    // Nothing is left where these go.
    addTableSection(linker, ".idata_acs", SCN_IDATA, 0, STYP_ACCESS);
    addTableSection(linker, ".empty", SCN_CODE, 0);
    // The address 0x10 lies inside .full, which covers 0 to 0x5F. Without bytes the section
    // overlaps nothing, so it must be accepted there and keep its address.
    addTableSection(linker, ".z", SCN_UDATA, 0, STYP_ABS | STYP_ACCESS, 0x10);
    std::string error;
    ASSERT_TRUE(linker.mapSections(error)) << error;
    // .idata_acs_i is not added by the test but must exist after mapping, next to .idata_acs, and
    // be empty like it.
    for (const char *name : {".idata_acs", ".empty", ".z", ".idata_acs_i"}) {
        // Looked up with count first, because operator[] would insert a missing name with a null
        // pointer, and the next line would call through it.
        ASSERT_TRUE(linker.cScnMem.count(name)) << name;
        EXPECT_EQ(linker.cScnMem[name]->sectionSize(name), 0u) << name;
    }
    EXPECT_EQ(linker.cScnMem[".z"]->sectionStart(".z"), 0x10u);
    // Confirms that the page really is full. With bytes left over, the placing of .empty would
    // prove nothing about full memories.
    EXPECT_TRUE(linker.cScnMem[".code"]->freeRanges().empty());
    EXPECT_TRUE(linker.loadSections(error)) << error;
    // An empty section has no last byte. An end computed as start + size - 1 would fall below the
    // start, and at address 0 it would wrap to the top of the 32-bit range and look far outside
    // the device.
    EXPECT_TRUE(linker.checkDeviceSize(error)) << error;
}

// The counterpart of the test above: accepting empty sections in full memories must not make the
// linker pick a full one while another still has free bytes.
TEST(Limits, SectionsWithoutBytesStillTakeAMemoryWithRoomFirst)
{
    // As before: a full memory is passed over while another has room.
    Linker linker;
    addMemory(linker, "CODEPAGE", "page", 0, 0xFF);
    addMemory(linker, "DATABANK", "full", 0x100, 0x10F);
    addMemory(linker, "DATABANK", "room", 0x200, 0x2FF);
    setProcessor(linker, kDalvoDevice);
    // Covers 0x100 to 0x10F, the whole of "full", and leaves "room" as the only data memory with
    // free bytes.
    addTableSection(linker, ".fill", SCN_UDATA, 0x10, STYP_ABS, 0x100);
    // Takes 0x200 to 0x21F. This makes the expected start of .empty 0x220, the first free address,
    // and tells it apart from the plain start of the memory.
    addTableSection(linker, ".used", SCN_UDATA, 0x20);
    addTableSection(linker, ".empty", SCN_UDATA, 0);
    std::string error;
    ASSERT_TRUE(linker.mapSections(error)) << error;
    EXPECT_EQ(linker.cScnMem[".empty"]->name(), "room");
    EXPECT_EQ(linker.cScnMem[".empty"]->sectionStart(".empty"), 0x220u);
}

} // namespace
