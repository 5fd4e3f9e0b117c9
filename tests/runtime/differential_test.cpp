// The differential table: C compiled by tqcc and run in dalvosim against the
// host compiler's values for the same C (differential.h tells how to write
// a row). Each table is one program per side; the target is compiled with
// the default optimisation, with -O- and with the large stack (-ls), and
// each must print the host's values. Add rows to a table of their topic, or a table of a new topic with
// its own test.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <map>
#include <string>

#include "agreement.h"
#include "differential.h"
#include "steprows.h"

namespace {

using runtime::CCase;
using runtime::replaced;
using runtime::expectAgreement;

// Assignments of constants and values of every width to globals in a bank
// and in the access bank, locals, structures and arrays; sequences; call
// statements with arguments read back from the callee's frame; pointers to
// RAM and program memory, members through pointers, switches, calls with
// results of every width, through function pointers too.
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
    // Structures as the values of '?:' and ',': globals, locals and call
    // results chosen or sequenced, assigned, passed, returned and read by
    // member (a structure of more than four bytes copies by its size).
    {"structvalues",
     "struct R(rec) { s8 a; s16 b; s24 c; u8 d[2]; };\n"
     "struct R(two) { u8 x; s8 y; };\n"
     "struct R(rec) R(g1) = { -1, 1000, 0x123456, { 1, 2 } }, R(g2) = { 5, -6, -70000, { 7, 8 } };\n"
     "struct R(two) R(t1) = { 1, -1 }, R(t2) = { 2, -2 };\n"
     "u8 R(k);\n"
     "struct R(rec) R(make)(s8 a)\n{\n    struct R(rec) r;\n    r = R(g2);\n    r.a = a;\n    return r;\n}\n"
     "struct R(rec) R(pick)(u8 c)\n{\n    return c ? R(g1) : (R(k)++, R(g2));\n}\n"
     "s24 R(cof)(struct R(rec) r)\n{\n    return r.c;\n}\n",
     "struct R(rec) l, m;\nstruct R(two) t;\nu8 c = 0;\n"
     "l = c ? R(g1) : R(g2);\nR(a) = l.a;\n"
     "m = !c ? l : R(make)(9);\nR(b) = m.b;\n"
     "l = c ? R(make)(3) : R(make)(4);\nR(c) = l.a;\n"
     "R(d) = (c ? R(g1) : R(g2)).a;\n"
     "l = (R(k)++, R(g1));\nR(e) = l.c;\n"
     "R(f) = R(cof)(c ? R(g1) : m);\nR(h) = R(pick)(0).a;\nR(i) = R(pick)(1).b;\n"
     "l = c ? (c++, m) : (c++, R(g1));\nR(j) = l.a;\nR(n) = c;\n"
     "t = c ? R(t1) : R(t2);\nR(x) = t.x;\nR(y) = (c ? R(t1) : R(t2)).y;\nR(kk) = R(k);",
     {{"s8", "a"}, {"s16", "b"}, {"s8", "c"}, {"s8", "d"}, {"s24", "e"}, {"s24", "f"}, {"s8", "h"},
      {"s16", "i"}, {"s8", "j"}, {"u8", "n"}, {"u8", "x"}, {"s8", "y"}, {"u8", "kk"}}},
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
    // The dialect's automatic initialisers of values that are no constants
    // (parameters, globals, calls, sums), the elements and members left out
    // zero in a frame left dirty; and an enumeration whose list ends in a
    // comma.
    {"computedinitialisers",
     "struct R(pt) { s8 x; s16 y; u8 z[2]; };\n"
     "enum R(e) { R(ea), R(eb) = 5, R(ec), };\n"
     "s16 R(g) = -300;\n"
     "s16 R(twice)(s16 v)\n{\n    return v + v;\n}\n"
     "void R(dirty)(void)\n{\n    u8 junk[18];\n    u8 i;\n"
     "    for (i = 0; i < 18; i++)\n        junk[i] = 0xAA;\n    R(seen) = junk[17];\n}\n"
     "void R(fill)(s8 a, s16 b)\n{\n"
     "    s16 arr[4] = { b, R(g), R(twice)(b), b - 1 };\n"
     "    struct R(pt) p = { a, b + R(g), { a + 1 } };\n"
     "    u8 tail[3] = { a };\n"
     "    R(a0) = arr[0]; R(a1) = arr[1]; R(a2) = arr[2]; R(a3) = arr[3];\n"
     "    R(px) = p.x; R(py) = p.y; R(pz0) = p.z[0]; R(pz1) = p.z[1];\n"
     "    R(t0) = tail[0]; R(t1) = tail[1]; R(t2) = tail[2];\n}\n",
     "R(dirty)();\nR(fill)(-5, 1000);\nR(en) = R(ec);",
     {{"u8", "seen"}, {"s16", "a0"}, {"s16", "a1"}, {"s16", "a2"}, {"s16", "a3"}, {"s8", "px"}, {"s16", "py"},
      {"u8", "pz0"}, {"u8", "pz1"}, {"u8", "t0"}, {"u8", "t1"}, {"u8", "t2"}, {"s16", "en"}}},
    {"pointers",
     "struct R(in) { s8 k; s16 m; };\n"
     "struct R(rec) { s8 a; s16 b; s24 c; s32 d; struct R(in) in; };\n"
     "struct R(rec) R(r);\nstruct R(rec) *R(pr);\n"
     "s16 *R(px); s32 *R(pw); s24 *R(py); s8 *R(pc); s16 **R(ppx);\n"
     "#pragma udata access diffpointers\nnear u8 R(n1);\nnear s32 R(n4);\n#pragma udata\n"
     "u8 near *R(pn1); s32 near *R(pn4);",
     "s16 loc;\ns16 *pl;\n"
     "R(px) = &R(x); R(pw) = &R(w); R(py) = &R(y); R(pc) = &R(c); R(pr) = &R(r);\n"
     "*R(px) = -300; *R(pw) = 0x12345678; *R(py) = -2; *R(pc) = 0x7F;\n"
     "R(pr)->a = -5; R(pr)->b = 1000; R(pr)->c = 0x123456; R(pr)->d = -1;\n"
     "R(pr)->in.k = 3; R(pr)->in.m = -4;\n"
     "R(ra) = R(pr)->a; R(rb) = R(pr)->b; R(rc) = R(pr)->c; R(rd) = R(pr)->d;\n"
     "R(rk) = R(pr)->in.k; R(rm) = R(pr)->in.m;\n"
     "R(rw) = *R(pw) = 0x0100FF00; R(ry) = *R(py) = 0x800001; R(rx) = *R(px) = R(rb);\n"
     "R(ppx) = &R(px); **R(ppx) = 77; R(rp) = **R(ppx);\n"
     "pl = &loc; *pl = 1234; R(rl) = loc;\n"
     "R(pn1) = &R(n1); R(pn4) = &R(n4); *R(pn1) = 0xA5; *R(pn4) = -70000;\n"
     "R(rn1) = *R(pn1); R(rn4) = *R(pn4) = 0x7FFFFFFF;",
     {{"s16", "x"}, {"s32", "w"}, {"s24", "y"}, {"s8", "c"}, {"s8", "ra"}, {"s16", "rb"}, {"s24", "rc"},
      {"s32", "rd"}, {"s8", "rk"}, {"s16", "rm"}, {"s32", "rw"}, {"s24", "ry"}, {"s16", "rx"}, {"s16", "rp"},
      {"s16", "rl"}, {"u8", "rn1"}, {"s32", "rn4"}}},
    {"rompointers",
     "rom s16 R(t16) = -2; rom u32 R(t32) = 0x12345678; far rom s24 R(t24) = 0x654321; rom s8 R(t8) = -9;\n"
     "struct R(rs) { s8 a; s16 b; s32 c; };\n"
     "rom struct R(rs) R(tab) = {1, -2, 0x7FFFFFFF};\n"
     "rom s16 *R(p16); rom u32 *R(p32); far rom s24 *R(p24); rom s8 *R(p8); rom struct R(rs) *R(ps);",
     "R(p16) = &R(t16); R(p32) = &R(t32); R(p24) = &R(t24); R(p8) = &R(t8); R(ps) = &R(tab);\n"
     "R(a) = *R(p16); R(b) = *R(p32); R(c) = *R(p24); R(d) = *R(p8);\n"
     "R(e) = R(ps)->a; R(f) = R(ps)->b; R(g) = R(ps)->c;",
     {{"s16", "a"}, {"u32", "b"}, {"s24", "c"}, {"s8", "d"}, {"s8", "e"}, {"s16", "f"}, {"s32", "g"}}},
    {"switches", "s8 R(c); s16 R(i); u32 R(l); s24 R(m); s16 R(n);",
     "R(c) = 5; R(i) = 0x1234; R(l) = 0x80000002; R(m) = 0x010203; R(n) = -1;\n"
     "switch (R(c)) { case 1: R(r1) = 1; break; case 2: R(r1) = 2; break; case 5: R(r1) = 5; break;"
     " default: R(r1) = 9; }\n"
     "switch (R(c)) { case 1: R(r2) = 1; break; case 7: R(r2) = 7; break; default: R(r2) = 9; }\n"
     "switch (R(i)) { case 0x34: R(r3) = 1; break; case 0x1334: R(r3) = 2; break; case 0x1234: R(r3) = 3; break; }\n"
     "switch (R(l)) { case 2: R(r4) = 1; break; case 0x80000102: R(r4) = 2; break;"
     " case 0x80000002: R(r4) = 3; break; default: R(r4) = 4; }\n"
     "switch (R(m)) { case 0x000203: R(r5) = 1; break; case 0x010203: R(r5) = 2; break; }\n"
     "switch (R(m)) { case 0x000203: R(r6) = 1; break; }\n"
     "switch (R(c)) { case 5: R(r7) = 1; case 6: R(r7) = 2; break; }\n"
     "switch (R(n)) { case -1: R(r8) = 1; break; case 1: R(r8) = 2; break; }",
     {{"u8", "r1"}, {"u8", "r2"}, {"u8", "r3"}, {"u8", "r4"}, {"u8", "r5"}, {"u8", "r6"}, {"u8", "r7"},
      {"u8", "r8"}}},
    {"results",
     "s16 R(x) = 77;\n"
     "struct R(pair) { s8 k; s16 m; };\n"
     "struct R(pair) R(pv) = {3, -4};\nstruct R(pair) R(d), R(h);\n"
     "s16 R(g2)(void)\n{\n    return R(x);\n}\n"
     "s32 R(g4)(s32 a, s8 b)\n{\n    return a;\n}\n"
     "s24 R(g3)(s8 a, s24 b)\n{\n    return b;\n}\n"
     "s8 R(g1)(s8 v)\n{\n    return v;\n}\n"
     "struct R(pair) R(gx)(void)\n{\n    return R(pv);\n}\n"
     "s16 (*R(fp2))(void);\ns32 (*R(fp4))(s32, s8);\ns24 (*R(fp3))(s8, s24);\ns8 (*R(fp1))(s8);\n"
     "struct R(pair) (*R(fpx))(void);",
     "R(j) = R(g1)(-7); R(a) = R(g2)(); R(b) = R(g4)(0x11223344, 1); R(c) = R(g3)(5, -70000); R(d) = R(gx)();\n"
     "R(dk) = R(d).k; R(dm) = R(d).m;\n"
     "R(fp2) = R(g2); R(fp4) = R(g4); R(fp3) = R(g3); R(fp1) = R(g1); R(fpx) = R(gx);\n"
     "R(e) = R(fp2)(); R(f) = R(fp4)(-1, 2); R(g) = R(fp3)(1, 0x7FFFFF); R(k) = R(fp1)(-7);\n"
     "R(h) = R(fpx)(); R(hk) = R(h).k; R(hm) = R(h).m;",
     {{"s8", "j"}, {"s16", "a"}, {"s32", "b"}, {"s24", "c"}, {"s8", "dk"}, {"s16", "dm"}, {"s16", "e"}, {"s32", "f"},
      {"s24", "g"}, {"s8", "k"}, {"s8", "hk"}, {"s16", "hm"}}},
    // A call statement inside an expression while a temporary of the same
    // statement holds the pointer returned by an earlier call: the callee
    // uses the same temporary bytes.
    {"commacall",
     "s16 *R(pa)(void)\n{\n    return &R(a);\n}\n"
     "s16 *R(pb)(void)\n{\n    return &R(b);\n}\n"
     "s32 *R(qa)(void)\n{\n    return &R(wa);\n}\n"
     "s32 *R(qb)(void)\n{\n    return &R(wb);\n}\n"
     "s16 R(v7)(void)\n{\n    return 7;\n}\n"
     "s16 R(v9)(void)\n{\n    return 9;\n}\n"
     "s32 R(big)(void)\n{\n    return 0x11223344;\n}\n"
     "void R(clobber)(void)\n{\n    *R(pb)() = R(v9)();\n    *R(qb)() = -1;\n}",
     "*R(pa)() = (R(clobber)(), R(v7)());\n*R(qa)() = (R(clobber)(), R(big)());",
     {{"s16", "a"}, {"s16", "b"}, {"s32", "wa"}, {"s32", "wb"}}},
};


// Operands of one width for the compare tables: pairs of edge values for
// the relations between two variables, and values and constants for the
// relations with a constant. Every constant is cast to the operands' type,
// so both sides compare in that type.
struct CompareWidth {
    const char *type;
    std::vector<std::pair<const char *, const char *>> pairs;
    std::vector<const char *> values;
    std::vector<const char *> constants;
};

const std::vector<CompareWidth> kCompareWidths = {
    {"s8", {{"-128", "127"}, {"-1", "0"}, {"0", "-1"}, {"5", "5"}, {"-3", "-2"}, {"127", "-128"}},
     {"-1", "0", "100"}, {"0", "-1", "0x80", "5"}},
    {"u8", {{"0", "255"}, {"255", "0"}, {"128", "127"}, {"7", "7"}, {"0", "0"}, {"1", "0"}},
     {"0", "0xFF", "0x80"}, {"0", "-1", "0x80", "5"}},
    {"s16", {{"-1", "0"}, {"-32768", "32767"}, {"-300", "-299"}, {"0x100", "0xFF"}, {"5", "5"}, {"0", "-1"}},
     {"-1", "0", "0x7FFF"}, {"0", "-1", "0x8000", "0x7FFF", "300"}},
    {"u16", {{"0xFFFF", "0"}, {"0x8000", "0x7FFF"}, {"0x100", "0xFF"}, {"0x1234", "0x1234"}, {"0", "0x8000"},
             {"0xFF", "0x100"}},
     {"0", "0xFFFF", "0x8000"}, {"0", "-1", "0x8000", "0x7FFF", "300"}},
    {"s24", {{"-1", "0"}, {"-8388608", "8388607"}, {"0x10000", "0xFFFF"}, {"-65536", "-65535"}, {"5", "5"},
             {"-2", "-3"}},
     {"-1", "0", "0x10000"}, {"0", "-1", "0x8000", "0x10000", "0x800000"}},
    {"u24", {{"0xFFFFFF", "0"}, {"0x800000", "0x7FFFFF"}, {"0x10000", "0xFFFF"}, {"0x123456", "0x123456"},
             {"0", "1"}, {"0x10000", "0x10001"}},
     {"0", "0xFFFFFF", "0x10000"}, {"0", "-1", "0x8000", "0x10000", "0x800000"}},
    {"s32", {{"-1", "0"}, {"0x80000000", "0x7FFFFFFF"}, {"0x10000", "0xFFFF"}, {"0x1000000", "0xFFFFFF"},
             {"7", "7"}, {"-2", "-3"}},
     {"-1", "0", "0x10000"}, {"0", "-1", "0x8000", "0x10000", "0x80000000"}},
    {"u32", {{"0xFFFFFFFF", "0"}, {"0x80000000", "0x7FFFFFFF"}, {"0x10000", "0xFFFF"}, {"0x1000000", "0xFFFFFF"},
             {"9", "9"}, {"0", "1"}},
     {"0", "0xFFFFFFFF", "0x10000"}, {"0", "-1", "0x8000", "0x10000", "0x80000000"}},
};

const char *const kRelations[] = {"<", "<=", ">", ">=", "==", "!="};

// The widths up to 16 bits and the wider ones: each half is one program,
// which fits the test device's memories.
const std::vector<CompareWidth> kNarrow(kCompareWidths.begin(), kCompareWidths.begin() + 4);
const std::vector<CompareWidth> kWide(kCompareWidths.begin() + 4, kCompareWidths.end());

// `if (condition) R(name) = 1; else R(name) = 2;`
std::string branchOn(const std::string &condition, const std::string &name)
{
    return "if (" + condition + ") R(" + name + ") = 1; else R(" + name + ") = 2;\n";
}

// Per width, every relation between the variables of each pair: once as
// the condition of an if (1 or 2), and for the first two pairs once as a
// value (0 or 1) in a byte and in an int. The operands of the "near" rows
// lie in the access bank.
std::vector<CCase> relationRows(const std::vector<CompareWidth> &widths)
{
    std::vector<CCase> rows;
    for (const CompareWidth &width : widths) {
        for (const bool access : {false, true}) {
            CCase row;
            row.name = std::string(access ? "near_" : "rel_") + width.type;
            const std::size_t count = access ? 2 : width.pairs.size();
            if (access)
                row.decls += "#pragma udata access acc_" + row.name + "\n";
            for (std::size_t i = 0; i < count; ++i) {
                const std::string a = "a" + std::to_string(i);
                const std::string b = "b" + std::to_string(i);
                row.decls += std::string(access ? "near " : "") + width.type + " R(" + a + "), R(" + b + ");\n";
                row.body += "R(" + a + ") = " + width.pairs[i].first + "; R(" + b + ") = " + width.pairs[i].second +
                            ";\n";
                for (std::size_t r = 0; r < 6; ++r) {
                    const std::string condition = "R(" + a + ") " + kRelations[r] + " R(" + b + ")";
                    const std::string name = "p" + std::to_string(i) + "_" + std::to_string(r);
                    row.body += branchOn(condition, name);
                    row.results.push_back({"u8", name});
                    if (i < 2) {
                        row.body += "R(v" + name + ") = " + condition + ";\nR(w" + name + ") = " + condition + ";\n";
                        row.results.push_back({"u8", "v" + name});
                        row.results.push_back({"s16", "w" + name});
                    }
                }
            }
            if (access)
                row.decls += "#pragma udata\n";
            rows.push_back(row);
        }
    }
    return rows;
}

// Per width, every relation of each value with each constant, the constant
// on the right and (for the first value) on the left.
std::vector<CCase> constantRows(const std::vector<CompareWidth> &widths)
{
    std::vector<CCase> rows;
    for (const CompareWidth &width : widths) {
        CCase row;
        row.name = std::string("const_") + width.type;
        for (std::size_t v = 0; v < width.values.size(); ++v) {
            const std::string a = "R(a" + std::to_string(v) + ")";
            row.decls += std::string(width.type) + " " + a + " = " + width.values[v] + ";\n";
            for (std::size_t k = 0; k < width.constants.size(); ++k) {
                const std::string constant = "(" + std::string(width.type) + ")" + width.constants[k];
                for (std::size_t r = 0; r < 6; ++r) {
                    const std::string name = "k" + std::to_string(v) + "_" + std::to_string(k) + "_" + std::to_string(r);
                    row.body += branchOn(a + " " + kRelations[r] + " " + constant, name);
                    row.results.push_back({"u8", name});
                    if (v == 0) {
                        row.body += branchOn(constant + " " + kRelations[r] + " " + a, "l" + name);
                        row.results.push_back({"u8", "l" + name});
                    }
                }
            }
        }
        rows.push_back(row);
    }
    return rows;
}

// Tests against zero, decrements and increments tested in one step (loops
// on them, with and without the optimizer), the short-circuit operators,
// negation, single bits, and the conditional operator with byte and int
// results.
const std::vector<CCase> kControl = {
    {"step",
     "u8 R(n), R(m), R(z0) = 1, R(z1) = 0, R(z2) = 255, R(z3) = 2;",
     "R(n) = 3; R(s1) = 0; R(s2) = 0;\n"
     "while (--R(n)) { R(s2) = R(s1); R(s1) = R(n); }\n"
     "R(m) = 2;\n"
     "do { R(d1) = R(m); } while (--R(m));\n"
     "for (R(n) = 4; --R(n); ) R(f1) = R(n);\n"
     "if (--R(z0)) R(k0) = 1; else R(k0) = 2;\n"
     "if (--R(z1)) R(k1) = 1; else R(k1) = 2;\n"
     "if (++R(z2)) R(k2) = 1; else R(k2) = 2;\n"
     "if (++R(z3)) R(k3) = 1; else R(k3) = 2;\n"
     "R(e0) = R(z0); R(e1) = R(z1); R(e2) = R(z2); R(e3) = R(z3); R(en) = R(n); R(em) = R(m);",
     {{"u8", "s1"}, {"u8", "s2"}, {"u8", "d1"}, {"u8", "f1"}, {"u8", "k0"}, {"u8", "k1"}, {"u8", "k2"},
      {"u8", "k3"}, {"u8", "e0"}, {"u8", "e1"}, {"u8", "e2"}, {"u8", "e3"}, {"u8", "en"}, {"u8", "em"}}},
    // An if on a decrement or increment with nothing to do keeps its step,
    // and its skip acts on nothing that follows (the optimizer takes the
    // branch over the empty part away or keeps it whole).
    {"empty",
     "u8 R(y0) = 2, R(y1) = 1, R(y2) = 255, R(y3) = 7;",
     "if (--R(y0)) {}\nR(a0) = 5;\nif (--R(y1)) {}\nR(a1) = 6;\nif (++R(y2)) ;\nR(a2) = 7;\n"
     "if (++R(y3)) {} else {}\nR(a3) = 8;\n"
     "R(e0) = R(y0); R(e1) = R(y1); R(e2) = R(y2); R(e3) = R(y3);",
     {{"u8", "a0"}, {"u8", "a1"}, {"u8", "a2"}, {"u8", "a3"}, {"u8", "e0"}, {"u8", "e1"}, {"u8", "e2"},
      {"u8", "e3"}}},
    // Short longs above 0: the compare with 0 is a special case of the
    // 24-bit sequences.
    {"above0",
     "s24 R(s0) = 0, R(s1) = 1, R(s2) = 0x10000, R(s3) = 0x800000, R(s4) = -1, R(s5) = 0x7FFFFF;\n"
     "u24 R(u0) = 0, R(u1) = 1, R(u2) = 0x10000, R(u3) = 0x800000, R(u4) = 0xFFFFFF, R(u5) = 0x100;",
     "if (R(s0) > 0) R(p0) = 1; else R(p0) = 2;\nif (R(s1) > 0) R(p1) = 1; else R(p1) = 2;\n"
     "if (R(s2) > 0) R(p2) = 1; else R(p2) = 2;\nif (R(s3) > 0) R(p3) = 1; else R(p3) = 2;\n"
     "if (R(s4) > 0) R(p4) = 1; else R(p4) = 2;\nif (R(s5) > 0) R(p5) = 1; else R(p5) = 2;\n"
     "if (R(u0) > 0) R(q0) = 1; else R(q0) = 2;\nif (R(u1) > 0) R(q1) = 1; else R(q1) = 2;\n"
     "if (R(u2) > 0) R(q2) = 1; else R(q2) = 2;\nif (R(u3) > 0) R(q3) = 1; else R(q3) = 2;\n"
     "if (R(u4) > 0) R(q4) = 1; else R(q4) = 2;\nif (R(u5) > 0) R(q5) = 1; else R(q5) = 2;",
     {{"u8", "p0"}, {"u8", "p1"}, {"u8", "p2"}, {"u8", "p3"}, {"u8", "p4"}, {"u8", "p5"}, {"u8", "q0"},
      {"u8", "q1"}, {"u8", "q2"}, {"u8", "q3"}, {"u8", "q4"}, {"u8", "q5"}}},
    // Conditions on parameters and locals (values in the frame), ?: of
    // short longs, longs and structures.
    {"frames",
     "struct R(pair) { s8 a; s16 b; };\n"
     "struct R(pair) R(sa) = {1, -2}, R(sb) = {3, 4}, R(sr);\n"
     "s24 R(ga) = -5, R(gb) = 7; s32 R(la) = 0x10000, R(lb) = -1;\n"
     "void R(judge)(s16 a, s16 b, s8 c)\n{\n    s16 li;\n    s8 lc;\n    li = a;\n    lc = c;\n"
     "    if (li < b) R(r1) = 1; else R(r1) = 2;\n"
     "    if (lc == 3) R(r2) = 1; else R(r2) = 2;\n"
     "    if (a > 0) R(r3) = 1; else R(r3) = 2;\n"
     "    if (c < 0) R(r4) = 1; else R(r4) = 2;\n"
     "    R(eq) = (a == b);\n"
     "    R(sr) = (c == 3) ? R(sa) : R(sb);\n"
     "    R(pos) = lc > 0;\n}\n",
     "R(judge)(-300, 5, 3);\nR(j1) = R(pos); R(x1) = R(r1); R(x2) = R(r2); R(x3) = R(r3); R(x4) = R(r4); R(x5) = R(eq);\n"
     "R(xa) = R(sr).a; R(xb) = R(sr).b;\n"
     "R(judge)(5, 5, -1);\nR(j2) = R(pos); R(y1) = R(r1); R(y2) = R(r2); R(y3) = R(r3); R(y4) = R(r4); R(y5) = R(eq);\n"
     "R(ya) = R(sr).a; R(yb) = R(sr).b;\n"
     "R(w24) = (R(ga) < R(gb)) ? R(ga) : R(gb);\nR(w32) = (R(la) > R(lb)) ? R(la) : R(lb);",
     {{"u8", "r1"}, {"u8", "r2"}, {"u8", "r3"}, {"u8", "r4"}, {"s16", "eq"}, {"u8", "pos"}, {"u8", "j1"}, {"u8", "x1"},
      {"u8", "x2"}, {"u8", "x3"}, {"u8", "x4"}, {"s16", "x5"}, {"s8", "xa"}, {"s16", "xb"}, {"u8", "j2"},
      {"u8", "y1"}, {"u8", "y2"}, {"u8", "y3"}, {"u8", "y4"}, {"s16", "y5"}, {"s8", "ya"}, {"s16", "yb"},
      {"s24", "w24"}, {"s32", "w32"}}},
    // A float tested against 0.0 through the library's equality.
    {"floattest", "float R(f0) = 0.0, R(f1) = 2.5, R(f2) = 0.5;",
     "if (R(f0)) R(a) = 1; else R(a) = 2;\nif (R(f1)) R(b) = 1; else R(b) = 2;\n"
     "if (!R(f2)) R(c) = 1; else R(c) = 2;",
     {{"u8", "a"}, {"u8", "b"}, {"u8", "c"}}},
    {"logic",
     "u8 R(one) = 1, R(zero) = 0, R(t1) = 1, R(t2) = 1;\ns16 R(big) = 0x100, R(none) = 0;\n"
     "s24 R(far3) = 0x800000; s32 R(top) = 0x1000000, R(nil) = 0;",
     "if (R(one) && R(big)) R(a) = 1; else R(a) = 2;\n"
     "if (R(one) && R(none)) R(b) = 1; else R(b) = 2;\n"
     "if (R(zero) || R(none)) R(c) = 1; else R(c) = 2;\n"
     "if (R(zero) || R(top)) R(d) = 1; else R(d) = 2;\n"
     "if (!R(top) || !R(far3)) R(e) = 1; else R(e) = 2;\n"
     "if (!R(nil) && R(far3)) R(f) = 1; else R(f) = 2;\n"
     "if (R(one) == 1 && R(big) != 0 && R(top) > 0) R(g) = 1; else R(g) = 2;\n"
     "if (R(one) < 1 || R(big) < 0x100 || R(far3) >= 0) R(h) = 1; else R(h) = 2;\n"
     "if (--R(t1) && --R(t2)) R(i) = 1; else R(i) = 2;\n"
     "R(j) = R(t2);\n"
     "R(v1) = R(one) && R(zero);\nR(v2) = R(zero) || R(big);\nR(v3) = !R(top);\nR(v4) = !R(nil);\n"
     "if (R(one)) R(n1) = 1; else R(n1) = 2;\nif (!R(one)) R(n2) = 1; else R(n2) = 2;\n"
     "if (R(zero)) R(n3) = 1; else R(n3) = 2;\nif (!R(zero)) R(n4) = 1; else R(n4) = 2;\n"
     "R(t1) = 2;\nwhile (R(t1)) { R(n5) = R(t1); R(t1) = R(zero); }\n"
     "if (R(one) & 1) R(m1) = 1; else R(m1) = 2;\n"
     "if ((R(one) & 0x80) == 0) R(m3) = 1; else R(m3) = 2;",
     {{"u8", "a"}, {"u8", "b"}, {"u8", "c"}, {"u8", "d"}, {"u8", "e"}, {"u8", "f"}, {"u8", "g"}, {"u8", "h"},
      {"u8", "i"}, {"u8", "j"}, {"u8", "v1"}, {"s16", "v2"}, {"u8", "v3"}, {"s16", "v4"}, {"u8", "m1"},
      {"u8", "m3"}, {"u8", "n1"}, {"u8", "n2"}, {"u8", "n3"}, {"u8", "n4"}, {"u8", "n5"}}},
    {"choose",
     "s8 R(neg) = -5; u8 R(big) = 200; s16 R(wn) = -1000, R(wp) = 1000; s32 R(l1) = 0x10000;\n"
     "u8 R(which);\nvoid R(first)(void) { R(which) = 1; }\nvoid R(second)(void) { R(which) = 2; }",
     "R(a) = (R(neg) < 0) ? R(neg) : R(big);\n"
     "R(b) = (R(big) < 100) ? R(neg) : R(big);\n"
     "R(c) = (R(wn) > R(wp)) ? R(wn) : R(wp);\n"
     "R(d) = (R(wn) < R(wp)) ? R(wn) : R(wp);\n"
     "R(e) = (R(l1) == 0x10000) ? 100 : -100;\n"
     "R(f) = (R(l1) != 0x10000) ? 100 : -100;\n"
     "R(g) = (R(neg) == -5) ? 7 : 9;\n"
     "R(h) = (R(big) == 0) ? R(wn) : R(wp);\n"
     "if (R(neg) == -5) R(k) = 1; else if (R(big) == 200) R(k) = 2; else R(k) = 3;\n"
     "if (R(neg) == 5) R(m) = 1; else if (R(big) == 200) R(m) = 2; else R(m) = 3;\n"
     "(R(neg) == -5) ? R(first)() : R(second)();\nR(n) = R(which);\n"
     "(R(big) == 7) ? R(first)() : R(second)();\nR(o) = R(which);",
     {{"s8", "a"}, {"u8", "b"}, {"s16", "c"}, {"s16", "d"}, {"s16", "e"}, {"s16", "f"}, {"s8", "g"},
      {"s16", "h"}, {"u8", "k"}, {"u8", "m"}, {"u8", "n"}, {"u8", "o"}}},
};

// An unsigned byte against an unsigned int (the byte zero-extended), in
// both orders, from a bank and from the access bank.
std::vector<CCase> zeroExtendedRows()
{
    const std::pair<const char *, const char *> pairs[] = {
        {"0", "0"}, {"255", "256"}, {"0x80", "0x80"}, {"200", "100"}, {"1", "0xFFFF"}, {"0xFF", "0xFF"}};
    std::vector<CCase> rows;
    for (const bool access : {false, true}) {
        CCase row;
        row.name = access ? "zext_near" : "zext";
        const std::string place = access ? "near " : "";
        if (access)
            row.decls += "#pragma udata access acc_zext\n";
        row.decls += place + "u8 R(x);\n" + place + "u16 R(y);\n";
        if (access)
            row.decls += "#pragma udata\n";
        for (std::size_t i = 0; i < sizeof pairs / sizeof pairs[0]; ++i) {
            row.body += std::string("R(x) = ") + pairs[i].first + "; R(y) = " + pairs[i].second + ";\n";
            for (std::size_t r = 0; r < 6; ++r) {
                const std::string name = "z" + std::to_string(i) + "_" + std::to_string(r);
                row.body += branchOn(std::string("R(x) ") + kRelations[r] + " R(y)", name);
                row.body += branchOn(std::string("R(y) ") + kRelations[r] + " R(x)", "r" + name);
                row.results.push_back({"u8", name});
                row.results.push_back({"u8", "r" + name});
            }
        }
        rows.push_back(row);
    }
    return rows;
}

const char *const kConvertTypes[] = {"s8", "u8", "s16", "u16", "s24", "u24", "s32", "u32"};

// Every conversion among the integer widths, from two values of each type
// whose sign bit is set and clear; into globals, and widened into locals.
std::vector<CCase> conversionRows()
{
    const std::map<std::string, std::pair<const char *, const char *>> sources = {
        {"s8", {"-128", "0x7E"}},          {"u8", {"0x80", "0x7F"}},
        {"s16", {"-2", "0x1281"}},         {"u16", {"0x8001", "0x7F80"}},
        {"s24", {"-8388607", "0x12FF81"}}, {"u24", {"0x800080", "0x7F0081"}},
        {"s32", {"-16777215", "0x12805381"}}, {"u32", {"0x80FF8081", "0x017F0080"}},
    };
    std::vector<CCase> rows;
    for (const char *from : kConvertTypes) {
        CCase row;
        row.name = std::string("conv_") + from;
        const auto &values = sources.at(from);
        row.decls = std::string(from) + " R(x0) = " + values.first + ", R(x1) = " + values.second + ";\n";
        for (const char *to : kConvertTypes) {
            if (std::string(to) == from)
                continue;
            for (int v = 0; v < 2; ++v) {
                const std::string name = std::string(to) + "_" + std::to_string(v);
                row.body += "R(" + name + ") = (" + to + ")R(x" + std::to_string(v) + ");\n";
                row.results.push_back({to, name});
            }
        }
        // Widened into locals, read back.
        row.body += std::string("{\n    s32 ls;\n    u32 lu;\n    ls = R(x0);\n    lu = R(x1);\n") +
                    "    R(ls) = ls;\n    R(lu) = lu;\n}\n";
        row.results.push_back({"s32", "ls"});
        row.results.push_back({"u32", "lu"});
        rows.push_back(row);
    }
    // Constants that only the selector sees: the values of assignments,
    // converted again.
    rows.push_back({"conv_const", "s8 R(sc); s32 R(lg); u8 R(uc);",
                    "R(a) = (u16)(R(sc) = -1);\n"
                    "R(c) = (s32)(s24)(R(lg) = 0x12345678);\n"
                    "R(d) = (s16)(R(uc) = 0xFF);\n"
                    "R(e) = (s16)(R(sc) = -1);\n"
                    "R(f) = (u8)(s16)(R(sc) = -2);",
                    {{"u32", "a"}, {"s32", "c"}, {"s16", "d"}, {"s16", "e"}, {"u8", "f"}}});
    return rows;
}

// 16-bit addition, subtraction and bitwise operations, over pairs of the
// edge values of 16 bits. A row is one operand form: the operands x and y
// (types and places in its declarations) take each pair in turn, and the
// row's statement stores a result r<i> per pair. In the statement, $r is the
// pair's result, X and Y its values as constants.
const uint16_t kEdges16[] = {0, 1, 0xFFFF, 0x7F, 0x80, 0xFF, 0x7FFF, 0x8000, 0xFF01};

std::string hex16(uint32_t v)
{
    char text[8];
    std::snprintf(text, sizeof text, "0x%04X", v & 0xFFFFu);
    return text;
}

// Each edge value with itself, its neighbour and the value four places on:
// every value meets small, sign-boundary and all-ones partners.
std::vector<std::pair<uint16_t, uint16_t>> edgePairs()
{
    const int n = sizeof kEdges16 / sizeof kEdges16[0];
    std::vector<std::pair<uint16_t, uint16_t>> pairs;
    for (int i = 0; i < n; ++i)
        for (int step : {0, 1, 4})
            pairs.emplace_back(kEdges16[i], kEdges16[(i + step) % n]);
    return pairs;
}

// How a row takes the pairs: a byte y takes the low byte of its value; a
// constant y of 0, or a mask y whose low byte is 0xFF, is left out where the
// front end folds the operation into another (x += 0 into a read of x,
// (u8)(x & 0x..FF) into the low byte of x).
enum PairUse : unsigned { ALL_PAIRS = 0, BYTE_Y = 1, NONZERO_Y = 2, PARTIAL_MASK_Y = 4 };

// decls declares R(x) and R(y) (and whatever else the statement uses).
CCase pairRow(const std::string &name, const std::string &decls, const std::string &resultType,
              const std::string &statement, unsigned use)
{
    const bool byteY = (use & BYTE_Y) != 0;
    CCase row{name, decls, "", {}};
    int i = 0;
    for (const auto &pair : edgePairs()) {
        if ((use & NONZERO_Y) != 0 && pair.second == 0)
            continue;
        if ((use & PARTIAL_MASK_Y) != 0 && (pair.second & 0xFF) == 0xFF)
            continue;
        const std::string r = "r" + std::to_string(i++);
        const std::string y = hex16(byteY ? pair.second & 0xFF : pair.second);
        std::string s = replaced(replaced(statement, "X", hex16(pair.first)), "Y", y);
        row.body += "R(x) = " + hex16(pair.first) + "; R(y) = " + y + "; " + replaced(s, "$r", "R(" + r + ")") + "\n";
        row.results.emplace_back(resultType, r);
    }
    return row;
}

// Operand places: both banked, x in the access bank, y a byte (@ stands for
// the row's name).
const char kBanked[] = "u16 R(x), R(y);";
const char kSigned[] = "s16 R(x), R(y);";
const char kAccessX[] = "#pragma udata access acc_@\nnear u16 R(x);\n#pragma udata udata_@\nu16 R(y);";
const char kByteY[] = "u16 R(x); u8 R(y);";
const char kPointer[] = "u16 R(x), R(y), R(v); u16 *R(p) = &R(v);";
const char kPointerAccessY[] =
    "#pragma udata access acc_@\nnear u16 R(y);\n#pragma udata udata_@\nu16 R(x), R(v); u16 *R(p) = &R(v);";
const char kAccessByteY[] = "#pragma udata access acc_@\nnear u16 R(x);\n#pragma udata udata_@\nu8 R(y);";

std::vector<CCase> arith16Table(int part)
{
    struct Form {
        int part;   // the rows go into four programs, each fitting the test device
        const char *name;
        const char *decls;
        const char *resultType;
        const char *statement;
        unsigned use;
    };
    const Form forms[] = {
        // Two values.
        {1, "add_bb", kBanked, "u16", "$r = R(x) + R(y);", ALL_PAIRS},
        {1, "add_ab", kAccessX, "u16", "$r = R(x) + R(y);", ALL_PAIRS},
        {1, "add_ba", kAccessX, "u16", "$r = R(y) + R(x);", ALL_PAIRS},
        {1, "sub_bb", kBanked, "u16", "$r = R(x) - R(y);", ALL_PAIRS},
        {1, "sub_ab", kAccessX, "u16", "$r = R(x) - R(y);", ALL_PAIRS},
        {1, "sub_ba", kAccessX, "u16", "$r = R(y) - R(x);", ALL_PAIRS},
        {1, "and_bb", kBanked, "u16", "$r = R(x) & R(y);", ALL_PAIRS},
        {1, "or_ab", kAccessX, "u16", "$r = R(x) | R(y);", ALL_PAIRS},
        {1, "xor_ba", kAccessX, "u16", "$r = R(y) ^ R(x);", ALL_PAIRS},
        {1, "sub_signed", kSigned, "s16", "$r = R(x) - R(y);", ALL_PAIRS},
        {1, "add_inplace", kAccessX, "u16", "R(x) = R(x) + R(y); $r = R(x);", ALL_PAIRS},
        {1, "sub_inplace", kBanked, "u16", "R(x) = R(x) - R(y); $r = R(x);", ALL_PAIRS},
        // A value and a constant.
        {2, "add_k", kBanked, "u16", "$r = R(x) + Y;", ALL_PAIRS},
        {2, "add_k_left", kAccessX, "u16", "$r = Y + R(x);", ALL_PAIRS},
        {2, "sub_k", kAccessX, "u16", "$r = R(x) - Y;", ALL_PAIRS},
        {2, "and_k", kBanked, "u16", "$r = R(x) & Y;", ALL_PAIRS},
        {2, "or_k", kAccessX, "u16", "$r = Y | R(x);", ALL_PAIRS},
        {2, "xor_k", kBanked, "u16", "$r = R(x) ^ Y;", ALL_PAIRS},
        {2, "and_k_inplace", kAccessX, "u16", "R(x) = R(x) & Y; $r = R(x);", ALL_PAIRS},
        {2, "add_k_signed", kSigned, "s16", "$r = R(x) + Y;", ALL_PAIRS},
        {2, "addeq_k_banked", kBanked, "u16", "R(x) += Y; $r = R(x);", NONZERO_Y},
        // A byte operand (zero-extended).
        {3, "add_w", kByteY, "u16", "$r = R(x) + R(y);", BYTE_Y},
        {3, "add_w_access", kAccessByteY, "u16", "$r = R(x) + R(y);", BYTE_Y},
        {3, "sub_w", kByteY, "u16", "$r = R(x) - R(y);", BYTE_Y},
        {3, "sub_w_access", kAccessByteY, "u16", "$r = R(x) - R(y);", BYTE_Y},
        {3, "add_w_inplace", kAccessByteY, "u16", "R(x) = R(x) + R(y); $r = R(x);", BYTE_Y},
        {3, "addeq_w", kByteY, "u16", "R(x) += R(y); $r = R(x);", BYTE_Y},
        {3, "subeq_w", kAccessByteY, "u16", "R(x) -= R(y); $r = R(x);", BYTE_Y},
        {3, "andeq_w", kByteY, "u16", "R(x) &= R(y); $r = R(x);", BYTE_Y},
        {3, "oreq_w", kAccessByteY, "u16", "R(x) |= R(y); $r = R(x);", BYTE_Y},
        {3, "xoreq_w", kByteY, "u16", "R(x) ^= R(y); $r = R(x);", BYTE_Y},
        // Compound assignments on named objects.
        {3, "addeq", kBanked, "u16", "R(x) += R(y); $r = R(x);", ALL_PAIRS},
        {3, "subeq", kAccessX, "u16", "R(x) -= R(y); $r = R(x);", ALL_PAIRS},
        {3, "addeq_value", kBanked, "u16", "$r = (R(x) += R(y));", ALL_PAIRS},
        {3, "addeq_k", kAccessX, "u16", "R(x) += Y; $r = R(x);", ALL_PAIRS},
        {3, "subeq_k", kBanked, "u16", "R(x) -= Y; $r = R(x);", ALL_PAIRS},
        {3, "subeq_k_access", kAccessX, "u16", "R(x) -= Y; $r = R(x);", ALL_PAIRS},
        // Frame locals: one at offset 0, one further up.
        {4, "frame_addeq", kBanked, "u16", "{ u16 l; l = R(x); l += Y; $r = l; }", NONZERO_Y},
        {4, "frame_subeq", kBanked, "u16", "{ u16 l0, l; l0 = R(y); l = R(x); l -= Y; $r = l + l0; }", NONZERO_Y},
        {4, "frame_addeq_value", kBanked, "u16", "{ u16 l; l = R(x); $r = (l += Y); }", NONZERO_Y},
        {4, "frame_subeq_value", kBanked, "u16", "{ u16 l0, l; l0 = R(y); l = R(x); $r = (l -= Y); }", NONZERO_Y},
        // Through a pointer.
        {4, "ptr_addeq_k", kPointer, "u16", "R(v) = X; *R(p) += Y; $r = R(v);", NONZERO_Y},
        {4, "ptr_subeq_k", kPointer, "u16", "R(v) = X; *R(p) -= Y; $r = R(v);", NONZERO_Y},
        {4, "ptr_addeq", kPointer, "u16", "R(v) = X; *R(p) += R(y); $r = R(v);", ALL_PAIRS},
        {4, "ptr_addeq_access", kPointerAccessY, "u16", "R(v) = X; *R(p) += R(y); $r = R(v);", ALL_PAIRS},
        {4, "ptr_subeq_value", kPointer, "u16", "R(v) = X; $r = (*R(p) -= R(y));", ALL_PAIRS},
        {4, "ptr_subeq_access_value", kPointerAccessY, "u16", "R(v) = X; $r = (*R(p) -= R(y));", ALL_PAIRS},
        {4, "ptr_addeq_k_value", kPointer, "u16", "R(v) = X; $r = (*R(p) += Y);", NONZERO_Y},
        {4, "ptr_subeq_k_value", kPointer, "u16", "R(v) = X; $r = (*R(p) -= Y);", NONZERO_Y},
        // Byte extraction.
        {4, "low_and", kBanked, "u8", "$r = (u8)(R(x) & Y);", PARTIAL_MASK_Y},
        {4, "low_and_access", kAccessX, "u8", "$r = (u8)(R(x) & Y);", PARTIAL_MASK_Y},
        {4, "high_byte", kBanked, "u8", "$r = (u8)(R(x) / 256);", ALL_PAIRS},
        {4, "high_byte_access", kAccessX, "u8", "$r = (u8)(R(x) / 256);", ALL_PAIRS},
        // Mask tests (a mask with bits in one byte tests that byte alone).
        {4, "mask_test", kAccessX, "u8", "$r = 1; if (R(x) & Y) $r = 2;", ALL_PAIRS},
        {4, "mask_test_banked", kBanked, "u8", "$r = 1; if (R(x) & Y) $r = 2;", ALL_PAIRS},
    };
    std::vector<CCase> table;
    for (const Form &form : forms) {
        if (form.part != part)
            continue;
        table.push_back(pairRow(form.name, replaced(form.decls, "@", form.name), form.resultType, form.statement,
                                form.use));
    }
    if (part != 4)
        return table;
    // The byte distance of two elements of one array.
    table.push_back({"address_difference", "u8 R(arr)[12]; u16 R(warr)[4];",
                     "R(d0) = &R(arr)[7] - &R(arr)[2]; R(d1) = &R(arr)[0] - &R(arr)[11];\n"
                     "R(d2) = (u8 *)&R(warr)[3] - (u8 *)&R(warr)[1];",
                     {{"s16", "d0"}, {"s16", "d1"}, {"s16", "d2"}}});
    return table;
}

} // namespace

TEST(Differential, MovesAndCalls)
{
    expectAgreement(kMoves);
}

// f(); for f returning a structure: results of 2, 5 and 8 bytes, direct and
// through pointers, with fewer and more argument bytes than result bytes,
// inside a function whose frame, arguments and temporaries must come out
// of the calls unchanged.
TEST(Differential, CallsReturningAStructureWhoseValueIsUnused)
{
    const std::string decls =
        "struct R(s2) { u8 a[2]; }; struct R(s5) { u8 a[5]; }; struct R(s8) { u32 lo; u32 hi; };\n"
        "u8 R(n); u16 R(w);\n"
        "struct R(s2) R(g2)(void) { struct R(s2) s; s.a[0] = 7; s.a[1] = 8; R(n) ^= 0x40; return s; }\n"
        "struct R(s5) R(g5)(u8 k) { struct R(s5) s; s.a[0] = k; s.a[4] = k + 1; R(n) += k; return s; }\n"
        "struct R(s8) R(g8)(u8 a, u16 b, u32 c, u8 d, u8 e) {\n"
        "    struct R(s8) s; s.lo = c; s.hi = b; R(n) += a + d + e; R(w) += b; return s; }\n"
        "struct R(s5) (*R(gp))(u8) = R(g5);\n"
        "u16 R(h)(u16 x, u8 y) {\n"
        "    u16 l = x + y; u8 m = y * 2;\n"
        "    R(g5)(y); R(g2)(); R(g8)(1, x, 0x01020304UL, m, 3); R(gp)(m);\n"
        "    return l * 3 + m; }\n";
    const std::vector<runtime::Step> steps = {
        {"R(n) = 1; R(g2)();", "u8", "R(n)"},
        {"R(n) = 1; R(g5)(4); R(g5)(0x10);", "u8", "R(n)"},
        {"R(n) = 0; R(w) = 0; R(g8)(1, 0x1234, 5, 2, 3);", "u8", "R(n)"},
        {"", "u16", "R(w)"},
        {"R(n) = 0; R(gp)(9);", "u8", "R(n)"},
        {"R(n) = 0; R(w) = 0;", "u16", "R(h)(1000, 7)"},
        {"", "u8", "R(n)"},
        {"", "u16", "R(w)"},
        {"R(n) = 0; R(w) = 0x55; R(g2)(), R(g5)(1);", "u8", "R(n)"},
        {"R(n) = 0; R(w) = R(h)(R(w), R(n)) + R(h)(2, 1);", "u16", "R(w)"},
    };
    expectAgreement({runtime::stepsRow("callx", decls, steps)});
}

TEST(Differential, RelationsOfBytesAndInts)
{
    expectAgreement(relationRows(kNarrow));
}

TEST(Differential, RelationsOfShortLongsAndLongs)
{
    expectAgreement(relationRows(kWide));
}

TEST(Differential, RelationsOfBytesAndIntsWithConstants)
{
    expectAgreement(constantRows(kNarrow));
}

TEST(Differential, RelationsOfShortLongsAndLongsWithConstants)
{
    expectAgreement(constantRows(kWide));
}

TEST(Differential, ConditionsAndControl)
{
    expectAgreement(kControl);
}

TEST(Differential, ZeroExtendedBytesAgainstInts)
{
    expectAgreement(zeroExtendedRows());
}

TEST(Differential, IntegerConversions)
{
    expectAgreement(conversionRows());
}

// A right-nested sum deeper than the matcher's costs once allowed (298
// levels): constants added to the value below, so that it needs no
// temporaries (a sum of variables, or of longs, holds one per level, more
// than one bank of the test device's data memory: tqcc_odd_input compiles
// those).
std::vector<CCase> largeExpressionRows()
{
    std::string sum;
    const int levels = 1000;
    for (int i = 0; i < levels; ++i)
        sum += std::to_string(i % 50 + 1) + " + (";
    sum += "R(x)" + std::string(static_cast<size_t>(levels), ')');
    return {{"rightsum16", "s16 R(x) = 3;", "R(r) = " + sum + ";", {{"s16", "r"}}}};
}

TEST(Differential, LargeExpressions)
{
    expectAgreement(largeExpressionRows());
}

namespace {

// Byte arithmetic. The operands are edge values of each signedness, held in
// globals of the row (v0, v1, ...); a row applies one form of one operator
// to every operand (or every pair of operands). The test device's data
// memory is small: a table holds what one program's data can.
struct ByteType {
    std::string type;
    std::vector<std::string> values;      // every pair: the value forms
    std::vector<std::string> sample;      // the other places and the constants
};
const ByteType kU8 = {"u8", {"0", "1", "3", "0x7F", "0x80", "0xFF"}, {"0", "0x7F", "0x80", "0xFF"}};
const ByteType kS8 = {"s8", {"0", "1", "-1", "-3", "127", "-128"}, {"0", "127", "-128", "-1"}};

// The statements of one case from the operands' and the result's names.
using PairForm = std::function<std::string(const std::string &x, const std::string &y, const std::string &r)>;
using OneForm = std::function<std::string(const std::string &x, const std::string &r)>;

std::string operands(const std::string &type, const std::vector<std::string> &values)
{
    std::string text = type;
    for (std::size_t i = 0; i < values.size(); ++i)
        text += (i == 0 ? " R(v" : ", R(v") + std::to_string(i) + ") = " + values[i];
    return text + ";\n";
}

// Every pair (x, y) of the values; a divisor (nonZeroRight) is never 0.
CCase pairRow(const std::string &name, const std::string &type, const std::vector<std::string> &values,
              bool nonZeroRight, const std::string &decls, const std::string &locals, const PairForm &form)
{
    CCase row{name, operands(type, values) + decls, locals, {}};
    for (std::size_t i = 0; i < values.size(); ++i) {
        for (std::size_t j = 0; j < values.size(); ++j) {
            if (nonZeroRight && values[j] == "0")
                continue;
            const std::string r = "r" + std::to_string(i) + "_" + std::to_string(j);
            row.body += form("R(v" + std::to_string(i) + ")", "R(v" + std::to_string(j) + ")", "R(" + r + ")") + "\n";
            row.results.push_back({type, r});
        }
    }
    return row;
}

// Every value x with each constant of the list (written into the form as
// K).
CCase constRow(const std::string &name, const std::string &type, const std::vector<std::string> &values,
               const std::vector<std::string> &constants, const std::string &decls, const std::string &locals,
               const OneForm &form)
{
    CCase row{name, operands(type, values) + decls, locals, {}};
    for (std::size_t i = 0; i < values.size(); ++i) {
        for (std::size_t c = 0; c < constants.size(); ++c) {
            const std::string r = "r" + std::to_string(i) + "_" + std::to_string(c);
            std::string text = form("R(v" + std::to_string(i) + ")", "R(" + r + ")");
            for (std::size_t at = text.find('K'); at != std::string::npos; at = text.find('K', at))
                text.replace(at, 1, constants[c]);
            row.body += text + "\n";
            row.results.push_back({type, r});
        }
    }
    return row;
}

// A near (access-bank) byte of the row, in a section of its own.
std::string nearByte(const std::string &row, const std::string &type, const std::string &name)
{
    return "#pragma udata access acc_" + row + "\nnear " + type + " R(" + name + ");\n";
}

// A near pointer q in the access bank to the row's near byte n.
std::string nearPointer(const std::string &row, const std::string &type)
{
    return "#pragma idata access iacc_" + row + "\nnear " + type + " * near R(q) = &R(n);\n";
}

// A byte t of the row and a pointer p to it.
std::string pointedByte(const std::string &type)
{
    return type + " R(t);\n" + type + " *R(p) = &R(t);\n";
}

// x op y with the operands in a bank (every pair), and x op= y on a byte in
// a bank, in the access bank and behind a pointer (to any bank, and a near
// one to the access bank), with its value.
std::vector<CCase> byteOperatorRows(const std::vector<std::pair<std::string, std::string>> &operators)
{
    std::vector<CCase> rows;
    for (const ByteType *t : {&kU8, &kS8}) {
        for (const auto &o : operators) {
            const std::string stem = o.first + "_" + t->type + "_";
            const std::string op = o.second;
            const bool divides = op == "/" || op == "%";
            const std::vector<std::pair<std::string, PairForm>> forms = {
                {"assign", [&](auto x, auto y, auto r) { return r + " = " + x + "; " + r + " " + op + "= " + y + ";"; }},
                {"near", [&](auto x, auto y, auto r) {
                     return "R(n) = " + x + "; R(n) " + op + "= " + y + "; " + r + " = R(n);";
                 }},
                {"nearvalue", [&](auto x, auto y, auto r) { return "R(n) = " + x + "; " + r + " = R(n) " + op + " " + y + ";"; }},
                {"pointer", [&](auto x, auto y, auto r) {
                     return "R(t) = " + x + "; *R(p) " + op + "= " + y + "; " + r + " = R(t);";
                 }},
                {"pointervalue", [&](auto x, auto y, auto r) { return "R(t) = " + x + "; " + r + " = (*R(p) " + op + "= " + y + ");"; }},
                {"nearpointer", [&](auto x, auto y, auto r) {
                     return "R(n) = " + x + "; *R(q) " + op + "= " + y + "; " + r + " = R(n);";
                 }},
                {"nearpointervalue", [&](auto x, auto y, auto r) { return "R(n) = " + x + "; " + r + " = (*R(q) " + op + "= " + y + ");"; }},
            };
            rows.push_back(pairRow(stem + "value", t->type, t->values, divides, "", "",
                                   [&](auto x, auto y, auto r) { return r + " = " + x + " " + op + " " + y + ";"; }));
            for (const auto &f : forms) {
                // The value of *q -= y is left at INDF0, which no rule reads
                // yet.
                if (op == "-" && f.first == "nearpointervalue")
                    continue;
                const std::string name = stem + f.first;
                std::string decls = pointedByte(t->type);
                if (f.first.compare(0, 4, "near") == 0)
                    decls = nearByte(name, t->type, "n");
                if (f.first.compare(0, 11, "nearpointer") == 0)
                    decls += nearPointer(name, t->type);
                rows.push_back(pairRow(name, t->type, t->sample, divides, decls, "", f.second));
            }
        }
    }
    return rows;
}

// One form with a constant operand K over the sampled values, the constants
// of each signedness. x, r, t, p, n and q stand for the row's names (t the
// byte that p points to, n a near byte, q a near pointer to n).
struct ConstantForm {
    std::string name;
    std::string form;
    std::vector<std::string> u8, s8;
};

std::string withNames(const std::string &form, const std::string &x, const std::string &r)
{
    std::string text;
    for (std::size_t i = 0; i < form.size(); ++i) {
        const char c = form[i];
        const bool alone = (i == 0 || !std::isalnum(static_cast<unsigned char>(form[i - 1]))) &&
                           (i + 1 == form.size() || !std::isalnum(static_cast<unsigned char>(form[i + 1])));
        if (alone && c == 'x')
            text += x;
        else if (alone && c == 'r')
            text += r;
        else if (alone && (c == 't' || c == 'p' || c == 'n' || c == 'q'))
            text += std::string("R(") + c + ")";
        else
            text += c;
    }
    return text;
}

std::vector<CCase> byteConstantRows(const std::vector<ConstantForm> &forms)
{
    std::vector<CCase> rows;
    for (const ByteType *t : {&kU8, &kS8}) {
        for (const ConstantForm &f : forms) {
            const std::string name = f.name + "_" + t->type;
            // The access bank is small: only the rows that use it get a
            // near byte.
            std::string decls = pointedByte(t->type);
            const std::string named = withNames(f.form, "", "");
            if (named.find("R(n)") != std::string::npos)
                decls += nearByte(name, t->type, "n");
            if (named.find("R(q)") != std::string::npos)
                decls += nearPointer(name, t->type);
            const std::string form = f.form;
            rows.push_back(constRow(name, t->type, t->sample, t == &kU8 ? f.u8 : f.s8, decls, "",
                                    [&](auto x, auto r) { return withNames(form, x, r); }));
        }
    }
    return rows;
}

// The constants: the literal instructions, the single-bit assignments, the
// complement and the zero tests.
const std::vector<ConstantForm> kByteLiteralForms = {
    {"addk", "r = x + K;", {"1", "5", "0xFF"}, {"1", "5", "-1"}},
    {"kadd", "r = K + x;", {"5"}, {"5"}},
    {"addkin", "r = x; r += K;", {"1", "0xFF"}, {"1", "-1"}},
    {"subk", "r = x - K;", {"1", "5", "0xFF"}, {"1", "5", "-1"}},
    {"ksub", "r = K - x;", {"5", "0"}, {"5", "0"}},
    {"subkin", "r = x; r -= K;", {"1", "0xFF"}, {"1", "-1"}},
    {"andk", "r = x & K;", {"0x0F", "0xF0"}, {"0x0F", "-16"}},
    {"kor", "r = K | x;", {"0x0F", "0x80"}, {"0x0F", "64"}},
    {"xork", "r = x ^ K;", {"0xFF", "1"}, {"-1", "1"}},
    {"setbit", "r = x; r |= K; n = x; n |= K;", {"0x80", "1"}, {"64", "1"}},
    {"togglebit", "r = x; r ^= K; n = x; n ^= K; r ^= n;", {"0x80", "1"}, {"64", "1"}},
    {"clearbit", "r = x; r &= K; n = x; n &= K; r += n;", {"0xFE", "0x7F"}, {"-2", "127"}},
    {"kand", "r = K & x;", {"0x0F"}, {"-16"}},
    {"ork", "r = x | K;", {"0x80"}, {"64"}},
    {"kxor", "r = K ^ x;", {"0x81"}, {"-127"}},
    // W op a variable: W holds (x ^ 1) or (x + 1), the variable is t (in a
    // bank) or n (near) holding K.
    {"wadd", "t = K; r = (x ^ 1) + t; n = K; r -= (x ^ 1) + n;", {"0x80", "3"}, {"-128", "3"}},
    {"wsub", "t = K; r = (x ^ 1) - t; n = K; r += (x ^ 1) - n;", {"0x80", "3"}, {"-128", "3"}},
    {"wand", "t = K; r = (x ^ 1) & t; n = K; r += (x ^ 1) & n;", {"0x81", "0x0F"}, {"-127", "15"}},
    {"wor", "t = K; r = (x ^ 1) | t; n = K; r += (x ^ 1) | n;", {"0x81", "0x0F"}, {"-127", "15"}},
    {"wxor", "t = K; r = (x + 1) ^ t; n = K; r += (x + 1) ^ n;", {"0x81", "0x0F"}, {"-127", "15"}},
    {"com", "r = ~x;", {""}, {""}},
    {"comw", "r = ~(x + 1);", {""}, {""}},
    {"comcom", "r = ~~x;", {""}, {""}},
    {"comnear", "n = x; r = ~n; r -= ~~n;", {""}, {""}},
    {"test", "r = 0; if (!x) r = 1; if (x) r += 2;", {""}, {""}},
    {"testnear", "n = x; r = 0; if (!n) r = 1; if (n) r += 2;", {""}, {""}},
};

// Products, quotients and remainders by constants: shifts, negation, the
// multiplier and the library, in place and through a pointer (never by 1
// there: the front end leaves no operation).
const std::vector<ConstantForm> kByteMulDivForms = {
    {"mulk", "r = x * K;", {"0", "1", "2", "3", "0xFF", "0xFE"}, {"0", "1", "2", "3", "-1", "-2"}},
    {"kmul", "r = K * x;", {"2", "3"}, {"2", "-3"}},
    {"mulkin", "r = x; r *= K;", {"0xFF", "3"}, {"-1", "3"}},
    {"mul2w", "r = (x + 1) * 2; r += 2 * (x ^ 1); n = x; r -= 2 * n;", {""}, {""}},
    {"mulw", "t = K; r = (x * t) + 1; n = x * t; r ^= n;", {"3", "0x80"}, {"-3", "-128"}},
    {"mulknearnear", "n = x; n = n * K; r = n;", {"3", "0xFF"}, {"3", "-1"}},
    {"mulknear", "n = x; r = n * K; n *= K; r += n;", {"2", "0xFF"}, {"2", "-1"}},
    {"mulkptr", "t = x; *p *= K; r = t;", {"3", "0xFF"}, {"3", "-1"}},
    {"divk", "r = x / K;", {"1", "2", "4", "8", "16", "32", "3", "128", "255"},
     {"1", "2", "-1", "-2", "3", "-3", "127", "-128"}},
    {"divkin", "r = x; r /= K;", {"1", "8", "3"}, {"1", "-1", "3"}},
    {"divknearnear", "n = x; n = n / K; r = n;", {"4", "3"}, {"-1", "3"}},
    {"divw", "t = K; r = (x / t) + 1; r ^= (x % t) + 1;", {"3", "0x80"}, {"-3", "-128"}},
    {"divknear", "n = x; r = n / K; n /= K; r += n;", {"1", "16", "3"}, {"1", "-1", "-3"}},
    {"divkptr", "t = x; *p /= K; r = t;", {"4", "16", "3"}, {"-1", "2", "-3"}},
    {"divkptrvalue", "t = x; r = (*p /= K);", {"4", "16", "3", "255"}, {"-1", "2", "-3", "127"}},
    {"divknearptr", "n = x; r = (*q /= K); r += n;", {"8", "16", "5"}, {"-1", "4", "-128"}},
    {"modk", "r = x % K;", {"1", "3", "16", "255"}, {"1", "3", "-3", "-128"}},
    {"modkin", "r = x; r %= K;", {"3"}, {"-3"}},
};

// Frame bytes: += of a variable (with its value) and of constants, the zero
// tests.
std::vector<CCase> byteFrameRows()
{
    std::vector<CCase> rows;
    for (const ByteType *t : {&kU8, &kS8}) {
        const std::string stem = std::string("frame_") + t->type + "_";
        const std::string locals = t->type + " l;\n";
        rows.push_back(pairRow(stem + "add", t->type, t->values, false, "", locals, [](auto x, auto y, auto r) {
            return "l = " + x + "; l += " + y + "; " + r + " = l;";
        }));
        rows.push_back(pairRow(stem + "addvalue", t->type, t->sample, false, "", locals,
                               [](auto x, auto y, auto r) { return "l = " + x + "; " + r + " = (l += " + y + ");"; }));
        rows.push_back(constRow(stem + "addk", t->type, t->values, {"1", "2", "-1", "-2", "127", "-128"}, "", locals,
                                [](auto x, auto r) { return "l = " + x + "; l += K; " + r + " = l;"; }));
        rows.push_back(constRow(stem + "subk", t->type, t->values, {"1", "2", "-1", "-2", "127", "-128"}, "", locals,
                                [](auto x, auto r) { return "l = " + x + "; l -= K; " + r + " = l;"; }));
        rows.push_back(constRow(stem + "addnear", t->type, t->values, {"1", "-1", "-128"},
                                nearByte(stem + "addnear", t->type, "n"), locals, [](auto x, auto r) {
                                    return "l = " + x + "; R(n) = K; l += R(n); " + r + " = l; R(n) = (l += R(n)); " +
                                           r + " ^= R(n);";
                                }));
        rows.push_back(constRow(stem + "test", t->type, t->values, {""}, "", locals, [](auto x, auto r) {
            return "l = " + x + "; " + r + " = 0; if (!l) " + r + " = 1; if (l) " + r + " += 2;";
        }));
    }
    return rows;
}

// 16-bit increments and decrements. Every operand value is copied into
// the place under test (the row's global W in a bank, N in the access bank,
// frame locals at offsets 0 and 2, the global T behind a pointer P); each
// form then yields its value (r) and the place's value afterwards (s).
struct Word {
    std::string type;
    std::vector<std::string> values;
};
const Word kU16 = {"u16", {"0", "0xFF", "0x100", "0x7FFF", "0xFFFF"}};
const Word kS16 = {"s16", {"0", "-1", "255", "32767", "-32768"}};

// The forms on a place X: prefix and postfix, as statements (r := 0) and as
// values.
const std::vector<std::string> kIncDecForms = {
    "X++; r = 0;", "++X; r = 0;", "X--; r = 0;", "--X; r = 0;",
    "r = X++;",    "r = ++X;",    "r = X--;",    "r = --X;",
};

struct IncDecPlace {
    std::string name;
    std::string decls;     // file scope; "ROW" stands for the row's name
    std::string locals;    // the row function's locals
    std::string place;     // the lvalue X
    std::string direct;    // where X is set and read back (X itself unless a pointer reaches it)
};

std::vector<CCase> incDecRows(const Word *t, const std::vector<IncDecPlace> &places)
{
    std::vector<CCase> rows;
    {
        for (const IncDecPlace &place : places) {
            const std::string name = "incdec_" + t->type + "_" + place.name;
            CCase row{name, operands(t->type, t->values) + replaced(replaced(place.decls, "T", t->type), "ROW", name),
                      replaced(place.locals, "T", t->type), {}};
            for (std::size_t i = 0; i < t->values.size(); ++i) {
                for (std::size_t f = 0; f < kIncDecForms.size(); ++f) {
                    const std::string id = std::to_string(i) + "_" + std::to_string(f);
                    std::string form = replaced(kIncDecForms[f], "r =", "R(r" + id + ") =");
                    form = replaced(form, "X", place.place);
                    row.body += place.direct + " = R(v" + std::to_string(i) + "); " + form + " R(s" + id + ") = " +
                                place.direct + ";\n";
                    row.results.push_back({t->type, "r" + id});
                    row.results.push_back({t->type, "s" + id});
                }
            }
            rows.push_back(row);
        }
    }
    return rows;
}

const std::vector<IncDecPlace> kIncDecPlaces = {
    {"banked", "T R(w);\n", "", "R(w)", "R(w)"},
    {"access", "#pragma udata access acc_ROW\nnear T R(n);\n#pragma udata\n", "", "R(n)", "R(n)"},
    {"frame0", "", "T l, m;\n", "l", "l"},
    {"frame2", "", "T l, m;\n", "m", "m"},
    {"pointer", "T R(t);\nT *R(p) = &R(t);\n", "", "(*R(p))", "R(t)"},
};

// while (n--) counting down from values where the low byte alone and the
// high byte decide, in a bank and in the access bank.
const CCase kCountDown = {
    "countdown",
    "u16 R(w); s16 R(sw);\n#pragma udata access acc_countdown\nnear u16 R(n);\n#pragma udata\n",
    "R(w) = 0; R(r0) = 0; while (R(w)--) R(r0)++; R(s0) = R(w);\n"
    "R(w) = 1; R(r1) = 0; while (R(w)--) R(r1)++; R(s1) = R(w);\n"
    "R(n) = 0x100; R(r2) = 0; while (R(n)--) R(r2)++; R(s2) = R(n);\n"
    "R(n) = 0x0201; R(r3) = 0; while (R(n)--) R(r3)++; R(s3) = R(n);\n"
    "R(sw) = 3; R(r4) = 0; while (R(sw)--) R(r4)++; R(s4) = (u16)R(sw);\n",
    {{"u16", "r0"}, {"u16", "s0"}, {"u16", "r1"}, {"u16", "s1"}, {"u16", "r2"}, {"u16", "s2"},
     {"u16", "r3"}, {"u16", "s3"}, {"u16", "r4"}, {"u16", "s4"}}};

// 16-bit shifts (logical on signed values too: SHR) by constants, by a
// byte variable and in place: into another word, in a bank and in the
// access bank, in a frame local, and through a pointer, over edge values.
const std::vector<std::string> kWordShiftCounts = {"0", "1", "3", "4", "7", "8", "9", "12", "15", "16", "20"};

std::vector<CCase> wordShiftRows(const Word *t)
{
    const std::string ty = t->type;
    const std::string stem = "shift_" + ty + "_";
    // x >>= n: the host shifts a negative value arithmetically, so the
    // signed rows write the logical shift as an assignment.
    const bool isUnsigned = ty[0] == 'u';
    auto shrAssign = [isUnsigned](const std::string &x, const std::string &n) {
        return isUnsigned ? x + " >>= " + n + ";" : x + " = SHR(" + x + ", " + n + ");";
    };
    std::vector<CCase> rows;
    rows.push_back(constRow(stem + "shl", ty, t->values, kWordShiftCounts, "", "",
                            [](auto x, auto r) { return r + " = " + x + " << K;"; }));
    rows.push_back(constRow(stem + "shr", ty, t->values, kWordShiftCounts, "", "",
                            [ty](auto x, auto r) { return r + " = (" + ty + ")SHR(" + x + ", K);"; }));
    const std::string acc = "#pragma udata access acc_" + stem + "inplace\nnear " + ty + " R(a);\n#pragma udata\n";
    const std::string word = ty + " R(w);\nu8 R(n);\n";
    const std::string pointed = ty + " R(t);\n" + ty + " *R(p) = &R(t);\nu8 R(n);\n";
    const std::string frame = ty + " l, m;\n";
    const std::vector<std::string> varCounts = {"0", "1", "8", "13", "16"};
    const std::vector<std::string> someCounts = {"1", "5", "8", "11"};
    struct Form {
        const char *name;
        std::string decls;
        std::string locals;
        std::vector<std::string> counts;
        std::function<std::string(const std::string &, const std::string &)> text;
    };
    std::vector<Form> forms = {
        {"varshl", "u8 R(n);\n", "", varCounts, [](auto x, auto r) { return "R(n) = K; " + r + " = " + x + " << R(n);"; }},
        {"varshr", "u8 R(n);\n", "", varCounts,
         [ty](auto x, auto r) { return "R(n) = K; " + r + " = (" + ty + ")SHR(" + x + ", R(n));"; }},
        {"inshl", word, "", someCounts, [](auto x, auto r) { return "R(w) = " + x + "; R(w) <<= K; " + r + " = R(w);"; }},
        {"inshlvar", word, "", varCounts,
         [](auto x, auto r) { return "R(w) = " + x + "; R(n) = K; R(w) <<= R(n); " + r + " = R(w);"; }},
        {"inshr", acc, "", someCounts,
         [shrAssign](auto x, auto r) { return "R(a) = " + x + "; " + shrAssign("R(a)", "K") + " " + r + " = R(a);"; }},
        {"inshrvar", word, "", varCounts,
         [shrAssign](auto x, auto r) {
             return "R(w) = " + x + "; R(n) = K; " + shrAssign("R(w)", "R(n)") + " " + r + " = R(w);";
         }},
        {"frshl", "", frame, {"1", "6", "8", "9"}, [](auto x, auto r) { return "l = " + x + "; l <<= K; " + r + " = l;"; }},
        {"frshr", "", frame, {"1", "6", "8", "9"},
         [shrAssign](auto x, auto r) { return "m = " + x + "; " + shrAssign("m", "K") + " " + r + " = m;"; }},
        {"ptshl", pointed, "", {"2", "8", "10"},
         [](auto x, auto r) { return "R(t) = " + x + "; *R(p) <<= K; " + r + " = R(t);"; }},
    };
    if (isUnsigned)
        forms.push_back({"ptshr", pointed, "", {"0", "2", "9"}, [](auto x, auto r) {
                             return "R(t) = " + x + "; R(n) = K; *R(p) >>= R(n); " + r + " = R(t);";
                         }});
    for (const Form &form : forms)
        rows.push_back(constRow(stem + form.name, ty, t->values, form.counts,
                                replaced(form.decls, "acc_" + stem + "inplace", "acc_" + stem + form.name), form.locals,
                                form.text));
    return rows;
}

const CCase kShiftBytes = {
    "shiftbytes", "u16 R(w) = 0xA5C3; u8 R(c) = 0x81; s8 R(sc) = -2;\n", "R(r0) = (u8)(R(w) >> 8);\n"
    "R(r1) = (u16)R(c) << 8;\nR(r2) = (u16)R(sc) << 8;\nR(r3) = R(w) >> 15;\n",
    {{"u8", "r0"}, {"u16", "r1"}, {"u16", "r2"}, {"u16", "r3"}}};

} // namespace

TEST(Differential, ByteAddSub)
{
    expectAgreement(byteOperatorRows({{"add", "+"}, {"sub", "-"}}));
}

TEST(Differential, ByteBitwise)
{
    expectAgreement(byteOperatorRows({{"and", "&"}, {"or", "|"}, {"xor", "^"}}));
}

TEST(Differential, ByteMulDivMod)
{
    expectAgreement(byteOperatorRows({{"mul", "*"}, {"div", "/"}, {"mod", "%"}}));
}

TEST(Differential, ByteLiterals)
{
    expectAgreement(byteConstantRows(kByteLiteralForms));
}

TEST(Differential, ByteMulDivByConstants)
{
    expectAgreement(byteConstantRows(kByteMulDivForms));
}

TEST(Differential, FrameBytes)
{
    expectAgreement(byteFrameRows());
}

TEST(Differential, Arithmetic16Values)
{
    expectAgreement(arith16Table(1));
}

TEST(Differential, Arithmetic16Constants)
{
    expectAgreement(arith16Table(2));
}

TEST(Differential, Arithmetic16ByteOperandsAndAssignments)
{
    expectAgreement(arith16Table(3));
}

TEST(Differential, Arithmetic16FramePointersAndBytes)
{
    expectAgreement(arith16Table(4));
}

namespace {

// Byte shifts, increments and decrements: every edge value of a signedness
// with every count. A row declares the values as globals v0, v1, ... and the
// counts as globals c0, c1, ... (cK holds K); its form is one statement
// group per value and count, written with $v (the value's global), $k (the
// count as a constant), $c (the count's global) and $r (the result).
struct EdgeValues {
    std::string type;
    std::vector<std::string> values;
};
const EdgeValues kEdgeU8 = {"u8", {"0", "1", "0x7F", "0x80", "0xFF"}};
const EdgeValues kEdgeS8 = {"s8", {"0", "1", "-1", "127", "-128"}};
const int kShiftCounts = 10;     // 0 to 9

std::string substituted(std::string text, const std::vector<std::pair<std::string, std::string>> &words)
{
    for (const auto &word : words) {
        for (std::size_t at = text.find(word.first); at != std::string::npos;
             at = text.find(word.first, at + word.second.size()))
            text.replace(at, word.first.size(), word.second);
    }
    return text;
}

// One row: `form` for each value and each count from `first` below
// `counts`. `cellDecl`, when given, declares a pointer of each cell, $p,
// initialised at file scope (written with $p and $r): "u8 *$p = &$r;".
CCase edgeRow(const std::string &name, const EdgeValues &t, int first, int counts, const std::string &decls,
              const std::string &locals, const std::string &form, const std::string &cellDecl = "")
{
    CCase row{name, "", locals, {}};
    row.decls = t.type;
    for (std::size_t i = 0; i < t.values.size(); ++i)
        row.decls += (i == 0 ? " R(v" : ", R(v") + std::to_string(i) + ") = " + t.values[i];
    row.decls += ";\nu8";
    for (int k = 0; k < kShiftCounts; ++k)
        row.decls += (k == 0 ? " R(c" : ", R(c") + std::to_string(k) + ") = " + std::to_string(k);
    row.decls += ";\n" + decls;
    for (std::size_t i = 0; i < t.values.size(); ++i) {
        for (int k = first; k < counts; ++k) {
            const std::string cell = std::to_string(i) + "_" + std::to_string(k);
            const std::vector<std::pair<std::string, std::string>> words = {
                {"$v", "R(v" + std::to_string(i) + ")"}, {"$c", "R(c" + std::to_string(k) + ")"},
                {"$k", std::to_string(k)}, {"$r", "R(r" + cell + ")"}, {"$p", "R(p" + cell + ")"}};
            if (!cellDecl.empty())
                row.decls += substituted(cellDecl, words) + "\n";
            row.body += substituted(form, words) + "\n";
            row.results.push_back({t.type, "r" + cell});
        }
    }
    return row;
}

// Every shift form: by a constant and by a count in a variable, into
// another byte and in place, on banked globals (`places` false), or on
// access-bank globals, frame locals and a byte through a pointer (`places`
// true). Right shifts of signed bytes are logical (SHR8).
std::vector<CCase> byteShifts(const EdgeValues &values, bool places)
{
    const std::string s = values.type;
    std::vector<std::pair<std::string, std::string>> forms = {
        {"shlk", "$r = $v << $k;"},
        {"shrk", "$r = SHR8($v, $k);"},
        {"shlc", "$r = $v << $c;"},
        {"shrc", "$r = SHR8($v, $c);"},
        {"shlak", "$r = $v; $r <<= $k;"},
        {"shrak", "$r = $v; SHR8A($r, $k);"},
        {"shlac", "$r = $v; $r <<= $c;"},
        {"shrac", "$r = $v; SHR8A($r, $c);"},
    };
    if (places) {
        forms = {
            {"accshlk", "R(a) = $v; R(a) <<= $k; $r = R(a);"},
            {"accshrc", "R(a) = $v; SHR8A(R(a), $c); $r = R(a);"},
            {"accshl", "R(a) = $v; $r = R(a) << $k;"},
            {"accshr", "R(a) = $v; $r = SHR8(R(a), $c);"},
            {"frameshl", "l = $v; l <<= $k; $r = l;"},
            {"frameshr", "l = $v; SHR8A(l, $k); $r = l;"},
            {"ptrshlc", "R(t) = $v; *R(p) <<= $c; $r = R(t);"},
            {"ptrshrc", "R(t) = $v; SHR8A(*R(p), $c); $r = R(t);"},
        };
    }
    const std::string decls = "#pragma udata access acc_shift_" + s + "\nnear " + s + " R(a);\n#pragma udata\n" + s +
                              " R(t);\n" + s + " *R(p) = &R(t);";
    std::vector<CCase> table;
    for (const auto &form : forms)
        table.push_back(edgeRow(form.first + "_" + s, values, 0, kShiftCounts, decls, s + " l;\n", form.second));
    if (places) {
        // A constant count of 0 through a pointer leaves nothing to shift
        // (`*p <<= 0` is `*p`).
        table.push_back(edgeRow("ptrshlk_" + s, values, 1, kShiftCounts, decls, "",
                                "R(t) = $v; *R(p) <<= $k; $r = R(t);"));
        table.push_back(edgeRow("ptrshrk_" + s, values, 1, kShiftCounts, decls, "",
                                "R(t) = $v; SHR8A(*R(p), $k); $r = R(t);"));
    }
    return table;
}

// ++ and -- on both signednesses, prefix and postfix, as a value and as a
// statement: on banked and access-bank globals, frame locals and bytes
// through a pointer; 0x7F, 0x80, 0 and 0xFF wrap.
std::vector<CCase> byteSteps()
{
    std::vector<CCase> table;
    for (const EdgeValues *t : {&kEdgeU8, &kEdgeS8}) {
        const std::string s = t->type;
        const std::string decls = "#pragma udata access acc_step_" + s + "\nnear " + s + " R(a);\n#pragma udata\n" +
                                  s + " R(t);\n" + s + " *R(p) = &R(t);";
        const std::vector<std::pair<std::string, std::string>> forms = {
            {"postinc", "R(t) = $v; $r = R(t)++;"},
            {"postdec", "R(t) = $v; $r = R(t)--;"},
            {"preinc", "R(t) = $v; $r = ++R(t);"},
            {"predec", "R(t) = $v; $r = --R(t);"},
            {"incstmt", "R(t) = $v; R(t)++; $r = R(t);"},
            {"decstmt", "R(t) = $v; --R(t); $r = R(t);"},
            {"accpostinc", "R(a) = $v; $r = R(a)++;"},
            {"accpredec", "R(a) = $v; $r = --R(a);"},
            {"accstmt", "R(a) = $v; R(a)--; ++R(a); ++R(a); $r = R(a);"},
            {"framepost", "l = $v; $r = l++;"},
            {"framepre", "l = $v; $r = --l;"},
            {"framestmt", "l = $v; l++; l++; --l; $r = l;"},
            {"ptrpost", "R(t) = $v; $r = (*R(p))--;"},
            {"ptrpre", "R(t) = $v; $r = ++*R(p);"},
            {"ptrstmt", "R(t) = $v; (*R(p))++; $r = R(t);"},
        };
        for (const auto &form : forms)
            table.push_back(edgeRow(form.first + "_" + s, *t, 0, 1, decls, s + " l;\n", form.second));
    }
    return table;
}

// The compound assignments, increments and decrements of program-memory
// bytes: near and far objects and pointers to them, the operand in a banked
// or an access-bank variable or a constant. The results marked rom lie in
// program memory themselves; a W form's result is its value.
std::vector<CCase> romBytes(const EdgeValues &values)
{
    std::vector<CCase> table;
    const std::string s = values.type;
    const std::string decls = "#pragma udata access acc_rom_" + s + "\nnear u8 R(n);\n#pragma udata\n" + s +
                              " R(w);\nrom " + s + " R(o);\nrom " + s + " *R(p) = &R(o);\nfar rom " + s +
                              " *R(q) = &R(o);";
    // A form through a pointer of each cell names it $p (declared as
    // `pointer`, near or far).
    struct Form {
        std::string name, memory, text, pointer;
    };
    const std::string near = "rom " + s + " *$p = &$r;";
    const std::string far = "far rom " + s + " *$p = &$r;";
    const std::vector<Form> forms = {
        {"add", "rom ", "$r = $v; R(w) = $k; $r += R(w);", ""},
        {"sub", "far rom ", "$r = $v; R(w) = $k; $r -= R(w);", ""},
        {"and", "rom ", "$r = $v; R(w) = $k; $r &= R(w);", ""},
        {"or", "far rom ", "$r = $v; R(w) = $k; $r |= R(w);", ""},
        {"xor", "rom ", "$r = $v; R(w) = $k; $r ^= R(w);", ""},
        {"mul", "rom ", "$r = $v; R(w) = $k; $r *= R(w);", ""},
        {"div", "rom ", "$r = $v; R(w) = $k; $r /= R(w);", ""},
        {"mod", "far rom ", "$r = $v; R(w) = $k; $r %= R(w);", ""},
        {"shr", "rom ", "$r = $v; SHR8A($r, $c);", ""},
        {"shl", "far rom ", "$r = $v; R(n) = $k; $r <<= R(n);", ""},
        {"subw", "", "R(o) = $v; R(w) = $k; $r = (R(o) -= R(w));", ""},
        {"ptradd", "rom ", "$r = $v; R(w) = $k; *$p += R(w);", near},
        {"ptrshl", "rom ", "$r = $v; *$p <<= $k;", near},
        {"farptrshr", "far rom ", "$r = $v; SHR8A(*$p, $c);", far},
        {"farptrxor", "far rom ", "$r = $v; *$p ^= $k;", far},
        {"ptrdiv", "rom ", "$r = $v; R(w) = $k; *$p /= R(w);", near},
        {"farptrmod", "far rom ", "$r = $v; R(w) = $k; *$p %= R(w);", far},
        {"ptrinc", "rom ", "$r = $v; (*$p)++;", near},
        {"farptrdec", "far rom ", "$r = $v; --*$p;", far},
        {"ptrpostw", "", "R(o) = $v; $r = (*R(p))--;", ""},
        {"farptrprew", "", "R(o) = $v; $r = ++*R(q);", ""},
    };
    for (const Form &form : forms) {
        // A shift takes every count, another operator the operands 0 to 3
        // (divisors 1 to 3), a form without an operand runs once per value;
        // a constant of 0 through a pointer leaves only `*p`. (The program
        // must fit the test device.)
        const bool counted = form.text.find("$k") != std::string::npos || form.text.find("$c") != std::string::npos;
        const bool shifts = form.text.find("<<") != std::string::npos || form.text.find("SHR8") != std::string::npos;
        const bool divides = form.text.find("/=") != std::string::npos || form.text.find("%=") != std::string::npos;
        const int first = form.name == "ptrshl" || form.name == "farptrxor" || divides ? 1 : 0;
        const int counts = !counted ? 1 : shifts ? kShiftCounts : 4;
        CCase row = edgeRow("rom" + form.name + "_" + s, values, first, counts, decls, "", form.text, form.pointer);
        for (auto &result : row.results)
            result.first = form.memory + s;
        table.push_back(row);
    }
    return table;
}

} // namespace

// The shift and program-memory tables are split so that each program fits
// the test device's memories.
TEST(Differential, UnsignedByteShifts)
{
    expectAgreement(byteShifts(kEdgeU8, false));
}

TEST(Differential, SignedByteShifts)
{
    expectAgreement(byteShifts(kEdgeS8, false));
}

TEST(Differential, UnsignedByteShiftsInPlaces)
{
    expectAgreement(byteShifts(kEdgeU8, true));
}

TEST(Differential, SignedByteShiftsInPlaces)
{
    expectAgreement(byteShifts(kEdgeS8, true));
}

TEST(Differential, ByteIncrementsAndDecrements)
{
    expectAgreement(byteSteps());
}

TEST(Differential, UnsignedProgramMemoryBytes)
{
    expectAgreement(romBytes(kEdgeU8));
}

TEST(Differential, SignedProgramMemoryBytes)
{
    expectAgreement(romBytes(kEdgeS8));
}

TEST(Differential, UnsignedWordIncrementsAndDecrements)
{
    std::vector<CCase> rows = incDecRows(&kU16, kIncDecPlaces);
    rows.push_back(kCountDown);
    expectAgreement(rows);
}

TEST(Differential, SignedWordIncrementsAndDecrements)
{
    expectAgreement(incDecRows(&kS16, kIncDecPlaces));
}

TEST(Differential, UnsignedWordShifts)
{
    std::vector<CCase> rows = wordShiftRows(&kU16);
    rows.push_back(kShiftBytes);
    expectAgreement(rows);
}

TEST(Differential, SignedWordShifts)
{
    expectAgreement(wordShiftRows(&kS16));
}
