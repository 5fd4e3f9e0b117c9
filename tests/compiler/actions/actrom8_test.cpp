// The compound assignments on program-memory bytes: the address forms, the
// operators and the results on built nodes, and C text through the matcher
// and the reducer.
#include "actions_fixture.h"
#include "reduce_fixture.h"

#include "targetsymbols.h"

namespace {

using Lines = std::vector<std::string>;

// The first list is taken by value and extended as a copy, so near_, copy16 and the other fixture
// lists stay unchanged and can be reused from row to row, also in nested calls.
Lines concat(Lines a, const Lines &b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

class ActRom8Test : public ActionTest {
protected:
    void SetUp() override
    {
        ActionTest::SetUp();
        t = var("t");
        v = var("v", 1, V_FAR);
        n = var("n");
        p16 = var("p", 2, V_FAR);
        p24 = var("q", 3, V_FAR);
    }
    static PcodellNode *k8(uint32_t k)
    {
        return constant(UCHAR_TYPE, k, I_CNST8);
    }
    // The left operand forms: a named object, a pointer value, a pointer
    // that computed itself into TBLPTR.
    PcodellNode *named(int opcode = I_IND8ROM16) const
    {
        // The default opcode serves the far rows too: rules 133, 369 and 421 get this same node
        // and still expect the upper address byte, so the address width there follows from the
        // rule and not from the node.
        return object(t, opcode);
    }
    static PcodellNode *pointer(int opcode, SymOffset at)
    {
        return node(opcode, value(at));
    }
    static PcodellNode *computed(int opcode)
    {
        // The I_ADD16 kid is given no value. Sequences built on this form start at the operand
        // load, because TBLPTR counts as filled by the pointer's own code.
        return node(opcode, node(I_ADD16));
    }
    SymOffset t{}, v{}, n{}, p16{}, p24{};

    const Lines near_ = {"movlw t", "movwf TBLPTRL, 0", "movlw high( t )", "movwf TBLPTRL + 1, 0"};
    // Built from near_, which has to stay declared above it, since members are initialized in
    // declaration order.
    const Lines far_ = concat(near_, {"movlw upper( t )", "movwf TBLPTRL + 2, 0"});
    const Lines copy16 = {"movff p", "word2 TBLPTRL", "movff p + 1", "word2 TBLPTRL + 1"};
    const Lines copy24 = {"movff q", "word2 TBLPTRL", "movff q + 1", "word2 TBLPTRL + 1", "movff q + 2",
                          "word2 TBLPTRL + 2"};
    // MOVFF takes full addresses, so v is read from its bank without a MOVLB.
    const Lines vIntoW = {"movff v", "word2 WREG"};
};

} // namespace

TEST_F(ActRom8Test, AddressFormsAndResults)
{
    // Kept outside the table because the same node goes through the pre-action afterwards.
    PcodellNode *c = node(I_ADD8A, computed(I_IND8ROM16), k8(5));
    // The address comes before the operand because the named forms build it through W, which would
    // overwrite an operand already there. The byte is then read into TABLAT, changed there and
    // written back; the rules that also give a value end by copying TABLAT to W. SUBWF computes
    // file minus W, so W holds the right operand.
    expectSequences({
        {"+= v, near object (130)", [&] { runPost(130, node(I_ADD8A, named(), value(v))); },
         concat(concat(near_, vIntoW), {"tblrd", "addwf TABLAT, 1, 0", "tblwt"})},
        {"+= v into W, far object (133)", [&] { runPost(133, node(I_ADD8A, named(), value(v))); },
         concat(concat(far_, vIntoW), {"tblrd", "addwf TABLAT, 1, 0", "tblwt", "movf TABLAT, 0, 0"})},
        {"+= v, near pointer (134)", [&] { runPost(134, node(I_ADD8A, pointer(I_IND8ROM16, p16), value(v))); },
         concat(concat(copy16, vIntoW), {"tblrd", "addwf TABLAT, 1, 0", "tblwt"})},
        {"+= v, far pointer (136)", [&] { runPost(136, node(I_ADD8A, pointer(I_IND8ROM24, p24), value(v))); },
         concat(concat(copy24, vIntoW), {"tblrd", "addwf TABLAT, 1, 0", "tblwt"})},
        {"+= 5, pointer computed into TBLPTR (138)", [&] { runPost(138, c); },
         {"movlw 5", "tblrd", "addwf TABLAT, 1, 0", "tblwt"}},
        {"+= 5 into W, far pointer computed (141)",
         [&] { runPost(141, node(I_ADD8A, computed(I_IND8ROM24), k8(5))); },
         {"movlw 5", "tblrd", "addwf TABLAT, 1, 0", "tblwt", "movf TABLAT, 0, 0"}},
        {"-= v into W, near object (157)", [&] { runPost(157, node(I_SUB8A, named(), value(v))); },
         concat(concat(near_, vIntoW), {"tblrd", "subwf TABLAT, 1, 0", "tblwt", "movf TABLAT, 0, 0"})},
    });
    EXPECT_EQ(pre(138, c), Lines{});
    // The I_ADD16 under the indirection has to know its destination before its own code is made,
    // so this is the work of the pre-action, which emits nothing itself.
    EXPECT_TRUE(c->left->left->dest == symAt(tsTBLPTRL)) << where(c->left->left->dest);
}

TEST_F(ActRom8Test, Operators)
{
    // MULWF leaves its product in PRODH:PRODL, so the low byte has to be moved back into TABLAT.
    // That byte is the same for signed operands: 0xFF * 7 is 0x6F9, and 0xF9 is -7. The division
    // rows pass a bare constant node, since the expected code loads the dividend but no divisor;
    // the quotient is taken from AARGB0, the remainder from REMB0.
    expectSequences({
        {"-= 1, far pointer computed (166)", [&] { runPost(166, node(I_SUB8A, computed(I_IND8ROM24), k8(1))); },
         {"movlw 1", "tblrd", "subwf TABLAT, 1, 0", "tblwt"}},
        {"*= v (197)", [&] { runPost(197, node(I_MUL8AU, named(), value(v))); },
         concat(concat(near_, vIntoW), {"tblrd", "mulwf TABLAT, 0", "movff PRODL", "word2 TABLAT", "tblwt"})},
        {"signed *= 7, pointer computed (218)", [&] { runPost(218, node(I_MUL8AS, computed(I_IND8ROM16), k8(7))); },
         {"movlw 7", "tblrd", "mulwf TABLAT, 0", "movff PRODL", "word2 TABLAT", "tblwt", "movf TABLAT, 0, 0"}},
        {"/= (275)", [&] { runPost(275, node(I_DIV8AU, named(), node(I_CNST8))); },
         concat(near_, {"tblrd", "movff TABLAT", "word2 AARGB0", "call FXD0808U, 0", "word2 FXD0808U", "movff AARGB0",
                     "word2 TABLAT", "tblwt"})},
        {"signed %= into W, near pointer (304)",
         [&] { runPost(304, node(I_MOD8AS, pointer(I_IND8ROM16, p16), node(I_CNST8))); },
         concat(copy16, {"tblrd", "movff TABLAT", "word2 AARGB0", "call FXD0808S, 0", "word2 FXD0808S", "movff REMB0",
                      "word2 TABLAT", "tblwt", "movf TABLAT, 0, 0"})},
        {"&= v into W, far pointer (326)", [&] { runPost(326, node(I_BAND8A, pointer(I_IND8ROM24, p24), value(v))); },
         concat(concat(copy24, vIntoW), {"tblrd", "andwf TABLAT, 1, 0", "tblwt", "movf TABLAT, 0, 0"})},
        {"|= 0x81, pointer computed (351)", [&] { runPost(351, node(I_BOR8A, computed(I_IND8ROM16), k8(0x81))); },
         {"movlw 129", "tblrd", "iorwf TABLAT, 1, 0", "tblwt"}},
        {"^= v, far object (369)", [&] { runPost(369, node(I_BXOR8A, named(), value(v))); },
         concat(concat(far_, vIntoW), {"tblrd", "xorwf TABLAT, 1, 0", "tblwt"})},
    });
}

TEST_F(ActRom8Test, Shifts)
{
    // MOVLW and MOVFF set no flags, so XORLW 0 tests the count in W without changing it. Without
    // the skip a count of 0 would be decremented to 255 and the loop would run 256 times. RRNCF
    // wraps bit 0 into bit 7, which BCF then clears: 0x05 becomes 0x82, then 0x02.
    const Lines right = {"xorlw 0", "OC_BZ 7", "tblrd", "rrncf TABLAT, 1, 0", "bcf TABLAT, 7, 0",
                         "decfsz WREG, 1, 0", "OC_BRANCH -3", "tblwt"};
    // The mirror image: bit 7 wraps into bit 0 and is cleared there, so 0x81 becomes 0x03, then
    // 0x02.
    const Lines left = {"xorlw 0", "OC_BZ 7", "tblrd", "rlncf TABLAT, 1, 0", "bcf TABLAT, 0, 0",
                        "decfsz WREG, 1, 0", "OC_BRANCH -3", "tblwt"};
    PcodellNode *shifted = node(I_SHR8A, named(), value(n));
    // A constant count gets the same run-time loop as a variable one, even a count of 0; the rows
    // differ in how the address and the count are loaded.
    expectSequences({
        {">>= access count (418)", [&] { runPost(418, shifted); }, concat(concat(near_, {"movf n, 0, 0"}), right)},
        {">>= banked count, far object (421)", [&] { runPost(421, node(I_SHR8A, named(), value(v))); },
         concat(concat(far_, vIntoW), right)},
        {"<<= banked count (424)", [&] { runPost(424, node(I_SHL8A, named(), value(v))); },
         concat(concat(near_, vIntoW), left)},
        {">>= 3, pointer computed (426)", [&] { runPost(426, node(I_SHR8A, computed(I_IND8ROM16), k8(3))); },
         concat({"movlw 3"}, right)},
        {"<<= 0, far pointer computed (433)", [&] { runPost(433, node(I_SHL8A, computed(I_IND8ROM24), k8(0))); },
         concat({"movlw 0"}, left)},
        {">>= access count, far pointer (429)",
         [&] { runPost(429, node(I_SHR8A, pointer(I_IND8ROM24, p24), value(n))); },
         concat(concat(copy24, {"movf n, 0, 0"}), right)},
        {"<<= banked count, near pointer (436)",
         [&] { runPost(436, node(I_SHL8A, pointer(I_IND8ROM16, p16), value(v))); },
         concat(concat(copy16, vIntoW), left)},
    });
    // A zero count skips the read and the write; the loop's branch is on the
    // rotation.
    const Capture c = runSequence([&] { runPost(426, node(I_SHR8A, computed(I_IND8ROM16), k8(3))); });
    // Offsets count records from the branch itself: the OC_BZ 7 at record 2 lands on 2 + 7 = 9,
    // one past the TBLWT at record 8.
    EXPECT_EQ(landsOn(c, 2), "#9: end");
    EXPECT_EQ(landsOn(c, 7), "#4: rrncf TABLAT, 1, 0");
}

namespace {

// Here C text is compiled and the selector has to find the rule, while the tests above name the
// rule by number.
class Rom8SelectionTest : public ReduceTest {};

} // namespace

// Both assignments are statements whose value is unused, so no copy of TABLAT to W follows the
// write. The parentheses around the expected lists keep their commas from splitting the macro's
// arguments.
TEST_F(Rom8SelectionTest, CompoundAssignmentsFromC)
{
    // The address as constants, then the operand into W.
    EXPECT_EQ(body(compile("rom unsigned char t;\nunsigned char far v;\nvoid f(void) { t += v; }"), "f"),
              (Lines{"OC_BBLOCK", "movlw t", "movwf TBLPTRL, 0", "movlw high( t )", "movwf TBLPTRL + 1, 0",
                     "movff v", "word2 WREG", "tblrd", "addwf TABLAT, 1, 0", "tblwt", "OC_EBLOCK",
                     "OC_LABEL: #return_lbl00000", "return 0"}));
    // A far pointer variable: its three bytes into TBLPTR; the shift count
    // of an access-bank byte by MOVF.
    EXPECT_EQ(body(compile("#pragma udata access fast\nnear unsigned char n;\n#pragma udata\n"
                           "far rom unsigned char *q;\nvoid f(void) { *q >>= n; }"),
                   "f"),
              (Lines{"OC_BBLOCK", "movff q", "word2 TBLPTRL", "movff q + 1", "word2 TBLPTRL + 1", "movff q + 2",
                     "word2 TBLPTRL + 2", "movf n, 0, 0", "xorlw 0", "OC_BZ 7", "tblrd", "rrncf TABLAT, 1, 0",
                     "bcf TABLAT, 7, 0", "decfsz WREG, 1, 0", "OC_BRANCH -3", "tblwt", "OC_EBLOCK",
                     "OC_LABEL: #return_lbl00000", "return 0"}));
}
