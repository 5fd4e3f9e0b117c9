// Differential rows of C's assignment rules where the target's memories and
// qualifiers meet them: string literals, which lie in program memory, read
// through program-memory pointers and copied into arrays; pointers to void
// and pointers gaining a qualifier, in assignments, initialisers, arguments
// and returns. Each runs as is, with -O- and with C's promotions (-Oi+). The
// host's C++ takes no void * for another pointer: TARGET gives it a cast.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "agreement.h"
#include "differential.h"

namespace {

using runtime::CCase;
using runtime::expectAgreement;

const std::vector<std::vector<std::string>> kTypeRuleModes = {{}, {"-O-"}, {"-Oi+"}};

TEST(DifferentialTypeRules, StringLiteralsThroughProgramMemoryPointers)
{
    expectAgreement(
        {
            {"rom_init", "", "rom char *p = \"abc\"; R(r) = p[1];", {{"char", "r"}}},
            {"const_rom_static", "const rom char *R(p) = \"xyz\";", "R(r) = R(p)[2];", {{"char", "r"}}},
            {"rom_assigned", "", "const rom char *p; p = \"hello\"; R(r) = p[4];", {{"char", "r"}}},
            {"far_rom", "", "far rom char *p = \"far\"; R(r) = p[2];", {{"char", "r"}}},
            {"indexed", "", "R(r) = \"pqr\"[1];", {{"char", "r"}}},
            {"argument", "static char R(second)(const rom char *s) { return s[1]; }",
             "R(r) = R(second)(\"mn\");", {{"char", "r"}}},
            {"returned", "static rom char *R(name)(void) { return \"name\"; }", "R(r) = R(name)()[3];",
             {{"char", "r"}}},
            {"array_static", "char R(a)[4] = \"abc\";", "R(r) = R(a)[2];", {{"char", "r"}}},
            {"array_auto", "", "char a[] = \"wxyz\"; R(r) = a[3];", {{"char", "r"}}},
            {"array_rom", "rom char R(t)[] = \"st\";", "R(r) = R(t)[1];", {{"char", "r"}}},
        },
        kTypeRuleModes);
}

TEST(DifferentialTypeRules, PointersGainQualifiersAndLeaveVoid)
{
    expectAgreement(
        {
            {"from_void", "u8 R(buf)[2]; void *R(q);",
             "const u8 *p; R(buf)[1] = 9; R(q) = R(buf); p = TARGET(R(q), (u8 *)R(q)); R(r) = p[1];", {{"u8", "r"}}},
            {"void_init", "s16 R(w);", "const s16 *p = TARGET((void *)&R(w), &R(w)); R(w) = -300; R(r) = *p;", {{"s16", "r"}}},
            {"gain_const", "u8 R(b);", "u8 *p = &R(b); const volatile u8 *c; c = p; R(b) = 7; R(r) = *c;",
             {{"u8", "r"}}},
            {"to_const_void", "s32 R(l);", "const void *v; R(l) = 70000; v = &R(l); R(r) = *(const s32 *)v;",
             {{"s32", "r"}}},
            {"argument", "static u8 R(first)(const u8 *s) { return s[0]; }",
             "u8 b[1]; b[0] = 5; R(r) = R(first)(b);", {{"u8", "r"}}},
            {"returned", "u8 R(g); static const u8 *R(at)(u8 *p) { return p; }", "R(g) = 44; R(r) = *R(at)(&R(g));",
             {{"u8", "r"}}},
            {"null_function", "static u8 R(one)(void) { return 1; } u8 (*R(fp))(void);",
             "R(fp) = TARGET((void *)0, 0); R(r) = R(fp) == TARGET((void *)0, 0); R(fp) = R(one);"
             " R(r) += R(fp) != TARGET((void *)0, 0);",
             {{"u8", "r"}}},
            {"inner_const", "s16 R(v); s16 *R(pv);",
             "s16 **pp = &R(pv); s16 *const *cp; R(v) = 12; R(pv) = &R(v); cp = pp; R(r) = **cp;",
             {{"s16", "r"}}},
        },
        kTypeRuleModes);
}

} // namespace
