// C's constraints on the types of operands, as whole C texts: each invalid
// text gets its one numbered diagnostic (and the translation counts it, so
// no object follows an error), and each valid twin translates without one.
#include <string>
#include <vector>

#include "source_fixture.h"

namespace {

struct Row {
    const char *text;
    std::string diagnostics;  // the console's whole output; "" for none
};

class TypeRulesTest : public SourceTest {
protected:
    void expectRows(const std::vector<Row> &rows)
    {
        for (const Row &row : rows) {
            resetDiagnostics();
            translate(row.text);
            EXPECT_EQ(output, row.diagnostics) << row.text;
        }
    }
};

// A string literal lies in program memory: a data-memory pointer to it reads
// data memory at the literal's address. Program-memory pointers and arrays
// initialised from literals are the ways to use one.
TEST_F(TypeRulesTest, StringLiteralsLieInProgramMemory)
{
    const char *const kAssignment = "f.c:1:Warning [2066] type qualifier mismatch in assignment\n";
    expectRows({
        {"char *q = \"abc\";", kAssignment},
        {"char *q; void f(void) { q = \"xyz\"; }", kAssignment},
        {"const char *q = \"abc\";", kAssignment},
        {"void f(void) { const char *q = \"abc\"; }", kAssignment},
        {"struct S { char *name; } s = { \"x\" };", kAssignment},
        {"char *f(void) { return \"x\"; }", kAssignment},
        {"void g(char *); void f(void) { g(\"abc\"); }",
         "f.c:1:Warning [2067] type qualifier mismatch in argument 1\n"},
        {"void g(int, const char *); void f(void) { g(1, \"abc\"); }",
         "f.c:1:Warning [2067] type qualifier mismatch in argument 2\n"},
        // Its characters are C's plain chars: a program-memory pointer
        // without const takes it.
        {"rom char *q = \"abc\"; const rom char *r = \"d\"; far rom char *s = \"e\";", ""},
        {"rom char *q; void f(void) { q = \"xyz\"; }", ""},
        {"void g(rom char *); void h(const rom char *); void f(void) { g(\"a\"); h(\"b\"); }", ""},
        {"rom char *f(void) { return \"x\"; }", ""},
        {"char a[] = \"abc\"; rom char b[] = \"x\"; void f(void) { char c[3] = \"yz\"; }", ""},
        // Written through, it is still a constant.
        {"void f(void) { \"abc\"[0] = 1; }", "f.c:1:Error [1102] cannot assign to 'const' modified object\n"},
    });
}

// The pointed-to type of the target has every qualifier of the value's
// (adding one is silent, losing one warns), and a pointer to void stands
// for a pointer to any object: in assignments, initialisers, arguments and
// returns alike.
TEST_F(TypeRulesTest, PointerQualifiersInEveryKindOfAssignment)
{
    const char *const kAssignment = "f.c:1:Warning [2066] type qualifier mismatch in assignment\n";
    expectRows({
        {"const char *p; void *q; void f(void) { p = q; }", ""},
        {"char *q; void f(void) { const char *p = (void *)q; }", ""},
        {"const void *v; int *i; void f(void) { v = i; }", ""},
        {"char *p; const char *c; void f(void) { c = p; }", ""},
        {"int *p; volatile int *v; const volatile int *cv; void f(void) { v = p; cv = v; }", ""},
        {"int **pp; int *const *cp; void f(void) { cp = pp; }", ""},
        {"char *p; void f(void) { const char *c = p; }", ""},
        {"void g(const char *); char *c; void f(void) { g(c); }", ""},
        {"const char *f(char *c) { return c; }", ""},
        {"char *p; const char *c; void f(void) { p = c; }", kAssignment},
        {"int *p; volatile int *v; void f(void) { p = v; }", kAssignment},
        {"void *v; const void *cv; void f(void) { v = cv; }", kAssignment},
        {"void *v; const int *ci; void f(void) { v = ci; }", kAssignment},
        {"const char *c; void f(void) { char *p = c; }", kAssignment},
        {"char *f(const char *c) { return c; }", kAssignment},
        {"void g(char *); const char *c; void f(void) { g(c); }",
         "f.c:1:Warning [2067] type qualifier mismatch in argument 1\n"},
        {"void g(void *); volatile char *c; void f(void) { g(c); }",
         "f.c:1:Warning [2067] type qualifier mismatch in argument 1\n"},
        // A pointer into the other memory warns either way.
        {"char *p; rom char *r; void f(void) { p = r; r = p; }", std::string(kAssignment) + kAssignment},
        // Pointed-to types that differ deeper than the first level do not
        // convert at all.
        {"int **pp; const int **cp; void f(void) { cp = pp; }",
         "f.c:1:Error [1131] type mismatch in assignment\n"},
    });
}

// An initialiser is checked as an assignment to the object.
TEST_F(TypeRulesTest, InitialisersAreCheckedAsAssignments)
{
    const char *const kMismatch = "f.c:1:Error [1131] type mismatch in assignment\n";
    expectRows({
        {"int *p = 5;", kMismatch},
        {"int x = \"s\";", kMismatch},
        {"float v; int *q = &v;", kMismatch},
        {"struct T { int m; } t = { \"x\" };", kMismatch},
        {"int a[2] = { 1, \"x\" };", kMismatch},
        {"void f(void) { int *p = 5; }", kMismatch},
        {"void f(void) { int x = \"s\"; }", kMismatch},
        {"void f(void) { float v; long *q = &v; }", kMismatch},
        {"const int c = 1; int *r = &c;", "f.c:1:Warning [2066] type qualifier mismatch in assignment\n"},
        {"void f(void) { const int c = 1; int *r = &c; }",
         "f.c:1:Warning [2066] type qualifier mismatch in assignment\n"},
        // What an assignment takes.
        {"int x; int *p = 0; int *q = &x; const int *r = &x; long l = 'c'; float f = 3; char *s = (char *)5;", ""},
        {"int x; void f(void) { int *p = 0; const int *r = &x; void *v = &x; int *i = v; }", ""},
    });
}

} // namespace
