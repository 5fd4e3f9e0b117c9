// C text through the matcher and the float actions: the records of each
// statement before the optimizer.
#include "reduce_fixture.h"

#include <algorithm>

#include "seqlines.h"

namespace {

using seqlines::at;
using seqlines::copy4;

using seqlines::call;
using seqlines::cat;
using seqlines::movff;
using Lines = std::vector<std::string>;

// x, y and the int j in the access bank; b, d, the array arr, the pointer p
// and the int i banked; r and fr in program memory at a near and a far
// address.
const char kFloatGlobals[] = "#pragma udata access fast\nnear float x, y;\nnear int j;\n#pragma udata\n"
                             "float b, d;\nfloat arr[4];\nfloat *p;\nint i;\nrom float r;\nfar rom float fr;\n";

// Shared tail of the rows that assign to d: the library routine leaves its result in the four
// bytes from AARGB2, and copy4 stands for the four MOVFFs that carry it out.
const Lines kToD = copy4("AARGB2", "d");

// Hands the declarations to the base fixture, so the statements in the rows can name these
// objects. Where an object lives shows in the expected code: j in the access bank is written with
// "movwf j, 0", while the banked i needs "movlb high( i )" first and "movwf i, 1".
class FloatSelectionTest : public StatementRowsTest {
protected:
    FloatSelectionTest() : StatementRowsTest(kFloatGlobals) {}
};

} // namespace

// The routines take the left operand in A and the right in B. A plain right operand is loaded into
// B before A is filled. A computed operand ends up in A: for * and + the other operand can simply
// go to B, but for a subtraction a computed right operand must move from A to B before the left
// one overwrites A.
TEST_F(FloatSelectionTest, TwoOperandOperations)
{
    // Constants go into B byte by byte, lowest first, with CLRF for a zero byte. 2.5 is 1.25 *
    // 2^1: the exponent byte is 127 + 1 = 128 and the fraction 0.25 gives 32 in the byte below.
    // 0.75 is 1.5 * 2^-1, so 126 and 64. The sign is bit 7 of that third byte, which is why -1.0
    // has 128 there and 1.0 has 0.
    expectRows({
        {"x * y (1552): y into B through the chain, then x into A", "d = x * y;",
         cat({copy4("y", "BARGB2"), copy4("x", "AARGB2"), call("FPM32"), kToD})},
        {"x * computed (1559): the product stays in A, x goes to B", "d = x * (b * d);",
         cat({copy4("d", "BARGB2"), copy4("b", "AARGB2"), call("FPM32"), copy4("x", "BARGB2"), call("FPM32"),
              kToD})},
        {"x - computed (1557): the computed value moves from A to B, x comes after it", "d = x - b * d;",
         cat({copy4("d", "BARGB2"), copy4("b", "AARGB2"), call("FPM32"), copy4("AARGB2", "BARGB2"),
              copy4("x", "AARGB2"), call("FPS32"), kToD})},
        {"x + computed (1561)", "d = x + b / d;",
         cat({copy4("d", "BARGB2"), copy4("b", "AARGB2"), call("FPD32"), copy4("x", "BARGB2"), call("FPA32"),
              kToD})},
        {"x / y (1553)", "d = x / y;", cat({copy4("y", "BARGB2"), copy4("x", "AARGB2"), call("FPD32"), kToD})},
        {"computed / 2.5 (1554): 00 00 20 80 into B", "d = (b * d) / 2.5;",
         cat({copy4("d", "BARGB2"), copy4("b", "AARGB2"), call("FPM32"),
              {"clrf BARGB2, 0", "clrf BARGB2 + 1, 0", "movlw 32", "movwf BARGB2 + 2, 0", "movlw 128",
               "movwf BARGB2 + 3, 0"},
              call("FPD32"), kToD})},
        {"computed + 1.0 (1556): 00 00 00 7F", "d = (b * d) + 1.0;",
         cat({copy4("d", "BARGB2"), copy4("b", "AARGB2"), call("FPM32"),
              {"clrf BARGB2, 0", "clrf BARGB2 + 1, 0", "clrf BARGB2 + 2, 0", "movlw 127", "movwf BARGB2 + 3, 0"},
              call("FPA32"), kToD})},
        {"computed - -1.0 (1558): 00 00 80 7F", "d = (b * d) - -1.0;",
         cat({copy4("d", "BARGB2"), copy4("b", "AARGB2"), call("FPM32"),
              {"clrf BARGB2, 0", "clrf BARGB2 + 1, 0", "movlw 128", "movwf BARGB2 + 2, 0", "movlw 127",
               "movwf BARGB2 + 3, 0"},
              call("FPS32"), kToD})},
        {"computed * 0.75 (1560): 00 00 40 7E", "d = (b * d) * 0.75;",
         cat({copy4("d", "BARGB2"), copy4("b", "AARGB2"), call("FPM32"),
              {"clrf BARGB2, 0", "clrf BARGB2 + 1, 0", "movlw 64", "movwf BARGB2 + 2, 0", "movlw 126",
               "movwf BARGB2 + 3, 0"},
              call("FPM32"), kToD})},
        {"a right operand that calls FPM32 comes before the left operand's MOVFF", "d = y - x * b;",
         cat({copy4("b", "BARGB2"), copy4("x", "AARGB2"), call("FPM32"), copy4("AARGB2", "BARGB2"),
              copy4("y", "AARGB2"), call("FPS32"), kToD})},
    });
}

// The right operand is in B before the object is read into A, and the result goes back to the same
// address. The pointer is loaded only after B is filled.
TEST_F(FloatSelectionTest, CompoundAssignments)
{
    const Lines xToB = copy4("x", "BARGB2");
    // Index 1 times 4 bytes per float gives arr + 4 to arr + 7. Through the pointer, three
    // POSTINC0 reads and one INDF0 read leave FSR0 on byte 3, so the write starts there and walks
    // down without reloading FSR0. For "d = (b /= x)" the value is read again from b, not taken
    // from A.
    expectRows({
        {"*= on the element at offset 4 (1571)", "arr[1] *= x;",
         cat({xToB, movff("arr + 4", "AARGB2"),
              movff("arr + 5", "AARGB2 + 1"), movff("arr + 6", "AARGB2 + 2"), movff("arr + 7", "AARGB2 + 3"),
              call("FPM32"), movff("AARGB2", "arr + 4"), movff("AARGB2 + 1", "arr + 5"),
              movff("AARGB2 + 2", "arr + 6"), movff("AARGB2 + 3", "arr + 7")})},
        {"-= in the access bank (1564)", "y -= x;", cat({xToB, copy4("y", "AARGB2"), call("FPS32"), copy4("AARGB2", "y")})},
        {"+= through a pointer (1584): read upward, written back exponent first", "*p += x;",
         cat({xToB, movff("p", "FSR0L"), movff("p + 1", "FSR0L + 1"), movff("POSTINC0", "AARGB2"),
              movff("POSTINC0", "AARGB2 + 1"), movff("POSTINC0", "AARGB2 + 2"), movff("INDF0", "AARGB2 + 3"),
              call("FPA32"), movff("AARGB0 + 1", "POSTDEC0"), movff("AARGB0", "POSTDEC0"), movff("AARGB1", "POSTDEC0"),
              movff("AARGB2", "INDF0")})},
        {"the value of /= (1573) is the object", "d = (b /= x);",
         cat({xToB, copy4("b", "AARGB2"), call("FPD32"), copy4("AARGB2", "b"), copy4("b", "d")})},
    });
}

// The float at r (TBLPTR at its address) into A, the routine, A back.
Lines romAssign(const std::string &routine)
{
    // Three reads with postincrement and a plain one leave TBLPTR on byte 3. The write back
    // therefore begins with the exponent and steps down to byte 0. TBLPTR is not loaded again
    // after the call, so the sequence relies on the routine leaving it alone. B must already hold
    // the other operand.
    return cat({{"tblrdpostinc"}, movff("TABLAT", "AARGB2"), {"tblrdpostinc"}, movff("TABLAT", "AARGB1"),
                {"tblrdpostinc"}, movff("TABLAT", "AARGB0"), {"tblrd"}, movff("TABLAT", "AEXP"), call(routine),
                movff("AEXP", "TABLAT"), {"tblwtpostdec"}, movff("AARGB0", "TABLAT"), {"tblwtpostdec"},
                movff("AARGB1", "TABLAT"), {"tblwtpostdec"}, movff("AARGB2", "TABLAT"), {"tblwt"}});
}

// In a compound assignment x goes to B before TBLPTR is set; in a step TBLPTR is set first and the
// constant 1.0 follows.
TEST_F(FloatSelectionTest, ProgramMemory)
{
    // A near address fills only TBLPTRL and TBLPTRH; the far one below adds the upper byte.
    const Lines atR = {"movlw r", "movwf TBLPTRL, 0", "movlw high( r )", "movwf TBLPTRL + 1, 0"};
    const Lines atFr = {"movlw fr", "movwf TBLPTRL, 0", "movlw high( fr )", "movwf TBLPTRL + 1, 0", "movlw upper( fr )",
                        "movwf TBLPTRL + 2, 0"};
    // Serves both ++ and --: in program memory a decrement subtracts 1.0 with FPS32 and does not
    // add -1.0.
    const Lines one = {"clrf BARGB2, 0", "clrf BARGB2 + 1, 0", "clrf BARGB2 + 2, 0", "movlw 127", "movwf BARGB2 + 3, 0"};
    const Lines xToB = copy4("x", "BARGB2");
    // In the postfix row the first walk ends on byte 3, and three TBLRD with postdecrement bring
    // TBLPTR back over 2 and 1 to 0, where romAssign has to start. The prefix row needs no second
    // read, because writing back through TABLAT leaves the new value in A.
    expectRows({
        {"*= (1574)", "r *= x;", cat({xToB, atR, romAssign("FPM32")})},
        {"/= far (1577)", "fr /= x;", cat({xToB, atFr, romAssign("FPD32")})},
        {"+= (2747)", "r += x;", cat({xToB, atR, romAssign("FPA32")})},
        {"-= far (2750)", "fr -= x;", cat({xToB, atFr, romAssign("FPS32")})},
        {"++ as a statement", "r++;", cat({atR, one, romAssign("FPA32")})},
        {"-- as a statement: 1.0 and FPS32", "--fr;", cat({atFr, one, romAssign("FPS32")})},
        {"prefix value: A copied to the destination", "d = ++r;",
         cat({atR, one, romAssign("FPA32"), copy4("AARGB2", "d")})},
        {"postfix value: the old bytes first, then TBLPTR back to byte 0", "d = r--;",
         cat({atR, {"tblrdpostinc"}, movff("TABLAT", "d"), {"tblrdpostinc"}, movff("TABLAT", "d + 1"),
              {"tblrdpostinc"}, movff("TABLAT", "d + 2"), {"tblrd"}, movff("TABLAT", "d + 3"),
              {"tblrdpostdec", "tblrdpostdec", "tblrdpostdec"}, one, romAssign("FPS32")})},
    });
}

// As statements these steps have no use for the old value, so the postfix forms save no copy of
// it.
TEST_F(FloatSelectionTest, StepsInDataMemory)
{
    // Differs from 1.0 only in the third byte, where 128 sets the sign bit. With this constant the
    // decrement can share FPA32 with the increment.
    const Lines minusOne = {"clrf BARGB2, 0", "clrf BARGB2 + 1, 0", "movlw 128", "movwf BARGB2 + 2, 0", "movlw 127",
                            "movwf BARGB2 + 3, 0"};
    expectRows({
        {"-- of a RAM float adds -1.0 (1541)", "d--;",
         cat({copy4("d", "AARGB2"), minusOne, call("FPA32"), copy4("AARGB2", "d")})},
        {"++ of an access-bank float (added rule 2802)", "x++;",
         cat({copy4("x", "AARGB2"),
              {"clrf BARGB2, 0", "clrf BARGB2 + 1, 0", "clrf BARGB2 + 2, 0", "movlw 127", "movwf BARGB2 + 3, 0"},
              call("FPA32"), copy4("AARGB2", "x")})},
    });
}

// With x in A and y in B, the operator alone selects the routine, and the answer comes back in W.
TEST_F(FloatSelectionTest, Comparisons)
{
    const Lines yToB = copy4("y", "BARGB2");
    // In a condition, OC_BZ skips the body when the answer is zero. As a value, W goes to the low
    // byte and the high byte is cleared, then set to 255 only if bit 7 of the low byte is set: W =
    // 1 leaves bit 7 clear, SETF is skipped and j is 1. For == the ANDLW both isolates bit 0 and
    // sets the zero flag, so no MOVF follows.
    expectRows({
        {"a condition (1598): the zero flag from W", "if (x < y) i = 1;",
         cat({yToB, copy4("x", "AARGB2"), call("TALTB32"),
              {"movf WREG, 0, 0", "OC_BZ #if_lbl00001", "movlb high( i )", "movlw 1", "movwf i, 1", "clrf i + 1, 1",
               "OC_LABEL: #if_lbl00001"}})},
        {"x > y as a value: W, then its sign extension into the int", "j = x > y;",
         cat({yToB, copy4("x", "AARGB2"), call("TAGTB32"),
              {"movwf j, 0", "clrf j + 1, 0", "btfsc j, 7, 0", "setf j + 1, 0"}})},
        // >= and <= are their own tests (with a NaN operand no relation
        // holds, so they are not the negations of < and >).
        {"x >= y: TAGEB32 (1601), no negation", "if (x >= y) i = 1;",
         cat({yToB, copy4("x", "AARGB2"), call("TAGEB32"),
              {"movf WREG, 0, 0", "OC_BZ #if_lbl00001", "movlb high( i )", "movlw 1", "movwf i, 1", "clrf i + 1, 1",
               "OC_LABEL: #if_lbl00001"}})},
        {"x <= y as a value: TALEB32 (1607)", "j = x <= y;",
         cat({yToB, copy4("x", "AARGB2"), call("TALEB32"),
              {"movwf j, 0", "clrf j + 1, 0", "btfsc j, 7, 0", "setf j + 1, 0"}})},
        // == compares numbers, not bit patterns (-0.0 == 0.0, NaN != NaN).
        {"x == y: TAEQB32 (added rule 2900)", "if (x == y) i = 1;",
         cat({yToB, copy4("x", "AARGB2"), call("TAEQB32"),
              {"andlw 1", "OC_BZ #if_lbl00001", "movlb high( i )", "movlw 1", "movwf i, 1", "clrf i + 1, 1",
               "OC_LABEL: #if_lbl00001"}})},
    });
}

TEST_F(FloatSelectionTest, Conversions)
{
    // The two result bytes start at AARGB1, one above the AARGB2 where a float begins; copying
    // from AARGB2 would store the wrong bytes in i.
    expectRows({
        {"float to int: only the CALL, the consumer's chain copies two bytes from AARGB1", "i = x;",
         cat({copy4("x", "AARGB2"), call("INT3216"), movff("AARGB1", "i"), movff("AARGB1 + 1", "i + 1")})},
    });
}
