// C's constraints on the types of operands, as whole C texts: each invalid
// text gets its one numbered diagnostic (and the translation counts it, so
// no object follows an error), and each valid twin translates without one.
#include <string>
#include <vector>

#include "source_fixture.h"

namespace {

struct TypeRuleRow {
    const char *text;
    std::string diagnostics;  // the console's whole output; "" for none
};

class TypeRulesTest : public SourceTest {
protected:
    void expectRows(const std::vector<TypeRuleRow> &rows)
    {
        for (const TypeRuleRow &row : rows) {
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

// A const object is not written by ++ or -- either, nor through a member of
// a const structure, nor through a pointer to const; a structure with a
// const member is not assigned as a whole.
TEST_F(TypeRulesTest, ConstObjectsAreNotModified)
{
    const char *const kConst = "f.c:1:Error [1102] cannot assign to 'const' modified object\n";
    expectRows({
        {"const int c; void f(void) { c++; }", kConst},
        {"const int c; void f(void) { --c; }", kConst},
        {"const int c; void f(void) { c = 2; }", kConst},
        {"const int c; void f(void) { c += 1; }", kConst},
        {"struct S { int a; }; const struct S s; void f(void) { s.a = 2; }", kConst},
        {"struct S { int a; } const s = { 1 }; void f(void) { s.a++; }", kConst},
        {"struct S { int a[2]; } const s; void f(void) { s.a[1] = 2; }", kConst},
        {"struct S { int a; }; void f(const struct S *p) { p->a = 2; }", kConst},
        {"const int *p; void f(void) { (*p)++; }", kConst},
        {"const int *p; void f(void) { p[0]--; }", kConst},
        {"int *const p; void f(void) { p++; }", kConst},
        {"struct S { const int a; } s, t; void f(void) { s = t; }", kConst},
        {"struct S { struct { const char c[2]; } in; } s, t; void f(void) { s = t; }", kConst},
        // Their twins.
        {"int c; int *const p; const int *q; void f(void) { c++; --c; (*p)++; q++; }", ""},
        {"struct S { int a; char *p; int b[2]; } s, t; void f(void) { s = t; s.a++; s.p = 0; s.b[0] = 1; }",
         ""},
        {"struct S { const int a; } s; int x; void f(void) { x = s.a; }", ""},
        {"void f(void) { const struct { int a, b; } s = { 1, 2 }; }", ""},
    });
}

// An array or a function is no object that an assignment writes: one error
// that says so.
TEST_F(TypeRulesTest, ArraysAndFunctionsAreNotAssigned)
{
    const char *const kArray = "f.c:1:Error [1153] cannot assign array type objects\n";
    const char *const kFunction = "f.c:1:Error [1101] lvalue required\n";
    expectRows({
        {"int a[3], b[3]; void f(void) { a = b; }", kArray},
        {"char a[3]; void f(void) { a = 0; }", kArray},
        {"char a[3]; void f(void) { a += 1; }", kArray},
        {"struct S { char m[2]; } s; void f(void) { s.m = 0; }", kArray},
        {"void g(void); void f(void) { g = 0; }", kFunction},
        {"void g(void); void f(void) { g = g; }", kFunction},
        {"void g(void); void f(void) { g += 1; }", kFunction},
        {"char a[3]; void (*p)(void); void g(void); void f(void) { a[0] = 1; p = g; }", ""},
    });
}

// sizeof measures an object type: not a function, void, a bit-field or an
// array whose size is not known.
TEST_F(TypeRulesTest, SizeofTakesAnObjectType)
{
    expectRows({
        {"int f(void); int n; void g(void) { n = sizeof f; }",
         "f.c:1:Error [1185] cannot take the size of a function\n"},
        {"int f(void); char a[sizeof f];", "f.c:1:Error [1185] cannot take the size of a function\n"},
        {"int n = sizeof(int(void));", "f.c:1:Error [1185] cannot take the size of a function\n"},
        {"int n = sizeof(void);", "f.c:1:Error [1185] cannot take the size of 'void'\n"},
        {"char a[sizeof(void)];", "f.c:1:Error [1185] cannot take the size of 'void'\n"},
        {"void v(void); int n; void g(void) { n = sizeof v(); }",
         "f.c:1:Error [1185] cannot take the size of 'void'\n"},
        {"struct B { unsigned b : 3; } s; int n; void g(void) { n = sizeof s.b; }",
         "f.c:1:Error [1185] cannot take the size of a bitfield\n"},
        {"extern int a[]; int n; void g(void) { n = sizeof a; }",
         "f.c:1:Error [1185] cannot take the size of an array of unknown size\n"},
        {"int n = sizeof(int[]);", "f.c:1:Error [1185] cannot take the size of an array of unknown size\n"},
        {"struct B { unsigned b : 3; } s; int f(void); char a[] = \"ab\";\n"
         "char n1[sizeof s == 1 ? 1 : -1]; char n2[sizeof(f()) == 2 ? 1 : -1];\n"
         "char n3[sizeof a == 3 ? 1 : -1]; char n4[sizeof(&f) == 2 ? 1 : -1];\n"
         "int n; void g(int p[]) { n = sizeof p; }",
         ""},
    });
}

// A constant expression holds no comma operator (outside the operand of
// sizeof), and a constant divided by zero has no value: wherever C requires
// one, in array sizes, enumerators, bit-field widths, the initialisers of
// static objects and case labels.
TEST_F(TypeRulesTest, ConstantExpressionsHoldNoCommaAndNoDivisionByZero)
{
    const char *const kDivision = "f.c:1:Error [1104] division by zero in constant expression\n";
    const char *const kConstant = "f.c:1:Error [1219] integer constant expected\n";
    expectRows({
        {"static int x = 1 / 0;", kDivision},
        {"int x = 5 % 0;", kDivision},
        {"void f(void) { static long x = 1L / 0; }", kDivision},
        {"char a[5 % 0];", kDivision},
        {"enum { A = 1 / 0 };", kDivision},
        {"struct S { int b : 1 / 0; };", kDivision},
        {"int x; void f(void) { switch (x) { case 1 / 0: ; } }", kDivision},
        {"int a[(1, 2)];", kConstant},
        {"enum { E = (1, 2) };", kConstant},
        {"struct S { int b : (1, 2); };", kConstant},
        {"static int x = (1, 2);", "f.c:1:Error [1214] constant expression expected in initializer\n"},
        {"int y; int x = (y, 2);", "f.c:1:Error [1214] constant expression expected in initializer\n"},
        {"int x; void f(void) { switch (x) { case (1, 2): ; } }",
         "f.c:1:Error [1113] integer constant expected for case label value\n"},
        // Where no constant is required, or nothing is evaluated.
        {"int x; void f(void) { int y = (x, 2); x = (1, 2); switch (x) { case 1: x = (x, 3); } }", ""},
        {"int a[sizeof(1, 2)]; static int n = sizeof((1, 2)); enum { E = sizeof(0, 0L) };", ""},
        {"int x; void f(void) { int y = 1 / 0; switch (x) { case 1: x = 2 % 0; } }",
         "f.c:1:Warning [2071] possible division by zero in a constant expression\n"
         "f.c:1:Warning [2071] possible division by zero in a constant expression\n"},
        {"static float q = 1.0 / 0;", "f.c:1:Warning [2071] possible division by zero in a constant expression\n"},
    });
}

// An enumerator beyond the widest integer type has no value (it would wrap
// to 0); the types below it widen as they are passed.
TEST_F(TypeRulesTest, EnumeratorsStayInTheWidestType)
{
    expectRows({
        {"enum { E = 0xFFFFFFFF, F };", "f.c:1:Error [1187] enumeration value of 'F' exceeds maximum range\n"},
        {"enum { E = 0xFFFFFFFE, F, G, H };",
         "f.c:1:Error [1187] enumeration value of 'G' exceeds maximum range\n"},
        {"enum { E = 0xFFFFFFFF, F = 3, G }; enum { A = 0x7FFFFFFF, B }; enum { C = 65535, D };", ""},
    });
}

// Pointer arithmetic steps by the size of the object pointed to: void, a
// function and an incomplete structure have none (void * once stepped by 1
// in p + 1 and by 0 in p++).
TEST_F(TypeRulesTest, PointerArithmeticStepsByAnObject)
{
    const char *const kVoid = "f.c:1:Error [1186] cannot do arithmetic on a pointer to 'void'\n";
    const char *const kFunction = "f.c:1:Error [1186] cannot do arithmetic on a pointer to a function\n";
    const char *const kIncomplete = "f.c:1:Error [1207] tag 'S' is incomplete\n";
    expectRows({
        {"void *p; void f(void) { p = p + 1; }", kVoid},
        {"void *p; void f(void) { p = 1 + p; }", kVoid},
        {"void *p; void f(void) { p++; }", kVoid},
        {"void *p; void f(void) { --p; }", kVoid},
        {"void *p; void f(void) { p -= 1; }", kVoid},
        {"void *p, *q; int n; void f(void) { n = p - q; }", kVoid},
        {"int n = sizeof((void *)0 + 1);", kVoid},
        {"int (*p)(void); void f(void) { p = p + 1; }", kFunction},
        {"int (*p)(void); void f(void) { p++; }", kFunction},
        {"struct S *p; void f(void) { p = p + 1; }", kIncomplete},
        {"struct S *p; void f(void) { p += 2; }", kIncomplete},
        {"struct S *p, *q; int n; void f(void) { n = p - q; }", kIncomplete},
        // A subscript of a pointer to void is a dereference of it.
        {"void *p; int x; void f(void) { x = p[0]; }",
         "f.c:1:Error [1201] cannot dereference a pointer to 'void' type\n"},
        {"void *p; int x; void f(void) { x = 1[p]; }",
         "f.c:1:Error [1201] cannot dereference a pointer to 'void' type\n"},
        {"char *p; struct S { int a; } *s; int n; void f(void) { p = p + 1; p++; p -= 2; n = p - p; n = p[1];"
         " s++; s = s + 2; n = s - s; }",
         ""},
    });
}

// Each structure or union tag declares a type of its own, whatever its
// members.
TEST_F(TypeRulesTest, TagsDeclareTypesOfTheirOwn)
{
    expectRows({
        {"struct A { int a; } a; struct B { int a; } b; void f(void) { a = b; }",
         "f.c:1:Error [1131] type mismatch in assignment\n"},
        {"struct A { int a; } *a; struct B { int a; } *b; void f(void) { a = b; }",
         "f.c:1:Error [1131] type mismatch in assignment\n"},
        {"int c; struct A { int a; } a; struct B { int a; } b; void f(void) { c ? a : b; }",
         "f.c:1:Error [1127] operand type mismatch in '?:' operator\n"},
        {"struct A { int a; } a; struct B { int a; }; void g(struct B); void f(void) { g(a); }",
         "f.c:1:Error [1146] type mismatch in argument 1\n"},
        {"struct A { int a; } x; void f(void) { struct A { int a; } y; x = y; }",
         "f.c:1:Error [1131] type mismatch in assignment\n"},
        {"struct A { int a; } a, a2; typedef struct { int a; } T; T x, y; struct C; struct C *p;"
         " struct C { int c; } c; void f(void) { a = a2; x = y; p = &c; c = *p; }",
         ""},
    });
}

// c ? x : y with pointers as C has it: a pointer to void and a pointer to an
// object give the pointer to void, and the type pointed to has the
// qualifiers of both.
TEST_F(TypeRulesTest, ConditionalPointers)
{
    expectRows({
        {"int c; int *p; void *q; long *l; void f(void) { l = c ? p : q; l = c ? q : p; }", ""},
        {"int c; const int *p; int *q; const int *r; void f(void) { r = c ? p : q; r = c ? q : p; }", ""},
        {"int c; const int *p; int *q, *r; void f(void) { r = c ? q : p; }",
         "f.c:1:Warning [2066] type qualifier mismatch in assignment\n"},
        {"int c; int *p; void *q; void f(void) { *(c ? p : q); }",
         "f.c:1:Error [1201] cannot dereference a pointer to 'void' type\n"},
        {"int c; int (*p)(void); void *q; void f(void) { c ? p : q; }",
         "f.c:1:Error [1127] operand type mismatch in '?:' operator\n"},
    });
}

// An operator refused for its operands is one error: what is built on its
// value (an assignment, an argument, a condition, a returned value, an
// initialiser) reports nothing more, nor do the uses of an undefined name.
TEST_F(TypeRulesTest, OneErrorPerFault)
{
    const char *const kUndefined = "f.c:1:Error [1105] symbol 'yy' has not been defined\n";
    expectRows({
        {"struct S { int a; } s; int x; void f(void) { x = (int)s; }",
         "f.c:1:Error [1152] scalar or void type expected for cast\n"},
        {"int *p; long *q; int x; void f(void) { x = p - q; }",
         "f.c:1:Error [1143] pointer difference requires pointers to compatible types\n"},
        {"int *p; long *q; int x; void f(void) { x = p < q; }",
         "f.c:1:Error [1128] compatible scalar operands required for comparison\n"},
        {"struct B { unsigned b : 3; } s; void *p; void f(void) { p = &s.b; }",
         "f.c:1:Error [1200] cannot reference the address of a bitfield\n"},
        {"int *p; int x; void f(void) { x = ~p + 1; }",
         "f.c:1:Error [1140] integer type required for bitwise NOT operator\n"},
        {"struct S { int a; } s; void f(void) { s.b = 1; }", "f.c:1:Error [1205] unknown member 'b' in 'S'\n"},
        {"int x; void f(void) { x = yy; }", kUndefined},
        {"int x; void f(void) { yy = x; }", kUndefined},
        {"int *p; void f(void) { p = yy + 1; }", kUndefined},
        {"struct S { int a; } s; void f(void) { s = yy.a; }", kUndefined},
        {"void f(void) { *yy = 1; }", kUndefined},
        {"int f(void) { return yy; }", kUndefined},
        {"void f(void) { if (yy) ; }", kUndefined},
        {"void f(void) { switch (yy) { case 1: ; } }", kUndefined},
        {"void g(int *); void f(void) { g(yy); }", kUndefined},
        {"static int x = yy;", kUndefined},
        {"void f(void) { int *x = yy; }", kUndefined},
        {"int c; void f(void) { c = c ? yy : 1; }", kUndefined},
        // Faults of their own in one expression are each reported.
        {"int x; int *p; void f(void) { x = yy + (p = 1); }",
         std::string(kUndefined) + "f.c:1:Error [1131] type mismatch in assignment\n"},
    });
}

// A null pointer constant is an integer constant 0 or one cast to void *: it
// stands for any pointer, a pointer to a function too.
TEST_F(TypeRulesTest, NullPointerConstantsMeetEveryPointer)
{
    expectRows({
        {"int (*fp)(void) = (void *)0; int c; void h(int (*)(void));\n"
         "int (*g(void))(void) { return (void *)0; }\n"
         "void f(void) { fp = (void *)0; c = fp == (void *)0; c = (void *)0 != fp; fp = c ? fp : (void *)0;"
         " h((void *)0); }",
         ""},
        {"int *p; void f(void) { p = (char *)0; }", "f.c:1:Error [1131] type mismatch in assignment\n"},
        {"int *p; void f(void) { p = 0.0; }", "f.c:1:Error [1131] type mismatch in assignment\n"},
    });
}

} // namespace
