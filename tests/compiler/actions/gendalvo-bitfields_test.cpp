// The bit-field rules that C does not reach through the selector, on built
// nodes: stores through a far program-memory pointer (the table pointer's
// three bytes pushed and popped around W, the constant's value cut to the
// field) and the table pointer stepped to a field's byte.
#include "actions_fixture.h"

namespace {

class BitfieldActionTest : public ActionTest {
protected:
    // The node naming the field's byte (a bitfromp kid): the member's byte
    // offset and bits.
    static PcodellNode *field(int32_t offset, int32_t start, int32_t width, bool isSigned)
    {
        PcodellNode *p = node(I_BITFROM16);
        p->data.expr.member.offset = offset;
        p->data.expr.member.bitOffset = start;
        p->data.expr.member.bitWidth = width;
        p->data.expr.member.isSigned = isSigned;
        return p;
    }
    // The field's bits as the advancing rule leaves them.
    static PcodellNode *named(int32_t start, int32_t width, bool isSigned)
    {
        PcodellNode *p = field(0, start, width, isSigned);
        p->bits.start = start;
        p->bits.width = width;
        p->bits.isSigned = isSigned;
        return p;
    }
};

} // namespace

TEST_F(BitfieldActionTest, WThroughAFarProgramMemoryPointerKeepsFsr1)
{
    // y5 at bits 3-7: the pushes before the right operand, then FSR1 back
    // onto the last pushed byte without touching W, the pops in reverse with
    // the last from INDF1 (FSR1 ends where it began), and the store.
    PcodellNode *p = node(I_MOV8, node(I_IND8ROM24, named(3, 5, false)), node(I_ADD8));
    EXPECT_EQ(in(2250, p), (std::vector<std::string>{"movff TBLPTRL", "word2 POSTINC1", "movff TBLPTRH",
                                                     "word2 POSTINC1", "movff TBLPTRU", "word2 POSTINC1"}));
    EXPECT_EQ(post(2250, p),
              (std::vector<std::string>{"movf POSTDEC1, 1, 0", "movff POSTDEC1", "word2 TBLPTRU", "movff POSTDEC1",
                                        "word2 TBLPTRH", "movff INDF1", "word2 TBLPTRL", "tblrd", "andlw 31",
                                        "rlncf WREG, 1, 0", "rlncf WREG, 1, 0", "rlncf WREG, 1, 0",
                                        "movwf INDF1, 0", "movlw 7", "andwf TABLAT, 1, 0", "movf INDF1, 0, 0",
                                        "iorwf TABLAT, 1, 0", "tblwt"}));
}

TEST_F(BitfieldActionTest, ConstantsThroughAFarProgramMemoryPointerCarryTheFieldsValue)
{
    struct Case {
        int32_t start, width;
        bool isSigned;
        uint32_t k;
        std::vector<std::string> code;
        int32_t value;
    } cases[] = {
        {0, 3, false, 9, {"tblrd", "movlw 248", "andwf TABLAT, 1, 0", "movlw 1", "iorwf TABLAT, 1, 0", "tblwt"}, 1},
        {3, 3, true, 7, {"tblrd", "movlw 199", "andwf TABLAT, 1, 0", "movlw 56", "iorwf TABLAT, 1, 0", "tblwt"}, -1},
    };
    for (const Case &c : cases) {
        PcodellNode *p = node(I_MOV8, node(I_IND8ROM24, named(c.start, c.width, c.isSigned)),
                              constant(CHAR_TYPE, c.k, I_CNST8));
        EXPECT_EQ(post(2248, p), c.code) << c.k << " into bits " << c.start << "+" << c.width;
        EXPECT_EQ(p->operand.value.int32, c.value) << c.k << " into bits " << c.start << "+" << c.width;
    }
}

TEST_F(BitfieldActionTest, TheTablePointerStepsToTheFieldsByte)
{
    expectSequences({
        {"offset 2 of a 4-byte object: two reads (2081)", [&] { runPost(2081, field(2, 0, 3, false)); },
         {"tblrdpostinc", "tblrdpostinc"}},
        {"offset 0 of a 4-byte object: nothing (2081)", [&] { runPost(2081, field(0, 0, 3, false)); }, {}},
        {"offset 5 of a larger object: a 16-bit addition, TBLPTRU untouched (2082)",
         [&] { runPost(2082, field(5, 0, 3, false)); },
         {"movlw 5", "addwf TBLPTRL, 1, 0", "movlw 0", "addwfc TBLPTRL + 1, 1, 0"}},
        {"offset 0 of a larger object: nothing (2082)", [&] { runPost(2082, field(0, 0, 3, false)); }, {}},
    });
    PcodellNode *f = field(1, 4, 3, true);
    runPost(2080, f);
    EXPECT_EQ(f->bits.start, 4);
    EXPECT_EQ(f->bits.width, 3);
    EXPECT_TRUE(f->bits.isSigned);
}
