// Which temporaries a call keeps, through the real selector: a temporary
// that holds a value some rule application under way reads after the call
// is pushed before the call and popped back after its result is copied. A
// temporary only reserved for a value to come, a value used up before the
// call and what an enclosing call keeps already are not, so nested calls
// cost code in proportion to their depth.
#include "reduce_fixture.h"

#include <algorithm>

namespace {

const char kCallDecls[] =
    "unsigned int g(unsigned int x);\n"
    "unsigned char g8(unsigned char x);\n"
    "unsigned long g32(unsigned long x);\n"
    "void h(void);\n"
    "void (*hp)(void);\n"
    "unsigned int (*gp)(unsigned int);\n"
    "unsigned int (*pick(unsigned char k))(unsigned int);\n"
    "unsigned int a, b, r; unsigned char n, c; unsigned long l, rl;\n";

class CallSavesTest : public StatementRowsTest {
protected:
    CallSavesTest() : StatementRowsTest(kCallDecls) {}

    // One line per call of the statements, in the order of the code: the
    // callee ("*" through a pointer) and the temporary bytes popped back
    // after it ("g: 0 1").
    std::vector<std::string> keptAroundCalls(const std::string &body)
    {
        const std::vector<std::string> code = statements(body);
        std::vector<std::string> calls;
        for (std::size_t i = 0; i < code.size(); ++i) {
            const std::string &line = code[i];
            if (line.rfind("call ", 0) == 0) {
                calls.push_back(line.substr(5, line.find(',') - 5) + ":");
                continue;
            }
            if (line.rfind("rcall ", 0) == 0) {
                calls.push_back("*:");
                continue;
            }
            const bool pop = line == "movff POSTDEC1" || line == "movff INDF1";
            if (!pop || calls.empty() || i + 1 >= code.size() || code[i + 1].rfind("word2 tmp_", 0) != 0)
                continue;
            const std::string &to = code[i + 1];
            const std::size_t plus = to.find(" + ");
            calls.back() += " " + (plus == std::string::npos ? std::string("0") : to.substr(plus + 3));
        }
        return calls;
    }
};

TEST_F(CallSavesTest, ACallKeepsTheValuesReadAfterIt)
{
    struct Row {
        const char *what;
        const char *body;
        std::vector<std::string> kept;
    };
    const std::vector<Row> rows = {
        {"a value computed before the call, read after it", "r = (a << n) + g(b);", {"g: 1 0"}},
        {"a byte result left in PRODL", "r = (a << n) + g8(c);", {"g8: 1 0"}},
        {"a call statement as a comma's left operand", "r = (a << n) + (h(), b);", {"h: 1 0"}},
        {"through a pointer", "r = (a << n) + (hp(), b);", {"*: 1 0"}},
        {"through a pointer, with a result", "r = (a << n) + gp(b);", {"*: 1 0"}},
        // The call's result temporary (0-3) is the one not kept.
        {"a long result into a temporary", "rl = (l << n) + g32(l);", {"g32: 3 2 1 0"}},
        {"in a condition", "if ((a << n) == g(b)) r = 1;", {"g: 1 0"}},
        {"in an arm of ?:", "r = c ? g(a) : (a << n) + g(b);", {"g:", "g: 1 0"}},
        {"?: of calls as an operand", "r = (a << n) + (c ? g(a) : g(b));", {"g: 1 0", "g: 1 0"}},
        // The temporaries of the outer calls' results hold nothing yet.
        {"calls as arguments of calls", "r = g(g(g(1)));", {"g:", "g:", "g:"}},
        // The shift (2-3) is pushed as the first call's argument: only the
        // first call's result waits for the second.
        {"a value used up before the call", "r = g(a << n) + g(b);", {"g:", "g: 1 0"}},
        // The sum's temporary holds nothing until both calls are done: the
        // first call's result takes its bytes (0-3).
        {"the first call's result, not the argument", "rl = g32(g32(l) + g32(l << n));",
         {"g32:", "g32: 3 2 1 0", "g32:"}},
        // Each call keeps its own level's value; the outer levels' values
        // wait on the stack where the outer calls put them.
        {"a value at every level", "r = (a << n) + g((b << n) + g((a << n) + g(1)));",
         {"g: 9 8", "g: 5 4", "g: 1 0"}},
        // A function pointer returned by a call waits in a temporary (2-3)
        // while the arguments' call runs; it serves only its own call.
        {"a pointer across a call in the arguments", "r = (a << n) + pick(c)((b << n) + g(b));",
         {"pick: 1 0", "g: 7 6 3 2", "*: 1 0"}},
    };
    for (const Row &row : rows)
        EXPECT_EQ(keptAroundCalls(row.body), row.kept) << row.what << "\n" << row.body << "\n"
                                                       << showLines(statements(row.body));
}

// Calls nested 12 deep: every call keeps the one value of its own level or
// nothing, so the saves grow with the depth, not with its square.
TEST_F(CallSavesTest, NestedCallsKeepEachValueOnce)
{
    const int depth = 12;
    std::string bare = "1", held = "1";
    for (int i = 0; i < depth; ++i) {
        bare = "g(" + bare + ")";
        held = "(a << n) + g(" + held + ")";
    }
    const std::vector<std::string> none(depth, "g:");
    EXPECT_EQ(keptAroundCalls("r = " + bare + ";"), none);
    const std::vector<std::string> kept = keptAroundCalls("r = " + held + ";");
    ASSERT_EQ(kept.size(), static_cast<std::size_t>(depth));
    for (const std::string &call : kept)
        EXPECT_EQ(std::count(call.begin(), call.end(), ' '), 2) << call;
}

} // namespace
