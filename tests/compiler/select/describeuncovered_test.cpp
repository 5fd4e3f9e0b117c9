// Valid C that the selection grammar does not cover: the statement trees of
// a translated text are labelled, and those whose root derives no `stmt`
// get the words of error 1190. When a later change covers one of these
// constructs, its case here takes a construct still uncovered.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "coverage_fixture.h"

namespace {

using DescribeUncoveredTest = CoverageTest;

TEST_F(DescribeUncoveredTest, NamesTheOperationAndWhereItsObjectIs)
{
    struct Case {
        const char *text;
        std::vector<std::string> words;
    };
    const Case cases[] = {
        {"near long *p; long c; void g(void) { c = (*p |= c); }",
         {"value of '|=' on a 32-bit object through a near pointer"}},
        // A bit-field is named as such, where the object holding it lies.
        {"struct S { unsigned b : 3; }; char r; void f(void) { struct S s; s.b %= r; }",
         {"'%=' on a bit-field on the stack"}},
        {"struct S { unsigned b : 3; }; char r; far rom struct S *p; void f(void) { p->b |= r; }",
         {"'|=' on a bit-field through a far program-memory pointer"}},
        {"struct S { unsigned b : 3; }; char r; rom struct S g; void f(void) { r = (g.b = r); }",
         {"value of '=' on a bit-field in program memory"}},
        // Also where the operator's words name a signed or unsigned byte.
        {"struct S { unsigned b : 3; signed c : 2; }; char r; struct S *p; void f(void) { p->b %= r; p->c /= r; }",
         {"'%=' on a bit-field through a pointer", "'/=' on a bit-field through a pointer"}},
        // Covered: nothing to say.
        {"struct S { char a[5]; }; struct S g(void); void f(void) { g(); }", {}},
        {"struct S { unsigned b : 3; }; char r; rom struct S *p; void f(void) { r = p->b; }", {}},
        {"rom int x; void f(void) { x++; }", {}},
        {"rom float f; void g(void) { f++; f += 1.0; }", {}},
        {"near float f, *q; void g(void) { f++; *q += f; }", {}},
        {"near char *p; char c, n; void g(void) { c = (*p >>= n); }", {}},
        {"char a, b; void f(void) { a += b; }", {}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(uncovered(c.text), c.words) << c.text;
}

}  // namespace
