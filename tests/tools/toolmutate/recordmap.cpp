// Finding the compile record of an image, sorting its symbols, and judging
// it by the record's rules.
#include "recordmap.h"

#include <map>
#include <set>
#include <tuple>

namespace toolmutate {

using compilerecord::Kind;
using compilerecord::Place;

namespace {

// The offset is not checked here, so each caller compares it with bytes.size() first.
const unsigned char *at(const std::string &bytes, std::size_t offset)
{
    return reinterpret_cast<const unsigned char *>(bytes.data()) + offset;
}

// The name of a symbol entry, inline or from the string table at strings
// ("" when the table lacks it).
std::string nameOf(const std::string &bytes, const syment &sym, std::size_t strings)
{
    if (!isLongName(sym))
        return inlineName(sym._n_name);
    // The table opens with its own length in four bytes, which must lie in the file before they
    // are read.
    if (strings + 4 > bytes.size())
        return std::string();
    const std::size_t length = getU32(at(bytes, strings));
    const std::size_t offset = sym._n_offset();
    // Offsets count from the start of the table, length field included, so the lowest one that can
    // hold a name is 4.
    if (offset < 4 || offset >= length || strings + length > bytes.size())
        return std::string();
    // The terminator must lie inside the table too: with length 10 and offset 4, a NUL found at 10
    // or later gives "".
    const std::size_t end = bytes.find('\0', strings + offset);
    if (end == std::string::npos || end >= strings + length)
        return std::string();
    return bytes.substr(strings + offset, end - strings - offset);
}

} // namespace

// Only a header or symbol table outside the bytes makes this fail; a section header outside them
// just leaves its section unknown.
bool mapRecord(const std::string &bytes, std::size_t base, ImageRecord &record)
{
    // The vectors are filled by push_back, so what an earlier call left must go first.
    record = ImageRecord();
    if (bytes.size() < base + FILHSZ + OPTHSZ)
        return false;
    filehdr header;
    decodeRecord(at(bytes, base), header);
    record.symbols = base + header.f_symptr;
    record.count = header.f_nsyms;
    // The first test keeps the subtraction from wrapping.
    if (record.symbols > bytes.size() || record.count > (bytes.size() - record.symbols) / SYMESZ)
        return false;
    // The kind of each section by its number.
    std::map<int, int> sectionKind;
    // Section numbers start at 1, so the header of section n is the one at position n - 1.
    for (std::size_t n = 1; n <= header.f_nscns; ++n) {
        const std::size_t h = base + FILHSZ + header.f_opthdr + SCNHSZ * (n - 1);
        if (h + SCNHSZ > bytes.size())
            break;
        scnhdr section;
        decodeRecord(at(bytes, h), section);
        sectionKind[static_cast<int>(n)] = scnKind(section);
    }
    // The entries as the reader types them: a symbol whose class, type and
    // name give an aux layout is followed by one aux entry.
    const std::size_t strings = record.symbols + SYMESZ * record.count;
    for (std::size_t i = 0; i < record.count; ++i) {
        syment sym;
        decodeRecord(at(bytes, record.symbols + SYMESZ * i), sym);
        TableEntry e;
        e.kind = compilerecord::kindOfEntry(sym);
        const auto section = sectionKind.find(sym.n_scnum);
        e.symbolClass = compilerecord::symbolClass(sym, section == sectionKind.end() ? SCN_UNKNOWN : section->second,
                                                   nameOf(bytes, sym, strings));
        e.value = sym.n_value;
        e.type = sym.n_type;
        record.table.push_back(e);
        // The aux entry gets a place of its own, so that an index into table is also the symbol
        // table's index: a symbol at 5 with an aux entry fills 5 and 6, and the loop goes on at 7.
        if (auxKind(sym) != AUX_NONE && i + 1 < record.count) {
            TableEntry aux;
            aux.aux = true;
            record.table.push_back(aux);
            ++i;
        }
    }
    // The record: a head followed by entries of the record alone.
    record.start = record.count;
    // Walks back from the end to the nearest head. With ten entries and a head at 7, start becomes
    // 7 if 8 and 9 have kinds; a plain symbol at 8 stops the walk and start stays 10.
    for (std::size_t i = record.table.size(); i > 0; --i) {
        const TableEntry &e = record.table[i - 1];
        if (e.aux || e.kind == nullptr)
            break;
        if (e.kind->place == Place::head) {
            record.start = i - 1;
            break;
        }
    }
    // An entry of the record's shape that lies before start counts as a named symbol here.
    for (std::size_t i = 0; i < record.table.size(); ++i) {
        const TableEntry &e = record.table[i];
        const std::uint32_t index = static_cast<std::uint32_t>(i);
        if (i >= record.start)
            record.entries.push_back({index, e.kind, e.value, e.type});
        else if (e.aux)
            record.aux.push_back(index);
        else
            record.named.push_back({index, e.symbolClass});
    }
    return true;
}

// Judges the whole table and not start or entries: a head followed by a plain symbol gives start
// == count, yet it breaks the rules.
bool breaksRules(const ImageRecord &r)
{
    const std::vector<TableEntry> &table = r.table;
    // One head, before every other entry of the record's shape.
    std::size_t head = table.size();
    for (std::size_t i = 0; i < table.size(); ++i) {
        const TableEntry &e = table[i];
        if (e.aux || e.kind == nullptr)
            continue;
        if (e.kind->place != Place::head) {
            if (head == table.size())
                return true;
            continue;
        }
        if (head != table.size())
            return true;
        head = i;
    }
    if (head == table.size())
        return false;  // no record
    // After this loop each entry behind the head has a kind, which the loop over them below
    // dereferences.
    for (std::size_t i = head + 1; i < table.size(); ++i) {
        if (table[i].aux || table[i].kind == nullptr)
            return true;
    }
    const TableEntry &options = table[head];
    if ((options.value & ~compilerecord::kKnownOptions) != 0 || !typeFits(*options.kind, options.type))
        return true;
    // Per kind and group (0 outside one) the symbols recorded; the groups'
    // functions, the routines, the groups that hold a routine's entry.
    std::set<std::tuple<Kind, std::size_t, std::uint32_t>> recorded;
    // The size of this list numbers the open group, from 1.
    std::vector<std::uint32_t> groups;
    std::set<std::uint32_t> routines;
    std::set<std::size_t> routineGroups;
    for (std::size_t i = head + 1; i < table.size(); ++i) {
        const TableEntry &e = table[i];
        const KindInfo &kind = *e.kind;
        // The comparison with head comes first, as it keeps table[e.value] in range.
        if (e.value >= head || table[e.value].aux || !mayName(kind, table[e.value].symbolClass) ||
            !typeFits(kind, e.type))
            return true;
        if (kind.place == Place::groupHead)
            groups.push_back(e.value);
        if (kind.place == Place::group && groups.empty())
            return true;
        if (kind.kind == Kind::isr)
            routines.insert(e.value);
        if (kind.routineOnly != nullptr)
            routineGroups.insert(groups.size() - 1);
        // Symbol 4 under one kind in groups 1 and 2 makes two different keys; twice in group 1,
        // the second emplace fails.
        if (!recorded.emplace(kind.kind, kind.place == Place::group ? groups.size() : 0, e.value).second)
            return true;
    }
    // Checked last, because the entry that makes a function a routine may follow its group.
    for (const std::size_t group : routineGroups) {
        if (routines.count(groups[group]) == 0)
            return true;
    }
    return false;
}

std::string recordEntryBytes(const KindInfo &kind, std::uint32_t value, std::uint16_t type)
{
    std::string bytes(SYMESZ, '\0');
    encodeRecord(compilerecord::recordEntry(kind, value, type), reinterpret_cast<unsigned char *>(&bytes[0]));
    return bytes;
}

// The string table moves back whole, so name offsets, which count from its start, stay right. The
// record passed in is not updated; map the image again before using it further.
void appendEntries(std::string &bytes, const ImageRecord &record, const std::string &entries)
{
    bytes.insert(record.symbols + SYMESZ * record.count, entries);
    // Taken after the insertion, which may move the string's buffer.
    unsigned char *image = reinterpret_cast<unsigned char *>(&bytes[0]);
    filehdr header;
    decodeRecord(image, header);
    header.f_nsyms = static_cast<std::uint32_t>(record.count + entries.size() / SYMESZ);
    encodeRecord(header, image);
}

} // namespace toolmutate
