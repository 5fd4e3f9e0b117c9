// A fixture for tests of the generated tree matcher on built trees: nodes
// and constants, objects at fixed addresses, labelling, and the costs and
// rules a node derives.
#ifndef MATCHER_FIXTURE_H
#define MATCHER_FIXTURE_H

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <vector>

#include "const.h"
#include "ltcore.h"
#include "matcher.h"
#include "pcodell.h"
#include "pcodellvtbl.h"

// Expected cost and rule of nonterminals; every other one derives nothing.
struct Derivation {
    int nt;
    int cost;
    int rule;
};

class MatcherTest : public ::testing::Test {
protected:
    void SetUp() override { selectPcodellVtblForFamily(CORE_DALVO); }
    void TearDown() override
    {
        for (PcodellNode *tree : trees)
            freePcodellTree(tree);
        releasePcodellRecords();
    }

    PcodellNode *node(int opcode, PcodellNode *left = nullptr, PcodellNode *right = nullptr)
    {
        return newPcodellNode(opcode, left, right, makeSourcePos(1, "t.c"));
    }
    PcodellNode *cnst(int opcode, uint32_t value)
    {
        PcodellNode *n = node(opcode);
        n->data.expr.cnst.value = makeConstValue(opcode == I_CNST8 ? UCHAR_TYPE : ULONG_TYPE, value);
        return n;
    }
    // An object at a fixed address: in the access bank, anywhere in RAM, in the frame.
    PcodellNode *access(int ind = I_IND8RAM8) { return node(ind, node(I_IDRAM8)); }
    PcodellNode *banked(int ind = I_IND8RAM16) { return node(ind, node(I_IDRAM16)); }
    PcodellNode *label(PcodellNode *tree)
    {
        trees.push_back(tree);
        _label(tree);
        return tree;
    }
    // A node with a fresh state, as _label leaves it before the labeller.
    PcodellNode *fresh()
    {
        PcodellNode *n = node(I_NOP);
        trees.push_back(n);
        n->state = makeMatcherState(0);
        return n;
    }
    // Records nt at cost c by its rule, as a labeller does, and runs the closure.
    static void record(PcodellNode *n, int nt, int c, void (*closure)(PcodellNode *, int32_t, bool))
    {
        matcherCosts(n->state)[n->state->slots[nt]] = c;
        setMatcherField(n->state, nt, 1);
        closure(n, c, false);
    }
    static int cost(const PcodellNode *n, int nt) { return matcherCost(n->state, nt); }
    static int rule(const PcodellNode *n, int nt) { return _rule(n->state, nt); }

    // The node derives exactly these.
    static void expectDerivations(const PcodellNode *n, const std::vector<Derivation> &want)
    {
        std::map<int, Derivation> byNt;
        for (const Derivation &d : want)
            byNt[d.nt] = d;
        for (int nt = 1; nt <= kNtCount; ++nt) {
            auto d = byNt.find(nt);
            if (d == byNt.end()) {
                EXPECT_EQ(cost(n, nt), kNoCost) << sNtNames[nt];
                EXPECT_EQ(rule(n, nt), 0) << sNtNames[nt];
            } else {
                EXPECT_EQ(cost(n, nt), d->second.cost) << sNtNames[nt];
                if (d->second.rule != 0) {
                    EXPECT_EQ(rule(n, nt), d->second.rule) << sNtNames[nt];
                }
            }
        }
    }

    std::vector<PcodellNode *> trees;
};

#endif
