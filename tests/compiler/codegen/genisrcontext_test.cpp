// What an interrupt function saves because of its body: the product, the
// table pointer and latch, PCLATH/PCLATU, the math registers and
// ".tmpdata", each only when the body needs it (any call needs the math
// registers: the called function may use the library), none twice when the
// save list names it, all nested inside the context save in the right order.
#include "sequence_fixture.h"

#include <algorithm>
#include <string>

#include "gencalls.h"
#include "gendalvo16.h"
#include "gendalvotmp.h"
#include "genframe.h"
#include "gensettings.h"
#include "instdalvo.h"
#include "ltinstop.h"
#include "symtbl.h"
#include "trninterrupt.h"
#include "trnpragma.h"

namespace {

using Lines = std::vector<std::string>;

// The lists hold the registers in push order, and the tests compare whole vectors, so the order
// here matters as much as the names. A restore is expected in the reverse order.
const Lines kProduct = {"PRODL", "PRODH"};
const Lines kTable = {"TBLPTRL", "TBLPTRH", "TBLPTRU", "TABLAT"};
const Lines kLatch = {"PCLATH", "PCLATU"};
// Nine A entries come first, AARGB7 down to AEXP, then the B and remainder registers. The
// "mathregs" test skips exactly the first nine, so a register added or moved here changes that
// index too. "BARGB0 + 1" is the spelling of the byte that a save list names as BEXP.
const Lines kMath = {"AARGB7", "AARGB6",     "AARGB5", "AARGB4", "AARGB3", "AARGB2",
                     "AARGB1", "AARGB0",     "AEXP",   "BARGB3", "BARGB2", "BARGB1",
                     "BARGB0", "BARGB0 + 1", "REMB3",  "REMB2",  "REMB1",  "REMB0"};

// Concatenates the parts in the order given, so a nested expectation can be written group by
// group, outermost save first.
Lines join(std::initializer_list<Lines> parts)
{
    Lines all;
    for (const Lines &p : parts)
        all.insert(all.end(), p.begin(), p.end());
    return all;
}

// Builds one interrupt function around a test body and reads its saves back from the captured
// text. A test first calls interrupt() to attach the priority and save list to isr, then
// function() to generate code, and then pushed() and popped() to reduce the capture to register
// names.
class IsrContextTest : public SequenceTest {
protected:
    void SetUp() override
    {
        SequenceTest::SetUp();
        createTempDataSymbol();
        isr = var("isr").sym;
        x = var("x", 2);
        callee = var("callee").sym;
    }
    void TearDown() override
    {
        // The symbol points at info, a member of this fixture, so the link is cut before the base
        // class tears down and the fixture's members go away.
        isr->interrupt = nullptr;
        SequenceTest::TearDown();
    }
    // Attaches the interrupt description to isr. It can be called again in one test: the list is
    // replaced and the pointer in info is set afresh.
    void interrupt(int32_t high, std::vector<InterruptSaveItem> items = {})
    {
        saved = std::move(items);
        // Links are made only after the items have reached their final storage, since they point
        // into the vector; growing saved later would leave them dangling. The first item gets a
        // null prev and the last a null next.
        for (std::size_t i = 0; i < saved.size(); ++i) {
            saved[i].next = i + 1 < saved.size() ? &saved[i + 1] : nullptr;
            saved[i].prev = i > 0 ? &saved[i - 1] : nullptr;
        }
        info.function = isr;
        info.sectionName = sectionName;
        info.highPriority = high;
        // An empty list is passed as null, because taking &saved[0] of an empty vector is
        // undefined.
        info.saved = saved.empty() ? nullptr : &saved[0];
        isr->interrupt = &info;
    }
    static InterruptSaveItem variable(SymtblEntry *sym, uint32_t size)
    {
        // Value initialisation leaves next and prev null; interrupt() fills them once the item
        // sits in saved.
        InterruptSaveItem item{};
        item.kind = SAVED_VARIABLE;
        item.sym = sym;
        item.size = size;
        return item;
    }
    static InterruptSaveItem section(const char *name)
    {
        InterruptSaveItem item{};
        item.kind = SAVED_SECTION;
        item.sym = saveSectionSymbol(name);
        return item;
    }
    Capture function(const std::function<void()> &body, int32_t locals = 0)
    {
        // Prologue, body and epilogue go into one captured sequence. The prologue is generated
        // before the body, so what the body needs is settled only after the body has run; a
        // capture that ended earlier could not show those saves. Both ends get the same locals, so
        // the frame that is opened is the one closed.
        return runSequence([&] {
            genFunctionPrologue(isr, 0, locals, pos());
            tempReset();
            body();
            tempReset();
            genFunctionEpilogue(isr, 0, locals, 0, pos());
        });
    }
    // The registers the function pushes (MOVFF reg,POSTINC1 outside the
    // save list and the frame) and pops (MOVFF POSTDEC1,reg), in order.
    static Lines pushed(const Capture &c)
    {
        Lines regs;
        // A MOVFF prints as two lines, source then destination, so lines are looked at in pairs.
        // "movff PRODL" followed by "word2 POSTINC1" yields "PRODL", the six characters of "movff
        // " being cut off. Writing the bound as i + 1 < size also keeps an empty capture from
        // wrapping below zero.
        for (std::size_t i = 0; i + 1 < c.lines.size(); ++i)
            if (c.lines[i].rfind("movff ", 0) == 0 && c.lines[i + 1] == "word2 POSTINC1")
                regs.push_back(c.lines[i].substr(6));
        return regs;
    }
    static Lines popped(const Capture &c)
    {
        Lines regs;
        // The mirror of pushed(): the source must be exactly POSTDEC1 and the name comes from the
        // second line, after the six characters of "word2 ".
        for (std::size_t i = 0; i + 1 < c.lines.size(); ++i)
            if (c.lines[i] == "movff POSTDEC1" && c.lines[i + 1].rfind("word2 ", 0) == 0)
                regs.push_back(c.lines[i + 1].substr(6));
        return regs;
    }
    static std::size_t find(const Capture &c, const std::string &line)
    {
        // Gives the index of the first match, or c.lines.size() when the line is absent, so
        // callers must compare with the size before indexing.
        return static_cast<std::size_t>(std::find(c.lines.begin(), c.lines.end(), line) - c.lines.begin());
    }
    static bool savesTmpdata(const Capture &c)
    {
        // Loading the low byte of the section's size is taken as the sign of a copy loop for
        // ".tmpdata". The line looks the same whether the routine or the save list asked for the
        // loop, so this tells them apart only when the list is empty.
        return find(c, "movlw scnsz_low( ..tmpdata )") < c.lines.size();
    }

    SymtblEntry *isr = nullptr;
    SymtblEntry *callee = nullptr;
    SymOffset x{};
    InterruptInfo info{};
    std::vector<InterruptSaveItem> saved;
    // A writable array with room for the seven characters and the terminator. It is a member, so
    // the pointer stored in info stays valid for the whole test.
    char sectionName[8] = "isr_tmp";
};

TEST_F(IsrContextTest, TheBodyDecidesWhatIsSaved)
{
    struct Case {
        const char *name;
        std::function<void()> body;
        Lines registers;    // pushed besides FSR2H and FSR0
        bool tmpdata;
    };
    const SourcePos p = pos();
    // Each row pairs a body with the exact registers it must cause to be saved. Touching one
    // register of a group saves the whole group: writing PRODH alone expects PRODL as well. A
    // library call expects all four groups but not ".tmpdata", while a call of a function expects
    // both.
    const Case cases[] = {
        {"nothing", [] {}, {}, false},
        {"reads of the registers", [&] {
             // Reading these registers leaves the interrupted code's values intact, so none of the
             // three may cause a save.
             emitMovf(symAt(tsPRODL), ACCESS_BANK, p);
             emitMovff(symAt(tsTABLAT), x, p);
             emitMovf(symAt(tsAARGB0), ACCESS_BANK, p);
         }, {}, false},
        {"MULWF", [&] { emitMulwf(x, ACCESS_BANK, p); }, kProduct, false},
        {"MULLW", [&] { ocAddInst(instLiteralOp(MULLW, 3), p); }, kProduct, false},
        {"MOVWF PRODH", [&] { emitMovwf(symAt(tsPRODH), ACCESS_BANK, p); }, kProduct, false},
        {"PRODL + 1 as a destination", [&] { emitMovff(x, symAt(tsPRODL, 1), p); }, kProduct, false},
        {"TBLRD*+", [&] { ocAddInst(instTblrdPostinc(), p); }, kTable, false},
        {"CLRF TBLPTRU", [&] { ocAddInst(instClrf(tsTBLPTRU, 0, ACCESS_BANK), p); }, kTable, false},
        {"MOVFF to TABLAT by address", [&] {
             // The second word is made with x as a placeholder, then turned into a plain number
             // with no symbol. The table group is still expected, so the destination has to be
             // recognised by its address and not just by its symbol.
             Instruction *second = instMovffWord2(x.sym, 0, nullptr, 0);
             second->operand[0].type = LITERAL_OP;
             second->operand[0].symbol = nullptr;
             second->operand[0].value = 0xFF5;
             ocAddInst(instMovff(x.sym, 0, nullptr, 0), p);
             ocAddInst(second, p);
         }, kTable, false},
        {"a read of PCL loads the latches", [&] { emitMovf(symAt(tsPCL), ACCESS_BANK, p); }, kLatch, false},
        {"a write to AARGB0", [&] { emitMovwf(symAt(tsAARGB0), ACCESS_BANK, p); }, kMath, false},
        // A called function may call math routines in turn, wherever it is.
        {"a call of a function", [&] { genCallDirect(symAt(callee), 0, SymOffset{}, 0, p); },
         join({kProduct, kTable, kLatch, kMath}), true},
        {"a call through a pointer", [&] { genCallIndirect(x, 1, 0, SymOffset{}, 0, p); },
         join({kProduct, kTable, kLatch, kMath}), true},
        {"a call in inline assembly", [&] { ocAddInst(instRcall(0), p); }, join({kProduct, kTable, kLatch, kMath}),
         true},
        {"a call of a math routine", [&] { genCall(tsFXD1616U, p); }, join({kProduct, kTable, kLatch, kMath}), false},
    };
    // The 15 bodies run under both stack settings and both priorities, 60 functions in all, and
    // the expected saves are the same in each combination.
    for (int large = 0; large <= 1; ++large) {
        setLargeStack(large);
        for (int high = 0; high <= 1; ++high) {
            interrupt(high);
            for (const Case &k : cases) {
                const Capture c = function(k.body);
                Lines regs = pushed(c);
                // Drops what is pushed whatever the body does, and POSTINC0, the source of the
                // ".tmpdata" copy; savesTmpdata() checks that section separately.
                regs.erase(std::remove_if(regs.begin(), regs.end(),
                                          [](const std::string &r) {
                                              return r == "FSR2H" || r == "FSR0L" || r == "FSR0H" || r == "FSR2L" ||
                                                     r == "POSTINC0";
                                          }),
                           regs.end());
                const std::string what = std::string(k.name) + (high ? ", high" : ", low") + (large ? ", -ls" : "");
                EXPECT_EQ(regs, k.registers) << what << "\n" << showLines(c.lines);
                Lines back = popped(c);
                // Pops come off a stack, so they are turned round to be compared with the push
                // order.
                std::reverse(back.begin(), back.end());
                back.erase(std::remove_if(back.begin(), back.end(),
                                          [](const std::string &r) {
                                              // STATUS, BSR and WREG need dropping here only: the
                                              // context is pushed through PREINC1, which pushed()
                                              // does not match, but is popped through POSTDEC1
                                              // like the rest. POSTDEC0 is the destination of the
                                              // section's restore loop.
                                              return r == "FSR2H" || r == "FSR0L" || r == "FSR0H" || r == "FSR2L" ||
                                                     r == "STATUS" || r == "BSR" || r == "WREG" || r == "POSTDEC0";
                                          }),
                           back.end());
                EXPECT_EQ(back, k.registers) << what << ": popped in the reverse order\n" << showLines(c.lines);
                EXPECT_EQ(savesTmpdata(c), k.tmpdata) << what << "\n" << showLines(c.lines);
            }
        }
    }
}

TEST_F(IsrContextTest, SavesNestInsideTheContextAndAroundTheSaveList)
{
    // x is two bytes, so the list saves x then x + 1 and must restore x + 1 then x.
    interrupt(0, {variable(x.sym, 2)});
    const Capture c = function([&] { genCallDirect(symAt(callee), 0, SymOffset{}, 0, pos()); }, 3);
    // Pushed after the context (through PREINC1): FSR0, the registers,
    // ".tmpdata", the save list, the frame pointer.
    EXPECT_EQ(pushed(c), join({{"FSR0L", "FSR0H"}, kProduct, kTable, kLatch, kMath,
                               {"POSTINC0"}, {"POSTINC0", "x", "x + 1", "FSR2L"}}))
        << showLines(c.lines);
    const Lines mathBack(kMath.rbegin(), kMath.rend());
    EXPECT_EQ(popped(c), join({{"FSR2L", "x + 1", "x"}, {"POSTDEC0", "POSTDEC0"}, mathBack, {"PCLATU", "PCLATH"},
                               {"TABLAT", "TBLPTRU", "TBLPTRH", "TBLPTRL"}, {"PRODH", "PRODL"},
                               {"FSR0H", "FSR0L", "FSR2H", "WREG", "BSR", "STATUS"}}))
        << showLines(c.lines);
    // The loops move the whole section as the linker sizes it, counting in
    // one byte of the function's own block; the restore comes from the end.
    const std::size_t save = find(c, "movlw scnsz_high( ..tmpdata )");
    // Covers two things at once: the line was found, and there is a line after it to read.
    ASSERT_LT(save + 1, c.lines.size()) << showLines(c.lines);
    const std::string counter = c.lines[save + 1];
    EXPECT_EQ(counter.rfind("movwf tmp_", 0), 0u) << counter;
    const std::size_t restore = find(c, "movlw scn_low( ..tmpdata )");
    ASSERT_LT(restore, c.lines.size()) << showLines(c.lines);
    // find() gives the first match, so this also shows that no such load of the section's address
    // comes before the save loop's count.
    EXPECT_GT(restore, save);
    // Exactly two, one in the save and one in the restore, so both loops count in the same byte.
    EXPECT_EQ(std::count(c.lines.begin(), c.lines.end(), counter), 2) << showLines(c.lines);
}

TEST_F(IsrContextTest, NothingIsSavedTwiceWhenTheSaveListNamesIt)
{
    // The list names one register from the product, one from the table group and two from the math
    // group, plus the section. Only the named ones may leave the automatic saves; their neighbours
    // must stay.
    interrupt(1, {variable(tsPRODH, 1), section(".tmpdata"), variable(tsTBLPTRU, 1), variable(tsAARGB0, 1),
                  variable(tsBEXP, 1)});
    const Capture c = function([&] {
        genCallDirect(symAt(callee), 0, SymOffset{}, 0, pos());
        genCall(tsFXD0808U, pos());
    });
    Lines automatic = {"PRODL", "TBLPTRL", "TBLPTRH", "TABLAT"};
    automatic.insert(automatic.end(), kLatch.begin(), kLatch.end());
    // BEXP in the list removes "BARGB0 + 1" from the automatic saves: two spellings of one byte
    // must not lead to two saves.
    for (const std::string &m : kMath)
        if (m != "AARGB0" && m != "BARGB0 + 1")
            automatic.push_back(m);
    // List items follow the list's own order and come after the automatic saves. The section
    // appears as two MOVFFs from POSTINC0, between PRODH and TBLPTRU.
    const Lines listed = {"PRODH", "POSTINC0", "POSTINC0", "TBLPTRU", "AARGB0", "BEXP"};
    EXPECT_EQ(pushed(c), join({{"FSR0L", "FSR0H"}, automatic, listed})) << showLines(c.lines);
    // One load belongs to the save and one to the restore; an automatic save of ".tmpdata" would
    // add more.
    EXPECT_EQ(std::count(c.lines.begin(), c.lines.end(), "movlw scnsz_low( ..tmpdata )"), 2)
        << "the list's two loops only\n"
        << showLines(c.lines);
}

TEST_F(IsrContextTest, ASectionThisFilePlacedTheRegistersInSavesThem)
{
    // This file defines the A registers in the section "mathregs": listing
    // it saves them; the B and remainder registers, placed nowhere this file
    // knows, the routine saves by itself. A section of no register of this
    // file's leaves every register to the routine.
    static char mathregs[] = "mathregs";
    // Gives the nine A registers a known section. The symbols keep the pointer to the name, which
    // is why the array is static.
    for (SymtblEntry *sym : {tsAARGB7, tsAARGB6, tsAARGB5, tsAARGB4, tsAARGB3, tsAARGB2, tsAARGB1, tsAARGB0, tsAEXP}) {
        sym->flags |= PLACE_SECTION_KNOWN;
        sym->sectionName = mathregs;
    }
    for (const char *name : {"mathregs", "other"}) {
        interrupt(1, {section(name)});
        const Capture c = function([&] { genCall(tsFXD0808U, pos()); });
        Lines own = pushed(c);
        // The listed section's own copy loop reads through POSTINC0; without those entries only
        // the register saves are left.
        own.erase(std::remove(own.begin(), own.end(), "POSTINC0"), own.end());
        // For "mathregs" the expectation starts at index 9, BARGB3; for "other" it starts at 0 and
        // holds all 18 registers.
        const Lines rest(kMath.begin() + (std::string(name) == "mathregs" ? 9 : 0), kMath.end());
        EXPECT_EQ(own, join({{"FSR0L", "FSR0H"}, kProduct, kTable, kLatch, rest})) << name << "\n"
                                                                                   << showLines(c.lines);
    }
}

TEST_F(IsrContextTest, TheUnitDeclaresTmpdataForTheRoutinesThatSaveIt)
{
    // No function of the unit used temporaries: a routine that saves the
    // section makes the unit declare it (empty), so that the link has it.
    interrupt(1);
    // The captured code is not looked at: what counts is that generating this save marks the
    // section as needed for the unit.
    function([&] { genCallDirect(symAt(callee), 0, SymOffset{}, 0, pos()); });
    const Lines declared = capture([] { genTempDataSection(); });
    ASSERT_GE(declared.size(), 2u) << showLines(declared);
    EXPECT_EQ(declared[0], "OC_SECTION");
    // A unit whose routine calls nothing declares nothing.
    restart();
    createTempDataSymbol();
    // After restart() the symbol is made anew, and the member must follow it, because interrupt(),
    // function() and TearDown() all write or read through isr. x and callee are not renewed, as
    // the empty body does not use them.
    isr = var("isr").sym;
    interrupt(1);
    function([] {});
    EXPECT_TRUE(capture([] { genTempDataSection(); }).empty());
}

} // namespace
