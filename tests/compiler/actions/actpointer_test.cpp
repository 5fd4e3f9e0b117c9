// The pointer rules on built nodes: addresses as values, FSR0 and the table
// pointer aimed through pointers, stores through pointers, reads through
// FSR0 and member chains.
#include "actions_fixture.h"

#include "gensettings.h"
#include "targetsymbols.h"

namespace {

// Many rules come in near and far, banked and access forms. The variables are chosen to bring out
// each: d needs a bank select, t does not, and ptr has three bytes so that it can serve as a near
// or a far pointer.
class ActPointerTest : public ActionTest {
protected:
    void SetUp() override
    {
        ActionTest::SetUp();
        s = var("s", 400, V_FAR);
        d = var("d", 8, V_FAR);
        t = var("t", 8);
        // Near rules copy the first two bytes and far program-memory rules all three, so one
        // variable shows which width a rule loads.
        ptr = var("ptr", 3, V_FAR);
    }
    void TearDown() override
    {
        // The settings would otherwise outlive the test: AddressesBecomeValues ends with the large
        // stack switched on, and other frame-address expectations depend on it being off.
        setLargeStack(0);
        setUseLfsr(0);
        ActionTest::TearDown();
    }

    // A node of the opcode whose own location is loc and destination dest.
    static PcodellNode *at(int opcode, SymOffset loc, SymOffset dest = {})
    {
        // The location is written directly, as if the location rules had already run, so the row
        // tests only the code that turns it into a value.
        PcodellNode *p = node(opcode);
        p->loc = loc;
        p->dest = dest;
        return p;
    }
    // The aggregate is normally a bare indirection, which means its address is already in the
    // pointer register. The rule then has only the offset and the destination to work with.
    static PcodellNode *member(int opcode, PcodellNode *aggregate, int32_t offset, SymOffset dest = {})
    {
        PcodellNode *p = node(opcode, aggregate);
        p->data.expr.member.offset = offset;
        p->dest = dest;
        return p;
    }
    // An assignment through the pointer value at ptr: op(ind(value ptr), right).
    PcodellNode *storeThrough(int move, int ind, PcodellNode *right, SymOffset dest = {}, int32_t size = 0)
    {
        // The tree is move(ind(value(ptr)), right). An empty dest makes it a plain statement; a
        // filled one means that the assigned value is used again, and the rule must also copy it
        // there. size counts only for the aggregate rules.
        PcodellNode *p = node(move, node(ind, value(ptr)), right);
        p->dest = dest;
        p->size = size;
        return p;
    }
    // The same through a pointer that the kid computes: op(ind(rv), right).
    static PcodellNode *storeThroughComputed(int move, int ind, PcodellNode *right)
    {
        // The I_ADD16 node has no kids and just stands for a pointer computed elsewhere. The
        // indirection is p->left and the pointer p->left->left, which is where the pre-action
        // tests look for the destination.
        return node(move, node(ind, node(I_ADD16)), right);
    }

    SymOffset s{}, d{}, t{}, ptr{};
};

} // namespace

TEST_F(ActPointerTest, AddressesBecomeValues)
{
    // With the small stack, a frame address takes its offset in the low byte alone. For -3 that
    // means adding 253 to the copied FSR2L, which is -3 modulo 256, with no carry passed on to the
    // high byte.
    setLargeStack(0);
    // A trailing 1 selects the bank register and a trailing 0 the access bank, so every store to d
    // by movwf or addwf needs the movlb first, and stores to t or to a register need none. movff
    // holds full addresses and works without a bank. High and upper address bytes are written only
    // as far as the pointer is wide: two bytes for RAM and near program memory, three for far.
    expectSequences({
        {"near RAM address to a banked destination (1856)", [&] { runPost(1856, at(I_IDRAM16, s + 3, d)); },
         {"movlb high( d )", "movlw s + 3", "movwf d, 1", "movlw high( s + 3 )", "movwf d + 1, 1"}},
        {"to an access destination (1857): no MOVLB", [&] { runPost(1857, at(I_IDRAM16, s, t)); },
         {"movlw s", "movwf t, 0", "movlw high( s )", "movwf t + 1, 0"}},
        {"a far program-memory address: 3 bytes (1864)", [&] { runPost(1864, at(I_IDROM24, s, d)); },
         {"movlb high( d )", "movlw s", "movwf d, 1", "movlw high( s )", "movwf d + 1, 1", "movlw upper( s )",
          "movwf d + 2, 1"}},
        {"a member address of program memory (1869)", [&] { runPost(1869, at(I_MEMBERROM24, s + 9, t)); },
         {"movlw s + 9", "movwf t, 0", "movlw high( s + 9 )", "movwf t + 1, 0", "movlw upper( s + 9 )",
          "movwf t + 2, 0"}},
        {"into FSR0 itself (1857 under an indirection)",
         [&] { runPost(1857, at(I_IDRAM16, s, reg(tsFSR0L))); },
         {"movlw s", "movwf FSR0L, 0", "movlw high( s )", "movwf FSR0H, 0"}},
        {"into the table pointer: TBLPTRU untouched (1863)",
         [&] { runPost(1863, at(I_IDROM16, s, reg(tsTBLPTRL))); },
         {"movlw s", "movwf TBLPTRL, 0", "movlw high( s )", "movwf TBLPTRL + 1, 0"}},
        {"a pointer converted to a byte: the low byte into W (1860)",
         [&] { runPost(1860, node(I_C16TO8, at(I_IDRAM16, s + 2))); }, {"movlw s + 2"}},
        {"a member address converted to a byte (1861)",
         [&] { runPost(1861, node(I_C16TO8, at(I_MEMBERRAM16, s + 7))); }, {"movlw s + 7"}},
        {"a frame address at offset 0 (1871)", [&] { runPost(1871, at(I_IDSTK, symAt(nullptr, 0), t)); },
         {"movff FSR2L", "word2 t", "movff FSR2L + 1", "word2 t + 1"}},
        {"a frame address, banked: the low byte alone gets the offset (1870)",
         [&] { runPost(1870, at(I_IDSTK, symAt(nullptr, -3), d)); },
         {"movlb high( d )", "movff FSR2L", "word2 d", "movff FSR2L + 1", "word2 d + 1", "movlw 253",
          "addwf d, 1, 1"}},
    });
    // The same rule 1871 now has to add over both bytes: movlw 0 leaves the carry alone, so addwfc
    // can pass it from the low byte into t + 1.
    setLargeStack(1);
    expectSequences({
        {"a frame address with the large stack: a 16-bit addition (1871)",
         [&] { runPost(1871, at(I_IDSTK, symAt(nullptr, 5), t)); },
         {"movff FSR2L", "word2 t", "movff FSR2L + 1", "word2 t + 1", "movlw 5", "addwf t, 1, 0", "movlw 0",
          "addwfc t + 1, 1, 0"}},
    });
}

// The register already points at the aggregate. The rule moves the register itself by the member
// offset and then copies it out, so the register ends at the member and no longer at the start of
// the object.
TEST_F(ActPointerTest, MemberAddressesThroughAPointerRegister)
{
    // For the small offset 2, each movf POSTINC0 is there for its increment and not for the byte
    // it touches. Larger offsets are added through W with the carry. FSR0 receives two bytes, so
    // 0x10005 adds just 5 and 0, while a far table pointer also needs a third addition for
    // TBLPTRU.
    expectSequences({
        {"offset 0: FSR0 copied unchanged (1873)",
         [&] { runPost(1873, member(I_MEMBERRAM16, node(I_IND16RAM16), 0, d)); },
         {"movff FSR0L", "word2 d", "movff FSR0L + 1", "word2 d + 1"}},
        {"offset 2 on FSR0: two POSTINC0 steps (1881)",
         [&] { runPost(1881, member(I_MEMBERRAM8, node(I_INDXRAM8), 2, d)); },
         {"movf POSTINC0, 1, 0", "movf POSTINC0, 1, 0", "movff FSR0L", "word2 d", "movff FSR0L + 1",
          "word2 d + 1"}},
        {"offset 0 on a far table pointer adds nothing (1891)",
         [&] { runPost(1891, member(I_MEMBERROM24, node(I_INDXROM24), 0, d)); },
         {"movff TBLPTRL", "word2 d", "movff TBLPTRL + 1", "word2 d + 1", "movff TBLPTRL + 2", "word2 d + 2"}},
        {"offset 3 on a near table pointer (1886)",
         [&] { runPost(1886, member(I_MEMBERROM16, node(I_INDXROM16), 3, d)); },
         {"movlw 3", "addwf TBLPTRL, 1, 0", "movlw 0", "addwfc TBLPTRL + 1, 1, 0", "movff TBLPTRL", "word2 d",
          "movff TBLPTRL + 1", "word2 d + 1"}},
        {"offset 3 on a far table pointer: the carry reaches TBLPTRU (1891)",
         [&] { runPost(1891, member(I_MEMBERROM24, node(I_INDXROM24), 3, d)); },
         {"movlw 3", "addwf TBLPTRL, 1, 0", "movlw 0", "addwfc TBLPTRL + 1, 1, 0", "movlw 0",
          "addwfc TBLPTRL + 2, 1, 0", "movff TBLPTRL", "word2 d", "movff TBLPTRL + 1", "word2 d + 1",
          "movff TBLPTRL + 2", "word2 d + 2"}},
        {"offset 0x10005 adds its low 16 bits (1876)",
         [&] { runPost(1876, member(I_MEMBERRAM16, node(I_INDXRAM16), 0x10005, d)); },
         {"movlw 5", "addwf FSR0L, 1, 0", "movlw 0", "addwfc FSR0L + 1, 1, 0", "movff FSR0L", "word2 d",
          "movff FSR0L + 1", "word2 d + 1"}},
    });
}

TEST_F(ActPointerTest, PointersAreLoadedIntoTheirRegister)
{
    // A pointer held in a variable is copied by the post-action. For a computed one the
    // post-action has nothing left to do, because the kid has already put its result into the
    // register; the loop below checks the pre-action that arranges this.
    expectSequences({
        {"a RAM pointer into FSR0 (1892)", [&] { runPost(1892, node(I_IND8RAM8, value(ptr))); },
         {"movff ptr", "word2 FSR0L", "movff ptr + 1", "word2 FSR0L + 1"}},
        {"a near program-memory pointer: TBLPTRU untouched (1917)",
         [&] { runPost(1917, node(I_IND16ROM16, value(ptr))); },
         {"movff ptr", "word2 TBLPTRL", "movff ptr + 1", "word2 TBLPTRL + 1"}},
        {"a far one: 3 bytes (1927)", [&] { runPost(1927, node(I_IND32ROM24, value(ptr))); },
         {"movff ptr", "word2 TBLPTRL", "movff ptr + 1", "word2 TBLPTRL + 1", "movff ptr + 2",
          "word2 TBLPTRL + 2"}},
        {"a computed near program-memory pointer adds nothing here (1918)",
         [&] { runPost(1918, node(I_IND16ROM16, node(I_ADD16))); }, {}},
    });
    // Computed pointers: the kid's destination is the register.
    const std::vector<std::pair<int, SymtblEntry *>> computed = {
        {1893, tsFSR0L}, {1902, tsFSR0L}, {1912, tsFSR0L}, {1914, tsTBLPTRL}, {1932, tsTBLPTRL}};
    // Pre-actions run before the kid's code is made, which is the last moment at which its
    // destination can be chosen.
    for (const auto &[rule, r] : computed) {
        PcodellNode *p = node(I_IND8RAM8, node(I_ADD16));
        // Choosing a destination must not emit code of its own.
        EXPECT_EQ(pre(rule, p), std::vector<std::string>{}) << rule;
        EXPECT_EQ(p->left->dest.sym, r) << rule;
        // The offset must be 0 so that the pointer's low byte lands in the low register and the
        // following bytes in the registers above it.
        EXPECT_EQ(p->left->dest.offset, 0) << rule;
    }
}

TEST_F(ActPointerTest, NearProgramMemoryPointersClearTblptruAbove64K)
{
    // A zero result fails the test here, before it could be passed on as a device.
    ASSERT_NE(largeProgramDevice(), 0);
    // The device has to be in place before the rules run, since their output depends on it. Rule
    // 1917 in the test above copies a near pointer without touching TBLPTRU; with this device the
    // near forms must clear it.
    ASSERT_EQ(setupFileNames("unit.c", nullptr, nullptr, largeProgramDevice()), 0);
    // A near pointer has no third byte, so whatever a far access left in TBLPTRU would send the
    // read or write to another 64 KB block. The clear must come before the first table access, as
    // in the store of rule 1983. A far pointer brings its own third byte and needs no clear. For
    // the computed pointer, only the clear remains to be emitted.
    expectSequences({
        {"a near pointer copied (1913)", [&] { runPost(1913, node(I_IND8ROM16, value(ptr))); },
         {"movff ptr", "word2 TBLPTRL", "movff ptr + 1", "word2 TBLPTRL + 1", "clrf TBLPTRU, 0"}},
        {"a near pointer computed (1914)", [&] { runPost(1914, node(I_IND8ROM16, node(I_ADD16))); },
         {"clrf TBLPTRU, 0"}},
        {"a far pointer loads TBLPTRU itself (1915)", [&] { runPost(1915, node(I_IND8ROM24, value(ptr))); },
         {"movff ptr", "word2 TBLPTRL", "movff ptr + 1", "word2 TBLPTRL + 1", "movff ptr + 2",
          "word2 TBLPTRL + 2"}},
        {"a near store (1983)",
         [&] { runPost(1983, storeThrough(I_MOV16, I_IND16ROM16, value(t))); },
         {"movff ptr", "word2 TBLPTRL", "movff ptr + 1", "word2 TBLPTRL + 1", "clrf TBLPTRU, 0", "movff t",
          "word2 TABLAT", "tblwtpostinc", "movff t + 1", "word2 TABLAT", "tblwtpostinc"}},
    });
}

TEST_F(ActPointerTest, StoresThroughARamPointer)
{
    // The pointer is copied with movff, which leaves W alone. Rule 1933 depends on that: the byte
    // to store is already in W while FSR0 is being loaded.
    const std::vector<std::string> load = {"movff ptr", "word2 FSR0L", "movff ptr + 1", "word2 FSR0L + 1"};
    // Builds the expected code for stores that begin by loading the pointer. It copies load before
    // appending, so every row starts from the same four lines.
    auto after = [&](std::vector<std::string> tail) {
        std::vector<std::string> all = load;
        all.insert(all.end(), tail.begin(), tail.end());
        return all;
    };
    auto k = [&](uint8_t type, uint32_t word, int opcode) { return constant(type, word, opcode); };
    // Constants are written byte by byte, lowest first, with clrf for 0x00, setf for 0xFF and W
    // for the rest: 0x00FF0102 becomes 2, 1, setf, clrf. Where FSR0 ends is part of the
    // expectation: POSTDEC0 on the second of two bytes returns it to the first, INDF0 on the last
    // byte leaves it there. Scalars that are used again are copied after the store, but the
    // aggregate of rule 1951 is copied to its destination before FSR0 is even loaded.
    expectSequences({
        {"W (1933)", [&] { runPost(1933, storeThrough(I_MOV8, I_IND8RAM8, node(I_NOP))); },
         after({"movwf INDF0, 0"})},
        {"a byte (1934)", [&] { runPost(1934, storeThrough(I_MOV8, I_IND8RAM8, value(t))); },
         after({"movff t", "word2 INDF0"})},
        {"16-bit statement: FSR0 back on the first byte (1935)",
         [&] { runPost(1935, storeThrough(I_MOV16, I_IND16RAM8, value(t))); },
         after({"movff t", "word2 POSTINC0", "movff t + 1", "word2 POSTDEC0"})},
        {"16-bit constant statement (1936)",
         [&] { runPost(1936, storeThrough(I_MOV16, I_IND16RAM8, k(UINT_TYPE, 0x12FF, I_CNST16))); },
         after({"setf POSTINC0, 0", "movlw 18", "movwf POSTDEC0, 0"})},
        {"24-bit statement: FSR0 on the last byte (1937)",
         [&] { runPost(1937, storeThrough(I_MOV24, I_IND24RAM8, value(t))); },
         after({"movff t", "word2 POSTINC0", "movff t + 1", "word2 POSTINC0", "movff t + 2", "word2 INDF0"})},
        {"32-bit constant statement (1940)",
         [&] { runPost(1940, storeThrough(I_MOV32, I_IND32RAM8, k(ULONG_TYPE, 0x00FF0102, I_CNST32))); },
         after({"movlw 2", "movwf POSTINC0, 0", "movlw 1", "movwf POSTINC0, 0", "setf POSTINC0, 0",
                "clrf INDF0, 0"})},
        {"16-bit value used: INDF0 last, then the copy (1941)",
         [&] { runPost(1941, storeThrough(I_MOV16, I_IND16RAM8, value(t), d)); },
         after({"movff t", "word2 POSTINC0", "movff t + 1", "word2 INDF0", "movff t", "word2 d", "movff t + 1",
                "word2 d + 1"})},
        {"16-bit constant used, access destination (1942)",
         [&] { runPost(1942, storeThrough(I_MOV16, I_IND16RAM8, k(UINT_TYPE, 0x0100, I_CNST16), t)); },
         after({"clrf POSTINC0, 0", "movlw 1", "movwf INDF0, 0", "clrf t, 0", "movlw 1", "movwf t + 1, 0"})},
        {"chained 24-bit constant: three and three (1946)",
         [&] { runPost(1946, storeThrough(I_MOV24, I_IND24RAM8, k(ULONG_TYPE, 0x030201, I_CNST24), d)); },
         after({"movlw 1", "movwf POSTINC0, 0", "movlw 2", "movwf POSTINC0, 0", "movlw 3", "movwf INDF0, 0",
                "movlb high( d )", "movlw 1", "movwf d, 1", "movlw 2", "movwf d + 1, 1", "movlw 3",
                "movwf d + 2, 1"})},
        {"chained 32-bit constant: four and four (1949)",
         [&] { runPost(1949, storeThrough(I_MOV32, I_IND32RAM8, k(ULONG_TYPE, 0x04030201, I_CNST32), d)); },
         after({"movlw 1", "movwf POSTINC0, 0", "movlw 2", "movwf POSTINC0, 0", "movlw 3", "movwf POSTINC0, 0",
                "movlw 4", "movwf INDF0, 0", "movlb high( d )", "movlw 1", "movwf d, 1", "movlw 2",
                "movwf d + 1, 1", "movlw 3", "movwf d + 2, 1", "movlw 4", "movwf d + 3, 1"})},
        {"an aggregate (1950)", [&] { runPost(1950, storeThrough(I_MOVX, I_INDXRAM8, value(t), {}, 3)); },
         after({"movff t", "word2 POSTINC0", "movff t + 1", "word2 POSTINC0", "movff t + 2", "word2 INDF0"})},
        {"an aggregate used: exactly its size copied first (1951)",
         [&] { runPost(1951, storeThrough(I_MOVX, I_INDXRAM8, value(t), d + 2, 2)); },
         {"movff t", "word2 d + 2", "movff t + 1", "word2 d + 3", "movff ptr", "word2 FSR0L", "movff ptr + 1",
          "word2 FSR0L + 1", "movff t", "word2 POSTINC0", "movff t + 1", "word2 INDF0"}},
    });
    // The far-RAM twins 1956-1974 emit what 1933-1951 emit.
    for (int i = 0; i <= 18; ++i) {
        // i runs from 0 to 18, so near covers 1933 to 1951 and near + 23 covers 1956 to 1974.
        const int near = 1933 + i;
        // A new tree is built for each call, since actions write into the nodes they are given and
        // the second run must not see what the first one left.
        auto build = [&] {
            // i == 0 is the rule that stores W, whose right side has no location in memory; the
            // others can read from t.
            PcodellNode *right = i == 0 ? node(I_NOP) : value(t);
            // The same right side must suit both the rules that copy an object and those that
            // store a constant, so it has a location and an operand. The constant's bytes are
            // 0x01, 0x00, 0xFF and 0x80, which takes in the clrf and setf cases as well as plain
            // values.
            right->operand = makeConstValue(ULONG_TYPE, 0x80FF0001);
            // Opcodes, destination and size are the same for all rules. That is enough here
            // because the rule number picks the action, and the two outputs are compared with each
            // other rather than with fixed text.
            return storeThrough(I_MOVX, I_INDXRAM8, right, d, 5);
        };
        EXPECT_EQ(post(near + 23, build()), post(near, build())) << kMatcherTables.ruleTexts[near + 23];
    }
}

// FSR0 holds the address before the store begins, so the expected code contains no pointer load,
// only the writes.
TEST_F(ActPointerTest, StoresThroughAPointerComputedIntoFsr0)
{
    // The pre-action makes FSR0 the pointer kid's destination.
    for (int rule : {1952, 1955, 1999, 2003, 2004, 2007}) {
        // One tree serves all six rules, whatever their width, because the check concerns only
        // where the pointer kid is told to leave its result.
        PcodellNode *p = storeThroughComputed(I_MOV16, I_IND16RAM16, node(I_CNST16));
        EXPECT_EQ(pre(rule, p), std::vector<std::string>{}) << rule;
        // The destination belongs on the pointer below the indirection; the indirection itself is
        // p->left.
        EXPECT_EQ(p->left->left->dest.sym, tsFSR0L) << rule;
    }
    // The value goes into the constant's own expression data, and operand is not set. A rule that
    // hands the constant up must therefore fetch it from there, which the check of rule 2001 below
    // relies on.
    auto own = [&](uint32_t word, int opcode) {
        PcodellNode *k = node(opcode);
        k->data.expr.cnst.value = makeConstValue(ULONG_TYPE, word);
        return k;
    };
    // Rule 1999 must leave the byte in W as well. After clrf or setf that takes an extra movlw,
    // while 7 passes through W anyway; rule 2000 leaves W out. Address bytes are symbolic, so they
    // go through W with no clrf or setf short cut. In the 32-bit copy, three increments and one
    // decrement leave FSR0 at byte 2.
    expectSequences({
        {"an address whose low byte may be 0xFF: both bytes of that address (1952)",
         [&] { runPost(1952, storeThroughComputed(I_MOV16, I_IND16RAM16, object(s + 255))); },
         {"movlw s + 255", "movwf POSTINC0, 0", "movlw high( s + 255 )", "movwf POSTDEC0, 0"}},
        {"a program-memory address (1955)",
         [&] { runPost(1955, storeThroughComputed(I_MOV16, I_IND16RAM8, object(s))); },
         {"movlw s", "movwf POSTINC0, 0", "movlw high( s )", "movwf POSTDEC0, 0"}},
        {"byte 0 into W too (1999)", [&] { runPost(1999, storeThroughComputed(I_MOV8, I_IND8RAM16, own(0, I_CNST8))); },
         {"clrf INDF0, 0", "movlw 0"}},
        {"byte 0xFF into W too (1999)",
         [&] { runPost(1999, storeThroughComputed(I_MOV8, I_IND8RAM16, own(0xFF, I_CNST8))); },
         {"setf INDF0, 0", "movlw 255"}},
        {"byte 7: W already holds it (1999)",
         [&] { runPost(1999, storeThroughComputed(I_MOV8, I_IND8RAM16, own(7, I_CNST8))); },
         {"movlw 7", "movwf INDF0, 0"}},
        {"byte 0 for a constant parent (2000)",
         [&] { runPost(2000, storeThroughComputed(I_MOV8, I_IND8RAM16, own(0, I_CNST8))); }, {"clrf INDF0, 0"}},
        {"24-bit constant (2002)",
         [&] { runPost(2002, storeThroughComputed(I_MOV24, I_IND24RAM16, own(0xFF0005, I_CNST24))); },
         {"movlw 5", "movwf POSTINC0, 0", "clrf POSTINC0, 0", "setf INDF0, 0"}},
        {"a byte object (2004)", [&] { runPost(2004, storeThroughComputed(I_MOV8, I_IND8RAM16, object(s))); },
         {"movff s", "word2 INDF0"}},
        {"16-bit object: FSR0 back on the first byte (2005)",
         [&] { runPost(2005, storeThroughComputed(I_MOV16, I_IND16RAM16, object(s))); },
         {"movff s", "word2 POSTINC0", "movff s + 1", "word2 POSTDEC0"}},
        {"32-bit object: FSR0 on the byte before the last (2007)",
         [&] { runPost(2007, storeThroughComputed(I_MOV32, I_IND32RAM16, object(s))); },
         {"movff s", "word2 POSTINC0", "movff s + 1", "word2 POSTINC0", "movff s + 2", "word2 POSTINC0",
          "movff s + 3", "word2 POSTDEC0"}},
    });
    // The constant forms carry the whole constant up.
    PcodellNode *p = storeThroughComputed(I_MOV16, I_IND16RAM16, own(0x1234, I_CNST16));
    post(2001, p);
    // The parent assignment needs the value itself, not just the stored bytes, to act as the
    // constant right side of an enclosing assignment.
    EXPECT_EQ(p->operand.value.int16, 0x1234);
}

TEST_F(ActPointerTest, ConstantsIntoFrameSlotsThroughTheirAddress)
{
    // The address is an I_IDSTK object with a null symbol, so only the offset tells the rule where
    // the slot lies. The constant is again placed in the node's own data.
    auto slotStore = [&](int move, int ind, int32_t offset, uint32_t word, int opcode) {
        PcodellNode *k = node(opcode);
        k->data.expr.cnst.value = makeConstValue(ULONG_TYPE, word);
        return node(move, node(ind, object(symAt(nullptr, offset), I_IDSTK)), k);
    };
    // These stores move FSR2, the frame base, and must bring it back, or later frame accesses
    // would miss. At offset 2 the base goes up by 2, three POSTINC2 writes and one POSTDEC2 write
    // add another 2, two bare POSTDEC2 steps take those back, and subwf removes the first 2. At
    // offset 0 one step up and one down cancel out.
    expectSequences({
        {"16 bits at offset 0 (2008)", [&] { runPost(2008, slotStore(I_MOV16, I_IND16RAM16, 0, 0x0102, I_CNST16)); },
         {"movlw 2", "movwf POSTINC2, 0", "movlw 1", "movwf POSTDEC2, 0"}},
        {"32 bits at offset 2 (2010)", [&] { runPost(2010, slotStore(I_MOV32, I_IND32RAM16, 2, 0xFF, I_CNST32)); },
         {"movlw 2", "addwf FSR2L, 1, 0", "setf POSTINC2, 0", "clrf POSTINC2, 0", "clrf POSTINC2, 0",
          "clrf POSTDEC2, 0", "movf POSTDEC2, 1, 0", "movf POSTDEC2, 1, 0", "movlw 2", "subwf FSR2L, 1, 0"}},
    });
    PcodellNode *p = slotStore(I_MOV24, I_IND24RAM16, 1, 0x123456, I_CNST24);
    post(2009, p);
    // The 24-bit form must carry all three bytes up; with only 16 bits the operand would read
    // 0x3456.
    EXPECT_EQ(p->operand.value.int32, 0x123456);
}

TEST_F(ActPointerTest, StoresToProgramMemoryThroughAPointer)
{
    // The near load leaves TBLPTRU out. That holds for the device of this test; the large one adds
    // a clrf, as the 64 KB test above expects.
    const std::vector<std::string> near = {"movff ptr", "word2 TBLPTRL", "movff ptr + 1", "word2 TBLPTRL + 1"};
    std::vector<std::string> far = near;
    // Far loads are the near ones plus the third pointer byte, so far is built from near and the
    // two cannot drift apart.
    far.insert(far.end(), {"movff ptr + 2", "word2 TBLPTRL + 2"});
    // Both lists are taken by value, so near and far stay unchanged from row to row, and a nested
    // call can put the copy in front of the pointer load.
    auto then = [](std::vector<std::string> head, std::vector<std::string> tail) {
        head.insert(head.end(), tail.begin(), tail.end());
        return head;
    };
    // Each byte passes through TABLAT and is then written by a table write. A single byte is
    // fetched back into W as the value of the assignment. In rule 1981 the byte is in TABLAT
    // before the pointer is loaded, which works because movff touches only its destination.
    // Multi-byte values that are used again are copied to their destination first, and the count
    // follows the value, not the pointer: 2 bytes for 16 bits even through a 3-byte pointer.
    expectSequences({
        {"a byte, left in W (1975)", [&] { runPost(1975, storeThrough(I_MOV8, I_IND8ROM16, value(t))); },
         then(near, {"movff t", "word2 TABLAT", "tblwt", "movf TABLAT, 0, 0"})},
        {"a byte statement through a far pointer: W loaded too (1978)",
         [&] { runPost(1978, storeThrough(I_MOV8, I_IND8ROM24, value(t))); },
         then(far, {"movff t", "word2 TABLAT", "tblwt", "movf TABLAT, 0, 0"})},
        {"a byte computed into TABLAT (1981)",
         [&] { runPost(1981, storeThrough(I_MOV8, I_IND8ROM24, node(I_ADD8))); },
         then(far, {"tblwt", "movf TABLAT, 0, 0"})},
        {"16 bits through a far pointer, used: 2 bytes copied (1986)",
         [&] { runPost(1986, storeThrough(I_MOV16, I_IND16ROM24, value(t), d)); },
         then({"movff t", "word2 d", "movff t + 1", "word2 d + 1"},
              then(far, {"movff t", "word2 TABLAT", "tblwtpostinc", "movff t + 1", "word2 TABLAT",
                         "tblwtpostinc"}))},
        {"24 bits statement (1987)", [&] { runPost(1987, storeThrough(I_MOV24, I_IND24ROM16, value(t))); },
         then(near, {"movff t", "word2 TABLAT", "tblwtpostinc", "movff t + 1", "word2 TABLAT", "tblwtpostinc",
                     "movff t + 2", "word2 TABLAT", "tblwtpostinc"})},
        {"an aggregate used: exactly its size (1998)",
         [&] { runPost(1998, storeThrough(I_MOVX, I_INDXROM24, value(t), d + 1, 2)); },
         then({"movff t", "word2 d + 1", "movff t + 1", "word2 d + 2"},
              then(far, {"movff t", "word2 TABLAT", "tblwtpostinc", "movff t + 1", "word2 TABLAT",
                         "tblwtpostinc"}))},
    });
    // This is the other half of the computed-byte case: the pre-action directs the right side into
    // TABLAT, so the post-action can write it without a movff.
    PcodellNode *p = storeThrough(I_MOV8, I_IND8ROM16, node(I_ADD8));
    EXPECT_EQ(pre(1979, p), std::vector<std::string>{});
    EXPECT_EQ(p->right->dest.sym, tsTABLAT);
}

TEST_F(ActPointerTest, ReadsThroughFsr0)
{
    // The indirection has no kid, because FSR0 is taken to point at the object already. size is
    // needed only by the aggregate rule.
    auto ind = [&](int opcode, SymOffset dest, int32_t size = 0) {
        PcodellNode *p = node(opcode);
        p->dest = dest;
        p->size = size;
        return p;
    };
    // Every byte of a multi-byte read uses POSTINC0, so FSR0 ends past the object, unlike after
    // the stores above. Reading a pointer into FSR0 is the exception: the low byte waits in W, the
    // high byte goes to FSR0H once it has been read, and FSR0L is written last. Writing FSR0L any
    // earlier would spoil the address still in use.
    expectSequences({
        {"a byte into W (2411)", [&] { runPost(2411, ind(I_IND8RAM8, {})); }, {"movf INDF0, 0, 0"}},
        {"16 bits: FSR0 ends one past (2413)", [&] { runPost(2413, ind(I_IND16RAM8, d)); },
         {"movff POSTINC0", "word2 d", "movff POSTINC0", "word2 d + 1"}},
        {"32 bits to an access destination (2420)", [&] { runPost(2420, ind(I_IND32RAM8, t)); },
         {"movff POSTINC0", "word2 t", "movff POSTINC0", "word2 t + 1", "movff POSTINC0", "word2 t + 2",
          "movff POSTINC0", "word2 t + 3"}},
        {"an aggregate: its size (2416)", [&] { runPost(2416, ind(I_INDXRAM8, d + 4, 3)); },
         {"movff POSTINC0", "word2 d + 4", "movff POSTINC0", "word2 d + 5", "movff POSTINC0", "word2 d + 6"}},
        {"a RAM pointer read into FSR0 itself (2418)", [&] { runPost(2418, ind(I_IND16RAM8, reg(tsFSR0L))); },
         {"movf POSTINC0, 0, 0", "movff POSTDEC0", "word2 FSR0H", "movwf FSR0L, 0"}},
    });
}

TEST_F(ActPointerTest, MemberChainsAddOnlyOffsets)
{
    // The I_NOP at the bottom stands for an aggregate whose address is already in the pointer
    // register. No destination is set, since the result is the moved register itself.
    auto chain = [&](int ind, int mem, int32_t offset) { return node(ind, member(mem, node(I_NOP), offset)); };
    // FSR0 and the near table pointer emit nothing at offset 0, but the far form adds three zero
    // bytes, unlike rule 1891, which skips them. 0x10005 splits into 5, 0 and 1, and the last byte
    // reaches TBLPTRU together with the carry from the two additions below it.
    expectSequences({
        {"FSR0, offset 0 (2423)", [&] { runPost(2423, chain(I_IND8RAM8, I_MEMBERRAM8, 0)); }, {}},
        {"FSR0, offset 2 (2428)", [&] { runPost(2428, chain(I_IND16RAM8, I_MEMBERRAM8, 2)); },
         {"movf POSTINC0, 1, 0", "movf POSTINC0, 1, 0"}},
        {"FSR0, offset 5 (2438)", [&] { runPost(2438, chain(I_IND8RAM16, I_MEMBERRAM16, 5)); },
         {"movlw 5", "addwf FSR0L, 1, 0", "movlw 0", "addwfc FSR0L + 1, 1, 0"}},
        {"near table pointer, offset 0 (2457)", [&] { runPost(2457, chain(I_IND16ROM16, I_MEMBERROM16, 0)); }, {}},
        {"near table pointer, offset 1 (2466)", [&] { runPost(2466, chain(I_INDXROM16, I_MEMBERROM16, 1)); },
         {"movlw 1", "addwf TBLPTRL, 1, 0", "movlw 0", "addwfc TBLPTRL + 1, 1, 0"}},
        {"far table pointer, offset 0: the addition all the same (2467)",
         [&] { runPost(2467, chain(I_IND8ROM24, I_MEMBERROM24, 0)); },
         {"movlw 0", "addwf TBLPTRL, 1, 0", "movlw 0", "addwfc TBLPTRL + 1, 1, 0", "movlw 0",
          "addwfc TBLPTRL + 2, 1, 0"}},
        {"far table pointer, offset 0x10005: all three bytes (2481)",
         [&] { runPost(2481, chain(I_INDXROM24, I_MEMBERROM24, 0x10005)); },
         {"movlw 5", "addwf TBLPTRL, 1, 0", "movlw 0", "addwfc TBLPTRL + 1, 1, 0", "movlw 1",
          "addwfc TBLPTRL + 2, 1, 0"}},
    });
}
