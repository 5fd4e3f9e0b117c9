// Text dumps of a COD file and of its records.
#include <iomanip>
#include <string>
#include <vector>

#include "cod.h"
#include "data.h"
#include "textutil.h"

namespace {

// Widens a byte before printing. std::uint8_t is normally a character type, so streaming it
// directly would emit a character: 65 would appear as "A" instead of 65.
unsigned num(std::uint8_t v) { return v; }

std::string text(const char *field, std::size_t length, std::size_t width)
{
    // The field may be full and so have no terminating zero, which is why the length is passed
    // explicitly. Capping it at the width keeps a length byte taken from a file from running past
    // the array: length 20 in a 12-character field gives 12 characters.
    return std::string(field, length < width ? length : width);
}

} // namespace

// Returns a pointer that the caller must not free. It points into a table built on the first call
// and kept until the program ends, or to a string literal for codes outside the table.
const char *codTypeName(unsigned type)
{
    // Only the two kinds the converter writes have names of their own; the
    // others are named by their code.
    static const std::vector<std::string> names = [] {
        std::vector<std::string> table;
        // Pushing the entries in code order makes the index of each entry equal to its type code,
        // which the lookup below relies on.
        for (int code = 0; code < COD_TYPE_NAMES; ++code)
            table.push_back("type " + std::to_string(code));
        // These assignments replace entries the loop has already made, so they must come after it,
        // and both constants must be below COD_TYPE_NAMES.
        table[COD_TYPE_ADDRESS] = "address";
        table[COD_TYPE_CONSTANT] = "constant";
        return table;
    }();
    // type is unsigned, so one comparison covers the whole invalid range. Types read from a file
    // can be of any value that fits their field.
    return type < names.size() ? names[type].c_str() : "bad type";
}

std::ostream &operator<<(std::ostream &out, const Directory &d)
{
    out << "Directory: " << std::endl;
    for (int slot = 0; slot < COD_INDEX_SLOTS; ++slot) {
        // A slot of 0 means that no code block is assigned, the same test Cod::make uses when it
        // loads the blocks, so only used slots are listed.
        if (d.Index[slot] != 0)
            out << "   Index[" << slot << "]=" << d.Index[slot] << std::endl;
    }
    // Each length is printed as stored while the text beside it is clipped to its field, so a
    // length byte larger than the field still shows up in the dump. One-byte fields go through
    // num(); the 16-bit ones print as numbers without it.
    out << "   SourceLen=" << num(d.SourceLen) << std::endl
        << "   Source=" << text(d.Source, d.SourceLen, Directory::SOURCE_WIDTH) << std::endl
        << "   DateLen=" << num(d.DateLen) << std::endl
        << "   Date=" << text(d.Date, d.DateLen, Directory::DATE_WIDTH) << std::endl
        << "   Time=" << d.Time << std::endl
        << "   VersionLen=" << num(d.VersionLen) << std::endl
        << "   Version=" << text(d.Version, d.VersionLen, Directory::VERSION_WIDTH) << std::endl
        << "   CompilerLen=" << num(d.CompilerLen) << std::endl
        << "   Compiler=" << text(d.Compiler, d.CompilerLen, Directory::COMPILER_WIDTH) << std::endl
        << "   NoticeLen=" << num(d.NoticeLen) << std::endl
        << "   Notice=" << text(d.Notice, d.NoticeLen, Directory::NOTICE_WIDTH) << std::endl
        << "   SymTab=" << d.SymTab << std::endl
        << "   SymEnd=" << d.SymEnd << std::endl
        << "   NamTab=" << d.NamTab << std::endl
        << "   NamEnd=" << d.NamEnd << std::endl
        << "   LineTab=" << d.LineTab << std::endl
        << "   LineEnd=" << d.LineEnd << std::endl
        << "   AddrSize=" << num(d.AddrSize) << std::endl
        << "   HighAddr=" << d.HighAddr << std::endl
        << "   NextDir=" << d.NextDir << std::endl
        << "   MemMapOfs=" << d.MemMapOfs << std::endl
        << "   MemMapEnd=" << d.MemMapEnd << std::endl
        << "   LocalVars=" << d.LocalVars << std::endl
        << "   LocalEnd=" << d.LocalEnd << std::endl
        << "   CodType=" << d.CodType << std::endl
        << "   ProcessorLen=" << num(d.ProcessorLen) << std::endl
        << "   Processor=" << text(d.Processor, d.ProcessorLen, Directory::PROCESSOR_WIDTH) << std::endl
        << "   LSymTab=" << d.LSymTab << std::endl
        << "   LSymEnd=" << d.LSymEnd << std::endl
        << "   MessTab=" << d.MessTab << std::endl
        << "   MessEnd=" << d.MessEnd << std::endl
        << "   Spare=";
    // Spare has no length byte, so its full width is printed, in decimal.
    for (std::uint8_t byte : d.Spare)
        out << num(byte) << ' ';
    out << std::endl;
    return out;
}

std::ostream &operator<<(std::ostream &out, const Block &b)
{
    out << "Block: " << std::endl << "--sizeof(Block)=" << COD_BLOCK_SIZE << std::endl;
    // The layout of the bytes is left to the output operator of Data. The temporary lives only for
    // this statement, and b outlives it.
    out << Data(static_cast<std::uint32_t>(COD_BLOCK_SIZE), b.bytes.data());
    return out;
}

std::ostream &operator<<(std::ostream &out, const Symbol &s)
{
    // setw affects only the next item, so it is repeated for each column. It sets a minimum width
    // and cuts nothing: a one-character name gets 12 spaces before it under the default alignment.
    out << "Symbol: " << "   NameLen=" << std::setw(3) << num(s.NameLen) << ",  Name=" << std::setw(13)
        << s.name() << ",  SymbolType=" << std::setw(3) << num(s.SymbolType) << ",  SymbolValue="
        << std::setw(4) << s.SymbolValue << ", <" << codTypeName(s.SymbolType) << ">" << std::endl;
    return out;
}

std::ostream &operator<<(std::ostream &out, const SourceName &s)
{
    // The name comes last on the line and is left unpadded, since no column follows it.
    out << "SourceName: " << "   FileNameLen=" << std::setw(3) << num(s.FileNameLen) << ",  FileName=" << s.name()
        << std::endl;
    return out;
}

std::ostream &operator<<(std::ostream &out, const LineInfo &l)
{
    // The second argument of hexString follows the byte size of the field: 1 for Flags, 2 for
    // CodeAddress.
    out << "LineInfo: " << "   FileNum=" << std::setw(3) << num(l.FileNum) << ",  Flags=" << hexString(l.Flags, 1)
        << ",  Line=" << std::setw(5) << l.Line << ",  CodeAddress=" << hexString(l.CodeAddress, 2) << std::endl;
    return out;
}

std::ostream &operator<<(std::ostream &out, const MemoryMap &m)
{
    out << "MemoryMap: " << "   Start=" << hexString(m.Start, 2) << ",  Last=" << hexString(m.Last, 2) << std::endl;
    return out;
}

std::ostream &operator<<(std::ostream &out, const LongSymbol &s)
{
    // Type is 16 bits wide here, unlike the byte in Symbol, so it needs no num(). substr from
    // position 0 is valid even for an empty Name and stops at its end if length() is larger.
    out << "LongSymbol: " << "   NameLen=" << std::setw(3) << num(s.NameLen) << ",  Type=" << std::setw(3) << s.Type
        << ",  Value=" << std::setw(10) << hexString(s.Value, 4) << ",  Name= " << s.Name.substr(0, s.length())
        << ", <" << codTypeName(s.Type) << ">" << std::endl;
    return out;
}

std::ostream &operator<<(std::ostream &out, const LocalGroup &g)
{
    out << "LocalGroup----{" << std::endl
        << "   StartAddr=" << std::setw(10) << hexString(g.StartAddr, 4) << ",  EndAddr=" << std::setw(10)
        << hexString(g.EndAddr, 4) << std::endl;
    // Each symbol prints its own complete line. A group without symbols shows just its addresses
    // between the two marker lines.
    for (const Symbol &symbol : g.Symbols)
        out << symbol;
    out << "}----LocalGroup" << std::endl;
    return out;
}

std::ostream &operator<<(std::ostream &out, const DebugMsg &m)
{
    // Type is a byte and goes through num(). MsgLen is shown as stored, and the text is limited by
    // length().
    out << "DebugMsg: " << "   Address=" << std::setw(10) << hexString(m.Address, 4) << ",  Type=" << num(m.Type)
        << ",  MsgLen=" << std::setw(3) << num(m.MsgLen) << ",  Msg= " << m.Msg.substr(0, m.length()) << std::endl;
    return out;
}

// Prints the parts in the order in which Cod::make reads them: directories, symbols, source names,
// line tables, memory maps, long symbols, local groups, messages, code blocks.
void Cod::print(std::ostream &out) const
{
    for (std::size_t i = 0; i < cDirectory.size(); ++i)
        out << "Directory[" << i << "]=" << cDirectory[i];
    for (const Symbol &symbol : cSymbol)
        out << symbol;
    for (const SourceName &source : cSourceName)
        out << source;
    // The index j is the number of the owning directory, as Cod::make sizes this table to the
    // directory count. The heading is printed even when that directory has no lines.
    for (std::size_t j = 0; j < cLineInfoTable.size(); ++j) {
        out << "LineInfoTable[" << j << "]=" << std::endl;
        for (const LineInfo &line : cLineInfoTable[j])
            out << line;
    }
    for (std::size_t k = 0; k < cMemoryMapList.size(); ++k) {
        out << "MemoryMapList[" << k << "]=" << std::endl;
        for (const MemoryMap &range : cMemoryMapList[k])
            out << range;
    }
    for (const LongSymbol &symbol : cLongSymbol)
        out << symbol;
    for (const LocalGroup &group : cLocalGroup)
        out << group;
    for (const DebugMsg &msg : cDebugMsg)
        out << msg;
    for (std::size_t l = 0; l < cRawDataMap.size(); ++l) {
        out << "RawDataMap[" << l << "]=" << std::endl;
        // slot.first is the position in the directory's Index, not the block's number in the file;
        // slot.second is the block itself.
        for (const auto &slot : cRawDataMap[l])
            out << "Code Index=" << slot.first << std::endl << slot.second;
    }
}

std::ostream &operator<<(std::ostream &out, const Cod &cod)
{
    cod.print(out);
    return out;
}
