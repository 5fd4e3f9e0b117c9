// The 32-bit increments, decrements and shifts on built nodes, for the
// trees C does not build: steps other than 1, a wide value as a
// program-memory address, a shift count of 0 into another long, and the
// two pointer shift forms that must agree.
#include "actions_fixture.h"

#include "gendalvotmp.h"

namespace {

using Lines = std::vector<std::string>;

class IncDecShift32Test : public ActionTest {
protected:
    void SetUp() override
    {
        ActionTest::SetUp();
        x = var("x", 4);
        d = var("d", 4);
        ptr = var("ptr", 2);
        b = var("b", 4, V_FAR);
    }
    SymOffset x{}, d{}, ptr{}, b{};
};

TEST_F(IncDecShift32Test, NamedObjectsBySteps)
{
    auto step = [&](int opcode, SymOffset o, uint32_t s) {
        PcodellNode *p = node(opcode, object(o, I_IND32RAM16));
        p->data.expr.step = s;
        p->dest = d;
        return p;
    };
    expectSequences({
        {"step 3 on an access long (1310)", [&] { runPost(1310, step(I_PREINC32RAM, x, 3)); },
         {"movlw 3", "addwf x, 1, 0", "movlw 0", "addwfc x + 1, 1, 0", "movlw 0", "addwfc x + 2, 1, 0", "movlw 0",
          "addwfc x + 3, 1, 0"}},
        {"step 0x1234 subtracted, banked (1323)", [&] { runPost(1323, step(I_PREDEC32RAM, b, 0x1234)); },
         {"movlb high( b )", "movlw 52", "subwf b, 1, 1", "movlw 18", "subwfb b + 1, 1, 1", "movlw 0",
          "subwfb b + 2, 1, 1", "movlw 0", "subwfb b + 3, 1, 1"}},
        {"post-increment by 2 as a value: the old bytes first (1319)",
         [&] { runPost(1319, step(I_PSTINC32RAM, b, 2)); },
         {"movff b", "word2 d", "movff b + 1", "word2 d + 1", "movff b + 2", "word2 d + 2", "movff b + 3",
          "word2 d + 3", "movlb high( b )", "movlw 2", "addwf b, 1, 1", "movlw 0", "addwfc b + 1, 1, 1", "movlw 0",
          "addwfc b + 2, 1, 1", "movlw 0", "addwfc b + 3, 1, 1"}},
    });
    PcodellNode *pre = step(I_PREINC32RAM, b + 4, 1);
    runPost(1309, pre);
    EXPECT_TRUE(pre->result == b + 4) << where(pre->result);
}

// A wide value as a program-memory address: three bytes of the node's
// temporary into TBLPTR, never a fourth byte past TBLPTRU.
TEST_F(IncDecShift32Test, WideProgramMemoryAddressFillsOnlyTheTablePointer)
{
    createTempDataSymbol();
    for (int rule : {1336, 1337, 1338, 1339}) {
        PcodellNode *address = node(I_ADD32);
        const int opcode = rule == 1336 || rule == 1338 ? I_PREINC32ROM : I_PSTINC32ROM;
        PcodellNode *p = node(opcode, node(I_IND32ROM16, address));
        p->data.expr.step = 1;
        p->dest = d;
        EXPECT_EQ(pre(rule, p), Lines{}) << rule;
        ASSERT_EQ(p->tempSize, 4) << rule;
        EXPECT_TRUE(address->dest == p->temp) << rule;
        const Lines code = post(rule, p);
        const std::string t = p->temp.sym->name;
        const std::string at = p->temp.offset == 0 ? t : t + " + " + std::to_string(p->temp.offset);
        const Lines load = {"movff " + at, "word2 TBLPTRL", "movff " + t + " + " + std::to_string(p->temp.offset + 1),
                            "word2 TBLPTRL + 1", "movff " + t + " + " + std::to_string(p->temp.offset + 2),
                            "word2 TBLPTRL + 2"};
        ASSERT_GE(code.size(), load.size()) << rule;
        EXPECT_EQ(Lines(code.begin(), code.begin() + 6), load) << rule;
        EXPECT_EQ(code[6], "tblrd") << rule;
    }
}

TEST_F(IncDecShift32Test, ShiftByConstantZeroIntoAnotherLongCopies)
{
    const Lines copy = {"movff x", "word2 d", "movff x + 1", "word2 d + 1", "movff x + 2", "word2 d + 2",
                        "movff x + 3", "word2 d + 3"};
    for (int rule : {1452, 1453, 1454, 1455}) {
        PcodellNode *p = node(I_SHR32, value(x, I_IND32RAM16), constant(UCHAR_TYPE, 0, I_CNST8));
        p->dest = d;
        EXPECT_EQ(post(rule, p), copy) << rule;
    }
}

TEST_F(IncDecShift32Test, PointerShiftFormsOfEitherResultAgree)
{
    auto shift = [&](int opcode, int ind) {
        PcodellNode *p = node(opcode, node(ind, value(ptr)), node(I_NOP));
        p->dest = d;
        return p;
    };
    const Lines left = post(1448, shift(I_SHL32A, I_IND32RAM16));
    EXPECT_EQ(post(1449, shift(I_SHL32A, I_IND32RAM8)), left);
    const Lines tail = {"movff POSTINC0", "word2 d", "movff POSTINC0", "word2 d + 1", "movff POSTINC0",
                        "word2 d + 2", "movff INDF0", "word2 d + 3"};
    ASSERT_GE(left.size(), tail.size());
    EXPECT_EQ(Lines(left.end() - static_cast<long>(tail.size()), left.end()), tail);
    EXPECT_EQ(post(1451, shift(I_SHR32A, I_IND32RAM8)), post(1450, shift(I_SHR32A, I_IND32RAM16)));
}

// -- on a long in program memory (rules added beyond the base ones,
// after the ++ forms): the borrow leaves the statement form early once it
// is spent; the value forms read and write every byte.
TEST_F(IncDecShift32Test, DecrementsInProgramMemory)
{
    auto dec = [&](int opcode, SymOffset dest) {
        PcodellNode *p = node(opcode, node(I_IND32ROM16, node(I_ADD16)));
        p->data.expr.step = 1;
        p->dest = dest;
        return p;
    };
    expectSequences({
        {"--*p as a statement (2739)", [&] { runPost(2739, dec(I_PREDEC32ROM, d)); },
         {"tblrd", "decf TABLAT, 1, 0", "tblwtpostinc", "OC_BC 12", "tblrd", "decf TABLAT, 1, 0", "tblwtpostinc",
          "OC_BC 8", "tblrd", "decf TABLAT, 1, 0", "tblwtpostinc", "OC_BC 4", "tblrd", "decf TABLAT, 1, 0",
          "tblwt"}},
        {"(*p)-- as a value: each old byte first (2742)", [&] { runPost(2742, dec(I_PSTDEC32ROM, d)); },
         {"tblrd", "movff TABLAT", "word2 d", "decf TABLAT, 1, 0", "tblwtpostinc", "tblrd", "movff TABLAT",
          "word2 d + 1", "movlw 0", "subwfb TABLAT, 1, 0", "tblwtpostinc", "tblrd", "movff TABLAT", "word2 d + 2",
          "movlw 0", "subwfb TABLAT, 1, 0", "tblwtpostinc", "tblrd", "movff TABLAT", "word2 d + 3",
          "movlw 0", "subwfb TABLAT, 1, 0", "tblwt"}},
    });
    // The statement forms of either operator are one sequence.
    EXPECT_EQ(post(2740, dec(I_PSTDEC32ROM, d)), post(2739, dec(I_PREDEC32ROM, d)));
}

} // namespace
