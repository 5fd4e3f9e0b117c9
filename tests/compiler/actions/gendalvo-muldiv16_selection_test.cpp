// 16-bit multiplication, division and modulo through the selector: C text
// labelled, reduced with the rule actions, and the statements' records
// before the optimizer.
#include "reduce_fixture.h"

#include <algorithm>

namespace {

using Lines = std::vector<std::string>;

// Access words a, b (signed), n (unsigned) and an access byte nc; banked
// words x, y, d (signed), u, v, w (unsigned) and a banked byte c.
const char kMuldiv16Decls[] = "#pragma udata access acc\n"
                              "near int a, b;\n"
                              "near unsigned n;\n"
                              "near unsigned char nc;\n"
                              "#pragma udata\n"
                              "int x, y, d;\n"
                              "unsigned u, v, w;\n"
                              "unsigned char c;\n";

// The declarations give signed and unsigned words in both the access bank and banked memory, since
// signedness picks the library routine or shortcut and placement decides where MOVLB appears.
// Two-word instructions such as MOVFF and CALL show up as two records, the second being word2.
class MulDiv16Test : public StatementRowsTest {
protected:
    MulDiv16Test() : StatementRowsTest(kMuldiv16Decls) {}
};

} // namespace

// A 16-bit product needs at most three partial products: low by low in full, and the low bytes of
// the two crossed ones added to the high byte. High by high falls outside the word. For 0x1234
// these use 52 and 18, and for -3, taken as 0xFFFD, 253 and 255. With x = 2, 2 * 253 is 0x01FA and
// 2 * 255 adds 0xFE to the 0x01, giving 0xFFFA, which is -6. MULLW and MOVFF leave W alone, so x's
// low byte is loaded once for both constants.
TEST_F(MulDiv16Test, ByConstants)
{
    // BCF STATUS, 0 clears the carry so that each RLCF pair shifts in a 0, low byte first so its
    // top bit reaches the high byte. Negation relies on NEGF setting the carry only for a low byte
    // of 0: 0x0100 becomes 0x00 with carry, then 0xFE + 1, giving 0xFF00. The nibble sequence for
    // / 16 takes 0x1234 to 0x43 and 0x21 by swapping, then to 0x0123 by masking and merging. In (x
    // + 1) * 3 the sum bytes leave W by MOVFF, which keeps both the bank and the carry.
    expectRows({
        {"by 8 into another word: the copy, then three shifts in place", "d = x * 8;",
         {"movff x", "word2 d", "movff x + 1", "word2 d + 1", "movlb high( d )", "bcf STATUS, 0, 0",
          "rlcf d, 1, 1", "rlcf d + 1, 1, 1", "bcf STATUS, 0, 0", "rlcf d, 1, 1", "rlcf d + 1, 1, 1",
          "bcf STATUS, 0, 0", "rlcf d, 1, 1", "rlcf d + 1, 1, 1"}},
        {"by 256: the low byte moves up, the low byte cleared", "d = x * 256;",
         {"movff x", "word2 d + 1", "movlb high( d )", "clrf d, 1"}},
        {"by -1: the copy negated", "d = x * -1;",
         {"movff x", "word2 d", "movff x + 1", "word2 d + 1", "movlb high( d )", "negf d, 1",
          "comf d + 1, 1, 1", "movlw 0", "addwfc d + 1, 1, 1"}},
        {"by 10: two partial products", "d = x * 10;",
         {"movff x", "word2 WREG", "mullw 10", "movff PRODL", "word2 d", "movff PRODL + 1", "word2 d + 1",
          "movff x + 1", "word2 WREG", "mullw 10", "movf PRODL, 0, 0", "movlb high( d )",
          "addwf d + 1, 1, 1"}},
        {"by 0x1234: the high byte's partial product too", "d = x * 0x1234;",
         {"movff x", "word2 WREG", "mullw 52", "movff PRODL", "word2 d", "movff PRODL + 1", "word2 d + 1",
          "mullw 18", "movf PRODL, 0, 0", "movlb high( d )", "addwf d + 1, 1, 1", "movff x + 1",
          "word2 WREG", "mullw 52", "movf PRODL, 0, 0", "movlb high( d )", "addwf d + 1, 1, 1"}},
        {"by -3: the high byte 0xFF has its partial product (the constant taken as 16 bits unsigned)", "d = x * -3;",
         {"movff x", "word2 WREG", "mullw 253", "movff PRODL", "word2 d", "movff PRODL + 1", "word2 d + 1",
          "mullw 255", "movf PRODL, 0, 0", "movlb high( d )", "addwf d + 1, 1, 1", "movff x + 1",
          "word2 WREG", "mullw 253", "movf PRODL, 0, 0", "movlb high( d )", "addwf d + 1, 1, 1"}},
        {"unsigned / 16 and * 16: the nibble sequences", "w = u / 16; w = u * 16;",
         {"movff u", "word2 w", "movff u + 1", "word2 w + 1", "movlb high( w )", "swapf w, 1, 1",
          "swapf w + 1, 1, 1", "movlw 15", "andwf w, 1, 1", "movf w + 1, 0, 1", "andlw 240", "iorwf w, 1, 1",
          "movf w + 1, 0, 1", "andlw 15", "movwf w + 1, 1", "movff u", "word2 w", "movff u + 1",
          "word2 w + 1", "movlb high( w )", "swapf w + 1, 1, 1", "movlw 240", "andwf w + 1, 1, 1",
          "andwf w, 0, 1", "swapf WREG, 0, 0", "iorwf w + 1, 1, 1", "movlw 15", "andwf w, 1, 1",
          "swapf w, 1, 1"}},
        {"the constant on the left", "d = 10 * x;",
         {"movff x", "word2 WREG", "mullw 10", "movff PRODL", "word2 d", "movff PRODL + 1", "word2 d + 1",
          "movff x + 1", "word2 WREG", "mullw 10", "movf PRODL, 0, 0", "movlb high( d )",
          "addwf d + 1, 1, 1"}},
        {"into an access word: no MOVLB", "n = u * 10;",
         {"movff u", "word2 WREG", "mullw 10", "movff PRODL", "word2 n", "movff PRODL + 1", "word2 n + 1",
          "movff u + 1", "word2 WREG", "mullw 10", "movf PRODL, 0, 0", "addwf n + 1, 1, 0"}},
        {"a computed operand is multiplied where it was computed, high byte first", "d = (x + 1) * 3;",
         {"movlb high( x )", "movlw 1", "addwf x, 0, 1", "movff WREG", "word2 d", "movlw 0",
          "addwfc x + 1, 0, 1", "movff WREG", "word2 d + 1", "movlw 3", "movlb high( d )", "mulwf d + 1, 1",
          "movff PRODL", "word2 d + 1", "movlw 3", "mulwf d, 1", "movff PRODL", "word2 d",
          "movf PRODH, 0, 0", "movlb high( d )", "addwf d + 1, 1, 1"}},
    });
}

// The order of the partial products depends on which operand the destination overlaps. With a
// separate destination the low product goes first: 0x0102 * 0x0304 stores 0x0008, then adds 1 * 4
// and 2 * 3 to the high byte for 0x0A08. When the destination is also an operand, its low byte
// feeds two products and must be overwritten last.
TEST_F(MulDiv16Test, TwoValues)
{
    // MULWF needs the bank of its operand while ADDWF needs that of the destination, so a banked
    // result makes MOVLB alternate and an access result does not. For x * x both factors are the
    // destination, so the product is built through FSR1; POSTDEC1 reads the high byte and brings
    // FSR1 back to where it started. In y = x * y the second MOVLB is the one in force, and x is
    // read only by MOVFF.
    expectRows({
        {"into another word: MOVLB of the left operand, three partial products", "d = x * y;",
         {"movlb high( x )", "movff y", "word2 WREG", "mulwf x, 1", "movff PRODL", "word2 d", "movff PRODH",
          "word2 d + 1", "mulwf x + 1, 1", "movf PRODL, 0, 0", "movlb high( d + 1 )", "addwf d + 1, 1, 1",
          "movff y + 1", "word2 WREG", "movlb high( x )", "mulwf x, 1", "movf PRODL, 0, 0",
          "movlb high( d + 1 )", "addwf d + 1, 1, 1"}},
        {"into an access word", "n = u * v;",
         {"movlb high( u )", "movff v", "word2 WREG", "mulwf u, 1", "movff PRODL", "word2 n", "movff PRODH",
          "word2 n + 1", "mulwf u + 1, 1", "movf PRODL, 0, 0", "addwf n + 1, 1, 0", "movff v + 1",
          "word2 WREG", "mulwf u, 1", "movf PRODL, 0, 0", "addwf n + 1, 1, 0"}},
        {"x = x * x: the product gathered at FSR1 and PROD, then copied", "x = x * x;",
         {"movlb high( x )", "movff x", "word2 WREG", "mulwf x, 1", "movff PRODL", "word2 POSTINC1",
          "movff PRODH", "word2 INDF1", "mulwf x + 1, 1", "movf PRODL, 0, 0", "addwf INDF1, 1, 0",
          "movff x + 1", "word2 WREG", "mulwf x, 1", "movf PRODL, 0, 0", "addwf INDF1, 1, 0",
          "movff POSTDEC1", "word2 PRODH", "movff INDF1", "word2 PRODL", "movff PRODL", "word2 x",
          "movff PRODL + 1", "word2 x + 1"}},
        {"x = x * y: the high partial product first, while x's low byte is whole", "x = x * y;",
         {"movlb high( x )", "movff y", "word2 WREG", "mulwf x + 1, 1", "movff PRODL", "word2 x + 1",
          "movff y + 1", "word2 WREG", "mulwf x, 1", "movf PRODL, 0, 0", "addwf x + 1, 1, 1", "movff y",
          "word2 WREG", "mulwf x, 1", "movff PRODL", "word2 x", "movf PRODH, 0, 0", "addwf x + 1, 1, 1"}},
        {"y = x * y: the destination (the right operand) has its bank selected", "y = x * y;",
         {"movlb high( x )", "movlb high( y )", "movff x", "word2 WREG", "mulwf y + 1, 1", "movff PRODL",
          "word2 y + 1", "movff x + 1", "word2 WREG", "mulwf y, 1", "movf PRODL, 0, 0", "addwf y + 1, 1, 1",
          "movff x", "word2 WREG", "mulwf y, 1", "movff PRODL", "word2 y", "movf PRODH, 0, 0",
          "addwf y + 1, 1, 1"}},
    });
}

// A widened byte has no high half, so two products are enough, and the byte stays in W across both
// because MULWF and MOVFF do not change it. In place, 0x01FF * 2 first puts 1 * 2 = 2 in the high
// byte, then 0xFF * 2 = 0x01FE gives the low byte 0xFE and adds 1, for 0x03FE. Doing the low byte
// first would leave its carry to be multiplied again.
TEST_F(MulDiv16Test, ZeroExtendedBytes)
{
    // A constant with a zero low byte has no product to store first, so the destination is cleared
    // to give ADDWF something defined to add to. Two bytes need a single MULWF, since 255 * 255 =
    // 65025 still fits in a word.
    expectRows({
        {"a word times the byte in W into another word", "w = u * c;",
         {"movlb high( c )", "movf c, 0, 1", "movlb high( u )", "mulwf u, 1", "movff PRODL", "word2 w",
          "movff PRODH", "word2 w + 1", "mulwf u + 1, 1", "movf PRODL, 0, 0", "movlb high( w + 1 )",
          "addwf w + 1, 1, 1"}},
        {"in place: the high byte's product before the low byte is overwritten", "u = u * c;",
         {"movlb high( c )", "movf c, 0, 1", "movlb high( u )", "mulwf u + 1, 1", "movff PRODL",
          "word2 u + 1", "mulwf u, 1", "movff PRODL", "word2 u", "movf PRODH, 0, 0", "movlb high( u + 1 )",
          "addwf u + 1, 1, 1"}},
        {"into an access word", "n = u * c;",
         {"movlb high( c )", "movf c, 0, 1", "movlb high( u )", "mulwf u, 1", "movff PRODL", "word2 n",
          "movff PRODH", "word2 n + 1", "mulwf u + 1, 1", "movf PRODL, 0, 0", "addwf n + 1, 1, 0"}},
        {"the byte in W times 0x0100", "w = (unsigned)c * 0x0100;",
         {"movlb high( c )", "movf c, 0, 1", "movlb high( w )", "clrf w, 1", "clrf w + 1, 1", "mullw 1",
          "movf PRODL, 0, 0", "addwf w + 1, 1, 1"}},
        {"the byte in W times 0x1234", "w = (unsigned)c * 0x1234;",
         {"movlb high( c )", "movf c, 0, 1", "movlb high( w )", "mullw 52", "movff PRODL", "word2 w",
          "movff PRODL + 1", "word2 w + 1", "mullw 18", "movf PRODL, 0, 0", "addwf w + 1, 1, 1"}},
        {"the byte in W times 3 into an access word", "n = (unsigned)c * 3;",
         {"movlb high( c )", "movf c, 0, 1", "mullw 3", "movff PRODL", "word2 n", "movff PRODL + 1",
          "word2 n + 1"}},
        {"two bytes: one MULWF", "w = (unsigned)c * (unsigned)nc;",
         {"movf nc, 0, 0", "movlb high( c )", "mulwf c, 1", "movff PRODL", "word2 w", "movff PRODL + 1",
          "word2 w + 1"}},
    });
}

// Two variables go through the library, where the signed or unsigned routine follows the operand
// type. The low word of the product is taken with its low byte from AARGB3 and its high byte from
// AARGB2. Constants are multiplied in place instead, and the value of the whole assignment is then
// read from the object after it has been updated.
TEST_F(MulDiv16Test, CompoundMultiplication)
{
    // For 0xFFFD the low byte of u is used by two products and so is replaced last. With u = 2 the
    // high byte goes 0, then 0xFE from 2 * 255, then 0xFF once the 1 in PRODH of 2 * 253 is added;
    // the low byte is 0xFA, so the result is 0xFFFA.
    expectRows({
        {"access *= through the unsigned routine, the multiplier placed first", "n *= u;",
         {"movff u", "word2 BARGB1", "movff u + 1", "word2 BARGB1 + 1", "movff n", "word2 AARGB1",
          "movff n + 1", "word2 AARGB1 + 1", "call FXM1616U, 0", "word2 FXM1616U", "movff AARGB3", "word2 n",
          "movff AARGB2", "word2 n + 1"}},
        {"signed routine", "a *= b;",
         {"movff b", "word2 BARGB1", "movff b + 1", "word2 BARGB1 + 1", "movff a", "word2 AARGB1",
          "movff a + 1", "word2 AARGB1 + 1", "call FXM1616S, 0", "word2 FXM1616S", "movff AARGB3", "word2 a",
          "movff AARGB2", "word2 a + 1"}},
        {"*= 3 in place, with its value", "d = (x *= 3);",
         {"movlw 3", "movlb high( x )", "mulwf x + 1, 1", "movff PRODL", "word2 x + 1", "movlw 3",
          "mulwf x, 1", "movff PRODL", "word2 x", "movf PRODH, 0, 0", "movlb high( x )", "addwf x + 1, 1, 1",
          "movff x", "word2 d", "movff x + 1", "word2 d + 1"}},
        {"unsigned *= 0xFFFD: partial products with the high byte 0xFF", "u *= 0xFFFD;",
         {"movlw 253", "movlb high( u )", "mulwf u + 1, 1", "movff PRODL", "word2 u + 1", "movlw 255",
          "mulwf u, 1", "movf PRODL, 0, 0", "addwf u + 1, 1, 1", "movlw 253", "mulwf u, 1", "movff PRODL",
          "word2 u", "movf PRODH, 0, 0", "movlb high( u )", "addwf u + 1, 1, 1"}},
    });
}

// Shifts replace only unsigned division. C truncates toward zero, so -5 / 4 is -1, while an
// arithmetic shift right by 2 would give -2; signed powers of two therefore call the library.
// Right shifts start at the high byte, with the carry cleared so that a 0 enters at the top and
// the bit shifted out reaches the low byte.
TEST_F(MulDiv16Test, DivisionByConstants)
{
    // The type decides, not the bit pattern: -1 and 0xFFFF have the same 16 bits, but the first
    // negates and the second is a real divisor, giving 1 for 65535 and 0 for anything smaller.
    // BARGB0 takes the high byte of the divisor and BARGB1 the low one, so -3 is 0xFF and 253. A
    // computed dividend is built in the destination, copied to AARGB1, and then replaced by the
    // quotient.
    expectRows({
        {"unsigned by 256: the high byte moves down", "w = u / 256;",
         {"movlb high( w )", "movff u + 1", "word2 w", "clrf w + 1, 1"}},
        {"unsigned by 4: two shifts right", "w = u / 4;",
         {"movff u", "word2 w", "movff u + 1", "word2 w + 1", "movlb high( w )", "bcf STATUS, 0, 0",
          "rrcf w + 1, 1, 1", "rrcf w, 1, 1", "bcf STATUS, 0, 0", "rrcf w + 1, 1, 1", "rrcf w, 1, 1"}},
        {"unsigned by 1: the copy", "w = u / 1;",
         {"movff u", "word2 w", "movff u + 1", "word2 w + 1"}},
        {"signed by 4: the library (it truncates toward zero)", "d = x / 4;",
         {"movff x", "word2 AARGB1", "movff x + 1", "word2 AARGB1 + 1", "clrf BARGB0, 0", "movlw 4",
          "movwf BARGB1, 0", "call FXD1616S, 0", "word2 FXD1616S", "movff AARGB1", "word2 d",
          "movff AARGB1 + 1", "word2 d + 1"}},
        {"signed by 2 in place", "x = x / 2;",
         {"movff x", "word2 AARGB1", "movff x + 1", "word2 AARGB1 + 1", "clrf BARGB0, 0", "movlw 2",
          "movwf BARGB1, 0", "call FXD1616S, 0", "word2 FXD1616S", "movff AARGB1", "word2 x",
          "movff AARGB1 + 1", "word2 x + 1"}},
        {"signed by -3: the high byte 0xFF loaded with SETF", "d = x / -3;",
         {"movff x", "word2 AARGB1", "movff x + 1", "word2 AARGB1 + 1", "setf BARGB0, 0", "movlw 253",
          "movwf BARGB1, 0", "call FXD1616S, 0", "word2 FXD1616S", "movff AARGB1", "word2 d",
          "movff AARGB1 + 1", "word2 d + 1"}},
        {"signed by -1: the negation", "d = x / -1;",
         {"movff x", "word2 d", "movff x + 1", "word2 d + 1", "movlb high( d )", "negf d, 1",
          "comf d + 1, 1, 1", "movlw 0", "addwfc d + 1, 1, 1"}},
        {"unsigned /= 0xFFFF divides by 65535, never negates", "u /= 0xFFFF;",
         {"movff u", "word2 AARGB1", "movff u + 1", "word2 AARGB1 + 1", "setf BARGB0, 0", "setf BARGB1, 0",
          "call FXD1616U, 0", "word2 FXD1616U", "movff AARGB1", "word2 u", "movff AARGB1 + 1", "word2 u + 1"}},
        {"signed /= 3 in a bank", "x /= 3;",
         {"movff x", "word2 AARGB1", "movff x + 1", "word2 AARGB1 + 1", "clrf BARGB0, 0", "movlw 3",
          "movwf BARGB1, 0", "call FXD1616S, 0", "word2 FXD1616S", "movff AARGB1", "word2 x",
          "movff AARGB1 + 1", "word2 x + 1"}},
        {"signed /= 3 in the access bank", "a /= 3;",
         {"movff a", "word2 AARGB1", "movff a + 1", "word2 AARGB1 + 1", "clrf BARGB0, 0", "movlw 3",
          "movwf BARGB1, 0", "call FXD1616S, 0", "word2 FXD1616S", "movff AARGB1", "word2 a",
          "movff AARGB1 + 1", "word2 a + 1"}},
        {"a computed dividend divided where it was computed", "d = (x + 1) / 3;",
         {"movlb high( x )", "movlw 1", "addwf x, 0, 1", "movff WREG", "word2 d", "movlw 0",
          "addwfc x + 1, 0, 1", "movff WREG", "word2 d + 1", "movff d", "word2 AARGB1", "movff d + 1",
          "word2 AARGB1 + 1", "clrf BARGB0, 0", "movlw 3", "movwf BARGB1, 0", "call FXD1616S, 0",
          "word2 FXD1616S", "movff AARGB1", "word2 d", "movff AARGB1 + 1", "word2 d + 1"}},
        {"the same into an access word", "n = (u + 1) / 3;",
         {"movlb high( u )", "movlw 1", "addwf u, 0, 1", "movff WREG", "word2 n", "movlw 0",
          "addwfc u + 1, 0, 1", "movff WREG", "word2 n + 1", "movff n", "word2 AARGB1", "movff n + 1",
          "word2 AARGB1 + 1", "clrf BARGB0, 0", "movlw 3", "movwf BARGB1, 0", "call FXD1616U, 0",
          "word2 FXD1616U", "movff AARGB1", "word2 n", "movff AARGB1 + 1", "word2 n + 1"}},
    });
}

// One routine yields both results, the quotient at AARGB1 and the remainder at REMB1, so / and %
// differ only in where the result is read. The arguments are fixed registers that a nested call
// also uses. In x % (y / 3) the inner quotient must move from AARGB1 to BARGB1 before x is loaded;
// loading x first would let the inner call overwrite it.
TEST_F(MulDiv16Test, LibraryDivision)
{
    // When only a byte is stored, the quotient's low byte goes straight through W. Where the
    // result is needed for more arithmetic, as in (u % v) + 1, it is first copied to the
    // destination, and the addition then works there. Compound forms store into the object before
    // their value is read from it.
    expectRows({
        {"a % b: b's own library call runs first, into BARGB1; then a into AARGB1", "d = x % (y / 3);",
         {"movff y", "word2 AARGB1", "movff y + 1", "word2 AARGB1 + 1", "clrf BARGB0, 0", "movlw 3",
          "movwf BARGB1, 0", "call FXD1616S, 0", "word2 FXD1616S", "movff AARGB1", "word2 BARGB1",
          "movff AARGB1 + 1", "word2 BARGB1 + 1", "movff x", "word2 AARGB1", "movff x + 1",
          "word2 AARGB1 + 1", "call FXD1616S, 0", "word2 FXD1616S", "movff REMB1", "word2 d",
          "movff REMB1 + 1", "word2 d + 1"}},
        {"a quotient and a remainder copied on", "w = u / v; w = u % v;",
         {"movff v", "word2 BARGB1", "movff v + 1", "word2 BARGB1 + 1", "movff u", "word2 AARGB1",
          "movff u + 1", "word2 AARGB1 + 1", "call FXD1616U, 0", "word2 FXD1616U", "movff AARGB1", "word2 w",
          "movff AARGB1 + 1", "word2 w + 1", "movff v", "word2 BARGB1", "movff v + 1", "word2 BARGB1 + 1",
          "movff u", "word2 AARGB1", "movff u + 1", "word2 AARGB1 + 1", "call FXD1616U, 0", "word2 FXD1616U",
          "movff REMB1", "word2 w", "movff REMB1 + 1", "word2 w + 1"}},
        {"the low byte of a quotient: MOVF AARGB1,W", "c = u / v;",
         {"movff v", "word2 BARGB1", "movff v + 1", "word2 BARGB1 + 1", "movff u", "word2 AARGB1",
          "movff u + 1", "word2 AARGB1 + 1", "call FXD1616U, 0", "word2 FXD1616U", "movf AARGB1, 0, 0",
          "movlb high( c )", "movwf c, 1"}},
        {"a remainder computed on in place", "w = (u % v) + 1;",
         {"movff v", "word2 BARGB1", "movff v + 1", "word2 BARGB1 + 1", "movff u", "word2 AARGB1",
          "movff u + 1", "word2 AARGB1 + 1", "call FXD1616U, 0", "word2 FXD1616U", "movff REMB1", "word2 w",
          "movff REMB1 + 1", "word2 w + 1", "movlb high( w )", "movlw 1", "addwf w, 1, 1", "movlw 0",
          "addwfc w + 1, 1, 1"}},
        {"x %= y", "x %= y;",
         {"movff y", "word2 BARGB1", "movff y + 1", "word2 BARGB1 + 1", "movff x", "word2 AARGB1",
          "movff x + 1", "word2 AARGB1 + 1", "call FXD1616S, 0", "word2 FXD1616S", "movff REMB1", "word2 x",
          "movff REMB1 + 1", "word2 x + 1"}},
        {"(a %= y) as a value: the object", "d = (a %= y);",
         {"movff y", "word2 BARGB1", "movff y + 1", "word2 BARGB1 + 1", "movff a", "word2 AARGB1",
          "movff a + 1", "word2 AARGB1 + 1", "call FXD1616S, 0", "word2 FXD1616S", "movff REMB1", "word2 a",
          "movff REMB1 + 1", "word2 a + 1", "movff a", "word2 d", "movff a + 1", "word2 d + 1"}},
        {"(x /= y) as a value", "d = (x /= y);",
         {"movff y", "word2 BARGB1", "movff y + 1", "word2 BARGB1 + 1", "movff x", "word2 AARGB1",
          "movff x + 1", "word2 AARGB1 + 1", "call FXD1616S, 0", "word2 FXD1616S", "movff AARGB1", "word2 x",
          "movff AARGB1 + 1", "word2 x + 1", "movff x", "word2 d", "movff x + 1", "word2 d + 1"}},
    });
}

TEST_F(MulDiv16Test, DivisionByZeroIsReportedAndEmitsNothing)
{
    const Reduction r = compileBody("d = x / 0;");
    // Exactly one error is expected, so a second report for the same division fails the test as
    // well.
    EXPECT_EQ(getErrorCount(), 1u);
    EXPECT_NE(r.printed.find("Error [1104] division by zero in constant expression"), std::string::npos) << r.printed;
    const Lines all = body(r, "f");
    auto begin = std::find(all.begin(), all.end(), "OC_BBLOCK");
    auto end = std::find(all.begin(), all.end(), "OC_EBLOCK");
    // An ASSERT is needed here: with either marker absent, the range built from begin + 1 and end
    // below would be invalid.
    ASSERT_TRUE(begin != all.end() && end != all.end());
    // Nothing may stand between the block markers, so neither a library call nor a partial store
    // to d is left behind after the error.
    EXPECT_EQ(Lines(begin + 1, end), Lines{});
}
