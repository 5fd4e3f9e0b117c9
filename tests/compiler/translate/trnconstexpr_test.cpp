// The constant expressions of declarations (array lengths, enumerator
// values, bit-field widths, sizeof of an array type): '&&', '||' and casts
// fold; what is not an integer constant expression gets a numbered error,
// never an internal one, and a named bit-field of width 0 is refused.
#include <string>

#include "source_fixture.h"

namespace {

class ConstantExpressionsTest : public SourceTest {};

// Each text defines the unsigned char n; its initial byte is the value.
struct Folded {
    const char *text;
    const char *n;
};

TEST_F(ConstantExpressionsTest, LogicalOperatorsAndCastsFold)
{
    const Folded cases[] = {
        {"char a[1 && 1]; unsigned char n = sizeof a;", "01"},
        {"char a[0 || 3]; unsigned char n = sizeof a;", "01"},
        {"char a[(0 && 1) + (0 || 0) + 2]; unsigned char n = sizeof a;", "02"},
        {"char a[(char)1.5]; unsigned char n = sizeof a;", "01"},
        {"char a[(int)2.9 + 1]; unsigned char n = sizeof a;", "03"},
        {"unsigned char n = sizeof(char[1 && 1]);", "01"},
        {"enum { A = 1 && 2, B = (char)3.5 }; unsigned char n = A + B;", "04"},
        {"int x; unsigned char n = sizeof(char[sizeof(x && x)]);", "01"},
        // Two bit-fields in one byte.
        {"struct S { unsigned f : 1 && 1; unsigned g : (char)2.5; } s; unsigned char n = sizeof s;", "01"},
        // An unnamed bit-field of width 0 closes the byte begun.
        {"struct S { unsigned a : 1; unsigned : 0; unsigned b : 1; } s; unsigned char n = sizeof s;", "02"},
        {"struct S { unsigned : 0; unsigned b : 1; } s; unsigned char n = sizeof s;", "01"},
    };
    for (const Folded &c : cases) {
        resetDiagnostics();
        translate(c.text);
        EXPECT_EQ(getErrorCount(), 0u) << c.text << "\n" << output;
        EXPECT_EQ(initialBytes("n"), c.n) << c.text;
    }
}

struct Refused {
    const char *text;
    const char *message;
};

TEST_F(ConstantExpressionsTest, WhatIsNotAnIntegerConstantIsANumberedError)
{
    const Refused cases[] = {
        {"char b[1.5];", "f.c:1:Error [1219] integer constant expected"},
        {"char b[(float)2];", "Error [1219] integer constant expected"},
        // A constant cannot be stepped: 1101 from the parse, before any
        // translation; an object can, but not in a constant expression.
        {"char b[--1];", "Error [1101] lvalue required"},
        {"char b[++1];", "Error [1101] lvalue required"},
        {"char b[1 + 2++];", "Error [1101] lvalue required"},
        {"int x; char b[1 + x++];", "Error [1219] integer constant expected"},
        {"int x; char b[--x];", "Error [1219] integer constant expected"},
        {"int x; char b[x && 1];", "Error [1219] integer constant expected"},
        {"int x; char b[1 || (x = 2)];", "Error [1219] integer constant expected"},
        {"char b[\"ab\" && 1];", "Error [1219] integer constant expected"},
        {"struct S { int m; }; char b[(struct S)1000];", "Error [1152] scalar or void type expected for cast"},
        {"unsigned char n = sizeof(char[1.5]);", "Error [1219] integer constant expected"},
        {"enum { A = 1.5 };", "Error [1219] integer constant expected"},
        {"enum { A = (float)2 };", "Error [1219] integer constant expected"},
        {"enum { A = ++1 };", "Error [1101] lvalue required"},
        {"struct S { unsigned f : 0; } s;", "f.c:1:Error [1176] bitfield 'f' of zero width detected"},
        {"struct S { unsigned f : 0.5; } s;", "Error [1170] non-integral type bitfield detected"},
        {"struct S { unsigned f : 1e-308; } s;", "Error [1170] non-integral type bitfield detected"},
        {"struct S { unsigned f : 1.5; } s;", "Error [1170] non-integral type bitfield detected"},
        {"struct S { unsigned f : --1; } s;", "Error [1101] lvalue required"},
        {"int x; struct S { unsigned f : x--; } s;", "Error [1219] integer constant expected"},
    };
    for (const Refused &c : cases) {
        resetDiagnostics();
        translate(c.text);
        EXPECT_TRUE(printed(c.message)) << c.text << "\n" << output;
        EXPECT_GT(getErrorCount(), 0u) << c.text;
        EXPECT_FALSE(printed("-internal-")) << c.text << "\n" << output;
    }
}

// The member of width 0 is left out: using it is an unknown member, not a
// bit-field of no bits for the code generator.
TEST_F(ConstantExpressionsTest, AZeroWidthMemberIsLeftOut)
{
    translate("struct S { unsigned f : 0; unsigned g : 2; } s; void t(void) { s.f = 1; s.g = 1; }");
    EXPECT_TRUE(printed("Error [1176] bitfield 'f' of zero width detected")) << output;
    EXPECT_TRUE(printed("Error [1205] unknown member 'f'")) << output;
    EXPECT_FALSE(printed("unknown member 'g'")) << output;
}

} // namespace
