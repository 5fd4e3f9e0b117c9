// The tree matcher generated from gendalvoscript: the state and _rule, the
// closures, labelling of built trees, _kids, and the fatal reports.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "matcher_fixture.h"
#include "matcherstates.h"

namespace {

// Runs f with the standard output on the standard error, where a death test
// reads what the dying process printed.
template <typename F>
void onStderr(F f)
{
    std::fflush(stdout);
    dup2(2, 1);
    f();
}

TEST_F(MatcherTest, RuleDecodesTheFieldOfTheGoal)
{
    EXPECT_EQ(_rule(nullptr, NT_stmt), 0);
    EXPECT_EQ(_rule(nullptr, kNtCount), 0);
    PcodellNode *n = fresh();
    EXPECT_EQ(rule(n, NT_stmt), 0);
    setMatcherField(n->state, NT_stmt, 1);
    EXPECT_EQ(rule(n, NT_stmt), 1);
    setMatcherField(n->state, NT_stmt, 503);
    EXPECT_EQ(rule(n, NT_stmt), 2509);
    // The fields do not overlap: the neighbours keep their values.
    setMatcherField(n->state, NT_pstk, 7);
    setMatcherField(n->state, NT_wreg, 1);
    EXPECT_EQ(rule(n, NT_stmt), 2509);
    EXPECT_EQ(rule(n, NT_pstk), 2650);
    EXPECT_EQ(rule(n, NT_wreg), 44);
    setMatcherField(n->state, NT_pstk, 2);
    EXPECT_EQ(rule(n, NT_stmt), 2509);
    EXPECT_EQ(rule(n, NT_pstk), 2577);
    EXPECT_EQ(rule(n, NT_wreg), 44);
    // Every field value a labeller writes decodes to a rule of that left side.
    for (int nt = 1; nt <= kNtCount; ++nt) {
        int rules = sNtRuleDecodeStart[nt + 1] - sNtRuleDecodeStart[nt] - 1;
        for (int k = 1; k <= rules; ++k) {
            int r = sNtRuleDecode[sNtRuleDecodeStart[nt] + k];
            EXPECT_EQ(std::strncmp(sRuleTexts[r], sNtNames[nt], std::strlen(sNtNames[nt])), 0) << r;
            EXPECT_EQ(sRuleTexts[r][std::strlen(sNtNames[nt])], ':') << r;
        }
    }
    // Nothing derives v8stk and bitfrom.
    EXPECT_EQ(sNtRuleDecodeStart[NT_v8stk + 1] - sNtRuleDecodeStart[NT_v8stk], 1);
    EXPECT_EQ(sNtRuleDecodeStart[NT_bitfrom + 1] - sNtRuleDecodeStart[NT_bitfrom], 1);
    // The goal's field holds the number of every stmt rule, the added ones
    // included (at least 9 bits for the base ones).
    const int stmtRules = sNtRuleDecodeStart[NT_stmt + 1] - sNtRuleDecodeStart[NT_stmt] - 1;
    EXPECT_GE(sNtFields[NT_stmt].width, 9);
    EXPECT_LT(stmtRules, 1 << sNtFields[NT_stmt].width);
    EXPECT_GE(stmtRules, 1 << (sNtFields[NT_stmt].width - 1));
    // The fields fill the words in the nonterminals' order: the last one
    // lies in the last word.
    EXPECT_EQ(sNtFields[NT_v16ram16].word, 1);
    EXPECT_EQ(sNtFields[kNtCount].word, kStateWords - 1);
}

TEST_F(MatcherTest, ClosuresFollowTheChainRulesInDescendingOrder)
{
    PcodellNode *v = fresh();
    record(v, NT_v8ram8, 5, closure_v8ram8);
    expectDerivations(v, {{NT_v8ram8, 5, 0},
                          {NT_v8ram16, 5, 2703},
                          {NT_stmt, 5, 12},
                          {NT_wreg, 6, 2587},
                          {NT_rv8ram16, 7, 2566},
                          {NT_rv8ram8, 7, 2713},
                          {NT_aarg8, 7, 105},
                          {NT_barg8, 7, 106},
                          {NT_tmp8, 107, 2718}});

    PcodellNode *b = fresh();
    record(b, NT_bnzero, 0, closure_bnzero);
    expectDerivations(b, {{NT_bnzero, 0, 0},
                          {NT_nbool, 1, 1685},
                          {NT_bool, 1, 1683},
                          {NT_bzero, 1, 1662},
                          {NT_wreg, 5, 1836},
                          {NT_stmt, 5, 10},
                          {NT_rv8ram8, 6, 2701},
                          {NT_rv8ram16, 7, 2702},
                          {NT_rv16ram8, 7, 1840},
                          {NT_rv16ram16, 8, 1838},
                          {NT_aarg8, 7, 105},
                          {NT_barg8, 7, 106},
                          {NT_aarg16, 7, 515},
                          {NT_barg16, 7, 516},
                          {NT_tmp8, 106, 2718},
                          {NT_v8ram8, 106, 2708},
                          {NT_v8ram16, 106, 2703},
                          {NT_tmp16, 107, 2719},
                          {NT_v16ram8, 107, 2709},
                          {NT_v16ram16, 107, 2704}});

    PcodellNode *r = fresh();
    record(r, NT_rv16ram16, 0, closure_rv16ram16);
    expectDerivations(r, {{NT_rv16ram16, 0, 0},
                          {NT_rv16ram8, 0, 2714},
                          {NT_aarg16, 0, 515},
                          {NT_barg16, 0, 516},
                          {NT_tmp16, 100, 2719},
                          {NT_v16ram8, 100, 2709},
                          {NT_v16ram16, 100, 2704},
                          {NT_stmt, 100, 13}});
}

TEST_F(MatcherTest, LabelsLeavesAndAssignments)
{
    PcodellNode *c = label(cnst(I_CNST8, 7));
    expectDerivations(c, {{NT_cnst8, 0, 2604},
                          {NT_stmt, 0, 31},
                          {NT_wreg, 1, 2595},
                          {NT_rv8ram8, 2, 2701},
                          {NT_rv8ram16, 3, 2702},
                          {NT_aarg8, 3, 105},
                          {NT_barg8, 3, 106},
                          {NT_tmp8, 102, 2718},
                          {NT_v8ram8, 102, 2708},
                          {NT_v8ram16, 102, 2703}});

    // x += y on two bytes of the access bank.
    PcodellNode *add = label(node(I_ADD8A, access(), access()));
    EXPECT_EQ(cost(add->left, NT_obj8ram8), 0);
    EXPECT_EQ(rule(add->left, NT_obj8ram8), 2551);
    EXPECT_EQ(rule(add->left->left, NT_pram8), 2510);
    EXPECT_EQ(cost(add->right, NT_wreg), 1);
    EXPECT_EQ(cost(add, NT_v8ram8), 2);
    EXPECT_EQ(rule(add, NT_v8ram8), 124);
    EXPECT_EQ(cost(add, NT_v8ram16), 2);
    EXPECT_EQ(cost(add, NT_stmt), 2);
    EXPECT_EQ(rule(add, NT_stmt), 12);

    // A node labelled twice gets a new state with the same contents, and
    // the states of the first labelling are given back (the pool may serve
    // one of them again).
    auto contents = [](const PcodellNode *n) {
        std::vector<int> c;
        for (int nt = 1; nt <= kNtCount; ++nt) {
            c.push_back(cost(n, nt));
            c.push_back(rule(n, nt));
            c.push_back(matcherPenalized(n->state, nt) ? 1 : 0);
        }
        return c;
    };
    const std::vector<int> before = contents(add);
    const std::size_t live = countLiveMatcherStates();
    _label(add);
    EXPECT_EQ(countLiveMatcherStates(), live);
    EXPECT_EQ(contents(add), before);
}

TEST_F(MatcherTest, FloatComparisonsAndStatementLeaves)
{
    // Two banked floats: the right one as bargF costs 8 (v32ram16 -> rv32ram16 +8).
    PcodellNode *lt = label(node(I_LTF, banked(I_IND32RAM16), banked(I_IND32RAM16)));
    EXPECT_EQ(cost(lt->right, NT_bargF), 8);
    EXPECT_EQ(cost(lt, NT_bnzero), 19);
    EXPECT_EQ(rule(lt, NT_bnzero), 1598);
    EXPECT_EQ(cost(lt, NT_wreg), 18);
    EXPECT_EQ(rule(lt, NT_wreg), 1606);
    EXPECT_EQ(cost(lt, NT_rv16ram8), 20);
    EXPECT_EQ(rule(lt, NT_rv16ram8), 1614);
    EXPECT_EQ(cost(lt, NT_rv16ram16), 21);
    EXPECT_EQ(rule(lt, NT_rv16ram16), 1622);

    PcodellNode *lab = label(node(I_LABEL));
    expectDerivations(lab, {{NT_label, 0, 1633}, {NT_stmt, 0, 1632}});
    PcodellNode *jmp = label(node(I_JMP));
    expectDerivations(jmp, {{NT_stmt, 2, 1631}});
    struct Leaf {
        int opcode;
        int rule;
    };
    for (Leaf l : {Leaf{I_DECL, 1}, Leaf{I_BFUNCT, 2}, Leaf{I_EFUNCT, 3}, Leaf{I_BBLOCK, 4}, Leaf{I_EBLOCK, 5},
                   Leaf{I_ASM, 6}, Leaf{I_PRAGMA, 7}}) {
        PcodellNode *n = label(node(l.opcode));
        EXPECT_EQ(rule(n, NT_stmt), l.rule) << l.opcode;
        EXPECT_EQ(cost(n, NT_stmt), 0) << l.opcode;
    }
}

TEST_F(MatcherTest, OperatorsWithoutRulesDeriveNothing)
{
    for (int opcode : {I_NE8, I_NE32, I_LTE8S, I_GTE32U}) {
        PcodellNode *ne = label(node(opcode, access(), cnst(I_CNST8, 1)));
        EXPECT_EQ(ne->left->state, nullptr);
        EXPECT_EQ(ne->right->state, nullptr);
        expectDerivations(ne, {});
    }
}

// The labelling keeps its own stack: a very deep tree cannot exhaust the
// call stack.
TEST_F(MatcherTest, LabelsAVeryDeepTree)
{
    PcodellNode *tree = node(I_NOP);
    for (int i = 0; i < 100000; ++i)
        tree = node(I_RIGHT, tree, node(I_NOP));
    label(tree);
    EXPECT_EQ(cost(tree, NT_stmt), 0);
    EXPECT_EQ(rule(tree, NT_stmt), 43);
}

TEST_F(MatcherTest, KidsFollowTheRulesShape)
{
    PcodellNode *kids[4];
    auto reset = [&] { kids[0] = kids[1] = kids[2] = kids[3] = nullptr; };
    PcodellNode *sentinel = node(I_NOP);
    trees.push_back(sentinel);

    // A chain rule: the node itself.
    PcodellNode *n = label(cnst(I_CNST8, 1));
    reset();
    _kids(n, 31, kids);
    EXPECT_EQ(kids[0], n);
    // stmt: I_DECL has none and leaves the array alone.
    kids[0] = sentinel;
    _kids(label(node(I_DECL)), 1, kids);
    EXPECT_EQ(kids[0], sentinel);
    // wreg: I_MUL8S(I_CNST8,wreg): the right kid only.
    PcodellNode *mul = node(I_MUL8S, cnst(I_CNST8, 2), access());
    trees.push_back(mul);
    reset();
    _kids(mul, 181, kids);
    EXPECT_EQ(kids[0], mul->right);
    EXPECT_EQ(kids[1], nullptr);
    // wreg: I_COND8(bool,I_LEFT(cond8,label)): L, R.L, R.R.
    PcodellNode *cond = node(I_COND8, node(I_NOP), node(I_LEFT, node(I_NOP), node(I_LABEL)));
    trees.push_back(cond);
    reset();
    _kids(cond, 1686, kids);
    EXPECT_EQ(kids[0], cond->left);
    EXPECT_EQ(kids[1], cond->right->left);
    EXPECT_EQ(kids[2], cond->right->right);
    // Rule 504: one kid six levels down.
    PcodellNode *deep = node(I_NOP);
    PcodellNode *tree = node(I_IF, node(I_TST8, node(I_LNOT, node(I_TST8, node(I_LNOT, node(I_TST8, deep))))));
    trees.push_back(tree);
    reset();
    _kids(tree, 504, kids);
    EXPECT_EQ(kids[0], deep);
    EXPECT_EQ(kids[1], nullptr);
}

// For every rule: a tree of its pattern's shape, read from its text, gives
// _kids the nodes at the pattern's nonterminal leaves in kid-list order.
TEST_F(MatcherTest, KidsOfEveryRuleAreItsNonterminalLeaves)
{
    for (int r = 1; r <= kRuleCount; ++r) {
        const char *text = std::strchr(sRuleTexts[r], ':') + 2;
        std::vector<PcodellNode *> leaves;
        // A node per name: operators get kids, nonterminals are leaves.
        std::vector<PcodellNode *> open;
        PcodellNode *root = nullptr;
        std::string name;
        auto finish = [&](bool operatorName) {
            PcodellNode *n = node(I_NOP);
            if (!operatorName)
                leaves.push_back(n);
            if (open.empty())
                root = n;
            else if (open.back()->left == nullptr)
                open.back()->left = n;
            else
                open.back()->right = n;
            return n;
        };
        for (const char *c = text;; ++c) {
            if (*c == '(') {
                open.push_back(finish(true));
                name.clear();
            } else if (*c == ',' || *c == ')' || *c == '\0') {
                if (!name.empty())
                    finish(name.compare(0, 2, "I_") == 0);
                name.clear();
                if (*c == ')')
                    open.pop_back();
                if (*c == '\0')
                    break;
            } else {
                name += *c;
            }
        }
        trees.push_back(root);
        PcodellNode *kids[3] = {nullptr, nullptr, nullptr};
        _kids(root, r, kids);
        size_t count = 0;
        while (sRuleKidNts[r][count] != 0)
            ++count;
        ASSERT_EQ(count, leaves.size()) << sRuleTexts[r];
        ASSERT_LE(count, 3u) << sRuleTexts[r];
        for (size_t i = 0; i < count; ++i)
            EXPECT_EQ(kids[i], leaves[i]) << sRuleTexts[r] << " kid " << i;
    }
}

TEST_F(MatcherTest, FatalReportsEndTheCompilerWithStatus1)
{
    using testing::Eq;
    using testing::ExitedWithCode;
    EXPECT_EXIT(onStderr([] { _label(nullptr); }), ExitedWithCode(1), Eq("Null tree\n\n"));
    EXPECT_EXIT(onStderr([this] { _label(node(I_ADD8, access(), nullptr)); }), ExitedWithCode(1),
                Eq("Null tree\n\n"));
    EXPECT_EXIT(onStderr([this] { _label(node(99)); }), ExitedWithCode(1), Eq("Bad terminal 99\n"));
    EXPECT_EXIT(onStderr([this] { _label(node(429)); }), ExitedWithCode(1), Eq("Bad terminal 429\n"));
    EXPECT_EXIT(onStderr([this] { _label(node(I_ADD8, access(), node(I_NEF, access(), access()))); }),
                ExitedWithCode(1), Eq("Bad terminal I_NEF\n"));
    for (int opcode : {I_BFILE, I_EFILE, I_GOTO}) {
        EXPECT_EXIT(onStderr([&] { _label(node(opcode)); }), ExitedWithCode(1),
                    Eq(std::string("Bad terminal ") + lookupOpcodeName(opcode) + "\n"));
    }
    EXPECT_EXIT(onStderr([] { _rule(nullptr, 0); }), ExitedWithCode(1), Eq("Bad goal nonterminal 0\n\n"));
    EXPECT_EXIT(onStderr([] { _rule(nullptr, kNtCount + 1); }), ExitedWithCode(1),
                Eq("Bad goal nonterminal " + std::to_string(kNtCount + 1) + "\n\n"));
    PcodellNode *kids[3];
    PcodellNode *n = label(node(I_DECL));
    EXPECT_EXIT(onStderr([&] { _kids(nullptr, 1, kids); }), ExitedWithCode(1), Eq("Null tree\n\n"));
    EXPECT_EXIT(onStderr([&] { _kids(n, 1, nullptr); }), ExitedWithCode(1), Eq("Null kids\n\n"));
    EXPECT_EXIT(onStderr([&] { _kids(n, 0, kids); }), ExitedWithCode(1), Eq("Bad rule number 0\n\n"));
    EXPECT_EXIT(onStderr([&] { _kids(n, kRuleCount + 1, kids); }), ExitedWithCode(1),
                Eq("Bad rule number " + std::to_string(kRuleCount + 1) + "\n\n"));
}

}  // namespace
