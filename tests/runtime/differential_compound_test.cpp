// Differential rows of compound assignments whose value the target's type
// cannot hold: an integer target with a float value (+= -= *= /=), and an
// integer target divided or reduced by a value of a wider or other-signed
// type (a constant out of the target's range, a wide variable). C computes
// t op v at the common type and converts the result back to t's type. The
// targets are named (globals, a static, locals, a parameter, members of a
// named structure), elements, targets through pointers and bit-fields; the
// matrix of every operator on every kind of target is
// differential_compoundmatrix_test.cpp.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "agreement.h"
#include "differential.h"

namespace {

using runtime::CCase;
using runtime::expectAgreement;

// One row per (target type, start value, operator, value): the target is a
// global, the result is its value afterwards.
struct CompoundStep {
    const char *type;
    const char *start;
    const char *op;
    const char *value;
};

std::vector<CCase> compoundGlobalRows(const char *prefix, const std::vector<CompoundStep> &steps)
{
    std::vector<CCase> table;
    int n = 0;
    for (const CompoundStep &s : steps) {
        const std::string name = std::string(prefix) + std::to_string(n++);
        table.push_back({name, std::string(s.type) + " R(t);",
                         std::string("R(t) = ") + s.start + "; R(t) " + s.op + " " + s.value +
                             "; R(r) = R(t);",
                         {{s.type, "r"}}});
    }
    return table;
}

TEST(DifferentialCompound, IntegerTargetWithAFloatValue)
{
    expectAgreement(compoundGlobalRows("fl", {
        {"s16", "3", "*=", "0.5f"},
        {"s16", "-3", "+=", "0.5f"},
        {"s16", "3", "*=", "1.5f"},
        {"s16", "100", "/=", "2.5f"},
        {"s16", "-7", "-=", "0.75f"},
        {"s16", "5", "*=", "0.0f"},
        {"s16", "1000", "/=", "-0.3f"},
        {"u8", "200", "*=", "0.75f"},
        {"u8", "10", "-=", "2.5f"},
        {"s8", "-100", "/=", "3.5f"},
        {"s8", "7", "+=", "0.5f"},
        {"u16", "40000", "*=", "1.25f"},
        {"s32", "123456", "*=", "0.5f"},
        {"u32", "3000000", "-=", "0.5f"},
        {"s16", "7", "*=", "1.0f"},
    }));
}

TEST(DifferentialCompound, DivisionByAValueTheTargetCannotHold)
{
    expectAgreement(compoundGlobalRows("dv", {
        {"s8", "100", "/=", "300"},
        {"s8", "-100", "/=", "300"},
        {"s8", "100", "%=", "300"},
        {"s8", "-100", "%=", "1000"},
        {"s8", "100", "/=", "3"},
        {"s8", "-100", "%=", "7"},
        {"u8", "200", "/=", "-200"},
        {"u8", "250", "%=", "-200"},
        {"u8", "200", "/=", "256"},
        {"u8", "200", "%=", "300"},
        {"u8", "200", "/=", "7"},
        {"s16", "30000", "/=", "70000L"},
        {"s16", "-30000", "%=", "70000L"},
        {"u16", "60000", "%=", "70000L"},
        {"s24", "-1000000", "/=", "10000000L"},
        {"u24", "1000000", "%=", "30000000L"},
    }));
}

// Named targets of every kind and wide variables as divisors; a target
// through a pointer divided by a value it can hold.
TEST(DifferentialCompound, NamedTargetsAndVariableDivisors)
{
    const std::vector<CCase> table = {
        {"locals", "",
         "s16 a = 3; s8 e = 100; u8 u = 200; s16 w = 300; s32 big = 100000;"
         "a *= 0.5f; e /= w; u %= big; R(a) = a; R(e) = e; R(u) = u;",
         {{"s16", "a"}, {"s8", "e"}, {"u8", "u"}}},
        {"stat", "",
         "static s16 a = -3; static s8 e = -100; a += 0.5f; e %= 1000; R(a) = a; R(e) = e;",
         {{"s16", "a"}, {"s8", "e"}}},
        {"param", "static s16 R(half)(s16 x) { x *= 0.5f; return x; }"
                  "static u8 R(rem)(u8 x) { x %= -200; return x; }",
         "R(a) = R(half)(3); R(u) = R(rem)(250);", {{"s16", "a"}, {"u8", "u"}}},
        {"member", "struct R(P) { s8 pad; s16 m; u8 n; struct { s8 k; } in; }; struct R(P) R(s);",
         "R(s).m = 100; R(s).n = 200; R(s).in.k = 100;"
         "R(s).m /= 2.5f; R(s).n /= -200; R(s).in.k /= 300;"
         "R(m) = R(s).m; R(n) = R(s).n; R(k) = R(s).in.k;",
         {{"s16", "m"}, {"u8", "n"}, {"s8", "k"}}},
        {"widevar", "s8 R(e); u8 R(u); s16 R(w); u16 R(uw); s32 R(big);",
         "R(w) = -300; R(uw) = 1000; R(big) = -70000;"
         "R(e) = 100; R(e) /= R(w); R(r1) = R(e);"
         "R(u) = 250; R(u) %= R(uw); R(r2) = R(u);"
         "R(w) = 30000; R(w) /= R(big); R(r3) = R(w);"
         "R(uw) = 65000; R(uw) %= R(big); R(r4) = R(uw);",
         {{"s8", "r1"}, {"u8", "r2"}, {"s16", "r3"}, {"u16", "r4"}}},
        {"pointer", "s16 R(t); u8 R(c);",
         "s16 *p = &R(t); u8 *q = &R(c); R(t) = 100; R(c) = 200;"
         "*p /= 7; *q %= 9; *p -= 3; R(r1) = R(t); R(r2) = R(c);",
         {{"s16", "r1"}, {"u8", "r2"}}},
    };
    expectAgreement(table);
}

// -1 is a char constant: without integer promotion u /= -1 divides unsigned
// chars (by 255) as u / -1 does; with C's promotions both operands are ints.
TEST(DifferentialCompound, PromotedOperands)
{
    std::vector<CCase> table = compoundGlobalRows("pr", {
        {"u8", "200", "/=", "-1"},
        {"u8", "200", "%=", "-1"},
        {"s8", "-128", "/=", "-1"},
        {"u8", "200", "*=", "0.5f"},
    });
    table.push_back({"prparam", "static u8 R(neg)(u8 x) { x /= -1; return x; }",
                     "R(u) = R(neg)(200);", {{"u8", "u"}}});
    expectAgreement(table, {{"-Oi+"}, {"-Oi+", "-O-"}});
}

// Compound assignments that once ran at the target's type on a value
// converted to it (CA: the dialect's arithmetic on the host, diffhost.h):
// a signed char shifted right after its promotion, divisions by a long or
// unsigned long constant, by an int through a pointer to an unsigned char,
// by a short long, an element at a variable index reduced by an unsigned
// short long, a byte through a pointer divided by a long its type cannot
// hold. Each with and without the optimizer, with and without C's
// promotions.
TEST(DifferentialCompound, CommonTypeOfTargetAndValue)
{
    const std::vector<CCase> table = {
        {"shr", "char R(a) = -117; char R(c) = -117; char *R(pc) = &R(c);",
         "CA(R(a), >>=, 3); CA(*R(pc), >>=, 3); R(r1) = R(a); R(r2) = R(c);", {{"u8", "r1"}, {"u8", "r2"}}},
        {"divlong", "u16 R(a) = 1000; s32 R(m) = -7;", "CA(R(a), /=, R(m)); R(r) = R(a);", {{"u16", "r"}}},
        {"divulong", "char R(b) = -20;", "CA(R(b), /=, 7UL); R(r) = R(b);", {{"u8", "r"}}},
        {"ptrbyte", "u8 R(e) = 200; u8 R(f) = 200; u8 *R(pe) = &R(e); u8 *R(pf) = &R(f); s16 R(n7) = -7;",
         "CA(*R(pe), /=, R(n7)); CA(*R(pf), %=, -7); R(r1) = R(e); R(r2) = R(f);", {{"u8", "r1"}, {"u8", "r2"}}},
        {"ptrshortlong", "u16 R(g) = 65479; u16 *R(p) = &R(g);",
         "CA(*R(p), /=, (s24)(-8388608L)); R(r) = R(g);", {{"u16", "r"}}},
        {"element", "s16 R(a0)[4] = {1, 8760, -8988, -94}; s16 R(i) = 2;",
         "CA(R(a0)[R(i) & 3], %=, (u24)14568912L); R(r0) = R(a0)[0]; R(r1) = R(a0)[1]; R(r2) = R(a0)[2];"
         "R(r3) = R(a0)[3];",
         {{"s16", "r0"}, {"s16", "r1"}, {"s16", "r2"}, {"s16", "r3"}}},
        {"bytebylong", "u8 R(c) = 200; u8 *R(p) = &R(c);", "CA(*R(p), /=, 256L); R(r) = R(c);", {{"u8", "r"}}},
    };
    expectAgreement(table, {{}, {"-O-"}, {"-Oi+"}, {"-Oi+", "-O-"}});
    // The long divisor as a literal (the type of -7L with -Oi+ belongs to the
    // typing of constants, tested with it).
    expectAgreement({{"divlit", "u16 R(a) = 1000;", "CA(R(a), /=, -7L); R(r) = R(a);", {{"u16", "r"}}}},
                    {{}, {"-O-"}});
}

// Bit-field compound assignments on a structure through a pointer and on a
// local structure, by a variable divisor; with near RAM by default (-Oa+)
// also stores and the other operators through a pointer, and the value of
// |= on a long through a pointer.
TEST(DifferentialCompound, BitfieldsThroughPointersAndInTheFrame)
{
    const char decls[] = "struct R(B) { u8 b:5; u8 c:3; } R(bf), *R(p) = &R(bf); u8 R(n) = 3; s8 R(m) = -3;"
                         "s32 R(l) = 0x10203040; s32 *R(pl) = &R(l); u8 R(k) = 0x85;";
    const std::vector<CCase> table = {
        {"bits", decls,
         "struct R(B) loc; loc.b = 29; loc.c = 5;"
         "R(bf).b = 29; R(bf).c = 6; R(p)->b /= R(n); R(r1) = R(bf).b;"
         "R(bf).b = 29; R(p)->b %= R(n); R(r2) = R(bf).b; R(r3) = R(bf).c;"
         "loc.b /= R(n); R(r4) = loc.b; R(r5) = loc.c; loc.b %= R(n); R(r6) = loc.b;"
         "R(p)->b = R(n); R(r7) = R(bf).b; R(p)->b += R(n); R(r8) = R(bf).b;"
         "R(p)->b *= R(n); R(r9) = R(bf).b; R(p)->b |= R(n); R(r10) = R(bf).b;"
         "R(r11) = (R(p)->b /= R(n)); R(r12) = (R(p)->b %= R(n)); R(r13) = (loc.b /= R(n));"
         "R(r14) = (*R(pl) |= R(k)); R(r15) = (*R(pl) |= R(m)); R(r16) = R(bf).c;",
         {{"u8", "r1"}, {"u8", "r2"}, {"u8", "r3"}, {"u8", "r4"}, {"u8", "r5"}, {"u8", "r6"}, {"u8", "r7"},
          {"u8", "r8"}, {"u8", "r9"}, {"u8", "r10"}, {"u8", "r11"}, {"u8", "r12"}, {"u8", "r13"}, {"s32", "r14"},
          {"s32", "r15"}, {"u8", "r16"}}},
    };
    expectAgreement(table, {{}, {"-O-"}, {"-Oa+"}, {"-Oa+", "-O-"}, {"-Oi+", "-Oa+"}});
}

// The compound assignments the random-program checker found wrong or
// refused (tests/tools/randcheck): a signed char through a pointer divided
// by a short long; >>= on a signed char member; targets through
// program-memory pointers (a member, an element, a local pointer), which
// once changed a temporary copy; bit-fields and long objects in program
// memory (^=, --, an element at a variable index, >>= through a pointer);
// /= and %= on bit-fields of a local structure and through a pointer.
TEST(DifferentialCompound, RandomCheckerFindings)
{
    const std::vector<CCase> table = {
        {"sclong", "s8 R(c) = 126; void R(f)(s8 *p) { s24 d = 141; CA(*p, /=, d); }", "R(f)(&R(c)); R(r) = R(c);",
         {{"s8", "r"}}},
        {"member", "struct R(S) { s8 m; }; struct R(S) R(s)[2] = {{-18}, {6}};",
         "CA(R(s)[0].m, >>=, 1); R(r) = R(s)[0].m;", {{"s8", "r"}}},
        {"rompointers",
         "struct R(S1) { u24 m0; s16 m1; s8 m2 : 5; }; rom struct R(S1) R(g9); rom struct R(S1) *R(g11) = &R(g9);"
         "rom u16 R(g8)[4]; rom u16 *R(g12) = R(g8); rom u16 R(g0);"
         "void R(f)(void) { rom u16 *q = &R(g0); CA(*q, +=, 1); }",
         "R(g9).m1 = 7; R(g8)[1] = 9; R(g0) = 11; CA(R(g11)->m1, +=, 1); CA(R(g12)[1], +=, 1); R(f)();"
         "R(r1) = R(g9).m1; R(r2) = R(g8)[1]; R(r3) = R(g0);",
         {{"s16", "r1"}, {"u16", "r2"}, {"u16", "r3"}}},
        {"romobjects",
         "struct R(S) { u8 a : 3; s16 b; }; rom struct R(S) R(rs) = {3, 300}; rom s32 R(ra)[4]; rom s32 R(rl);"
         "rom s32 *R(pl) = &R(rl); s16 R(i) = 1;",
         "R(ra)[1] = -5; R(rl) = -77; CAB(R(rs).a, ^=, 5); R(rs).a--; CA(R(ra)[R(i)], +=, 2); CA(*R(pl), >>=, 1);"
         "R(r1) = R(rs).a; R(r2) = R(rs).b; R(r3) = R(ra)[1]; R(r4) = R(rl);",
         {{"u8", "r1"}, {"s16", "r2"}, {"s32", "r3"}, {"s32", "r4"}}},
        {"bitdivide", "struct R(S) { u8 a : 5; s16 c : 4; }; struct R(S) R(g) = {20, 2}; s16 R(v) = 3;",
         "struct R(S) l = {20, 7}; struct R(S) *p = &R(g); CAB(l.a, %=, R(v)); CAB(l.c, /=, R(v));"
         "CAB(p->a, %=, 3); CAB(p->c, /=, R(v)); R(r1) = l.a; R(r2) = l.c; R(r3) = R(g).a; R(r4) = R(g).c;",
         {{"u8", "r1"}, {"s8", "r2"}, {"u8", "r3"}, {"s8", "r4"}}},
    };
    expectAgreement(table, {{}, {"-O-"}, {"-Oi+"}, {"-Oi+", "-O-"}});
    // A short long divided by 2UL: an unsigned division at the common type
    // (the type of 2UL with -Oi+ belongs to the typing of constants).
    expectAgreement({{"slong", "s24 R(g) = -5755453;", "CA(R(g), /=, 2UL); R(r) = R(g);", {{"s24", "r"}}}},
                    {{}, {"-O-"}});
}

} // namespace
