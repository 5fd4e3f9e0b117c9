// The emitter over hand-built output-code lists: sections and their
// refusals, instruction words with relocations and line numbers, functions,
// labels and variables with their entries, initial data and references,
// the internal limits, and the source listing. Objects are read back with
// the COFF library.
#include <cstring>
#include <map>
#include <memory>
#include <sys/stat.h>
#include <string>
#include <vector>

#include "coff.h"
#include "emitter.h"
#include "ltinstop.h"
#include "ocode_fixture.h"
#include "optvarlocate.h"
#include "sourcelines.h"
#include "trninterrupt.h"

namespace {

// Tests add records to an output-code list, close and emit it, then read the object file back and
// compare its tables. The list, the emitter, the stored source lines and the listing switch are
// shared state outside the fixture, so a test that emits more than once must reset them itself
// between passes.
class EmitterTest : public OcodeTest {
protected:
    void SetUp() override
    {
        // The base fixture goes first, since ocOpen() builds the list on what it prepares. The
        // list is open when a test body starts, already holding its start, default section and
        // source file records, so a test adds just its own.
        OcodeTest::SetUp();
        freeSourceLines();
        ocOpen();
    }
    void TearDown() override
    {
        freeSourceLines();
        // One test turns the listing on. Left on, it would mix listing text into the output that
        // later tests compare.
        setSourceListing(0);
        OcodeTest::TearDown();
    }

    // Types.
    static Type *intType() { return basic(BT_INT, BF_SIGNED); }
    // The type has no parameters and no prototype flag, so a function made from it counts as
    // unprototyped in the compile record. Tests that need a prototype set the flags themselves.
    static Type *functionReturning(Type *result)
    {
        Type *f = newType();
        f->type = FUNCTION_TYPE;
        f->location = ROM_LOC;
        f->next = result;
        return f;
    }
    // Only the size is set, which is enough for storage and array sizes. The member list stays
    // empty until a test attaches one.
    static Type *structType(uint32_t size)
    {
        TagLayout *layout = newTagLayout();
        layout->type = STRUCT_TAG;
        layout->size = size;
        Type *t = newType();
        t->type = SUE_TYPE;
        t->location = RAM_LOC;
        t->range = FAR_RANGE;
        t->data.sue.type = layout;
        return t;
    }
    // Builds an array or pointer type around next; the count matters for arrays and stays 0 for
    // pointers. RAM_LOC is where the array or pointer itself lives, not what it points to, so a
    // test that wants the object in program memory must change the location afterwards.
    static Type *derived(uint8_t kind, Type *next, uint32_t count = 0)
    {
        Type *t = newType();
        t->type = kind;
        t->location = RAM_LOC;
        t->range = FAR_RANGE;
        t->data.array.count = count;
        t->next = next;
        return t;
    }

    static OCode *inst(uint8_t opcode, const std::vector<Op> &ops, int32_t line = 0)
    {
        return ocAddInst(makeInstruction(opcode, ops), at(line));
    }

    // Closes the list and emits it; the diagnostic that ended the walk, or 0.
    unsigned emit()
    {
        // The walk needs a finished list: the end-of-file and end records come behind whatever the
        // test added.
        ocClose();
        // Ordinary errors do not end the walk, so emit() returns 0 for them and a test must look
        // at getErrorCount() and output as well. A non-zero result is the number of an internal
        // diagnostic that stopped the emission.
        return capture([] { emitOCodeList(ocListHead()); });
    }
    // Emits the list and reads the object back.
    std::unique_ptr<Coff> emitAndRead()
    {
        const unsigned ended = emit();
        // EXPECT is used because the ASSERT macros need a function returning void. A failed read
        // therefore comes back as a null pointer, which callers have to check before using it.
        EXPECT_EQ(ended, 0u) << output;
        std::unique_ptr<Coff> coff = Coff::make(path("unit.o"));
        EXPECT_NE(coff, nullptr);
        if (coff != nullptr) {
            EXPECT_EQ(coff->verify(), 1);
        }
        return coff;
    }

    // The index must be that of a symbol entry, not of an auxiliary one. The string table is
    // passed along because a long name is kept there and not in the entry.
    static std::string nameOf(const Coff &coff, size_t index)
    {
        return Coff::getName(coff.cSymbolTbl[index].sym(), coff.cStringTbl);
    }
    // The index of the first symbol entry of that name; -1 when none.
    static int find(const Coff &coff, const std::string &name)
    {
        for (size_t i = 0; i < coff.cSymbolTbl.size(); ++i) {
            // Auxiliary entries share the index space with symbols, and a non-zero cAuxType marks
            // them. Reading one as a symbol would yield a meaningless name, so they are skipped.
            // Names that repeat, such as ".bf" with several functions, give the first one.
            if (coff.cAuxType[i] == 0 && nameOf(coff, i) == name)
                return static_cast<int>(i);
        }
        return -1;
    }
    // The last entry before the compile record that ends every table.
    static int lastBeforeRecord(const Coff &coff)
    {
        // The compile record starts at ".tqcc", so the entry just before it is the last ordinary
        // one. Tests use this to show that undefined external symbols are placed at the end.
        const int record = find(coff, ".tqcc");
        EXPECT_GE(record, 1);
        return record - 1;
    }
    static syment symbol(const Coff &coff, const std::string &name)
    {
        // A missing name fails the test but yields an empty entry, so the table is not indexed
        // with -1 and the remaining checks still run.
        const int i = find(coff, name);
        EXPECT_GE(i, 0) << name;
        return i >= 0 ? coff.cSymbolTbl[i].sym() : syment();
    }
    // The reference points into coff, so the object must outlive it.
    static const scnhdr &header(const Coff &coff, const std::string &name) { return coff.cScnHdr.at(name); }
    static std::vector<unsigned char> raw(const Coff &coff, const std::string &name)
    {
        auto it = coff.cRawData.find(name);
        // A section without raw data and one with zero bytes both give an empty vector, so callers
        // need not tell them apart.
        if (it == coff.cRawData.end() || it->second.size() == 0)
            return {};
        return std::vector<unsigned char>(it->second.ptr(), it->second.ptr() + it->second.size());
    }
    static std::vector<reloc> relocs(const Coff &coff, const std::string &name)
    {
        // A section that has no relocations may be missing from the map; that reads as an empty
        // list. lines() below treats line numbers the same way.
        auto it = coff.cReloc.find(name);
        return it == coff.cReloc.end() ? std::vector<reloc>() : it->second;
    }
    static std::vector<coff_lineno> lines(const Coff &coff, const std::string &name)
    {
        auto it = coff.cLineInfo.find(name);
        return it == coff.cLineInfo.end() ? std::vector<coff_lineno>() : it->second;
    }

    // The default section names end in the name of the object file, unit.o here. With a list
    // opened by ocOpen() their numbers are udata 1, idata 2, romdata 3 and code 4, so the first
    // section a test names itself is number 5.
    const std::string code = ".code_unit.o";
    const std::string idata = ".idata_unit.o";
    const std::string udata = ".udata_unit.o";
    const std::string romdata = ".romdata_unit.o";
};

TEST_F(EmitterTest, SectionRefusals)
{
    // The fields after the type are the attributes passed when "s1" is named again. In each of the
    // first four cases one property differs from the definition, so each error can be traced to
    // one mismatch.
    struct Case {
        uint8_t type;
        int32_t shared, overlay, access, hasAddress;
        uint32_t refusal;
    };
    // Each against "s1", first made as udata, shared 0, overlay 0, access 0.
    const Case cases[] = {
        {OC_SECTION_IDATA, 0, 0, 0, 0, 1054}, {OC_SECTION_UDATA, 1, 0, 0, 0, 1053},
        {OC_SECTION_UDATA, 0, 1, 0, 0, 1052}, {OC_SECTION_UDATA, 0, 0, 0, 1, 1050},
        {OC_SECTION_UDATA, 0, 0, 1, 0, 0},
    };
    ocAddSection(OC_SECTION_UDATA, "s1", 0, 0, 0, 0, 0, at(1));
    // Each case passes the address 0x100, but it counts only where hasAddress is set, which is the
    // fourth case.
    for (const Case &c : cases)
        ocAddSection(c.type, "s1", c.shared, c.overlay, c.access, c.hasAddress, 0x100, at(5));
    // A refusal is an ordinary error: the walk goes on to the next section record, so one run
    // reports all four.
    EXPECT_EQ(emit(), 0u);
    for (const char *text : {"unit.c:5:Error [1054] section type does not match definition",
                             "unit.c:5:Error [1053] section share attribute does not match definition",
                             "unit.c:5:Error [1052] section overlay attribute does not match definition",
                             "unit.c:5:Error [1050] section address permitted only at definition"})
        EXPECT_NE(output.find(text), std::string::npos) << text << "\n" << output;
    // Five cases but four errors: a differing access attribute is accepted when a section is
    // reopened.
    EXPECT_EQ(getErrorCount(), 4u);
    // A compilation with errors leaves no object.
    EXPECT_FALSE(std::filesystem::exists(path("unit.o")));
}

TEST_F(EmitterTest, SectionPragmaInsideAFunctionIsRefused)
{
    SymtblEntry *f = variable("f", functionReturning(intType()));
    SymtblEntry *v = variable("v", intType(), STORAGE_STATIC);
    ocAddBFunct(f, at(2));
    ocAddSection(OC_SECTION_UDATA, "inner", 0, 0, 0, 0, 0, at(3));
    ocAddDecl(v, nullptr, at(4));
    ocAddEFunct(f, at(5));
    EXPECT_EQ(emit(), 0u);
    EXPECT_NE(output.find("unit.c:3:Error [1051] section pragma not allowed inside a function"), std::string::npos)
        << output;
    EXPECT_EQ(getErrorCount(), 1u);
}

// Calls the emitter directly instead of through the list, to look at its state between steps. A
// refused request must return 0, give its reason, create nothing and leave the current section of
// that kind as it was.
TEST_F(EmitterTest, RefusedSectionsLeaveTheCurrentOnes)
{
    EmitterState &state = *emitterState();
    uint32_t refusal = 0;
    // A null name and an empty one both select the default section of the given type.
    ASSERT_EQ(emitSection(nullptr, OC_SECTION_UDATA, 0, 0, 0, 0, 0, &refusal), 1);
    ASSERT_EQ(emitSection("", OC_SECTION_CODE, 0, 0, 0, 0, 0, &refusal), 1);
    EmitterSection *data = state.sUdataSection;
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->cName, udata);
    // Sections are numbered in the order they are made. Here the code section is the second,
    // unlike in the list-driven tests, where it is number 4.
    EXPECT_EQ(sectionNumber(code.c_str()), 2);
    // The name already belongs to a code section, so asking for it as udata is a type mismatch.
    // The current udata section must not change to it.
    EXPECT_EQ(emitSection(code.c_str(), OC_SECTION_UDATA, 0, 0, 0, 0, 0, &refusal), 0);
    EXPECT_EQ(refusal, 1054u);
    EXPECT_EQ(state.sUdataSection, data);
    // From here until objFunctionEnd() a function is open, which is what makes the next request
    // fail with 1051.
    objFunctionBegin(variable("f", functionReturning(intType())));
    EXPECT_EQ(emitSection("inner", OC_SECTION_UDATA, 0, 0, 0, 0, 0, &refusal), 0);
    EXPECT_EQ(refusal, 1051u);
    // The refusal must come before the section is created; a leftover entry would make the later
    // valid request look like a reopening.
    EXPECT_EQ(sectionExists("inner"), 0);
    EXPECT_EQ(state.sUdataSection, data);
    objFunctionEnd();
    // The same request succeeds once the function has ended, and now it also replaces the current
    // udata section.
    EXPECT_EQ(emitSection("inner", OC_SECTION_UDATA, 0, 0, 0, 0, 0, &refusal), 1);
    EXPECT_EQ(state.sUdataSection->cName, "inner");
    EXPECT_EQ(sectionExists("Inner"), 0);  // names compare exactly
}

TEST_F(EmitterTest, SectionsByNameAndAddress)
{
    SymtblEntry *a = variable("a", intType());
    SymtblEntry *b = variable("b", basic(BT_CHAR, BF_SIGNED));
    SymtblEntry *c = variable("c", basic(BT_CHAR, BF_SIGNED, RAM_LOC, NEAR_RANGE));
    // The address is given at the definition. The reopening below passes hasAddress 0, since
    // repeating an address would be refused with error 1050.
    ocAddSection(OC_SECTION_UDATA, "fixed", 0, 0, 0, 1, 0x200, at(1));
    ocAddDecl(a, nullptr, at(2));
    ocAddSection(OC_SECTION_UDATA, "", 0, 0, 0, 0, 0, at(3));  // the default one again
    ocAddDecl(b, nullptr, at(4));
    ocAddSection(OC_SECTION_UDATA, "fixed", 0, 0, 1, 0, 0, at(5));  // reopened: access not compared
    ocAddDecl(c, nullptr, at(6));
    std::unique_ptr<Coff> coff = emitAndRead();
    ASSERT_NE(coff, nullptr);
    // The four default sections plus "fixed"; opening it twice makes no second section.
    EXPECT_EQ(coff->cScnNum.size(), 5u);
    EXPECT_EQ(coff->cScnNum.at(5), "fixed");
    const scnhdr &fixed = header(*coff, "fixed");
    EXPECT_EQ(fixed.s_paddr, 0x200u);
    EXPECT_EQ(fixed.s_flags, STYP_BSS | STYP_ABS);
    // After a (2 bytes at 0x200) and c (1 byte at 0x202) the counter stands at 0x203, and 0x203 -
    // 0x200 = 3. Using the counter itself as the size would give 0x203.
    EXPECT_EQ(fixed.s_size, 3u);  // its counter minus its address
    // Uninitialised data has a size but no bytes in the file, so there is no raw data pointer.
    EXPECT_EQ(fixed.s_scnptr, 0u);
    EXPECT_EQ(symbol(*coff, "a").n_value, 0x200u);
    EXPECT_EQ(symbol(*coff, "a").n_scnum, 5);
    EXPECT_EQ(symbol(*coff, "b").n_scnum, 1);
    EXPECT_EQ(symbol(*coff, "b").n_value, 0u);
    // Reopening continues behind a; b went to the default section in between and must not move
    // this counter.
    EXPECT_EQ(symbol(*coff, "c").n_value, 0x202u);
    EXPECT_EQ(header(*coff, udata).s_size, 1u);
}

TEST_F(EmitterTest, InstructionWordsRelocationsAndLines)
{
    SymtblEntry *f = variable("f", functionReturning(intType()));
    SymtblEntry *x = variable("x", intType());
    SymtblEntry *g = variable("g", functionReturning(intType()));
    inst(NOP, {}, 3);  // outside a function: not emitted
    ocAddBFunct(f, at(10));
    inst(MOVLW, {lit(0x12)}, 12);
    // The offset 1 travels in the relocation entry and is not added into the word, so the literal
    // bits of this instruction stay 0.
    inst(MOVLW, {sym(x, 1, RELOCT_LOW)}, 0);
    inst(MOVWF, {sym(x, 0, RELOCT_F), lit(1)}, 13);
    // A call takes two words, each its own instruction in the list with its own relocation type:
    // CALL at address 6 and CALL2 at address 8.
    inst(CALL, {sym(g, 0, RELOCT_CALL), lit(0)}, 14);
    inst(WORD2, {sym(g, 0, RELOCT_CALL2)}, 14);
    ocAddEFunct(f, at(15));
    // x is declared only after the code that uses it, so its symbol index is not yet known when
    // the words are emitted. The relocations must still end up with the right index.
    ocAddDecl(x, nullptr, at(16));
    std::unique_ptr<Coff> coff = emitAndRead();
    ASSERT_NE(coff, nullptr);
    const scnhdr &h = header(*coff, code);
    // Five words of two bytes. The NOP placed before the function would have made it 12.
    EXPECT_EQ(h.s_size, 10u);
    const std::vector<unsigned char> words = raw(*coff, code);
    ASSERT_EQ(words.size(), 10u);
    // MOVLW 0x12, MOVLW with its literal bits 0, MOVWF 0 banked, CALL, WORD2: little-endian.
    EXPECT_EQ(words[0], 0x12);
    EXPECT_EQ(words[1], 0x0e);
    EXPECT_EQ(words[2], 0x00);
    EXPECT_EQ(words[3], 0x0e);
    EXPECT_EQ(words[4], 0x00);
    EXPECT_EQ(words[5], 0x6f);
    // The second word of a call has its top four bits set. Only those are compared, since the rest
    // belongs to the address.
    EXPECT_EQ(words[9] & 0xf0, 0xf0);
    const std::vector<reloc> r = relocs(*coff, code);
    ASSERT_EQ(r.size(), 4u);
    const int xi = find(*coff, "x");
    const int gi = find(*coff, "g");
    EXPECT_EQ(r[0].r_vaddr, 2u);
    EXPECT_EQ(r[0].r_type, RELOCT_LOW);
    EXPECT_EQ(r[0].r_offset, 1);
    EXPECT_EQ(r[0].r_symndx, static_cast<uint32_t>(xi));
    EXPECT_EQ(r[1].r_vaddr, 4u);
    EXPECT_EQ(r[1].r_type, RELOCT_F);
    EXPECT_EQ(r[2].r_vaddr, 6u);
    EXPECT_EQ(r[2].r_type, RELOCT_CALL);
    EXPECT_EQ(r[3].r_vaddr, 8u);
    EXPECT_EQ(r[3].r_type, RELOCT_CALL2);
    EXPECT_EQ(r[3].r_symndx, static_cast<uint32_t>(gi));
    // g is never defined: an external entry at the end of the table.
    EXPECT_EQ(gi, lastBeforeRecord(*coff));
    // Section number 0 marks a symbol that this object refers to but does not define.
    EXPECT_EQ(symbol(*coff, "g").n_scnum, 0);
    const std::vector<coff_lineno> l = lines(*coff, code);
    ASSERT_EQ(l.size(), 4u);  // the MOVLW of line 0 has none
    const uint16_t expectedLines[] = {12, 13, 14, 14};
    const uint32_t expectedAddresses[] = {0, 4, 6, 8};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(l[i].l_lnno, expectedLines[i]);
        EXPECT_EQ(l[i].l_paddr, expectedAddresses[i]);
        EXPECT_EQ(l[i].l_flags, 1);
        // Each line entry names its source by the index of the ".file" entry, which is 0 as the
        // first in the table, and its function by the index of the function's symbol.
        EXPECT_EQ(l[i].l_srcndx, 0u);
        EXPECT_EQ(l[i].l_fcnndx, static_cast<uint32_t>(find(*coff, "f")));
    }
    // The end of the function stands behind the five words.
    EXPECT_EQ(symbol(*coff, ".ef").n_value, 10u);
}

TEST_F(EmitterTest, FunctionEntries)
{
    SymtblEntry *f = variable("f", functionReturning(structType(4)));
    SymtblEntry *loop = label("loop");
    SymtblEntry *local = variable("local", basic(BT_CHAR, BF_SIGNED), STORAGE_AUTO);
    // An automatic variable's value is its frame offset, which may be negative. It is stored in
    // the unsigned n_value and has to be cast back when read.
    local->frameOffset = -3;
    ocAddBFunct(f, at(20));
    inst(NOP, {}, 0);
    ocAddLabel(loop, at(21));
    ocAddDecl(local, nullptr, at(21));
    inst(NOP, {}, 22);
    inst(NOP, {}, 23);
    ocAddEFunct(f, at(24));
    std::unique_ptr<Coff> coff = emitAndRead();
    ASSERT_NE(coff, nullptr);
    std::vector<std::string> names;
    // Auxiliary entries are written as "aux" so that the whole table, with its order and index
    // positions, can be compared in one step. The fixed indexes used below (3, 5 and 9) depend on
    // this layout.
    for (size_t i = 0; i < coff->cSymbolTbl.size(); ++i)
        names.push_back(coff->cAuxType[i] != 0 ? "aux" : nameOf(*coff, i));
    // The record: f's type has no prototype, so its arguments' sizes are open.
    EXPECT_EQ(names, (std::vector<std::string>{".file", "aux", "f", "aux", ".bf", "aux", "loop", "local", ".ef", "aux",
                                               ".eof", ".tqcc", ".romptr"}));
    const syment fs = symbol(*coff, "f");
    // The base type is in the low four bits and the derivation above them: 8 for a struct plus
    // 0x20 for a function gives 0x28.
    EXPECT_EQ(fs.n_type, 0x28);
    EXPECT_EQ(fs.n_sclass, 2);
    EXPECT_EQ(fs.n_scnum, 4);
    EXPECT_EQ(fs.n_value, 0u);
    // f is the first function of the section, so its line entries begin where those of the section
    // begin.
    EXPECT_EQ(coff->cSymbolTbl[3].get<aux_fcn>().x_lnnoptr, header(*coff, code).s_lnnoptr);
    const aux_bobf bf = coff->cSymbolTbl[5].get<aux_bobf>();
    EXPECT_EQ(bf.x_lnno, 22);
    EXPECT_EQ(bf.x_endndx, 9u);
    // The end record holds the line of the last instruction, 23, not the 24 of the list's end
    // record.
    EXPECT_EQ(coff->cSymbolTbl[9].get<aux_eobf>().x_lnno, 23);
    EXPECT_EQ(symbol(*coff, ".bf").n_sclass, 101);
    // The label follows one NOP, so it stands at 2. With three NOPs in all, ".ef" stands at 6.
    EXPECT_EQ(symbol(*coff, "loop").n_value, 2u);
    EXPECT_EQ(symbol(*coff, "loop").n_sclass, 6);
    EXPECT_EQ(symbol(*coff, ".ef").n_value, 6u);
    const syment ls = symbol(*coff, "local");
    EXPECT_EQ(static_cast<int32_t>(ls.n_value), -3);
    // A frame variable belongs to no section: number -1 means an absolute value, and class 1 is
    // the automatic storage class.
    EXPECT_EQ(ls.n_scnum, -1);
    EXPECT_EQ(ls.n_sclass, 1);
    // The automatic variable takes no room in the static data section.
    EXPECT_EQ(header(*coff, udata).s_size, 0u);
}

// The open ".bf" and ".bb" records take the line of the first instruction
// with one that follows them; a record opened later, inside or beside them,
// takes its own first line and leaves theirs. The blocks are opened through
// the emitter's calls: the output-code list does not make them.
TEST_F(EmitterTest, OpenBlocksTakeTheirFirstLine)
{
    uint32_t diagnostic = 0;
    // No list is walked here, so the test opens the code section, the file and the function
    // itself, and closes them in the reverse order.
    ASSERT_EQ(emitSection(nullptr, OC_SECTION_CODE, 0, 0, 0, 0, 0, &diagnostic), 1);
    SymtblEntry *f = variable("f", functionReturning(intType()));
    auto nop = [](int32_t line) {
        Instruction *ins = makeInstruction(NOP, {});
        // The instruction is still the caller's after it has been emitted, so the lambda disposes
        // of it.
        EXPECT_EQ(emitInstruction(ins, line), 1);
        disposeInstruction(ins);
    };
    objFileBegin("unit.c", 0);
    objFunctionBegin(f);
    nop(0);
    nop(10);        // .bf
    objBlockBegin(); // outer
    nop(0);
    objBlockBegin(); // inner
    nop(12);        // outer and inner
    nop(13);
    objBlockEnd();
    objBlockBegin(); // beside the inner one
    nop(15);
    // An empty block never sees an instruction, so its line stays 0. It must not take 17 from the
    // NOP that follows later.
    objBlockBegin(); // inside it, with no instruction of its own
    objBlockEnd();
    objBlockEnd();
    objBlockBegin(); // opened after its parent took a line
    nop(17);
    objBlockEnd();
    objBlockEnd();
    objFunctionEnd();
    objFileEnd();
    objEnd();
    objFinish();
    EXPECT_EQ(getErrorCount(), 0u) << output;
    std::unique_ptr<Coff> coff = Coff::make(path("unit.o"));
    ASSERT_NE(coff, nullptr);
    std::vector<std::pair<std::string, int>> opened;
    // The line is in the auxiliary entry behind the symbol, so the loop stops one entry early to
    // keep i + 1 inside the table.
    for (size_t i = 0; i + 1 < coff->cSymbolTbl.size(); ++i) {
        if (coff->cAuxType[i] != 0)
            continue;
        const std::string name = nameOf(*coff, i);
        if (name == ".bf" || name == ".bb")
            opened.emplace_back(name, coff->cSymbolTbl[i + 1].get<aux_bobf>().x_lnno);
    }
    const std::vector<std::pair<std::string, int>> expected = {
        {".bf", 10}, {".bb", 12}, {".bb", 12}, {".bb", 15}, {".bb", 0}, {".bb", 17}};
    EXPECT_EQ(opened, expected);
}

TEST_F(EmitterTest, VariablesAndTheirData)
{
    SymtblEntry *x = variable("x", intType());
    // Initial values put x into idata. Variables without them go to udata, or to romdata when they
    // live in program memory.
    x->idata = bytes({5, 0});
    SymtblEntry *a = variable("a", derived(ARRAY_TYPE, basic(BT_CHAR, BF_SIGNED), 10), STORAGE_STATIC);
    SymtblEntry *ps = variable("ps", derived(POINTER_TYPE, structType(3)));
    SymtblEntry *as = variable("as", derived(ARRAY_TYPE, structType(3), 2));
    SymtblEntry *m = variable("m", derived(ARRAY_TYPE, derived(ARRAY_TYPE, derived(ARRAY_TYPE,
                                   derived(ARRAY_TYPE, derived(ARRAY_TYPE, basic(BT_CHAR, 0), 6), 5), 4), 3), 2));
    SymtblEntry *later = variable("later", basic(BT_CHAR, BF_SIGNED));
    SymtblEntry *never = variable("never", basic(BT_CHAR, BF_SIGNED), STORAGE_EXTERN);
    SymtblEntry *p = variable("p", basic(BT_INT, BF_SIGNED | BF_SHORT | BF_LONG));
    // One list item per address byte: the low and high bytes of later + 1 and the upper byte of
    // never - 2. A single variable can thus refer to two symbols, one of them not defined in this
    // file.
    p->idata = address(later, 1, IDATA_LOW, address(later, 1, IDATA_HIGH, address(never, -2, IDATA_UPPER)));
    SymtblEntry *big = variable("big", basic(BT_INT, BF_SIGNED | BF_LONG));
    // The kinds 0 to 3 are the four bytes of a 32-bit address. The first three become LOW, HIGH
    // and UPPER relocations; the fourth is a plain zero byte.
    big->idata = address(later, 0, 0, address(later, 0, 1, address(later, 0, 2, address(later, 0, 3))));
    SymtblEntry *r = variable("r", derived(ARRAY_TYPE, basic(BT_CHAR, 0, ROM_LOC, NEAR_RANGE), 3));
    // derived() places the array itself in RAM, so its location must be changed here for r to land
    // in romdata.
    r->data.var.type->location = ROM_LOC;
    SymtblEntry *e = variable("e", intType(), STORAGE_EXTERN);
    // The order sets the addresses. later is declared after p and big, so their references to it
    // are made before it has an entry. never is not declared at all and reaches the table through
    // p alone.
    for (SymtblEntry *s : {x, a, ps, as, m, p, big, later, r, e})
        ocAddDecl(s, s->idata, at(1));
    std::unique_ptr<Coff> coff = emitAndRead();
    ASSERT_NE(coff, nullptr);

    const syment xs = symbol(*coff, "x");
    EXPECT_EQ(xs.n_type, 4);
    EXPECT_EQ(xs.n_sclass, 2);
    // A plain scalar has no auxiliary entry; the arrays and the pointer to a struct below each
    // have one.
    EXPECT_EQ(xs.n_numaux, 0);
    EXPECT_EQ(xs.n_scnum, 2);
    const syment as0 = symbol(*coff, "a");
    // An array is 0x30 above the base type, so an array of char (2) is 0x32. By the same rule a
    // pointer to a struct is 0x10 + 8 = 0x18 and an array of structs is 0x38.
    EXPECT_EQ(as0.n_type, 0x32);
    EXPECT_EQ(as0.n_sclass, 3);
    EXPECT_EQ(as0.n_scnum, 1);
    const aux_arr aa = coff->cSymbolTbl[find(*coff, "a") + 1].get<aux_arr>();
    EXPECT_EQ(aa.x_dimen[0], 10);
    EXPECT_EQ(aa.x_size, 10);
    EXPECT_EQ(symbol(*coff, "ps").n_type, 0x18);
    EXPECT_EQ(coff->cAuxType[find(*coff, "ps") + 1], AUX_VAR);
    EXPECT_EQ(symbol(*coff, "as").n_type, 0x38);
    EXPECT_EQ(coff->cSymbolTbl[find(*coff, "as") + 1].get<aux_arr>().x_size, 6);
    // Five dimensions: the first four are recorded.
    const aux_arr ma = coff->cSymbolTbl[find(*coff, "m") + 1].get<aux_arr>();
    EXPECT_EQ(std::vector<int>(ma.x_dimen, ma.x_dimen + 4), (std::vector<int>{2, 3, 4, 5}));
    // The size covers all five dimensions, 2 * 3 * 4 * 5 * 6 = 720, although the 6 itself is not
    // recorded.
    EXPECT_EQ(ma.x_size, 720);
    EXPECT_EQ(symbol(*coff, "p").n_type, 3);  // short long

    // idata: x (05 00), p (3 address bytes), big (4 address bytes, the top one plain).
    EXPECT_EQ(raw(*coff, idata), (std::vector<unsigned char>{5, 0, 0, 0, 0, 0, 0, 0, 0}));
    const std::vector<reloc> rel = relocs(*coff, idata);
    // Three for p and three for big, whose fourth byte has none.
    ASSERT_EQ(rel.size(), 6u);
    const uint32_t laterIndex = static_cast<uint32_t>(find(*coff, "later"));
    const uint32_t neverIndex = static_cast<uint32_t>(find(*coff, "never"));
    const struct {
        uint32_t vaddr, symndx;
        int16_t offset;
        // In the table below, p occupies addresses 2 to 4, behind the two bytes of x, and big
        // begins at 5.
        uint16_t type;
    } expected[] = {{2, laterIndex, 1, RELOCT_LOW},   {3, laterIndex, 1, RELOCT_HIGH},
                    {4, neverIndex, -2, RELOCT_UPPER}, {5, laterIndex, 0, RELOCT_LOW},
                    {6, laterIndex, 0, RELOCT_HIGH},  {7, laterIndex, 0, RELOCT_UPPER}};
    for (size_t i = 0; i < rel.size(); ++i) {
        EXPECT_EQ(rel[i].r_vaddr, expected[i].vaddr) << i;
        EXPECT_EQ(rel[i].r_symndx, expected[i].symndx) << i;
        EXPECT_EQ(rel[i].r_offset, expected[i].offset) << i;
        EXPECT_EQ(rel[i].r_type, expected[i].type) << i;
    }
    EXPECT_EQ(static_cast<int>(neverIndex), lastBeforeRecord(*coff));
    EXPECT_EQ(symbol(*coff, "never").n_scnum, 0);
    EXPECT_EQ(find(*coff, "e"), -1);  // extern and never referenced: no entry

    // udata: a (10), ps (2), as (6), m (720), later (1); no raw data.
    EXPECT_EQ(header(*coff, udata).s_size, 739u);
    EXPECT_EQ(header(*coff, udata).s_scnptr, 0u);
    EXPECT_EQ(symbol(*coff, "later").n_value, 738u);
    // romdata: three zero bytes for r, which has no initial values.
    EXPECT_EQ(raw(*coff, romdata), (std::vector<unsigned char>{0, 0, 0}));
    EXPECT_EQ(symbol(*coff, "r").n_scnum, 3);
}

// An offset past the relocation entry's 16 bits: a symbol of the file in
// program memory gives way to a label a multiple of 32768 bytes into it,
// made once per distance, before the external entries; the low 16 bits of
// another file's symbol stay right with the offset cut; a data object
// keeps its cut offset.
TEST_F(EmitterTest, WideOffsetsNameALabelNearerTheAddress)
{
    Type *romArray = derived(ARRAY_TYPE, basic(BT_CHAR, 0, ROM_LOC, NEAR_RANGE), 40000);
    // The array's own location counts here, because the choice between a label and a cut offset
    // depends on where the target lives.
    romArray->location = ROM_LOC;
    SymtblEntry *f = variable("f", functionReturning(intType()));
    // Two bytes ahead of big give it a non-zero address, so a label value that left out the
    // address of big would be noticed.
    SymtblEntry *head = variable("head", derived(ARRAY_TYPE, basic(BT_CHAR, 0, ROM_LOC, NEAR_RANGE), 2));
    head->data.var.type->location = ROM_LOC;
    SymtblEntry *big = variable("big", romArray);
    SymtblEntry *ext = variable("ext", romArray, STORAGE_EXTERN);
    SymtblEntry *buf = variable("buf", derived(ARRAY_TYPE, basic(BT_CHAR, 0), 4));
    SymtblEntry *p = variable("p", basic(BT_INT, BF_SIGNED | BF_SHORT | BF_LONG));
    // 39999 = 32768 + 7231, so the three bytes refer to the label at 32768 with an offset of 7231.
    p->idata = address(big, 39999, IDATA_LOW, address(big, 39999, IDATA_HIGH, address(big, 39999, IDATA_UPPER)));
    SymtblEntry *q = variable("q", intType());
    // The low 16 bits of the sum do not change when the offset is cut by 65536: 39999 - 65536 =
    // -25537. Low and high bytes therefore need no label, and none could be made in an object this
    // file does not define.
    q->idata = address(ext, 39999, IDATA_LOW, address(ext, 39999, IDATA_HIGH));
    SymtblEntry *r = variable("r", intType());
    // Below the range, -32769 is one less than the smallest 16-bit offset, so it becomes the label
    // at -32768 and an offset of -1. buf is in data memory and keeps the cut offset 40000 - 65536
    // = -25536.
    r->idata = address(big, -32769, IDATA_LOW, address(buf, 40000, IDATA_LOW));
    // The code comes before big's entry: its relocations wait for it.
    ocAddBFunct(f, at(1));
    // 32768 is the first offset past 32767, the largest an entry can hold. It falls exactly on a
    // label, leaving 0.
    inst(MOVLW, {sym(big, 32768, RELOCT_UPPER)}, 2);
    // 65541 = 65536 + 5, so the label may be more than one step of 32768 away from the symbol.
    inst(MOVLW, {sym(big, 65541, RELOCT_HIGH)}, 3);
    ocAddEFunct(f, at(4));
    for (SymtblEntry *v : {head, big, p, q, r, buf})
        ocAddDecl(v, v->idata, at(5));
    std::unique_ptr<Coff> coff = emitAndRead();
    ASSERT_NE(coff, nullptr);

    // A label is named after its symbol and the signed distance from it.
    const int at32768 = find(*coff, "big+32768");
    const int at65536 = find(*coff, "big+65536");
    const int back = find(*coff, "big-32768");
    ASSERT_GE(at32768, 0);
    ASSERT_GE(at65536, 0);
    ASSERT_GE(back, 0);
    const syment bigEntry = symbol(*coff, "big");
    EXPECT_EQ(bigEntry.n_value, 2u);  // after head's two bytes
    for (const auto &label : {std::make_pair(at32768, 32768), std::make_pair(at65536, 65536),
                              std::make_pair(back, -32768)}) {
        const syment s = coff->cSymbolTbl[label.first].sym();
        // The sum is unsigned, so for the distance -32768 both sides wrap around in the same way:
        // 2 - 32768 modulo 2^32.
        EXPECT_EQ(s.n_value, bigEntry.n_value + static_cast<uint32_t>(label.second)) << label.second;
        EXPECT_EQ(s.n_scnum, bigEntry.n_scnum);
        // The labels are static, so they cannot clash with symbols of other files.
        EXPECT_EQ(s.n_sclass, C_STAT);
        EXPECT_EQ(s.n_type, 0);
        EXPECT_EQ(s.n_numaux, 0);
    }
    const uint32_t extIndex = static_cast<uint32_t>(find(*coff, "ext"));
    const uint32_t bufIndex = static_cast<uint32_t>(find(*coff, "buf"));
    // The labels must be entered before the undefined symbols are appended; otherwise ext would no
    // longer be the last ordinary entry.
    EXPECT_EQ(static_cast<int>(extIndex), lastBeforeRecord(*coff));  // the externals stay last
    struct Expected {
        uint32_t symndx;
        int16_t offset;
        uint16_t type;
    };
    auto check = [&](const std::string &section, const std::vector<Expected> &expected) {
        // Compares a section's relocations in order. The ASSERT on the count leaves only this
        // lambda, which is enough to keep the loop from reading past the expected list.
        const std::vector<reloc> rel = relocs(*coff, section);
        ASSERT_EQ(rel.size(), expected.size()) << section;
        for (size_t i = 0; i < rel.size(); ++i) {
            EXPECT_EQ(rel[i].r_symndx, expected[i].symndx) << section << " " << i;
            EXPECT_EQ(rel[i].r_offset, expected[i].offset) << section << " " << i;
            EXPECT_EQ(rel[i].r_type, expected[i].type) << section << " " << i;
        }
    };
    const uint32_t a = static_cast<uint32_t>(at32768);
    // The UPPER relocation here and the three of p below share the index a, which shows that one
    // label serves all references at that distance.
    check(code, {{a, 0, RELOCT_UPPER}, {static_cast<uint32_t>(at65536), 5, RELOCT_HIGH}});
    check(idata, {{a, 7231, RELOCT_LOW},
                  {a, 7231, RELOCT_HIGH},
                  {a, 7231, RELOCT_UPPER},
                  {extIndex, -25537, RELOCT_LOW},
                  {extIndex, -25537, RELOCT_HIGH},
                  {static_cast<uint32_t>(back), -1, RELOCT_LOW},
                  {bufIndex, -25536, RELOCT_LOW}});
}

// The upper byte of another file's object at such an offset in an
// initialiser: error 1314 at the declaration's line, no object.
TEST_F(EmitterTest, WideOffsetOfAnExternalUpperByteIsRefused)
{
    Type *romArray = derived(ARRAY_TYPE, basic(BT_CHAR, 0, ROM_LOC, NEAR_RANGE), 40000);
    romArray->location = ROM_LOC;
    SymtblEntry *ext = variable("ext", romArray, STORAGE_EXTERN);
    SymtblEntry *p = variable("p", basic(BT_INT, BF_SIGNED | BF_SHORT | BF_LONG));
    // Cutting the offset by 65536 changes what lies above the low 16 bits, so the upper byte would
    // come out wrong. ext is defined elsewhere, so no nearer label can be placed in it either.
    p->idata = address(ext, 39999, IDATA_LOW, address(ext, 39999, IDATA_HIGH, address(ext, 39999, IDATA_UPPER)));
    ocAddDecl(p, p->idata, at(7));
    EXPECT_EQ(emit(), 0u);
    // Three bytes use the offset but there is one error: the low and high bytes are still
    // accepted.
    EXPECT_EQ(getErrorCount(), 1u);
    EXPECT_NE(output.find("unit.c:7:Error [1314] offset 39999 from external symbol 'ext' out of reach of a "
                          "relocation"),
              std::string::npos)
        << output;
    EXPECT_FALSE(std::filesystem::exists(path("unit.o")));
}

TEST_F(EmitterTest, AliasComesFirstWithTheSameAddress)
{
    // One byte in front moves the shared address to 1, so it cannot be mistaken for a value that
    // was left at 0.
    SymtblEntry *before = variable("before", basic(BT_CHAR, BF_SIGNED), STORAGE_STATIC);
    SymtblEntry *owner = variable("owner", intType(), STORAGE_STATIC);
    SymtblEntry *alias = variable("#f:1", intType(), STORAGE_STATIC);
    // The alias is tied in from both sides: its own flag keeps its declaration from emitting
    // anything, and the owner's pointer has it emitted along with the owner.
    alias->isAlias = 1;
    owner->alias = alias;
    ocAddDecl(before, nullptr, at(1));
    ocAddDecl(alias, nullptr, at(2));  // an alias alone emits nothing
    ocAddDecl(owner, nullptr, at(3));
    std::unique_ptr<Coff> coff = emitAndRead();
    ASSERT_NE(coff, nullptr);
    const int a = find(*coff, "#f:1");
    const int o = find(*coff, "owner");
    EXPECT_EQ(o, a + 1);
    EXPECT_EQ(symbol(*coff, "#f:1").n_value, 1u);
    EXPECT_EQ(symbol(*coff, "owner").n_value, 1u);
    // One byte for before and two for owner; the alias adds none.
    EXPECT_EQ(header(*coff, udata).s_size, 3u);
}

// The compile record that ends every table: the options that change how
// files call and address each other, then one entry per external symbol
// whose type holds program-memory pointers (1 << n, then a bit per pointer
// in the order a walk of the type meets them, 1 for 3 bytes), or a function
// without a prototype or with "..." (the top bit). Plain types and static
// symbols get no entry.
TEST_F(EmitterTest, CompileRecordEndsTheTable)
{
    // The range is that of the char pointed to, in program memory. It decides between a 2-byte and
    // a 3-byte pointer; the pointer variable itself stays in RAM.
    auto romPointer = [](uint8_t range) { return derived(POINTER_TYPE, basic(BT_CHAR, 0, ROM_LOC, range)); };
    // Builds a function type with its parameters and flags. The near range gives a pointer to such
    // a function the bit 0 in its code.
    auto function = [](Type *result, const std::vector<Type *> &params, uint32_t flags) {
        Type *f = functionReturning(result);
        f->range = NEAR_RANGE;
        f->data.func.flags = flags;
        // Appending through the address of the last link keeps the parameters in the order given,
        // which matters because the order decides which bit belongs to which pointer.
        TypeParam **tail = &f->data.func.params;
        for (Type *type : params) {
            *tail = newTypeParam();
            (*tail)->type = type;
            tail = &(*tail)->next;
        }
        return f;
    };
    // A near pointer, then a far one: the marker 1 << 2 followed by the bits 0 and 1 gives binary
    // 101, or 0x5. The pointer met first has the higher bit.
    Type *holder = structType(5);
    TagMember *nearMember = newTagMember("n");
    nearMember->type = romPointer(NEAR_RANGE);
    nearMember->next = newTagMember("f");
    nearMember->next->type = romPointer(FAR_RANGE);
    holder->data.sue.type->data.su.members = nearMember;
    Type *chain = structType(4);  // a far pointer and a pointer to its own kind
    TagMember *link = newTagMember("far");
    link->type = romPointer(FAR_RANGE);
    link->next = newTagMember("next");
    link->next->type = derived(POINTER_TYPE, chain);
    // The type now contains itself. The walk has to stop at a struct it has already entered, and
    // the expected code 0x3 counts the far pointer once.
    chain->data.sue.type->data.su.members = link;

    struct Case {
        const char *name;
        Type *type;
        // With no pointers 1 << 0 is 1, which says nothing, so the table uses 1 for a symbol that
        // gets no entry. The top bit still forces one, as with 0x8001 for "oldstyle".
        uint16_t code;  // 1: no entry
        bool called;    // a function referenced by a call, else a variable defined
    };
    const Case cases[] = {
        {"plain", intType(), 1, false},
        {"ramptr", derived(POINTER_TYPE, basic(BT_CHAR, 0)), 1, false},
        {"nearp", romPointer(NEAR_RANGE), 0x2, false},
        {"farp", romPointer(FAR_RANGE), 0x3, false},
        {"fars", derived(ARRAY_TYPE, romPointer(FAR_RANGE), 4), 0x3, false},
        {"holder", holder, 0x5, false},
        {"holderp", derived(POINTER_TYPE, holder), 0x5, false},
        {"chain", chain, 0x3, false},
        {"handler", derived(POINTER_TYPE, function(intType(), {romPointer(FAR_RANGE)}, FF_PROTOTYPE)), 0x5, false},
        {"show", function(intType(), {romPointer(NEAR_RANGE), intType()}, FF_PROTOTYPE), 0x2, true},
        {"oldstyle", function(intType(), {}, 0), 0x8001, true},
        {"report", function(intType(), {romPointer(FAR_RANGE)}, FF_PROTOTYPE | FF_VARIADIC), 0x8003, true},
    };
    // Has a prototype with no parameters, so the function that holds the calls adds no entry of
    // its own.
    SymtblEntry *f = variable("f", function(intType(), {}, FF_PROTOTYPE));
    SymtblEntry *hidden = variable("hidden", romPointer(FAR_RANGE), STORAGE_STATIC);
    std::vector<SymtblEntry *> defined;
    ocAddBFunct(f, at(1));
    for (const Case &c : cases) {
        SymtblEntry *entry = variable(c.name, c.type);
        if (c.called) {
            // The functions are never defined here; being called is what brings them into the
            // symbol table.
            inst(CALL, {sym(entry, 0, RELOCT_CALL), lit(0)}, 2);
            inst(WORD2, {sym(entry, 0, RELOCT_CALL2)}, 2);
        } else {
            defined.push_back(entry);
        }
    }
    ocAddEFunct(f, at(3));
    // A static symbol with a far pointer: the same type gives farp an entry, so only its storage
    // class can keep it out.
    defined.push_back(hidden);
    for (SymtblEntry *sym : defined)
        ocAddDecl(sym, nullptr, at(4));
    std::unique_ptr<Coff> coff = emitAndRead();
    ASSERT_NE(coff, nullptr);

    const int record = find(*coff, ".tqcc");
    ASSERT_GE(record, 0);
    const syment options = coff->cSymbolTbl[record].sym();
    EXPECT_EQ(options.n_value, 0u);  // no option of the four
    EXPECT_EQ(options.n_scnum, N_DEBUG);
    EXPECT_EQ(options.n_sclass, 0);
    EXPECT_EQ(options.n_numaux, 0);
    std::map<int, uint16_t> codes;
    for (size_t i = static_cast<size_t>(record) + 1; i < coff->cSymbolTbl.size(); ++i) {
        const syment entry = coff->cSymbolTbl[i].sym();
        EXPECT_EQ(nameOf(*coff, i), ".romptr");
        EXPECT_EQ(entry.n_scnum, N_DEBUG);
        EXPECT_EQ(entry.n_sclass, 0);
        // n_value is the index of the symbol described and n_type its code. The check fails if a
        // symbol has two entries.
        EXPECT_TRUE(codes.emplace(static_cast<int>(entry.n_value), entry.n_type).second);
    }
    for (const Case &c : cases) {
        const int index = find(*coff, c.name);
        ASSERT_GE(index, 0) << c.name;
        const auto code = codes.find(index);
        // A symbol with no entry reads as 1, matching the table above.
        EXPECT_EQ(code == codes.end() ? 1 : code->second, c.code) << c.name;
    }
    EXPECT_EQ(codes.count(find(*coff, "hidden")), 0u);
    // Twelve cases less "plain" and "ramptr". An entry for any other symbol, such as f, would
    // raise the count.
    EXPECT_EQ(codes.size(), 10u);
}

// The ".bank" entries: each variable whose bank the optimizer took from a
// varlocate pragma, by its number, or for a section as a group with the
// file's own variables of that section; none for a varlocate it did not
// take, nor for the variables of other sections.
TEST_F(EmitterTest, CompileRecordListsTheVarlocateBanks)
{
    SymtblEntry *f = variable("f", functionReturning(intType()));
    SymtblEntry *count = variable("count", basic(BT_CHAR, 0), STORAGE_EXTERN);
    SymtblEntry *events = variable("events", derived(ARRAY_TYPE, basic(BT_CHAR, 0), 100), STORAGE_EXTERN);
    SymtblEntry *untaken = variable("untaken", basic(BT_CHAR, 0), STORAGE_EXTERN);
    SymtblEntry *mine = variable("mine", basic(BT_CHAR, 0));
    SymtblEntry *other = variable("other", basic(BT_CHAR, 0));
    optVarlocateBank("count", 2);
    count->flags |= PLACE_BANK_KNOWN;
    count->bank = 2;
    // The symbol keeps a pointer to this array as its section name, so the array must live until
    // the list has been emitted.
    char logdata[] = "logdata";
    optVarlocateSection("events", logdata);
    events->flags |= PLACE_SECTION_KNOWN;
    events->sectionName = logdata;
    optVarlocateBank("untaken", 3);
    ocAddBFunct(f, at(1));
    // External variables get a symbol entry only when code refers to them, and a ".bank" entry
    // needs one to point to.
    for (SymtblEntry *v : {count, events, untaken})
        inst(MOVWF, {sym(v, 0, RELOCT_F), lit(1)}, 2);
    ocAddEFunct(f, at(3));
    ocAddSection(OC_SECTION_UDATA, logdata, 0, 0, 0, 0, 0, at(4));
    ocAddDecl(mine, nullptr, at(4));
    ocAddSection(OC_SECTION_UDATA, "", 0, 0, 0, 0, 0, at(5));
    ocAddDecl(other, nullptr, at(5));
    std::unique_ptr<Coff> coff = emitAndRead();
    freeVarlocateList();
    ASSERT_NE(coff, nullptr);
    std::map<std::string, uint16_t> banks;
    for (size_t i = static_cast<size_t>(find(*coff, ".tqcc")) + 1; i < coff->cSymbolTbl.size(); ++i) {
        const syment entry = coff->cSymbolTbl[i].sym();
        if (nameOf(*coff, i) == ".bank")
            banks[nameOf(*coff, entry.n_value)] = entry.n_type;
    }
    // count has its bank number 2. events and mine share the value 0x8000, whose top bit sets a
    // group apart from a bank number.
    EXPECT_EQ(banks, (std::map<std::string, uint16_t>{{"count", 2}, {"events", 0x8000}, {"mine", 0x8000}}));
}

// The ".isr" entries: the interrupt routines the file defines, with their
// priority; an ordinary function and a routine only declared get none.
TEST_F(EmitterTest, CompileRecordListsTheInterruptRoutines)
{
    Type *routineType = functionReturning(basic(BT_VOID, 0));
    routineType->range = NEAR_RANGE;
    routineType->data.func.flags = FF_PROTOTYPE;
    // Both are zeroed first, so low keeps priority 0 while high has it set on the next line.
    InterruptInfo high{}, low{};
    high.highPriority = 1;
    SymtblEntry *fast = variable("fast", routineType);
    SymtblEntry *slow = variable("slow", routineType);
    SymtblEntry *plain = variable("plain", routineType);
    SymtblEntry *elsewhere = variable("elsewhere", routineType);
    fast->interrupt = &high;
    slow->interrupt = &low;
    elsewhere->interrupt = &high;
    for (SymtblEntry *f : {fast, slow, plain}) {
        // elsewhere does not get this flag, although it has interrupt data like the others.
        f->defFlags |= SYM_DEFINED;
        ocAddBFunct(f, at(1));
        // Calling elsewhere gives it an entry in the symbol table, so its absence from the ".isr"
        // entries is due to its not being defined here.
        inst(CALL, {sym(elsewhere, 0, RELOCT_CALL), lit(0)}, 2);
        inst(WORD2, {sym(elsewhere, 0, RELOCT_CALL2)}, 2);
        ocAddEFunct(f, at(3));
    }
    std::unique_ptr<Coff> coff = emitAndRead();
    // The symbols point to local objects of this test. The pointers are cleared before the ASSERT,
    // which may return while the symbols live on.
    for (SymtblEntry *f : {fast, slow, elsewhere})
        f->interrupt = nullptr;
    ASSERT_NE(coff, nullptr);
    std::map<std::string, uint16_t> routines;
    for (size_t i = static_cast<size_t>(find(*coff, ".tqcc")) + 1; i < coff->cSymbolTbl.size(); ++i) {
        const syment entry = coff->cSymbolTbl[i].sym();
        if (nameOf(*coff, i) == ".isr")
            routines[nameOf(*coff, entry.n_value)] = entry.n_type;
    }
    // High priority is written as 1 and low as 2.
    EXPECT_EQ(routines, (std::map<std::string, uint16_t>{{"fast", 1}, {"slow", 2}}));
}

// The options the record holds, each alone.
TEST_F(EmitterTest, CompileRecordHoldsTheOptions)
{
    const struct {
        void (*set)();
        uint32_t bit;
    } cases[] = {
        {[] {}, 0},
        {[] { setDefaultRange(ROM_LOC, FAR_RANGE); }, 0x1},
        {[] { setDefaultLocalStorage(STORAGE_STATIC); }, 0x2},
        {[] { setDefaultRange(RAM_LOC, NEAR_RANGE); }, 0x4},
        {[] { setLargeStack(1); }, 0x8},
    };
    for (const auto &c : cases) {
        // The list was opened before the option is set, so the record must reflect the options as
        // they stand when the list is closed and emitted.
        c.set();
        std::unique_ptr<Coff> coff = emitAndRead();
        ASSERT_NE(coff, nullptr);
        EXPECT_EQ(symbol(*coff, ".tqcc").n_value, c.bit);
        // The four options go back to their defaults so that the next case sees a single bit.
        // After that the emitter and the list are cleared and a new list is opened, as at the
        // start of a test.
        setLargeStack(0);
        setDefaultLocalStorage(STORAGE_AUTO);
        setDefaultRange(RAM_LOC, FAR_RANGE);
        setDefaultRange(ROM_LOC, NEAR_RANGE);
        objFinish();
        ocFreeList();
        ocOpen();
    }
}

TEST_F(EmitterTest, InternalDiagnostics)
{
    struct Case {
        const char *what;
        unsigned number;
    };
    const Case cases[] = {
        {"a label placed twice", 150},
        {"a function begun twice", 153},
        {"a static symbol referenced but never defined", 151},
    };
    for (const Case &c : cases) {
        ocOpen();
        SymtblEntry *f = variable("f", functionReturning(intType()));
        SymtblEntry *l = label("twice");
        SymtblEntry *s = variable("s", intType(), STORAGE_STATIC);
        // With internal linkage no other file can supply s, so a reference without a definition
        // cannot become an external entry.
        s->data.var.linkage = INTERNAL;
        ocAddBFunct(f, at(1));
        if (c.number == 150) {
            ocAddLabel(l, at(2));
            ocAddLabel(l, at(3));
        }
        // The reference to s is present in all three cases. In the first two another diagnostic
        // ends the walk before the missing definition is found, which can only be known at the
        // end.
        inst(MOVWF, {sym(s, 0, RELOCT_F), lit(1)}, 2);
        ocAddEFunct(f, at(4));
        if (c.number == 153) {
            ocAddBFunct(f, at(5));
            ocAddEFunct(f, at(6));
        }
        // Here the walk is cut short, so emit() returns the number of the diagnostic instead of 0.
        EXPECT_EQ(emit(), c.number) << c.what << "\n" << output;
        EXPECT_FALSE(std::filesystem::exists(path("unit.o"))) << c.what;
        // An interrupted emission leaves the emitter half done. It is reset along with the
        // diagnostics and the symbol table, since the next pass makes the same names again.
        objFinish();
        resetDiagnostics();
        releaseSymbolTable();
        initSymbolTable();
    }
}

TEST_F(EmitterTest, CountsBeyondTheFormatAreRefused)
{
    SymtblEntry *f = variable("f", functionReturning(intType()));
    SymtblEntry *x = variable("x", intType());
    ocAddBFunct(f, at(1));
    for (int i = 0; i < 65536; ++i)
        inst(MOVWF, {sym(x, 0, RELOCT_F), lit(1)}, 0);
    ocAddEFunct(f, at(2));
    ocAddDecl(x, nullptr, at(3));
    EXPECT_EQ(emit(), 0u);
    EXPECT_EQ(getErrorCount(), 1u);
    EXPECT_NE(output.find("Error [1310] section '.code_unit.o' has 65536 relocation entries; an object file holds "
                          "at most 65535"),
              std::string::npos)
        << output;
    // Too large an input is the user's error, so it must not be reported as an internal one.
    EXPECT_EQ(output.find("-internal-"), std::string::npos) << output;
    EXPECT_FALSE(std::filesystem::exists(path("unit.o")));
}

// Line numbers are 16 bits wide in the object: code on a later line is one
// error 1312 at the first such line, and no object is written.
TEST_F(EmitterTest, LineNumbersBeyondTheFormatAreRefused)
{
    SymtblEntry *f = variable("f", functionReturning(intType()));
    ocAddBFunct(f, at(65534));
    // 65535 is the largest line that fits and passes without an error. 65536 raises the error, and
    // 70004 shows that it is not repeated.
    inst(NOP, {}, 65535);
    inst(NOP, {}, 65536);
    inst(NOP, {}, 70004);
    ocAddEFunct(f, at(70005));
    EXPECT_EQ(emit(), 0u);
    EXPECT_EQ(getErrorCount(), 1u);
    EXPECT_EQ(output, "unit.c:65536:Error [1312] line number 65536 past the largest an object file holds, 65535\n");
    EXPECT_FALSE(std::filesystem::exists(path("unit.o")));
}

TEST_F(EmitterTest, LongSourceNamesKeepTheirFileEntryAndLines)
{
    // SetUp() has already opened a list with the usual source name, so it is dropped before a new
    // one is made.
    ocFreeList();
    objFinish();
    const std::string longName = "/" + std::string(299, 's');
    OCode *start = nullptr;
    // A list of its own with a source file of 300 characters.
    ocOpen();
    start = ocListHead();
    for (OCode *r = start; r != nullptr; r = r->next) {
        if (r->type == OC_BFILE) {
            // The record owns its name as an array made with new[], so the replacement must be
            // allocated in the same way.
            delete[] r->data.fileName;
            r->data.fileName = new char[longName.size() + 1];
            std::memcpy(r->data.fileName, longName.c_str(), longName.size() + 1);
        }
    }
    SymtblEntry *f = variable("f", functionReturning(intType()));
    ocAddBFunct(f, at(1));
    inst(NOP, {}, 2);
    ocAddEFunct(f, at(3));
    std::unique_ptr<Coff> coff = emitAndRead();
    ASSERT_NE(coff, nullptr);
    // Entry 0 is ".file" and entry 1 its auxiliary. The name is too long for the entry itself, so
    // it is looked up with the string table.
    EXPECT_EQ(Coff::getName(coff->cSymbolTbl[1].get<aux_file>(), coff->cStringTbl), longName);
    EXPECT_EQ(lines(*coff, code).size(), 1u);
    EXPECT_EQ(header(*coff, code).s_size, 2u);
}

TEST_F(EmitterTest, WriteFailures)
{
    // The directory does not exist, so opening the file fails.
    useObject("missing/unit.o");
    ocOpen();
    EXPECT_EQ(emit(), 0u);
    EXPECT_NE(output.find("Error [1500] unable to open file '" + path("missing/unit.o") + "'"), std::string::npos)
        << output;
    EXPECT_EQ(getErrorCount(), 1u);
    struct stat st;
    // /dev/full can be opened but fails each write for lack of space, so it reaches the failure
    // after the open. Not every system has it, hence the check.
    if (stat("/dev/full", &st) == 0) {
        // Clears the error of the first part, so the count below is again 1.
        resetDiagnostics();
        useObject("/dev/full");
        ocOpen();
        EXPECT_EQ(emit(), 0u);
        EXPECT_NE(output.find("Error [1504] object file not written: File '/dev/full' could not write COFF "
                              "file header. No space left on device.\n"),
                  std::string::npos)
            << output;
        EXPECT_EQ(getErrorCount(), 1u);
    }
}

TEST_F(EmitterTest, SourceListing)
{
    setSourceListing(1);
    addSourceLine("int a;", "unit.c", 1);
    addSourceLine("#include \"inc.h\"", "unit.c", 2);
    addSourceLine("int i;", "inc.h", 1);
    addSourceLine("int j;", "inc.h", 2);
    addSourceLine("int b;", "unit.c", 3);
    SymtblEntry *a = variable("a", basic(BT_CHAR, BF_SIGNED));
    SymtblEntry *b = variable("b", basic(BT_CHAR, BF_SIGNED));
    SymtblEntry *i = variable("i", basic(BT_CHAR, BF_SIGNED));
    SymtblEntry *f = variable("f", functionReturning(intType()));
    ocAddDecl(a, nullptr, at(1));
    ocAddDecl(b, nullptr, at(3));  // the included lines hold unit.c's back
    ocAddDecl(i, nullptr, makeSourcePos(1, "inc.h"));
    ocAddBFunct(f, at(3));
    inst(NOP, {}, 3);
    inst(NOP, {}, 3);
    ocAddEFunct(f, at(3));
    EXPECT_EQ(emit(), 0u);
    const std::string expected = "   0(   0): OC_START\n"
                                 "   0(   0): OC_SECTION\n"
                                 "   0(   0): OC_SECTION\n"
                                 "   0(   0): OC_SECTION\n"
                                 "   0(   0): OC_SECTION\n"
                                 "   0(   0): OC_BFILE: " + std::string(sourceFullPath) + "\n"
                                 "\t\t\t\tunit.c(1)\t\tint a;\n"
                                 "   0(   1): OC_DECL: a\n"
                                 "\t\t\t\tunit.c(2)\t\t#include \"inc.h\"\n"
                                 "   0(   3): OC_DECL: b\n"
                                 "\t\t\t\tinc.h(1)\t\tint i;\n"
                                 "   0(   1): OC_DECL: i\n"
                                 "   0(   3): OC_BFUNCT: f\n"
                                 "   0(   3):     nop\n"
                                 "   1(   3):     nop\n"
                                 "   2(   3): OC_EFUNCT: f\n"
                                 "   2(   0): OC_EFILE: \n"
                                 "   2(   0): OC_END\n";
    EXPECT_EQ(output, expected);
}

} // namespace
