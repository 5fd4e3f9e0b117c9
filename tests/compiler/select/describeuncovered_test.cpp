// Valid C that the selection grammar does not cover: the statement trees of
// a translated text are labelled, and those whose root derives no `stmt`
// get the words of error 1190. When a later change covers one of these
// constructs, its case here takes a construct still uncovered.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "describeuncovered.h"
#include "matcher.h"
#include "source_fixture.h"

namespace {

class DescribeUncoveredTest : public SourceTest {
protected:
    // The words for every statement tree of the text that derives no stmt.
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
};

TEST_F(DescribeUncoveredTest, NamesTheOperationAndWhereItsObjectIs)
{
    struct Case {
        const char *text;
        std::vector<std::string> words;
    };
    const Case cases[] = {
        {"rom int x; void f(void) { x--; }", {"'--' on a 16-bit object in program memory"}},
        {"rom float f; void g(void) { f++; }", {"'++' on a float in program memory"}},
        {"rom float f; void g(void) { f += 1.0; }", {"'+=' on a float in program memory"}},
        {"near char *p; char c, n; void g(void) { c = (*p >>= n); }",
         {"value of '>>=' on an 8-bit object through a near pointer"}},
        // Covered: nothing to say.
        {"rom int x; void f(void) { x++; }", {}},
        {"char a, b; void f(void) { a += b; }", {}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(uncovered(c.text), c.words) << c.text;
}

}  // namespace
