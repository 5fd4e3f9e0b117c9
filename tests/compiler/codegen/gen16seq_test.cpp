// 16-bit arithmetic and logic sequences, as golden tables: operations through
// W and with constants, the value at FSR0, frame variables and program memory.
#include "sequence_fixture.h"

#include "gen16seq.h"
#include "gensettings.h"
#include "ltinstop.h"

namespace {

// Golden tables for the 16-bit PIC18 generators: a row holds a name, a lambda that emits one
// sequence and the lines expected from it. Operands are symbol and offset pairs made in SetUp and
// shared by the tests, with the low byte at the offset and the high byte at offset + 1. In the
// expected lines a destination of 1 writes the register back and 0 writes W, and a final 1 means
// banked. A MOVFF takes two entries, the second one naming its target. Order matters as much as
// content, because the carry left by the low byte feeds the high byte.
class Gen16SeqTest : public SequenceTest {
protected:
    void SetUp() override
    {
        SequenceTest::SetUp();
        x = var("x", 2);
        y = var("y", 2);
        z = var("z", 2);
        t = var("t", 2);
        // The far operand. The bank flag is a separate argument of the generators, so rows on fx
        // pass BANKED while rows on the other variables pass ACCESS_BANK; changing a row's operand
        // means changing its flag too.
        fx = var("fx", 2, V_FAR);
    }
    // Lets a register symbol such as tsFSR0L stand where a variable's operand is expected, so the
    // FSR0 rows call the generators in the same way as the others.
    static SymOffset r(SymtblEntry *reg) { return symAt(reg); }

    SymOffset x{}, y{}, z{}, t{}, fx{};
};

// The operands come as destination, left, right. SUBWF computes the register minus W, so the right
// operand is loaded into W and the left one is named by the instruction. The result goes straight
// back when destination and left are the same symbol at the same offset; otherwise it lands in W
// and a MOVFF stores it, leaving the left operand unchanged.
TEST_F(Gen16SeqTest, BinaryOpWorksInPlaceOrThroughW)
{
    const SourcePos p = pos();
    // The MOVFFs between the two halves matter because they leave the flags alone, so the borrow
    // survives. With y = 0x0100 and z = 0x0001 the low byte gives 0x00 - 0x01 = 0xFF and a borrow,
    // and SUBWFB then gives 0x01 - 0x00 - 1 = 0x00, together 0x00FF.
    expectSequences({
        {"y = y - z in place: no WREG copies", [&] { gen16BinaryOp(SUBWF, SUBWFB, y, y, z, ACCESS_BANK, p); },
         {"movff z", "word2 WREG", "subwf y, 1, 0", "movff z + 1", "word2 WREG", "subwfb y + 1, 1, 0"}},
        {"x = y - z", [&] { gen16BinaryOp(SUBWF, SUBWFB, x, y, z, ACCESS_BANK, p); },
         {"movff z", "word2 WREG", "subwf y, 0, 0", "movff WREG", "word2 x", "movff z + 1", "word2 WREG",
          "subwfb y + 1, 0, 0", "movff WREG", "word2 x + 1"}},
        {"fx += z, banked", [&] { gen16BinaryOp(ADDWF, ADDWFC, fx, fx, z, BANKED, p); },
         {"movff z", "word2 WREG", "addwf fx, 1, 1", "movff z + 1", "word2 WREG", "addwfc fx + 1, 1, 1"}},
        // The same symbol at another offset is another location.
        {"x+2 = x | z", [&] { gen16BinaryOp(IORWF, IORWF, symPlus(x, 2), x, z, ACCESS_BANK, p); },
         {"movff z", "word2 WREG", "iorwf x, 0, 0", "movff WREG", "word2 x + 2", "movff z + 1", "word2 WREG",
          "iorwf x + 1, 0, 0", "movff WREG", "word2 x + 3"}},
    });
}

// The short forms apply when the result goes back to its own operand: adding zero emits nothing,
// an AND with a zero byte becomes CLRF, and a small step of FSR0 becomes accesses through POSTINC0
// or POSTDEC0. Other cases take the general pair of MOVLW and operation per byte. The constant is
// cut to 16 bits first, so 0x10000 counts as 0.
TEST_F(Gen16SeqTest, BinaryOpLiteralInItsOrderOfTests)
{
    const SourcePos p = pos();
    // FSR0 steps by touching the byte it points at: MOVF with destination 1 reads the byte and
    // writes the same value back, so the pointer moves and W is kept. The rows place the limit
    // between 3 steps, which are unrolled, and 4, which is added as a constant.
    const SymOffset fsr0 = r(tsFSR0L);
    // The flag passed with this case belongs to the source fx. The temporary t is written by
    // MOVFF, which carries a full address and ignores the selected bank; a CLRF with fx's flag
    // would clear a byte in fx's bank instead. The constant 0xFF00 splits into 0 for the low byte
    // and 255 for the high byte.
    const std::vector<std::string> clearT = {"movlw 0", "andwf fx, 0, 1", "movff WREG", "word2 t",
                                             "movlw 255", "andwf fx + 1, 0, 1", "movff WREG", "word2 t + 1"};
    // A constant is split into bytes, so 0x1234 loads 0x34 = 52 and then 0x12 = 18. For 0x1200 the
    // low addition of 0 has to stay: it changes no bits of the byte but leaves the carry clear,
    // and without it ADDWFC would add whatever carry the preceding code left behind.
    expectSequences({
        {"x = y + 0x1234", [&] { gen16BinaryOpLiteral(ADDWF, ADDWFC, x, y, 0x1234, ACCESS_BANK, p); },
         {"movlw 52", "addwf y, 0, 0", "movff WREG", "word2 x", "movlw 18", "addwfc y + 1, 0, 0", "movff WREG",
          "word2 x + 1"}},
        {"x = y + 0x1200 keeps the zero low byte",
         [&] { gen16BinaryOpLiteral(ADDWF, ADDWFC, x, y, 0x1200, ACCESS_BANK, p); },
         {"movlw 0", "addwf y, 0, 0", "movff WREG", "word2 x", "movlw 18", "addwfc y + 1, 0, 0", "movff WREG",
          "word2 x + 1"}},
        {"x += 0 in place", [&] { gen16BinaryOpLiteral(ADDWF, ADDWFC, x, x, 0, ACCESS_BANK, p); }, {}},
        {"x += 0x10000 in place (16 bits count)",
         [&] { gen16BinaryOpLiteral(ADDWF, ADDWFC, x, x, 0x10000, ACCESS_BANK, p); }, {}},
        // Out of place the destination is still written.
        {"x = y + 0", [&] { gen16BinaryOpLiteral(ADDWF, ADDWFC, x, y, 0, ACCESS_BANK, p); },
         {"movlw 0", "addwf y, 0, 0", "movff WREG", "word2 x", "movlw 0", "addwfc y + 1, 0, 0", "movff WREG",
          "word2 x + 1"}},
        {"x -= 0x0102 in place", [&] { gen16BinaryOpLiteral(SUBWF, SUBWFB, x, x, 0x0102, ACCESS_BANK, p); },
         {"movlw 2", "subwf x, 1, 0", "movlw 1", "subwfb x + 1, 1, 0"}},
        {"FSR0 += 2", [&] { gen16BinaryOpLiteral(ADDWF, ADDWFC, fsr0, fsr0, 2, ACCESS_BANK, p); },
         {"movf POSTINC0, 1, 0", "movf POSTINC0, 1, 0"}},
        {"FSR0 -= 3", [&] { gen16BinaryOpLiteral(SUBWF, SUBWFB, fsr0, fsr0, 3, ACCESS_BANK, p); },
         {"movf POSTDEC0, 1, 0", "movf POSTDEC0, 1, 0", "movf POSTDEC0, 1, 0"}},
        {"FSR0 -= 0", [&] { gen16BinaryOpLiteral(SUBWF, SUBWFB, fsr0, fsr0, 0, ACCESS_BANK, p); }, {}},
        {"FSR0 += 4", [&] { gen16BinaryOpLiteral(ADDWF, ADDWFC, fsr0, fsr0, 4, ACCESS_BANK, p); },
         {"movlw 4", "addwf FSR0L, 1, 0", "movlw 0", "addwfc FSR0L + 1, 1, 0"}},
        {"FSR0 += -1 is not a small step", [&] { gen16BinaryOpLiteral(ADDWF, ADDWFC, fsr0, fsr0, -1, 0, p); },
         {"movlw 255", "addwf FSR0L, 1, 0", "movlw 255", "addwfc FSR0L + 1, 1, 0"}},
        // Only additions and subtractions step the pointer: FSR0 & 2 keeps bit 1.
        {"FSR0 &= 2", [&] { gen16BinaryOpLiteral(ANDWF, ANDWF, fsr0, fsr0, 2, ACCESS_BANK, p); },
         {"movlw 2", "andwf FSR0L, 1, 0", "clrf FSR0L + 1, 0"}},
        {"FSR0 ^= 1", [&] { gen16BinaryOpLiteral(XORWF, XORWF, fsr0, fsr0, 1, ACCESS_BANK, p); },
         {"movlw 1", "xorwf FSR0L, 1, 0", "movlw 0", "xorwf FSR0L + 1, 1, 0"}},
        {"FSR0 = x + 2 out of place", [&] { gen16BinaryOpLiteral(ADDWF, ADDWFC, fsr0, x, 2, ACCESS_BANK, p); },
         {"movlw 2", "addwf x, 0, 0", "movff WREG", "word2 FSR0L", "movlw 0", "addwfc x + 1, 0, 0", "movff WREG",
          "word2 FSR0L + 1"}},
        {"x &= 0x00FF", [&] { gen16BinaryOpLiteral(ANDWF, ANDWF, x, x, 0x00FF, ACCESS_BANK, p); },
         {"movlw 255", "andwf x, 1, 0", "clrf x + 1, 0"}},
        {"x &= 0xFF00", [&] { gen16BinaryOpLiteral(ANDWF, ANDWF, x, x, 0xFF00, ACCESS_BANK, p); },
         {"clrf x, 0", "movlw 255", "andwf x + 1, 1, 0"}},
        {"fx &= 0 banked", [&] { gen16BinaryOpLiteral(ANDWF, ANDWF, fx, fx, 0, BANKED, p); },
         {"clrf fx, 1", "clrf fx + 1, 1"}},
        // x banked, the result in an access-bank temporary: no CLRF with x's flag.
        {"t = fx & 0xFF00", [&] { gen16BinaryOpLiteral(ANDWF, ANDWF, t, fx, 0xFF00, BANKED, p); }, clearT},
        {"x |= 0x00FF keeps the zero high byte",
         [&] { gen16BinaryOpLiteral(IORWF, IORWF, x, x, 0x00FF, ACCESS_BANK, p); },
         {"movlw 255", "iorwf x, 1, 0", "movlw 0", "iorwf x + 1, 1, 0"}},
    });
}

// Adding an offset of 0 vanishes in place, yet into another operand it still emits the whole
// addition, because that is also what copies the value. FSR0 gets the same unrolled steps here as
// through gen16BinaryOpLiteral.
TEST_F(Gen16SeqTest, AddressAndConstantAssignments)
{
    const SourcePos p = pos();
    // An address is not known as a number here, so its halves stay expressions. The high half is
    // taken of the whole sum: if t were at 0x01FE, t + 3 would be 0x0201 and its high byte 2,
    // while the high byte of t alone is 1.
    expectSequences({
        {"member offset 0 in place", [&] { gen16AddMemberOffset(x, x, 0, ACCESS_BANK, p); }, {}},
        {"member offset 0 into another operand", [&] { gen16AddMemberOffset(t, x, 0, ACCESS_BANK, p); },
         {"movlw 0", "addwf x, 0, 0", "movff WREG", "word2 t", "movlw 0", "addwfc x + 1, 0, 0", "movff WREG",
          "word2 t + 1"}},
        {"member offset 3 through FSR0",
         [&] { gen16AddMemberOffset(r(tsFSR0L), r(tsFSR0L), 3, ACCESS_BANK, p); },
         {"movf POSTINC0, 1, 0", "movf POSTINC0, 1, 0", "movf POSTINC0, 1, 0"}},
        {"member offset 0x104 in place", [&] { gen16AddMemberOffset(fx, fx, 0x104, BANKED, p); },
         {"movlw 4", "addwf fx, 1, 1", "movlw 1", "addwfc fx + 1, 1, 1"}},
        {"x += &t + 3", [&] { gen16AddAddress(ADDWF, ADDWFC, x, ACCESS_BANK, t.sym, 3, p); },
         {"movlw t + 3", "addwf x, 1, 0", "movlw high( t + 3 )", "addwfc x + 1, 1, 0"}},
        {"x += 0x0505", [&] { gen16AddAssignLiteral(x, 0x0505, ACCESS_BANK, p); },
         {"movlw 5", "addwf x, 1, 0", "movlw 5", "addwfc x + 1, 1, 0"}},
        {"fx += -1", [&] { gen16AddAssignLiteral(fx, -1, BANKED, p); },
         {"movlw 255", "addwf fx, 1, 1", "movlw 255", "addwfc fx + 1, 1, 1"}},
    });
}

// XOR passes nothing from byte to byte, so gen16XorAssignLiteral may leave out a zero byte, which
// an addition may not. A constant with one bit set becomes a single BTG: 0x8000 is bit 15, which
// is bit 7 of the byte at x + 1. Two bits, as in 0x0011, already take MOVLW and XORWF.
TEST_F(Gen16SeqTest, XorComplementAndStores)
{
    const SourcePos p = pos();
    // Stores choose per byte: 0 becomes CLRF, 255 becomes SETF, and another value goes through W.
    // So 0xFF00 and -1, which is 0xFFFF in 16 bits, leave W untouched, while 0x1234 overwrites it.
    expectSequences({
        {"x ^= 0x8000", [&] { gen16XorAssignLiteral(x, 0x8000, ACCESS_BANK, p); }, {"btg x + 1, 7, 0"}},
        {"x ^= 0x0001", [&] { gen16XorAssignLiteral(x, 0x0001, ACCESS_BANK, p); }, {"btg x, 0, 0"}},
        {"fx ^= 0x0100", [&] { gen16XorAssignLiteral(fx, 0x0100, BANKED, p); }, {"btg fx + 1, 0, 1"}},
        {"x ^= 0x0300", [&] { gen16XorAssignLiteral(x, 0x0300, ACCESS_BANK, p); }, {"movlw 3", "xorwf x + 1, 1, 0"}},
        {"x ^= 0x0011", [&] { gen16XorAssignLiteral(x, 0x0011, ACCESS_BANK, p); }, {"movlw 17", "xorwf x, 1, 0"}},
        {"x ^= 0xFFFF", [&] { gen16XorAssignLiteral(x, 0xFFFF, ACCESS_BANK, p); },
         {"movlw 255", "xorwf x, 1, 0", "movlw 255", "xorwf x + 1, 1, 0"}},
        {"x ^= 0", [&] { gen16XorAssignLiteral(x, 0, ACCESS_BANK, p); }, {}},
        {"x ^= 0x18000: bits above 15 do not count",
         [&] { gen16XorAssignLiteral(x, 0x18000, ACCESS_BANK, p); }, {"btg x + 1, 7, 0"}},
        {"~fx", [&] { gen16Com(fx, BANKED, p); }, {"comf fx, 1, 1", "comf fx + 1, 1, 1"}},
        {"x = 0xFF00", [&] { gen16StoreLiteral(x, ACCESS_BANK, 0xFF00, p); }, {"clrf x, 0", "setf x + 1, 0"}},
        {"fx = 0x1234", [&] { gen16StoreLiteral(fx, BANKED, 0x1234, p); },
         {"movlw 52", "movwf fx, 1", "movlw 18", "movwf fx + 1, 1"}},
        {"x = -1", [&] { gen16StoreLiteral(x, ACCESS_BANK, -1, p); }, {"setf x, 0", "setf x + 1, 0"}},
        {"clear", [&] { gen16Clear(fx, BANKED, p); }, {"clrf fx, 1", "clrf fx + 1, 1"}},
        {"set all", [&] { gen16SetAll(x, ACCESS_BANK, p); }, {"setf x, 0", "setf x + 1, 0"}},
    });
}

// The sequence ends in a skip, so the instruction the caller emits next runs when x is non-zero
// and is passed over when x is zero. That instruction must follow directly. The MOVF writes the
// low byte onto itself just to set Z, which keeps W intact.
TEST_F(Gen16SeqTest, TestSkipsTheNextInstructionWhenZero)
{
    const Capture c = runSequence([&] { gen16Test(x, ACCESS_BANK, pos()); });
    // For x = 0x0100 the low byte is zero, the branch is not taken, and TSTFSZ finds 1 in the high
    // byte and does not skip. For x = 0x0001 the branch is taken; its count runs from the branch's
    // own entry, so 1 + 2 = 3.
    EXPECT_EQ(c.lines, (std::vector<std::string>{"movf x, 1, 0", "OC_BNZ 2", "tstfsz x + 1, 0"}));
    // A non-zero low byte goes past the TSTFSZ to the caller's instruction.
    EXPECT_EQ(landsOn(c, 1), "#3: end");
}

// The low byte is reached through POSTINC0 and the high byte through POSTDEC0, so FSR0 points at
// the low byte again afterwards. Loading the high operand by MOVF in between changes N and Z but
// not the carry that ADDWFC or SUBWFB needs.
TEST_F(Gen16SeqTest, ValueAtFsr0)
{
    const SourcePos p = pos();
    // When both bytes of the constant are equal, W still holds the right value and the second
    // MOVLW is left out. For a step of 1, INCF sets the carry just when 0xFF wraps to 0x00, and
    // DECF signals a borrow when 0x00 wraps to 0xFF; the high byte then adds or subtracts 0 with
    // that carry. Thus 0x0100 - 1 gives low 0xFF, borrow, high 0x00.
    expectSequences({
        {"*p += fx", [&] { gen16IndAddAssign(fx, BANKED, p); },
         {"movf fx, 0, 1", "addwf POSTINC0, 1, 0", "movf fx + 1, 0, 1", "addwfc POSTDEC0, 1, 0"}},
        {"*p -= x", [&] { gen16IndSubAssign(x, ACCESS_BANK, p); },
         {"movf x, 0, 0", "subwf POSTINC0, 1, 0", "movf x + 1, 0, 0", "subwfb POSTDEC0, 1, 0"}},
        {"*p ^= x", [&] { gen16IndBitOpAssign(XORWF, XORWF, x, ACCESS_BANK, p); },
         {"movf x, 0, 0", "xorwf POSTINC0, 1, 0", "movf x + 1, 0, 0", "xorwf POSTDEC0, 1, 0"}},
        {"*p += 0x0202: one MOVLW", [&] { gen16IndAddAssignLiteral(0x0202, p); },
         {"movlw 2", "addwf POSTINC0, 1, 0", "addwfc POSTDEC0, 1, 0"}},
        {"*p += 0x0102", [&] { gen16IndAddAssignLiteral(0x0102, p); },
         {"movlw 2", "addwf POSTINC0, 1, 0", "movlw 1", "addwfc POSTDEC0, 1, 0"}},
        // The bytes of k are compared, not k >> 8 with the low byte.
        {"*p += 0x10202", [&] { gen16IndAddAssignLiteral(0x10202, p); },
         {"movlw 2", "addwf POSTINC0, 1, 0", "addwfc POSTDEC0, 1, 0"}},
        // k = 1 ends on the low byte like every other constant.
        {"*p += 1", [&] { gen16IndAddAssignLiteral(1, p); },
         {"incf POSTINC0, 1, 0", "movlw 0", "addwfc POSTDEC0, 1, 0"}},
        {"*p -= 1", [&] { gen16IndSubAssignLiteral(1, p); },
         {"decf POSTINC0, 1, 0", "movlw 0", "subwfb POSTDEC0, 1, 0"}},
        {"*p -= 0x0303", [&] { gen16IndSubAssignLiteral(0x0303, p); },
         {"movlw 3", "subwf POSTINC0, 1, 0", "subwfb POSTDEC0, 1, 0"}},
        {"*p -= 0x0400", [&] { gen16IndSubAssignLiteral(0x0400, p); },
         {"movlw 0", "subwf POSTINC0, 1, 0", "movlw 4", "subwfb POSTDEC0, 1, 0"}},
    });
}

// At offset 0 the variable is reached through FSR2 itself, which ends where it began. For another
// offset FSR0 is made to point at the variable and the usual sequence runs there, so the old FSR0
// is lost. Without the large stack only FSR0L takes the offset: FSR2 = 0x0110 with -3 gives 0x10 +
// 0xFD = 0x0D and the address 0x010D. The variable must therefore lie in the same 256-byte page as
// FSR2.
TEST_F(Gen16SeqTest, FrameAddAssignLiteral)
{
    const SourcePos p = pos();
    expectSequences({
        {"offset 0 += 1", [&] { gen16FrameAddAssignLiteral(0, 1, p); },
         {"incf POSTINC2, 1, 0", "movlw 0", "addwfc POSTDEC2, 1, 0"}},
        {"offset 0 += 0x0505", [&] { gen16FrameAddAssignLiteral(0, 0x0505, p); },
         {"movlw 5", "addwf POSTINC2, 1, 0", "addwfc POSTDEC2, 1, 0"}},
        {"offset 0 -= 2 (passed as -2)", [&] { gen16FrameAddAssignLiteral(0, -2, p); },
         {"movlw 254", "addwf POSTINC2, 1, 0", "movlw 255", "addwfc POSTDEC2, 1, 0"}},
        {"offset -3 += 5", [&] { gen16FrameAddAssignLiteral(-3, 5, p); },
         {"movff FSR2L", "word2 FSR0L", "movff FSR2L + 1", "word2 FSR0L + 1", "movlw 253", "addwf FSR0L, 1, 0",
          "movlw 5", "addwf POSTINC0, 1, 0", "movlw 0", "addwfc POSTDEC0, 1, 0"}},
        // FSR0 keeps the variable's address: the k = 1 form ends on the low byte.
        {"offset 4 += 1", [&] { gen16FrameAddAssignLiteral(4, 1, p); },
         {"movff FSR2L", "word2 FSR0L", "movff FSR2L + 1", "word2 FSR0L + 1", "movlw 4", "addwf FSR0L, 1, 0",
          "incf POSTINC0, 1, 0", "movlw 0", "addwfc POSTDEC0, 1, 0"}},
    });
}

TEST_F(Gen16SeqTest, FrameAddAssignLiteralWithTheLargeStackCarriesTheOffsetsSign)
{
    // The mode is read while the sequences are emitted, so it has to be set before the table runs.
    // The high byte now adds the offset's sign byte, 255 for -3. With FSR2 = 0x0201 the low sum is
    // 0x01 + 0xFD = 0xFE without carry and the high sum 0x02 + 0xFF = 0x01, giving 0x01FE.
    setLargeStack(1);
    const SourcePos p = pos();
    expectSequences({
        {"offset -3 += 5", [&] { gen16FrameAddAssignLiteral(-3, 5, p); },
         {"movff FSR2L", "word2 FSR0L", "movff FSR2L + 1", "word2 FSR0L + 1", "movlw 253", "addwf FSR0L, 1, 0",
          "movlw 255", "addwfc FSR0L + 1, 1, 0", "movlw 5", "addwf POSTINC0, 1, 0", "movlw 0",
          "addwfc POSTDEC0, 1, 0"}},
        {"offset 6 += 1", [&] { gen16FrameAddAssignLiteral(6, 1, p); },
         {"movff FSR2L", "word2 FSR0L", "movff FSR2L + 1", "word2 FSR0L + 1", "movlw 6", "addwf FSR0L, 1, 0",
          "movlw 0", "addwfc FSR0L + 1, 1, 0", "incf POSTINC0, 1, 0", "movlw 0", "addwfc POSTDEC0, 1, 0"}},
        {"offset 0 is unchanged", [&] { gen16FrameAddAssignLiteral(0, 1, p); },
         {"incf POSTINC2, 1, 0", "movlw 0", "addwfc POSTDEC2, 1, 0"}},
    });
}

// Two ways of reaching the frame meet here. gen16FrameStoreLiteral moves FSR2 itself and must
// bring it back: one step each way at offset 1, an addition and a subtraction on FSR2L at offset
// 5. The others leave FSR2 alone and index with PLUSW2, where W is a signed offset, so they
// overwrite W.
TEST_F(Gen16SeqTest, FrameStoresAndLoads)
{
    const SourcePos p = pos();
    // gen16FrameClearOrSet takes bytes 0 and 255 only; for 0x1200 the low byte has already been
    // cleared when the high byte raises the fatal error. gen16LoadFrame expects the low byte's
    // offset in W and leaves W one higher. gen16FrameAddW needs W as an index, so it parks the
    // caller's value in INDF1 first; FSR1 does not move, so the byte it points at must be free.
    expectSequences({
        {"store 0xFF12 at 0", [&] { gen16FrameStoreLiteral(0, 0xFF12, p); },
         {"movlw 18", "movwf POSTINC2, 0", "setf POSTDEC2, 0"}},
        {"store 0x12FF at 0", [&] { gen16FrameStoreLiteral(0, 0x12FF, p); },
         {"setf POSTINC2, 0", "movlw 18", "movwf POSTDEC2, 0"}},
        {"store 0x0034 at 0", [&] { gen16FrameStoreLiteral(0, 0x0034, p); },
         {"movlw 52", "movwf POSTINC2, 0", "clrf POSTDEC2, 0"}},
        {"store 0 at 1", [&] { gen16FrameStoreLiteral(1, 0, p); },
         {"movf POSTINC2, 1, 0", "clrf POSTINC2, 0", "clrf POSTDEC2, 0", "movf POSTDEC2, 1, 0"}},
        {"store 0x0102 at 5", [&] { gen16FrameStoreLiteral(5, 0x0102, p); },
         {"movlw 5", "addwf FSR2L, 1, 0", "movlw 2", "movwf POSTINC2, 0", "movlw 1", "movwf POSTDEC2, 0",
          "movlw 5", "subwf FSR2L, 1, 0"}},
        {"clear-or-set 0xFF00 at 2", [&] { gen16FrameClearOrSet(2, 0xFF00, p); },
         {"movlw 2", "clrf PLUSW2, 0", "movlw 3", "setf PLUSW2, 0"}},
        {"clear-or-set 0x00FF at -1", [&] { gen16FrameClearOrSet(-1, 0x00FF, p); },
         {"movlw 255", "setf PLUSW2, 0", "clrf INDF2, 0"}},
        {"clear-or-set of another byte is fatal", [&] { gen16FrameClearOrSet(0, 0x1200, p); },
         {"clrf INDF2, 0", "movlw 1", "FATAL [100] -internal- moving a non-CLRF non-SETF literal to stack directly"}},
        {"store x at 0", [&] { gen16StoreFrame(0, x, p); },
         {"movff x", "word2 INDF2", "movlw 1", "movff x + 1", "word2 PLUSW2"}},
        {"store x at 3", [&] { gen16StoreFrame(3, x, p); },
         {"movlw 3", "movff x", "word2 PLUSW2", "movlw 4", "movff x + 1", "word2 PLUSW2"}},
        {"load the slot at W", [&] { gen16LoadFrame(t, p); },
         {"movff PLUSW2", "word2 t", "incf WREG, 0, 0", "movff PLUSW2", "word2 t + 1"}},
        {"value at 0 plus W", [&] { gen16FrameAddW(t, 0, p); },
         {"movwf INDF1, 0", "movff INDF2", "word2 t", "movlw 1", "movff PLUSW2", "word2 t + 1", "movf INDF1, 0, 0",
          "addwf t, 1, 0", "movlw 0", "addwfc t + 1, 1, 0"}},
        {"value at -4 plus W", [&] { gen16FrameAddW(t, -4, p); },
         {"movwf INDF1, 0", "movlw 252", "movff PLUSW2", "word2 t", "movlw 253", "movff PLUSW2", "word2 t + 1",
          "movf INDF1, 0, 0", "addwf t, 1, 0", "movlw 0", "addwfc t + 1, 1, 0"}},
    });
}

// Computes an address, not a value: t = FSR2 + offset + W, with the offset signed and W unsigned.
TEST_F(Gen16SeqTest, FrameAddressPlusW)
{
    const SourcePos p = pos();
    // The common start: W is parked at INDF1 since later steps may load constants into W, then
    // both halves of FSR2 are copied to t.
    const std::vector<std::string> copy = {"movwf INDF1, 0", "movff FSR2L", "word2 t", "movff FSR2L + 1",
                                           "word2 t + 1"};
    auto with = [&](std::vector<std::string> tail) {
        std::vector<std::string> lines = copy;
        lines.insert(lines.end(), tail.begin(), tail.end());
        return lines;
    };
    // Without the large stack just the low byte of t is adjusted and the carry is dropped, so the
    // result has to stay in the page FSR2 points into.
    expectSequences({
        {"offset 0", [&] { gen16FrameAddrAddW(t, 0, p); }, with({"movf INDF1, 0, 0", "addwf t, 1, 0"})},
        {"offset 2", [&] { gen16FrameAddrAddW(t, 2, p); },
         with({"movlw 2", "addwf t, 1, 0", "movf INDF1, 0, 0", "addwf t, 1, 0"})},
    });
    setLargeStack(1);
    // With FSR2 = 0x0201, offset -2 and W = 3, the offset gives 0x01 + 0xFE = 0xFF without carry
    // and 0x02 + 0xFF = 0x01, so t = 0x01FF. Adding W gives 0x02 with a carry, and the high byte
    // becomes 0x02: t = 0x0202.
    expectSequences({
        {"offset 0, large stack", [&] { gen16FrameAddrAddW(t, 0, p); },
         with({"movf INDF1, 0, 0", "addwf t, 1, 0", "movlw 0", "addwfc t + 1, 1, 0"})},
        // A parameter: the offset's sign byte reaches the high byte, the
        // unsigned byte in W adds only its carry.
        {"offset -2, large stack", [&] { gen16FrameAddrAddW(t, -2, p); },
         with({"movlw 254", "addwf t, 1, 0", "movlw 255", "addwfc t + 1, 1, 0", "movf INDF1, 0, 0", "addwf t, 1, 0",
               "movlw 0", "addwfc t + 1, 1, 0"})},
    });
}

// Program memory is changed one byte at a time in TABLAT: read, combine with W, write back. The
// first write moves the table pointer on to the high byte and the second moves it back to the low
// byte. None of the table instructions or the MOVF between ADDWF and ADDWFC touches the carry, so
// it reaches the high byte.
TEST_F(Gen16SeqTest, ProgramMemoryOpAssignEndsWhereItBegan)
{
    const SourcePos p = pos();
    expectSequences({
        {"rom += fx", [&] { gen16RomOpAssign(ADDWF, ADDWFC, fx, BANKED, p); },
         {"movf fx, 0, 1", "tblrd", "addwf TABLAT, 1, 0", "tblwtpostinc", "tblrd", "nop", "movf fx + 1, 0, 1",
          "addwfc TABLAT, 1, 0", "tblwtpostdec"}},
        {"rom &= x", [&] { gen16RomOpAssign(ANDWF, ANDWF, x, ACCESS_BANK, p); },
         {"movf x, 0, 0", "tblrd", "andwf TABLAT, 1, 0", "tblwtpostinc", "tblrd", "nop", "movf x + 1, 0, 0",
          "andwf TABLAT, 1, 0", "tblwtpostdec"}},
    });
}

} // namespace
