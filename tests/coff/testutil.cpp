// Sample objects and comparisons shared by the COFF tests.
#include "testutil.h"

#include <algorithm>
#include <cstring>

namespace {

// Builds COFF test data in two ways and compares the results. One way fills a Coff object in
// memory: sections go into maps keyed by name, and each symbol is pushed together with its aux
// kind so that both lists stay in step. The other way writes raw bytes at computed offsets, giving
// images a reader can be tried on. The comparison walks two objects field by field, so a test can
// check that an object survives a trip through its file form. Symbol indexes in the sample are
// literal numbers, so the order of the entries matters.
SymEntry symbol(Coff &coff, const std::string &name, std::uint32_t value, std::int16_t scnum,
                std::uint16_t type, std::uint8_t sclass, std::uint8_t numaux)
{
    syment s;
    // A symbol entry has room for 8 name characters, so a longer name goes into the string table.
    // The search keeps a name that is already there from being entered twice. "main_function" (13
    // characters) is added, while "table_a8" (exactly 8) is not.
    if (name.size() > 8 && coff.cStringTbl.end() == std::find_if(coff.cStringTbl.begin(), coff.cStringTbl.end(),
                                                               [&](const auto &e) { return e.second == name; }))
        Coff::addString(coff.cStringTbl, name);
    Coff::setName(s, coff.cStringTbl, name);
    s.n_value = value;
    s.n_scnum = scnum;
    s.n_type = type;
    s.n_sclass = sclass;
    s.n_numaux = numaux;
    return SymEntry(s);
}

// Both lists grow by one per call, so cAuxType[i] describes cSymbolTbl[i]. Kind 0 marks a primary
// symbol, and an AUX_ value names the layout of an aux entry. Pushing to one list alone would
// shift the kind of every later entry.
void add(Coff &coff, const SymEntry &entry, int kind)
{
    coff.cSymbolTbl.push_back(entry);
    coff.cAuxType.push_back(kind);
}

// The name is the key of both the header and the raw data, so a second section of the same name
// would replace the first. The number only maps to that name.
void section(Coff &coff, int number, const std::string &name, int kind, bool abs, bool shared,
             bool access, std::uint32_t paddr, const Data &data)
{
    scnhdr h;
    if (name.size() > 8)
        Coff::addString(coff.cStringTbl, name);
    Coff::setName(h, coff.cStringTbl, name);
    setScnFlags(h, kind, abs, shared, access);
    h.s_paddr = paddr;
    // The two addresses differ by one, so code that swaps them or copies one into the other fails
    // the comparison.
    h.s_vaddr = paddr + 1;
    coff.cScnNum[number] = name;
    coff.cScnHdr[name] = h;
    // Empty data leaves no entry in cRawData, which is the case for ".empty". ".udata" passes
    // Data(10) and so does get an entry, of ten zero bytes.
    if (data.size() != 0)
        coff.cRawData[name] = data;
}

Data bytes(std::initializer_list<unsigned char> list)
{
    // The vector is gone on return, so this relies on Data holding its own copy of the bytes.
    std::vector<unsigned char> v(list);
    return Data(static_cast<std::uint32_t>(v.size()), v.data());
}

} // namespace

Coff sampleObject()
{
    Coff coff;
    coff.cFileName = "sample.o";
    coff.cFileHdr.f_opthdr = OPTHSZ;
    coff.cFileHdr.f_flags = F_GENERIC;
    coff.cOptHdr.magic = 0x5678;
    coff.cOptHdr.vstamp = 3;
    coff.cOptHdr.proc_type = 0x452A;
    coff.cOptHdr.rom_width_bits = 8;
    coff.cOptHdr.ram_width_bits = 8;

    section(coff, 1, ".code", SCN_CODE, false, false, false, 0x100, bytes({0x12, 0xEF, 0x34, 0xF0, 0x00, 0x0E}));
    section(coff, 2, "longsectionname", SCN_IDATA, false, false, true, 0x60, bytes({1, 2, 3}));
    section(coff, 3, ".udata", SCN_UDATA, true, true, false, 0x80, Data(10));
    section(coff, 4, "romdata8", SCN_ROMDATA, false, false, false, 0x2000, bytes({0xAA, 0xBB}));
    section(coff, 5, ".empty", SCN_UNKNOWN, false, false, false, 0, Data());

    // Symbols: one of each aux kind, names short, of 8 characters and long.
    add(coff, symbol(coff, ".file", 0, N_DEBUG, 0, C_FILE, 1), 0);             // 0
    Coff::addString(coff.cStringTbl, "src/main.c");
    aux_file file;
    // The highest key belongs to the string just added, so no other string may be entered between
    // addString and this line.
    file.x_offset = coff.cStringTbl.rbegin()->first;
    file.x_incline = 7;
    add(coff, SymEntry(file), AUX_FILE);                                         // 1
    add(coff, symbol(coff, ".code", 0, 1, 0, C_STAT, 1), 0);                      // 2
    aux_scn scn;
    scn.x_scnlen = 6;
    scn.x_nreloc = 2;
    scn.x_nlinno = 3;
    add(coff, SymEntry(scn), AUX_SCN);                                           // 3
    add(coff, symbol(coff, "main_function", 0x100, 1, 0x20, C_EXT, 1), 0);        // 4
    aux_fcn fcn;
    fcn.x_tagndx = 0;
    fcn.x_size = 6;
    fcn.x_endndx = 8;
    SymEntry fcnEntry(fcn);
    // Code that rebuilds the entry from its named fields loses this value; code that carries the
    // whole entry keeps it.
    fcnEntry.bytes[16] = 0x5A;  // a byte no field names
    add(coff, fcnEntry, AUX_FCN);                                                // 5
    add(coff, symbol(coff, ".bf", 0x100, 1, 0, C_FCN, 1), 0);                     // 6
    aux_bobf bobf;
    bobf.x_lnno = 10;
    bobf.x_endndx = 10;
    add(coff, SymEntry(bobf), AUX_BOBF);                                         // 7
    add(coff, symbol(coff, ".ef", 0x104, 1, 0, C_FCN, 1), 0);                     // 8
    aux_eobf eobf;
    eobf.x_lnno = 14;
    add(coff, SymEntry(eobf), AUX_EOBF);                                         // 9
    add(coff, symbol(coff, "point", 0, N_DEBUG, T_STRUCT, C_STRTAG, 1), 0);       // 10
    aux_tag tag;
    tag.x_size = 4;
    // Index 14 is the first entry after the tag's closing ".eos" (12) and its aux entry (13). The
    // tag itself is entry 10, the index that the ".eos" and "origin" aux entries point back to.
    tag.x_endndx = 14;
    add(coff, SymEntry(tag), AUX_TAG);                                           // 11
    add(coff, symbol(coff, ".eos", 4, N_ABS, 0, C_EOS, 1), 0);                    // 12
    aux_eos eos;
    eos.x_tagndx = 10;
    eos.x_size = 4;
    add(coff, SymEntry(eos), AUX_EOS);                                           // 13
    add(coff, symbol(coff, "table_a8", 0x60, 2, 0x30 | 4, C_STAT, 1), 0);          // 14
    aux_arr arr;
    arr.x_tagndx = 0;
    arr.x_lnno = 0;
    arr.x_size = 3;
    arr.x_dimen[0] = 3;
    // Slots 1 and 2 are not set here, so code that stops before index 3 loses the 9.
    arr.x_dimen[3] = 9;
    add(coff, SymEntry(arr), AUX_ARR);                                           // 15
    add(coff, symbol(coff, "origin", 0x80, 3, T_STRUCT, C_EXT, 1), 0);           // 16
    aux_var var;
    var.x_tagndx = 10;
    var.x_size = 4;
    add(coff, SymEntry(var), AUX_VAR);                                           // 17
    add(coff, symbol(coff, "external_reference", 0, N_UNDEF, 0x20, C_EXT, 0), 0); // 18
    add(coff, symbol(coff, ".eof", 0, N_DEBUG, 0, 107, 0), 0);                   // 19

    // Symbol 18 is "external_reference" and 16 is "origin". An entry inserted above them would
    // make these relocations point at the wrong symbols. The offset of -2 shows whether the sign
    // survives.
    coff.cReloc[".code"] = {reloc{0, 18, 0, RELOCT_CALL}, reloc{2, 18, -2, RELOCT_CALL2}};
    coff.cReloc["longsectionname"] = {reloc{1, 16, 5, RELOCT_LOW}};
    // The last value of each line entry, 4, is the index of "main_function", and the first, 0,
    // that of ".file".
    coff.cLineInfo[".code"] = {coff_lineno{0, 10, 0x100, 1, 4}, coff_lineno{0, 11, 0x102, 1, 4},
                               coff_lineno{0, 12, 0x104, 1, 4}};
    return coff;
}

// An EXPECT lets the comparison go on, so one run shows several differences. An ASSERT stops it
// where the following lines would use a missing key or index. It returns from this function only;
// the calling test continues.
void expectSameCoff(const Coff &a, const Coff &b)
{
    const filehdr &fa = a.cFileHdr, &fb = b.cFileHdr;
    EXPECT_EQ(fa.f_magic, fb.f_magic);
    EXPECT_EQ(fa.f_nscns, fb.f_nscns);
    EXPECT_EQ(fa.f_timdat, fb.f_timdat);
    EXPECT_EQ(fa.f_symptr, fb.f_symptr);
    EXPECT_EQ(fa.f_nsyms, fb.f_nsyms);
    EXPECT_EQ(fa.f_opthdr, fb.f_opthdr);
    EXPECT_EQ(fa.f_flags, fb.f_flags);
    EXPECT_EQ(a.cOptHdr.magic, b.cOptHdr.magic);
    EXPECT_EQ(a.cOptHdr.vstamp, b.cOptHdr.vstamp);
    EXPECT_EQ(a.cOptHdr.proc_type, b.cOptHdr.proc_type);
    EXPECT_EQ(a.cOptHdr.rom_width_bits, b.cOptHdr.rom_width_bits);
    EXPECT_EQ(a.cOptHdr.ram_width_bits, b.cOptHdr.ram_width_bits);
    EXPECT_EQ(a.cScnNum, b.cScnNum);
    // Equal sizes, and each key of a found in b, together mean that both maps have the same keys.
    // The other maps of lists below are checked the same way.
    ASSERT_EQ(a.cScnHdr.size(), b.cScnHdr.size());
    for (const auto &entry : a.cScnHdr) {
        SCOPED_TRACE("section " + entry.first);
        ASSERT_EQ(b.cScnHdr.count(entry.first), 1u);
        const scnhdr &x = entry.second, &y = b.cScnHdr.at(entry.first);
        // All 8 bytes are compared as raw memory, since a name of 8 characters such as "romdata8"
        // leaves no room for a terminator.
        EXPECT_EQ(0, std::memcmp(x._s_name, y._s_name, 8));
        EXPECT_EQ(x.s_paddr, y.s_paddr);
        EXPECT_EQ(x.s_vaddr, y.s_vaddr);
        EXPECT_EQ(x.s_size, y.s_size);
        EXPECT_EQ(x.s_scnptr, y.s_scnptr);
        EXPECT_EQ(x.s_relptr, y.s_relptr);
        EXPECT_EQ(x.s_lnnoptr, y.s_lnnoptr);
        EXPECT_EQ(x.s_nreloc, y.s_nreloc);
        EXPECT_EQ(x.s_nlnno, y.s_nlnno);
        EXPECT_EQ(x.s_flags, y.s_flags);
    }
    EXPECT_EQ(a.cRawData, b.cRawData);
    ASSERT_EQ(a.cReloc.size(), b.cReloc.size());
    for (const auto &entry : a.cReloc) {
        ASSERT_EQ(b.cReloc.count(entry.first), 1u);
        const auto &x = entry.second;
        const auto &y = b.cReloc.at(entry.first);
        ASSERT_EQ(x.size(), y.size());
        for (std::size_t i = 0; i < x.size(); ++i) {
            EXPECT_EQ(x[i].r_vaddr, y[i].r_vaddr);
            EXPECT_EQ(x[i].r_symndx, y[i].r_symndx);
            EXPECT_EQ(x[i].r_offset, y[i].r_offset);
            EXPECT_EQ(x[i].r_type, y[i].r_type);
        }
    }
    ASSERT_EQ(a.cLineInfo.size(), b.cLineInfo.size());
    for (const auto &entry : a.cLineInfo) {
        ASSERT_EQ(b.cLineInfo.count(entry.first), 1u);
        const auto &x = entry.second;
        const auto &y = b.cLineInfo.at(entry.first);
        ASSERT_EQ(x.size(), y.size());
        for (std::size_t i = 0; i < x.size(); ++i) {
            EXPECT_EQ(x[i].l_srcndx, y[i].l_srcndx);
            EXPECT_EQ(x[i].l_lnno, y[i].l_lnno);
            EXPECT_EQ(x[i].l_paddr, y[i].l_paddr);
            EXPECT_EQ(x[i].l_flags, y[i].l_flags);
            EXPECT_EQ(x[i].l_fcnndx, y[i].l_fcnndx);
        }
    }
    EXPECT_EQ(a.cSymbolTbl, b.cSymbolTbl);
    EXPECT_EQ(a.cAuxType, b.cAuxType);
    EXPECT_EQ(a.cStringTbl, b.cStringTbl);
}

// A valid little image: one section ".code" of 4 bytes with one relocation
// and one line entry, two symbols (".eof" and "main"), one string.
Bytes smallImage()
{
    // The parts follow one another: file header at 0, optional header at 20 (16 bytes), section
    // header at 36 (40 bytes), raw data at 76, relocation at 80 (12 bytes), line entry at 92 (16
    // bytes). Bytes that are never written stay zero, because Bytes grows with zeros.
    Bytes b;
    b.u16(0, 0x1234).u16(2, 1).u32(4, 0).u32(8, 116).u32(12, 2).u16(16, 16).u16(18, 0);
    b.u16(20, 0).u16(22, 0).u32(24, 0x452A).u32(28, 8).u32(32, 8);
    b.text(36, ".code").u32(44, 0).u32(48, 0).u32(52, 4).u32(56, 76).u32(60, 80).u32(64, 92)
        .u16(68, 1).u16(70, 1).u32(72, STYP_TEXT);
    b.u32(76, 0xdeadbeef);
    b.u32(80, 0).u32(84, 1).u16(88, 0).u16(90, RELOCT_CALL);
    b.u32(92, 0).u16(96, 3).u32(98, 0).u16(102, 1).u32(104, 1);
    b.size(108);  // 8 bytes of padding before the symbols
    // Symbol entries take 18 bytes: the first is at 116, the second at 134, and the string table
    // follows at 116 + 2 * 18 = 152.
    b.text(116, ".eof").u16(128, static_cast<std::uint16_t>(N_DEBUG)).u8(132, 107);
    // Four zero bytes in place of a name mean that the next four hold a string table offset.
    // Offset 4 is the first string, because offsets count the table's own 4-byte length.
    b.u32(134, 0).u32(138, 4).u8(150, C_EXT).u16(146, 1);
    // The length covers itself: 4 bytes plus "main.c" and its NUL (7) make 11.
    b.u32(152, 4 + 7).text(156, "main.c").u8(162, 0);
    return b;
}

// A legacy image: no optional header, 6-byte line numbers, 10-byte
// relocations, ".file" aux entries holding the name.
std::string legacyImage()
{
    Bytes b;
    // With no optional header the section header starts at 20. One 10-byte relocation takes 64 to
    // 73, three 6-byte line entries take 74 to 91, and the symbols start at 92. Moving one part
    // means moving all that follow.
    const std::size_t scn = 20, raw = 60, rel = 64, lines = 74, syms = 92;
    b.u16(0, 0x1234).u16(2, 1).u32(4, 99).u32(8, syms).u32(12, 6).u16(16, 0);
    b.text(scn, ".text").u32(scn + 16, 4).u32(scn + 20, raw).u32(scn + 24, rel).u32(scn + 28, lines)
        .u16(scn + 32, 1).u16(scn + 34, 3).u32(scn + 36, STYP_TEXT);
    b.u32(raw, 0x04030201);
    b.u32(rel, 2).u32(rel + 4, 4).u16(rel + 8, 77);
    // Line number 0 marks the start of a function, and the first four bytes then hold a symbol
    // index instead of an address. Symbol 4 is the one at syms + 4 * 18 = syms + 72.
    b.u32(lines, 4).u16(lines + 4, 0);       // function: symbol 4
    b.u32(lines + 6, 0x10).u16(lines + 10, 12);
    b.u32(lines + 12, 0x12).u16(lines + 16, 13);
    b.text(syms, ".file").u16(syms + 12, static_cast<std::uint16_t>(N_DEBUG)).u8(syms + 16, C_FILE).u8(syms + 17, 1);
    b.text(syms + 18, "first.c");
    b.text(syms + 36, ".file").u16(syms + 48, static_cast<std::uint16_t>(N_DEBUG)).u8(syms + 52, C_FILE).u8(syms + 53, 1);
    // The name fills the aux entry up to the byte before the next symbol at syms + 72, so a reader
    // must stop at 18 characters and not look for a terminator.
    b.text(syms + 54, "second_long_name.c");  // all 18 bytes, no NUL
    b.u32(syms + 72, 0).u32(syms + 76, 4).u16(syms + 80, 1).u16(syms + 82, 0x20).u8(syms + 84, C_EXT).u8(syms + 85, 1);
    // Six entries of 18 bytes make 108. The last one, the function's aux entry, is all zeros, and
    // the string table starts right behind it.
    b.size(syms + 108);
    b.u32(syms + 108, 4 + 4).text(syms + 112, "abc").u8(syms + 115, 0);
    return b.str();
}
