// The 16-bit addition, subtraction and bitwise rules on built nodes: which
// operand goes where, which bank is selected, in-place forms, the W-byte and
// address forms, compound assignments on named objects, through FSR0 and on
// the frame, byte extraction and mask tests.
#include "actions_fixture.h"

#include "gensettings.h"
#include "targetsymbols.h"

namespace {

using Lines = std::vector<std::string>;

// Feeds hand-built nodes straight to numbered rule actions, so the matcher has no part in the
// choice of rule. A test sets operands and destination, runs the pre-action where kids need a
// destination, then the post-action, and compares the emitted lines.
class Arith16Test : public ActionTest {
protected:
    void SetUp() override
    {
        ActionTest::SetUp();
        // Variables made without V_FAR are reached through the access bank: their instructions end
        // in 0 and need no MOVLB. Those with V_FAR need their bank selected first and end in 1, as
        // in "addwf a, 0, 0" against "addwf b, 0, 1".
        a = var("a", 2);
        x = var("x", 2);
        d = var("d", 2);
        b = var("b", 2, V_FAR);
        c = var("c", 2, V_FAR);
        e = var("e", 2, V_FAR);
        arr = var("arr", 20, V_FAR);
    }
    void TearDown() override
    {
        // One row of FrameOperandsPlusW switches the large stack on; clearing it here keeps that
        // setting from reaching later tests.
        setLargeStack(0);
        ActionTest::TearDown();
    }

    // A binary node over two kids, with its destination.
    static PcodellNode *binary(int opcode, PcodellNode *l, PcodellNode *r, SymOffset dest)
    {
        PcodellNode *p = node(opcode, l, r);
        // The destination decides between the two forms of most rules: equal to the operand that
        // the instruction works on, the result is written in place; otherwise it passes through W
        // to the other location.
        p->dest = dest;
        return p;
    }
    static PcodellNode *v16(SymOffset at) { return value(at, I_IND16RAM16); }
    static PcodellNode *k16(uint32_t k) { return constant(UINT_TYPE, k); }
    // An rv kid: its value will be computed where the pre-action tells it.
    static PcodellNode *rv16() { return node(I_ADD16); }
    // Shape of an unsigned byte widened to 16 bits, for rules that expect the low byte in W
    // already. Nothing is emitted to load it, so the expected code starts by using W, or by saving
    // it.
    static PcodellNode *wbyte() { return node(I_C8TO16U, node(I_CNST8)); }
    // Runs the pre-action (when the rule has one) and the post-action.
    static void both(int rule, PcodellNode *p)
    {
        // Not every rule has a pre-action. Where there is one it must run first, because it tells
        // a computed kid where to leave its value, and the post-action then works on that place.
        if (action(rule, PRE) != nullptr)
            runPre(rule, p);
        runPost(rule, p);
    }

    SymOffset a{}, x{}, d{}, b{}, c{}, e{}, arr{};
};

} // namespace

// MOVFF reaches any bank without BSR and changes no status flag. One MOVLB, for the operand that
// ADDWF or SUBWF names, is therefore enough, and the carry of the low byte survives until the high
// byte's ADDWFC or SUBWFB. Commutative operations may swap operands to get an access one into that
// position, as 525 does; a subtraction may not, since SUBWF computes the register minus W and the
// register must be the minuend.
TEST_F(Arith16Test, TwoValuesGoThroughWWithOnlyTheLeftOperandBanked)
{
    expectSequences({
        {"525: d = b + a, the access kid is the left operand",
         [&] { runPost(525, binary(I_ADD16, v16(b), v16(a), d)); },
         {"movff b", "word2 WREG", "addwf a, 0, 0", "movff WREG", "word2 d", "movff b + 1", "word2 WREG",
          "addwfc a + 1, 0, 0", "movff WREG", "word2 d + 1"}},
        {"525 in place: a = b + a", [&] { runPost(525, binary(I_ADD16, v16(b), v16(a), a)); },
         {"movff b", "word2 WREG", "addwf a, 1, 0", "movff b + 1", "word2 WREG", "addwfc a + 1, 1, 0"}},
        {"523: both banked, MOVLB of the left", [&] { runPost(523, binary(I_ADD16, v16(b), v16(c), e)); },
         {"movlb high( b )", "movff c", "word2 WREG", "addwf b, 0, 1", "movff WREG", "word2 e", "movff c + 1",
          "word2 WREG", "addwfc b + 1, 0, 1", "movff WREG", "word2 e + 1"}},
        {"526: b - c in place, the left operand is the minuend",
         [&] { runPost(526, binary(I_SUB16, v16(b), v16(c), b)); },
         {"movlb high( b )", "movff c", "word2 WREG", "subwf b, 1, 1", "movff c + 1", "word2 WREG",
          "subwfb b + 1, 1, 1"}},
        {"527: a - b, access minuend", [&] { runPost(527, binary(I_SUB16, v16(a), v16(b), d)); },
         {"movff b", "word2 WREG", "subwf a, 0, 0", "movff WREG", "word2 d", "movff b + 1", "word2 WREG",
          "subwfb a + 1, 0, 0", "movff WREG", "word2 d + 1"}},
        {"532: AND swaps like the addition", [&] { runPost(532, binary(I_BAND16, v16(b), v16(a), a)); },
         {"movff b", "word2 WREG", "andwf a, 1, 0", "movff b + 1", "word2 WREG", "andwf a + 1, 1, 0"}},
        {"534: OR", [&] { runPost(534, binary(I_BOR16, v16(a), v16(b), a)); },
         {"movff b", "word2 WREG", "iorwf a, 1, 0", "movff b + 1", "word2 WREG", "iorwf a + 1, 1, 0"}},
        {"536: XOR", [&] { runPost(536, binary(I_BXOR16, v16(b), v16(c), b)); },
         {"movlb high( b )", "movff c", "word2 WREG", "xorwf b, 1, 1", "movff c + 1", "word2 WREG",
          "xorwf b + 1, 1, 1"}},
    });
}

// Constants are split into bytes, low first: 0x1234 gives 52 and 18, 0x8001 gives 1 and 128. The
// high byte of a subtraction is processed even when the constant's is 0, because the borrow must
// still arrive: for 0x0100 - 1 the low byte becomes 0xFF and the high byte 1 - 0 - 1 = 0. An AND
// in place can use CLRF for a zero mask byte, as nothing has to be copied elsewhere.
TEST_F(Arith16Test, AValueAndAConstant)
{
    expectSequences({
        {"542: d = a + 0x1234", [&] { runPost(542, binary(I_ADD16, v16(a), k16(0x1234), d)); },
         {"movlw 52", "addwf a, 0, 0", "movff WREG", "word2 d", "movlw 18", "addwfc a + 1, 0, 0", "movff WREG",
          "word2 d + 1"}},
        {"541: adding 0 in place emits nothing", [&] { runPost(541, binary(I_ADD16, v16(b), k16(0), b)); },
         {"movlb high( b )"}},
        {"544: adding 0 out of place still writes d, constant on the left",
         [&] { runPost(544, binary(I_ADD16, k16(0), v16(a), d)); },
         {"movlw 0", "addwf a, 0, 0", "movff WREG", "word2 d", "movlw 0", "addwfc a + 1, 0, 0", "movff WREG",
          "word2 d + 1"}},
        {"556: a &= 0x00FF in place", [&] { runPost(556, binary(I_BAND16, v16(a), k16(0x00FF), a)); },
         {"movlw 255", "andwf a, 1, 0", "clrf a + 1, 0"}},
        {"555: b &= 0xFF00 in place, banked", [&] { runPost(555, binary(I_BAND16, v16(b), k16(0xFF00), b)); },
         {"movlb high( b )", "clrf b, 1", "movlw 255", "andwf b + 1, 1, 1"}},
        {"556: an AND into another place keeps the zero byte's MOVLW 0",
         [&] { runPost(556, binary(I_BAND16, v16(a), k16(0x000F), d)); },
         {"movlw 15", "andwf a, 0, 0", "movff WREG", "word2 d", "movlw 0", "andwf a + 1, 0, 0", "movff WREG",
          "word2 d + 1"}},
        {"552: d = a - 1", [&] { runPost(552, binary(I_SUB16, v16(a), k16(1), d)); },
         {"movlw 1", "subwf a, 0, 0", "movff WREG", "word2 d", "movlw 0", "subwfb a + 1, 0, 0", "movff WREG",
          "word2 d + 1"}},
        {"574: XOR with the constant on the left", [&] { runPost(574, binary(I_BXOR16, k16(0x8001), v16(a), a)); },
         {"movlw 1", "xorwf a, 1, 0", "movlw 128", "xorwf a + 1, 1, 0"}},
        {"566: OR of a constant into a banked value", [&] { runPost(566, binary(I_BOR16, k16(0x0300), v16(a), e)); },
         {"movlw 0", "iorwf a, 0, 0", "movff WREG", "word2 e", "movlw 3", "iorwf a + 1, 0, 0", "movff WREG",
          "word2 e + 1"}},
    });
}

TEST_F(Arith16Test, AnRvKidComputesIntoTheDestinationWithItsOffset)
{
    // Rule 559: the left kid gets the node's destination, offset included,
    // and the AND is done there in place.
    PcodellNode *left = rv16();
    PcodellNode *p = binary(I_BAND16, left, k16(0x00F0), e + 4);
    // The pre-action emits nothing; its whole effect is the destination it gives to the kid.
    EXPECT_EQ(pre(559, p), Lines{});
    // The kid must receive exactly the node's place. With the offset lost, the AND below would
    // work on bytes that the kid did not write.
    EXPECT_TRUE(left->dest == e + 4) << where(left->dest);
    // 0x00F0 has low byte 240, which is ANDed into e + 4, and high byte 0, which turns into a CLRF
    // of e + 5.
    EXPECT_EQ(post(559, p), (Lines{"movlb high( e + 4 )", "movlw 240", "andwf e + 4, 1, 1", "clrf e + 5, 1"}));
    // The constant on the left, the rv kid on the right (rule 562).
    PcodellNode *right = rv16();
    p = binary(I_BAND16, k16(0x1200), right, d);
    runPre(562, p);
    EXPECT_TRUE(right->dest == d) << where(right->dest);
    // The mirrored case: 0x1200 has a zero low byte, so d is cleared, and 18 is ANDed into d + 1.
    EXPECT_EQ(post(562, p), (Lines{"clrf d, 0", "movlw 18", "andwf d + 1, 1, 0"}));
}

// Any access through POSTINC0 or POSTDEC0 moves FSR0 by one, so a small step costs one instruction
// per byte, against four for an addition with carry. Here 2 and -3 are stepped, while 4, which
// would gain nothing, is added. The MOVF writes the byte back to where it was read, so memory
// keeps its value.
TEST_F(Arith16Test, APointerComputedIntoFsr0StepsByDummyReads)
{
    const SymOffset fsr0 = symAt(tsFSR0L, 0);
    auto onFsr0 = [&](int rule, int opcode, uint32_t k) {
        // With FSR0 as the node's destination, the pre-action makes the kid compute into FSR0 as
        // well, and the constant is then applied in place.
        PcodellNode *p = binary(opcode, rv16(), k16(k), fsr0);
        both(rule, p);
    };
    expectSequences({
        {"545: plus 2", [&] { onFsr0(545, I_ADD16, 2); },
         {"movlb high( FSR0L )", "movf POSTINC0, 1, 0", "movf POSTINC0, 1, 0"}},
        {"554: minus 3", [&] { onFsr0(554, I_SUB16, 3); },
         {"movf POSTDEC0, 1, 0", "movf POSTDEC0, 1, 0", "movf POSTDEC0, 1, 0"}},
        {"546: plus 4 adds", [&] { onFsr0(546, I_ADD16, 4); },
         {"movlw 4", "addwf FSR0L, 1, 0", "movlw 0", "addwfc FSR0L + 1, 1, 0"}},
        {"546: plus 0 in place", [&] { onFsr0(546, I_ADD16, 0); }, {}},
        // An AND is no step of the pointer: FSR0 & 2 keeps bit 1 only.
        {"560: AND 2 takes the general form", [&] { onFsr0(560, I_BAND16, 2); },
         {"movlw 2", "andwf FSR0L, 1, 0", "clrf FSR0L + 1, 0"}},
        {"568: OR 1", [&] { onFsr0(568, I_BOR16, 1); },
         {"movlw 1", "iorwf FSR0L, 1, 0", "movlw 0", "iorwf FSR0L + 1, 1, 0"}},
    });
}

// SUBLW computes the literal minus W, so the subtrahend's low byte is loaded first. Its high byte
// is parked in the destination, and SUBFWB takes that and the borrow from the minuend's high byte
// in W; the moves between leave the borrow alone. With arr at 0x01FC, arr + 6 - (arr + 2) is
// 0x0202 - 0x01FE: low 0x02 - 0xFE = 0x04 with a borrow, high 2 - 1 - 1 = 0, so 4.
TEST_F(Arith16Test, TheDifferenceOfTwoAddresses)
{
    // m is the minuend and s the subtrahend; swapping them changes the sign of the result.
    auto diff = [&](int rule, SymOffset m, SymOffset s, SymOffset dest) {
        runPost(rule, binary(I_SUB16, object(m, I_IDRAM16), object(s, I_IDRAM16), dest));
    };
    expectSequences({
        {"528: banked destination", [&] { diff(528, arr + 6, arr + 2, e); },
         {"movlb high( e )", "movlw arr + 2", "sublw arr + 6", "movwf e, 1", "movlw high( arr + 2 )",
          "movwf e + 1, 1", "movlw high( arr + 6 )", "subfwb e + 1, 1, 1"}},
        {"529: access destination", [&] { diff(529, arr, arr + 3, d); },
         {"movlw arr + 3", "sublw arr", "movwf d, 0", "movlw high( arr + 3 )", "movwf d + 1, 0",
          "movlw high( arr )", "subfwb d + 1, 1, 0"}},
    });
}

// W is consumed by the low byte first; then the variable's high byte goes to W and is combined
// with a cleared destination byte, which brings in the carry. For x = 0x12F0 and W = 0x20, 0xF0 +
// 0x20 leaves 0x10 with a carry, and 0x12 + 0 + 1 gives 0x1310. Subtracting 0x20 from 0x1210
// leaves 0xF0 with a borrow, and 0x12 - 0 - 1 gives 0x11F0.
TEST_F(Arith16Test, AVariablePlusOrMinusTheByteInW)
{
    auto wb = [&](int rule, int opcode, SymOffset var, SymOffset dest) {
        runPost(rule, binary(opcode, v16(var), wbyte(), dest));
    };
    // CLRF, MOVF, MOVWF and MOVLB do not touch the carry, so they may stand between the two
    // halves; no other addition may. BSR holds one bank at a time, so when variable and
    // destination are both banked, the code must switch back and forth between them. In place
    // there is one location, and a single MOVLB does.
    expectSequences({
        {"614", [&] { wb(614, I_ADD16, x, d); },
         {"clrf d + 1, 0", "addwf x, 0, 0", "movwf d, 0", "movf x + 1, 0, 0", "addwfc d + 1, 1, 0"}},
        {"614 in place", [&] { wb(614, I_ADD16, x, x); }, {"addwf x, 1, 0", "movlw 0", "addwfc x + 1, 1, 0"}},
        {"615", [&] { wb(615, I_ADD16, b, d); },
         {"movlb high( b )", "addwf b, 0, 1", "movwf d, 0", "movf b + 1, 0, 1", "clrf d + 1, 0",
          "addwfc d + 1, 1, 0"}},
        {"616", [&] { wb(616, I_ADD16, x, e); },
         {"movlb high( e )", "addwf x, 0, 0", "movwf e, 1", "movf x + 1, 0, 0", "clrf e + 1, 1",
          "addwfc e + 1, 1, 1"}},
        {"617: four bank switches", [&] { wb(617, I_ADD16, b, e); },
         {"movlb high( b )", "addwf b, 0, 1", "movlb high( e )", "movwf e, 1", "movlb high( b )",
          "movf b + 1, 0, 1", "movlb high( e )", "clrf e + 1, 1", "addwfc e + 1, 1, 1"}},
        {"617 in place", [&] { wb(617, I_ADD16, b, b); },
         {"movlb high( b )", "addwf b, 1, 1", "movlw 0", "addwfc b + 1, 1, 1"}},
        {"618 ends with the borrow into the cleared high byte", [&] { wb(618, I_SUB16, x, d); },
         {"subwf x, 0, 0", "movwf d, 0", "movf x + 1, 0, 0", "clrf d + 1, 0", "subfwb d + 1, 1, 0"}},
        {"618 in place", [&] { wb(618, I_SUB16, x, x); }, {"subwf x, 1, 0", "movlw 0", "subwfb x + 1, 1, 0"}},
        {"619", [&] { wb(619, I_SUB16, b, d); },
         {"movlb high( b )", "subwf b, 0, 1", "movwf d, 0", "movf b + 1, 0, 1", "clrf d + 1, 0",
          "subfwb d + 1, 1, 0"}},
        {"620", [&] { wb(620, I_SUB16, x, e); },
         {"movlb high( e )", "subwf x, 0, 0", "movwf e, 1", "movf x + 1, 0, 0", "clrf e + 1, 1",
          "subfwb e + 1, 1, 1"}},
        {"621", [&] { wb(621, I_SUB16, b, e); },
         {"movlb high( e )", "clrf e + 1, 1", "movlb high( b )", "subwf b, 0, 1", "movlb high( e )", "movwf e, 1",
          "movlb high( b )", "movf b + 1, 0, 1", "movlb high( e )", "subfwb e + 1, 1, 1"}},
        {"621 in place", [&] { wb(621, I_SUB16, b, b); },
         {"movlb high( b )", "subwf b, 1, 1", "movlw 0", "subwfb b + 1, 1, 1"}},
    });
}

// An address is a link-time constant, so its halves appear as literals, "arr + 1" and "high( arr +
// 1 )". With a byte in W, ADDLW makes the low half and the cleared high byte collects the carry.
// With a computed kid, the value is already in the destination and the address is added there in
// place.
TEST_F(Arith16Test, AddressesPlusWAndComputedValues)
{
    auto addr = [&](int rule, PcodellNode *l, PcodellNode *r, SymOffset dest) {
        PcodellNode *p = binary(I_ADD16, l, r, dest);
        // The pre-action is needed for the rows with a computed kid, which learns its destination
        // from it.
        both(rule, p);
        return p;
    };
    expectSequences({
        {"612", [&] { addr(612, object(arr + 1, I_IDRAM16), wbyte(), d); },
         {"clrf d + 1, 0", "addlw arr + 1", "movwf d, 0", "movlw high( arr + 1 )", "addwfc d + 1, 1, 0"}},
        {"613", [&] { addr(613, object(arr, I_IDRAM16), wbyte(), d); },
         {"movlb high( d )", "clrf d + 1, 1", "addlw arr", "movwf d, 1", "movlw high( arr )",
          "addwfc d + 1, 1, 1"}},
        {"604: the address on the right", [&] { addr(604, rv16(), object(arr + 2, I_IDRAM16), d); },
         {"movlw arr + 2", "addwf d, 1, 0", "movlw high( arr + 2 )", "addwfc d + 1, 1, 0"}},
        {"607: the address on the left, banked", [&] { addr(607, object(arr, I_IDRAM16), rv16(), e); },
         {"movlb high( e )", "movlw arr", "addwf e, 1, 1", "movlw high( arr )", "addwfc e + 1, 1, 1"}},
    });
    PcodellNode *computed = rv16();
    addr(610, computed, object(arr, I_IDROM16), e + 2);
    // For rule 610 the test is where the kid computes, offset included; the emitted lines are not
    // compared.
    EXPECT_TRUE(computed->dest == e + 2) << where(computed->dest);
}

// Reading the frame at an offset needs W for PLUSW2, so the byte in W is parked in INDF1 first and
// added last. A variable at offset 3 is read with indexes 3 and 4; at offset 0 the low byte comes
// from INDF2 without an index. For a frame address, the additions carry into the high byte with
// the large stack alone; otherwise d + 1 stays the copy of FSR2H.
TEST_F(Arith16Test, FrameOperandsPlusW)
{
    // Adds W to the 16-bit value stored in the frame slot, whereas frameAddr below adds it to the
    // slot's address, hence the missing I_IND16RAM16 node there.
    auto frameVar = [&](int32_t off) {
        return binary(I_ADD16, node(I_IND16RAM16, frameSlot(off, I_IDSTK)), wbyte(), d);
    };
    auto frameAddr = [&](int32_t off) { return binary(I_ADD16, frameSlot(off, I_IDSTK), wbyte(), d); };
    expectSequences({
        {"549 at offset 0", [&] { runPost(549, frameVar(0)); },
         {"movwf INDF1, 0", "movff INDF2", "word2 d", "movlw 1", "movff PLUSW2", "word2 d + 1", "movf INDF1, 0, 0",
          "addwf d, 1, 0", "movlw 0", "addwfc d + 1, 1, 0"}},
        {"549 at offset 3", [&] { runPost(549, frameVar(3)); },
         {"movwf INDF1, 0", "movlw 3", "movff PLUSW2", "word2 d", "movlw 4", "movff PLUSW2", "word2 d + 1",
          "movf INDF1, 0, 0", "addwf d, 1, 0", "movlw 0", "addwfc d + 1, 1, 0"}},
        {"550 without the large stack keeps FSR2H", [&] { runPost(550, frameAddr(2)); },
         {"movwf INDF1, 0", "movff FSR2L", "word2 d", "movff FSR2L + 1", "word2 d + 1", "movlw 2", "addwf d, 1, 0",
          "movf INDF1, 0, 0", "addwf d, 1, 0"}},
        {"550 with the large stack", [&] { setLargeStack(1); runPost(550, frameAddr(0)); },
         {"movwf INDF1, 0", "movff FSR2L", "word2 d", "movff FSR2L + 1", "word2 d + 1", "movf INDF1, 0, 0",
          "addwf d, 1, 0", "movlw 0", "addwfc d + 1, 1, 0"}},
    });
}

// The high byte of the widened operand is 0, which decides what the upper half needs. Addition and
// subtraction must still pass on the carry or borrow, AND clears the byte, and OR and XOR with 0
// leave it as it is, so no instruction is emitted for it.
TEST_F(Arith16Test, CompoundAssignmentOfTheByteInW)
{
    struct Row {
        int rule;
        SymOffset o;
        Lines expected;
    };
    const Row rows[] = {
        {625, x, {"addwf x, 1, 0", "movlw 0", "addwfc x + 1, 1, 0"}},
        {626, b, {"movlb high( b )", "addwf b, 1, 1", "movlw 0", "addwfc b + 1, 1, 1"}},
        {627, x, {"subwf x, 1, 0", "movlw 0", "subwfb x + 1, 1, 0"}},
        {630, b, {"movlb high( b )", "andwf b, 1, 1", "clrf b + 1, 1"}},
        {631, x, {"iorwf x, 1, 0"}},
        {634, b, {"movlb high( b )", "xorwf b, 1, 1"}},
    };
    for (const Row &row : rows) {
        // The same I_ADD16A node serves all the rows, subtraction and bitwise ones included: the
        // expected operation follows from the rule number.
        PcodellNode *p = node(I_ADD16A, object(row.o, I_IND16RAM8), wbyte());
        EXPECT_EQ(post(row.rule, p), row.expected) << row.rule;
        // The assignment's value is the object itself, so an enclosing expression can read it from
        // there without a copy.
        EXPECT_TRUE(p->result == row.o) << row.rule << ": " << where(p->result);
    }
}

// The target is a named object, so the operation is done in place and the node's result must name
// that object. When the right side lies at FSR0, its low byte is read with POSTINC0 and its high
// byte with POSTDEC0, which puts FSR0 back on the low byte.
TEST_F(Arith16Test, CompoundAssignmentOnNamedObjects)
{
    auto assign = [&](int rule, SymOffset o, PcodellNode *r) {
        PcodellNode *p = node(I_ADD16A, object(o, I_IND16RAM16), r);
        runPost(rule, p);
        EXPECT_TRUE(p->result == o) << rule << ": " << where(p->result);
    };
    expectSequences({
        {"622", [&] { assign(622, b, v16(c)); },
         {"movlb high( b )", "movff c", "word2 WREG", "addwf b, 1, 1", "movff c + 1", "word2 WREG",
          "addwfc b + 1, 1, 1"}},
        {"664", [&] { assign(664, x, v16(c)); },
         {"movff c", "word2 WREG", "subwf x, 1, 0", "movff c + 1", "word2 WREG", "subwfb x + 1, 1, 0"}},
        {"666", [&] { assign(666, b, k16(0x0102)); },
         {"movlb high( b )", "movlw 2", "subwf b, 1, 1", "movlw 1", "subwfb b + 1, 1, 1"}},
        {"667 of 0 still subtracts", [&] { assign(667, x, k16(0)); },
         {"movlw 0", "subwf x, 1, 0", "movlw 0", "subwfb x + 1, 1, 0"}},
        {"624: the value at FSR0 added, FSR0 back where it was", [&] { assign(624, x, node(I_IND16RAM16)); },
         {"movf POSTINC0, 0, 0", "addwf x, 1, 0", "movf POSTDEC0, 0, 0", "addwfc x + 1, 1, 0"}},
        {"665", [&] { assign(665, x, node(I_IND16RAM16)); },
         {"movf POSTINC0, 0, 0", "subwf x, 1, 0", "movf POSTDEC0, 0, 0", "subwfb x + 1, 1, 0"}},
    });
    // These rules take the target as a value node and are run directly, with no check of the
    // result. 0xFF01 splits into 1 for the low byte and 255 for the high one.
    expectSequences({
        {"652: a statement on a banked value",
         [&] { runPost(652, node(I_ADD16A, v16(b), k16(0xFF01))); },
         {"movlb high( b )", "movlw 1", "addwf b, 1, 1", "movlw 255", "addwfc b + 1, 1, 1"}},
        {"653", [&] { runPost(653, node(I_ADD16A, v16(x), k16(7))); },
         {"movlw 7", "addwf x, 1, 0", "movlw 0", "addwfc x + 1, 1, 0"}},
    });
}

// The pointer is loaded into FSR0 before the right operand is touched. The low byte is then
// updated through POSTINC0 and the high byte through POSTDEC0, leaving FSR0 on the low byte again,
// which the forms with a destination rely on to copy the new value out.
TEST_F(Arith16Test, CompoundAssignmentThroughAPointer)
{
    // p: a banked pointer variable; the object at it is the left kid's kid.
    auto through = [&](int rule, int opcode, PcodellNode *r, SymOffset dest = {}) {
        // With the default empty destination the node is a plain statement; a row that passes one
        // also expects the copy of the new value.
        PcodellNode *p = binary(opcode, node(I_IND16RAM16, v16(b)), r, dest);
        both(rule, p);
        return p;
    };
    // Common start of all the rows: the two bytes of the pointer in b go to FSR0. The rows list
    // what follows.
    const Lines load = {"movff b", "word2 FSR0L", "movff b + 1", "word2 FSR0L + 1"};
    auto after = [&](Lines tail) {
        Lines all = load;
        all.insert(all.end(), tail.begin(), tail.end());
        return all;
    };
    // Equal constant bytes need one MOVLW, since ADDWF into memory leaves W as it was: 0x0101
    // loads 1 once. In the copies, "POSTINC0 + 1" is the register after POSTINC0, which is INDF0,
    // so the high byte is read without moving the pointer further. A banked right operand gets its
    // MOVLB after the pointer load, because MOVFF does not need the bank.
    expectSequences({
        {"651: *p += 5", [&] { through(651, I_ADD16A, k16(5)); },
         after({"movlw 5", "addwf POSTINC0, 1, 0", "movlw 0", "addwfc POSTDEC0, 1, 0"})},
        {"651: *p += 0x0101, one MOVLW", [&] { through(651, I_ADD16A, k16(0x0101)); },
         after({"movlw 1", "addwf POSTINC0, 1, 0", "addwfc POSTDEC0, 1, 0"})},
        {"651: *p += 1 ends on the low byte", [&] { through(651, I_ADD16A, k16(1)); },
         after({"incf POSTINC0, 1, 0", "movlw 0", "addwfc POSTDEC0, 1, 0"})},
        {"670: *p -= 1", [&] { through(670, I_SUB16A, k16(1)); },
         after({"decf POSTINC0, 1, 0", "movlw 0", "subwfb POSTDEC0, 1, 0"})},
        {"648: *p += a", [&] { through(648, I_ADD16A, v16(a)); },
         after({"movf a, 0, 0", "addwf POSTINC0, 1, 0", "movf a + 1, 0, 0", "addwfc POSTDEC0, 1, 0"})},
        {"669: *p -= c, MOVLB c after the pointer", [&] { through(669, I_SUB16A, v16(c)); },
         after({"movlb high( c )", "movf c, 0, 1", "subwf POSTINC0, 1, 0", "movf c + 1, 0, 1",
                "subwfb POSTDEC0, 1, 0"})},
        {"658: the value copied to the destination", [&] { through(658, I_ADD16A, k16(1), e); },
         after({"incf POSTINC0, 1, 0", "movlw 0", "addwfc POSTDEC0, 1, 0", "movff POSTINC0", "word2 e",
                "movff POSTINC0 + 1", "word2 e + 1"})},
        {"675", [&] { through(675, I_SUB16A, v16(c), d); },
         after({"movlb high( c )", "movf c, 0, 1", "subwf POSTINC0, 1, 0", "movf c + 1, 0, 1",
                "subwfb POSTDEC0, 1, 0", "movff POSTINC0", "word2 d", "movff POSTINC0 + 1", "word2 d + 1"})},
        // The new value is itself a pointer going into FSR0: the low byte
        // waits in W while the high byte is read through the old pointer.
        {"658 into FSR0", [&] { through(658, I_ADD16A, k16(2), symAt(tsFSR0L, 0)); },
         after({"movlw 2", "addwf POSTINC0, 1, 0", "movlw 0", "addwfc POSTDEC0, 1, 0", "movf POSTINC0, 0, 0",
                "movff INDF0", "word2 FSR0L + 1", "movwf FSR0L, 0"})},
    });
}

// The pointer is an expression here and not a variable, so no MOVFF loads appear: the pre-action
// directs its computation into FSR0, and the post-action starts with the object's low byte.
TEST_F(Arith16Test, APointerComputedIntoFsr0ForACompoundAssignment)
{
    const SymOffset fsr0 = symAt(tsFSR0L, 0);
    auto computed = [&](int rule, int opcode, PcodellNode *r, SymOffset dest) {
        PcodellNode *ptr = rv16();
        PcodellNode *p = binary(opcode, node(I_IND16RAM16, ptr), r, dest);
        runPre(rule, p);
        // Checked between the two actions, because the post-action takes for granted that FSR0
        // points at the object.
        EXPECT_TRUE(ptr->dest == fsr0) << rule << ": " << where(ptr->dest);
        runPost(rule, p);
    };
    // With FSR0 as the destination too, the new value replaces the pointer it is read through, so
    // the low byte is held in W until the high byte has been fetched. Any other destination takes
    // two plain MOVFF.
    expectSequences({
        {"654", [&] { computed(654, I_ADD16A, k16(3), {}); },
         {"movlw 3", "addwf POSTINC0, 1, 0", "movlw 0", "addwfc POSTDEC0, 1, 0"}},
        {"660, += 2 into FSR0", [&] { computed(660, I_ADD16A, k16(2), fsr0); },
         {"movlw 2", "addwf POSTINC0, 1, 0", "movlw 0", "addwfc POSTDEC0, 1, 0", "movf POSTINC0, 0, 0",
          "movff INDF0", "word2 FSR0L + 1", "movwf FSR0L, 0"}},
        {"660 into another place", [&] { computed(660, I_ADD16A, k16(2), e); },
         {"movlw 2", "addwf POSTINC0, 1, 0", "movlw 0", "addwfc POSTDEC0, 1, 0", "movff POSTINC0", "word2 e",
          "movff POSTINC0 + 1", "word2 e + 1"}},
        {"671 reads the bare constant", [&] { computed(671, I_SUB16A, k16(0x0203), {}); },
         {"movlw 3", "subwf POSTINC0, 1, 0", "movlw 2", "subwfb POSTDEC0, 1, 0"}},
    });
}

// At offset 0 the value is changed through FSR2 itself, and the POSTINC2 and POSTDEC2 pair must
// leave the frame pointer where it was. At another offset the address is built in FSR0.
// Subtraction adds the negated constant: 0x10000 - 0x0103 = 0xFEFD, so 253 and 254 are added, and
// -1 is 255 for both bytes with one MOVLW.
TEST_F(Arith16Test, CompoundAssignmentOnTheFrame)
{
    auto frame = [&](int rule, int opcode, int32_t off, uint32_t k, SymOffset dest = {}) {
        runPost(rule, binary(opcode, node(I_IND16RAM16, frameSlot(off, I_IDSTK)), k16(k), dest));
    };
    expectSequences({
        {"647 += 1 at offset 0", [&] { frame(647, I_ADD16A, 0, 1); },
         {"incf POSTINC2, 1, 0", "movlw 0", "addwfc POSTDEC2, 1, 0"}},
        {"672 -= 1 at offset 0 adds 0xFFFF", [&] { frame(672, I_SUB16A, 0, 1); },
         {"movlw 255", "addwf POSTINC2, 1, 0", "addwfc POSTDEC2, 1, 0"}},
        {"672 -= 0x0103 at offset 2 adds 0xFEFD", [&] { frame(672, I_SUB16A, 2, 0x0103); },
         {"movff FSR2L", "word2 FSR0L", "movff FSR2L + 1", "word2 FSR0L + 1", "movlw 2", "addwf FSR0L, 1, 0",
          "movlw 253", "addwf POSTINC0, 1, 0", "movlw 254", "addwfc POSTDEC0, 1, 0"}},
        {"661 += 0 only copies", [&] { frame(661, I_ADD16A, 0, 0, d); },
         {"movff POSTINC2", "word2 d", "movff POSTDEC2", "word2 d + 1"}},
    });
}

// Taking the low byte of an AND makes the mask's high byte irrelevant: 0xAA80 acts as 128. A low
// mask byte of 0xFF changes nothing, so the plain MOVF is enough.
TEST_F(Arith16Test, ByteExtraction)
{
    auto lowAnd = [&](int rule, SymOffset at, uint32_t k) {
        runPost(rule, node(I_C16TO8, node(I_BAND16, v16(at), k16(k))));
    };
    expectSequences({
        {"539 with 0x00FF is one MOVF", [&] { lowAnd(539, x, 0x00FF); }, {"movf x, 0, 0"}},
        {"539 with 0x000F", [&] { lowAnd(539, x, 0x000F); }, {"movlw 15", "andwf x, 0, 0"}},
        {"540 banked", [&] { lowAnd(540, b, 0xAA80); }, {"movlb high( b )", "movlw 128", "andwf b, 0, 1"}},
    });
    for (int rule = 599; rule <= 602; ++rule) {
        // Odd rule numbers take the unsigned division and even ones the signed.
        PcodellNode *p = node(I_C16TO8, node(rule % 2 == 1 ? I_DIV16U : I_DIV16S, v16(b + 2), k16(256)));
        EXPECT_EQ(post(rule, p), Lines{}) << rule;
        // Dividing by 256 selects the high byte. Values are stored low byte first, so for a word
        // at b + 2 that is b + 3, and the rule just names this location as its result without
        // emitting code.
        EXPECT_TRUE(p->result == b + 3) << rule << ": " << where(p->result);
    }
}

// A mask confined to one byte lets the test read that byte alone and leave the zero flag for the
// branch. 0x8000 reads x + 1 and masks it with 128. A full 0xFF needs no ANDLW because MOVF sets
// the zero flag itself, while a mask of 0 keeps its ANDLW so that the flag shows no bit set,
// whatever x holds.
TEST_F(Arith16Test, OneByteMaskTests)
{
    auto test = [&](int rule, SymOffset at, uint32_t k) {
        runPost(rule, node(I_TST16, node(I_BAND16, v16(at), k16(k))));
    };
    expectSequences({
        {"635: 0x0080", [&] { test(635, x, 0x0080); }, {"movf x, 0, 0", "andlw 128"}},
        {"635: 0x00FF needs no ANDLW", [&] { test(635, x, 0x00FF); }, {"movf x, 0, 0"}},
        {"635: 0 tests nothing set", [&] { test(635, x, 0); }, {"movf x, 0, 0", "andlw 0"}},
        {"636", [&] { test(636, b, 0x0003); }, {"movlb high( b )", "movf b, 0, 1", "andlw 3"}},
        {"637: 0x8000", [&] { test(637, x, 0x8000); }, {"movf x + 1, 0, 0", "andlw 128"}},
        {"638: 0xFF00", [&] { test(638, b, 0xFF00); }, {"movlb high( b )", "movf b + 1, 0, 1"}},
    });
}
