// The generated closures against the plain walk of the chain rules, on
// random states: the closures record a whole outcome at once when every
// nonterminal they reach improves, and must leave every state exactly as
// the walk does (costs, rules, penalties; ties included).
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "matcher_fixture.h"
#include "matchgrammar.h"
#include "matchertables.h"

namespace closurecheck {

matchgen::Grammar realGrammar()
{
    std::ifstream in(std::string(TQ_SOURCE_DIR) + "/compiler/select/gendalvoscript");
    std::ostringstream all;
    all << in.rdbuf();
    matchgen::Grammar g;
    std::vector<std::string> errors;
    if (matchgen::parseGrammar(all.str(), "gendalvoscript", g, errors))
        matchgen::checkGrammar(g, errors);
    EXPECT_EQ(errors, std::vector<std::string>{});
    return g;
}

// The chain rules from nt in descending number, each improvement strictly
// cheaper (a penalized one below the limit) and followed by the closure of
// its left side.
void walkChains(const matchgen::Grammar &g, MatcherState *s, int nt, int32_t c, bool penalized)
{
    for (int n : g.chainsFrom[static_cast<size_t>(nt)]) {
        const matchgen::Rule &r = g.rules[static_cast<size_t>(n - 1)];
        const int64_t d = int64_t{c} + r.cost.value;
        const bool chainPenalized = r.cost.value >= kMatcherPenaltyCost || penalized;
        int32_t &known = matcherCosts(s)[s->slots[r.lhs]];
        if (d < known && (!chainPenalized || d < kMatcherCostLimit)) {
            known = static_cast<int32_t>(d);
            setMatcherPenalized(s, r.lhs, chainPenalized);
            setMatcherField(s, r.lhs, static_cast<unsigned>(r.localIndex));
            walkChains(g, s, r.lhs, static_cast<int32_t>(d), chainPenalized);
        }
    }
}

}  // namespace closurecheck

namespace {

TEST_F(MatcherTest, ClosuresLeaveEveryStateAsTheWalkOfTheChainRules)
{
    const matchgen::Grammar g = closurecheck::realGrammar();
    ASSERT_EQ(static_cast<int>(g.nonterminals.size()), kNtCount);
    std::mt19937 random(77);
    // How full the states are: empty ones take the quick way, fuller ones
    // block some targets and take the walk.
    const int fullness[] = {0, 5, 20, 60};
    int closures = 0;
    for (int nt = 1; nt <= kNtCount; ++nt) {
        ASSERT_EQ(sClosures[nt] == nullptr, g.chainsFrom[static_cast<size_t>(nt)].empty()) << sNtNames[nt];
        if (sClosures[nt] == nullptr)
            continue;
        ++closures;
        for (int trial = 0; trial < 200; ++trial) {
            PcodellNode *quick = fresh();
            PcodellNode *walked = fresh();
            const int full = fullness[trial % 4];
            for (int other = 1; other <= kNtCount; ++other) {
                if (static_cast<int>(random() % 100) >= full)
                    continue;
                // Costs near the start, among the penalties and at the limit.
                const int32_t costs[] = {static_cast<int32_t>(random() % 40),
                                         static_cast<int32_t>(10000 + random() % 40),
                                         static_cast<int32_t>(kMatcherCostLimit - 60 + random() % 80)};
                const int32_t cost = costs[random() % 3];
                const bool penalized = random() % 2 == 0;
                const unsigned k = static_cast<unsigned>(random() % 2 + 1);
                for (PcodellNode *n : {quick, walked}) {
                    matcherCosts(n->state)[n->state->slots[other]] = cost;
                    setMatcherPenalized(n->state, other, penalized);
                    setMatcherField(n->state, other, k);
                }
            }
            const int32_t starts[] = {static_cast<int32_t>(random() % 30),
                                      static_cast<int32_t>(10000 + random() % 30),
                                      static_cast<int32_t>(kMatcherCostLimit - 110 + random() % 110)};
            const int32_t c = starts[random() % 3];
            const bool penalized = random() % 3 == 0;
            for (PcodellNode *n : {quick, walked}) {
                matcherCosts(n->state)[n->state->slots[nt]] = c;
                setMatcherPenalized(n->state, nt, penalized);
            }
            sClosures[nt](quick, c, penalized);
            closurecheck::walkChains(g, walked->state, nt, c, penalized);
            for (int other = 1; other <= kNtCount; ++other) {
                ASSERT_EQ(cost(quick, other), cost(walked, other))
                    << "closure of " << sNtNames[nt] << ", trial " << trial << ": " << sNtNames[other];
                ASSERT_EQ(matcherField(quick->state, other), matcherField(walked->state, other))
                    << "closure of " << sNtNames[nt] << ", trial " << trial << ": " << sNtNames[other];
                ASSERT_EQ(matcherPenalized(quick->state, other), matcherPenalized(walked->state, other))
                    << "closure of " << sNtNames[nt] << ", trial " << trial << ": " << sNtNames[other];
            }
        }
    }
    // 108, and the chains into pushX from sXstk, pushcondX and sXelem.
    EXPECT_EQ(closures, 111);
}

}  // namespace
