// The initialised-data table, symbol and line relocation, the merged string
// table, the external definitions and the resolution of references.
#include <gtest/gtest.h>

#include <cstring>

#include "archive.h"
#include "linktestutil.h"

namespace {

// A command file and objects in a scratch directory, read into a Linker.
struct LinkSetup {
    ScratchDir dir;
    Linker linker;
    std::string error;

    // The memories that the expected addresses rest on: a page from 0 to codeEnd and data from
    // 0x20 to 0x7F. codeEnd is parsed with base 0, so its prefix picks the radix and "0xFF" gives
    // 255.
    void memories(const std::string &codeEnd = "0xFF")
    {
        addMemory(linker, "CODEPAGE", "page", 0, std::stoul(codeEnd, nullptr, 0));
        addMemory(linker, "DATABANK", "gpr", 0x20, 0x7F);
    }
    // Takes a copy, so a const builder from a case table can be passed in. A failed ASSERT returns
    // only from this helper and the calling test goes on, so later failures may just follow from
    // the one here.
    void object(ObjectBuilder builder)
    {
        builder.write();
        ASSERT_TRUE(linker.addObjectFile(builder.coff().cFileName, error)) << error;
    }
    // input counts the files in the order they were added; index counts raw table slots, where aux
    // entries take up slots as well.
    std::uint32_t value(std::size_t input, std::size_t index)
    {
        return linker.cCoff[input]->cSymbolTbl[index].sym().n_value;
    }
};

// The table is a two-byte count, low byte first, then three fields per section: the address of its
// initial bytes, the address they belong at, and their number. The input lists idata_b first, so
// file order would fail.
TEST(CinitTable, EntriesInNameOrderWithFieldsAsWideAsTheAddresses)
{
    struct Case {
        const char *device;
        std::vector<unsigned char> table;
    };
    // The initial bytes follow the space reserved for three entries. With four-byte fields that is
    // 2 + 3 * 12 = 38, so idata_a's are at 0x26 and idata_b's 3 bytes later at 0x29. With two-byte
    // fields it is 2 + 3 * 6 = 20, and 0x0A fits addresses that count two bytes each: idata_a's 3
    // bytes then take two units, up to 0x0C.
    const std::vector<Case> cases = {
        {kDalvoDevice,
         {0x02, 0x00,                                                                    // two entries
          0x26, 0, 0, 0, 0x20, 0, 0, 0, 0x03, 0, 0, 0,                                   // idata_a
          0x29, 0, 0, 0, 0x23, 0, 0, 0, 0x02, 0, 0, 0}},                                 // idata_b
        {kCorraDevice, {0x02, 0x00, 0x0A, 0x00, 0x20, 0x00, 0x03, 0x00, 0x0C, 0x00, 0x23, 0x00, 0x02, 0x00}},
    };
    for (const Case &c : cases) {
        LinkSetup s;
        s.memories();
        // idata_e is empty: it is counted in the reservation but gets no entry.
        s.object(ObjectBuilder("a.o", c.device)
                     .section("idata_b", SCN_IDATA, {1, 2})
                     .section("idata_a", SCN_IDATA, {3, 4, 5})
                     .section("idata_e", SCN_IDATA, 0u));
        ASSERT_TRUE(runPhases(s.linker, s.error, "buildCinitTable")) << s.error;
        EXPECT_EQ(bytesOf(s.linker.cCinitData), c.table) << c.device;
        // Not an equality, because the reservation allows for idata_e too: the first case writes 2
        // + 2 * 12 = 26 bytes where three entries would take 38.
        EXPECT_LE(s.linker.cCinitData.size(), s.linker.cinitSize());
    }
}

TEST(CinitTable, WithoutInitialisedDataTwoZeroBytes)
{
    LinkSetup s;
    s.memories();
    s.object(ObjectBuilder("a.o", kBexaDevice).section(".code", SCN_CODE, 2u));
    ASSERT_TRUE(runPhases(s.linker, s.error, "buildCinitTable")) << s.error;
    EXPECT_EQ(bytesOf(s.linker.cCinitData), (std::vector<unsigned char>{0, 0}));
}

// Both inputs have a part in .code. A symbol moves by the start of its own input's part, 0x84 for
// a.o and 0x88 for b.o, and entries that must stay put are mixed in between.
TEST(SymbolRelocation, ValuesAndLinesMoveWithTheirInputsPart)
{
    LinkSetup s;
    s.memories();
    // Bytes of an aux entry that would be relocated if it were read as a
    // symbol: an inline name, value 0x10, section 1, class 2.
    SymEntry lookalike;
    syment fake;
    std::memcpy(fake._n_name, "auxdata", 7);
    fake.n_value = 0x10;
    fake.n_scnum = 1;
    fake.n_sclass = C_EXT;
    lookalike.set(fake);

    s.object(ObjectBuilder("a.o").section(".code", SCN_CODE, 4u).symbol("main", 0, 1, C_EXT, 0x20));
    s.object(ObjectBuilder("b.o")
                 .section(".code", SCN_CODE, 6u)
                 .section(".abs", SCN_CODE, 2u, STYP_ABS, 0x80)
                 .file("b.c")                                // 0, 1
                 .symbol(".code", 2, 1, C_STAT, 0, 1)        // 2, a section symbol
                 .aux(lookalike, AUX_SCN)                    // 3
                 .symbol("g", 4, 1, C_STAT)                  // 4
                 .symbol("v", 0x80, 2, C_EXT)                // 5
                 .symbol("lbl", 5, 1, C_LABEL)               // 6
                 .symbol("dbg", 3, N_DEBUG, C_STAT)          // 7
                 .line(".code", 0, 10, 0)
                 .line(".code", 0, 11, 4));
    ASSERT_TRUE(runPhases(s.linker, s.error, "relocateLineInfo")) << s.error;
    // .abs holds 0x80-0x81; .cinit goes to the tighter hole above it (0x82),
    // .code (10 bytes, even start) to 0x84: a's part there, b's at 0x88.
    EXPECT_EQ(s.linker.cScnMem[".code"]->sectionStart(".code"), 0x84u);
    EXPECT_EQ(s.value(0, 0), 0x84u);
    EXPECT_EQ(s.value(1, 2), 0x8Au);
    // Slot 3 belongs to the symbol in slot 2 and has to be stepped over; moved like a symbol, its
    // 0x10 would have become 0x98.
    EXPECT_EQ(s.linker.cCoff[1]->cSymbolTbl[3], lookalike);
    EXPECT_EQ(s.value(1, 4), 0x8Cu);
    // v already holds its final address, since .abs stays at 0x80; adding the section's start
    // again would give 0x100.
    EXPECT_EQ(s.value(1, 5), 0x80u);
    EXPECT_EQ(s.value(1, 6), 0x8Du);
    // N_DEBUG stands for no section, so there is no start to add.
    EXPECT_EQ(s.value(1, 7), 3u);
    const auto &lines = s.linker.cCoff[1]->cLineInfo[".code"];
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].l_paddr, 0x88u);
    EXPECT_EQ(lines[1].l_paddr, 0x8Cu);
}

// Three inputs add to .code and two of them have the same name, so a part must be found by its
// input, not by file and section name. Otherwise f and g would come out at one address.
TEST(SymbolRelocation, InputsOfOneNameKeepTheirOwnParts)
{
    LinkSetup s;
    s.memories();
    s.object(ObjectBuilder("a.o").section(".code", SCN_CODE, 4u).symbol("f", 0, 0).symbol("g", 0, 0));
    // Two members called util, in two libraries, each with part of .code.
    for (const char *lib : {"one.lib", "two.lib"}) {
        Archive archive(lib);
        ObjectBuilder member("util");
        member.section(".code", SCN_CODE, 2u).symbol(lib[0] == 'o' ? "f" : "g", 0, 1);
        archive.cMemberList.push_back(member.take());
        ASSERT_EQ(archive.makeSymbols(), 1);
        ASSERT_EQ(archive.write(), 1);
        ASSERT_TRUE(s.linker.addLibraryFile(std::string("./") + lib, s.error));
    }
    ASSERT_TRUE(runPhases(s.linker, s.error, "resolveExternals")) << s.error;
    const std::uint32_t start = s.linker.cScnMem[".code"]->sectionStart(".code");
    // a.o's 4 bytes come first, then the 2 bytes of the first util, so the second util starts at
    // 6.
    EXPECT_EQ(s.value(0, 0), start + 4);  // f, in the first util
    EXPECT_EQ(s.value(0, 1), start + 6);  // g, in the second util
}

TEST(StringTables, OneMergedTableAndEveryNameStillReads)
{
    LinkSetup s;
    s.memories();
    s.object(ObjectBuilder("a.o")
                 .section(".a_long_section", SCN_CODE, 2u)
                 .symbol("shared_long_name", 0, 1)
                 .file("src/a.c"));
    s.object(ObjectBuilder("b.o").section(".code", SCN_CODE, 2u).symbol("b_only_long_name", 0, 1).symbol(
        "shared_long_name", 0, 0));
    ASSERT_TRUE(runPhases(s.linker, s.error, "mergeStringTbls")) << s.error;
    // Offsets start at 4 because a COFF string table opens with its own four-byte length. The
    // names are sorted and each takes its length plus a zero byte: 4 + 16 = 20, 20 + 17 = 37, 37 +
    // 17 = 54. Names of up to eight characters, such as .code, stay in their entry, but a file
    // name is expected here even when it is short.
    const StringTable expected = {{4, ".a_long_section"},
                                  {20, "b_only_long_name"},
                                  {37, "shared_long_name"},
                                  {54, "src/a.c"}};
    EXPECT_EQ(s.linker.cOutput.cStringTbl, expected);
    const Coff &a = *s.linker.cCoff[0];
    const Coff &b = *s.linker.cCoff[1];
    EXPECT_EQ(a.cScnHdr.at(".a_long_section")._s_offset(), 4u);
    EXPECT_EQ(a.cSymbolTbl[0].sym()._n_offset(), 37u);
    EXPECT_EQ(a.cSymbolTbl[2].get<aux_file>().x_offset, 54u);
    // An input's own string table has to change along with its offsets, or the new offset 54 would
    // not find this name.
    EXPECT_EQ(Coff::getName(a.cSymbolTbl[2].get<aux_file>(), a.cStringTbl), "src/a.c");
    EXPECT_EQ(b.cSymbolTbl[0].sym()._n_offset(), 20u);
    EXPECT_EQ(b.cSymbolTbl[1].sym()._n_offset(), 37u);
    EXPECT_EQ(Coff::getName(b.cSymbolTbl[1].sym(), b.cStringTbl), "shared_long_name");
}

struct ResolveCase {
    const char *what;
    // Whether a stack is requested before the inputs are read, which decides if _stack belongs to
    // the linker.
    bool stack;
    std::vector<ObjectBuilder> inputs;
    // The complete error text; an empty one means that the phases must succeed.
    const char *message;
};

TEST(Resolution, DefinitionsAndReferences)
{
    // In symbol(), section 1 makes a definition and section 0 a reference. A reference with a
    // leading dot asks for a section, and just that one dot is dropped: .xyz looks for xyz, ..code
    // for .code.
    const std::vector<ResolveCase> cases = {
        {"defined twice", false,
         {ObjectBuilder("a.o").section(".code", SCN_CODE, 2u).symbol("f", 0, 1),
          ObjectBuilder("b.o").section(".c2", SCN_CODE, 2u).symbol("f", 0, 1)},
         "symbol 'f' has multiple definitions. Files './a.o' and './b.o'."},
        {"an input defines _cinit", false,
         {ObjectBuilder("a.o").section(".code", SCN_CODE, 2u).symbol("_cinit", 0, 1)},
         "symbol '_cinit' has multiple definitions. The linker and file './a.o'."},
        {"an input defines _stack beside a STACK directive", true,
         {ObjectBuilder("a.o").section(".code", SCN_CODE, 2u).symbol("_stack", 0, 1)},
         "symbol '_stack' has multiple definitions. The linker and file './a.o'."},
        {"an input may define _stack without a STACK directive", false,
         {ObjectBuilder("a.o").section(".code", SCN_CODE, 2u).symbol("_stack", 0, 1),
          ObjectBuilder("b.o").section(".c2", SCN_CODE, 2u).symbol("_stack", 0, 0)},
         ""},
        {"unresolved", false,
         {ObjectBuilder("a.o").section(".code", SCN_CODE, 2u),
          ObjectBuilder("b.o").section(".c2", SCN_CODE, 2u).symbol("missing", 0, 0)},
         "could not resolve symbol 'missing' in file './b.o'."},
        {"_stack without a STACK directive", false,
         {ObjectBuilder("a.o").section(".code", SCN_CODE, 2u).symbol("_stack", 0, 0)},
         "could not resolve symbol '_stack' in file './a.o'."},
        {"a reference to a section no input has", false,
         {ObjectBuilder("a.o").section(".code", SCN_CODE, 2u).symbol(".xyz", 0, 0)},
         "could not resolve section reference 'xyz' in file './a.o'."},
        {"a reference to a code section", false,
         {ObjectBuilder("a.o").section(".code", SCN_CODE, 2u).symbol("..code", 0, 0)},
         "section reference '.code' in file './a.o' names a code section: an interrupt routine's save= list "
         "saves data sections only."},
        {"a reference to a romdata section", false,
         {ObjectBuilder("a.o").section(".code", SCN_CODE, 2u).section("tbl", SCN_ROMDATA, 2u).symbol(".tbl", 0, 0)},
         "section reference 'tbl' in file './a.o' names a romdata section: an interrupt routine's save= list "
         "saves data sections only."},
        {"the linker's own sections are not referable", true,
         {ObjectBuilder("a.o").section(".code", SCN_CODE, 2u).symbol("..cinit", 0, 0)},
         "could not resolve section reference '.cinit' in file './a.o'."},
    };
    for (const ResolveCase &c : cases) {
        LinkSetup s;
        s.memories();
        if (c.stack) {
            ASSERT_TRUE(s.linker.setStackDesc(StackDesc(0x10, ""), s.error));
        }
        for (const ObjectBuilder &input : c.inputs)
            s.object(input);
        const int ok = runPhases(s.linker, s.error, "resolveExternals");
        EXPECT_EQ(ok, *c.message ? 0 : 1) << c.what << ": " << s.error;
        // Comparing the whole text catches a failure for some other reason, and in the successful
        // case a message left behind.
        EXPECT_EQ(s.error, c.message) << c.what;
    }
}

// A reference can get its value from the linker's own symbols, from the start of a section named
// with a leading dot, or from a definition in another input. a.o has references of all three
// kinds.
TEST(Resolution, TheLinkersOwnSymbolsAndSectionReferences)
{
    LinkSetup s;
    s.memories();
    ASSERT_TRUE(s.linker.setStackDesc(StackDesc(0x18, ""), s.error));
    s.object(ObjectBuilder("a.o")
                 .section(".code", SCN_CODE, 4u)
                 .section("buf", SCN_UDATA, 8u)
                 .symbol("_stack", 0, 0)
                 .symbol("_stksize", 0, 0)
                 .symbol("_cinit", 0, 0)
                 .symbol(".buf", 0, 0)
                 .symbol("helper", 0, 0));
    s.object(ObjectBuilder("b.o").section(".c2", SCN_CODE, 2u).symbol("helper", 1, 1));
    ASSERT_TRUE(runPhases(s.linker, s.error, "resolveExternals")) << s.error;
    Linker &l = s.linker;
    EXPECT_EQ(s.value(0, 0), l.cScnMem[".stack"]->sectionStart(".stack"));
    // _stksize is the requested size itself and not an address, so no section start is added.
    EXPECT_EQ(s.value(0, 1), 0x18u);
    EXPECT_EQ(s.value(0, 2), l.cScnMem[".cinit"]->sectionStart(".cinit"));
    EXPECT_EQ(s.value(0, 3), l.cScnMem["buf"]->sectionStart("buf"));
    // helper lies 1 byte into .c2. Its definition must be relocated before references are
    // resolved, or the bare 1 from the file would be copied.
    EXPECT_EQ(s.value(0, 4), l.cScnMem[".c2"]->sectionStart(".c2") + 1);
    // References stay references.
    EXPECT_EQ(l.cCoff[0]->cSymbolTbl[0].sym().n_scnum, 0);
    EXPECT_EQ(l.cCoff[0]->cSymbolTbl[0].sym().n_sclass, C_EXT);
}

// A name is refused only if the linker needs it in this link: .stack beside a stack request,
// data_i when there is an initialised-data section called data. The last case has both names
// without either cause and passes.
TEST(Resolution, InputSectionsNamedLikeTheLinkersOwnAreRefused)
{
    struct Case {
        bool stack;
        ObjectBuilder input;
        const char *message;
    };
    const std::vector<Case> cases = {
        {false, ObjectBuilder("a.o").section(".cinit", SCN_ROMDATA, 2u),
         "section '.cinit' in file './a.o' has the name of a section that the linker makes itself."},
        {true, ObjectBuilder("a.o").section(".stack", SCN_UDATA, 2u),
         "section '.stack' in file './a.o' has the name of a section that the linker makes itself."},
        {false, ObjectBuilder("a.o").section("data", SCN_IDATA, 2u).section("data_i", SCN_ROMDATA, 2u),
         "section 'data_i' in file './a.o' has the name of a section that the linker makes itself."},
        {false, ObjectBuilder("a.o").section(".stack", SCN_UDATA, 2u).section("data_i", SCN_ROMDATA, 2u), ""},
    };
    for (const Case &c : cases) {
        LinkSetup s;
        s.memories();
        if (c.stack) {
            ASSERT_TRUE(s.linker.setStackDesc(StackDesc(0x10, ""), s.error));
        }
        s.object(c.input);
        EXPECT_EQ(runPhases(s.linker, s.error, "buildSectionTable"), *c.message ? 0 : 1) << s.error;
        EXPECT_EQ(s.error, c.message);
    }
}

} // namespace
