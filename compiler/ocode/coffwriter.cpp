// The compiler's object model: record images, names and the string table,
// section flags and symbol predicates, layout and writing.
#include "coffwriter.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <new>
#include <unordered_map>
#include <vector>

#include "cerror.h"
#include "driver.h"
#include "emitterstate.h"
#include "lifepool.h"
#include "tqassert.h"

static_assert(sizeof(CoffSymbolEntry) == SYMESZ, "symbol entries are written as they lie");

namespace {

// ---- little-endian fields ----

// On a little-endian host a field's bytes are its memory image: one copy.
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
constexpr bool kLittleHost = true;
#else
constexpr bool kLittleHost = false;
#endif

inline void put16(unsigned char *p, uint16_t v)
{
    if (kLittleHost) {
        std::memcpy(p, &v, 2);
        return;
    }
    p[0] = static_cast<unsigned char>(v);
    p[1] = static_cast<unsigned char>(v >> 8);
}

inline void put32(unsigned char *p, uint32_t v)
{
    if (kLittleHost) {
        std::memcpy(p, &v, 4);
        return;
    }
    put16(p, static_cast<uint16_t>(v));
    put16(p + 2, static_cast<uint16_t>(v >> 16));
}

inline uint16_t get16(const unsigned char *p)
{
    if (kLittleHost) {
        uint16_t v;
        std::memcpy(&v, p, 2);
        return v;
    }
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

inline uint32_t get32(const unsigned char *p)
{
    if (kLittleHost) {
        uint32_t v;
        std::memcpy(&v, p, 4);
        return v;
    }
    return static_cast<uint32_t>(get16(p)) | (static_cast<uint32_t>(get16(p + 2)) << 16);
}

// The name field as the two words that overlay it: zeroes, offset.
void setLongName(char name[8], uint32_t offset)
{
    unsigned char bytes[8];
    put32(bytes, 0);
    put32(bytes + 4, offset);
    std::memcpy(name, bytes, 8);
}

// The time stamp of an object: SOURCE_DATE_EPOCH when it holds a decimal
// number of seconds that fits the field, else the current time.
uint32_t timeStamp()
{
    const char *epoch = std::getenv("SOURCE_DATE_EPOCH");
    if (epoch != nullptr && *epoch != '\0' && std::strlen(epoch) <= 10 &&
        std::strspn(epoch, "0123456789") == std::strlen(epoch)) {
        const unsigned long long value = std::strtoull(epoch, nullptr, 10);
        if (value <= 0xFFFFFFFFull)
            return static_cast<uint32_t>(value);
    }
    return static_cast<uint32_t>(std::time(nullptr));
}

int derivedField(uint16_t type, int level)
{
    return (type >> (4 + 2 * level)) & 3;
}

bool hasName(const syment &entry, const char *name)
{
    return std::strncmp(entry._n_name, name, 8) == 0;
}

EmitterState &state()
{
    EmitterState *s = emitterState();
    TQ_ASSERT(s != NULL);
    return *s;
}

// One part of the file: a message when it cannot be written.
bool writeBlock(std::FILE *out, const void *bytes, size_t size)
{
    return size == 0 || std::fwrite(bytes, 1, size, out) == size;
}

// Appends a text of the given length to the string table under construction.
uint32_t addString(const char *text, size_t length)
{
    EmitterState &s = state();
    const uint32_t offset = s.sStringTableSize;
    if (s.sStringsCapacity - s.sStringsUsed < length + 1) {
        const std::size_t capacity = std::max({s.sStringsCapacity * 2, s.sStringsUsed + length + 1, std::size_t(4096)});
        char *grown = new (std::nothrow) char[capacity];
        if (grown == nullptr)
            raiseOutOfMemory();
        if (s.sStringsUsed != 0)
            std::memcpy(grown, s.sStrings.get(), s.sStringsUsed);
        s.sStrings.reset(grown);
        s.sStringsCapacity = capacity;
    }
    std::memcpy(s.sStrings.get() + s.sStringsUsed, text, length + 1);
    s.sStringsUsed += length + 1;
    const uint64_t size = uint64_t(offset) + length + 1;
    if (size > 0xFFFFFFFFull)
        cerror(100, "string table larger than 4 GB");
    s.sStringTableSize = static_cast<uint32_t>(size);
    return offset;
}

} // namespace

// ---- record images ----

void coffEncode(const filehdr &r, unsigned char *out)
{
    put16(out + 0, r.f_magic);
    put16(out + 2, r.f_nscns);
    put32(out + 4, r.f_timdat);
    put32(out + 8, r.f_symptr);
    put32(out + 12, r.f_nsyms);
    put16(out + 16, r.f_opthdr);
    put16(out + 18, r.f_flags);
}

void coffDecode(const unsigned char *in, filehdr &r)
{
    r.f_magic = get16(in + 0);
    r.f_nscns = get16(in + 2);
    r.f_timdat = get32(in + 4);
    r.f_symptr = get32(in + 8);
    r.f_nsyms = get32(in + 12);
    r.f_opthdr = get16(in + 16);
    r.f_flags = get16(in + 18);
}

void coffEncode(const opthdr &r, unsigned char *out)
{
    put16(out + 0, r.magic);
    put16(out + 2, r.vstamp);
    put32(out + 4, r.proc_type);
    put32(out + 8, r.rom_width_bits);
    put32(out + 12, r.ram_width_bits);
}

void coffDecode(const unsigned char *in, opthdr &r)
{
    r.magic = get16(in + 0);
    r.vstamp = get16(in + 2);
    r.proc_type = get32(in + 4);
    r.rom_width_bits = get32(in + 8);
    r.ram_width_bits = get32(in + 12);
}

void coffEncode(const scnhdr &r, unsigned char *out)
{
    std::memcpy(out, r._s_name, 8);
    put32(out + 8, r.s_paddr);
    put32(out + 12, r.s_vaddr);
    put32(out + 16, r.s_size);
    put32(out + 20, r.s_scnptr);
    put32(out + 24, r.s_relptr);
    put32(out + 28, r.s_lnnoptr);
    put16(out + 32, r.s_nreloc);
    put16(out + 34, r.s_nlnno);
    put32(out + 36, r.s_flags);
}

void coffDecode(const unsigned char *in, scnhdr &r)
{
    std::memcpy(r._s_name, in, 8);
    r.s_paddr = get32(in + 8);
    r.s_vaddr = get32(in + 12);
    r.s_size = get32(in + 16);
    r.s_scnptr = get32(in + 20);
    r.s_relptr = get32(in + 24);
    r.s_lnnoptr = get32(in + 28);
    r.s_nreloc = get16(in + 32);
    r.s_nlnno = get16(in + 34);
    r.s_flags = get32(in + 36);
}

void coffEncode(const reloc &r, unsigned char *out)
{
    put32(out + 0, r.r_vaddr);
    put32(out + 4, r.r_symndx);
    put16(out + 8, static_cast<uint16_t>(r.r_offset));
    put16(out + 10, r.r_type);
}

void coffDecode(const unsigned char *in, reloc &r)
{
    r.r_vaddr = get32(in + 0);
    r.r_symndx = get32(in + 4);
    r.r_offset = static_cast<int16_t>(get16(in + 8));
    r.r_type = get16(in + 10);
}

void coffEncode(const coff_lineno &r, unsigned char *out)
{
    put32(out + 0, r.l_srcndx);
    put16(out + 4, r.l_lnno);
    put32(out + 6, r.l_paddr);
    put16(out + 10, r.l_flags);
    put32(out + 12, r.l_fcnndx);
}

void coffDecode(const unsigned char *in, coff_lineno &r)
{
    r.l_srcndx = get32(in + 0);
    r.l_lnno = get16(in + 4);
    r.l_paddr = get32(in + 6);
    r.l_flags = get16(in + 10);
    r.l_fcnndx = get32(in + 12);
}

void coffEncode(const syment &r, unsigned char *out)
{
    std::memcpy(out, r._n_name, 8);
    put32(out + 8, r.n_value);
    put16(out + 12, static_cast<uint16_t>(r.n_scnum));
    put16(out + 14, r.n_type);
    out[16] = r.n_sclass;
    out[17] = r.n_numaux;
}

void coffDecode(const unsigned char *in, syment &r)
{
    std::memcpy(r._n_name, in, 8);
    r.n_value = get32(in + 8);
    r.n_scnum = static_cast<int16_t>(get16(in + 12));
    r.n_type = get16(in + 14);
    r.n_sclass = in[16];
    r.n_numaux = in[17];
}

void coffEncode(const aux_file &r, unsigned char *out)
{
    put32(out + 0, r.x_offset);
    put32(out + 4, r.x_incline);
}

void coffDecode(const unsigned char *in, aux_file &r)
{
    r.x_offset = get32(in + 0);
    r.x_incline = get32(in + 4);
}

void coffEncode(const aux_scn &r, unsigned char *out)
{
    put32(out + 0, r.x_scnlen);
    put16(out + 4, r.x_nreloc);
    put16(out + 6, r.x_nlinno);
}

void coffDecode(const unsigned char *in, aux_scn &r)
{
    r.x_scnlen = get32(in + 0);
    r.x_nreloc = get16(in + 4);
    r.x_nlinno = get16(in + 6);
}

void coffEncode(const aux_tag &r, unsigned char *out)
{
    put16(out + 6, r.x_size);
    put32(out + 12, r.x_endndx);
}

void coffDecode(const unsigned char *in, aux_tag &r)
{
    r.x_size = get16(in + 6);
    r.x_endndx = get32(in + 12);
}

void coffEncode(const aux_eos &r, unsigned char *out)
{
    put32(out + 0, r.x_tagndx);
    put16(out + 6, r.x_size);
}

void coffDecode(const unsigned char *in, aux_eos &r)
{
    r.x_tagndx = get32(in + 0);
    r.x_size = get16(in + 6);
}

void coffEncode(const aux_fcn &r, unsigned char *out)
{
    put32(out + 0, r.x_tagndx);
    put32(out + 4, r.x_size);
    put32(out + 8, r.x_lnnoptr);
    put32(out + 12, r.x_endndx);
}

void coffDecode(const unsigned char *in, aux_fcn &r)
{
    r.x_tagndx = get32(in + 0);
    r.x_size = get32(in + 4);
    r.x_lnnoptr = get32(in + 8);
    r.x_endndx = get32(in + 12);
}

void coffEncode(const aux_arr &r, unsigned char *out)
{
    put32(out + 0, r.x_tagndx);
    put16(out + 4, r.x_lnno);
    put16(out + 6, r.x_size);
    for (int i = 0; i < 4; ++i)
        put16(out + 8 + 2 * i, r.x_dimen[i]);
}

void coffDecode(const unsigned char *in, aux_arr &r)
{
    r.x_tagndx = get32(in + 0);
    r.x_lnno = get16(in + 4);
    r.x_size = get16(in + 6);
    for (int i = 0; i < 4; ++i)
        r.x_dimen[i] = get16(in + 8 + 2 * i);
}

void coffEncode(const aux_eobf &r, unsigned char *out)
{
    put16(out + 4, r.x_lnno);
}

void coffDecode(const unsigned char *in, aux_eobf &r)
{
    r.x_lnno = get16(in + 4);
}

void coffEncode(const aux_bobf &r, unsigned char *out)
{
    put16(out + 4, r.x_lnno);
    put32(out + 12, r.x_endndx);
}

void coffDecode(const unsigned char *in, aux_bobf &r)
{
    r.x_lnno = get16(in + 4);
    r.x_endndx = get32(in + 12);
}

void coffEncode(const aux_var &r, unsigned char *out)
{
    put32(out + 0, r.x_tagndx);
    put16(out + 6, r.x_size);
}

void coffDecode(const unsigned char *in, aux_var &r)
{
    r.x_tagndx = get32(in + 0);
    r.x_size = get16(in + 6);
}

syment coffSymbolOf(const CoffSymbolEntry &entry)
{
    syment s;
    coffDecode(entry.bytes, s);
    return s;
}

// ---- names and the string table ----

void coffSetSymbolName(syment *entry, const char *text)
{
    if (entry == nullptr || text == nullptr)
        return;
    const size_t length = std::strlen(text);
    std::memset(entry->_n_name, 0, 8);
    if (length == 0)
        entry->_n_name[1] = 1;
    else if (length <= 7)
        std::memcpy(entry->_n_name, text, length);
    else
        setLongName(entry->_n_name, addString(text, length));
}

void coffSetSectionName(scnhdr *header, const char *text)
{
    if (header == nullptr || text == nullptr)
        return;
    const size_t length = std::strlen(text);
    std::memset(header->_s_name, 0, 8);
    if (length <= 6)
        std::memcpy(header->_s_name, text, length);
    else
        setLongName(header->_s_name, addString(text, length));
}

uint32_t coffAddString(const char *text)
{
    return addString(text, std::strlen(text));
}

void buildStringTable()
{
    EmitterState &s = state();
    std::vector<uint8_t> &block = s.sCoff->strings;
    try {
        block.assign(s.sStringTableSize, 0);
    } catch (const std::bad_alloc &) {
        raiseOutOfMemory();
    }
    put32(block.data(), s.sStringTableSize);
    if (s.sStringsUsed != 0)
        std::memcpy(block.data() + 4, s.sStrings.get(), s.sStringsUsed);
}

std::string coffNameOf(const CoffFile *file, const char name[8])
{
    unsigned char bytes[8];
    std::memcpy(bytes, name, 8);
    if (get32(bytes) != 0)
        return std::string(name, strnlen(name, 8));
    const uint32_t offset = get32(bytes + 4);
    if (file == nullptr || offset < 4 || offset >= file->strings.size())
        return std::string();
    const char *text = reinterpret_cast<const char *>(file->strings.data()) + offset;
    return std::string(text, strnlen(text, file->strings.size() - offset));
}

// ---- the object's names ----

const char *emitterBaseName(const char *path)
{
    const char *base = path;
    for (const char *p = path; *p != '\0'; ++p) {
        if (*p == '/' || *p == '\\')
            base = p + 1;
    }
    return base;
}

const char *defaultSectionName(uint8_t type)
{
    static std::string sName;
    static const char *const prefixes[] = {nullptr, ".code_", ".idata_", ".udata_", ".romdata_"};
    TQ_ASSERT(type >= 1 && type <= 4);
    const EmitterState *s = emitterState();
    try {
        sName = prefixes[type];
        if (s != nullptr)
            sName += emitterBaseName(s->sObjectFileName.c_str());
    } catch (const std::bad_alloc &) {
        raiseOutOfMemory();
    }
    return sName.c_str();
}

// ---- the object ----

CoffFile *coffFileNew()
{
    CoffFile *file = new (std::nothrow) CoffFile();
    if (file == nullptr)
        std::printf("Out of memory. \n");
    return file;
}

void coffFileFree(CoffFile *file)
{
    delete file;
}

void coffFileLayout(CoffFile *file)
{
    filehdr &fh = file->fileHeader;
    const uint64_t count = file->sections.size();
    uint64_t raw = FILHSZ + OPTHSZ + SCNHSZ * count;
    uint64_t rawTotal = 0, relocTotal = 0, lineTotal = 0;
    for (const CoffFileSection &section : file->sections) {
        if ((section.header.s_flags & STYP_BSS) == 0)
            rawTotal += section.header.s_size;
        relocTotal += RELSZ * uint64_t(section.header.s_nreloc);
        lineTotal += LINESZ * uint64_t(section.header.s_nlnno);
    }
    uint64_t relocs = raw + rawTotal;
    uint64_t lines = relocs + relocTotal;
    const uint64_t symbols = lines + lineTotal;
    // Every part of the file is addressed by a 32-bit offset.
    TQ_ASSERT(symbols + SYMESZ * uint64_t(fh.f_nsyms) <= 0xFFFFFFFFull);

    fh.f_timdat = timeStamp();
    fh.f_symptr = fh.f_nsyms != 0 ? static_cast<uint32_t>(symbols) : 0;
    fh.f_opthdr = OPTHSZ;
    for (CoffFileSection &section : file->sections) {
        scnhdr &h = section.header;
        const bool udata = (h.s_flags & STYP_BSS) != 0;
        h.s_scnptr = h.s_size != 0 && !udata ? static_cast<uint32_t>(raw) : 0;
        h.s_relptr = h.s_nreloc != 0 ? static_cast<uint32_t>(relocs) : 0;
        h.s_lnnoptr = h.s_nlnno != 0 ? static_cast<uint32_t>(lines) : 0;
        if (!udata)
            raw += h.s_size;
        relocs += RELSZ * uint64_t(h.s_nreloc);
        lines += LINESZ * uint64_t(h.s_nlnno);
    }

    // Each function's aux entry points at the first line-number entry that
    // carries the function's index: per section, the place of the first entry
    // of every function index, from one pass over its entries.
    std::vector<std::unordered_map<uint32_t, size_t>> firstLines(file->sections.size());
    for (size_t n = 0; n < file->sections.size(); ++n) {
        size_t at = 0;
        uint32_t previous = 0;
        file->sections[n].lines.forEach([&](const coff_lineno &line) {
            if (at == 0 || line.l_fcnndx != previous)
                firstLines[n].try_emplace(line.l_fcnndx, at);
            previous = line.l_fcnndx;
            ++at;
        });
    }
    const uint32_t nsyms = static_cast<uint32_t>(file->symbols.size());
    for (uint32_t index = 0; index < nsyms; ++index) {
        // An entry without aux entries (most: labels, externals) is no
        // function's; its count is the entry's last byte.
        if (file->symbols[index].bytes[SYMESZ - 1] == 0)
            continue;
        const syment entry = coffSymbolOf(file->symbols[index]);
        if (coffAuxKind(entry) == AUX_FCN && index + 1 < nsyms && entry.n_scnum >= 1 &&
            static_cast<uint64_t>(entry.n_scnum) <= count) {
            const CoffFileSection &section = file->sections[entry.n_scnum - 1];
            const std::unordered_map<uint32_t, size_t> &first = firstLines[entry.n_scnum - 1];
            const auto found = first.find(index);
            if (found != first.end()) {
                aux_fcn aux;
                coffDecode(file->symbols[index + 1].bytes, aux);
                aux.x_lnnoptr = static_cast<uint32_t>(section.header.s_lnnoptr + LINESZ * found->second);
                coffEncode(aux, file->symbols[index + 1].bytes);
            }
        }
        index += entry.n_numaux;
    }
    fh.f_magic = COFF_MAGIC;
}

CoffWriteResult coffFileWriteChecked(const CoffFile *file, const char **failure)
{
    const char *name = file->name.c_str();
    std::FILE *out = std::fopen(name, "wb");
    if (out == nullptr)
        return COFF_NOT_OPENED;
    // Unbuffered: each part is one write, so a failure names its part.
    std::setvbuf(out, nullptr, _IONBF, 0);
    const char *failed = nullptr;
    const char *last = nullptr;
    auto write = [&](const void *bytes, size_t size, const char *message) {
        if (failed != nullptr)
            return;
        last = message;
        if (!writeBlock(out, bytes, size))
            failed = message;
    };

    unsigned char header[SCNHSZ];
    coffEncode(file->fileHeader, header);
    write(header, FILHSZ, "File '%s' could not write COFF file header. ");
    coffEncode(file->optHeader, header);
    write(header, OPTHSZ, "File '%s' could not write COFF optional file header. ");
    for (const CoffFileSection &section : file->sections) {
        coffEncode(section.header, header);
        write(header, SCNHSZ, "File '%s' could not write COFF section header. ");
    }
    for (const CoffFileSection &section : file->sections) {
        if (section.header.s_scnptr != 0 && section.header.s_size != 0) {
            TQ_ASSERT(section.rawData.size() == section.header.s_size);
            write(section.rawData.data(), section.rawData.size(), "File '%s' could not write COFF raw data. ");
        }
    }
    // Entries are encoded and written a slice at a time: the object's
    // entries are not held twice while it is written.
    constexpr size_t kSlice = 4096;
    std::vector<unsigned char> block;
    auto writeEntries = [&](const auto &entries, size_t size, const char *message) {
        // Every record's image fills its bytes: the buffer is zeroed once.
        block.assign(size * std::min(kSlice, entries.size()), 0);
        size_t filled = 0;
        entries.forEach([&](const auto &entry) {
            coffEncode(entry, block.data() + size * filled);
            if (++filled == kSlice) {
                write(block.data(), size * filled, message);
                filled = 0;
            }
        });
        if (filled != 0)
            write(block.data(), size * filled, message);
    };
    try {
        for (const CoffFileSection &section : file->sections) {
            if (section.header.s_nreloc == 0)
                continue;
            TQ_ASSERT(section.relocs.size() == section.header.s_nreloc);
            writeEntries(section.relocs, RELSZ, "File '%s' could not write COFF relocation entries. ");
        }
        for (const CoffFileSection &section : file->sections) {
            if (section.header.s_nlnno == 0)
                continue;
            TQ_ASSERT(section.lines.size() == section.header.s_nlnno);
            writeEntries(section.lines, LINESZ, "File '%s' could not write COFF line numbers. ");
        }
    } catch (const std::bad_alloc &) {
        std::fclose(out);
        removeOutputFile(name);
        raiseOutOfMemory();
    }
    if (file->fileHeader.f_nsyms != 0) {
        TQ_ASSERT(file->symbols.size() == file->fileHeader.f_nsyms);
        write(file->symbols.data(), SYMESZ * file->symbols.size(), "File '%s' could not write COFF symbol table. ");
    }
    const uint32_t strings = file->strings.size() >= 4 ? get32(file->strings.data()) : 0;
    if (strings != 0) {
        TQ_ASSERT(strings <= file->strings.size());
        write(file->strings.data(), strings, "File '%s' could not write COFF string table. ");
    }
    // A failure that only shows when the file is closed counts as one of the
    // last part written.
    if (std::fclose(out) != 0 && failed == nullptr)
        failed = last;
    if (failed == nullptr)
        return COFF_WRITTEN;
    removeOutputFile(name);
    *failure = failed;
    return COFF_NOT_WRITTEN;
}

int coffFileWrite(const CoffFile *file)
{
    const char *failure = nullptr;
    switch (coffFileWriteChecked(file, &failure)) {
    case COFF_WRITTEN:
        return 1;
    case COFF_NOT_WRITTEN:
        std::printf(failure, file->name.c_str());
        std::printf("\n");
        return 0;
    default:
        return 0;
    }
}

// ---- kinds, flags and predicates ----

int coffAuxKind(const syment &entry)
{
    if (entry.n_numaux == 0)
        return AUX_NONE;
    if (entry.n_sclass == C_FILE)
        return AUX_FILE;
    if (entry.n_sclass == C_EOS)
        return AUX_EOS;
    if (coffSymIsArray(entry))
        return AUX_ARR;
    if (coffSymIsFunction(entry))
        return AUX_FCN;
    if (hasName(entry, ".bf"))
        return AUX_BOBF;
    if (hasName(entry, ".ef"))
        return AUX_EOBF;
    if (hasName(entry, ".bb"))
        return AUX_BOBF;
    if (hasName(entry, ".eb"))
        return AUX_EOBF;
    if (coffSymIsTag(entry))
        return AUX_TAG;
    if (coffSymIsSue(entry))
        return AUX_VAR;
    if (coffSymIsSection(entry))
        return AUX_SCN;
    return AUX_NONE;
}

void coffScnSetFlags(scnhdr *header, int type, int absolute, int shared, int overlay, int access)
{
    static const uint32_t typeFlags[] = {0, STYP_TEXT, STYP_DATA, STYP_BSS, STYP_DATA_ROM};
    uint32_t flags = 0;
    if (absolute)
        flags |= STYP_ABS;
    if (shared)
        flags |= STYP_SHARED;
    if (overlay)
        flags |= STYP_OVERLAY;
    if (access)
        flags |= STYP_ACCESS;
    if (type >= 1 && type <= 4)
        flags |= typeFlags[type];
    header->s_flags = flags;
}

int coffScnType(const scnhdr &header)
{
    if (header.s_flags & STYP_TEXT)
        return 1;
    if (header.s_flags & STYP_DATA)
        return 2;
    if (header.s_flags & STYP_BSS)
        return 3;
    if (header.s_flags & STYP_DATA_ROM)
        return 4;
    return 0;
}

int coffScnIsShared(const scnhdr &header) { return (header.s_flags & STYP_SHARED) != 0; }
int coffScnIsOverlay(const scnhdr &header) { return (header.s_flags & STYP_OVERLAY) != 0; }
int coffScnIsAbsolute(const scnhdr &header) { return (header.s_flags & STYP_ABS) != 0; }

int coffSymIsArray(const syment &entry)
{
    for (int level = 0; level < 6; ++level) {
        if (derivedField(entry.n_type, level) == DT_ARY)
            return 1;
    }
    return 0;
}

int coffSymIsFunction(const syment &entry)
{
    return derivedField(entry.n_type, 0) == DT_FCN;
}

int coffSymIsTag(const syment &entry)
{
    return entry.n_sclass == C_STRTAG || entry.n_sclass == C_UNTAG || entry.n_sclass == C_ENTAG;
}

int coffSymIsSue(const syment &entry)
{
    const int basic = entry.n_type & 0xF;
    return basic == T_STRUCT || basic == T_UNION || basic == T_ENUM;
}

int coffSymIsSection(const syment &entry)
{
    return entry.n_sclass == C_SECTION;
}

int coffSymIsRelocatable(const syment &entry)
{
    switch (entry.n_sclass) {
    case C_EXT:
    case C_STAT:
    case C_LABEL:
    case C_BLOCK:
    case C_FCN:
        return entry.n_scnum > 0;
    default:
        return 0;
    }
}

int coffHasRelocs(const filehdr &header) { return (header.f_flags & F_RELFLG) == 0; }
int coffIsExecutable(const filehdr &header) { return (header.f_flags & F_EXEC) != 0; }
int coffHasLineNumbers(const filehdr &header) { return (header.f_flags & F_LNNO) == 0; }
int coffHasSymbols(const filehdr &header) { return (header.f_flags & F_NOSYMS) == 0; }
