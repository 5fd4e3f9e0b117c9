// A fixture that translates C texts and labels their statement trees with
// the selection grammar: which trees the grammar covers, and the words of
// error 1190 for those it does not.
#ifndef COVERAGE_FIXTURE_H
#define COVERAGE_FIXTURE_H

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "describeuncovered.h"
#include "matcher.h"
#include "source_fixture.h"

class CoverageTest : public SourceTest {
protected:
    // Every node of the labelled tree recorded only what its operator's cost
    // layout has a slot for: the slot of the nonterminals outside the layout
    // (the one several of them share) still holds kNoCost.
    static void expectCostsInLayouts(const PcodellNode *tree)
    {
        std::vector<const PcodellNode *> stack = {tree};
        while (!stack.empty()) {
            const PcodellNode *n = stack.back();
            stack.pop_back();
            ASSERT_NE(n->state, nullptr) << render(n);
            std::map<int, int> users;
            for (int nt = 1; nt <= kNtCount; ++nt)
                ++users[n->state->slots[nt]];
            for (const auto &slot : users) {
                if (slot.second > 1) {
                    EXPECT_EQ(matcherCosts(n->state)[slot.first], kNoCost) << render(n);
                }
            }
            for (const PcodellNode *kid : {n->left, n->right}) {
                if (kid != nullptr && kid->state != nullptr)
                    stack.push_back(kid);
            }
        }
    }

    // The words for every statement tree of the text that derives no stmt,
    // in the order of the trees.
    std::vector<std::string> uncovered(const std::string &text)
    {
        translate(text);
        EXPECT_EQ(getErrorCount(), 0u) << text << "\n" << output;
        std::vector<std::string> words;
        for (PcodellList *item = unit; item != nullptr; item = item->next) {
            _label(item->tree);
            expectCostsInLayouts(item->tree);
            if (_rule(item->tree->state, NT_stmt) == 0)
                words.push_back(describeUncovered(item->tree));
            else
                EXPECT_EQ(describeUncovered(item->tree), "") << render(item->tree);
        }
        return words;
    }

    // The same words by the line of their tree's statement: a line with no
    // entry derives `stmt` throughout.
    std::map<int, std::vector<std::string>> uncoveredByLine(const std::string &text)
    {
        translate(text);
        EXPECT_EQ(getErrorCount(), 0u) << text << "\n" << output;
        std::map<int, std::vector<std::string>> words;
        for (PcodellList *item = unit; item != nullptr; item = item->next) {
            _label(item->tree);
            expectCostsInLayouts(item->tree);
            if (_rule(item->tree->state, NT_stmt) == 0)
                words[item->tree->pos.line].push_back(describeUncovered(item->tree));
        }
        return words;
    }
};

#endif
