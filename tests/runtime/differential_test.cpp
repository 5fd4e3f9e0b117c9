// The differential table: C compiled by tqcc and run in dalvosim against the
// host compiler's values for the same C (differential.h tells how to write
// a row). Each table is one program per side; the target is compiled with
// the default optimisation, with -O- and with the large stack (-ls), and
// each must print the host's values. Add rows to a table of their topic, or a table of a new topic with
// its own test.
#include <gtest/gtest.h>

#include "differential.h"

namespace {

using runtime::CCase;

void expectAgreement(const std::vector<CCase> &table)
{
    const std::vector<std::string> problems = runtime::runDifferential(table, {{}, {"-O-"}, {"-ls"}});
    for (const std::string &problem : problems)
        ADD_FAILURE() << problem;
}

// Assignments of constants and values of every width to globals in a bank
// and in the access bank, locals, structures and arrays; sequences; call
// statements with arguments read back from the callee's frame.
const std::vector<CCase> kMoves = {
    {"constants", "",
     "R(c0) = 0; R(c1) = -128; R(c2) = 127;\n"
     "R(i0) = -1; R(i1) = 0x00FF; R(i2) = 0x8000;\n"
     "R(l0) = -8388608; R(l1) = 0xFF12FF;\n"
     "R(w0) = 0x80000001; R(w1) = -1; R(w2) = 0x0100FF00;",
     {{"s8", "c0"}, {"s8", "c1"}, {"char", "c2"}, {"s16", "i0"}, {"u16", "i1"}, {"s16", "i2"}, {"s24", "l0"},
      {"u24", "l1"}, {"u32", "w0"}, {"s32", "w1"}, {"u32", "w2"}}},
    {"copies",
     "s8 R(sc) = -5; u16 R(si) = 0xBEEF; s24 R(sl) = -2; s32 R(sw) = 0x12345678;",
     "R(c) = R(sc); R(i) = R(si); R(l) = R(sl); R(w) = R(sw);",
     {{"s8", "c"}, {"u16", "i"}, {"s24", "l"}, {"s32", "w"}}},
    {"chains", "u16 R(t);",
     "R(a) = R(b) = 5;\n"
     "R(x) = R(t) = 0xFF00;\n"
     "R(y) = R(y) = -7;",
     {{"u8", "a"}, {"u8", "b"}, {"u16", "x"}, {"s8", "y"}}},
    {"access",
     "#pragma udata access diffaccess\n"
     "near u8 R(n1), R(n2);\nnear s16 R(n3);\nnear u32 R(n4);\n"
     "#pragma udata\n",
     "R(n1) = 0xA5; R(n2) = R(n1); R(n3) = -1000; R(n4) = 0xDEADBEEF;\n"
     "R(a) = R(n2); R(b) = R(n3); R(c) = R(n4); R(d) = R(n1) = 3; R(e) = R(n1);",
     {{"u8", "a"}, {"s16", "b"}, {"u32", "c"}, {"u8", "d"}, {"u8", "e"}}},
    {"locals", "s16 R(src) = -300; s24 R(mid) = -1; s32 R(big) = 0x7FFFFFFF;",
     "char lc = 3;\nu8 lu;\ns16 li;\ns24 ll;\ns32 lw;\n"
     "lu = 0xFF;\nli = R(src);\nll = R(mid);\nlw = R(big);\n"
     "R(c) = lc; R(u) = lu; R(i) = li; R(l) = ll; R(w) = lw;\n"
     "R(v) = lc = 9;",
     {{"char", "c"}, {"u8", "u"}, {"s16", "i"}, {"s24", "l"}, {"s32", "w"}, {"char", "v"}}},
    {"aggregates",
     "struct R(rec) { s8 a; s16 b; s24 c; u8 d[3]; };\n"
     "struct R(rec) R(s2);\nu8 R(arr)[200];",
     "R(s2).a = -1; R(s2).b = 1000; R(s2).c = 0x123456; R(s2).d[2] = 0x77;\n"
     "R(arr)[150] = 0x5A; R(arr)[0] = R(arr)[150];\n"
     "R(a) = R(s2).a; R(b) = R(s2).b; R(c) = R(s2).c; R(d) = R(s2).d[2]; R(e) = R(arr)[0];",
     {{"s8", "a"}, {"s16", "b"}, {"s24", "c"}, {"u8", "d"}, {"u8", "e"}}},
    {"floats", "float R(src) = 0.15625;",
     "R(a) = 1.0; R(b) = -2.5; R(c) = 0.0; R(d) = R(src);",
     {{"float", "a"}, {"float", "b"}, {"float", "c"}, {"float", "d"}}},
    {"sequence", "s24 R(v) = 0x7FFFFF;", "R(w) = (R(x) = 1, R(v));", {{"s24", "w"}, {"s16", "x"}}},
    {"arguments",
     "void R(take)(s8 a, u16 b, s24 c, s32 d)\n{\n    R(pa) = a; R(pb) = b; R(pc) = c; R(pd) = d;\n}\n"
     "void R(keep)(u8 a, u8 b)\n{\n    u8 t;\n    t = b;\n    R(qa) = a; R(qb) = t;\n}\n"
     "s24 R(g) = -12345;",
     "R(take)(-2, 0xFFFF, R(g), 0x80000000);\nR(keep)(1, 2);",
     {{"s8", "pa"}, {"u16", "pb"}, {"s24", "pc"}, {"s32", "pd"}, {"u8", "qa"}, {"u8", "qb"}}},
    // A structure passed by value: as many bytes pushed as it has, read
    // back by member below the callee's frame pointer.
    {"structarg",
     "struct R(rec) { s8 a; s16 b; s24 c; };\n"
     "struct R(rec) R(g) = { -3, 0x1234, -70000 };\n"
     "void R(take)(u8 z, struct R(rec) r)\n{\n    R(a) = r.a; R(b) = r.b; R(c) = r.c; R(z) = z;\n}\n",
     "R(take)(9, R(g));",
     {{"s8", "a"}, {"s16", "b"}, {"s24", "c"}, {"u8", "z"}}},
    // Structures copied whole into the frame and read back by member.
    {"frames",
     "struct R(rec) { s8 a; s16 b; s24 c; u8 d[3]; };\n"
     "struct R(rec) R(src) = { -1, 1000, 0x123456, { 1, 2, 3 } };\n"
     "void R(copy)(void)\n{\n    struct R(rec) l1;\n    struct R(rec) l2;\n"
     "    l1 = R(src);\n    l2 = l1;\n"
     "    R(a) = l2.a; R(b) = l2.b; R(c) = l2.c; R(d) = l2.d[2];\n}\n",
     "R(copy)();",
     {{"s8", "a"}, {"s16", "b"}, {"s24", "c"}, {"u8", "d"}}},
    // Automatic initialisers: a string and the zeros of the elements and
    // members left out are copied into a frame that an earlier call of the
    // same depth left full of 0xAA.
    {"initialisers",
     "struct R(blk) { u8 b[16]; };\n"
     "struct R(blk) R(fill) = { { 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA,\n"
     "                            0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA } };\n"
     "void R(dirty)(void)\n{\n    struct R(blk) l;\n    l = R(fill);\n    R(seen) = l.b[15];\n}\n"
     "struct R(pair) { u8 x; u8 y[3]; };\n"
     "void R(init)(void)\n{\n    char s[8] = \"hi\";\n    u8 a[6] = { 7, 8 };\n"
     "    struct R(pair) p = { 5 };\n"
     "    R(s0) = s[0]; R(s2) = s[2]; R(s7) = s[7];\n"
     "    R(a1) = a[1]; R(a5) = a[5]; R(px) = p.x; R(py) = p.y[2];\n}\n",
     "R(dirty)();\nR(init)();",
     {{"u8", "seen"}, {"char", "s0"}, {"char", "s2"}, {"char", "s7"}, {"u8", "a1"}, {"u8", "a5"}, {"u8", "px"},
      {"u8", "py"}}},
};

} // namespace

TEST(Differential, MovesAndCalls)
{
    expectAgreement(kMoves);
}
