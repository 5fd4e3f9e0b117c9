// C text through the matcher and the 32-bit actions: which rule the
// selector takes for each operand place of the two-operand operations;
// products, quotients and remainders, += and -= in program memory and
// through pointers, increments and decrements, shifts and the whole-byte
// idioms, the other compound assignments in program memory. The records the
// selector leaves before the optimizer.
#include "reduce_fixture.h"
#include "seqlines.h"

#include <algorithm>

namespace {

using seqlines::cat;
using seqlines::call;
using seqlines::copy4;

using Lines = std::vector<std::string>;

// x, y in the access bank; the others in a bank.
const char kArith32Globals[] = "#pragma udata access fast\nnear unsigned long x, y;\n#pragma udata\n"
                               "unsigned long a, b, c, d; long s, t; unsigned long *p;\n"
                               "rom unsigned long r; far rom unsigned long fr; unsigned char n;\n";

class Arith32SelectionTest : public StatementRowsTest {
protected:
    Arith32SelectionTest() : StatementRowsTest(kArith32Globals) {}

    // The function's records without its block and return records; the
    // unit compiles without a word printed.
    Lines function(const std::string &body)
    {
        const Reduction r = compileBody(body);
        EXPECT_EQ(r.printed, "") << body;
        Lines code;
        for (const std::string &line : ReduceTest::body(r, "f"))
            if (line != "OC_BBLOCK" && line != "OC_EBLOCK" && line.rfind("OC_LABEL: #return", 0) != 0 &&
                line != "return 0")
                code.push_back(line);
        return code;
    }

    struct Code {
        const char *c;
        Lines expected;
    };
    void expectCode(const std::vector<Code> &rows)
    {
        for (const Code &row : rows)
            EXPECT_EQ(function(row.c), row.expected) << row.c;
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

TEST_F(Arith32SelectionTest, ProductsAndQuotientsOfVariablesCallTheLibrary)
{
    const Lines product = cat({copy4("b", "BARGB3"), copy4("a", "AARGB3"), call("FXM3232"), copy4("AARGB7", "d")});
    expectCode({
        // Signed and unsigned products: the same code.
        {"d = a * b;", product},
        {"s = s * t;", cat({copy4("t", "BARGB3"), copy4("s", "AARGB3"), call("FXM3232"), copy4("AARGB7", "s")})},
        {"d = a / b;", cat({copy4("b", "BARGB3"), copy4("a", "AARGB3"), call("FXD3232U"), copy4("AARGB3", "d")})},
        {"s = s % t;", cat({copy4("t", "BARGB3"), copy4("s", "AARGB3"), call("FXD3232S"), copy4("REMB3", "s")})},
        // A quotient stays in AARGB3 as the product's first operand: only the
        // other operand's copy to BARGB3 stands between the two calls.
        {"d = a * (b / c);", cat({copy4("c", "BARGB3"), copy4("b", "AARGB3"), call("FXD3232U"), copy4("a", "BARGB3"),
                                  call("FXM3232"), copy4("AARGB7", "d")})},
        // A constant left operand: its bytes 00, FF, 12, 00.
        {"d = 0x0012FF00 / a;", cat({copy4("a", "BARGB3"),
                                     {"clrf AARGB3, 0", "setf AARGB3 + 1, 0", "movlw 18", "movwf AARGB3 + 2, 0",
                                      "clrf AARGB3 + 3, 0"},
                                     call("FXD3232U"), copy4("AARGB3", "d")})},
        // Compound assignments: the object in and out of the library.
        {"b %= c;", cat({copy4("c", "BARGB3"), copy4("b", "AARGB3"), call("FXD3232U"), copy4("REMB3", "b")})},
    });
}

TEST_F(Arith32SelectionTest, ConstantOperandsShiftMoveOrCallTheLibrary)
{
    const Lines shl = {"bcf STATUS, 0, 0", "rlcf d, 1, 1", "rlcf d + 1, 1, 1", "rlcf d + 2, 1, 1", "rlcf d + 3, 1, 1"};
    const Lines shr = {"bcf STATUS, 0, 0", "rrcf d + 3, 1, 1", "rrcf d + 2, 1, 1", "rrcf d + 1, 1, 1", "rrcf d, 1, 1"};
    const Lines k4 = {"movlw 4", "movwf BARGB3, 0", "clrf BARGB3 + 1, 0", "clrf BARGB3 + 2, 0", "clrf BARGB3 + 3, 0"};
    expectCode({
        {"d = a * 4;", cat({copy4("a", "d"), {"movlb high( d )"}, shl, shl})},
        {"d = a * 256;", {"movff a + 2", "word2 d + 3", "movff a + 1", "word2 d + 2", "movff a", "word2 d + 1",
                          "movlb high( d )", "clrf d, 1"}},
        {"d = a * 10;", cat({copy4("a", "AARGB3"),
                             {"movlw 10", "movwf BARGB3, 0", "clrf BARGB3 + 1, 0", "clrf BARGB3 + 2, 0",
                              "clrf BARGB3 + 3, 0"},
                             call("FXM3232"), copy4("AARGB7", "d")})},
        // Unsigned / 4 shifts; signed / 4 must truncate toward zero: the
        // library.
        {"d = a / 4;", cat({copy4("a", "d"), {"movlb high( d )"}, shr, shr})},
        {"s = s / 4;", cat({copy4("s", "AARGB3"), k4, call("FXD3232S"), copy4("AARGB3", "s")})},
        // An unsigned divisor with the top bit set is not -1: the library.
        {"d = a / 0xFFFFFFFF;",
         cat({copy4("a", "AARGB3"),
              {"setf BARGB3, 0", "setf BARGB3 + 1, 0", "setf BARGB3 + 2, 0", "setf BARGB3 + 3, 0"},
              call("FXD3232U"), copy4("AARGB3", "d")})},
        {"x /= 3;", cat({copy4("x", "AARGB3"),
                         {"movlw 3", "movwf BARGB3, 0", "clrf BARGB3 + 1, 0", "clrf BARGB3 + 2, 0",
                          "clrf BARGB3 + 3, 0"},
                         call("FXD3232U"), copy4("AARGB3", "x")})},
    });
}

TEST_F(Arith32SelectionTest, RemainderThroughAPointerWritesBackFromTheTopByte)
{
    const Lines code = function("*p %= b;");
    const Lines expected = cat({copy4("b", "BARGB3"),
                                {"movff p", "word2 FSR0L", "movff p + 1", "word2 FSR0L + 1", "movff POSTINC0",
                                 "word2 AARGB3", "movff POSTINC0", "word2 AARGB3 + 1", "movff POSTINC0",
                                 "word2 AARGB3 + 2", "movff INDF0", "word2 AARGB3 + 3"},
                                call("FXD3232U"),
                                {"movff REMB3 + 3", "word2 POSTDEC0", "movff REMB3 + 2", "word2 POSTDEC0",
                                 "movff REMB3 + 1", "word2 POSTDEC0", "movff REMB3", "word2 INDF0"}});
    ASSERT_GE(code.size(), expected.size()) << showLines(code);
    EXPECT_EQ(Lines(code.begin(), code.begin() + static_cast<long>(expected.size())), expected) << showLines(code);
}

// A constant divisor of 0 is error 1104 and no code.
TEST_F(Arith32SelectionTest, DivisionByTheConstantZeroIsAnError)
{
    const Reduction r = compile(std::string(kArith32Globals) + "void f(void) {\nd = a / 0;\n}\n");
    EXPECT_NE(r.printed.find("Error [1104] division by zero in constant expression"), std::string::npos) << r.printed;
    for (const std::string &line : r.lines)
        EXPECT_EQ(line.find("FXD3232"), std::string::npos) << line;
}

TEST_F(Arith32SelectionTest, AddAndSubtractInProgramMemoryAndThroughPointers)
{
    auto rom = [](const std::string &op0, const std::string &op, const std::string &v) {
        Lines lines = {"movf " + v + ", 0, 1", "tblrd", op0 + " TABLAT, 1, 0", "tblwtpostinc"};
        for (int i = 1; i < 4; ++i) {
            lines.push_back("tblrd");
            lines.push_back("movf " + v + " + " + std::to_string(i) + ", 0, 1");
            lines.push_back(op + " TABLAT, 1, 0");
            lines.push_back(i < 3 ? "tblwtpostinc" : "tblwt");
        }
        return lines;
    };
    const Lines fsr0 = {"movff p", "word2 FSR0L", "movff p + 1", "word2 FSR0L + 1"};
    expectCode({
        {"r += a;", cat({{"movlw r", "movwf TBLPTRL, 0", "movlw high( r )", "movwf TBLPTRL + 1, 0",
                          "movlb high( a )"},
                         rom("addwf", "addwfc", "a")})},
        {"fr -= b;", cat({{"movlw fr", "movwf TBLPTRL, 0", "movlw high( fr )", "movwf TBLPTRL + 1, 0",
                           "movlw upper( fr )", "movwf TBLPTRL + 2, 0", "movlb high( b )"},
                          rom("subwf", "subwfb", "b")})},
        // W is loaded once for the four equal bytes; byte 3 equal to byte 2
        // reuses W.
        {"*p += 16843009;", cat({fsr0, {"movlw 1", "addwf POSTINC0, 1, 0", "addwfc POSTINC0, 1, 0",
                                        "addwfc POSTINC0, 1, 0", "addwfc INDF0, 1, 0"}})},
        {"*p += 256;", cat({fsr0, {"movlw 0", "addwf POSTINC0, 1, 0", "movlw 1", "addwfc POSTINC0, 1, 0", "movlw 0",
                                   "addwfc POSTINC0, 1, 0", "addwfc INDF0, 1, 0"}})},
        // The value: the new bytes walking FSR0 back to byte 0.
        {"d = (*p -= b);", cat({fsr0, {"movlb high( b )", "movf b, 0, 1", "subwf POSTINC0, 1, 0", "movf b + 1, 0, 1",
                                       "subwfb POSTINC0, 1, 0", "movf b + 2, 0, 1", "subwfb POSTINC0, 1, 0",
                                       "movf b + 3, 0, 1", "subwfb INDF0, 1, 0", "movff POSTDEC0", "word2 d + 3",
                                       "movff POSTDEC0", "word2 d + 2", "movff POSTDEC0", "word2 d + 1",
                                       "movff INDF0", "word2 d"}})},
    });
}

TEST_F(Arith32SelectionTest, IncrementsAndDecrements)
{
    const Lines fsr0 = {"movff p", "word2 FSR0L", "movff p + 1", "word2 FSR0L + 1"};
    expectCode({
        {"++x;", {"movlw 0", "incf x, 1, 0", "addwfc x + 1, 1, 0", "addwfc x + 2, 1, 0", "addwfc x + 3, 1, 0"}},
        // The old value first, then MOVLB.
        {"d = a--;", cat({copy4("a", "d"), {"movlb high( a )", "movlw 0", "decf a, 1, 1", "subwfb a + 1, 1, 1",
                                            "subwfb a + 2, 1, 1", "subwfb a + 3, 1, 1"}})},
        // Through a pointer: the old bytes, FSR0 back on byte 0, then the
        // increment.
        {"d = (*p)++;", cat({fsr0, {"movff POSTINC0", "word2 d", "movff POSTINC0", "word2 d + 1", "movff POSTINC0",
                                    "word2 d + 2", "movff POSTDEC0", "word2 d + 3", "movf POSTDEC0, 0, 0",
                                    "movf POSTDEC0, 0, 0", "movlw 0", "incf POSTINC0, 1, 0", "addwfc POSTINC0, 1, 0",
                                    "addwfc POSTINC0, 1, 0", "addwfc INDF0, 1, 0"}})},
        {"d = --(*p);", cat({fsr0, {"movlw 0", "decf POSTINC0, 1, 0", "subwfb POSTINC0, 1, 0",
                                    "subwfb POSTINC0, 1, 0", "subwfb INDF0, 1, 0", "movff POSTDEC0", "word2 d + 3",
                                    "movff POSTDEC0", "word2 d + 2", "movff POSTDEC0", "word2 d + 1", "movff INDF0",
                                    "word2 d"}})},
        // In program memory: the carry leaves early once it is spent.
        {"r++;", {"movlw r", "movwf TBLPTRL, 0", "movlw high( r )", "movwf TBLPTRL + 1, 0", "tblrd",
                  "incf TABLAT, 1, 0", "tblwtpostinc", "OC_BNC 12", "tblrd", "incf TABLAT, 1, 0", "tblwtpostinc",
                  "OC_BNC 8", "tblrd", "incf TABLAT, 1, 0", "tblwtpostinc", "OC_BNC 4", "tblrd",
                  "incf TABLAT, 1, 0", "tblwt"}},
    });
}

TEST_F(Arith32SelectionTest, ShiftsAndWholeByteIdioms)
{
    const Lines fsr0 = {"movff p", "word2 FSR0L", "movff p + 1", "word2 FSR0L + 1"};
    const Lines loopA = {"xorlw 0", "OC_BZ 8", "bcf STATUS, 0, 0", "rlcf a, 1, 1", "rlcf a + 1, 1, 1",
                         "rlcf a + 2, 1, 1", "rlcf a + 3, 1, 1", "decfsz WREG, 1, 0", "OC_BRANCH -6"};
    expectCode({
        {"a <<= n;", cat({{"movlb high( n )", "movf n, 0, 1", "movlb high( a )"}, loopA})},
        // The MOVLB of the destination comes after the copy.
        {"d = a << n;", cat({{"movlb high( n )", "movf n, 0, 1"}, copy4("a", "d"),
                             {"movlb high( d )", "xorlw 0", "OC_BZ 8", "bcf STATUS, 0, 0", "rlcf d, 1, 1",
                              "rlcf d + 1, 1, 1", "rlcf d + 2, 1, 1", "rlcf d + 3, 1, 1", "decfsz WREG, 1, 0",
                              "OC_BRANCH -6"}})},
        {"d = a >> 24;", {"movff a + 3", "word2 d", "movlb high( d )", "clrf d + 3, 1", "clrf d + 2, 1",
                          "clrf d + 1, 1"}},
        // One byte of a long into W: the count picks the byte.
        {"n = (char)(a >> 24);", {"movlb high( a )", "movf a + 3, 0, 1", "movlb high( n )", "movwf n, 1"}},
        {"n = (char)(x >> 8);", {"movf x + 1, 0, 0", "movlb high( n )", "movwf n, 1"}},
        {"n = (char)(x >> 16);", {"movf x + 2, 0, 0", "movlb high( n )", "movwf n, 1"}},
        {"n = (char)(x >> 24);", {"movf x + 3, 0, 0", "movlb high( n )", "movwf n, 1"}},
        {"x = (unsigned long)n << 16;", {"movlb high( n )", "movf n, 0, 1", "movwf x + 2, 0", "clrf x, 0",
                                         "clrf x + 1, 0", "clrf x + 3, 0"}},
        // No sign extension: its bits are all shifted out.
        {"s = (long)(signed char)n << 24;", {"movlb high( n )", "movf n, 0, 1", "movlb high( s )", "movwf s + 3, 1",
                                             "clrf s, 1", "clrf s + 1, 1", "clrf s + 2, 1"}},
        {"d = *p >> 8;", cat({fsr0, {"movff PREINC0", "word2 d", "movff PREINC0", "word2 d + 1", "movff PREINC0",
                                     "word2 d + 2", "movlb high( d + 2 )", "clrf d + 3, 1"}})},
        {"d = *p >> 16;", cat({fsr0, {"movf PREINC0, 0, 0", "movff PREINC0", "word2 d", "movff PREINC0",
                                      "word2 d + 1", "movlb high( d + 2 )", "clrf d + 2, 1", "clrf d + 3, 1"}})},
    });
}

TEST_F(Arith32SelectionTest, CompoundAssignmentsInProgramMemory)
{
    const Lines near = {"movlw r", "movwf TBLPTRL, 0", "movlw high( r )", "movwf TBLPTRL + 1, 0"};
    const Lines far = {"movlw fr", "movwf TBLPTRL, 0", "movlw high( fr )", "movwf TBLPTRL + 1, 0",
                       "movlw upper( fr )", "movwf TBLPTRL + 2, 0"};
    auto bytes = [](const std::string &op, const std::string &v, const std::string &a) {
        Lines lines = {"movf " + v + ", 0, " + a, "tblrd", op + " TABLAT, 1, 0", "tblwtpostinc"};
        for (int i = 1; i < 4; ++i) {
            lines.push_back("tblrd");
            lines.push_back("movf " + v + " + " + std::to_string(i) + ", 0, " + a);
            lines.push_back(op + " TABLAT, 1, 0");
            lines.push_back(i < 3 ? "tblwtpostinc" : "tblwt");
        }
        return lines;
    };
    expectCode({
        // One MOVLB of the operand, after the table pointer. (The matcher
        // prefers the banked-operand rule for an access operand too.)
        {"r ^= x;", cat({near, {"movlb high( x )"}, bytes("xorwf", "x", "1")})},
        {"fr |= b;", cat({far, {"movlb high( b )"}, bytes("iorwf", "b", "1")})},
        {"fr &= a;", cat({far, {"movlb high( a )"}, bytes("andwf", "a", "1")})},
    });
    // The library forms: the divisor placed first, the routine by
    // signedness.
    const Lines quotient = function("r /= a;");
    EXPECT_NE(std::find(quotient.begin(), quotient.end(), "call FXD3232U, 0"), quotient.end()) << showLines(quotient);
    const Lines product = function("fr *= a;");
    EXPECT_NE(std::find(product.begin(), product.end(), "call FXM3232, 0"), product.end()) << showLines(product);
    const Lines shift = function("r <<= n;");
    ASSERT_GE(shift.size(), 7u) << showLines(shift);
    EXPECT_EQ(Lines(shift.begin(), shift.begin() + 6), cat({near, {"movff n", "word2 WREG"}})) << showLines(shift);
}

TEST_F(Arith32SelectionTest, SignedQuotientInProgramMemoryCallsTheSignedRoutine)
{
    const Reduction r = compile("rom long q; long v;\nvoid f(void) {\nq /= v;\n}\n");
    const Lines code = ReduceTest::body(r, "f");
    EXPECT_NE(std::find(code.begin(), code.end(), "call FXD3232S, 0"), code.end()) << showLines(code);
}

// *q *= y on an unsigned long through a near pointer: FXM3232, the product
// stored through FSR0 (and, as for the signed form, into the statement's
// temporary) (2833).
TEST_F(Arith32SelectionTest, LongProductThroughANearPointer)
{
    decls = "near unsigned long *q; unsigned long y;\n";
    expectRows({
        {"*q *= y", "*q *= y;",
         {"movff q", "word2 tmp_0", "movff q + 1", "word2 tmp_0 + 1", "movff y", "word2 BARGB3", "movff y + 1",
          "word2 BARGB3 + 1", "movff y + 2", "word2 BARGB3 + 2", "movff y + 3", "word2 BARGB3 + 3", "movff tmp_0",
          "word2 FSR0L", "movff tmp_0 + 1", "word2 FSR0L + 1", "movff POSTINC0", "word2 AARGB3", "movff POSTINC0",
          "word2 AARGB3 + 1", "movff POSTINC0", "word2 AARGB3 + 2", "movff INDF0", "word2 AARGB3 + 3",
          "call FXM3232, 0", "word2 FXM3232", "movff AARGB7 + 3", "word2 POSTDEC0", "movff AARGB7 + 2",
          "word2 POSTDEC0", "movff AARGB7 + 1", "word2 POSTDEC0", "movff AARGB7", "word2 INDF0", "movff AARGB7",
          "word2 tmp_0 + 2", "movff AARGB7 + 1", "word2 tmp_0 + 3", "movff AARGB7 + 2", "word2 tmp_0 + 4",
          "movff AARGB7 + 3", "word2 tmp_0 + 5"}},
    });
}
