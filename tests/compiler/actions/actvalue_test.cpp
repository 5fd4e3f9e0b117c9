// The value rules: sequences, constants, copies between W, RAM values and
// destinations, values in temporaries.
#include "actions_fixture.h"

#include "gendalvotmp.h"
#include "targetsymbols.h"

namespace {

class ActValueTest : public ActionTest {
protected:
    void SetUp() override
    {
        ActionTest::SetUp();
        // Four bytes cover the widest copy out of a or b; d has eight so that a copy can also
        // start at d + 4.
        a = var("a", 4);
        b = var("b", 4, V_FAR);
        d = var("d", 8, V_FAR);
    }
    SymOffset a{}, b{}, d{};
};

} // namespace

TEST_F(ActValueTest, TheValueOfASequenceIsItsRightOperand)
{
    // The right operand has been evaluated by its own rules, so these actions emit nothing and
    // pass its place upwards.
    for (int rule = 45; rule <= 52; ++rule) {
        PcodellNode *p = node(I_RIGHT, node(I_NOP), value(b + 1, I_IND24RAM16));
        EXPECT_EQ(post(rule, p), std::vector<std::string>{}) << rule;
        // The offset is checked along with the symbol, as a result reset to the start of b would
        // name the wrong byte.
        EXPECT_TRUE(p->result.sym == b.sym && p->result.offset == 1) << rule << ": " << where(p->result);
    }
    // Rules 10 to 44 (chain rules to stmt, stmt sequences, W sequences) have
    // no action, but for the RAM values thrown away (11 to 18, 36 to 39),
    // which read a volatile object.
    for (int rule = 10; rule <= 44; ++rule) {
        const bool reads = (rule >= 11 && rule <= 18) || (rule >= 36 && rule <= 39);
        EXPECT_EQ(action(rule, PRE), nullptr) << rule;
        EXPECT_EQ(action(rule, IN), nullptr) << rule;
        // Checked in both directions: a missing action would drop a volatile read, and an extra
        // one would add a read nobody asked for.
        EXPECT_EQ(action(rule, POST) != nullptr, reads) << rule;
    }
}

TEST_F(ActValueTest, AVolatileObjectThrownAwayIsRead)
{
    const SymOffset v = var("v", 2, V_FAR | V_VOLATILE);
    const SymOffset n = var("n", 1, V_VOLATILE);
    // The object as the chain rules leave it: its value still the object
    // (or, read already, in a temporary).
    auto object = [&](SymOffset x, int opcode, bool read = false) {
        // In the read case the value lies in d while loc still names the volatile object; this
        // difference is what keeps the action from reading it a second time.
        PcodellNode *p = value(read ? d : x, opcode);
        p->loc = x;
        p->size = opcode == I_IND8RAM8 ? 1 : 2;
        p->type = x.sym->data.var.type;
        return p;
    };
    // Each byte of the volatile object is read once, into W, low byte first. Rule 12 is a banked
    // rule, yet n gets no MOVLB, so the bank choice follows the object. Through FSR0 the first
    // read steps the pointer on to the high byte.
    expectSequences({
        {"a banked word (13)", [&] { runPost(13, object(v, I_IND16RAM16)); },
         {"movlb high( v )", "movf v, 0, 1", "movf v + 1, 0, 1"}},
        {"a near byte (11)", [&] { runPost(11, object(n, I_IND8RAM8)); }, {"movf n, 0, 0"}},
        {"a near byte taken as banked (12)", [&] { runPost(12, object(n, I_IND8RAM8)); }, {"movf n, 0, 0"}},
        {"a word at FSR0 (37)", [&] { runPost(37, object(v, I_IND16RAM16)); },
         {"movf POSTINC0, 0, 0", "movf INDF0, 0, 0"}},
        {"read already (13)", [&] { runPost(13, object(v, I_IND16RAM16, true)); }, {}},
        {"not volatile (13)", [&] { runPost(13, object(b, I_IND16RAM16)); }, {}},
        {"not an object (12)", [&] { runPost(12, value(n, I_MOV8)); }, {}},
    });
}

TEST_F(ActValueTest, ConstantsTravelUpWithoutCode)
{
    // The words are full 32-bit patterns even for narrower types, such as 0xFF800000 for the
    // 24-bit one, to show that nothing is cut off on the way up.
    const struct {
        int rule;
        int opcode;
        uint8_t type;
        uint32_t word;
    } table[] = {
        {2604, I_CNST8, CHAR_TYPE, 0xFB},
        {2605, I_CNST16, UINT_TYPE, 0x12FF},
        {2606, I_CNST24, SHORTLONG_TYPE, 0xFF800000},
        {2607, I_CNST32, ULONG_TYPE, 0x89ABCDEF},
        {2608, I_CNSTF, FLOAT_TYPE, 0x40200000},
    };
    for (const auto &c : table) {
        PcodellNode *p = node(c.opcode);
        // The constant is put in the node's expression data; the post-action has to carry it over
        // to the operand, where it is read below.
        p->data.expr.cnst.value = makeConstValue(c.type, c.word);
        EXPECT_EQ(post(c.rule, p), std::vector<std::string>{}) << c.rule;
        EXPECT_EQ(p->operand.type, c.type) << c.rule;
        // Compared as unsigned, since 0x89ABCDEF would be negative as an int32.
        EXPECT_EQ(static_cast<uint32_t>(p->operand.value.int32), c.word) << c.rule;
    }
}

TEST_F(ActValueTest, ValuesMoveBetweenWRamAndDestinations)
{
    // The opcode is the same for every row, so the width of a copy comes from the rule. The size
    // matters for rule 2575, which copies as many bytes as the node says.
    auto at = [&](SymOffset result, SymOffset dest, int32_t size = 0) {
        PcodellNode *p = value(result, I_INDXRAM16);
        p->dest = dest;
        p->size = size;
        return p;
    };
    auto cnst = [&](uint32_t word) {
        PcodellNode *p = constant(CHAR_TYPE, word, I_CNST8);
        return p;
    };
    // A constant is cut to a byte when it is loaded: 0x1FF gives MOVLW 255. In the two rows that
    // store W, the value is already there and b is not read. MOVFF reaches both banks, so the
    // copies need no MOVLB.
    expectSequences({
        {"W from a constant (2595)", [&] { runPost(2595, cnst(0x1FF)); }, {"movlw 255"}},
        {"W from an access value (2587)", [&] { runPost(2587, at(a + 1, d)); }, {"movf a + 1, 0, 0"}},
        {"W from a banked value (2588)", [&] { runPost(2588, at(b + 2, d)); },
         {"movlb high( b + 2 )", "movf b + 2, 0, 1"}},
        {"W to a near destination (2701)", [&] { runPost(2701, at(b, a + 3)); }, {"movwf a + 3, 0"}},
        {"W to a far destination (2702)", [&] { runPost(2702, at(b, d + 1)); }, {"movff WREG", "word2 d + 1"}},
        {"a byte to a destination (2566)", [&] { runPost(2566, at(b, d)); }, {"movff b", "word2 d"}},
        {"a near byte to a destination (2571)", [&] { runPost(2571, at(a, d)); }, {"movff a", "word2 d"}},
        {"16 bits (2567)", [&] { runPost(2567, at(b, d)); }, {"movff b", "word2 d", "movff b + 1", "word2 d + 1"}},
        {"24 bits from near RAM (2573)", [&] { runPost(2573, at(a, d + 4)); },
         {"movff a", "word2 d + 4", "movff a + 1", "word2 d + 5", "movff a + 2", "word2 d + 6"}},
        {"32 bits (2569)", [&] { runPost(2569, at(b, d)); },
         {"movff b", "word2 d", "movff b + 1", "word2 d + 1", "movff b + 2", "word2 d + 2", "movff b + 3",
          "word2 d + 3"}},
        {"X bytes: the operand size (2575)", [&] { runPost(2575, at(a, d, 2)); },
         {"movff a", "word2 d", "movff a + 1", "word2 d + 1"}},
    });
}

TEST_F(ActValueTest, ConstantsIntoDestinations)
{
    // The opcode is I_CNST32 even for the 16-bit and 24-bit rows; the rule decides how many bytes
    // are written.
    auto cnst = [&](uint8_t type, uint32_t word, SymOffset dest) {
        PcodellNode *p = constant(type, word, I_CNST32);
        p->dest = dest;
        return p;
    };
    // Bytes go out from the lowest up: 0 becomes CLRF, 0xFF becomes SETF, others pass through W.
    // 0x1234 gives 52 (0x34), then 18 (0x12), and bytes above the width are dropped. For -2.5,
    // 0xC0200000, the exponent 128 fills the high byte, and the sign joins the mantissa below it
    // as 0x80 + 0x20 = 160.
    expectSequences({
        {"16 bits near (2596): the low 16 bits", [&] { runPost(2596, cnst(INT_TYPE, 0xABCD00FF, a)); },
         {"setf a, 0", "clrf a + 1, 0"}},
        {"16 bits far (2597)", [&] { runPost(2597, cnst(INT_TYPE, 0x1234, d + 2)); },
         {"movlb high( d + 2 )", "movlw 52", "movwf d + 2, 1", "movlw 18", "movwf d + 3, 1"}},
        {"24 bits far (2599): three bytes", [&] { runPost(2599, cnst(SHORTLONG_TYPE, 0xFF12FF00, d)); },
         {"movlb high( d )", "clrf d, 1", "setf d + 1, 1", "movlw 18", "movwf d + 2, 1"}},
        {"32 bits near (2600)", [&] { runPost(2600, cnst(LONG_TYPE, 0x00000001, a)); },
         {"movlw 1", "movwf a, 0", "clrf a + 1, 0", "clrf a + 2, 0", "clrf a + 3, 0"}},
        // The target's layout: the exponent in the high byte, the sign in bit 23.
        {"float 1.0 near (2602)", [&] { runPost(2602, cnst(FLOAT_TYPE, 0x3F800000, a)); },
         {"clrf a, 0", "clrf a + 1, 0", "clrf a + 2, 0", "movlw 127", "movwf a + 3, 0"}},
        {"float 2.5 far (2603)", [&] { runPost(2603, cnst(FLOAT_TYPE, 0x40200000, d)); },
         {"movlb high( d )", "clrf d, 1", "clrf d + 1, 1", "movlw 32", "movwf d + 2, 1", "movlw 128",
          "movwf d + 3, 1"}},
        {"float -2.5: the sign below the exponent", [&] { runPost(2602, cnst(FLOAT_TYPE, 0xC0200000, a)); },
         {"clrf a, 0", "clrf a + 1, 0", "movlw 160", "movwf a + 2, 0", "movlw 128", "movwf a + 3, 0"}},
    });
}

TEST_F(ActValueTest, ValuesInTemporaries)
{
    // Needed before the pre-actions, which place their temporaries in a symbol.
    createTempDataSymbol();
    // Each computed value gets its own bytes, exactly its width.
    const int32_t widths[] = {1, 2, 3, 4, 6};
    // Runs along with the allocations: the temporaries should start at 0, 1, 3, 6 and 10, without
    // gaps or overlap.
    int32_t next = 0;
    for (int rule = 2718; rule <= 2722; ++rule) {
        PcodellNode *p = node(I_CALLX);
        // Set for all five rules, but the first four are expected to use their fixed widths; only
        // rule 2722 takes the 6.
        p->size = 6;
        EXPECT_EQ(pre(rule, p), std::vector<std::string>{}) << rule;
        EXPECT_EQ(p->tempSize, widths[rule - 2718]) << rule;
        EXPECT_EQ(p->temp.offset, next) << rule;
        // The destination is the temporary itself, so the value is computed straight into it.
        EXPECT_TRUE(p->dest.sym == p->temp.sym && p->dest.offset == p->temp.offset) << rule;
        EXPECT_NE(p->temp.sym, nullptr) << rule;
        next += widths[rule - 2718];
    }
    for (int rule = 2708; rule <= 2712; ++rule) {
        PcodellNode *p = node(I_CALL32);
        // Filled in by hand because no pre-action has run on this node; the post-action then names
        // the temporary as the place of the value.
        p->temp = a + 2;
        p->tempSize = 4;
        EXPECT_EQ(post(rule, p), std::vector<std::string>{}) << rule;
        EXPECT_TRUE(p->result.sym == a.sym && p->result.offset == 2) << rule;
    }
    // The chains between the access and banked forms share the fields.
    for (int rule : {2703, 2704, 2705, 2706, 2707, 2713, 2714, 2715, 2716, 2717})
        EXPECT_EQ(action(rule, POST), nullptr) << rule;
}
