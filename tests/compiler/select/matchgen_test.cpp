// The generator's reading and checking of grammar files: the format's
// faults, claims, cost expressions, and the known numbers of the Dalvo
// grammar, also on the real grammar file.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "matchemit.h"
#include "matchgrammar.h"

namespace {

using matchgen::Grammar;

// A grammar of two nonterminals around which the cases vary one line.
const char kBase[] =
    "nonterm 1 stmt 2\n"
    "nonterm 2 reg 2\n"
    "op I_CNST8 0 \"a constant\"\n"
    "op I_ADD8 2 \"'+' on bytes\"\n"
    "op I_NE8 2 norules \"'!='\"\n"
    "op I_EQF nocase\n"
    "rule 1 \"stmt: reg\" 0\n"
    "rule 2 \"reg: I_CNST8\" 0\n"
    "rule 3 \"reg: I_ADD8(reg,reg)\" 1\n"
    "rule 4 \"stmt: I_ADD8(reg,I_CNST8)\" 2\n";

// The faults reported for the text (empty: it passes).
std::vector<std::string> faults(const std::string &text, Grammar *out = nullptr)
{
    Grammar g;
    std::vector<std::string> errors;
    if (matchgen::parseGrammar(text, "g", g, errors))
        matchgen::checkGrammar(g, errors);
    if (out != nullptr)
        *out = g;
    return errors;
}

std::string replaced(std::string text, const std::string &from, const std::string &to)
{
    size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos)
        text.replace(at, from.size(), to);
    return text;
}

std::string readGrammarFile()
{
    std::ifstream in(std::string(TQ_SOURCE_DIR) + "/compiler/select/gendalvoscript");
    std::ostringstream all;
    all << in.rdbuf();
    return all.str();
}

TEST(Matchgen, ReadsRulesCostsAndActions)
{
    std::string text = kBase;
    text = replaced(text, "rule 3 \"reg: I_ADD8(reg,reg)\" 1",
                    "rule 3 \"reg: I_ADD8(reg,reg)\" (node->size > 1 ? 2 : 10000)  # a comment\n"
                    "claim 3-4 adds.cpp");
    text = replaced(text, "rule 4 \"stmt: I_ADD8(reg,I_CNST8)\" 2",
                    "rule 4 \"stmt: I_ADD8(reg,I_CNST8)\" pending \"2 if \\\"small\\\", else 10000\" "
                    "pre=ns::pick(1, \"a,b\") post=emit( R, (2) )");
    text = replaced(text, "rule 1 \"stmt: reg\" 0", "rule 1 \"stmt: reg\" 0 none");
    text = replaced(text, "rule 3 \"reg: I_ADD8(reg,reg)\" (node->size > 1 ? 2 : 10000)",
                    "rule 3 \"reg: I_ADD8(reg,reg)\" (node->size > 1 ? 2 : 10000) none");
    Grammar g;
    ASSERT_EQ(faults(text, &g), std::vector<std::string>{});
    const matchgen::Rule &r3 = g.rules[2], &r4 = g.rules[3];
    EXPECT_EQ(r3.cost.kind, matchgen::CostKind::Expression);
    EXPECT_EQ(r3.cost.text, "node->size > 1 ? 2 : 10000");
    EXPECT_EQ(r4.cost.kind, matchgen::CostKind::Pending);
    EXPECT_EQ(r4.cost.text, "2 if \"small\", else 10000");
    EXPECT_TRUE(r4.pre.present);
    EXPECT_EQ(r4.pre.function, "ns::pick");
    EXPECT_EQ(r4.pre.arguments, "1, \"a,b\"");
    EXPECT_FALSE(r4.in.present);
    EXPECT_EQ(r4.post.arguments, " R, (2) ");
    EXPECT_TRUE(g.rules[0].marked);
    EXPECT_FALSE(g.rules[1].marked);
    EXPECT_EQ(r4.kidPaths, (std::vector<std::string>{"L"}));
    EXPECT_EQ(g.rulesOfOp[g.opByName["I_ADD8"]], (std::vector<int>{3, 4}));
    EXPECT_EQ(g.chainsFrom[2], (std::vector<int>{1}));

    // The action wrapper passes the node first, then the slot's arguments.
    matchgen::EmitOptions options;
    options.dalvo = false;
    std::string actions = matchgen::emit::actions(g, options);
    EXPECT_NE(actions.find("ns::pick(node, 1, \"a,b\");"), std::string::npos) << actions;
    EXPECT_NE(actions.find("emit(node,  R, (2) );"), std::string::npos) << actions;
}

TEST(Matchgen, RefusesFaultyLines)
{
    struct Case {
        const char *from;
        const char *to;
        const char *fault;
    };
    const Case cases[] = {
        {"nonterm 2 reg 2", "nonterm 3 reg 2", "g:2: nonterm reg: number 3 out of order (2 expected)"},
        {"nonterm 2 reg 2", "nonterm 2 reg 3", "g:2: nonterm reg: 2 rules below 2723 have it on the left, not 3"},
        {"nonterm 2 reg 2", "nonterm 2 stmt 2", "g:2: nonterm stmt: the name is declared twice"},
        {"op I_EQF nocase", "op I_EQF 3 \"x\"", "g:6: op I_EQF: arity 0, 1 or 2 or 'nocase' expected, not '3'"},
        {"op I_EQF nocase", "op I_EQF 1", "g:6: op I_EQF: its description: a quoted text expected"},
        {"op I_EQF nocase", "operator I_EQF", "g:6: unknown line 'operator' (nonterm, op, rule, claim or include expected)"},
        {"rule 2 \"reg: I_CNST8\" 0", "rule 2 \"reg: I_CNST8\" 0x10",
         "g:8: rule 2: cost expected (a number up to 32767, pending \"...\" or (expression)), not '0x10'"},
        {"rule 2 \"reg: I_CNST8\" 0", "rule 2 \"reg: I_CNST8\" (1 + (2)",
         "g:8: rule 2: cost expression: unbalanced parentheses"},
        {"rule 2 \"reg: I_CNST8\" 0", "rule 2 \"reg: I_CNST8\" 0 post=f(1) post=f(2)",
         "g:8: rule 2: the slot post= is given twice"},
        {"rule 2 \"reg: I_CNST8\" 0", "rule 2 \"reg: I_CNST8\" 0 after=f(1)",
         "g:8: rule 2: unknown action slot 'after=' (pre=, in= or post=)"},
        {"rule 2 \"reg: I_CNST8\" 0", "rule 2 \"reg: I_CNST8\" 0 post=3f(1)",
         "g:8: rule 2: post= needs a function name, not '3f'"},
        {"rule 2 \"reg: I_CNST8\" 0", "rule 2 \"reg: I_CNST8\" 0 none post=f()",
         "g:8: unexpected text 'post=f()' at the end of the line"},
        {"rule 2 \"reg: I_CNST8\" 0", "rule 2 \"reg: I_CNST8 0", "g:8: rule 2: the rule text: unterminated quoted text"},
        {"rule 2 \"reg: I_CNST8\" 0", "rule 2 \"reg: I_CNST16\" 0",
         "g:8: rule 2: 'I_CNST16' is neither an operator nor a nonterminal"},
        {"rule 2 \"reg: I_CNST8\" 0", "rule 2 \"regs: I_CNST8\" 0",
         "g:8: rule 2: unknown nonterminal 'regs' on the left side"},
        {"rule 2 \"reg: I_CNST8\" 0", "rule 2 \"reg:I_CNST8\" 0",
         "g:8: rule 2: the text \"reg:I_CNST8\" is not \"lhs: pattern\""},
        {"rule 2 \"reg: I_CNST8\" 0", "rule 2 \"reg: I_CNST8(reg)\" 0",
         "g:8: rule 2: 'I_CNST8' has 1 kids here but arity 0 (line 3)"},
        {"rule 2 \"reg: I_CNST8\" 0", "rule 2 \"reg: I_NE8(reg,reg)\" 0",
         "g:8: rule 2: 'I_NE8' is declared norules but used by the rule"},
        {"rule 2 \"reg: I_CNST8\" 0", "rule 2 \"reg: I_CNST8\" 0\nrule 4 \"reg: I_CNST8\" 0",
         "g:11: rule 4 is given twice (also on line 9)"},
        {"rule 4 \"stmt: I_ADD8(reg,I_CNST8)\" 2", "rule 5 \"stmt: I_ADD8(reg,I_CNST8)\" 2",
         "g:10: rule 5: rule 4 is missing (rules are numbered 1, 2, ... without gaps)"},
        {"rule 3 \"reg: I_ADD8(reg,reg)\" 1", "rule 3 \"reg: I_ADD8(reg,reg(x))\" 1",
         "g:9: rule 3: the nonterminal 'reg' cannot have kids"},
        {"rule 3 \"reg: I_ADD8(reg,reg)\" 1", "rule 3 \"reg: I_ADD8(reg,reg) \" 1",
         "g:9: rule 3: unexpected ' ' after the pattern"},
        {"rule 1 \"stmt: reg\" 0", "rule 1 \"stmt: reg\" (2)", "g:7: rule 1: a chain rule costs a constant"},
        {"rule 3 \"reg: I_ADD8(reg,reg)\" 1", "rule 3 \"reg: I_ADD8(reg,reg)\" (LL->size)",
         "g:9: rule 3: the cost names 'LL', which is no node of the pattern I_ADD8(...)"},
        {"op I_CNST8 0 \"a constant\"", "op I_CNST8 0 \"a constant\"\nop I_SUB8 2 \"'-'\"",
         "g:4: op I_SUB8 has no rule: declare it norules"},
        {"rule 1 \"stmt: reg\" 0", "include \"a<b.h\"\nrule 1 \"stmt: reg\" 0",
         "g:7: include: 'a<b.h' is not a header name"},
    };
    for (const Case &c : cases) {
        std::vector<std::string> got = faults(replaced(kBase, c.from, c.to));
        EXPECT_EQ(got, std::vector<std::string>{c.fault}) << c.to;
    }
}

TEST(Matchgen, ClaimedRulesNeedTheirActionMarks)
{
    std::string text = std::string(kBase) + "claim 1-2,4 family.cpp\n";
    EXPECT_EQ(faults(text),
              (std::vector<std::string>{
                  "g:7: rule 1 is claimed by family.cpp (line 11) but has no action mark: give its slots "
                  "(pre=, in=, post=) or 'none'",
                  "g:8: rule 2 is claimed by family.cpp (line 11) but has no action mark: give its slots "
                  "(pre=, in=, post=) or 'none'",
                  "g:10: rule 4 is claimed by family.cpp (line 11) but has no action mark: give its slots "
                  "(pre=, in=, post=) or 'none'"}));
    text = replaced(text, "rule 1 \"stmt: reg\" 0", "rule 1 \"stmt: reg\" 0 none");
    text = replaced(text, "rule 2 \"reg: I_CNST8\" 0", "rule 2 \"reg: I_CNST8\" 0 post=loadConst()");
    text = replaced(text, "rule 4 \"stmt: I_ADD8(reg,I_CNST8)\" 2",
                    "rule 4 \"stmt: I_ADD8(reg,I_CNST8)\" 2 pre=a(1) in=b(2)");
    EXPECT_EQ(faults(text), std::vector<std::string>{});
    // Rule 3 stays unclaimed and unmarked.
    EXPECT_EQ(faults(text + "claim 3 other.cpp\n"),
              std::vector<std::string>{"g:9: rule 3 is claimed by other.cpp (line 12) but has no action mark: give "
                                       "its slots (pre=, in=, post=) or 'none'"});
    EXPECT_EQ(faults(text + "claim 2-3 other.cpp\n"),
              std::vector<std::string>{"g:12: claim other.cpp: rule 2 is already claimed by family.cpp (line 11)"});
    EXPECT_EQ(faults(text + "claim 5-6 other.cpp\n"),
              std::vector<std::string>{"g:12: claim other.cpp: rule 6 does not exist"});
    EXPECT_EQ(faults(text + "claim 3-2 other.cpp\n"),
              std::vector<std::string>{"g:12: claim: a rule range such as 2482-2509 expected, not '3-2'"});
    EXPECT_EQ(faults(text + "claim 3\n"),
              std::vector<std::string>{"g:12: claim 3: the owner (the action file) is missing"});
}

TEST(Matchgen, CostExpressionsNameTheirNodes)
{
    using Names = std::vector<std::string>;
    EXPECT_EQ(matchgen::expressionNodeNames("byteOf(LR) == 2 && node->size > 1 ? L->size : RLL->size"),
              (Names{"LR", "node", "L", "RLL"}));
    // Members, qualified names, literals and numbers are not nodes.
    EXPECT_EQ(matchgen::expressionNodeNames("x.L + p->R + ns::LR + f(\"L R\", 'L') + 10L + LL"), (Names{"LL"}));
    EXPECT_EQ(matchgen::expressionNodeNames("Lx + xL + LLR_1"), Names{});
}

TEST(Matchgen, TheRealGrammarHasTheKnownNumbers)
{
    std::string text = readGrammarFile();
    Grammar g;
    ASSERT_EQ(faults(text, &g), std::vector<std::string>{});
    std::vector<std::string> errors;
    EXPECT_TRUE(matchgen::checkDalvoNumbers(g, errors));
    EXPECT_EQ(errors, std::vector<std::string>{});

    // Pending costs stand only where the rule tables give a cost in words.
    const std::vector<std::pair<int, int>> prose = {
        {69, 69},     {93, 94},     {175, 186},   {190, 191},   {385, 394},   {399, 400},   {509, 514},
        {599, 602},   {635, 638},   {774, 797},   {910, 915},   {932, 939},   {950, 953},   {1062, 1063},
        {1066, 1069}, {1074, 1081}, {1203, 1208}, {1308, 1309}, {1312, 1315}, {1320, 1327}, {1421, 1434},
        {1456, 1463}, {1740, 1747}, {1766, 1766}, {1844, 1855}, {2011, 2025}, {2167, 2167}, {2172, 2176},
        {2182, 2182}, {2184, 2184}, {2221, 2230}, {2251, 2257}, {2498, 2498}, {2506, 2506}};
    int inProse = 0;
    for (const auto &range : prose)
        inProse += range.second - range.first + 1;
    EXPECT_EQ(inProse, 204);
    for (const matchgen::Rule &r : g.rules) {
        if (r.cost.kind != matchgen::CostKind::Pending)
            continue;
        bool listed = false;
        for (const auto &range : prose)
            listed = listed || (r.number >= range.first && r.number <= range.second);
        EXPECT_TRUE(listed) << r.number << " " << r.text;
    }
}

// Every rule of the bitwise, indirection, member and conversion operators
// (755 of them) has its cost: a constant or an expression.
TEST(Matchgen, BitwiseIndirectionMemberAndConversionRulesHaveTheirCosts)
{
    Grammar g;
    ASSERT_EQ(faults(readGrammarFile(), &g), std::vector<std::string>{});
    auto family = [](const std::string &op) {
        for (const char *prefix : {"I_BAND", "I_BOR", "I_BXOR", "I_IND", "I_MEMBER"}) {
            if (op.compare(0, std::string(prefix).size(), prefix) == 0)
                return true;
        }
        // The conversions: I_C8TO16S .. I_C32TO24, I_C8UTOF .. I_C32STOF, I_CFTO8 .. I_CFTO32.
        return op.size() > 3 && op.compare(0, 3, "I_C") == 0 && op.find("TO") != std::string::npos;
    };
    int rules = 0;
    for (const matchgen::Rule &r : g.rules) {
        if (r.number > 2722 || r.pattern.op < 0 || !family(g.operators[r.pattern.op].name))
            continue;
        ++rules;
        EXPECT_NE(r.cost.kind, matchgen::CostKind::Pending) << r.number << " " << r.text;
    }
    EXPECT_EQ(rules, 755);
}

// With the costs of the call, sequence, shift, bit-field, switch, add,
// increment, move, test, compare, multiply and divide rules no rule of the
// grammar is pending.
TEST(Matchgen, NoRuleIsPending)
{
    Grammar g;
    ASSERT_EQ(faults(readGrammarFile(), &g), std::vector<std::string>{});
    ASSERT_GE(g.rules.size(), 2722u);
    for (const matchgen::Rule &r : g.rules)
        EXPECT_NE(r.cost.kind, matchgen::CostKind::Pending) << r.number << " " << r.text;
}

TEST(Matchgen, DalvoNumbersCountTheSpecifiedRulesApart)
{
    std::string text = readGrammarFile();
    // An added rule changes no count.
    Grammar file;
    ASSERT_EQ(faults(text, &file), std::vector<std::string>{});
    const std::string next = std::to_string(file.ruleCount + 1);
    const std::string rule = "rule " + next + " \"stmt: I_NE8(wreg,v8ram8)\" 9\n";
    Grammar added;
    std::string lastLine = std::to_string(std::count(text.begin(), text.end(), '\n') + 1);
    ASSERT_EQ(faults(text + rule, &added),
              std::vector<std::string>{"g:" + lastLine + ": rule " + next +
                                       ": 'I_NE8' is declared norules but used by the rule"});
    std::string withOp = replaced(text, "op I_NE8 2 norules", "op I_NE8 2");
    ASSERT_EQ(faults(withOp + rule, &added), std::vector<std::string>{});
    std::vector<std::string> errors;
    EXPECT_TRUE(matchgen::checkDalvoNumbers(added, errors)) << errors.front();
    EXPECT_EQ(added.ruleCount, file.ruleCount + 1);

    // A rule that keeps every generic check but breaks a known number.
    Grammar moved;
    ASSERT_EQ(faults(replaced(text, "rule 12 \"stmt: v8ram16\" 0", "rule 12 \"stmt: v8ram8\" 0"), &moved),
              std::vector<std::string>{});
    errors.clear();
    EXPECT_FALSE(matchgen::checkDalvoNumbers(moved, errors));
    EXPECT_EQ(errors, std::vector<std::string>{"g: rule 12 is \"stmt: v8ram8\", not \"stmt: v8ram16\""});
}

}  // namespace
