// The addressing rules: locations computed at compile time (no code) and the
// reads of frame objects.
#include "actions_fixture.h"

#include <functional>

#include "symtbl.h"
#include "targetsymbols.h"

namespace {

// Its helpers build bare nodes by filling in only the fields a rule reads, so a rule can be run by
// number without parsing or matching. The sizes matter: s is 400 bytes, so offsets such as s + 300
// stay inside it while no longer fitting in one byte.
class ActObjectTest : public ActionTest {
protected:
    void SetUp() override
    {
        ActionTest::SetUp();
        s = var("s", 400, V_FAR);
        t = var("t", 8);
        d = var("d", 4);
        param = var("param", 2, V_FAR);
        // The slot lies below the frame pointer. FrameSlotsHaveOffsetsOnly expects rule 2576 to
        // take this -3 from the symbol as the node's location.
        param.sym->frameOffset = -3;
    }
    // Only the symbol of x goes into the node; its offset is dropped. An identifier row therefore
    // has to pass a plain t or s, since s + 3 would build the same node as s.
    static PcodellNode *ident(int opcode, SymOffset x)
    {
        PcodellNode *p = node(opcode);
        p->data.expr.sym = x.sym;
        return p;
    }
    // The aggregate becomes the kid and carries its own location, so a rule has two offsets to
    // add: object(t + 1) with member offset 2 must give t + 3.
    static PcodellNode *member(int opcode, PcodellNode *aggregate, int32_t offset)
    {
        PcodellNode *p = node(opcode, aggregate);
        p->data.expr.member.offset = offset;
        return p;
    }
    // Fills temp and leaves the other places alone, which marks the node's value as lying in a
    // temporary rather than in a named object.
    static PcodellNode *temp(SymOffset at, int opcode = I_IND32RAM8)
    {
        PcodellNode *p = node(opcode);
        p->temp = at;
        return p;
    }

    SymOffset s{}, t{}, d{}, param{};
};

// Which field of the node a row checks.
enum Field { LOC, RESULT, TEMP };

// build and expected are functions, so nothing is made until the loop reaches the row, and each
// row works on a fresh node.
struct LocationCase {
    std::string name;
    int rule;
    std::function<PcodellNode *()> build;
    Field field;
    std::function<SymOffset()> expected;
};

} // namespace

TEST_F(ActObjectTest, LocationsAreComputedWithoutCode)
{
    // Offsets are added at the width and sign of the constant. The 16-bit 0xFFFF is unsigned, so t
    // + 1 becomes t + 65536, whereas the 24-bit 0xFFFFFF counts as -1 and turns s + 2 into s + 1.
    // 0x1116F is 69999, which shows that the bits above the low 16 are kept.
    const std::vector<LocationCase> table = {
        {"near RAM identifier", 2510, [&] { return ident(I_IDRAM8, t); }, LOC, [&] { return t; }},
        {"far RAM identifier", 2512, [&] { return ident(I_IDRAM16, s); }, LOC, [&] { return s; }},
        {"near program-memory identifier", 2515, [&] { return ident(I_IDROM16, s); }, LOC, [&] { return s; }},
        {"far program-memory identifier", 2518, [&] { return ident(I_IDROM24, s); }, LOC, [&] { return s; }},
        {"I_ADD16(I_IDRAM16 x, 3)", 2513,
         [&] { return node(I_ADD16, object(s), constant(INT_TYPE, 3)); }, LOC, [&] { return s + 3; }},
        {"0xFFFF added unsigned", 2511,
         [&] { return node(I_ADD16, object(t + 1), constant(UINT_TYPE, 0xFFFF)); }, LOC,
         [&] { return t + 65536; }},
        {"a 24-bit address adds all 24 bits: an offset past 64 KB", 2519,
         [&] { return node(I_ADD24, object(s), constant(USHORTLONG_TYPE, 0x1116F, I_CNST24)); }, LOC,
         [&] { return s + 69999; }},
        {"a 24-bit address adds the 24 bits with their sign", 2519,
         [&] { return node(I_ADD24, object(s + 2), constant(USHORTLONG_TYPE, 0xFFFFFF, I_CNST24)); }, LOC,
         [&] { return s + 1; }},
        {"near program-memory address plus a constant", 2516,
         [&] { return node(I_ADD16, object(s + 2), constant(INT_TYPE, 5)); }, LOC, [&] { return s + 7; }},
        {"dereferenced address: far RAM", 2547, [&] { return node(I_IND16RAM16, object(s + 3)); }, LOC,
         [&] { return s + 3; }},
        {"dereferenced address: near RAM", 2551, [&] { return node(I_IND8RAM8, object(t)); }, LOC,
         [&] { return t; }},
        {"dereferenced address: program memory", 2528, [&] { return node(I_IND32ROM24, object(s + 8)); },
         LOC, [&] { return s + 8; }},
        {"an object is a value there", 2559, [&] { return object(s + 4, I_IND32RAM16); }, RESULT,
         [&] { return s + 4; }},
        {"an access object is a value there", 2561, [&] { return object(t, I_IND8RAM8); }, RESULT,
         [&] { return t; }},
        {"member of a named object", 2663, [&] { return member(I_MEMBERRAM8, object(t + 1), 2); }, LOC,
         [&] { return t + 3; }},
        {"member at offset 0 keeps the object's location", 2669,
         [&] { return member(I_MEMBERRAM16, object(s + 6), 0); }, LOC, [&] { return s + 6; }},
        {"member of a program-memory object", 2680,
         [&] { return member(I_MEMBERROM24, object(s), 300); }, LOC, [&] { return s + 300; }},
        {"constant added to a member address", 2613,
         [&] { return node(I_ADD16, object(s + 300), constant(INT_TYPE, 4)); }, LOC, [&] { return s + 304; }},
        {"member of a RAM value", 2659, [&] { return member(I_MEMBERRAM16, value(s + 10), 3); }, LOC,
         [&] { return s + 13; }},
        {"value through a member address", 2627, [&] { return node(I_IND8RAM16, object(s + 13)); }, RESULT,
         [&] { return s + 13; }},
        {"member of a temporary", 2684,
         [&] { return node(I_IND8RAM8, member(I_MEMBERRAM8, temp(t + 2), 3)); }, TEMP, [&] { return t + 5; }},
        {"member of a temporary, far form", 2700,
         [&] { return node(I_IND8RAM16, member(I_MEMBERRAM16, temp(t, I_INDXRAM8), 7)); }, TEMP,
         [&] { return t + 7; }},
    };
    for (const LocationCase &c : table) {
        PcodellNode *p = c.build();
        // An empty list is the point of the test: the rule may only fill in fields of the node. It
        // has to run before the fields are read below.
        EXPECT_EQ(post(c.rule, p), std::vector<std::string>{}) << c.name;
        const SymOffset got = c.field == LOC ? p->loc : c.field == RESULT ? p->result : p->temp;
        const SymOffset want = c.expected();
        // Symbol and offset are compared separately, because a correct offset on the wrong symbol,
        // or on none, would still be a wrong address.
        EXPECT_TRUE(got.sym == want.sym && got.offset == want.offset)
            << c.name << " (rule " << c.rule << "): " << where(got) << ", expected " << where(want);
        if (c.field == TEMP) {
            // A member of a temporary is a place inside the aggregate's temporary, t + 2 plus 3
            // giving t + 5. The node must not record a size of its own for it.
            EXPECT_EQ(p->tempSize, 0) << c.name;
        }
    }
}

// A location with a null symbol and an offset stands for a frame slot, counted from the frame
// pointer. Constants and member offsets add to it just as they do for named objects.
TEST_F(ActObjectTest, FrameSlotsHaveOffsetsOnly)
{
    PcodellNode *id = ident(I_IDSTK, param);
    EXPECT_EQ(post(2576, id), std::vector<std::string>{});
    EXPECT_EQ(id->loc.sym, nullptr);
    EXPECT_EQ(id->loc.offset, -3);

    // The slot's 4 and the constant's 2 add up to 6, still without an instruction.
    PcodellNode *plus = node(I_ADD16, frameSlot(4), constant(INT_TYPE, 2));
    EXPECT_EQ(post(2577, plus), std::vector<std::string>{});
    EXPECT_EQ(plus->loc.offset, 6);

    PcodellNode *m = member(I_MEMBERRAM16, frameSlot(4, I_INDXRAM16), 5);
    EXPECT_EQ(post(2650, m), std::vector<std::string>{});
    EXPECT_EQ(m->loc.sym, nullptr);
    EXPECT_EQ(m->loc.offset, 9);

    // An indirection over a slot's address takes the kid's offset unchanged, so the object is
    // found at the slot itself.
    PcodellNode *obj = node(I_IND32RAM16, frameSlot(9));
    EXPECT_EQ(post(2581, obj), std::vector<std::string>{});
    EXPECT_EQ(obj->loc.offset, 9);
}

// FSR2 is the base of the frame. PLUSW2 reads the byte at FSR2 plus W, with W taken as signed, and
// leaves FSR2 alone; that is why a parameter's -3 can be loaded as 256 - 3 = 253.
TEST_F(ActObjectTest, FrameObjectsAreRead)
{
    // Each slot gets size 5, but only the aggregate rule 2594 turns it into a byte count; the
    // others move as many bytes as their rule's width says.
    auto slot = [&](int opcode, int32_t offset, SymOffset dest) {
        PcodellNode *p = frameSlot(offset, opcode);
        p->dest = dest;
        p->size = 5;
        return p;
    };
    // Rules 2591 and 2592 load no offset: W must already hold it, as 2583 and 2584 leave it, and
    // incf WREG steps to the next byte. At offset 0, rule 2593 reads two bytes with POSTINC2 and
    // POSTDEC2, one step up and one down, so FSR2 is back at the frame base before PLUSW2 fetches
    // bytes 2 and 3.
    expectSequences({
        {"offset into W for a 16-bit read (2583)", [&] { runPost(2583, slot(I_IND16RAM16, 7, d)); }, {"movlw 7"}},
        {"a parameter's offset as its low byte", [&] { runPost(2584, slot(I_IND24RAM16, -3, d)); },
         {"movlw 253"}},
        {"byte into W (2589)", [&] { runPost(2589, slot(I_IND8RAM16, 4, d)); },
         {"movlw 4", "movf PLUSW2, 0, 0"}},
        {"byte into W at offset 0", [&] { runPost(2589, slot(I_IND8RAM16, 0, d)); }, {"movf INDF2, 0, 0"}},
        {"byte to a destination (2590)", [&] { runPost(2590, slot(I_IND8RAM16, 2, d + 1)); },
         {"movlw 2", "movff PLUSW2", "word2 d + 1"}},
        {"byte at offset 0 to a destination", [&] { runPost(2590, slot(I_IND8RAM16, 0, d)); },
         {"movff INDF2", "word2 d"}},
        {"byte to (s, 300): the whole destination offset", [&] { runPost(2590, slot(I_IND8RAM16, 1, s + 300)); },
         {"movlw 1", "movff PLUSW2", "word2 s + 300"}},
        {"16 bits, W holding the offset (2591)", [&] { runPost(2591, slot(I_IND16RAM16, 4, d)); },
         {"movff PLUSW2", "word2 d", "incf WREG, 0, 0", "movff PLUSW2", "word2 d + 1"}},
        {"24 bits (2592)", [&] { runPost(2592, slot(I_IND24RAM16, 4, d)); },
         {"movff PLUSW2", "word2 d", "incf WREG, 0, 0", "movff PLUSW2", "word2 d + 1", "incf WREG, 0, 0",
          "movff PLUSW2", "word2 d + 2"}},
        {"32 bits at offset 0 (2593)", [&] { runPost(2593, slot(I_IND32RAM16, 0, d)); },
         {"movff POSTINC2", "word2 d", "movff POSTDEC2", "word2 d + 1", "movlw 2", "movff PLUSW2", "word2 d + 2",
          "movlw 3", "movff PLUSW2", "word2 d + 3"}},
        {"32 bits at a parameter (2593)", [&] { runPost(2593, slot(I_IND32RAM16, -6, d)); },
         {"movlw 250", "movff PLUSW2", "word2 d", "movlw 251", "movff PLUSW2", "word2 d + 1", "movlw 252",
          "movff PLUSW2", "word2 d + 2", "movlw 253", "movff PLUSW2", "word2 d + 3"}},
        {"X bytes at offset 0 (2594)", [&] { runPost(2594, slot(I_INDXRAM16, 0, d)); },
         {"movff INDF2", "word2 d", "movlw 1", "movff PLUSW2", "word2 d + 1", "movlw 2", "movff PLUSW2",
          "word2 d + 2", "movlw 3", "movff PLUSW2", "word2 d + 3", "movlw 4", "movff PLUSW2", "word2 d + 4"}},
    });
}

TEST_F(ActObjectTest, ProgramMemoryIsReadThroughTheTablePointer)
{
    // Rules that only aim the table pointer or read into W need no destination or size, hence the
    // defaults.
    auto rom = [&](int opcode, SymOffset at, SymOffset dest = {}, int32_t size = 0) {
        PcodellNode *p = object(at, opcode);
        p->dest = dest;
        p->size = size;
        return p;
    };
    // The last byte is read without an increment, since nothing follows it. When the destination
    // is the table pointer itself, writing a byte at once would move the pointer in mid-read. Byte
    // 0 therefore waits in W and byte 1 in PRODL until the third read is done; movff leaves W
    // intact, so TBLPTRL can be written last.
    expectSequences({
        {"16-bit object into d (2531, 2542): TBLPTRU untouched",
         [&] {
             // One node passes through both rules, and the expected code is their joint output:
             // the address load, then the two reads. The order counts, because the reads rely on
             // the pointer being aimed.
             PcodellNode *p = rom(I_IND16ROM16, s + 2, d);
             runPost(2531, p);
             runPost(2542, p);
         },
         {"movlw s + 2", "movwf TBLPTRL, 0", "movlw high( s + 2 )", "movwf TBLPTRL + 1, 0", "tblrdpostinc",
          "movff TABLAT", "word2 d", "tblrd", "movff TABLAT", "word2 d + 1"}},
        {"far address (2538)", [&] { runPost(2538, rom(I_IND32ROM24, s)); },
         {"movlw s", "movwf TBLPTRL, 0", "movlw high( s )", "movwf TBLPTRL + 1, 0", "movlw upper( s )",
          "movwf TBLPTRL + 2, 0"}},
        {"a byte into W (2540)", [&] { runPost(2540, rom(I_IND8ROM16, s)); }, {"tblrd", "movf TABLAT, 0, 0"}},
        {"a byte into d (2541)", [&] { runPost(2541, rom(I_IND8ROM16, s, d + 3)); },
         {"tblrd", "movff TABLAT", "word2 d + 3"}},
        {"X bytes: the operand size (2545)", [&] { runPost(2545, rom(I_INDXROM16, s, d, 3)); },
         {"tblrdpostinc", "movff TABLAT", "word2 d", "tblrdpostinc", "movff TABLAT", "word2 d + 1", "tblrd", "movff TABLAT",
          "word2 d + 2"}},
        {"a far pointer into the table pointer itself (2543)",
         [&] { runPost(2543, rom(I_IND24ROM16, s, symAt(tsTBLPTRL))); },
         {"tblrdpostinc", "movf TABLAT, 0, 0", "tblrdpostinc", "movff TABLAT", "word2 PRODL", "tblrdpostinc", "movff TABLAT",
          "word2 TBLPTRU", "movff PRODL", "word2 TBLPTRH", "movwf TBLPTRL, 0"}},
    });
}
