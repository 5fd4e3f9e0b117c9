// C conditions, branches, the conditional operator and conversions through
// the matcher and the rule actions: the records of each function before the
// optimizer, and the rules the reducer chose.
#include "reduce_fixture.h"

#include <algorithm>

namespace {

class ConditionSelectionTest : public ReduceTest {
protected:
    // `count` records of f from the first line that starts with `first`.
    std::vector<std::string> statement(const std::string &text, const std::string &first, std::size_t count)
    {
        const std::vector<std::string> all = body(compile(text), "f");
        auto at = std::find_if(all.begin(), all.end(),
                               [&](const std::string &line) { return line.compare(0, first.size(), first) == 0; });
        EXPECT_NE(at, all.end()) << "no line '" << first << "' in:\n" << showLines(all);
        std::vector<std::string> lines;
        for (; at != all.end() && lines.size() < count; ++at)
            lines.push_back(*at);
        return lines;
    }

    static bool traced(const Reduction &r, const std::string &rule)
    {
        return std::any_of(r.trace.begin(), r.trace.end(), [&](const std::string &line) {
            return line.size() >= rule.size() && line.compare(line.size() - rule.size(), rule.size(), rule) == 0;
        });
    }

    // The branch records name translation's labels; only their kind matters.
    static std::vector<std::string> kinds(std::vector<std::string> lines)
    {
        for (std::string &line : lines) {
            const std::size_t hash = line.find(" #");
            if (line.compare(0, 4, "OC_B") == 0 && hash != std::string::npos)
                line = line.substr(0, hash) + " label";
        }
        return lines;
    }
};

const char kCondGlobals[] = "signed char c; unsigned char n, r; int l, i;\nlong w; short long s;\n"
                            "unsigned short long us;\n#pragma udata access fast\nnear signed char a;\n"
                            "near int d;\n#pragma udata\n";

} // namespace

TEST_F(ConditionSelectionTest, ConditionsOfAnIf)
{
    const struct {
        const char *name;
        const char *condition;
        const char *first;
        std::vector<std::string> code;
    } rows[] = {
        // The sign of a banked char: the branch over the then-part is taken
        // when the sign bit is clear.
        {"c < 0", "c < 0", "movlb high( c )", {"movlb high( c )", "btfss c, 7, 1", "OC_BRANCH label"}},
        // The then-part is passed over when the decrement leaves 0.
        {"--n tested by its decrement", "--n", "movlb high( n )",
         {"movlb high( n )", "dcfsnz n, 1, 1", "OC_BRANCH label"}},
        {"l == 0x0012: no load of the zero high byte", "l == 0x0012", "movlb high( l )",
         {"movlb high( l )", "movlw 18", "subwf l, 0, 1", "OC_BNZ 2", "subwfb l + 1, 0, 1", "OC_BNZ label"}},
        {"l == -1: the high byte is loaded", "l == -1", "movlb high( l )",
         {"movlb high( l )", "movlw 255", "subwf l, 0, 1", "OC_BNZ 3", "movlw 255", "subwfb l + 1, 0, 1",
          "OC_BNZ label"}},
        {"w == 0x10000", "w == 0x10000L", "movlb high( w )",
         {"movlb high( w )", "movlw 0", "subwf w, 0, 1", "OC_BNZ 7", "subwf w + 1, 0, 1", "OC_BNZ 5", "movlw 1",
          "subwf w + 2, 0, 1", "OC_BNZ 2", "subwf w + 3, 0, 1", "OC_BNZ label"}},
    };
    for (const auto &row : rows) {
        const std::string text =
            std::string(kCondGlobals) + "void f(void)\n{\n    if (" + row.condition + ") r = 1;\n}\n";
        EXPECT_EQ(kinds(statement(text, row.first, row.code.size())), row.code) << row.name;
    }
}

TEST_F(ConditionSelectionTest, ALoopOnADecrement)
{
    // do ... while (--n): the branch back is skipped when the decrement
    // leaves 0; n holds the new value on both paths.
    const std::string text = std::string(kCondGlobals) + "void f(void)\n{\n    do r = 1; while (--n);\n}\n";
    EXPECT_EQ(kinds(statement(text, "decfsz", 2)), (std::vector<std::string>{"decfsz n, 1, 1", "OC_BRANCH label"}));
}

TEST_F(ConditionSelectionTest, TheSignTestOnlyForZero)
{
    const Reduction zero = compile(std::string(kCondGlobals) + "void f(void)\n{\n    if (c < 0) r = 1;\n}\n");
    EXPECT_TRUE(traced(zero, "bool: I_LT8S(v8ram16,I_CNST8)")) << showLines(zero.trace);
    const Reduction five = compile(std::string(kCondGlobals) + "void f(void)\n{\n    if (c < 5) r = 1;\n}\n");
    EXPECT_FALSE(traced(five, "bool: I_LT8S(v8ram16,I_CNST8)")) << showLines(five.trace);
    EXPECT_FALSE(traced(five, "bool: I_LT8S(v16ram8,I_CNST8)")) << showLines(five.trace);
}

TEST_F(ConditionSelectionTest, TheConditionalOperator)
{
    // The condition, BRA e, the first arm, BRA f, e:, the second arm, f:;
    // both arms into the same destination.
    const std::vector<std::string> code = body(
        compile(std::string(kCondGlobals) + "void f(void)\n{\n    i = (c == 3) ? l : d;\n}\n"), "f");
    std::vector<std::string> moves;
    for (const std::string &line : code) {
        if (line.compare(0, 5, "word2") == 0 || line.compare(0, 9, "OC_BRANCH") == 0 ||
            line.compare(0, 8, "OC_LABEL") == 0)
            moves.push_back(line);
    }
    ASSERT_GE(moves.size(), 8u) << showLines(code);
    // The two arms' copies land in the same two bytes.
    std::vector<std::string> stores;
    for (const std::string &line : moves) {
        if (line.compare(0, 5, "word2") == 0)
            stores.push_back(line);
    }
    ASSERT_EQ(stores.size() % 2, 0u) << showLines(code);
    const std::size_t half = stores.size() / 2;
    EXPECT_EQ(std::vector<std::string>(stores.begin(), stores.begin() + static_cast<long>(half)),
              std::vector<std::string>(stores.begin() + static_cast<long>(half), stores.end()))
        << showLines(code);
}

TEST_F(ConditionSelectionTest, Conversions)
{
    const struct {
        const char *name;
        const char *statement;
        const char *first;
        std::vector<std::string> code;
    } rows[] = {
        // Narrowing uses the low byte where it lies: no instruction.
        {"long to char", "r = w;", "movff w", {"movff w", "word2 r"}},
        {"signed char into an access int", "d = a;", "movff a",
         {"movff a", "word2 d", "clrf d + 1, 0", "btfsc d, 7, 0", "setf d + 1, 0"}},
        {"signed char into a banked short long", "s = c;", "movlb high( s )",
         {"movlb high( s )", "movff c", "word2 s", "movlw 0", "btfsc s, 7, 1", "movlw 255", "movwf s + 2, 1",
          "movwf s + 1, 1"}},
        // The value of an assignment, folded through two conversions.
        {"(unsigned long)(unsigned int)(c = -1)", "w = (unsigned int)(c = -1);", "setf w",
         {"setf w, 1", "setf w + 1, 1", "clrf w + 2, 1", "clrf w + 3, 1"}},
        // The assignment stores all four bytes; its value is read back as
        // 24 bits and widened again from bit 23.
        {"(long)(short long)(w = 0x12345678)", "w = (short long)(w = 0x12345678);", "movlw 18",
         {"movlw 18", "movwf w + 3, 1", "movlb high( w )", "movff w", "word2 w", "movff w + 1", "word2 w + 1",
          "movff w + 2", "word2 w + 2", "clrf w + 3, 1", "btfsc w + 2, 7, 1", "setf w + 3, 1"}},
    };
    for (const auto &row : rows) {
        const std::string text = std::string(kCondGlobals) + "void f(void)\n{\n    " + row.statement + "\n}\n";
        EXPECT_EQ(statement(text, row.first, row.code.size()), row.code) << row.name;
    }
}
