// The generated matcher's scheme on a small grammar of its own
// (testgrammar.gram): ties in labellers and closures, penalties, a kid
// that nothing derives, cost expressions over the pattern's nodes, action
// tables built from the slots, and the words of an uncovered tree.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "const.h"
#include "describeuncovered.h"
#include "ltcore.h"
#include "pcodell.h"
#include "pcodellvtbl.h"
#include "tgfamilies.h"
#include "tgmatcher.h"

namespace {

std::vector<std::string> sGrammarLog;

}  // namespace

void tgLog(PcodellNode *node, int rule, int slot)
{
    sGrammarLog.push_back(std::to_string(rule) + "/" + std::to_string(slot) + "@" + lookupOpcodeName(node->opcode));
}

int tgPenalty(const PcodellNode *node)
{
    return node->size == 1 ? 0 : 10000;
}

int tgByte(const PcodellNode *node)
{
    return static_cast<uint8_t>(node->data.expr.cnst.value.value.int8);
}

namespace {

class TestGrammarTest : public ::testing::Test {
protected:
    void SetUp() override { selectPcodellVtblForFamily(CORE_DALVO); }
    void TearDown() override
    {
        for (PcodellNode *tree : trees)
            freePcodellTree(tree);
        releasePcodellRecords();
        sGrammarLog.clear();
    }

    PcodellNode *node(int opcode, PcodellNode *left = nullptr, PcodellNode *right = nullptr)
    {
        return newPcodellNode(opcode, left, right, makeSourcePos(1, "t.c"));
    }
    PcodellNode *cnst(int value)
    {
        PcodellNode *n = node(I_CNST8);
        n->data.expr.cnst.value = makeConstValue(CHAR_TYPE, static_cast<uint32_t>(value));
        return n;
    }
    PcodellNode *byteObject() { return node(I_IND8RAM8, node(I_IDRAM8)); }
    // Labels the tree, which the fixture frees at the end.
    PcodellNode *label(PcodellNode *tree)
    {
        trees.push_back(tree);
        tg::_label(tree);
        return tree;
    }
    static int cost(const PcodellNode *n, int nt) { return tg::matcherCost(tg::matcherState(n), nt); }
    static int rule(const PcodellNode *n, int nt) { return tg::_rule(tg::matcherState(n), nt); }

    std::vector<PcodellNode *> trees;
};

TEST_F(TestGrammarTest, TiesKeepTheLowerRuleInALabellerAndTheHigherInAClosure)
{
    // Rules 5 (reg + con) and 6 (con + reg) both cost 1 + 0 + 1.
    PcodellNode *add = label(node(I_ADD8, cnst(1), cnst(2)));
    EXPECT_EQ(cost(add, tg::NT_reg), 2);
    EXPECT_EQ(rule(add, tg::NT_reg), 5);

    // The closure of mem tries 10 before 8 (both "reg: mem" +2) and then
    // "stmt: mem" at 0, which replaces "stmt: reg" recorded through reg.
    PcodellNode *object = label(byteObject());
    EXPECT_EQ(rule(object, tg::NT_mem), 7);
    EXPECT_EQ(cost(object, tg::NT_reg), 2);
    EXPECT_EQ(rule(object, tg::NT_reg), 10);
    EXPECT_EQ(cost(object, tg::NT_stmt), 0);
    EXPECT_EQ(rule(object, tg::NT_stmt), 2);
    EXPECT_EQ(cost(object, tg::NT_tmp), 102);
}

TEST_F(TestGrammarTest, ThreePenaltiesAreChosenFourAreNot)
{
    // Each level costs 10000 unless its size is 1.
    PcodellNode *three = label(node(I_COM8, node(I_COM8, cnst(0))));
    EXPECT_EQ(cost(three, tg::NT_pen), 30000);
    EXPECT_EQ(rule(three, tg::NT_stmt), 13);

    PcodellNode *four = label(node(I_COM8, node(I_COM8, node(I_COM8, cnst(0)))));
    EXPECT_EQ(cost(four->left, tg::NT_pen), 30000);
    EXPECT_EQ(cost(four, tg::NT_pen), tg::kNoCost);
    EXPECT_EQ(rule(four, tg::NT_pen), 0);
    EXPECT_EQ(rule(four, tg::NT_stmt), 0);

    PcodellNode *paid = node(I_COM8, node(I_COM8, node(I_COM8, cnst(0))));
    paid->size = 1;
    label(paid);
    EXPECT_EQ(cost(paid, tg::NT_pen), 30000);
}

TEST_F(TestGrammarTest, ADerivationWithoutPenaltyIsNeverTooExpensive)
{
    // 40000 sums (reg + con, 1 each) cost more than the limit at which a
    // derivation bearing a penalty is dropped (four penalties above), and
    // are still covered.
    PcodellNode *sum = node(I_ADD8, cnst(1), cnst(2));
    for (int i = 1; i < 40000; ++i)
        sum = node(I_ADD8, sum, cnst(3));
    label(sum);
    EXPECT_EQ(cost(sum, tg::NT_reg), 40001);
    EXPECT_EQ(rule(sum, tg::NT_stmt), 1);
}

TEST_F(TestGrammarTest, ARuleWhoseKidNothingDerivesNeverRecords)
{
    PcodellNode *sub = label(node(I_SUB8, cnst(1), cnst(2)));
    for (int nt = 1; nt <= tg::kNtCount; ++nt)
        EXPECT_EQ(cost(sub, nt), tg::kNoCost) << nt;
    EXPECT_EQ(tg::kMatcherTables.describeUncovered(sub), "'-' on bytes");
}

TEST_F(TestGrammarTest, CostExpressionsReadThePatternsNodes)
{
    // Rule 15 reads the constant at R (2: cost 1); rule 16 adds the node's size.
    PcodellNode *twice = label(node(I_MUL8S, byteObject(), cnst(2)));
    EXPECT_EQ(cost(twice, tg::NT_reg), 1);
    EXPECT_EQ(rule(twice, tg::NT_reg), 15);

    PcodellNode *thrice = node(I_MUL8S, byteObject(), cnst(3));
    thrice->size = 4;
    label(thrice);
    EXPECT_EQ(cost(thrice, tg::NT_reg), 5 + 4 + 2 + 1);
    EXPECT_EQ(rule(thrice, tg::NT_reg), 16);
}

TEST_F(TestGrammarTest, ActionTablesCallTheSlotsFamilyFunctions)
{
    const MatcherTables &t = tg::kMatcherTables;
    EXPECT_EQ(t.ruleCount, 19);
    EXPECT_EQ(t.ntCount, 7);
    EXPECT_STREQ(t.ruleTexts[5], "reg: I_ADD8(reg,con)");
    EXPECT_EQ(t.ruleTexts[0], nullptr);
    ASSERT_NE(t.preActions[5], nullptr);
    ASSERT_NE(t.inActions[5], nullptr);
    ASSERT_NE(t.postActions[5], nullptr);
    ASSERT_NE(t.postActions[4], nullptr);
    for (int r : {0, 1, 2, 3, 6, 18}) {
        EXPECT_EQ(t.preActions[r], nullptr) << r;
        EXPECT_EQ(t.inActions[r], nullptr) << r;
        EXPECT_EQ(t.postActions[r], nullptr) << r;
    }
    EXPECT_EQ(t.preActions[4], nullptr);

    PcodellNode *add = label(node(I_ADD8, cnst(1), cnst(2)));
    t.preActions[5](add);
    t.inActions[5](add);
    t.postActions[5](add);
    t.postActions[4](add->right);
    EXPECT_EQ(sGrammarLog, (std::vector<std::string>{"5/1@I_ADD8", "5/2@I_ADD8", "5/3@I_ADD8", "4/3@I_CNST8"}));

    // The kid lists and _kids through the record.
    EXPECT_EQ(t.ruleKidNts[5][0], tg::NT_reg);
    EXPECT_EQ(t.ruleKidNts[5][1], tg::NT_con);
    EXPECT_EQ(t.ruleKidNts[5][2], 0);
    PcodellNode *kids[3] = {nullptr, nullptr, nullptr};
    t.kids(add, 5, kids);
    EXPECT_EQ(kids[0], add->left);
    EXPECT_EQ(kids[1], add->right);
    EXPECT_EQ(t.rule(add->state, tg::NT_reg), 5);
}

TEST_F(TestGrammarTest, TheWordsNameTheLowestUnderivedNode)
{
    const MatcherTables &t = tg::kMatcherTables;
    // A kid that derives only stmt: its value is what is missing.
    PcodellNode *valueOfNot = label(node(I_COM8, node(I_LNOT, cnst(1))));
    EXPECT_EQ(t.describeUncovered(valueOfNot), "value of '!' on a byte");
    // The object's place stands for {where}.
    PcodellNode *assign = label(node(I_ADD8, node(I_ADD8A, byteObject(), cnst(1)), cnst(2)));
    EXPECT_EQ(t.describeUncovered(assign), "'+=' on a byte in near RAM");
    // An operator without rules: its kids are not labelled, it is the lowest.
    PcodellNode *ne = label(node(I_NE8, cnst(1), cnst(2)));
    EXPECT_EQ(ne->left->state, nullptr);
    EXPECT_EQ(t.describeUncovered(ne), "'!=' on bytes");
    // A covered root has nothing to say.
    EXPECT_EQ(t.describeUncovered(label(cnst(1))), "");
}

// A bit-field is named as such (the byte the words name is the field), where
// the object holding it lies: in the frame, through a pointer, through a far
// program-memory pointer.
TEST_F(TestGrammarTest, TheWordsNameABitFieldWhereItsObjectLies)
{
    const MatcherTables &t = tg::kMatcherTables;
    auto field = [&](int indirection, int bitField, PcodellNode *address) {
        return node(indirection, node(bitField, node(indirection, address)));
    };
    PcodellNode *onTheStack = label(node(I_MOD8AU, field(I_IND8RAM16, I_BITFRAM16, node(I_IDSTK)), cnst(3)));
    EXPECT_EQ(t.describeUncovered(onTheStack), "'%=' on a bit-field on the stack");
    PcodellNode *pointer = node(I_IND16RAM16, node(I_IDRAM16));
    PcodellNode *throughAPointer = label(node(I_DIV8AS, field(I_IND8RAM16, I_BITFRAM16, pointer), cnst(3)));
    EXPECT_EQ(t.describeUncovered(throughAPointer), "'/=' on a bit-field through a pointer");
    PcodellNode *farPointer = node(I_IND24RAM16, node(I_IDRAM16));
    PcodellNode *farRom = label(node(I_BOR8A, field(I_IND8ROM24, I_BITFROM24, farPointer), cnst(3)));
    EXPECT_EQ(t.describeUncovered(farRom), "'|=' on a bit-field through a far program-memory pointer");
    // Not a field: the object's own words.
    PcodellNode *byte = label(node(I_BOR8A, node(I_IND8RAM8, node(I_IDRAM8)), cnst(3)));
    EXPECT_EQ(t.describeUncovered(byte), "'|=' on an 8-bit object in near RAM");
}

}  // namespace
