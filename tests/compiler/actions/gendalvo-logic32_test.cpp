// The 32-bit complement, constant masks, widened operands and bitwise
// assignment through a pointer on built nodes: what each byte class of a
// constant emits, which bank each instruction needs, which bytes a narrow
// operand touches.
#include "actions_fixture.h"

namespace {

using Lines = std::vector<std::string>;

// The operands cover both addressing cases: symbols made without V_FAR are reached with access bit
// 0, while l, e and bc need a MOVLB first. Expected sequences depend on that split, so moving a
// symbol to the other group changes them.
class Logic32Test : public ActionTest {
protected:
    void SetUp() override
    {
        ActionTest::SetUp();
        x = var("x", 4);
        d = var("d", 4);
        c = var("c", 1);
        w = var("w", 2);
        ptr = var("ptr", 2);
        // Eight bytes leave room for an operand that starts inside the symbol, such as the one at
        // t + 3.
        t = var("t", 8);
        l = var("l", 4, V_FAR);
        e = var("e", 4, V_FAR);
        bc = var("bc", 1, V_FAR);
    }
    // The constant is the right kid and is typed as an unsigned long, so k reaches the rule as
    // four bytes with byte 0 the lowest. No pre-action runs here.
    PcodellNode *withConst(int opcode, PcodellNode *left, uint32_t k, SymOffset dest)
    {
        PcodellNode *p = node(opcode, left, constant(ULONG_TYPE, k, I_CNST32));
        p->dest = dest;
        return p;
    }
    // A computed left kid that the pre-action points at p.dest.
    PcodellNode *computedOp(int rule, int opcode, uint32_t k, SymOffset dest)
    {
        // The kidless I_ADD32 stands for a value already computed into its destination. Running
        // the pre-action is what gives it that destination, so the caller must use the same rule
        // number for the post-action.
        PcodellNode *p = withConst(opcode, node(I_ADD32), k, dest);
        runPre(rule, p);
        // The in-place sequences read their operand from dest; if the kid pointed elsewhere they
        // would change bytes that never received the value.
        EXPECT_TRUE(p->left->dest == dest) << rule;
        return p;
    }
    SymOffset x{}, d{}, c{}, w{}, ptr{}, t{}, l{}, e{}, bc{};
};

// Bytes that the operation cannot change cost no instruction, since the value already sits in the
// destination. 0x5A5A00FF splits from the low end into FF, 00, 5A, 5A: OR gives SETF for the
// first, nothing for the second, and 90 (0x5A) through W for the other two. One MOVLB serves the
// whole object.
TEST_F(Logic32Test, ConstantsInPlaceByByteClass)
{
    expectSequences({
        {"AND with all ones: nothing (1518)", [&] { runPost(1518, computedOp(1518, I_BAND32, 0xFFFFFFFF, d)); }, {}},
        {"OR with 0: nothing (1522)", [&] { runPost(1522, computedOp(1522, I_BOR32, 0, d)); }, {}},
        {"XOR with 0: nothing (1526)", [&] { runPost(1526, computedOp(1526, I_BXOR32, 0, d)); }, {}},
        {"AND with 255 clears bytes 1-3 only (1518)", [&] { runPost(1518, computedOp(1518, I_BAND32, 255, d)); },
         {"clrf d + 1, 0", "clrf d + 2, 0", "clrf d + 3, 0"}},
        {"XOR with all ones, banked: four COMF (1527)",
         [&] { runPost(1527, computedOp(1527, I_BXOR32, 0xFFFFFFFF, e)); },
         {"movlb high( e )", "comf e, 1, 1", "comf e + 1, 1, 1", "comf e + 2, 1, 1", "comf e + 3, 1, 1"}},
        {"OR with FF, 00, 5A, 5A: SETF, nothing, MOVLW per byte (1523)",
         [&] { runPost(1523, computedOp(1523, I_BOR32, 0x5A5A00FF, e)); },
         {"movlb high( e )", "setf e, 1", "movlw 90", "iorwf e + 2, 1, 1", "movlw 90", "iorwf e + 3, 1, 1"}},
    });
}

// With a separate source, a byte the constant leaves unchanged still has to be copied, unlike the
// in-place case. For 0x0F00 only byte 1 reads the source: l's bank is selected, the masked byte
// goes to W, and e's bank is selected before MOVWF, as W survives MOVLB. SETF and CLRF results
// never read l, and the plain copies are MOVFF, which needs no bank.
TEST_F(Logic32Test, ConstantsFromABankedVariable)
{
    expectSequences({
        // Access destination: MOVLB of the source at the head of each byte.
        {"AND with FF, 00, FF, 00 (1520)", [&] { runPost(1520, withConst(I_BAND32, value(l), 0x00FF00FF, d)); },
         {"movlb high( l )", "movff l", "word2 d", "movlb high( l + 1 )", "clrf d + 1, 0", "movlb high( l + 2 )",
          "movff l + 2", "word2 d + 2", "movlb high( l + 3 )", "clrf d + 3, 0"}},
        {"XOR with FF and 0x12 (1528)", [&] { runPost(1528, withConst(I_BXOR32, value(l), 0x000012FF, d)); },
         {"movlb high( l )", "comf l, 0, 1", "movwf d, 0", "movlb high( l + 1 )", "movlw 18", "xorwf l + 1, 0, 1",
          "movwf d + 1, 0", "movlb high( l + 2 )", "movff l + 2", "word2 d + 2", "movlb high( l + 3 )",
          "movff l + 3", "word2 d + 3"}},
        // Banked destination: each banked instruction after its own MOVLB.
        {"OR with only byte 3 all ones (1525)", [&] { runPost(1525, withConst(I_BOR32, value(l), 0xFF000000, e)); },
         {"movff l", "word2 e", "movff l + 1", "word2 e + 1", "movff l + 2", "word2 e + 2", "movlb high( e )",
          "setf e + 3, 1"}},
        {"AND with 0x0F00 (1521)", [&] { runPost(1521, withConst(I_BAND32, value(l), 0x0F00, e)); },
         {"movlb high( e )", "clrf e, 1", "movlb high( l + 1 )", "movlw 15", "andwf l + 1, 0, 1", "movlb high( e )",
          "movwf e + 1, 1", "movlb high( e )", "clrf e + 2, 1", "movlb high( e )", "clrf e + 3, 1"}},
    });
}

// The copy comes first so that COMF can work in the destination and leave the source unchanged. A
// computed operand is already there, so only the COMFs remain.
TEST_F(Logic32Test, ComplementCopiesFirstOrWorksInPlace)
{
    auto com = [&](PcodellNode *left, SymOffset dest) {
        PcodellNode *p = node(I_COM32, left);
        p->dest = dest;
        return p;
    };
    expectSequences({
        {"a banked variable into an access destination (1413)", [&] { runPost(1413, com(value(l), d)); },
         {"movff l", "word2 d", "movff l + 1", "word2 d + 1", "movff l + 2", "word2 d + 2", "movff l + 3",
          "word2 d + 3", "comf d, 1, 0", "comf d + 1, 1, 0", "comf d + 2, 1, 0", "comf d + 3, 1, 0"}},
        {"into a banked destination: MOVLB before the copy (1414)", [&] { runPost(1414, com(value(l), e)); },
         {"movlb high( e )", "movff l", "word2 e", "movff l + 1", "word2 e + 1", "movff l + 2", "word2 e + 2",
          "movff l + 3", "word2 e + 3", "comf e, 1, 1", "comf e + 1, 1, 1", "comf e + 2, 1, 1",
          "comf e + 3, 1, 1"}},
        {"computed into the destination (1416)",
         [&] {
             // The pre-action runs on the same node before the post-action, because the operand
             // has no destination of its own until then.
             PcodellNode *p = com(node(I_ADD32), e);
             runPre(1416, p);
             runPost(1416, p);
         },
         {"movlb high( e )", "comf e, 1, 1", "comf e + 1, 1, 1", "comf e + 2, 1, 1", "comf e + 3, 1, 1"}},
    });
}

// Above the operand's width the other side is 0, so AND clears those bytes, OR and XOR skip them,
// and add and subtract only pass the carry on. 0x000000FF plus 1 leaves byte 0 at 0 with the carry
// set, and ADDWFC with W = 0 makes byte 1 equal 1. The carry has to survive the MOVLB, MOVF and
// MOVLW between bytes, and none of them changes it.
TEST_F(Logic32Test, WidenedOperandsTouchOnlyTheirBytes)
{
    // The object being assigned is the left kid and the widening conversion is the right one, with
    // the narrow operand below it.
    auto widened = [&](int opcode, SymOffset o, int widen, PcodellNode *operand) {
        return node(opcode, object(o, I_IND32RAM16), node(widen, operand));
    };
    // With the byte already in W, FSR0 is loaded by MOVFF alone, because anything passing through
    // W would destroy the operand. POSTINC0 is used with access bit 0, so one MOVLB for the
    // operand lasts through the whole sequence.
    expectSequences({
        {"l += c, both access (1464)", [&] { runPost(1464, widened(I_ADD32A, x, I_C8TO32U, value(c))); },
         {"movf c, 0, 0", "addwf x, 1, 0", "movlw 0", "addwfc x + 1, 1, 0", "addwfc x + 2, 1, 0",
          "addwfc x + 3, 1, 0"}},
        {"l &= c clears bytes 1-3 (1480)", [&] { runPost(1480, widened(I_BAND32A, x, I_C8TO32U, value(c))); },
         {"movf c, 0, 0", "andwf x, 1, 0", "clrf x + 1, 0", "clrf x + 2, 0", "clrf x + 3, 0"}},
        {"l |= i changes bytes 0 and 1 (1492)", [&] { runPost(1492, widened(I_BOR32A, x, I_C16TO32U, value(w))); },
         {"movf w, 0, 0", "iorwf x, 1, 0", "movf w + 1, 0, 0", "iorwf x + 1, 1, 0"}},
        {"both banked: MOVLB before each (1467)", [&] { runPost(1467, widened(I_ADD32A, l, I_C8TO32U, value(bc))); },
         {"movlb high( bc )", "movf bc, 0, 1", "movlb high( l )", "addwf l, 1, 1", "movlw 0", "addwfc l + 1, 1, 1",
          "addwfc l + 2, 1, 1", "addwfc l + 3, 1, 1"}},
        {"both banked, a word subtracted (1479)",
         [&] { runPost(1479, widened(I_SUB32A, l, I_C16TO32U, value(e + 2))); },
         {"movlb high( e + 2 )", "movf e + 2, 0, 1", "movlb high( l )", "subwf l, 1, 1", "movlb high( e + 2 )",
          "movf e + 3, 0, 1", "movlb high( l )", "subwfb l + 1, 1, 1", "movlw 0", "subwfb l + 2, 1, 1",
          "subwfb l + 3, 1, 1"}},
        {"banked object, access operand: one MOVLB first (1481)",
         [&] { runPost(1481, widened(I_BAND32A, l, I_C8TO32U, value(c))); },
         {"movlb high( l )", "movf c, 0, 0", "andwf l, 1, 1", "clrf l + 1, 1", "clrf l + 2, 1", "clrf l + 3, 1"}},
        {"access object, banked operand (1474)", [&] { runPost(1474, widened(I_SUB32A, x, I_C8TO32U, value(bc))); },
         {"movlb high( bc )", "movf bc, 0, 1", "subwf x, 1, 0", "movlw 0", "subwfb x + 1, 1, 0",
          "subwfb x + 2, 1, 0", "subwfb x + 3, 1, 0"}},
        {"a narrow operand in a temporary at offset 3 is read there (1496)",
         [&] { runPost(1496, widened(I_BXOR32A, x, I_C8TO32U, value(t + 3))); },
         {"movf t + 3, 0, 0", "xorwf x, 1, 0"}},
        {"through a pointer, the byte in W (1512)",
         [&] { runPost(1512, node(I_SUB32A, node(I_IND32RAM8, value(ptr)), node(I_C8TO32U, node(I_NOP)))); },
         {"movff ptr", "word2 FSR0L", "movff ptr + 1", "word2 FSR0L + 1", "subwf POSTINC0, 1, 0", "movlw 0",
          "subwfb POSTINC0, 1, 0", "subwfb POSTINC0, 1, 0", "subwfb POSTINC0, 1, 0"}},
        {"through a pointer, a banked word: one MOVLB (1511)",
         [&] {
             runPost(1511, node(I_ADD32A, node(I_IND32RAM16, value(ptr)), node(I_C16TO32U, value(e))));
         },
         {"movff ptr", "word2 FSR0L", "movff ptr + 1", "word2 FSR0L + 1", "movlb high( e )", "movf e, 0, 1",
          "addwf POSTINC0, 1, 0", "movf e + 1, 0, 1", "addwfc POSTINC0, 1, 0", "movlw 0", "addwfc POSTINC0, 1, 0",
          "addwfc POSTINC0, 1, 0"}},
    });
    // The value of the assignment is the object itself, so the node's result names l and no copy
    // is made.
    PcodellNode *p = widened(I_BOR32A, l, I_C8TO32U, value(c));
    runPost(1489, p);
    EXPECT_TRUE(p->result == l) << where(p->result);
}

// When the value is wanted, INDF0 changes the byte in place and MOVFF POSTINC0 then copies it and
// moves on. Without it, POSTINC0 does both the change and the step, and the dest set on the node
// is not written.
TEST_F(Logic32Test, BitwiseAssignmentThroughAPointer)
{
    const Lines fsr0 = {"movff ptr", "word2 FSR0L", "movff ptr + 1", "word2 FSR0L + 1"};
    auto through = [&](int opcode, int ind, PcodellNode *right, SymOffset dest) {
        PcodellNode *p = node(opcode, node(ind, value(ptr)), right);
        p->dest = dest;
        return p;
    };
    // The pointer load is the same for these rules, so rows list only what follows it.
    auto after = [&](Lines tail) {
        Lines all = fsr0;
        all.insert(all.end(), tail.begin(), tail.end());
        return all;
    };
    // 0x1111 is 17, 17, 0, 0 from the low byte up, and IORWF into the register keeps W, so two
    // MOVLWs are enough. 0xFF00FF00 is 0, 255, 0, 255, which needs a load per byte. The constant
    // form reads its last byte through INDF0 and leaves FSR0 on byte 3; the variable forms step
    // past it.
    expectSequences({
        {"|= 0x1111: W loaded once per run of equal bytes (1380)",
         [&] { runPost(1380, through(I_BOR32A, I_IND32RAM16, constant(ULONG_TYPE, 0x1111, I_CNST32), d)); },
         after({"movlw 17", "iorwf POSTINC0, 1, 0", "iorwf POSTINC0, 1, 0", "movlw 0", "iorwf POSTINC0, 1, 0",
                "iorwf POSTINC0, 1, 0"})},
        {"a banked operand with a result (1368)",
         [&] { runPost(1368, through(I_BAND32A, I_IND32RAM16, value(l), d)); },
         after({"movlb high( l )", "movf l, 0, 1", "andwf INDF0, 1, 0", "movff POSTINC0", "word2 d",
                "movf l + 1, 0, 1", "andwf INDF0, 1, 0", "movff POSTINC0", "word2 d + 1", "movf l + 2, 0, 1",
                "andwf INDF0, 1, 0", "movff POSTINC0", "word2 d + 2", "movf l + 3, 0, 1", "andwf INDF0, 1, 0",
                "movff POSTINC0", "word2 d + 3"})},
        {"an access pointer and operand: no MOVLB (1405)",
         [&] { runPost(1405, through(I_BXOR32A, I_IND32RAM8, value(x), d)); },
         after({"movf x, 0, 0", "xorwf INDF0, 1, 0", "movff POSTINC0", "word2 d", "movf x + 1, 0, 0",
                "xorwf INDF0, 1, 0", "movff POSTINC0", "word2 d + 1", "movf x + 2, 0, 0", "xorwf INDF0, 1, 0",
                "movff POSTINC0", "word2 d + 2", "movf x + 3, 0, 0", "xorwf INDF0, 1, 0", "movff POSTINC0",
                "word2 d + 3"})},
        {"a constant with a result ends on byte 3 (1370)",
         [&] { runPost(1370, through(I_BAND32A, I_IND32RAM16, constant(ULONG_TYPE, 0xFF00FF00, I_CNST32), d)); },
         after({"movlw 0", "andwf INDF0, 1, 0", "movff POSTINC0", "word2 d", "movlw 255", "andwf INDF0, 1, 0",
                "movff POSTINC0", "word2 d + 1", "movlw 0", "andwf INDF0, 1, 0", "movff POSTINC0", "word2 d + 2",
                "movlw 255", "andwf INDF0, 1, 0", "movff INDF0", "word2 d + 3"})},
    });
}

} // namespace
