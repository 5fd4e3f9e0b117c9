// Valid C through the whole selection grammar: every statement tree of these
// texts derives `stmt`, or it is a construct that no rule covers and error
// 1190 names it. The texts put each operation on objects in every memory and
// behind every kind of pointer, at every width.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "coverage_fixture.h"

namespace {

// Where the object `x` of a text lies, or the kind of pointer `p` it is
// reached through; {T} is its type.
struct Place {
    const char *declaration;  // at file scope, or in the function for the stack
    bool local;
    bool pointer;
    const char *words;  // the place in error 1190's words
};

const Place kPlaces[] = {
    {"near {T} x;", false, false, "in near RAM"},
    {"{T} x;", false, false, "in RAM"},
    {"{T} x;", true, false, "on the stack"},
    {"rom {T} x;", false, false, "in program memory"},
    {"far rom {T} x;", false, false, "in far program memory"},
    {"near {T} *p;", false, true, "through a near pointer"},
    {"{T} *p;", false, true, "through a pointer"},
    {"rom {T} *p;", false, true, "through a program-memory pointer"},
    {"far rom {T} *p;", false, true, "through a far program-memory pointer"},
};

struct IntegerType {
    const char *name;
    int bits;
};

const IntegerType kIntegers[] = {{"char", 8},        {"unsigned char", 8},        {"int", 16},  {"unsigned int", 16},
                                 {"short long", 24}, {"unsigned short long", 24}, {"long", 32}, {"unsigned long", 32}};

std::string replacedAll(std::string text, const std::string &from, const std::string &to)
{
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// A text of the place's declaration of type `type`, the file-scope
// declarations and the statements, as one function.
std::string program(const Place &place, const std::string &type, const std::string &declarations,
                 const std::vector<std::string> &statements)
{
    std::string declaration = replacedAll(place.declaration, "{T}", type);
    std::string t = declarations + (place.local ? "" : declaration) + " void f(void) { " +
                    (place.local ? declaration : "");
    for (const std::string &s : statements)
        t += " " + s;
    return t + " }";
}

using CoverageFromCTest = CoverageTest;

// The bitwise operators and their assignments on every integer type in
// every place: all covered.
TEST_F(CoverageFromCTest, BitwiseOperatorsAndTheirAssignments)
{
    for (const Place &place : kPlaces) {
        for (const IntegerType &type : kIntegers) {
            std::string x = place.pointer ? "*p" : "x";
            std::vector<std::string> statements;
            for (char op : {'&', '|', '^'}) {
                std::string o(1, op);
                statements.insert(statements.end(), {
                    x + " " + o + "= y;",
                    x + " " + o + "= 0x10;",
                    x + " " + o + "= 0x30;",
                    x + " " + o + "= ~0x10;",
                    "r = (" + x + " " + o + "= y);",
                    "r = (" + x + " " + o + "= 0x10);",
                    "r = " + x + " " + o + " y;",
                    "r = y " + o + " " + x + ";",
                    "r = " + x + " " + o + " 0x30;",
                    x + " = " + x + " " + o + " y;",
                });
            }
            std::string t = program(place, type.name, std::string(type.name) + " y, r; ", statements);
            EXPECT_EQ(uncovered(t), std::vector<std::string>{}) << t;
        }
    }
}

// p->m and s.m, for s in every memory and p of every kind, and *p: members
// of every width, of a nested structure and of an array; reading, writing
// and the bitwise operators on them: all covered.
TEST_F(CoverageFromCTest, IndirectionAndMembers)
{
    struct MemberType {
        const char *name;
        int bits;  // 0 for float
    };
    const MemberType types[] = {{"char", 8},  {"unsigned char", 8}, {"int", 16},         {"unsigned int", 16},
                                {"short long", 24}, {"long", 32},   {"unsigned long", 32}, {"float", 0}};
    for (const Place &place : kPlaces) {
        for (const MemberType &type : types) {
            std::string declarations = std::string("struct T { char u; int v; }; struct S { char c; ") + type.name +
                                       " m; struct T t; char a[3]; }; " + type.name + " r; struct T rt; struct S rs; ";
            std::string s = place.pointer ? "p->" : "x.";
            std::vector<std::string> statements = {
                "r = " + s + "m;",   s + "m = r;",   "rt = " + s + "t;",   s + "t = rt;",
                "r = " + s + "t.v;", s + "t.u = r;", "r = " + s + "a[1];", s + "a[2] = r;"};
            if (type.bits != 0)
                statements.insert(statements.end(), {s + "m |= r;", s + "m &= 0x10;", "r = " + s + "m ^ r;"});
            // The whole structure.
            std::string object = place.pointer ? "*p" : "x";
            statements.insert(statements.end(), {"rs = " + object + ";", object + " = rs;"});
            std::string t = program(place, "struct S", declarations, statements);
            EXPECT_EQ(uncovered(t), std::vector<std::string>{}) << t;
        }
    }
}

// Every integer type and float to every other, the operand in every place,
// and back into it.
TEST_F(CoverageFromCTest, ConversionsBetweenEveryWidthAndFloat)
{
    std::vector<std::string> types;
    for (const IntegerType &type : kIntegers)
        types.push_back(type.name);
    types.push_back("float");
    std::string declarations;
    for (size_t i = 0; i < types.size(); ++i)
        declarations += types[i] + " r" + std::to_string(i) + "; ";
    for (const Place &place : kPlaces) {
        for (const std::string &source : types) {
            std::string x = place.pointer ? "*p" : "x";
            std::vector<std::string> statements;
            for (size_t i = 0; i < types.size(); ++i) {
                statements.push_back("r" + std::to_string(i) + " = (" + types[i] + ")" + x + ";");
                statements.push_back(x + " = r" + std::to_string(i) + ";");
            }
            std::string t = program(place, source, declarations, statements);
            EXPECT_EQ(uncovered(t), std::vector<std::string>{}) << t;
        }
    }
    // Pointers converted between their kinds and to and from integers.
    std::string t = "near char *pn; char *pr; rom char *po; far rom char *pf; int i; short long s; long l; "
                    "void f(void) { pf = (far rom char *)pn; pn = (near char *)pf; pr = (char *)po; "
                    "po = (rom char *)pf; pf = po; i = (int)pf; s = (short long)pn; l = (long)pf; "
                    "pf = (far rom char *)l; pn = (near char *)l; pr = (char *)s; }";
    EXPECT_EQ(uncovered(t), std::vector<std::string>{}) << t;
}

// Bit-fields read and combined with the bitwise assignments, in every
// place: all covered.
TEST_F(CoverageFromCTest, BitFields)
{
    for (const Place &place : kPlaces) {
        std::string s = place.pointer ? "p->" : "x.";
        std::vector<std::string> statements;
        for (const char *field : {"b1", "b3", "s5"}) {
            std::string f = s + field;
            statements.push_back("r = " + f + ";");
            statements.push_back("r = " + f + " & r;");
            for (char op : {'|', '&', '^'}) {
                std::string assign = f + " " + op + "= ";
                statements.insert(statements.end(), {assign + "r;", assign + "1;", "r = (" + assign + "r);"});
            }
        }
        std::string declarations = "struct S { char c; unsigned b1 : 1; unsigned b3 : 3; signed s5 : 5; }; char r; ";
        std::string t = program(place, "struct S", declarations, statements);
        EXPECT_EQ(uncovered(t), std::vector<std::string>{}) << t;
    }
}

// The arithmetic operand types: the integers and float.
struct CoveredOperand {
    const char *name;
    int bits;  // 0 for float
    bool isSigned;
};

const CoveredOperand kOperands[] = {{"char", 8, true},        {"unsigned char", 8, false},        {"int", 16, true},
                             {"unsigned int", 16, false}, {"short long", 24, true}, {"unsigned short long", 24, false},
                             {"long", 32, true},       {"unsigned long", 32, false},       {"float", 0, true}};

// A statement, with {X} for the object of the place ("x" or "(*p)"). For
// an assignment, increment or decrement: its operator, whether its value is
// used, and whether its right operand is a variable rather than a constant.
struct Statement {
    std::string text;
    std::string op;  // empty for a statement that only reads the object
    bool valueUsed;
    bool variable;
};

// A text of one function f with the place's declaration and one statement
// per line, the first on line 2; `after` follows on the last line.
std::string linedProgram(const Place &place, const std::string &type, const std::string &declarations,
                         const std::vector<Statement> &statements, const std::string &after = "")
{
    std::string x = place.pointer ? "(*p)" : "x";
    std::string declaration = replacedAll(place.declaration, "{T}", type);
    std::string t = declarations + (place.local ? "" : declaration) + " void f(void) { " +
                    (place.local ? declaration : "") + "\n";
    for (const Statement &s : statements)
        t += replacedAll(s.text, "{X}", x) + "\n";
    return t + "} " + after + "\n";
}

// Each statement's line holds exactly the words `gap` gives it ("" for a
// covered statement); no other line holds any.
template <typename Gap>
void expectGapsByLine(const std::map<int, std::vector<std::string>> &found, const std::vector<Statement> &statements,
                      Gap gap, const std::string &context)
{
    std::map<int, std::vector<std::string>> want;
    for (size_t i = 0; i < statements.size(); ++i) {
        std::string words = gap(statements[i]);
        if (!words.empty())
            want[static_cast<int>(i) + 2].push_back(words);
    }
    for (const auto &line : found) {
        auto expected = want.find(line.first);
        if (expected == want.end()) {
            std::string text = line.first >= 2 && line.first < static_cast<int>(statements.size()) + 2
                                   ? statements[line.first - 2].text
                                   : "line " + std::to_string(line.first);
            ADD_FAILURE() << context << ": " << text << ": uncovered " << line.second[0];
        } else {
            EXPECT_EQ(line.second, std::vector<std::string>{expected->second}) << context << ": "
                                                                               << statements[line.first - 2].text;
        }
    }
    for (const auto &line : want) {
        if (found.count(line.first) == 0)
            ADD_FAILURE() << context << ": " << statements[line.first - 2].text << ": covered, expected "
                          << line.second[0];
    }
}

// Assignments, increments, decrements, compound assignments and the value
// operators of these families on every type in every place, as statements
// and as values: all covered.
TEST_F(CoverageFromCTest, ArithmeticShiftsIncrementsAndAssignments)
{
    std::vector<Statement> all = {
        {"{X} = y;", "=", false, true},     {"{X} = 3;", "=", false, false},    {"r = ({X} = y);", "=", true, true},
        {"r = ({X} = 3);", "=", true, false}, {"{X}++;", "++", false, false},    {"{X}--;", "--", false, false},
        {"++{X};", "++", false, false},      {"--{X};", "--", false, false},     {"r = {X}++;", "++", true, false},
        {"r = {X}--;", "--", true, false},   {"r = ++{X};", "++", true, false},  {"r = --{X};", "--", true, false},
        {"for ({X} = 0; {X} < y; {X}++) r += {X};", "++", false, false},
    };
    struct Compound {
        const char *op, *variable, *constant;
    };
    const Compound compounds[] = {{"+=", "y", "1"}, {"-=", "y", "3"}, {"*=", "y", "2"},  {"/=", "y", "4"},
                                  {"%=", "y", "5"}, {"<<=", "n", "1"}, {">>=", "n", "4"}};
    for (const Compound &c : compounds) {
        std::string op = c.op;
        all.push_back({"{X} " + op + " " + c.variable + ";", op, false, true});
        all.push_back({"{X} " + op + " " + c.constant + ";", op, false, false});
        all.push_back({"r = ({X} " + op + " " + c.variable + ");", op, true, true});
        all.push_back({"r = ({X} " + op + " " + c.constant + ");", op, true, false});
    }
    all.insert(all.end(), {{"{X} *= 3;", "*=", false, false}, {"{X} <<= 8;", "<<=", false, false},
                           {"{X} >>= 16;", ">>=", false, false}});
    for (const char *read : {"r = {X} + y;", "r = y - {X};", "r = {X} - 1;", "r = {X} * y;", "r = {X} * 2;",
                             "r = {X} * 10;", "r = {X} / y;", "r = y / {X};", "r = {X} / 4;", "r = {X} % y;",
                             "r = {X} % 8;", "r = {X} << n;", "r = {X} >> n;", "r = {X} << 1;", "r = {X} >> 4;",
                             "r = {X} << 8;", "r = {X} >> 16;", "r = {X} << 24;", "r = ~{X};", "r = -{X};"})
        all.push_back({read, "", true, false});
    for (const Place &place : kPlaces) {
        for (const CoveredOperand &type : kOperands) {
            std::vector<Statement> statements;
            for (const Statement &s : all) {
                // No %, shifts or ~ on floats.
                bool integerOnly = s.text.find_first_of("%<>~") != std::string::npos &&
                                   s.text.find("{X} < y") == std::string::npos;
                if (type.bits != 0 || !integerOnly)
                    statements.push_back(s);
            }
            std::string t = linedProgram(place, type.name,
                                         std::string(type.name) + " y, r; unsigned char n;", statements);
            expectGapsByLine(uncoveredByLine(t), statements,
                             [](const Statement &) { return std::string(); },
                             std::string(type.name) + " " + place.words);
        }
    }
}

// Tests, compares, logical operators, conditional expressions, the comma,
// calls, returns and switches on every type in every place: all covered.
TEST_F(CoverageFromCTest, ConditionsCallsReturnsAndSwitches)
{
    std::vector<Statement> all;
    for (const char *read :
         {"if ({X}) r = y;", "if (!{X}) r = y;", "if ({X} < y) r = y;", "if ({X} > y) r = y;", "if ({X} <= y) r = y;",
          "if ({X} >= y) r = y;", "if ({X} == y) r = y;", "if ({X} != y) r = y;", "if ({X} < 0) r = y;",
          "if ({X} > 100) r = y;", "if ({X} == 0) r = y;", "if (y < {X}) r = y;", "r = {X} < y;", "r = {X} == 3;",
          "r = !{X};", "r = {X} && y;", "r = y || {X};", "if ({X} && y || !r) r = 1;", "r = {X} ? y : r;",
          "r = y ? {X} : r;", "r = y ? r : {X};", "y ? {X} : r;", "r = (y, {X});", "g({X});", "r = g({X});",
          "r = g({X}) + {X};", "while ({X}) r++;", "do r++; while ({X} > y);"})
        all.push_back({read, "", true, false});
    for (const Place &place : kPlaces) {
        for (const CoveredOperand &type : kOperands) {
            std::vector<Statement> statements = all;
            if (type.bits != 0) {
                statements.push_back({"if ({X} & 0x10) r = y;", "", true, false});
                statements.push_back(
                    {"switch ({X}) { case 1: r = y; break; case 100: r = 2; break; default: r = 3; }", "", true, false});
            }
            std::string object = place.pointer ? "*p" : "x";
            std::string declaration = replacedAll(place.declaration, "{T}", type.name);
            std::string returns = std::string(type.name) + " h(void) { " + (place.local ? declaration : "") +
                                  " return " + object + "; }";
            std::string t = linedProgram(place, type.name,
                                         std::string(type.name) + " y, r; " + type.name + " g(" + type.name + ");",
                                         statements, returns);
            expectGapsByLine(uncoveredByLine(t), statements, [](const Statement &) { return std::string(); },
                             std::string(type.name) + " " + place.words);
        }
    }
}

// Calls of every kind (direct, far, through pointers to near and far
// functions) with arguments of every width and structures, returns of every
// width, the conditional expression of every width, automatic aggregates
// initialised, inline assembly, the increments of pointers and switches on
// wide values (a call returning a structure whose value is not used too): all
// covered.
TEST_F(CoverageFromCTest, CallsArgumentsAndReturnsOfEveryKind)
{
    struct Case {
        const char *text;
        std::vector<std::string> words;
    };
    const Case cases[] = {
        {"struct S { char a[5]; }; struct S s, t; char c; int i; short long l3; long l4; float fl; "
         "struct S g(struct S a, char c, int i, short long l3, long l4, float f); "
         "void f(void) { s = g(t, c, i, l3, l4, fl); s = g(t, 1, 2, 3, 4, 5.0); s = g(t, c + 1, i * 2, l3, l4, fl); }",
         {}},
        {"struct S { char a[5]; }; struct S s; struct S g(void); struct S (*gp)(void); "
         "void f(void) { g(); s = g(); gp(); s = gp(); }",
         {}},
        {"struct S { char a[5]; }; struct S s; struct S h(void) { return s; } "
         "struct S k(void) { struct S l; l = s; return l; }",
         {}},
        {"char c; int i; char f1(void) { return 1; } int f2(void) { return 300; } short long f3(void) { return 3; } "
         "long f4(void) { return 4; } float f5(void) { return 1.5; } void f6(void) { return; } "
         "char f7(void) { return c + 1; } int f8(void) { return i << 2; } long f9(void) { return i * 3L; }",
         {}},
        {"int (*fp)(int); far rom int (*ffp)(int); void (*vp)(void); far void fv(void); far long fl(long); "
         "int i; long l; void f(void) { i = fp(i); fp(2); i = (*fp)(3); i = ffp(i); vp(); fv(); l = fl(l); }",
         {}},
        {"struct S { char a[5]; }; struct S s, t, u; char c, d; int i, j; short long k; long l; float fl; "
         "void f(void) { c = c ? d : 3; i = c ? i : j; k = c ? k : 7; l = c ? l : 1; fl = c ? fl : 1.0; "
         "s = c ? t : u; c ? i++ : j++; i = (c, j); }",
         {}},
        {"void f(void) { char a[4] = {1, 2, 3, 4}; struct { int x; char y; } s = {1, 2}; _asm NOP _endasm }", {}},
        {"int *p, *p2; near int *q; long *lp; far rom long *fp; rom int *rp; int *near pn; char c; "
         "void f(void) { p++; --p; p += 3; p -= c; c = *p++; c = *--q; lp++; fp++; fp--; fp += 2; rp++; rp--; "
         "pn++; pn -= 2; if (p) c = 1; if (fp == 0) c = 2; if (p < p2) c = 3; }",
         {}},
        {"char c; int i; short long s; long l; void f(void) { switch (c) { case 1: c = 0; } "
         "switch (i) { case 300: i = 0; case 1: break; } switch (s) { case 0x10000: s = 0; default: s = 1; } "
         "switch (l) { case -1: l = 0; case 0x1000000: break; } }",
         {}},
        {"char c; void f(void) { again: c++; if (c < 10) goto again; }", {}},
        {"struct L { char a[100]; } a, b; struct M { char m[300]; } c, d; void g(struct L); void f(void) { struct L x; x = a; a = b; g(a); c = d; }", {}},
        // Members of '?:' and ',' of structures in program memory (of 4
        // bytes and of 3, read by the scalar forms), near and far, and of
        // ',' of a structure reached through an address.
        {"struct R { char a; char b[3]; }; struct M { char m; int w; }; rom struct R r1, ra[2]; far rom struct R fr; "
         "rom struct M rm[2]; struct R g, *p; struct M gm; char c, i; int w; "
         "void f(void) { c = (c ? r1 : g).a; c = (c ? r1 : fr).b[i]; c = (i++, ra[i]).b[i]; w = (i++, rm[i]).w; "
         "w = (c ? rm[i] : gm).w; c = (c ? ra[i] : r1).a; g = (i++, fr); c = (i++, p[i]).b[i]; c = (i++, *p).a; "
         "g = (i++, p[i]); }",
         {}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(uncovered(c.text), c.words) << c.text;
}

// Bit-fields of one and more bits, signed and unsigned, assigned (from
// values and from other fields: the moves of one bit), incremented,
// combined with the arithmetic and shift assignments, read and tested, in
// every place: all covered.
TEST_F(CoverageFromCTest, BitFieldArithmetic)
{
    const std::vector<Statement> all = {
        {"F = r;", "=", false, true},         {"F = 1;", "=", false, false},       {"F = 0;", "=", false, false},
        {"r = (F = r);", "=", true, true},    {"F = G;", "=", false, true},        {"F = !G;", "=", false, true},
        {"F = ~G;", "=", false, true},        {"F = !H;", "=", false, true},       {"F++;", "++", false, false},
        {"F--;", "--", false, false},         {"++F;", "++", false, false},        {"r = F++;", "++", true, false},
        {"r = --F;", "--", true, false},      {"F += r;", "+=", false, true},      {"F += 1;", "+=", false, false},
        {"F -= r;", "-=", false, true},       {"F -= 2;", "-=", false, false},     {"F *= r;", "*=", false, true},
        {"F *= 2;", "*=", false, false},      {"F /= r;", "/=", false, true},      {"F /= 2;", "/=", false, false},
        {"F %= r;", "%=", false, true},       {"F <<= r;", "<<=", false, true},    {"F <<= 1;", "<<=", false, false},
        {"F >>= r;", ">>=", false, true},     {"F >>= 1;", ">>=", false, false},   {"r = (F += r);", "+=", true, true},
        {"r = (F += 1);", "+=", true, false}, {"r = (F <<= 1);", "<<=", true, false}, {"r = (F >>= r);", ">>=", true, true},
        {"r = (F *= r);", "*=", true, true},  {"r = F * 3;", "", true, false},     {"r = F << 1;", "", true, false},
        {"r = F + r;", "", true, false},      {"if (F) r = 1;", "", true, false},  {"if (!F) r = 1;", "", true, false},
        {"r = !F;", "", true, false},         {"r = F < 2;", "", true, false},
        {"switch (F) { case 1: r = 0; }", "", true, false},
    };
    for (const Place &place : kPlaces) {
        for (const char *name : {"b1", "b3", "s5"}) {
            std::string s = place.pointer ? "p->" : "x.";
            std::vector<Statement> statements;
            for (Statement st : all) {
                st.text = replacedAll(replacedAll(replacedAll(st.text, "F", s + name), "G", s + "c1"), "H", s + "b3");
                statements.push_back(st);
            }
            std::string t = linedProgram(
                place, "struct B",
                "struct B { unsigned b1 : 1; unsigned c1 : 1; unsigned b3 : 3; signed s5 : 5; }; char r;", statements);
            expectGapsByLine(uncoveredByLine(t), statements,
                             [](const Statement &) { return std::string(); },
                             std::string(name) + " " + place.words);
        }
    }
}

// Every tree of the C programs under tests/e2e/data, preprocessed by tqcpp,
// derives `stmt`.
TEST_F(CoverageFromCTest, EveryTreeOfTheExampleProgramsIsCovered)
{
    namespace fs = std::filesystem;
    std::vector<fs::path> sources;
    for (const auto &entry : fs::recursive_directory_iterator(fs::path(TQ_SOURCE_DIR) / "tests/e2e/data")) {
        if (entry.is_regular_file() && entry.path().extension() == ".c")
            sources.push_back(entry.path());
    }
    ASSERT_GE(sources.size(), 6u);
    for (const fs::path &source : sources) {
        std::string command = std::string(TQ_BIN_DIR) + "/tqcpp -i '" + (source.parent_path() / "include").string() +
                              "' '" + source.string() + "'";
        FILE *pipe = popen(command.c_str(), "r");
        ASSERT_NE(pipe, nullptr) << command;
        std::string text;
        char buffer[4096];
        for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
            text.append(buffer, n);
        ASSERT_EQ(pclose(pipe), 0) << command;
        EXPECT_EQ(uncoveredByLine(text), (std::map<int, std::vector<std::string>>{})) << source;
    }
}

}  // namespace
