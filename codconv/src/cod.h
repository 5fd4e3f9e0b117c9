// Cod: a COD debug file in memory, with its record types, the block
// numbering, the writer, the reader and the text dump.
//
// A COD file is a sequence of 512-byte blocks. Blocks 0 to D-1 are the
// directories, one per 64 KB page of program-memory byte addresses, chained
// through NextDir; the first one also holds the file-wide fields and the
// pointers of the file-wide tables. Every pointer is a 16-bit block number.
// Each record type below is a value class with the fields of its file
// record; encode/decode move it to or from its exact byte image (little
// endian, packed), so no struct is ever written as it lies in memory.
#ifndef COD_H
#define COD_H

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

class OutputFile;

constexpr std::size_t COD_BLOCK_SIZE = 512;
// Block numbers are 16-bit: a file has at most blocks 0 to 65535.
constexpr std::uint32_t COD_MAX_BLOCKS = 65536;
constexpr int COD_INDEX_SLOTS = 128;

// Symbol types that the converter writes.
constexpr std::uint8_t COD_TYPE_ADDRESS = 46;   // a symbol of program memory
constexpr std::uint8_t COD_TYPE_CONSTANT = 47;  // any other symbol
constexpr int COD_TYPE_NAMES = 152;

// Kinds of listing line in LineInfo::Flags.
constexpr std::uint8_t COD_LINE_FIRST_CODE = 128;  // first code entry of a source line
constexpr std::uint8_t COD_LINE_MORE_CODE = 0;     // further code entries of that line
constexpr std::uint8_t COD_LINE_NO_CODE = 144;     // a source line without code
constexpr std::uint8_t COD_LINE_HEADER = 2;        // a line of a page header

// One directory block.
struct Directory {
    static constexpr std::size_t SOURCE_WIDTH = 63;
    static constexpr std::size_t DATE_WIDTH = 7;
    static constexpr std::size_t VERSION_WIDTH = 19;
    static constexpr std::size_t COMPILER_WIDTH = 11;
    static constexpr std::size_t NOTICE_WIDTH = 63;
    static constexpr std::size_t PROCESSOR_WIDTH = 8;
    static constexpr std::size_t SPARE_WIDTH = 42;

    std::uint16_t Index[COD_INDEX_SLOTS] = {};
    std::uint8_t SourceLen = 0;
    char Source[SOURCE_WIDTH] = {};
    std::uint8_t DateLen = 0;
    char Date[DATE_WIDTH] = {};
    std::uint16_t Time = 0;
    std::uint8_t VersionLen = 0;
    char Version[VERSION_WIDTH] = {};
    std::uint8_t CompilerLen = 0;
    char Compiler[COMPILER_WIDTH] = {};
    std::uint8_t NoticeLen = 0;
    char Notice[NOTICE_WIDTH] = {};
    std::uint16_t SymTab = 0;
    std::uint16_t SymEnd = 0;
    std::uint16_t NamTab = 0;
    std::uint16_t NamEnd = 0;
    std::uint16_t LineTab = 0;
    std::uint16_t LineEnd = 0;
    std::uint8_t AddrSize = 0;
    std::uint16_t HighAddr = 0;
    std::uint16_t NextDir = 0;
    std::uint16_t MemMapOfs = 0;
    std::uint16_t MemMapEnd = 0;
    std::uint16_t LocalVars = 0;
    std::uint16_t LocalEnd = 0;
    std::uint16_t CodType = 1;
    std::uint8_t ProcessorLen = 0;
    char Processor[PROCESSOR_WIDTH] = {};
    std::uint16_t LSymTab = 0;
    std::uint16_t LSymEnd = 0;
    std::uint16_t MessTab = 0;
    std::uint16_t MessEnd = 0;
    std::uint8_t Spare[SPARE_WIDTH] = {};

    // Text fields: the text cut to the field's width, the rest zero.
    void setSource(const std::string &text);
    void setDate(const std::string &text);
    void setVersion(const std::string &text);
    void setCompiler(const std::string &text);
    void setNotice(const std::string &text);
    void setProcessor(const std::string &text);
    // The first length-byte characters of a text field (never more than the
    // field holds).
    std::string source() const;
    std::string date() const;
    std::string version() const;
    std::string compiler() const;
    std::string notice() const;
    std::string processor() const;

    void encode(unsigned char *out) const;  // 512 bytes
    void decode(const unsigned char *in);
};

// 512 bytes of a block, zero by default.
struct Block {
    std::array<unsigned char, COD_BLOCK_SIZE> bytes{};
};

bool operator==(const Block &a, const Block &b);
inline bool operator!=(const Block &a, const Block &b) { return !(a == b); }

// A short symbol: the first 12 characters of the name and a 16-bit value.
struct Symbol {
    static constexpr std::size_t SIZE = 16;
    static constexpr std::size_t MAX_LENGTH = 12;

    std::uint8_t NameLen = 0;
    char Name[MAX_LENGTH] = {};
    std::uint8_t SymbolType = 0;
    std::uint16_t SymbolValue = 0;

    Symbol() = default;
    // The name must have at most 12 characters.
    Symbol(const std::string &name, std::uint8_t type, std::uint16_t value);
    Symbol(const Symbol &other);
    Symbol &operator=(const Symbol &other);

    std::string name() const;
    void encode(unsigned char *out) const;  // 16 bytes
    void decode(const unsigned char *in);
};

// The name of a source file; its place in the table is its file number.
struct SourceName {
    static constexpr std::size_t SIZE = 64;
    static constexpr std::size_t MAX_LENGTH = 63;

    std::uint8_t FileNameLen = 0;
    char FileName[MAX_LENGTH] = {};

    SourceName() = default;
    // The name must have at most 62 characters.
    explicit SourceName(const std::string &name);

    std::string name() const;
    void encode(unsigned char *out) const;  // 64 bytes
    void decode(const unsigned char *in);
};

// One row of the cross reference between listing lines, source lines and
// code addresses.
struct LineInfo {
    static constexpr std::size_t SIZE = 6;

    std::uint8_t FileNum = 0;
    std::uint8_t Flags = 0;
    std::uint16_t Line = 0;
    std::uint16_t CodeAddress = 0;

    LineInfo() = default;
    LineInfo(std::uint8_t fileNum, std::uint8_t flags, std::uint16_t line, std::uint16_t address)
        : FileNum(fileNum), Flags(flags), Line(line), CodeAddress(address)
    {
    }

    void encode(unsigned char *out) const;  // 6 bytes
    void decode(const unsigned char *in);
};

// A range of byte addresses of a page that holds code, both ends included.
struct MemoryMap {
    static constexpr std::size_t SIZE = 4;

    std::uint16_t Start = 0;
    std::uint16_t Last = 0;

    MemoryMap() = default;
    MemoryMap(std::uint16_t start, std::uint16_t last) : Start(start), Last(last) {}

    void encode(unsigned char *out) const;  // 4 bytes
    void decode(const unsigned char *in);
};

// A symbol with its whole name (up to 255 characters) and 32-bit value.
struct LongSymbol {
    static constexpr std::size_t MAX_LENGTH = 255;

    std::uint8_t NameLen = 0;
    std::string Name;
    std::uint16_t Type = 0;
    std::uint32_t Value = 0;  // host order; stored most significant byte first

    LongSymbol() = default;
    // A name longer than 255 characters keeps its first 255.
    LongSymbol(const std::string &name, std::uint16_t type, std::uint32_t value);

    // The characters the record holds: NameLen, never more than Name has.
    std::size_t length() const { return NameLen < Name.size() ? NameLen : Name.size(); }
    std::size_t recordSize() const { return length() + 7u; }
};

// A group of local symbols valid between two code addresses.
struct LocalGroup {
    std::uint32_t StartAddr = 0;
    std::uint32_t EndAddr = 0;
    std::vector<Symbol> Symbols;

    LocalGroup() = default;
    LocalGroup(std::uint32_t start, std::uint32_t end, const std::vector<Symbol> &symbols)
        : StartAddr(start), EndAddr(end), Symbols(symbols)
    {
    }
};

// A message for the debugger at a code address.
struct DebugMsg {
    static constexpr std::size_t MAX_LENGTH = 255;

    std::uint32_t Address = 0;  // byte-reversed; the file holds the address LSB first
    std::uint8_t Type = 0;
    std::uint8_t MsgLen = 0;
    std::string Msg;

    DebugMsg() = default;
    // Stores the address byte-reversed and at most `length` characters of
    // the text (no more than it has).
    DebugMsg(std::uint32_t address, std::uint8_t type, std::uint8_t length, const std::string &text);

    // The characters the record holds: MsgLen, never more than Msg has.
    std::size_t length() const { return MsgLen < Msg.size() ? MsgLen : Msg.size(); }
    std::size_t recordSize() const { return length() + 6u; }
};

// Orderings and equalities for containers.
bool operator<(const Symbol &a, const Symbol &b);
bool operator==(const Symbol &a, const Symbol &b);
bool operator<(const SourceName &a, const SourceName &b);
bool operator==(const SourceName &a, const SourceName &b);
bool operator<(const LongSymbol &a, const LongSymbol &b);
bool operator==(const LongSymbol &a, const LongSymbol &b);
bool operator<(const LineInfo &a, const LineInfo &b);
bool operator==(const LineInfo &a, const LineInfo &b);
bool operator<(const MemoryMap &a, const MemoryMap &b);
bool operator==(const MemoryMap &a, const MemoryMap &b);
bool operator<(const LocalGroup &a, const LocalGroup &b);
bool operator==(const LocalGroup &a, const LocalGroup &b);
bool operator<(const DebugMsg &a, const DebugMsg &b);
bool operator==(const DebugMsg &a, const DebugMsg &b);

// Text dumps.
std::ostream &operator<<(std::ostream &out, const Directory &d);
std::ostream &operator<<(std::ostream &out, const Block &b);
std::ostream &operator<<(std::ostream &out, const Symbol &s);
std::ostream &operator<<(std::ostream &out, const SourceName &s);
std::ostream &operator<<(std::ostream &out, const LineInfo &l);
std::ostream &operator<<(std::ostream &out, const MemoryMap &m);
std::ostream &operator<<(std::ostream &out, const LongSymbol &s);
std::ostream &operator<<(std::ostream &out, const LocalGroup &g);
std::ostream &operator<<(std::ostream &out, const DebugMsg &m);

// The name of a symbol type (0 to 151) in the dumps; "bad type" beyond.
const char *codTypeName(unsigned type);

class Cod {
public:
    std::vector<Directory> cDirectory;
    std::vector<Symbol> cSymbol;
    std::vector<SourceName> cSourceName;
    std::vector<std::vector<LineInfo>> cLineInfoTable;
    std::vector<std::vector<MemoryMap>> cMemoryMapList;
    std::vector<LongSymbol> cLongSymbol;
    std::vector<LocalGroup> cLocalGroup;
    std::vector<DebugMsg> cDebugMsg;
    std::vector<std::map<int, Block>> cRawDataMap;
    // The file write() creates; empty: the name the first directory stores
    // (Source), which a name longer than the field does not fit whole.
    std::string cFileName;

    Cod() = default;
    virtual ~Cod() = default;
    Cod(const Cod &) = default;
    Cod &operator=(const Cod &) = default;

    // Reads a COD file; nothing (after an error report) on failure.
    static std::unique_ptr<Cod> make(const std::string &name);

    // Numbers the blocks of every table and fills the directory pointers,
    // the NextDir chain, Date and Time. 0 (after an error report) when the
    // tables need more blocks than 16-bit block numbers reach.
    int preWrite();
    // The file write() creates: cFileName, else the name the first
    // directory's Source stores.
    std::string writtenName();
    // Creates that file and writes all blocks; the file is complete or not
    // changed. 1, or 0 after a report.
    int write();
    // Writes all blocks into an output file that the caller made and puts
    // in place (OutputFile::commit); 1, or 0 after a report (nothing is
    // then left behind).
    int writeStaged(OutputFile &output);
    // Writes the blocks in order, 512 bytes each; 1, or 0 after a report.
    int writeBlockList(std::ostream &file, const std::string &fileName,
                       const std::vector<Block> &blocks, const std::string &what);

    // Packers: each empties the list of blocks and appends one table's blocks.
    template <class Record>
    static void packBlocks(const std::vector<Record> &records, std::vector<Block> &blocks);
    void writeLocalGroups(std::vector<Block> &blocks) const;
    void writeLongSymbols(std::vector<Block> &blocks) const;
    void writeDebugMsgs(std::vector<Block> &blocks) const;
    void writeCodeBlocks(std::size_t directory, std::vector<Block> &blocks) const;

    // Text dump of the whole file.
    void print(std::ostream &out) const;

    // Block counts of the tables, as preWrite assigns them.
    std::uint32_t longSymbolBlocks() const;
    std::uint32_t debugMsgBlocks() const;
    std::uint32_t localGroupBlocks() const;
};

template <class Record>
void Cod::packBlocks(const std::vector<Record> &records, std::vector<Block> &blocks)
{
    blocks.clear();
    Block block;
    std::size_t fill = 0;
    for (const Record &record : records) {
        if (fill + Record::SIZE > COD_BLOCK_SIZE) {
            blocks.push_back(block);
            block = Block();
            fill = 0;
        }
        record.encode(block.bytes.data() + fill);
        fill += Record::SIZE;
    }
    if (!records.empty())
        blocks.push_back(block);
}

std::ostream &operator<<(std::ostream &out, const Cod &cod);

#endif
