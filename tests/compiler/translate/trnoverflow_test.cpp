// Operations on integer constants whose exact result their type cannot hold
// warn 2095: in C's typing (-Oi+) a signed result; in the dialect's, where
// a constant takes the smallest type that holds its value and nothing is
// promoted, any result that wraps and a left shift that loses bits. Operands
// that are not evaluated, and the scaling of pointer arithmetic, warn
// nothing.
#include <string>

#include "source_fixture.h"

namespace {

class ConstantRangeTest : public SourceTest {};

TEST_F(ConstantRangeTest, WarnsWhereTheTypingLosesTheValue)
{
    struct Case {
        const char *text;
        bool dialect;   // 2095 without -Oi+
        bool promoted;  // 2095 with -Oi+
    };
    const Case cases[] = {
        // Signed overflow of int in either typing.
        {"int x = 300 * 300;", true, true},
        {"int x = 32767 + 1;", true, true},
        {"int x = -32767 - 2;", true, true},
        {"int x = (-32767 - 1) / -1;", true, true},
        {"long x = 2147483647 + 1;", true, true},
        {"long x = 300L * 300;", false, false},
        {"int x = -32767 - 1;", false, false},
        // C types 32768 as a long, the dialect its negation as the smallest
        // signed type: only C's int negation overflows.
        {"int x = -(-32767 - 1);", false, true},
        {"long x = -32768;", false, false},
        // Small constants are chars without -Oi+.
        {"int x = 100 + 100;", true, false},
        {"int x = 100 + 27;", false, false},
        {"int x = 'A' - 'a';", true, false},
        // An unsigned result that wraps: the dialect's type, not the writer's.
        {"int x = 200 + 100;", true, false},
        {"unsigned x = 0u - 1;", true, false},
        {"int x = 200 + -1;", false, false},
        {"unsigned x = 65535u + 1;", true, false},
        // A left shift: bits shifted out of the type are lost, one shifted
        // into its sign is kept. C defines no overflow of a shift.
        {"int x = 1 << 8;", true, false},
        {"int x = 0x80 << 1;", true, false},
        {"int x = 1 << 7;", false, false},
        {"long x = 1L << 31;", false, false},
        {"int x = 1 << 15;", true, false},
        // Operands that are not evaluated.
        {"unsigned x = sizeof(300 * 300);", false, false},
        {"int x = 0 ? 300 * 300 : 2;", false, false},
        {"int x = 1 ? 2 : 300 * 300;", false, false},
        {"int x = 0 && 300 * 300;", false, false},
        {"int x = 1 || 300 * 300;", false, false},
        {"char a[0 || 1 ? 1 : 300 * 300];", false, false},
        // An array size is evaluated wherever it stands, under sizeof too.
        {"char a[sizeof(char[300 * 300 > 0 ? 1 : 2])];", true, true},
        {"int f(int c) { return c ? 2 : 300 * 300; }", true, true},
        {"int f(int c) { return c && 300 * 300; }", true, true},
        {"enum E { A = 0 && 300 * 300, B = 1 && 300 * 300 };", true, true},
        // Pointer arithmetic scales an offset: an address, no overflow.
        {"int *p; int *f(void) { return p + 20000; }", false, false},
        {"int *p; int *f(void) { return p - 20000; }", false, false},
        {"int *p; void f(void) { p += 20000; }", false, false},
        {"long a[2]; int f(void) { return &a[1] - &a[0]; }", false, false},
    };
    for (const Case &c : cases) {
        for (const bool promote : {false, true}) {
            resetDiagnostics();
            setNoIntegerPromotion(promote ? 0 : 1);
            translate(c.text);
            setNoIntegerPromotion(1);
            const bool warned = output.find("Warning [2095]") != std::string::npos;
            EXPECT_EQ(warned, promote ? c.promoted : c.dialect)
                << c.text << (promote ? " with -Oi+" : "") << "\n" << output;
            EXPECT_EQ(getErrorCount(), 0u) << c.text << "\n" << output;
        }
    }
}

} // namespace
