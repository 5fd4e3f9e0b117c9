// The records' byte images, predicates, kinds and comparisons.
#include <gtest/gtest.h>

#include <string>

#include "coffrecords.h"

namespace {

// Holds the records to their exact bytes and the predicates to their truth tables. image() turns a
// record into bytes and hex() makes them text, so a mismatch can be read field by field; expected
// strings are often split where fields end. The symbol tests build their input with sym() and go
// through tables of cases whose order shows which rule wins. Records start from their defaults,
// and several tests rely on those being zero.
std::string hex(const unsigned char *bytes, std::size_t n)
{
    static const char digits[] = "0123456789abcdef";
    std::string text;
    for (std::size_t i = 0; i < n; ++i) {
        text += digits[bytes[i] >> 4];
        text += digits[bytes[i] & 0xF];
    }
    return text;
}

// Encodes, decodes into a new record and encodes that again. A field that decodeRecord() forgets
// keeps its default in the new record, so the two images differ as long as the test gave that
// field another value. Hence the fields are mostly set to distinct non-zero numbers.
template <class T>
std::string image(const T &record, std::size_t n)
{
    // SYMESZ is 18, so 54 bytes are enough for the largest record here, the 40-byte section
    // header.
    unsigned char bytes[SYMESZ * 3] = {};
    encodeRecord(record, bytes);
    T back;
    decodeRecord(bytes, back);
    unsigned char again[SYMESZ * 3] = {};
    encodeRecord(back, again);
    EXPECT_EQ(hex(bytes, n), hex(again, n)) << "decode does not invert encode";
    return hex(bytes, n);
}

TEST(CoffRecords, HeadersAreLittleEndianAtTheirOffsets)
{
    filehdr f;
    // The digits differ from field to field, so swapped fields or a wrong byte order show at once:
    // 0x1234 must come out as 3412.
    f.f_magic = 0x1234;
    f.f_nscns = 0x0203;
    f.f_timdat = 0x04050607;
    f.f_symptr = 0x08090a0b;
    f.f_nsyms = 0x0c0d0e0f;
    f.f_opthdr = 0x1011;
    f.f_flags = 0x8002;
    EXPECT_EQ(image(f, FILHSZ), "34120302070605040b0a09080f0e0d0c11100280");

    opthdr o;
    o.magic = 0x0102;
    o.vstamp = 0x0304;
    o.proc_type = 0x452a;
    o.rom_width_bits = 14;
    o.ram_width_bits = 8;
    EXPECT_EQ(image(o, OPTHSZ), "020104032a4500000e00000008000000");

    scnhdr s;
    std::memcpy(s._s_name, "abcdefgh", 8);
    s.s_paddr = 1;
    s.s_vaddr = 2;
    s.s_size = 3;
    s.s_scnptr = 4;
    s.s_relptr = 5;
    s.s_lnnoptr = 6;
    s.s_nreloc = 7;
    s.s_nlnno = 8;
    s.s_flags = 0x8020;
    EXPECT_EQ(image(s, SCNHSZ),
              "6162636465666768" "01000000" "02000000" "03000000" "04000000" "05000000" "06000000"
              "0700" "0800" "20800000");
}

TEST(CoffRecords, UnalignedFieldsOfEntries)
{
    reloc r;
    r.r_vaddr = 0x11223344;
    r.r_symndx = 5;
    // Two's complement in 16 bits: -2 is 0xfffe, stored as fe ff.
    r.r_offset = -2;
    r.r_type = RELOCT_SCNEND_LFSR2;
    EXPECT_EQ(image(r, RELSZ), "44332211" "05000000" "feff" "2000");

    coff_lineno l;
    l.l_srcndx = 1;
    l.l_lnno = 0x0203;
    // Offset 6 is no multiple of four. A compiler would normally pad before this field, so the
    // record cannot simply be copied from memory.
    l.l_paddr = 0x04050607;  // at offset 6
    l.l_flags = 1;
    l.l_fcnndx = 0x0a0b0c0d;  // at offset 12
    EXPECT_EQ(image(l, LINESZ), "01000000" "0302" "07060504" "0100" "0d0c0b0a");

    syment y;
    std::memcpy(y._n_name, "main\0\0\0\0", 8);
    y.n_value = 0x100;
    y.n_scnum = -2;
    y.n_type = 0x0020;
    y.n_sclass = C_EXT;
    y.n_numaux = 1;
    EXPECT_EQ(image(y, SYMESZ), "6d61696e00000000" "00010000" "feff" "2000" "02" "01");

    gnu_lineno g;
    g.l_addr = 0x10;
    g.l_lnno = 3;
    // Six bytes, and ten for gnu_reloc below: the images carry no padding at the end, which sizeof
    // would normally count.
    EXPECT_EQ(image(g, GNU_LINESZ), "10000000" "0300");
    gnu_reloc gr;
    gr.r_vaddr = 1;
    gr.r_symndx = 2;
    gr.r_type = 3;
    EXPECT_EQ(image(gr, GNU_RELSZ), "01000000" "02000000" "0300");
}

TEST(CoffRecords, AuxEntriesPlaceFieldsAndKeepUnnamedBytes)
{
    struct Case {
        const char *what;
        SymEntry entry;
        const char *bytes;
    };
    aux_file file;
    file.x_offset = 4;
    file.x_incline = 9;
    aux_scn scn;
    scn.x_scnlen = 0x10;
    scn.x_nreloc = 2;
    scn.x_nlinno = 3;
    aux_tag tag;
    tag.x_size = 5;
    tag.x_endndx = 6;
    aux_eos eos;
    eos.x_tagndx = 7;
    eos.x_size = 8;
    aux_fcn fcn;
    fcn.x_tagndx = 1;
    fcn.x_size = 2;
    fcn.x_lnnoptr = 3;
    fcn.x_endndx = 4;
    aux_arr arr;
    arr.x_tagndx = 1;
    arr.x_lnno = 2;
    arr.x_size = 3;
    arr.x_dimen[0] = 4;
    arr.x_dimen[1] = 5;
    arr.x_dimen[2] = 6;
    arr.x_dimen[3] = 7;
    aux_eobf eobf;
    eobf.x_lnno = 0x0102;
    aux_bobf bobf;
    bobf.x_lnno = 3;
    bobf.x_endndx = 4;
    aux_var var;
    var.x_tagndx = 9;
    var.x_size = 10;
    // Every entry starts as 0xee bytes so the untouched ones show.
    auto filled = [](auto record) {
        SymEntry e;
        std::memset(e.bytes, 0xee, SYMESZ);
        e.set(record);
        return e;
    };
    // ee in an expected string marks bytes no field covers. For the tag, six of them come before
    // x_size at offset 6 and four lie between it and x_endndx at offset 12.
    const Case cases[] = {
        {"file", filled(file), "04000000" "09000000" "eeeeeeeeeeeeeeeeeeee"},
        {"scn", filled(scn), "10000000" "0200" "0300" "eeeeeeeeeeeeeeeeeeee"},
        {"tag", filled(tag), "eeeeeeeeeeee" "0500" "eeeeeeee" "06000000" "eeee"},
        {"eos", filled(eos), "07000000" "eeee" "0800" "eeeeeeeeeeeeeeeeeeee"},
        {"fcn", filled(fcn), "01000000" "02000000" "03000000" "04000000" "eeee"},
        {"arr", filled(arr), "01000000" "0200" "0300" "0400050006000700" "eeee"},
        {"eobf", filled(eobf), "eeeeeeee" "0201" "eeeeeeeeeeeeeeeeeeeeeeee"},
        {"bobf", filled(bobf), "eeeeeeee" "0300" "eeeeeeeeeeee" "04000000" "eeee"},
        {"var", filled(var), "09000000" "eeee" "0a00" "eeeeeeeeeeeeeeeeeeee"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(hex(c.entry.bytes, SYMESZ), c.bytes) << c.what;
    // Index 4 is the "fcn" case, so this depends on the order of the table.
    EXPECT_EQ(cases[4].entry.get<aux_fcn>().x_lnnoptr, 3u);
}

TEST(CoffRecords, NamesInlineOrInTheStringTable)
{
    syment s;
    // A full name has no terminating zero, so inlineName() must stop after eight characters.
    std::memcpy(s._n_name, "abcdefgh", 8);
    EXPECT_FALSE(isLongName(s));
    EXPECT_EQ(inlineName(s._n_name), "abcdefgh");
    std::memcpy(s._n_name, "x\0\0\0\0\0\0\0", 8);
    EXPECT_FALSE(isLongName(s)) << "a one-character name is inline";
    EXPECT_EQ(inlineName(s._n_name), "x");
    // A long name is four zero bytes followed by the 32-bit offset into the string table.
    s.setLongName(0x1234);
    EXPECT_TRUE(isLongName(s));
    EXPECT_EQ(s._n_zeroes(), 0u);
    EXPECT_EQ(s._n_offset(), 0x1234u);
    scnhdr h;
    h.setLongName(40);
    EXPECT_TRUE(isLongName(h));
    EXPECT_EQ(h._s_offset(), 40u);
    // Three zero bytes are not enough: the fourth is 1, so the name counts as inline. All four
    // bytes have to be looked at.
    std::memcpy(h._s_name, "\0\0\0\1", 4);
    EXPECT_FALSE(isLongName(h));
}

// strncpy() suits the field: it fills a short name with zeros up to eight bytes and adds no
// terminator to one of eight. The default section number 1 makes the symbol a defined one.
syment sym(const char *name, std::uint16_t type, std::uint8_t sclass, std::uint8_t numaux,
           std::int16_t scnum = 1)
{
    syment s;
    std::strncpy(s._n_name, name, 8);
    s.n_type = type;
    s.n_sclass = sclass;
    s.n_numaux = numaux;
    s.n_scnum = scnum;
    return s;
}

TEST(CoffRecords, AuxKindTestsInOrder)
{
    struct Case {
        const char *what;
        syment s;
        int kind;
    };
    // auxKind() gets the symbol without the string table, so it cannot see whether a long name
    // begins with a dot. The case expects AUX_NONE although class and type would fit a section
    // symbol.
    syment longDot = sym("", 0, C_STAT, 1);
    longDot.setLongName(4);
    // Each case between two rules names the one that must win. The type word has its base type in
    // the low four bits and then two-bit fields from bit 4 up to bit 14. An array counts in any of
    // them, a function just in the first: 0x20 | DT_ARY << 6 is a function first, yet gives
    // AUX_ARR.
    const Case cases[] = {
        {"no aux entry", sym(".bf", 0, C_FCN, 0), AUX_NONE},
        {".bf", sym(".bf", 0, C_FCN, 1), AUX_BOBF},
        {".bb", sym(".bb", 0, C_BLOCK, 1), AUX_BOBF},
        {".ef", sym(".ef", 0, C_FCN, 1), AUX_EOBF},
        {".eb", sym(".eb", 0, C_BLOCK, 1), AUX_EOBF},
        {"file before name", sym(".bf", 0, C_FILE, 1), AUX_FILE},
        {"eos before name", sym(".bf", 0, C_EOS, 1), AUX_EOS},
        {"array before name", sym(".bf", 0x30, C_FCN, 1), AUX_ARR},
        {"function before name", sym(".bf", 0x20, C_FCN, 1), AUX_FCN},
        {"function then array", sym("f", 0x20 | (DT_ARY << 6), C_EXT, 1), AUX_ARR},
        {"array in the last field", sym("a", DT_ARY << 14, C_EXT, 1), AUX_ARR},
        {"pointer to function", sym("p", DT_PTR << 4 | DT_FCN << 6, C_EXT, 1), AUX_NONE},
        {"struct tag", sym("t", T_STRUCT, C_STRTAG, 1), AUX_TAG},
        {"union tag", sym("t", T_UNION, C_UNTAG, 1), AUX_TAG},
        {"enum tag", sym("t", T_ENUM, C_ENTAG, 1), AUX_TAG},
        {"struct variable", sym("v", T_STRUCT, C_EXT, 1), AUX_VAR},
        {"enum variable", sym("v", T_ENUM, C_STAT, 1), AUX_VAR},
        {"section symbol", sym(".code", 0, C_STAT, 1), AUX_SCN},
        {"section class", sym("code", 0, C_SECTION, 1), AUX_SCN},
        {"static struct named like a section", sym(".code", T_STRUCT, C_STAT, 1), AUX_VAR},
        {"long name beginning with a dot", longDot, AUX_NONE},
        {"plain external", sym("x", 0, C_EXT, 1), AUX_NONE},
    };
    for (const Case &c : cases)
        EXPECT_EQ(auxKind(c.s), c.kind) << c.what;
}

TEST(CoffRecords, SymbolPredicates)
{
    // For an external symbol the section number decides: 1 is a definition, 0 a reference, and
    // N_ABS is not a reference.
    EXPECT_TRUE(isExtDef(sym("a", 0, C_EXT, 0, 1)));
    EXPECT_FALSE(isExtDef(sym("a", 0, C_EXT, 0, 0)));
    EXPECT_TRUE(isExtRef(sym("a", 0, C_EXT, 0, 0)));
    EXPECT_FALSE(isExtRef(sym("a", 0, C_STAT, 0, 0)));
    EXPECT_FALSE(isExtRef(sym("a", 0, C_EXT, 0, N_ABS)));
    for (std::uint8_t c : {C_EXT, C_STAT, C_LABEL, C_BLOCK, C_FCN})
        EXPECT_TRUE(isRelocatableSym(sym("a", 0, c, 0, 2))) << int(c);
    EXPECT_FALSE(isRelocatableSym(sym("a", 0, C_FILE, 0, 2)));
    EXPECT_FALSE(isRelocatableSym(sym("a", 0, C_EXT, 0, N_ABS)));
    EXPECT_FALSE(isRelocatableSym(sym("a", 0, C_EXT, 0, N_UNDEF)));
    EXPECT_TRUE(isFunctionSym(sym("f", 0x20, C_EXT, 0)));
    // 0x80 is the function code 2 shifted by 6, thus in the second field.
    EXPECT_FALSE(isFunctionSym(sym("f", 0x80, C_EXT, 0))) << "function only counts in the first field";
    EXPECT_TRUE(isSectionSym(sym(".x", 0, C_STAT, 0)));
    EXPECT_FALSE(isSectionSym(sym("x", 0, C_STAT, 0)));
    EXPECT_FALSE(isSectionSym(sym(".x", 0, C_EXT, 0)));
}

TEST(CoffRecords, FilePredicatesAndLineFlag)
{
    filehdr f;
    // A new header has no flags set. Relocations, line numbers and symbols count as present while
    // their flag is clear, whereas F_EXEC works the other way round.
    EXPECT_TRUE(hasRelocInfo(f));
    EXPECT_FALSE(isExecutable(f));
    EXPECT_TRUE(hasLineNumbers(f));
    EXPECT_TRUE(hasSymbols(f));
    f.f_flags = F_RELFLG | F_EXEC | F_LNNO | F_NOSYMS;
    EXPECT_FALSE(hasRelocInfo(f));
    EXPECT_TRUE(isExecutable(f));
    EXPECT_FALSE(hasLineNumbers(f));
    EXPECT_FALSE(hasSymbols(f));
    coff_lineno l;
    EXPECT_FALSE(hasFcnIndex(l));
    // 3 has two bits set, so the flag is tested as a bit and not by comparing the whole field.
    l.l_flags = 3;
    EXPECT_TRUE(hasFcnIndex(l));
}

TEST(CoffRecords, SectionKindsAndFlags)
{
    struct Case {
        std::uint32_t flags;
        int kind;
    };
    // The bits 0x20, 0x40, 0x80 and 0x100 give kinds 1 to 4, and the lowest one wins: 0x0180 has
    // the bits of 3 and 4 and gives 3. Without any of them the kind is 0.
    for (const Case &c : {Case{0x0020, 1}, Case{0x0040, 2}, Case{0x0080, 3}, Case{0x0100, 4},
                          Case{0x0060, 1}, Case{0x0180, 3}, Case{0x1000, 0}, Case{0, 0}}) {
        scnhdr h;
        h.s_flags = c.flags;
        EXPECT_EQ(scnKind(h), c.kind) << std::hex << c.flags;
    }
    scnhdr h;
    // Starting from all ones shows that setScnFlags() replaces the flags and does not add to them.
    h.s_flags = 0xFFFFFFFF;
    setScnFlags(h, 0, true, true, true);
    EXPECT_EQ(h.s_flags, 0xB000u);
    setScnFlags(h, 3, false, false, false);
    EXPECT_EQ(h.s_flags, 0x0080u);
    setScnFlags(h, 4, true, false, true);
    EXPECT_EQ(h.s_flags, 0x9100u);
    // 9 is no kind from 1 to 4, so no kind bit is set and just the 0x2000 of the second switch
    // remains.
    setScnFlags(h, 9, false, true, false);
    EXPECT_EQ(h.s_flags, 0x2000u);
    EXPECT_TRUE(isAbsScn(scnhdr{{}, 0, 0, 0, 0, 0, 0, 0, 0, 0x1000}));
    scnhdr all;
    // 0xF1E0 holds the four kind bits and the four high flags. The predicates test their own bit,
    // so several kinds can be true at once, where scnKind() picks one.
    all.s_flags = 0xF1E0;
    EXPECT_TRUE(isCodeScn(all) && isIdataScn(all) && isUdataScn(all) && isRomdataScn(all));
    EXPECT_TRUE(isAbsScn(all) && isSharedScn(all) && isOverlayScn(all) && isAccessScn(all));
}

TEST(CoffRecords, Comparisons)
{
    const reloc a{4, 1, 0, RELOCT_LOW};
    const reloc b{4, 1, 7, RELOCT_LOW};
    const reloc c{4, 2, 0, RELOCT_LOW};
    // Read as signed, 0x80000000 would be negative and sort before 4.
    const reloc d{0x80000000u, 1, 0, RELOCT_LOW};
    EXPECT_TRUE(a == b) << "r_offset is not compared";
    EXPECT_FALSE(a == c);
    EXPECT_TRUE(a < d) << "r_vaddr orders unsigned";
    // Records that compare equal must not order before one another, or sorting and removing
    // duplicates would disagree.
    EXPECT_FALSE(a < b);
    const coff_lineno x{1, 10, 0x20, 0, 0};
    const coff_lineno y{1, 10, 0x20, 1, 9};
    // 0xFFFF has to sort after 10; as a signed 16-bit number it would be -1 and come first.
    const coff_lineno z{1, 0xFFFF, 0x20, 0, 0};
    EXPECT_TRUE(x == y) << "flags and function index are not compared";
    EXPECT_TRUE(x < z);
    EXPECT_FALSE(x == z);
}

} // namespace
