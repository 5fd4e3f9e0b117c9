// Byte arithmetic through the selector: C text labelled, reduced with the
// rule actions, and the statements' records before the optimizer; built
// nodes for the rules that C alone does not reach yet (or that the front end
// folds away).
#include "actions_fixture.h"
#include "reduce_fixture.h"
#include "seqlines.h"

#include <algorithm>

#include "targetsymbols.h"

namespace {

using Lines = std::vector<std::string>;

// Access bytes a, b, na (signed); banked bytes x, y, d, sx, sy (signed); a
// pointer p to bytes in any bank, an access pointer q to access bytes.
const char kArith8Decls[] = "#pragma udata access acc\n"
                            "near unsigned char a, b;\n"
                            "near signed char na;\n"
                            "near unsigned char * near q;\n"
                            "#pragma udata\n"
                            "unsigned char x, y, d;\n"
                            "signed char sx, sy;\n"
                            "unsigned char *p;\n";

// Hands the declarations to the base fixture, so the C text of a row can use these names without
// declaring them.
class Arith8Test : public StatementRowsTest {
protected:
    Arith8Test() : StatementRowsTest(kArith8Decls) {}
};

// One record per local, in declaration order. The unused t and u place v at offset 3, away from
// the offset 0 that INDF2 reaches directly.
const Lines kLocals = {"OC_DECL: s", "OC_DECL: t", "OC_DECL: u", "OC_DECL: v", "OC_DECL: w"};

// The frame locals s (offset 0) .. w (offset 4), then the statements.
Lines withLocals(const Lines &code)
{
    return seqlines::cat({kLocals, code});
}

} // namespace

// Bytes are combined in W. Where the right operand is already there, SUBLW and SUBWF give constant
// minus W and file minus W. The opposite order, W minus file, takes SUBFWB, which also subtracts
// the borrow, so the carry is set first to mean no borrow.
TEST_F(Arith8Test, AddSubtractAndBitwiseInW)
{
    // A row is a title, C statements and the records expected for them; numbers in parentheses in
    // a title are the rules it is meant to reach. In the first row, y - 5 becomes y + 251, since
    // 256 - 5 = 251 and a byte wraps at 256.
    expectRows({
        {"W - 5 adds the negated constant (142)", "x = y - 5;",
         {"movlb high( y )", "movf y, 0, 1", "addlw 251", "movlb high( x )", "movwf x, 1"}},
        {"5 - W (143)", "x = 5 - y;", {"movlb high( y )", "movf y, 0, 1", "sublw 5", "movlb high( x )", "movwf x, 1"}},
        {"W + k, W & k, k | W, W ^ k (113, 307, 332, 355)", "a = b + 7; a = b & 0x0F; a = 0x30 | b; a = b ^ 1;",
         {"movf b, 0, 0", "addlw 7", "movwf a, 0", "movf b, 0, 0", "andlw 15", "movwf a, 0", "movf b, 0, 0",
          "iorlw 48", "movwf a, 0", "movf b, 0, 0", "xorlw 1", "movwf a, 0"}},
        {"W minus an access object: carry set, SUBFWB (147)", "x = (y + 1) - a;",
         {"movlb high( y )", "movf y, 0, 1", "addlw 1", "bsf STATUS, 0, 0", "subfwb a, 0, 0", "movlb high( x )",
          "movwf x, 1"}},
        {"W minus a banked object: its bank first (146)", "x = (y + 1) - d;",
         {"movlb high( y )", "movf y, 0, 1", "addlw 1", "movlb high( d )", "bsf STATUS, 0, 0", "subfwb d, 0, 1",
          "movlb high( x )", "movwf x, 1"}},
        {"a variable minus W (144, 145)", "x = d - y; a = b - a;",
         {"movlb high( y )", "movf y, 0, 1", "movlb high( d )", "subwf d, 0, 1", "movlb high( x )", "movwf x, 1",
          "movf a, 0, 0", "subwf b, 0, 0", "movwf a, 0"}},
        {"banked and access variables with W (115, 309, 334, 358)", "x = d + y; x = d & y; a = b | a; a = b ^ a;",
         {"movlb high( y )", "movf y, 0, 1", "movlb high( d )", "addwf d, 0, 1", "movlb high( x )", "movwf x, 1",
          "movlb high( y )", "movf y, 0, 1", "movlb high( d )", "andwf d, 0, 1", "movlb high( x )", "movwf x, 1",
          "movf a, 0, 0", "iorwf b, 0, 0", "movwf a, 0", "movf a, 0, 0", "xorwf b, 0, 0", "movwf a, 0"}},
    });
}

// The right operand is loaded into W and the object is changed in place. Since the records are
// taken before the optimizer, a MOVLB of the same bank is expected again for each statement, as in
// the row with five operators on x.
TEST_F(Arith8Test, CompoundAssignmentsInPlaceAndThroughFsr0)
{
    // Loading FSR0 after W works because MOVFF leaves W intact. In the W forms the result is
    // formed in W and MOVWF INDF0 stores it back, so W still holds the new value for the outer
    // assignment and the object is not read a second time.
    expectRows({
        {"access: MOVF y,W then ADDWF x,F (124)", "a += b;", {"movf b, 0, 0", "addwf a, 1, 0"}},
        {"banked: the object's bank (125, 148, 313, 337, 361)", "x += b; x -= b; x &= b; x |= b; x ^= b;",
         {"movf b, 0, 0", "movlb high( x )", "addwf x, 1, 1", "movf b, 0, 0", "movlb high( x )", "subwf x, 1, 1",
          "movf b, 0, 0", "movlb high( x )", "andwf x, 1, 1", "movf b, 0, 0", "movlb high( x )", "iorwf x, 1, 1",
          "movf b, 0, 0", "movlb high( x )", "xorwf x, 1, 1"}},
        {"the value of x -= W is the object (149)", "x = (a -= b);",
         {"movf b, 0, 0", "subwf a, 1, 0", "movff a", "word2 x"}},
        {"through FSR0: the pointer copied after W is loaded (126, 151, 317)", "*p += b; *p -= b; *q &= b;",
         {"movf b, 0, 0", "movff p", "word2 FSR0L", "movff p + 1", "word2 FSR0L + 1", "addwf INDF0, 1, 0",
          "movf b, 0, 0", "movff p", "word2 FSR0L", "movff p + 1", "word2 FSR0L + 1", "subwf INDF0, 1, 0",
          "movf b, 0, 0", "movff q", "word2 FSR0L", "movff q + 1", "word2 FSR0L + 1", "andwf INDF0, 1, 0"}},
        {"the W forms: into W, then stored back (340, 366)", "x = (*p |= b); x = (*q ^= b);",
         {"movf b, 0, 0", "movff p", "word2 FSR0L", "movff p + 1", "word2 FSR0L + 1", "iorwf INDF0, 0, 0",
          "movwf INDF0, 0", "movlb high( x )", "movwf x, 1", "movf b, 0, 0", "movff q", "word2 FSR0L", "movff q + 1",
          "word2 FSR0L + 1", "xorwf INDF0, 0, 0", "movwf INDF0, 0", "movlb high( x )", "movwf x, 1"}},
    });
    // x += y on two access bytes: rule 124 under the chains to stmt.
    const Reduction r = compileBody("a += b;");
    // Exactly one line of the trace may name the operator: the statement is covered by one
    // addition rule, not reduced twice.
    EXPECT_EQ(std::count_if(r.trace.begin(), r.trace.end(),
                            [](const std::string &line) { return line.find("I_ADD8A") != std::string::npos; }),
              1);
    // The 11 is the source line of the first statement in the body, the same line that the
    // division error further down reports. Adding a line to the declarations would shift both.
    auto at = std::find(r.trace.begin(), r.trace.end(), "  11:    stmt: v8ram16");
    // The next check reads the two lines after this one, so the test must stop if the line was not
    // found.
    ASSERT_NE(at, r.trace.end()) << showLines(r.trace);
    // Reading downwards, the statement is a 16-bit-addressed value, that value comes from an
    // access one, and the access value from the addition with W.
    EXPECT_EQ(Lines(at + 1, at + 3),
              (Lines{"  11:        v8ram16: v8ram8", "  11:            v8ram8: I_ADD8A(obj8ram8,wreg)"}));
}

// At offset 0 INDF2 reaches the byte and W is free for the operand. At other offsets PLUSW2 needs
// W for the offset, so the byte or the sum waits in PRODL while W is reloaded.
TEST_F(Arith8Test, FrameBytes)
{
    // Constants wrap at 256: s -= 255 is s += 1, hence INCF, and v -= 7 adds 249. In a = (v += y)
    // the final MOVFF from PLUSW2 needs no new MOVLW, because W still holds the offset 3 from the
    // store before it.
    expectRows({
        {"offset 0: INCF, DECF, and -= 255 is += 1 (123, 150)", "unsigned char s;\ns += 1; s -= 1; s -= 255; s += 9;",
         {"OC_DECL: s", "incf INDF2, 1, 0", "decf INDF2, 1, 0", "incf INDF2, 1, 0", "movlw 9", "addwf INDF2, 1, 0"}},
        {"offset 3: through PLUSW2 and PRODL", "unsigned char s, t, u, v, w;\nv += 7; v -= 7;",
         withLocals({"movlw 3", "movf PLUSW2, 0, 0", "addlw 7", "movwf PRODL, 0", "movlw 3", "movff PRODL",
                     "word2 PLUSW2", "movlw 3", "movf PLUSW2, 0, 0", "addlw 249", "movwf PRODL, 0", "movlw 3",
                     "movff PRODL", "word2 PLUSW2"})},
        {"+= an access and a banked variable (119, 122)", "unsigned char s, t, u, v, w;\nv += a; s += y;",
         withLocals({"movlw 3", "movff PLUSW2", "word2 PRODL", "movf a, 0, 0", "addwf PRODL, 1, 0", "movlw 3",
                     "movff PRODL", "word2 PLUSW2", "movlb high( y )", "movf y, 0, 1", "addwf INDF2, 1, 0"})},
        {"the new byte stored at the destination (120, 121)", "unsigned char s, t, u, v, w;\na = (s += b); a = (v += y);",
         withLocals({"movf b, 0, 0", "addwf INDF2, 1, 0", "movff INDF2", "word2 a", "movlb high( y )", "movlw 3",
                     "movff PLUSW2", "word2 PRODL", "movf y, 0, 1", "addwf PRODL, 1, 0", "movlw 3", "movff PRODL",
                     "word2 PLUSW2", "movff PLUSW2", "word2 a"})},
    });
}

// An OR with one bit set becomes BSF, an AND with one bit clear becomes BCF and an XOR with one
// bit set becomes BTG. None of them uses W, and a banked object still needs its MOVLB.
TEST_F(Arith8Test, SingleBitsWithAConstant)
{
    // The bit number comes from the mask: 0x80 gives bit 7 and 0x40 bit 6, while for the AND it is
    // the zero that counts, so 0xFE gives bit 0 and 0x7F bit 7. 0x81 has two bits set and goes
    // through W as 129.
    expectRows({
        {"|= 0x80 (509, 510)", "a |= 0x80; x |= 0x80;", {"bsf a, 7, 0", "movlb high( x )", "bsf x, 7, 1"}},
        {"&= 0xFE (513, 514)", "a &= 0xFE; x &= 0xFE;", {"bcf a, 0, 0", "movlb high( x )", "bcf x, 0, 1"}},
        {"^= 1 (511, 512)", "a ^= 1; x ^= 1;", {"btg a, 0, 0", "movlb high( x )", "btg x, 0, 1"}},
        {"&= 0x7F and a signed |= 0x40", "a &= 0x7F; na |= 0x40;", {"bcf a, 7, 0", "bsf na, 6, 0"}},
        {"two bits are not one: through W", "a |= 0x81;", {"movlw 129", "iorwf a, 1, 0"}},
    });
}

// A complement is formed in W, leaving the operand unchanged, and a double one cancels out. The
// tests for zero need no compare, since MOVF sets the Z flag that the branch right after it reads.
TEST_F(Arith8Test, ComplementAndZeroTests)
{
    // In the frame row for w, MOVLW 4 comes before the MOVF, not after it, so the flag tested is
    // that of the byte. Labels are numbered from 1 within a row.
    expectRows({
        {"~ of a banked and an access byte (500, 499)", "x = ~y; a = ~b;",
         {"movlb high( y )", "comf y, 0, 1", "movlb high( x )", "movwf x, 1", "comf b, 0, 0", "movwf a, 0"}},
        {"~~ of a banked byte loads it, no COMF (501)", "x = ~~y;",
         {"movlb high( y )", "movf y, 0, 1", "movlb high( x )", "movwf x, 1"}},
        {"~ of W (498), ~~ of W (502)", "a = ~(b + 1); a = ~~(b + 1);",
         {"movf b, 0, 0", "addlw 1", "comf WREG, 0, 0", "movwf a, 0", "movf b, 0, 0", "addlw 1", "movwf a, 0"}},
        // if (x) branches past its statement when x is 0: the single
        // negation, BZ; if (!x) the doubled one, BNZ.
        {"frame offsets 0 and 4 (503)", "unsigned char s, t, u, v, w;\nif (s) a = 1; if (w) a = 2;",
         withLocals({"movf INDF2, 0, 0", "OC_BZ #if_lbl00001", "movlw 1", "movwf a, 0", "OC_LABEL: #if_lbl00001",
                     "movlw 4", "movf PLUSW2, 0, 0", "OC_BZ #if_lbl00002", "movlw 2", "movwf a, 0",
                     "OC_LABEL: #if_lbl00002"})},
        {"frame, doubled negation (504)", "unsigned char s;\nif (!s) a = 1;",
         {"OC_DECL: s", "movf INDF2, 0, 0", "OC_BNZ #if_lbl00001", "movlw 1", "movwf a, 0",
          "OC_LABEL: #if_lbl00001"}},
        {"access (505, 506)", "if (a) a = 1; if (!a) a = 2;",
         {"movf a, 0, 0", "OC_BZ #if_lbl00001", "movlw 1", "movwf a, 0", "OC_LABEL: #if_lbl00001", "movf a, 0, 0",
          "OC_BNZ #if_lbl00002", "movlw 2", "movwf a, 0", "OC_LABEL: #if_lbl00002"}},
        {"banked (507, 508)", "if (x) a = 1; if (!x) a = 2;",
         {"movlb high( x )", "movf x, 0, 1", "OC_BZ #if_lbl00001", "movlw 1", "movwf a, 0", "OC_LABEL: #if_lbl00001",
          "movlb high( x )", "movf x, 0, 1", "OC_BNZ #if_lbl00002", "movlw 2", "movwf a, 0",
          "OC_LABEL: #if_lbl00002"}},
    });
}

// MULWF leaves its product in PRODH and PRODL, and a byte result needs just PRODL, whether signed
// or not. Multiplying by 2, by -2 or, when signed, by -1 is done without MULWF.
TEST_F(Arith8Test, Products)
{
    // RLCF shifts the carry into bit 0, so the carry is cleared before each shift. For sy * -2 the
    // value is first copied to sx and changed there: 3 becomes 6 by the shift and -6 by NEGF.
    expectRows({
        {"x * 2 of a banked byte: a shift into W (179)", "a = x * 2;",
         {"movlb high( x )", "bcf STATUS, 0, 0", "rlcf x, 0, 1", "movwf a, 0"}},
        {"2 * x of an access byte (184)", "a = 2 * b;", {"bcf STATUS, 0, 0", "rlcf b, 0, 0", "movwf a, 0"}},
        {"W * 2 (175)", "a = (b + 1) * 2;", {"movf b, 0, 0", "addlw 1", "bcf STATUS, 0, 0", "rlcf WREG, 0, 0", "movwf a, 0"}},
        {"signed x *= -1 on a banked byte: NEGF (191)", "sx *= -1;", {"movlb high( sx )", "negf sx, 1"}},
        {"unsigned x *= 255 multiplies (192)", "x *= -1;",
         {"movlw 255", "movlb high( x )", "mulwf x, 1", "movff PRODL", "word2 x"}},
        {"by -2 into another place (230)", "sx = sy * -2;",
         {"movff sy", "word2 sx", "movlb high( sx )", "bcf STATUS, 0, 0", "rlcf sx, 1, 1", "negf sx, 1"}},
        {"by 3 (231)", "x = y * 3;", {"movlw 3", "movlb high( y )", "mulwf y, 1", "movff PRODL", "word2 x"}},
        {"W times a variable into PRODL (169, 168), then a store or W (173, 172)", "x = y * d; a = b * a;",
         {"movlb high( d )", "movf d, 0, 1", "movlb high( y )", "mulwf y, 1", "movff PRODL", "word2 x", "movf a, 0, 0",
          "mulwf b, 0", "movf PRODL, 0, 0", "movwf a, 0"}},
        {"in place (189, 187) and through FSR0 (194)", "x *= y; a *= b; *p *= b;",
         {"movlb high( y )", "movf y, 0, 1", "movlb high( x )", "mulwf x, 1", "movff PRODL", "word2 x", "movf b, 0, 0",
          "mulwf a, 0", "movff PRODL", "word2 a", "movf b, 0, 0", "movff p", "word2 FSR0L", "movff p + 1",
          "word2 FSR0L + 1", "mulwf INDF0, 0", "movff PRODL", "word2 INDF0"}},
    });
}

// Unsigned division by some powers of two is done by shifts or a nibble swap on a copy in the
// destination. Other divisors go to the library with the dividend in AARGB0 and the divisor in
// BARGB0; the quotient comes back in AARGB0.
TEST_F(Arith8Test, DivisionByConstants)
{
    // RRCF brings the carry into bit 7, so it is cleared before each step: 200 / 8 runs 100, 50,
    // 25. For / 16, SWAPF turns 0xA7 into 0x7A and the mask 15 leaves 10, which is 167 / 16.
    expectRows({
        {"unsigned / 8 into a banked destination (227)", "d = x / 8;",
         {"movff x", "word2 d", "movlb high( d )", "bcf STATUS, 0, 0", "rrcf d, 1, 1", "bcf STATUS, 0, 0",
          "rrcf d, 1, 1", "bcf STATUS, 0, 0", "rrcf d, 1, 1"}},
        {"unsigned / 16: SWAPF and a mask", "d = x / 16;",
         {"movff x", "word2 d", "movlb high( d )", "swapf d, 1, 1", "movlw 15", "andwf d, 1, 1"}},
        {"unsigned / 32 and signed / 2: the library", "d = x / 32; sx = sy / 2;",
         {"movff x", "word2 AARGB0", "movlw 32", "movwf BARGB0, 0", "call FXD0808U, 0", "word2 FXD0808U",
          "movff AARGB0", "word2 d", "movff sy", "word2 AARGB0", "movlw 2", "movwf BARGB0, 0", "call FXD0808S, 0",
          "word2 FXD0808S", "movff AARGB0", "word2 sx"}},
        {"unsigned x /= 1 on an object: nothing (241)", "a /= 1;", {}},
        {"/ -1 into a banked destination and in place: MOVLB first (225, 242)", "sx = sy / -1; sx /= -1;",
         {"movff sy", "word2 sx", "movlb high( sx )", "negf sx, 1", "movlb high( sx )", "negf sx, 1"}},
        {"access in place (241, 243)", "a /= 4; na /= 3;",
         {"bcf STATUS, 0, 0", "rrcf a, 1, 0", "bcf STATUS, 0, 0", "rrcf a, 1, 0", "movff na", "word2 AARGB0",
          "movlw 3", "movwf BARGB0, 0", "call FXD0808S, 0", "word2 FXD0808S", "movff AARGB0", "word2 na"}},
        // The rule's result is AARGB0: a quotient formed in the object by
        // shifts is copied there (the library leaves it there itself).
        {"y = (*p /= 4) reads the quotient (268)", "x = (*p /= 4);",
         {"movff p", "word2 FSR0L", "movff p + 1", "word2 FSR0L + 1", "bcf STATUS, 0, 0", "rrcf INDF0, 1, 0",
          "bcf STATUS, 0, 0", "rrcf INDF0, 1, 0", "movff INDF0", "word2 AARGB0", "movff AARGB0", "word2 x"}},
        {"y = (*p /= 3): the library's quotient", "x = (*p /= 3);",
         {"movff p", "word2 FSR0L", "movff p + 1", "word2 FSR0L + 1", "movff INDF0", "word2 AARGB0", "movlw 3",
          "movwf BARGB0, 0", "call FXD0808U, 0", "word2 FXD0808U", "movff AARGB0", "word2 INDF0", "movff AARGB0",
          "word2 x"}},
    });
}

TEST_F(Arith8Test, DivisionByAConstantZeroIsAnErrorWithoutCode)
{
    // The statement after the faulty one is valid, so f still has something to generate code for.
    const Reduction r = compileBody("x = y / 0;\na = 1;");
    EXPECT_NE(r.printed.find("f.c:11:Error [1104] division by zero in constant expression"), std::string::npos)
        << r.printed;
    const Lines f = ReduceTest::body(r, "f");
    // The leading space makes the search match y as an operand, in "movf y, 0, 1" as well as in
    // "movlb high( y )". No match means that not even the dividend was loaded.
    EXPECT_EQ(std::count_if(f.begin(), f.end(), [](const std::string &l) { return l.find(" y") != std::string::npos; }),
              0)
        << showLines(f);
}

// The divisor goes to BARGB0 before the dividend goes to AARGB0. Operands and results move by
// MOVFF, so no MOVLB is needed for the banked ones; a quotient is taken from AARGB0 and a
// remainder from REMB0.
TEST_F(Arith8Test, DivisionByVariables)
{
    // In the FSR0 row the result is stored through INDF0 after the call without loading the
    // pointer again, so the sequence relies on the routine leaving FSR0 unchanged.
    expectRows({
        // The divisor in an access variable: exactly one MOVFF to BARGB0,
        // then the dividend.
        {"quotient and remainder of values (221, 223, 222)", "x = y / a; x = y % a; sx = sy / na;",
         {"movff a", "word2 BARGB0", "movff y", "word2 AARGB0", "call FXD0808U, 0", "word2 FXD0808U", "movff AARGB0",
          "word2 x", "movff a", "word2 BARGB0", "movff y", "word2 AARGB0", "call FXD0808U, 0", "word2 FXD0808U",
          "movff REMB0", "word2 x", "movff na", "word2 BARGB0", "movff sy", "word2 AARGB0", "call FXD0808S, 0",
          "word2 FXD0808S", "movff AARGB0", "word2 sx"}},
        {"in place (232, 237)", "x /= y; a %= b;",
         {"movff y", "word2 BARGB0", "movff x", "word2 AARGB0", "call FXD0808U, 0", "word2 FXD0808U", "movff AARGB0",
          "word2 x", "movff b", "word2 BARGB0", "movff a", "word2 AARGB0", "call FXD0808U, 0", "word2 FXD0808U",
          "movff REMB0", "word2 a"}},
        {"through FSR0 (263, 273)", "*p /= b; *q %= b;",
         {"movff b", "word2 BARGB0", "movff p", "word2 FSR0L", "movff p + 1", "word2 FSR0L + 1", "movff INDF0",
          "word2 AARGB0", "call FXD0808U, 0", "word2 FXD0808U", "movff AARGB0", "word2 INDF0", "movff b",
          "word2 BARGB0", "movff q", "word2 FSR0L", "movff q + 1", "word2 FSR0L + 1", "movff INDF0", "word2 AARGB0",
          "call FXD0808U, 0", "word2 FXD0808U", "movff REMB0", "word2 INDF0"}},
        // A quotient as a divisor: the inner division's result moves to
        // BARGB0 before the outer dividend is loaded.
        {"a division inside the divisor", "x = y / (d / a);",
         {"movff a", "word2 BARGB0", "movff d", "word2 AARGB0", "call FXD0808U, 0", "word2 FXD0808U", "movff AARGB0",
          "word2 BARGB0", "movff y", "word2 AARGB0", "call FXD0808U, 0", "word2 FXD0808U", "movff AARGB0",
          "word2 x"}},
    });
}

namespace {

// Rules that C does not reach alone yet, on built nodes.
class Arith8ActionTest : public ActionTest {
protected:
    // ptr has two bytes because it holds a 16-bit data address, which takes two MOVFFs to copy
    // into FSR0L and the register after it.
    void SetUp() override
    {
        ActionTest::SetUp();
        a = var("a", 1);
        x = var("x", 1, V_FAR);
        y = var("y", 1, V_FAR);
        ptr = var("ptr", 2, V_FAR);
    }
    // Cuts the constant to its low eight bits, as an unsigned byte holds it: -1 and 0xFF both give
    // 255.
    static PcodellNode *byte(int32_t k)
    {
        return constant(UCHAR_TYPE, static_cast<uint32_t>(k) & 0xFF, I_CNST8);
    }
    // Keeps the sign extension, so -3 is stored as 0xFFFFFFFD. The literal in the code is its low
    // byte, 253.
    static PcodellNode *signedByte(int32_t k)
    {
        return constant(CHAR_TYPE, static_cast<uint32_t>(k), I_CNST8);
    }
    // A bit-field node (bitfram16, bitfram8 or bitfstk) at loc with its
    // bits.
    static PcodellNode *bitfield(SymOffset loc, int32_t start, int32_t width, int32_t isSigned)
    {
        // The opcode is the same whichever kind of field is meant; the rule number and loc make
        // the difference. The frame cases pass a location without a symbol, whose offset is then
        // the frame offset. The field covers bits start to start + width - 1.
        PcodellNode *f = object(loc, I_BITFRAM16);
        f->bits.start = start;
        f->bits.width = width;
        f->bits.isSigned = isSigned;
        return f;
    }
    // I_op(I_IND8RAM16(pointer at ptr), right)
    PcodellNode *throughPointer(int opcode, PcodellNode *right)
    {
        // The pointer is a value node on ptr, so the rule itself must load FSR0; kPointerToFsr0
        // holds the instructions expected for that.
        return node(opcode, node(I_IND8RAM16, value(ptr, I_IDRAM16)), right);
    }
    SymOffset a{}, x{}, y{}, ptr{};
};

const Lines kPointerToFsr0 = {"movff ptr", "word2 FSR0L", "movff ptr + 1", "word2 FSR0L + 1"};

Lines afterPointer(const Lines &code)
{
    return seqlines::cat({kPointerToFsr0, code});
}

} // namespace

// Nodes that need a destination, more than one action or a check after the run are built ahead of
// the table; the others are built inside their lambdas.
TEST_F(Arith8ActionTest, RulesOnBuiltNodes)
{
    // The address is itself computed, by an I_ADD16, so this rule copies no pointer and instead
    // has its pre action send the sum to FSR0.
    PcodellNode *sub155 = node(I_SUB8A, node(I_IND8RAM16, node(I_ADD16)), byte(3));
    PcodellNode *mulDest = node(I_MUL8S, value(y), byte(0));
    mulDest->dest = x;
    PcodellNode *mulAccess = node(I_MUL8S, value(a), signedByte(-1));
    mulAccess->dest = a;
    // The constant is the unsigned 0xFF, but the signed operator reads that byte as -1, so a NEGF
    // is expected instead of a multiplication.
    PcodellNode *neg190 = node(I_MUL8AS, object(x), byte(0xFF));
    PcodellNode *div243 = node(I_DIV8AS, object(a), signedByte(1));
    expectSequences({
        {"a difference left at INDF0 (154)",
         [&] { runPost(154, node(I_SUB8A, node(I_IND8RAM8, value(ptr)), node(I_CNST8))); },
         afterPointer({"subwf INDF0, 1, 0"})},
        {"the pointer computed into FSR0, then k subtracted (155)",
         [&] {
             // The pre action has to come first: it sets the destination of the address node, and
             // post then relies on FSR0 holding the address. Pre emits nothing, so the expected
             // lines are those of post alone.
             runPre(155, sub155);
             EXPECT_EQ(sub155->left->left->dest, reg(tsFSR0L));
             runPost(155, sub155);
         },
         {"movlw 3", "subwf INDF0, 1, 0"}},
        {"by 0 into another place multiplies (230)", [&] { runPost(230, mulDest); },
         {"movlw 0", "movlb high( y )", "mulwf y, 1", "movff PRODL", "word2 x"}},
        {"by -1 in the access bank, in place (229)", [&] { runPost(229, mulAccess); }, {"negf a, 0"}},
        {"x *= -1 with its value (190)", [&] { runPost(190, neg190); }, {"movlb high( x )", "negf x, 1"}},
        {"signed x /= 1 calls the library (243)", [&] { runPost(243, div243); },
         {"movff a", "word2 AARGB0", "movlw 1", "movwf BARGB0, 0", "call FXD0808S, 0", "word2 FXD0808S",
          "movff AARGB0", "word2 a"}},
        {"operands of the library (105, 106)",
         [&] {
             PcodellNode *n = node(I_CNST8);
             runPre(105, n);
             // These two actions just set the node's destination and emit no code. The second
             // overwrites what the first set, so each is checked before the next runs.
             EXPECT_EQ(n->dest, reg(tsAARGB0));
             runPre(106, n);
             EXPECT_EQ(n->dest, reg(tsBARGB0));
         },
         {}},
        {"results of the library and of the multiplier (107-110, 172-174)",
         [&] {
             PcodellNode *n = node(I_DIV8U);
             n->dest = x;
             // One node serves all six rules. 107, 108 and 173 copy a result register to the
             // destination x, while 109, 110 and 172 load one into W and ignore the destination;
             // the expected lines follow the order of this list.
             for (int rule : {107, 108, 109, 110, 172, 173})
                 runPost(rule, n);
         },
         {"movff AARGB0", "word2 x", "movff REMB0", "word2 x", "movf AARGB0, 0, 0", "movf REMB0, 0, 0",
          "movf PRODL, 0, 0", "movff PRODL", "word2 x"}},
    });
    // The results are set by the post actions, so they can be checked only after the table has
    // run. Both assignments yield the object itself.
    EXPECT_EQ(neg190->result, x);
    EXPECT_EQ(div243->result, a);
}

TEST_F(Arith8ActionTest, ConstantDivisionThroughFsr0LeavesTheQuotientInAargb0)
{
    // Rules 267-270: the quotient is the rule's result, AARGB0, whichever
    // sequence formed it.
    auto divide = [&](int rule, int opcode, PcodellNode *k) { runPost(rule, throughPointer(opcode, k)); };
    // For the shift, swap and negate sequences, which form the quotient in the object, this copy
    // comes last. For a divisor of 1 nothing else follows the pointer load.
    const Lines copy = {"movff INDF0", "word2 AARGB0"};
    // In the two library rows the order is reversed: the quotient is in AARGB0 after the call and
    // is copied out to INDF0, so no copy back is needed. Signed / 4 calls the library where
    // unsigned / 4 shifts.
    expectSequences({
        {"unsigned / 4 (268)", [&] { divide(268, I_DIV8AU, byte(4)); },
         afterPointer({"bcf STATUS, 0, 0", "rrcf INDF0, 1, 0", "bcf STATUS, 0, 0", "rrcf INDF0, 1, 0", "movff INDF0",
                       "word2 AARGB0"})},
        {"unsigned / 16 (268)", [&] { divide(268, I_DIV8AU, byte(16)); },
         afterPointer({"swapf INDF0, 1, 0", "movlw 15", "andwf INDF0, 1, 0", "movff INDF0", "word2 AARGB0"})},
        {"unsigned / 1 (268)", [&] { divide(268, I_DIV8AU, byte(1)); }, afterPointer(copy)},
        {"signed / -1 (267)", [&] { divide(267, I_DIV8AS, signedByte(-1)); },
         afterPointer({"negf INDF0, 0", "movff INDF0", "word2 AARGB0"})},
        {"signed / 4: the library (267)", [&] { divide(267, I_DIV8AS, signedByte(4)); },
         afterPointer({"movff INDF0", "word2 AARGB0", "movlw 4", "movwf BARGB0, 0", "call FXD0808S, 0",
                       "word2 FXD0808S", "movff AARGB0", "word2 INDF0"})},
        {"unsigned / 3: the library (268)", [&] { divide(268, I_DIV8AU, byte(3)); },
         afterPointer({"movff INDF0", "word2 AARGB0", "movlw 3", "movwf BARGB0, 0", "call FXD0808U, 0",
                       "word2 FXD0808U", "movff AARGB0", "word2 INDF0"})},
    });
    // A divisor of 0: error 1104, and not even the pointer is copied.
    const Capture c = runSequence([&] { divide(268, I_DIV8AU, byte(0)); });
    EXPECT_EQ(c.lines, Lines{});
    EXPECT_NE(c.printed.find("[1104] division by zero in constant expression"), std::string::npos) << c.printed;
}

// A field is shifted down to bit 0, masked to its width and, if signed, extended to a full byte
// before the division. The result is masked and shifted back, then merged with the neighbouring
// bits, which must not change.
TEST_F(Arith8ActionTest, BitfieldDivisionAndRemainder)
{
    // field op= BARGB0: I_op(I_IND8RAM16(field), barg8)
    auto assign = [&](int rule, int opcode, PcodellNode *field) {
        runPost(rule, node(opcode, node(I_IND8RAM16, field), node(I_CNST8)));
    };
    auto divideByConst = [&](int rule, int opcode, PcodellNode *field, int32_t k) {
        // The constant is built as a signed byte even for the unsigned rule 248; the divisors used
        // with that rule, 3 and 0, are the same either way.
        runPost(rule, node(opcode, node(I_IND8RAM16, field), signedByte(k)));
    };
    // The field is written back by exchange: W holds the new bits in place;
    // x ^ W, then x ^= that (x is the new value), then the old value back
    // in W, cleared at the field and or-ed in.
    const auto store = [](const std::string &x, int32_t a, const std::string &mask) {
        // The parameters x and a hide the fixture's symbols here: x is the operand's name and a
        // the access digit, 1 for banked.
        const std::string f = x + ", 0, " + std::to_string(a);
        // For a field at bits 2 to 4 the mask is 227. With 0xF0 in the byte and 0x04 in W, W
        // becomes 0xF4, the byte 0x04 and W 0xF0; the mask leaves 0xE0 and the OR gives 0xE4. No
        // scratch register is needed.
        return Lines{"xorwf " + f, "xorwf " + x + ", 1, " + std::to_string(a), "xorwf " + f, "andlw " + mask,
                     "iorwf " + x + ", 1, " + std::to_string(a)};
    };
    // It starts with the second word of a MOVFF, so the part placed before it must end in "movff
    // WREG".
    const Lines call = {"word2 AARGB0", "call FXD0808U, 0", "word2 FXD0808U"};
    // Sign extension tests the field's top bit: with four bits, 1010 has bit 3 set and IORLW 240
    // makes it 0xFA, or -6. The write-back destroys W, so rules that yield the value fetch it
    // again from AARGB0. At frame offset 4, W is needed for the offset, and the new bits wait in
    // INDF1 while the old byte is masked.
    expectSequences({
        {"%= on a banked field: banked reads and writes, the bank again after the call (259)",
         [&] { assign(259, I_MOD8AU, bitfield(x, 2, 3, 0)); },
         seqlines::cat({{"movlb high( x )", "movf x, 0, 1", "rrncf WREG, 1, 0", "rrncf WREG, 1, 0", "andlw 7",
                             "movff WREG"},
                            call,
                            {"movlb high( x )", "movff REMB0", "word2 WREG", "andlw 7", "rlncf WREG, 1, 0",
                             "rlncf WREG, 1, 0"},
                            store("x", 1, "227")})},
        {"/= on a signed access field by its own routine, the new value in W (252)",
         [&] { assign(252, I_DIV8AS, bitfield(a, 0, 4, 1)); },
         seqlines::cat({{"movlb high( a )", "movf a, 0, 0", "andlw 15", "btfsc WREG, 3, 0", "iorlw 240",
                             "movff WREG", "word2 AARGB0", "call FXD0808S, 0", "word2 FXD0808S", "movff AARGB0",
                             "word2 WREG", "andlw 15"},
                            store("a", 0, "240"),
                            {"movff AARGB0", "word2 WREG", "andlw 15", "btfsc WREG, 3, 0", "iorlw 240"}})},
        {"an access field through the banked form (247)", [&] { assign(247, I_DIV8AU, bitfield(a, 4, 4, 0)); },
         seqlines::cat({{"movlb high( a )", "movf a, 0, 1", "rrncf WREG, 1, 0", "rrncf WREG, 1, 0",
                             "rrncf WREG, 1, 0", "rrncf WREG, 1, 0", "andlw 15", "movff WREG"},
                            call,
                            {"movlb high( a )", "movff AARGB0", "word2 WREG", "andlw 15", "rlncf WREG, 1, 0",
                             "rlncf WREG, 1, 0", "rlncf WREG, 1, 0", "rlncf WREG, 1, 0"},
                            store("a", 1, "15"),
                            {"movff AARGB0", "word2 WREG"}})},
        {"a 1-bit frame field at bit 3 is read from and written to bit 3 (248)",
         [&] { divideByConst(248, I_DIV8AU, bitfield(symAt(nullptr, 0), 3, 1, 0), 3); },
         {"movf INDF2, 0, 0", "rrncf WREG, 1, 0", "rrncf WREG, 1, 0", "rrncf WREG, 1, 0", "andlw 1",
          "movwf AARGB0, 0", "movlw 3", "movwf BARGB0, 0", "call FXD0808U, 0", "word2 FXD0808U", "bcf INDF2, 3, 0",
          "btfsc AARGB0, 0, 0", "bsf INDF2, 3, 0"}},
        {"a 3-bit signed frame field at bit 2, % -3 at offset 4 (258)",
         [&] { divideByConst(258, I_MOD8AS, bitfield(symAt(nullptr, 4), 2, 3, 1), -3); },
         {"movlw 4", "movf PLUSW2, 0, 0", "rrncf WREG, 1, 0", "rrncf WREG, 1, 0", "andlw 7", "btfsc WREG, 2, 0",
          "iorlw 248", "movwf AARGB0, 0", "movlw 253", "movwf BARGB0, 0", "call FXD0808S, 0", "word2 FXD0808S",
          "movf REMB0, 0, 0", "andlw 7", "rlncf WREG, 1, 0", "rlncf WREG, 1, 0", "movwf INDF1, 0", "movlw 4",
          "movf PLUSW2, 0, 0", "andlw 227", "iorwf INDF1, 1, 0", "movlw 4", "movff INDF1", "word2 PLUSW2"}},
        {"a whole frame byte, / 5 (253)",
         [&] { divideByConst(253, I_DIV8AS, bitfield(symAt(nullptr, 1), 0, 8, 1), 5); },
         {"movlw 5", "movwf BARGB0, 0", "movlw 1", "movff PLUSW2", "word2 AARGB0", "call FXD0808S, 0",
          "word2 FXD0808S", "movlw 1", "movff AARGB0", "word2 PLUSW2"}},
    });
    // A zero divisor is found before the field is read, so the error is reported and no
    // instruction comes out.
    const Capture c = runSequence([&] { divideByConst(248, I_DIV8AU, bitfield(symAt(nullptr, 0), 3, 1, 0), 0); });
    EXPECT_EQ(c.lines, Lines{});
    EXPECT_NE(c.printed.find("[1104] division by zero in constant expression"), std::string::npos) << c.printed;
}
