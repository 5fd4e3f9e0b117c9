// C text through the matcher and the 32-bit two-operand actions: which rule
// the selector takes for each operand place, and the records it leaves
// before the optimizer.
#include "reduce_fixture.h"

#include <algorithm>

namespace {

using Lines = std::vector<std::string>;

// x, y in the access bank, b, d in a bank.
const char kGlobals[] = "#pragma udata access fast\nnear unsigned long x, y;\n#pragma udata\n"
                        "unsigned long b, d;\n";

class Arith32SelectionTest : public ReduceTest {
protected:
    Lines function(const std::string &body)
    {
        const Reduction r = compile(std::string(kGlobals) + "void f(void) {\n" + body + "\n}\n");
        EXPECT_EQ(r.printed, "") << body;
        return ReduceTest::body(r, "f");
    }
    // Whether the records hold `part` as one consecutive run.
    static bool holds(const Lines &all, const Lines &part)
    {
        return std::search(all.begin(), all.end(), part.begin(), part.end()) != all.end();
    }
};

} // namespace

TEST_F(Arith32SelectionTest, OperandPlacesPickTheFileOperand)
{
    struct Row {
        const char *c;
        Lines expected;   // a run of the function's records
    };
    const Row rows[] = {
        // Banked plus access: the access operand is the file operand, no
        // MOVLB (rule 1188); AND, OR, XOR alike.
        {"d = b + x;", {"movff b", "word2 WREG", "addwf x, 0, 0", "movff WREG", "word2 d"}},
        {"d = b & x;", {"movff b", "word2 WREG", "andwf x, 0, 0", "movff WREG", "word2 d"}},
        {"d = b | x;", {"movff b", "word2 WREG", "iorwf x, 0, 0", "movff WREG", "word2 d"}},
        {"d = b ^ x;", {"movff b", "word2 WREG", "xorwf x, 0, 0", "movff WREG", "word2 d"}},
        // A subtraction keeps the banked minuend as the file operand.
        {"d = b - x;", {"movlb high( b )", "movff x", "word2 WREG", "subwf b, 0, 1", "movff WREG", "word2 d"}},
        // In place on an access variable.
        {"x = x - y;", {"movff y", "word2 WREG", "subwf x, 1, 0", "movff y + 1", "word2 WREG", "subwfb x + 1, 1, 0"}},
        // A compound assignment on a banked variable: one MOVLB.
        {"b -= d;", {"movlb high( b )", "movff d", "word2 WREG", "subwf b, 1, 1", "movff d + 1", "word2 WREG",
                     "subwfb b + 1, 1, 1", "movff d + 2", "word2 WREG", "subwfb b + 2, 1, 1", "movff d + 3",
                     "word2 WREG", "subwfb b + 3, 1, 1"}},
        {"x ^= b;", {"movff b", "word2 WREG", "xorwf x, 1, 0"}},
    };
    for (const Row &row : rows) {
        const Lines code = function(row.c);
        EXPECT_TRUE(holds(code, row.expected)) << row.c << "\n" << showLines(code);
    }
}
