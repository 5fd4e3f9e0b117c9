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
    // The words for every statement tree of the text that derives no stmt,
    // in the order of the trees.
    std::vector<std::string> uncovered(const std::string &text)
    {
        translate(text);
        EXPECT_EQ(getErrorCount(), 0u) << text << "\n" << output;
        std::vector<std::string> words;
        for (PcodellList *item = unit; item != nullptr; item = item->next) {
            _label(item->tree);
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
            if (_rule(item->tree->state, NT_stmt) == 0)
                words[item->tree->pos.line].push_back(describeUncovered(item->tree));
        }
        return words;
    }
};

#endif
