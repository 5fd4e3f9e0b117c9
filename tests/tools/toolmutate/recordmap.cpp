// Finding the compile record of an image and sorting its symbols.
#include "recordmap.h"

#include <map>

#include "coffmap.h"
#include "coffrecords.h"

namespace toolmutate {

const std::vector<std::string> &recordTags()
{
    static const std::vector<std::string> tags = {".tqcc", ".romptr", ".isr",  ".bank",
                                                  ".fn",   ".call",   ".keep", ".save"};
    return tags;
}

namespace {

std::uint32_t u32(const std::string &bytes, std::size_t at) { return getField(bytes, Field{"", at, 4}); }
std::uint32_t u16(const std::string &bytes, std::size_t at) { return getField(bytes, Field{"", at, 2}); }

// The inline name of an entry, or "" for one in the string table.
std::string inlineNameAt(const std::string &bytes, std::size_t at)
{
    if (u32(bytes, at) == 0)
        return std::string();
    std::string name = bytes.substr(at, 8);
    const std::size_t nul = name.find('\0');
    return nul == std::string::npos ? name : name.substr(0, nul);
}

// The name of an entry, inline or from the string table at strings ("" when
// the table lacks it).
std::string nameAt(const std::string &bytes, std::size_t at, std::size_t strings)
{
    if (u32(bytes, at) != 0)
        return inlineNameAt(bytes, at);
    if (strings + 4 > bytes.size())
        return std::string();
    const std::size_t length = u32(bytes, strings);
    const std::size_t offset = u32(bytes, at + 4);
    if (offset < 4 || offset >= length || strings + length > bytes.size())
        return std::string();
    const std::size_t end = bytes.find('\0', strings + offset);
    if (end == std::string::npos || end >= strings + length)
        return std::string();
    return bytes.substr(strings + offset, end - strings - offset);
}

// The record tag of a symbol entry of the record's shape, else "".
std::string tagOf(const std::string &bytes, std::size_t at, const syment &sym)
{
    if (sym.n_scnum != N_DEBUG || sym.n_sclass != 0 || sym.n_numaux != 0)
        return std::string();
    const std::string name = inlineNameAt(bytes, at);
    for (const std::string &tag : recordTags()) {
        if (name == tag)
            return tag;
    }
    return std::string();
}

} // namespace

bool mapRecord(const std::string &bytes, std::size_t base, ImageRecord &record)
{
    record = ImageRecord();
    if (bytes.size() < base + FILHSZ + OPTHSZ)
        return false;
    const std::size_t nscns = u16(bytes, base + 2);
    const std::size_t opthdr = u16(bytes, base + 16);
    record.symbols = base + u32(bytes, base + 8);
    record.count = u32(bytes, base + 12);
    if (record.symbols > bytes.size() || record.count > (bytes.size() - record.symbols) / SYMESZ)
        return false;
    // The kind of each section by its number.
    std::map<int, int> sectionKind;
    for (std::size_t n = 1; n <= nscns; ++n) {
        const std::size_t at = base + FILHSZ + opthdr + SCNHSZ * (n - 1);
        if (at + SCNHSZ > bytes.size())
            break;
        scnhdr h;
        decodeRecord(reinterpret_cast<const unsigned char *>(bytes.data()) + at, h);
        sectionKind[static_cast<int>(n)] = scnKind(h);
    }
    // The entries as the reader types them: a symbol whose class, type and
    // name give an aux layout is followed by one aux entry.
    struct Read {
        syment sym;
        bool aux;
        std::string tag;
    };
    std::vector<Read> table;
    for (std::size_t i = 0; i < record.count; ++i) {
        const std::size_t at = record.symbols + SYMESZ * i;
        syment sym;
        decodeRecord(reinterpret_cast<const unsigned char *>(bytes.data()) + at, sym);
        table.push_back({sym, false, tagOf(bytes, at, sym)});
        if (auxKind(sym) != AUX_NONE && i + 1 < record.count) {
            table.push_back({syment(), true, std::string()});
            ++i;
        }
    }
    const std::size_t strings = record.symbols + SYMESZ * record.count;
    // The record: a ".tqcc" followed by entries of the record alone.
    record.start = record.count;
    for (std::size_t i = table.size(); i > 0; --i) {
        const Read &e = table[i - 1];
        if (e.aux || e.tag.empty())
            break;
        if (e.tag == ".tqcc") {
            record.start = i - 1;
            break;
        }
    }
    for (std::size_t i = 0; i < table.size(); ++i) {
        const Read &e = table[i];
        const std::uint32_t index = static_cast<std::uint32_t>(i);
        if (i >= record.start) {
            record.entries.push_back({index, e.tag, e.sym.n_value, e.sym.n_type});
            continue;
        }
        if (e.aux) {
            record.aux.push_back(index);
            continue;
        }
        const syment &s = e.sym;
        const bool function = ((s.n_type >> 4) & 3) == DT_FCN;
        const auto section = sectionKind.find(s.n_scnum);
        const int kind = section == sectionKind.end() ? SCN_UNKNOWN : section->second;
        const std::string name = nameAt(bytes, record.symbols + SYMESZ * i, strings);
        SymbolKind sorted = SymbolKind::other;
        if (s.n_sclass == C_EXT && s.n_scnum == 0)
            sorted = function                                ? SymbolKind::functionRef
                     : name.size() > 1 && name[0] == '.' ? SymbolKind::sectionRef
                                                             : SymbolKind::variableRef;
        else if ((s.n_sclass == C_EXT || s.n_sclass == C_STAT) && kind == SCN_CODE && function)
            sorted = s.n_sclass == C_EXT ? SymbolKind::function : SymbolKind::staticFunction;
        else if ((s.n_sclass == C_EXT || s.n_sclass == C_STAT) && (kind == SCN_UDATA || kind == SCN_IDATA) &&
                 !function)
            sorted = s.n_sclass == C_EXT ? SymbolKind::variable : SymbolKind::staticVariable;
        else if (s.n_sclass == C_EXT && s.n_scnum > 0 && section != sectionKind.end())
            sorted = SymbolKind::externalOther;
        record.named.push_back({index, sorted});
    }
    return true;
}

bool tagNames(const std::string &tag, SymbolKind kind)
{
    switch (kind) {
    case SymbolKind::function:
        return tag == ".romptr" || tag == ".isr" || tag == ".fn" || tag == ".call";
    case SymbolKind::staticFunction:
        return tag == ".fn" || tag == ".call";
    case SymbolKind::functionRef:
        return tag == ".romptr" || tag == ".call";
    case SymbolKind::variable:
        return tag == ".romptr" || tag == ".bank" || tag == ".keep";
    case SymbolKind::staticVariable:
        return tag == ".bank" || tag == ".keep";
    case SymbolKind::variableRef:
        return tag == ".romptr" || tag == ".bank";
    case SymbolKind::sectionRef:
        return tag == ".romptr" || tag == ".save";
    case SymbolKind::externalOther:
        return tag == ".romptr";
    default:
        return false;
    }
}

bool tagHasType(const std::string &tag, std::uint16_t type)
{
    if (tag == ".romptr")
        return (type & 0x7FFF) != 0;
    if (tag == ".isr")
        return type == 1 || type == 2;
    if (tag == ".bank")
        return true;
    return type == 0;
}

std::string recordEntryBytes(const std::string &tag, std::uint32_t value, std::uint16_t type)
{
    std::string bytes(SYMESZ, '\0');
    bytes.replace(0, tag.size(), tag);
    putField(bytes, Field{"", 8, 4}, value);
    putField(bytes, Field{"", 12, 2}, static_cast<std::uint16_t>(N_DEBUG));
    putField(bytes, Field{"", 14, 2}, type);
    return bytes;
}

void appendEntries(std::string &bytes, const ImageRecord &record, const std::string &entries)
{
    bytes.insert(record.symbols + SYMESZ * record.count, entries);
    putField(bytes, Field{"", 12, 4}, static_cast<std::uint32_t>(record.count + entries.size() / SYMESZ));
}

} // namespace toolmutate
