// The records of a COD file: text fields, byte images, orderings.
#include <algorithm>
#include <cstring>

#include "cod.h"
#include "coffrecords.h"
#include "textutil.h"
#include "tqassert.h"

namespace {

// A text field: the length byte and the characters, the rest zero.
void setText(std::uint8_t &length, char *field, std::size_t width, const std::string &text)
{
    // Text longer than the field is cut without notice: 20 characters into a field of 12 store the
    // first 12 and a length of 12. The length is held in one byte, so width must not exceed 255.
    const std::size_t n = std::min(text.size(), width);
    // Clearing the whole field first removes the tail of a longer earlier text. The encoders write
    // fields at full width, so such leftovers would reach the file.
    std::memset(field, 0, width);
    std::memcpy(field, text.data(), n);
    length = static_cast<std::uint8_t>(n);
}

std::string getText(std::uint8_t length, const char *field, std::size_t width)
{
    // decode() stores length bytes unchecked, so the length is capped at the width to keep the
    // read inside the field.
    return std::string(field, std::min<std::size_t>(length, width));
}

// Little-endian cursor over a byte image.
class Writer {
public:
    // The cursor neither owns the buffer nor knows its size; the caller must supply room for the
    // complete record. Each write moves cAt on by the bytes written, so the order of the calls is
    // the layout of the record.
    explicit Writer(unsigned char *out) : cOut(out) {}
    void u8(std::uint8_t v) { cOut[cAt++] = v; }
    void u16(std::uint16_t v) { putU16(cOut + cAt, v); cAt += 2; }
    void u32(std::uint32_t v) { putU32(cOut + cAt, v); cAt += 4; }
    void chars(const char *text, std::size_t n) { std::memcpy(cOut + cAt, text, n); cAt += n; }
    void bytes(const std::uint8_t *b, std::size_t n) { std::memcpy(cOut + cAt, b, n); cAt += n; }
    // Bytes written so far, which lets an encoder check its total against the expected record
    // size.
    std::size_t at() const { return cAt; }

private:
    unsigned char *cOut;
    std::size_t cAt = 0;
};

// Counterpart of Writer: the same widths and the same advance for each call. A decode() must make
// its calls in the order of the matching encode(), or all later fields are read from wrong
// offsets.
class Reader {
public:
    explicit Reader(const unsigned char *in) : cIn(in) {}
    std::uint8_t u8() { return cIn[cAt++]; }
    std::uint16_t u16() { const std::uint16_t v = getU16(cIn + cAt); cAt += 2; return v; }
    std::uint32_t u32() { const std::uint32_t v = getU32(cIn + cAt); cAt += 4; return v; }
    void chars(char *text, std::size_t n) { std::memcpy(text, cIn + cAt, n); cAt += n; }
    void bytes(std::uint8_t *b, std::size_t n) { std::memcpy(b, cIn + cAt, n); cAt += n; }
    std::size_t at() const { return cAt; }

private:
    const unsigned char *cIn;
    std::size_t cAt = 0;
};

} // namespace

// ---- Directory ----

void Directory::setSource(const std::string &t) { setText(SourceLen, Source, SOURCE_WIDTH, t); }
// The setters change length byte and characters together, so the two agree afterwards. Text too
// long for its field is shortened.
void Directory::setDate(const std::string &t) { setText(DateLen, Date, DATE_WIDTH, t); }
void Directory::setVersion(const std::string &t) { setText(VersionLen, Version, VERSION_WIDTH, t); }
void Directory::setCompiler(const std::string &t) { setText(CompilerLen, Compiler, COMPILER_WIDTH, t); }
void Directory::setNotice(const std::string &t) { setText(NoticeLen, Notice, NOTICE_WIDTH, t); }
void Directory::setProcessor(const std::string &t) { setText(ProcessorLen, Processor, PROCESSOR_WIDTH, t); }
// The getters return a new string bounded by both the stored length and the field width, so they
// also work on a directory just decoded from a file.
std::string Directory::source() const { return getText(SourceLen, Source, SOURCE_WIDTH); }
std::string Directory::date() const { return getText(DateLen, Date, DATE_WIDTH); }
std::string Directory::version() const { return getText(VersionLen, Version, VERSION_WIDTH); }
std::string Directory::compiler() const { return getText(CompilerLen, Compiler, COMPILER_WIDTH); }
std::string Directory::notice() const { return getText(NoticeLen, Notice, NOTICE_WIDTH); }
std::string Directory::processor() const { return getText(ProcessorLen, Processor, PROCESSOR_WIDTH); }

// Writes the directory as one block. Going field by field, instead of copying the object, keeps
// the padding a compiler may insert out of the file. Adding, moving or resizing a field needs the
// same change in decode().
void Directory::encode(unsigned char *out) const
{
    Writer w(out);
    for (std::uint16_t block : Index)
        w.u16(block);
    w.u8(SourceLen);
    // Text fields are written at full width whatever their length byte says, which keeps the
    // fields after them at fixed offsets.
    w.chars(Source, SOURCE_WIDTH);
    w.u8(DateLen);
    w.chars(Date, DATE_WIDTH);
    w.u16(Time);
    w.u8(VersionLen);
    w.chars(Version, VERSION_WIDTH);
    w.u8(CompilerLen);
    w.chars(Compiler, COMPILER_WIDTH);
    w.u8(NoticeLen);
    w.chars(Notice, NOTICE_WIDTH);
    w.u16(SymTab);
    w.u16(SymEnd);
    w.u16(NamTab);
    w.u16(NamEnd);
    w.u16(LineTab);
    w.u16(LineEnd);
    w.u8(AddrSize);
    w.u16(HighAddr);
    w.u16(NextDir);
    w.u16(MemMapOfs);
    w.u16(MemMapEnd);
    w.u16(LocalVars);
    w.u16(LocalEnd);
    w.u16(CodType);
    w.u8(ProcessorLen);
    w.chars(Processor, PROCESSOR_WIDTH);
    w.u16(LSymTab);
    w.u16(LSymEnd);
    w.u16(MessTab);
    w.u16(MessEnd);
    w.bytes(Spare, SPARE_WIDTH);
    // The field widths must add up to exactly one block. The check comes after the last write, so
    // out must already have room for all fields.
    TQ_ASSERT(w.at() == COD_BLOCK_SIZE);
}

// Reads the fields in the order encode() writes them. Lengths, block numbers and table bounds are
// taken as they are; Cod::make checks block numbers when it claims the blocks.
void Directory::decode(const unsigned char *in)
{
    Reader r(in);
    // The loop variable has to be a reference, or the values read would be lost.
    for (std::uint16_t &block : Index)
        block = r.u16();
    SourceLen = r.u8();
    r.chars(Source, SOURCE_WIDTH);
    DateLen = r.u8();
    r.chars(Date, DATE_WIDTH);
    Time = r.u16();
    VersionLen = r.u8();
    r.chars(Version, VERSION_WIDTH);
    CompilerLen = r.u8();
    r.chars(Compiler, COMPILER_WIDTH);
    NoticeLen = r.u8();
    r.chars(Notice, NOTICE_WIDTH);
    SymTab = r.u16();
    SymEnd = r.u16();
    NamTab = r.u16();
    NamEnd = r.u16();
    LineTab = r.u16();
    LineEnd = r.u16();
    AddrSize = r.u8();
    HighAddr = r.u16();
    NextDir = r.u16();
    MemMapOfs = r.u16();
    MemMapEnd = r.u16();
    LocalVars = r.u16();
    LocalEnd = r.u16();
    CodType = r.u16();
    ProcessorLen = r.u8();
    r.chars(Processor, PROCESSOR_WIDTH);
    LSymTab = r.u16();
    LSymEnd = r.u16();
    MessTab = r.u16();
    MessEnd = r.u16();
    r.bytes(Spare, SPARE_WIDTH);
    TQ_ASSERT(r.at() == COD_BLOCK_SIZE);
}

bool operator==(const Block &a, const Block &b) { return a.bytes == b.bytes; }

// ---- Symbol ----

Symbol::Symbol(const std::string &name, std::uint8_t type, std::uint16_t value)
    : SymbolType(type), SymbolValue(value)
{
    const std::size_t len = name.size();
    // A name of exactly MAX_LENGTH is allowed. It fills the field and leaves no terminating zero,
    // so Name must be read together with NameLen.
    TQ_ASSERT(len <= MAX_LENGTH);
    setText(NameLen, Name, MAX_LENGTH, name);
}

Symbol::Symbol(const Symbol &other)
    : NameLen(other.NameLen), SymbolType(other.SymbolType), SymbolValue(other.SymbolValue)
{
    // Copies just the characters in use. The cap matters for a symbol fresh from decode(), whose
    // NameLen can exceed the field.
    std::memcpy(Name, other.Name, std::min<std::size_t>(NameLen, MAX_LENGTH));
}

Symbol &Symbol::operator=(const Symbol &other)
{
    // Without this test, assigning a symbol to itself would clear its name below before copying
    // it.
    if (this != &other) {
        NameLen = other.NameLen;
        // Zeroes what a longer previous name would leave behind: putting "ab" over "counter" must
        // not keep "unter", since encode() writes the whole field.
        std::memset(Name, 0, MAX_LENGTH);
        std::memcpy(Name, other.Name, std::min<std::size_t>(NameLen, MAX_LENGTH));
        SymbolType = other.SymbolType;
        SymbolValue = other.SymbolValue;
    }
    return *this;
}

std::string Symbol::name() const { return getText(NameLen, Name, MAX_LENGTH); }

// The record takes 1 + MAX_LENGTH + 1 + 2 bytes, with the name at full width.
void Symbol::encode(unsigned char *out) const
{
    Writer w(out);
    w.u8(NameLen);
    w.chars(Name, MAX_LENGTH);
    w.u8(SymbolType);
    w.u16(SymbolValue);
}

// NameLen is not checked here. Cod::make does that after decoding and rejects the table if it is
// above MAX_LENGTH; a NameLen of 0 marks an empty slot in the symbol table.
void Symbol::decode(const unsigned char *in)
{
    Reader r(in);
    NameLen = r.u8();
    r.chars(Name, MAX_LENGTH);
    SymbolType = r.u8();
    SymbolValue = r.u16();
}

// ---- SourceName ----

SourceName::SourceName(const std::string &name)
{
    const std::size_t len = name.size();
    // Stricter than the test in Symbol: the name must be shorter than the field, so at least one
    // zero follows it.
    TQ_ASSERT(len < MAX_LENGTH);
    setText(FileNameLen, FileName, MAX_LENGTH, name);
}

std::string SourceName::name() const { return getText(FileNameLen, FileName, MAX_LENGTH); }

void SourceName::encode(unsigned char *out) const
{
    Writer w(out);
    w.u8(FileNameLen);
    w.chars(FileName, MAX_LENGTH);
}

// As with Symbol, the caller has to check FileNameLen; name() merely limits it to the field.
void SourceName::decode(const unsigned char *in)
{
    Reader r(in);
    FileNameLen = r.u8();
    r.chars(FileName, MAX_LENGTH);
}

// ---- LineInfo, MemoryMap ----

void LineInfo::encode(unsigned char *out) const
{
    // One record is 1 + 1 + 2 + 2 = 6 bytes, so the 85 records of a block fill 510 bytes.
    Writer w(out);
    w.u8(FileNum);
    w.u8(Flags);
    w.u16(Line);
    w.u16(CodeAddress);
}

void LineInfo::decode(const unsigned char *in)
{
    Reader r(in);
    FileNum = r.u8();
    Flags = r.u8();
    Line = r.u16();
    CodeAddress = r.u16();
}

void MemoryMap::encode(unsigned char *out) const
{
    // Two 16-bit values at offsets 0 and 2 make up the 4-byte record, few enough to place without
    // a cursor.
    putU16(out, Start);
    putU16(out + 2, Last);
}

void MemoryMap::decode(const unsigned char *in)
{
    Start = getU16(in);
    Last = getU16(in + 2);
}

// ---- LongSymbol, DebugMsg ----

LongSymbol::LongSymbol(const std::string &name, std::uint16_t type, std::uint32_t value)
    : Name(name.substr(0, MAX_LENGTH)), Type(type), Value(value)
{
    // Takes the size of the member Name, already cut to MAX_LENGTH, and not of the parameter, so
    // that length and text agree.
    NameLen = static_cast<std::uint8_t>(Name.size());
}

DebugMsg::DebugMsg(std::uint32_t address, std::uint8_t type, std::uint8_t length, const std::string &text)
    : Address(byteSwap32(address)), Type(type), Msg(text.substr(0, length))
{
    // length is an upper limit, not the final value: "abc" with length 10 gives MsgLen 3, and
    // "abcdef" with length 4 gives "abcd" and MsgLen 4.
    MsgLen = static_cast<std::uint8_t>(Msg.size());
}

// ---- orderings ----

bool operator<(const Symbol &a, const Symbol &b) { return a.name() < b.name(); }
// Equality follows the ordering and looks at the name alone. Symbols with the same name but
// different types or values count as equal, so removing duplicates with this operator would keep
// just one of them.
bool operator==(const Symbol &a, const Symbol &b) { return a.name() == b.name(); }
bool operator<(const SourceName &a, const SourceName &b) { return a.name() < b.name(); }
bool operator==(const SourceName &a, const SourceName &b) { return a.name() == b.name(); }
bool operator<(const LongSymbol &a, const LongSymbol &b) { return a.Name < b.Name; }
bool operator==(const LongSymbol &a, const LongSymbol &b) { return a.Name == b.Name; }

bool operator<(const LineInfo &a, const LineInfo &b)
{
    if (a.FileNum != b.FileNum)
        return a.FileNum < b.FileNum;
    return a.Line < b.Line;
}

// Two records for the same line at different code addresses are equal here.
bool operator==(const LineInfo &a, const LineInfo &b) { return a.FileNum == b.FileNum && a.Line == b.Line; }
bool operator<(const MemoryMap &a, const MemoryMap &b) { return a.Start < b.Start; }
// Compares the start only, so ranges with the same Start and different Last are equal.
bool operator==(const MemoryMap &a, const MemoryMap &b) { return a.Start == b.Start; }
bool operator<(const LocalGroup &a, const LocalGroup &b) { return a.StartAddr < b.StartAddr; }
// The end address and the symbols of the group are ignored.
bool operator==(const LocalGroup &a, const LocalGroup &b) { return a.StartAddr == b.StartAddr; }
bool operator<(const DebugMsg &a, const DebugMsg &b) { return a.Address < b.Address; }
// Unlike the ordering, equality also looks at the text. Two different messages at one address are
// therefore unequal although neither is less than the other.
bool operator==(const DebugMsg &a, const DebugMsg &b) { return a.Address == b.Address && a.Msg == b.Msg; }
