// 24-bit arithmetic through the selector: C text labelled, reduced with the
// rule actions, and the statements' records before the optimizer; which
// rule the -x trace shows for each construct.
#include "reduce_fixture.h"

#include <algorithm>

namespace {

using Lines = std::vector<std::string>;

// Access values a, x and an access byte c; banked values b, d, e; a pointer
// p; objects in program memory, near and far.
const char kArith24Decls[] = "#pragma udata access acc\n"
                             "near short long a, x;\n"
                             "near unsigned char c;\n"
                             "#pragma udata\n"
                             "short long b, d, e;\n"
                             "unsigned short long u, w;\n"
                             "short long *p;\n"
                             "rom short long ro;\n"
                             "far rom short long fo;\n";

class Arith24SelectionTest : public StatementRowsTest {
protected:
    Arith24SelectionTest() : StatementRowsTest(kArith24Decls) {}

    // Whether the trace shows the rule's text.
    static bool traced(const Reduction &r, const std::string &rule)
    {
        return std::any_of(r.trace.begin(), r.trace.end(),
                           [&](const std::string &line) { return line.find(rule) != std::string::npos; });
    }
};

} // namespace

TEST_F(Arith24SelectionTest, TwoValuesAndCompoundAssignments)
{
    expectRows({
        {"banked b + d into banked e: MOVLB of the left operand only", "e = b + d;",
         {"movlb high( b )", "movff d", "word2 WREG", "addwf b, 0, 1", "movff WREG", "word2 e", "movff d + 1",
          "word2 WREG", "addwfc b + 1, 0, 1", "movff WREG", "word2 e + 1", "movff d + 2", "word2 WREG",
          "addwfc b + 2, 0, 1", "movff WREG", "word2 e + 2"}},
        {"an access minuend needs no bank", "d = a - b;",
         {"movff b", "word2 WREG", "subwf a, 0, 0", "movff WREG", "word2 d", "movff b + 1", "word2 WREG",
          "subwfb a + 1, 0, 0", "movff WREG", "word2 d + 1", "movff b + 2", "word2 WREG", "subwfb a + 2, 0, 0",
          "movff WREG", "word2 d + 2"}},
        {"in place", "b = b & d;",
         {"movlb high( b )", "movff d", "word2 WREG", "andwf b, 1, 1", "movff d + 1", "word2 WREG",
          "andwf b + 1, 1, 1", "movff d + 2", "word2 WREG", "andwf b + 2, 1, 1"}},
        {"a compound assignment on a banked object, one MOVLB", "e -= b;",
         {"movlb high( e )", "movff b", "word2 WREG", "subwf e, 1, 1", "movff b + 1", "word2 WREG",
          "subwfb e + 1, 1, 1", "movff b + 2", "word2 WREG", "subwfb e + 2, 1, 1"}},
        {"through a pointer", "*p += 5;",
         {"movff p", "word2 FSR0L", "movff p + 1", "word2 FSR0L + 1", "movlw 5", "addwf POSTINC0, 1, 0", "movlw 0",
          "addwfc POSTINC0, 1, 0", "movlw 0", "addwfc INDF0, 1, 0"}},
    });
}

TEST_F(Arith24SelectionTest, RulesTheTraceShows)
{
    struct Case {
        const char *body;
        const char *rule;
    };
    const Case cases[] = {
        {"u = u * w;", "rv24ram16: mul24result"},
        {"u = u / w;", "aarg24result: I_DIV24U(v24ram16,barg24)"},
        {"b %= d;", "v24ram16: I_MOD24AS(obj24ram16,barg24)"},
        {"e = b * 4;", "rv24ram16: I_MUL24S(v24ram16,I_CNST24)"},
        {"e = b << c;", "rv24ram16: I_SHL24(v24ram16,wreg)"},
        {"x >>= c;", "v24ram8: I_SHR24A(obj24ram8,wreg)"},
        {"e = b++;", "rv24ram16: I_PSTINC24RAM(obj24ram16)"},
        {"(*p)--;", "stmt: I_PSTDEC24RAM(I_IND24RAM16(rv16ram8))"},
        {"ro += b;", "obj24rom16: I_ADD24A(obj24rom16,v24ram16)"},
        {"fo *= b;", "obj24rom24: I_MUL24AS(obj24rom24,barg24)"},
        {"ro++;", "stmt: I_PSTINC24ROM(I_IND24ROM16(rv16ram8))"},
        // -- in program memory: the rules added beside the ++ ones.
        {"ro--;", "stmt: I_PSTDEC24ROM(I_IND24ROM16(rv16ram8))"},
        {"e = --ro;", "rv24ram16: I_PREDEC24ROM(I_IND24ROM16(rv16ram8))"},
        {"fo--;", "stmt: I_PSTDEC24ROM(I_IND24ROM24(rv24ram8))"},
        {"e = fo--;", "rv24ram16: I_PSTDEC24ROM(I_IND24ROM24(rv24ram8))"},
    };
    for (const Case &c : cases) {
        const Reduction r = compileBody(c.body);
        EXPECT_EQ(getErrorCount(), 0u) << r.printed;
        EXPECT_TRUE(traced(r, c.rule)) << c.body << " should use " << c.rule << "\n" << r.printed;
    }
}

namespace {

// Every node of the tree, in pre-order.
template <typename Visit> void visitNodes(PcodellNode *n, Visit visit)
{
    if (n == nullptr)
        return;
    visit(n);
    visitNodes(n->left, visit);
    visitNodes(n->right, visit);
}

} // namespace

// x = x + c where c is widened as a 16-bit byte operand (I_C8TO16U, a tree
// the translator leaves to the 24-bit widening): the move rule hands x
// itself to the addition as its destination, which adds in place instead of
// clearing x's upper bytes before reading them.
TEST_F(Arith24SelectionTest, AByteAddedToAValueInItsOwnPlaceFromTheMoveRule)
{
    const Reduction r =
        compileEdited(std::string(kArith24Decls) + "void f(void)\n{\nx = x + c;\n}\n", [](PcodellList *list) {
            for (PcodellList *item = list; item != nullptr; item = item->next)
                visitNodes(item->tree, [](PcodellNode *n) {
                    if (n->opcode == I_C8TO24U)
                        n->opcode = I_C8TO16U;
                });
        });
    EXPECT_TRUE(traced(r, "rv24ram8: I_ADD24(v24ram8,I_C8TO16U(wreg))")) << r.printed;
    const Lines all = body(r, "f");
    auto begin = std::find(all.begin(), all.end(), "OC_BBLOCK");
    auto end = std::find(all.begin(), all.end(), "OC_EBLOCK");
    ASSERT_TRUE(begin != all.end() && end != all.end());
    EXPECT_EQ(Lines(begin + 1, end),
              (Lines{"movf c, 0, 0", "addwf x, 1, 0", "movlw 0", "addwfc x + 1, 1, 0", "addwfc x + 2, 1, 0"}));
}
