// Whole C texts through the front end and the tree translation: the trees,
// labels, case tables, frame offsets, initial bytes and diagnostics that the
// translation of statements, expressions and declarations gives them.
#include <cstddef>
#include <string>
#include <vector>

#include "source_fixture.h"

namespace {

using Lines = std::vector<std::string>;

// A text and the one diagnostic its translation prints (null: none).
struct DiagnosticCase {
    const char *text;
    const char *diagnostic;
};

class TranslateSourceTest : public SourceTest {
protected:
    // Translates each text and expects its one diagnostic, or none at all.
    template <std::size_t N>
    void expectDiagnostics(const DiagnosticCase (&cases)[N])
    {
        for (const DiagnosticCase &c : cases) {
            resetDiagnostics();
            translate(c.text);
            EXPECT_NE(unit, nullptr) << c.text;
            if (c.diagnostic != nullptr) {
                EXPECT_TRUE(printed(c.diagnostic)) << c.text << "\n" << output;
                EXPECT_EQ(getErrorCount(), 1u) << c.text << "\n" << output;
            } else {
                EXPECT_EQ(getErrorCount() + getWarningCount(), 0u) << c.text << "\n" << output;
            }
        }
    }
};

// A floating zero is not a null pointer: it has no conversion to a pointer,
// so it is refused where a pointer is expected (assigned, passed, chosen,
// returned or compared) instead of reaching the conversion of a float to a
// pointer.
TEST_F(TranslateSourceTest, AFloatingZeroIsNoNullPointer)
{
    const DiagnosticCase cases[] = {
        {"char *p; void t(void) { p = 0.0; }", "f.c:1:Error [1131] type mismatch in assignment"},
        {"void t(void) { char *p = 0.0; }", "f.c:1:Error [1131] type mismatch in assignment"},
        {"char *p; int c; void t(void) { c ? 0.0 : p; }",
         "f.c:1:Error [1127] operand type mismatch in '?:' operator"},
        {"char *p; int c; void t(void) { c ? p : 0.0; }",
         "f.c:1:Error [1127] operand type mismatch in '?:' operator"},
        {"int c; void t(void) { c ? 0.0 : (void *)0; }",
         "f.c:1:Error [1127] operand type mismatch in '?:' operator"},
        {"void g(char *); void t(void) { g(0.0); }", "f.c:1:Error [1146] type mismatch in argument 1"},
        {"char *t(void) { return 0.0; }", "f.c:1:Error [1116] type mismatch in return statement"},
        {"char *p; void t(void) { p == 0.0; }",
         "f.c:1:Error [1128] compatible scalar operands required for comparison"},
        {"char *p; void t(void) { 0.0 != p; }",
         "f.c:1:Error [1128] compatible scalar operands required for comparison"},
        // An integer zero of any size is a null pointer.
        {"char *p; int c; void t(void) { p = 0; p = c ? p : 0L; p = c ? 0 : p; }", nullptr},
        {"void g(char *); void t(void) { g(0); }", nullptr},
        {"char *t(void) { return 0; } char *u(void) { return 0L; }", nullptr},
        {"char *p; void t(void) { p == 0; 0L != p; }", nullptr},
    };
    expectDiagnostics(cases);
}

// A division or remainder by a constant zero says so once, whether written
// as the operator or as its compound assignment. A divisor that is zero
// only in a named target's type is no zero: c %= 256 is c % 256 at int.
TEST_F(TranslateSourceTest, DivisionByConstantZeroWarnsInEveryForm)
{
    const char *const texts[] = {
        "int i; void t(void) { i / 0; }",
        "int i; void t(void) { i % 0; }",
        "int i; void t(void) { i /= 0; }",
        "int i; void t(void) { i %= 0; }",
        "unsigned long u; void t(void) { u %= 0L; }",
        "float f; void t(void) { f /= 0.0; }",
    };
    for (const char *text : texts) {
        resetDiagnostics();
        translate(text);
        EXPECT_NE(unit, nullptr) << text;
        EXPECT_TRUE(printed("f.c:1:Warning [2071] possible division by zero in a constant expression"))
            << text << "\n" << output;
        EXPECT_EQ(getWarningCount(), 1u) << text << "\n" << output;
        EXPECT_EQ(getErrorCount(), 0u) << text << "\n" << output;
    }
    resetDiagnostics();
    translate("char c; void t(void) { c %= 256; c /= 256; }");
    EXPECT_NE(unit, nullptr);
    EXPECT_EQ(getWarningCount() + getErrorCount(), 0u) << output;
}

// An address constant's offset is summed as addresses wrap: a long chain of
// far additions or subtractions goes past the 32-bit offset without
// overflowing it.
TEST_F(TranslateSourceTest, AddressConstantOffsetsWrap)
{
    std::string added = "far rom char tbl[10]; far rom char *p = tbl";
    std::string subtracted = "far rom char *q = tbl";
    for (int i = 0; i < 300; ++i) {
        added += " + 8000000";
        subtracted += " - 8000000";
    }
    translate(added + "; " + subtracted + ";");
    EXPECT_EQ(getErrorCount(), 0u) << output;
    // 300 * 8000000 is 2400000000, that is -1894967296 in 32 bits.
    EXPECT_EQ(initialBytes("p"), "tbl+-1894967296/0 tbl+-1894967296/1 tbl+-1894967296/2");
    EXPECT_EQ(initialBytes("q"), "tbl+1894967296/0 tbl+1894967296/1 tbl+1894967296/2");
}

// Frames too large for their small offsets are reported for every
// declaration that ends beyond the limit, however large the objects: sizes
// up to the largest a type may take neither wrap the frame round to a small
// or negative size nor overflow it. Arrays past that size (2 GiB and more)
// are error 1306 and take one element.
TEST_F(TranslateSourceTest, HugeObjectsOverflowNoFrame)
{
    struct Case {
        const char *text;
        const char *diagnostic;
        size_t count;
    };
    const Case cases[] = {
        {"void t(void) { char a[0xFFFFFF]; char b; }", "Error [1300] stack frame too large", 2},
        {"void t(void) { char a[0xFFFFFF]; char b[0xFFFFFF]; long c[0x3FFFFF]; }",
         "Error [1300] stack frame too large", 3},
        {"struct B { char x[0xFFFFFF]; }; void t(struct B b, struct B c) { }",
         "Error [1301] parameter frame too large", 2},
        {"void t(void) { char a[0xFFFFFFFF]; char b; }", "Error [1306] array of 4294967295 bytes too large", 1},
        {"void t(void) { char a[0x7FFFFFFF]; char b[0x7FFFFFFF]; }", "Error [1306] array of 2147483647 bytes", 2},
        {"struct B { char x[0x80000000]; }; void t(struct B b, struct B c) { }",
         "Error [1306] array of 2147483648 bytes", 1},
    };
    for (const Case &c : cases) {
        resetDiagnostics();
        translate(c.text);
        size_t count = 0;
        for (size_t at = output.find(c.diagnostic); at != std::string::npos;
             at = output.find(c.diagnostic, at + 1))
            ++count;
        EXPECT_EQ(count, c.count) << c.text << "\n" << output;
        EXPECT_EQ(getErrorCount(), c.count) << c.text << "\n" << output;
    }
}

// A value returned in the parameter area raises the parameter frame to its
// size, which the frame's limit bounds as it bounds the parameters: error
// 1301 at the definition once it passes 120 bytes (however far: a return of
// 256 bytes would also overflow the stack's byte-wide steps), once when the
// parameters passed the limit already; a declaration has no frame.
TEST_F(TranslateSourceTest, ReturnedValuesRaiseTheParameterFrame)
{
    const DiagnosticCase cases[] = {
        {"struct R { char b[120]; } g; struct R f(void) { return g; }", nullptr},
        {"struct R { char b[120]; } g; struct R f(char a[1], long b) { return g; }", nullptr},
        {"struct R { char b[121]; } g;\nstruct R f(void)\n{\n    return g;\n}",
         "f.c:2:Error [1301] parameter frame too large"},
        {"struct R { char b[255]; } g; struct R f(char a) { return g; }",
         "f.c:1:Error [1301] parameter frame too large"},
        {"struct R { char b[256]; } g; struct R f(void) { return g; }",
         "f.c:1:Error [1301] parameter frame too large"},
        {"struct P { char b[121]; }; struct R { char b[200]; } g;\nstruct R f(struct P p) { return g; }",
         "f.c:2:Error [1301] parameter frame too large"},
        {"struct R { char b[200]; }; struct R f(void); struct R (*p)(void) = f;", nullptr},
    };
    expectDiagnostics(cases);
}

// A string literal is an object in program memory: one past the largest
// device's (131072 bytes, its closing zero included) is error 1307, once
// however often it is written; an array sized by such a string is refused
// as an object too.
TEST_F(TranslateSourceTest, StringLiteralsLargerThanAnyProgramMemory)
{
    const std::string fits = "rom const char *p = \"" + std::string(131071, 'a') + "\";";
    const std::string passes(131072, 'a');
    const std::string twice = "rom const char *p = \"" + passes + "\", *q = \"" + passes + "\";";
    const DiagnosticCase cases[] = {
        {fits.c_str(), nullptr},
        {twice.c_str(),
         "f.c:1:Error [1307] string literal of 131073 bytes too large: the program memory of the largest device "
         "holds 131072 bytes"},
    };
    expectDiagnostics(cases);
    resetDiagnostics();
    translate("char d[] = \"" + std::string(3840, 'a') + "\";");
    EXPECT_TRUE(printed("f.c:1:Error [1307] object 'd' of 3841 bytes too large: the data memory of the largest "
                        "device holds 3840 bytes"))
        << output;
    EXPECT_EQ(getErrorCount(), 1u) << output;
}

// Long lists and deep nesting through both grammars: lists do not grow the
// parsers' stacks, nesting grows them while memory lasts (each shape below
// once ended in "yacc stack overflow").
TEST_F(TranslateSourceTest, LongListsAndDeepNestingTranslate)
{
    auto repeat = [](const std::string &text, int times) {
        std::string out;
        for (int i = 0; i < times; ++i)
            out += text;
        return out;
    };
    std::string table = "const rom unsigned char t[] = {0";
    std::string args = "int h(); int g(void) { return h(0";
    std::string chain = "char x, y; void e(void) { if (x == 0) y = 0;";
    for (int i = 1; i < 20000; ++i) {
        table += ", " + std::to_string(i % 256);
        if (i < 3000)
            args += ", " + std::to_string(i);
        if (i < 5000)
            chain += " else if (x == " + std::to_string(i % 250) + ") y = 1;";
    }
    const std::string texts[] = {
        table + "};",
        args + "); }",
        chain + " }",
        "char g; void b(void) " + repeat("{", 20000) + "g = 1;" + repeat("}", 20000),
        "int x; int s(void) { return " + repeat("x + (", 5000) + "1" + repeat(")", 5000) + "; }",
        "char g; void m(void) {" + repeat("g = 1;", 50000) + "}",
    };
    for (const std::string &text : texts) {
        resetDiagnostics();
        translateUnit(text);
        EXPECT_NE(unit, nullptr) << text.substr(0, 60);
        EXPECT_EQ(getErrorCount(), 0u) << text.substr(0, 60) << "\n" << output;
        EXPECT_FALSE(printed("overflow")) << text.substr(0, 60) << "\n" << output;
    }
}

// 'typedef' is no storage class of a parameter or of a function definition:
// both are refused with a diagnostic, where the parameter's ended the
// compilation as an internal failure and the definition's in an assertion.
TEST_F(TranslateSourceTest, TypedefParametersAndDefinitionsAreRefused)
{
    struct Case {
        const char *text;
        const char *diagnostic;
    };
    const Case cases[] = {
        {"int f(typedef int v);", "f.c:1:Error [1164] parameter storage class must be 'auto'"},
        {"int f(char c, typedef int);", "f.c:1:Error [1164] parameter storage class must be 'auto'"},
        {"int (*fp)(typedef int);", "f.c:1:Error [1164] parameter storage class must be 'auto'"},
        {"void t(void) { int g(typedef int); }",
         "f.c:1:Error [1164] parameter storage class must be 'auto'"},
        {"typedef int f(int a) { return a; }",
         "f.c:1:Error [1000] function 'f' defined with storage class 'typedef'"},
        {"int g;\ntypedef char f(void) { return g; }\nint h(void) { return g; }",
         "f.c:2:Error [1000] function 'f' defined with storage class 'typedef'"},
    };
    for (const Case &c : cases) {
        resetDiagnostics();
        translate(c.text);
        EXPECT_NE(unit, nullptr) << c.text << "\n" << output;
        EXPECT_TRUE(printed(c.diagnostic)) << c.text << "\n" << output;
        EXPECT_EQ(getErrorCount(), 1u) << c.text << "\n" << output;
        EXPECT_EQ(getWarningCount(), 0u) << c.text << "\n" << output;
    }
}

// An automatic object outside functions is refused with 1110, also when it
// is placed in program memory (that one ended in an assertion); the
// translation goes on with the next declaration.
TEST_F(TranslateSourceTest, AutomaticObjectsOutsideFunctionsAreRefused)
{
    const char *const texts[] = {
        "auto int g; int h = 2;",
        "auto rom int g; int h = 2;",
        "register rom char g; int h = 2;",
        "rom auto int g = 1; int h = 2;",
    };
    for (const char *text : texts) {
        resetDiagnostics();
        translate(text);
        EXPECT_NE(unit, nullptr) << text;
        EXPECT_TRUE(printed("f.c:1:Error [1110] 'auto' symbol 'g' not in function scope"))
            << text << "\n" << output;
        EXPECT_EQ(getErrorCount(), 1u) << text << "\n" << output;
        EXPECT_EQ(initialBytes("h"), "02 00") << text;
    }
}

// A function returning a function or an array is refused with 1166; the
// type built so far is completed, so that declaring, calling or reading
// such a function, or a parameter of that kind, goes on without meeting a
// type with no place in memory (that ended in assertions).
TEST_F(TranslateSourceTest, FunctionsReturningFunctionsOrArraysAreRefusedOnce)
{
    const char *const texts[] = {
        "typedef int TF(); TF f(); void t(void) { f(); }",
        "typedef int TF(); TF f() { } void t(void) { f; }",
        "typedef char TA[3]; TA f(void) { } void t(void) { f(); }",
        "typedef char TA[3]; TA f(void); int i = sizeof f();",
    };
    for (const char *text : texts) {
        resetDiagnostics();
        translate(text);
        EXPECT_NE(unit, nullptr) << text;
        EXPECT_TRUE(printed("f.c:1:Error [1166] invalid type specification")) << text << "\n" << output;
        EXPECT_EQ(getErrorCount(), 1u) << text << "\n" << output;
    }
    // A parameter of that kind: once, for the function's type and the
    // parameter's declaration that copies it.
    for (const char *text : {"typedef int TF(); void t(TF c()) { }",
                             "typedef char TA[3]; void t(TA a()) { }"}) {
        resetDiagnostics();
        translate(text);
        EXPECT_NE(unit, nullptr) << text;
        EXPECT_EQ(getErrorCount(), 1u) << text << "\n" << output;
        EXPECT_FALSE(printed("[2068]")) << text << "\n" << output;
    }
}

// A function reached through a pointer has no aliases for static
// parameters: a call through a parameter of function type, or through a
// member of one, reports 1175 as a pointer declared with such parameters
// does, and pushes the argument (that ended in an assertion). With static
// locals as the default every parameter of such a function is static. An
// array of functions is refused (1166) and keeps its type: an element is no
// object to reach, its subscript steps a pointer to a function (1186), and
// the call goes no further.
TEST_F(TranslateSourceTest, CallsThroughFunctionTypedObjectsHaveNoStaticParameters)
{
    const char *const kStatic = "f.c:1:Error [1175] static parameter detected in function pointer";
    struct Case {
        const char *text;
        bool staticLocals;
        uint32_t errors;
        const char *message;
        bool pushed;
    };
    const Case cases[] = {
        {"void t(int c(static int)) { c(1); c(2); }", false, 2, kStatic, true},
        {"typedef int TF(static int); TF v[2]; void t(void) { v[0](1); }", false, 2,
         "f.c:1:Error [1186] cannot do arithmetic on a pointer to a function", false},
        // A member of function type is refused (1166) and stays for its uses.
        {"typedef int TF(static int); struct S { TF m; } s; void t(void) { s.m(1); }", false, 2, kStatic, true},
        {"typedef int TF(int); void t(TF c) { c(1); }", true, 1, kStatic, true},
        // A function symbol passes them through its aliases.
        {"int g(static int); void t(void) { g(1); }", false, 0, nullptr, false},
    };
    for (const Case &c : cases) {
        resetDiagnostics();
        setDefaultLocalStorage(c.staticLocals ? STORAGE_STATIC : STORAGE_AUTO);
        const Lines trees = body(c.text);
        setDefaultLocalStorage(STORAGE_AUTO);
        EXPECT_NE(unit, nullptr) << c.text;
        EXPECT_EQ(getErrorCount(), c.errors) << c.text << "\n" << output;
        if (c.message != nullptr) {
            EXPECT_TRUE(printed(c.message)) << c.text << "\n" << output;
        }
        bool pushed = false;
        for (const std::string &tree : trees)
            pushed = pushed || tree.find("I_ARG16") != std::string::npos;
        EXPECT_EQ(pushed, c.pushed) << c.text;
    }
}

// 'struct t;' or 'union t;' alone declares the tag in its block: a new type
// that hides the tag of an enclosing scope, completed later in the block; a
// reference to the tag (with declarators or qualifiers) finds the nearest
// one, and the alone form for a tag of the same scope is the tag itself.
TEST_F(TranslateSourceTest, TagDeclaredAloneInABlockIsANewType)
{
    const char *const texts[] = {
        "struct t { int a; }; void f(void) { struct t; struct t *p; struct t { char c; } x;"
        " p = &x; p->c = 1; }",
        "union t { int a; }; void f(void) { union t; union t { long l; } x; x.l = 1L; }",
        "struct t { int a; }; void f(void) { struct t *p; struct t x; p = &x; p->a = 1; }",
        "struct t { int a; }; struct t; struct t x; void f(void) { x.a = 1; }",
        "struct t; struct t { int a; } x; void f(void) { { struct t y; y.a = x.a; } }",
    };
    for (const char *text : texts) {
        resetDiagnostics();
        translate(text);
        EXPECT_NE(unit, nullptr) << text;
        EXPECT_EQ(getErrorCount() + getWarningCount(), 0u) << text << "\n" << output;
    }
    // The new type is not the outer one.
    resetDiagnostics();
    translate("struct t { int a; } o; void f(void) { struct t; struct t *p; p = &o; }");
    EXPECT_TRUE(printed("f.c:1:Error [1131] type mismatch in assignment")) << output;
}

// An automatic structure or union initialised with one expression of its
// type is a copy (it was error 1213 "initializer list expected"); another
// type is a mismatch, as in an assignment. Static objects still need
// constant initialisers in braces.
TEST_F(TranslateSourceTest, AutomaticStructuresInitialisedWithAnExpression)
{
    const DiagnosticCase cases[] = {
        {"struct s { char c; long l; } g; void f(void) { struct s a = g; }", nullptr},
        {"struct s { char c; } g, *p = &g; void f(void) { const struct s a = *p, b = a; }", nullptr},
        {"struct s { int i; } mk(void); void f(void) { struct s a = mk(); }", nullptr},
        {"union u { long l; char c; } g; void f(void) { union u a = g; }", nullptr},
        {"struct s { char c; } g; struct t { long c; } h; void f(void) { struct s a = h; }",
         "f.c:1:Error [1131] type mismatch in assignment"},
        {"struct s { char c; } g; void f(void) { union { char c; } u = g; }",
         "f.c:1:Error [1131] type mismatch in assignment"},
        {"struct s { char c; } g; void f(void) { struct s a = 1; }",
         "f.c:1:Error [1213] initializer list expected"},
        {"struct s { char c; } g; void f(void) { static struct s a = g; }",
         "f.c:1:Error [1213] initializer list expected"},
    };
    expectDiagnostics(cases);
}

} // namespace
