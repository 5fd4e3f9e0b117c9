// Finding the fields of COFF images and the members of libraries.
#include "coffmap.h"

#include "archive.h"
#include "coffrecords.h"

namespace toolmutate {

// Turns the raw bytes of a COFF image or a library into named places that can be read or
// overwritten one at a time. mapImage walks the headers, relocations, line entries, symbols and
// string table through a Mapper, which checks each place against the bytes and adds the image's
// base, so the fields it returns hold offsets of the whole file. getField and putField then work
// on such a field without a check of their own, so a field must come from a map of the same bytes
// or be tested first. mapLibrary finds where each member's image starts, which is the base
// mapImage needs.
std::uint32_t getField(const std::string &bytes, const Field &field)
{
    std::uint32_t value = 0;
    // Lowest byte first: the bytes 34 12 at width 2 give 0x34 | 0x12 << 8 = 0x1234. Without the
    // cast to unsigned char, a byte from 0x80 up could be sign-extended and set all the higher
    // bits.
    for (int k = 0; k < field.width; ++k)
        value |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[field.offset + k])) << (8 * k);
    return value;
}

// Overwrites in place and never changes the length, so other fields' offsets stay valid. Bits of
// value above the field's width are dropped.
void putField(std::string &bytes, const Field &field, std::uint32_t value)
{
    for (int k = 0; k < field.width; ++k)
        bytes[field.offset + k] = static_cast<char>((value >> (8 * k)) & 0xFF);
}

namespace {

// The fields of a record: name, offset, width.
struct FieldSpec {
    const char *name;
    // Counted from the start of the record; addRecord adds the record's own place in the image.
    std::size_t at;
    int width;
};

// The file header and the optional header.
const FieldSpec kHeaderFields[] = {{"f_magic", 0, 2},        {"f_nscns", 2, 2},         {"f_timdat", 4, 4},
                                   {"f_symptr", 8, 4},       {"f_nsyms", 12, 4},        {"f_opthdr", 16, 2},
                                   {"f_flags", 18, 2},       {"magic", 20, 2},          {"vstamp", 22, 2},
                                   {"proc_type", 24, 4},     {"rom_width_bits", 28, 4}, {"ram_width_bits", 32, 4}};
// mapImage reads s_size, s_scnptr's neighbours and the counts by the same offsets as literals (16,
// 24, 28, 32, 34), so a change here must be made there too.
const FieldSpec kSectionFields[] = {{"_s_zeroes", 0, 4}, {"_s_offset", 4, 4}, {"s_paddr", 8, 4},
                                    {"s_vaddr", 12, 4},  {"s_size", 16, 4},   {"s_scnptr", 20, 4},
                                    {"s_relptr", 24, 4}, {"s_lnnoptr", 28, 4}, {"s_nreloc", 32, 2},
                                    {"s_nlnno", 34, 2},  {"s_flags", 36, 4}};
const FieldSpec kRelocFields[] = {{"r_vaddr", 0, 4}, {"r_symndx", 4, 4}, {"r_offset", 8, 2}, {"r_type", 10, 2}};
const FieldSpec kLineFields[] = {
    {"l_srcndx", 0, 4}, {"l_lnno", 4, 2}, {"l_paddr", 6, 4}, {"l_flags", 10, 2}, {"l_fcnndx", 12, 4}};
// Symbol or aux entry alike: the fields of a symbol, and the words an aux
// entry keeps its indexes and sizes in.
const FieldSpec kEntryFields[] = {{"word0", 0, 4},   {"word4", 4, 4},  {"n_value", 8, 4},   {"n_scnum", 12, 2},
                                  {"n_type", 14, 2}, {"n_sclass", 16, 1}, {"n_numaux", 17, 1}};

// Takes offsets relative to the image's start. It keeps references to the bytes and the map, so
// both must outlive it.
class Mapper {
public:
    Mapper(const std::string &bytes, std::size_t base, ImageMap &map) : cBytes(bytes), cBase(base), cMap(map) {}

    // Compares n with what is left instead of adding it, so a huge n cannot wrap. With 100 bytes,
    // base 60 and at 30, 10 are left: n = 10 fits, 11 does not.
    bool has(std::size_t at, std::size_t n) const { return cBase + at <= cBytes.size() && n <= cBytes.size() - cBase - at; }

    Field field(const std::string &name, std::size_t at, int width) const { return Field{name, cBase + at, width}; }

    // Adds the field when it lies in the bytes.
    bool add(const std::string &name, std::size_t at, int width)
    {
        if (!has(at, static_cast<std::size_t>(width)))
            return false;
        cMap.fields.push_back(field(name, at, width));
        return true;
    }

    template <std::size_t N>
    void addRecord(const std::string &prefix, std::size_t at, const FieldSpec (&fields)[N])
    {
        // Each field is checked on its own, so a record cut short by the end of the bytes still
        // gives the fields that fit.
        for (const FieldSpec &f : fields)
            add(prefix + f.name, at + f.at, f.width);
    }

    // Unchecked: the caller must have tested the place with has() or add().
    std::uint32_t value(std::size_t at, int width) const { return getField(cBytes, field("", at, width)); }

private:
    const std::string &cBytes;
    std::size_t cBase;
    ImageMap &cMap;
};

} // namespace

ImageMap mapImage(const std::string &bytes, std::size_t base)
{
    ImageMap map;
    Mapper m(bytes, base, map);
    m.addRecord("", 0, kHeaderFields);
    // A header that is cut short leaves the map with the fields that fit and end at 0.
    if (!m.has(0, FILHSZ + OPTHSZ))
        return map;
    const std::size_t nscns = m.value(2, 2);
    const std::size_t symptr = m.value(8, 4);
    const std::size_t nsyms = m.value(12, 4);
    map.end = FILHSZ + OPTHSZ;

    for (std::size_t n = 0; n < nscns; ++n) {
        const std::size_t h = FILHSZ + OPTHSZ + SCNHSZ * n;
        if (!m.has(h, SCNHSZ))
            break;
        map.end = h + SCNHSZ;
        const std::string s = "section[" + std::to_string(n) + "].";
        m.addRecord(s, h, kSectionFields);
        const std::uint32_t size = m.value(h + 16, 4);
        const std::size_t relptr = m.value(h + 24, 4), lnnoptr = m.value(h + 28, 4);
        const std::size_t nreloc = m.value(h + 32, 2), nlnno = m.value(h + 34, 2);
        // The count and the pointer come from the image and may be wrong, so the walk also stops
        // at the first record that does not lie whole in the bytes.
        for (std::size_t k = 0; k < nreloc && m.has(relptr + RELSZ * k, RELSZ); ++k)
            m.addRecord(s + "reloc[" + std::to_string(k) + "].", relptr + RELSZ * k, kRelocFields);
        for (std::size_t k = 0; k < nlnno && m.has(lnnoptr + LINESZ * k, LINESZ); ++k) {
            const std::string name = s + "line[" + std::to_string(k) + "].";
            m.addRecord(name, lnnoptr + LINESZ * k, kLineFields);
            // The two lists grow together: the entry k of one belongs to the entry k of the other.
            map.lineAddresses.push_back(m.field(name + "l_paddr", lnnoptr + LINESZ * k + 6, 4));
            map.lineSectionSizes.push_back(size);
        }
    }

    // Aux entries are not skipped, so the index in numauxFields is the entry's index in the symbol
    // table.
    for (std::size_t i = 0; i < nsyms && m.has(symptr + SYMESZ * i, SYMESZ); ++i) {
        const std::string name = "entry[" + std::to_string(i) + "].";
        m.addRecord(name, symptr + SYMESZ * i, kEntryFields);
        map.numauxFields.push_back(m.field(name + "n_numaux", symptr + SYMESZ * i + 17, 1));
        map.symbolCount = i + 1;
    }
    // Placed by the count the header states, not by the entries found above.
    const std::size_t table = symptr + SYMESZ * nsyms;
    if (m.add("string table length", table, 4)) {
        const std::size_t length = m.value(table, 4);
        map.strings = base + table + 4;
        // The length includes its own 4 bytes. With base 0, a table at 1000 and length 20, the
        // text is 1004 to 1020. A length that is too small or runs past the bytes gives an empty
        // range.
        map.stringsEnd = length > 4 && m.has(table, length) ? base + table + length : map.strings;
        map.end = table + (length > 4 ? length : 4);
    }
    return map;
}

std::vector<SectionHeader> sectionHeaders(const std::string &bytes)
{
    std::vector<SectionHeader> headers;
    if (bytes.size() < FILHSZ)
        return headers;
    // Unlike mapImage, this steps over the optional header by the size the file header states.
    const std::size_t nscns = getField(bytes, Field{"", 2, 2});
    const std::size_t opthdr = getField(bytes, Field{"", 16, 2});
    for (std::size_t n = 0; n < nscns; ++n) {
        const std::size_t at = FILHSZ + opthdr + SCNHSZ * n;
        if (at + SCNHSZ > bytes.size())
            break;
        scnhdr h;
        decodeRecord(reinterpret_cast<const unsigned char *>(bytes.data()) + at, h);
        SectionHeader header;
        header.at = at;
        // Kept raw, so that two names can be compared, or one written over another, without
        // looking up the string table.
        header.nameField = bytes.substr(at, 8);
        header.paddr = h.s_paddr;
        header.size = h.s_size;
        header.kind = scnKind(h);
        headers.push_back(header);
    }
    return headers;
}

std::vector<Member> mapLibrary(const std::string &bytes)
{
    std::vector<Member> members;
    std::size_t pos = AR_SIGNATURE_SIZE;
    // The strict comparison wants at least one byte after the header, which also keeps the
    // subtraction below from wrapping.
    while (pos + AR_HEADER_SIZE < bytes.size()) {
        std::size_t size = 0;
        // Decimal digits up to the first other character, so a field of "120" padded with blanks
        // gives 120.
        for (std::size_t k = AR_SIZE_OFFSET; k < AR_SIZE_OFFSET + AR_SIZE_SIZE; ++k) {
            const char c = bytes[pos + k];
            if (c < '0' || c > '9')
                break;
            size = size * 10 + static_cast<std::size_t>(c - '0');
        }
        // The next header is found only through this size, so an unusable one ends the walk; the
        // members found before it are kept.
        if (size == 0 || size > bytes.size() - pos - AR_HEADER_SIZE)
            break;
        members.push_back(Member{pos, pos + AR_HEADER_SIZE, size});
        pos += AR_HEADER_SIZE + size;
    }
    return members;
}

} // namespace toolmutate
