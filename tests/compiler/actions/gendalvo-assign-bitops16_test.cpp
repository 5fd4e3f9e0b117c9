// The 16-bit compound assignments through the table pointer and through the
// library, and the bitwise, complement, merge and mask rules, on built nodes:
// the forms that C text does not reach (an access-bank operand takes the
// cheaper banked program-memory rule; the library's second operand needs
// its chain rule) or reaches only through a chain still to come.
#include "actions_fixture.h"

#include "gen16incdec.h"
#include "gen16shift.h"
#include "gendalvoptr.h"
#include "targetsymbols.h"
#include "seqlines.h"

namespace {

using seqlines::operator+;

using Lines = std::vector<std::string>;

// Rules are run by number, without the selector choosing them, so each test must build the tree
// shape that its rule's action reads. In the expected code the V_FAR symbols b, e and fc are the
// banked ones, with MOVLB and a final 1; a, d and c are access symbols with a final 0. Using a
// symbol of the wrong kind with a rule gives a tree the selector would not pair with it.
class Assign16Test : public ActionTest {
protected:
    void SetUp() override
    {
        ActionTest::SetUp();
        a = var("a", 2);
        d = var("d", 2);
        b = var("b", 2, V_FAR);
        e = var("e", 2, V_FAR);
        o = var("o", 2);
        // Three bytes let one symbol serve as a near pointer, where two bytes are copied, and as a
        // far one, where the byte at ptr + 2 is copied as well.
        ptr = var("ptr", 3);
        c = var("c", 1);
        fc = var("fc", 1, V_FAR);
    }

    static PcodellNode *v16(SymOffset at) { return value(at, I_IND16RAM16); }
    // The type decides how the bits are read: 0xFFFE with INT_TYPE is -2 and multiplies by shift
    // and negation, while 0xFFFF with the default unsigned type is 65535 and goes to the library.
    static PcodellNode *k16(uint32_t k, uint8_t type = UINT_TYPE) { return constant(type, k); }
    // A program-memory object, a RAM pointer's target, a pointer into
    // program memory (2 or 3 bytes at ptr).
    PcodellNode *romObject() const { return object(o, I_IND16ROM16); }
    // The opcode carries the pointer's width, I_IND16ROM16 for near and I_IND16ROM24 for far; the
    // load of ptr beneath it is the same node in both cases.
    PcodellNode *romAt(int opcode) const { return node(opcode, value(ptr, I_IND16RAM16)); }
    PcodellNode *ramAt() const { return node(I_IND16RAM16, value(ptr, I_IND16RAM16)); }
    // Changes the node in place and hands the same one back, so it can be nested in a tree
    // expression. A tree built without it has no destination set, which is how rule 836 differs
    // from 840: only the latter copies the new value out.
    static PcodellNode *withDest(PcodellNode *p, SymOffset dest)
    {
        p->dest = dest;
        return p;
    }
    // Runs the pre-action (when the rule has one) and the post-action.
    static void both(int rule, PcodellNode *p)
    {
        // The order matters: a pre-action hands the destination down to the kid, and the
        // post-action then emits code that assumes the kid's value is already there. Rules without
        // a pre-action go straight to the post-action.
        if (action(rule, PRE) != nullptr)
            runPre(rule, p);
        runPost(rule, p);
    }

    // Step 2 of += -= & | ^ on the value at TBLPTR, the operand a (access)
    // or b (banked).
    static Lines romStep(const std::string &lowOp, const std::string &highOp, bool banked)
    {
        const std::string v = banked ? "b" : "a";
        const std::string bit = banked ? "1" : "0";
        // One MOVLB at the front covers both bytes of a banked operand, since nothing later in the
        // step selects another bank. It stands after the table pointer load, because callers
        // append this list to the address.
        Lines lines = banked ? Lines{"movlb high( b )"} : Lines{};
        return lines + Lines{"movf " + v + ", 0, " + bit, "tblrd", lowOp + " TABLAT, 1, 0", "tblwtpostinc",
                             "tblrd", "nop", "movf " + v + " + 1, 0, " + bit, highOp + " TABLAT, 1, 0",
                             "tblwtpostdec"};
    }
    // Only two bytes are loaded. Tests on a large device append the CLRF of TBLPTRU themselves, so
    // this list stays valid for both memory sizes.
    static Lines nearAddress() { return {"movlw o", "movwf TBLPTRL, 0", "movlw high( o )", "movwf TBLPTRL + 1, 0"}; }
    static Lines farAddress()
    {
        // TBLPTRL + 2 is TBLPTRU, so a far address leaves no stale upper byte and needs no CLRF.
        return nearAddress() + Lines{"movlw upper( o )", "movwf TBLPTRL + 2, 0"};
    }
    static Lines nearPointer() { return {"movff ptr", "word2 TBLPTRL", "movff ptr + 1", "word2 TBLPTRL + 1"}; }
    static Lines farPointer() { return nearPointer() + Lines{"movff ptr + 2", "word2 TBLPTRL + 2"}; }
    // FSR0 takes a data address, so two bytes are enough and the third byte of ptr is not touched.
    static Lines ramPointer() { return {"movff ptr", "word2 FSR0L", "movff ptr + 1", "word2 FSR0L + 1"}; }

    SymOffset a{}, d{}, b{}, e{}, o{}, ptr{}, c{}, fc{};
};

} // namespace

TEST_F(Assign16Test, ProgramMemoryOperatorsLoadTheTablePointerFirst)
{
    // The near rows below expect no CLRF of TBLPTRU, which holds only while the default device has
    // small program memory; stopping here keeps a changed default from showing up as a string of
    // sequence mismatches.
    ASSERT_EQ(isLargeProgramMemory(), 0);
    // The rule number encodes both the address form and the operand's bank, so the rows vary the
    // two independently: 639 is near with an access operand, 642 far with a banked one. Only +=
    // and -= name a different operator for the high byte, because only they pass a carry or borrow
    // upward; &=, |= and ^= treat the two bytes alike.
    expectSequences({
        {"639: += of an access operand on a near object, no MOVLB",
         [&] { runPost(639, node(I_ADD16A, romObject(), v16(a))); },
         nearAddress() + romStep("addwf", "addwfc", false)},
        {"642: += of a banked operand on a far object",
         [&] { runPost(642, node(I_ADD16A, romObject(), v16(b))); },
         farAddress() + romStep("addwf", "addwfc", true)},
        {"683: -= through a near pointer", [&] { runPost(683, node(I_SUB16A, romAt(I_IND16ROM16), v16(b))); },
         nearPointer() + romStep("subwf", "subwfb", true)},
        {"684: -= through a far pointer", [&] { runPost(684, node(I_SUB16A, romAt(I_IND16ROM24), v16(a))); },
         farPointer() + romStep("subwf", "subwfb", false)},
        {"841: &= on a near object", [&] { runPost(841, node(I_BAND16A, romObject(), v16(a))); },
         nearAddress() + romStep("andwf", "andwf", false)},
        {"858: |= on a far object", [&] { runPost(858, node(I_BOR16A, romObject(), v16(a))); },
         farAddress() + romStep("iorwf", "iorwf", false)},
        {"877: ^= through a near pointer", [&] { runPost(877, node(I_BXOR16A, romAt(I_IND16ROM16), v16(a))); },
         nearPointer() + romStep("xorwf", "xorwf", false)},
        {"848: &= through a far pointer, banked operand",
         [&] { runPost(848, node(I_BAND16A, romAt(I_IND16ROM24), v16(b))); },
         farPointer() + romStep("andwf", "andwf", true)},
    });
    // A named object's address becomes the node's own.
    PcodellNode *p = node(I_ADD16A, romObject(), v16(a));
    // Run on a node kept in a variable, since the rows above build theirs inside lambdas and leave
    // nothing to inspect afterwards.
    runPost(639, p);
    EXPECT_EQ(p->loc, o);
}

TEST_F(Assign16Test, NearTablePointersClearTblptruAbove64K)
{
    ASSERT_NE(largeProgramDevice(), 0);
    // The device must be switched before any rule runs, because the actions decide on the CLRF
    // from the program memory size at the time they emit.
    ASSERT_EQ(setupFileNames("unit.c", nullptr, nullptr, largeProgramDevice()), 0);
    // The CLRF sits between the two-byte load and the first table instruction, where the upper
    // byte must already be right. The last row is the counter-check: with the same device, a far
    // object gets its third byte from upper( o ) and no CLRF, which would wipe it.
    expectSequences({
        {"640: a near object", [&] { runPost(640, node(I_ADD16A, romObject(), v16(b))); },
         nearAddress() + Lines{"clrf TBLPTRU, 0"} + romStep("addwf", "addwfc", true)},
        {"860: a near pointer", [&] { runPost(860, node(I_BOR16A, romAt(I_IND16ROM16), v16(a))); },
         nearPointer() + Lines{"clrf TBLPTRU, 0"} + romStep("iorwf", "iorwf", false)},
        {"749: a near pointer under /=", [&] { runPost(749, node(I_DIV16AU, romAt(I_IND16ROM16), node(I_NOP))); },
         nearPointer() + Lines{"clrf TBLPTRU, 0", "tblrdpostinc", "movff TABLAT", "word2 AARGB1", "tblrdpostdec",
                               "movff TABLAT", "word2 AARGB0", "call FXD1616U, 0", "word2 FXD1616U",
                               "movff AARGB1", "word2 TABLAT", "tblwtpostinc", "movff AARGB0", "word2 TABLAT",
                               "tblwtpostdec"}},
        {"a far object loads TBLPTRU itself", [&] { runPost(641, node(I_ADD16A, romObject(), v16(a))); },
         farAddress() + romStep("addwf", "addwfc", false)},
    });
}

// Shifts and steps through a near program-memory pointer: the pointer fills
// TBLPTRL and TBLPTRH only, so TBLPTRU is cleared above 64 KB (a far
// pointer loads it).
TEST_F(Assign16Test, NearPointerShiftsAndStepsClearTblptruAbove64K)
{
    ASSERT_NE(largeProgramDevice(), 0);
    ASSERT_EQ(setupFileNames("unit.c", nullptr, nullptr, largeProgramDevice()), 0);
    const Lines count = {"movff c", "word2 WREG"};
    // The tails are captured from the generators themselves, so this test pins only what the rules
    // put in front of them: pointer, CLRF and count. A change inside a shift or step sequence
    // alters both sides equally and will not fail here. The captures come after the device switch,
    // so both sides are generated under the same settings.
    const Lines shl = capture([&] { gen16RomShlAssign(pos()); });
    const Lines shr = capture([&] { gen16RomShrAssign(pos()); });
    const Lines inc = capture([&] { gen16RomPreInc(symAt(nullptr, 0), 1, pos()); });
    const Lines dec = capture([&] { gen16RomPostDec(symAt(nullptr, 0), 1, pos()); });
    // The step of 1 has to match the 1 passed to the captured generators. Only the post-action
    // runs on these trees, so the pointer kid emits nothing and is taken to be in TBLPTR already;
    // the expected lists therefore start without any MOVFF of ptr.
    const auto computed = [&](int opcode, int indirect) {
        PcodellNode *p = node(opcode, node(indirect, value(ptr, I_IND16RAM16)));
        p->data.expr.step = 1;
        return p;
    };
    // The count is loaded after the pointer and any CLRF, directly before the shift that consumes
    // W. Rule 804 emits the bare step: a computed far pointer has already filled all three bytes,
    // and a CLRF would destroy the upper one.
    expectSequences({
        {"928: <<= through a near pointer",
         [&] { runPost(928, node(I_SHL16A, romAt(I_IND16ROM16), value(c, I_IND8RAM16))); },
         nearPointer() + Lines{"clrf TBLPTRU, 0"} + count + shl},
        {"931: >>= through a far pointer loads TBLPTRU",
         [&] { runPost(931, node(I_SHR16A, romAt(I_IND16ROM24), value(c, I_IND8RAM16))); },
         farPointer() + count + shr},
        {"800: ++ through a computed near pointer", [&] { runPost(800, computed(I_PREINC16ROM, I_IND16ROM16)); },
         Lines{"clrf TBLPTRU, 0"} + inc},
        {"2724: -- through a computed near pointer", [&] { runPost(2724, computed(I_PSTDEC16ROM, I_IND16ROM16)); },
         Lines{"clrf TBLPTRU, 0"} + dec},
        {"804: ++ through a computed far pointer", [&] { runPost(804, computed(I_PREINC16ROM, I_IND16ROM24)); },
         inc},
    });
}

TEST_F(Assign16Test, ProgramMemoryLibraryOperations)
{
    // The second operand is in BARGB1/BARGB0 already (a barg16 kid emits
    // nothing here); the value is read low byte first and written back,
    // TBLPTR ending on the low byte.
    const auto library = [](const std::string &routine, const std::string &low, const std::string &high,
                            bool nop) {
        // The first read steps up to the high byte and the second steps back, so the pointer is on
        // the low byte when the library returns. The writes can then go low, high with the same
        // pair of steps, and no reload of the address is needed.
        Lines lines{"tblrdpostinc"};
        if (nop)
            lines.push_back("nop");
        return lines + Lines{"movff TABLAT", "word2 AARGB1", "tblrdpostdec", "movff TABLAT", "word2 AARGB0",
                             "call " + routine + ", 0", "word2 " + routine, "movff " + low, "word2 TABLAT",
                             "tblwtpostinc", "movff " + high, "word2 TABLAT", "tblwtpostdec"};
    };
    const auto barg = [] { return node(I_NOP); };
    // Division and remainder call the same routine and differ only in where the result is fetched:
    // AARGB1 and AARGB0 for the quotient, REMB1 and REMB0 for the remainder. A product is four
    // bytes, of which the low word, AARGB3 and AARGB2, is kept. In each pair the higher number is
    // the less significant byte.
    expectSequences({
        {"741: /= signed on a near object", [&] { runPost(741, node(I_DIV16AS, romObject(), barg())); },
         nearAddress() + library("FXD1616S", "AARGB1", "AARGB0", false)},
        {"744: /= unsigned on a far object", [&] { runPost(744, node(I_DIV16AU, romObject(), barg())); },
         farAddress() + library("FXD1616U", "AARGB1", "AARGB0", false)},
        {"745: %= signed: the remainder's low byte first",
         [&] { runPost(745, node(I_MOD16AS, romObject(), barg())); },
         nearAddress() + library("FXD1616S", "REMB1", "REMB0", false)},
        {"756: %= signed through a far pointer",
         [&] { runPost(756, node(I_MOD16AS, romAt(I_IND16ROM24), barg())); },
         farPointer() + library("FXD1616S", "REMB1", "REMB0", false)},
        {"753: %= unsigned through a near pointer",
         [&] { runPost(753, node(I_MOD16AU, romAt(I_IND16ROM16), barg())); },
         nearPointer() + library("FXD1616U", "REMB1", "REMB0", false)},
        {"692: signed *= has a NOP after its first read", [&] { runPost(692, node(I_MUL16AS, romObject(), barg())); },
         nearAddress() + library("FXM1616S", "AARGB3", "AARGB2", true)},
        {"694: unsigned *= has none", [&] { runPost(694, node(I_MUL16AU, romObject(), barg())); },
         nearAddress() + library("FXM1616U", "AARGB3", "AARGB2", false)},
        {"699: signed *= through a far pointer", [&] { runPost(699, node(I_MUL16AS, romAt(I_IND16ROM24), barg())); },
         farPointer() + library("FXM1616S", "AARGB3", "AARGB2", true)},
    });
}

TEST_F(Assign16Test, LibraryOperationsThroughADataPointer)
{
    const auto through = [this](int rule, int opcode) {
        // The rule and opcode are captured by value because the returned lambda runs later, inside
        // expectSequences, when the parameters of this call are gone.
        return [this, rule, opcode] { runPost(rule, node(opcode, ramAt(), node(I_NOP))); };
    };
    // The parameters are high, then low, the reverse of the table pointer helper. After POSTINC0
    // and INDF0 have been read, FSR0 rests on the high byte, so that byte is written first and
    // POSTDEC0 leads down to the low one.
    const auto call = [](const std::string &routine, const std::string &high, const std::string &low) {
        return Lines{"movff POSTINC0", "word2 AARGB1", "movff INDF0", "word2 AARGB0", "call " + routine + ", 0",
                     "word2 " + routine, "movff " + high, "word2 POSTDEC0", "movff " + low, "word2 INDF0"};
    };
    expectSequences({
        {"768: %= writes REMB0 to the high byte, REMB1 to the low one", through(768, I_MOD16AU),
         ramPointer() + call("FXD1616U", "REMB0", "REMB1")},
        {"771: signed %=", through(771, I_MOD16AS), ramPointer() + call("FXD1616S", "REMB0", "REMB1")},
        {"764: /= writes AARGB0 and AARGB1", through(764, I_DIV16AU), ramPointer() + call("FXD1616U", "AARGB0", "AARGB1")},
        {"766: signed /=", through(766, I_DIV16AS), ramPointer() + call("FXD1616S", "AARGB0", "AARGB1")},
        {"757: *= writes AARGB2 and AARGB3", through(757, I_MUL16AU),
         ramPointer() + call("FXM1616U", "AARGB2", "AARGB3")},
        {"758: signed *=", through(758, I_MUL16AS), ramPointer() + call("FXM1616S", "AARGB2", "AARGB3")},
    });
}

TEST_F(Assign16Test, MultiplyByAConstantThroughFsr0AndInTheFrame)
{
    // 761-763: the pointer kid computes into FSR0 (pre-action), the
    // constant is the bare I_CNST16's.
    PcodellNode *computed = node(I_MUL16AU, node(I_IND16RAM16, node(I_ADD16)), k16(3));
    // The pre-action runs on a node that is kept, so its effect on the kid can be checked here and
    // the same node can then be given to the post-action in the first row.
    runPre(761, computed);
    // Kid LL is the address under the indirection. Its destination must be FSR0, as the code of
    // 761 starts reading POSTINC0 without copying any pointer.
    EXPECT_EQ(kid(computed, Kid::LL)->dest, reg(tsFSR0L));
    // For -2 the word is doubled and then negated: 5 becomes 10, then 0xFFF5 by complement and
    // 0xFFF6 by the increment, which is -10. BCF clears the carry so that a 0 enters bit 0, and
    // the second RLCF takes in the bit the first one pushed out. In the frame row PLUSW2 adds W to
    // FSR2, so W must be loaded with 3 or 4 again before each access; FSR2 itself does not move.
    expectSequences({
        {"761: *= 3 with FSR0 preset", [&] { runPost(761, computed); },
         {"movff POSTINC0", "word2 AARGB1", "movff INDF0", "word2 AARGB0", "clrf BARGB0, 0", "movlw 3",
          "movwf BARGB1, 0", "call FXM1616U, 0", "word2 FXM1616U", "movff AARGB2", "word2 POSTDEC0", "movff AARGB3",
          "word2 INDF0"}},
        {"762: signed *= -2: a shift, then the negation",
         [&] { both(762, node(I_MUL16AS, node(I_IND16RAM16, node(I_ADD16)), k16(0xFFFE, INT_TYPE))); },
         {"bcf STATUS, 0, 0", "rlcf POSTINC0, 1, 0", "rlcf POSTDEC0, 1, 0", "comf POSTINC0, 1, 0",
          "comf POSTDEC0, 1, 0", "infsnz POSTINC0, 1, 0", "incf INDF0, 1, 0", "movf POSTDEC0, 1, 0"}},
        {"760: signed *= 0 through a copied pointer clears",
         [&] { runPost(760, node(I_MUL16AS, ramAt(), k16(0, INT_TYPE))); },
         ramPointer() + Lines{"clrf POSTINC0, 0", "clrf POSTDEC0, 0"}},
        {"759: unsigned *= 0xFFFF calls the library with both bytes",
         [&] { runPost(759, node(I_MUL16AU, ramAt(), k16(0xFFFF))); },
         ramPointer() + Lines{"movff POSTINC0", "word2 AARGB1", "movff INDF0", "word2 AARGB0", "movlw 255",
                              "movwf BARGB0, 0", "movlw 255", "movwf BARGB1, 0", "call FXM1616U, 0", "word2 FXM1616U", "movff AARGB2",
                              "word2 POSTDEC0", "movff AARGB3", "word2 INDF0"}},
        {"772: a frame word at offset 3 *= 5 (unsigned)",
         [&] { runPost(772, node(I_MUL16AU, node(I_IND16RAM16, frameSlot(3)), k16(5))); },
         {"movlw 3", "movff PLUSW2", "word2 AARGB1", "movlw 4", "movff PLUSW2", "word2 AARGB0", "movlw 5",
          "movwf BARGB1, 0", "clrf BARGB0, 0", "call FXM1616U, 0", "word2 FXM1616U", "movlw 3", "movff AARGB3",
          "word2 PLUSW2", "movlw 4", "movff AARGB2", "word2 PLUSW2"}},
    });
}

TEST_F(Assign16Test, BitwiseAssignmentsThroughFsr0CopyTheirValue)
{
    // The closing POSTDEC0 returns FSR0 to the low byte, which the rows that use the value rely on
    // when they read the word back.
    const Lines andAccess = {"movf a, 0, 0", "andwf POSTINC0, 1, 0", "movf a + 1, 0, 0", "andwf POSTDEC0, 1, 0"};
    // In 839, if the new word is 0x0256, W takes 0x56, FSR0L + 1 takes 0x02 from INDF0, and only
    // then does FSR0L receive 0x56. Storing the low byte first would move the pointer before the
    // high byte had been read.
    expectSequences({
        {"836: a statement", [&] { runPost(836, node(I_BAND16A, ramAt(), v16(a))); }, ramPointer() + andAccess},
        {"840: a banked operand, the value into d",
         [&] { runPost(840, withDest(node(I_BAND16A, ramAt(), v16(b)), d)); },
         ramPointer() + Lines{"movlb high( b )", "movf b, 0, 1", "andwf POSTINC0, 1, 0", "movf b + 1, 0, 1",
                              "andwf POSTDEC0, 1, 0", "movff POSTINC0", "word2 d", "movff POSTINC0 + 1",
                              "word2 d + 1"}},
        // The new value is itself a pointer going into FSR0: the low byte
        // waits in W until the high byte is read through the old pointer.
        {"839: the value into FSR0 itself", [&] { runPost(839, withDest(node(I_BAND16A, ramAt(), v16(a)), reg(tsFSR0L))); },
         ramPointer() + andAccess + Lines{"movf POSTINC0, 0, 0", "movff INDF0", "word2 FSR0L + 1", "movwf FSR0L, 0"}},
    });
}

TEST_F(Assign16Test, ComplementsAndConstantsOnNamedWords)
{
    PcodellNode *computed = withDest(node(I_COM16, node(I_ADD16)), e);
    // The pre-action passes the destination e on to the kid, so the sum is computed straight into
    // e and the post-action needs only the two COMFs, with no copy. Both actions must see the same
    // node, hence the variable.
    runPre(884, computed);
    EXPECT_EQ(kid(computed, Kid::L)->dest, e);
    // 0xFF00 clears the low byte with CLRF yet still ANDs the high byte with 255, while XOR drops
    // a zero byte altogether; with 0 both drop and the MOVLB alone remains. The single-bit rules
    // select the bank of the byte they touch: 0x8000 is bit 7 of b + 1, so MOVLB names b + 1,
    // whereas 0xFF7F clears bit 7 of the low byte and names b.
    expectSequences({
        {"881: into an access destination", [&] { runPost(881, withDest(node(I_COM16, v16(b)), d)); },
         {"movff b", "word2 d", "movff b + 1", "word2 d + 1", "comf d, 1, 0", "comf d + 1, 1, 0"}},
        {"884: in place in the destination the kid computed", [&] { runPost(884, computed); },
         {"movlb high( e )", "comf e, 1, 1", "comf e + 1, 1, 1"}},
        {"883: access", [&] { both(883, withDest(node(I_COM16, node(I_ADD16)), d)); },
         {"comf d, 1, 0", "comf d + 1, 1, 0"}},
        {"834: AND of a banked word", [&] { runPost(834, node(I_BAND16A, object(b), k16(0xFF00))); },
         {"movlb high( b )", "clrf b, 1", "movlw 255", "andwf b + 1, 1, 1"}},
        {"866: XOR with 0 emits only the MOVLB", [&] { runPost(866, node(I_BXOR16A, object(b), k16(0))); },
         {"movlb high( b )"}},
        {"867: XOR with 0xFFFF", [&] { runPost(867, node(I_BXOR16A, object(a), k16(0xFFFF))); },
         {"movlw 255", "xorwf a, 1, 0", "movlw 255", "xorwf a + 1, 1, 0"}},
        {"935: toggle bit 15 of a banked word", [&] { runPost(935, node(I_BXOR16A, object(b), k16(0x8000))); },
         {"movlb high( b + 1 )", "btg b + 1, 7, 1"}},
        {"937: clear bit 7 of a banked word", [&] { runPost(937, node(I_BAND16A, object(b), k16(0xFF7F))); },
         {"movlb high( b )", "bcf b, 7, 1"}},
        {"932: set bit 8", [&] { runPost(932, node(I_BOR16A, object(a), k16(0x0100))); }, {"bsf a + 1, 0, 0"}},
    });
}

TEST_F(Assign16Test, ByteMerges)
{
    // 940-947: the left operand computed into d (pre-action), the byte ORed
    // into its low byte; a sign-extended byte sets the high byte when it is
    // negative.
    const auto merge = [this](int rule, int widen, SymOffset byte, SymOffset dest) {
        return [this, rule, widen, byte, dest] {
            // Both actions are needed: the first directs the left operand into dest, and the
            // second emits only the OR, which would otherwise work on a word nobody had filled.
            both(rule, withDest(node(I_BOR16, node(I_ADD16), node(widen, object(byte))), dest));
        };
    };
    // For 0x1200 the low byte is 0, so W is stored unchanged and 18 goes to the high byte; for
    // 0x0034 W is ORed with 52 and the high byte is set to 0. When byte and destination are both
    // banked, two MOVLBs are needed, and W carries the byte across the switch. BTFSC skips the
    // SETF when bit 7 is clear, so a byte of 0x80 gives a high byte of 0xFF and 0x7F leaves it as
    // computed.
    expectSequences({
        {"939: k | W into a banked destination, k's low byte 0: no IORLW",
         [&] { runPost(939, withDest(node(I_BOR16, k16(0x1200), node(I_C8TO16U, node(I_CNST8))), e)); },
         {"movlb high( e )", "movwf e, 1", "movlw 18", "movwf e + 1, 1"}},
        {"938: k | W into an access destination",
         [&] { runPost(938, withDest(node(I_BOR16, k16(0x0034), node(I_C8TO16U, node(I_CNST8))), d)); },
         {"iorlw 52", "movwf d, 0", "movlw 0", "movwf d + 1, 0"}},
        {"943: banked byte, banked destination", merge(943, I_C8TO16U, fc, e),
         {"movlb high( fc )", "movf fc, 0, 1", "movlb high( e )", "iorwf e, 1, 1"}},
        {"941: banked byte, access destination", merge(941, I_C8TO16U, fc, d),
         {"movlb high( fc )", "movf fc, 0, 1", "iorwf d, 1, 0"}},
        {"946: signed access byte, banked destination", merge(946, I_C8TO16S, c, e),
         {"movf c, 0, 0", "movlb high( e )", "iorwf e, 1, 1", "btfsc WREG, 7, 0", "setf e + 1, 1"}},
        {"945: signed banked byte, access destination", merge(945, I_C8TO16S, fc, d),
         {"movlb high( fc )", "movf fc, 0, 1", "iorwf d, 1, 0", "btfsc WREG, 7, 0", "setf d + 1, 0"}},
    });
}

TEST_F(Assign16Test, MasksFromACountInW)
{
    // The I_CNST8 kid stands for a count already in W: only the post-action runs, so the kid emits
    // nothing and the expected code starts using W at once.
    const auto shl = [this](int rule, uint32_t k, SymOffset dest) {
        return [this, rule, k, dest] { runPost(rule, withDest(node(I_SHL16, k16(k), node(I_CNST8)), dest)); };
    };
    const auto comOne = [this](int rule, SymOffset dest) {
        return [this, rule, dest] {
            runPost(rule, withDest(node(I_COM16, node(I_SHL16, k16(1), node(I_CNST8))), dest));
        };
    };
    // The complemented mask begins as 0xFFFE (two SETFs, then DECF of the low byte) and shifts
    // ones in: for a count of 3 it goes 0xFFFD, 0xFFFB, 0xFFF7, which is ~(1 << 3). BNZ -4 returns
    // to the BSF because DECF changes the carry. SETF and DECF in memory leave the count in W, and
    // ANDLW comes after them so that BZ tests the count. Since the counter store sits behind the
    // BZ here, its distance is 7 instead of 6.
    expectSequences({
        {"948: k << W into an access word, BZ +6 over the loop, BNZ -4 back", shl(948, 0x1234, d),
         {"andlw 15", "movwf INDF1, 0", "movlw 52", "movwf d, 0", "movlw 18", "movwf d + 1, 0", "OC_BZ 6",
          "bcf STATUS, 0, 0", "rlcf d, 1, 0", "rlcf d + 1, 1, 0", "decf INDF1, 1, 0", "OC_BNZ -4"}},
        {"949: banked", shl(949, 1, e),
         {"movlb high( e )", "andlw 15", "movwf INDF1, 0", "movlw 1", "movwf e, 1", "movlw 0", "movwf e + 1, 1",
          "OC_BZ 6", "bcf STATUS, 0, 0", "rlcf e, 1, 1", "rlcf e + 1, 1, 1", "decf INDF1, 1, 0", "OC_BNZ -4"}},
        {"950: 1 << W through pow2x16",
         [&] { runPost(950, node(I_SHL16, k16(1), node(I_CNST8))); }, {"call pow2x16, 0", "word2 pow2x16"}},
        {"951: its complement",
         [&] { runPost(951, node(I_COM16, node(I_SHL16, k16(1), node(I_CNST8)))); },
         {"call pow2x16, 0", "word2 pow2x16", "comf PRODL, 1, 0", "comf PRODH, 1, 0"}},
        {"966: ~prod", [&] { runPost(966, node(I_COM16, node(I_NOP))); }, {"comf PRODL, 1, 0", "comf PRODH, 1, 0"}},
        {"952: ~(1 << W) into an access word, BZ +7 over the counter store and the loop", comOne(952, d),
         {"setf d, 0", "setf d + 1, 0", "decf d, 1, 0", "andlw 15", "OC_BZ 7", "movwf INDF1, 0", "bsf STATUS, 0, 0",
          "rlcf d, 1, 0", "rlcf d + 1, 1, 0", "decf INDF1, 1, 0", "OC_BNZ -4"}},
        {"953: banked", comOne(953, e),
         {"movlb high( e )", "setf e, 1", "setf e + 1, 1", "decf e, 1, 1", "andlw 15", "OC_BZ 7", "movwf INDF1, 0",
          "bsf STATUS, 0, 0", "rlcf e, 1, 1", "rlcf e + 1, 1, 1", "decf INDF1, 1, 0", "OC_BNZ -4"}},
    });
}

TEST_F(Assign16Test, ValuesWithTheMaskInProd)
{
    // ANDWF with destination 0 puts the result in W and leaves PROD as it was. The result bytes go
    // to d in the access bank, so the bank of b stays selected for the second byte.
    const Lines andBanked = {"movlb high( b )",  "movf b, 0, 1",      "andwf PRODL, 0, 0", "movwf d, 0",
                             "movf b + 1, 0, 1", "andwf PRODH, 0, 0", "movwf d + 1, 0"};
    // The I_NOP kid stands for the mask already in PROD. For a value the word is loaded and
    // combined with PROD in W; for an assignment the roles swap, with PROD loaded and the object
    // changed in memory. The bit tests store nothing and leave their answer in Z: a common bit in
    // the low bytes takes BNZ +3 past the two records that test the high bytes.
    expectSequences({
        {"954: access value AND prod", [&] { runPost(954, withDest(node(I_BAND16, v16(a), node(I_NOP)), d)); },
         {"movf a, 0, 0", "andwf PRODL, 0, 0", "movwf d, 0", "movf a + 1, 0, 0", "andwf PRODH, 0, 0",
          "movwf d + 1, 0"}},
        {"955: a banked value: one MOVLB", [&] { runPost(955, withDest(node(I_BAND16, v16(b), node(I_NOP)), d)); },
         andBanked},
        // 956 and 961 repeat 955 and 960 at a higher cost and are never
        // chosen; reduced anyway they emit the same code.
        {"956: as 955", [&] { runPost(956, withDest(node(I_BAND16, v16(b), node(I_NOP)), d)); }, andBanked},
        {"960: OR", [&] { runPost(960, withDest(node(I_BOR16, v16(b), node(I_NOP)), d)); },
         {"movlb high( b )", "movf b, 0, 1", "iorwf PRODL, 0, 0", "movwf d, 0", "movf b + 1, 0, 1",
          "iorwf PRODH, 0, 0", "movwf d + 1, 0"}},
        {"957: access object &= prod", [&] { runPost(957, node(I_BAND16A, object(a), node(I_NOP))); },
         {"movf PRODL, 0, 0", "andwf a, 1, 0", "movf PRODH, 0, 0", "andwf a + 1, 1, 0"}},
        {"963: banked object |= prod", [&] { runPost(963, node(I_BOR16A, object(b), node(I_NOP))); },
         {"movlb high( b )", "movf PRODL, 0, 0", "iorwf b, 1, 1", "movf PRODH, 0, 0", "iorwf b + 1, 1, 1"}},
        {"964: the bit test of an access value",
         [&] { runPost(964, node(I_TST16, node(I_BAND16, v16(a), node(I_NOP)))); },
         {"movf a, 0, 0", "andwf PRODL, 0, 0", "OC_BNZ 3", "movf a + 1, 0, 0", "andwf PRODH, 0, 0"}},
        {"965: banked", [&] { runPost(965, node(I_TST16, node(I_BAND16, v16(b), node(I_NOP)))); },
         {"movlb high( b )", "movf b, 0, 1", "andwf PRODL, 0, 0", "OC_BNZ 3", "movf b + 1, 0, 1",
          "andwf PRODH, 0, 0"}},
    });
    PcodellNode *p = node(I_BAND16A, object(b), node(I_NOP));
    runPost(958, p);
    // The assignment's value is the object itself, not a copy left in PROD or W, so a user of the
    // node reads it from b.
    EXPECT_EQ(p->result, b);
}
