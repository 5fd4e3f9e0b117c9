// The conversion rules on built nodes: narrowing hands locations up, widening
// writes the operand and its zeros or sign copies into the destination, and
// constants are folded for the conversion's target type.
#include "actions_fixture.h"

#include "actconvert.h"
#include "targetsymbols.h"

namespace {

// Runs single conversion rules on hand-built nodes and checks either the instruction lines they
// append or the locations and constants they leave behind. widen() supplies nodes with a
// destination for the rules that fill high bytes, while fold() over a carrying() kid supplies
// nodes with a target type for the constant rules. The rule number picks the action directly, so
// the matcher plays no part and a test runs kids before parents itself. The variables come in
// access and banked (V_FAR) forms, which decides whether the expected lines hold a movlb and end
// in 0 or 1.
class ActConvertTest : public ActionTest {
protected:
    void SetUp() override
    {
        ActionTest::SetUp();
        x = var("x");
        c = var("c", 1, V_FAR | V_SIGNED);
        i = var("i", 2);
        j = var("j", 2, V_FAR);
        s = var("s", 3);
        t = var("t", 3, V_FAR);
        l = var("l", 4);
        m = var("m", 4, V_FAR);
    }

    // A conversion of the kid into dest.
    PcodellNode *widen(int opcode, PcodellNode *operand, SymOffset dest)
    {
        // Target type and kid stay as given; the widening rules are tested through dest, where
        // they place the low bytes and the fill.
        PcodellNode *p = node(opcode, operand);
        p->dest = dest;
        return p;
    }
    // A conversion node of the target type, its kid carrying k.
    static PcodellNode *fold(int opcode, PcodellNode *operand, Type *target)
    {
        // No destination is set here, because a folded constant lives in the node's operand and
        // takes its type code from p->type.
        PcodellNode *p = node(opcode, operand);
        p->type = target;
        return p;
    }
    static PcodellNode *carrying(const ConstValue &k)
    {
        // The operand is filled by hand, so the kid looks as if its own rule had already run; the
        // opcode carries no meaning here.
        PcodellNode *p = node(I_NOP);
        p->operand = k;
        return p;
    }

    SymOffset x{}, c{}, i{}, j{}, s{}, t{}, l{}, m{};
};

}  // namespace

TEST_F(ActConvertTest, NarrowingHandsTheLowBytesUp)
{
    // Objects (2258-2281) and values (2288-2304): the kid's own location,
    // no instruction.
    for (int rule = 2258; rule <= 2304; ++rule) {
        // These six rules have no action at all and are checked for that in the second loop, since
        // post() would fail on an empty slot.
        if (rule >= 2282 && rule <= 2287)
            continue;
        PcodellNode *operand = node(I_NOP);
        // The two locations differ in symbol and offset, so a rule that hands up the wrong field,
        // or drops the offset, is caught.
        operand->loc = m + 1;
        operand->result = l + 2;
        // One opcode serves the whole range, because post() looks the action up by rule number.
        PcodellNode *p = node(I_C32TO8, operand);
        EXPECT_EQ(post(rule, p), std::vector<std::string>{}) << rule;
        if (rule <= 2281)
            EXPECT_TRUE(p->loc == m + 1) << rule << ": " << where(p->loc);
        else
            EXPECT_TRUE(p->result == l + 2) << rule << ": " << where(p->result);
    }
    // Values behind FSR0 and PRODL of the product need nothing at all.
    for (int rule : {2282, 2283, 2284, 2285, 2286, 2287, 2305}) {
        // An empty slot in both tables means that the reducer has nothing to run and the value
        // stays where the kid left it. Rule 2305 lies beyond the first loop's range, so it needs
        // no skip there.
        EXPECT_EQ(action(rule, PRE), nullptr) << rule;
        EXPECT_EQ(action(rule, POST), nullptr) << rule;
    }
}

TEST_F(ActConvertTest, WideningFillsZerosOrTheSign)
{
    // Two sign fills appear. For one high byte, clrf, btfsc and setf leave W alone: with 0x80 in
    // i, bit 7 is set, btfsc does not skip, and i + 1 becomes 0xFF. For more high bytes, W is
    // built once as 0 or 255 and stored into them from the top down. The tested bit is in the
    // highest byte just copied to the destination, as in m + 1 for a 16-bit source. movff carries
    // full addresses, so movlb matters only to the other instructions.
    expectSequences({
        {"signed byte into access 16 bits: W kept (2315)", [&] { runPost(2315, widen(I_C8TO16S, value(c), i)); },
         {"movff c", "word2 i", "clrf i + 1, 0", "btfsc i, 7, 0", "setf i + 1, 0"}},
        {"signed byte into banked 24 bits (2310)", [&] { runPost(2310, widen(I_C8TO24S, value(c), t)); },
         {"movlb high( t )", "movff c", "word2 t", "movlw 0", "btfsc t, 7, 1", "movlw 255", "movwf t + 2, 1",
          "movwf t + 1, 1"}},
        {"unsigned 16 into access 24 bits (2326)", [&] { runPost(2326, widen(I_C16TO24U, value(j), s)); },
         {"movff j", "word2 s", "movff j + 1", "word2 s + 1", "clrf s + 2, 0"}},
        {"unsigned byte into banked 16 bits (2306)", [&] { runPost(2306, widen(I_C8TO16U, value(x), j)); },
         {"movlb high( j )", "movff x", "word2 j", "clrf j + 1, 1"}},
        {"unsigned byte into banked 32 bits (2308)", [&] { runPost(2308, widen(I_C8TO32U, value(x), m)); },
         {"movlb high( m )", "movff x", "word2 m", "clrf m + 1, 1", "clrf m + 2, 1", "clrf m + 3, 1"}},
        {"signed byte into access 32 bits (2317)", [&] { runPost(2317, widen(I_C8TO32S, value(c), l)); },
         {"movff c", "word2 l", "movlw 0", "btfsc l, 7, 0", "movlw 255", "movwf l + 3, 0", "movwf l + 2, 0",
          "movwf l + 1, 0"}},
        {"signed 16 into banked 32 bits (2329)", [&] { runPost(2329, widen(I_C16TO32S, value(j), m)); },
         {"movlb high( m )", "movff j", "word2 m", "movff j + 1", "word2 m + 1", "movlw 0", "btfsc m + 1, 7, 1",
          "movlw 255", "movwf m + 3, 1", "movwf m + 2, 1"}},
        {"signed 24 into banked 32 bits (2331)", [&] { runPost(2331, widen(I_C24TO32S, value(t), m)); },
         {"movlb high( m )", "movff t", "word2 m", "movff t + 1", "word2 m + 1", "movff t + 2", "word2 m + 2",
          "clrf m + 3, 1", "btfsc m + 2, 7, 1", "setf m + 3, 1"}},
        {"unsigned 24 into banked 32 bits (2330)", [&] { runPost(2330, widen(I_C24TO32U, value(t), m)); },
         {"movlb high( m )", "movff t", "word2 m", "movff t + 1", "word2 m + 1", "movff t + 2", "word2 m + 2",
          "clrf m + 3, 1"}},
        // A computed operand is already in the low bytes.
        {"computed signed byte, access (2321)", [&] { runPost(2321, widen(I_C8TO16S, node(I_NOP), i)); },
         {"clrf i + 1, 0", "btfsc i, 7, 0", "setf i + 1, 0"}},
        {"computed unsigned 16, banked (2339)", [&] { runPost(2339, widen(I_C16TO32U, node(I_NOP), m)); },
         {"movlb high( m )", "clrf m + 2, 1", "clrf m + 3, 1"}},
        {"computed signed 24, banked (2343)", [&] { runPost(2343, widen(I_C24TO32S, node(I_NOP), m)); },
         {"movlb high( m )", "clrf m + 3, 1", "btfsc m + 2, 7, 1", "setf m + 3, 1"}},
        // The banked form of an access destination selects its bank too.
        {"computed signed byte, access in the banked form (2349)",
         [&] { runPost(2349, widen(I_C8TO32S, node(I_NOP), l)); },
         {"movlb high( l )", "movlw 0", "btfsc l, 7, 1", "movlw 255", "movwf l + 3, 1", "movwf l + 2, 1",
          "movwf l + 1, 1"}},
        {"computed unsigned byte, access in the banked form (2344)",
         [&] { runPost(2344, widen(I_C8TO16U, node(I_NOP), i)); }, {"movlb high( i )", "clrf i + 1, 1"}},
    });

    // A computed operand computes straight into the destination; a value in
    // RAM is copied by the post-action.
    for (int rule = 2306; rule <= 2355; ++rule) {
        // Rules 2318-2323 and 2332-2355 take a computed operand; the rest of the range takes a
        // value in RAM.
        const bool computed = (rule >= 2318 && rule <= 2323) || rule >= 2332;
        if (!computed) {
            // A RAM operand already has a place, so there is no destination to pass down before it
            // is reduced.
            EXPECT_EQ(action(rule, PRE), nullptr) << rule;
            continue;
        }
        PcodellNode *operand = node(I_NOP);
        // The offset of 1 shows that the destination is passed on whole and not just its symbol.
        PcodellNode *p = widen(I_C8TO16U, operand, m + 1);
        EXPECT_EQ(pre(rule, p), std::vector<std::string>{}) << rule;
        // The pre-action must set this before the operand is reduced. The operand then writes its
        // low bytes at the start of the destination, and the post-action has only the high bytes
        // left to fill.
        EXPECT_TRUE(operand->dest == m + 1) << rule << ": " << where(operand->dest);
    }
}

TEST_F(ActConvertTest, ConstantsAreFoldedForTheTargetType)
{
    Type *schar = intOfSize(1, true);
    Type *sint = intOfSize(2, true);
    Type *uint = intOfSize(2, false);
    Type *sshortlong = intOfSize(3, true);
    Type *slong = intOfSize(4, true);
    Type *ulong = intOfSize(4, false);
    // The last two fields are the expected type code and the expected value, read as a full 32-bit
    // word.
    const struct {
        const char *name;
        int rule;
        int opcode;
        ConstValue constant;
        Type *target;
        uint8_t code;
        uint32_t word;
    } rows[] = {
        // The constant's own code gives the value, the target type the code.
        {"unsigned char 0xFF to int", 2356, I_C8TO16S, makeConstValue(UCHAR_TYPE, 0xFF), sint, INT_TYPE, 255},
        {"char -1 to int", 2356, I_C8TO16S, makeConstValue(CHAR_TYPE, 0xFF), sint, INT_TYPE, 0xFFFFFFFF},
        {"char -1 to unsigned int", 2357, I_C8TO16U, makeConstValue(CHAR_TYPE, 0xFF), uint, UINT_TYPE, 0xFFFF},
        {"float -2.5 to int", 2383, I_CFTO16, makeFloatConstValue(-2.5f), sint, INT_TYPE, 0xFFFFFFFE},
        {"float 300.0 to char", 2382, I_CFTO8, makeFloatConstValue(300.0f), schar, CHAR_TYPE, 44},
        {"long 0x12345678 to short long", 2373, I_C32TO24, makeConstValue(LONG_TYPE, 0x12345678), sshortlong,
         SHORTLONG_TYPE, 0x345678},
        {"short long -1 to unsigned long", 2367, I_C24TO32U, makeConstValue(SHORTLONG_TYPE, 0xFFFFFFFF), ulong,
         ULONG_TYPE, 0xFFFFFFFF},
        {"int -300 to long", 2364, I_C16TO32S, makeConstValue(INT_TYPE, 0xFED4), slong, LONG_TYPE, 0xFFFFFED4},
        {"long 0x1FF to unsigned char", 2370, I_C32TO8, makeConstValue(LONG_TYPE, 0x1FF), intOfSize(1, false),
         UCHAR_TYPE, 0xFF},
    };
    for (const auto &row : rows) {
        PcodellNode *p = fold(row.opcode, carrying(row.constant), row.target);
        // Folding appends no instructions; its whole effect is on the node's operand.
        EXPECT_EQ(post(row.rule, p), std::vector<std::string>{}) << row.name;
        EXPECT_EQ(p->operand.type, row.code) << row.name;
        // Comparing all 32 bits also checks the extension above the target's width: -1 gives
        // 0xFFFFFFFF as int but 0xFFFF as unsigned int. Other rows cut: 300 is 0x12C, whose low
        // byte 0x2C is 44, and -2.5 drops its fraction to become -2, or 0xFFFFFFFE.
        EXPECT_EQ(static_cast<uint32_t>(p->operand.value.int32), row.word) << row.name;
    }

    // Float results are read from another member of the value, so they stand outside the table.
    // 0xFFFB as a signed int is 65531 - 65536 = -5.
    PcodellNode *toFloat = fold(I_C16STOF, carrying(makeConstValue(INT_TYPE, 0xFFFB)), floatType());
    runPost(2377, toFloat);
    EXPECT_EQ(toFloat->operand.type, FLOAT_TYPE);
    EXPECT_EQ(toFloat->operand.value.flt, -5.0f);
    // The same bits under an unsigned code stay 65531, which a float holds exactly, so an exact
    // comparison works.
    PcodellNode *unsignedToFloat = fold(I_C16UTOF, carrying(makeConstValue(UINT_TYPE, 0xFFFB)), floatType());
    runPost(2376, unsignedToFloat);
    EXPECT_EQ(unsignedToFloat->operand.value.flt, 65531.0f);
}

// Constants reach the selector folded inside assignments: each conversion of
// a chain takes the code its own target type gives.
TEST_F(ActConvertTest, ChainsOfConversionsOfAnAssignedConstant)
{
    // ul = (unsigned int)(sc = -1);
    PcodellNode *assign = node(I_MOV8, object(c), constant(CHAR_TYPE, 0xFF, I_CNST8));
    // The opcode sign-extends while the target is unsigned: -1 in a signed char widens to all ones
    // and is then kept as 0xFFFF.
    PcodellNode *toUint = fold(I_C8TO16S, assign, intOfSize(2, false));
    PcodellNode *toUlong = fold(I_C16TO32U, toUint, intOfSize(4, false));
    // The order is bottom up, because each rule reads the operand that the rule on its kid has
    // just written.
    runPost(54, assign);
    runPost(2356, toUint);
    runPost(2365, toUlong);
    EXPECT_EQ(toUlong->operand.type, ULONG_TYPE);
    // The unsigned int 0xFFFF widens with zeros. Had the -1 come through uncut, this would be
    // 0xFFFFFFFF.
    EXPECT_EQ(static_cast<uint32_t>(toUlong->operand.value.int32), 0x0000FFFFu);

    // (long)(int)(f = -2.5)
    PcodellNode *toInt = fold(I_CFTO16, carrying(makeFloatConstValue(-2.5f)), intOfSize(2, true));
    // The fraction is lost in the first step, -2.5 to -2, and the second step only extends the
    // sign, giving 0xFFFFFFFE.
    PcodellNode *toLong = fold(I_C16TO32S, toInt, intOfSize(4, true));
    runPost(2383, toInt);
    runPost(2364, toLong);
    EXPECT_EQ(toLong->operand.type, LONG_TYPE);
    EXPECT_EQ(static_cast<uint32_t>(toLong->operand.value.int32), 0xFFFFFFFEu);

    // (long)(short long)(l = 0x12345678)
    PcodellNode *store = node(I_MOV32, object(l), constant(LONG_TYPE, 0x12345678, I_CNST32));
    // The cut to three bytes leaves 0x345678. Its bit 23 is clear, so the signed widening back
    // adds a zero byte and the lost 0x12 does not return.
    PcodellNode *toShort = fold(I_C32TO24, store, intOfSize(3, true));
    PcodellNode *back = fold(I_C24TO32S, toShort, intOfSize(4, true));
    runPost(59, store);
    runPost(2373, toShort);
    runPost(2366, back);
    EXPECT_EQ(back->operand.type, LONG_TYPE);
    EXPECT_EQ(static_cast<uint32_t>(back->operand.value.int32), 0x00345678u);
}
