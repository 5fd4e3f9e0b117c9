// The output-code list: opening and closing, sections, declarations placed
// in data sections, insertion, nesting levels and the listing dump.
#include <string>
#include <vector>

#include "coffwriter.h"
#include "ltinstop.h"
#include "ocode_fixture.h"
#include "reloct.h"

namespace {

using OLayerTest = OcodeTest;

// Exercises the output-code list from opening to release. ocOpen starts it with the unit's
// sections, the ocAdd functions append at the tail, the insert and move functions relink around a
// given record, and ocDisposeEmitted and ocFreeList take records away. The tests read the list
// back as record kinds, as the line numbers they passed through at(), or as the text ocDump prints
// under capture(). The fixture names an object file before each test, which ocOpen needs, and
// frees the list and the object state afterwards.
TEST_F(OLayerTest, OpenAndCloseFrameTheUnit)
{
    for (uint8_t range : {FAR_RANGE, NEAR_RANGE}) {
        SCOPED_TRACE(range == NEAR_RANGE ? "near RAM" : "far RAM");
        // Set before ocOpen, because the sections made there take their access flag from the
        // default range.
        setDefaultRange(RAM_LOC, range);
        ocOpen();
        // Asserted, since the loop below follows next through these records without checking for
        // null.
        ASSERT_EQ(kinds(), (std::vector<int>{OC_START, OC_SECTION, OC_SECTION, OC_SECTION, OC_SECTION, OC_BFILE}));
        const OCode *r = ocListHead()->next;
        const char *names[] = {".udata_unit.o", ".idata_unit.o", ".romdata_unit.o", ".code_unit.o"};
        const uint8_t types[] = {OC_SECTION_UDATA, OC_SECTION_IDATA, OC_SECTION_ROMDATA, OC_SECTION_CODE};
        const int32_t near = range == NEAR_RANGE ? 1 : 0;
        // Just the two RAM sections follow the default range: near gives 1, 1, 0, 0 and far gives
        // four zeros.
        const int32_t access[] = {near, near, 0, 0};
        for (int i = 0; i < 4; ++i, r = r->next) {
            EXPECT_STREQ(r->data.section.name, names[i]);
            EXPECT_EQ(r->data.section.type, types[i]);
            EXPECT_EQ(r->data.section.access, access[i]);
            EXPECT_EQ(r->data.section.shared + r->data.section.overlay + r->data.section.hasAddress, 0);
            EXPECT_EQ(r->pos.line, 0);
            EXPECT_STREQ(r->pos.file, sourceFullPath.c_str());
            EXPECT_EQ(ocCurrentSection(types[i])->name, r->data.section.name);
        }
        // After four steps r has passed the sections and stands on the OC_BFILE record.
        EXPECT_STREQ(r->data.fileName, sourceFullPath.c_str());
        EXPECT_EQ(r->data.fileName[0], '/');
        ocClose();
        const std::vector<int> all = kinds();
        // Compares the last two kinds alone, so the test does not depend on what stands before
        // them.
        EXPECT_EQ(std::vector<int>(all.end() - 2, all.end()), (std::vector<int>{OC_EFILE, OC_END}));
        EXPECT_EQ(ocListTail()->type, OC_END);
        EXPECT_EQ(ocListTail()->prev->next, ocListTail());
        // Released inside the loop so that the second range opens a new list. TearDown makes the
        // same two calls again, so both have to accept that nothing is left.
        ocFreeList();
        EXPECT_EQ(ocIsOpen(), 0);
        objFinish();
    }
}

TEST_F(OLayerTest, ObjectNamesTheDriverAcceptsAreAccepted)
{
    // An object in a directory deep enough for a 300-character path.
    std::string deep = dir;
    // The path grows by short directories because file systems limit the length of a single name.
    // They lie below dir, so TearDown removes them too.
    while (deep.size() < 290)
        deep += "/dddddddddddddddddddddddddddddd";
    std::filesystem::create_directories(deep);
    useObject(deep + "/unit.o");
    EXPECT_GT(std::string(getObjectFileName()).size(), 300u);
    EXPECT_EQ(capture([] { ocOpen(); }), 0u);
    // The section name uses the object's base name, so the length of its directory has no effect
    // on it.
    EXPECT_STREQ(ocListHead()->next->data.section.name, ".udata_unit.o");
}

TEST_F(OLayerTest, EmptyObjectNameIsRefused)
{
    // A result of 0 means refusal, for an empty name as well as a null one, and no emitter state
    // may be left behind.
    EXPECT_EQ(objInit("", CORE_DALVO, dalvoDevice(), 0), 0);
    EXPECT_EQ(objInit(nullptr, CORE_DALVO, dalvoDevice(), 0), 0);
    EXPECT_EQ(emitterState(), nullptr);
    // Drops the names SetUp gave to the driver, so ocOpen finds no usable object name. The device
    // is then set anew.
    resetDriverState();
    setProcessor(dalvoDevice());
    // Here the diagnostic ends the action by a jump, and capture() hands back its number.
    EXPECT_EQ(capture([] { ocOpen(); }), 155u);
    EXPECT_NE(output.find("[155] -internal- Unable to initialize object layer"), std::string::npos) << output;
}

TEST_F(OLayerTest, AppendStampsTheInlineAssemblyLevel)
{
    ocOpen();
    ocAddNop(at(1));
    ocEnterAsm();
    ocAddNop(at(2));
    // Levels nest: the second entry gives 2, and one leave returns to 1, not to 0.
    ocEnterAsm();
    ocAddNop(at(3));
    ocLeaveAsm();
    ocAddNop(at(4));
    ocLeaveAsm();
    ocAddNop(at(5));
    std::vector<int> levels;
    for (const OCode *r = ocListHead(); r != nullptr; r = r->next) {
        // Picks out the test's own records, since ocOpen has put others in front of them.
        if (r->type == OC_NOP)
            levels.push_back(r->asmLevel);
    }
    EXPECT_EQ(levels, (std::vector<int>{0, 1, 2, 1, 0}));
}

TEST_F(OLayerTest, RestoredSectionLosesItsAddress)
{
    ocOpen();
    // The section is an access section at the fixed address 0x300. The checks below expect the
    // first property to survive the restore and the address to be dropped.
    ocAddSection(OC_SECTION_UDATA, "fixed", 0, 0, 1, 1, 0x300, at(3));
    ocSaveSection(OC_SECTION_UDATA);
    // Becomes the current uninitialized-data section in place of "fixed", which the save before it
    // keeps for later.
    ocAddSection(OC_SECTION_UDATA, ".tmpdata", 0, 0, 0, 0, 0, at(9));
    EXPECT_STREQ(ocCurrentSection(OC_SECTION_UDATA)->name, ".tmpdata");
    ocRestoreSection(OC_SECTION_UDATA);
    const OCode *last = ocListTail();
    ASSERT_EQ(last->type, OC_SECTION);
    EXPECT_STREQ(last->data.section.name, "fixed");
    EXPECT_EQ(last->data.section.access, 1);
    EXPECT_EQ(last->data.section.hasAddress, 0);
    EXPECT_EQ(last->data.section.address, 0);
    EXPECT_EQ(last->pos.line, 3);
    // The current-section state has to agree with the record just appended, or later declarations
    // would be placed by the old address.
    const CurrentSection *current = ocCurrentSection(OC_SECTION_UDATA);
    EXPECT_STREQ(current->name, "fixed");
    EXPECT_EQ(current->hasAddress, 0);
    EXPECT_EQ(current->address, 0);
}

TEST_F(OLayerTest, DeclarationRangeAgainstSectionAccess)
{
    struct Case {
        uint8_t defaultRange;  // access sections when near
        uint8_t range;         // the variable's
        const char *diagnostic;
    };
    // All four pairings of section and variable. Matching ones are silent, a far variable in an
    // access section is a warning, and a near variable in a non-access section is an error.
    const Case cases[] = {
        {NEAR_RANGE, NEAR_RANGE, nullptr},
        {NEAR_RANGE, FAR_RANGE, "Warning [2001] non-near symbol 'v' declared in access section '.udata_unit.o'"},
        {FAR_RANGE, NEAR_RANGE, "Error [1303] 'near' symbol 'v' in non-access section '.udata_unit.o'"},
        {FAR_RANGE, FAR_RANGE, nullptr},
    };
    for (const Case &c : cases) {
        // Starts the error count from zero, so the check below sees this case's errors alone.
        resetDiagnostics();
        setDefaultRange(RAM_LOC, c.defaultRange);
        ocOpen();
        SymtblEntry *v = variable("v", basic(BT_INT, BF_SIGNED, RAM_LOC, c.range));
        // The result 0 shows that even the error returns normally and does not end the action.
        EXPECT_EQ(capture([&] { ocAddDecl(v, nullptr, at(4)); }), 0u);
        if (c.diagnostic == nullptr)
            EXPECT_EQ(output, "");
        else
            EXPECT_NE(output.find(c.diagnostic), std::string::npos) << output;
        // The declaration is appended all the same.
        EXPECT_EQ(ocListTail()->type, OC_DECL);
        EXPECT_EQ(ocListTail()->data.decl.sym, v);
        // The error is counted, the warning is not.
        EXPECT_EQ(getErrorCount(), c.range == NEAR_RANGE && c.defaultRange == FAR_RANGE ? 1u : 0u);
        // Each case declares "v" again, which calls for an empty symbol table.
        releaseSymbolTable();
        initSymbolTable();
    }
}

TEST_F(OLayerTest, DeclarationPlacement)
{
    ocOpen();
    // Becomes the current initialized-data section, so the variable with data below goes here and
    // not to the default one.
    ocAddSection(OC_SECTION_IDATA, "tables", 0, 0, 0, 1, 0x300, at(2));
    // Two variables that get a place, one with data and one without, then three that get none:
    // extern, automatic and in ROM.
    SymtblEntry *init = variable("init", basic(BT_CHAR, BF_SIGNED));
    SymtblEntry *plain = variable("plain", basic(BT_CHAR, BF_SIGNED));
    SymtblEntry *ext = variable("ext", basic(BT_CHAR, BF_SIGNED), STORAGE_EXTERN);
    SymtblEntry *local = variable("local", basic(BT_CHAR, BF_SIGNED), STORAGE_AUTO);
    SymtblEntry *rom = variable("rom", basic(BT_CHAR, BF_SIGNED, ROM_LOC, NEAR_RANGE));
    EXPECT_EQ(capture([&] {
                  ocAddDecl(init, bytes({1}), at(3));
                  ocAddDecl(plain, nullptr, at(4));
                  ocAddDecl(ext, nullptr, at(5));
                  ocAddDecl(local, bytes({2}), at(6));
                  ocAddDecl(rom, bytes({3}), at(7));
              }),
              0u);
    EXPECT_EQ(output, "");
    EXPECT_STREQ(init->sectionName, "tables");
    // The bank is known because "tables" has a fixed address: 0x300 divided by 0x100 is 3. The
    // default section of plain has no address, so plain gets the section flag alone.
    EXPECT_EQ(init->flags, PLACE_SECTION_KNOWN | PLACE_BANK_KNOWN);
    EXPECT_EQ(init->bank, 3u);
    EXPECT_STREQ(plain->sectionName, ".udata_unit.o");
    EXPECT_EQ(plain->flags, PLACE_SECTION_KNOWN);
    // Initial data makes no difference here: local and rom have some and still get no section.
    for (const SymtblEntry *untouched : {ext, local, rom}) {
        EXPECT_EQ(untouched->flags, 0u) << untouched->name;
        EXPECT_EQ(untouched->sectionName, nullptr) << untouched->name;
    }
    int decls = 0;
    // The unplaced variables have declaration records too; the comparison adds 1 for each.
    for (const OCode *r = ocListHead(); r != nullptr; r = r->next)
        decls += r->type == OC_DECL;
    EXPECT_EQ(decls, 5);
}

TEST_F(OLayerTest, LabelsAndInsertion)
{
    ocOpen();
    SymtblEntry *l = label("loop");
    OCode *placed = ocAddLabel(l, at(3));
    // Adding the label record links the symbol to it and marks the label as defined.
    EXPECT_EQ(l->ocLabel, placed);
    EXPECT_NE(l->labelFlags & LABEL_DEFINED, 0u);
    Instruction *ins = newInstruction();
    ins->opcode = NOP;
    OCode *nop = ocAddInst(ins, at(4));
    // Raised on purpose: an appended record would now take level 1, while the inserted ones below
    // must show 0, the level of the record they are placed next to.
    ocEnterAsm();
    OCode *before = ocInsertLabelBefore(nop);
    EXPECT_EQ(before->type, OC_LABEL);
    EXPECT_EQ(before->data.label, nullptr);
    EXPECT_EQ(before->asmLevel, 0);
    EXPECT_EQ(before->pos.line, 4);
    // Both directions of both new links are checked, since a list can look right forwards and be
    // broken backwards.
    EXPECT_EQ(before->prev, placed);
    EXPECT_EQ(placed->next, before);
    EXPECT_EQ(before->next, nop);
    EXPECT_EQ(nop->prev, before);
    // Behind the tail, the new record becomes the tail.
    Instruction *saved = newInstruction();
    saved->opcode = MOVFF;
    OCode *after = ocInsertInstAfter(saved, nop);
    EXPECT_EQ(ocListTail(), after);
    EXPECT_EQ(after->asmLevel, 0);
    EXPECT_EQ(after->pos.line, 4);
    Instruction *middle = newInstruction();
    middle->opcode = WORD2;
    // This time nop has a successor, so the record goes between the two and the tail must not
    // change.
    OCode *inserted = ocInsertInstAfter(middle, nop);
    EXPECT_EQ(nop->next, inserted);
    EXPECT_EQ(inserted->next, after);
    EXPECT_EQ(after->prev, inserted);
    EXPECT_EQ(ocListTail(), after);
    ocLeaveAsm();
}

// A run of records moves behind another record, from the tail or from the
// middle; the tail follows.
TEST_F(OLayerTest, MovingRecords)
{
    ocOpen();
    OCode *r[5];
    // Each record's line number serves as its identity: r[0] is 1 and r[4] is 5.
    for (int i = 0; i < 5; ++i)
        r[i] = ocAddNop(at(i + 1));
    const auto order = [] {
        std::vector<int> lines;
        for (const OCode *c = ocListHead(); c != nullptr; c = c->next)
            if (c->type == OC_NOP)
                lines.push_back(c->pos.line);
        return lines;
    };
    // The arguments are the first and last record of the run and the record it goes behind. Moving
    // 4 and 5 behind 1 leaves 3 as the new tail.
    ocMoveAfter(r[3], r[4], r[0]);  // the tail's run forward
    EXPECT_EQ(order(), (std::vector<int>{1, 4, 5, 2, 3}));
    EXPECT_EQ(ocListTail(), r[2]);
    EXPECT_EQ(r[4]->next, r[1]);
    EXPECT_EQ(r[1]->prev, r[4]);
    // The same record as first and last moves alone. Record 2 leaves its place between 5 and 3, so
    // r[4] must now lead to r[2], and 2 becomes the tail.
    ocMoveAfter(r[1], r[1], r[2]);  // one record behind the tail
    EXPECT_EQ(order(), (std::vector<int>{1, 4, 5, 3, 2}));
    EXPECT_EQ(ocListTail(), r[1]);
    EXPECT_EQ(r[1]->next, nullptr);
    EXPECT_EQ(r[4]->next, r[2]);
}

TEST_F(OLayerTest, RecordKinds)
{
    ocOpen();
    SymtblEntry *l = label("target");
    OCode *node = ocAddLabel(l, at(1));
    const OCode *records[] = {
        ocAddBranchOffset(3, at(2)), ocAddBzOffset(-1, at(2)), ocAddBnzOffset(2, at(2)),
        ocAddBcOffset(2, at(2)),     ocAddBncOffset(2, at(2)), ocAddBovOffset(2, at(2)),
        ocAddBnovOffset(2, at(2)),   ocAddBranchTo(l, at(2)),  ocAddBzTo(l, at(2)),
        ocAddBnzTo(l, at(2)),        ocAddBcTo(l, at(2)),      ocAddBncTo(l, at(2)),
        ocAddBranchNode(node, at(2)),
    };
    const uint8_t expected[] = {OC_BRANCH, OC_BZ, OC_BNZ, OC_BC, OC_BNC, OC_BOV, OC_BNOV,
                                OC_BRANCH, OC_BZ, OC_BNZ, OC_BC, OC_BNC, OC_BRANCH};
    // The elements are single bytes, so sizeof gives their number, 13, which has to match the
    // number of records.
    for (size_t i = 0; i < sizeof expected; ++i) {
        EXPECT_EQ(records[i]->type, expected[i]);
        // Adding a branch does not choose its final form.
        EXPECT_EQ(records[i]->data.branch.form, BRANCH_UNDECIDED);
        EXPECT_EQ(isBranchPseudoInst(records[i]), 1);
        // OC_BRANCH is the one unconditional kind among them.
        EXPECT_EQ(isConditionalBranchPseudoInst(records[i]), expected[i] != OC_BRANCH ? 1 : 0);
        EXPECT_EQ(isRealInstruction(records[i]), 1);
    }
    // The indexes pick one branch for each kind of target: 1 is the offset -1, 8 is a symbol and
    // 12 is a label record.
    EXPECT_EQ(records[1]->data.branch.type, LITERAL_BRANCH);
    EXPECT_EQ(records[1]->data.branch.target.offset, -1);
    EXPECT_EQ(records[8]->data.branch.type, SYMBOL_BRANCH);
    EXPECT_EQ(records[8]->data.branch.target.symbol, l);
    EXPECT_EQ(records[12]->data.branch.type, LABEL_BRANCH);
    EXPECT_EQ(records[12]->data.branch.target.label, node);
    // The list head is the OC_START record, which stands here for the records that frame a unit.
    const OCode *others[] = {ocAddList(at(3)), ocAddNolist(at(3)), ocAddBBlock(at(3)), ocListHead()};
    for (const OCode *r : others) {
        EXPECT_EQ(isBranchPseudoInst(r), 0);
        EXPECT_EQ(isRealInstruction(r), 0);
    }
}

TEST_F(OLayerTest, EmittedRecordsGoFromTheHeadAndTheLastStays)
{
    ocOpen();
    for (int i = 0; i < 3; ++i) {
        Instruction *ins = newInstruction();
        ins->opcode = NOP;
        ocAddInst(ins, at(4));
    }
    ocClose();
    const size_t count = kinds().size();
    // A record that is not the head stays where it is.
    ocDisposeEmitted(ocListHead()->next);
    EXPECT_EQ(kinds().size(), count);
    // The written head goes with what it owns (its file name, its
    // instruction), record after record, until the last.
    size_t left = count;
    // Ends when a single record is left, because disposing of that one would change nothing and
    // the loop would not finish.
    while (ocListHead()->next != nullptr) {
        ocDisposeEmitted(ocListHead());
        EXPECT_EQ(kinds().size(), --left);
        // The new head must not point back at the record just released.
        EXPECT_EQ(ocListHead()->prev, nullptr);
    }
    EXPECT_EQ(kinds(), (std::vector<int>{OC_END}));
    // The last record stays even when it is the head, so the list remains open until ocFreeList.
    ocDisposeEmitted(ocListHead());
    EXPECT_EQ(kinds(), (std::vector<int>{OC_END}));
    EXPECT_EQ(ocIsOpen(), 1);
    ocFreeList();
    EXPECT_EQ(ocIsOpen(), 0);
}

TEST_F(OLayerTest, DumpOfEveryKind)
{
    ocOpen();
    SymtblEntry *f = variable("f", basic(BT_INT, BF_SIGNED));
    SymtblEntry *l = label("target");
    SymtblEntry *v = variable("v", basic(BT_CHAR, BF_SIGNED));
    Instruction *ins = newInstruction();
    ins->opcode = MOVLW;
    ins->operand[0].type = LITERAL_OP;
    ins->operand[0].value = 5;
    // From here on this variable hides the fixture's label() function, so the symbol had to be
    // made above.
    OCode *label = ocNewLabel(l, at(12));
    struct Case {
        OCode *record;
        const char *line;
        int words;
    };
    // These records are made without joining the open list, so the loop below frees them one by
    // one. The word count is 1 for the instruction and for the branches, and 0 for the others.
    std::vector<Case> cases = {
        {ocNewStart(), "(   0): OC_START\n", 0},
        {ocNewNop(at(12)), "(  12): OC_NOP\n", 0},
        {ocNewBFile("/src/unit.c"), "(   0): OC_BFILE: /src/unit.c\n", 0},
        {ocNewEFile(), "(   0): OC_EFILE: \n", 0},
        {label, "(  12): OC_LABEL: target\n", 0},
        {ocNewLabel(nullptr, at(12)), "(  12): OC_LABEL\n", 0},
        {ocNewBFunct(f, at(12)), "(  12): OC_BFUNCT: f\n", 0},
        {ocNewEFunct(f, at(12)), "(  12): OC_EFUNCT: f\n", 0},
        {ocNewDecl(v, nullptr, at(12)), "(  12): OC_DECL: v\n", 0},
        {ocNewBBlock(at(12)), "(  12): OC_BBLOCK\n", 0},
        {ocNewEBlock(at(12)), "(  12): OC_EBLOCK\n", 0},
        {ocNewInst(ins, at(12)), "(  12):     movlw 5\n", 1},
        {ocNewSection(OC_SECTION_CODE, "c", 0, 0, 0, 0, 0, at(12)), "(  12): OC_SECTION\n", 0},
        {ocNewEnd(), "(   0): OC_END\n", 0},
        {ocNewBranchTo(l, at(12)), "(  12): OC_BRANCH target\n", 1},
        {ocNewBranchOffset(-4, at(12)), "(  12): OC_BRANCH -4\n", 1},
        {ocNewBranchNode(label, at(12)), "(  12): OC_BRANCH xxxx\n", 1},
        {ocNewBzOffset(3, at(12)), "(  12): OC_BZ 3\n", 1},
        {ocNewBnzTo(l, at(12)), "(  12): OC_BNZ target\n", 1},
        {ocNewBcOffset(1, at(12)), "(  12): OC_BC 1\n", 1},
        {ocNewBncTo(l, at(12)), "(  12): OC_BNC target\n", 1},
        {ocNewBovOffset(2, at(12)), "(  12): OC_BOV 2\n", 1},
        {ocNewBnovOffset(-2, at(12)), "(  12): OC_BNOV -2\n", 1},
        {ocNewList(at(12)), "(  12): OC_LIST\n", 0},
        {ocNewNolist(at(12)), "(  12): OC_NOLIST\n", 0},
    };
    for (const Case &c : cases) {
        // Starts at -1, so a dump that did not run cannot pass for one that returned 0.
        int words = -1;
        capture([&] { words = ocDump(c.record); });
        EXPECT_EQ(output, c.line);
        EXPECT_EQ(words, c.words) << c.line;
        // The label's record goes before the later row that branches to it is dumped. That dump
        // therefore has to print the fixed "xxxx" without reading its target.
        ocFree(c.record);
    }
}

TEST_F(OLayerTest, DumpOfInitialValues)
{
    SymtblEntry *tbl = variable("tbl", basic(BT_CHAR, BF_SIGNED));
    SymtblEntry *v = variable("v", basic(BT_CHAR, BF_SIGNED));
    // There are 25 bytes and a row holds 20, so the second row has five. Each byte is followed by
    // a space, even at the end of a row.
    IData *data = bytes({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 0xff});
    OCode *record = ocNewDecl(v, data, at(7));
    capture([&] { ocDump(record); });
    EXPECT_EQ(output, "(   7): OC_DECL: v\n"
                      "00 01 02 03 04 05 06 07 08 09 0a 0b 0c 0d 0e 0f 10 11 12 13 \n"
                      "14 15 16 17 ff \n");
    ocFree(record);

    // Address bytes each end a line; the count of constant bytes runs on.
    IData *mixed = bytes({0xaa});
    // A low address prints no selector word, the other two print theirs first. An offset of 0 is
    // left out, while 2 and -1 appear as "+2" and "-1".
    mixed->next = address(tbl, 0, IDATA_LOW, address(tbl, 2, IDATA_HIGH, address(tbl, -1, IDATA_UPPER)));
    // Three steps lead from the first address to the last one, and the final constant byte is hung
    // behind that.
    mixed->next->next->next->next = bytes({0xbb});
    record = ocNewDecl(v, mixed, at(7));
    capture([&] { ocDump(record); });
    // The first address follows "aa" on the same line, because a constant byte does not end its
    // row.
    EXPECT_EQ(output, "(   7): OC_DECL: v\n"
                      "aa &tbl\n"
                      "HIGH &tbl+2\n"
                      "UPPER &tbl-1\n"
                      "bb \n");
    ocFree(record);

    // Exactly 20 bytes: no empty line behind them.
    IData *twenty = bytes({1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1});
    record = ocNewDecl(v, twenty, at(7));
    capture([&] { ocDump(record); });
    EXPECT_EQ(output, "(   7): OC_DECL: v\n"
                      "01 01 01 01 01 01 01 01 01 01 01 01 01 01 01 01 01 01 01 01 \n");
    ocFree(record);
}

} // namespace
