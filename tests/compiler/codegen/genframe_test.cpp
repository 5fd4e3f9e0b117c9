// Prologues and epilogues (ordinary and interrupt functions, the FSR0 save,
// save lists), returns, pushes, copies into the frame and automatic
// initialisers.
#include "sequence_fixture.h"

#include <algorithm>
#include <string>

#include "cerror.h"
#include "gencalls.h"
#include "gendalvo16.h"
#include "gendalvotmp.h"
#include "genframe.h"
#include "gensettings.h"
#include "idata.h"
#include "instdalvo.h"
#include "ltinstop.h"
#include "reloct.h"
#include "trninterrupt.h"
#include "seqlines.h"

namespace {

using seqlines::cat;

using Lines = std::vector<std::string>;

// Fixture for code that spans a whole function. fn is an ordinary function; isr becomes an
// interrupt function once interrupt() links it to info. function() then captures prologue, body
// and epilogue as one list, because the epilogue relies on what its prologue left behind and some
// prologue code depends on the body. The static helpers cut parts out of such a capture or execute
// its copy loops.
class FrameTest : public SequenceTest {
protected:
    void SetUp() override
    {
        SequenceTest::SetUp();
        // The file-wide temporary block must have its symbol before the tests compare it with an
        // interrupt function's own block.
        createTempDataSymbol();
        fn = var("fn").sym;
        isr = var("isr").sym;
        x = var("x", 4);
        buf = var("buf", 8).sym;
    }
    void TearDown() override
    {
        // isr points at info, a member of this fixture, so the link is cut before the fixture
        // object goes away.
        isr->interrupt = nullptr;
        SequenceTest::TearDown();
    }
    // Makes isr an interrupt function of the priority with the save list.
    void interrupt(int32_t high, InterruptSaveItem *saved = nullptr)
    {
        info.function = isr;
        info.sectionName = sectionName;
        info.highPriority = high;
        info.saved = saved;
        InterruptSaveItem *prev = nullptr;
        // Callers link their items by next alone; this pass fills in prev, so the list can also be
        // walked backwards. A null list leaves nothing to do.
        for (InterruptSaveItem *item = saved; item != nullptr; item = item->next) {
            item->prev = prev;
            prev = item;
        }
        isr->interrupt = &info;
    }
    // The records of a whole function: prologue, body, epilogue.
    Capture function(SymtblEntry *f, int32_t params, int32_t locals, const std::function<void()> &body = [] {})
    {
        // Each is a statement of its own: the map is emptied after each.
        return runSequence([&] {
            // Prologue and epilogue get the same parameter and local sizes, since the epilogue
            // must undo exactly the stack movement the prologue made.
            genFunctionPrologue(f, params, locals, pos());
            tempReset();
            body();
            tempReset();
            genFunctionEpilogue(f, params, locals, 0, pos());
        });
    }
    // Returns the lines strictly between the first `from` and the next `to`. A missing `from`
    // gives an empty result; a missing `to` gives everything up to the end.
    static Lines between(const Capture &c, const std::string &from, const std::string &to)
    {
        Lines part;
        bool in = false;
        for (const std::string &line : c.lines) {
            // The start marker is tested last in the loop body, so its own line is not collected.
            if (line == to && in)
                break;
            if (in)
                part.push_back(line);
            if (line == from)
                in = true;
        }
        return part;
    }
    // MOVFF is a two-word instruction and is listed as two lines, so line offsets in these tests
    // count it twice.
    static Lines movff(const std::string &src, const std::string &dst) { return {"movff " + src, "word2 " + dst}; }
    // The interrupt function's block: the symbol its epilogue declares.
    static SymtblEntry *blockSymbol(const Capture &c)
    {
        // The first declaration in the capture is taken; a capture without one gives null.
        for (const OCode *r : c.records) {
            if (r->type == OC_DECL)
                return r->data.decl.sym;
        }
        return nullptr;
    }
    // With no declaration the name becomes "?", so a comparison fails with readable text and no
    // null pointer is followed.
    static std::string blockName(const Capture &c) { return blockSymbol(c) ? blockSymbol(c)->name : "?"; }
    // Runs a section loop of the capture from line `from` to line `end`
    // (exclusive) for a section of `size` bytes, with the branches landing
    // where the count rule says; the bytes moved.
    static long movedBytes(const Capture &c, std::size_t from, std::size_t end, uint32_t size)
    {
        // The state of a small interpreter: W, one counter byte, and the carry flag. This is all
        // the section loops depend on, so other registers are not modelled.
        uint32_t w = 0, counter = 0;
        bool carry = false;
        long moved = 0;
        std::size_t pc = from;
        // The step limit ends a loop whose branches never leave the range, so that wrong code
        // fails the comparison and does not hang the test.
        for (long steps = 0; pc < end && steps < 1000000; ++steps) {
            const OCode *r = c.records[pc];
            if (isBranchPseudoInst(r)) {
                // OC_BRANCH is always taken and OC_BNC only with the carry clear; another kind of
                // branch would fall through. The text from landsOn has one leading character
                // before the record index.
                if (r->type == OC_BRANCH || (r->type == OC_BNC && !carry)) {
                    const std::string to = landsOn(c, pc);
                    pc = static_cast<std::size_t>(std::stoul(to.substr(1)));
                } else {
                    ++pc;
                }
                continue;
            }
            const Instruction *ins = r->data.inst.ins;
            switch (ins->opcode) {
            // The two size operators are replaced by the bytes of `size`, as if the section had
            // that length: 300 is 0x12C, so the high part is 1 and the low part 44. Other literals
            // load their own value.
            case MOVLW:
                w = ins->operand[0].relocType == RELOCT_SCNSZ_HIGH ? (size >> 8) & 0xFF
                    : ins->operand[0].relocType == RELOCT_SCNSZ_LOW ? size & 0xFF
                                                                     : static_cast<uint32_t>(ins->operand[0].value);
                break;
            // Each MOVWF is taken as a store to the counter, whatever its operand says. The traced
            // range must therefore begin after the loads of FSR0.
            case MOVWF:
                counter = w;
                break;
            // A decrement adds 0xFF, so the carry is set unless the byte was 0. Decrementing 0
            // gives 0xFF with the carry clear, which is the condition that ends a loop through
            // OC_BNC. The operand's symbol tells W from the counter byte.
            case DECF: {
                uint32_t &v = ins->operand[0].symbol == tsWREG ? w : counter;
                carry = v != 0;
                v = (v - 1) & 0xFF;
                break;
            }
            // One MOVFF moves one byte; its second word is a record of its own and adds nothing.
            case MOVFF:
                ++moved;
                break;
            default:
                break;
            }
            ++pc;
        }
        return moved;
    }

    SymtblEntry *fn = nullptr;
    SymtblEntry *isr = nullptr;
    SymtblEntry *buf = nullptr;
    SymOffset x{};
    // Lives in the fixture because isr keeps a pointer to it while the code is generated.
    InterruptInfo info{};
    char sectionName[8] = "isr_tmp";
};

TEST_F(FrameTest, OrdinaryFramesByParametersAndLocals)
{
    struct Case {
        const char *name;
        int32_t params, locals, large;
        Lines expected;
    };
    // The epilogue must bring FSR1 back to the saved frame pointer. With 5 locals it subtracts 6,
    // the locals plus the one step after the push, and reads the byte there through INDF1. Without
    // locals a single POSTDEC1 access makes that step. The large stack saves FSR2L and then FSR2H,
    // so the high byte is popped first.
    const Case cases[] = {
        {"nothing: no frame code", 0, 0, 0, {"OC_BFUNCT: fn", "return 0", "OC_EFUNCT: fn"}},
        {"parameters only (or a 3-byte result)", 3, 0, 0,
         cat({{"OC_BFUNCT: fn"}, movff("FSR2L", "POSTINC1"), movff("FSR1L", "FSR2L"), {"movf POSTDEC1, 1, 0"},
               movff("INDF1", "FSR2L"), {"return 0", "OC_EFUNCT: fn"}})},
        {"5 locals", 0, 5, 0,
         cat({{"OC_BFUNCT: fn"}, movff("FSR2L", "POSTINC1"), movff("FSR1L", "FSR2L"),
               {"movlw 5", "addwf FSR1L, 1, 0", "movlw 6", "subwf FSR1L, 1, 0"}, movff("INDF1", "FSR2L"),
               {"return 0", "OC_EFUNCT: fn"}})},
        {"5 locals, large stack", 0, 5, 1,
         cat({{"OC_BFUNCT: fn"}, movff("FSR2L", "POSTINC1"), movff("FSR2H", "POSTINC1"), movff("FSR1L", "FSR2L"),
               movff("FSR1H", "FSR2H"),
               {"movlw 5", "addwf FSR1L, 0, 0", "OC_BNC 3", "setf FSR1L, 0", "movf POSTINC1, 1, 0", "movwf FSR1L, 0",
                "movlw 6", "subwf FSR1L, 0, 0", "OC_BC 3", "clrf FSR1L, 0", "movf POSTDEC1, 1, 0",
                "movwf FSR1L, 0"},
               movff("POSTDEC1", "FSR2H"), movff("INDF1", "FSR2L"), {"return 0", "OC_EFUNCT: fn"}})},
        {"parameters, large stack", 2, 0, 1,
         cat({{"OC_BFUNCT: fn"}, movff("FSR2L", "POSTINC1"), movff("FSR2H", "POSTINC1"), movff("FSR1L", "FSR2L"),
               movff("FSR1H", "FSR2H"), {"movf POSTDEC1, 1, 0"}, movff("POSTDEC1", "FSR2H"),
               movff("INDF1", "FSR2L"), {"return 0", "OC_EFUNCT: fn"}})},
    };
    for (const Case &c : cases) {
        // Set for every row, so that no case inherits the stack size of the one before it.
        setLargeStack(c.large);
        const Capture got = function(fn, c.params, c.locals);
        EXPECT_EQ(got.lines, c.expected) << c.name << "\n" << showLines(got.lines);
    }
}

TEST_F(FrameTest, InterruptContextSaves)
{
    // High priority: W, STATUS and BSR come back through RETFIE 1.
    interrupt(1);
    // The first push uses PREINC1, not POSTINC1. An ordinary epilogue reads its saved frame
    // pointer through INDF1 while FSR1 already points at it; an interrupt arriving there would
    // overwrite that byte if it stored at FSR1 itself. The access to POSTINC1 afterwards moves
    // FSR1 to the next free byte, as the ordinary frame code expects.
    Capture c = function(isr, 0, 0);
    EXPECT_EQ(c.lines, cat({{"OC_BFUNCT: isr"}, movff("FSR2H", "PREINC1"), {"movf POSTINC1, 1, 0",
                              "movf POSTDEC1, 0, 0"},
                             movff("POSTDEC1", "FSR2H"), {"retfie 1", "OC_EFUNCT: isr", "OC_SECTION"},
                             {std::string("OC_DECL: ") + blockName(c), "OC_SECTION"}}))
        << showLines(c.lines);
    // Low priority: STATUS, BSR and W on the stack too.
    interrupt(0);
    c = function(isr, 0, 0);
    // STATUS has to be stored before the first MOVF, which changes the flags; MOVFF changes none.
    // The restores run in the opposite order, so STATUS is written last and nothing after it
    // alters the flags before RETFIE.
    EXPECT_EQ(between(c, "OC_BFUNCT: isr", "OC_EFUNCT: isr"),
              cat({movff("STATUS", "PREINC1"), movff("BSR", "PREINC1"), movff("WREG", "PREINC1"),
                    movff("FSR2H", "PREINC1"), {"movf POSTINC1, 1, 0", "movf POSTDEC1, 1, 0"},
                    movff("POSTDEC1", "FSR2H"), movff("POSTDEC1", "WREG"), movff("POSTDEC1", "BSR"),
                    movff("POSTDEC1", "STATUS"), {"retfie 0"}}))
        << showLines(c.lines);
    // The function's own temporary block is declared in its section.
    ASSERT_GE(c.records.size(), 3u);
    // The last three records of the capture are the section, the declaration and the section that
    // follows it.
    const OCode *section = c.records[c.records.size() - 3];
    ASSERT_EQ(section->type, OC_SECTION);
    EXPECT_STREQ(section->data.section.name, "isr_tmp");
    // The block is not overlaid: an interrupt can strike while other code's temporaries hold
    // values, so it needs memory of its own.
    EXPECT_EQ(section->data.section.overlay, 0);
    EXPECT_EQ(section->data.section.access, 1);
    EXPECT_EQ(c.records[c.records.size() - 2]->type, OC_DECL);
    EXPECT_NE(c.records[c.records.size() - 2]->data.decl.sym, getTempDataSymbol());
    EXPECT_EQ(c.records.back()->type, OC_SECTION);
}

TEST_F(FrameTest, InterruptFramesRestoreTheFramePointerFromTheStack)
{
    // Locals: the frame pointer is popped (not read through INDF1), so FSR1
    // reaches the context saved below it.
    interrupt(1);
    Capture c = function(isr, 0, 2);
    // Let FSR1 be S on entry. FSR2H goes to S+1 and FSR2L to S+2, leaving FSR1 and FSR2 at S+3.
    // Two locals raise FSR1 to S+5, and subtracting 3 brings it to S+2. The two POSTDEC1 reads
    // then take FSR2L from S+2 and FSR2H from S+1, and FSR1 is S again, as the interrupted code
    // needs it.
    EXPECT_EQ(between(c, "OC_BFUNCT: isr", "OC_EFUNCT: isr"),
              cat({movff("FSR2H", "PREINC1"), {"movf POSTINC1, 1, 0"}, movff("FSR2L", "POSTINC1"),
                    movff("FSR1L", "FSR2L"), {"movlw 2", "addwf FSR1L, 1, 0", "movlw 3", "subwf FSR1L, 1, 0"},
                    movff("POSTDEC1", "FSR2L"), movff("POSTDEC1", "FSR2H"), {"retfie 1"}}))
        << showLines(c.lines);
    // A frame without locals (a wide result): the frame pointer's pop already
    // moved FSR1, no MOVF POSTDEC1,W more, or FSR2H would come from below
    // the context.
    c = function(isr, 3, 0);
    // Here FSR1 stands at S+3 after the prologue, with S its value on entry. The one MOVF moves it
    // to S+2, and the same two pops end at S.
    EXPECT_EQ(between(c, "OC_BFUNCT: isr", "OC_EFUNCT: isr"),
              cat({movff("FSR2H", "PREINC1"), {"movf POSTINC1, 1, 0"}, movff("FSR2L", "POSTINC1"),
                    movff("FSR1L", "FSR2L"), {"movf POSTDEC1, 1, 0"}, movff("POSTDEC1", "FSR2L"),
                    movff("POSTDEC1", "FSR2H"), {"retfie 1"}}))
        << showLines(c.lines);
}

// The prologue is emitted before the body, yet its FSR0 save depends on what the body does. The
// save lines can therefore only be settled once the body is known, when the epilogue is generated.
TEST_F(FrameTest, Fsr0IsSavedWhenTheInterruptBodyChangesIt)
{
    interrupt(1);
    SymtblEntry *callee = var("callee").sym;
    struct Case {
        const char *name;
        std::function<void()> body;
        bool saves;
    };
    // What counts is a change of FSR0 itself: a write to either half, an access that steps it,
    // such as POSTINC0 or POSTDEC0, LFSR 0, or a call, whose callee may change it. Reading FSR0L
    // or going through INDF0 leaves the pointer alone. MULWF INDF0 writes only the product
    // registers, and LFSR 1 loads another pointer.
    const Case cases[] = {
        {"a call", [&] { genCallDirect(symAt(callee), 0, SymOffset{}, 0, pos()); }, true},
        {"reads through INDF0", [&] { emitMovf(symAt(tsINDF0), ACCESS_BANK, pos()); }, false},
        {"MOVF FSR0L,W", [&] { emitMovf(symAt(tsFSR0L), ACCESS_BANK, pos()); }, false},
        {"INCF FSR0L,F", [&] { emitIncf(symAt(tsFSR0L), ACCESS_BANK, pos()); }, true},
        {"FSR0L + 1 is FSR0H", [&] { emitDecf(symAt(tsFSR0L, 1), ACCESS_BANK, pos()); }, true},
        {"MOVF POSTINC0,W", [&] { emitMovf(symAt(tsPOSTINC0), ACCESS_BANK, pos()); }, true},
        {"CLRF FSR0H", [&] { ocAddInst(instClrf(tsFSR0H, 0, ACCESS_BANK), pos()); }, true},
        {"MULWF INDF0", [&] { emitMulwf(symAt(tsINDF0), ACCESS_BANK, pos()); }, false},
        {"MOVFF into FSR0L", [&] { emitMovff(x, symAt(tsFSR0L), pos()); }, true},
        {"MOVFF from POSTDEC0", [&] { emitMovff(symAt(tsPOSTDEC0), x, pos()); }, true},
        {"MOVFF from FSR0L", [&] { emitMovff(symAt(tsFSR0L), x, pos()); }, false},
        {"LFSR 0", [&] {
             ocAddInst(instLfsr(buf, 0, 0), pos());
             ocAddInst(instLfsrWord2(buf, 0), pos());
         }, true},
        {"LFSR 1", [&] {
             ocAddInst(instLfsr(buf, 0, 1), pos());
             ocAddInst(instLfsrWord2(buf, 0), pos());
         }, false},
    };
    for (const Case &k : cases) {
        const Capture c = function(isr, 0, 0, k.body);
        const Lines saved = cat({movff("FSR2H", "PREINC1"), {"movf POSTINC1, 1, 0"}, movff("FSR0L", "POSTINC1"),
                                  movff("FSR0H", "POSTINC1")});
        const Lines restored =
            cat({movff("POSTDEC1", "FSR0H"), movff("POSTDEC1", "FSR0L"), movff("POSTDEC1", "FSR2H")});
        const Lines &lines = c.lines;
        // The part must appear as one unbroken run, so for a body that does not change FSR0 both
        // searches have to fail.
        auto contains = [&](const Lines &part) {
            return std::search(lines.begin(), lines.end(), part.begin(), part.end()) != lines.end();
        };
        EXPECT_EQ(contains(saved), k.saves) << k.name << "\n" << showLines(lines);
        EXPECT_EQ(contains(restored), k.saves) << k.name << "\n" << showLines(lines);
    }
    // A literal MOVFF destination (inline assembly) counts by its address.
    const Capture literal = function(isr, 0, 0, [&] {
        Instruction *first = instMovff(x.sym, 0, nullptr, 0);
        Instruction *second = instMovffWord2(x.sym, 0, nullptr, 0);
        // With the symbol removed, only the number says where the MOVFF writes; a check that
        // compared symbols alone would miss it.
        second->operand[0].type = LITERAL_OP;
        second->operand[0].symbol = nullptr;
        second->operand[0].value = 0xFEA;
        ocAddInst(first, pos());
        ocAddInst(second, pos());
    });
    EXPECT_EQ(literal.lines[4], "movff FSR0L") << showLines(literal.lines);
}

TEST_F(FrameTest, SaveListsOfVariablesAndSections)
{
    InterruptSaveItem items[2]{};
    items[0].kind = SAVED_VARIABLE;
    items[0].sym = x.sym;
    // The item's size decides how much is saved: x has 4 bytes, but only the first 2 are pushed.
    items[0].size = 2;
    items[0].next = &items[1];
    SymtblEntry *section = var(".sec").sym;
    // No size is set for the section; its length enters the code through the scnsz operators.
    items[1].kind = SAVED_SECTION;
    items[1].sym = section;
    interrupt(1, items);
    const Capture c = function(isr, 0, 0);
    const Lines &lines = c.lines;
    // Returns the index of the first match at or after `from`, or lines.size() when there is none.
    // The ASSERT_LT checks below rely on this to prove that the parts exist.
    auto find = [&](const Lines &part, std::size_t from = 0) {
        return static_cast<std::size_t>(std::search(lines.begin() + static_cast<long>(from), lines.end(), part.begin(),
                                                    part.end()) - lines.begin());
    };
    // Variables byte by byte in list order, back in reverse.
    const std::size_t push = find(cat({movff("x", "POSTINC1"), movff("x + 1", "POSTINC1")}));
    const std::size_t pop = find(cat({movff("POSTDEC1", "x + 1"), movff("POSTDEC1", "x")}));
    ASSERT_LT(push, pop) << showLines(lines);
    ASSERT_LT(pop, lines.size()) << showLines(lines);
    // The section after them: FSR0 at its start, its size counted in 16
    // bits with a byte of the function's own block (declared 1 byte long).
    const std::string counter = blockName(c);
    // W counts the low byte and the counter the high byte. For 300 bytes W starts at 44: 44 bytes
    // are moved, then the decrement of 0 borrows and leaves W at 255. The counter goes from 1 to 0
    // without a borrow, so one byte more is moved and the inner loop runs for 255. The counter
    // then borrows and the loop ends after 44 + 1 + 255 = 300 bytes.
    const Lines save = {"movlw .sec", "movwf FSR0L, 0", "movlw high( .sec )", "movwf FSR0H, 0",
                        "movlw scnsz_high( .sec )", "movwf " + counter + ", 0", "movlw scnsz_low( .sec )",
                        "decf WREG, 0, 0", "OC_BNC 4", "movff POSTINC0", "word2 POSTINC1", "OC_BRANCH -4",
                        "decf " + counter + ", 1, 0", "OC_BNC 4", "movff POSTINC0", "word2 POSTINC1",
                        "OC_BRANCH -9"};
    const std::size_t saveAt = find(save, push);
    // Two pushed bytes take two lines each, so the section's code starts 4 lines after the first
    // push.
    EXPECT_EQ(saveAt, push + 4) << showLines(lines);
    EXPECT_EQ(blockSymbol(c)->data.var.type->data.array.count, 1u);
    // Back from the section's end, before the variables.
    const std::size_t restoreAt = find({"movwf FSR0H, 0"}, saveAt + save.size()) + 1;
    // The search began behind the save code, so restoreAt is the line after the epilogue's load of
    // FSR0. The section must come back before the variables because it was pushed after them.
    ASSERT_LT(restoreAt, pop);
    EXPECT_EQ(lines[restoreAt - 4], "movlw scn_low( .sec )") << showLines(lines);
    EXPECT_EQ(lines[restoreAt + 1], "movwf " + counter + ", 0");
    // Both pointers step down: the stack gives the last byte first, so the section is filled from
    // its end towards its start.
    EXPECT_EQ(lines[restoreAt + 5], "movff POSTDEC1");
    EXPECT_EQ(lines[restoreAt + 6], "word2 POSTDEC0");
    EXPECT_EQ(lines[pop - 1], "OC_BRANCH -9");
    // Every size moves its whole count, in both loops (the low byte alone
    // would save 44 of 300 bytes and none of 256).
    for (uint32_t size : {0u, 1u, 44u, 255u, 256u, 257u, 300u, 511u, 512u, 4095u}) {
        // The first 4 lines load FSR0 and are skipped, because the interpreter would take their
        // MOVWFs for the counter. The sizes include 0 and multiples of 256, where the low byte is
        // 0 and W borrows at once: 256 then moves 0 + 1 + 255 bytes.
        EXPECT_EQ(movedBytes(c, saveAt + 4, saveAt + save.size(), size), static_cast<long>(size)) << size;
        EXPECT_EQ(movedBytes(c, restoreAt, pop, size), static_cast<long>(size)) << size;
    }
}

TEST_F(FrameTest, BrokenPreconditionsAreInternalErrors)
{
    // runSequence returns the number of the fatal diagnostic, so these checks go on in the same
    // process. 128 bytes of locals and a negative parameter size are both refused.
    EXPECT_EQ(runSequence([&] { genFunctionPrologue(fn, 0, 128, pos()); }).fatal, 100u);
    EXPECT_EQ(runSequence([&] { genFunctionPrologue(fn, -1, 0, pos()); }).fatal, 100u);
    InterruptSaveItem odd{};
    // A kind that is neither SAVED_VARIABLE nor SAVED_SECTION.
    odd.kind = 7;
    odd.sym = x.sym;
    interrupt(1, &odd);
    EXPECT_EQ(runSequence([&] { genFunctionPrologue(isr, 0, 0, pos()); }).fatal, 100u);
    IData bad{};
    bad.type = EXPRESSION_INITIALIZER;
    EXPECT_EQ(runSequence([&] { genInitAutoVariable(0, &bad, pos()); }).fatal, 100u);
    // An epilogue without its prologue.
    EXPECT_EQ(runSequence([&] { genFunctionEpilogue(fn, 0, 0, 0, pos()); }).fatal, 100u);
}

TEST_F(FrameTest, TheEpilogueStartsTheNextFunctionsTemporaries)
{
    // The first statement uses 6 bytes and the second 2, in the same places after the reset. The
    // function therefore needs 6, the larger of the two, not their sum 8.
    const Capture c = function(fn, 0, 0, [] {
        tempAlloc(6);
        tempReset();
        tempAlloc(2);
    });
    EXPECT_EQ(c.fatal, 0u);
    // The epilogue has folded the mark into the file-wide one and cleared both the mark and the
    // map, so the next function starts at offset 0.
    EXPECT_EQ(tempGetHighWater(), 0u);
    EXPECT_EQ(tempInUse(0), 0);
    EXPECT_EQ(tempGetFileHighWater(), 6u);
    // An interrupt function's temporaries stay in its own block.
    interrupt(1);
    const Capture i = function(isr, 0, 0, [] { tempAlloc(9); });
    EXPECT_EQ(blockSymbol(i)->data.var.type->data.array.count, 9u);
    EXPECT_EQ(tempGetFileHighWater(), 6u);
    // The 9 bytes did not reach the file-wide block. Its count is still 0, even though fn used 6
    // bytes, because this test does not generate the section that declares it.
    EXPECT_EQ(getTempDataSymbol()->data.var.type->data.array.count, 0u);
}

TEST_F(FrameTest, ReturnsStoreTheValueAndBranchToTheExit)
{
    SymtblEntry *exit = label("exit");
    const SourcePos p = pos();
    // Sets FSR0 to FSR2 - 2 in 16 bits, the borrow of the low byte going into the high one. The
    // byte at FSR2 - 1 is the saved frame pointer, so the result slot's top byte lies just below
    // it.
    const Lines slot = {"movlw 2", "subwf FSR2L, 0, 0", "movwf FSR0L, 0", "movlw 0", "subwfb FSR2H, 0, 0",
                        "movwf FSR0H, 0"};
    // Results of one or two bytes return in PRODL and the byte after it. From three bytes on the
    // value goes to the slot below the frame, top byte first through POSTDEC0 and the lowest
    // through INDF0, so it lies low byte first in memory. 0x12345678 is thus stored as 18, 52, 86
    // and 120. The bytes 0 and 0xFF use CLRF and SETF in the 8-bit returns and need no W.
    expectSequences({
        {"W", [&] { genReturnW(exit, p); }, {"movwf PRODL, 0", "OC_BRANCH exit"}},
        {"8-bit 0", [&] { genReturnLiteral8(0, exit, p); }, {"clrf PRODL, 0", "OC_BRANCH exit"}},
        {"8-bit 0xFF", [&] { genReturnLiteral8(0xFF, exit, p); }, {"setf PRODL, 0", "OC_BRANCH exit"}},
        {"8-bit 5", [&] { genReturnLiteral8(5, exit, p); }, {"movlw 5", "movwf PRODL, 0", "OC_BRANCH exit"}},
        {"16-bit variable", [&] { genReturnVar16(x, exit, p); },
         cat({movff("x", "PRODL"), movff("x + 1", "PRODL + 1"), {"OC_BRANCH exit"}})},
        {"24-bit variable", [&] { genReturnVar24(x, exit, p); },
         cat({slot, movff("x + 2", "POSTDEC0"), movff("x + 1", "POSTDEC0"), movff("x", "INDF0"),
               {"OC_BRANCH exit"}})},
        {"32-bit constant", [&] { genReturnLiteral32(0x12345678, exit, p); },
         cat({slot, {"movlw 18", "movwf POSTDEC0, 0", "movlw 52", "movwf POSTDEC0, 0", "movlw 86",
                      "movwf POSTDEC0, 0", "movlw 120", "movwf INDF0, 0", "OC_BRANCH exit"}})},
        {"5 bytes", [&] { genReturnVarN(x, 5, exit, p); },
         cat({slot, movff("x + 4", "POSTDEC0"), movff("x + 3", "POSTDEC0"), movff("x + 2", "POSTDEC0"),
               movff("x + 1", "POSTDEC0"), movff("x", "INDF0"), {"OC_BRANCH exit"}})},
    });
    // With the large stack the slot's top byte is at FSR2 - 3, for 24 bits
    // as for 32.
    setLargeStack(1);
    // The large stack saves two bytes of frame pointer, FSR2L and FSR2H, which puts the slot one
    // byte lower.
    for (int n : {3, 4}) {
        const Lines lines = capture([&] {
            if (n == 3)
                genReturnVar24(x, exit, p);
            else
                genReturnVar32(x, exit, p);
        });
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines[0], "movlw 3") << n;
    }
}

TEST_F(FrameTest, PushesGoLowByteFirst)
{
    const SourcePos p = pos();
    // The stack grows upwards, so pushing the low byte first leaves the value low byte first in
    // memory. In 0x12FF00 the bytes are 0x00, 0xFF and 0x12, which become CLRF, SETF and a load of
    // 18 through W.
    expectSequences({
        {"W", [&] { genPushW(p); }, {"movwf POSTINC1, 0"}},
        {"8-bit", [&] { genPushLiteral8(0x42, p); }, {"movlw 66", "movwf POSTINC1, 0"}},
        {"24-bit 0x12FF00", [&] { genPushLiteral24(0x12FF00, p); },
         {"clrf POSTINC1, 0", "setf POSTINC1, 0", "movlw 18", "movwf POSTINC1, 0"}},
        {"16-bit variable", [&] { genPushVar16(x, p); }, cat({movff("x", "POSTINC1"), movff("x + 1", "POSTINC1")})},
        {"3 bytes", [&] { genPushVarN(x, 3, p); },
         cat({movff("x", "POSTINC1"), movff("x + 1", "POSTINC1"), movff("x + 2", "POSTINC1")})},
    });
}

TEST_F(FrameTest, CopiesIntoTheFrame)
{
    const SourcePos p = pos();
    // Short copies index the frame with PLUSW2, which takes a MOVLW for each byte and destroys W;
    // the byte at offset 0 goes through INDF2 and needs none. The 4-byte copy points FSR0 at the
    // frame and steps through it, so it destroys FSR0.
    expectSequences({
        {"3 bytes at 0", [&] { genCopyToFrame(0, x, 3, p); },
         cat({movff("x", "INDF2"), {"movlw 1"}, movff("x + 1", "PLUSW2"), {"movlw 2"}, movff("x + 2", "PLUSW2")})},
        {"4 bytes at 0", [&] { genCopyToFrame(0, x, 4, p); },
         cat({movff("FSR2L", "FSR0L"), movff("FSR2L + 1", "FSR0L + 1"), movff("x", "POSTINC0"),
               movff("x + 1", "POSTINC0"), movff("x + 2", "POSTINC0"), movff("x + 3", "POSTINC0")})},
        {"2 bytes at 6", [&] { genCopyToFrame(6, x, 2, p); },
         cat({{"movlw 6"}, movff("x", "PLUSW2"), {"movlw 7"}, movff("x + 1", "PLUSW2")})},
    });
    // 8 bytes away from offset 0 go through FSR0, moved by the offset.
    const Lines lines = capture([&] { genCopyToFrame(6, symAt(buf), 8, p); });
    // At least 4 lines copy FSR2 and 16 belong to the eight MOVFFs. How the offset is added in
    // between is left open, apart from the literal 6 looked for below.
    ASSERT_GE(lines.size(), 4u + 16u);
    EXPECT_EQ(Lines(lines.begin(), lines.begin() + 4), cat({movff("FSR2L", "FSR0L"), movff("FSR2L + 1", "FSR0L + 1")}));
    EXPECT_EQ(Lines(lines.end() - 2, lines.end()), movff("buf + 7", "POSTINC0"));
    EXPECT_NE(std::find(lines.begin(), lines.end(), "movlw 6"), lines.end()) << showLines(lines);
}

TEST_F(FrameTest, AutomaticInitialisers)
{
    const SourcePos p = pos();
    IData address{};
    address.type = ADDRESS_INITIALIZER;
    address.sym = buf;
    address.offset = 2;
    address.selector = IDATA_LOW;
    IData five{};
    five.type = VALUE_INITIALIZER;
    five.value = 5;
    IData zero{};
    zero.type = VALUE_INITIALIZER;
    IData ones{};
    ones.type = VALUE_INITIALIZER;
    ones.value = 0xFF;
    // W is needed twice, for the value and for the index of PLUSW2. The value is therefore parked
    // in FSR0L before W takes the offset, and FSR0L is lost. 0 and 0xFF can be written by CLRF and
    // SETF directly, and offset 0 needs no index.
    expectSequences({
        {"address of buf + 2", [&] { genInitAutoVariable(3, &address, p); },
         cat({{"movlw buf + 2", "movwf FSR0L, 0", "movlw 3"}, movff("FSR0L", "PLUSW2")})},
        {"value 5", [&] { genInitAutoVariable(4, &five, p); },
         cat({{"movlw 5", "movwf FSR0L, 0", "movlw 4"}, movff("FSR0L", "PLUSW2")})},
        {"0 at offset 0", [&] { genInitAutoVariable(0, &zero, p); }, {"clrf INDF2, 0"}},
        {"0xFF at offset 2", [&] { genInitAutoVariable(2, &ones, p); }, {"movlw 2", "setf PLUSW2, 0"}},
    });
    // Several items: FSR0 at the variable, then byte by byte.
    IData high = address;
    high.selector = IDATA_HIGH;
    // Chains four one-byte items, 0, 0xFF, 5 and the high byte of buf + 2, for the bytes from
    // frame offset 1 upwards.
    zero.next = &ones;
    ones.next = &five;
    five.next = &high;
    const Lines lines = capture([&] { genInitAutoVariable(1, &zero, p); });
    ASSERT_GE(lines.size(), 6u);
    // Only the stores are compared: one line each for 0 and 0xFF and two each for the other items
    // make 6. The value can go directly from W here, since FSR0 already holds the place.
    EXPECT_EQ(Lines(lines.end() - 6, lines.end()),
              (Lines{"clrf POSTINC0, 0", "setf POSTINC0, 0", "movlw 5", "movwf POSTINC0, 0", "movlw high( buf + 2 )",
                     "movwf POSTINC0, 0"}))
        << showLines(lines);
    five.next = nullptr;
    ones.next = nullptr;
    zero.next = nullptr;
}

} // namespace
