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

TEST_F(BitfieldSelectionTest, OneBitCopiesAndTests)
{
    expectRows({
        {"a field copied to itself: nothing", "n.c = n.c;", {}},
    });
}
