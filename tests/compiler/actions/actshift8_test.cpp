// The byte shifts: each rule's action on built nodes (operands where the
// rules below left them), and C text through the matcher and the reducer.
#include "actions_fixture.h"
#include "reduce_fixture.h"

#include <algorithm>

#include "targetsymbols.h"

namespace {

using Lines = std::vector<std::string>;

// The variables come in pairs, x and d in the access bank, y and e banked, so that a rule and its
// banked twin can be run on the same shift. The banked forms show up as a MOVLB and a final
// operand of 1.
class ActShift8Test : public ActionTest {
protected:
    void SetUp() override
    {
        ActionTest::SetUp();
        x = var("x");
        y = var("y", 1, V_FAR);
        d = var("d");
        e = var("e", 1, V_FAR);
        // Two bytes wide, so loading it into FSR0 takes two MOVFF.
        ptr = var("ptr", 2, V_FAR);
    }
    static PcodellNode *k8(uint32_t k)
    {
        return constant(UCHAR_TYPE, k, I_CNST8);
    }
    // Rows using this node expect no load for it: the value or the count is already in W when the
    // action's code starts.
    static PcodellNode *w()
    {
        return node(I_CNST8);   // a kid reduced to W: no field is read
    }
    // A shift whose value goes to dest.
    static PcodellNode *into(PcodellNode *p, SymOffset dest)
    {
        // Set before the action runs, because rules 381 to 384 build their result directly in the
        // destination and not in W.
        p->dest = dest;
        return p;
    }
    SymOffset x{}, y{}, d{}, e{}, ptr{};
};

} // namespace

// A rotation loses no bits, so a mask has to remove those that wrap around. Rules 379 and 380 mask
// first: for W >> 5, 0xB7 & 0xE0 is 0xA0, the nibble swap gives 0x0A and one more rotation 0x05.
// The rules that read a variable rotate it into W first, which leaves the variable unchanged, and
// mask there.
TEST_F(ActShift8Test, WAndVariablesIntoW)
{
    // For W << 6 the two low bits are kept and rotated right twice, as 8 - 6 is 2: 0x03 becomes
    // 0x81, then 0xC0. The count 0x101 acts as 1, its low byte. W << 1 needs no mask, since adding
    // W to itself drops bit 7.
    expectSequences({
        {"W >> 5 (379)", [&] { runPost(379, node(I_SHR8, w(), k8(5))); },
         {"andlw 224", "swapf WREG, 1, 0", "rrncf WREG, 1, 0"}},
        {"W << 6 rotates the short way (380)", [&] { runPost(380, node(I_SHL8, w(), k8(6))); },
         {"andlw 3", "rrncf WREG, 1, 0", "rrncf WREG, 1, 0"}},
        {"W << 9 clears W (380)", [&] { runPost(380, node(I_SHL8, w(), k8(9))); }, {"clrf WREG, 0"}},
        {"W << 0: no code (380)", [&] { runPost(380, node(I_SHL8, w(), k8(0))); }, {}},
        {"only the count's low byte counts (379)", [&] { runPost(379, node(I_SHR8, w(), k8(0x101))); },
         {"andlw 254", "rrncf WREG, 1, 0"}},
        {"access >> 4 (385)", [&] { runPost(385, node(I_SHR8, value(x), k8(4))); }, {"swapf x, 0, 0", "andlw 15"}},
        {"banked >> 4 (386)", [&] { runPost(386, node(I_SHR8, value(y), k8(4))); },
         {"movlb high( y )", "swapf y, 0, 1", "andlw 15"}},
        {"access << 4 (387)", [&] { runPost(387, node(I_SHL8, value(x), k8(4))); }, {"swapf x, 0, 0", "andlw 240"}},
        {"banked << 4 (388)", [&] { runPost(388, node(I_SHL8, value(y), k8(4))); },
         {"movlb high( y )", "swapf y, 0, 1", "andlw 240"}},
        {"W << 1 (389)", [&] { runPost(389, node(I_SHL8, w(), k8(1))); }, {"addwf WREG, 0, 0"}},
        {"W >> 1 (390)", [&] { runPost(390, node(I_SHR8, w(), k8(1))); }, {"rrncf WREG, 0, 0", "andlw 127"}},
        {"access >> 1 (391)", [&] { runPost(391, node(I_SHR8, value(x), k8(1))); },
         {"rrncf x, 0, 0", "andlw 127"}},
        {"banked >> 1 (392)", [&] { runPost(392, node(I_SHR8, value(y), k8(1))); },
         {"movlb high( y )", "rrncf y, 0, 1", "andlw 127"}},
        {"access << 1 (393)", [&] { runPost(393, node(I_SHL8, value(x), k8(1))); },
         {"rlncf x, 0, 0", "andlw 254"}},
        {"banked << 1 (394)", [&] { runPost(394, node(I_SHL8, value(y), k8(1))); },
         {"movlb high( y )", "rlncf y, 0, 1", "andlw 254"}},
    });
    // A count of 0 has no effect, one of 8 or more always gives 0: both say
    // so.
    for (uint32_t k : {0u, 8u}) {
        // The counter is compared with its own earlier value, so warnings from previous rows do
        // not matter, and a second warning for the same shift would fail the test.
        const uint32_t before = warnings();
        // Run for the warning alone; the captured code is ignored.
        runSequence([&] { runPost(380, node(I_SHL8, w(), k8(k))); });
        EXPECT_EQ(warnings(), before + 1) << "W << " << k;
    }
}

// The value is copied to the destination before the loop, by MOVFF, which does not pass through W
// and so keeps the count there. The rotations then work on the destination and the source variable
// stays as it was.
TEST_F(ActShift8Test, ByTheCountInWIntoADestination)
{
    // For a banked destination the MOVLB stands ahead of the loop, since one bank selection serves
    // all rounds. XORLW 0 is needed because neither MOVFF nor MOVLB sets the zero flag from W.
    expectSequences({
        {"access << W (381)", [&] { runPost(381, into(node(I_SHL8, value(x), w()), d)); },
         {"movff x", "word2 d", "xorlw 0", "OC_BZ 5", "rlncf d, 1, 0", "bcf d, 0, 0", "decfsz WREG, 1, 0",
          "OC_BRANCH -3"}},
        {"banked << W (382)", [&] { runPost(382, into(node(I_SHL8, value(y), w()), e)); },
         {"movff y", "word2 e", "movlb high( e )", "xorlw 0", "OC_BZ 5", "rlncf e, 1, 1", "bcf e, 0, 1",
          "decfsz WREG, 1, 0", "OC_BRANCH -3"}},
        {"access >> W (383)", [&] { runPost(383, into(node(I_SHR8, value(x), w()), d)); },
         {"movff x", "word2 d", "xorlw 0", "OC_BZ 5", "rrncf d, 1, 0", "bcf d, 7, 0", "decfsz WREG, 1, 0",
          "OC_BRANCH -3"}},
        {"banked >> W (384)", [&] { runPost(384, into(node(I_SHR8, value(y), w()), e)); },
         {"movff y", "word2 e", "movlb high( e )", "xorlw 0", "OC_BZ 5", "rrncf e, 1, 1", "bcf e, 7, 1",
          "decfsz WREG, 1, 0", "OC_BRANCH -3"}},
    });
    // The skip lands past the loop, the loop's branch on the rotation.
    const Capture c = runSequence([&] { runPost(381, into(node(I_SHL8, value(x), w()), d)); });
    // The copy takes records 0 and 1 and the test record 2, so the OC_BZ 5 at record 3 lands on 3
    // + 5 = 8, just past the loop.
    EXPECT_EQ(landsOn(c, 3), "#8: end");
    // 7 - 3 = 4, so the copy and the zero test are not repeated.
    EXPECT_EQ(landsOn(c, 7), "#4: rlncf d, 1, 0");
}

TEST_F(ActShift8Test, InPlaceOnNamedBytes)
{
    // Held in a variable so that its result can be checked after the post-action has run.
    PcodellNode *banked = node(I_SHR8A, object(y), k8(3));
    // The carry forms need no mask, but the carry has to be cleared before each step: 0x07 >> 1
    // gives 0x03 and leaves the carry set, and a second RRCF without the clear would give 0x81 and
    // not 0x01. For a count of 3 the loop takes five records where separate steps would take six.
    // It has no zero test, as the count is known, and branches back to the BCF. Rule 398 masks
    // with 31, which is 0xFF >> 3, before rotating.
    expectSequences({
        {"access <<= W (395)", [&] { runPost(395, node(I_SHL8A, object(x), w())); },
         {"xorlw 0", "OC_BZ 5", "rlncf x, 1, 0", "bcf x, 0, 0", "decfsz WREG, 1, 0", "OC_BRANCH -3"}},
        {"access >>= W (396)", [&] { runPost(396, node(I_SHR8A, object(x), w())); },
         {"xorlw 0", "OC_BZ 5", "rrncf x, 1, 0", "bcf x, 7, 0", "decfsz WREG, 1, 0", "OC_BRANCH -3"}},
        {"banked <<= W (397)", [&] { runPost(397, node(I_SHL8A, object(y), w())); },
         {"movlb high( y )", "xorlw 0", "OC_BZ 5", "rlncf y, 1, 1", "bcf y, 0, 1", "decfsz WREG, 1, 0",
          "OC_BRANCH -3"}},
        {"access <<= 3 through W (398)", [&] { runPost(398, node(I_SHL8A, object(x), k8(3))); },
         {"movf x, 0, 0", "andlw 31", "rlncf WREG, 1, 0", "rlncf WREG, 1, 0", "rlncf WREG, 1, 0", "movwf x, 0"}},
        {"access <<= 1 (399)", [&] { runPost(399, node(I_SHL8A, object(x), k8(1))); },
         {"bcf STATUS, 0, 0", "rlcf x, 1, 0"}},
        {"banked <<= 1 (400)", [&] { runPost(400, node(I_SHL8A, object(y), k8(1))); },
         {"movlb high( y )", "bcf STATUS, 0, 0", "rlcf y, 1, 1"}},
        {"banked <<= 8 through W (401)", [&] { runPost(401, node(I_SHL8A, object(y), k8(8))); },
         {"movlb high( y )", "movf y, 0, 1", "clrf WREG, 0", "movwf y, 1"}},
        {"banked >>= W (402)", [&] { runPost(402, node(I_SHR8A, object(y), w())); },
         {"movlb high( y )", "xorlw 0", "OC_BZ 5", "rrncf y, 1, 1", "bcf y, 7, 1", "decfsz WREG, 1, 0",
          "OC_BRANCH -3"}},
        {"banked >>= 2 (403)", [&] { runPost(403, node(I_SHR8A, object(y), k8(2))); },
         {"movlb high( y )", "bcf STATUS, 0, 0", "rrcf y, 1, 1", "bcf STATUS, 0, 0", "rrcf y, 1, 1"}},
        {"banked >>= 3 (403)", [&] { runPost(403, banked); },
         {"movlb high( y )", "movlw 3", "bcf STATUS, 0, 0", "rrcf y, 1, 1", "decfsz WREG, 1, 0", "OC_BRANCH -3"}},
    });
    // The assignment's value is the object itself.
    EXPECT_TRUE(banked->result == y) << where(banked->result);
}

TEST_F(ActShift8Test, ThroughAPointer)
{
    // The pointer kid under the object node.
    auto at = [&](int opcode, PcodellNode *pointer) { return node(opcode, pointer); };
    // The pointer is copied without using W, so a count already there survives.
    const Lines copy = {"movff ptr", "word2 FSR0L", "movff ptr + 1", "word2 FSR0L + 1"};
    // Takes its first list by value, so copy, loopL and loopR can be joined again in later rows.
    auto cat = [](Lines a, const Lines &b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    // INDF0 leaves FSR0 as it is, so each round works on the same byte, and no MOVLB is needed as
    // FSR0 holds the full address.
    const Lines loopL = {"xorlw 0", "OC_BZ 5", "rlncf INDF0, 1, 0", "bcf INDF0, 0, 0", "decfsz WREG, 1, 0",
                         "OC_BRANCH -3"};
    const Lines loopR = {"xorlw 0", "OC_BZ 5", "rrncf INDF0, 1, 0", "bcf INDF0, 7, 0", "decfsz WREG, 1, 0",
                         "OC_BRANCH -3"};
    // Kept for the pre-action check below. The I_ADD16 pointer has no value of its own, so the row
    // expects no copy into FSR0.
    PcodellNode *computed = node(I_SHL8A, at(I_IND8RAM16, node(I_ADD16)), k8(2));
    // Short constant counts clear the bit that would wrap and then rotate: 0xC1 becomes 0x41, then
    // 0x82. Three such steps take six records; for counts of 4 and 5 the rows expect the loop,
    // seven records with its MOVLW. The forms with a value read INDF0 last, because W is the
    // counter until then. The zero skip lands on that read, so a count of 0 still gives the byte.
    expectSequences({
        {"<<= W into W (404)", [&] { runPost(404, node(I_SHL8A, at(I_IND8RAM16, value(ptr)), w())); },
         cat(cat(copy, loopL), {"movf INDF0, 0, 0"})},
        {">>= W into W (405)", [&] { runPost(405, node(I_SHR8A, at(I_IND8RAM16, value(ptr)), w())); },
         cat(cat(copy, loopR), {"movf INDF0, 0, 0"})},
        {"<<= W (406)", [&] { runPost(406, node(I_SHL8A, at(I_IND8RAM16, value(ptr)), w())); }, cat(copy, loopL)},
        {"<<= 3 (407)", [&] { runPost(407, node(I_SHL8A, at(I_IND8RAM16, value(ptr)), k8(3))); },
         cat(copy, {"bcf INDF0, 7, 0", "rlncf INDF0, 1, 0", "bcf INDF0, 7, 0", "rlncf INDF0, 1, 0", "bcf INDF0, 7, 0",
                    "rlncf INDF0, 1, 0"})},
        {"<<= 5, near pointer (408)", [&] { runPost(408, node(I_SHL8A, at(I_IND8RAM8, value(ptr)), k8(5))); },
         cat(cat(copy, {"movlw 5"}), loopL)},
        {"<<= 2, pointer computed into FSR0 (409)", [&] { runPost(409, computed); },
         {"bcf INDF0, 7, 0", "rlncf INDF0, 1, 0", "bcf INDF0, 7, 0", "rlncf INDF0, 1, 0"}},
        {">>= W (410)", [&] { runPost(410, node(I_SHR8A, at(I_IND8RAM16, value(ptr)), w())); }, cat(copy, loopR)},
        {">>= W, near pointer (411)", [&] { runPost(411, node(I_SHR8A, at(I_IND8RAM8, value(ptr)), w())); },
         cat(copy, loopR)},
        {">>= 1 (412)", [&] { runPost(412, node(I_SHR8A, at(I_IND8RAM16, value(ptr)), k8(1))); },
         cat(copy, {"bcf INDF0, 0, 0", "rrncf INDF0, 1, 0"})},
        {">>= 4, pointer computed into FSR0 (413)",
         [&] { runPost(413, node(I_SHR8A, at(I_IND8RAM16, node(I_ADD16)), k8(4))); }, cat({"movlw 4"}, loopR)},
    });
    // The pre-action asks the pointer for FSR0.
    EXPECT_EQ(pre(409, computed), Lines{});
    // The destination belongs on the I_ADD16 that computes the address, two levels down, and not
    // on the indirection between it and the shift.
    EXPECT_TRUE(computed->left->left->dest == symAt(tsFSR0L)) << where(computed->left->left->dest);
}

// Frame bytes are reached through FSR2. Offset 0 uses INDF2 and leaves W free, for instance for
// the mask 15 in rule 415; other offsets use PLUSW2, which adds W to FSR2, so W has to hold the
// offset as long as the byte is being worked on.
TEST_F(ActShift8Test, FrameBytes)
{
    auto shift = [&](int opcode, int32_t offset, uint32_t k) {
        return node(opcode, node(I_IND8RAM16, frameSlot(offset, I_IDSTK)), k8(k));
    };
    // With W taken by the offset, the loop counts in FSR0L. The count goes through W first and the
    // offset is loaded last; the other order would leave the count in W as the offset. The closing
    // MOVF into W overwrites the offset, which is fine as nothing uses PLUSW2 after it. A count of
    // 0 leaves just this load.
    expectSequences({
        {"offset 0 >>= 4 (415)", [&] { runPost(415, shift(I_SHR8A, 0, 4)); },
         {"swapf INDF2, 1, 0", "movlw 15", "andwf INDF2, 1, 0"}},
        {"offset 5 <<= 3 counts in FSR0L (414)", [&] { runPost(414, shift(I_SHL8A, 5, 3)); },
         {"movlw 3", "movwf FSR0L, 0", "movlw 5", "rlncf PLUSW2, 1, 0", "bcf PLUSW2, 0, 0", "decfsz FSR0L, 1, 0",
          "OC_BRANCH -3"}},
        {"offset 5 <<= 8 (414)", [&] { runPost(414, shift(I_SHL8A, 5, 8)); }, {"movlw 5", "clrf PLUSW2, 0"}},
        {"offset 0 <<= 1 into W (416)", [&] { runPost(416, shift(I_SHL8A, 0, 1)); },
         {"rlncf INDF2, 1, 0", "bcf INDF2, 0, 0", "movf INDF2, 0, 0"}},
        {"offset 2 >>= 2 into W (417)", [&] { runPost(417, shift(I_SHR8A, 2, 2)); },
         {"movlw 2", "rrncf PLUSW2, 1, 0", "bcf PLUSW2, 7, 0", "rrncf PLUSW2, 1, 0", "bcf PLUSW2, 7, 0",
          "movf PLUSW2, 0, 0"}},
        {"offset 3 >>= 0 into W (417)", [&] { runPost(417, shift(I_SHR8A, 3, 0)); },
         {"movlw 3", "movf PLUSW2, 0, 0"}},
    });
}

namespace {

// Keeps the latest reduction, so that a test can look at the trace and the printed messages after
// comparing the code.
class Shift8SelectionTest : public ReduceTest {
protected:
    Lines code(const std::string &text)
    {
        // Replaces the previous reduction: checks on the trace or the messages have to come before
        // the next call.
        last = compile(text);
        return body(last, "f");
    }
    // Whether the trace names the rule's text.
    bool traced(const std::string &rule) const
    {
        // A substring match over the whole trace of the last compile; before any compile the
        // answer should not be relied on.
        for (const std::string &line : last.trace) {
            if (line.find(rule) != std::string::npos)
                return true;
        }
        return false;
    }
    Reduction last;
};

const char kShift8Decls[] = "#pragma udata access fast\nnear unsigned char a, n, d;\n#pragma udata\n"
                            "unsigned char far x, r;\nsigned char far s;\n";

} // namespace

// The selector has to pick the rule from the operand places. In the first case x is loaded into W
// and the W rule shifts it. For the signed byte, -2 (0xFE) shifted right by 1 gives 0x7F, which is
// 127 and not -1.
TEST_F(Shift8SelectionTest, ShiftsFromC)
{
    EXPECT_EQ(code(std::string(kShift8Decls) + "void f(void) { r = x >> 5; }"),
              (Lines{"OC_BBLOCK", "movlb high( x )", "movf x, 0, 1", "andlw 224", "swapf WREG, 1, 0",
                     "rrncf WREG, 1, 0", "movlb high( r )", "movwf r, 1", "OC_EBLOCK", "OC_LABEL: #return_lbl00000",
                     "return 0"}));
    // The code alone does not name the rule that made it, so the trace is checked as well.
    EXPECT_TRUE(traced("wreg: I_SHR8(wreg,cnst8)"));
    // A signed byte shifts right as unsigned: the same mask and rotations.
    EXPECT_EQ(code(std::string(kShift8Decls) + "void f(void) { s = s >> 1; }"),
              (Lines{"OC_BBLOCK", "movlb high( s )", "rrncf s, 0, 1", "andlw 127", "movlb high( s )", "movwf s, 1",
                     "OC_EBLOCK", "OC_LABEL: #return_lbl00000", "return 0"}));
    // The count goes into W first, and a is then copied straight to d, so the shift runs in the
    // variable assigned to and no store follows.
    EXPECT_EQ(code(std::string(kShift8Decls) + "void f(void) { d = a << n; }"),
              (Lines{"OC_BBLOCK", "movf n, 0, 0", "movff a", "word2 d", "xorlw 0", "OC_BZ 5", "rlncf d, 1, 0",
                     "bcf d, 0, 0", "decfsz WREG, 1, 0", "OC_BRANCH -3", "OC_EBLOCK", "OC_LABEL: #return_lbl00000",
                     "return 0"}));
    EXPECT_TRUE(traced("rv8ram8: I_SHL8(v8ram8,wreg)"));
    EXPECT_EQ(code(std::string(kShift8Decls) + "void f(void) { x >>= 3; }"),
              (Lines{"OC_BBLOCK", "movlb high( x )", "movlw 3", "bcf STATUS, 0, 0", "rrcf x, 1, 1",
                     "decfsz WREG, 1, 0", "OC_BRANCH -3", "OC_EBLOCK", "OC_LABEL: #return_lbl00000", "return 0"}));
    // n is read before the bank of x is selected; the MOVLB leaves the count in W alone.
    EXPECT_EQ(code(std::string(kShift8Decls) + "void f(void) { x <<= n; }"),
              (Lines{"OC_BBLOCK", "movf n, 0, 0", "movlb high( x )", "xorlw 0", "OC_BZ 5", "rlncf x, 1, 1",
                     "bcf x, 0, 1", "decfsz WREG, 1, 0", "OC_BRANCH -3", "OC_EBLOCK", "OC_LABEL: #return_lbl00000",
                     "return 0"}));
}

TEST_F(Shift8SelectionTest, CountsOutsideTheByteWarn)
{
    // 9 is past the last bit of a byte, so the result is a cleared W whatever x holds.
    const Lines f = code(std::string(kShift8Decls) + "void f(void) { r = x << 9; }");
    // Looks for the clear alone and leaves the rest of the function's code open.
    EXPECT_NE(std::find(f.begin(), f.end(), "clrf WREG, 0"), f.end()) << showLines(f);
    EXPECT_NE(last.printed.find("shift expression always zero"), std::string::npos) << last.printed;
}
