// 16-bit increments and decrements of RAM variables, values at FSR0, frame
// variables and program-memory objects, as golden tables.
#include "sequence_fixture.h"

#include "gen16incdec.h"
#include "seqlines.h"
#include "gensettings.h"

using namespace seqlines;

namespace {

// Checks the instruction sequences emitted for adding to and subtracting from 16-bit values, by
// comparing what a generator call emits with the expected lines. Each table row holds a label, the
// call and its listing, so a changed instruction, operand or order fails that row. The tests share
// two-byte variables created in the set-up and differ in where the value lives: a named variable,
// the address in FSR0, an offset from FSR2, or program memory read through TABLAT. The low byte is
// stepped before the high byte, since its zero or carry result decides what happens to the high
// byte.
class Gen16IncTest : public SequenceTest {
protected:
    // Runs before each test, so every test gets new variables. x is used with ACCESS_BANK and fx,
    // made with V_FAR, with BANKED; that choice shows up as the last operand, 0 or 1, of the
    // instructions on them.
    void SetUp() override
    {
        SequenceTest::SetUp();
        x = var("x", 2);
        d = var("d", 2);
        fx = var("fx", 2, V_FAR);
    }
    // Gives a register without an offset, which the generators below require when the destination
    // is FSR0.
    static SymOffset r(SymtblEntry *reg) { return symAt(reg); }

    SymOffset x{}, d{}, fx{};
};

} // namespace

TEST_F(Gen16IncTest, RamVariables)
{
    // infsnz skips the high byte's increment unless the low byte wrapped to zero: for 0x00FF the
    // low byte becomes 0x00, incf runs and the result is 0x0100. The decrement works through the
    // carry: decf clears it on a borrow, movlw leaves it alone and subwfb takes the borrow from
    // the high byte, so 0x0100 becomes 0x00FF. The banked rows hold no movlb, so the bank of fx
    // must already be selected.
    const SourcePos p = pos();
    expectSequences({
        {"x++ banked", [&] { gen16Inc(fx, BANKED, p); }, {"infsnz fx, 1, 1", "incf fx + 1, 1, 1"}},
        {"x-- banked", [&] { gen16Dec(fx, BANKED, p); }, {"decf fx, 1, 1", "movlw 0", "subwfb fx + 1, 1, 1"}},
        {"x++", [&] { gen16Inc(x, ACCESS_BANK, p); }, {"infsnz x, 1, 0", "incf x + 1, 1, 0"}},
        {"x--", [&] { gen16Dec(x, ACCESS_BANK, p); }, {"decf x, 1, 0", "movlw 0", "subwfb x + 1, 1, 0"}},
    });
}

TEST_F(Gen16IncTest, ValuesAtFsr0)
{
    // Where FSR0 ends is part of the contract. The step by 1 uses INDF0 for the high byte because
    // infsnz may skip that instruction, and a skipped POSTDEC0 would leave the pointer in a
    // different place; FSR0 therefore ends on the high byte. The pre-increment by 1 then copies
    // the high byte first and so returns to the low one. The longer forms return by POSTDEC0.
    // 0x1234 is split into 18 (0x12) and 52 (0x34).
    const SourcePos p = pos();
    expectSequences({
        {"+= 1 ends on the high byte", [&] { gen16IndIncBy(1, p); }, {"infsnz POSTINC0, 1, 0", "incf INDF0, 1, 0"}},
        {"+= 0x1234", [&] { gen16IndIncBy(0x1234, p); },
         {"movlw 52", "addwf POSTINC0, 1, 0", "movlw 18", "addwfc POSTDEC0, 1, 0"}},
        {"-= 1", [&] { gen16IndDecBy(1, p); }, {"decf POSTINC0, 1, 0", "movlw 0", "subwfb POSTDEC0, 1, 0"}},
        {"-= 0x1234", [&] { gen16IndDecBy(0x1234, p); },
         {"movlw 52", "subwf POSTINC0, 1, 0", "movlw 18", "subwfb POSTDEC0, 1, 0"}},
        {"++*p to d, step 1", [&] { gen16IndPreInc(d, 1, p); },
         cat({{"infsnz POSTINC0, 1, 0", "incf INDF0, 1, 0"}, movff("POSTDEC0", "d + 1"), movff("INDF0", "d")})},
        {"++*p to d, step 2", [&] { gen16IndPreInc(d, 2, p); },
         cat({{"movlw 2", "addwf POSTINC0, 1, 0", "movlw 0", "addwfc POSTDEC0, 1, 0"}, movff("POSTINC0", "d"),
              movff("POSTDEC0", "d + 1")})},
        {"(*p)++ to d, step 1", [&] { gen16IndPostInc(d, 1, p); },
         cat({movff("POSTINC0", "d"), movff("POSTDEC0", "d + 1"), {"infsnz POSTINC0, 1, 0", "incf INDF0, 1, 0"}})},
        {"--*p to d, step 1", [&] { gen16IndPreDec(d, 1, p); },
         cat({{"decf POSTINC0, 1, 0", "movlw 0", "subwfb POSTDEC0, 1, 0"}, movff("POSTINC0", "d"),
              movff("POSTDEC0", "d + 1")})},
        {"(*p)-- to d, step 2", [&] { gen16IndPostDec(d, 2, p); },
         cat({movff("POSTINC0", "d"), movff("POSTDEC0", "d + 1"),
              {"movlw 2", "subwf POSTINC0, 1, 0", "movlw 0", "subwfb POSTDEC0, 1, 0"}})},
    });
}

TEST_F(Gen16IncTest, ValuesAtFsr0IntoFsr0Itself)
{
    // Here the result replaces the pointer used to reach it, so the last byte must be read before
    // FSR0 is complete. loadPointer starts on the high byte, keeps it in W and writes FSR0H last;
    // that is why the addition before it ends with INDF0 and not POSTDEC0. An old value can wait
    // in W only when the step leaves W alone, as infsnz and incf do; a step of 2 loads literals
    // into W, so the old value goes elsewhere.
    const SourcePos p = pos();
    const SymOffset fsr0 = r(tsFSR0L);
    const Lines loadPointer = cat({{"movf POSTDEC0, 0, 0"}, movff("INDF0", "FSR0L"), {"movwf FSR0H, 0"}});
    expectSequences({
        {"p = p + 2", [&] { gen16IndPreInc(fsr0, 2, p); },
         cat({{"movlw 2", "addwf POSTINC0, 1, 0", "movlw 0", "addwfc INDF0, 1, 0"}, loadPointer})},
        {"pre-increment by 1", [&] { gen16IndPreInc(fsr0, 1, p); },
         cat({{"infsnz POSTINC0, 1, 0", "incf INDF0, 1, 0"}, loadPointer})},
        {"post-increment by 1: the old value in W and PRODL", [&] { gen16IndPostInc(fsr0, 1, p); },
         cat({{"movf POSTINC0, 0, 0"}, movff("POSTDEC0", "PRODL"), {"infsnz POSTINC0, 1, 0", "incf INDF0, 1, 0"},
              movff("PRODL", "FSR0H"), {"movwf FSR0L, 0"}})},
        {"post-increment by 2: the old value on the stack", [&] { gen16IndPostInc(fsr0, 2, p); },
         cat({movff("POSTINC0", "POSTINC1"), movff("POSTDEC0", "INDF1"),
              {"movlw 2", "addwf POSTINC0, 1, 0", "movlw 0", "addwfc POSTDEC0, 1, 0"}, movff("POSTDEC1", "FSR0H"),
              movff("INDF1", "FSR0L")})},
        {"pre-decrement by 1", [&] { gen16IndPreDec(fsr0, 1, p); },
         cat({{"movlw 1", "subwf POSTINC0, 1, 0", "movlw 0", "subwfb POSTDEC0, 1, 0", "movf POSTINC0, 0, 0"},
              movff("POSTDEC0", "FSR0H"), {"movwf FSR0L, 0"}})},
        {"post-decrement by 2", [&] { gen16IndPostDec(fsr0, 2, p); },
         cat({movff("POSTINC0", "PRODL"), movff("POSTDEC0", "PRODH"),
              {"movlw 2", "subwf POSTINC0, 1, 0", "movlw 0", "subwfb POSTDEC0, 1, 0"}, movff("PRODL", "FSR0L"),
              movff("PRODL + 1", "FSR0L + 1")})},
    });
}

TEST_F(Gen16IncTest, Fsr0WithAnOffsetIsAnInternalError)
{
    // EXPECT_EXIT runs the call in a child process, so the exit with code 1 does not end the test
    // program. Both a positive and a negative offset must fail, whether the step is 1 or 2.
    EXPECT_EXIT(gen16IndPreInc(symAt(tsFSR0L, 1), 1, pos()), testing::ExitedWithCode(1), "dstoff == 0");
    EXPECT_EXIT(gen16IndPostDec(symAt(tsFSR0L, -1), 2, pos()), testing::ExitedWithCode(1), "dstoff == 0");
}

TEST_F(Gen16IncTest, FrameVariables)
{
    // Each sequence must leave FSR2 as it found it, because it is the base for the frame offsets.
    // A step by 1 at offset 3 leaves FSR2 still and reaches the bytes through PLUSW2 with W at 3
    // and 4; two instructions must then be passed over, so a branch replaces infsnz. After decf a
    // set carry means no borrow, hence OC_BC. Offset 1 is reached by a single movf POSTINC2 and
    // undone by movf POSTDEC2.
    const SourcePos p = pos();
    const Lines advance3 = {"movlw 3", "addwf FSR2L, 1, 0"};
    const Lines retreat3 = {"movlw 3", "subwf FSR2L, 1, 0"};
    expectSequences({
        {"at 3 += 1", [&] { gen16FrameIncBy(3, 1, p); },
         {"movlw 3", "incf PLUSW2, 1, 0", "OC_BNZ 3", "movlw 4", "incf PLUSW2, 1, 0"}},
        {"at 3 += 2", [&] { gen16FrameIncBy(3, 2, p); },
         cat({advance3, {"movlw 2", "addwf POSTINC2, 1, 0", "movlw 0", "addwfc POSTDEC2, 1, 0"}, retreat3})},
        {"at 0 += 1", [&] { gen16FrameIncBy(0, 1, p); },
         {"infsnz POSTINC2, 1, 0", "incf INDF2, 1, 0", "movf POSTDEC2, 1, 0"}},
        {"at 0 += 0x1234", [&] { gen16FrameIncBy(0, 0x1234, p); },
         {"movlw 52", "addwf POSTINC2, 1, 0", "movlw 18", "addwfc POSTDEC2, 1, 0"}},
        {"at 3 -= 1", [&] { gen16FrameDecBy(3, 1, p); },
         {"movlw 3", "decf PLUSW2, 1, 0", "OC_BC 3", "movlw 4", "decf PLUSW2, 1, 0"}},
        {"at 0 -= 1", [&] { gen16FrameDecBy(0, 1, p); },
         {"decf POSTINC2, 1, 0", "OC_BC 2", "decf INDF2, 1, 0", "movf POSTDEC2, 1, 0"}},
        {"at 1 -= 0x1234", [&] { gen16FrameDecBy(1, 0x1234, p); },
         {"movf POSTINC2, 1, 0", "movlw 52", "subwf POSTINC2, 1, 0", "movlw 18", "subwfb POSTDEC2, 1, 0",
          "movf POSTDEC2, 1, 0"}},
    });
    // The skips pass over the high byte's step exactly.
    EXPECT_EQ(landsOn(runSequence([&] { gen16FrameIncBy(3, 1, p); }), 2), "#5: end");
    EXPECT_EQ(landsOn(runSequence([&] { gen16FrameDecBy(0, 1, p); }), 1), "#3: movf POSTDEC2, 1, 0");

    // Set only after the tables above, which expect FSR2L alone to change. With a large stack the
    // carry has to reach FSR2H: from 0x00FE, adding 3 gives 0x01 in FSR2L and a carry, and without
    // the addwfc the address would be 0x0001 and not 0x0101. The way back borrows in the same
    // manner.
    setLargeStack(1);
    expectSequences({
        {"at 3 += 2, large stack", [&] { gen16FrameIncBy(3, 2, p); },
         cat({advance3, {"movlw 0", "addwfc FSR2H, 1, 0"},
              {"movlw 2", "addwf POSTINC2, 1, 0", "movlw 0", "addwfc POSTDEC2, 1, 0"}, retreat3,
              {"movlw 0", "subwfb FSR2H, 1, 0"}})},
    });
}

TEST_F(Gen16IncTest, FrameVariablesWithACopy)
{
    // A post form copies each byte before changing it, a pre form after. At offset 3 the copy of
    // the old high byte stands ahead of the branch, so it is made whether or not the branch is
    // taken. For 0x00FF, d gets 0xFF, the low byte becomes 0x00, d + 1 gets 0x00, and the untaken
    // OC_BNZ lets the high byte rise to 0x01. Step 0x101 has 1 in both bytes and needs the full
    // subtraction.
    const SourcePos p = pos();
    const Lines advance3 = {"movlw 3", "addwf FSR2L, 1, 0"};
    const Lines retreat3 = {"movlw 3", "subwf FSR2L, 1, 0"};
    const Lines oldValue = cat({movff("POSTINC2", "d"), movff("POSTDEC2", "d + 1")});
    expectSequences({
        {"at 0 ++, step 1", [&] { gen16FramePostInc(0, d, 1, p); },
         cat({oldValue, {"infsnz POSTINC2, 1, 0", "incf INDF2, 1, 0", "movf POSTDEC2, 1, 0"}})},
        {"at 3 ++, step 1", [&] { gen16FramePostInc(3, d, 1, p); },
         cat({{"movlw 3"}, movff("PLUSW2", "d"), {"incf PLUSW2, 1, 0", "movlw 4"}, movff("PLUSW2", "d + 1"),
              {"OC_BNZ 2", "incf PLUSW2, 1, 0"}})},
        {"at 3 ++, step 2", [&] { gen16FramePostInc(3, d, 2, p); },
         cat({advance3, oldValue, {"movlw 2", "addwf POSTINC2, 1, 0", "movlw 0", "addwfc POSTDEC2, 1, 0"},
              retreat3})},
        {"at 0 --, step 1", [&] { gen16FramePostDec(0, d, 1, p); },
         cat({oldValue, {"decf POSTINC2, 1, 0", "OC_BC 2", "decf INDF2, 1, 0", "movf POSTDEC2, 1, 0"}})},
        {"at 3 --, step 1", [&] { gen16FramePostDec(3, d, 1, p); },
         cat({{"movlw 3"}, movff("PLUSW2", "d"), {"decf PLUSW2, 1, 0", "movlw 4"}, movff("PLUSW2", "d + 1"),
              {"OC_BC 2", "decf PLUSW2, 1, 0"}})},
        {"at 0 --, step 2", [&] { gen16FramePostDec(0, d, 2, p); },
         cat({oldValue, {"movlw 2", "subwf POSTINC2, 1, 0", "movlw 0", "subwfb POSTDEC2, 1, 0"}})},
        {"++ at 0, step 1", [&] { gen16FramePreInc(0, d, 1, p); },
         cat({{"infsnz POSTINC2, 1, 0", "incf INDF2, 1, 0"}, movff("POSTDEC2", "d + 1"), movff("INDF2", "d")})},
        {"++ at 3, step 1", [&] { gen16FramePreInc(3, d, 1, p); },
         cat({{"movlw 3", "incf PLUSW2, 1, 0"}, movff("PLUSW2", "d"), {"movlw 4", "OC_BNZ 2", "incf PLUSW2, 1, 0"},
              movff("PLUSW2", "d + 1")})},
        {"++ at 0, step 2", [&] { gen16FramePreInc(0, d, 2, p); },
         cat({{"movlw 2", "addwf POSTINC2, 1, 0", "movlw 0", "addwfc POSTDEC2, 1, 0"}, oldValue})},
        {"-- at 0, step 1", [&] { gen16FramePreDec(0, d, 1, p); },
         cat({{"decf POSTINC2, 1, 0", "OC_BC 2", "decf INDF2, 1, 0"}, movff("POSTDEC2", "d + 1"),
              movff("INDF2", "d")})},
        {"-- at 3, step 1", [&] { gen16FramePreDec(3, d, 1, p); },
         cat({{"movlw 3", "decf PLUSW2, 1, 0"}, movff("PLUSW2", "d"), {"movlw 4", "OC_BC 2", "decf PLUSW2, 1, 0"},
              movff("PLUSW2", "d + 1")})},
        {"-- at 3, step 0x101", [&] { gen16FramePreDec(3, d, 0x101, p); },
         cat({advance3, {"movlw 1", "subwf POSTINC2, 1, 0", "movlw 1", "subwfb POSTDEC2, 1, 0"}, oldValue,
              retreat3})},
    });
    // The MOVLW and MOVFF between the step and its skip keep the flags; the
    // skip passes over the high byte's step.
    EXPECT_EQ(landsOn(runSequence([&] { gen16FramePostInc(3, d, 1, p); }), 7), "#9: end");
    // movff fills two lines of the listing, which puts the branch at 5 and its target at 7. The
    // target is the copy of the high byte, which must run even when that byte did not change.
    EXPECT_EQ(landsOn(runSequence([&] { gen16FramePreInc(3, d, 1, p); }), 5), "#7: movff PLUSW2");
}

TEST_F(Gen16IncTest, FrameCompoundAssignmentsWithTheirValue)
{
    // The copy is the value after the assignment, so these rows follow the pre forms. Only the low
    // 16 bits of the literal count: 0x10000 leaves nothing to add, and the variable is merely
    // copied, as with 0.
    const SourcePos p = pos();
    expectSequences({
        {"at 3 += 0x10000 only copies", [&] { gen16FrameAddAssignLiteralValue(3, 0x10000, d, p); },
         cat({{"movlw 3"}, movff("PLUSW2", "d"), {"movlw 4"}, movff("PLUSW2", "d + 1")})},
        {"at 0 -= 0 only copies", [&] { gen16FrameSubAssignLiteralValue(0, 0, d, p); },
         cat({movff("POSTINC2", "d"), movff("POSTDEC2", "d + 1")})},
        {"at 0 += 1", [&] { gen16FrameAddAssignLiteralValue(0, 1, d, p); },
         cat({{"infsnz POSTINC2, 1, 0", "incf INDF2, 1, 0"}, movff("POSTDEC2", "d + 1"), movff("INDF2", "d")})},
        {"at 3 -= 5", [&] { gen16FrameSubAssignLiteralValue(3, 5, d, p); },
         cat({{"movlw 3", "addwf FSR2L, 1, 0", "movlw 5", "subwf POSTINC2, 1, 0", "movlw 0", "subwfb POSTDEC2, 1, 0"},
              movff("POSTINC2", "d"), movff("POSTDEC2", "d + 1"), {"movlw 3", "subwf FSR2L, 1, 0"}})},
    });
}

TEST_F(Gen16IncTest, ProgramMemoryObjects)
{
    // A byte is read into TABLAT, changed there and written back; tblwtpostinc moves on to the
    // high byte, where the table pointer stays. The carry from the low byte has to outlive the
    // table write and read, which leave the flags alone, so 0x00FF gives 0x00 with carry and then
    // 0x01. Adding 0 with carry on every path needs no branch. A default SymOffset as destination
    // means no copy.
    const SourcePos p = pos();
    const SymOffset none{};
    expectSequences({
        {"++ with the old value", [&] { gen16RomPostInc(d, 1, p); },
         cat({{"tblrd"}, movff("TABLAT", "d"), {"incf TABLAT, 1, 0", "tblwtpostinc", "tblrd"},
              movff("TABLAT", "d + 1"), {"movlw 0", "addwfc TABLAT, 1, 0", "tblwt"}})},
        {"+= 0x1234, no copy", [&] { gen16RomPostInc(none, 0x1234, p); },
         {"tblrd", "movlw 52", "addwf TABLAT, 1, 0", "tblwtpostinc", "tblrd", "movlw 18", "addwfc TABLAT, 1, 0",
          "tblwt"}},
        {"++ with the new value", [&] { gen16RomPreInc(d, 1, p); },
         cat({{"tblrd", "incf TABLAT, 1, 0"}, movff("TABLAT", "d"),
              {"tblwtpostinc", "tblrd", "movlw 0", "addwfc TABLAT, 1, 0", "tblwt"}, movff("TABLAT", "d + 1")})},
        {"++ without a copy always steps the high byte", [&] { gen16RomPreInc(none, 1, p); },
         {"tblrd", "incf TABLAT, 1, 0", "tblwtpostinc", "tblrd", "movlw 0", "addwfc TABLAT, 1, 0", "tblwt"}},
        {"-= 2 with the new value", [&] { gen16RomPreDec(d, 2, p); },
         cat({{"tblrd", "movlw 2", "subwf TABLAT, 1, 0"}, movff("TABLAT", "d"),
              {"tblwtpostinc", "tblrd", "movlw 0", "subwfb TABLAT, 1, 0", "tblwt"}, movff("TABLAT", "d + 1")})},
        {"-- with the old value", [&] { gen16RomPostDec(d, 1, p); },
         cat({{"tblrd"}, movff("TABLAT", "d"), {"decf TABLAT, 1, 0", "tblwtpostinc", "tblrd"},
              movff("TABLAT", "d + 1"), {"movlw 0", "subwfb TABLAT, 1, 0", "tblwt"}})},
    });
}
