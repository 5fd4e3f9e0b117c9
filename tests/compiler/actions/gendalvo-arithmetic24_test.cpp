// The 24-bit arithmetic rules on built nodes: which operand goes where,
// which bank is selected, in-place forms, the library chains and calls,
// products by constants, compound assignments through FSR0, on the frame
// and in program memory, increments and decrements, shifts by W; and the
// forms the rules' own texts got wrong (a value added to itself, a 3-byte
// pointer into FSR0, steps through pointers and on the frame, TBLPTRU above
// 64 KB).
#include "actions_fixture.h"

#include "gen24seq.h"
#include "genwideseq.h"
#include "gendalvotmp.h"
#include "genromassign.h"
#include "targetsymbols.h"
#include "seqlines.h"

namespace {

using seqlines::at;
using seqlines::call;
using seqlines::cat;

using Lines = std::vector<std::string>;

// MOVFF of three bytes from src to dst, byte 0 first.
Lines copy3(const std::string &src, const std::string &dst)
{
    Lines out;
    // MOVFF is a two-word instruction, so a copied byte takes two listing lines, the source in
    // `movff` and the destination in `word2`. The whole copy is six lines.
    for (int i = 0; i < 3; ++i)
        out.insert(out.end(), {"movff " + at(src, i), "word2 " + at(dst, i)});
    return out;
}

// Gives the tests a small set of named operands and short builders for the nodes a rule works on.
// A test builds one node, runs a rule's actions on it by number and compares the emitted lines.
// The rule numbers tie these tests to the grammar's numbering, so a renumbered rule has to be
// renumbered here too.
class Arith24Test : public ActionTest {
protected:
    void SetUp() override
    {
        ActionTest::SetUp();
        // a, x and d are declared without V_FAR and lie in the access bank: instructions on them
        // end in access bit 0 and need no MOVLB. The V_FAR objects below need `movlb high( ... )`
        // first and access bit 1. Most rows differ only in this, so changing a flag here changes
        // which rule suits an operand.
        a = var("a", 3);
        x = var("x", 3);
        d = var("d", 3);
        b = var("b", 3, V_FAR);
        c = var("c", 3, V_FAR);
        e = var("e", 3, V_FAR);
        // Two bytes, the size of a RAM pointer; through(ptr) builds the 24-bit object it
        // addresses.
        ptr = var("ptr", 2, V_FAR);
        n = var("n", 1, V_FAR);
        // Mostly used for its address, with offsets such as arr + 2. It also stands in for objects
        // in program memory: the node's opcode decides how it is accessed, not the symbol.
        arr = var("arr", 20, V_FAR);
    }

    // dest is where the rule must leave the value. Compound assignments and steps given an empty
    // dest act as statements: their rows expect no copy of the value. One-operand nodes pass a
    // null right child.
    static PcodellNode *binary(int opcode, PcodellNode *l, PcodellNode *r, SymOffset dest)
    {
        PcodellNode *p = node(opcode, l, r);
        p->dest = dest;
        return p;
    }
    static PcodellNode *v24(SymOffset at) { return value(at, I_IND24RAM16); }
    // Differs from v24 in naming a place to be written, so it serves as the left side of compound
    // assignments and as the object of increments, where v24 is an operand that is only read.
    static PcodellNode *obj24(SymOffset at) { return object(at, I_IND24RAM16); }
    static PcodellNode *k24(uint32_t k) { return constant(SHORTLONG_TYPE, k, I_CNST24); }
    // A 24-bit value still to be computed, with no operands of its own. Tests use it to see which
    // dest a pre-action hands down, or as an operand that already sits in the library's registers.
    static PcodellNode *rv24() { return node(I_ADD24); }
    // The zero-extended byte is taken to be in W already, so sequences using it must not overwrite
    // W before the first addition.
    static PcodellNode *wbyte() { return node(I_C8TO16U, node(I_CNST8)); }
    // The object a 16-bit pointer value at `pointer` addresses.
    static PcodellNode *through(SymOffset pointer) { return node(I_IND24RAM16, value(pointer, I_IND16RAM16)); }
    // A three-byte object at the given offset from FSR2, which the rules reach through PLUSW2 or
    // POSTINC2.
    static PcodellNode *frame(int32_t offset) { return node(I_IND24RAM16, frameSlot(offset, I_IDSTK)); }
    // An increment or decrement node over its object, with its step.
    static PcodellNode *step(int opcode, PcodellNode *object, uint32_t amount, SymOffset dest)
    {
        PcodellNode *p = binary(opcode, object, nullptr, dest);
        // The step is kept on the node and not as a right operand. A step of 1 selects the INCF or
        // DECF forms; others, such as 2 or 300, are added or subtracted byte by byte.
        p->data.expr.step = amount;
        return p;
    }
    // Runs the pre-action (when the rule has one), the in-action (when it
    // has one) and the post-action (when it has one).
    static void all(int rule, PcodellNode *p)
    {
        // The order matters: the pre-action sets the destinations of operands that the later
        // actions rely on. A null action is normal, since rule 1036, for one, has no post-action
        // and emits its code earlier.
        if (action(rule, PRE) != nullptr)
            runPre(rule, p);
        if (action(rule, IN) != nullptr)
            runIn(rule, p);
        if (action(rule, POST) != nullptr)
            runPost(rule, p);
    }

    SymOffset a{}, x{}, d{}, b{}, c{}, e{}, ptr{}, n{}, arr{};
};

} // namespace

// Rules 967 and 968 direct an operand straight into the routine's first or second argument, so no
// copy is needed before the call. Rules 969 to 971 fetch the result afterwards, each from its own
// register.
TEST_F(Arith24Test, LibraryChainsSetAndReadTheRoutinesRegisters)
{
    PcodellNode *first = rv24();
    runPre(967, first);
    EXPECT_TRUE(first->dest == symAt(tsAARGB2, 0)) << where(first->dest);
    PcodellNode *second = rv24();
    runPre(968, second);
    EXPECT_TRUE(second->dest == symAt(tsBARGB2, 0)) << where(second->dest);
    // The node has null children on purpose: these post-actions depend only on dest, and the
    // source register follows from the rule number.
    auto out = [&](int rule) { runPost(rule, binary(I_ADD24, nullptr, nullptr, e)); };
    expectSequences({
        {"969: the quotient", [&] { out(969); }, copy3("AARGB2", "e")},
        {"970: the remainder", [&] { out(970); }, copy3("REMB2", "e")},
        {"971: the low three bytes of the product", [&] { out(971); }, copy3("AARGB5", "e")},
    });
    EXPECT_EQ(action(972, POST), nullptr);
}

TEST_F(Arith24Test, TwoValuesGoThroughWWithTheFileOperandsBankOnly)
{
    // In `addwf b, 0, 1` the first number is the target, 0 for W and 1 for the file register, and
    // the second is the access bit. MOVFF carries a full address, so c and e need no bank and one
    // MOVLB for b is enough. MOVFF also leaves STATUS alone, which lets the carry of one byte
    // reach the ADDWFC of the next.
    const Lines addBanked = {"movlb high( b )", "movff c",          "word2 WREG",  "addwf b, 0, 1",
                             "movff WREG",      "word2 e",          "movff c + 1", "word2 WREG",
                             "addwfc b + 1, 0, 1", "movff WREG",    "word2 e + 1", "movff c + 2",
                             "word2 WREG",      "addwfc b + 2, 0, 1", "movff WREG", "word2 e + 2"};
    // When dest is the file operand itself, the result is written back directly and the copies out
    // of W vanish: 10 lines instead of 16 for rule 973. SUBWF computes file minus W, so the
    // minuend must be the file operand and the subtrahend goes through W. AND and XOR commute,
    // which lets 980 and 986 work on the access operand although it stands on the right.
    expectSequences({
        {"973: b + c into e", [&] { runPost(973, binary(I_ADD24, v24(b), v24(c), e)); }, addBanked},
        {"973 in place: b = b + c", [&] { runPost(973, binary(I_ADD24, v24(b), v24(c), b)); },
         {"movlb high( b )", "movff c", "word2 WREG", "addwf b, 1, 1", "movff c + 1", "word2 WREG",
          "addwfc b + 1, 1, 1", "movff c + 2", "word2 WREG", "addwfc b + 2, 1, 1"}},
        {"976: one MOVLB, of the minuend", [&] { runPost(976, binary(I_SUB24, v24(b), v24(c), b)); },
         {"movlb high( b )", "movff c", "word2 WREG", "subwf b, 1, 1", "movff c + 1", "word2 WREG",
          "subwfb b + 1, 1, 1", "movff c + 2", "word2 WREG", "subwfb b + 2, 1, 1"}},
        {"977: an access minuend, no MOVLB", [&] { runPost(977, binary(I_SUB24, v24(a), v24(b), a)); },
         {"movff b", "word2 WREG", "subwf a, 1, 0", "movff b + 1", "word2 WREG", "subwfb a + 1, 1, 0", "movff b + 2",
          "word2 WREG", "subwfb a + 2, 1, 0"}},
        {"980: the AND works on the access operand, the right one",
         [&] { runPost(980, binary(I_BAND24, v24(b), v24(a), a)); },
         {"movff b", "word2 WREG", "andwf a, 1, 0", "movff b + 1", "word2 WREG", "andwf a + 1, 1, 0", "movff b + 2",
          "word2 WREG", "andwf a + 2, 1, 0"}},
        {"986: XOR, access right operand, out of place", [&] { runPost(986, binary(I_BXOR24, v24(b), v24(a), d)); },
         {"movff b", "word2 WREG", "xorwf a, 0, 0", "movff WREG", "word2 d", "movff b + 1", "word2 WREG",
          "xorwf a + 1, 0, 0", "movff WREG", "word2 d + 1", "movff b + 2", "word2 WREG", "xorwf a + 2, 0, 0",
          "movff WREG", "word2 d + 2"}},
    });
}

TEST_F(Arith24Test, AZeroExtendedByteInWAdded)
{
    auto wb = [&](int rule, PcodellNode *left, SymOffset dest) { runPost(rule, binary(I_ADD24, left, wbyte(), dest)); };
    // The byte in W is used up by the first ADDWF, and the cleared upper bytes then collect x's
    // upper bytes plus the carry. With x = 0x00FFFF and W = 1, byte 0 becomes 0 with carry, byte 1
    // is 0 + 0xFF + 1 = 0 with carry, and byte 2 is 1, giving 0x010000. This works because CLRF,
    // MOVLB, MOVF and MOVWF leave the carry alone. Rule 992 switches banks so often because BSR
    // selects one bank at a time.
    expectSequences({
        {"989: upper bytes cleared, the carry taken up", [&] { wb(989, v24(x), d); },
         {"clrf d + 1, 0", "clrf d + 2, 0", "addwf x, 0, 0", "movwf d, 0", "movf x + 1, 0, 0", "addwfc d + 1, 1, 0",
          "movf x + 2, 0, 0", "addwfc d + 2, 1, 0"}},
        {"990: one MOVLB of the banked operand serves all bytes", [&] { wb(990, v24(b), d); },
         {"clrf d + 1, 0", "clrf d + 2, 0", "movlb high( b )", "addwf b, 0, 1", "movwf d, 0", "movf b + 1, 0, 1",
          "addwfc d + 1, 1, 0", "movf b + 2, 0, 1", "addwfc d + 2, 1, 0"}},
        {"991: the banked destination selected first", [&] { wb(991, v24(x), e); },
         {"movlb high( e )", "clrf e + 1, 1", "clrf e + 2, 1", "addwf x, 0, 0", "movwf e, 1", "movf x + 1, 0, 0",
          "addwfc e + 1, 1, 1", "movf x + 2, 0, 0", "addwfc e + 2, 1, 1"}},
        {"992: both banked, seven bank selections", [&] { wb(992, v24(b), e); },
         {"movlb high( e )", "clrf e + 1, 1", "clrf e + 2, 1", "movlb high( b )", "addwf b, 0, 1",
          "movlb high( e )", "movwf e, 1", "movlb high( b )", "movf b + 1, 0, 1", "movlb high( e )",
          "addwfc e + 1, 1, 1", "movlb high( b )", "movf b + 2, 0, 1", "movlb high( e )", "addwfc e + 2, 1, 1"}},
        {"987: an address plus W", [&] { wb(987, object(arr + 2, I_IDRAM16), d); },
         {"clrf d + 1, 0", "clrf d + 2, 0", "addlw arr + 2", "movwf d, 0", "movlw high( arr + 2 )",
          "addwfc d + 1, 1, 0", "movlw upper( arr + 2 )", "addwfc d + 2, 1, 0"}},
        {"988: an address plus W into a bank", [&] { wb(988, object(arr, I_IDRAM16), e); },
         {"movlb high( e )", "clrf e + 1, 1", "clrf e + 2, 1", "addlw arr", "movwf e, 1", "movlw high( arr )",
          "addwfc e + 1, 1, 1", "movlw upper( arr )", "addwfc e + 2, 1, 1"}},
    });
}

// x = x + c: the move rules hand x itself as the destination. Clearing
// bytes 1 and 2 of the destination first would destroy x before they are
// read; the addition is done in place instead.
TEST_F(Arith24Test, AByteAddedToAValueInItsOwnPlace)
{
    auto wb = [&](int rule, SymOffset var) { runPost(rule, binary(I_ADD24, v24(var), wbyte(), var)); };
    // MOVLW does not touch the carry, and ADDWFC with the file as target leaves W unchanged, so a
    // single `movlw 0` serves both upper bytes.
    expectSequences({
        {"989, access", [&] { wb(989, x); },
         {"addwf x, 1, 0", "movlw 0", "addwfc x + 1, 1, 0", "addwfc x + 2, 1, 0"}},
        {"992, banked", [&] { wb(992, b); },
         {"movlb high( b )", "addwf b, 1, 1", "movlw 0", "addwfc b + 1, 1, 1", "addwfc b + 2, 1, 1"}},
    });
}

TEST_F(Arith24Test, ProgramMemoryAddressesAndTheComplement)
{
    // The pre-action of 993 has the left operand computed directly into d, so the post-action only
    // adds the address to d in place. The address is three constants: its low byte, high() and
    // upper(), added from byte 0 up so that the carry moves the right way.
    PcodellNode *left = rv24();
    PcodellNode *p = binary(I_ADD24, left, object(arr + 1, I_IDROM24), d);
    runPre(993, p);
    EXPECT_TRUE(left->dest == d) << where(left->dest);
    EXPECT_EQ(post(993, p), (Lines{"movlw arr + 1", "addwf d, 1, 0", "movlw high( arr + 1 )", "addwfc d + 1, 1, 0",
                                   "movlw upper( arr + 1 )", "addwfc d + 2, 1, 0"}));
    // The mirror case: the address stands on the left, so the right operand is the one computed
    // into the destination. As e is banked, a MOVLB precedes the additions.
    PcodellNode *right = rv24();
    p = binary(I_ADD24, object(arr, I_IDROM24), right, e);
    runPre(996, p);
    EXPECT_TRUE(right->dest == e) << where(right->dest);
    EXPECT_EQ(post(996, p), (Lines{"movlb high( e )", "movlw arr", "addwf e, 1, 1", "movlw high( arr )",
                                   "addwfc e + 1, 1, 1", "movlw upper( arr )", "addwfc e + 2, 1, 1"}));

    // COMF works on the destination after the copy, so the source keeps its value. In 1167 the
    // operand has been computed into e already, and only the complement remains. No carry links
    // the three bytes.
    expectSequences({
        {"1164: copy, then three COMF", [&] { runPost(1164, binary(I_COM24, v24(b), nullptr, d)); },
         cat({copy3("b", "d"), {"comf d, 1, 0", "comf d + 1, 1, 0", "comf d + 2, 1, 0"}})},
        {"1165: MOVLB of the destination", [&] { runPost(1165, binary(I_COM24, v24(x), nullptr, e)); },
         cat({{"movlb high( e )"}, copy3("x", "e"), {"comf e, 1, 1", "comf e + 1, 1, 1", "comf e + 2, 1, 1"}})},
        {"1167: computed in place, MOVLB and three COMF",
         [&] { all(1167, binary(I_COM24, rv24(), nullptr, e)); },
         {"movlb high( e )", "comf e, 1, 1", "comf e + 1, 1, 1", "comf e + 2, 1, 1"}},
    });
}

TEST_F(Arith24Test, CompoundAssignmentsToNamedObjectsAreDoneInPlace)
{
    // An object at an offset, as a structure member would be: the bytes touched are b + 4, b + 5
    // and b + 6, and MOVLB takes the address with its offset.
    PcodellNode *p = binary(I_ADD24A, obj24(b + 4), v24(c), {});
    EXPECT_EQ(post(997, p), (Lines{"movlb high( b + 4 )", "movff c", "word2 WREG", "addwf b + 4, 1, 1", "movff c + 1",
                                   "word2 WREG", "addwfc b + 5, 1, 1", "movff c + 2", "word2 WREG",
                                   "addwfc b + 6, 1, 1"}));
    // The assignment's value is the object itself, so result points at it and no copy is emitted.
    EXPECT_TRUE(p->result == b + 4) << where(p->result);
    // Here the left object must be the file operand, since the result has to land in it. So 1005
    // selects b's bank although a, on the right, is in access memory; the plain XOR of 986 could
    // choose a.
    expectSequences({
        {"1000: access minuend", [&] { runPost(1000, binary(I_SUB24A, obj24(a), v24(b), {})); },
         {"movff b", "word2 WREG", "subwf a, 1, 0", "movff b + 1", "word2 WREG", "subwfb a + 1, 1, 0", "movff b + 2",
          "word2 WREG", "subwfb a + 2, 1, 0"}},
        {"1005: XOR, banked", [&] { runPost(1005, binary(I_BXOR24A, obj24(b), v24(a), {})); },
         {"movlb high( b )", "movff a", "word2 WREG", "xorwf b, 1, 1", "movff a + 1", "word2 WREG",
          "xorwf b + 1, 1, 1", "movff a + 2", "word2 WREG", "xorwf b + 2, 1, 1"}},
    });
}

TEST_F(Arith24Test, CompoundAssignmentsThroughFsr0)
{
    // The pointer's two bytes go into FSR0 by MOVFF, which changes neither W nor the selected
    // bank.
    const Lines toFsr0 = {"movff ptr", "word2 FSR0L", "movff ptr + 1", "word2 FSR0L + 1"};
    // After POSTINC0, POSTINC0 and INDF0 the pointer rests on byte 2, so the new value is read
    // back from the top down. This avoids reloading FSR0.
    const Lines backToD = {"movff POSTDEC0", "word2 d + 2", "movff POSTDEC0", "word2 d + 1", "movff INDF0",
                           "word2 d"};
    // The additions and subtractions end on INDF0 to leave FSR0 on byte 2. MOVF and MOVLW keep the
    // carry between bytes, and POSTINC0 is reached with access bit 0 even while b's bank is
    // selected. Constants are split low byte first: 0x00FF00 gives 0, 255, 0. Rule 1157 operates
    // through INDF0, which does not move the pointer, and then copies the new byte through
    // POSTINC0, which does.
    expectSequences({
        {"1012: a banked operand", [&] { runPost(1012, binary(I_ADD24A, through(ptr), v24(b), {})); },
         cat({toFsr0,
              {"movlb high( b )", "movf b, 0, 1", "addwf POSTINC0, 1, 0", "movf b + 1, 0, 1",
               "addwfc POSTINC0, 1, 0", "movf b + 2, 0, 1", "addwfc INDF0, 1, 0"}})},
        {"1011: an access operand", [&] { runPost(1011, binary(I_ADD24A, through(ptr), v24(a), {})); },
         cat({toFsr0,
              {"movf a, 0, 0", "addwf POSTINC0, 1, 0", "movf a + 1, 0, 0", "addwfc POSTINC0, 1, 0", "movf a + 2, 0, 0",
               "addwfc INDF0, 1, 0"}})},
        {"1026: minus 5, the new value read back through POSTDEC0",
         [&] { runPost(1026, binary(I_SUB24A, through(ptr), k24(5), d)); },
         cat({toFsr0,
              {"movlw 5", "subwf POSTINC0, 1, 0", "movlw 0", "subwfb POSTINC0, 1, 0", "movlw 0", "subwfb INDF0, 1, 0"},
              backToD})},
        {"1122: AND 0x00FF00, no constant simplified",
         [&] { runPost(1122, binary(I_BAND24A, through(ptr), k24(0x00FF00), {})); },
         cat({toFsr0,
              {"movlw 0", "andwf POSTINC0, 1, 0", "movlw 255", "andwf POSTINC0, 1, 0", "movlw 0",
               "andwf POSTINC0, 1, 0"}})},
        {"1157: XOR of a banked operand, each new byte copied",
         [&] { runPost(1157, binary(I_BXOR24A, through(ptr), v24(b), d)); },
         cat({toFsr0,
              {"movlb high( b )", "movf b, 0, 1", "xorwf INDF0, 1, 0", "movff POSTINC0", "word2 d",
               "movf b + 1, 0, 1", "xorwf INDF0, 1, 0", "movff POSTINC0", "word2 d + 1", "movf b + 2, 0, 1",
               "xorwf INDF0, 1, 0", "movff POSTINC0", "word2 d + 2"}})},
    });
}

// Rules 1014, 1018 and 1027 take a 3-byte pointer value under a RAM
// indirection. Computed straight into FSR0L it would write its third byte
// to the register after FSR0H; it goes into a temporary, and its low two
// bytes are copied into FSR0.
TEST_F(Arith24Test, AThreeBytePointerReachesFsr0ThroughATemporary)
{
    // Must come before the pre-action, which asks for a temporary; the test then reads that
    // temporary's symbol through p->temp.sym.
    createTempDataSymbol();
    PcodellNode *pointer = rv24();
    PcodellNode *p = binary(I_ADD24A, node(I_IND24RAM16, pointer), k24(0x010203), {});
    runPre(1014, p);
    EXPECT_EQ(p->tempSize, 3);
    EXPECT_TRUE(pointer->dest == p->temp) << where(pointer->dest);
    EXPECT_NE(pointer->dest.sym, tsFSR0L);
    // Name and offset are read from the node rather than written out, so the test does not depend
    // on where the temporary was placed.
    const std::string t = p->temp.sym->name;
    const Lines copy = {"movff " + at(t, p->temp.offset), "word2 FSR0L", "movff " + at(t, p->temp.offset + 1),
                        "word2 FSR0L + 1"};
    // Only bytes 0 and 1 of the temporary are copied, the third having no place in FSR0. The
    // constant 0x010203 is added low byte first, as 3, 2 and 1.
    EXPECT_EQ(post(1014, p), cat({copy,
                                  {"movlw 3", "addwf POSTINC0, 1, 0", "movlw 2", "addwfc POSTINC0, 1, 0", "movlw 1",
                                   "addwfc INDF0, 1, 0"}}));
    // The form that also delivers a value to d needs the same three-byte temporary; only its size
    // is checked here.
    PcodellNode *q = binary(I_SUB24A, node(I_IND24RAM16, rv24()), k24(1), d);
    runPre(1027, q);
    EXPECT_EQ(q->tempSize, 3);
}

TEST_F(Arith24Test, FrameCompoundAssignmentsByConstants)
{
    // Branch distances count from the branch itself: BNZ 6 in the third line and BNZ 3 in the
    // sixth both lead just past the last line. An increment goes on to the next byte only when the
    // current one wraps to 0, so 0x0000FF changes bytes 0 and 1 and stops at the second BNZ. At
    // offset 0 the bytes are reached by moving FSR2 itself: two steps up and two down, the last by
    // a MOVF that exists for its POSTDEC2, leave it where it was, as frame offsets are relative to
    // it.
    expectSequences({
        {"1019: += 0 emits nothing", [&] { runPost(1019, binary(I_ADD24A, frame(3), k24(0), {})); }, {}},
        {"1019: += 1 at offset 5 is the increment",
         [&] { runPost(1019, binary(I_ADD24A, frame(5), k24(1), {})); },
         {"movlw 5", "incf PLUSW2, 1, 0", "OC_BNZ 6", "movlw 6", "incf PLUSW2, 1, 0", "OC_BNZ 3", "movlw 7",
          "incf PLUSW2, 1, 0"}},
        {"1028: -= 0x10000 at offset 0 takes all three bytes",
         [&] { runPost(1028, binary(I_SUB24A, frame(0), k24(0x10000), {})); },
         {"movlw 0", "subwf POSTINC2, 1, 0", "movlw 0", "subwfb POSTINC2, 1, 0", "movlw 1", "subwfb POSTDEC2, 1, 0",
          "movf POSTDEC2, 1, 0"}},
    });
}

TEST_F(Arith24Test, ProgramMemoryCompoundAssignments)
{
    auto romObj = [&](SymOffset loc, int opcode) { return object(loc, opcode); };
    // A byte is read into TABLAT, changed there and written back. The write moves TBLPTR on to the
    // next byte, except the last one, which leaves it on byte 2. Table reads and writes keep the
    // carry, so ADDWFC can follow them.
    PcodellNode *p = binary(I_ADD24A, romObj(arr, I_IND24ROM16), v24(b), {});
    EXPECT_EQ(post(1008, p),
              (Lines{"movlw arr", "movwf TBLPTRL, 0", "movlw high( arr )", "movwf TBLPTRL + 1, 0", "movlb high( b )",
                     "movf b, 0, 1", "tblrd", "addwf TABLAT, 1, 0", "tblwtpostinc", "tblrd", "movf b + 1, 0, 1",
                     "addwfc TABLAT, 1, 0", "tblwtpostinc", "tblrd", "movf b + 2, 0, 1", "addwfc TABLAT, 1, 0",
                     "tblwt"}));
    EXPECT_TRUE(p->loc == arr) << where(p->loc);
    // A far address fills all three bytes of TBLPTR. The loading goes through W, so anything kept
    // in W must be fetched after it.
    const Lines load3 = {"movlw arr + 3",          "movwf TBLPTRL, 0",        "movlw high( arr + 3 )",
                         "movwf TBLPTRL + 1, 0",   "movlw upper( arr + 3 )", "movwf TBLPTRL + 2, 0"};
    // The last table read of 1153 does not move the pointer, so the remainder is written from byte
    // 2 down; this relies on TBLPTR keeping its value over the library call. In 1150 the count is
    // fetched after the address is loaded, because the MOVLWs would overwrite it in W.
    expectSequences({
        {"1153: a 3-byte address loads TBLPTRU before the first read; %= writes REMB0 to byte 2",
         [&] { runPost(1153, binary(I_MOD24AU, romObj(arr + 3, I_IND24ROM24), node(I_ADD24), {})); },
         cat({load3,
              {"tblrdpostinc", "movff TABLAT", "word2 AARGB2", "tblrdpostinc", "movff TABLAT", "word2 AARGB1", "tblrd",
               "movff TABLAT", "word2 AARGB0"},
              call("FXD2424U"),
              {"movff REMB0", "word2 TABLAT", "tblwtpostdec", "movff REMB1", "word2 TABLAT", "tblwtpostdec",
               "movff REMB2", "word2 TABLAT", "tblwt"}})},
        {"1150: the count moved into W by MOVFF",
         [&] { runPost(1150, binary(I_SHL24A, romObj(arr + 3, I_IND24ROM24), value(n, I_IND8RAM16), {})); },
         cat({load3, {"movff n", "word2 WREG"}, capture([&] { gen24RomShlAssign(pos()); })})},
    });
}

TEST_F(Arith24Test, ProductsQuotientsAndRemaindersThroughTheLibrary)
{
    // In most rows the right operand is a bare node taken to be in BARGB already, so only the left
    // value is loaded. Rule 1041 has it in AARGB and loads the left value into BARGB, which is
    // sound because a product does not depend on the order. The forms through a pointer end their
    // reads on byte 2 and store from there downward without reloading FSR0, so FSR0 must survive
    // the call. REMB2 + 2 is the register the row's title calls REMB0.
    expectSequences({
        {"1035: the left value into AARGB, then the call",
         [&] { runPost(1035, binary(I_MUL24S, v24(b), node(I_ADD24), {})); },
         cat({copy3("b", "AARGB2"), call("FXM2424S")})},
        {"1041: the right operand already in AARGB, the left value into BARGB",
         [&] { runPost(1041, binary(I_MUL24U, v24(b), node(I_ADD24), {})); },
         cat({copy3("b", "BARGB2"), call("FXM2424U")})},
        {"1040", [&] { runPost(1040, binary(I_MOD24S, v24(x), node(I_ADD24), {})); },
         cat({copy3("x", "AARGB2"), call("FXD2424S")})},
        {"1055: %= on a named object copies the remainder back",
         [&] { runPost(1055, binary(I_MOD24AS, obj24(b), node(I_ADD24), {})); },
         cat({copy3("b", "AARGB2"), call("FXD2424S"), copy3("REMB2", "b")})},
        {"1061: through a pointer, REMB0 written to byte 2 first",
         [&] { runPost(1061, binary(I_MOD24AS, through(ptr), node(I_ADD24), {})); },
         cat({{"movff ptr", "word2 FSR0L", "movff ptr + 1", "word2 FSR0L + 1", "movff POSTINC0", "word2 AARGB2",
               "movff POSTINC0", "word2 AARGB2 + 1", "movff INDF0", "word2 AARGB2 + 2"},
              call("FXD2424S"),
              {"movff REMB2 + 2", "word2 POSTDEC0", "movff REMB2 + 1", "word2 POSTDEC0", "movff REMB2",
               "word2 INDF0"}})},
        {"1056: a product through a pointer",
         [&] { runPost(1056, binary(I_MUL24AU, through(ptr), node(I_ADD24), {})); },
         cat({{"movff ptr", "word2 FSR0L", "movff ptr + 1", "word2 FSR0L + 1", "movff POSTINC0", "word2 AARGB2",
               "movff POSTINC0", "word2 AARGB2 + 1", "movff INDF0", "word2 AARGB2 + 2"},
              call("FXM2424U"),
              {"movff AARGB5 + 2", "word2 POSTDEC0", "movff AARGB5 + 1", "word2 POSTDEC0", "movff AARGB5",
               "word2 INDF0"}})},
    });
}

TEST_F(Arith24Test, SignedProductsByConstants)
{
    // The constant decides the sequence, and all() is needed because rule 1036 does its work
    // before the post-action stage.
    auto product = [&](uint32_t k, SymOffset dest) {
        all(1036, binary(I_MUL24S, v24(b), k24(k), dest));
    };
    // Two's complement over three bytes: NEGF sets the carry only when the low byte is 0, and only
    // then do the complemented upper bytes take the extra 1. For 0x000100 the bytes become 0x00,
    // 0xFE + 1 = 0xFF and 0xFF, which is 0xFFFF00, or -256.
    const Lines negateE = {"negf e, 1", "comf e + 1, 1, 1", "comf e + 2, 1, 1", "movlw 0", "addwfc e + 1, 1, 1",
                           "addwfc e + 2, 1, 1"};
    // One doubling. The carry is cleared first so that a 0 enters at bit 0, then passes each top
    // bit upward: 0x000080 becomes 0x000100. It must be cleared again before the next doubling, as
    // the last RLCF leaves the old bit 23 in it.
    const Lines shiftE = {"bcf STATUS, 0, 0", "rlcf e, 1, 1", "rlcf e + 1, 1, 1", "rlcf e + 2, 1, 1"};
    // Of the powers tried, 4 is done by shifts and 8 already by the library. Only the low 24 bits
    // of the constant count, so 0xFFFFFC and 0xFFFFFFFC both mean -4. For 256 the bytes move up by
    // one and b's byte 2 drops out of the 24-bit result. Zero gets no shortcut and goes through
    // the call.
    expectSequences({
        {"by 8: the library", [&] { product(8, e); },
         cat({copy3("b", "AARGB2"), {"movlw 8", "movwf BARGB2, 0", "clrf BARGB2 + 1, 0", "clrf BARGB2 + 2, 0"},
              call("FXM2424S"), copy3("AARGB5", "e")})},
        {"by 4: two shift steps", [&] { product(4, e); }, cat({copy3("b", "e"), {"movlb high( e )"}, shiftE, shiftE})},
        {"by -4: the shifts and the negation", [&] { product(0xFFFFFC, e); },
         cat({copy3("b", "e"), {"movlb high( e )"}, shiftE, shiftE, negateE})},
        {"by -4 held in 32 bits: the same", [&] { product(0xFFFFFFFC, e); },
         cat({copy3("b", "e"), {"movlb high( e )"}, shiftE, shiftE, negateE})},
        {"by 256: a byte move", [&] { product(256, e); },
         {"movff b + 1", "word2 e + 2", "movff b", "word2 e + 1", "movlb high( e )", "clrf e, 1"}},
        {"by -1", [&] { product(0xFFFFFF, e); }, cat({copy3("b", "e"), {"movlb high( e )"}, negateE})},
        {"by 1: the copy only", [&] { product(1, e); }, copy3("b", "e")},
        {"by 0: the library with three CLRF", [&] { product(0, e); },
         cat({copy3("b", "AARGB2"), {"clrf BARGB2, 0", "clrf BARGB2 + 1, 0", "clrf BARGB2 + 2, 0"},
              call("FXM2424S"), copy3("AARGB5", "e")})},
    });
    EXPECT_EQ(action(1036, POST), nullptr);
    // Multiplying in place by 1 needs no code, yet result must still be set, or a user of the
    // assignment's value would not know where to find it.
    PcodellNode *inPlace = binary(I_MUL24AS, obj24(b), k24(1), {});
    EXPECT_EQ(post(1046, inPlace), Lines{});
    EXPECT_TRUE(inPlace->result == b) << where(inPlace->result);
}

TEST_F(Arith24Test, NamedIncrementsAndDecrements)
{
    // W is set to 0 before the INCF, which on this processor sets the carry; the two ADDWFC then
    // add just that carry to the upper bytes.
    PcodellNode *member = step(I_PREINC24RAM, obj24(b + 5), 1, {});
    EXPECT_EQ(post(1063, member),
              (Lines{"movlb high( b + 5 )", "movlw 0", "incf b + 5, 1, 1", "addwfc b + 6, 1, 1", "addwfc b + 7, 1, 1"}));
    EXPECT_TRUE(member->result == b + 5) << where(member->result);
    // The postfix form copies the old value to d before changing b. The step 300 is split into 44
    // and 1, since 256 + 44 = 300. In a decrement a clear carry means a borrow: 0x000100 gives
    // 0xFF with borrow in byte 0, then 1 - 0 - 1 = 0 in byte 1, so 0x0000FF.
    expectSequences({
        {"1073: step 300 after the value: copy, then the step's two bytes and the carry",
         [&] { runPost(1073, step(I_PSTINC24RAM, obj24(b), 300, d)); },
         cat({copy3("b", "d"),
              {"movlb high( b )", "movlw 44", "addwf b, 1, 1", "movlw 1", "addwfc b + 1, 1, 1", "movlw 0",
               "addwfc b + 2, 1, 1"}})},
        {"1078: access decrement", [&] { runPost(1078, step(I_PSTDEC24RAM, obj24(a), 1, {})); },
         {"movlw 0", "decf a, 1, 0", "subwfb a + 1, 1, 0", "subwfb a + 2, 1, 0"}},
        {"1076: predecrement by 2", [&] { runPost(1076, step(I_PREDEC24RAM, obj24(a), 2, {})); },
         {"movlw 2", "subwf a, 1, 0", "movlw 0", "subwfb a + 1, 1, 0", "movlw 0", "subwfb a + 2, 1, 0"}},
    });
}

TEST_F(Arith24Test, IncrementsThroughFsr0AndOnTheFrame)
{
    // The pointer is a 16-bit computed value here, so it can go straight into FSR0L without a
    // temporary; that destination is checked in every row using this helper.
    auto viaPointer = [&](int rule, int opcode, uint32_t amount, SymOffset dest) {
        PcodellNode *pointer = node(I_ADD16);
        PcodellNode *p = step(opcode, node(I_IND24RAM16, pointer), amount, dest);
        all(rule, p);
        EXPECT_TRUE(pointer->dest == symAt(tsFSR0L, 0)) << where(pointer->dest);
    };
    // To deliver the old value, 1110 reads all three bytes first. Its third read steps down and
    // the extra MOVF steps down once more, so FSR0 is back on byte 0 for the increment; that MOVF
    // also changes W, hence the MOVLW after it. Rule 1116 likewise copies the old value through
    // PLUSW2 before it moves FSR2, since the offsets 3, 4 and 5 hold only for the unmoved pointer.
    expectSequences({
        {"1099: by one", [&] { viaPointer(1099, I_PSTINC24RAM, 1, {}); },
         {"movlw 0", "incf POSTINC0, 1, 0", "addwfc POSTINC0, 1, 0", "addwfc INDF0, 1, 0"}},
        {"1110: the old value first, FSR0 back on byte 0", [&] { viaPointer(1110, I_PSTINC24RAM, 1, d); },
         {"movff POSTINC0", "word2 d", "movff POSTINC0", "word2 d + 1", "movff POSTDEC0", "word2 d + 2",
          "movf POSTDEC0, 0, 0", "movlw 0", "incf POSTINC0, 1, 0", "addwfc POSTINC0, 1, 0", "addwfc INDF0, 1, 0"}},
        {"1113: the new value read back", [&] { viaPointer(1113, I_PREDEC24RAM, 1, d); },
         {"movlw 0", "decf POSTINC0, 1, 0", "subwfb POSTINC0, 1, 0", "subwfb INDF0, 1, 0", "movff POSTDEC0",
          "word2 d + 2", "movff POSTDEC0", "word2 d + 1", "movff INDF0", "word2 d"}},
        // A pointer to a pointer to ints: the object steps by 2, not by one.
        {"1101: by a step of 2", [&] { viaPointer(1101, I_PSTDEC24RAM, 2, {}); },
         {"movlw 2", "subwf POSTINC0, 1, 0", "movlw 0", "subwfb POSTINC0, 1, 0", "movlw 0", "subwfb INDF0, 1, 0"}},
        {"1110: by a step of 2 after the value", [&] { viaPointer(1110, I_PSTINC24RAM, 2, d); },
         {"movff POSTINC0", "word2 d", "movff POSTINC0", "word2 d + 1", "movff POSTDEC0", "word2 d + 2",
          "movf POSTDEC0, 0, 0", "movlw 2", "addwf POSTINC0, 1, 0", "movlw 0", "addwfc POSTINC0, 1, 0", "movlw 0",
          "addwfc INDF0, 1, 0"}},
        {"1103: frame offset 5", [&] { runPost(1103, step(I_PSTINC24RAM, frame(5), 1, {})); },
         {"movlw 5", "incf PLUSW2, 1, 0", "OC_BNZ 6", "movlw 6", "incf PLUSW2, 1, 0", "OC_BNZ 3", "movlw 7",
          "incf PLUSW2, 1, 0"}},
        {"1103: frame offset 0, a step of 2",
         [&] { runPost(1103, step(I_PSTINC24RAM, frame(0), 2, {})); },
         {"movlw 2", "addwf POSTINC2, 1, 0", "movlw 0", "addwfc POSTINC2, 1, 0", "movlw 0", "addwfc POSTDEC2, 1, 0",
          "movf POSTDEC2, 1, 0"}},
        {"1116: frame offset 3, a step of 2 after the value",
         [&] { runPost(1116, step(I_PSTDEC24RAM, frame(3), 2, d)); },
         {"movlw 3", "movff PLUSW2", "word2 d", "movlw 4", "movff PLUSW2", "word2 d + 1", "movlw 5", "movff PLUSW2",
          "word2 d + 2", "movlw 3", "addwf FSR2L, 1, 0", "movlw 2", "subwf POSTINC2, 1, 0", "movlw 0",
          "subwfb POSTINC2, 1, 0", "movlw 0", "subwfb POSTDEC2, 1, 0", "movf POSTDEC2, 1, 0", "movlw 3",
          "subwf FSR2L, 1, 0"}},
    });
}

TEST_F(Arith24Test, ProgramMemoryIncrementsAndDecrements)
{
    // Counterpart of viaPointer for program memory: the pointer must be computed into TBLPTRL, and
    // the indirection opcode tells a near object from a far one.
    auto viaTable = [&](int rule, int opcode, int indirection, uint32_t amount, SymOffset dest) {
        PcodellNode *pointer = node(I_ADD16);
        PcodellNode *p = step(opcode, node(indirection, pointer), amount, dest);
        all(rule, p);
        EXPECT_TRUE(pointer->dest == symAt(tsTBLPTRL, 0)) << where(pointer->dest);
    };
    // The sequences themselves are the program-memory generators'; here:
    // the pointer goes into TBLPTR and -- has rules of its own.
    const Lines dec = capture([&] { gen24RomPostDec(symAt(nullptr, 0), 1, pos()); });
    const Lines decValue = capture([&] { gen24RomPreDec(d, 1, pos()); });
    expectSequences({
        {"2732: x-- on a near object", [&] { viaTable(2732, I_PSTDEC24ROM, I_IND24ROM16, 1, {}); }, dec},
        {"2737: --x on a far object, its value", [&] { viaTable(2737, I_PREDEC24ROM, I_IND24ROM24, 1, d); },
         decValue},
    });
}

TEST_F(Arith24Test, NearProgramMemoryAccessesClearTblptruAbove64K)
{
    // Without a device of this size the test cannot show anything, so it stops here. The device
    // has to be selected before any sequence is generated, because the CLRF of TBLPTRU depends on
    // it.
    ASSERT_NE(largeProgramDevice(), 0);
    ASSERT_EQ(setupFileNames("unit.c", nullptr, nullptr, largeProgramDevice()), 0);
    const Lines inc = capture([&] { gen24RomPreInc(symAt(nullptr, 0), 1, pos()); });
    // A near address supplies only the low two bytes of TBLPTR, so TBLPTRU has to be cleared or it
    // would keep what an earlier access left there. Rule 1090 has a three-byte pointer, which
    // writes TBLPTRU itself, and so expects no CLRF.
    expectSequences({
        {"1086: the computed near pointer leaves TBLPTRU stale",
         [&] { all(1086, step(I_PREINC24ROM, node(I_IND24ROM16, node(I_ADD16)), 1, {})); },
         cat({{"clrf TBLPTRU, 0"}, inc})},
        {"1090 and the far forms load it", [&] { all(1090, step(I_PREINC24ROM, node(I_IND24ROM16, rv24()), 1, {})); },
         inc},
        {"1007: a 2-byte object address",
         [&] { runPost(1007, binary(I_ADD24A, object(arr, I_IND24ROM16), v24(a), {})); },
         {"movlw arr", "movwf TBLPTRL, 0", "movlw high( arr )", "movwf TBLPTRL + 1, 0", "clrf TBLPTRU, 0",
          "movf a, 0, 0", "tblrd", "addwf TABLAT, 1, 0", "tblwtpostinc", "tblrd", "movf a + 1, 0, 0",
          "addwfc TABLAT, 1, 0", "tblwtpostinc", "tblrd", "movf a + 2, 0, 0", "addwfc TABLAT, 1, 0", "tblwt"}},
    });
}

TEST_F(Arith24Test, ShiftsByW)
{
    // XORLW 0 sets the zero flag from W without changing it, so a count of 0 jumps over the loop.
    // Distances count from the branch: BZ 7 leads past the last line and BRANCH -5 back to the
    // BCF. A count of 2 runs the body twice, since DECFSZ skips the branch once W reaches 0;
    // counts of 24 or more shift every bit out.
    const Lines shlD = {"xorlw 0", "OC_BZ 7", "bcf STATUS, 0, 0", "rlcf d, 1, 0", "rlcf d + 1, 1, 0",
                        "rlcf d + 2, 1, 0", "decfsz WREG, 1, 0", "OC_BRANCH -5"};
    const Lines toFsr0 = {"movff ptr", "word2 FSR0L", "movff ptr + 1", "word2 FSR0L + 1"};
    const Lines indShl = capture([&] { wideIndShlW(3, pos()); });
    // The count waits in W, so whatever precedes the loop must spare W: the copy and the FSR0 load
    // use MOVFF, and 1175 uses only MOVLB. The right shift starts at byte 2 with a cleared carry,
    // so zeros enter from the top. Reading the object upward in 1178 relies on the shift leaving
    // FSR0 on byte 0.
    expectSequences({
        {"1168: the copy to d, also for a count of 0",
         [&] { runPost(1168, binary(I_SHL24, v24(x), node(I_CNST8), d)); }, cat({copy3("x", "d"), shlD})},
        {"1175: a banked object in place, one MOVLB before the loop",
         [&] { runPost(1175, binary(I_SHR24A, obj24(b), node(I_CNST8), {})); },
         {"movlb high( b )", "xorlw 0", "OC_BZ 7", "bcf STATUS, 0, 0", "rrcf b + 2, 1, 1", "rrcf b + 1, 1, 1",
          "rrcf b, 1, 1", "decfsz WREG, 1, 0", "OC_BRANCH -5"}},
        {"1178: through a pointer, the object read back upward",
         [&] { runPost(1178, binary(I_SHL24A, through(ptr), node(I_CNST8), d)); },
         cat({toFsr0, indShl,
              {"movff POSTINC0", "word2 d", "movff POSTINC0", "word2 d + 1", "movff INDF0", "word2 d + 2"}})},
        {"1176: through a pointer, a statement",
         [&] { runPost(1176, binary(I_SHL24A, through(ptr), node(I_CNST8), {})); }, cat({toFsr0, indShl})},
    });
}
