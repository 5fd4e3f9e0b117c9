// Valid C through the whole selection grammar: every statement tree of these
// texts derives `stmt`, or it is a construct that no rule covers and error
// 1190 names it. The texts put each operation on objects in every memory and
// behind every kind of pointer, at every width.
#include <gtest/gtest.h>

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

bool placeIs(const Place &place, const char *words)
{
    return std::string(place.words) == words;
}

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

// The compound bitwise assignments that no rule covers: on 24- and 32-bit
// objects through program-memory pointers and on 24-bit objects through near
// pointers; and the value of '|=' on a 32-bit object through a near pointer.
std::string bitwiseAssignmentGap(const Place &place, int bits, char op, bool valueUsed)
{
    std::string words = std::string("'") + op + "=' on a " + std::to_string(bits) + "-bit object " + place.words;
    bool programMemoryPointer = placeIs(place, "through a program-memory pointer") ||
                                placeIs(place, "through a far program-memory pointer");
    bool nearPointer = placeIs(place, "through a near pointer");
    if ((bits == 24 || bits == 32) && programMemoryPointer)
        return words;
    if (bits == 24 && nearPointer)
        return words;
    if (bits == 32 && nearPointer && op == '|' && valueUsed)
        return "value of " + words;
    return "";
}

using CoverageFromCTest = CoverageTest;

TEST_F(CoverageFromCTest, BitwiseOperatorsAndTheirAssignments)
{
    for (const Place &place : kPlaces) {
        for (const IntegerType &type : kIntegers) {
            std::string x = place.pointer ? "*p" : "x";
            std::vector<std::string> statements;
            std::vector<std::string> gaps;
            for (char op : {'&', '|', '^'}) {
                std::string o(1, op);
                struct Statement {
                    std::string text;
                    bool assigns, valueUsed;
                };
                const Statement forOp[] = {
                    {x + " " + o + "= y;", true, false},
                    {x + " " + o + "= 0x10;", true, false},
                    {x + " " + o + "= 0x30;", true, false},
                    {x + " " + o + "= ~0x10;", true, false},
                    {"r = (" + x + " " + o + "= y);", true, true},
                    {"r = (" + x + " " + o + "= 0x10);", true, true},
                    {"r = " + x + " " + o + " y;", false, false},
                    {"r = y " + o + " " + x + ";", false, false},
                    {"r = " + x + " " + o + " 0x30;", false, false},
                    {x + " = " + x + " " + o + " y;", false, false},
                };
                for (const Statement &s : forOp) {
                    statements.push_back(s.text);
                    std::string gap = s.assigns ? bitwiseAssignmentGap(place, type.bits, op, s.valueUsed) : "";
                    if (!gap.empty())
                        gaps.push_back(gap);
                }
            }
            std::string t = program(place, type.name, std::string(type.name) + " y, r; ", statements);
            EXPECT_EQ(uncovered(t), gaps) << t;
        }
    }
}

// p->m and s.m, for s in every memory and p of every kind, and *p: members
// of every width, of a nested structure and of an array; reading, writing
// and the bitwise operators on them.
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
            std::vector<std::string> gaps;
            if (type.bits != 0) {
                statements.insert(statements.end(), {s + "m |= r;", s + "m &= 0x10;", "r = " + s + "m ^ r;"});
                for (char op : {'|', '&'}) {
                    std::string gap = bitwiseAssignmentGap(place, type.bits, op, false);
                    if (!gap.empty())
                        gaps.push_back(gap);
                }
            }
            // The whole structure.
            std::string object = place.pointer ? "*p" : "x";
            statements.insert(statements.end(), {"rs = " + object + ";", object + " = rs;"});
            std::string t = program(place, "struct S", declarations, statements);
            EXPECT_EQ(uncovered(t), gaps) << t;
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

// Bit-fields read and combined with the bitwise assignments. The fields of
// objects in near RAM and in RAM are covered everywhere; the others are not
// in every form.
TEST_F(CoverageFromCTest, BitFields)
{
    for (const Place &place : kPlaces) {
        std::string s = place.pointer ? "p->" : "x.";
        std::string where = place.words;
        bool inRam = placeIs(place, "in near RAM") || placeIs(place, "in RAM");
        bool onStack = placeIs(place, "on the stack");
        // Through a pointer into program memory the field is not even read.
        bool unread = placeIs(place, "through a program-memory pointer") ||
                      placeIs(place, "through a far program-memory pointer");
        std::vector<std::string> statements;
        std::vector<std::string> gaps;
        // A statement and, unless a rule covers it, its words.
        auto add = [&](const std::string &statement, bool covered, const std::string &words) {
            statements.push_back(statement);
            if (unread)
                gaps.push_back("a bit-field " + where);
            else if (!covered)
                gaps.push_back(words + where);
        };
        for (const char *field : {"b1", "b3", "s5"}) {
            std::string f = s + field;
            add("r = " + f + ";", true, "");
            add("r = " + f + " & r;", true, "");
            for (char op : {'|', '&', '^'}) {
                std::string words = std::string("'") + op + "=' on a bit-field ";
                std::string assign = f + " " + op + "= ";
                add(assign + "r;", inRam, words);
                add(assign + "1;", inRam || onStack, words);
                add("r = (" + assign + "r);", inRam, words);
            }
        }
        std::string declarations = "struct S { char c; unsigned b1 : 1; unsigned b3 : 3; signed s5 : 5; }; char r; ";
        std::string t = program(place, "struct S", declarations, statements);
        EXPECT_EQ(uncovered(t), gaps) << t;
    }
}

}  // namespace
