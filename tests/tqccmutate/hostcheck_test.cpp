// The host compiler's view of a mutant: the dialect's words put in C89
// terms, inline assembly left unjudged, the host's error line picked out.
#include <gtest/gtest.h>

#include <string>

#include "hostcheck.h"

namespace {

const char kPrelude[] = "#define rom\n#define ram\n#define near\n#define far\n#line 1\n";

TEST(TqccmutateHostCheck, DialectWordsAreReadInC89Terms)
{
    const struct {
        const char *source;
        const char *host;  // after the prelude
    } cases[] = {
        {"short long x;\n", " long x;\n"},
        {"static short long x;\n", "static  long x;\n"},
        {"short static unsigned long x;\n", " static unsigned long x;\n"},
        {"short x; long y;\n", "short x; long y;\n"},
        {"rom const char t[] = \"s\";\n", "rom const char t[] = \"s\";\n"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(tqccmutate::hostText(c.source), std::string(kPrelude) + c.host) << c.source;
}

TEST(TqccmutateHostCheck, InlineAssemblyIsNotJudged)
{
    EXPECT_EQ(tqccmutate::hostText("void f(void) { _asm nop _endasm }\n"), "");
}

TEST(TqccmutateHostCheck, TheErrorLineIsNamed)
{
    EXPECT_EQ(tqccmutate::firstHostError("h.c: In function 'f':\nh.c:3:5: error: 'x' undeclared\n"),
              "h.c:3:5: error: 'x' undeclared");
    EXPECT_EQ(tqccmutate::firstHostError("h.c: something odd\nmore\n"), "h.c: something odd");
}

} // namespace
