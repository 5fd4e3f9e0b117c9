// Bit fields through the selector: C text labelled and reduced with the rule
// actions, the statements' records before the optimizer.
#include "reduce_fixture.h"
#include "seqlines.h"

#include <algorithm>

namespace {

using Lines = std::vector<std::string>;

// Access structures: n (c bit 0, d bit 1, s signed bits 2-4, e bit 5), m (u
// bits 1-3), k (a whole byte), the volatile v (c bit 0); banked g (a bits
// 0-2, b signed bits 3-5, c bit 6); x and sc banked bytes.
const char kDecls[] = "#pragma udata access acc\n"
                      "near struct { unsigned char c:1; unsigned char d:1; signed char s:3; unsigned char e:1; } n;\n"
                      "near struct { unsigned char z:1; unsigned char u:3; } m;\n"
                      "near struct { unsigned char b:8; } k;\n"
                      "near volatile struct { unsigned char c:1; } v;\n"
                      "#pragma udata\n"
                      "struct { unsigned char a:3; signed char b:3; unsigned char c:1; } g;\n"
                      "unsigned char x;\n"
                      "signed char sc;\n";

class BitfieldSelectionTest : public ReduceTest {
protected:
    Reduction run(const std::string &body)
    {
        return compile(std::string(kDecls) + "void f(void)\n{\n" + body + "\n}\n");
    }
    Lines statements(const Reduction &r)
    {
        const Lines all = ReduceTest::body(r, "f");
        auto begin = std::find(all.begin(), all.end(), "OC_BBLOCK");
        auto end = std::find(all.begin(), all.end(), "OC_EBLOCK");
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
        for (const Row &row : rows) {
            const Reduction r = run(row.body);
            EXPECT_EQ(getErrorCount(), 0u) << r.printed;
            EXPECT_EQ(statements(r), row.code) << row.what << "\n" << row.body;
        }
    }
};

} // namespace

TEST_F(BitfieldSelectionTest, OneBitCopies)
{
    expectRows({
        {"a field copied to itself: nothing (2011)", "n.c = n.c;", {}},
        {"its complement: one BTG (2014, 2017)", "n.c = !n.c; n.c = ~n.c;", {"btg n, 0, 0", "btg n, 0, 0"}},
        {"access bytes: set, test, clear (2011)", "n.c = n.d;", {"bsf n, 0, 0", "btfss n, 1, 0", "bcf n, 0, 0"}},
        {"a volatile destination is written once, through W", "v.c = n.d;",
         {"movf v, 0, 0", "bsf WREG, 0, 0", "btfss n, 1, 0", "bcf WREG, 0, 0", "movwf v, 0"}},
    });
}

TEST_F(BitfieldSelectionTest, ReadsAndStores)
{
    expectRows({
        {"a signed 3-bit field at bit 2 read and sign-extended (2083)", "sc = n.s;",
         {"movf n, 0, 0", "rrncf WREG, 1, 0", "rrncf WREG, 1, 0", "andlw 7", "btfsc WREG, 2, 0", "iorlw 248",
          "movlb high( sc )", "movwf sc, 1"}},
        {"W into a 3-bit field at bit 2 (2091)", "n.s = x;",
         {"movlb high( x )", "movf x, 0, 1", "andlw 7", "rlncf WREG, 1, 0", "rlncf WREG, 1, 0", "xorwf n, 0, 0",
          "xorwf n, 1, 0", "xorwf n, 0, 0", "andlw 227", "iorwf n, 1, 0"}},
        {"5 into a 3-bit field at bit 1: bit by bit (2239)", "m.u = 5;", {"bsf m, 1, 0", "bcf m, 2, 0", "bsf m, 3, 0"}},
        {"a whole-byte field steps as a byte (2188)", "k.b++;", {"incf k, 1, 0"}},
        {"one-bit frame field += 3: one BTG (2107)", "struct { unsigned char f:1; unsigned char t:3; } l;\nl.f += 3;",
         {"OC_DECL: l", "btg INDF2, 0, 0"}},
    });
}

// The value of an assignment to a field is the field's new value: the
// constant cut to the width (and sign-extended), or what the field reads
// after a compound assignment.
TEST_F(BitfieldSelectionTest, ValuesOfAssignments)
{
    struct Case {
        const char *body;
        Lines tail;
    } cases[] = {
        {"x = (g.a = 9);", {"movlb high( x )", "movlw 1", "movwf x, 1"}},
        {"sc = (g.b = 7);", {"movlb high( sc )", "setf sc, 1"}},
    };
    for (const Case &c : cases) {
        const Reduction r = run(c.body);
        EXPECT_EQ(getErrorCount(), 0u) << r.printed;
        const Lines code = statements(r);
        ASSERT_GE(code.size(), c.tail.size()) << c.body;
        EXPECT_EQ(Lines(code.end() - static_cast<long>(c.tail.size()), code.end()), c.tail)
            << c.body << "\n" << showLines(code);
    }
}

// A power of two above the field's width: warning 2070, and the operation
// goes on with the constant cut to the width (&= 16 clears a 3-bit field,
// += 16 keeps it).
TEST_F(BitfieldSelectionTest, TooWideConstants)
{
    for (const char *body : {"g.a &= 16;", "g.a += 16;"}) {
        const Reduction r = run(body);
        EXPECT_EQ(getErrorCount(), 0u) << r.printed;
        EXPECT_NE(r.printed.find("Warning [2070] constant value 16 is too wide for bitfield and will be truncated"),
                  std::string::npos)
            << body << "\n" << r.printed;
    }
}
