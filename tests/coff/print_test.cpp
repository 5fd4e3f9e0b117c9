// The text dumps, byte for byte.
#include <gtest/gtest.h>

#include <sstream>

#include "coffprint.h"
#include "testutil.h"

namespace {

// Compares what the printers write with literal text, so spaces before line ends, blank lines,
// padding and number bases are part of what is checked. printed() runs one printer on one record
// into a string; Record is deduced from both arguments, so printer and record must agree. The
// tests go from single records, through auxiliary entries read from one byte pattern, to dump() of
// an empty and of a filled object, where the order of the groups counts too.
template <class Record>
std::string printed(void (*printer)(std::ostream &, const Record &), const Record &r)
{
    std::ostringstream out;
    printer(out, r);
    return out.str();
}

TEST(CoffPrint, HeaderPrinters)
{
    filehdr f;
    // Printed in decimal: 0x1234 is 4660. File offsets and flags come out in hex, padded to the
    // width of the field.
    f.f_magic = 0x1234;
    f.f_nscns = 2;
    // The expected clock time is UTC: 1021372200 is 11821 days and 37800 seconds, thus 10:30:00. A
    // printer using local time would fail elsewhere.
    f.f_timdat = 1021372200;
    f.f_symptr = 0xc2;
    f.f_nsyms = 12;
    f.f_opthdr = 16;
    f.f_flags = 0x8002;
    EXPECT_EQ(printed(printFileHdr, f),
              "File Header: \nf_magic=4660\nf_nscns=2\n"
              "f_timdat=1021372200 (Tue May 14 10:30:00 2002) \n"
              "f_symptr=0x000000c2\nf_nsyms=12\nf_opthdr=16\nf_flags=0x8002\n");
    f.f_timdat = 1020000000;
    EXPECT_NE(printed(printFileHdr, f).find("(Sun Apr 28 13:20:00 2002) "), std::string::npos);
    // The day is padded with a blank, not a zero, hence the two spaces in "Apr  5".
    f.f_timdat = 1018000000;  // a day of the month below 10
    EXPECT_NE(printed(printFileHdr, f).find("(Fri Apr  5 09:46:40 2002) "), std::string::npos);

    opthdr o;
    o.magic = 1;
    o.vstamp = 2;
    o.proc_type = 0x452a;
    o.rom_width_bits = 16;
    o.ram_width_bits = 8;
    EXPECT_EQ(printed(printOptHdr, o),
              "Optional Header: \nmagic=1\nvstamp=2\nproc_type=0x0000452a\nrom_width_bits=16\nram_width_bits=8\n");

    scnhdr s;
    // Eight characters fill the field and leave no room for a terminating zero, so the printer has
    // to stop by count.
    std::memcpy(s._s_name, "abcdefgh", 8);
    s.s_paddr = 0x100;
    s.s_vaddr = 0;
    s.s_size = 6;
    s.s_scnptr = 116;
    // The highest values of a 32-bit and a 16-bit field must not come out as negative numbers.
    s.s_relptr = 0xFFFFFFFF;
    s.s_lnnoptr = 0;
    s.s_nreloc = 65535;
    s.s_nlnno = 3;
    s.s_flags = 0x1020;
    EXPECT_EQ(printed(printScnHdr, s),
              "Section Header: \n_s_name=abcdefgh\ns_paddr=0x00000100\ns_vaddr=0x00000000\n"
              "s_size=0x00000006\ns_scnptr=0x00000074\ns_relptr=0xffffffff\ns_lnnoptr=0x00000000\n"
              "s_nreloc=65535\ns_nlnno=3\ns_flags=0x00001020\n");
    // The offset takes the place of the inline name, and the label changes from _s_name to
    // _s_offset. The first 30 characters are just the title line and this one.
    s.setLongName(21);
    EXPECT_EQ(printed(printScnHdr, s).substr(0, 30), "Section Header: \n_s_offset=21\n");

    gnu_lineno g;
    g.l_addr = 0x20;
    g.l_lnno = 5;
    EXPECT_EQ(printed(printGnuLineno, g), "Gnu Line Number: \nl_paddr=0x00000020\nl_lnno=5\n");
    // With line number 0 the address field holds a symbol index instead, so the same 0x20 is
    // printed as the decimal 32.
    g.l_lnno = 0;
    EXPECT_EQ(printed(printGnuLineno, g), "Gnu Line Number: \nl_symndx=32\n");
}

TEST(CoffPrint, OneLinePrinters)
{
    reloc r{0x10, 3, -2, RELOCT_CALL2};
    EXPECT_EQ(printed(printReloc, r), "Relocation: r_vaddr=0x00000010, r_symndx=3, r_offset=-2, r_type=14\n");
    coff_lineno l{1, 65535, 0x200, 1, 4};
    EXPECT_EQ(printed(printLineno, l),
              "Line Number: l_srcndx=1, l_lnno=65535, l_paddr=0x00000200, l_flags=0x0001, l_fcnndx=4\n");
    syment s;
    // Four of the eight bytes are set; the name ends after "main" because a new syment's name is
    // zero.
    std::memcpy(s._n_name, "main", 4);
    s.n_value = 0x100;
    s.n_scnum = -2;
    s.n_type = 0x20;
    // A one-byte field has to be printed as a number; put into a stream as it is, it would come
    // out as a character.
    s.n_sclass = 255;
    s.n_numaux = 1;
    EXPECT_EQ(printed(printSyment, s),
              "Symbol: _n_name=main, n_value=0x00000100, n_scnum=-2, n_type=0x0020, n_sclass=255, n_numaux=1\n");
    s.setLongName(4);
    EXPECT_EQ(printed(printSyment, s).substr(0, 22), "Symbol: _n_offset=4, n");

    struct Case {
        int kind;
        SymEntry entry;
        const char *line;
    };
    // The bytes run from 1 to 18, so a value tells where it was read. Offset 0 as 32 bits is
    // 0x04030201, or 67305985; offset 4 as 16 bits is 0x0605, or 1541. A field read from the wrong
    // place gives another number.
    SymEntry e;
    for (int i = 0; i < 18; ++i)
        e.bytes[i] = static_cast<unsigned char>(i + 1);
    // The kind alone decides how the same 18 bytes are read. AUX_NONE prints them as a plain
    // symbol, with the name's control characters unescaped.
    const Case cases[] = {
        {AUX_FILE, e, "Aux File: x_offset=67305985, x_incline=134678021\n"},
        {AUX_SCN, e, "Aux Scn: x_scnlen=67305985, x_nreloc=1541, x_nlinno=2055\n"},
        {AUX_TAG, e, "Aux Tag: x_size=2055, x_endndx=269422093\n"},
        {AUX_EOS, e, "Aux Eos: x_tagndx=67305985, x_size=2055\n"},
        {AUX_FCN, e, "Aux Fcn: x_tagndx=67305985 (unused?), x_size=134678021 (unused?), x_lnnoptr=0x0c0b0a09, "
                     "x_edndx=269422093\n"},
        {AUX_ARR, e, "Aux Arr: x_tagndx=67305985 (unused?), x_lnno=1541 (unused?), x_size=2055, x_dimen[0]=2569, "
                     "x_dimen[1]=3083, x_dimen[2]=3597, x_dimen[3]=4111\n"},
        {AUX_EOBF, e, "Aux Eobf: x_lnno=1541\n"},
        {AUX_BOBF, e, "Aux Bobf: x_lnno=1541, x_endndx=269422093\n"},
        {AUX_VAR, e, "Aux Var: x_tagndx=67305985, x_size=2055\n"},
        {AUX_NONE, e, "Symbol: _n_name=\x01\x02\x03\x04\x05\x06\x07\x08, n_value=0x0c0b0a09, n_scnum=3597, "
                      "n_type=0x100f, n_sclass=17, n_numaux=18\n"},
    };
    for (const Case &c : cases) {
        std::ostringstream out;
        printSymEntry(out, c.entry, c.kind);
        EXPECT_EQ(out.str(), c.line) << c.kind;
    }
}

TEST(CoffPrint, EmptyObject)
{
    Coff coff;
    // An object without sections still gets both headers and the titles of both tables. Time 0
    // prints as the start of 1970.
    EXPECT_EQ(dump(coff),
              "CoffFile: \n\n"
              "File Header: \nf_magic=0\nf_nscns=0\nf_timdat=0 (Thu Jan  1 00:00:00 1970) \n"
              "f_symptr=0x00000000\nf_nsyms=0\nf_opthdr=0\nf_flags=0x0000\n\n"
              "Optional Header: \nmagic=0\nvstamp=0\nproc_type=0x00000000\nrom_width_bits=0\nram_width_bits=0\n\n"
              "Symbol Table: \n"
              "String Table: \n");
}

TEST(CoffPrint, WholeObject)
{
    Coff coff;
    // The first line of the dump must stay "CoffFile: " without this name.
    coff.cFileName = "not printed";
    StringTable &strings = coff.cStringTbl;
    // Offsets start at 4. This name takes 14 characters and a zero, so "file.c" lands at 4 + 15 =
    // 19.
    Coff::addString(strings, "a_long_section");
    Coff::addString(strings, "file.c");
    scnhdr code;
    // Too long for the eight bytes in the header, so the header holds an offset. It is 4, the
    // entry added above, and the string table gains no second copy.
    Coff::setName(code, strings, "a_long_section");
    code.s_size = 33;
    scnhdr bare;
    Coff::setName(bare, strings, "bare");
    // Numbers lead to names, and the names are the keys of headers, raw data, lines and
    // relocations, so they must be spelt alike in each map.
    coff.cScnNum = {{1, "a_long_section"}, {2, "bare"}};
    coff.cScnHdr = {{"a_long_section", code}, {"bare", bare}};
    // One byte more than the 32 of a full row, so the last byte, 20 in hex, has to start a row of
    // its own.
    Data bytes(33);
    for (unsigned i = 0; i < 33; ++i)
        bytes.ptr()[i] = static_cast<unsigned char>(i);
    coff.cRawData["a_long_section"] = bytes;
    coff.cLineInfo["a_long_section"] = {coff_lineno{0, 7, 2, 1, 2}};
    coff.cReloc["a_long_section"] = {reloc{1, 2, 0, 4}, reloc{3, 2, 1, 3}};
    syment file;
    Coff::setName(file, strings, ".file");
    file.n_scnum = -2;
    file.n_sclass = C_FILE;
    file.n_numaux = 1;
    aux_file fa;
    // The offset of "file.c" in the string table.
    fa.x_offset = 19;
    syment f;
    Coff::setName(f, strings, "f");
    f.n_scnum = 1;
    f.n_type = 0x20;
    f.n_sclass = C_EXT;
    f.n_numaux = 1;
    aux_fcn fcn;
    // Symbols and their auxiliary entries share one sequence, and cAuxType runs beside it with one
    // kind per entry, 0 for a symbol. Both must have the same length and order.
    coff.cSymbolTbl = {SymEntry(file), SymEntry(fa), SymEntry(f), SymEntry(fcn)};
    coff.cAuxType = {0, AUX_FILE, 0, AUX_FCN};
    coff.cFileHdr.f_timdat = 1021372200;
    // Counts come from the headers as they stand: s_nreloc is 0 although two relocations follow.
    // The section "bare" has no lines or relocations and gets no group for them, but its "Raw
    // Data" title still appears.
    EXPECT_EQ(dump(coff),
              "CoffFile: \n\n"
              "File Header: \nf_magic=0\nf_nscns=0\nf_timdat=1021372200 (Tue May 14 10:30:00 2002) \n"
              "f_symptr=0x00000000\nf_nsyms=0\nf_opthdr=0\nf_flags=0x0000\n\n"
              "Optional Header: \nmagic=0\nvstamp=0\nproc_type=0x00000000\nrom_width_bits=0\nram_width_bits=0\n\n"
              "Section Header: \n_s_offset=4\ns_paddr=0x00000000\ns_vaddr=0x00000000\ns_size=0x00000021\n"
              "s_scnptr=0x00000000\ns_relptr=0x00000000\ns_lnnoptr=0x00000000\ns_nreloc=0\ns_nlnno=0\n"
              "s_flags=0x00000000\n\n"
              "Line Number: l_srcndx=0, l_lnno=7, l_paddr=0x00000002, l_flags=0x0001, l_fcnndx=2\n\n"
              "Relocation: r_vaddr=0x00000001, r_symndx=2, r_offset=0, r_type=4\n"
              "Relocation: r_vaddr=0x00000003, r_symndx=2, r_offset=1, r_type=3\n\n"
              "Raw Data: \n"
              "00010203 04050607 08090a0b 0c0d0e0f 10111213 14151617 18191a1b 1c1d1e1f \n20\n\n\n"
              "Section Header: \n_s_name=bare\ns_paddr=0x00000000\ns_vaddr=0x00000000\ns_size=0x00000000\n"
              "s_scnptr=0x00000000\ns_relptr=0x00000000\ns_lnnoptr=0x00000000\ns_nreloc=0\ns_nlnno=0\n"
              "s_flags=0x00000000\n\n"
              "Raw Data: \n"
              "Symbol Table: \n"
              "Index[0]= Symbol: _n_name=.file, n_value=0x00000000, n_scnum=-2, n_type=0x0000, n_sclass=103, n_numaux=1\n"
              "Index[1]= Aux File: x_offset=19, x_incline=0\n"
              "Index[2]= Symbol: _n_name=f, n_value=0x00000000, n_scnum=1, n_type=0x0020, n_sclass=2, n_numaux=1\n"
              "Index[3]= Aux Fcn: x_tagndx=0 (unused?), x_size=0 (unused?), x_lnnoptr=0x00000000, x_edndx=0\n\n"
              "String Table: \n"
              "Offset[4]= a_long_section\n"
              "Offset[19]= file.c\n\n");
}

} // namespace
