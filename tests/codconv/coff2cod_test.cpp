// The conversion steps: processor, line map, first directory, code blocks and
// memory maps, source names and symbols.
#include <unistd.h>

#include "coff2cod.h"
#include "convertnames.h"
#include "sourcename.h"
#include "testutil.h"
#include "toolmsg.h"

namespace {

// Outcome of one conversion. The converter itself is kept, since the tests read its tables after
// convert() has returned, and messages holds everything it printed to std::cerr, warnings
// included, so a successful conversion may still carry text.
struct Converted {
    std::unique_ptr<Coff2Cod> cod;
    bool ok = false;
    std::string messages;
};

// Converts without a listing, collecting the messages.
Converted convert(const Coff &coff)
{
    Converted result;
    result.cod = std::make_unique<Coff2Cod>();
    // The capture has to exist before convert() runs, and its text is fetched while it is still in
    // scope; otherwise the messages would be missing from the result.
    Capture err(std::cerr);
    // A null return is the only sign of failure used here; the reason is found in the captured
    // messages.
    result.ok = result.cod->convert(coff, 0, true) != nullptr;
    result.messages = err.text();
    return result;
}

// Reduces each memory map entry to a (Start, Last) pair so that a whole page can be compared in
// one expectation, order included. Last is inclusive: two bytes at 0 give {0, 1}.
std::vector<std::pair<unsigned, unsigned>> ranges(const std::vector<MemoryMap> &map)
{
    std::vector<std::pair<unsigned, unsigned>> out;
    for (const MemoryMap &m : map)
        out.emplace_back(m.Start, m.Last);
    return out;
}

using Ranges = std::vector<std::pair<unsigned, unsigned>>;

} // namespace

TEST(Coff2CodProcessor, UnknownIdentifierIsAnError)
{
    CoffBuilder b("", "prog.cof", 0x0001);
    b.section(".code", SCN_CODE, 0, bytes({0, 0}));
    const Converted c = convert(b.coff());
    EXPECT_FALSE(c.ok);
    // The whole text is compared, so a second message or a missing newline would fail too. The
    // identifier is printed with four hexadecimal digits.
    EXPECT_EQ(c.messages, "Error - Coff file 'prog.cof' names an unknown processor (identifier 0x0001).\n");
}

TEST(Coff2CodProcessor, FirstDirectoryNamesFileToolAndDevice)
{
    CoffBuilder b("RB4010", "some/dir/prog.cof");
    b.section(".code", SCN_CODE, 0, bytes({0, 0}));
    const Converted c = convert(b.coff());
    ASSERT_TRUE(c.ok) << c.messages;
    const Directory &d = c.cod->cDirectory.at(0);
    // The directories of the Coff name are dropped and the extension replaced: "some/dir/prog.cof"
    // is stored as "prog.cod".
    EXPECT_EQ(d.source(), "prog.cod");
    EXPECT_EQ(d.version(), "TQ2COD 2.60");
    // The length counts the characters of the version text alone: "TQ2COD 2.60" has 11, with no
    // terminator included.
    EXPECT_EQ(d.VersionLen, 11);
    EXPECT_EQ(d.processor(), "RB4010");
    EXPECT_FALSE(d.notice().empty());
    EXPECT_EQ(d.CompilerLen, 0);
    EXPECT_EQ(d.DateLen, 0);  // set when the blocks are numbered
}

TEST(Coff2CodProcessor, LongBaseNamesAreCutOnlyInTheSourceField)
{
    struct Case {
        std::string coffName;
        std::string fileName;    // the COD file written
        std::string storedName;  // the name it stores
    };
    const std::string b59(59, 'b');
    const std::string c70(70, 'c');
    // A base of 59 characters plus ".cod" makes 63 and is stored whole. A base of 70 would make
    // 74, so the base is cut to 59 and the extension kept, while the file on disk retains all 70.
    // A name without an extension gets one, and a backslash is an ordinary character, not a
    // directory separator.
    const Case cases[] = {
        {"x/" + b59 + ".cof", b59 + ".cod", b59 + ".cod"},
        {c70 + ".cof", c70 + ".cod", std::string(59, 'c') + ".cod"},
        {"plain", "plain.cod", "plain.cod"},
        {"dir/back\\slash.cof", "back\\slash.cod", "back\\slash.cod"},
    };
    // The cut is reported as a warning, which this test expects with the verbose level raised. The
    // level is shared by the whole program, so it is put back after the loop.
    setVerbose(1);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.coffName);
        EXPECT_EQ(codFileName(c.coffName), c.fileName);
        EXPECT_EQ(Coff2Cod::codStoredName(c.coffName), c.storedName);
        CoffBuilder b("RB4010", c.coffName);
        b.section(".code", SCN_CODE, 0, bytes({0, 0}));
        const Converted r = convert(b.coff());
        ASSERT_TRUE(r.ok);
        // The converter keeps the uncut file name for writing; only the directory entry holds the
        // shortened one.
        EXPECT_EQ(r.cod->cFileName, c.fileName);
        EXPECT_EQ(r.cod->cDirectory[0].source(), c.storedName);
        EXPECT_EQ(r.cod->cDirectory[0].SourceLen, c.storedName.size());
        const std::string warning =
            "Warning - Cod file '" + c.fileName + "' names itself '" + c.storedName + "', its base name cut";
        // Compares two truth values: the warning must appear when the stored name differs from the
        // file name, and must be absent when they agree.
        EXPECT_EQ(r.messages.find(warning) != std::string::npos, c.fileName != c.storedName) << r.messages;
    }
    setVerbose(0);
    // Unlike the Cod file name, the list file name keeps the directories of the Coff name.
    EXPECT_EQ(listFileName("some/dir/prog.cof"), "some/dir/prog.lst");
    EXPECT_EQ(listFileName("prog"), "prog.lst");
}

TEST(Coff2CodMemory, SectionsBecomeRangesAndCodeBlocks)
{
    // The address is in the device's own units, the size in bytes.
    struct Section {
        std::string name;
        int kind;
        std::uint32_t paddr;
        std::size_t size;
    };
    struct Case {
        const char *what;
        const char *device;
        std::vector<Section> sections;
        Ranges page0;
    };
    // Ranges are byte addresses with an inclusive end. On the RB4010 one address covers two bytes,
    // so 6 bytes at 4 run from 8 to 13, and 5 bytes at 16 would end at 36 but are rounded up to 37
    // to complete the location. On the 1D0332 the same 5 bytes stay 16 to 20. Neighbours such as
    // 0x10-0x11 and 0x12-0x13 remain two entries.
    const std::vector<Case> cases = {
        {"Bexa code at 4, 6 bytes", "RB4010", {{".code", SCN_CODE, 4, 6}}, {{8, 13}}},
        {"Bexa romdata of 5 bytes ends with a whole location", "RB4010", {{".rom", SCN_ROMDATA, 16, 5}}, {{32, 37}}},
        {"Dalvo addresses are bytes", "1D0332", {{".rom", SCN_ROMDATA, 16, 5}}, {{16, 20}}},
        {"ranges in address order, not merged", "1D0332",
         {{"a_late", SCN_CODE, 0x100, 4}, {"b_early", SCN_CODE, 0x10, 2}, {"c_next", SCN_ROMDATA, 0x12, 2}},
         {{0x10, 0x11}, {0x12, 0x13}, {0x100, 0x103}}},
        {"data and empty sections take no part", "1D0332",
         {{".code", SCN_CODE, 0x20, 2}, {".idata", SCN_IDATA, 0, 4}, {".udata", SCN_UDATA, 0, 4},
          {".empty", SCN_CODE, 0x40, 0}},
         {{0x20, 0x21}}},
    };
    for (const Case &c : cases) {
        CoffBuilder b(c.device);
        // The bytes count up from 1, not 0, so that a section's first byte can be told from the
        // zero fill of a block.
        for (const Section &s : c.sections)
            b.section(s.name, s.kind, s.paddr, counting(s.size, 1));
        const Converted r = convert(b.coff());
        ASSERT_TRUE(r.ok) << c.what << r.messages;
        // Each case ends far below 64 KB, so one directory is enough and index 0 can be used for
        // the map and the blocks below.
        ASSERT_EQ(r.cod->cDirectory.size(), 1u) << c.what;
        EXPECT_EQ(ranges(r.cod->cMemoryMapList[0]), c.page0) << c.what;
        // Every section's bytes lie at their byte addresses.
        const int bpa = std::string(c.device) == "RB4010" ? 2 : 1;
        for (const Section &s : c.sections) {
            if (s.kind != SCN_CODE && s.kind != SCN_ROMDATA)
                continue;
            for (std::size_t j = 0; j < s.size; ++j) {
                // Blocks are keyed by byte address divided by 512, the remainder being the offset
                // within the block. Dalvo address 0x100 is byte 256: key 0, offset 256.
                const std::size_t address = bpa * s.paddr + j;
                const auto &map = r.cod->cRawDataMap[0];
                // The key is checked first because at() throws for a missing one, which would hide
                // which case failed.
                ASSERT_TRUE(map.count(static_cast<int>(address / 512))) << c.what;
                EXPECT_EQ(map.at(static_cast<int>(address / 512)).bytes[address % 512], (1 + j) & 0xFF)
                    << c.what << " " << s.name << " byte " << j;
            }
        }
    }
}

// Word addresses 0 and 3 are bytes 0 and 6, both in slot 0. The second section must be added to
// the block already there, not start a fresh one that loses the first section's bytes.
TEST(Coff2CodMemory, SectionsSharingASlotShareTheBlock)
{
    CoffBuilder b("RB4010");
    b.section("first", SCN_CODE, 0, bytes({0x11, 0x22}));
    b.section("second", SCN_CODE, 3, bytes({0x33, 0x44}));
    const Converted r = convert(b.coff());
    ASSERT_TRUE(r.ok);
    ASSERT_EQ(r.cod->cRawDataMap[0].size(), 1u);
    const Block &block = r.cod->cRawDataMap[0].at(0);
    EXPECT_EQ(block.bytes[0], 0x11);
    EXPECT_EQ(block.bytes[1], 0x22);
    // Bytes between the sections are filled with zero, yet the memory map does not claim them: it
    // lists 0-1 and 6-7 only.
    EXPECT_EQ(block.bytes[2], 0);
    EXPECT_EQ(block.bytes[6], 0x33);
    EXPECT_EQ(block.bytes[7], 0x44);
    EXPECT_EQ(ranges(r.cod->cMemoryMapList[0]), (Ranges{{0, 1}, {6, 7}}));
}

TEST(Coff2CodMemory, OneDirectoryPerPage)
{
    // A Dalvo section 256 bytes below the 128 KB boundary running 16 bytes
    // past it (on a device that runs from external memory of any size):
    // three directories, page 0 without code.
    CoffBuilder b("1DX10");
    // The section starts at 0x1FF00, which is offset 0xFF00 of the second 64 KB page. Its first
    // 256 bytes fill that page to 0xFFFF and the remaining 16 go to offsets 0 to 15 of the third.
    b.section(".code", SCN_CODE, 0x20000 - 256, counting(272, 0));
    const Converted r = convert(b.coff());
    ASSERT_TRUE(r.ok) << r.messages;
    Coff2Cod &cod = *r.cod;
    ASSERT_EQ(cod.cDirectory.size(), 3u);
    for (std::size_t p = 0; p < 3; ++p)
        EXPECT_EQ(cod.cDirectory[p].HighAddr, p);
    // Page 0 still gets a directory, map list and block map, all indexed by page number, though
    // nothing lies there.
    EXPECT_TRUE(cod.cMemoryMapList[0].empty());
    EXPECT_TRUE(cod.cRawDataMap[0].empty());
    EXPECT_EQ(ranges(cod.cMemoryMapList[1]), (Ranges{{0xFF00, 0xFFFF}}));
    EXPECT_EQ(ranges(cod.cMemoryMapList[2]), (Ranges{{0, 15}}));
    // The bytes run on without a gap across the boundary.
    EXPECT_EQ(cod.cRawDataMap[1].at(127).bytes[256], 0);
    // Offset 0xFF00 divided by 512 gives slot 127 with 256 left over, so the section occupies the
    // upper half of that block and its byte 255 is the block's last.
    EXPECT_EQ(cod.cRawDataMap[1].at(127).bytes[511], 255);
    // The counting pattern wraps after 255, so byte 256 of the section is 0 again and byte 271 is
    // 15.
    EXPECT_EQ(cod.cRawDataMap[2].at(0).bytes[0], 0);  // byte 256 of the section
    EXPECT_EQ(cod.cRawDataMap[2].at(0).bytes[15], 15);
    EXPECT_EQ(cod.cRawDataMap[2].size(), 1u);

    // Block numbers exist only after preWrite(). The directories take 0 to 2, the two code blocks
    // 3 and 4, and the memory maps 5 and 6. Zero stands for none: the last directory has no
    // successor and page 0 has no memory map.
    ASSERT_EQ(cod.preWrite(), 1);
    EXPECT_EQ(cod.cDirectory[0].NextDir, 1);
    EXPECT_EQ(cod.cDirectory[1].NextDir, 2);
    EXPECT_EQ(cod.cDirectory[2].NextDir, 0);
    // Index is addressed by the same slot number as the block map of the page, here 127.
    EXPECT_EQ(cod.cDirectory[1].Index[127], 3);
    EXPECT_EQ(cod.cDirectory[2].Index[0], 4);
    EXPECT_EQ(cod.cDirectory[0].MemMapOfs, 0);
    EXPECT_EQ(cod.cDirectory[1].MemMapOfs, 5);
    EXPECT_EQ(cod.cDirectory[2].MemMapOfs, 6);
}

// Only code and romdata sections with at least one byte count. An empty code section is treated
// like having none, and gives the same message as a file with data only.
TEST(Coff2CodMemory, NoCodeIsAnError)
{
    struct Case {
        const char *what;
        int kind;
        std::size_t size;
    };
    const Case cases[] = {
        {"data only", SCN_IDATA, 4},
        {"an empty code section", SCN_CODE, 0},
        {"udata only", SCN_UDATA, 4},
    };
    for (const Case &c : cases) {
        CoffBuilder b("RB4010", "data.cof");
        b.section(".sect", c.kind, 0, counting(c.size));
        const Converted r = convert(b.coff());
        EXPECT_FALSE(r.ok) << c.what;
        EXPECT_EQ(r.messages, "Error - Coff file 'data.cof' must contain at least one 'code' or 'romdata' section.\n")
            << c.what;
    }
}

TEST(Coff2CodMemory, SectionsAreHeldToTheProgramMemoryOfTheDevice)
{
    // As the linker holds them: the device's own locations, nothing up to the
    // program counter's reach, then the configuration, identification and
    // EEPROM locations as far as an executable of the core goes; a device
    // without program memory of its own runs from external memory.
    struct Case {
        const char *device;
        std::uint32_t address;
        std::size_t size;
        const char *message;  // empty: converted
    };
    // Two messages are told apart: an address in the gap after the device's own memory "does not
    // fit", while one beyond the core's end "lies past the last". On the 1A184, 2 bytes at 0x1FF
    // fill the last location and 4 reach 0x200, in the gap; 0x800 is accepted again. The end must
    // be computed wider than 32 bits: 4 bytes at 0xffffffff end at 0x100000000, not at 0.
    const Case cases[] = {
        {"1A184", 0x1FF, 2, ""},
        {"1A184", 0x1FF, 4, "at 0x000001ff to 0x00000200 does not fit the program memory of processor 1A184, "
                            "whose last address is 0x000001ff."},
        {"1A184", 0x800, 2, ""},
        {"1A184", 0xFFF, 4, "at 0x00000fff to 0x00001000 lies past the last program-memory address 0x00000fff of "
                            "the core of processor 1A184."},
        {"RB4010", 0x2000, 4, ""},
        {"RB4010", 0x3FFF, 4, "at 0x00003fff to 0x00004000 lies past the last program-memory address 0x00003fff of "
                              "the core of processor RB4010."},
        {"RB4010", 0xfffffff0, 4, "at 0xfffffff0 to 0xfffffff1 lies past the last program-memory address "
                                  "0x00003fff of the core of processor RB4010."},
        {"RB4010", 0xffffffff, 4, "at 0xffffffff to 0x100000000 lies past the last program-memory address "
                                  "0x00003fff of the core of processor RB4010."},
        {"1C326", 0xFFF, 2, ""},
        {"1C326", 0xFFFF, 2, "at 0x0000ffff to 0x0000ffff does not fit the program memory of processor 1C326, "
                             "whose last address is 0x00000fff."},
        {"1D0332", 0x7FFE, 2, ""},
        {"1D0332", 0x7FFE, 4, "at 0x00007ffe to 0x00008001 does not fit the program memory of processor 1D0332, "
                              "whose last address is 0x00007fff."},
        {"1D0332", 0x9000, 2, "at 0x00009000 to 0x00009001 does not fit the program memory of processor 1D0332, "
                              "whose last address is 0x00007fff."},
        {"1D0332", 0x300000, 2, ""},
        {"1D0332", 0xFFFFFE, 2, ""},
        {"1D0332", 0xFFFFFE, 4, "at 0x00fffffe to 0x01000001 lies past the last program-memory address 0x00ffffff "
                                "of the core of processor 1D0332."},
        {"1DX10", 0x1FFFF0, 16, ""},
        {"1DX10", 0xFFFFFF, 2, "at 0x00ffffff to 0x01000000 lies past the last program-memory address 0x00ffffff "
                               "of the core of processor 1DX10."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.device) + " " + std::to_string(c.address));
        CoffBuilder b(c.device);
        b.section(".s", SCN_CODE, c.address, counting(c.size));
        const Converted r = convert(b.coff());
        // An empty message marks a case that must convert; it has no text to compare.
        if (*c.message == '\0') {
            EXPECT_TRUE(r.ok) << r.messages;
            continue;
        }
        EXPECT_FALSE(r.ok);
        // The table holds only the part after the section name, as the beginning is the same for
        // each refused case.
        EXPECT_EQ(r.messages, std::string("Error - Coff file 'prog.cof', section '.s' ") + c.message + "\n");
    }
}

// The line map is keyed first by file, then by line number, and holds a list because one source
// line can produce code at several addresses and in several sections.
TEST(Coff2CodLines, EntriesOfCodeSectionsByFileAndLine)
{
    CoffBuilder b("RB4010");
    b.section("b_code", SCN_CODE, 0x10, counting(8));
    // The higher address 0x12 is entered before 0x10 on purpose: the result has to keep this
    // order, which sorting by address would reverse.
    b.line("b_code", 0, 5, 0x12).line("b_code", 0, 5, 0x10).line("b_code", 2, 1, 0x11);
    // Added after b_code but expected before it, which shows that the section name decides and not
    // the order of the sections in the file.
    b.section("a_code", SCN_CODE, 0x20, counting(4));
    b.line("a_code", 0, 5, 0x21);
    b.section("rom", SCN_ROMDATA, 0x30, counting(4));
    b.line("rom", 0, 6, 0x30);
    const Converted r = convert(b.coff());
    ASSERT_TRUE(r.ok) << r.messages;
    const auto &lines = r.cod->cLine;
    ASSERT_EQ(lines.size(), 2u);
    // First by section name, then in each section's order; romdata left out.
    const std::vector<LstLine> &five = lines.at(0).at(5);
    ASSERT_EQ(five.size(), 3u);
    EXPECT_EQ(five[0].cScnName, "a_code");
    EXPECT_EQ(five[0].cLineNo.l_paddr, 0x21u);
    EXPECT_EQ(five[1].cLineNo.l_paddr, 0x12u);
    EXPECT_EQ(five[2].cLineNo.l_paddr, 0x10u);
    EXPECT_EQ(lines.at(0).count(6), 0u);
    EXPECT_EQ(lines.at(2).at(1).size(), 1u);
    // Equality covers the section name and the entry. The two b_code entries share file, section
    // and line and differ only in address, which is enough to make them unequal.
    EXPECT_TRUE(five[1] == LstLine("b_code", five[1].cLineNo));
    EXPECT_FALSE(five[1] == five[2]);
}

TEST(Coff2CodLines, EntriesOutsideTheirSectionAreRefused)
{
    struct Case {
        const char *what;
        const char *device;
        std::uint32_t paddr;
        std::size_t size;
        std::uint32_t line;
        bool ok;
    };
    // An entry must have a whole two-byte word inside its section. Four Bexa bytes at 0x10 hold
    // words 0x10 and 0x11; a fifth byte gives 0x12 only half a word. Four Dalvo bytes end at 0x13,
    // so 0x12 fits but 0x13 would need 0x14. For 0x80000010 the distance is 0x80000000 words, and
    // doubling that in 32 bits would wrap to 0 and look like the section's start.
    const Case cases[] = {
        {"below the section", "RB4010", 0x10, 4, 0x0F, false},
        {"the last word of a Bexa section", "RB4010", 0x10, 4, 0x11, true},
        {"past the last word", "RB4010", 0x10, 4, 0x12, false},
        {"half a word at the end", "RB4010", 0x10, 5, 0x12, false},
        {"far past the end", "RB4010", 0x10, 4, 0x80000010, false},
        {"the last word of a Dalvo section", "1D0332", 0x10, 4, 0x12, true},
        {"the last byte of a Dalvo section", "1D0332", 0x10, 4, 0x13, false},
    };
    for (const Case &c : cases) {
        CoffBuilder b(c.device);
        b.section(".code", SCN_CODE, c.paddr, counting(c.size));
        b.line(".code", 0, 1, c.line);
        const Converted r = convert(b.coff());
        EXPECT_EQ(r.ok, c.ok) << c.what;
        if (!c.ok) {
            char address[16];
            std::snprintf(address, sizeof address, "0x%08x", c.line);
            EXPECT_EQ(r.messages, std::string("Error - Coff file 'prog.cof' has a line number entry for address ") +
                                      address + " outside section '.code'.\n")
                << c.what;
        }
    }
}

// Source names are numbered in the order of their file entries, without merging equal names: the
// second "main.c" gets number 2, not 0. cFileNumber translates the value returned by file() into
// this number; the symbol in between keeps the two from simply running in step.
TEST(Coff2CodSources, FileEntriesBecomeNumberedSourceNames)
{
    CoffBuilder b("RB4010");
    b.section(".code", SCN_CODE, 0, bytes({0, 0}));
    const int main = b.file("main.c");
    b.symbol("x", 0, 1, C_EXT);
    // A name of 62 characters fills the field exactly and is stored whole.
    const int inc = b.file(std::string(62, 'h'), 3);
    b.eof();
    const int again = b.file("main.c");
    const Converted r = convert(b.coff());
    ASSERT_TRUE(r.ok) << r.messages;
    ASSERT_EQ(r.cod->cSourceName.size(), 3u);
    EXPECT_EQ(r.cod->cSourceName[0].name(), "main.c");
    EXPECT_EQ(r.cod->cSourceName[1].FileNameLen, 62);
    EXPECT_EQ(r.cod->cSourceName[2].name(), "main.c");
    EXPECT_EQ(r.cod->cFileNumber, (std::map<int, int>{{main, 0}, {inc, 1}, {again, 2}}));
}

TEST(Coff2CodSources, LongPathsAreShortenedToWhatADebuggerFinds)
{
    // The project of a user whose folders are deep: 64 characters.
    const std::string project = "/home/someone/projects/greenhouse-controller/firmware";
    const std::string mainPath = project + "/src/main.c";
    ASSERT_EQ(mainPath.size(), 64u);
    // The path is kept whole if it fits. Otherwise a path inside the folder is made relative to
    // it; if that is still too long, or the path lies elsewhere, leading directories are dropped
    // one at a time until the rest fits. A file name that is too long by itself keeps its last
    // characters.
    struct Case {
        const char *what;
        std::string path;
        std::string folder;
        std::string kept;
    };
    const std::string longFile(70, 'n');
    // Dropping "/" from the 64 characters leaves 63, still one too many, so "home/" goes as well
    // and 58 remain. The folder has to match up to a slash: ".../firmwa" does not contain
    // ".../firmware". A path that fits is not made relative, even inside the folder. Of a
    // 70-character file name the first 8 are lost, of 72 the first 10.
    const Case cases[] = {
        {"fits", "/usr/src/main.c", "/usr/src", "/usr/src/main.c"},
        {"exactly the field", std::string(61, 'x') + "/", "/", std::string(61, 'x') + "/"},
        {"inside the folder", mainPath, project, "src/main.c"},
        {"inside the folder, written with its slash", mainPath, project + "/", "src/main.c"},
        {"the folder's name only begins alike", mainPath, project.substr(0, project.size() - 2),
         "someone/projects/greenhouse-controller/firmware/src/main.c"},
        {"outside the folder", mainPath, "/elsewhere", "someone/projects/greenhouse-controller/firmware/src/main.c"},
        {"no folder known", mainPath, "", "someone/projects/greenhouse-controller/firmware/src/main.c"},
        {"inside the folder, still too long", "/p/" + std::string(40, 'a') + "/" + std::string(30, 'b') + "/c.c", "/p",
         std::string(30, 'b') + "/c.c"},
        {"a file name longer than the field", "/d/" + longFile, "/d/x", longFile.substr(8)},
        {"no folder at all", longFile + ".c", "", (longFile + ".c").substr(10)},
    };
    for (const Case &c : cases) {
        const std::string kept = codSourceName(c.path, c.folder, 62);
        EXPECT_EQ(kept, c.kept) << c.what;
        EXPECT_LE(kept.size(), 62u) << c.what;
    }
}

TEST(Coff2CodSources, SourceNamesPastTheFieldAreWarnings)
{
    // A name too long for the field does not stop the conversion: the COD
    // file keeps a shortened name, and the warning says which.
    const std::string tooLong = "/" + std::string(40, 'p') + "/" + std::string(25, 'q') + "/main.c";
    const std::string kept = std::string(25, 'q') + "/main.c";
    CoffBuilder b("RB4010");
    b.section(".code", SCN_CODE, 0, bytes({0, 0}));
    b.file("ok.c");
    b.file(tooLong);
    setVerbose(1);
    const Converted r = convert(b.coff());
    setVerbose(0);
    ASSERT_TRUE(r.ok) << r.messages;
    // Comparing the whole output also shows that "ok.c", which fits, draws no warning.
    EXPECT_EQ(r.messages, "Warning - Source file '" + tooLong +
                              "' name exceeds file format maximum of 62 characters; the Cod file names it '" + kept +
                              "'.\n");
    ASSERT_EQ(r.cod->cSourceName.size(), 2u);
    EXPECT_EQ(r.cod->cSourceName[0].name(), "ok.c");
    EXPECT_EQ(r.cod->cSourceName[1].name(), kept);
}

TEST(Coff2CodSources, BadFileEntriesAreErrors)
{
    {
        CoffBuilder b("RB4010");
        b.section(".code", SCN_CODE, 0, bytes({0, 0}));
        // Takes index 0, so the entry at fault has index 1 and the message must report its real
        // position in the symbol table.
        b.symbol("x", 0, 1, C_EXT);
        b.symbol(".file", 0, N_DEBUG, C_FILE);  // no aux entry
        const Converted r = convert(b.coff());
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.messages, "Error - Coff file 'prog.cof' has a '.file' symbol without its aux entry (index 1).\n");
    }
}

// Each symbol that is kept goes into both tables at the same index. The short form holds 12
// characters of the name and the low 16 bits of the value, the long form up to 255 characters and
// all 32 bits.
TEST(Coff2CodSymbols, ShortAndLongSymbols)
{
    CoffBuilder b("1D0332");
    b.section(".code", SCN_CODE, 0, bytes({0, 0}));      // 1
    b.section(".rom", SCN_ROMDATA, 2, bytes({0, 0}));    // 2
    b.section(".idata", SCN_IDATA, 0, bytes({0, 0}));    // 3
    b.section(".udata", SCN_UDATA, 0, bytes({0, 0}));    // 4
    b.symbol("a_twenty_char_symbol", 0x12345, 1, C_EXT);
    b.symbol("rom_label", 2, 2, C_LABEL);
    b.symbol("idata_var", 0x80, 3, C_STAT);
    b.symbol("udata_var", 0x90, 4, C_STAT);
    // Only four sections exist, so number 9 matches none. The symbol is kept and typed like a data
    // symbol.
    b.symbol("no_section", 7, 9, C_EXT);
    // From here to the file entry nothing may reach the tables: undefined, absolute and debug
    // symbols are dropped by section number, the block and function marks by storage class
    // although they lie in the code section.
    b.symbol("undefined", 0, N_UNDEF, C_EXT);
    b.symbol("absolute", 1, N_ABS, C_EXT);
    b.symbol("debug", 1, N_DEBUG, C_EXT);
    b.symbol("a_block", 0, 1, C_BLOCK);
    b.symbol("a_file_scope_fcn", 0, 1, C_FCN);
    b.file("main.c");
    b.symbol(std::string(300, 'L'), 0xcafebabe, 1, C_EXT);
    const Converted r = convert(b.coff());
    ASSERT_TRUE(r.ok) << r.messages;

    struct Expected {
        std::string shortName;
        std::string longName;
        unsigned type;
        unsigned shortValue;
        std::uint32_t value;
    };
    // Type 46 goes with code and romdata sections, 47 with the others. The value 0x12345 becomes
    // 0x2345 in the short table and 0xcafebabe becomes 0xBABE, while the long table keeps both
    // complete.
    const std::vector<Expected> expected = {
        {"a_twenty_cha", "a_twenty_char_symbol", 46, 0x2345, 0x12345},
        {"rom_label", "rom_label", 46, 2, 2},
        {"idata_var", "idata_var", 47, 0x80, 0x80},
        {"udata_var", "udata_var", 47, 0x90, 0x90},
        {"no_section", "no_section", 47, 7, 7},
        {std::string(12, 'L'), std::string(255, 'L'), 46, 0xBABE, 0xcafebabe},
    };
    ASSERT_EQ(r.cod->cSymbol.size(), expected.size());
    ASSERT_EQ(r.cod->cLongSymbol.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const Symbol &s = r.cod->cSymbol[i];
        const LongSymbol &l = r.cod->cLongSymbol[i];
        EXPECT_EQ(s.name(), expected[i].shortName);
        EXPECT_EQ(s.SymbolType, expected[i].type) << expected[i].longName;
        EXPECT_EQ(s.SymbolValue, expected[i].shortValue) << expected[i].longName;
        EXPECT_EQ(l.Name, expected[i].longName);
        EXPECT_EQ(l.NameLen, expected[i].longName.size());
        EXPECT_EQ(l.Type, expected[i].type);
        EXPECT_EQ(l.Value, expected[i].value);
    }
}

// Files are written, listed and removed here by bare name, so these tests depend on starting in an
// empty directory of their own.
class Coff2CodFileTest : public ScratchDirTest {};

TEST_F(Coff2CodFileTest, WithoutListingThereIsNoLineInformation)
{
    writeFile("main.c", "one\ntwo\n");
    CoffBuilder b("RB4010");
    b.section(".code", SCN_CODE, 0, bytes({0, 0}));
    // The line entry and an existing source file give the converter all it needs for line
    // information, so its absence below is due to the missing listing alone.
    b.line(".code", 0, 1, 0);
    b.file("main.c");
    Coff2Cod cod;
    ASSERT_NE(cod.convert(b.coff(), 60, true), nullptr);
    // preWrite() has to come before writeOutputs(), as it sets the block numbers that the written
    // directory refers to.
    ASSERT_EQ(cod.preWrite(), 1);
    ASSERT_EQ(cod.writeOutputs(), 1);
    EXPECT_EQ(listDirectory(), (std::vector<std::string>{"main.c", "prog.cod"}));
    for (const auto &list : cod.cLineInfoTable)
        EXPECT_TRUE(list.empty());
    EXPECT_EQ(cod.cDirectory[0].LineTab, 0);
}

// The names themselves all differ, so comparing text would find nothing. The links make two names
// lead to one file, and the check has to notice that before anything is written.
TEST_F(Coff2CodFileTest, AnOutputThatWouldReplaceAnInputOrTheOtherIsRefused)
{
    struct Case {
        const char *link;    // a symbolic link made first ...
        const char *target;  // ... leading here
        const char *message;
    } cases[] = {
        {"prog.cod", "prog.cof", "Cod file 'prog.cod' would replace Coff file 'prog.cof', which it is made from."},
        {"prog.lst", "main.c",
         "List file 'prog.lst' would replace source file 'main.c' of Coff file 'prog.cof', which it is made from."},
        {"prog.lst", "prog.cod", "Cod file 'prog.cod' and list file 'prog.lst' name the same file."},
    };
    for (const Case &c : cases) {
        // Each file contains its own name, which makes an overwritten one easy to detect. The name
        // used for the link is left out, since symlink() fails if it already exists.
        for (const char *name : {"main.c", "prog.cof", "prog.cod"}) {
            if (std::string(name) != c.link)
                writeFile(name, name);
        }
        ASSERT_EQ(symlink(c.target, c.link), 0);
        CoffBuilder b("RB4010");
        b.section(".code", SCN_CODE, 0, bytes({0, 0}));
        b.file("main.c");
        Coff2Cod cod;
        Capture err(std::cerr);
        // The list file is requested here, so that its name is checked along with that of the Cod
        // file.
        EXPECT_EQ(cod.convert(b.coff(), 0, false), nullptr);
        EXPECT_EQ(err.text(), std::string("Error - ") + c.message + "\n");
        for (const char *name : {"main.c", "prog.cof"})
            EXPECT_EQ(readFile(name), name) << c.message;
        // Clears the directory for the next case, which creates its files and link afresh.
        // unlink() removes a link itself, not the file it leads to.
        for (const std::string &name : listDirectory())
            unlink(name.c_str());
    }
}

TEST_F(Coff2CodFileTest, TheFilesCheckedAreTheFilesReplaced)
{
    // The names come to lead to an input between the check and the end of
    // the conversion: the inputs stay, the files the names named are
    // written.
    writeFile("main.c", "one\n");
    writeFile("prog.cof", "the executable");
    CoffBuilder b("RB4010");
    b.section(".code", SCN_CODE, 0, bytes({0, 0}));
    b.line(".code", 0, 1, 0);
    b.file("main.c");
    const Coff &coff = b.coff();
    Coff2Cod cod;
    // The steps are called singly because the links must appear after this check and before the
    // outputs are written. At this moment neither output name exists, so the check passes.
    ASSERT_EQ(cod.checkOutputNames(coff, false), 1);
    ASSERT_EQ(symlink("prog.cof", "prog.cod"), 0);
    ASSERT_EQ(symlink("main.c", "prog.lst"), 0);
    ASSERT_EQ(cod.selectProcessor(coff), 1);
    ASSERT_EQ(cod.buildLineMap(coff), 1);
    cod.createDirectory(coff);
    ASSERT_EQ(cod.createRawDataAndMemoryMap(coff), 1);
    ASSERT_EQ(cod.createSourceFileInfo(coff), 1);
    cod.createSymbolTables(coff);
    ASSERT_EQ(cod.createListFile(coff), 1);
    ASSERT_EQ(cod.preWrite(), 1);
    ASSERT_EQ(cod.writeOutputs(), 1);
    // Writing through the links would have replaced the contents of both inputs.
    EXPECT_EQ(readFile("main.c"), "one\n");
    EXPECT_EQ(readFile("prog.cof"), "the executable");
    // The list file must begin with the version text. Were prog.lst still a link to main.c,
    // reading it would give "one" instead.
    EXPECT_EQ(readFile("prog.lst").rfind("TQ2COD 2.60", 0), 0u);
    // The Cod file consists of whole blocks. The 14 bytes of prog.cof would leave a remainder, so
    // this also fails if prog.cod still leads there.
    EXPECT_EQ(readFile("prog.cod").size() % COD_BLOCK_SIZE, 0u);
}
