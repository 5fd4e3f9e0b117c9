// The byte increments and decrements: each place and result form on built
// nodes, and C text through the matcher and the reducer.
#include "actions_fixture.h"
#include "reduce_fixture.h"

#include <algorithm>

#include "targetsymbols.h"

namespace {

using Lines = std::vector<std::string>;

// Checks byte ++ and -- on named variables, program memory, bytes behind FSR0 and frame slots,
// first on built nodes and then from C text. step() puts the operator over an object node, and
// through() or frameByte() supply that object when it is reached by a computed pointer or a frame
// offset. The expected lines turn on order: a prefix form changes the byte and then reads it, a
// postfix form reads first, and a statement form does not read at all. The C text cases compile
// whole functions and so cover the choice of rule as well.
class ActIncDec8Test : public ActionTest {
protected:
    void SetUp() override
    {
        ActionTest::SetUp();
        // x is in access RAM and y is banked, which gives the two forms of the named rules. d
        // serves as a movff destination, and movff needs no bank selected.
        x = var("x");
        y = var("y", 1, V_FAR);
        d = var("d", 1, V_FAR);
    }
    // A step node as the translation builds it (a byte steps by 1).
    static PcodellNode *step(int opcode, PcodellNode *lvalue, SymOffset dest = symAt(nullptr))
    {
        PcodellNode *p = node(opcode, lvalue);
        p->data.expr.step = 1;
        // The default has no symbol, which stands for no destination; the rules that copy the byte
        // somewhere are given d or FSR0L.
        p->dest = dest;
        return p;
    }
    static PcodellNode *frameByte(int32_t offset)
    {
        // The frame offset sits on the inner slot node, one level below the indirection that the
        // step node sees as its object.
        return node(I_IND8RAM16, frameSlot(offset, I_IDSTK));
    }
    // The object node over a pointer kid that computed itself (into FSR0 or
    // TBLPTR: the pre-action said where).
    static PcodellNode *through(int opcode)
    {
        // The pointer node is the step node's grandchild, p->left->left, which is where the tests
        // look for the destination set by a pre-action.
        return node(opcode, node(I_ADD16));
    }
    SymOffset x{}, y{}, d{};
};

} // namespace

TEST_F(ActIncDec8Test, NamedBytes)
{
    // Kept outside the table so that its result can be examined after rule 439 has run. The name
    // hides the fixture's pre() within this test.
    PcodellNode *pre = step(I_PREINC8RAM, object(y));
    // In the W forms the old value is loaded first, and it survives because incf x, 1 writes back
    // to the byte and not to W: with 7 in x, W ends as 7 and x as 8. One movlb covers both
    // instructions of a banked pair, since they address the same byte.
    expectSequences({
        {"++ access (438)", [&] { runPost(438, step(I_PREINC8RAM, object(x))); }, {"incf x, 1, 0"}},
        {"++ banked (439)", [&] { runPost(439, pre); }, {"movlb high( y )", "incf y, 1, 1"}},
        {"-- access (440)", [&] { runPost(440, step(I_PREDEC8RAM, object(x))); }, {"decf x, 1, 0"}},
        {"-- banked (441)", [&] { runPost(441, step(I_PREDEC8RAM, object(y))); }, {"movlb high( y )", "decf y, 1, 1"}},
        {"post ++ statement, access (442)", [&] { runPost(442, step(I_PSTINC8RAM, object(x))); }, {"incf x, 1, 0"}},
        {"post ++ statement, banked (443)", [&] { runPost(443, step(I_PSTINC8RAM, object(y))); },
         {"movlb high( y )", "incf y, 1, 1"}},
        {"post -- statement, access (444)", [&] { runPost(444, step(I_PSTDEC8RAM, object(x))); }, {"decf x, 1, 0"}},
        {"post -- statement, banked (445)", [&] { runPost(445, step(I_PSTDEC8RAM, object(y))); },
         {"movlb high( y )", "decf y, 1, 1"}},
        {"post ++ into W, access (446)", [&] { runPost(446, step(I_PSTINC8RAM, object(x))); },
         {"movf x, 0, 0", "incf x, 1, 0"}},
        {"post ++ into W, banked (447)", [&] { runPost(447, step(I_PSTINC8RAM, object(y))); },
         {"movlb high( y )", "movf y, 0, 1", "incf y, 1, 1"}},
        {"post -- into W, access (448)", [&] { runPost(448, step(I_PSTDEC8RAM, object(x))); },
         {"movf x, 0, 0", "decf x, 1, 0"}},
        {"post -- into W, banked (449)", [&] { runPost(449, step(I_PSTDEC8RAM, object(y))); },
         {"movlb high( y )", "movf y, 0, 1", "decf y, 1, 1"}},
    });
    // A prefix step's value is read from the object afterwards.
    EXPECT_TRUE(pre->result == y) << where(pre->result);
}

TEST_F(ActIncDec8Test, ProgramMemoryBytes)
{
    // The address is in TBLPTR already; a near pointer leaves TBLPTRU to the
    // large devices' clear (none on the test device).
    PcodellNode *p = step(I_PREINC8ROM, through(I_IND8ROM16));
    // Program memory cannot be changed in place: tblrd fetches the byte into TABLAT, the step is
    // done there, and tblwt writes it back. Plain tblrd and tblwt leave TBLPTR unmoved, so both
    // use the same address. The place of movf decides the value in W: after the step for a prefix
    // form, before it for a postfix form.
    expectSequences({
        {"++ statement (450)", [&] { runPost(450, step(I_PREINC8ROM, through(I_IND8ROM16))); },
         {"tblrd", "incf TABLAT, 1, 0", "tblwt"}},
        {"++ into W (452)", [&] { runPost(452, step(I_PREINC8ROM, through(I_IND8ROM16))); },
         {"tblrd", "incf TABLAT, 1, 0", "movf TABLAT, 0, 0", "tblwt"}},
        {"post ++ into W reads first (453)", [&] { runPost(453, step(I_PSTINC8ROM, through(I_IND8ROM16))); },
         {"tblrd", "movf TABLAT, 0, 0", "incf TABLAT, 1, 0", "tblwt"}},
        {"post ++ statement, far (455)", [&] { runPost(455, step(I_PSTINC8ROM, through(I_IND8ROM24))); },
         {"tblrd", "incf TABLAT, 1, 0", "tblwt"}},
        {"-- into W, far (464)", [&] { runPost(464, step(I_PREDEC8ROM, through(I_IND8ROM24))); },
         {"tblrd", "decf TABLAT, 1, 0", "movf TABLAT, 0, 0", "tblwt"}},
        {"post -- into W, far (465)", [&] { runPost(465, step(I_PSTDEC8ROM, through(I_IND8ROM24))); },
         {"tblrd", "movf TABLAT, 0, 0", "decf TABLAT, 1, 0", "tblwt"}},
    });
    // The pre-action appends nothing; it only tells the pointer kid where to compute, so it has to
    // run before that kid.
    EXPECT_EQ(pre(450, p), Lines{});
    EXPECT_TRUE(p->left->left->dest == symAt(tsTBLPTRL)) << where(p->left->left->dest);
}

TEST_F(ActIncDec8Test, BytesThroughFsr0)
{
    // The byte's destination is the low half of the pointer that addresses it, the one case here
    // where a direct copy would upset the step.
    PcodellNode *p = step(I_PSTDEC8RAM, through(I_IND8RAM16), symAt(tsFSR0L));
    // In rule 493, suppose FSR0 is 0x120 and the byte there is 7. Copying 7 straight into FSR0L
    // would turn the pointer into 0x107, and decf would then hit that byte. Holding the 7 in W
    // until decf is done avoids this. With d as the destination, movff copies directly and W is
    // not needed.
    expectSequences({
        {"++ statement (466)", [&] { runPost(466, step(I_PREINC8RAM, through(I_IND8RAM8))); }, {"incf INDF0, 1, 0"}},
        {"post -- statement (473)", [&] { runPost(473, step(I_PSTDEC8RAM, through(I_IND8RAM16))); },
         {"decf INDF0, 1, 0"}},
        {"post ++ into W (478)", [&] { runPost(478, step(I_PSTINC8RAM, through(I_IND8RAM8))); },
         {"movf INDF0, 0, 0", "incf INDF0, 1, 0"}},
        {"++ into W (483)", [&] { runPost(483, step(I_PREINC8RAM, through(I_IND8RAM16))); },
         {"incf INDF0, 1, 0", "movf INDF0, 0, 0"}},
        {"-- into W (485)", [&] { runPost(485, step(I_PREDEC8RAM, through(I_IND8RAM16))); },
         {"decf INDF0, 1, 0", "movf INDF0, 0, 0"}},
        {"++ to a destination (490)", [&] { runPost(490, step(I_PREINC8RAM, through(I_IND8RAM16), d)); },
         {"incf INDF0, 1, 0", "movff INDF0", "word2 d"}},
        {"post ++ to a destination (492)", [&] { runPost(492, step(I_PSTINC8RAM, through(I_IND8RAM16), d)); },
         {"movff INDF0", "word2 d", "incf INDF0, 1, 0"}},
        // The pointer itself is the destination: it changes only after the
        // byte it points at.
        {"post -- into FSR0L goes through W (493)", [&] { runPost(493, p); },
         {"movf INDF0, 0, 0", "decf INDF0, 1, 0", "movff WREG", "word2 FSR0L"}},
    });
    EXPECT_EQ(pre(493, p), Lines{});
    // The pointer goes to FSR0 even when the result is bound for FSR0L too.
    EXPECT_TRUE(p->left->left->dest == symAt(tsFSR0L)) << where(p->left->left->dest);
}

TEST_F(ActIncDec8Test, FrameBytes)
{
    // Offset 0 is reached through INDF2; other offsets go into W and use PLUSW2, the byte at FSR2
    // + W. A postfix value therefore cannot be loaded into W before the step, as the offset would
    // be lost. With 9 at offset 5, FSR0L takes 9, the byte becomes 10, and W is loaded with 9
    // last. At offset 0, W is free and no parking is needed. movff leaves W alone, so the forms
    // with a destination load the offset once.
    expectSequences({
        {"++ statement at 0 (474)", [&] { runPost(474, step(I_PREINC8RAM, frameByte(0))); }, {"incf INDF2, 1, 0"}},
        {"post -- statement at 4 (477)", [&] { runPost(477, step(I_PSTDEC8RAM, frameByte(4))); },
         {"movlw 4", "decf PLUSW2, 1, 0"}},
        {"post ++ into W at 5 parks the old value in FSR0L (486)",
         [&] { runPost(486, step(I_PSTINC8RAM, frameByte(5))); },
         {"movlw 5", "movff PLUSW2", "word2 FSR0L", "incf PLUSW2, 1, 0", "movf FSR0L, 0, 0"}},
        {"post ++ into W at 0 (486)", [&] { runPost(486, step(I_PSTINC8RAM, frameByte(0))); },
         {"movf INDF2, 0, 0", "incf INDF2, 1, 0"}},
        {"++ into W (487)", [&] { runPost(487, step(I_PREINC8RAM, frameByte(2))); },
         {"movlw 2", "incf PLUSW2, 1, 0", "movf PLUSW2, 0, 0"}},
        {"-- into W (489)", [&] { runPost(489, step(I_PREDEC8RAM, frameByte(0))); },
         {"decf INDF2, 1, 0", "movf INDF2, 0, 0"}},
        {"++ to a destination (494)", [&] { runPost(494, step(I_PREINC8RAM, frameByte(3), d)); },
         {"movlw 3", "incf PLUSW2, 1, 0", "movff PLUSW2", "word2 d"}},
        {"post -- to a destination (497)", [&] { runPost(497, step(I_PSTDEC8RAM, frameByte(3), d)); },
         {"movlw 3", "movff PLUSW2", "word2 d", "decf PLUSW2, 1, 0"}},
    });
}

namespace {

// Adds nothing to ReduceTest; it gives the C text cases a suite name of their own.
class IncDec8SelectionTest : public ReduceTest {};

} // namespace

// For r = x++ the old value waits in W while movlb switches from the bank of x to that of r, which
// does not disturb W. For r = ++x the step has the form without W, and movff copies x to r with no
// second movlb.
TEST_F(IncDec8SelectionTest, StepsFromC)
{
    // The old value through W, then the change.
    EXPECT_EQ(body(compile("unsigned char far x, r;\nvoid f(void) { r = x++; }"), "f"),
              (Lines{"OC_BBLOCK", "movlb high( x )", "movf x, 0, 1", "incf x, 1, 1", "movlb high( r )", "movwf r, 1",
                     "OC_EBLOCK", "OC_LABEL: #return_lbl00000", "return 0"}));
    // The new value is read from the object itself.
    EXPECT_EQ(body(compile("unsigned char far x, r;\nvoid f(void) { r = ++x; }"), "f"),
              (Lines{"OC_BBLOCK", "movlb high( x )", "incf x, 1, 1", "movff x", "word2 r", "OC_EBLOCK",
                     "OC_LABEL: #return_lbl00000", "return 0"}));
    // A frame local: the step on the frame byte itself.
    const Lines f = body(compile("void f(void) { char c = 1; c--; }"), "f");
    // Only this run of adjacent lines is looked for, so whatever surrounds it in the function does
    // not matter. The value of c-- is unused, so a single decf is expected with no read before it.
    const Lines step = {"movlw 1", "movwf INDF2, 0", "decf INDF2, 1, 0"};
    // std::search returns the end iterator when the run is missing, and the message then prints
    // the whole function.
    EXPECT_NE(std::search(f.begin(), f.end(), step.begin(), step.end()), f.end()) << showLines(f);
}
