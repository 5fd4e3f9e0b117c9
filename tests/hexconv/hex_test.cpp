// The Intel HEX writer: record splitting, extended linear addresses, the
// 64 KB limit of the 16-bit formats, the two INHX8S files, and the output
// files, which are complete or absent.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "hex.h"
#include "hexrecord.h"

namespace {

// The vector may be gone when the result is used, as the one in counting is, so this relies on
// Data holding its own bytes.
Data bytes(const std::vector<unsigned char> &values)
{
    return Data(static_cast<std::uint32_t>(values.size()), values.data());
}

// count bytes counting up from first.
Data counting(std::uint32_t count, unsigned first = 0)
{
    std::vector<unsigned char> values(count);
    for (std::uint32_t k = 0; k < count; ++k)
        values[k] = static_cast<unsigned char>(first + k);
    return bytes(values);
}

// Ranges are stored in the order given, without sorting, so tests can hand the writer an unordered
// image. The base name img gives the file tests their img.hex, img.hxl and img.hxh.
Hex image(const std::vector<HexRange> &ranges)
{
    Hex hex;
    hex.cFileBaseName = "img";
    hex.cRanges = ranges;
    return hex;
}

// The text of a one-file format.
std::string records(Hex hex, int format, int expectResult = HEX_WRITE_DONE)
{
    std::ostringstream out;
    // One-file formats need no second stream. The writer works on this function's own copy of the
    // image, so a caller can pass the same const image for several formats.
    EXPECT_EQ(hex.writeRecords(format, out, nullptr), expectResult);
    return out.str();
}

// The two INHX8S texts.
std::pair<std::string, std::string> split(Hex hex, int expectResult = HEX_WRITE_DONE)
{
    std::ostringstream low;
    std::ostringstream high;
    // Even-addressed bytes go to the first stream and odd-addressed ones to the second; both texts
    // come back in that order.
    EXPECT_EQ(hex.writeRecords(HEX_INHX8S, low, &high), expectResult);
    return {low.str(), high.str()};
}

// One expected data record: count bytes of d, beginning at offset from and stepping by stride. A
// stride of 2 picks every other byte, as the split format does; count is the number of bytes in
// the record, not the distance covered. The tests with literal record text check the layout
// independently of this helper.
std::string data(std::uint16_t address, const Data &d, std::uint32_t from, std::uint32_t count,
                 std::size_t stride = 1)
{
    return hexDataRecord(address, d.ptr() + from, count, stride);
}

// The last byte of a record makes the sum of its bytes 0 modulo 256: 01 needs FF here, 02 + 04
// needs FA in ELA0, and one more in ELA1 needs F9.
const std::string END = ":00000001FF\n";
const std::string ELA0 = ":020000040000FA\n";
const std::string ELA1 = ":020000040001F9\n";

TEST(HexWriter, OneRangeInEveryByteFormat)
{
    // The bytes sum to 04 + 02 + 01 + 02 + 03 + 04 = 0x10, hence the checksum F0. The two formats
    // differ only in the address record in front.
    const Hex hex = image({HexRange(0x0200, bytes({0x01, 0x02, 0x03, 0x04}))});
    EXPECT_EQ(records(hex, HEX_INHX32), ELA0 + ":0402000001020304F0\n" + END);
    EXPECT_EQ(records(hex, HEX_INHX8M), ":0402000001020304F0\n" + END);
}

// A record ends at the next multiple of 16 even when it is short. 32 bytes at 0x0FF8 therefore
// give 8 up to 0x1000, a full 16, and the remaining 8, rather than two full records.
TEST(HexWriter, RecordsNeverCrossASixteenByteBoundary)
{
    struct Case {
        std::uint32_t start;
        std::uint32_t size;
        std::vector<std::pair<std::uint16_t, std::uint32_t>> pieces;  // address, count
    } cases[] = {
        {0x0FF8, 32, {{0x0FF8, 8}, {0x1000, 16}, {0x1010, 8}}},
        {0x1000, 16, {{0x1000, 16}}},
        {0x1000, 17, {{0x1000, 16}, {0x1010, 1}}},
        {0x100F, 2, {{0x100F, 1}, {0x1010, 1}}},
        {0x0003, 5, {{0x0003, 5}}},
    };
    for (const Case &c : cases) {
        const Data d = counting(c.size, 0x40);
        std::string expected;
        std::uint32_t offset = 0;
        // Pieces follow each other without gaps, so offset is the sum of the counts so far; the
        // counts of a case must add up to its size.
        for (const auto &piece : c.pieces) {
            expected += data(piece.first, d, offset, piece.second);
            offset += piece.second;
        }
        const Hex hex = image({HexRange(c.start, d)});
        EXPECT_EQ(records(hex, HEX_INHX8M), expected + END) << std::hex << c.start;
        EXPECT_EQ(records(hex, HEX_INHX32), ELA0 + expected + END) << std::hex << c.start;
    }
}

// A new address record appears only when the upper 16 address bits change. The run at 0xFFF8 is
// cut after 8 bytes, ELA1 follows, and the rest continues at 0x0000; the runs at 0x10100 and
// 0x12000 are in the same segment and need no further record.
TEST(HexWriter, LinearAddressRecordsMarkEachNewSegment)
{
    const Data crossing = counting(16);
    const Data high = counting(2, 0x80);
    const Data higher = counting(2, 0x90);
    const Data low = counting(2, 0xA0);
    // Made out of order: the writer sorts by address.
    const Hex hex = image({HexRange(0x00012000, higher), HexRange(0x0000FFF8, crossing),
                           HexRange(0x00010100, high), HexRange(0x00000010, low)});
    EXPECT_EQ(records(hex, HEX_INHX32),
              ELA0 + data(0x0010, low, 0, 2) + data(0xFFF8, crossing, 0, 8) + ELA1 +
                  data(0x0000, crossing, 8, 8) + data(0x0100, high, 0, 2) +
                  data(0x2000, higher, 0, 2) + END);

    // The first record of a file always gets one, whatever its segment.
    const Hex far = image({HexRange(0x00FE0000, low)});
    EXPECT_EQ(records(far, HEX_INHX32), ":0200000400FEFC\n" + data(0x0000, low, 0, 2) + END);
}

// Address records are written only on the way to data, so even INHX32 has none here. Both split
// files still get their end record.
TEST(HexWriter, AnEmptyImageHoldsTheEndRecordAlone)
{
    const Hex hex = image({});
    EXPECT_EQ(records(hex, HEX_INHX32), END);
    EXPECT_EQ(records(hex, HEX_INHX8M), END);
    EXPECT_EQ(split(hex), std::make_pair(END, END));
}

// What counts is the last byte or word. 16 bytes at 0xFFF0 end at 0xFFFF and fit. For INHX8S, 32
// bytes at 0x1FFE0 end in word 0xFFFF and fit, while the second word at 0x1FFFE + 2 is word
// 0x10000 and does not.
TEST(HexWriter, SixteenBitFormatsStopAt64K)
{
    struct Case {
        int format;
        std::uint32_t start;
        std::uint32_t size;
        int result;
    } cases[] = {
        {HEX_INHX8M, 0xFFF0, 16, HEX_WRITE_DONE},
        {HEX_INHX8M, 0xFFF8, 16, HEX_WRITE_ABOVE_64K},
        {HEX_INHX8M, 0x10000, 2, HEX_WRITE_ABOVE_64K},
        {HEX_INHX8M, 0x80000000u, 2, HEX_WRITE_ABOVE_64K},
        // INHX8S counts words, so it reaches twice as far.
        {HEX_INHX8S, 0x1FFE0, 32, HEX_WRITE_DONE},
        {HEX_INHX8S, 0x1FFFE, 4, HEX_WRITE_ABOVE_64K},
        {HEX_INHX8S, 0x20000, 2, HEX_WRITE_ABOVE_64K},
        {HEX_INHX32, 0xFFFFFFF0u, 16, HEX_WRITE_DONE},
    };
    for (const Case &c : cases) {
        Hex hex = image({HexRange(c.start, counting(c.size))});
        std::ostringstream low;
        std::ostringstream high;
        EXPECT_EQ(hex.writeRecords(c.format, low, &high), c.result)
            << c.format << " " << std::hex << c.start;
    }
    // The records below the limit were written before it stopped.
    const Hex hex = image({HexRange(0xFFF8, counting(16))});
    // Only the 8 bytes at 0xFFF8 to 0xFFFF are there, and no end record follows, so the text is
    // recognisably incomplete.
    EXPECT_EQ(records(hex, HEX_INHX8M, HEX_WRITE_ABOVE_64K), data(0xFFF8, counting(16), 0, 8));
}

TEST(HexWriter, SplitFormatSendsEvenBytesLowAndOddBytesHigh)
{
    const Data d = bytes({0x11, 0x22, 0x33, 0x44});
    // Addresses in the split files count words: byte 0x0400 is word 0x0200 in both. The low file
    // takes 11 and 33, the high file 22 and 44.
    EXPECT_EQ(split(image({HexRange(0x0400, d)})),
              std::make_pair(":020200001133B8\n" + END, ":02020000224496\n" + END));

    // Words split at 16-word boundaries: 8 words from word 8, then 12.
    const Data words = counting(40);
    // Byte 0x10 is word 8, so 8 words reach the boundary at word 0x10. They use up 16 bytes, which
    // is why the second pair of records starts at offsets 16 and 17.
    EXPECT_EQ(split(image({HexRange(0x0010, words)})),
              std::make_pair(data(0x0008, words, 0, 8, 2) + data(0x0010, words, 16, 12, 2) + END,
                             data(0x0008, words, 1, 8, 2) + data(0x0010, words, 17, 12, 2) + END));
}

TEST(HexWriter, SplitFormatPlacesBytesOfUnalignedRunsByTheirAddress)
{
    const Data d = bytes({0xAA, 0xBB, 0xCC});
    // At an odd address: 0x101 (AA) and 0x103 (CC) are high bytes of words
    // 0x80 and 0x81, 0x102 (BB) the low byte of word 0x81.
    EXPECT_EQ(split(image({HexRange(0x0101, d)})),
              std::make_pair(data(0x0081, d, 1, 1) + END, data(0x0080, d, 0, 2, 2) + END));
    // An odd length at an even address: the last word has no high byte.
    EXPECT_EQ(split(image({HexRange(0x0100, d)})),
              std::make_pair(data(0x0080, d, 0, 2, 2) + END, data(0x0080, d, 1, 1) + END));
    // One byte alone.
    const Data one = bytes({0x5A});
    // Address 7 is the high byte of word 3, so the low file has no data and holds the end record
    // alone.
    EXPECT_EQ(split(image({HexRange(0x0007, one)})),
              std::make_pair(END, data(0x0003, one, 0, 1) + END));
}

// Not even an end record may appear, in either stream: the format has to be rejected before any
// output starts.
TEST(HexWriter, UnknownFormatWritesNothing)
{
    for (int format : {-1, 3, 99}) {
        Hex hex = image({HexRange(0, counting(2))});
        std::ostringstream out;
        std::ostringstream high;
        EXPECT_EQ(hex.writeRecords(format, out, &high), HEX_WRITE_BAD_FORMAT);
        EXPECT_EQ(out.str(), "");
        EXPECT_EQ(high.str(), "");
    }
}

// Starts are compared as signed 32-bit numbers, so 0x80000000 is negative and comes before 0. The
// first byte of each range is its position in the input, which shows that 1 stays before 3 for the
// two ranges at 0x10. The result is 2, 5, 1, 3, 4.
TEST(HexWriter, SortsBySignedStartKeepingEqualStartsInOrder)
{
    Hex hex = image({HexRange(0x10, counting(2, 1)), HexRange(0x80000000u, counting(2, 2)),
                     HexRange(0x10, counting(2, 3)), HexRange(0x7FFFFFF0, counting(2, 4)),
                     HexRange(0x0, counting(2, 5))});
    hex.sortRanges();
    std::vector<unsigned> order;
    for (const HexRange &range : hex.cRanges)
        order.push_back(range.cData.ptr()[0]);
    EXPECT_EQ(order, (std::vector<unsigned>{2, 5, 1, 3, 4}));
}

// The start is shown with four hex digits after 0x, the bytes as two lower-case digits each
// without separators, and each range has a line of its own.
TEST(HexWriter, DumpsNameRangesAndBytes)
{
    const Hex hex = image({HexRange(0x0200, bytes({0x01, 0xAB}))});
    std::ostringstream out;
    out << hex;
    EXPECT_EQ(out.str(), "Hex: cFileBaseName=img, cRanges:\nHexRange: cStart=0x0200, cData=01ab\n");
}

// Hex::write in a scratch directory of its own.
class HexFiles : public ::testing::Test {
protected:
    // The files are named relative to the current directory, so each test moves into a fresh one.
    // A failed ASSERT returns from here at once, before the directory is changed.
    void SetUp() override
    {
        // mkdtemp writes the chosen name over the X characters, so this has to be a writable
        // array, not a pointer to a literal.
        char pattern[] = "/tmp/tq2hex-test.XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        cDir = pattern;
        // With a null buffer getcwd allocates the result itself, which is why it is copied and
        // then freed.
        char *cwd = getcwd(nullptr, 0);
        ASSERT_NE(cwd, nullptr);
        cOldDir = cwd;
        std::free(cwd);
        ASSERT_EQ(chdir(cDir.c_str()), 0);
    }
    void TearDown() override
    {
        // The scratch directory is left before it is removed. cDir is an absolute path, so the
        // command works from anywhere.
        EXPECT_EQ(chdir(cOldDir.c_str()), 0);
        const std::string command = "rm -rf '" + cDir + "'";
        EXPECT_EQ(std::system(command.c_str()), 0);
    }

    // Binary mode keeps line ends as written. A file that cannot be opened reads as an empty
    // string, so a missing output shows up as a text difference.
    static std::string read(const std::string &name)
    {
        std::ifstream in(name, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }
    static bool exists(const std::string &name)
    {
        // stat follows symbolic links, so a link that leads nowhere counts as absent.
        struct stat st;
        return stat(name.c_str(), &st) == 0;
    }
    // Names in the directory besides . and ..
    static std::string listing()
    {
        std::string names;
        // Into a pipe ls writes one sorted name per line, so results compare as fixed text. With
        // -A names that begin with a dot are listed too, so a leftover temporary file would be
        // noticed.
        FILE *ls = popen("ls -A", "r");
        // A longer name simply arrives in several pieces, which the loop joins again.
        char line[256];
        while (ls != nullptr && std::fgets(line, sizeof line, ls) != nullptr)
            names += line;
        if (ls != nullptr)
            pclose(ls);
        return names;
    }

    std::string cDir;
    std::string cOldDir;
};

TEST_F(HexFiles, WritesOneOrTwoFilesUnderTheBaseName)
{
    Hex hex = image({HexRange(0x0400, bytes({0x11, 0x22, 0x33, 0x44}))});
    {
        // The inner block closes the stream, so the old text is on disk before write replaces the
        // file.
        std::ofstream old("img.hex");
        old << "an older image\n";
    }
    EXPECT_EQ(hex.write(HEX_INHX32), 1);
    EXPECT_EQ(read("img.hex"), ELA0 + ":04040000112233444E\n" + END);
    // The second format replaces img.hex again, without the address record, while the split format
    // uses two other names and leaves img.hex alone. The final listing also shows that nothing
    // temporary remains.
    EXPECT_EQ(hex.write(HEX_INHX8M), 1);
    EXPECT_EQ(read("img.hex"), ":04040000112233444E\n" + END);
    EXPECT_EQ(hex.write(HEX_INHX8S), 1);
    EXPECT_EQ(read("img.hxl"), ":020200001133B8\n" + END);
    EXPECT_EQ(read("img.hxh"), ":02020000224496\n" + END);
    EXPECT_EQ(listing(), "img.hex\nimg.hxh\nimg.hxl\n");
}

TEST_F(HexFiles, UnknownFormatWritesNoFile)
{
    Hex hex = image({HexRange(0, counting(2))});
    // write reports failure as 0 and success as 1, unlike writeRecords, which returns HEX_WRITE
    // codes.
    EXPECT_EQ(hex.write(3), 0);
    EXPECT_EQ(listing(), "");
}

TEST_F(HexFiles, AFileThatCannotBeOpenedIsReportedAndNothingIsLeft)
{
    Hex hex = image({HexRange(0, counting(2))});
    hex.cFileBaseName = "missing/img";
    testing::internal::CaptureStderr();
    EXPECT_EQ(hex.write(HEX_INHX32), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Error - Could not open hex file 'missing/img.hex' for writing. Folder 'missing' does not exist.\n");

    // The second INHX8S file fails: the first one is not left behind.
    hex.cFileBaseName = "img";
    // A directory under the name of the second file makes just that one fail; img.hxl could be
    // created. The listing below then proves that a failure of either file leaves neither.
    ASSERT_EQ(mkdir("img.hxh", 0755), 0);
    testing::internal::CaptureStderr();
    EXPECT_EQ(hex.write(HEX_INHX8S), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Error - Could not open hex file 'img.hxh' for writing. It is a folder.\n");
    EXPECT_EQ(listing(), "img.hxh\n");
}

// The cases reach the conflict in different ways: the same name, a link to the executable, a link
// to a source file, and a link from one output to the other. Names alone would show only the
// first, so the check has to follow links.
TEST_F(HexFiles, AFileThatWouldReplaceAnInputOrTheOtherFileIsRefused)
{
    struct Case {
        const char *coffFile;
        const char *link;    // a symbolic link made first ...
        const char *target;  // ... leading here
        int format;
        const char *message;
    } cases[] = {
        {"img.hex", nullptr, nullptr, HEX_INHX32,
         "Error - Hex file 'img.hex' would replace Coff file 'img.hex', which it is made from.\n"},
        {"app.cof", "img.hxh", "app.cof", HEX_INHX8S,
         "Error - Hex file 'img.hxh' would replace Coff file 'app.cof', which it is made from.\n"},
        {"app.cof", "img.hxh", "main.c", HEX_INHX8S,
         "Error - Hex file 'img.hxh' would replace source file 'main.c' of Coff file 'app.cof', which it is made "
         "from.\n"},
        {"app.cof", "img.hxh", "img.hxl", HEX_INHX8S,
         "Error - Hex file 'img.hxl' and hex file 'img.hxh' name the same file.\n"},
    };
    for (const Case &c : cases) {
        // Each file holds its own name as content, so the loop after write can tell that none was
        // changed. The temporary streams are closed at once, before any link is made.
        for (const char *name : {c.coffFile, "main.c", "img.hxl"})
            std::ofstream(name) << name;
        if (c.link != nullptr) {
            ASSERT_EQ(symlink(c.target, c.link), 0);
        }
        Hex hex = image({HexRange(0, counting(2))});
        hex.cCoffFile = c.coffFile;
        hex.cSourceFiles = {"main.c"};
        testing::internal::CaptureStderr();
        EXPECT_EQ(hex.write(c.format), 0);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.message);
        for (const char *name : {c.coffFile, "main.c", "img.hxl"})
            EXPECT_EQ(read(name), name);
        // The next case creates files and links of the same names, and symlink fails on a name
        // that exists.
        EXPECT_EQ(system("rm -f ./*"), 0);
    }
}

TEST_F(HexFiles, TheFilesCheckedAreTheFilesReplaced)
{
    // The names come to lead to the executable between the check and the
    // writing: the executable stays, the files the names named are written.
    std::ofstream("app.cof") << "the executable";
    Hex hex = image({HexRange(0x0400, bytes({0x11, 0x22, 0x33, 0x44}))});
    hex.cCoffFile = "app.cof";
    Hex::Files files;
    // checkOutputs settles in files what is to be written, before the links exist, and writeFiles
    // must go by that result. Following the names anew would lead both outputs into app.cof.
    ASSERT_EQ(hex.checkOutputs(HEX_INHX8S, files), 1);
    ASSERT_EQ(symlink("app.cof", "img.hxl"), 0);
    ASSERT_EQ(symlink("app.cof", "img.hxh"), 0);
    ASSERT_EQ(hex.writeFiles(HEX_INHX8S, files), 1);
    EXPECT_EQ(read("app.cof"), "the executable");
    EXPECT_EQ(read("img.hxl"), ":020200001133B8\n" + END);
    EXPECT_EQ(read("img.hxh"), ":02020000224496\n" + END);
    // Both names now read as HEX text although app.cof is unchanged, so the links themselves were
    // replaced by regular files.
    EXPECT_EQ(listing(), "app.cof\nimg.hxh\nimg.hxl\n");
}

// The first range lies below the limit, so there is output in progress when the second one stops
// it. The old img.hex must survive, which means that it is replaced only once the new text is
// complete.
TEST_F(HexFiles, The64KErrorEndsTheProgramAndLeavesNoPartialFile)
{
    Hex hex = image({HexRange(0x0, counting(4)), HexRange(0x10000, counting(4))});
    {
        std::ofstream old("img.hex");
        old << "an older image\n";
    }
    // EXPECT_EXIT runs the call in a child process and matches the text against its stderr; the
    // directory is then examined by the parent. Exiting does not run destructors of local objects,
    // so unfinished files cannot be left to those.
    EXPECT_EXIT(hex.write(HEX_INHX8M), ::testing::ExitedWithCode(255),
                "Error - Selected hex format does not support byte addresses above 64kb; use "
                "INHX32 format!");
    EXPECT_EQ(read("img.hex"), "an older image\n");
    EXPECT_EQ(listing(), "img.hex\n");

    // Byte 0x20000 is word 0x10000, the first one the split format cannot address. Neither img.hxl
    // nor img.hxh may appear.
    Hex words = image({HexRange(0x0, counting(4)), HexRange(0x20000, counting(4))});
    EXPECT_EXIT(words.write(HEX_INHX8S), ::testing::ExitedWithCode(255), "use INHX32 format!");
    EXPECT_EQ(listing(), "img.hex\n");
}

} // namespace
