// The selector's driver on a small grammar of its own (selectorgrammar.gram)
// with action tables that log: the order of the actions, the trace, the
// temporaries of a statement, error 1190 for a tree no rule covers and the
// fatal error for a tree that was covered but cannot be reduced; then the
// real grammar's trace of a declaration.
#include "sequence_fixture.h"

#include <cstdlib>
#include <string>
#include <vector>

#include "gendalvo16.h"
#include "gendalvotmp.h"
#include "gensettings.h"
#include "matcherstates.h"
#include "matchertables.h"
#include "selector.h"
#include "sgmatcher.h"

namespace {

std::vector<std::string> sLog;
const char *const kSlotNames[] = {"", "pre", "in", "post"};

template <int Rule, int Slot> void logAction(PcodellNode *node)
{
    sLog.push_back(std::to_string(Rule) + " " + kSlotNames[Slot] + " " + lookupOpcodeName(node->opcode));
}

// "val: I_RIGHT(stmt,val)" takes a 2-byte temporary before its kids, and
// with rightPreHolding also writes it (it holds a value from then on); the
// log tells where it is and whether it is held once the `stmt` kid is
// reduced.
void rightPre(PcodellNode *node)
{
    allocTempForNode(node, 2);
    sLog.push_back("4 pre temp " + std::to_string(node->temp.offset));
}
void rightPreHolding(PcodellNode *node)
{
    rightPre(node);
    emitMovwf(node->temp, ACCESS_BANK, node->pos);
}
void rightIn(PcodellNode *node)
{
    sLog.push_back("4 in temp " + std::to_string(node->temp.offset) + " held " +
                   (tempInUse(static_cast<uint32_t>(node->temp.offset)) ? "yes" : "no"));
}
// "val: I_CNST8" and the operators "val: I_ADD8(val,val)" compute their
// value into a byte of temporary of their own; "val: I_SUB8(val,val)" hands
// its left kid's value up as its own.
void valueIntoTemp(PcodellNode *node, const char *rule)
{
    allocTempForNode(node, 1);
    emitMovwf(node->temp, ACCESS_BANK, node->pos);
    node->result = node->temp;
    sLog.push_back(std::string(rule) + " temp " + std::to_string(node->temp.offset));
}
void cnstPost(PcodellNode *node) { valueIntoTemp(node, "3"); }
void addPost(PcodellNode *node) { valueIntoTemp(node, "6"); }
void subPost(PcodellNode *node)
{
    node->result = node->left->result;
    sLog.push_back("8 hands up " + std::to_string(node->result.offset));
}
// "stmt: I_DECL" takes a byte of temporary: it must not get the parent's.
void declPre(PcodellNode *node)
{
    allocTempForNode(node, 1);
    sLog.push_back("1 pre temp " + std::to_string(node->temp.offset));
}

constexpr int kRules = 8;

class SelectorTest : public SequenceTest {
protected:
    void SetUp() override
    {
        SequenceTest::SetUp();
        sLog.clear();
        tables = sg::kMatcherTables;
        for (int r = 0; r <= kRules; ++r)
            pre[r] = in[r] = post[r] = nullptr;
        pre[1] = logAction<1, 1>, in[1] = logAction<1, 2>, post[1] = logAction<1, 3>;
        pre[2] = logAction<2, 1>, in[2] = logAction<2, 2>, post[2] = logAction<2, 3>;
        post[3] = logAction<3, 3>;
        in[4] = logAction<4, 2>, post[4] = logAction<4, 3>;
        post[5] = logAction<5, 3>;
        pre[6] = logAction<6, 1>, in[6] = logAction<6, 2>, post[6] = logAction<6, 3>;
        tables.preActions = pre;
        tables.inActions = in;
        tables.postActions = post;
        selectorUseTables(&tables);
        createTempDataSymbol();
    }
    void TearDown() override
    {
        selectorUseTables(nullptr);
        freePcodellList(list);
        sLog.clear();
        SequenceTest::TearDown();
    }

    PcodellNode *node(int opcode, PcodellNode *left = nullptr, PcodellNode *right = nullptr, int line = 7)
    {
        return newPcodellNode(opcode, left, right, makeSourcePos(line, "unit.c"));
    }
    PcodellNode *cnst(int line = 7) { return node(I_CNST8, nullptr, nullptr, line); }
    // Appends a statement tree to the unit.
    PcodellNode *statement(PcodellNode *tree)
    {
        PcodellList *item = newPcodellListItem(tree);
        list = list == nullptr ? item : appendPcodellList(list, item);
        return tree;
    }

    MatcherTables tables{};
    RuleAction pre[kRules + 1];
    RuleAction in[kRules + 1];
    RuleAction post[kRules + 1];
    PcodellList *list = nullptr;
};

TEST_F(SelectorTest, ActionsRunAroundTheKidsInOrder)
{
    // stmt: I_MOV8(val,val) with val: I_ADD8(val,val) as its second kid.
    statement(node(I_MOV8, cnst(), node(I_ADD8, cnst(), cnst())));
    // A rule without kids (stmt: I_DECL) runs no in-action.
    statement(node(I_DECL));
    const Capture c = runSequence([&] { selectorGenerate(list); });
    EXPECT_EQ(c.fatal, 0u);
    EXPECT_EQ(sLog, (std::vector<std::string>{"2 pre I_MOV8", "3 post I_CNST8", "2 in I_MOV8", "6 pre I_ADD8",
                                              "3 post I_CNST8", "6 in I_ADD8", "3 post I_CNST8", "6 post I_ADD8",
                                              "2 post I_MOV8", "1 pre I_DECL", "1 post I_DECL"}));
    // A statement's tree goes, with its matcher states, once it is reduced:
    // one statement's nodes and states at a time, not the whole unit's, are
    // held; the list keeps its items.
    for (const PcodellList *item = list; item != nullptr; item = item->next)
        EXPECT_EQ(item->tree, nullptr);
    EXPECT_EQ(countLivePcodellNodes(), 0u);
}

TEST_F(SelectorTest, TheTracePrintsEachRuleOneLevelDeeperThanItsParent)
{
    setTreeTrace(1);
    statement(node(I_MOV8, cnst(7), node(I_ADD8, cnst(7), cnst(7), 7), 7));
    statement(node(I_CNST8, nullptr, nullptr, 12));
    statement(node(I_DECL, nullptr, nullptr, 1234));
    const Capture c = runSequence([&] { selectorGenerate(list); });
    EXPECT_EQ(c.printed, "   7:    stmt: I_MOV8(val,val)\n"
                         "   7:        val: I_CNST8\n"
                         "   7:        val: I_ADD8(val,val)\n"
                         "   7:            val: I_CNST8\n"
                         "   7:            val: I_CNST8\n"
                         "  12:    stmt: val\n"
                         "  12:        val: I_CNST8\n"
                         "1234:    stmt: I_DECL\n");
    setTreeTrace(0);
    sLog.clear();
    statement(node(I_DECL));
    EXPECT_EQ(runSequence([&] { selectorGenerate(list); }).printed, "");
}

TEST_F(SelectorTest, ATemporaryHoldingAValueIsKeptWhileTheKidsAreReduced)
{
    // val: I_RIGHT(stmt,val): the comma's temporary (offsets 0-1) holds a
    // value; it is still held after its `stmt` kid was reduced, and that
    // kid gets offset 2.
    pre[4] = rightPreHolding;
    in[4] = rightIn;
    pre[1] = declPre;
    statement(node(I_MOV8, cnst(), node(I_RIGHT, node(I_DECL), cnst())));
    // The next statement starts with every temporary free again.
    statement(node(I_DECL));
    runSequence([&] { selectorGenerate(list); });
    EXPECT_EQ(sLog, (std::vector<std::string>{"2 pre I_MOV8", "3 post I_CNST8", "2 in I_MOV8", "4 pre temp 0",
                                              "1 pre temp 2", "1 post I_DECL", "4 in temp 0 held yes",
                                              "3 post I_CNST8", "4 post I_RIGHT", "2 post I_MOV8", "1 pre temp 0",
                                              "1 post I_DECL"}));
    EXPECT_EQ(tempInUse(0), 0);
    // The function's high-water mark keeps the statement's 3 bytes.
    EXPECT_EQ(tempGetHighWater(), 3u);
}

TEST_F(SelectorTest, ATemporaryThatHoldsNothingYetLendsItsBytesToTheFirstKid)
{
    // The comma's temporary only waits for a value: its first kid may use
    // its bytes (offset 0), and it gets bytes of its own again (1-2) before
    // its in-action, where the kid's byte is still taken.
    pre[4] = rightPre;
    in[4] = rightIn;
    pre[1] = declPre;
    statement(node(I_MOV8, cnst(), node(I_RIGHT, node(I_DECL), cnst())));
    runSequence([&] { selectorGenerate(list); });
    EXPECT_EQ(sLog, (std::vector<std::string>{"2 pre I_MOV8", "3 post I_CNST8", "2 in I_MOV8", "4 pre temp 0",
                                              "1 pre temp 0", "1 post I_DECL", "4 in temp 1 held yes",
                                              "3 post I_CNST8", "4 post I_RIGHT", "2 post I_MOV8"}));
    EXPECT_EQ(tempGetHighWater(), 3u);
}

TEST_F(SelectorTest, AKidsTemporaryIsFreeOnceItsParentHasReadIt)
{
    post[3] = cnstPost;
    pre[6] = in[6] = nullptr;
    post[6] = addPost;
    post[8] = subPost;
    // (1 + 2) + 3: the inner sum's operands (0, 1) are free once it took
    // its own byte (2), so 3 and the outer sum take them again.
    statement(node(I_MOV8, node(I_CNST8), node(I_ADD8, node(I_ADD8, cnst(), cnst()), cnst())));
    // (1 - 2) + 3: the difference keeps its left operand's byte (0) as its
    // value; only the right one's (1) is free again.
    statement(node(I_MOV8, node(I_CNST8), node(I_ADD8, node(I_SUB8, cnst(), cnst()), cnst())));
    runSequence([&] { selectorGenerate(list); });
    EXPECT_EQ(sLog, (std::vector<std::string>{"2 pre I_MOV8", "3 temp 0", "2 in I_MOV8", "3 temp 1", "3 temp 2",
                                              "6 temp 3", "3 temp 1", "6 temp 2", "2 post I_MOV8",
                                              "2 pre I_MOV8", "3 temp 0", "2 in I_MOV8", "3 temp 1", "3 temp 2",
                                              "8 hands up 1", "3 temp 2", "6 temp 3", "2 post I_MOV8"}));
    EXPECT_EQ(tempGetHighWater(), 4u);
}

TEST_F(SelectorTest, AStatementNoRuleCoversIsError1190AndTheNextOnesGoOn)
{
    statement(node(I_DECL, nullptr, nullptr, 3));
    statement(node(I_NE8, cnst(5), cnst(5), 5));
    statement(node(I_MOV8, cnst(6), node(I_NE8, cnst(6), cnst(6), 6), 6));
    statement(node(I_DECL, nullptr, nullptr, 8));
    const Capture c = runSequence([&] { selectorGenerate(list); });
    EXPECT_EQ(c.fatal, 0u);
    EXPECT_EQ(errors(), 2u);
    EXPECT_EQ(c.printed, "unit.c:5:Error [1190] operation not supported: '!=' on bytes\n"
                         "unit.c:6:Error [1190] operation not supported: '!=' on bytes\n");
    EXPECT_EQ(sLog, (std::vector<std::string>{"1 pre I_DECL", "1 post I_DECL", "1 pre I_DECL", "1 post I_DECL"}));
}

TEST_F(SelectorTest, ACoveredTreeThatCannotBeReducedIsDumpedAndFatal)
{
    PcodellNode *tree = statement(node(I_MOV8, cnst(), node(I_ADD8, cnst(), cnst())));
    tables.label(tree);
    // The kid's state goes: the matcher's state of the root still names a
    // rule, the kid derives nothing.
    freeMatcherState(tree->right->state);
    tree->right->state = nullptr;
    const Capture c = runSequence([&] { reduceTree(tree, kGoalStmt); });
    EXPECT_EQ(c.fatal, 100u);
    EXPECT_NE(c.printed.find("   7: I_ADD8\n   7:     I_CNST8\n   7:     I_CNST8\n"), std::string::npos)
        << c.printed;
    EXPECT_NE(c.printed.find("-internal- unable to reduce tree:"), std::string::npos) << c.printed;
    EXPECT_LT(c.printed.find("I_ADD8"), c.printed.find("-internal-"));
    // The reduction that failed leaves nothing behind: the next one traces
    // from the first level again.
    setTreeTrace(1);
    PcodellNode *next = statement(node(I_DECL));
    tables.label(next);
    EXPECT_EQ(runSequence([&] { reduceTree(next, kGoalStmt); }).printed, "   7:    stmt: I_DECL\n");
}

TEST_F(SelectorTest, ATemporaryForANodeComesFromTheCurrentBlock)
{
    PcodellNode *a = node(I_CNST8);
    PcodellNode *b = node(I_CNST8);
    allocTempForNode(a, 3);
    allocTempForNode(b, 1);
    EXPECT_EQ(a->temp.sym, getTempDataSymbol());
    EXPECT_EQ(a->temp.offset, 0);
    EXPECT_EQ(a->tempSize, 3);
    EXPECT_EQ(b->temp.offset, 3);
    EXPECT_EQ(b->tempSize, 1);
    freePcodellTree(a);
    freePcodellTree(b);
}

// The generated matcher: the trace of a declaration, and its record.
class RealSelectorTest : public SequenceTest {};

TEST_F(RealSelectorTest, ADeclarationTracesItsRuleAndIsDeclared)
{
    setTreeTrace(1);
    SymtblEntry *x = var("x").sym;
    PcodellNode *decl = newPcodellNode(I_DECL, nullptr, nullptr, makeSourcePos(7, "unit.c"));
    decl->data.decl.sym = x;
    PcodellList *unit = newPcodellListItem(decl);
    const Capture c = runSequence([&] { selectorGenerate(unit); });
    EXPECT_EQ(c.printed, "   7:    stmt: I_DECL\n");
    EXPECT_EQ(c.lines, std::vector<std::string>{"OC_DECL: x"}) << showLines(c.lines);
    freePcodellList(unit);
}

} // namespace
