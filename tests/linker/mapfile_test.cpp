// The map file: sections, program-memory use and the symbols by name and by
// address, in their exact formats.
#include <fstream>
#include <sstream>

#include <sys/stat.h>

#include <gtest/gtest.h>

#include "linktestutil.h"
#include "mapfile.h"

namespace {

// Compares map text with a stored fixture and with literal lines. sampleExecutable() builds one
// executable in memory; mapText() renders it through MapFile::writeText(), and the last test sends
// it through MapFile::write() and an OutputFile. Both ways must give the same fixture text for a
// total of 8192. TQ_SOURCE_DIR has to be an absolute path, because that last test reads the
// fixture while a ScratchDir is the current directory.
std::string fixture(const std::string &name)
{
    std::ifstream in(std::string(TQ_SOURCE_DIR) + "/tests/linker/fixtures/" + name, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string mapText(const Coff &output, std::uint64_t total)
{
    std::ostringstream out;
    MapFile::writeText(out, output, total);
    return out.str();
}

// An executable of a 14-bit device (two bytes per program location).
Coff sampleExecutable()
{
    // The program sections use 29 locations at two bytes each: .code 16, .more 8, far 3 (5 bytes
    // rounded up), .empty 0 and tbl_i 2. vars and tbl are data and do not count. Symbols name
    // their section by its place in this chain, so inserting a section shifts the numbers 1 to 7
    // used below.
    ObjectBuilder b("out.cof", kBexaDevice);
    b.section(".code", SCN_CODE, 0x20u)
        .section(".more", SCN_CODE, 0x10u, 0, 0x10)
        .section("far", SCN_CODE, 5u, 0, 0x100)
        .section(".empty", SCN_CODE, 0u, 0, 0x200)
        .section("vars", SCN_UDATA, 8u, 0, 0x20)
        .section("tbl", SCN_IDATA, 2u, STYP_ABS | STYP_SHARED, 0x0A)
        .section("tbl_i", SCN_ROMDATA, 4u, 0, 0x120)
        .file("main.c")
        .symbol("main", 0x000, 1, C_EXT, 0x20)
        .symbol("helper", 0x010, 2, C_STAT, 0x20)
        .symbol("lbl", 0x101, 3, C_LABEL)
        .symbol("counter", 0x20, 5, C_EXT)
        .symbol("undef", 0, N_UNDEF, C_EXT)
        .symbol("absval", 7, N_ABS, C_EXT)
        .symbol(".eof", 0, N_DEBUG, 107)
        .symbol("late", 0x0A, 6, C_EXT)
        .symbol("table_image", 0x120, 7, C_EXT);
    std::unique_ptr<Coff> coff = b.take();
    return *coff;
}

TEST(MapFile, SectionsUsageAndSymbols)
{
    EXPECT_EQ(mapText(sampleExecutable(), 8192), fixture("map_sections_symbols.txt"));
}

TEST(MapFile, UsageFigure)
{
    struct Case {
        std::uint64_t total;
        const char *line;
    };
    // A total of 0 must give 100% and not a division by zero. 29 of 58 is exactly half, and 29 of
    // 8192 is about 0.35%, shown as 0%.
    for (const Case &c : std::vector<Case>{
             {0, "            29 out of 0 program addresses used, program memory utilization is 100%\n"},
             {29, "            29 out of 29 program addresses used, program memory utilization is 100%\n"},
             {58, "            29 out of 58 program addresses used, program memory utilization is 50%\n"},
             {8192, "            29 out of 8192 program addresses used, program memory utilization is 0%\n"}}) {
        const std::string text = mapText(sampleExecutable(), c.total);
        EXPECT_NE(text.find(c.line), std::string::npos) << c.total;
    }
}

TEST(MapFile, WithoutProgramSectionsNoRangeRow)
{
    ObjectBuilder b("out.cof", kDalvoDevice);
    b.section("vars", SCN_UDATA, 8u, 0, 0x20);
    const std::string text = mapText(*b.take(), 100);
    // The usage line follows the heading's rule directly, which shows that no range row came
    // between them.
    EXPECT_NE(text.find("                           ---------   ---------      \n"
                        "            0 out of 100 program addresses used, program memory utilization is 0%\n"),
              std::string::npos)
        << text;
}

TEST(MapFile, WordHelpers)
{
    EXPECT_EQ(MapFile::sectionTypeName(0), "unknown");
    EXPECT_EQ(MapFile::sectionTypeName(4), "romdata");
    EXPECT_EQ(MapFile::sectionTypeName(5), "");
    EXPECT_EQ(MapFile::locationName(1), "data");
    EXPECT_EQ(MapFile::storageName(1), "static");
    EXPECT_EQ(MapFile::kindName(0), "function");
    EXPECT_EQ(MapFile::kindName(2), "");
}

TEST(MapFile, UnwritableFileIsAnError)
{
    // Both relative names below resolve inside this new directory, where no/such does not exist.
    ScratchDir dir;
    CaptureErr err;
    OutputFile nowhere("no/such/dir.map", "map file");
    // The message ends with the system's text for a missing directory.
    EXPECT_EQ(MapFile::write(nowhere, sampleExecutable(), 10), 0);
    EXPECT_EQ(err.text(), "Error - Could not open map file 'no/such/dir.map' for writing. No such file or directory.\n");
    // Written aside: in place only by the caller's commit.
    OutputFile ok("ok.map", "map file");
    EXPECT_EQ(MapFile::write(ok, sampleExecutable(), 8192), 1);
    struct stat st;
    // stat() has to fail here: a successful write() alone must not create the final name.
    EXPECT_NE(stat("ok.map", &st), 0);
    ASSERT_TRUE(ok.commit());
    EXPECT_EQ(dir.readFile("ok.map"), fixture("map_sections_symbols.txt"));
}

} // namespace
