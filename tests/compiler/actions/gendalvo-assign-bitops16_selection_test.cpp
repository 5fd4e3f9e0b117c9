// 16-bit bitwise assignments, complements, single bits, byte merges and
// single-bit masks, and the compound assignments through the table pointer
// and through the library: C text through the selector (the records of each
// statement before the optimizer) and, for the forms C does not reach yet,
// built nodes.
#include "reduce_fixture.h"

#include <algorithm>

#include "gendalvoptr.h"
#include "seqlines.h"

namespace {

using seqlines::operator+;

using Lines = std::vector<std::string>;

// x, y: access words; b, d: banked words; c, n: banked bytes, sc a signed
// one, ac an access byte; p, sp: pointers to words; rw, frw: words in
// program memory (near, far), rp, frp: pointers to them.
const char kBitops16Decls[] = "#pragma udata access acc\n"
                              "near unsigned int x, y;\n"
                              "near unsigned char ac;\n"
                              "#pragma udata\n"
                              "unsigned int b, d;\n"
                              "unsigned char c, n;\n"
                              "signed char sc;\n"
                              "unsigned int *p;\n"
                              "int *sp;\n"
                              "rom unsigned int rw;\n"
                              "far rom unsigned int frw;\n"
                              "rom unsigned int *rp;\n"
                              "far rom unsigned int *frp;\n";

// The section a variable is declared in fixes the expected operands: x, y and ac are addressed
// with a final 0, while b, d, c and n take a final 1 and a MOVLB first. Moving a declaration
// between the two udata sections changes the rows.
class Bitops16Test : public StatementRowsTest {
protected:
    Bitops16Test() : StatementRowsTest(kBitops16Decls) {}
};

// The table pointer loaded with a near or far object's address.
Lines nearTable(const std::string &o)
{
    Lines lines{"movlw " + o, "movwf TBLPTRL, 0", "movlw high( " + o + " )", "movwf TBLPTRL + 1, 0"};
    // A near address supplies two bytes of the table pointer, so where a third byte exists it must
    // be zeroed, or the table instructions would use whatever an earlier far access left there.
    if (isLargeProgramMemory())
        lines.push_back("clrf TBLPTRU, 0");
    return lines;
}

} // namespace

// One set bit under |= or ^=, or one clear bit under &=, becomes a single bit instruction on the
// byte holding it: 0x0400 is bit 10, so byte 1, bit 10 - 8 = 2. Other constants are split into
// bytes. A zero byte costs a CLRF under AND and nothing under XOR, but an AND byte of 255 is still
// emitted.
TEST_F(Bitops16Test, SingleBitsAndConstants)
{
    expectRows({
        {"set bit 10 of a banked word: the high byte's bank", "b |= 0x0400;",
         {"movlb high( b + 1 )", "bsf b + 1, 2, 1"}},
        {"toggle bit 15 in the access bank", "x ^= 0x8000;", {"btg x + 1, 7, 0"}},
        {"clear bit 0", "x &= 0xFFFE;", {"bcf x, 0, 0"}},
        {"clear bit 8 of a banked word", "b &= 0xFEFF;", {"movlb high( b + 1 )", "bcf b + 1, 0, 1"}},
        {"set bit 7", "x |= 0x0080;", {"bsf x, 7, 0"}},
        {"AND with 0x00FF: CLRF of the high byte, MOVLB in the access form too", "x &= 0x00FF;",
         {"movlb high( x )", "movlw 255", "andwf x, 1, 0", "clrf x + 1, 0"}},
        {"AND with 0x1200: CLRF of the low byte", "x &= 0x1200;",
         {"movlb high( x )", "clrf x, 0", "movlw 18", "andwf x + 1, 1, 0"}},
        {"AND of a banked word", "b &= 0x0F0F;",
         {"movlb high( b )", "movlw 15", "andwf b, 1, 1", "movlw 15", "andwf b + 1, 1, 1"}},
        {"XOR with one bit of the high byte", "x ^= 0x0100;", {"btg x + 1, 0, 0"}},
        {"XOR with two bits: one pair per byte", "x ^= 0x0101;",
         {"movlw 1", "xorwf x, 1, 0", "movlw 1", "xorwf x + 1, 1, 0"}},
        {"XOR of a banked word, a zero low byte", "b ^= 0x3000;",
         {"movlb high( b )", "movlw 48", "xorwf b + 1, 1, 1"}},
    });
}

// MOVLB serves one bank at a time. When a named banked word is the destination, the source is read
// with MOVFF, which carries a full address and ignores the bank. Through a pointer the destination
// is reached by FSR0, so the bank is free for the operand and a plain MOVF does.
TEST_F(Bitops16Test, ValuesIntoNamedWordsAndThroughPointers)
{
    // The low byte is updated through POSTINC0 and the high one through POSTDEC0, which puts FSR0
    // back on the low byte. The row that uses the value depends on this when it reads the word
    // again.
    const Lines pointer = {"movff p", "word2 FSR0L", "movff p + 1", "word2 FSR0L + 1"};
    // On this register map POSTINC0 + 1 is INDF0, so the second copy into d reads the high byte
    // without moving the pointer. COMF works in memory, which is why a complement first copies the
    // source into the destination.
    expectRows({
        {"AND of a banked value into an access word: MOVFF reads it", "x &= b;",
         {"movff b", "word2 WREG", "andwf x, 1, 0", "movff b + 1", "word2 WREG", "andwf x + 1, 1, 0"}},
        {"XOR into a banked word", "b ^= x;",
         {"movlb high( b )", "movff x", "word2 WREG", "xorwf b, 1, 1", "movff x + 1", "word2 WREG",
          "xorwf b + 1, 1, 1"}},
        {"OR through a pointer, value used", "d = (*p |= y);",
         pointer + Lines{"movf y, 0, 0", "iorwf POSTINC0, 1, 0", "movf y + 1, 0, 0", "iorwf POSTDEC0, 1, 0",
                         "movff POSTINC0", "word2 d", "movff POSTINC0 + 1", "word2 d + 1"}},
        {"AND through a pointer with a banked operand", "*p &= b;",
         pointer + Lines{"movlb high( b )", "movf b, 0, 1", "andwf POSTINC0, 1, 0", "movf b + 1, 0, 1",
                         "andwf POSTDEC0, 1, 0"}},
        {"XOR through a pointer", "*p ^= x;",
         pointer + Lines{"movf x, 0, 0", "xorwf POSTINC0, 1, 0", "movf x + 1, 0, 0", "xorwf POSTDEC0, 1, 0"}},
        {"complement of a banked word into a banked one", "d = ~b;",
         {"movlb high( d )", "movff b", "word2 d", "movff b + 1", "word2 d + 1", "comf d, 1, 1",
          "comf d + 1, 1, 1"}},
        {"complement in place: no copy onto itself", "b = ~b;", {"movlb high( b )", "comf b, 1, 1", "comf b + 1, 1, 1"}},
        {"complement into an access word", "y = ~b;",
         {"movff b", "word2 y", "movff b + 1", "word2 y + 1", "comf y, 1, 0", "comf y + 1, 1, 0"}},
    });
}

TEST_F(Bitops16Test, ProgramMemoryThroughTheTablePointer)
{
    // Step 2 on a banked operand b; an access-bank operand matches the
    // banked rules too, at a lower cost (the built-node tests show the
    // access forms).
    const auto banked = [](const std::string &lowOp, const std::string &highOp) {
        // The plain read keeps TBLPTR in place, so each write goes back to the byte just read; the
        // post-increment then reaches the high byte and the post-decrement returns to the low one.
        // The table instructions, NOP and MOVF between the two operators leave the carry alone,
        // which ADDWFC and SUBWFB need. SUBWF takes W from TABLAT, so the operand belongs in W.
        return Lines{"movlb high( b )", "movf b, 0, 1", "tblrd",           lowOp + " TABLAT, 1, 0",
                     "tblwtpostinc",    "tblrd",        "nop",             "movf b + 1, 0, 1",
                     highOp + " TABLAT, 1, 0", "tblwtpostdec"};
    };
    expectRows({
        {"&= on a near object: MOVLB of the operand after the table pointer", "rw &= b;",
         nearTable("rw") + banked("andwf", "andwf")},
        {"+= on a near object", "rw += b;", nearTable("rw") + banked("addwf", "addwfc")},
        {"-= on a far object: TBLPTRU too", "frw -= b;",
         Lines{"movlw frw", "movwf TBLPTRL, 0", "movlw high( frw )", "movwf TBLPTRL + 1, 0", "movlw upper( frw )",
               "movwf TBLPTRL + 2, 0"} +
             banked("subwf", "subwfb")},
        {"^= through a far pointer: three bytes copied", "*frp ^= b;",
         Lines{"movff frp", "word2 TBLPTRL", "movff frp + 1", "word2 TBLPTRL + 1", "movff frp + 2",
               "word2 TBLPTRL + 2"} +
             banked("xorwf", "xorwf")},
        {"|= through a near pointer", "*rp |= b;",
         Lines{"movff rp", "word2 TBLPTRL", "movff rp + 1", "word2 TBLPTRL + 1"} +
             (isLargeProgramMemory() ? Lines{"clrf TBLPTRU, 0"} : Lines{}) + banked("iorwf", "iorwf")},
    });
}

TEST_F(Bitops16Test, MultiplyThroughAPointerAndInTheFrame)
{
    const Lines pointer = {"movff p", "word2 FSR0L", "movff p + 1", "word2 FSR0L + 1"};
    const Lines signedPointer = {"movff sp", "word2 FSR0L", "movff sp + 1", "word2 FSR0L + 1"};
    // For *= 256, 0x1234 becomes 0x3400: 0x34 is read, stored in the high byte, and the low byte
    // is cleared. Negation complements both bytes and adds 1, with INFSNZ letting the high byte
    // step only when the low one wraps: 0x0100 gives 0xFEFF, then 0xFF00. Its last MOVF only moves
    // FSR0 back. In the frame row each POSTINC2 is paired with a POSTDEC2, so FSR2 keeps its
    // value.
    expectRows({
        {"*= 256 is a byte move", "*p *= 256;",
         pointer + Lines{"movf POSTINC0, 0, 0", "movwf POSTDEC0, 0", "clrf INDF0, 0"}},
        {"*= 3 calls the library", "*p *= 3;",
         pointer + Lines{"movff POSTINC0", "word2 AARGB1", "movff INDF0", "word2 AARGB0", "clrf BARGB0, 0",
                         "movlw 3", "movwf BARGB1, 0", "call FXM1616U, 0", "word2 FXM1616U", "movff AARGB2",
                         "word2 POSTDEC0", "movff AARGB3", "word2 INDF0"}},
        {"signed *= -1 negates in place", "*sp *= -1;",
         signedPointer + Lines{"comf POSTINC0, 1, 0", "comf POSTDEC0, 1, 0", "infsnz POSTINC0, 1, 0",
                               "incf INDF0, 1, 0", "movf POSTDEC0, 1, 0"}},
        {"a frame word at offset 0 *= 3", "int l; l = 7; l *= 3;",
         {"OC_DECL: l", "movlw 7", "movwf POSTINC2, 0", "clrf POSTDEC2, 0", "movff POSTINC2", "word2 AARGB1",
          "movff POSTDEC2", "word2 AARGB0", "movlw 3", "movwf BARGB1, 0", "clrf BARGB0, 0", "call FXM1616S, 0",
          "word2 FXM1616S", "movff AARGB3", "word2 POSTINC2", "movff AARGB2", "word2 POSTDEC2"}},
    });
}

// In the shift loop, branch distances count from the branch itself: -4 returns to the BCF, so the
// carry is cleared on each pass. BZ still tests the ANDLW result, because MOVWF and MOVLW leave Z
// alone; a CLRF for the zero high byte would set it. With n = 2, 5 becomes 10, then 20.
TEST_F(Bitops16Test, MergesAndMasks)
{
    // IORWF with destination 1 leaves the byte in W, so BTFSC can still test its sign; a negative
    // byte extends to 0xFF in the high half, which SETF writes. The constant 0x1234 splits into 52
    // for the low byte and 18 for the high one. In the &= row the word's MOVLB has to follow the
    // one for n.
    expectRows({
        {"a constant shifted by W into an access word (n = 0 skips the loop)", "x = (unsigned int)5 << n;",
         {"movlb high( n )", "movf n, 0, 1", "andlw 15", "movwf INDF1, 0", "movlw 5", "movwf x, 0", "movlw 0",
          "movwf x + 1, 0", "OC_BZ 6", "bcf STATUS, 0, 0", "rlcf x, 1, 0", "rlcf x + 1, 1, 0", "decf INDF1, 1, 0",
          "OC_BNZ -4"}},
        {"a high byte and a zero-extended low byte: one MOVF, one IORWF", "y = ((unsigned int)ac << 8) | c;",
         {"movf ac, 0, 0", "movwf y + 1, 0", "clrf y, 0", "movlb high( c )", "movf c, 0, 1", "iorwf y, 1, 0"}},
        {"a sign-extended low byte also fills the high byte when negative", "y = ((unsigned int)ac << 8) | sc;",
         {"movf ac, 0, 0", "movwf y + 1, 0", "clrf y, 0", "movlb high( sc )", "movf sc, 0, 1", "iorwf y, 1, 0",
          "btfsc WREG, 7, 0", "setf y + 1, 0"}},
        {"a constant OR a byte in W", "y = 0x1234 | (unsigned int)c;",
         {"movlb high( c )", "movf c, 0, 1", "iorlw 52", "movwf y, 0", "movlw 18", "movwf y + 1, 0"}},
        {"x |= 1 << n: the mask in PROD", "x |= (unsigned int)1 << n;",
         {"movlb high( n )", "movf n, 0, 1", "call pow2x16, 0", "word2 pow2x16", "movf PRODL, 0, 0", "iorwf x, 1, 0",
          "movf PRODH, 0, 0", "iorwf x + 1, 1, 0"}},
        {"b &= ~(1 << n): the complemented mask", "b &= ~((unsigned int)1 << n);",
         {"movlb high( n )", "movf n, 0, 1", "call pow2x16, 0", "word2 pow2x16", "comf PRODL, 1, 0",
          "comf PRODH, 1, 0", "movlb high( b )", "movf PRODL, 0, 0", "andwf b, 1, 1", "movf PRODH, 0, 0",
          "andwf b + 1, 1, 1"}},
        {"a banked word AND the mask: one MOVLB, of the word", "y = b & ((unsigned int)1 << n);",
         {"movlb high( n )", "movf n, 0, 1", "call pow2x16, 0", "word2 pow2x16", "movlb high( b )", "movf b, 0, 1",
          "andwf PRODL, 0, 0", "movwf y, 0", "movf b + 1, 0, 1", "andwf PRODH, 0, 0", "movwf y + 1, 0"}},
    });
}

TEST_F(Bitops16Test, BitTestedAtRunTime)
{
    // The low bytes decide when they have a common bit (BNZ +3 over the high
    // byte's test); the branch over the body follows.
    const Lines code = statements("if (b & ((unsigned int)1 << n)) d = 1;");
    // Whichever way this ends, Z holds the answer: BNZ leaves with Z clear when the low bytes
    // share a bit, otherwise the high byte's ANDWF sets or clears it.
    const Lines head = {"movlb high( n )", "movf n, 0, 1",      "call pow2x16, 0",  "word2 pow2x16",
                        "movlb high( b )", "movf b, 0, 1",      "andwf PRODL, 0, 0", "OC_BNZ 3",
                        "movf b + 1, 0, 1", "andwf PRODH, 0, 0"};
    // Strictly greater, since the record just after the head is read below; a shorter list would
    // make the slice and the index run past its end.
    ASSERT_GT(code.size(), head.size()) << showLines(code);
    EXPECT_EQ(Lines(code.begin(), code.begin() + static_cast<long>(head.size())), head) << showLines(code);
    // Only the mnemonic is compared, so the distance over the body is left open.
    EXPECT_EQ(code[head.size()].compare(0, 5, "OC_BZ"), 0) << showLines(code);
}

TEST_F(Bitops16Test, LibraryCompoundAssignmentsLoadTheFirstOperandAfterTheSecond)
{
    // The second operand goes into BARGB1/BARGB0 first (its chain rule);
    // then the pointer or the table pointer, the first operand, the call
    // and the write-back.
    const Lines divisor = {"movff b", "word2 BARGB1", "movff b + 1", "word2 BARGB1 + 1"};
    const Lines pointer = {"movff p", "word2 FSR0L", "movff p + 1", "word2 FSR0L + 1"};
    // Reading leaves FSR0 on the high byte, so the high result byte is stored first and the
    // decrement leads to the low one. The table pointer is back on the low byte after its two
    // reads, so there the low byte is written first.
    expectRows({
        {"%= through a pointer: REMB0 to the high byte, REMB1 to the low one", "*p %= b;",
         divisor + pointer + Lines{"movff POSTINC0", "word2 AARGB1", "movff INDF0", "word2 AARGB0",
                                   "call FXD1616U, 0", "word2 FXD1616U", "movff REMB0", "word2 POSTDEC0",
                                   "movff REMB1", "word2 INDF0"}},
        {"/= on a near object in program memory", "rw /= b;",
         divisor + nearTable("rw") + Lines{"tblrdpostinc", "movff TABLAT", "word2 AARGB1", "tblrdpostdec",
                                           "movff TABLAT", "word2 AARGB0", "call FXD1616U, 0", "word2 FXD1616U",
                                           "movff AARGB1", "word2 TABLAT", "tblwtpostinc", "movff AARGB0",
                                           "word2 TABLAT", "tblwtpostdec"}},
    });
}
