// One escape sequence as the shared routine reads it: its value, where it
// ends and its fault, in C's form and with the dialect's extras.
#include "ltescape.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(Ltescape, ValueEndAndFault)
{
    const LtEscapeDialect c89{false, false};
    const LtEscapeDialect dialect{true, true};
    const struct {
        const char *text;  // from the backslash to the end of the literal
        LtEscapeDialect rules;
        uint64_t value;
        size_t length;  // of the escape
        LtEscapeFault fault;
    } cases[] = {
        {"\\n", c89, 10, 2, LTESCAPE_OK},
        {"\\\"x", c89, '"', 2, LTESCAPE_OK},
        {"\\?", c89, '?', 2, LTESCAPE_OK},
        // Octal: one to three digits, 8 and 9 are none.
        {"\\0", c89, 0, 2, LTESCAPE_OK},
        {"\\1234", c89, 0123, 4, LTESCAPE_OK},
        {"\\777", c89, 511, 4, LTESCAPE_OK},
        {"\\78", c89, 7, 2, LTESCAPE_OK},
        {"\\8", c89, '8', 2, LTESCAPE_UNKNOWN},
        // Hexadecimal: every digit that follows; the value stops growing
        // past 32 bits.
        {"\\x41g", c89, 0x41, 4, LTESCAPE_OK},
        {"\\x0000041", c89, 0x41, 9, LTESCAPE_OK},
        {"\\xFFFFFFFF", c89, 0xFFFFFFFFu, 10, LTESCAPE_OK},
        {"\\x123456789ab", c89, LTESCAPE_BEYOND_32_BITS, 13, LTESCAPE_OK},
        {"\\xg", c89, 0, 2, LTESCAPE_NO_DIGITS},
        {"\\x", c89, 0, 2, LTESCAPE_NO_DIGITS},
        // The dialect's escapes and letters in upper case, only where asked.
        {"\\e", c89, 'e', 2, LTESCAPE_UNKNOWN},
        {"\\e", dialect, 27, 2, LTESCAPE_OK},
        {"\\E", dialect, 27, 2, LTESCAPE_OK},
        {"\\N", c89, 'N', 2, LTESCAPE_UNKNOWN},
        {"\\N", dialect, 10, 2, LTESCAPE_OK},
        {"\\X41", dialect, 0x41, 4, LTESCAPE_OK},
        {"\\^a", c89, '^', 2, LTESCAPE_UNKNOWN},
        {"\\^a", dialect, 1, 3, LTESCAPE_OK},
        {"\\^?", dialect, 0xFF, 3, LTESCAPE_OK},
        {"\\^", dialect, '^', 2, LTESCAPE_OK},
        {"\\q", dialect, 'q', 2, LTESCAPE_UNKNOWN},
        {"\\\xE9", c89, 0xE9, 2, LTESCAPE_UNKNOWN},
    };
    for (const auto &c : cases) {
        const std::string text = c.text;
        SCOPED_TRACE(text);
        const LtEscape escape = ltescapeRead(text.data(), text.data() + text.size(), c.rules);
        EXPECT_EQ(escape.value, c.value);
        EXPECT_EQ(static_cast<size_t>(escape.next - text.data()), c.length);
        EXPECT_EQ(escape.fault, c.fault);
    }
}

} // namespace
