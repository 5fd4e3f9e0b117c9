// C text through the matcher and the 16-bit addition, subtraction and
// bitwise actions: the records of each statement before the optimizer.
#include "reduce_fixture.h"

#include <algorithm>

namespace {

using Lines = std::vector<std::string>;

// The globals the snippets share: x, y in the access bank, b, d banked.
const char kArith16Globals[] = "#pragma udata access fast\nnear unsigned int x, y;\n#pragma udata\n"
                               "unsigned int b, d;\nunsigned char c;\nchar arr[12];\nunsigned int *p;\n";

class Arith16SelectionTest : public StatementRowsTest {
protected:
    Arith16SelectionTest() : StatementRowsTest(kArith16Globals) {}
};

} // namespace

TEST_F(Arith16SelectionTest, StatementsOnGlobals)
{
    struct Row {
        const char *c;
        Lines expected;
    };
    const Row rows[] = {
        // Rule 525 into a banked destination: the access operand is the left
        // one, the banked one comes through MOVFF.
        {"d = b + x;",
         {"movff b", "word2 WREG", "addwf x, 0, 0", "movff WREG", "word2 d", "movff b + 1", "word2 WREG",
          "addwfc x + 1, 0, 0", "movff WREG", "word2 d + 1"}},
        // The destination is the left operand: four instructions.
        {"x = x + b;", {"movff b", "word2 WREG", "addwf x, 1, 0", "movff b + 1", "word2 WREG", "addwfc x + 1, 1, 0"}},
        {"x = x & 0x00FF;", {"movlw 255", "andwf x, 1, 0", "clrf x + 1, 0"}},
        // Two elements of one array: the byte distance, completed by the
        // linker (rule 528).
        {"d = &arr[7] - &arr[2];",
         {"movlb high( d )", "movlw arr + 2", "sublw arr + 7", "movwf d, 1", "movlw high( arr + 2 )", "movwf d + 1, 1",
          "movlw high( arr + 7 )", "subfwb d + 1, 1, 1"}},
        // x plus a zero-extended byte into another access variable (rule 614).
        {"y = x + c;",
         {"movlb high( c )", "movf c, 0, 1", "clrf y + 1, 0", "addwf x, 0, 0", "movwf y, 0", "movf x + 1, 0, 0",
          "addwfc y + 1, 1, 0"}},
        {"x -= c;", {"movlb high( c )", "movf c, 0, 1", "subwf x, 1, 0", "movlw 0", "subwfb x + 1, 1, 0"}},
        // Through a banked pointer.
        {"*p += 5;",
         {"movff p", "word2 FSR0L", "movff p + 1", "word2 FSR0L + 1", "movlw 5", "addwf POSTINC0, 1, 0", "movlw 0",
          "addwfc POSTDEC0, 1, 0"}},
        {"*p += 0x0101;",
         {"movff p", "word2 FSR0L", "movff p + 1", "word2 FSR0L + 1", "movlw 1", "addwf POSTINC0, 1, 0",
          "addwfc POSTDEC0, 1, 0"}},
        {"*p -= 1;",
         {"movff p", "word2 FSR0L", "movff p + 1", "word2 FSR0L + 1", "decf POSTINC0, 1, 0", "movlw 0",
          "subwfb POSTDEC0, 1, 0"}},
        // Byte extraction.
        {"c = (unsigned char)(x & 0x000F);", {"movlw 15", "andwf x, 0, 0", "movlb high( c )", "movwf c, 1"}},
        // No code for the byte itself: the copy reads x's high byte.
        {"c = (unsigned char)(b / 256);", {"movff b + 1", "word2 c"}},
    };
    for (const Row &row : rows)
        EXPECT_EQ(statements(row.c), row.expected) << row.c << "\n" << showLines(statements(row.c));
}

TEST_F(Arith16SelectionTest, OneByteMasksTestOneByte)
{
    struct Row {
        const char *c;
        Lines expected;
    };
    // The test, then the branch over the body when the byte has no bit of
    // the mask.
    const Row rows[] = {
        {"if (x & 0x0080) c = 1;", {"movf x, 0, 0", "andlw 128"}},
        {"if (x & 0x8000) c = 1;", {"movf x + 1, 0, 0", "andlw 128"}},
        {"if (x & 0x00FF) c = 1;", {"movf x, 0, 0"}},
        {"if (b & 0x0300) c = 1;", {"movlb high( b )", "movf b + 1, 0, 1", "andlw 3"}},
    };
    for (const Row &row : rows) {
        const Lines code = statements(row.c);
        const Lines head(code.begin(), code.begin() + static_cast<long>(std::min(code.size(), row.expected.size())));
        EXPECT_EQ(head, row.expected) << row.c << "\n" << showLines(code);
        ASSERT_GT(code.size(), row.expected.size()) << row.c;
        EXPECT_EQ(code[row.expected.size()].compare(0, 5, "OC_BZ"), 0) << row.c << "\n" << showLines(code);
    }
}

TEST_F(Arith16SelectionTest, FrameLocals)
{
    // l is the frame's first local (offset 0).
    EXPECT_EQ(statements("unsigned int l; l += 1;"), (Lines{"OC_DECL: l", "incf POSTINC2, 1, 0", "movlw 0", "addwfc POSTDEC2, 1, 0"}));
    EXPECT_EQ(statements("unsigned int l; l -= 1;"),
              (Lines{"OC_DECL: l", "movlw 255", "addwf POSTINC2, 1, 0", "addwfc POSTDEC2, 1, 0"}));
}

TEST_F(Arith16SelectionTest, SignedHighByteIsADivision)
{
    // (signed char)(s / 256) truncates toward zero like every signed
    // division: the byte-move rule is never taken for it.
    const Reduction r = compile("int s;\nsigned char t;\nvoid f(void) { t = (signed char)(s / 256); }\n");
    std::string all = r.printed;
    for (const std::string &line : r.trace)
        all += line + "\n";
    EXPECT_EQ(all.find("I_C16TO8(I_DIV16S"), std::string::npos) << all;
    // The quotient comes from the division routine's result.
    EXPECT_NE(all.find("aarg16result"), std::string::npos) << all;
}
