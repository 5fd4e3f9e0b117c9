// Records of the toolchain's COFF object format, with their flags and codes,
// the record-level predicates and comparisons, and the field-by-field
// little-endian encoding of every record: the one codec of the format, which
// the tools' Coff and the compiler's object writer both use.
//
// In memory a record is a plain struct with one member per field. On disk it
// is packed and little-endian; encodeRecord / decodeRecord move one record to
// or from its exact byte image, so no struct is ever written as it lies in
// memory.
#ifndef COFFRECORDS_H
#define COFFRECORDS_H

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "reloct.h"

// Sizes of the records in a file.
constexpr std::size_t FILHSZ = 20;     // filehdr
constexpr std::size_t OPTHSZ = 16;     // opthdr
constexpr std::size_t SCNHSZ = 40;     // scnhdr
constexpr std::size_t RELSZ = 12;      // reloc
constexpr std::size_t LINESZ = 16;     // coff_lineno
constexpr std::size_t SYMESZ = 18;     // syment and every aux entry
constexpr std::size_t GNU_RELSZ = 10;  // gnu_reloc (legacy images)
constexpr std::size_t GNU_LINESZ = 6;  // gnu_lineno (legacy images)

constexpr std::uint16_t COFF_MAGIC = 0x1234;

// File flags (f_flags).
constexpr std::uint16_t F_RELFLG = 0x0001;   // relocation information stripped
constexpr std::uint16_t F_EXEC = 0x0002;     // executable
constexpr std::uint16_t F_LNNO = 0x0004;     // line numbers stripped
constexpr std::uint16_t F_NOSYMS = 0x0080;   // symbols stripped
constexpr std::uint16_t F_GENERIC = 0x8000;  // compiled for a core family, not one device

// Section flags (s_flags).
constexpr std::uint32_t STYP_TEXT = 0x0020;      // code
constexpr std::uint32_t STYP_DATA = 0x0040;      // initialised data (idata)
constexpr std::uint32_t STYP_BSS = 0x0080;       // uninitialised data (udata)
constexpr std::uint32_t STYP_DATA_ROM = 0x0100;  // constant data in program memory
constexpr std::uint32_t STYP_ABS = 0x1000;       // absolute
constexpr std::uint32_t STYP_SHARED = 0x2000;    // shared
constexpr std::uint32_t STYP_OVERLAY = 0x4000;   // overlay
constexpr std::uint32_t STYP_ACCESS = 0x8000;    // access bank

// Section kinds, as scnKind gives them.
enum {
    SCN_UNKNOWN = 0,
    SCN_CODE = 1,
    SCN_IDATA = 2,
    SCN_UDATA = 3,
    SCN_ROMDATA = 4
};

// Special section numbers (n_scnum).
constexpr std::int16_t N_UNDEF = 0;
constexpr std::int16_t N_ABS = -1;
constexpr std::int16_t N_DEBUG = -2;

// Storage classes (n_sclass) that the library tests; others pass unchanged.
constexpr std::uint8_t C_EXT = 2;
constexpr std::uint8_t C_STAT = 3;
constexpr std::uint8_t C_LABEL = 6;
constexpr std::uint8_t C_STRTAG = 10;
constexpr std::uint8_t C_UNTAG = 12;
constexpr std::uint8_t C_ENTAG = 15;
constexpr std::uint8_t C_BLOCK = 100;
constexpr std::uint8_t C_FCN = 101;
constexpr std::uint8_t C_EOS = 102;
constexpr std::uint8_t C_FILE = 103;
constexpr std::uint8_t C_SECTION = 109;

// Basic types (bits 0-3 of n_type) and derived-type codes (2-bit fields).
constexpr std::uint16_t T_STRUCT = 8;
constexpr std::uint16_t T_UNION = 9;
constexpr std::uint16_t T_ENUM = 10;
constexpr std::uint16_t DT_NON = 0;
constexpr std::uint16_t DT_PTR = 1;
constexpr std::uint16_t DT_FCN = 2;
constexpr std::uint16_t DT_ARY = 3;

// Aux kinds: the layout of the aux entry behind a symbol.
enum {
    AUX_NONE = 0,
    AUX_FILE = 1,
    AUX_SCN = 2,
    AUX_TAG = 3,
    AUX_EOS = 4,
    AUX_FCN = 5,
    AUX_ARR = 6,
    AUX_EOBF = 7,
    AUX_BOBF = 8,
    AUX_VAR = 9
};

// Line-number flag: l_fcnndx is valid.
constexpr std::uint16_t LINENO_HASFCN = 0x0001;

struct filehdr {
    std::uint16_t f_magic = 0;
    std::uint16_t f_nscns = 0;
    std::uint32_t f_timdat = 0;
    std::uint32_t f_symptr = 0;
    std::uint32_t f_nsyms = 0;
    std::uint16_t f_opthdr = 0;
    std::uint16_t f_flags = 0;
};

struct opthdr {
    std::uint16_t magic = 0;
    std::uint16_t vstamp = 0;
    std::uint32_t proc_type = 0;
    std::uint32_t rom_width_bits = 0;
    std::uint32_t ram_width_bits = 0;
};

// The 8 name bytes of a section header or a symbol: an inline name padded with
// NUL bytes, or four zero bytes followed by a string-table offset.
struct scnhdr {
    char _s_name[8] = {};
    std::uint32_t s_paddr = 0;
    std::uint32_t s_vaddr = 0;
    std::uint32_t s_size = 0;
    std::uint32_t s_scnptr = 0;
    std::uint32_t s_relptr = 0;
    std::uint32_t s_lnnoptr = 0;
    std::uint16_t s_nreloc = 0;
    std::uint16_t s_nlnno = 0;
    std::uint32_t s_flags = 0;

    // The name bytes read as the two words that overlay them.
    std::uint32_t _s_zeroes() const;
    std::uint32_t _s_offset() const;
    // Makes the name a string-table reference: zeroes 0, offset as given.
    void setLongName(std::uint32_t offset);
};

struct reloc {
    std::uint32_t r_vaddr = 0;
    std::uint32_t r_symndx = 0;
    std::int16_t r_offset = 0;
    std::uint16_t r_type = 0;
};

struct coff_lineno {
    std::uint32_t l_srcndx = 0;
    std::uint16_t l_lnno = 0;
    std::uint32_t l_paddr = 0;
    std::uint16_t l_flags = 0;
    std::uint32_t l_fcnndx = 0;
};

struct syment {
    char _n_name[8] = {};
    std::uint32_t n_value = 0;
    std::int16_t n_scnum = 0;
    std::uint16_t n_type = 0;
    std::uint8_t n_sclass = 0;
    std::uint8_t n_numaux = 0;

    std::uint32_t _n_zeroes() const;
    std::uint32_t _n_offset() const;
    void setLongName(std::uint32_t offset);
};

// Aux entries. Each names only some of the 18 bytes of its entry; the bytes it
// does not name are kept by SymEntry when a record is stored into an entry.
struct aux_file {
    std::uint32_t x_offset = 0;   // 0: string-table offset of the file name
    std::uint32_t x_incline = 0;  // 4
};

struct aux_scn {
    std::uint32_t x_scnlen = 0;  // 0
    std::uint16_t x_nreloc = 0;  // 4
    std::uint16_t x_nlinno = 0;  // 6
};

struct aux_tag {
    std::uint16_t x_size = 0;    // 6
    std::uint32_t x_endndx = 0;  // 12
};

struct aux_eos {
    std::uint32_t x_tagndx = 0;  // 0
    std::uint16_t x_size = 0;    // 6
};

struct aux_fcn {
    std::uint32_t x_tagndx = 0;   // 0
    std::uint32_t x_size = 0;     // 4
    std::uint32_t x_lnnoptr = 0;  // 8
    std::uint32_t x_endndx = 0;   // 12
};

struct aux_arr {
    std::uint32_t x_tagndx = 0;      // 0
    std::uint16_t x_lnno = 0;        // 4
    std::uint16_t x_size = 0;        // 6
    std::uint16_t x_dimen[4] = {};   // 8
};

struct aux_eobf {
    std::uint16_t x_lnno = 0;  // 4
};

struct aux_bobf {
    std::uint16_t x_lnno = 0;    // 4
    std::uint32_t x_endndx = 0;  // 12
};

struct aux_var {
    std::uint32_t x_tagndx = 0;  // 0
    std::uint16_t x_size = 0;    // 6
};

// Records of the legacy variant, which readers convert.
struct gnu_lineno {
    std::uint32_t l_addr = 0;  // l_symndx when l_lnno is 0, else l_paddr
    std::uint16_t l_lnno = 0;
};

struct gnu_reloc {
    std::uint32_t r_vaddr = 0;
    std::uint32_t r_symndx = 0;
    std::uint16_t r_type = 0;
};

// Little-endian helpers over byte buffers. On a little-endian host a
// field's bytes are its memory image, and one copy moves them.
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
constexpr bool kCoffLittleHost = true;
#else
constexpr bool kCoffLittleHost = false;
#endif

inline std::uint16_t getU16(const unsigned char *p)
{
    if (kCoffLittleHost) {
        std::uint16_t v;
        std::memcpy(&v, p, 2);
        return v;
    }
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

inline std::uint32_t getU32(const unsigned char *p)
{
    if (kCoffLittleHost) {
        std::uint32_t v;
        std::memcpy(&v, p, 4);
        return v;
    }
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

inline void putU16(unsigned char *p, std::uint16_t v)
{
    if (kCoffLittleHost) {
        std::memcpy(p, &v, 2);
        return;
    }
    p[0] = static_cast<unsigned char>(v);
    p[1] = static_cast<unsigned char>(v >> 8);
}

inline void putU32(unsigned char *p, std::uint32_t v)
{
    if (kCoffLittleHost) {
        std::memcpy(p, &v, 4);
        return;
    }
    p[0] = static_cast<unsigned char>(v);
    p[1] = static_cast<unsigned char>(v >> 8);
    p[2] = static_cast<unsigned char>(v >> 16);
    p[3] = static_cast<unsigned char>(v >> 24);
}

// Field-by-field encoding. encodeRecord writes every byte the record names
// and leaves the others of the buffer as they are (for aux records that is
// the rest of the 18-byte entry); decodeRecord reads the named fields.
void encodeRecord(const filehdr &r, unsigned char *out);
void encodeRecord(const opthdr &r, unsigned char *out);
void encodeRecord(const scnhdr &r, unsigned char *out);
void encodeRecord(const reloc &r, unsigned char *out);
void encodeRecord(const coff_lineno &r, unsigned char *out);
void encodeRecord(const syment &r, unsigned char *out);
void encodeRecord(const aux_file &r, unsigned char *out);
void encodeRecord(const aux_scn &r, unsigned char *out);
void encodeRecord(const aux_tag &r, unsigned char *out);
void encodeRecord(const aux_eos &r, unsigned char *out);
void encodeRecord(const aux_fcn &r, unsigned char *out);
void encodeRecord(const aux_arr &r, unsigned char *out);
void encodeRecord(const aux_eobf &r, unsigned char *out);
void encodeRecord(const aux_bobf &r, unsigned char *out);
void encodeRecord(const aux_var &r, unsigned char *out);
void encodeRecord(const gnu_lineno &r, unsigned char *out);
void encodeRecord(const gnu_reloc &r, unsigned char *out);

void decodeRecord(const unsigned char *in, filehdr &r);
void decodeRecord(const unsigned char *in, opthdr &r);
void decodeRecord(const unsigned char *in, scnhdr &r);
void decodeRecord(const unsigned char *in, reloc &r);
void decodeRecord(const unsigned char *in, coff_lineno &r);
void decodeRecord(const unsigned char *in, syment &r);
void decodeRecord(const unsigned char *in, aux_file &r);
void decodeRecord(const unsigned char *in, aux_scn &r);
void decodeRecord(const unsigned char *in, aux_tag &r);
void decodeRecord(const unsigned char *in, aux_eos &r);
void decodeRecord(const unsigned char *in, aux_fcn &r);
void decodeRecord(const unsigned char *in, aux_arr &r);
void decodeRecord(const unsigned char *in, aux_eobf &r);
void decodeRecord(const unsigned char *in, aux_bobf &r);
void decodeRecord(const unsigned char *in, aux_var &r);
void decodeRecord(const unsigned char *in, gnu_lineno &r);
void decodeRecord(const unsigned char *in, gnu_reloc &r);

// One 18-byte entry of a symbol table: a symbol entry or an aux entry, as the
// bytes of the file. get<T>() reads it as record T, set(T) stores the fields
// of T and keeps the bytes T does not name.
struct SymEntry {
    unsigned char bytes[SYMESZ] = {};

    SymEntry() = default;
    template <class T>
    explicit SymEntry(const T &record)
    {
        set(record);
    }

    template <class T>
    T get() const
    {
        T record;
        decodeRecord(bytes, record);
        return record;
    }

    template <class T>
    void set(const T &record)
    {
        encodeRecord(record, bytes);
    }

    // The entry read as a symbol entry.
    syment sym() const { return get<syment>(); }
};

bool operator==(const SymEntry &a, const SymEntry &b);
inline bool operator!=(const SymEntry &a, const SymEntry &b) { return !(a == b); }

// Record-level predicates.
bool isLongName(const char name[8]);
bool isLongName(const scnhdr &h);
bool isLongName(const syment &s);
bool isArraySym(const syment &s);
bool isFunctionSym(const syment &s);
bool isTagSym(const syment &s);
bool isSueSym(const syment &s);
bool isSectionSym(const syment &s);
bool isRelocatableSym(const syment &s);
bool isExtDef(const syment &s);
bool isExtRef(const syment &s);
bool hasFcnIndex(const coff_lineno &l);
bool hasRelocInfo(const filehdr &f);
bool isExecutable(const filehdr &f);
bool hasLineNumbers(const filehdr &f);
bool hasSymbols(const filehdr &f);
bool isCodeScn(const scnhdr &h);
bool isIdataScn(const scnhdr &h);
bool isUdataScn(const scnhdr &h);
bool isRomdataScn(const scnhdr &h);
bool isAbsScn(const scnhdr &h);
bool isSharedScn(const scnhdr &h);
bool isOverlayScn(const scnhdr &h);
bool isAccessScn(const scnhdr &h);

// The inline name of a name field: its 8 bytes up to the first NUL (empty when
// the name lives in the string table).
std::string inlineName(const char name[8]);

// Section kind 0 to 4 from s_flags (code, idata, udata, romdata, in that order).
int scnKind(const scnhdr &h);
// Aux kind of a symbol entry (AUX_NONE to AUX_VAR).
int auxKind(const syment &s);
// Replaces s_flags: the kind's bit and the absolute, shared and access bits.
void setScnFlags(scnhdr &h, int kind, bool absolute, bool shared, bool access);

// Relocations order by r_vaddr and are equal when r_vaddr, r_symndx and
// r_type are; line numbers order by l_lnno and are equal when l_srcndx,
// l_lnno and l_paddr are.
bool operator<(const reloc &a, const reloc &b);
bool operator==(const reloc &a, const reloc &b);
inline bool operator!=(const reloc &a, const reloc &b) { return !(a == b); }
bool operator<(const coff_lineno &a, const coff_lineno &b);
bool operator==(const coff_lineno &a, const coff_lineno &b);
inline bool operator!=(const coff_lineno &a, const coff_lineno &b) { return !(a == b); }

#endif
