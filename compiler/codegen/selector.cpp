// Labelling and reduction of the unit's trees.
#include "selector.h"

#include <algorithm>
#include <cstdio>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "cerror.h"
#include "driver.h"
#include "gendalvotmp.h"
#include "gensettings.h"
#include "matcherstates.h"
#include "matchertables.h"
#include "olayer.h"
#include "pcodell.h"
#include "pcodellvtbl.h"
#include "templife.h"
#include "tqassert.h"

namespace {

const MatcherTables *sTables = nullptr;
// The trace's indentation level: 1 at a statement's root.
int sTraceDepth = 1;
// Rule applications under way (reduceTree); 0 between statements.
int sReduceNesting = 0;

// Runs an action; the temporaries its code refers to hold a value from then
// on (tempNoteReferences).
void sRunAction(const RuleAction *table, int rule, PcodellNode *node)
{
    if (table[rule] == nullptr)
        return;
    const OCode *mark = ocIsOpen() ? ocListTail() : nullptr;
    table[rule](node);
    if (mark != nullptr)
        tempNoteReferences(mark);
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
    tempLifeReset();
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

namespace {

// One rule application on the way through a cover: its node and goal, the
// rule, the nodes at its nonterminal leaves and how many were reduced.
struct Reduction {
    PcodellNode *node;
    int goal;
    int rule;
    const int16_t *kidNts;
    PcodellNode *kids[4];
    int reducedKids;
    int kidCount;
    int traceDepth;
    SymOffset dest;    // the node's destination when the first kid began
    std::size_t lifeMark;   // tempLifeMark when it began
    bool postponed;         // it set aside temporaries of its node (tempLifePostpone)
};

// The rule applications under way, the statement's root first: the stack of
// the reduceTree running now, or null between statements.
const std::vector<Reduction> *sPending = nullptr;

// 1 for the operators of calls: their rules' in-action saves what a call
// must keep, their post-action brings it back.
bool isCallOperator(int opcode)
{
    return opcode >= I_CALL && opcode <= I_CALLX;
}

void addPlaces(const PcodellNode *node, std::vector<SymOffset> &out)
{
    out.push_back(node->result);
    out.push_back(node->dest);
    out.push_back(node->loc);
    out.push_back(node->temp);
}

// Frees the states of the node and of the nodes under it down to the kids of
// its rule: the nodes of the rule's pattern. Only labelled nodes (those with
// a state) are the pattern's.
void releaseCoveredStates(PcodellNode *node, PcodellNode *const *kids)
{
    PcodellNode *stack[16];
    int depth = 0;
    stack[depth++] = node;
    while (depth > 0) {
        PcodellNode *covered = stack[--depth];
        freeMatcherState(covered->state);
        covered->state = nullptr;
        for (PcodellNode *below : {covered->left, covered->right}) {
            if (below == nullptr || below->state == nullptr || below == kids[0] || below == kids[1] ||
                below == kids[2])
                continue;
            TQ_ASSERT(depth < 16);
            stack[depth++] = below;
        }
    }
}

// Starts the reduction of the node for the goal: finds its rule, prints the
// trace line and runs the pre-action.
Reduction beginReduction(PcodellNode *node, int goal)
{
    const MatcherTables &tables = selectorTables();
    TQ_ASSERT(node != nullptr);
    Reduction r{node, goal, tables.rule(node->state, goal), nullptr, {nullptr, nullptr, nullptr, nullptr}, 0, 0,
                sTraceDepth, SymOffset{}, tempLifeMark(), false};
    if (r.rule == 0) {
        std::fflush(stdout);
        dumpPcodellTree(node);
        std::fflush(stdout);
        cerror(100, "unable to reduce tree:");
    }
    ++sReduceNesting;
    r.kidNts = tables.ruleKidNts[r.rule];
    if (getTreeTrace()) {
        std::printf("%4d:", static_cast<int>(node->pos.line));
        std::printf("%*s", sTraceDepth * 4, "");
        std::printf("%s\n", tables.ruleTexts[r.rule]);
    }
    ++sTraceDepth;
    tables.kids(node, r.rule, r.kids);
    while (r.kidCount < 3 && r.kidNts != nullptr && r.kidNts[r.kidCount] != 0)
        ++r.kidCount;
    // Nothing reads a node's state once its rule other than a chain rule
    // (whose kid is the node itself, reduced again) is found, nor the states
    // of the nodes its pattern covers above the kids (no rule reduces them):
    // they go now, so that a large statement's states make room for its
    // output code as the reduction goes on.
    if (r.kids[0] != node)
        releaseCoveredStates(node, r.kids);
    sRunPreAction(r.rule, node);
    return r;
}

// Puts the trace depth, the nesting and the stack of applications under way
// back when a reduction ends, also when an action ends the compilation with
// a fatal diagnostic.
struct ReduceLevels {
    int traceDepth = sTraceDepth;
    int nesting = sReduceNesting;
    const std::vector<Reduction> *pending = sPending;
    ReduceLevels() = default;
    ~ReduceLevels()
    {
        sTraceDepth = traceDepth;
        sReduceNesting = nesting;
        sPending = pending;
    }
    ReduceLevels(const ReduceLevels &) = delete;
    ReduceLevels &operator=(const ReduceLevels &) = delete;
};

// The mark of the first of the rule applications under way on the node of
// the one on top of the stack (the chain rules before it on the same node).
std::size_t firstMarkOn(const std::vector<Reduction> &pending)
{
    std::size_t i = pending.size() - 1;
    while (i > 0 && pending[i - 1].node == pending.back().node)
        --i;
    return pending[i].lifeMark;
}

// Gives the node of the application on top of the stack the temporaries it
// set aside again; the places of their holders, and the destinations the
// holders' rule applications under way keep, move with them.
void placePostponed(std::vector<Reduction> &pending)
{
    Reduction &r = pending.back();
    std::vector<TempMove> moves;
    std::vector<PcodellNode *> holders;
    tempLifePlace(r.node, moves, holders);
    // The holders' applications lie on top of the stack, the node's on top.
    for (std::size_t i = pending.size();
         i-- > 0 && std::find(holders.begin(), holders.end(), pending[i].node) != holders.end();)
        tempMovePlace(pending[i].dest, moves);
    r.postponed = false;
}

} // namespace

void reduceTree(PcodellNode *node, int goal)
{
    // The cover is walked with a stack of its own: an expression nests as
    // deep as the source writes it, deeper than the call stack would hold.
    ReduceLevels levels;
    // Its room is kept from one statement to the next; no action reduces a
    // tree while another is being reduced.
    static std::vector<Reduction> pending;
    pending.clear();
    sPending = &pending;
    try {
        pending.push_back(beginReduction(node, goal));
        while (!pending.empty()) {
            Reduction &r = pending.back();
            const int next = r.reducedKids;
            if (next == 1) {
                // A chain rule reduces its node itself again. The rules
                // below may point the node's destination elsewhere (into a
                // temporary), but this rule's own actions move the value
                // where its pre-action or a parent asked: the destination
                // comes back once the first kid is done.
                if (r.kids[0] == r.node)
                    r.node->dest = r.dest;
                else if (r.postponed && selectorTables().inActions[r.rule] != nullptr)
                    placePostponed(pending);
                sRunInAction(r.rule, r.node);
            }
            if (r.kidNts != nullptr && next < 3 && r.kidNts[next] != 0) {
                if (next == 0) {
                    r.dest = r.node->dest;
                    // A temporary of the node that holds nothing yet and
                    // that no kid was pointed at: the kids may use its
                    // bytes until the node's own code needs it.
                    if (r.kids[0] != r.node)
                        r.postponed = tempLifePostpone(r.node, r.kids, r.kidCount, firstMarkOn(pending)) != 0;
                }
                ++r.reducedKids;
                PcodellNode *kid = r.kids[next];
                const int kidGoal = r.kidNts[next];
                TQ_ASSERT(kid != nullptr);
                pending.push_back(beginReduction(kid, kidGoal));
                continue;
            }
            if (r.postponed)
                placePostponed(pending);
            sRunPostAction(r.rule, r.node);
            // The kids' values are read: their temporaries are free again,
            // but those whose value the node hands up.
            tempLifeEnd(r.node, r.kids, r.kidCount, r.lifeMark, r.dest);
            // The root of a statement tree: its temporaries are free again. A
            // kid reduced for `stmt` inside an expression keeps those it
            // hands up.
            if (sReduceNesting == 1 && r.goal == kGoalStmt) {
                tempReset();
                tempLifeReset();
            }
            sTraceDepth = r.traceDepth;
            --sReduceNesting;
            pending.pop_back();
        }
    } catch (const std::bad_alloc &) {
        cerror(101);
    }
}

void selectorPendingPlaces(const PcodellNode *call, std::vector<SymOffset> &out)
{
    if (sPending == nullptr)
        return;
    for (std::size_t i = sPending->size(); i-- > 0;) {
        const Reduction &r = (*sPending)[i];
        addPlaces(r.node, out);
        out.push_back(r.dest);
        // The kids done so far: all of them for the application on top (its
        // in-action runs), all but the one under way below it. The call's
        // own kids (the function's address) serve it before its callee runs.
        const bool top = i + 1 == sPending->size();
        const int done = top ? r.reducedKids : r.reducedKids - 1;
        if (r.node != call) {
            for (int k = 0; k < done && k < 4; ++k) {
                if (r.kids[k] != nullptr)
                    addPlaces(r.kids[k], out);
            }
        }
        // An enclosing call under way has saved what the applications below
        // it keep, and its arguments' code neither reads nor writes it.
        if (r.node != call && isCallOperator(r.node->opcode) && r.reducedKids >= 2)
            break;
    }
}

PcodellNode *selectorAddressReader(const PcodellNode *node)
{
    if (sPending == nullptr)
        return nullptr;
    for (std::size_t i = sPending->size(); i-- > 0;) {
        PcodellNode *above = (*sPending)[i].node;
        const int op = above->opcode;
        const bool carriesAddress = above == node || op == I_ADD16 || op == I_SUB16 || op == I_MEMBERRAM8 ||
                                    op == I_MEMBERRAM16 || (op >= I_IND8RAM8 && op <= I_INDXRAM16);
        if (!carriesAddress)
            return above;
    }
    return nullptr;
}

void allocTempForNode(PcodellNode *node, int32_t n)
{
    TQ_ASSERT(n >= 0);
    node->temp.sym = getTempDataSymbol();
    node->temp.offset = static_cast<int32_t>(tempAlloc(static_cast<uint32_t>(n)));
    node->tempSize = n;
    tempLifeOwn(node, static_cast<uint32_t>(node->temp.offset), static_cast<uint32_t>(n));
}
