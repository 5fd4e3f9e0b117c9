// Field-by-field encoding of the COFF records and the record-level predicates.
#include "coffrecords.h"

namespace {

// Moves COFF records between their structs and their packed little-endian bytes, and answers
// questions about decoded records. Each encodeRecord has a decodeRecord with the same offsets, and
// the two must change together. SymEntry picks the overload by record type, so auxKind has to tell
// a reader which aux layout applies before the entry is decoded. The predicates work on decoded
// fields only, and several build on one another: scnKind and auxKind return the first match of an
// ordered chain of them.
void putName(unsigned char *out, const char name[8])
{
    std::memcpy(out, name, 8);
}

void getName(const unsigned char *in, char name[8])
{
    std::memcpy(name, in, 8);
}

// Goes through getU32, so the word has the same value on a host of either byte order. The name has
// 8 bytes, so `at` may be at most 4.
std::uint32_t nameWord(const char name[8], int at)
{
    return getU32(reinterpret_cast<const unsigned char *>(name) + at);
}

// Offset 0x12 gives the bytes 00 00 00 00 12 00 00 00; the four leading zeros are what isLongName
// looks for.
void setNameWords(char name[8], std::uint32_t offset)
{
    unsigned char bytes[8];
    putU32(bytes, 0);
    putU32(bytes + 4, offset);
    std::memcpy(name, bytes, 8);
}

} // namespace

std::uint32_t scnhdr::_s_zeroes() const { return nameWord(_s_name, 0); }
std::uint32_t scnhdr::_s_offset() const { return nameWord(_s_name, 4); }
void scnhdr::setLongName(std::uint32_t offset) { setNameWords(_s_name, offset); }

std::uint32_t syment::_n_zeroes() const { return nameWord(_n_name, 0); }
std::uint32_t syment::_n_offset() const { return nameWord(_n_name, 4); }
void syment::setLongName(std::uint32_t offset) { setNameWords(_n_name, offset); }

// ---- encoding ----

void encodeRecord(const filehdr &r, unsigned char *out)
{
    putU16(out + 0, r.f_magic);
    putU16(out + 2, r.f_nscns);
    putU32(out + 4, r.f_timdat);
    putU32(out + 8, r.f_symptr);
    putU32(out + 12, r.f_nsyms);
    putU16(out + 16, r.f_opthdr);
    // The last field ends at 18 + 2 = 20, which is FILHSZ.
    putU16(out + 18, r.f_flags);
}

void decodeRecord(const unsigned char *in, filehdr &r)
{
    r.f_magic = getU16(in + 0);
    r.f_nscns = getU16(in + 2);
    r.f_timdat = getU32(in + 4);
    r.f_symptr = getU32(in + 8);
    r.f_nsyms = getU32(in + 12);
    r.f_opthdr = getU16(in + 16);
    r.f_flags = getU16(in + 18);
}

void encodeRecord(const opthdr &r, unsigned char *out)
{
    putU16(out + 0, r.magic);
    putU16(out + 2, r.vstamp);
    putU32(out + 4, r.proc_type);
    putU32(out + 8, r.rom_width_bits);
    putU32(out + 12, r.ram_width_bits);
}

void decodeRecord(const unsigned char *in, opthdr &r)
{
    r.magic = getU16(in + 0);
    r.vstamp = getU16(in + 2);
    r.proc_type = getU32(in + 4);
    r.rom_width_bits = getU32(in + 8);
    r.ram_width_bits = getU32(in + 12);
}

void encodeRecord(const scnhdr &r, unsigned char *out)
{
    // The name is copied as raw bytes, since an inline name and a string-table reference are both
    // already in file form there.
    putName(out, r._s_name);
    putU32(out + 8, r.s_paddr);
    putU32(out + 12, r.s_vaddr);
    putU32(out + 16, r.s_size);
    putU32(out + 20, r.s_scnptr);
    putU32(out + 24, r.s_relptr);
    putU32(out + 28, r.s_lnnoptr);
    // Both counts have 16 bits in the file, so one header describes at most 65535 relocations and
    // 65535 line numbers.
    putU16(out + 32, r.s_nreloc);
    putU16(out + 34, r.s_nlnno);
    putU32(out + 36, r.s_flags);
}

void decodeRecord(const unsigned char *in, scnhdr &r)
{
    getName(in, r._s_name);
    r.s_paddr = getU32(in + 8);
    r.s_vaddr = getU32(in + 12);
    r.s_size = getU32(in + 16);
    r.s_scnptr = getU32(in + 20);
    r.s_relptr = getU32(in + 24);
    r.s_lnnoptr = getU32(in + 28);
    r.s_nreloc = getU16(in + 32);
    r.s_nlnno = getU16(in + 34);
    r.s_flags = getU32(in + 36);
}

void encodeRecord(const reloc &r, unsigned char *out)
{
    putU32(out + 0, r.r_vaddr);
    putU32(out + 4, r.r_symndx);
    // The cast keeps the bit pattern of a negative offset: -2 becomes 0xFFFE, stored as FE FF.
    putU16(out + 8, static_cast<std::uint16_t>(r.r_offset));
    putU16(out + 10, r.r_type);
}

void decodeRecord(const unsigned char *in, reloc &r)
{
    r.r_vaddr = getU32(in + 0);
    r.r_symndx = getU32(in + 4);
    // Casting back through the signed type restores the sign, so 0xFFFE reads as -2 and not 65534.
    r.r_offset = static_cast<std::int16_t>(getU16(in + 8));
    r.r_type = getU16(in + 10);
}

void encodeRecord(const coff_lineno &r, unsigned char *out)
{
    putU32(out + 0, r.l_srcndx);
    putU16(out + 4, r.l_lnno);
    // The address lies at 6, straight behind the 2-byte line number. A struct in memory would
    // normally be padded to put it at 8, so the record cannot be copied whole.
    putU32(out + 6, r.l_paddr);
    putU16(out + 10, r.l_flags);
    putU32(out + 12, r.l_fcnndx);
}

void decodeRecord(const unsigned char *in, coff_lineno &r)
{
    r.l_srcndx = getU32(in + 0);
    r.l_lnno = getU16(in + 4);
    r.l_paddr = getU32(in + 6);
    r.l_flags = getU16(in + 10);
    r.l_fcnndx = getU32(in + 12);
}

void encodeRecord(const syment &r, unsigned char *out)
{
    putName(out, r._n_name);
    putU32(out + 8, r.n_value);
    // Special section numbers are negative: N_DEBUG, -2, is stored as FE FF.
    putU16(out + 12, static_cast<std::uint16_t>(r.n_scnum));
    putU16(out + 14, r.n_type);
    out[16] = r.n_sclass;
    out[17] = r.n_numaux;
}

void decodeRecord(const unsigned char *in, syment &r)
{
    getName(in, r._n_name);
    r.n_value = getU32(in + 8);
    // The sign matters here: read as unsigned, N_ABS would be 65535 and pass the `n_scnum > 0`
    // tests of isExtDef and isRelocatableSym.
    r.n_scnum = static_cast<std::int16_t>(getU16(in + 12));
    r.n_type = getU16(in + 14);
    r.n_sclass = in[16];
    r.n_numaux = in[17];
}

void encodeRecord(const aux_file &r, unsigned char *out)
{
    putU32(out + 0, r.x_offset);
    putU32(out + 4, r.x_incline);
}

void decodeRecord(const unsigned char *in, aux_file &r)
{
    r.x_offset = getU32(in + 0);
    r.x_incline = getU32(in + 4);
}

void encodeRecord(const aux_scn &r, unsigned char *out)
{
    putU32(out + 0, r.x_scnlen);
    putU16(out + 4, r.x_nreloc);
    putU16(out + 6, r.x_nlinno);
}

void decodeRecord(const unsigned char *in, aux_scn &r)
{
    r.x_scnlen = getU32(in + 0);
    r.x_nreloc = getU16(in + 4);
    r.x_nlinno = getU16(in + 6);
}

void encodeRecord(const aux_tag &r, unsigned char *out)
{
    // Bytes 0 to 5 and 8 to 11 are not touched, so storing a changed tag into an existing entry
    // keeps whatever they held.
    putU16(out + 6, r.x_size);
    putU32(out + 12, r.x_endndx);
}

void decodeRecord(const unsigned char *in, aux_tag &r)
{
    r.x_size = getU16(in + 6);
    r.x_endndx = getU32(in + 12);
}

void encodeRecord(const aux_eos &r, unsigned char *out)
{
    putU32(out + 0, r.x_tagndx);
    putU16(out + 6, r.x_size);
}

void decodeRecord(const unsigned char *in, aux_eos &r)
{
    r.x_tagndx = getU32(in + 0);
    r.x_size = getU16(in + 6);
}

void encodeRecord(const aux_fcn &r, unsigned char *out)
{
    putU32(out + 0, r.x_tagndx);
    // The size is 32 bits at 4 here, while the tag, end-of-structure, array and variable layouts
    // have 16 bits at 6. Decoding with the wrong record gives a wrong size without any error.
    putU32(out + 4, r.x_size);
    putU32(out + 8, r.x_lnnoptr);
    putU32(out + 12, r.x_endndx);
}

void decodeRecord(const unsigned char *in, aux_fcn &r)
{
    r.x_tagndx = getU32(in + 0);
    r.x_size = getU32(in + 4);
    r.x_lnnoptr = getU32(in + 8);
    r.x_endndx = getU32(in + 12);
}

void encodeRecord(const aux_arr &r, unsigned char *out)
{
    putU32(out + 0, r.x_tagndx);
    putU16(out + 4, r.x_lnno);
    putU16(out + 6, r.x_size);
    // The four dimensions lie at 8, 10, 12 and 14, and the entry's last two bytes stay as they
    // were.
    for (int d = 0; d < 4; ++d)
        putU16(out + 8 + 2 * d, r.x_dimen[d]);
}

void decodeRecord(const unsigned char *in, aux_arr &r)
{
    r.x_tagndx = getU32(in + 0);
    r.x_lnno = getU16(in + 4);
    r.x_size = getU16(in + 6);
    for (int d = 0; d < 4; ++d)
        r.x_dimen[d] = getU16(in + 8 + 2 * d);
}

void encodeRecord(const aux_eobf &r, unsigned char *out)
{
    // The line number shares its offset with aux_bobf and aux_arr; the other 16 bytes of the entry
    // are left alone.
    putU16(out + 4, r.x_lnno);
}

void decodeRecord(const unsigned char *in, aux_eobf &r)
{
    r.x_lnno = getU16(in + 4);
}

void encodeRecord(const aux_bobf &r, unsigned char *out)
{
    putU16(out + 4, r.x_lnno);
    putU32(out + 12, r.x_endndx);
}

void decodeRecord(const unsigned char *in, aux_bobf &r)
{
    r.x_lnno = getU16(in + 4);
    r.x_endndx = getU32(in + 12);
}

void encodeRecord(const aux_var &r, unsigned char *out)
{
    putU32(out + 0, r.x_tagndx);
    putU16(out + 6, r.x_size);
}

void decodeRecord(const unsigned char *in, aux_var &r)
{
    r.x_tagndx = getU32(in + 0);
    r.x_size = getU16(in + 6);
}

void encodeRecord(const gnu_lineno &r, unsigned char *out)
{
    putU32(out + 0, r.l_addr);
    putU16(out + 4, r.l_lnno);
}

void decodeRecord(const unsigned char *in, gnu_lineno &r)
{
    // The word is passed on as it is; the caller must look at l_lnno to know whether it holds a
    // symbol index or an address.
    r.l_addr = getU32(in + 0);
    r.l_lnno = getU16(in + 4);
}

void encodeRecord(const gnu_reloc &r, unsigned char *out)
{
    putU32(out + 0, r.r_vaddr);
    putU32(out + 4, r.r_symndx);
    // This variant stores no r_offset, so the type follows at 8 and the entry ends at 10,
    // GNU_RELSZ.
    putU16(out + 8, r.r_type);
}

void decodeRecord(const unsigned char *in, gnu_reloc &r)
{
    r.r_vaddr = getU32(in + 0);
    r.r_symndx = getU32(in + 4);
    r.r_type = getU16(in + 8);
}

bool operator==(const SymEntry &a, const SymEntry &b)
{
    // Compares the raw entry, so two entries also differ when only bytes that their record type
    // does not name differ.
    return std::memcmp(a.bytes, b.bytes, SYMESZ) == 0;
}

// ---- predicates ----

bool isLongName(const char name[8])
{
    // A name field of eight zero bytes counts as long too, with offset 0.
    return name[0] == 0 && name[1] == 0 && name[2] == 0 && name[3] == 0;
}

bool isLongName(const scnhdr &h) { return isLongName(h._s_name); }
bool isLongName(const syment &s) { return isLongName(s._n_name); }

std::string inlineName(const char name[8])
{
    std::size_t n = 0;
    // The bound comes first because a name of exactly 8 characters has no NUL behind it.
    while (n < 8 && name[n] != 0)
        ++n;
    return std::string(name, n);
}

bool isArraySym(const syment &s)
{
    // Above the 4 bits of the basic type lie six 2-bit fields, and an array in any of them counts.
    // For 0xD8 field 0 is 1 (DT_PTR) and field 1 is 3 (DT_ARY), so the result is true.
    for (int field = 0; field < 6; ++field) {
        if (((s.n_type >> (4 + 2 * field)) & 3) == DT_ARY)
            return true;
    }
    return false;
}

bool isFunctionSym(const syment &s)
{
    // Only the first derived field is tested: 0x20 is a function, but 0x90, a pointer to a
    // function, is not.
    return ((s.n_type >> 4) & 3) == DT_FCN;
}

bool isTagSym(const syment &s)
{
    return s.n_sclass == C_STRTAG || s.n_sclass == C_UNTAG || s.n_sclass == C_ENTAG;
}

bool isSueSym(const syment &s)
{
    // Masking drops the derived fields, so a pointer to a structure (0x18) passes as well as a
    // plain one (0x08).
    unsigned basic = s.n_type & 0xF;
    return basic == T_STRUCT || basic == T_UNION || basic == T_ENUM;
}

bool isSectionSym(const syment &s)
{
    // The dot is looked for in the inline bytes, so a C_STAT symbol whose name lives in the string
    // table does not pass.
    return s.n_sclass == C_SECTION || (s.n_sclass == C_STAT && s._n_name[0] == '.');
}

bool isRelocatableSym(const syment &s)
{
    // Undefined (0), absolute (-1) and debug (-2) symbols belong to no section that could move.
    if (s.n_scnum <= 0)
        return false;
    switch (s.n_sclass) {
    case C_EXT:
    case C_STAT:
    case C_LABEL:
    case C_BLOCK:
    case C_FCN:
        return true;
    default:
        return false;
    }
}

// An external symbol numbered N_ABS is neither a definition nor a reference by this pair of tests.
bool isExtDef(const syment &s) { return s.n_sclass == C_EXT && s.n_scnum > 0; }
bool isExtRef(const syment &s) { return s.n_sclass == C_EXT && s.n_scnum == 0; }
bool hasFcnIndex(const coff_lineno &l) { return (l.l_flags & LINENO_HASFCN) != 0; }
// The bit says the information was stripped, so a clear bit means it is present; hasLineNumbers
// and hasSymbols are inverted in the same way.
bool hasRelocInfo(const filehdr &f) { return (f.f_flags & F_RELFLG) == 0; }
bool isExecutable(const filehdr &f) { return (f.f_flags & F_EXEC) != 0; }
bool hasLineNumbers(const filehdr &f) { return (f.f_flags & F_LNNO) == 0; }
bool hasSymbols(const filehdr &f) { return (f.f_flags & F_NOSYMS) == 0; }
bool isCodeScn(const scnhdr &h) { return (h.s_flags & STYP_TEXT) != 0; }
bool isIdataScn(const scnhdr &h) { return (h.s_flags & STYP_DATA) != 0; }
bool isUdataScn(const scnhdr &h) { return (h.s_flags & STYP_BSS) != 0; }
bool isRomdataScn(const scnhdr &h) { return (h.s_flags & STYP_DATA_ROM) != 0; }
bool isAbsScn(const scnhdr &h) { return (h.s_flags & STYP_ABS) != 0; }
bool isSharedScn(const scnhdr &h) { return (h.s_flags & STYP_SHARED) != 0; }
bool isOverlayScn(const scnhdr &h) { return (h.s_flags & STYP_OVERLAY) != 0; }
bool isAccessScn(const scnhdr &h) { return (h.s_flags & STYP_ACCESS) != 0; }

int scnKind(const scnhdr &h)
{
    // The order decides when several kind bits are set: flags 0x0060 give SCN_CODE, not SCN_IDATA.
    if (isCodeScn(h))
        return SCN_CODE;
    if (isIdataScn(h))
        return SCN_IDATA;
    if (isUdataScn(h))
        return SCN_UDATA;
    if (isRomdataScn(h))
        return SCN_ROMDATA;
    return SCN_UNKNOWN;
}

int auxKind(const syment &s)
{
    // Without this test a symbol that has no aux entry could be given a layout, and a caller would
    // decode the next symbol as its aux entry.
    if (s.n_numaux == 0)
        return AUX_NONE;
    if (s.n_sclass == C_FILE)
        return AUX_FILE;
    if (s.n_sclass == C_EOS)
        return AUX_EOS;
    // isArraySym looks at all six levels, so a type with both an array and a function in it is
    // settled here as an array.
    if (isArraySym(s))
        return AUX_ARR;
    if (isFunctionSym(s))
        return AUX_FCN;
    // A name kept in the string table comes back empty and matches none of the four markers.
    const std::string name = inlineName(s._n_name);
    if (name == ".bf" || name == ".bb")
        return AUX_BOBF;
    if (name == ".ef" || name == ".eb")
        return AUX_EOBF;
    // Must precede isSueSym: a structure tag whose type is T_STRUCT passes both tests and would
    // otherwise be read as a variable.
    if (isTagSym(s))
        return AUX_TAG;
    if (isSueSym(s))
        return AUX_VAR;
    if (isSectionSym(s))
        return AUX_SCN;
    // Reached when an aux entry exists but none of the known layouts fits the symbol.
    return AUX_NONE;
}

void setScnFlags(scnhdr &h, int kind, bool absolute, bool shared, bool access)
{
    // Starting from zero drops every earlier flag, STYP_OVERLAY included, which no parameter can
    // set again.
    std::uint32_t flags = 0;
    if (absolute)
        flags |= STYP_ABS;
    if (shared)
        flags |= STYP_SHARED;
    if (access)
        flags |= STYP_ACCESS;
    switch (kind) {
    case SCN_CODE:
        flags |= STYP_TEXT;
        break;
    case SCN_IDATA:
        flags |= STYP_DATA;
        break;
    case SCN_UDATA:
        flags |= STYP_BSS;
        break;
    case SCN_ROMDATA:
        flags |= STYP_DATA_ROM;
        break;
    // Any other kind adds no kind bit, so scnKind later reports SCN_UNKNOWN.
    default:
        break;
    }
    h.s_flags = flags;
}

// Relocations at the same address tie here even when operator== tells them apart, so only a stable
// sort keeps their order.
bool operator<(const reloc &a, const reloc &b) { return a.r_vaddr < b.r_vaddr; }

bool operator==(const reloc &a, const reloc &b)
{
    return a.r_vaddr == b.r_vaddr && a.r_symndx == b.r_symndx && a.r_type == b.r_type;
}

bool operator<(const coff_lineno &a, const coff_lineno &b) { return a.l_lnno < b.l_lnno; }

bool operator==(const coff_lineno &a, const coff_lineno &b)
{
    return a.l_srcndx == b.l_srcndx && a.l_lnno == b.l_lnno && a.l_paddr == b.l_paddr;
}
