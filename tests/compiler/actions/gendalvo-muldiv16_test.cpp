// The 16-bit multiplication and division rules on built nodes: the forms
// the translator never reaches through C (the costlier duplicates 688 and
// 691, the library chains a later rule consumes), the banked flag of the
// signed access-bank products, and constants whose type code is not the
// operator's signedness.
#include "actions_fixture.h"
#include "targetsymbols.h"

namespace {

using Lines = std::vector<std::string>;

// Runs single selector rule actions on hand-built nodes and compares the instructions they emit,
// line by line, with expected lists. SetUp creates three words, the helpers wrap them in operand
// and operator nodes, and runPre or runPost then invokes one numbered rule. The tests cover
// products, divisions, the library registers and remainder assignment. Two of them also read back
// the fields an action leaves on its node, so there the order of runs and checks matters.
class MulDiv16ActionTest : public ActionTest {
protected:
    void SetUp() override
    {
        ActionTest::SetUp();
        a = var("a", 2);
        d = var("d", 2);
        // In the expected code x is reached by movff alone, which carries a full address, so no
        // bank selection for x appears.
        x = var("x", 2, V_FAR);
    }
    // The dest set here is where a plain operator puts its result; the assignment rules 729 and
    // 740 write back to their left operand, and their expected lines do not touch d.
    static PcodellNode *binary(int opcode, PcodellNode *l, PcodellNode *r, SymOffset dest)
    {
        PcodellNode *p = node(opcode, l, r);
        p->dest = dest;
        return p;
    }
    static PcodellNode *v16(SymOffset at) { return value(at, I_IND16RAM16); }
    SymOffset a{}, d{}, x{};
};

} // namespace

TEST_F(MulDiv16ActionTest, ProductsByConstantsOfEitherTypeCode)
{
    // -3 as an int: the partial products include the high byte 0xFF.
    const Lines minusThree = {"movff x", "word2 WREG", "mullw 253", "movff PRODL", "word2 d", "movff PRODL + 1",
                              "word2 d + 1", "mullw 255", "movf PRODL, 0, 0", "addwf d + 1, 1, 0", "movff x + 1",
                              "word2 WREG", "mullw 253", "movf PRODL, 0, 0", "addwf d + 1, 1, 0"};
    // With 0xFFFD the bytes are 253 and 255. For x = 2 the first product is 0x01FA, the low byte
    // of 2 * 255 adds 0xFE to the high byte, and x + 1 adds 0, giving 0xFFFA, which is -6. The
    // second mullw reuses WREG, so x + 1 is fetched only after it.
    expectSequences({
        {"688: unsigned, the constant's low two bytes unsigned",
         [&] { runPost(688, binary(I_MUL16U, v16(x), constant(INT_TYPE, 0xFFFD), d)); }, minusThree},
        {"691: signed, the same code", [&] { runPost(691, binary(I_MUL16S, v16(x), constant(INT_TYPE, 0xFFFD), d)); },
         minusThree},
        {"586: the same product by an unsigned 0xFFFD",
         [&] { runPost(586, binary(I_MUL16U, v16(x), constant(UINT_TYPE, 0xFFFD), d)); }, minusThree},
        {"584: a signed product into an access word still selects its bank and writes it banked",
         [&] { runPost(584, binary(I_MUL16S, v16(x), constant(INT_TYPE, 2), d)); },
         {"movff x", "word2 d", "movff x + 1", "word2 d + 1", "movlb high( d )", "bcf STATUS, 0, 0", "rlcf d, 1, 1",
          "rlcf d + 1, 1, 1"}},
    });
}

TEST_F(MulDiv16ActionTest, UnsignedDivisorIsNeverNegative)
{
    // An unsigned division by a constant whose type code is a signed int
    // with all bits set divides by 65535; a negation would give -x.
    const Lines byAllOnes = {"movff x", "word2 AARGB1", "movff x + 1", "word2 AARGB1 + 1", "setf BARGB0, 0",
                             "setf BARGB1, 0", "call FXD1616U, 0", "word2 FXD1616U", "movff AARGB1", "word2 d",
                             "movff AARGB1 + 1", "word2 d + 1"};
    // For x = 5 the unsigned quotient is 0, while negation would give 0xFFFB. In the 580 row negf
    // sets carry only when the low byte was 0, and comf and movlw leave it alone for addwfc:
    // 0x0100 becomes 0xFF00.
    expectSequences({
        {"582: int-typed 0xFFFF", [&] { runPost(582, binary(I_DIV16U, v16(x), constant(INT_TYPE, 0xFFFF), d)); },
         byAllOnes},
        {"582: unsigned 0xFFFF", [&] { runPost(582, binary(I_DIV16U, v16(x), constant(UINT_TYPE, 0xFFFF), d)); },
         byAllOnes},
        {"580: a signed division by the same bits negates",
         [&] { runPost(580, binary(I_DIV16S, v16(x), constant(UINT_TYPE, 0xFFFF), d)); },
         {"movff x", "word2 d", "movff x + 1", "word2 d + 1", "negf d, 0", "comf d + 1, 1, 0", "movlw 0",
          "addwfc d + 1, 1, 0"}},
        {"729: unsigned /= 0x8000 on an access word (not a shift the sequence has)",
         [&] { runPost(729, binary(I_DIV16AU, object(a, I_IND16RAM8), constant(INT_TYPE, 0x8000), d)); },
         {"movff a", "word2 AARGB1", "movff a + 1", "word2 AARGB1 + 1", "movlw 128", "movwf BARGB0, 0", "movlw 0",
          "movwf BARGB1, 0", "call FXD1616U, 0", "word2 FXD1616U", "movff AARGB1", "word2 a", "movff AARGB1 + 1",
          "word2 a + 1"}},
    });
}

TEST_F(MulDiv16ActionTest, LibraryChains)
{
    // One node serves both runs, and each overwrites its dest, so the checks for 515 must come
    // before 516 runs.
    PcodellNode *arg = node(I_ADD16);
    runPre(515, arg);
    EXPECT_EQ(arg->dest.sym, tsAARGB1);
    EXPECT_EQ(arg->dest.offset, 0);
    runPre(516, arg);
    EXPECT_EQ(arg->dest.sym, tsBARGB1);
    for (int rule : {520, 521, 522})
        EXPECT_EQ(action(rule, POST), nullptr) << rule;

    // The node stays I_DIV16U for all four rules because the rule, not the opcode, picks the
    // source registers. The product's low byte is in AARGB3 and its high byte in AARGB2, so 519
    // cannot use a + 1 offset as the others do.
    PcodellNode *result = node(I_DIV16U);
    result->dest = d;
    expectSequences({
        {"517: a quotient copied on", [&] { runPost(517, result); },
         {"movff AARGB1", "word2 d", "movff AARGB1 + 1", "word2 d + 1"}},
        {"518: a remainder", [&] { runPost(518, result); }, {"movff REMB1", "word2 d", "movff REMB1 + 1", "word2 d + 1"}},
        {"519: a product, its two registers named", [&] { runPost(519, result); },
         {"movff AARGB3", "word2 d", "movff AARGB2", "word2 d + 1"}},
        {"603: the quotient's low byte", [&] { runPost(603, result); }, {"movf AARGB1, 0, 0"}},
    });
}

TEST_F(MulDiv16ActionTest, RemainderAssignmentKeepsTheObjectAsItsValue)
{
    // The divisor is a bare node that is not reduced here, so the expected lines load only the
    // dividend.
    PcodellNode *p = binary(I_MOD16AS, object(x, I_IND16RAM16), node(I_ADD16), d);
    expectSequences({
        {"740: x %= b", [&] { runPost(740, p); },
         {"movff x", "word2 AARGB1", "movff x + 1", "word2 AARGB1 + 1", "call FXD1616S, 0", "word2 FXD1616S",
          "movff REMB1", "word2 x", "movff REMB1 + 1", "word2 x + 1"}},
    });
    // Checked after the action has run: the value of the assignment is x itself, not the d given
    // as dest.
    EXPECT_EQ(p->result.sym, x.sym);
}
