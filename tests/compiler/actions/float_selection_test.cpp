// C text through the matcher and the float actions: the records of each
// statement before the optimizer.
#include "reduce_fixture.h"

#include <algorithm>

#include "seqlines.h"

namespace {

using seqlines::call;
using seqlines::cat;
using seqlines::movff;
using Lines = std::vector<std::string>;

// x and y in the access bank; b, d, the array arr, the pointer p and the int
// i banked.
const char kGlobals[] = "#pragma udata access fast\nnear float x, y;\n#pragma udata\n"
                        "float b, d;\nfloat arr[4];\nfloat *p;\nint i;\n";

// Byte i of a location as the harness prints it: "x", "x + 1", ...
std::string byte(const std::string &x, int i)
{
    // Expected lines are compared as exact text, so offset 0 must give the bare name and not "x +
    // 0".
    return i == 0 ? x : x + " + " + std::to_string(i);
}

// The four MOVFF of a float from one location to another, byte 0 first.
Lines copy4(const std::string &from, const std::string &to)
{
    // Every MOVFF takes two lines, the instruction and its word2 record with the target, so a
    // copied float is eight lines.
    Lines lines;
    for (int i = 0; i < 4; ++i) {
        const Lines one = movff(byte(from, i), byte(to, i));
        lines.insert(lines.end(), one.begin(), one.end());
    }
    return lines;
}

// The float routines leave their result in A, so the rows end with this copy into d.
const Lines kToD = copy4("AARGB2", "d");

// Compiles each snippet as the body of its own function f and compares the block's records with
// the expected list. Snippets share no state except the text of the globals.
class FloatSelectionTest : public ReduceTest {
protected:
    // The records of the statements in f's body (between the block's begin
    // and end records).
    Lines statements(const std::string &body)
    {
        const Reduction r = compile(std::string(kGlobals) + "void f(void) {\n" + body + "\n}\n");
        // A compile error is reported here with the printed output, but the comparison still goes
        // on with whatever was emitted.
        EXPECT_EQ(getErrorCount(), 0u) << r.printed;
        const Lines all = ReduceTest::body(r, "f");
        auto begin = std::find(all.begin(), all.end(), "OC_BBLOCK");
        auto end = std::find(all.begin(), all.end(), "OC_EBLOCK");
        // If a marker is missing, the whole list is returned: the mismatch then shows everything,
        // and begin + 1 never steps past the end.
        if (begin == all.end() || end == all.end())
            return all;
        return Lines(begin + 1, end);
    }

    struct Row {
        const char *what;
        const char *body;
        Lines code;
    };
    void expectRows(const std::vector<Row> &rows)
    {
        for (const Row &row : rows)
            EXPECT_EQ(statements(row.body), row.code) << row.what << "\n" << row.body;
    }
};

} // namespace

// The right operand goes to B and the left to A, with the right one prepared first. A computed
// operand comes out in A, so for the commutative x * and x + the other operand simply goes to B.
// Subtraction cannot swap: the computed value must move from A to B before x is loaded, or x would
// overwrite it.
TEST_F(FloatSelectionTest, TwoOperandOperations)
{
    // Constants are stored low byte first, with the exponent biased by 127 in byte 3 and the sign
    // in the top bit of byte 2. 2.5 is 1.25 * 2, so the exponent is 128 and the fraction 0.25
    // gives 0x20. -1.0 differs from 1.0 in the sign bit alone, 128 in byte 2. 0.75 is 1.5 / 2,
    // giving exponent 126 and fraction 0x40. Zero bytes are written with CLRF.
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
