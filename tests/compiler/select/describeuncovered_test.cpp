// Valid C that the selection grammar once did not cover: the statement
// trees of a translated text are labelled, and those whose root derives no
// `stmt` would get the words of error 1190.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "coverage_fixture.h"

namespace {

using DescribeUncoveredTest = CoverageTest;

TEST_F(DescribeUncoveredTest, FormsOnceRefusedAreCovered)
{
    const char *const texts[] = {
        // Covered (they were not): the value of '|=' on a long through a near
        // pointer, '/=' and '%=' on bit-fields on the stack and through a
        // pointer, the bitwise assignments and the value of a store on
        // bit-fields in program memory. The words of what is not covered
        // are shown on the test grammar (testgrammar_test.cpp).
        "near long *p; long c; void g(void) { c = (*p |= c); }",
        "struct S { unsigned b : 3; }; char r; void f(void) { struct S s; s.b %= r; }",
        "struct S { unsigned b : 3; }; char r; far rom struct S *p; void f(void) { p->b |= r; }",
        "struct S { unsigned b : 3; }; char r; rom struct S g; void f(void) { r = (g.b = r); }",
        "struct S { unsigned b : 3; signed c : 2; }; char r; struct S *p; void f(void) { p->b %= r; p->c /= r; }",
        "struct S { char a[5]; }; struct S g(void); void f(void) { g(); }",
        "struct S { unsigned b : 3; }; char r; rom struct S *p; void f(void) { r = p->b; }",
        "rom int x; void f(void) { x++; }",
        "rom float f; void g(void) { f++; f += 1.0; }",
        "near float f, *q; void g(void) { f++; *q += f; }",
        "near char *p; char c, n; void g(void) { c = (*p >>= n); }",
        "char a, b; void f(void) { a += b; }",
    };
    for (const char *text : texts)
        EXPECT_EQ(uncovered(text), std::vector<std::string>{}) << text;
}

}  // namespace
