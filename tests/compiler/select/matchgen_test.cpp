// The generator's reading and checking of grammar files: the format's
// faults, the checks every grammar must pass, claims and the families' blocks,
// cost expressions; and
// the numbers of the base rules of the real grammar file.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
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
    "nonterm 1 stmt\n"
    "nonterm 2 reg\n"
    "op I_CNST8 0 \"a constant\"\n"
    "op I_ADD8 2 \"'+' on bytes\"\n"
    "op I_NE8 2 norules \"'!='\"\n"
    "op I_EQF nocase\n"
    "rule 1 \"stmt: reg\" 0 none\n"
    "rule 2 \"reg: I_CNST8\" 0 none\n"
    "rule 3 \"reg: I_ADD8(reg,reg)\" 1 none\n"
    "rule 4 \"stmt: I_ADD8(reg,I_CNST8)\" 2 none\n";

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
    text = replaced(text, "rule 1 ", "claim 1-4 adds.cpp\nrule 1 ");
    text = replaced(text, "rule 3 \"reg: I_ADD8(reg,reg)\" 1 none",
                    "rule 3 \"reg: I_ADD8(reg,reg)\" (node->size > 1 ? 2 : 10000) none  # a comment");
    text = replaced(text, "rule 4 \"stmt: I_ADD8(reg,I_CNST8)\" 2 none",
                    "rule 4 \"stmt: I_ADD8(reg,I_CNST8)\" 2 pre=ns::pick(1, \"a,b\") post=emit( R, (2) )");
    Grammar g;
    ASSERT_EQ(faults(text, &g), std::vector<std::string>{});
    const matchgen::Rule &r3 = g.rules[2], &r4 = g.rules[3];
    EXPECT_EQ(r3.cost.kind, matchgen::CostKind::Expression);
    EXPECT_EQ(r3.cost.text, "node->size > 1 ? 2 : 10000");
    EXPECT_EQ(r4.cost.kind, matchgen::CostKind::Constant);
    EXPECT_EQ(r4.cost.value, 2);
    EXPECT_TRUE(r4.pre.present);
    EXPECT_EQ(r4.pre.function, "ns::pick");
    EXPECT_EQ(r4.pre.arguments, "1, \"a,b\"");
    EXPECT_FALSE(r4.in.present);
    EXPECT_EQ(r4.post.arguments, " R, (2) ");
    EXPECT_TRUE(r3.marked);
    EXPECT_FALSE(r3.pre.present || r3.in.present || r3.post.present);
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
        {"nonterm 2 reg", "nonterm 3 reg", "g:2: nonterm reg: number 3 out of order (2 expected)"},
        {"nonterm 2 reg", "nonterm 2 reg 3", "g:2: unexpected text '3' at the end of the line"},
        {"nonterm 2 reg", "nonterm 2 stmt", "g:2: nonterm stmt: the name is declared twice"},
        {"op I_EQF nocase", "op I_EQF 3 \"x\"", "g:6: op I_EQF: arity 0, 1 or 2 or 'nocase' expected, not '3'"},
        {"op I_EQF nocase", "op I_EQF 1", "g:6: op I_EQF: its description: a quoted text expected"},
        {"op I_EQF nocase", "operator I_EQF", "g:6: unknown line 'operator' (nonterm, op, rule, claim, include or volatile expected)"},
        {"rule 2 \"reg: I_CNST8\" 0", "rule 2 \"reg: I_CNST8\" 0x10",
         "g:8: rule 2: cost expected (a number up to 32767 or (expression)), not '0x10'"},
        {"rule 2 \"reg: I_CNST8\" 0", "rule 2 \"reg: I_CNST8\" (1 + (2)",
         "g:8: rule 2: cost expression: unbalanced parentheses"},
        {"rule 2 \"reg: I_CNST8\" 0", "rule 2 \"reg: I_CNST8\" 0 post=f(1) post=f(2)",
         "g:8: rule 2: the slot post= is given twice"},
        {"rule 2 \"reg: I_CNST8\" 0", "rule 2 \"reg: I_CNST8\" 0 after=f(1)",
         "g:8: rule 2: unknown action slot 'after=' (pre=, in= or post=)"},
        {"rule 2 \"reg: I_CNST8\" 0", "rule 2 \"reg: I_CNST8\" 0 post=3f(1)",
         "g:8: rule 2: post= needs a function name, not '3f'"},
        {"rule 2 \"reg: I_CNST8\" 0 none", "rule 2 \"reg: I_CNST8\" 0 none post=f()",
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
        // What every grammar must satisfy: an action mark on every rule, at
        // most three kids (what the reducer walks), every nonterminal
        // reachable from the goal.
        {"rule 2 \"reg: I_CNST8\" 0 none", "rule 2 \"reg: I_CNST8\" 0",
         "g:8: rule 2 has no action mark: give its slots (pre=, in=, post=) or 'none'"},
        {"rule 4 \"stmt: I_ADD8(reg,I_CNST8)\"", "rule 4 \"stmt: I_ADD8(I_ADD8(reg,reg),I_ADD8(reg,reg))\"",
         "g:10: rule 4 has 4 nonterminal leaves; a rule has at most three"},
        {"nonterm 2 reg", "nonterm 2 reg\nnonterm 3 spare", "g:3: nonterm spare: no rule leads to it from stmt"},
    };
    for (const Case &c : cases) {
        std::vector<std::string> got = faults(replaced(kBase, c.from, c.to));
        EXPECT_EQ(got, std::vector<std::string>{c.fault}) << c.to;
    }
}

// kBase's declarations (lines 1-6), then the rule lines of `layout`: "1" ..
// "4" stand for kBase's rules, anything else is a line of its own.
std::string laidOut(const std::vector<std::string> &layout)
{
    std::istringstream base(kBase);
    std::vector<std::string> rules;
    std::string text, line;
    while (std::getline(base, line)) {
        if (line.compare(0, 5, "rule ") == 0)
            rules.push_back(line);
        else
            text += line + "\n";
    }
    for (const std::string &item : layout) {
        bool rule = item.size() == 1 && item[0] >= '1' && item[0] <= '4';
        text += (rule ? rules[static_cast<size_t>(item[0] - '1')] : item) + "\n";
    }
    return text;
}

TEST(Matchgen, ClaimsNameExistingRulesWithoutOverlap)
{
    using Faults = std::vector<std::string>;
    EXPECT_EQ(faults(laidOut({"claim 1-2 family.cpp", "1", "2", "claim 3-4 other.cpp", "3", "4"})), Faults{});
    EXPECT_EQ(faults(laidOut({"claim 1-2 family.cpp", "1", "2", "claim 2-4 other.cpp", "3", "4"})),
              Faults{"g:10: claim other.cpp: rule 2 is already claimed by family.cpp (line 7)"});
    EXPECT_EQ(faults(laidOut({"claim 1-2 family.cpp", "1", "2", "claim 3,3-4 other.cpp", "3", "4"})),
              Faults{"g:10: claim other.cpp: rule 3 is claimed twice"});
    EXPECT_EQ(faults(laidOut({"claim 1-2 family.cpp", "1", "2", "claim 3-6 other.cpp", "3", "4"})),
              Faults{"g:10: claim other.cpp: rule 6 does not exist"});
    EXPECT_EQ(faults(laidOut({"claim 1-2 family.cpp", "1", "2", "claim 4-3 other.cpp", "3", "4"})),
              Faults{"g:10: claim: a rule range such as 2482-2509 expected, not '4-3'"});
    EXPECT_EQ(faults(laidOut({"claim 1-2 family.cpp", "1", "2", "claim 3-4", "3", "4"})),
              Faults{"g:10: claim 3-4: the owner (the action file) is missing"});
}

// Once a grammar has claims, each family (a claim's owner) has one claim
// line, and its rules stand in the block below it, up to the next claim, in
// ascending number: a rule added at the end of the file, away from its
// family, fails the build with the rule and its family named.
TEST(Matchgen, EachFamilyStandsInOneBlock)
{
    struct Case {
        std::vector<std::string> layout;
        const char *fault;
    };
    const Case cases[] = {
        {{"claim 1,4 fam", "1", "claim 2-3 oth", "2", "3", "4"},
         "g:12: rule 4 of the family fam stands in the block of oth (claim on line 9): move it into its family's "
         "block, below the claim on line 7"},
        {{"claim 1-2 fam", "1", "2", "claim 3 oth", "3", "4"},
         "g:12: rule 4 belongs to no family: it stands in the block of oth (claim on line 10); add it to its "
         "family's claim and block"},
        {{"1", "claim 1-4 fam", "2", "3", "4"},
         "g:7: rule 1 of the family fam stands above the first claim: move it into its family's block, below the "
         "claim on line 8"},
        {{"claim 1-2 fam", "1", "2", "claim 3 oth", "3", "claim 4 fam", "4"},
         "g:12: claim fam: the family is claimed on line 7 already: give a family one claim line, its rules in one "
         "block below it"},
        {{"claim 1-2 fam", "2", "1", "claim 3-4 oth", "3", "4"},
         "g:9: rule 1 stands below rule 2 in the block of fam: keep a family's rules in ascending number"},
        // Comments and blank lines stand anywhere.
        {{"# the family fam", "claim 1-2 fam", "1", "# rule 2", "2", "", "claim 3-4 oth", "3", "", "4"}, nullptr},
    };
    for (const Case &c : cases) {
        std::vector<std::string> want;
        if (c.fault != nullptr)
            want.push_back(c.fault);
        EXPECT_EQ(faults(laidOut(c.layout)), want) << c.layout[0] << " ...";
    }
}

// The numbers order the rules, whatever the order of the blocks: the same
// rules in other places give the same matcher.
TEST(Matchgen, RulesAreOrderedByNumberNotByPlace)
{
    Grammar first, second;
    ASSERT_EQ(faults(laidOut({"claim 1-2 fam", "1", "2", "claim 3-4 oth", "3", "4"}), &first),
              std::vector<std::string>{});
    ASSERT_EQ(faults(laidOut({"claim 3-4 oth", "3", "4", "claim 1-2 fam", "1", "2"}), &second),
              std::vector<std::string>{});
    for (size_t i = 0; i < second.rules.size(); ++i)
        EXPECT_EQ(second.rules[i].number, static_cast<int>(i) + 1);
    EXPECT_EQ(second.rulesOfOp[second.opByName["I_ADD8"]], (std::vector<int>{3, 4}));
    matchgen::EmitOptions options;
    options.dalvo = false;
    std::vector<matchgen::OutputFile> a = matchgen::emitMatcher(first, options),
                                      b = matchgen::emitMatcher(second, options);
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i)
        EXPECT_EQ(a[i].text, b[i].text) << a[i].name;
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

// A grammar with the volatile contract: steps, compound assignments and
// stores on objects in data memory (obj, and a bit-field read through
// I_IND8RAM8), in program memory (rom) and in the frame (stk). Lines 1-20
// declare, the rules follow, each case varies one line.
const char kVolatile[] =
    "nonterm 1 stmt\n"
    "nonterm 2 reg\n"
    "nonterm 3 obj\n"
    "nonterm 4 rom\n"
    "nonterm 5 stk\n"
    "nonterm 6 field\n"
    "op I_CNST8 0 \"a constant\"\n"
    "op I_IND8RAM8 1 \"an 8-bit object\"\n"
    "op I_ADD8A 2 \"'+='\"\n"
    "op I_MUL8AU 2 \"'*='\"\n"
    "op I_PREINC8RAM 1 \"'++'\"\n"
    "op I_TST8 1 \"a test\"\n"
    "op I_MOV8 2 \"'='\"\n"
    "volatile test isVolatileObject\n"
    "volatile kept I_ADD8A I_PREINC8RAM\n"
    "volatile rebuilt I_MUL8AU\n"
    "volatile store I_MOV8\n"
    "volatile rom rom\n"
    "volatile frame stk\n"
    "volatile field field\n"
    "rule 1 \"stmt: reg\" 0 none\n"
    "rule 2 \"reg: I_CNST8\" 0 none\n"
    "rule 3 \"stmt: I_ADD8A(obj,reg)\" 1 post=addInPlace() volatile=once\n"
    "rule 4 \"stmt: I_ADD8A(obj,I_CNST8)\" (costIf(R->size == 1 && !isVolatileObject(L), 1)) none volatile=refused\n"
    "rule 5 \"stmt: I_MUL8AU(obj,reg)\" 3 none volatile=rebuilt\n"
    "rule 6 \"reg: I_PREINC8RAM(obj)\" 2 none volatile=value\n"
    "rule 7 \"stmt: I_MUL8AU(I_IND8RAM8(field),reg)\" 4 none volatile=once\n"
    "rule 8 \"stmt: I_TST8(I_PREINC8RAM(obj))\" (costIf(!isVolatileObject(LL), 1)) none volatile=refused\n"
    "rule 9 \"stmt: I_ADD8A(rom,reg)\" 5 none\n"
    "rule 10 \"stmt: I_ADD8A(I_IND8RAM8(stk),reg)\" 5 none\n"
    "rule 11 \"stmt: I_MOV8(I_IND8RAM8(field),reg)\" 2 post=storeField() volatile=once\n"
    "rule 12 \"stmt: I_MOV8(obj,reg)\" 1 none\n"
    "rule 13 \"stmt: I_PREINC8RAM(obj)\" 1 none volatile=once\n";

// Every rule that works in place on an object in data memory says how it
// keeps the volatile contract; the generator refuses, naming the rule, one
// that does not (a new rule for += 1 that forgot it) and a mark that does
// not fit the rule. Objects in program memory and in the frame take none.
TEST(Matchgen, RefusesAnInPlaceRuleWithoutItsVolatileMark)
{
    ASSERT_EQ(faults(kVolatile), std::vector<std::string>{});
    struct Case {
        const char *from;
        const char *to;
        const char *fault;
    };
    const Case cases[] = {
        {"1 none volatile=once\n", "1 none volatile=once\nrule 14 \"stmt: I_ADD8A(obj,I_CNST8)\" 1 post=incf()\n",
         "g:34: rule 14 (\"stmt: I_ADD8A(obj,I_CNST8)\") works in place on an object in data memory (I_ADD8A on obj) "
         "and carries no volatile mark: mark it volatile=once, refused, rebuilt or value (the volatile contract, line "
         "14)"},
        {" none volatile=refused\nrule 9", " none\nrule 9",
         "g:28: rule 8 (\"stmt: I_TST8(I_PREINC8RAM(obj))\") works in place on an object in data memory "
         "(I_PREINC8RAM on obj) and carries no volatile mark: mark it volatile=once, refused, rebuilt or value (the "
         "volatile contract, line 14)"},
        {"(costIf(!isVolatileObject(LL), 1))", "(costIf(!isVolatileObject(L), 1))",
         "g:28: rule 8 (\"stmt: I_TST8(I_PREINC8RAM(obj))\") is marked volatile=refused, but its cost does not call "
         "isVolatileObject(LL): refuse a volatile object there, as in (costIf(!isVolatileObject(LL), 4))"},
        {"post=addInPlace() volatile=once", "post=addInPlace() volatile=rebuilt",
         "g:23: rule 3 (\"stmt: I_ADD8A(obj,reg)\") is marked volatile=rebuilt, but the translation keeps I_ADD8A in "
         "place on a volatile object (volatile kept, line 15): mark it once or refused"},
        {"4 none volatile=once", "4 none volatile=rebuilt",
         "g:27: rule 7 (\"stmt: I_MUL8AU(I_IND8RAM8(field),reg)\") is marked volatile=rebuilt, but its object is a "
         "bit-field, whose operations the translation leaves in place (volatile field, line 20): mark it once or "
         "refused"},
        {"rule 6 \"reg: I_PREINC8RAM(obj)\"", "rule 6 \"stmt: I_PREINC8RAM(obj)\"",
         "g:26: rule 6 (\"stmt: I_PREINC8RAM(obj)\") is marked volatile=value, but it yields no value (its left side "
         "is stmt): mark it once, refused or rebuilt"},
        // A value rule whose left side reaches stmt by a chain rule (reg:
        // rule 1): a statement ++x would take it unless a rule of its
        // pattern marked once derives stmt for less (rule 13).
        {"rule 13 \"stmt: I_PREINC8RAM(obj)\" 1 none volatile=once", "",
         "g:26: rule 6 (\"reg: I_PREINC8RAM(obj)\") is marked volatile=value, but reg derives stmt by chain rules (1) "
         "and no cheaper rule of its pattern marked once does, so a statement on a volatile object would take it and "
         "read the object again: add that rule, or mark this one volatile=refused, as in (costIf(!isVolatileObject(L), "
         "2)), where another rule covers the statement"},
        {"rule 13 \"stmt: I_PREINC8RAM(obj)\" 1 none", "rule 13 \"stmt: I_PREINC8RAM(obj)\" 2 none",
         "g:26: rule 6 (\"reg: I_PREINC8RAM(obj)\") is marked volatile=value, but reg derives stmt by chain rules (1) "
         "and no cheaper rule of its pattern marked once does, so a statement on a volatile object would take it and "
         "read the object again: add that rule, or mark this one volatile=refused, as in (costIf(!isVolatileObject(L), "
         "2)), where another rule covers the statement"},
        {"rule 13 \"stmt: I_PREINC8RAM(obj)\" 1 none volatile=once",
         "rule 13 \"stmt: I_PREINC8RAM(obj)\" (costIf(!isVolatileObject(L), 1)) none volatile=refused",
         "g:26: rule 6 (\"reg: I_PREINC8RAM(obj)\") is marked volatile=value, but reg derives stmt by chain rules (1) "
         "and no cheaper rule of its pattern marked once does, so a statement on a volatile object would take it and "
         "read the object again: add that rule, or mark this one volatile=refused, as in (costIf(!isVolatileObject(L), "
         "2)), where another rule covers the statement"},
        {"rule 9 \"stmt: I_ADD8A(rom,reg)\" 5 none", "rule 9 \"stmt: I_ADD8A(rom,reg)\" 5 none volatile=once",
         "g:29: rule 9 (\"stmt: I_ADD8A(rom,reg)\") works in place on no object in data memory: drop its volatile "
         "mark"},
        {"0 none\n", "0 none volatile=once\n",
         "g:21: rule 1 (\"stmt: reg\") works in place on no object in data memory: drop its volatile mark"},
        // A store works in place on a bit-field only (it reads the field's
        // byte and writes it back).
        {"2 post=storeField() volatile=once", "2 post=storeField()",
         "g:31: rule 11 (\"stmt: I_MOV8(I_IND8RAM8(field),reg)\") works in place on an object in data memory (I_MOV8 "
         "on I_IND8RAM8) and carries no volatile mark: mark it volatile=once, refused, rebuilt or value (the volatile "
         "contract, line 14)"},
        {"2 post=storeField() volatile=once", "2 post=storeField() volatile=rebuilt",
         "g:31: rule 11 (\"stmt: I_MOV8(I_IND8RAM8(field),reg)\") is marked volatile=rebuilt, but its object is a "
         "bit-field, whose operations the translation leaves in place (volatile field, line 20): mark it once or "
         "refused"},
        {"rule 12 \"stmt: I_MOV8(obj,reg)\" 1 none", "rule 12 \"stmt: I_MOV8(obj,reg)\" 1 none volatile=once",
         "g:32: rule 12 (\"stmt: I_MOV8(obj,reg)\") works in place on no object in data memory: drop its volatile "
         "mark"},
        // The lines of the contract and the marks themselves.
        {"volatile test isVolatileObject\n", "",
         "g:14: volatile: the test of a volatile object is not named (volatile test <helper>)"},
        {"volatile rebuilt I_MUL8AU", "volatile rebuilt I_MUL8AU I_ADD8A",
         "g:16: volatile rebuilt: 'I_ADD8A' is named on line 15 already"},
        {"volatile rebuilt I_MUL8AU", "volatile rebuilt I_MUL8AU obj", "g:16: volatile rebuilt: 'obj' is no operator"},
        {"volatile field field", "volatile field I_TST8", "g:20: volatile field: 'I_TST8' is no nonterminal"},
        {"volatile rom rom", "volatile rom romm", "g:18: volatile rom: 'romm' is neither an operator nor a nonterminal"},
        {"volatile rom rom", "volatile ram rom", "g:18: volatile: kept, rebuilt, store, rom, frame, field or test expected, not 'ram'"},
        {"volatile frame stk", "volatile frame", "g:19: volatile frame: a name at least expected"},
        {"volatile=value", "volatile=sometimes", "g:26: rule 6: volatile= once, refused, rebuilt or value expected, not 'sometimes'"},
        {"volatile=value", "volatile=value volatile=once", "g:26: rule 6: the mark volatile= is given twice"},
    };
    for (const Case &c : cases) {
        std::vector<std::string> got = faults(replaced(kVolatile, c.from, c.to));
        EXPECT_EQ(got, std::vector<std::string>{c.fault}) << c.to;
    }
    // The chain's own cost counts: rule 13 at 2 is below rule 6's 2 plus a
    // chain rule of 1.
    const std::string dearerChain =
        replaced(replaced(kVolatile, "rule 1 \"stmt: reg\" 0", "rule 1 \"stmt: reg\" 1"),
                 "rule 13 \"stmt: I_PREINC8RAM(obj)\" 1", "rule 13 \"stmt: I_PREINC8RAM(obj)\" 2");
    EXPECT_EQ(faults(dearerChain), std::vector<std::string>{});
}

// The base rules (1-2722) of the real grammar keep the numbers the matcher
// was laid out for: nonterminals, chain rules and closures, the packing of
// the state's rule fields and the kid lists. The rules
// added from 2723 on change none of them; a change to a base rule shows
// here and should be deliberate.
TEST(Matchgen, TheBaseRulesKeepTheirNumbers)
{
    constexpr int kBaseRules = 2722;
    Grammar g;
    ASSERT_EQ(faults(readGrammarFile(), &g), std::vector<std::string>{});
    ASSERT_GE(g.ruleCount, kBaseRules);
    // The base rules' 143 nonterminals, then those of the added ones: sXstk,
    // the pushes of '?:' as an argument, and an element of a call's result.
    ASSERT_EQ(g.nonterminals.size(), 148u);
    EXPECT_EQ(g.nonterminals[0].name, "stmt");
    EXPECT_EQ(g.nonterminals[143].name, "sXstk");
    EXPECT_EQ(g.nonterminals[144].name, "pushX");
    EXPECT_EQ(g.nonterminals[145].name, "pcondX");
    EXPECT_EQ(g.nonterminals[146].name, "pushcondX");
    EXPECT_EQ(g.nonterminals[147].name, "sXelem");

    int chains = 0;
    std::set<int> closures;
    std::vector<int> counts(g.nonterminals.size() + 1, 0);
    std::set<std::vector<int>> kidLists = {{}};
    for (int n = 1; n <= kBaseRules; ++n) {
        const matchgen::Rule &r = g.rules[n - 1];
        if (r.chain) {
            ++chains;
            closures.insert(r.pattern.nt);
        }
        ++counts[r.lhs];
        kidLists.insert(r.kidNts);
    }
    EXPECT_EQ(chains, 208);
    EXPECT_EQ(closures.size(), 107u);
    EXPECT_EQ(kidLists.size(), 435u);

    // Each nonterminal's field as wide as its rule count needs (one bit at
    // least), packed into 32-bit words in nonterminal order.
    int word = 0, bit = 0, used = 0;
    std::map<int, std::vector<int>> field;    // nt -> {word, first bit, last bit}
    for (int nt = 1; nt <= 143; ++nt) {
        int width = 1;
        while ((counts[nt] >> width) != 0)
            ++width;
        if (bit + width > 32) {
            ++word;
            bit = 0;
        }
        field[nt] = {word, bit, bit + width - 1};
        bit += width;
        used += width;
    }
    EXPECT_EQ(word + 1, 16);
    EXPECT_EQ(used, 463);
    EXPECT_EQ(field[1], (std::vector<int>{0, 0, 8}));       // stmt
    EXPECT_EQ(field[5], (std::vector<int>{0, 26, 30}));     // v8ram16
    EXPECT_EQ(field[6], (std::vector<int>{1, 0, 5}));       // v16ram16
    EXPECT_EQ(field[142][0], 14);
    EXPECT_EQ(field[143], (std::vector<int>{15, 0, 1}));    // tmpX, alone in the last word
}

}  // namespace
