// The compiler's object model and writer: names and string table, flags and
// predicates, layout, writing and its failures, and reading back with both
// the compiler's reader and the COFF library.
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "coff.h"
#include "coffwriter.h"
#include "ocode_fixture.h"

namespace {

// Builds small objects by hand through the compiler's emitter state, so each test knows what every
// part must contain. The calls have a fixed order: start() creates the object, the helpers append
// sections and records while keeping the header counts in step, and finish() builds the strings,
// lays the file out and writes it. Names go into a string table reached without a file argument,
// so no name may be set before start(). After finish() the in-memory object carries the computed
// file pointers, and tests compare these with the bytes on disk.
class CoffWriterTest : public OcodeTest {
protected:
    // The object under construction, made for `name` (relative names lie in
    // the test's directory).
    CoffFile *start(const std::string &name = "unit.o", int generic = 0)
    {
        // Absolute names pass through unchanged, which lets a test aim at a device such as
        // /dev/full.
        const std::string full = name[0] == '/' ? name : path(name);
        EXPECT_EQ(objInit(full.c_str(), CORE_DALVO, dalvoDevice(), generic), 1);
        return emitterState()->sCoff;
    }
    // A new section; a reference to it lasts until the next one is made.
    static CoffFileSection &section(CoffFile *file, const char *name, int type, uint32_t size)
    {
        // emplace_back may move the vector's elements, which is what ends the life of an earlier
        // reference. Callers either finish with one section before making the next, or make them
        // all and then index file->sections.
        file->sections.emplace_back();
        CoffFileSection &s = file->sections.back();
        coffSetSectionName(&s.header, name);
        coffScnSetFlags(&s.header, type, 0, 0, 0, 0);
        s.header.s_size = size;
        // Type 3 is uninitialised data: it states a size in its header but holds no bytes, so
        // rawData stays empty.
        if (type != 3)
            s.rawData.assign(size, 0);
        // The bytes count up from 0x10, so a raw-data block that is shifted or cut short shows in
        // a comparison. A size of 6 gives 0x10 to 0x15.
        for (uint32_t i = 0; type != 3 && i < size; ++i)
            s.rawData[i] = static_cast<uint8_t>(0x10 + i);
        file->fileHeader.f_nscns = static_cast<uint16_t>(file->sections.size());
        return s;
    }
    // Keeps s_nreloc equal to the length of the list. The symbol is given by its index in the
    // symbol table, where aux entries count too, so callers pass what addSymbol() returned.
    static void addReloc(CoffFileSection &s, uint32_t vaddr, uint32_t symndx, int16_t offset, uint16_t type)
    {
        reloc r;
        r.r_vaddr = vaddr;
        r.r_symndx = symndx;
        r.r_offset = offset;
        r.r_type = type;
        s.relocs.push_back(r);
        s.header.s_nreloc = static_cast<uint16_t>(s.relocs.size());
    }
    // `function` is the symbol index of the function that owns the line, so the symbol has to be
    // added before its lines. A test that does not care about owners passes 0.
    static void addLine(CoffFileSection &s, uint16_t line, uint32_t paddr, uint32_t function)
    {
        coff_lineno l;
        l.l_srcndx = 0;
        l.l_lnno = line;
        l.l_paddr = paddr;
        l.l_flags = 1;
        l.l_fcnndx = function;
        s.lines.push_back(l);
        s.header.s_nlnno = static_cast<uint16_t>(s.lines.size());
    }
    // Appends a symbol (and a zero aux entry when numaux is 1); returns its index.
    static uint32_t addSymbol(CoffFile *file, const char *name, uint32_t value, int16_t scnum, uint16_t type,
                              uint8_t sclass, uint8_t numaux = 0)
    {
        syment s;
        coffSetSymbolName(&s, name);
        s.n_value = value;
        s.n_scnum = scnum;
        s.n_type = type;
        s.n_sclass = sclass;
        s.n_numaux = numaux;
        // Taken before the push, so it names the symbol itself; its aux entry, if there is one,
        // sits at index + 1.
        const uint32_t index = static_cast<uint32_t>(file->symbols.size());
        CoffSymbolEntry entry{};
        encodeRecord(s, entry.bytes);
        file->symbols.push_back(entry);
        if (numaux == 1)
            file->symbols.push_back(CoffSymbolEntry{});
        // f_nsyms counts table entries rather than names: a symbol with one aux entry adds 2.
        file->fileHeader.f_nsyms = static_cast<uint32_t>(file->symbols.size());
        return index;
    }
    // Overwrites the zero aux entry that addSymbol() made. The symbol must have been added with
    // numaux 1, otherwise index + 1 is the next symbol or lies past the end.
    template <class Aux>
    static void setAux(CoffFile *file, uint32_t index, const Aux &aux)
    {
        encodeRecord(aux, file->symbols[index + 1].bytes);
    }
    // Decodes the entry behind the symbol, under the same precondition as setAux(). The caller
    // picks the record type, as nothing here checks it against the symbol.
    template <class Aux>
    static Aux auxOf(const CoffFile *file, uint32_t index)
    {
        Aux aux;
        decodeRecord(file->symbols[index + 1].bytes, aux);
        return aux;
    }
    // Finishes and writes the object under construction.
    int finish(CoffFile *file)
    {
        // The strings gathered so far reach file->strings only here, so every name and
        // coffAddString() call has to come before this point.
        buildStringTable();
        // Fills in the file pointers of the headers and the line pointers in the function aux
        // entries, so it must run before the write for them to reach the disk.
        coffFileLayout(file);
        // Neither of the writer's results, 1 for success and 0 for failure, equals -1, so a call
        // that never ran cannot pass for either.
        int result = -1;
        capture([&] { result = coffFileWrite(file); });
        return result;
    }
    // Takes all 8 bytes, zeros included. A plain C string would stop at the first zero and hide a
    // string table offset.
    static std::string name8(const char field[8]) { return std::string(field, 8); }
};

// Pins each offset by arithmetic. The headers take 20 + 16 + 2 * 40 = 116 bytes; then come 6 raw
// bytes up to 122, two 12-byte relocations up to 146, three 16-byte lines up to 194, twelve
// 18-byte symbols up to 410, and the 4-byte string length, 414 in all.
TEST_F(CoffWriterTest, LayoutOfTheParts)
{
    CoffFile *file = start();
    CoffFileSection &code = section(file, ".code", 1, 6);
    addReloc(code, 0, 2, 0, RELOCT_CALL);
    addReloc(code, 4, 3, 1, RELOCT_F);
    addLine(code, 1, 0, 0);
    addLine(code, 2, 2, 0);
    addLine(code, 3, 4, 0);
    // `code` may dangle from here on, which is why its relocations and lines were added first and
    // the checks below fetch the sections again.
    section(file, ".udata", 3, 10);
    for (int i = 0; i < 12; ++i)
        addSymbol(file, "s", 0, 1, 0, 2);
    ASSERT_EQ(finish(file), 1) << output;
    EXPECT_EQ(output, "");

    const CoffFileSection &c = file->sections[0];
    const CoffFileSection &u = file->sections[1];
    EXPECT_EQ(c.header.s_scnptr, 116u);
    EXPECT_EQ(c.header.s_relptr, 122u);
    EXPECT_EQ(c.header.s_lnnoptr, 146u);
    // With no raw data, relocations or lines, all three pointers stay 0 although the section's
    // size is 10.
    EXPECT_EQ(u.header.s_scnptr, 0u);
    EXPECT_EQ(u.header.s_relptr, 0u);
    EXPECT_EQ(u.header.s_lnnoptr, 0u);
    EXPECT_EQ(file->fileHeader.f_symptr, 194u);
    EXPECT_EQ(file->fileHeader.f_magic, 0x1234);
    EXPECT_EQ(file->fileHeader.f_opthdr, 16);
    EXPECT_EQ(file->fileHeader.f_timdat, 1021372200u);

    const std::vector<unsigned char> b = fileBytes(path("unit.o"));
    ASSERT_EQ(b.size(), 414u);  // the string table at 410 holds its length word only
    // File header, field by field.
    EXPECT_EQ(u16(b, 0), 0x1234);
    EXPECT_EQ(u16(b, 2), 2);
    EXPECT_EQ(u32(b, 4), 1021372200u);
    EXPECT_EQ(u32(b, 8), 194u);
    EXPECT_EQ(u32(b, 12), 12u);
    EXPECT_EQ(u16(b, 16), 16);
    EXPECT_EQ(u16(b, 18), 0);
    // Optional header.
    EXPECT_EQ(u16(b, 20), 0);
    EXPECT_EQ(u16(b, 22), 0);
    EXPECT_EQ(u32(b, 24), ltprocId(dalvoDevice()));
    EXPECT_EQ(u32(b, 28), 8u);
    EXPECT_EQ(u32(b, 32), 8u);
    // Section headers at 36 and 76.
    EXPECT_EQ(std::string(reinterpret_cast<const char *>(&b[36])), ".code");
    EXPECT_EQ(u32(b, 36 + 16), 6u);
    EXPECT_EQ(u32(b, 36 + 20), 116u);
    EXPECT_EQ(u32(b, 36 + 24), 122u);
    EXPECT_EQ(u32(b, 36 + 28), 146u);
    EXPECT_EQ(u16(b, 36 + 32), 2);
    EXPECT_EQ(u16(b, 36 + 34), 3);
    EXPECT_EQ(u32(b, 36 + 36), 0x20u);
    EXPECT_EQ(std::string(reinterpret_cast<const char *>(&b[76])), ".udata");
    EXPECT_EQ(u32(b, 76 + 16), 10u);
    EXPECT_EQ(u32(b, 76 + 20), 0u);
    EXPECT_EQ(u32(b, 76 + 36), 0x80u);
    // Raw data, relocations, line numbers, symbols, strings.
    EXPECT_EQ(std::vector<unsigned char>(b.begin() + 116, b.begin() + 122),
              (std::vector<unsigned char>{0x10, 0x11, 0x12, 0x13, 0x14, 0x15}));
    // Relocations start at 122 and take 12 bytes, so the second is at 134.
    EXPECT_EQ(u32(b, 134), 4u);   // second reloc: r_vaddr
    EXPECT_EQ(u32(b, 138), 3u);   // r_symndx
    EXPECT_EQ(u16(b, 142), 1);    // r_offset
    EXPECT_EQ(u16(b, 144), RELOCT_F);
    // The third line entry starts two 16-byte records after 146; its number follows the 4-byte
    // source index.
    EXPECT_EQ(u16(b, 146 + 32 + 4), 3);  // third line: l_lnno
    EXPECT_EQ(u32(b, 146 + 32 + 6), 4u);  // l_paddr
    EXPECT_EQ(u16(b, 146 + 32 + 10), 1);  // l_flags
    EXPECT_EQ(std::string(reinterpret_cast<const char *>(&b[194])), "s");
    EXPECT_EQ(u16(b, 194 + 12), 1);  // n_scnum
    EXPECT_EQ(b[194 + 16], 2);       // n_sclass
    EXPECT_EQ(u32(b, 410), 4u);
}

// A part with no content gets pointer 0 rather than the offset where it would have been. The
// string table is the exception: its 4-byte length word is written even when there are no symbols
// and no strings.
TEST_F(CoffWriterTest, EmptySectionsAndNoSymbols)
{
    CoffFile *file = start();
    section(file, ".code", 1, 0);
    section(file, ".idata", 2, 0);
    section(file, ".rom", 4, 2);
    ASSERT_EQ(finish(file), 1);
    EXPECT_EQ(file->sections[0].header.s_scnptr, 0u);
    EXPECT_EQ(file->sections[1].header.s_scnptr, 0u);
    // The two empty sections take no room, so the first raw byte comes straight after the three
    // section headers, at 156.
    EXPECT_EQ(file->sections[2].header.s_scnptr, 36u + 3 * 40);
    EXPECT_EQ(file->fileHeader.f_symptr, 0u);
    const std::vector<unsigned char> b = fileBytes(path("unit.o"));
    ASSERT_EQ(b.size(), 36u + 3 * 40 + 2 + 4);
    EXPECT_EQ(u32(b, b.size() - 4), 4u);
}

// Follows the string offsets through a mix of short and long names. Symbol names stay inline up to
// 7 characters, section names at least up to 6 but not 7. Longer ones leave four zero bytes and a
// little-endian offset into the string table, whose first string lies at 4, behind the length
// word.
TEST_F(CoffWriterTest, NamesInlineOrInTheStringTable)
{
    CoffFile *file = start();
    syment s;
    coffSetSymbolName(&s, "seven77");
    EXPECT_EQ(name8(s._n_name), std::string("seven77\0", 8));
    coffSetSymbolName(&s, "eight888");
    EXPECT_EQ(name8(s._n_name), std::string("\0\0\0\0\4\0\0\0", 8));
    coffSetSymbolName(&s, "");
    // The 1 in the second byte keeps an empty name apart from a table reference, which begins with
    // four zero bytes. Read as text it still ends at once, so coffNameOf() gives "" for it below.
    EXPECT_EQ(name8(s._n_name), std::string("\0\1\0\0\0\0\0\0", 8));
    coffSetSymbolName(&s, nullptr);
    EXPECT_EQ(name8(s._n_name), std::string("\0\1\0\0\0\0\0\0", 8));
    // A null symbol has to be tolerated. It must not add a string either, or the offsets checked
    // below would move.
    coffSetSymbolName(nullptr, "x");

    scnhdr h;
    coffSetSectionName(&h, "six666");
    EXPECT_EQ(name8(h._s_name), std::string("six666\0\0", 8));
    coffSetSectionName(&h, "seven77");
    // The escape is octal: \15 is 13, the 4 bytes of the length word plus the 9 of "eight888" and
    // its terminator. The empty and null names in between took no space.
    EXPECT_EQ(name8(h._s_name), std::string("\0\0\0\0\15\0\0\0", 8));  // behind "eight888\0"

    // Equal texts are not merged.
    const uint32_t first = coffAddString("again");
    const uint32_t second = coffAddString("again");
    // 13 + 8 bytes for "seven77" gives 21, and 6 more for the first "again" gives 27.
    EXPECT_EQ(first, 21u);
    EXPECT_EQ(second, 27u);
    buildStringTable();
    const std::vector<uint8_t> &t = file->strings;
    ASSERT_EQ(t.size(), 4u + 9 + 8 + 6 + 6);
    // The length word counts itself: 4 + 9 + 8 + 6 + 6 = 33.
    EXPECT_EQ(t[0] | t[1] << 8 | t[2] << 16 | t[3] << 24, 33);
    EXPECT_EQ(std::string(reinterpret_cast<const char *>(&t[4])), "eight888");
    EXPECT_EQ(std::string(reinterpret_cast<const char *>(&t[13])), "seven77");
    EXPECT_EQ(std::string(reinterpret_cast<const char *>(&t[27])), "again");
    EXPECT_EQ(coffNameOf(file, s._n_name), "");
    EXPECT_EQ(coffNameOf(file, h._s_name), "seven77");
}

// Only '/' separates directories here, so a backslash is an ordinary character of the name.
// Nothing is written, so the paths need not exist.
TEST_F(CoffWriterTest, DefaultSectionNamesUseTheObjectsBaseName)
{
    struct Case {
        const char *object;
        uint8_t type;
        const char *name;
    };
    const Case cases[] = {
        {"/a/b/main.o", 1, ".code_main.o"},
        {"/a/b/main.o", 2, ".idata_main.o"},
        {"/a/b/main.o", 3, ".udata_main.o"},
        {"/a/b/main.o", 4, ".romdata_main.o"},
        {"C:\\work\\main.o", 1, ".code_C:\\work\\main.o"},  // one name on this host
        {"/a\\b/c\\main.o", 1, ".code_c\\main.o"},
        {"main.o", 1, ".code_main.o"},
        {"/a/b.c/x", 1, ".code_x"},
    };
    for (const Case &c : cases) {
        // Calls objInit() directly because start() would put the relative "main.o" into the test's
        // directory, and the case is about a name without any directory.
        ASSERT_EQ(objInit(c.object, CORE_DALVO, dalvoDevice(), 0), 1);
        EXPECT_STREQ(defaultSectionName(c.type), c.name) << c.object;
    }
    // A name that ends in a slash has an empty base name, not the directory's name.
    EXPECT_STREQ(emitterBaseName("dir/"), "");
}

// A generic object differs from a device object in the file header flags alone, as far as the
// fields compared here go: the optional header keeps the same processor id. The objects have no
// sections, so both headers are the whole content apart from the string length.
TEST_F(CoffWriterTest, DeviceAndCoreFamilyHeaders)
{
    for (int generic : {0, 1}) {
        CoffFile *file = start("unit.o", generic);
        ASSERT_EQ(finish(file), 1);
        EXPECT_EQ(file->fileHeader.f_flags, generic ? F_GENERIC : 0);
        const std::vector<unsigned char> b = fileBytes(path("unit.o"));
        EXPECT_EQ(u16(b, 18), generic ? 0x8000 : 0);
        EXPECT_EQ(u16(b, 20), 0);  // magic
        EXPECT_EQ(u16(b, 22), 0);  // vstamp
        EXPECT_EQ(u32(b, 24), ltprocId(dalvoDevice()));
    }
}

TEST_F(CoffWriterTest, FunctionsFindTheirFirstLine)
{
    CoffFile *file = start();
    CoffFileSection &code = section(file, ".code", 1, 8);
    const uint32_t f = addSymbol(file, "f", 0, 1, 0x20, 2, 1);
    // In n_type the low four bits are the base type and each further pair of bits is one
    // derivation. 0x20 is a function and 0x28 a function whose base type is 8, so the test for a
    // function must look at the derivation only.
    const uint32_t g = addSymbol(file, "g", 4, 1, 0x28, 2, 1);  // returning a struct
    const uint32_t h = addSymbol(file, "h", 8, 1, 0x20, 2, 1);  // no lines
    // 0x32 is an array. Its aux entry has another layout, so storing a line pointer there would
    // damage the dimensions.
    const uint32_t arr = addSymbol(file, "a", 0, 1, 0x32, 3, 1);
    addLine(code, 10, 0, f);
    addLine(code, 11, 2, f);
    addLine(code, 20, 4, g);
    addLine(code, 21, 6, g);
    aux_arr dims;
    dims.x_size = 10;
    dims.x_dimen[0] = 10;
    setAux(file, arr, dims);
    ASSERT_EQ(finish(file), 1);
    const uint32_t lines = file->sections[0].header.s_lnnoptr;
    // There are no relocations, so the lines follow the single section header and the 8 raw bytes
    // directly, at 84.
    EXPECT_EQ(lines, 36u + 40 + 8);
    EXPECT_EQ(auxOf<aux_fcn>(file, f).x_lnnoptr, lines);
    EXPECT_EQ(auxOf<aux_fcn>(file, g).x_lnnoptr, lines + 32);
    EXPECT_EQ(auxOf<aux_fcn>(file, h).x_lnnoptr, 0u);
    EXPECT_EQ(auxOf<aux_arr>(file, arr).x_size, 10);  // not a function: untouched

    // The COFF library finds the same line pointers.
    std::unique_ptr<Coff> coff = Coff::make(path("unit.o"));
    ASSERT_NE(coff, nullptr);
    // Makes the library work out the pointers itself from the line entries, as an independent
    // check on those the layout stored.
    coff->fixupAuxFcns();
    EXPECT_EQ(coff->cSymbolTbl[f + 1].get<aux_fcn>().x_lnnoptr, lines);
    EXPECT_EQ(coff->cSymbolTbl[g + 1].get<aux_fcn>().x_lnnoptr, lines + 32);
    EXPECT_EQ(coff->cSymbolTbl[h + 1].get<aux_fcn>().x_lnnoptr, 0u);
}

// Checks the small classifiers that decide how an aux entry, a section or a symbol is read. For
// aux entries the count comes first, then the storage class, then the type: "x" is an array but
// has no aux entry, and "eos" has an array type yet its class 102 wins.
TEST_F(CoffWriterTest, AuxKindsFlagsAndPredicates)
{
    struct Case {
        const char *name;
        uint16_t type;
        uint8_t sclass;
        uint8_t numaux;
        int kind;
    };
    const Case cases[] = {
        {"x", 0x32, 2, 0, AUX_NONE},   {".file", 0, 103, 1, AUX_FILE}, {"eos", 0x32, 102, 1, AUX_EOS},
        {"a", 0x1f3, 2, 1, AUX_ARR},   {"f", 0x20, 2, 1, AUX_FCN},     {"f", 0x24, 2, 1, AUX_FCN},
        {".bf", 0, 101, 1, AUX_BOBF},  {".ef", 0, 101, 1, AUX_EOBF},   {".bb", 0, 100, 1, AUX_BOBF},
        {".eb", 0, 100, 1, AUX_EOBF},  {"t", 8, 10, 1, AUX_TAG},       {"u", 0, 12, 1, AUX_TAG},
        {"e", 0, 15, 1, AUX_TAG},      {"s", 0x18, 2, 1, AUX_VAR},     {"s", 9, 2, 1, AUX_VAR},
        {"s", 10, 2, 1, AUX_VAR},      {".sec", 0, 109, 1, AUX_SCN},   {"p", 0x12, 2, 1, AUX_NONE},
    };
    start();
    for (const Case &c : cases) {
        syment s;
        coffSetSymbolName(&s, c.name);
        s.n_type = c.type;
        s.n_sclass = c.sclass;
        s.n_numaux = c.numaux;
        EXPECT_EQ(coffAuxKind(s), c.kind) << c.name << " " << c.type;
    }

    scnhdr h;
    const struct {
        int type, absolute, shared, overlay, access;
        uint32_t flags;
    } flags[] = {
        {1, 0, 0, 0, 0, 0x0020}, {2, 1, 0, 0, 0, 0x1040}, {3, 0, 1, 0, 1, 0xa080},
        {4, 0, 0, 1, 0, 0x4100}, {0, 1, 1, 1, 1, 0xf000},
    };
    for (const auto &f : flags) {
        // Starts with all bits set, so a setter that only added its bits would be caught.
        h.s_flags = 0xffff;
        coffScnSetFlags(&h, f.type, f.absolute, f.shared, f.overlay, f.access);
        EXPECT_EQ(h.s_flags, f.flags);
        // Type 0 sets no type bit and must read back as 0. The attribute bits lie in 0xf000, clear
        // of the type bits, so each is read without regard to the type.
        EXPECT_EQ(coffScnType(h), f.type);
        EXPECT_EQ(coffScnIsShared(h), f.shared);
        EXPECT_EQ(coffScnIsOverlay(h), f.overlay);
        EXPECT_EQ(coffScnIsAbsolute(h), f.absolute);
    }
    // The type flags are read in order: code wins over the others.
    h.s_flags = 0x00e0;
    EXPECT_EQ(coffScnType(h), 1);

    syment s;
    // The derivation pairs start at bit 4, so bits 14 and 15 are the sixth and last. The five
    // below are empty here, which shows that the search does not stop at the first empty level.
    s.n_type = static_cast<uint16_t>(3u << 14);  // an array at the sixth level
    EXPECT_EQ(coffSymIsArray(s), 1);
    EXPECT_EQ(coffSymIsFunction(s), 0);
    s.n_scnum = 1;
    // A symbol is relocatable when it lies in a real section and its class allows it: section 0
    // fails below, and so does class 103 even with section 2.
    s.n_sclass = 3;
    EXPECT_EQ(coffSymIsRelocatable(s), 1);
    s.n_scnum = 0;
    EXPECT_EQ(coffSymIsRelocatable(s), 0);
    s.n_scnum = 2;
    s.n_sclass = 103;
    EXPECT_EQ(coffSymIsRelocatable(s), 0);

    filehdr fh;
    fh.f_flags = 0;
    // These header flags are negative: a set bit says that the part has been stripped. A zero word
    // therefore means that relocations, lines and symbols are all present. The sum checks three
    // 0-or-1 answers at once.
    EXPECT_EQ(coffHasRelocs(fh) + coffHasLineNumbers(fh) + coffHasSymbols(fh), 3);
    EXPECT_EQ(coffIsExecutable(fh), 0);
    fh.f_flags = 0x0087;
    EXPECT_EQ(coffHasRelocs(fh) + coffHasLineNumbers(fh) + coffHasSymbols(fh), 0);
    EXPECT_EQ(coffIsExecutable(fh), 1);
}

// objInit() succeeds even for a path that cannot be opened, as start() checks, so the failure
// shows up only in the write's result.
TEST_F(CoffWriterTest, WriteFailuresLeaveNoFile)
{
    // A directory that does not exist: 0, nothing printed, nothing made.
    CoffFile *file = start("missing/unit.o");
    EXPECT_EQ(finish(file), 0);
    EXPECT_EQ(output, "");
    struct stat st;
    EXPECT_NE(stat(path("missing").c_str(), &st), 0);

    // A device that takes nothing: the first part fails.
    if (stat("/dev/full", &st) == 0) {
        file = start("/dev/full");
        section(file, ".code", 1, 4);
        EXPECT_EQ(finish(file), 0);
        EXPECT_EQ(output, "File '/dev/full' could not write COFF file header. No space left on device.\n");
        EXPECT_EQ(stat("/dev/full", &st), 0);  // devices are never removed
    }
}

// Writes an object with each kind of part and reads it twice, with readers that do not share the
// writer's in-memory state. The symbol indices run over aux entries: .file is 0, first_function 2,
// .bf 4, .ef 6, second_function 8, the array 10 and the external 12, with .eof at 13 making 14
// entries.
TEST_F(CoffWriterTest, RoundTripThroughBothReaders)
{
    CoffFile *file = start("round.o");
    // Too long to stay inline, and the first string of the object, so it lands at offset 4, which
    // the printed listing is checked for at the end.
    section(file, ".code_round_trip.o", 1, 8);
    section(file, ".udata_round_trip.o", 3, 12);
    // Fetched only after both sections exist, so the references stay valid to the end of the test.
    CoffFileSection &code = file->sections[0];
    const CoffFileSection &udata = file->sections[1];
    const uint32_t source = addSymbol(file, ".file", 0, -2, 0, 103, 1);
    aux_file af;
    // The file name is held in the aux entry as a string table offset, so the text must be added
    // before the table is built in finish().
    af.x_offset = coffAddString("/src/round_trip.c");
    setAux(file, source, af);
    const uint32_t first = addSymbol(file, "first_function", 0, 1, 0x20, 2, 1);
    const uint32_t bf = addSymbol(file, ".bf", 0, 1, 0, 101, 1);
    const uint32_t ef = addSymbol(file, ".ef", 4, 1, 0, 101, 1);
    aux_bobf bobf;
    bobf.x_lnno = 3;
    bobf.x_endndx = ef + 1;
    setAux(file, bf, bobf);
    aux_eobf eobf;
    eobf.x_lnno = 4;
    setAux(file, ef, eobf);
    const uint32_t second = addSymbol(file, "second_function", 4, 1, 0x20, 3, 1);
    const uint32_t array = addSymbol(file, "long_array_name", 0, 2, 0x32, 2, 1);
    aux_arr arr;
    arr.x_size = 12;
    arr.x_dimen[0] = 12;
    setAux(file, array, arr);
    const uint32_t ext = addSymbol(file, "external_thing", 0, 0, 4, 2);
    addSymbol(file, ".eof", 0, -2, 0, 107);
    addLine(code, 3, 0, first);
    addLine(code, 4, 2, first);
    addLine(code, 9, 4, second);
    addLine(code, 9, 6, second);
    addReloc(code, 0, array, 1, RELOCT_F);
    // A negative offset checks that the 16-bit field keeps its sign on the way through the file.
    addReloc(code, 4, ext, -2, RELOCT_CALL);
    addReloc(code, 6, ext, 0, RELOCT_CALL2);
    ASSERT_EQ(finish(file), 1) << output;

    // The COFF library reads and checks it.
    std::unique_ptr<Coff> coff = Coff::make(path("round.o"));
    ASSERT_NE(coff, nullptr);
    EXPECT_EQ(coff->verify(), 1);
    EXPECT_EQ(coff->cScnNum.at(1), ".code_round_trip.o");
    EXPECT_EQ(coff->cScnNum.at(2), ".udata_round_trip.o");
    EXPECT_EQ(coff->cRawData.at(".code_round_trip.o"), Data(8, code.rawData.data()));
    EXPECT_EQ(coff->cScnHdr.at(".udata_round_trip.o").s_size, 12u);
    ASSERT_EQ(coff->cReloc.at(".code_round_trip.o").size(), 3u);
    const reloc r = coff->cReloc.at(".code_round_trip.o")[1];
    EXPECT_EQ(r.r_vaddr, 4u);
    EXPECT_EQ(r.r_symndx, ext);
    EXPECT_EQ(r.r_offset, -2);
    EXPECT_EQ(r.r_type, RELOCT_CALL);
    ASSERT_EQ(coff->cLineInfo.at(".code_round_trip.o").size(), 4u);
    const coff_lineno l = coff->cLineInfo.at(".code_round_trip.o")[2];
    EXPECT_EQ(l.l_lnno, 9);
    EXPECT_EQ(l.l_paddr, 4u);
    EXPECT_EQ(l.l_flags, 1);
    EXPECT_EQ(l.l_fcnndx, second);
    ASSERT_EQ(coff->cSymbolTbl.size(), file->symbols.size());
    EXPECT_EQ(Coff::getName(coff->cSymbolTbl[second].sym(), coff->cStringTbl), "second_function");
    EXPECT_EQ(Coff::getName(coff->cSymbolTbl[array].sym(), coff->cStringTbl), "long_array_name");
    EXPECT_EQ(Coff::getName(coff->cSymbolTbl[source + 1].get<aux_file>(), coff->cStringTbl), "/src/round_trip.c");
    EXPECT_EQ(coff->cSymbolTbl[array + 1].get<aux_arr>().x_dimen[0], 12);
    EXPECT_EQ(coff->cSymbolTbl[bf + 1].get<aux_bobf>().x_endndx, ef + 1);
    EXPECT_EQ(coff->cSymbolTbl[ef + 1].get<aux_eobf>().x_lnno, 4);
    // Compares whole 18-byte entries, including the line pointers that the layout stored. It runs
    // before fixupAuxFcns(), which sets those pointers again in the library's copy.
    for (size_t i = 0; i < file->symbols.size(); ++i)
        EXPECT_EQ(std::memcmp(coff->cSymbolTbl[i].bytes, file->symbols[i].bytes, SYMESZ), 0) << i;
    const uint32_t firstPointer = auxOf<aux_fcn>(file, first).x_lnnoptr;
    const uint32_t secondPointer = auxOf<aux_fcn>(file, second).x_lnnoptr;
    coff->fixupAuxFcns();
    EXPECT_EQ(coff->cSymbolTbl[first + 1].get<aux_fcn>().x_lnnoptr, firstPointer);
    EXPECT_EQ(coff->cSymbolTbl[second + 1].get<aux_fcn>().x_lnnoptr, secondPointer);

    // The compiler's own reader gives back every part.
    CoffFile *read = nullptr;
    // The caller owns the result and releases it with coffFileFree() at the end.
    capture([&] { read = coffFileRead(path("round.o").c_str()); });
    ASSERT_NE(read, nullptr) << output;
    EXPECT_EQ(read->fileHeader.f_nsyms, file->fileHeader.f_nsyms);
    EXPECT_EQ(read->fileHeader.f_symptr, file->fileHeader.f_symptr);
    EXPECT_EQ(read->optHeader.proc_type, file->optHeader.proc_type);
    ASSERT_EQ(read->sections.size(), 2u);
    EXPECT_EQ(read->sections[0].rawData, code.rawData);
    // The size survives in the header, but no bytes are read for uninitialised data.
    EXPECT_TRUE(read->sections[1].rawData.empty());
    EXPECT_EQ(read->sections[1].header.s_size, udata.header.s_size);
    EXPECT_EQ(read->sections[0].relocs.size(), 3u);
    EXPECT_EQ(read->sections[0].lines[3].l_paddr, 6u);
    // Equal down to the length word, since file->strings holds that word as well.
    EXPECT_EQ(read->strings, file->strings);
    EXPECT_EQ(coffNameOf(read, read->sections[1].header._s_name), ".udata_round_trip.o");
    capture([&] { coffFilePrint(read); });
    EXPECT_NE(output.find("CoffFile: '" + path("round.o") + "'"), std::string::npos);
    // Looks for one label of each kind of record rather than the full text, so the layout of the
    // listing may change without breaking this test.
    for (const char *label : {"File Header: ", "Optional Header: ", "Section Header: ", "Line Number: ",
                              "Relocation: ", "Raw Data: ", "Symbol Table: ", "Index[1]=", "Aux File: ",
                              "Aux Fcn:  ", "Aux Bobf: ", "Aux Eobf: ", "Aux Arr: ", "String Table: ",
                              "Offset[4]= .code_round_trip.o "}) {
        EXPECT_NE(output.find(label), std::string::npos) << label;
    }
    coffFileFree(read);
}

// Cuts or alters one good file and expects a null result with a message naming the part that
// failed. The good file has headers up to 76, raw data to 80, one relocation to 92, two symbol
// entries to 128 and a 23-byte string table, 151 bytes in all.
TEST_F(CoffWriterTest, ReaderRefusesDamagedFiles)
{
    CoffFile *file = start("good.o");
    CoffFileSection &code = section(file, ".code", 1, 4);
    addReloc(code, 0, 0, 0, RELOCT_CALL);
    addSymbol(file, "a_long_symbol_name", 0, 1, 0x20, 2, 1);
    ASSERT_EQ(finish(file), 1);
    const std::vector<unsigned char> good = fileBytes(path("good.o"));

    auto writeVariant = [&](const std::vector<unsigned char> &bytes) {
        // Truncating matters because the variants differ in length: a shorter one must not keep
        // the tail of the one before.
        std::ofstream out(path("bad.o"), std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char *>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    };
    const std::string bad = path("bad.o");
    struct Case {
        size_t keep;        // bytes kept of the good file
        const char *message;
    };
    const Case cases[] = {
        {10, "could not read COFF file header."},
        {30, "could not read COFF optional file header."},
        {60, "could not read section header."},
        {good.size() - 2, "could not read COFF string table."},
        {36 + 40 + 4 + 12 + 36 + 2, "could not read COFF string table length."},
    };
    for (const Case &c : cases) {
        writeVariant(std::vector<unsigned char>(good.begin(), good.begin() + static_cast<long>(c.keep)));
        // A non-null start value, so that the null seen below must have come from the reader.
        CoffFile *read = reinterpret_cast<CoffFile *>(1);
        capture([&] { read = coffFileRead(bad.c_str()); });
        EXPECT_EQ(read, nullptr) << c.message;
        EXPECT_EQ(output, "File '" + bad + "', " + c.message + " \n");
    }

    std::vector<unsigned char> wrong = good;
    // Changes the low byte of the magic number, 0x1234 to 0x1235, and leaves the rest intact.
    wrong[0] = 0x35;
    writeVariant(wrong);
    capture([&] { EXPECT_EQ(coffFileRead(bad.c_str()), nullptr); });
    EXPECT_EQ(output, "File '" + bad + "', does not appear to be a valid COFF file. \n");

    // A count far beyond the file: refused before anything is allocated.
    std::vector<unsigned char> huge = good;
    // f_nsyms becomes 0x0fffffff. At 18 bytes an entry that is about 4.8 billion bytes, more than
    // 32 bits can hold, so a size computed in 32 bits would wrap to a smaller value.
    huge[12] = huge[13] = huge[14] = 0xff;
    huge[15] = 0x0f;
    writeVariant(huge);
    capture([&] { EXPECT_EQ(coffFileRead(bad.c_str()), nullptr); });
    EXPECT_NE(output.find("could not read"), std::string::npos) << output;

    std::vector<unsigned char> relocs = good;
    // The count becomes 255, which would need 3060 bytes of relocations in a 151-byte file.
    relocs[36 + 32] = 0xff;  // s_nreloc of the code section
    writeVariant(relocs);
    capture([&] { EXPECT_EQ(coffFileRead(bad.c_str()), nullptr); });
    EXPECT_EQ(output, "File '" + bad + "', could not read relocation info. \n");

    // A file that cannot be opened has its own message, apart from those about damaged content.
    capture([&] { EXPECT_EQ(coffFileRead(path("none.o").c_str()), nullptr); });
    EXPECT_EQ(output, "Could not open file '" + path("none.o") + "'. \n");
}

} // namespace
