// The assignments: to RAM objects and to frame slots.
#include "actions_fixture.h"

#include "targetsymbols.h"

namespace {

// Checks the assignment rules by destination: RAM objects, program memory and frame slots, with
// sources that are RAM values, constants, W or a computed operand. move() builds the node, and the
// test runs one rule's action on it and compares the lines appended. Several cases then look at
// the node itself, because a parent expression takes the assignment's value from its result or
// operand. Those nodes are created outside the tables so that they outlive the run.
class ActMoveTest : public ActionTest {
protected:
    void SetUp() override
    {
        ActionTest::SetUp();
        // x and d lie in access RAM, y and s are banked. s and d are eight bytes long, enough for
        // the five-byte copies.
        x = var("x", 4);
        y = var("y", 4, V_FAR);
        s = var("s", 8, V_FAR);
        d = var("d", 8);
    }
    PcodellNode *move(int opcode, PcodellNode *left, PcodellNode *right, int32_t size = 0)
    {
        PcodellNode *p = node(opcode, left, right);
        // The size counts only for I_MOVX; the other opcodes fix their own width and leave it at
        // 0.
        p->size = size;
        return p;
    }
    SymOffset x{}, y{}, s{}, d{};
};

} // namespace

TEST_F(ActMoveTest, MovesToRamObjects)
{
    // The source offset of 2 shows that it is added to each byte's own: s + 2 and s + 3 go to y
    // and y + 1.
    PcodellNode *copy16 = move(I_MOV16, object(y), value(s + 2));
    PcodellNode *copyX = move(I_MOVX, object(y), value(s), 5);
    // Rules 61 and 62 find their value in W, so the right kid has no location. Copies between RAM
    // objects go low byte first, and even a banked y needs no movlb there, as movff holds both
    // full addresses. Only movwf to y + 3 selects a bank.
    expectSequences({
        {"W to an access object (61)", [&] { runPost(61, move(I_MOV8, object(x + 1), node(I_CNST8))); },
         {"movwf x + 1, 0"}},
        {"W to a banked object (62)", [&] { runPost(62, move(I_MOV8, object(y + 3), node(I_CNST8))); },
         {"movlb high( y + 3 )", "movwf y + 3, 1"}},
        {"a byte (63)", [&] { runPost(63, move(I_MOV8, object(x), value(s))); }, {"movff s", "word2 x"}},
        {"16 bits (66)", [&] { runPost(66, copy16); }, {"movff s + 2", "word2 y", "movff s + 3", "word2 y + 1"}},
        {"24 bits (67)", [&] { runPost(67, move(I_MOV24, object(y), value(x))); },
         {"movff x", "word2 y", "movff x + 1", "word2 y + 1", "movff x + 2", "word2 y + 2"}},
        {"32 bits (68)", [&] { runPost(68, move(I_MOV32, object(y), value(s))); },
         {"movff s", "word2 y", "movff s + 1", "word2 y + 1", "movff s + 2", "word2 y + 2", "movff s + 3",
          "word2 y + 3"}},
        {"X bytes: the operand size (69)", [&] { runPost(69, copyX); },
         {"movff s", "word2 y", "movff s + 1", "word2 y + 1", "movff s + 2", "word2 y + 2", "movff s + 3",
          "word2 y + 3", "movff s + 4", "word2 y + 4"}},
    });
    // The assignment's value is the object, never a reload.
    EXPECT_TRUE(copy16->result.sym == y.sym && copy16->result.offset == 0) << where(copy16->result);
    // I_MOVX hands its object up in the same way as the fixed widths.
    EXPECT_TRUE(copyX->result.sym == y.sym) << where(copyX->result);
}

TEST_F(ActMoveTest, ConstantsAreStoredAndCarriedUp)
{
    // One constant opcode serves all widths, since the rule reads the type and word the kid
    // carries.
    auto assign = [&](int opcode, SymOffset obj, uint8_t type, uint32_t k) {
        return move(opcode, object(obj), constant(type, k, I_CNST32));
    };
    PcodellNode *banked = assign(I_MOV16, y, INT_TYPE, 0x00FF);
    // The bytes are stored from the lowest up: 0 by clrf, 0xFF by setf, and others through W.
    // 0x80FF0001 splits into 0x01, 0x00, 0xFF and 0x80, so it takes movlw 1, clrf, setf and movlw
    // 128. A single movlb ahead of them covers all the bytes of a banked object.
    expectSequences({
        {"banked int x = 0x00FF (56)", [&] { runPost(56, banked); },
         {"movlb high( y )", "setf y, 1", "clrf y + 1, 1"}},
        {"access char = 5 (53)", [&] { runPost(53, assign(I_MOV8, x, CHAR_TYPE, 5)); },
         {"movlw 5", "movwf x, 0"}},
        {"banked char = 0 (54)", [&] { runPost(54, assign(I_MOV8, y + 1, CHAR_TYPE, 0)); },
         {"movlb high( y + 1 )", "clrf y + 1, 1"}},
        {"access short long (57)", [&] { runPost(57, assign(I_MOV24, x, SHORTLONG_TYPE, 0xFF1200)); },
         {"clrf x, 0", "movlw 18", "movwf x + 1, 0", "setf x + 2, 0"}},
        {"banked long (60)", [&] { runPost(60, assign(I_MOV32, y, LONG_TYPE, 0x80FF0001)); },
         {"movlb high( y )", "movlw 1", "movwf y, 1", "clrf y + 1, 1", "setf y + 2, 1", "movlw 128",
          "movwf y + 3, 1"}},
    });
    // The constant goes up with its type, so an enclosing conversion can fold it instead of
    // reading y.
    EXPECT_EQ(banked->operand.type, INT_TYPE);
    EXPECT_EQ(banked->operand.value.int16, 0x00FF);

    // a = b = 5: the inner assignment carries its constant up, the outer one
    // stores the constant again and never reads b back.
    SymOffset b = var("b");
    PcodellNode *inner = assign(I_MOV8, b, CHAR_TYPE, 5);
    // The inner assignment is the outer one's right kid, and its operand is not filled until its
    // own rule has run. The two calls below must therefore stay in this order.
    PcodellNode *outer = move(I_MOV8, object(x), inner);
    expectSequences({{"a = b = 5", [&] {
                          runPost(53, inner);
                          runPost(53, outer);
                      },
                      {"movlw 5", "movwf b, 0", "movlw 5", "movwf x, 0"}}});
}

TEST_F(ActMoveTest, MovesToProgramMemory)
{
    SymOffset r = var("r", 4);
    // The object's opcode is the same for near and far stores; the rule number decides how many
    // address bytes are loaded.
    auto store = [&](int opcode, SymOffset src) {
        return move(opcode, object(r + 2, I_IND16ROM16), value(src));
    };
    PcodellNode *word = store(I_MOV16, s);
    // Near stores load two bytes of TBLPTR, and the far one loads the upper byte as well. Each
    // data byte passes through TABLAT; tblwtpostinc steps to the next address and the last byte
    // uses plain tblwt. The constant cases give the object no location, because its address is
    // already in TBLPTR, so they start with the data: 0x12FF is setf for 0xFF, then 18 for 0x12.
    expectSequences({
        {"16 bits, near (72)", [&] { runPost(72, word); },
         {"movlw r + 2", "movwf TBLPTRL, 0", "movlw high( r + 2 )", "movwf TBLPTRL + 1, 0", "movff s",
          "word2 TABLAT", "tblwtpostinc", "movff s + 1", "word2 TABLAT", "tblwt"}},
        {"a byte, far (71)", [&] { runPost(71, store(I_MOV8, s + 1)); },
         {"movlw r + 2", "movwf TBLPTRL, 0", "movlw high( r + 2 )", "movwf TBLPTRL + 1, 0",
          "movlw upper( r + 2 )", "movwf TBLPTRL + 2, 0", "movff s + 1", "word2 TABLAT", "tblwt"}},
        {"constant 0x12FF (79)", [&] { runPost(79, move(I_MOV16, node(I_IND16ROM16), constant(INT_TYPE, 0x12FF))); },
         {"setf TABLAT, 0", "tblwtpostinc", "movlw 18", "movwf TABLAT, 0", "tblwt"}},
        {"constant byte 0 (78)", [&] { runPost(78, move(I_MOV8, node(I_IND8ROM16), constant(CHAR_TYPE, 0))); },
         {"clrf TABLAT, 0", "tblwt"}},
        {"32-bit constant (81)",
         [&] { runPost(81, move(I_MOV32, node(I_IND32ROM16), constant(LONG_TYPE, 0x01FF0002))); },
         {"movlw 2", "movwf TABLAT, 0", "tblwtpostinc", "clrf TABLAT, 0", "tblwtpostinc", "setf TABLAT, 0", "tblwtpostinc",
          "movlw 1", "movwf TABLAT, 0", "tblwt"}},
    });
    // The assignment's value is the RAM value written, not program memory.
    EXPECT_TRUE(word->result.sym == s.sym && word->result.offset == 0) << where(word->result);
}

TEST_F(ActMoveTest, ComputedValuesGoStraightIntoTheObject)
{
    for (int rule = 95; rule <= 104; ++rule) {
        PcodellNode *right = node(I_CALL32);
        PcodellNode *p = move(I_MOV32, object(y + 4), right);
        // The in-action runs between the kids: after the left one, whose location it needs, and
        // before the right one, which must know its destination before it computes.
        EXPECT_EQ(in(rule, p), std::vector<std::string>{}) << rule;
        EXPECT_TRUE(right->dest.sym == y.sym && right->dest.offset == 4) << rule << ": " << where(right->dest);
        // The value is already in place by now, so the post-action stores nothing and just names
        // the object as the result.
        EXPECT_EQ(post(rule, p), std::vector<std::string>{}) << rule;
        EXPECT_TRUE(p->result.sym == y.sym && p->result.offset == 4) << rule << ": " << where(p->result);
        // Before the kids run, the object's location is not yet known, so there is nothing a
        // pre-action could pass on.
        EXPECT_EQ(action(rule, PRE), nullptr) << rule;
    }
}

TEST_F(ActMoveTest, MovesToFrameSlots)
{
    // The constant's type is a byte in all of these; only the offset and the value vary.
    auto byteConst = [&](int32_t offset, uint32_t k) {
        return move(I_MOV8, frameSlot(offset), constant(CHAR_TYPE, k, I_CNST8));
    };
    auto wide = [&](int opcode, int32_t offset, SymOffset src, SymOffset dest) {
        PcodellNode *p = move(opcode, frameSlot(offset), value(src));
        p->dest = dest;
        return p;
    };
    // Without a third argument the destination has no symbol, which suits the rules that leave no
    // value or leave it in W.
    auto byteValue = [&](int32_t offset, SymOffset src, SymOffset dest = {}) {
        PcodellNode *p = move(I_MOV8, frameSlot(offset), value(src));
        p->dest = dest;
        return p;
    };
    // PLUSW2 needs the offset in W, so the constant 5 first goes to INDF1 and is copied from
    // there; clrf and setf need no such detour. W counts as signed, so offset -3 is loaded as 256
    // - 3 = 253. The 32-bit store at offset 0 uses POSTINC2 and then POSTDEC2, which reaches two
    // bytes without W and brings FSR2 back to where it was. In rule 85 the final movf replaces the
    // offset in W with the stored value.
    expectSequences({
        {"constant 0 at offset 0 (82)", [&] { runPost(82, byteConst(0, 0)); }, {"clrf INDF2, 0"}},
        {"constant 0xFF at offset 2", [&] { runPost(82, byteConst(2, 0xFF)); }, {"movlw 2", "setf PLUSW2, 0"}},
        {"constant 5 at offset 3", [&] { runPost(82, byteConst(3, 5)); },
         {"movlw 5", "movwf INDF1, 0", "movlw 3", "movff INDF1", "word2 PLUSW2"}},
        {"constant at a parameter (83)", [&] { runPost(83, byteConst(-3, 0)); }, {"movlw 253", "clrf PLUSW2, 0"}},
        {"byte at offset 0 (84)", [&] { runPost(84, byteValue(0, s)); }, {"movff s", "word2 INDF2"}},
        {"16 bits at offset 0 (87)", [&] { runPost(87, move(I_MOV16, frameSlot(0), value(s))); },
         {"movff s", "word2 INDF2", "movlw 1", "movff s + 1", "word2 PLUSW2"}},
        {"16 bits through a destination (88)", [&] { runPost(88, wide(I_MOV16, 2, s, d)); },
         {"movff s", "word2 d", "movff s + 1", "word2 d + 1", "movlw 2", "movff d", "word2 PLUSW2", "movlw 3",
          "movff d + 1", "word2 PLUSW2"}},
        {"24 bits (89)", [&] { runPost(89, move(I_MOV24, frameSlot(1), value(s))); },
         {"movlw 1", "movff s", "word2 PLUSW2", "movlw 2", "movff s + 1", "word2 PLUSW2", "movlw 3", "movff s + 2",
          "word2 PLUSW2"}},
        {"32 bits at offset 0 (91)", [&] { runPost(91, move(I_MOV32, frameSlot(0), value(s))); },
         {"movff s", "word2 POSTINC2", "movff s + 1", "word2 POSTDEC2", "movlw 2", "movff s + 2", "word2 PLUSW2",
          "movlw 3", "movff s + 3", "word2 PLUSW2"}},
        {"byte at offset 4 (84)", [&] { runPost(84, byteValue(4, s + 1)); },
         {"movlw 4", "movff s + 1", "word2 PLUSW2"}},
        {"byte, value in W, offset 0 (85)", [&] { runPost(85, byteValue(0, s)); },
         {"movlw 0", "movff s", "word2 PLUSW2", "movf PLUSW2, 0, 0"}},
        {"byte, value to a destination, parameter (86)", [&] { runPost(86, byteValue(-3, s, d + 2)); },
         {"movlw 253", "movff s", "word2 PLUSW2", "movff PLUSW2", "word2 d + 2"}},
        {"byte, value to a destination, offset 0 (86)", [&] { runPost(86, byteValue(0, s, d)); },
         {"movlw 0", "movff s", "word2 PLUSW2", "movff PLUSW2", "word2 d"}},
    });
    PcodellNode *big = move(I_MOVX, frameSlot(2), value(s), 4);
    // The rule reads the size when it runs, so this value replaces the 4 above and five bytes are
    // expected, at offsets 2 to 6.
    big->size = 5;
    PcodellNode *bigCopy = move(I_MOVX, frameSlot(0), value(s), 5);
    bigCopy->dest = d;
    // Rule 94 fills d first and then the frame, both from s. It copies FSR2 to FSR0 and steps
    // through POSTINC0, so there is no offset to load for each byte and FSR2 itself does not move.
    expectSequences({
        {"X bytes (93)", [&] { runPost(93, big); },
         {"movlw 2", "movff s", "word2 PLUSW2", "movlw 3", "movff s + 1", "word2 PLUSW2", "movlw 4", "movff s + 2",
          "word2 PLUSW2", "movlw 5", "movff s + 3", "word2 PLUSW2", "movlw 6", "movff s + 4", "word2 PLUSW2"}},
        {"X bytes and a destination (94)", [&] { runPost(94, bigCopy); },
         {"movff s", "word2 d", "movff s + 1", "word2 d + 1", "movff s + 2", "word2 d + 2", "movff s + 3",
          "word2 d + 3", "movff s + 4", "word2 d + 4", "movff FSR2L", "word2 FSR0L", "movff FSR2L + 1", "word2 FSR0L + 1",
          "movff s", "word2 POSTINC0", "movff s + 1", "word2 POSTINC0", "movff s + 2", "word2 POSTINC0",
          "movff s + 3", "word2 POSTINC0", "movff s + 4", "word2 POSTINC0"}},
    });
    // Rules 83 and 82 store the same kind of constant and differ in what they leave on the node.
    // 83 carries 0x42 up for a parent to use.
    PcodellNode *kept = byteConst(1, 0x42);
    post(83, kept);
    EXPECT_EQ(kept->operand.value.int8, 0x42);
    PcodellNode *dropped = byteConst(1, 0x42);
    post(82, dropped);
    // Rule 82 leaves the node's operand at zero, so a parent that wants the constant must not sit
    // above this rule.
    EXPECT_EQ(dropped->operand.value.int8, 0);
}
