// The COD file model: record images, block numbering, writer, reader, dump.
#include <cstdlib>
#include <ctime>
#include <functional>

#include "cod.h"
#include "testutil.h"
#include "toolmsg.h"

namespace {

// The dump serves as a comparable form of a whole Cod: two objects count as equal when their texts
// are.
std::string dumpOf(const Cod &cod)
{
    std::ostringstream out;
    cod.print(out);
    return out.str();
}

std::vector<unsigned char> encoded(const Directory &d)
{
    // Filled with 0xEE so that a byte encode() fails to write shows up instead of passing as zero.
    std::vector<unsigned char> out(COD_BLOCK_SIZE, 0xEE);
    d.encode(out.data());
    return out;
}

// Reads the low byte first, as the file stores its 16-bit numbers.
unsigned u16At(const std::vector<unsigned char> &b, std::size_t at) { return b[at] | (b[at + 1] << 8); }

// A Cod with one directory per page given, ready for preWrite.
Cod codWithPages(std::size_t pages)
{
    // The number of pages must be at least 1, because the source name is set on the first
    // directory.
    Cod cod;
    for (std::size_t p = 0; p < pages; ++p) {
        cod.cDirectory.emplace_back();
        // Each directory stands for one page of the address space, and HighAddr holds its number.
        cod.cDirectory.back().HighAddr = static_cast<std::uint16_t>(p);
    }
    cod.cDirectory[0].setSource("t.cod");
    // These tables run parallel to the directories and need one entry each, even where the entry
    // stays empty.
    cod.cLineInfoTable.resize(pages);
    cod.cMemoryMapList.resize(pages);
    cod.cRawDataMap.resize(pages);
    return cod;
}

// Names run s0, s1 and so on, and the value is the index cut to 16 bits, so a symbol can be
// recognised by its place.
std::vector<Symbol> symbols(std::size_t n)
{
    std::vector<Symbol> out;
    for (std::size_t i = 0; i < n; ++i)
        out.emplace_back("s" + std::to_string(i), COD_TYPE_CONSTANT, static_cast<std::uint16_t>(i));
    return out;
}

// A long symbol whose record (name + 7 bytes) has the given size.
LongSymbol longSymbolOfSize(std::size_t size, char fill = 'n')
{
    // The 7 bytes are the length, two of type and four of value. The size must be at least 7, or
    // the subtraction wraps, and at most 262, since a name is cut at 255 characters.
    return LongSymbol(std::string(size - 7, fill), COD_TYPE_ADDRESS, 0x12345678);
}

DebugMsg debugMsgOfSize(std::size_t size, std::uint32_t address = 0x100)
{
    // The 6 bytes are four of address, one of type and one of length. The size must lie between 6
    // and 261 for the text length to fit its byte.
    return DebugMsg(address, 'a', static_cast<std::uint8_t>(size - 6), std::string(size - 6, 'm'));
}

} // namespace

// ---- record images ----

TEST(CodRecords, DirectoryFieldsLieAtTheirOffsets)
{
    // The numeric fields get different values, so two fields swapped in the image cannot go
    // unnoticed.
    Directory d;
    d.Index[0] = 0x0102;
    d.Index[127] = 0x0304;
    d.setSource("src.cod");
    d.setDate("14May02");
    d.Time = 1507;
    d.setVersion("TQ2COD 2.60");
    d.setCompiler("cc");
    d.setNotice("notice");
    d.SymTab = 0x1001;
    d.SymEnd = 0x1002;
    d.NamTab = 0x1003;
    d.NamEnd = 0x1004;
    d.LineTab = 0x1005;
    d.LineEnd = 0x1006;
    d.AddrSize = 0x77;
    d.HighAddr = 0x1007;
    d.NextDir = 0x1008;
    d.MemMapOfs = 0x1009;
    d.MemMapEnd = 0x100a;
    d.LocalVars = 0x100b;
    d.LocalEnd = 0x100c;
    d.setProcessor("RB4010");
    d.LSymTab = 0x100d;
    d.LSymEnd = 0x100e;
    d.MessTab = 0x100f;
    d.MessEnd = 0x1010;
    d.Spare[41] = 0x55;
    const std::vector<unsigned char> b = encoded(d);

    struct Field {
        const char *name;
        std::size_t offset;
        unsigned value;
    };
    // AddrSize takes a single byte at 438, so the 16-bit fields behind it start at odd offsets up
    // to the processor name; its 9 bytes bring LSymTab back to the even offset 462.
    const Field u16Fields[] = {
        {"Index[0]", 0, 0x0102},   {"Index[127]", 254, 0x0304}, {"Time", 328, 1507},
        {"SymTab", 426, 0x1001},   {"SymEnd", 428, 0x1002},     {"NamTab", 430, 0x1003},
        {"NamEnd", 432, 0x1004},   {"LineTab", 434, 0x1005},    {"LineEnd", 436, 0x1006},
        {"HighAddr", 439, 0x1007}, {"NextDir", 441, 0x1008},    {"MemMapOfs", 443, 0x1009},
        {"MemMapEnd", 445, 0x100a}, {"LocalVars", 447, 0x100b}, {"LocalEnd", 449, 0x100c},
        {"CodType", 451, 1},       {"LSymTab", 462, 0x100d},    {"LSymEnd", 464, 0x100e},
        {"MessTab", 466, 0x100f},  {"MessEnd", 468, 0x1010},
    };
    for (const Field &f : u16Fields)
        EXPECT_EQ(u16At(b, f.offset), f.value) << f.name;

    struct Text {
        const char *name;
        std::size_t offset;
        std::string text;
        std::size_t width;
    };
    const Text texts[] = {
        {"Source", 256, "src.cod", 63},   {"Date", 320, "14May02", 7},  {"Version", 330, "TQ2COD 2.60", 19},
        {"Compiler", 350, "cc", 11},      {"Notice", 362, "notice", 63}, {"Processor", 453, "RB4010", 8},
    };
    // A text field is a length byte, the characters and zeros up to its width. Source has its
    // length at 256, its 7 characters at 257 to 263 and zeros up to 319, right before the length
    // of Date.
    for (const Text &t : texts) {
        EXPECT_EQ(b[t.offset], t.text.size()) << t.name;
        EXPECT_EQ(std::string(b.begin() + t.offset + 1, b.begin() + t.offset + 1 + t.text.size()), t.text) << t.name;
        for (std::size_t i = t.text.size(); i < t.width; ++i)
            EXPECT_EQ(b[t.offset + 1 + i], 0) << t.name << " padding at " << i;
    }
    EXPECT_EQ(b[438], 0x77);  // AddrSize
    EXPECT_EQ(b[511], 0x55);  // last spare byte

    Directory back;
    // Decoding and encoding again must give the same 512 bytes, which covers each field without
    // naming it a second time.
    back.decode(b.data());
    EXPECT_EQ(encoded(back), b);
}

TEST(CodRecords, DefaultDirectoryIsZeroButCodType)
{
    const std::vector<unsigned char> b = encoded(Directory());
    for (std::size_t i = 0; i < b.size(); ++i) {
        // Byte 451 is the low byte of CodType, which starts as 1.
        EXPECT_EQ(b[i], i == 451 ? 1 : 0) << "byte " << i;
    }
}

// Over-long texts in a directory are shortened without an error, and the length field records the
// shortened length. Names of symbols and source files are treated more strictly.
TEST(CodRecords, TextFieldsAreCutToTheirWidth)
{
    Directory d;
    d.setProcessor("ABCDEFGHIJ");
    d.setDate("14May2002");
    EXPECT_EQ(d.processor(), "ABCDEFGH");
    EXPECT_EQ(d.ProcessorLen, 8);
    EXPECT_EQ(d.date(), "14May20");
    EXPECT_EQ(d.DateLen, 7);
}

TEST(CodRecords, FixedRecordImages)
{
    unsigned char b[64];
    // The 0xEE filling shows both that padding is really written as zeros and that nothing is
    // written behind a record.
    std::fill(std::begin(b), std::end(b), 0xEE);
    Symbol("main", COD_TYPE_ADDRESS, 0x1234).encode(b);
    // 16 bytes: the length, 12 for the name, the type and the value with its low byte first.
    const unsigned char symbol[16] = {4, 'm', 'a', 'i', 'n', 0, 0, 0, 0, 0, 0, 0, 0, 46, 0x34, 0x12};
    EXPECT_EQ(std::vector<unsigned char>(b, b + 16), std::vector<unsigned char>(symbol, symbol + 16));

    std::fill(std::begin(b), std::end(b), 0xEE);
    SourceName("a/b.c").encode(b);
    EXPECT_EQ(b[0], 5);
    EXPECT_EQ(std::string(b + 1, b + 6), "a/b.c");
    // The record is 64 bytes, a length and 63 for the name; the 58 left after "a/b.c" must be
    // zero.
    EXPECT_EQ(std::vector<unsigned char>(b + 6, b + 64), std::vector<unsigned char>(58, 0));

    std::fill(std::begin(b), std::end(b), 0xEE);
    LineInfo(3, COD_LINE_FIRST_CODE, 0x0102, 0xBEEF).encode(b);
    // A line record is 6 bytes: file, flags, line and address. The seventh byte still holds 0xEE,
    // so encode() stays within its record.
    EXPECT_EQ(std::vector<unsigned char>(b, b + 7), (std::vector<unsigned char>{3, 128, 0x02, 0x01, 0xEF, 0xBE, 0xEE}));

    std::fill(std::begin(b), std::end(b), 0xEE);
    MemoryMap(0x0020, 0x0127).encode(b);
    // Start and last address take two bytes each, and the fifth byte is untouched.
    EXPECT_EQ(std::vector<unsigned char>(b, b + 5), (std::vector<unsigned char>{0x20, 0x00, 0x27, 0x01, 0xEE}));
}

TEST(CodRecords, SymbolCopiesOnlyItsNameCharacters)
{
    Symbol a("abcdefghijkl", 1, 2);
    Symbol b("xy", 3, 4);
    a = b;
    EXPECT_EQ(a.name(), "xy");
    // After a short name is assigned over a long one, the rest of the field must be zero;
    // characters left from the old name would end up in the file.
    for (std::size_t i = 2; i < Symbol::MAX_LENGTH; ++i)
        EXPECT_EQ(a.Name[i], 0);
    const Symbol c(b);
    EXPECT_EQ(c.name(), "xy");
    EXPECT_EQ(c.SymbolValue, 4);
}

TEST(CodRecordsDeathTest, NamesLongerThanTheirFieldAreProgrammingErrors)
{
    // Each call ends its own child process. A symbol may use its full field of 12, so 13 is the
    // first length refused.
    EXPECT_EXIT(Symbol("thirteen_char", 0, 0), ::testing::ExitedWithCode(1), "len <= MAX_LENGTH");
    // The limit for source names is strict: 63 characters are refused although the record has 63
    // bytes behind the length.
    EXPECT_EXIT(SourceName(std::string(63, 'f')), ::testing::ExitedWithCode(1), "len < MAX_LENGTH");
}

TEST(CodRecords, VariableRecordsInTheirBlocks)
{
    Cod cod;
    cod.cLongSymbol.emplace_back("abc", COD_TYPE_ADDRESS, 0x12345678);
    cod.cLongSymbol.emplace_back(std::string(300, 'z'), COD_TYPE_CONSTANT, 1);
    std::vector<Block> blocks;
    cod.writeLongSymbols(blocks);
    ASSERT_EQ(blocks.size(), 1u);
    const auto &b = blocks[0].bytes;
    // NameLen, name, Type little-endian, Value most significant byte first.
    const std::vector<unsigned char> first = {3, 'a', 'b', 'c', 46, 0, 0x12, 0x34, 0x56, 0x78};
    // The record is 10 bytes, 3 for the name and 7 for the rest, so the second one starts at byte
    // 10.
    EXPECT_EQ(std::vector<unsigned char>(b.begin(), b.begin() + 10), first);
    // A name of more than 255 characters keeps its first 255.
    EXPECT_EQ(b[10], 255);
    // The type follows the length and the 255 characters, at 10 + 1 + 255 = 266.
    EXPECT_EQ(b[10 + 1 + 255], 47);
    // The value starts at 268, behind the two type bytes. Its last byte, at 271, holds the 1
    // because the most significant byte comes first.
    EXPECT_EQ(b[10 + 255 + 3 + 3], 1);

    cod.cDebugMsg.emplace_back(0x00012345, 'E', 2, "hi there");
    cod.writeDebugMsgs(blocks);
    // Still one block: writing the messages replaces what the vector held instead of adding to it.
    ASSERT_EQ(blocks.size(), 1u);
    // The address reaches the file least significant byte first; the text is
    // cut to the length given.
    const std::vector<unsigned char> msg = {0x45, 0x23, 0x01, 0x00, 'E', 2, 'h', 'i', 0};
    // Only "hi" of the text is stored, as the given length is 2, and the zero behind it shows that
    // the rest did not slip in.
    EXPECT_EQ(std::vector<unsigned char>(blocks[0].bytes.begin(), blocks[0].bytes.begin() + 9), msg);
}

// A group is a header of 16 bytes, the size of a symbol record, followed by its symbols. Records
// of all groups are laid one after another, and a new group does not start a new block unless the
// last one is full.
TEST(CodRecords, LocalGroupsRunAcrossBlocks)
{
    Cod cod;
    cod.cLocalGroup.emplace_back(0x10, 0x20, symbols(31));
    cod.cLocalGroup.emplace_back(0x30, 0x40, symbols(2));
    std::vector<Block> blocks;
    cod.writeLocalGroups(blocks);
    // A header and 31 symbols fill the first block exactly.
    ASSERT_EQ(blocks.size(), 2u);
    // The header is marked by the name "__LOCAL" and has the start address at byte 8 and the end
    // address at byte 12. Its 31 symbols start at byte 16, and the last one lies at 31 * 16 = 496.
    const auto &b = blocks[0].bytes;
    EXPECT_EQ(b[0], 7);
    EXPECT_EQ(std::string(b.begin() + 1, b.begin() + 8), "__LOCAL");
    EXPECT_EQ(b[8], 0x10);
    EXPECT_EQ(b[12], 0x20);
    EXPECT_EQ(b[16], 2);  // "s0"
    EXPECT_EQ(b[496], 3);  // "s30"
    EXPECT_EQ(std::string(blocks[1].bytes.begin() + 1, blocks[1].bytes.begin() + 8), "__LOCAL");
}

// ---- block numbering ----

TEST(CodPreWrite, BlockCountsAtTheirLimits)
{
    // The first four numbers are record counts, the three lists hold the sizes of variable records
    // or the symbols per group, and the last seven numbers are the blocks expected for each table.
    struct Case {
        const char *what;
        std::size_t symbols, names, lines, ranges;
        std::vector<std::size_t> longSizes, msgSizes, groupSizes;
        unsigned symBlocks, nameBlocks, lineBlocks, mapBlocks, longBlocks, msgBlocks, localBlocks;
    };
    // A block of 512 bytes holds 32 symbols of 16, 8 source names of 64, 85 line records of 6 or
    // 128 ranges of 4. Long symbols and debug messages may not cross a block boundary: 256 + 256
    // fit into one block, 256 + 257 take two. A group adds a header, so 31 symbols fill a block
    // and even an empty second group needs another.
    const std::vector<Case> cases = {
        {"empty tables take no block", 0, 0, 0, 0, {}, {}, {}, 0, 0, 0, 0, 0, 0, 0},
        {"32 symbols fill one block", 32, 0, 0, 0, {}, {}, {}, 1, 0, 0, 0, 0, 0, 0},
        {"the 33rd symbol starts a block", 33, 0, 0, 0, {}, {}, {}, 2, 0, 0, 0, 0, 0, 0},
        {"8 and 9 source names", 0, 9, 0, 0, {}, {}, {}, 0, 2, 0, 0, 0, 0, 0},
        {"85 line records fill one block", 0, 0, 85, 0, {}, {}, {}, 0, 0, 1, 0, 0, 0, 0},
        {"the 86th line record starts a block", 0, 0, 86, 0, {}, {}, {}, 0, 0, 2, 0, 0, 0, 0},
        {"128 and 129 memory ranges", 0, 0, 0, 129, {}, {}, {}, 0, 0, 0, 2, 0, 0, 0},
        {"long symbols ending at byte 512", 0, 0, 0, 0, {256, 256}, {}, {}, 0, 0, 0, 0, 1, 0, 0},
        {"one byte more opens a block", 0, 0, 0, 0, {256, 257}, {}, {}, 0, 0, 0, 0, 2, 0, 0},
        {"debug messages ending at byte 512", 0, 0, 0, 0, {}, {200, 200, 112}, {}, 0, 0, 0, 0, 0, 1, 0},
        {"a debug message one byte over", 0, 0, 0, 0, {}, {200, 200, 113}, {}, 0, 0, 0, 0, 0, 2, 0},
        {"a group of 31 symbols fills a block", 0, 0, 0, 0, {}, {}, {31}, 0, 0, 0, 0, 0, 0, 1},
        {"groups share blocks", 0, 0, 0, 0, {}, {}, {31, 0}, 0, 0, 0, 0, 0, 0, 2},
    };
    for (const Case &c : cases) {
        Cod cod = codWithPages(1);
        cod.cSymbol = symbols(c.symbols);
        for (std::size_t i = 0; i < c.names; ++i)
            cod.cSourceName.emplace_back("f" + std::to_string(i));
        cod.cLineInfoTable[0].assign(c.lines, LineInfo(0, 0, 1, 2));
        cod.cMemoryMapList[0].assign(c.ranges, MemoryMap(1, 2));
        for (std::size_t size : c.longSizes)
            cod.cLongSymbol.push_back(longSymbolOfSize(size));
        for (std::size_t size : c.msgSizes)
            cod.cDebugMsg.push_back(debugMsgOfSize(size));
        for (std::size_t size : c.groupSizes)
            cod.cLocalGroup.emplace_back(1, 2, symbols(size));
        // preWrite() returns 1 on success and fills in the block numbers read below.
        ASSERT_EQ(cod.preWrite(), 1) << c.what;
        const Directory &d = cod.cDirectory[0];
        // First and last are inclusive block numbers. Block 0 is the first directory, so 0 can
        // stand for an absent table, and then both ends must be 0. The 999 matches no expected
        // count and makes a half-set pair fail.
        auto blocksOf = [](std::uint16_t first, std::uint16_t last) {
            return first == 0 ? (last == 0 ? 0u : 999u) : unsigned(last - first + 1);
        };
        EXPECT_EQ(blocksOf(d.SymTab, d.SymEnd), c.symBlocks) << c.what;
        EXPECT_EQ(blocksOf(d.NamTab, d.NamEnd), c.nameBlocks) << c.what;
        EXPECT_EQ(blocksOf(d.LineTab, d.LineEnd), c.lineBlocks) << c.what;
        EXPECT_EQ(blocksOf(d.MemMapOfs, d.MemMapEnd), c.mapBlocks) << c.what;
        EXPECT_EQ(blocksOf(d.LSymTab, d.LSymEnd), c.longBlocks) << c.what;
        EXPECT_EQ(blocksOf(d.MessTab, d.MessEnd), c.msgBlocks) << c.what;
        EXPECT_EQ(blocksOf(d.LocalVars, d.LocalEnd), c.localBlocks) << c.what;

        // The packers agree with the counts.
        std::vector<Block> blocks;
        // The counting in preWrite() and the packing must agree, or the block numbers in the
        // directory would point at the wrong tables. Each packer replaces the contents of the
        // vector, so its size can be checked after every call.
        Cod::packBlocks(cod.cSymbol, blocks);
        EXPECT_EQ(blocks.size(), c.symBlocks) << c.what;
        Cod::packBlocks(cod.cLineInfoTable[0], blocks);
        EXPECT_EQ(blocks.size(), c.lineBlocks) << c.what;
        cod.writeLongSymbols(blocks);
        EXPECT_EQ(blocks.size(), c.longBlocks) << c.what;
        cod.writeDebugMsgs(blocks);
        EXPECT_EQ(blocks.size(), c.msgBlocks) << c.what;
        cod.writeLocalGroups(blocks);
        EXPECT_EQ(blocks.size(), c.localBlocks) << c.what;
    }
}

TEST(CodPreWrite, LineBlocksLeaveTheirLastTwoBytesZero)
{
    // 85 records of 6 bytes end at byte 510, so the last two bytes of a block belong to no record.
    // The 86th starts the next block and fills its bytes 0 to 5. Values of all ones make each byte
    // of a record visible.
    std::vector<LineInfo> lines(86, LineInfo(0xFF, 0xFF, 0xFFFF, 0xFFFF));
    std::vector<Block> blocks;
    Cod::packBlocks(lines, blocks);
    ASSERT_EQ(blocks.size(), 2u);
    EXPECT_EQ(blocks[0].bytes[509], 0xFF);
    EXPECT_EQ(blocks[0].bytes[510], 0);
    EXPECT_EQ(blocks[0].bytes[511], 0);
    EXPECT_EQ(blocks[1].bytes[5], 0xFF);
    EXPECT_EQ(blocks[1].bytes[6], 0);
}

TEST(CodPreWrite, BlocksFollowTheFileOrder)
{
    // The two directories take blocks 0 and 1, and the other blocks are numbered on from 2 in the
    // order of the checks below, up to block 14.
    Cod cod = codWithPages(2);
    cod.cRawDataMap[0][0] = Block();
    cod.cRawDataMap[0][5] = Block();
    cod.cRawDataMap[1][127] = Block();
    cod.cSymbol = symbols(40);                                // 2 blocks
    cod.cSourceName.emplace_back("a.c");                     // 1
    cod.cLineInfoTable[0].assign(3, LineInfo(0, 2, 1, 0));   // 1
    cod.cLineInfoTable[1].assign(90, LineInfo(0, 0, 1, 0));  // 2
    cod.cLocalGroup.emplace_back(0, 4, symbols(1));          // 1
    cod.cMemoryMapList[1].emplace_back(0, 9);                // 1 (directory 1 only)
    cod.cLongSymbol.push_back(longSymbolOfSize(20));         // 1
    cod.cDebugMsg.push_back(debugMsgOfSize(10));             // 1
    ASSERT_EQ(cod.preWrite(), 1);

    const Directory &d0 = cod.cDirectory[0];
    const Directory &d1 = cod.cDirectory[1];
    // Code blocks come right behind the directories, ordered by directory and then by slot, and
    // each number is stored in the slot of its block.
    EXPECT_EQ(d0.Index[0], 2);
    EXPECT_EQ(d0.Index[5], 3);
    EXPECT_EQ(d1.Index[127], 4);
    // A slot without code stays 0.
    for (int slot = 0; slot < COD_INDEX_SLOTS; ++slot) {
        if (slot != 0 && slot != 5) {
            EXPECT_EQ(d0.Index[slot], 0) << slot;
        }
        if (slot != 127) {
            EXPECT_EQ(d1.Index[slot], 0) << slot;
        }
    }
    // Directories are chained by block number, and 0 ends the chain.
    EXPECT_EQ(d0.NextDir, 1);
    EXPECT_EQ(d1.NextDir, 0);
    EXPECT_EQ(d1.HighAddr, 1);
    // The 40 symbols take blocks 5 and 6, since one block holds 32.
    EXPECT_EQ(d0.SymTab, 5);
    EXPECT_EQ(d0.SymEnd, 6);
    EXPECT_EQ(d0.NamTab, 7);
    EXPECT_EQ(d0.NamEnd, 7);
    EXPECT_EQ(d0.LineTab, 8);
    EXPECT_EQ(d0.LineEnd, 8);
    // Line tables are kept per directory but lie next to each other: block 8 belongs to the first,
    // blocks 9 and 10 with their 90 records to the second.
    EXPECT_EQ(d1.LineTab, 9);
    EXPECT_EQ(d1.LineEnd, 10);
    EXPECT_EQ(d0.LocalVars, 11);
    EXPECT_EQ(d0.LocalEnd, 11);
    // The first directory has no memory ranges, so its pair is 0 although the second directory has
    // a map.
    EXPECT_EQ(d0.MemMapOfs, 0);
    EXPECT_EQ(d0.MemMapEnd, 0);
    EXPECT_EQ(d1.MemMapOfs, 12);
    EXPECT_EQ(d1.MemMapEnd, 12);
    EXPECT_EQ(d0.LSymTab, 13);
    EXPECT_EQ(d0.MessTab, 14);
    EXPECT_EQ(d0.MessEnd, 14);
    // The file-wide fields stay 0 in the other directories.
    EXPECT_EQ(d1.SymTab, 0);
    EXPECT_EQ(d1.LSymTab, 0);
    EXPECT_EQ(d1.DateLen, 0);
    EXPECT_EQ(d1.Time, 0);
}

TEST(CodPreWrite, DateAndTimeOfTheClock)
{
    // The time is hours times 100 plus minutes: 10:30 becomes 1030 and 09:05 becomes 905. The
    // expected hours hold only while the time zone is UTC.
    struct Case {
        const char *epoch;
        const char *date;
        unsigned time;
    };
    const Case cases[] = {
        {"1021372200", "14May02", 1030},  // Tue May 14 10:30:00 2002
        {"1021367100", "14May02", 905},   // 09:05
        {"1020902400", "09May02", 0},     // midnight, a one-digit day
    };
    // Copied into a string, because the pointer from getenv may no longer be good once setenv has
    // changed the variable.
    const std::string saved = std::getenv("SOURCE_DATE_EPOCH") ? std::getenv("SOURCE_DATE_EPOCH") : "";
    for (const Case &c : cases) {
        setenv("SOURCE_DATE_EPOCH", c.epoch, 1);
        Cod cod = codWithPages(1);
        // The date and time are set by preWrite(), so the variable must be changed before this
        // call.
        ASSERT_EQ(cod.preWrite(), 1);
        EXPECT_EQ(cod.cDirectory[0].date(), c.date) << c.epoch;
        EXPECT_EQ(cod.cDirectory[0].Time, c.time) << c.epoch;
    }
    setenv("SOURCE_DATE_EPOCH", saved.c_str(), 1);
}

TEST(CodPreWrite, RefusesMoreBlocksThanSixteenBitNumbersReach)
{
    Cod cod = codWithPages(1);
    // With the directory, 65536 blocks: the most there can be.
    cod.cSymbol.assign(32 * 65535, Symbol("s", COD_TYPE_CONSTANT, 0));
    {
        // The inner scope ends this capture of std::cerr before the second one begins.
        Capture err(std::cerr);
        EXPECT_EQ(cod.preWrite(), 1);
        // One directory and 65535 symbol blocks make 65536, and the last block gets the number
        // 65535, the highest that 16 bits hold.
        EXPECT_EQ(cod.cDirectory[0].SymEnd, 65535);
    }
    // The full blocks have no room left, so a single symbol opens one more block and the total
    // becomes 65537.
    cod.cSymbol.emplace_back("one_more", 0, 0);
    Capture err(std::cerr);
    EXPECT_EQ(cod.preWrite(), 0);
    EXPECT_EQ(err.text(), "Error - Cod file 't.cod' would need 65537 blocks; the format allows at most 65536.\n");
}

TEST(CodPreWrite, TraceListsTheBlockCounts)
{
    Cod cod = codWithPages(1);
    cod.cSymbol = symbols(33);
    DebugSwitch on("Cod::preWrite", 1);
    std::string text;
    {
        // The text is copied out and the capture ended before the comparison, so a failure message
        // goes to the real output.
        Capture out(std::cout);
        ASSERT_EQ(cod.preWrite(), 1);
        text = out.text();
    }
    DebugSwitch off("Cod::preWrite", 0);
    EXPECT_EQ(text, "Cod::preWrite()- dump of block mappings:\n  numDirectoryBlock=1\n  numRawDataBlock=0\n"
                    "  numSymbolBlock=2\n  numSourceNameBlock=0\n  numLineInfoBlock=0\n  numLocalGroupBlock=0\n"
                    "  numMemMapBlock=0\n  numLongBlock=0\n  numDebugBlock=0\n");
}

// ---- writing and reading ----

class CodFileTest : public ScratchDirTest {};

namespace {

// A Cod with every table filled, spread over two directories and several
// blocks per table.
Cod fullCod()
{
    // Tests that damage the written file rely on the layout produced here, so a change to the
    // sizes or counts has to be checked against their offsets.
    Cod cod = codWithPages(2);
    Directory &d = cod.cDirectory[0];
    d.setVersion("TQ2COD 2.60");
    d.setNotice("notice text");
    d.setProcessor("1D0332");
    Block code;
    // The factor 7 makes neighbouring bytes differ and the pattern repeat only after 256 bytes, so
    // shifted data would show.
    for (std::size_t i = 0; i < COD_BLOCK_SIZE; ++i)
        code.bytes[i] = static_cast<unsigned char>(i * 7);
    cod.cRawDataMap[0][0] = code;
    // An all-zero block in the map is still written and gets its own slot number.
    cod.cRawDataMap[0][3] = Block();
    cod.cRawDataMap[1][1] = code;
    // 33 symbols and 9 source names are each one more than a block holds, so both tables take two
    // blocks.
    cod.cSymbol = symbols(33);
    for (int i = 0; i < 9; ++i)
        cod.cSourceName.emplace_back("dir/file" + std::to_string(i) + ".c");
    // 90 line records and 130 ranges likewise run into a second block.
    for (int i = 0; i < 90; ++i)
        cod.cLineInfoTable[0].emplace_back(i % 3, i % 2 ? 0 : 128, i + 1, i * 2);
    cod.cLineInfoTable[1].emplace_back(1, 128, 7, 0x10);
    for (int i = 0; i < 130; ++i)
        cod.cMemoryMapList[0].emplace_back(i * 4, i * 4 + 3);
    cod.cMemoryMapList[1].emplace_back(0, 0x1ff);
    // The first two long symbols fill a block to its last byte, so the third has to start the next
    // one.
    cod.cLongSymbol.push_back(longSymbolOfSize(256, 'a'));
    cod.cLongSymbol.push_back(longSymbolOfSize(256, 'b'));
    cod.cLongSymbol.emplace_back("after_the_boundary", COD_TYPE_CONSTANT, 0xFEDCBA98);
    // With their headers the groups have 32 and 41 records. The first fills one block and the
    // second runs across two more.
    cod.cLocalGroup.emplace_back(0x100, 0x1ff, symbols(31));
    cod.cLocalGroup.emplace_back(0x200, 0x2ff, symbols(40));
    // Two messages of 200 bytes leave 112 free, so the third moves to a second block.
    for (int i = 0; i < 3; ++i)
        cod.cDebugMsg.push_back(debugMsgOfSize(200, 0x1000 + i));
    return cod;
}

} // namespace

TEST_F(CodFileTest, WriteThenReadGivesTheSameTables)
{
    // write() uses the block numbers that preWrite() puts into the directories, so the calls have
    // to come in this order.
    Cod cod = fullCod();
    ASSERT_EQ(cod.preWrite(), 1);
    ASSERT_EQ(cod.write(), 1);
    // 2 directories, 3 code blocks, 2 symbol, 2 name, 2 + 1 line, 3 local,
    // 2 + 1 memory map, 2 long symbol, 2 debug message blocks.
    EXPECT_EQ(readFile("t.cod").size(), 22 * COD_BLOCK_SIZE);

    // The reader returns null when it refuses a file, so the result is tested before use.
    std::unique_ptr<Cod> back = Cod::make("t.cod");
    ASSERT_NE(back, nullptr);
    // The dump of the original is taken after preWrite(), so block numbers, date and time are
    // compared along with the tables.
    EXPECT_EQ(dumpOf(*back), dumpOf(cod));
    EXPECT_EQ(back->cLocalGroup.size(), 2u);
    // The 40 symbols of this group cross a block boundary and must still be read as one group.
    EXPECT_EQ(back->cLocalGroup[1].Symbols.size(), 40u);
    EXPECT_EQ(back->cLongSymbol[2].Value, 0xFEDCBA98u);
    EXPECT_EQ(back->cDebugMsg[0].Address, cod.cDebugMsg[0].Address);
}

TEST_F(CodFileTest, WriteReplacesAnOldFileOnlyWhenComplete)
{
    writeFile("t.cod", "old");
    Cod cod = fullCod();
    ASSERT_EQ(cod.preWrite(), 1);
    ASSERT_EQ(cod.write(), 1);
    // Byte 256 is the length of the source name, followed by its characters. The explicit count of
    // 6 takes the length byte and the name without a terminating zero.
    EXPECT_EQ(readFile("t.cod").substr(256, 6), std::string("\x05t.cod", 6));
    // Nothing but the finished file is left in the directory, no temporary one either.
    EXPECT_EQ(listDirectory(), std::vector<std::string>{"t.cod"});

    Cod bad = fullCod();
    bad.cDirectory[0].setSource("missing_dir/t.cod");
    // Preparing succeeds even with this path, because the file is opened only by write().
    ASSERT_EQ(bad.preWrite(), 1);
    Capture err(std::cerr);
    EXPECT_EQ(bad.write(), 0);
    EXPECT_EQ(err.text(), "Error - Could not open Cod file 'missing_dir/t.cod' for writing. No such file or directory.\n");
}

TEST_F(CodFileTest, AFailedWriteIsReported)
{
    Cod cod = fullCod();
    // On Linux this device can be opened, but writing to it fails for lack of space. The error
    // therefore arises after the open has succeeded.
    cod.cDirectory[0].setSource("/dev/full");
    ASSERT_EQ(cod.preWrite(), 1);
    Capture err(std::cerr);
    EXPECT_EQ(cod.write(), 0);
    // Only the file name is looked for, so the wording of the message stays open.
    EXPECT_NE(err.text().find("Cod file '/dev/full'"), std::string::npos) << err.text();
}

TEST_F(CodFileTest, ReaderRefusesDamagedFiles)
{
    Cod cod = fullCod();
    ASSERT_EQ(cod.preWrite(), 1);
    ASSERT_EQ(cod.write(), 1);
    const std::string good = readFile("t.cod");
    // The block numbers are taken from the written directories to find the tables in the file; a
    // table starts at its block number times the block size.
    const Directory &d0 = cod.cDirectory[0];
    const Directory &d1 = cod.cDirectory[1];
    const std::size_t dir1 = COD_BLOCK_SIZE;

    struct Case {
        const char *what;
        std::function<void(std::string &)> damage;
        const char *message;
    };
    // Writes a 16-bit number low byte first at an offset in the file. Offsets below 512 lie in the
    // first directory, and dir1 is added for the second.
    auto setU16 = [](std::string &b, std::size_t at, unsigned v) {
        b[at] = static_cast<char>(v & 0xFF);
        b[at + 1] = static_cast<char>(v >> 8);
    };
    // The offsets are those of the directory fields: 441 is NextDir, 428 SymEnd, 434 LineTab. The
    // file has 22 blocks, so 500 and more lie past its end. The damaged debug length sits at byte
    // 405, behind two messages of 200 bytes; a text of 200 there would run to byte 606. Cutting
    // the last byte hits the debug messages because they come last in the file.
    const std::vector<Case> cases = {
        {"empty file", [](std::string &b) { b.clear(); }, "' does not have a properly formed first directory."},
        {"chained directory past the end", [&](std::string &b) { setU16(b, 441, 500); },
         "' does not have a properly formed linked directory."},
        {"chained directories in a loop", [&](std::string &b) { setU16(b, dir1 + 441, 1); },
         "' does not have a properly formed linked directory."},
        {"symbol table past the end", [&](std::string &b) { setU16(b, 428, 600); },
         "' does not have a proper symbol table."},
        {"symbol name longer than its field",
         [&](std::string &b) { b[d0.SymTab * COD_BLOCK_SIZE] = 13; }, "' does not have a proper symbol table."},
        {"symbol table ending before it starts", [&](std::string &b) { setU16(b, 428, d0.SymTab - 1); },
         "' does not have a proper symbol table."},
        {"name table past the end", [&](std::string &b) { setU16(b, 432, 600); },
         "' does not have a proper name table."},
        {"source name longer than its field",
         [&](std::string &b) { b[d0.NamTab * COD_BLOCK_SIZE] = 64; }, "' does not have a proper name table."},
        {"line table of the second directory past the end", [&](std::string &b) { setU16(b, dir1 + 436, 600); },
         "' does not have a proper line info table."},
        {"line table reusing the symbol blocks", [&](std::string &b) { setU16(b, 434, d0.SymTab); },
         "' does not have a proper line info table."},
        {"memory map past the end", [&](std::string &b) { setU16(b, 445, 600); },
         "' does not have a proper memory map table."},
        {"long symbol running past its block",
         [&](std::string &b) { b[d0.LSymTab * COD_BLOCK_SIZE + 256] = static_cast<char>(250); },
         "' does not have a proper long symbol table."},
        {"local variables past the end", [&](std::string &b) { setU16(b, 449, 600); },
         "' does not have a proper local vars table."},
        {"debug message running past its block",
         [&](std::string &b) { b[d0.MessTab * COD_BLOCK_SIZE + 400 + 5] = static_cast<char>(200); },
         "' does not have a proper debug message table."},
        {"code block past the end", [&](std::string &b) { setU16(b, dir1 + 2, 700); },
         "' does not have a proper Index."},
        {"code block shared with a table", [&](std::string &b) { setU16(b, 6, d1.LineTab); },
         "' does not have a proper Index."},
        {"truncated last block", [](std::string &b) { b.resize(b.size() - 1); },
         "' does not have a proper debug message table."},
    };
    // Each case starts from a fresh copy of the good file, so the message can come only from its
    // own damage.
    for (const Case &c : cases) {
        std::string damaged = good;
        c.damage(damaged);
        writeFile("bad.cod", damaged);
        Capture err(std::cerr);
        // A refused file gives null and exactly one message, which names the table that failed.
        EXPECT_EQ(Cod::make("bad.cod"), nullptr) << c.what;
        EXPECT_EQ(err.text(), std::string("Error - Cod file 'bad.cod") + c.message + "\n") << c.what;
    }

    // A file that cannot be opened gets its own message, different from those for damaged
    // contents.
    Capture err(std::cerr);
    EXPECT_EQ(Cod::make("nothing.cod"), nullptr);
    EXPECT_EQ(err.text(), "Error - Could not open Cod file 'nothing.cod' for reading.\n");
}

TEST_F(CodFileTest, ReaderSkipsEmptySlots)
{
    Cod cod = codWithPages(1);
    cod.cSymbol = symbols(2);
    // A record with file number 0 and address 0 is still a real one and must be read back.
    cod.cLineInfoTable[0].emplace_back(0, 2, 1, 0);
    ASSERT_EQ(cod.preWrite(), 1);
    ASSERT_EQ(cod.write(), 1);
    std::unique_ptr<Cod> back = Cod::make("t.cod");
    ASSERT_NE(back, nullptr);
    // The symbol block has 32 slots and the line block 85; the unused ones are zeros and must not
    // come back as records.
    EXPECT_EQ(back->cSymbol.size(), 2u);
    EXPECT_EQ(back->cLineInfoTable[0].size(), 1u);
    // Tables without blocks have 0 in the directory and must stay empty, rather than being read
    // from block 0.
    EXPECT_TRUE(back->cSourceName.empty());
    EXPECT_TRUE(back->cRawDataMap[0].empty());
}

// ---- dump ----

TEST(CodDump, RecordLines)
{
    struct Case {
        std::string printed;
        std::string expected;
    };
    // A generic lambda, so one helper serves each record type that has an output operator.
    auto print = [](const auto &record) {
        std::ostringstream out;
        out << record;
        return out.str();
    };
    // Types other than the known ones print as bad type. The debug message was built with address
    // 0x01020304 and prints 0x04030201, because the record keeps the address with its bytes
    // reversed; its type appears as a number, 97 for 'a'.
    const Case cases[] = {
        {print(Symbol("main", COD_TYPE_ADDRESS, 16)),
         "Symbol:    NameLen=  4,  Name=         main,  SymbolType= 46,  SymbolValue=  16, <address>\n"},
        {print(Symbol("k", 200, 7)), "Symbol:    NameLen=  1,  Name=            k,  SymbolType=200,  SymbolValue=   7, <bad type>\n"},
        {print(SourceName("main.c")), "SourceName:    FileNameLen=  6,  FileName=main.c\n"},
        {print(LineInfo(1, 144, 23, 0x1a)), "LineInfo:    FileNum=  1,  Flags=0x90,  Line=   23,  CodeAddress=0x001a\n"},
        {print(MemoryMap(8, 13)), "MemoryMap:    Start=0x0008,  Last=0x000d\n"},
        {print(LongSymbol("x", COD_TYPE_CONSTANT, 0x20)),
         "LongSymbol:    NameLen=  1,  Type= 47,  Value=0x00000020,  Name= x, <constant>\n"},
        {print(LocalGroup(1, 2, {Symbol("v", 47, 3)})),
         "LocalGroup----{\n   StartAddr=0x00000001,  EndAddr=0x00000002\n"
         "Symbol:    NameLen=  1,  Name=            v,  SymbolType= 47,  SymbolValue=   3, <constant>\n"
         "}----LocalGroup\n"},
        {print(DebugMsg(0x01020304, 'a', 2, "ok")), "DebugMsg:    Address=0x04030201,  Type=97,  MsgLen=  2,  Msg= ok\n"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.printed, c.expected);
}

TEST(CodDump, WholeFile)
{
    // One directory takes block 0, so the code block in slot 2 gets number 1.
    Cod cod = codWithPages(1);
    cod.cRawDataMap[0][2] = Block();
    cod.cMemoryMapList[0].emplace_back(0x400, 0x401);
    ASSERT_EQ(cod.preWrite(), 1);
    const std::string text = dumpOf(cod);
    // Only parts of the dump are compared. The first shows Index[2] directly between the heading
    // and SourceLen, so slots that are 0 are not printed. The date and time depend on the fixed
    // clock of the test environment.
    for (const char *line : {"Directory[0]=Directory: \n   Index[2]=1\n   SourceLen=5\n   Source=t.cod\n",
                             "   Date=14May02\n   Time=1030\n", "   CodType=1\n",
                             "LineInfoTable[0]=\nMemoryMapList[0]=\nMemoryMap:    Start=0x0400,  Last=0x0401\n",
                             "RawDataMap[0]=\nCode Index=2\nBlock: \n--sizeof(Block)=512\n00000000 00000000"})
        EXPECT_NE(text.find(line), std::string::npos) << line << "\n--- in\n" << text;
    EXPECT_STREQ(codTypeName(46), "address");
    EXPECT_STREQ(codTypeName(47), "constant");
    // An unknown type gives a text instead of a null pointer, so the dump can print it directly.
    EXPECT_STREQ(codTypeName(152), "bad type");
}
