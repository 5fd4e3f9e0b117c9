// The 32-bit sequences as golden tables, with where their branches land.
#include "wideseq_fixture.h"

#include "gen32seq.h"
#include "genwideseq.h"
#include "gensettings.h"
#include "ltinstop.h"
#include "seqlines.h"

namespace {

using seqlines::cat;

// Pins the instruction sequences emitted for four-byte values and, for many that branch, where the
// branches land. Each test takes one source position and hands expectSequences a table whose rows
// hold a name, an emitting call and the lines expected in order. Where landings is used, it shows
// the targets of the branches with numeric operands, and callerNext adds the instruction a caller
// would place next. Such an operand counts lines from the branch itself, with both words of a
// MOVFF counted, so a line added or removed between a branch and its target changes the operand as
// well.
class Gen32Test : public WideSeqTest {
protected:
    void SetUp() override
    {
        WideSeqTest::SetUp();
        x = var("x", 4);
        y = var("y", 4);
        d = var("d", 4);
        // f is the operand for the BANKED rows, where the access bit in the expected lines is 1; x
        // and y serve the ACCESS_BANK rows with bit 0. MOVFF carries a full data address, so
        // operands reached through it need no access bit.
        f = var("f", 4, V_FAR);
    }

    SymOffset x{}, y{}, d{}, f{};
    // A default SymOffset passed as the destination asks the bit-operation members for no copy of
    // the result.
    const SymOffset none{};
};

using Lines = std::vector<std::string>;

// The frame loop of a left shift by W, FSR2 on the slot's byte 0.
const Lines kFrameShlLoop = {"bcf STATUS, 0, 0",    "rlcf POSTINC2, 1, 0", "rlcf POSTINC2, 1, 0",
                             "rlcf POSTINC2, 1, 0", "rlcf POSTDEC2, 1, 0", "movf POSTDEC2, 1, 0",
                             "movf POSTDEC2, 1, 0", "decfsz WREG, 1, 0",   "OC_BRANCH -8"};

// Multi-byte arithmetic starts at byte 0 and ends at byte 3, since the carry or borrow of one byte
// feeds the ADDWFC or SUBWFB of the next. The MOVLW and MOVFF between those steps leave the flags
// alone; an instruction that changed carry there would corrupt the upper bytes. Increment and
// decrement keep W at 0, so after the first byte only the carry or borrow travels: 0x000000FF
// becomes 0x00 with carry set, then byte 1 becomes 0x01.
TEST_F(Gen32Test, ArithmeticAndOneOperandMembers)
{
    const SourcePos p = pos();
    // Constants are split low byte first: 0x12FF0000 gives 0x00, 0x00, 0xFF and 0x12, hence two
    // CLRFs, a SETF, and a MOVLW 18 with MOVWF. The BANKED rows expect no MOVLB, so the bank of f
    // must already be selected when those lines run. Left shifts rotate from byte 0 up and right
    // shifts from byte 3 down, with carry handing the bit across; the BCF clears carry first so
    // that a zero is shifted in.
    expectSequences({
        {"add in place", [&] { wideBinaryOp(4, ADDWF, ADDWFC, x, x, y, ACCESS_BANK, p); },
         {"movff y", "word2 WREG", "addwf x, 1, 0", "movff y + 1", "word2 WREG", "addwfc x + 1, 1, 0", "movff y + 2",
          "word2 WREG", "addwfc x + 2, 1, 0", "movff y + 3", "word2 WREG", "addwfc x + 3, 1, 0"}},
        {"or banked into d", [&] { wideBinaryOp(4, IORWF, IORWF, d, f, y, BANKED, p); },
         {"movff y", "word2 WREG", "iorwf f, 0, 1", "movff WREG", "word2 d", "movff y + 1", "word2 WREG",
          "iorwf f + 1, 0, 1", "movff WREG", "word2 d + 1", "movff y + 2", "word2 WREG", "iorwf f + 2, 0, 1",
          "movff WREG", "word2 d + 2", "movff y + 3", "word2 WREG", "iorwf f + 3, 0, 1", "movff WREG",
          "word2 d + 3"}},
        {"subtract 0x0102 into d", [&] { wideBinaryOpLiteral(4, SUBWF, SUBWFB, d, x, 0x0102, ACCESS_BANK, p); },
         {"movlw 2", "subwf x, 0, 0", "movff WREG", "word2 d", "movlw 1", "subwfb x + 1, 0, 0", "movff WREG",
          "word2 d + 1", "movlw 0", "subwfb x + 2, 0, 0", "movff WREG", "word2 d + 2", "movlw 0",
          "subwfb x + 3, 0, 0", "movff WREG", "word2 d + 3"}},
        {"add 1 in place", [&] { wideBinaryOpLiteral(4, ADDWF, ADDWFC, x, x, 1, ACCESS_BANK, p); },
         {"movlw 1", "addwf x, 1, 0", "movlw 0", "addwfc x + 1, 1, 0", "movlw 0", "addwfc x + 2, 1, 0", "movlw 0",
          "addwfc x + 3, 1, 0"}},
        {"store 0x12FF0000", [&] { wideStoreLiteral(4, x, ACCESS_BANK, 0x12FF0000, p); },
         {"clrf x, 0", "clrf x + 1, 0", "setf x + 2, 0", "movlw 18", "movwf x + 3, 0"}},
        {"clear banked", [&] { wideClear(4, f, BANKED, p); },
         {"clrf f, 1", "clrf f + 1, 1", "clrf f + 2, 1", "clrf f + 3, 1"}},
        {"set all", [&] { wideSetAll(4, x, ACCESS_BANK, p); },
         {"setf x, 0", "setf x + 1, 0", "setf x + 2, 0", "setf x + 3, 0"}},
        {"complement", [&] { wideCom(4, x, ACCESS_BANK, p); },
         {"comf x, 1, 0", "comf x + 1, 1, 0", "comf x + 2, 1, 0", "comf x + 3, 1, 0"}},
        {"increment", [&] { gen32Inc(x, ACCESS_BANK, p); },
         {"movlw 0", "incf x, 1, 0", "addwfc x + 1, 1, 0", "addwfc x + 2, 1, 0", "addwfc x + 3, 1, 0"}},
        {"decrement banked", [&] { gen32Dec(f, BANKED, p); },
         {"movlw 0", "decf f, 1, 1", "subwfb f + 1, 1, 1", "subwfb f + 2, 1, 1", "subwfb f + 3, 1, 1"}},
        {"zero test", [&] { wideTest(4, x, ACCESS_BANK, p); },
         {"movf x, 1, 0", "OC_BNZ 6", "movf x + 1, 1, 0", "OC_BNZ 4", "movf x + 2, 1, 0", "OC_BNZ 2",
          "tstfsz x + 3, 0"}},
        {"shift left by W", [&] { wideShlW(4, x, ACCESS_BANK, p); },
         {"xorlw 0", "OC_BZ 8", "bcf STATUS, 0, 0", "rlcf x, 1, 0", "rlcf x + 1, 1, 0", "rlcf x + 2, 1, 0",
          "rlcf x + 3, 1, 0", "decfsz WREG, 1, 0", "OC_BRANCH -6"}},
        {"shift right by W banked", [&] { wideShrW(4, f, BANKED, p); },
         {"xorlw 0", "OC_BZ 8", "bcf STATUS, 0, 0", "rrcf f + 3, 1, 1", "rrcf f + 2, 1, 1", "rrcf f + 1, 1, 1",
          "rrcf f, 1, 1", "decfsz WREG, 1, 0", "OC_BRANCH -6"}},
    });
    // The top byte is tested last, by the TSTFSZ: 0x01000000 is non-zero.
    EXPECT_EQ(landings([&] {
                  // A non-zero byte branches onto the caller's instruction, while the final TSTFSZ
                  // skips that instruction when byte 3 is zero as well. The sequence therefore has
                  // to be followed by exactly one instruction to skip, which callerNext supplies
                  // as a branch to notTaken.
                  wideTest(4, x, ACCESS_BANK, p);
                  callerNext();
              }),
              (Lines{"1 OC_BNZ 6 -> #7: OC_BRANCH notTaken", "3 OC_BNZ 4 -> #7: OC_BRANCH notTaken",
                     "5 OC_BNZ 2 -> #7: OC_BRANCH notTaken"}));
    // XORLW 0 leaves W unchanged and sets Z for a count of zero, so the BZ jumps past the loop.
    // Without it DECFSZ would take 0 to 255 and the loop would run 256 times. The backward branch
    // returns to the BCF, because carry must be cleared again before each pass.
    EXPECT_EQ(landings([&] { wideShlW(4, x, ACCESS_BANK, p); }),
              (Lines{"1 OC_BZ 8 -> #9: end", "8 OC_BRANCH -6 -> #2: bcf STATUS, 0, 0"}));
}

// Values are reached through FSR0, which has to point at byte 0 on entry. Where it ends depends on
// the member: the increments and the add and subtract rows finish on byte 3, the shifts return it
// to byte 0, and the bit operations without a copy finish one past the value. Code that goes on
// using FSR0 after one of these sequences must allow for that difference.
TEST_F(Gen32Test, ValueAtFsr0)
{
    const SourcePos p = pos();
    // With a destination, the operation works on INDF0 so that the pointer stays put until MOVFF
    // has copied the result; the copy then does the advance. Without one, the operation itself
    // uses POSTINC0. Literal rows reload W only when the byte changes: 0xFFFF0000 needs one MOVLW
    // 0 for bytes 0 and 1 and one MOVLW 255 for bytes 2 and 3. Unlike the direct rows, the banked
    // operands here bring their own MOVLB.
    expectSequences({
        {"increment", [&] { gen32IndIncBy(p); },
         {"movlw 0", "incf POSTINC0, 1, 0", "addwfc POSTINC0, 1, 0", "addwfc POSTINC0, 1, 0", "addwfc INDF0, 1, 0"}},
        {"decrement", [&] { gen32IndDecBy(p); },
         {"movlw 0", "decf POSTINC0, 1, 0", "subwfb POSTINC0, 1, 0", "subwfb POSTINC0, 1, 0", "subwfb INDF0, 1, 0"}},
        {"add a banked variable", [&] { gen32IndAddAssign(f, BANKED, p); },
         {"movlb high( f )", "movf f, 0, 1", "addwf POSTINC0, 1, 0", "movf f + 1, 0, 1", "addwfc POSTINC0, 1, 0",
          "movf f + 2, 0, 1", "addwfc POSTINC0, 1, 0", "movf f + 3, 0, 1", "addwfc INDF0, 1, 0"}},
        {"subtract an access-bank variable", [&] { gen32IndSubAssign(y, ACCESS_BANK, p); },
         {"movf y, 0, 0", "subwf POSTINC0, 1, 0", "movf y + 1, 0, 0", "subwfb POSTINC0, 1, 0", "movf y + 2, 0, 0",
          "subwfb POSTINC0, 1, 0", "movf y + 3, 0, 0", "subwfb INDF0, 1, 0"}},
        // W still holds a byte equal to the one before.
        {"add 0x00000101", [&] { gen32IndAddAssignLiteral(0x00000101, p); },
         {"movlw 1", "addwf POSTINC0, 1, 0", "addwfc POSTINC0, 1, 0", "movlw 0", "addwfc POSTINC0, 1, 0",
          "addwfc INDF0, 1, 0"}},
        {"subtract 0x01020102", [&] { gen32IndSubAssignLiteral(0x01020102, p); },
         {"movlw 2", "subwf POSTINC0, 1, 0", "movlw 1", "subwfb POSTINC0, 1, 0", "movlw 2", "subwfb POSTINC0, 1, 0",
          "movlw 1", "subwfb INDF0, 1, 0"}},
        {"and, copy to d", [&] { wideIndBitOpAssign(4, ANDWF, ANDWF, d, y, ACCESS_BANK, p); },
         {"movf y, 0, 0", "andwf INDF0, 1, 0", "movff POSTINC0", "word2 d", "movf y + 1, 0, 0", "andwf INDF0, 1, 0",
          "movff POSTINC0", "word2 d + 1", "movf y + 2, 0, 0", "andwf INDF0, 1, 0", "movff POSTINC0", "word2 d + 2",
          "movf y + 3, 0, 0", "andwf INDF0, 1, 0", "movff POSTINC0", "word2 d + 3"}},
        {"xor a banked variable, no copy", [&] { wideIndBitOpAssign(4, XORWF, XORWF, none, f, BANKED, p); },
         {"movlb high( f )", "movf f, 0, 1", "xorwf POSTINC0, 1, 0", "movf f + 1, 0, 1", "xorwf POSTINC0, 1, 0",
          "movf f + 2, 0, 1", "xorwf POSTINC0, 1, 0", "movf f + 3, 0, 1", "xorwf POSTINC0, 1, 0"}},
        {"or 0xFFFF0000, no copy", [&] { gen32IndBitOpAssignLiteral(IORWF, IORWF, none, 0xFFFF0000, p); },
         {"movlw 0", "iorwf POSTINC0, 1, 0", "iorwf POSTINC0, 1, 0", "movlw 255", "iorwf POSTINC0, 1, 0",
          "iorwf POSTINC0, 1, 0"}},
        {"or 0xFFFF0000, copy to d", [&] { gen32IndBitOpAssignLiteral(IORWF, IORWF, d, 0xFFFF0000, p); },
         {"movlw 0", "iorwf INDF0, 1, 0", "movff POSTINC0", "word2 d", "iorwf INDF0, 1, 0", "movff POSTINC0",
          "word2 d + 1", "movlw 255", "iorwf INDF0, 1, 0", "movff POSTINC0", "word2 d + 2", "iorwf INDF0, 1, 0",
          "movff INDF0", "word2 d + 3"}},
        {"shift left by W", [&] { wideIndShlW(4, p); },
         {"xorlw 0", "OC_BZ 10", "bcf STATUS, 0, 0", "rlcf POSTINC0, 1, 0", "rlcf POSTINC0, 1, 0",
          "rlcf POSTINC0, 1, 0", "rlcf POSTDEC0, 1, 0", "movf POSTDEC0, 1, 0", "movf POSTDEC0, 1, 0",
          "decfsz WREG, 1, 0", "OC_BRANCH -8"}},
        {"shift right by W", [&] { wideIndShrW(4, p); },
         {"xorlw 0", "OC_BZ 11", "bcf STATUS, 0, 0", "movf POSTINC0, 1, 0", "movf POSTINC0, 1, 0",
          "rrcf PREINC0, 1, 0", "movf POSTDEC0, 1, 0", "rrcf POSTDEC0, 1, 0", "rrcf POSTDEC0, 1, 0",
          "rrcf INDF0, 1, 0", "decfsz WREG, 1, 0", "OC_BRANCH -9"}},
    });
    // Each pass walks FSR0 up to byte 3 and back: three POSTINC0 rotates, one POSTDEC0 rotate that
    // leaves it on byte 2, then two MOVFs whose purpose is the POSTDEC0 side effect. They write
    // each byte back to itself and keep W, which holds the count.
    EXPECT_EQ(landings([&] { wideIndShlW(4, p); }),
              (Lines{"1 OC_BZ 10 -> #11: end", "10 OC_BRANCH -8 -> #2: bcf STATUS, 0, 0"}));
    // A right shift must begin at byte 3, so two MOVFs step FSR0 to byte 2 and PREINC0 reaches
    // byte 3. The MOVF that steps back down sits between two rotates, which works because MOVF
    // changes Z and N but not carry; the bit leaving byte 3 is still there for byte 2.
    EXPECT_EQ(landings([&] { wideIndShrW(4, p); }),
              (Lines{"1 OC_BZ 11 -> #12: end", "11 OC_BRANCH -9 -> #2: bcf STATUS, 0, 0"}));
}

// The compares answer by skipping: when the relation holds, control passes over the caller's next
// instruction, and otherwise it reaches it. The unsigned forms subtract all four bytes and look at
// the final borrow. The signed and equality forms go from byte 3 down and stop at the first byte
// that differs.
TEST_F(Gen32Test, Compares)
{
    const SourcePos p = pos();
    // For the signed order, bit 7 of both top bytes is flipped, after which an unsigned byte
    // compare gives the right answer: -1 has top byte 0xFF and becomes 0x7F, while 1 has 0x00 and
    // becomes 0x80, so -1 is less. The flipped copy of the first operand goes to INDF1, so FSR1
    // must point at a byte that may be overwritten. The lower three bytes are compared unflipped
    // and in place.
    expectSequences({
        {"x < y", [&] { gen32CmpLtU(x, y, ACCESS_BANK, p); },
         {"movff y", "word2 WREG", "subwf x, 0, 0", "movff y + 1", "word2 WREG", "subwfb x + 1, 0, 0", "movff y + 2",
          "word2 WREG", "subwfb x + 2, 0, 0", "movff y + 3", "word2 WREG", "subwfb x + 3, 0, 0", "OC_BNC 2"}},
        // y - x: the access bit is y's.
        {"x > banked f", [&] { gen32CmpGtU(x, f, BANKED, p); },
         {"movff x", "word2 WREG", "subwf f, 0, 1", "movff x + 1", "word2 WREG", "subwfb f + 1, 0, 1", "movff x + 2",
          "word2 WREG", "subwfb f + 2, 0, 1", "movff x + 3", "word2 WREG", "subwfb f + 3, 0, 1", "OC_BNC 2"}},
        {"x < y signed", [&] { gen32CmpLtS(x, ACCESS_BANK, y, p); },
         {"movff x + 3", "word2 INDF1",     "btg INDF1, 7, 0", "movff y + 3",     "word2 WREG",   "btg WREG, 7, 0",
          "cpfslt INDF1, 0", "OC_BRANCH 2", "OC_BRANCH 21",    "cpfseq INDF1, 0", "OC_BRANCH 18", "movff y + 2",
          "word2 WREG",      "cpfslt x + 2, 0", "OC_BRANCH 2", "OC_BRANCH 14",    "cpfseq x + 2, 0", "OC_BRANCH 11",
          "movff y + 1",     "word2 WREG",   "cpfslt x + 1, 0", "OC_BRANCH 2",    "OC_BRANCH 7",  "cpfseq x + 1, 0",
          "OC_BRANCH 4",     "movff y",      "word2 WREG",      "cpfslt x, 0"}},
        {"banked f > y signed", [&] { gen32CmpGtS(f, BANKED, y, p); },
         {"movff f + 3", "word2 INDF1",     "btg INDF1, 7, 0", "movff y + 3",     "word2 WREG",   "btg WREG, 7, 0",
          "cpfsgt INDF1, 0", "OC_BRANCH 2", "OC_BRANCH 21",    "cpfseq INDF1, 0", "OC_BRANCH 18", "movff y + 2",
          "word2 WREG",      "cpfsgt f + 2, 1", "OC_BRANCH 2", "OC_BRANCH 14",    "cpfseq f + 2, 1", "OC_BRANCH 11",
          "movff y + 1",     "word2 WREG",   "cpfsgt f + 1, 1", "OC_BRANCH 2",    "OC_BRANCH 7",  "cpfseq f + 1, 1",
          "OC_BRANCH 4",     "movff y",      "word2 WREG",      "cpfsgt f, 1"}},
        {"x == y", [&] { wideCmpEq(4, x, y, ACCESS_BANK, p); },
         {"movff y + 3", "word2 WREG", "cpfseq x + 3, 0", "OC_BRANCH 12", "movff y + 2", "word2 WREG",
          "cpfseq x + 2, 0", "OC_BRANCH 8", "movff y + 1", "word2 WREG", "cpfseq x + 1, 0", "OC_BRANCH 4", "movff y",
          "word2 WREG", "cpfseq x, 0"}},
    });
    // A borrow (carry clear) skips the caller's instruction.
    EXPECT_EQ(landings([&] {
                  gen32CmpGtU(x, y, ACCESS_BANK, p);
                  callerNext();
              }),
              (Lines{"12 OC_BNC 2 -> #14: end"}));
    // Each upper byte has three outcomes. Less skips the short branch and takes the one to the
    // end, so the compare is true; equal skips the branch to the caller's notTaken and goes on to
    // the next byte; greater takes that branch. Byte 0 needs a single CPFSLT, since equality there
    // means the whole values are equal and the answer is false.
    EXPECT_EQ(landings([&] {
                  gen32CmpLtS(x, ACCESS_BANK, y, p);
                  callerNext();
              }),
              (Lines{"7 OC_BRANCH 2 -> #9: cpfseq INDF1, 0", "8 OC_BRANCH 21 -> #29: end",
                     "10 OC_BRANCH 18 -> #28: OC_BRANCH notTaken", "14 OC_BRANCH 2 -> #16: cpfseq x + 2, 0",
                     "15 OC_BRANCH 14 -> #29: end", "17 OC_BRANCH 11 -> #28: OC_BRANCH notTaken",
                     "21 OC_BRANCH 2 -> #23: cpfseq x + 1, 0", "22 OC_BRANCH 7 -> #29: end",
                     "24 OC_BRANCH 4 -> #28: OC_BRANCH notTaken"}));
    // A mismatch in byte 3, 2 or 1 branches to the caller's instruction. Byte 0 has no branch of
    // its own: CPFSEQ skips the caller's instruction on a match and falls into it otherwise.
    EXPECT_EQ(landings([&] {
                  wideCmpEq(4, x, y, ACCESS_BANK, p);
                  callerNext();
              }),
              (Lines{"3 OC_BRANCH 12 -> #15: OC_BRANCH notTaken", "7 OC_BRANCH 8 -> #15: OC_BRANCH notTaken",
                     "11 OC_BRANCH 4 -> #15: OC_BRANCH notTaken"}));
}

// Every case is compared from byte 0 up, leaving for the next case at the first byte that differs.
// While the bytes match, W is 0 and carry is set, and the following steps rely on both: a zero
// case byte needs only an IORWF to test the register, and a non-zero one can use SUBWFB with no
// borrow coming in.
TEST_F(Gen32Test, SwitchTestsEachCaseInListOrder)
{
    const SourcePos p = pos();
    // The values place zero bytes differently: below the only non-zero byte, on both sides of it,
    // and nowhere. For 0x00000100 that gives a subtraction for bytes 0 and 1, then IORWF for bytes
    // 2 and 3.
    SwitchRecord *table = switchTable({0x01000000, 0x00000100, 0x04030201}, false);
    expectSequences({
        {"three cases, no default", [&] { wideSwitch(4, x, ACCESS_BANK, table, p); },
         {"movlw 0",          "subwf x, 0, 0",      "OC_BNZ 8",           "iorwf x + 1, 0, 0",
          "OC_BNZ 6",         "iorwf x + 2, 0, 0",  "OC_BNZ 4",           "movlw 1",
          "subwfb x + 3, 0, 0", "OC_BZ case_1000000", "movlw 0",          "subwf x, 0, 0",
          "OC_BNZ 8",         "movlw 1",            "subwfb x + 1, 0, 0", "OC_BNZ 5",
          "iorwf x + 2, 0, 0", "OC_BNZ 3",          "iorwf x + 3, 0, 0",  "OC_BZ case_100",
          "movlw 1",          "subwf x, 0, 0",      "OC_BNZ 10",          "movlw 2",
          "subwfb x + 1, 0, 0", "OC_BNZ 7",         "movlw 3",            "subwfb x + 2, 0, 0",
          "OC_BNZ 4",         "movlw 4",            "subwfb x + 3, 0, 0", "OC_BZ case_4030201",
          "OC_BRANCH exit"}},
    });
    // A failed case lands on the first line of the next one, which reloads W, so nothing left over
    // from the partial comparison matters there. The last case fails onto the branch to exit
    // because the table has no default. The BZ lines go to case labels and do not appear in this
    // list.
    EXPECT_EQ(landings([&] { wideSwitch(4, x, ACCESS_BANK, table, p); }),
              (Lines{"2 OC_BNZ 8 -> #10: movlw 0", "4 OC_BNZ 6 -> #10: movlw 0", "6 OC_BNZ 4 -> #10: movlw 0",
                     "12 OC_BNZ 8 -> #20: movlw 1", "15 OC_BNZ 5 -> #20: movlw 1", "17 OC_BNZ 3 -> #20: movlw 1",
                     "22 OC_BNZ 10 -> #32: OC_BRANCH exit", "25 OC_BNZ 7 -> #32: OC_BRANCH exit",
                     "28 OC_BNZ 4 -> #32: OC_BRANCH exit"}));
}

// FSR2 is the frame base and has to be back where it started after each of these sequences. PLUSW2
// takes W as a signed offset without moving FSR2, so parameter -4 is reached with 252 to 255.
TEST_F(Gen32Test, FrameStoresLoadsAndCopies)
{
    const SourcePos p = pos();
    // At offset 0 the first two bytes use POSTINC2 and then POSTDEC2, which cancel out, so bytes 2
    // and 3 can be addressed from the base with W at 2 and 3. Constant stores walk the pointer
    // instead: after POSTDEC2 on byte 3 it stands on byte 2, and two MOVFs bring it to byte 0. At
    // offset 1 an extra MOVF leads in and a third one leads out.
    expectSequences({
        {"store at 0", [&] { gen32StoreFrame(0, y, p); },
         {"movff y", "word2 POSTINC2", "movff y + 1", "word2 POSTDEC2", "movlw 2", "movff y + 2", "word2 PLUSW2",
          "movlw 3", "movff y + 3", "word2 PLUSW2"}},
        {"store at parameter -4", [&] { gen32StoreFrame(-4, y, p); },
         {"movlw 252", "movff y", "word2 PLUSW2", "movlw 253", "movff y + 1", "word2 PLUSW2", "movlw 254",
          "movff y + 2", "word2 PLUSW2", "movlw 255", "movff y + 3", "word2 PLUSW2"}},
        {"load at 0", [&] { gen32LoadFrame(0, d, p); },
         {"movff POSTINC2", "word2 d", "movff POSTDEC2", "word2 d + 1", "movlw 2", "movff PLUSW2", "word2 d + 2",
          "movlw 3", "movff PLUSW2", "word2 d + 3"}},
        {"load at 6", [&] { gen32LoadFrame(6, d, p); },
         {"movlw 6", "movff PLUSW2", "word2 d", "movlw 7", "movff PLUSW2", "word2 d + 1", "movlw 8", "movff PLUSW2",
          "word2 d + 2", "movlw 9", "movff PLUSW2", "word2 d + 3"}},
        {"constant 0x00FF0102 at 0", [&] { wideFrameStoreLiteral(4, 0, 0x00FF0102, p); },
         {"movlw 2", "movwf POSTINC2, 0", "movlw 1", "movwf POSTINC2, 0", "setf POSTINC2, 0", "clrf POSTDEC2, 0",
          "movf POSTDEC2, 1, 0", "movf POSTDEC2, 1, 0"}},
        {"constant 0 at 1", [&] { wideFrameStoreLiteral(4, 1, 0, p); },
         {"movf POSTINC2, 1, 0", "clrf POSTINC2, 0", "clrf POSTINC2, 0", "clrf POSTINC2, 0", "clrf POSTDEC2, 0",
          "movf POSTDEC2, 1, 0", "movf POSTDEC2, 1, 0", "movf POSTDEC2, 1, 0"}},
    });
}

// At offset 0 FSR2 already points at the value, so there is no offset to add and the stack size
// has no influence. The pre-decrement copies its result from byte 3 down to byte 0, which also
// walks FSR2 home; the post-increment copies each byte before changing it, and MOVFF keeps the
// carry for the next one.
TEST_F(Gen32Test, FrameIncrementsAtOffsetZeroIgnoreTheStackSize)
{
    const SourcePos p = pos();
    const std::vector<SequenceCase> rows = {
        {"inc", [&] { gen32FrameIncBy(0, p); },
         {"movlw 0", "incf POSTINC2, 1, 0", "addwfc POSTINC2, 1, 0", "addwfc POSTINC2, 1, 0", "addwfc POSTDEC2, 1, 0",
          "movf POSTDEC2, 1, 0", "movf POSTDEC2, 1, 0"}},
        {"dec", [&] { gen32FrameDecBy(0, p); },
         {"movlw 0", "decf POSTINC2, 1, 0", "subwfb POSTINC2, 1, 0", "subwfb POSTINC2, 1, 0", "subwfb POSTDEC2, 1, 0",
          "movf POSTDEC2, 1, 0", "movf POSTDEC2, 1, 0"}},
        {"post-inc", [&] { gen32FramePostInc(0, d, p); },
         {"movlw 0", "movff INDF2", "word2 d", "incf POSTINC2, 1, 0", "movff INDF2", "word2 d + 1",
          "addwfc POSTINC2, 1, 0", "movff INDF2", "word2 d + 2", "addwfc POSTINC2, 1, 0", "movff INDF2",
          "word2 d + 3", "addwfc POSTDEC2, 1, 0", "movf POSTDEC2, 1, 0", "movf POSTDEC2, 1, 0"}},
        {"pre-dec", [&] { gen32FramePreDec(0, d, p); },
         {"movlw 0", "decf POSTINC2, 1, 0", "subwfb POSTINC2, 1, 0", "subwfb POSTINC2, 1, 0", "subwfb INDF2, 1, 0",
          "movff POSTDEC2", "word2 d + 3", "movff POSTDEC2", "word2 d + 2", "movff POSTDEC2", "word2 d + 1",
          "movff INDF2", "word2 d"}},
    };
    // The same rows run under both settings, so a difference between the two at offset 0 fails the
    // second pass.
    expectSequences(rows);
    setLargeStack(1);
    expectSequences(rows);
}

// The small stack adjusts FSR2L alone and leaves FSR2H untouched. The plain and post forms end on
// byte 2 of the value, so the retreat subtracts the offset plus 2: offset 3 subtracts 5, and -3
// subtracts -1, written as 255. The pre forms walk back to byte 0 while copying, so they subtract
// the offset itself, 3 or 250.
TEST_F(Gen32Test, FrameIncrementsWithTheSmallStackMoveFsr2)
{
    const SourcePos p = pos();
    expectSequences({
        {"inc at 3", [&] { gen32FrameIncBy(3, p); },
         {"movlw 3", "addwf FSR2L, 1, 0", "movlw 0", "incf POSTINC2, 1, 0", "addwfc POSTINC2, 1, 0",
          "addwfc POSTINC2, 1, 0", "addwfc POSTDEC2, 1, 0", "movlw 5", "subwf FSR2L, 1, 0"}},
        // FSR2 ends on byte 2, where a parameter at -2 began.
        {"inc at parameter -2", [&] { gen32FrameIncBy(-2, p); },
         {"movlw 254", "addwf FSR2L, 1, 0", "movlw 0", "incf POSTINC2, 1, 0", "addwfc POSTINC2, 1, 0",
          "addwfc POSTINC2, 1, 0", "addwfc POSTDEC2, 1, 0"}},
        {"dec at parameter -3", [&] { gen32FrameDecBy(-3, p); },
         {"movlw 253", "addwf FSR2L, 1, 0", "movlw 0", "decf POSTINC2, 1, 0", "subwfb POSTINC2, 1, 0",
          "subwfb POSTINC2, 1, 0", "subwfb POSTDEC2, 1, 0", "movlw 255", "subwf FSR2L, 1, 0"}},
        {"post-inc at 3", [&] { gen32FramePostInc(3, d, p); },
         {"movlw 3", "addwf FSR2L, 1, 0", "movlw 0", "movff INDF2", "word2 d", "incf POSTINC2, 1, 0", "movff INDF2",
          "word2 d + 1", "addwfc POSTINC2, 1, 0", "movff INDF2", "word2 d + 2", "addwfc POSTINC2, 1, 0",
          "movff INDF2", "word2 d + 3", "addwfc POSTDEC2, 1, 0", "movlw 5", "subwf FSR2L, 1, 0"}},
        {"post-dec at 1", [&] { gen32FramePostDec(1, d, p); },
         {"movf POSTINC2, 1, 0", "movlw 0", "movff INDF2", "word2 d", "decf POSTINC2, 1, 0", "movff INDF2",
          "word2 d + 1", "subwfb POSTINC2, 1, 0", "movff INDF2", "word2 d + 2", "subwfb POSTINC2, 1, 0",
          "movff INDF2", "word2 d + 3", "subwfb POSTDEC2, 1, 0", "movlw 3", "subwf FSR2L, 1, 0"}},
        {"pre-inc at 3", [&] { gen32FramePreInc(3, d, p); },
         {"movlw 3", "addwf FSR2L, 1, 0", "movlw 0", "incf POSTINC2, 1, 0", "addwfc POSTINC2, 1, 0",
          "addwfc POSTINC2, 1, 0", "addwfc INDF2, 1, 0", "movff POSTDEC2", "word2 d + 3", "movff POSTDEC2",
          "word2 d + 2", "movff POSTDEC2", "word2 d + 1", "movff INDF2", "word2 d", "movlw 3", "subwf FSR2L, 1, 0"}},
        {"pre-dec at parameter -6", [&] { gen32FramePreDec(-6, d, p); },
         {"movlw 250", "addwf FSR2L, 1, 0", "movlw 0", "decf POSTINC2, 1, 0", "subwfb POSTINC2, 1, 0",
          "subwfb POSTINC2, 1, 0", "subwfb INDF2, 1, 0", "movff POSTDEC2", "word2 d + 3", "movff POSTDEC2",
          "word2 d + 2", "movff POSTDEC2", "word2 d + 1", "movff INDF2", "word2 d", "movlw 250",
          "subwf FSR2L, 1, 0"}},
    });
}

// FSR2 stays still and each byte is addressed through PLUSW2. An increment carries on only if the
// byte wrapped to zero, hence BNZ; a decrement carries on only after a borrow, hence BC, since a
// byte going from 1 to 0 sets Z without borrowing. In the forms that deliver a value, the copies
// must still run, so each branch steps over one INCF or DECF. Once one is skipped the flag stays
// as it was, because MOVLW and MOVFF do not touch it, and the later ones are skipped too.
TEST_F(Gen32Test, FrameIncrementsWithTheLargeStackSkipByFlags)
{
    const SourcePos p = pos();
    setLargeStack(1);
    expectSequences({
        {"inc at 3", [&] { gen32FrameIncBy(3, p); },
         {"movlw 3", "incf PLUSW2, 1, 0", "OC_BNZ 9", "movlw 4", "incf PLUSW2, 1, 0", "OC_BNZ 6", "movlw 5",
          "incf PLUSW2, 1, 0", "OC_BNZ 3", "movlw 6", "incf PLUSW2, 1, 0"}},
        {"dec at parameter -4", [&] { gen32FrameDecBy(-4, p); },
         {"movlw 252", "decf PLUSW2, 1, 0", "OC_BC 9", "movlw 253", "decf PLUSW2, 1, 0", "OC_BC 6", "movlw 254",
          "decf PLUSW2, 1, 0", "OC_BC 3", "movlw 255", "decf PLUSW2, 1, 0"}},
        {"post-inc at 3", [&] { gen32FramePostInc(3, d, p); },
         {"movlw 3", "movff PLUSW2", "word2 d", "incf PLUSW2, 1, 0", "movlw 4", "movff PLUSW2", "word2 d + 1",
          "OC_BNZ 2", "incf PLUSW2, 1, 0", "movlw 5", "movff PLUSW2", "word2 d + 2", "OC_BNZ 2", "incf PLUSW2, 1, 0",
          "movlw 6", "movff PLUSW2", "word2 d + 3", "OC_BNZ 2", "incf PLUSW2, 1, 0"}},
        {"post-dec at 3", [&] { gen32FramePostDec(3, d, p); },
         {"movlw 3", "movff PLUSW2", "word2 d", "decf PLUSW2, 1, 0", "movlw 4", "movff PLUSW2", "word2 d + 1",
          "OC_BC 2", "decf PLUSW2, 1, 0", "movlw 5", "movff PLUSW2", "word2 d + 2", "OC_BC 2", "decf PLUSW2, 1, 0",
          "movlw 6", "movff PLUSW2", "word2 d + 3", "OC_BC 2", "decf PLUSW2, 1, 0"}},
        {"pre-inc at 3", [&] { gen32FramePreInc(3, d, p); },
         {"movlw 3", "incf PLUSW2, 1, 0", "movff PLUSW2", "word2 d", "movlw 4", "OC_BNZ 2", "incf PLUSW2, 1, 0",
          "movff PLUSW2", "word2 d + 1", "movlw 5", "OC_BNZ 2", "incf PLUSW2, 1, 0", "movff PLUSW2", "word2 d + 2",
          "movlw 6", "OC_BNZ 2", "incf PLUSW2, 1, 0", "movff PLUSW2", "word2 d + 3"}},
        {"pre-dec at 3", [&] { gen32FramePreDec(3, d, p); },
         {"movlw 3", "decf PLUSW2, 1, 0", "movff PLUSW2", "word2 d", "movlw 4", "OC_BC 2", "decf PLUSW2, 1, 0",
          "movff PLUSW2", "word2 d + 1", "movlw 5", "OC_BC 2", "decf PLUSW2, 1, 0", "movff PLUSW2", "word2 d + 2",
          "movlw 6", "OC_BC 2", "decf PLUSW2, 1, 0", "movff PLUSW2", "word2 d + 3"}},
    });
    // For 0x000000FF the first INCF gives zero and falls through, the second gives 1 and leaves by
    // BNZ 6. The three branches share one target, just past the last INCF.
    EXPECT_EQ(landings([&] { gen32FrameIncBy(3, p); }),
              (Lines{"2 OC_BNZ 9 -> #11: end", "5 OC_BNZ 6 -> #11: end", "8 OC_BNZ 3 -> #11: end"}));
}

// Constants 0 and 1 have short forms: adding 0 emits nothing, or just a load when the value is
// wanted, and 1 uses the increment or decrement sequence. Other constants take the general
// four-byte path, including 0xFFFFFFFF, although subtracting it changes the value just as adding 1
// would. That path loads W for each byte even when two neighbours are equal.
TEST_F(Gen32Test, FrameCompoundAssignmentsOfAConstant)
{
    const SourcePos p = pos();
    // The expected lines are captured from the increment itself, so the row for adding 1 checks
    // that the two agree. The capture has to happen before setLargeStack(1) below, since the
    // increment at offset 3 differs between the stack settings.
    const Lines incAt3 = capture([&] { gen32FrameIncBy(3, p); });
    const Lines preDecAt2 = capture([&] { gen32FramePreDec(2, d, p); });
    expectSequences({
        {"add 0", [&] { gen32FrameAddAssignLiteral(3, 0, p); }, {}},
        {"add 1", [&] { gen32FrameAddAssignLiteral(3, 1, p); }, incAt3},
        {"add 0x01020304 at 0", [&] { gen32FrameAddAssignLiteral(0, 0x01020304, p); },
         {"movlw 4", "addwf POSTINC2, 1, 0", "movlw 3", "addwfc POSTINC2, 1, 0", "movlw 2", "addwfc POSTINC2, 1, 0",
          "movlw 1", "addwfc POSTDEC2, 1, 0", "movf POSTDEC2, 1, 0", "movf POSTDEC2, 1, 0"}},
        {"subtract 0xFFFFFFFF at 2", [&] { gen32FrameSubAssignLiteral(2, 0xFFFFFFFF, p); },
         {"movlw 2", "addwf FSR2L, 1, 0", "movlw 255", "subwf POSTINC2, 1, 0", "movlw 255", "subwfb POSTINC2, 1, 0",
          "movlw 255", "subwfb POSTINC2, 1, 0", "movlw 255", "subwfb POSTDEC2, 1, 0", "movf POSTDEC2, 1, 0",
          "movf POSTDEC2, 1, 0", "movlw 2", "subwf FSR2L, 1, 0"}},
        {"add 0 at 0, value", [&] { gen32FrameAddAssignLiteralValue(0, 0, d, p); },
         {"movff POSTINC2", "word2 d", "movff POSTINC2", "word2 d + 1", "movff POSTINC2", "word2 d + 2",
          "movff POSTDEC2", "word2 d + 3", "movf POSTDEC2, 1, 0", "movf POSTDEC2, 1, 0"}},
        {"subtract 0 at 2, value", [&] { gen32FrameSubAssignLiteralValue(2, 0, d, p); },
         {"movlw 2", "movff PLUSW2", "word2 d", "movlw 3", "movff PLUSW2", "word2 d + 1", "movlw 4", "movff PLUSW2",
          "word2 d + 2", "movlw 5", "movff PLUSW2", "word2 d + 3"}},
        {"subtract 1 at 2, value", [&] { gen32FrameSubAssignLiteralValue(2, 1, d, p); }, preDecAt2},
        {"add 0x00010000 at 0, value", [&] { gen32FrameAddAssignLiteralValue(0, 0x00010000, d, p); },
         {"movlw 0", "addwf POSTINC2, 1, 0", "movlw 0", "addwfc POSTINC2, 1, 0", "movlw 1", "addwfc POSTINC2, 1, 0",
          "movlw 0", "addwfc INDF2, 1, 0", "movff POSTDEC2", "word2 d + 3", "movff POSTDEC2", "word2 d + 2",
          "movff POSTDEC2", "word2 d + 1", "movff INDF2", "word2 d"}},
    });
    // With the large stack the offset is added to the whole of FSR2 as a sign-extended 16-bit
    // number: -5 is 0xFFFB, so 251 goes to FSR2L and 255 with carry to FSR2H. The retreat
    // subtracts the same pair, with the borrow passing to FSR2H. Unlike the increments, this
    // constant path moves FSR2 under either setting.
    setLargeStack(1);
    expectSequences({
        {"add 0x100 at parameter -5, large stack", [&] { gen32FrameAddAssignLiteral(-5, 0x100, p); },
         {"movlw 251", "addwf FSR2L, 1, 0", "movlw 255", "addwfc FSR2H, 1, 0", "movlw 0", "addwf POSTINC2, 1, 0",
          "movlw 1", "addwfc POSTINC2, 1, 0", "movlw 0", "addwfc POSTINC2, 1, 0", "movlw 0", "addwfc POSTDEC2, 1, 0",
          "movf POSTDEC2, 1, 0", "movf POSTDEC2, 1, 0", "movlw 251", "subwf FSR2L, 1, 0", "movlw 255",
          "subwfb FSR2H, 1, 0"}},
    });
}

// The zero test comes before FSR2 is moved, so its branch must also jump over the retreat. Without
// that, a zero count would subtract an offset never added. At offset 1 a MOVF does the move and
// leaves W alone, so the count stays there; at 4 or -6 the move needs MOVLW, so the count is saved
// in PRODL and reloaded before the loop.
TEST_F(Gen32Test, FrameShiftLeftByWSkipsTheFrameMovesForACountOfZero)
{
    const SourcePos p = pos();
    const Lines saveCount = {"movwf PRODL, 0"};
    const Lines guard = {"xorlw 0"};
    const Lines reload = {"movf PRODL, 0, 0"};
    expectSequences({
        {"at 0", [&] { gen32FrameShlW(0, p); }, cat({guard, {"OC_BZ 10"}, kFrameShlLoop})},
        {"at 1", [&] { gen32FrameShlW(1, p); },
         cat({guard, {"OC_BZ 12", "movf POSTINC2, 1, 0"}, kFrameShlLoop, {"movf POSTDEC2, 1, 0"}})},
        {"at 4", [&] { gen32FrameShlW(4, p); },
         cat({saveCount, guard, {"OC_BZ 15", "movlw 4", "addwf FSR2L, 1, 0"}, reload, kFrameShlLoop,
               {"movlw 4", "subwf FSR2L, 1, 0"}})},
        // A parameter: the advance loads W, so the count waits in PRODL.
        {"at parameter -6", [&] { gen32FrameShlW(-6, p); },
         cat({saveCount, guard, {"OC_BZ 15", "movlw 250", "addwf FSR2L, 1, 0"}, reload, kFrameShlLoop,
               {"movlw 250", "subwf FSR2L, 1, 0"}})},
    });
    setLargeStack(1);
    // The advance and the retreat each grow by two lines for FSR2H, which is why the skip goes
    // from 15 to 19 at offsets 4 and -6. Offset 1 keeps its 12, because stepping with POSTINC2 and
    // POSTDEC2 moves the full pointer.
    expectSequences({
        {"at 1, large stack", [&] { gen32FrameShlW(1, p); },
         cat({guard, {"OC_BZ 12", "movf POSTINC2, 1, 0"}, kFrameShlLoop, {"movf POSTDEC2, 1, 0"}})},
        {"at 4, large stack", [&] { gen32FrameShlW(4, p); },
         cat({saveCount, guard, {"OC_BZ 19", "movlw 4", "addwf FSR2L, 1, 0", "movlw 0", "addwfc FSR2H, 1, 0"},
               reload, kFrameShlLoop, {"movlw 4", "subwf FSR2L, 1, 0", "movlw 0", "subwfb FSR2H, 1, 0"}})},
        {"at parameter -6, large stack", [&] { gen32FrameShlW(-6, p); },
         cat({saveCount, guard,
               {"OC_BZ 19", "movlw 250", "addwf FSR2L, 1, 0", "movlw 255", "addwfc FSR2H, 1, 0"}, reload,
               kFrameShlLoop, {"movlw 250", "subwf FSR2L, 1, 0", "movlw 255", "subwfb FSR2H, 1, 0"}})},
    });
    // The skip lands after the retreat, the loop on its BCF.
    EXPECT_EQ(landings([&] { gen32FrameShlW(-6, p); }),
              (Lines{"2 OC_BZ 19 -> #21: end", "16 OC_BRANCH -8 -> #8: bcf STATUS, 0, 0"}));
}

// The count is known when the sequence is generated, so zero emits nothing and the other counts
// need no run-time test. Keeping the count in PRODL leaves W free for the advance, with no reload
// before the loop.
TEST_F(Gen32Test, FrameShiftLeftByAConstantCountsDownProdl)
{
    const SourcePos p = pos();
    Lines prodlLoop = kFrameShlLoop;
    // Index 7 is the DECFSZ line of the shared loop. Replacing it keeps the loop at nine lines, so
    // the final branch of -8 still reaches the BCF; if kFrameShlLoop changes, this index has to
    // follow.
    prodlLoop[7] = "decfsz PRODL, 1, 0";
    expectSequences({
        {"count 0", [&] { gen32FrameShlLiteral(3, 0, p); }, {}},
        {"count 5 at 3", [&] { gen32FrameShlLiteral(3, 5, p); },
         cat({{"movlw 5", "movwf PRODL, 0", "movlw 3", "addwf FSR2L, 1, 0"}, prodlLoop,
               {"movlw 3", "subwf FSR2L, 1, 0"}})},
        {"count 1 at 0", [&] { gen32FrameShlLiteral(0, 1, p); }, cat({{"movlw 1", "movwf PRODL, 0"}, prodlLoop})},
    });
}

// The rotation starts at byte 3, so FSR2 is advanced by the offset plus 3: three for offset 0, one
// for parameter -2. Each pass rotates bytes 3, 2, 1 and 0, then steps back up to byte 3, so the
// retreat subtracts the amount that was added. The count moves to PRODL after the zero test, ahead
// of the MOVLW that may overwrite W.
TEST_F(Gen32Test, FrameShiftRightByWSkipsTheFrameMovesForACountOfZero)
{
    const SourcePos p = pos();
    const Lines loop = {"movf PRODL, 0, 0",    "bcf STATUS, 0, 0",    "rrcf POSTDEC2, 1, 0", "rrcf POSTDEC2, 1, 0",
                        "rrcf POSTDEC2, 1, 0", "rrcf POSTINC2, 1, 0", "movf POSTINC2, 1, 0", "movf POSTINC2, 1, 0",
                        "decfsz PRODL, 1, 0",  "OC_BRANCH -9"};
    expectSequences({
        {"at 0", [&] { gen32FrameShrW(0, p); },
         cat({{"xorlw 0", "OC_BZ 16", "movwf PRODL, 0", "movlw 3", "addwf FSR2L, 1, 0"}, loop,
               {"movlw 3", "subwf FSR2L, 1, 0"}})},
        // Byte 3 of a parameter at -2 is at FSR2 + 1.
        {"at parameter -2", [&] { gen32FrameShrW(-2, p); },
         cat({{"xorlw 0", "OC_BZ 14", "movwf PRODL, 0", "movf POSTINC2, 1, 0"}, loop, {"movf POSTDEC2, 1, 0"}})},
    });
    setLargeStack(1);
    expectSequences({
        {"at 0, large stack", [&] { gen32FrameShrW(0, p); },
         cat({{"xorlw 0", "OC_BZ 20", "movwf PRODL, 0", "movlw 3", "addwf FSR2L, 1, 0", "movlw 0",
                "addwfc FSR2H, 1, 0"},
               loop, {"movlw 3", "subwf FSR2L, 1, 0", "movlw 0", "subwfb FSR2H, 1, 0"}})},
    });
    // The forward skip clears the four-line retreat as well as the loop, so a zero count leaves
    // FSR2 untouched. The loop returns to its MOVF of PRODL, one line above the BCF, which makes
    // the distance -9 instead of -8.
    EXPECT_EQ(landings([&] { gen32FrameShrW(0, p); }),
              (Lines{"1 OC_BZ 20 -> #21: end", "16 OC_BRANCH -9 -> #7: movf PRODL, 0, 0"}));
}

} // namespace
