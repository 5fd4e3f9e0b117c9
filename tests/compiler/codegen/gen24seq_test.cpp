// The 24-bit sequences as golden tables, with where their branches land.
#include "wideseq_fixture.h"

#include "gen24seq.h"
#include "genwideseq.h"
#include "gensettings.h"
#include "ltinstop.h"

namespace {

// Pins the instruction text produced for three-byte values, from arithmetic and stores to shifts,
// frame access, compares and switches. A table row pairs a call with its expected listing, in
// which the second word of a MOVFF is an entry of its own. A number after a branch counts entries
// from the branch itself, so the landing checks, made by generating the sequence again, resolve
// entry 1 with distance 4 to entry 5. Sequences that test a condition end in a skip and leave the
// next instruction to the caller; callerNext supplies that instruction where a landing check needs
// it. The symbols made in SetUp are shared by the tests, and the access-bank or banked argument
// shows up as the last operand, 0 or 1.
class Gen24Test : public WideSeqTest {
protected:
    // GoogleTest builds a fresh fixture object for each test and calls this before the body, so
    // the symbols are made anew every time.
    void SetUp() override
    {
        WideSeqTest::SetUp();
        x = var("x", 3);
        y = var("y", 3);
        d = var("d", 3);
        // The rows pass f together with BANKED, so instructions that name it directly end in
        // access bit 1, while x is passed with ACCESS_BANK and ends in 0.
        f = var("f", 3, V_FAR);
        // Six bytes give room for two separate three-byte values under one symbol, buf and buf +
        // 3, which tells a comparison of symbols apart from a comparison of locations.
        buf = var("buf", 6);
        rom = var("rom", 8);
    }

    SymOffset x{}, y{}, d{}, f{}, buf{}, rom{};
    // A default SymOffset passed as the copy destination asks for the form without a copy.
    const SymOffset none{};
};

using Lines = std::vector<std::string>;

// When destination and left operand are the same location, the result goes straight back to the
// file register (middle operand 1). Otherwise it goes to W (middle operand 0) and a MOVFF carries
// it to the destination. Symbol and offset must both match: buf + 3 and buf share a symbol, yet
// take the copying form. The bytes run from low to high so that the carry or borrow reaches the
// next one, and it survives the loads and copies in between because MOVFF and MOVLW leave the
// flags alone.
TEST_F(Gen24Test, TwoOperandOperationsWorkInPlaceOnlyOnTheSameLocation)
{
    // Subtraction computes file register minus W, which is why the right operand is the one loaded
    // into W. A constant is split from the low byte up: 0x0102 loads 2, 1 and then 0, and the last
    // zero is still needed because ADDWFC has to add the carry into the top byte. Bitwise
    // operations have no carry, so they pass the same opcode for the first and the later bytes.
    const SourcePos p = pos();
    expectSequences({
        {"add in place", [&] { wideBinaryOp(3, ADDWF, ADDWFC, x, x, y, ACCESS_BANK, p); },
         {"movff y", "word2 WREG", "addwf x, 1, 0", "movff y + 1", "word2 WREG", "addwfc x + 1, 1, 0", "movff y + 2",
          "word2 WREG", "addwfc x + 2, 1, 0"}},
        {"add into d", [&] { wideBinaryOp(3, ADDWF, ADDWFC, d, x, y, ACCESS_BANK, p); },
         {"movff y", "word2 WREG", "addwf x, 0, 0", "movff WREG", "word2 d", "movff y + 1", "word2 WREG",
          "addwfc x + 1, 0, 0", "movff WREG", "word2 d + 1", "movff y + 2", "word2 WREG", "addwfc x + 2, 0, 0",
          "movff WREG", "word2 d + 2"}},
        {"subtract banked in place", [&] { wideBinaryOp(3, SUBWF, SUBWFB, f, f, y, BANKED, p); },
         {"movff y", "word2 WREG", "subwf f, 1, 1", "movff y + 1", "word2 WREG", "subwfb f + 1, 1, 1", "movff y + 2",
          "word2 WREG", "subwfb f + 2, 1, 1"}},
        {"and in place", [&] { wideBinaryOp(3, ANDWF, ANDWF, x, x, y, ACCESS_BANK, p); },
         {"movff y", "word2 WREG", "andwf x, 1, 0", "movff y + 1", "word2 WREG", "andwf x + 1, 1, 0", "movff y + 2",
          "word2 WREG", "andwf x + 2, 1, 0"}},
        {"same symbol, other offset", [&] { wideBinaryOp(3, XORWF, XORWF, symPlus(buf, 3), buf, y, ACCESS_BANK, p); },
         {"movff y", "word2 WREG", "xorwf buf, 0, 0", "movff WREG", "word2 buf + 3", "movff y + 1", "word2 WREG",
          "xorwf buf + 1, 0, 0", "movff WREG", "word2 buf + 4", "movff y + 2", "word2 WREG", "xorwf buf + 2, 0, 0",
          "movff WREG", "word2 buf + 5"}},
        {"constant 0x0102 in place", [&] { wideBinaryOpLiteral(3, ADDWF, ADDWFC, x, x, 0x0102, ACCESS_BANK, p); },
         {"movlw 2", "addwf x, 1, 0", "movlw 1", "addwfc x + 1, 1, 0", "movlw 0", "addwfc x + 2, 1, 0"}},
        {"constant 0xFFFF into d", [&] { wideBinaryOpLiteral(3, SUBWF, SUBWFB, d, f, 0xFFFF, BANKED, p); },
         {"movlw 255", "subwf f, 0, 1", "movff WREG", "word2 d", "movlw 255", "subwfb f + 1, 0, 1", "movff WREG",
          "word2 d + 1", "movlw 0", "subwfb f + 2, 0, 1", "movff WREG", "word2 d + 2"}},
        {"address of rom + 2", [&] { gen24AddAddress(ADDWF, ADDWFC, x, ACCESS_BANK, symPlus(rom, 2), p); },
         {"movlw rom + 2", "addwf x, 1, 0", "movlw high( rom + 2 )", "addwfc x + 1, 1, 0", "movlw upper( rom + 2 )",
          "addwfc x + 2, 1, 0"}},
    });
}

// A constant store picks the instruction byte by byte: 0x00 becomes CLRF, 0xFF becomes SETF, and
// other values go through W. For 0xFF0042 that gives 66 through W, then a clear, then a set.
TEST_F(Gen24Test, OneOperandMembers)
{
    // Increment and decrement load W with 0 before touching the low byte. The later ADDWFC or
    // SUBWFB then applies nothing but the carry or borrow, so 0x00FFFF becomes 0x010000. Loading W
    // once is enough because these instructions write their results to the file register.
    const SourcePos p = pos();
    expectSequences({
        {"store 0xFF0042", [&] { wideStoreLiteral(3, x, ACCESS_BANK, 0xFF0042, p); },
         {"movlw 66", "movwf x, 0", "clrf x + 1, 0", "setf x + 2, 0"}},
        {"store 0 banked", [&] { wideStoreLiteral(3, f, BANKED, 0, p); },
         {"clrf f, 1", "clrf f + 1, 1", "clrf f + 2, 1"}},
        {"clear", [&] { wideClear(3, x, ACCESS_BANK, p); }, {"clrf x, 0", "clrf x + 1, 0", "clrf x + 2, 0"}},
        {"set all banked", [&] { wideSetAll(3, f, BANKED, p); }, {"setf f, 1", "setf f + 1, 1", "setf f + 2, 1"}},
        {"complement", [&] { wideCom(3, x, ACCESS_BANK, p); }, {"comf x, 1, 0", "comf x + 1, 1, 0", "comf x + 2, 1, 0"}},
        {"increment", [&] { gen24Inc(x, ACCESS_BANK, p); },
         {"movlw 0", "incf x, 1, 0", "addwfc x + 1, 1, 0", "addwfc x + 2, 1, 0"}},
        {"decrement banked", [&] { gen24Dec(f, BANKED, p); },
         {"movlw 0", "decf f, 1, 1", "subwfb f + 1, 1, 1", "subwfb f + 2, 1, 1"}},
        {"zero test", [&] { wideTest(3, x, ACCESS_BANK, p); },
         {"movf x, 1, 0", "OC_BNZ 4", "movf x + 1, 1, 0", "OC_BNZ 2", "tstfsz x + 2, 0"}},
    });
    // A non-zero byte goes to the caller's instruction, which then runs.
    EXPECT_EQ(landings([&] {
                  // The closing TSTFSZ skips when the top byte is zero, so the caller's
                  // instruction at entry 5 is passed over exactly when the three bytes are zero.
                  wideTest(3, x, ACCESS_BANK, p);
                  callerNext();
              }),
              (Lines{"1 OC_BNZ 4 -> #5: OC_BRANCH notTaken", "3 OC_BNZ 2 -> #5: OC_BRANCH notTaken"}));
}

// FSR0 points at the low byte on entry and POSTINC0 walks it upward. The arithmetic forms reach
// the top byte through INDF0 and so leave FSR0 on that byte, whereas the bitwise forms step past
// it and end three bytes further on. Code placed after one of these sequences has to allow for the
// difference.
TEST_F(Gen24Test, ValueAtFsr0)
{
    // With a copy, the operation uses INDF0 so that the pointer stays on the byte, and the MOVFF
    // from POSTINC0 then reads the new value and advances. Without a copy, the operation itself
    // advances the pointer.
    const SourcePos p = pos();
    expectSequences({
        {"increment", [&] { gen24IndIncBy(p); },
         {"movlw 0", "incf POSTINC0, 1, 0", "addwfc POSTINC0, 1, 0", "addwfc INDF0, 1, 0"}},
        {"decrement", [&] { gen24IndDecBy(p); },
         {"movlw 0", "decf POSTINC0, 1, 0", "subwfb POSTINC0, 1, 0", "subwfb INDF0, 1, 0"}},
        {"add an access-bank variable", [&] { gen24IndAddAssign(y, ACCESS_BANK, p); },
         {"movf y, 0, 0", "addwf POSTINC0, 1, 0", "movf y + 1, 0, 0", "addwfc POSTINC0, 1, 0", "movf y + 2, 0, 0",
          "addwfc INDF0, 1, 0"}},
        // A banked source is read in its own bank, selected once.
        {"add a banked variable", [&] { gen24IndAddAssign(f, BANKED, p); },
         {"movlb high( f )", "movf f, 0, 1", "addwf POSTINC0, 1, 0", "movf f + 1, 0, 1", "addwfc POSTINC0, 1, 0",
          "movf f + 2, 0, 1", "addwfc INDF0, 1, 0"}},
        {"subtract a banked variable", [&] { gen24IndSubAssign(f, BANKED, p); },
         {"movlb high( f )", "movf f, 0, 1", "subwf POSTINC0, 1, 0", "movf f + 1, 0, 1", "subwfb POSTINC0, 1, 0",
          "movf f + 2, 0, 1", "subwfb INDF0, 1, 0"}},
        {"add 0x020202 loads every byte", [&] { gen24IndAddAssignLiteral(0x020202, p); },
         {"movlw 2", "addwf POSTINC0, 1, 0", "movlw 2", "addwfc POSTINC0, 1, 0", "movlw 2", "addwfc INDF0, 1, 0"}},
        {"subtract 0x030201", [&] { gen24IndSubAssignLiteral(0x030201, p); },
         {"movlw 1", "subwf POSTINC0, 1, 0", "movlw 2", "subwfb POSTINC0, 1, 0", "movlw 3", "subwfb INDF0, 1, 0"}},
        {"and, no copy", [&] { wideIndBitOpAssign(3, ANDWF, ANDWF, none, y, ACCESS_BANK, p); },
         {"movf y, 0, 0", "andwf POSTINC0, 1, 0", "movf y + 1, 0, 0", "andwf POSTINC0, 1, 0", "movf y + 2, 0, 0",
          "andwf POSTINC0, 1, 0"}},
        {"or a banked variable, copy to d", [&] { wideIndBitOpAssign(3, IORWF, IORWF, d, f, BANKED, p); },
         {"movlb high( f )", "movf f, 0, 1", "iorwf INDF0, 1, 0", "movff POSTINC0", "word2 d", "movf f + 1, 0, 1",
          "iorwf INDF0, 1, 0", "movff POSTINC0", "word2 d + 1", "movf f + 2, 0, 1", "iorwf INDF0, 1, 0",
          "movff POSTINC0", "word2 d + 2"}},
        {"xor 0xFF, no copy", [&] { gen24IndBitOpAssignLiteral(XORWF, XORWF, none, 0xFF, p); },
         {"movlw 255", "xorwf POSTINC0, 1, 0", "movlw 0", "xorwf POSTINC0, 1, 0", "movlw 0", "xorwf POSTINC0, 1, 0"}},
        {"xor 0xFF, copy to d", [&] { gen24IndBitOpAssignLiteral(XORWF, XORWF, d, 0xFF, p); },
         {"movlw 255", "xorwf INDF0, 1, 0", "movff POSTINC0", "word2 d", "movlw 0", "xorwf INDF0, 1, 0",
          "movff POSTINC0", "word2 d + 1", "movlw 0", "xorwf INDF0, 1, 0", "movff POSTINC0", "word2 d + 2"}},
        {"shift left by W", [&] { wideIndShlW(3, p); },
         {"xorlw 0", "OC_BZ 8", "bcf STATUS, 0, 0", "rlcf POSTINC0, 1, 0", "rlcf POSTINC0, 1, 0",
          "rlcf POSTDEC0, 1, 0", "movf POSTDEC0, 1, 0", "decfsz WREG, 1, 0", "OC_BRANCH -6"}},
        {"shift right by W", [&] { wideIndShrW(3, p); },
         {"xorlw 0", "OC_BZ 9", "bcf STATUS, 0, 0", "movf POSTINC0, 1, 0", "rrcf PREINC0, 1, 0",
          "movf POSTDEC0, 1, 0", "rrcf POSTDEC0, 1, 0", "rrcf INDF0, 1, 0", "decfsz WREG, 1, 0", "OC_BRANCH -7"}},
    });
    // XORLW 0 sets the zero flag from the count in W without changing it. A count of 0 has to
    // leave here, since DECFSZ would wrap it to 255 and keep looping. The loop goes back to BCF
    // rather than to the count test, because the carry must be cleared on every pass to shift a 0
    // into the low byte. FSR0 moves over offsets 0, 1, 2, 1 and back to 0, so each pass starts at
    // the low byte.
    EXPECT_EQ(landings([&] { wideIndShlW(3, p); }),
              (Lines{"1 OC_BZ 8 -> #9: end", "8 OC_BRANCH -6 -> #2: bcf STATUS, 0, 0"}));
    // A right shift must start at the top byte, so one MOVF and PREINC0 first bring FSR0 from
    // offset 0 to 2. The MOVF between the top and middle rotates is a pure pointer step; it leaves
    // the carry alone, so the bit leaving the top byte still reaches the middle one. The last
    // rotate uses INDF0 with FSR0 back at offset 0, ready for the next pass.
    EXPECT_EQ(landings([&] { wideIndShrW(3, p); }),
              (Lines{"1 OC_BZ 9 -> #10: end", "9 OC_BRANCH -7 -> #2: bcf STATUS, 0, 0"}));
}

// The carry links the three rotates, so their order follows the direction: low byte first for
// left, top byte first for right. DECFSZ writes the count back to WREG and skips the backward
// branch once it reaches zero. W is therefore used up by the shift.
TEST_F(Gen24Test, ShiftsOfAVariableByW)
{
    const SourcePos p = pos();
    expectSequences({
        {"left", [&] { wideShlW(3, x, ACCESS_BANK, p); },
         {"xorlw 0", "OC_BZ 7", "bcf STATUS, 0, 0", "rlcf x, 1, 0", "rlcf x + 1, 1, 0", "rlcf x + 2, 1, 0",
          "decfsz WREG, 1, 0", "OC_BRANCH -5"}},
        {"right banked, top byte first", [&] { wideShrW(3, f, BANKED, p); },
         {"xorlw 0", "OC_BZ 7", "bcf STATUS, 0, 0", "rrcf f + 2, 1, 1", "rrcf f + 1, 1, 1", "rrcf f, 1, 1",
          "decfsz WREG, 1, 0", "OC_BRANCH -5"}},
    });
    // Branch distances do not depend on the bank, so the access-bank form stands in for the banked
    // row above.
    EXPECT_EQ(landings([&] { wideShrW(3, x, ACCESS_BANK, p); }),
              (Lines{"1 OC_BZ 7 -> #8: end", "7 OC_BRANCH -5 -> #2: bcf STATUS, 0, 0"}));
}

// PLUSW2 addresses FSR2 plus W taken as a signed byte, so parameter offset -3 is loaded as 253,
// 254 and 255, meaning -3, -2 and -1. MOVFF copies without using W, which leaves W free for the
// offset. In the load the caller supplies the offset in W, and INCF with destination W steps it
// on.
TEST_F(Gen24Test, FrameStoresAndLoads)
{
    // Constant stores walk FSR2 itself instead. At offset 0 the pointer goes 0, 1, 2, 1 and the
    // final MOVF brings it back to 0; at offset 4 the sequence also adds 4 to FSR2L first and
    // subtracts it at the end. FSR2 must be restored because the other frame offsets are counted
    // from it.
    const SourcePos p = pos();
    expectSequences({
        {"store at 5", [&] { gen24StoreFrame(5, y, p); },
         {"movlw 5", "movff y", "word2 PLUSW2", "movlw 6", "movff y + 1", "word2 PLUSW2", "movlw 7", "movff y + 2",
          "word2 PLUSW2"}},
        {"store at 0", [&] { gen24StoreFrame(0, y, p); },
         {"movlw 0", "movff y", "word2 PLUSW2", "movlw 1", "movff y + 1", "word2 PLUSW2", "movlw 2", "movff y + 2",
          "word2 PLUSW2"}},
        {"store at parameter -3", [&] { gen24StoreFrame(-3, y, p); },
         {"movlw 253", "movff y", "word2 PLUSW2", "movlw 254", "movff y + 1", "word2 PLUSW2", "movlw 255",
          "movff y + 2", "word2 PLUSW2"}},
        {"load, offset in W", [&] { gen24LoadFrame(d, p); },
         {"movff PLUSW2", "word2 d", "incf WREG, 0, 0", "movff PLUSW2", "word2 d + 1", "incf WREG, 0, 0",
          "movff PLUSW2", "word2 d + 2"}},
        {"constant 0xFF1200 at 0", [&] { wideFrameStoreLiteral(3, 0, 0xFF1200, p); },
         {"clrf POSTINC2, 0", "movlw 18", "movwf POSTINC2, 0", "setf POSTDEC2, 0", "movf POSTDEC2, 1, 0"}},
        {"constant 1 at 4", [&] { wideFrameStoreLiteral(3, 4, 1, p); },
         {"movlw 4", "addwf FSR2L, 1, 0", "movlw 1", "movwf POSTINC2, 0", "clrf POSTINC2, 0", "clrf POSTDEC2, 0",
          "movf POSTDEC2, 1, 0", "movlw 4", "subwf FSR2L, 1, 0"}},
        {"clear at 0", [&] { gen24FrameClearOrSet(0, 0, p); },
         {"clrf INDF2, 0", "movlw 1", "clrf PLUSW2, 0", "movlw 2", "clrf PLUSW2, 0"}},
        {"set at 4", [&] { gen24FrameClearOrSet(4, 0xFFFFFF, p); },
         {"movlw 4", "setf PLUSW2, 0", "movlw 5", "setf PLUSW2, 0", "movlw 6", "setf PLUSW2, 0"}},
    });
}

// Moving FSR2 by a negative offset needs both halves of its sign-extended value: -5 is 0xFFFB,
// loaded as 251 and 255. From 0x0203 the low bytes give 0xFE without a carry and the high bytes
// give 0x01, which makes 0x01FE; the closing subtraction returns to 0x0203. The increment
// addresses through PLUSW2 and leaves FSR2 where it is, so its listing does not change.
TEST_F(Gen24Test, LargeStackMovesCarryIntoFsr2h)
{
    const SourcePos p = pos();
    // This has to come before the rows, since the setting decides what their calls produce. The
    // small-stack rows elsewhere adjust FSR2L alone.
    setLargeStack(1);
    expectSequences({
        {"constant 1 at parameter -5", [&] { wideFrameStoreLiteral(3, -5, 1, p); },
         {"movlw 251", "addwf FSR2L, 1, 0", "movlw 255", "addwfc FSR2H, 1, 0", "movlw 1", "movwf POSTINC2, 0",
          "clrf POSTINC2, 0", "clrf POSTDEC2, 0", "movf POSTDEC2, 1, 0", "movlw 251", "subwf FSR2L, 1, 0",
          "movlw 255", "subwfb FSR2H, 1, 0"}},
        {"increment at 5 is the same as with the small stack", [&] { gen24FrameIncBy(5, p); },
         {"movlw 5", "incf PLUSW2, 1, 0", "OC_BNZ 6", "movlw 6", "incf PLUSW2, 1, 0", "OC_BNZ 3", "movlw 7",
          "incf PLUSW2, 1, 0"}},
    });
}

// At offset 0 the step walks FSR2 and passes the carry along with W held at 0. At other offsets W
// is needed for the address, so flags decide whether to go on: an increment stops once a byte is
// non-zero, and a decrement stops when the carry is set, meaning no borrow. Decrementing 0x010000
// borrows from the two low bytes, giving 0xFF twice, and then takes the top byte to 0.
TEST_F(Gen24Test, FrameIncrementsWalkAtZeroAndSkipByFlagsElsewhere)
{
    // Post forms copy a byte before changing it, pre forms afterwards. MOVLW and MOVFF keep the
    // flags, so when the low byte ends the carry, the same flag result also skips the top byte's
    // step. At offset 0 the pre forms finish the arithmetic first and then copy from the top byte
    // down, which brings FSR2 back to the base on the way.
    const SourcePos p = pos();
    expectSequences({
        {"inc at 0", [&] { gen24FrameIncBy(0, p); },
         {"movlw 0", "incf POSTINC2, 1, 0", "addwfc POSTINC2, 1, 0", "addwfc POSTDEC2, 1, 0", "movf POSTDEC2, 1, 0"}},
        {"inc at 5", [&] { gen24FrameIncBy(5, p); },
         {"movlw 5", "incf PLUSW2, 1, 0", "OC_BNZ 6", "movlw 6", "incf PLUSW2, 1, 0", "OC_BNZ 3", "movlw 7",
          "incf PLUSW2, 1, 0"}},
        {"dec at 0", [&] { gen24FrameDecBy(0, p); },
         {"movlw 0", "decf POSTINC2, 1, 0", "subwfb POSTINC2, 1, 0", "subwfb POSTDEC2, 1, 0", "movf POSTDEC2, 1, 0"}},
        {"dec at parameter -3", [&] { gen24FrameDecBy(-3, p); },
         {"movlw 253", "decf PLUSW2, 1, 0", "OC_BC 6", "movlw 254", "decf PLUSW2, 1, 0", "OC_BC 3", "movlw 255",
          "decf PLUSW2, 1, 0"}},
        {"post-inc at 0", [&] { gen24FramePostInc(0, d, p); },
         {"movlw 0", "movff INDF2", "word2 d", "incf POSTINC2, 1, 0", "movff INDF2", "word2 d + 1",
          "addwfc POSTINC2, 1, 0", "movff INDF2", "word2 d + 2", "addwfc POSTDEC2, 1, 0", "movf POSTDEC2, 1, 0"}},
        {"post-inc at 2", [&] { gen24FramePostInc(2, d, p); },
         {"movlw 2", "movff PLUSW2", "word2 d", "incf PLUSW2, 1, 0", "movlw 3", "movff PLUSW2", "word2 d + 1",
          "OC_BNZ 2", "incf PLUSW2, 1, 0", "movlw 4", "movff PLUSW2", "word2 d + 2", "OC_BNZ 2", "incf PLUSW2, 1, 0"}},
        {"post-dec at 0", [&] { gen24FramePostDec(0, d, p); },
         {"movlw 0", "movff INDF2", "word2 d", "decf POSTINC2, 1, 0", "movff INDF2", "word2 d + 1",
          "subwfb POSTINC2, 1, 0", "movff INDF2", "word2 d + 2", "subwfb POSTDEC2, 1, 0", "movf POSTDEC2, 1, 0"}},
        {"post-dec at 2", [&] { gen24FramePostDec(2, d, p); },
         {"movlw 2", "movff PLUSW2", "word2 d", "decf PLUSW2, 1, 0", "movlw 3", "movff PLUSW2", "word2 d + 1",
          "OC_BC 2", "decf PLUSW2, 1, 0", "movlw 4", "movff PLUSW2", "word2 d + 2", "OC_BC 2", "decf PLUSW2, 1, 0"}},
        {"pre-inc at 0", [&] { gen24FramePreInc(0, d, p); },
         {"movlw 0", "incf POSTINC2, 1, 0", "addwfc POSTINC2, 1, 0", "addwfc INDF2, 1, 0", "movff POSTDEC2",
          "word2 d + 2", "movff POSTDEC2", "word2 d + 1", "movff INDF2", "word2 d"}},
        {"pre-inc at 2", [&] { gen24FramePreInc(2, d, p); },
         {"movlw 2", "incf PLUSW2, 1, 0", "movff PLUSW2", "word2 d", "movlw 3", "OC_BNZ 2", "incf PLUSW2, 1, 0",
          "movff PLUSW2", "word2 d + 1", "movlw 4", "OC_BNZ 2", "incf PLUSW2, 1, 0", "movff PLUSW2", "word2 d + 2"}},
        {"pre-dec at 0", [&] { gen24FramePreDec(0, d, p); },
         {"movlw 0", "decf POSTINC2, 1, 0", "subwfb POSTINC2, 1, 0", "subwfb INDF2, 1, 0", "movff POSTDEC2",
          "word2 d + 2", "movff POSTDEC2", "word2 d + 1", "movff INDF2", "word2 d"}},
        {"pre-dec at 2", [&] { gen24FramePreDec(2, d, p); },
         {"movlw 2", "decf PLUSW2, 1, 0", "movff PLUSW2", "word2 d", "movlw 3", "OC_BC 2", "decf PLUSW2, 1, 0",
          "movff PLUSW2", "word2 d + 1", "movlw 4", "OC_BC 2", "decf PLUSW2, 1, 0", "movff PLUSW2", "word2 d + 2"}},
    });
    // Each skip passes over what is left: all of it for the bare step, one
    // step for the copying forms.
    EXPECT_EQ(landings([&] { gen24FrameIncBy(5, p); }),
              (Lines{"2 OC_BNZ 6 -> #8: end", "5 OC_BNZ 3 -> #8: end"}));
    // The skip cannot go to the end here: once the borrow has stopped, the top byte still has to
    // be copied to d. It therefore lands on the load of the next offset.
    EXPECT_EQ(landings([&] { gen24FramePostDec(2, d, p); }),
              (Lines{"7 OC_BC 2 -> #9: movlw 4", "12 OC_BC 2 -> #14: end"}));
    // The offset for this byte was loaded before the branch, so the skip can land directly on the
    // copy. An unchanged byte is part of the new value too and must reach d.
    EXPECT_EQ(landings([&] { gen24FramePreInc(2, d, p); }),
              (Lines{"5 OC_BNZ 2 -> #7: movff PLUSW2", "10 OC_BNZ 2 -> #12: movff PLUSW2"}));
}

// Constants are cut to 24 bits before a form is chosen, so 0x1000000 counts as 0 and emits nothing
// when no value is wanted. With a value wanted, adding 0 still copies the three bytes to d. A
// constant of 1 becomes the plain step. Other constants walk FSR2 and load each byte, zeros
// included, because the carry and the pointer must pass through all three.
TEST_F(Gen24Test, FrameCompoundAssignmentsOfAConstant)
{
    // Offset 1 is reached by a single MOVF on POSTINC2 instead of adding to FSR2L. In the
    // subtraction of 2 the pointer then goes 1, 2, 3, 2, 1 and 0, the last two moves being plain
    // MOVF steps. Where the value is wanted at offset 2, the copies come before FSR2L is put back,
    // since they read through the moved pointer.
    const SourcePos p = pos();
    // Captured listings serve as the expected text below, so those rows hold that a constant of 1
    // gives the same code as the step, without writing that code out again.
    const Lines incAt3 = capture([&] { gen24FrameIncBy(3, p); });
    const Lines decAt3 = capture([&] { gen24FrameDecBy(3, p); });
    // The value of a compound assignment is the new one, so the matching step is the pre form and
    // not the post form.
    const Lines preIncAt4 = capture([&] { gen24FramePreInc(4, d, p); });
    const Lines preDecAt1 = capture([&] { gen24FramePreDec(1, d, p); });
    expectSequences({
        {"add 0", [&] { gen24FrameAddAssignLiteral(3, 0, p); }, {}},
        {"add 0x1000000 is 0 in 24 bits", [&] { gen24FrameAddAssignLiteral(3, 0x1000000, p); }, {}},
        {"add 1", [&] { gen24FrameAddAssignLiteral(3, 1, p); }, incAt3},
        {"subtract 1", [&] { gen24FrameSubAssignLiteral(3, 1, p); }, decAt3},
        {"add 0x123456 at 0", [&] { gen24FrameAddAssignLiteral(0, 0x123456, p); },
         {"movlw 86", "addwf POSTINC2, 1, 0", "movlw 52", "addwfc POSTINC2, 1, 0", "movlw 18",
          "addwfc POSTDEC2, 1, 0", "movf POSTDEC2, 1, 0"}},
        {"add 0x200 at 3", [&] { gen24FrameAddAssignLiteral(3, 0x200, p); },
         {"movlw 3", "addwf FSR2L, 1, 0", "movlw 0", "addwf POSTINC2, 1, 0", "movlw 2", "addwfc POSTINC2, 1, 0",
          "movlw 0", "addwfc POSTDEC2, 1, 0", "movf POSTDEC2, 1, 0", "movlw 3", "subwf FSR2L, 1, 0"}},
        {"subtract 2 at 1", [&] { gen24FrameSubAssignLiteral(1, 2, p); },
         {"movf POSTINC2, 1, 0", "movlw 2", "subwf POSTINC2, 1, 0", "movlw 0", "subwfb POSTINC2, 1, 0", "movlw 0",
          "subwfb POSTDEC2, 1, 0", "movf POSTDEC2, 1, 0", "movf POSTDEC2, 1, 0"}},
        {"add 0 at 0, value", [&] { gen24FrameAddAssignLiteralValue(0, 0, d, p); },
         {"movff POSTINC2", "word2 d", "movff POSTINC2", "word2 d + 1", "movff POSTDEC2", "word2 d + 2",
          "movf POSTDEC2, 1, 0"}},
        {"add 0 at 4, value", [&] { gen24FrameAddAssignLiteralValue(4, 0, d, p); },
         {"movlw 4", "movff PLUSW2", "word2 d", "movlw 5", "movff PLUSW2", "word2 d + 1", "movlw 6", "movff PLUSW2",
          "word2 d + 2"}},
        {"add 1 at 4, value", [&] { gen24FrameAddAssignLiteralValue(4, 1, d, p); }, preIncAt4},
        {"subtract 1 at 1, value", [&] { gen24FrameSubAssignLiteralValue(1, 1, d, p); }, preDecAt1},
        {"add 0x010203 at 0, value", [&] { gen24FrameAddAssignLiteralValue(0, 0x010203, d, p); },
         {"movlw 3", "addwf POSTINC2, 1, 0", "movlw 2", "addwfc POSTINC2, 1, 0", "movlw 1", "addwfc INDF2, 1, 0",
          "movff POSTDEC2", "word2 d + 2", "movff POSTDEC2", "word2 d + 1", "movff INDF2", "word2 d"}},
        {"subtract 5 at 2, value", [&] { gen24FrameSubAssignLiteralValue(2, 5, d, p); },
         {"movlw 2", "addwf FSR2L, 1, 0", "movlw 5", "subwf POSTINC2, 1, 0", "movlw 0", "subwfb POSTINC2, 1, 0",
          "movlw 0", "subwfb INDF2, 1, 0", "movff POSTDEC2", "word2 d + 2", "movff POSTDEC2", "word2 d + 1",
          "movff INDF2", "word2 d", "movlw 2", "subwf FSR2L, 1, 0"}},
    });
}

// The bytes are compared from the top down, and the first unequal pair decides. A higher byte
// needs two tests, one for the wanted order and one for equality; the low byte needs one, whose
// own skip passes over the caller's instruction if the condition holds. An equality test has no
// deciding "holds" case in the upper bytes, so any mismatch there simply goes to the caller's
// instruction.
TEST_F(Gen24Test, ComparesOfTwoVariables)
{
    // Signed forms flip bit 7 of both top bytes, which turns signed order into unsigned order: -1
    // has top byte 0xFF and becomes 0x7F, below the 0x80 that 0 becomes. The left operand's top
    // byte is flipped in a copy at INDF1, so the variable keeps its value, and FSR1 must point at
    // a byte that may be overwritten. INDF1 is compared with access bit 0 even when the variable
    // itself is banked.
    const SourcePos p = pos();
    expectSequences({
        {"x < y", [&] { gen24CmpLtU(x, y, ACCESS_BANK, p); },
         {"movff y + 2", "word2 WREG", "cpfslt x + 2, 0", "OC_BRANCH 2", "OC_BRANCH 14", "cpfseq x + 2, 0",
          "OC_BRANCH 11", "movff y + 1", "word2 WREG", "cpfslt x + 1, 0", "OC_BRANCH 2", "OC_BRANCH 7",
          "cpfseq x + 1, 0", "OC_BRANCH 4", "movff y", "word2 WREG", "cpfslt x, 0"}},
        {"banked f > y", [&] { gen24CmpGtU(f, y, BANKED, p); },
         {"movff y + 2", "word2 WREG", "cpfsgt f + 2, 1", "OC_BRANCH 2", "OC_BRANCH 14", "cpfseq f + 2, 1",
          "OC_BRANCH 11", "movff y + 1", "word2 WREG", "cpfsgt f + 1, 1", "OC_BRANCH 2", "OC_BRANCH 7",
          "cpfseq f + 1, 1", "OC_BRANCH 4", "movff y", "word2 WREG", "cpfsgt f, 1"}},
        {"x < y signed", [&] { gen24CmpLtS(x, ACCESS_BANK, y, p); },
         {"movff x + 2", "word2 INDF1", "btg INDF1, 7, 0", "movff y + 2", "word2 WREG", "btg WREG, 7, 0",
          "cpfslt INDF1, 0", "OC_BRANCH 2", "OC_BRANCH 14", "cpfseq INDF1, 0", "OC_BRANCH 11", "movff y + 1",
          "word2 WREG", "cpfslt x + 1, 0", "OC_BRANCH 2", "OC_BRANCH 7", "cpfseq x + 1, 0", "OC_BRANCH 4", "movff y",
          "word2 WREG", "cpfslt x, 0"}},
        {"banked f > y signed", [&] { gen24CmpGtS(f, BANKED, y, p); },
         {"movff f + 2", "word2 INDF1", "btg INDF1, 7, 0", "movff y + 2", "word2 WREG", "btg WREG, 7, 0",
          "cpfsgt INDF1, 0", "OC_BRANCH 2", "OC_BRANCH 14", "cpfseq INDF1, 0", "OC_BRANCH 11", "movff y + 1",
          "word2 WREG", "cpfsgt f + 1, 1", "OC_BRANCH 2", "OC_BRANCH 7", "cpfseq f + 1, 1", "OC_BRANCH 4", "movff y",
          "word2 WREG", "cpfsgt f, 1"}},
        {"x == y", [&] { wideCmpEq(3, x, y, ACCESS_BANK, p); },
         {"movff y + 2", "word2 WREG", "cpfseq x + 2, 0", "OC_BRANCH 8", "movff y + 1", "word2 WREG",
          "cpfseq x + 1, 0", "OC_BRANCH 4", "movff y", "word2 WREG", "cpfseq x, 0"}},
    });
    // A lower byte decides "holds" past the caller's instruction, a higher
    // one "does not hold" onto it; equal bytes go on to the next byte.
    EXPECT_EQ(landings([&] {
                  // With x = 0x010000 and y = 0x020000, CPFSLT at entry 2 skips entry 3, and the
                  // branch at entry 4 goes to 18, past the caller. With the two swapped, entry 3
                  // leads to the equality test, which fails, and entry 6 goes to the caller's
                  // instruction at 17.
                  gen24CmpLtU(x, y, ACCESS_BANK, p);
                  callerNext();
              }),
              (Lines{"3 OC_BRANCH 2 -> #5: cpfseq x + 2, 0", "4 OC_BRANCH 14 -> #18: end",
                     "6 OC_BRANCH 11 -> #17: OC_BRANCH notTaken", "10 OC_BRANCH 2 -> #12: cpfseq x + 1, 0",
                     "11 OC_BRANCH 7 -> #18: end", "13 OC_BRANCH 4 -> #17: OC_BRANCH notTaken"}));
    // Copying the top byte and flipping the two sign bits adds four entries in front of the first
    // compare, so these landings are those of the unsigned form moved on by four.
    EXPECT_EQ(landings([&] {
                  gen24CmpGtS(x, ACCESS_BANK, y, p);
                  callerNext();
              }),
              (Lines{"7 OC_BRANCH 2 -> #9: cpfseq INDF1, 0", "8 OC_BRANCH 14 -> #22: end",
                     "10 OC_BRANCH 11 -> #21: OC_BRANCH notTaken", "14 OC_BRANCH 2 -> #16: cpfseq x + 1, 0",
                     "15 OC_BRANCH 7 -> #22: end", "17 OC_BRANCH 4 -> #21: OC_BRANCH notTaken"}));
    EXPECT_EQ(landings([&] {
                  wideCmpEq(3, x, y, ACCESS_BANK, p);
                  callerNext();
              }),
              (Lines{"3 OC_BRANCH 8 -> #11: OC_BRANCH notTaken", "7 OC_BRANCH 4 -> #11: OC_BRANCH notTaken"}));
}

// No unsigned byte is below zero, so an upper zero byte of the constant needs just a TSTFSZ and no
// load of W. The low byte is compared through W even when it is 0, because its compare supplies
// the final skip. A bound of 0 for "less than" emits nothing, so the caller's instruction simply
// runs, which is the "does not hold" path; 0x7000000 cut to 24 bits ends the same way.
TEST_F(Gen24Test, UnsignedComparesWithAConstant)
{
    const SourcePos p = pos();
    const Lines zeroTest = capture([&] { wideTest(3, x, ACCESS_BANK, p); });
    Lines testThenSkip = zeroTest;
    // The zero test skips when x is zero, the reverse of what "greater than 0" needs. One more
    // branch behind it swaps the two outcomes.
    testThenSkip.push_back("OC_BRANCH 2");
    expectSequences({
        {"x < 0 is never true", [&] { gen24CmpLtULiteral(x, ACCESS_BANK, 0, p); }, {}},
        {"x < 0x010000", [&] { gen24CmpLtULiteral(x, ACCESS_BANK, 0x010000, p); },
         {"movlw 1", "cpfslt x + 2, 0", "OC_BRANCH 2", "OC_BRANCH 8", "cpfseq x + 2, 0", "OC_BRANCH 5",
          "tstfsz x + 1, 0", "OC_BRANCH 3", "movlw 0", "cpfslt x, 0"}},
        {"x < 0x123456", [&] { gen24CmpLtULiteral(x, ACCESS_BANK, 0x123456, p); },
         {"movlw 18", "cpfslt x + 2, 0", "OC_BRANCH 2", "OC_BRANCH 12", "cpfseq x + 2, 0", "OC_BRANCH 9",
          "movlw 52", "cpfslt x + 1, 0", "OC_BRANCH 2", "OC_BRANCH 6", "cpfseq x + 1, 0", "OC_BRANCH 3", "movlw 86",
          "cpfslt x, 0"}},
        {"banked f < 0x000105", [&] { gen24CmpLtULiteral(f, BANKED, 0x000105, p); },
         {"tstfsz f + 2, 1", "OC_BRANCH 9", "movlw 1", "cpfslt f + 1, 1", "OC_BRANCH 2", "OC_BRANCH 6",
          "cpfseq f + 1, 1", "OC_BRANCH 3", "movlw 5", "cpfslt f, 1"}},
        {"x < 5", [&] { gen24CmpLtULiteral(x, ACCESS_BANK, 5, p); },
         {"tstfsz x + 2, 0", "OC_BRANCH 5", "tstfsz x + 1, 0", "OC_BRANCH 3", "movlw 5", "cpfslt x, 0"}},
        // A non-zero byte above a zero byte of the constant makes x greater:
        // those branches go past the caller's instruction.
        {"x > 5", [&] { gen24CmpGtULiteral(x, ACCESS_BANK, 5, p); },
         {"tstfsz x + 2, 0", "OC_BRANCH 6", "tstfsz x + 1, 0", "OC_BRANCH 4", "movlw 5", "cpfsgt x, 0"}},
        {"x > 0x000105", [&] { gen24CmpGtULiteral(x, ACCESS_BANK, 0x000105, p); },
         {"tstfsz x + 2, 0", "OC_BRANCH 10", "movlw 1", "cpfsgt x + 1, 0", "OC_BRANCH 2", "OC_BRANCH 6",
          "cpfseq x + 1, 0", "OC_BRANCH 3", "movlw 5", "cpfsgt x, 0"}},
        {"x > 0x010000", [&] { gen24CmpGtULiteral(x, ACCESS_BANK, 0x010000, p); },
         {"movlw 1", "cpfsgt x + 2, 0", "OC_BRANCH 2", "OC_BRANCH 8", "cpfseq x + 2, 0", "OC_BRANCH 5",
          "tstfsz x + 1, 0", "OC_BRANCH 4", "movlw 0", "cpfsgt x, 0"}},
        {"x > 0 is the zero test", [&] { gen24CmpGtULiteral(x, ACCESS_BANK, 0, p); }, testThenSkip},
        {"a constant is cut to 24 bits", [&] { gen24CmpLtULiteral(x, ACCESS_BANK, 0x7000000, p); }, {}},
    });
    // For x = 0x000105 the top byte is zero and the middle byte is 1, so entry 3 branches to 7 and
    // passes over the caller's instruction at 6: 261 is greater than 5, whatever the low byte
    // holds.
    EXPECT_EQ(landings([&] {
                  gen24CmpGtULiteral(x, ACCESS_BANK, 5, p);
                  callerNext();
              }),
              (Lines{"1 OC_BRANCH 6 -> #7: end", "3 OC_BRANCH 4 -> #7: end"}));
    // The same x = 0x000105 now has to fail, so both distances are one shorter and end on the
    // caller's instruction at 6.
    EXPECT_EQ(landings([&] {
                  gen24CmpLtULiteral(x, ACCESS_BANK, 5, p);
                  callerNext();
              }),
              (Lines{"1 OC_BRANCH 5 -> #6: OC_BRANCH notTaken", "3 OC_BRANCH 3 -> #6: OC_BRANCH notTaken"}));
    // Here a non-zero and a zero byte of the constant meet. For x = 0x010100 the top bytes are
    // equal, the middle byte is non-zero, and entry 7 goes to 11 because the condition holds; for
    // x = 0 the top byte is neither greater nor equal, and entry 5 goes to 10.
    EXPECT_EQ(landings([&] {
                  gen24CmpGtULiteral(x, ACCESS_BANK, 0x010000, p);
                  callerNext();
              }),
              (Lines{"2 OC_BRANCH 2 -> #4: cpfseq x + 2, 0", "3 OC_BRANCH 8 -> #11: end",
                     "5 OC_BRANCH 5 -> #10: OC_BRANCH notTaken", "7 OC_BRANCH 4 -> #11: end"}));
    // x > 0: a non-zero byte lands on the BRA, which skips the caller's
    // instruction; zero skips the BRA.
    EXPECT_EQ(landings([&] {
                  gen24CmpGtULiteral(x, ACCESS_BANK, 0, p);
                  callerNext();
              }),
              (Lines{"1 OC_BNZ 4 -> #5: OC_BRANCH 2", "3 OC_BNZ 2 -> #5: OC_BRANCH 2", "5 OC_BRANCH 2 -> #7: end"}));
}

// The constant's top byte has its sign bit flipped when the code is generated, so it costs no
// instruction: 0xFF becomes 127, 0x00 becomes 128 and 0x7F becomes 255. Comparing "less than 0"
// needs a single test of bit 7 in the top byte, skipping when it is set. Nothing exceeds 0x7FFFFF,
// yet that case keeps the full sequence, in which no compare with 255 can skip as greater.
TEST_F(Gen24Test, SignedComparesWithAConstant)
{
    const SourcePos p = pos();
    expectSequences({
        {"x < 0 is the sign bit", [&] { gen24CmpLtSLiteral(x, ACCESS_BANK, 0, p); }, {"btfss x + 2, 7, 0"}},
        {"banked f < 0", [&] { gen24CmpLtSLiteral(f, BANKED, 0, p); }, {"btfss f + 2, 7, 1"}},
        {"x < -2", [&] { gen24CmpLtSLiteral(x, ACCESS_BANK, 0xFFFFFE, p); },
         {"movff x + 2", "word2 INDF1", "btg INDF1, 7, 0", "movlw 127", "cpfslt INDF1, 0", "OC_BRANCH 2",
          "OC_BRANCH 12", "cpfseq INDF1, 0", "OC_BRANCH 9", "movlw 255", "cpfslt x + 1, 0", "OC_BRANCH 2",
          "OC_BRANCH 6", "cpfseq x + 1, 0", "OC_BRANCH 3", "movlw 254", "cpfslt x, 0"}},
        // Signed constants load their zero bytes too.
        {"x > 0", [&] { gen24CmpGtSLiteral(x, ACCESS_BANK, 0, p); },
         {"movff x + 2", "word2 INDF1", "btg INDF1, 7, 0", "movlw 128", "cpfsgt INDF1, 0", "OC_BRANCH 2",
          "OC_BRANCH 12", "cpfseq INDF1, 0", "OC_BRANCH 9", "movlw 0", "cpfsgt x + 1, 0", "OC_BRANCH 2",
          "OC_BRANCH 6", "cpfseq x + 1, 0", "OC_BRANCH 3", "movlw 0", "cpfsgt x, 0"}},
        {"banked f > 0x7FFFFF", [&] { gen24CmpGtSLiteral(f, BANKED, 0x7FFFFF, p); },
         {"movff f + 2", "word2 INDF1", "btg INDF1, 7, 0", "movlw 255", "cpfsgt INDF1, 0", "OC_BRANCH 2",
          "OC_BRANCH 12", "cpfseq INDF1, 0", "OC_BRANCH 9", "movlw 255", "cpfsgt f + 1, 1", "OC_BRANCH 2",
          "OC_BRANCH 6", "cpfseq f + 1, 1", "OC_BRANCH 3", "movlw 255", "cpfsgt f, 1"}},
    });
    // For x = 5 the flipped top byte equals 128 and the middle byte equals 0, so the low compare
    // decides and skips to 18. For x = -1 the flipped top byte is 127, neither greater nor equal,
    // and entry 8 goes to the caller's instruction at 17.
    EXPECT_EQ(landings([&] {
                  gen24CmpGtSLiteral(x, ACCESS_BANK, 0, p);
                  callerNext();
              }),
              (Lines{"5 OC_BRANCH 2 -> #7: cpfseq INDF1, 0", "6 OC_BRANCH 12 -> #18: end",
                     "8 OC_BRANCH 9 -> #17: OC_BRANCH notTaken", "11 OC_BRANCH 2 -> #13: cpfseq x + 1, 0",
                     "12 OC_BRANCH 6 -> #18: end", "14 OC_BRANCH 3 -> #17: OC_BRANCH notTaken"}));
}

// A case is matched by subtracting its constant into W, which leaves the variable intact for the
// next case. Going on to the next byte means the previous result was zero, so W is 0 and no borrow
// is pending. A zero byte of the constant can then be tested by IORWF without loading W, while a
// non-zero byte uses MOVLW and SUBWFB. The low byte is loaded even when it is 0, since W holds no
// known value at that point.
TEST_F(Gen24Test, SwitchTestsEachCaseInListOrder)
{
    const SourcePos p = pos();
    // The values are out of numeric order, so the listing shows that list order is kept. They also
    // place zero bytes in the low and middle, in the middle and top, and nowhere.
    SwitchRecord *withDefault = switchTable({0x010000, 0x000002, 0x030201}, true);
    // Without a default the closing branch goes to the exit label instead.
    SwitchRecord *noDefault = switchTable({0x000100}, false);
    // With no cases, the closing branch is all that remains.
    SwitchRecord *empty = switchTable({}, false);
    expectSequences({
        {"three cases and a default", [&] { wideSwitch(3, x, ACCESS_BANK, withDefault, p); },
         {"movlw 0", "subwf x, 0, 0", "OC_BNZ 6", "iorwf x + 1, 0, 0", "OC_BNZ 4", "movlw 1", "subwfb x + 2, 0, 0",
          "OC_BZ case_10000", "movlw 2", "subwf x, 0, 0", "OC_BNZ 5", "iorwf x + 1, 0, 0", "OC_BNZ 3",
          "iorwf x + 2, 0, 0", "OC_BZ case_2", "movlw 1", "subwf x, 0, 0", "OC_BNZ 7", "movlw 2",
          "subwfb x + 1, 0, 0", "OC_BNZ 4", "movlw 3", "subwfb x + 2, 0, 0", "OC_BZ case_30201",
          "OC_BRANCH default"}},
        {"banked, no default", [&] { wideSwitch(3, f, BANKED, noDefault, p); },
         {"movlw 0", "subwf f, 0, 1", "OC_BNZ 6", "movlw 1", "subwfb f + 1, 0, 1", "OC_BNZ 3", "iorwf f + 2, 0, 1",
          "OC_BZ case_100", "OC_BRANCH exit"}},
        {"no case", [&] { wideSwitch(3, x, ACCESS_BANK, empty, p); }, {"OC_BRANCH exit"}},
    });
    // A mismatch in any byte reaches the next case's MOVLW, after the last
    // case the closing branch.
    EXPECT_EQ(landings([&] { wideSwitch(3, x, ACCESS_BANK, withDefault, p); }),
              (Lines{"2 OC_BNZ 6 -> #8: movlw 2", "4 OC_BNZ 4 -> #8: movlw 2", "10 OC_BNZ 5 -> #15: movlw 1",
                     "12 OC_BNZ 3 -> #15: movlw 1", "17 OC_BNZ 7 -> #24: OC_BRANCH default",
                     "20 OC_BNZ 4 -> #24: OC_BRANCH default"}));
}

} // namespace
