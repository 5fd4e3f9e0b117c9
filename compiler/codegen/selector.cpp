// Labelling and reduction of the unit's trees.
#include "selector.h"

#include <cstdio>
#include <string>

#include "cerror.h"
#include "driver.h"
#include "gendalvotmp.h"
#include "gensettings.h"
#include "matchertables.h"
#include "pcodell.h"
#include "pcodellvtbl.h"
#include "tqassert.h"

namespace {

const MatcherTables *sTables = nullptr;
// The trace's indentation level: 1 at a statement's root.
int sTraceDepth = 1;
// Nested reduceTree calls under way; 0 between statements.
int sReduceNesting = 0;

// Keeps the depth and the nesting right when an action ends the compilation
// with a fatal diagnostic.
struct ReduceLevel {
    int traceDepth;
    ReduceLevel() : traceDepth(sTraceDepth) { ++sReduceNesting; }
    ~ReduceLevel()
    {
        sTraceDepth = traceDepth;
        --sReduceNesting;
    }
    ReduceLevel(const ReduceLevel &) = delete;
    ReduceLevel &operator=(const ReduceLevel &) = delete;
};

void sRunAction(const RuleAction *table, int rule, PcodellNode *node)
{
    if (table[rule] != nullptr)
        table[rule](node);
}

void sRunPreAction(int rule, PcodellNode *node) { sRunAction(selectorTables().preActions, rule, node); }
void sRunInAction(int rule, PcodellNode *node) { sRunAction(selectorTables().inActions, rule, node); }
void sRunPostAction(int rule, PcodellNode *node) { sRunAction(selectorTables().postActions, rule, node); }

// Error 1190 for a statement tree that no rule covers.
void reportUncovered(const PcodellNode *tree)
{
    std::string words = selectorTables().describeUncovered(tree);
    if (words.empty()) {
        const char *name = lookupOpcodeName(tree->opcode);
        words = name != nullptr ? name : "this statement";
    }
    cerror(1190, words.c_str());
}

} // namespace

void selectorUseTables(const MatcherTables *tables) { sTables = tables; }

const MatcherTables &selectorTables() { return sTables != nullptr ? *sTables : kMatcherTables; }

void selectorGenerate(PcodellList *list)
{
    const MatcherTables &tables = selectorTables();
    sTraceDepth = 1;
    sReduceNesting = 0;
    createTempDataSymbol();
    for (PcodellList *item = list; item != nullptr; item = item->next) {
        PcodellNode *tree = item->tree;
        if (tree == nullptr)
            continue;
        makePositionCurrent(tree->pos);
        tables.label(tree);
        if (tables.rule(tree->state, kGoalStmt) == 0) {
            reportUncovered(tree);
            continue;
        }
        reduceTree(tree, kGoalStmt);
        // The tree has served, and its matcher states with it: nothing reads
        // a statement's nodes once it is reduced, so only one statement's
        // states are held at a time and the unit's trees give their memory
        // back as the output code grows.
        item->tree = nullptr;
        freePcodellTree(tree);
    }
    genTempDataSection();
}

void reduceTree(PcodellNode *node, int goal)
{
    const MatcherTables &tables = selectorTables();
    TQ_ASSERT(node != nullptr);
    ReduceLevel level;
    const int rule = tables.rule(node->state, goal);
    if (rule == 0) {
        std::fflush(stdout);
        dumpPcodellTree(node);
        std::fflush(stdout);
        cerror(100, "unable to reduce tree:");
    }
    const int16_t *kidNts = tables.ruleKidNts[rule];
    if (getTreeTrace()) {
        std::printf("%4d:", static_cast<int>(node->pos.line));
        std::printf("%*s", sTraceDepth * 4, "");
        std::printf("%s\n", tables.ruleTexts[rule]);
    }
    ++sTraceDepth;
    PcodellNode *kids[4] = {nullptr, nullptr, nullptr, nullptr};
    tables.kids(node, rule, kids);
    sRunPreAction(rule, node);
    if (kidNts != nullptr && kidNts[0] != 0) {
        TQ_ASSERT(kids[0] != nullptr);
        reduceTree(kids[0], kidNts[0]);
        sRunInAction(rule, node);
        for (int i = 1; i < 3 && kidNts[i] != 0; ++i) {
            TQ_ASSERT(kids[i] != nullptr);
            reduceTree(kids[i], kidNts[i]);
        }
    }
    sRunPostAction(rule, node);
    // The root of a statement tree: its temporaries are free again. A kid
    // reduced for `stmt` inside an expression keeps them.
    if (sReduceNesting == 1 && goal == kGoalStmt)
        tempReset();
}

void allocTempForNode(PcodellNode *node, int32_t n)
{
    TQ_ASSERT(n >= 0);
    node->temp.sym = getTempDataSymbol();
    node->temp.offset = static_cast<int32_t>(tempAlloc(static_cast<uint32_t>(n)));
    node->tempSize = n;
}
