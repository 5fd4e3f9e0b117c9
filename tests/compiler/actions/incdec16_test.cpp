// 16-bit increments and decrements through the selector: C text labelled,
// reduced with the rule actions, and the statements' records before the
// optimizer.
#include "reduce_fixture.h"

#include <algorithm>

namespace {

using Lines = std::vector<std::string>;

// Access words a, n and an access pointer q to words; banked words x, d;
// a pointer p to words in any bank; a word in program memory.
const char kDecls[] = "#pragma udata access acc\n"
                      "near int a;\n"
                      "near unsigned n;\n"
                      "near int * near q;\n"
                      "#pragma udata\n"
                      "int x, d;\n"
                      "int *p;\n"
                      "char c;\n"
                      "rom int rw;\n";

class IncDec16Test : public ReduceTest {
protected:
    Lines statements(const std::string &body)
    {
        const Reduction r = compile(std::string(kDecls) + "void f(void)\n{\n" + body + "\n}\n");
        EXPECT_EQ(getErrorCount(), 0u) << r.printed;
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
        for (const Row &row : rows)
            EXPECT_EQ(statements(row.body), row.code) << row.what << "\n" << row.body;
    }
};

} // namespace

TEST_F(IncDec16Test, NamedObjects)
{
    expectRows({
        {"access, step 1: the high byte only when the low byte wrapped", "a++; ++a;",
         {"infsnz a, 1, 0", "incf a + 1, 1, 0", "infsnz a, 1, 0", "incf a + 1, 1, 0"}},
        {"access, step 2 (a pointer to words)", "q++;", {}},
        {"banked decrement: MOVLB, then the borrow into the high byte", "x--;", {}},
        {"banked postfix with its value: the copy before the MOVLB", "d = x++;", {}},
        {"prefix value: the object itself", "d = --a;", {}},
    });
}

TEST_F(IncDec16Test, DecrementAndTest)
{
    expectRows({
        {"access counter", "while (n--) c++;", {}},
        {"banked counter", "while (x--) c++;", {}},
    });
}

TEST_F(IncDec16Test, ThroughPointersFramesAndProgramMemory)
{
    expectRows({
        {"++*p with its value: the new bytes after the change", "d = ++*p;", {}},
        {"*p-- statement", "(*p)--;", {}},
        {"frame offset 3", "char s, t, u; int v;\nv++;", {}},
        {"frame offset 0 with its value", "int v;\nd = v--;", {}},
        {"rom int ++ and --", "rw++; rw--;", {}},
        {"rom int -- with its value", "d = rw--;", {}},
    });
}
