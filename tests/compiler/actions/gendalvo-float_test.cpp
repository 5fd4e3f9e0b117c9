// The float actions on built nodes: the forms the selector does not choose
// from C by itself (a postfix step whose old value goes into a library
// block, the comparisons into an int), every routine of the tables, and the
// program-memory forms on small and large devices.
#include "actions_fixture.h"
#include "seqlines.h"

#include "gendalvotmp.h"
#include "targetsymbols.h"

namespace {

using seqlines::at;
using seqlines::copy4;

using seqlines::call;
using seqlines::cat;
using seqlines::movff;
using Lines = std::vector<std::string>;

// 1.0 and -1.0 into B: 00 00 00 7F and 00 00 80 7F.
const Lines kOneToB = {"clrf BARGB2, 0", "clrf BARGB2 + 1, 0", "clrf BARGB2 + 2, 0", "movlw 127", "movwf BARGB2 + 3, 0"};
// Used for decrements of named objects, which add this value with FPA32. Steps through FSR0, on
// the frame and in program memory load 1.0 and subtract instead.
const Lines kMinusOneToB = {"clrf BARGB2, 0", "clrf BARGB2 + 1, 0", "movlw 128", "movwf BARGB2 + 2, 0", "movlw 127",
                            "movwf BARGB2 + 3, 0"};

// A loaded from the walk of FSR0 (or FSR2 at frame offset 0), stored back
// downward, exponent first.
Lines loadA(const std::string &postinc, const std::string &indf)
{
    // The last byte is read through the register that does not move, so the pointer stays on byte
    // 3, where storeA expects it.
    return cat({movff(postinc, "AARGB2"), movff(postinc, "AARGB1"), movff(postinc, "AARGB0"),
                movff(indf, "AARGB0 + 1")});
}
Lines storeA(const std::string &postdec, const std::string &indf)
{
    // Three postdecrements undo the three postincrements of loadA, and the pointer ends on byte 0
    // again. AARGB0 + 1 is the exponent byte, the top one of A.
    return cat({movff("AARGB0 + 1", postdec), movff("AARGB0", postdec), movff("AARGB1", postdec),
                movff("AARGB2", indf)});
}

// The float at TBLPTR into A, the routine, A back (genFRomCallAssign).
Lines romCallAssign(const std::string &routine)
{
    // Needs TBLPTR on byte 0 and the second operand in B. The pointer rises to byte 3 while
    // reading, must survive the call, and falls back to byte 0 while writing.
    return cat({{"tblrdpostinc"}, movff("TABLAT", "AARGB2"), {"tblrdpostinc"}, movff("TABLAT", "AARGB1"),
                {"tblrdpostinc"}, movff("TABLAT", "AARGB0"), {"tblrd"}, movff("TABLAT", "AEXP"), call(routine),
                movff("AEXP", "TABLAT"), {"tblwtpostdec"}, movff("AARGB0", "TABLAT"), {"tblwtpostdec"},
                movff("AARGB1", "TABLAT"), {"tblwtpostdec"}, movff("AARGB2", "TABLAT"), {"tblwt"}});
}

// Runs single rules on hand-built nodes, without C text or the matcher. An operand given as a bare
// node such as node(I_ADDF) stands for a value already computed into its block, so the expected
// sequences hold no code for it.
class FloatActionTest : public ActionTest {
protected:
    void SetUp() override
    {
        ActionTest::SetUp();
        start();
    }
    void TearDown() override
    {
        // Temporaries are reset before the base fixture is torn down, the reverse of the order in
        // SetUp.
        tempReset();
        ActionTest::TearDown();
    }
    // Kept apart from SetUp because a test that changes the device calls restart() and must then
    // create the symbols again. x is made without V_FAR and is used as an access-bank object,
    // while d and ptr are banked.
    void start()
    {
        x = var("x", 4);
        d = var("d", 4, V_FAR);
        ptr = var("ptr", 2, V_FAR);
        createTempDataSymbol();
    }
    // A step node over an object, a pointer kid or a frame slot.
    static PcodellNode *step(int opcode, PcodellNode *lvalue, SymOffset dest = {})
    {
        // With the default empty dest the node is a statement whose value nobody takes. A given
        // dest asks for the value too: the old one for a postfix opcode, the new one for a prefix
        // opcode.
        PcodellNode *p = node(opcode, lvalue);
        p->data.expr.step = 1;
        p->dest = dest;
        return p;
    }
    static PcodellNode *frameFloat(int32_t offset)
    {
        return node(I_IND32RAM16, frameSlot(offset, I_IDSTK));
    }
    // A destination equal to one of these blocks changes the code: a result wanted in A may need
    // no copy, and an old value wanted in A or B has to wait in a temporary.
    static SymOffset blockA() { return symAt(tsAARGB2); }
    static SymOffset blockB() { return symAt(tsBARGB2); }

    SymOffset x{}, d{}, ptr{};
};

} // namespace

// The pre actions of 1530 and 1531 emit nothing. Their whole effect is to set the node's dest, so
// that the code computing the operand later delivers it straight into A or B.
TEST_F(FloatActionTest, OperandsIntoTheBlocks)
{
    PcodellNode *a = node(I_ADD16);
    PcodellNode *b = node(I_ADD16);
    EXPECT_EQ(pre(1530, a), Lines{});
    EXPECT_EQ(pre(1531, b), Lines{});
    EXPECT_EQ(a->dest.sym, tsAARGB2);
    EXPECT_EQ(b->dest.sym, tsBARGB2);
    expectSequences({
        {"1532: A to the destination", [&] { runPost(1532, step(I_ADDF, nullptr, d)); }, copy4("AARGB2", "d")},
        {"1532 into A itself: nothing", [&] { runPost(1532, step(I_ADDF, nullptr, blockA())); }, {}},
    });
}

// A named object is loaded by address, stepped in A and copied back. For a postfix value the copy
// of the old bytes has to come before that, since the step overwrites x.
TEST_F(FloatActionTest, StepsOfNamedObjects)
{
    const Lines incX = cat({copy4("x", "AARGB2"), kOneToB, call("FPA32"), copy4("AARGB2", "x")});
    const Lines decX = cat({copy4("x", "AARGB2"), kMinusOneToB, call("FPA32"), copy4("AARGB2", "x")});
    // Built outside the row so that its result can be inspected after the sequence has run.
    PcodellNode *pre1534 = step(I_PREINCFRAM, object(x));
    // The row for 1543 copies x straight to d. The row for 1542 cannot copy straight to B, because
    // loading 1.0 would destroy the old value, so tmp_0 holds it until the step is finished.
    expectSequences({
        {"1534: ++x, the value is x", [&] { runPost(1534, pre1534); }, incX},
        {"1541: x-- adds -1.0 with FPA32", [&] { runPost(1541, step(I_PSTDECFRAM, object(x))); }, decX},
        {"1543 into d: the old value first", [&] { runPost(1543, step(I_PSTDECFRAM, object(x), d)); },
         cat({copy4("x", "d"), decX})},
        // y + x++ (1555 over 1542 under 1531): B is the destination, so the
        // old value waits in a temporary while the step uses A and B.
        {"1542 into B: through a temporary", [&] { runPost(1542, step(I_PSTINCFRAM, object(x), blockB())); },
         cat({copy4("x", "tmp_0"), incX, copy4("tmp_0", "BARGB2")})},
    });
    // The value of the prefix step is the object itself, so a consumer is pointed at x and not at
    // A.
    EXPECT_EQ(pre1534->result.sym, x.sym);
}

TEST_F(FloatActionTest, StepsThroughFsr0AndOnTheFrame)
{
    // A float reached through FSR0 or in the frame steps by 1.0 with FPA32
    // or FPS32 (a decrement subtracts).
    const Lines fsr0Dec = cat({loadA("POSTINC0", "INDF0"), kOneToB, call("FPS32"), storeA("POSTDEC0", "INDF0")});
    // The frame walk moves FSR2 itself: three POSTINC2 add 3 and three POSTDEC2 take 3 away, so
    // the frame pointer has its old value again after the step.
    const Lines frameDec = cat({loadA("POSTINC2", "INDF2"), kOneToB, call("FPS32"), storeA("POSTDEC2", "INDF2")});
    PcodellNode *computed = step(I_PREDECFRAM, node(I_IND32RAM16, node(I_ADD16)));
    // The pre action must run before the post one: it emits no code but sends the pointer
    // computation to FSR0L, which the post sequence then uses without loading it.
    EXPECT_EQ(pre(1536, computed), Lines{});
    EXPECT_EQ(computed->left->left->dest.sym, tsFSR0L);
    // In 1538 each byte is read twice, first through INDF0 into the temporary and then through
    // POSTINC0 into A, so one upward walk saves the old value and loads the operand. It goes to B
    // only at the end, after B has served for 1.0. In 1548 the new value is wanted in A and is
    // still there after the store, so no copy follows.
    expectSequences({
        {"1536: --*p", [&] { runPost(1536, computed); }, fsr0Dec},
        {"1538 into B: the old bytes into a temporary first",
         [&] { runPost(1538, step(I_PSTDECFRAM, node(I_IND32RAM16, node(I_ADD16)), blockB())); },
         cat({movff("INDF0", "tmp_0"), movff("POSTINC0", "AARGB2"), movff("INDF0", "tmp_0 + 1"),
              movff("POSTINC0", "AARGB1"), movff("INDF0", "tmp_0 + 2"), movff("POSTINC0", "AARGB0"),
              movff("INDF0", "tmp_0 + 3"), movff("INDF0", "AARGB0 + 1"), kOneToB, call("FPS32"),
              storeA("POSTDEC0", "INDF0"), copy4("tmp_0", "BARGB2")})},
        {"1545: frame offset 0", [&] { runPost(1545, step(I_PREDECFRAM, frameFloat(0))); }, frameDec},
        {"1548 into A: the result is there already",
         [&] { runPost(1548, step(I_PREINCFRAM, frameFloat(0), blockA())); },
         cat({loadA("POSTINC2", "INDF2"), kOneToB, call("FPA32"), storeA("POSTDEC2", "INDF2")})},
    });
}

// The right operand is taken to be in B already; the rows begin with loading the object.
TEST_F(FloatActionTest, CompoundAssignments)
{
    // The offset 4 has to appear on both sides: bytes d + 4 to d + 7 are read into A and written
    // back there.
    PcodellNode *named = node(I_MULFA, node(I_IND32RAM16, object(symPlus(d, 4))), node(I_ADDF));
    expectSequences({
        // An element at offset 4 of a banked array (1571).
        {"1571: *= at d + 4", [&] { runPost(1571, named); },
         cat({copy4("d", "AARGB2", 4), call("FPM32"), copy4("AARGB2", "d", 0, 4)})},
        {"1584: += through a pointer, written back exponent first",
         [&] { runPost(1584, node(I_ADDFA, node(I_IND32RAM16, value(ptr)), node(I_ADDF))); },
         cat({movff("ptr", "FSR0L"), movff("ptr + 1", "FSR0L + 1"), movff("POSTINC0", "AARGB2"),
              movff("POSTINC0", "AARGB2 + 1"), movff("POSTINC0", "AARGB2 + 2"), movff("INDF0", "AARGB2 + 3"),
              call("FPA32"),
              storeA("POSTDEC0", "INDF0")})},
    });
    // The value of the assignment is the element, so symbol and offset must both survive. A result
    // with offset 0 would make a consumer read the first element.
    EXPECT_EQ(named->result.sym, d.sym);
    EXPECT_EQ(named->result.offset, 4);
}

// On this device a near address leaves TBLPTRU untouched; only the far forms write it.
TEST_F(FloatActionTest, ProgramMemoryOnASmallDevice)
{
    const Lines near = {"movlw x", "movwf TBLPTRL, 0", "movlw high( x )", "movwf TBLPTRL + 1, 0"};
    const Lines far = cat({near, {"movlw upper( x )", "movwf TBLPTRL + 2, 0"}});
    // Its destination is A, which the step itself needs for the float it loads, so the old bytes
    // wait in tmp_0 and reach A after the write back.
    PcodellNode *post = step(I_PSTINCFROM, object(x, I_IND32ROM16), blockA());
    // In 2756 saving the old value leaves TBLPTR on byte 3. The three postdecrement reads are
    // there only to move it back to byte 0; without them romCallAssign would load the wrong four
    // bytes.
    expectSequences({
        {"1574: *= at a 2-byte address", [&] { runPost(1574, node(I_MULFA, object(x, I_IND32ROM16))); },
         cat({near, romCallAssign("FPM32")})},
        {"1577: /= at a 3-byte address", [&] { runPost(1577, node(I_DIVFA, object(x, I_IND32ROM24))); },
         cat({far, romCallAssign("FPD32")})},
        {"2747: += (the mended form)", [&] { runPost(2747, node(I_ADDFA, object(x, I_IND32ROM16))); },
         cat({near, romCallAssign("FPA32")})},
        {"2750: -= far", [&] { runPost(2750, node(I_SUBFA, object(x, I_IND32ROM24))); },
         cat({far, romCallAssign("FPS32")})},
        {"2751: ++ as a statement", [&] { runPost(2751, step(I_PREINCFROM, object(x, I_IND32ROM16))); },
         cat({near, kOneToB, romCallAssign("FPA32")})},
        {"2760: --x into d: A copied out", [&] { runPost(2760, step(I_PREDECFROM, object(x, I_IND32ROM16), d)); },
         cat({near, kOneToB, romCallAssign("FPS32"), copy4("AARGB2", "d")})},
        // The old bytes go to a temporary (the destination is A), then
        // TBLPTR steps back to byte 0.
        {"2756: x++ into A", [&] { runPost(2756, post); },
         cat({near, {"tblrdpostinc"}, movff("TABLAT", "tmp_0"), {"tblrdpostinc"}, movff("TABLAT", "tmp_0 + 1"),
              {"tblrdpostinc"}, movff("TABLAT", "tmp_0 + 2"), {"tblrd"}, movff("TABLAT", "tmp_0 + 3"),
              {"tblrdpostdec", "tblrdpostdec", "tblrdpostdec"}, kOneToB, romCallAssign("FPA32"),
              copy4("tmp_0", "AARGB2")})},
    });
}

TEST_F(FloatActionTest, ProgramMemoryPointers)
{
    // A step through a computed pointer: it is computed into TBLPTR.
    PcodellNode *stepped = step(I_PSTDECFROM, node(I_IND32ROM16, node(I_ADD16)));
    EXPECT_EQ(pre(2779, stepped), Lines{});
    // No TBLPTR load appears in the expected code for 2779, because this dest makes the pointer
    // computation leave its result there.
    EXPECT_EQ(stepped->left->left->dest.sym, tsTBLPTRL);
    // A compound assignment keeps the pointer in a temporary: its right
    // operand may use the table pointer.
    PcodellNode *assigned = node(I_MULFA, node(I_IND32ROM24, node(I_ADD16)), node(I_ADDF));
    EXPECT_EQ(pre(2793, assigned), Lines{});
    EXPECT_EQ(assigned->left->left->dest.sym, assigned->temp.sym);
    // A far pointer takes three bytes, and the post action copies each from the temporary to its
    // TBLPTR register just before the table reads.
    EXPECT_EQ(assigned->tempSize, 3);
    expectSequences({
        {"2779: (*p)-- as a statement", [&] { runPost(2779, stepped); }, cat({kOneToB, romCallAssign("FPS32")})},
        {"2793: *= through a far pointer", [&] { runPost(2793, assigned); },
         cat({movff("tmp_0", "TBLPTRL"), movff("tmp_0 + 1", "TBLPTRL + 1"), movff("tmp_0 + 2", "TBLPTRL + 2"),
              romCallAssign("FPM32")})},
    });
}

TEST_F(FloatActionTest, NearProgramMemoryClearsTblptruAbove64K)
{
    // Stops the test here if the device table offers no large device, before the device is
    // changed.
    ASSERT_NE(largeProgramDevice(), 0);
    // The order matters: the device is chosen, restart() sets up again with it, and start() then
    // recreates the symbols the nodes below refer to.
    device = largeProgramDevice();
    restart();
    start();
    // A two-byte address says nothing about TBLPTRU. On a device above 64K a value left there by
    // an earlier far access would select another 64K block, so the near forms clear it.
    const Lines near = {"movlw x", "movwf TBLPTRL, 0", "movlw high( x )", "movwf TBLPTRL + 1, 0", "clrf TBLPTRU, 0"};
    // Both pre actions run before the rows, as the post actions depend on where they sent the
    // pointer: to a temporary for 2783, to TBLPTRL for 2767.
    PcodellNode *assigned = node(I_ADDFA, node(I_IND32ROM16, node(I_ADD16)), node(I_ADDF));
    EXPECT_EQ(pre(2783, assigned), Lines{});
    PcodellNode *stepped = step(I_PREINCFROM, node(I_IND32ROM16, node(I_ADD16)));
    runPre(2767, stepped);
    // Clearing TBLPTRU is part of the post action in the computed forms too, after the pointer has
    // been placed and before the first table read.
    expectSequences({
        {"1574", [&] { runPost(1574, node(I_MULFA, object(x, I_IND32ROM16))); }, cat({near, romCallAssign("FPM32")})},
        {"1576", [&] { runPost(1576, node(I_DIVFA, object(x, I_IND32ROM16))); }, cat({near, romCallAssign("FPD32")})},
        {"2747", [&] { runPost(2747, node(I_ADDFA, object(x, I_IND32ROM16))); }, cat({near, romCallAssign("FPA32")})},
        {"2783: the pointer copied from its temporary", [&] { runPost(2783, assigned); },
         cat({movff("tmp_0", "TBLPTRL"), movff("tmp_0 + 1", "TBLPTRL + 1"), {"clrf TBLPTRU, 0"},
              romCallAssign("FPA32")})},
        {"2767: the pointer computed into TBLPTRL and TBLPTRH", [&] { runPost(2767, stepped); },
         cat({{"clrf TBLPTRU, 0"}, kOneToB, romCallAssign("FPA32")})},
    });
}

TEST_F(FloatActionTest, Comparisons)
{
    // Operator x place of y: the routine that tests it (A = x with y in B,
    // A = y with y in A), through the wreg forms 1606-1613.
    struct Cell {
        int rule;
        const char *block;
        const char *routine;
    };
    // When y is already in A, x goes to B and the test is mirrored, not negated. For x < y with x
    // = 2 and y = 3, A holds 3 and B holds 2, so TAGTB32 asks whether 3 > 2. Negating would give a
    // wrong answer for a NaN operand.
    const Cell cells[] = {
        {1606, "AARGB2", "TALTB32"}, {1607, "AARGB2", "TALEB32"}, {1608, "AARGB2", "TAGTB32"},
        {1609, "AARGB2", "TAGEB32"}, {1610, "BARGB2", "TAGTB32"}, {1611, "BARGB2", "TAGEB32"},
        {1612, "BARGB2", "TALTB32"}, {1613, "BARGB2", "TALEB32"},
    };
    std::vector<SequenceCase> rows;
    for (const Cell &c : cells) {
        // The node is I_LTF for all eight rules, so the expected routine follows from the rule
        // number and not from the opcode. The cell is captured by value, and each lambda keeps its
        // own until expectSequences runs it at the end.
        rows.push_back({std::to_string(c.rule), [&, c] { runPost(c.rule, node(I_LTF, value(d), node(I_ADDF))); },
                        cat({copy4("d", c.block), call(c.routine)})});
    }
    // The two ints differ only in placement, which decides whether a MOVLB comes before the store.
    const SymOffset i = var("i", 2, V_FAR);
    const SymOffset j = var("j", 2);
    rows.push_back({"1598: the zero flag", [&] { runPost(1598, node(I_LTF, value(d), node(I_ADDF))); },
                    cat({copy4("d", "AARGB2"), call("TALTB32"), {"movf WREG, 0, 0"}})});
    // x >= y with y in A becomes y <= x, hence TALEB32 after x is copied to B. The int gets W in
    // its low byte and a cleared high byte.
    rows.push_back({"1629: into a banked int", [&] {
                        PcodellNode *p = node(I_GTEF, value(x), node(I_ADDF));
                        p->dest = i;
                        runPost(1629, p);
                    },
                    cat({copy4("x", "BARGB2"), call("TALEB32"), {"movlb high( i )", "movwf i, 1", "clrf i + 1, 1"}})});
    rows.push_back({"1614: into an access int, no MOVLB", [&] {
                        PcodellNode *p = node(I_LTF, value(x), node(I_ADDF));
                        p->dest = j;
                        runPost(1614, p);
                    },
                    cat({copy4("x", "AARGB2"), call("TALTB32"), {"movwf j, 0", "clrf j + 1, 0"}})});
    // == (added rules 2900-2907): the library's equality test whichever
    // block y is in; only bit 0 of W is its answer.
    rows.push_back({"2900: the zero flag from ANDLW", [&] { runPost(2900, node(I_EQF, value(d), node(I_ADDF))); },
                    cat({copy4("d", "AARGB2"), call("TAEQB32"), {"andlw 1"}})});
    // Equality is symmetric, so swapping the blocks changes only where the operand is copied, not
    // the routine.
    rows.push_back({"2903: W, y in A", [&] { runPost(2903, node(I_EQF, value(d), node(I_ADDF))); },
                    cat({copy4("d", "BARGB2"), call("TAEQB32"), {"andlw 1"}})});
    rows.push_back({"2904: into an access int", [&] {
                        PcodellNode *p = node(I_EQF, value(x), node(I_ADDF));
                        p->dest = j;
                        runPost(2904, p);
                    },
                    cat({copy4("x", "AARGB2"), call("TAEQB32"), {"andlw 1", "movwf j, 0", "clrf j + 1, 0"}})});
    // The mask has to come before the store, otherwise the other bits of W would end up in the
    // int.
    rows.push_back({"2907: into a banked int, y in A", [&] {
                        PcodellNode *p = node(I_EQF, value(x), node(I_ADDF));
                        p->dest = i;
                        runPost(2907, p);
                    },
                    cat({copy4("x", "BARGB2"), call("TAEQB32"),
                         {"andlw 1", "movlb high( i )", "movwf i, 1", "clrf i + 1, 1"}})});
    expectSequences(rows);
}

TEST_F(FloatActionTest, ConversionsAreOnlyTheCall)
{
    const std::vector<std::pair<int, const char *>> conversions = {
        {1586, "INT3232"},  {1587, "INT3224"},  {1588, "INT3216"},  {1589, "INT3208"},
        {1590, "FLO3232S"}, {1591, "FLO3232U"}, {1592, "FLO2432S"}, {1593, "FLO2432U"},
        {1594, "FLO1632S"}, {1595, "FLO1632U"}, {1596, "FLO0832S"}, {1597, "FLO0832U"},
    };
    // One node shape serves all twelve rules, so the rule number alone picks the routine.
    // Comparing with call(routine) alone also proves that no operand or result bytes are moved;
    // the rule number is printed on a mismatch.
    for (const auto &[rule, routine] : conversions)
        EXPECT_EQ(post(rule, node(I_CFTO16, node(I_ADD16))), call(routine)) << rule;
}
