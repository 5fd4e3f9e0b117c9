// The types of integer constants in the translation. By default a constant
// has the dialect's type, chosen by its value (255U and 200 are unsigned
// chars, (-59L) a char); with -Oi+ it has C's type with a 16-bit int and a
// 32-bit long (255U an unsigned int, (-59L) a long, 40000 a long, 0x8000 an
// unsigned int), unary '-' and '~' keep that type, and the operation that a
// constant takes part in is chosen from it.
#include <string>
#include <vector>

#include "source_fixture.h"

namespace {

class ConstantTypesTest : public SourceTest {};

struct Case {
    const char *text;
    const char *promoted;   // the statement's tree with -Oi+
    const char *dialect;    // and without
};

TEST_F(ConstantTypesTest, ConstantsTakeCsTypesWithPromotionAndTheDialectsWithout)
{
    const Case cases[] = {
        // The negation of a long constant is a long: a 32-bit signed division.
        {"long l; unsigned u; void t(void) { l = (-59L) / u; }",
         "I_MOV32(I_IND32RAM16(I_IDRAM16 l), I_DIV32S(I_CNST32 -59, I_C16TO32U(I_IND16RAM16(I_IDRAM16 u))))",
         "I_MOV32(I_IND32RAM16(I_IDRAM16 l), I_C16TO32U(I_DIV16U(I_CNST16 65477u, I_IND16RAM16(I_IDRAM16 u))))"},
        // 255U is an unsigned int: the int is compared unsigned.
        {"int m, r; void t(void) { r = m < 255U; }",
         "I_MOV16(I_IND16RAM16(I_IDRAM16 r), I_LT16U(I_IND16RAM16(I_IDRAM16 m), I_CNST16 255u))",
         "I_MOV16(I_IND16RAM16(I_IDRAM16 r), I_C8TO16S(I_LT16S(I_IND16RAM16(I_IDRAM16 m), I_CNST16 255)))"},
        // (unsigned short long)x <= -11L compares at 32 bits, signed.
        {"unsigned short long x; int r; void t(void) { r = x <= -11L; }",
         "I_MOV16(I_IND16RAM16(I_IDRAM16 r), I_LNOT(I_TST16(I_GT32S(I_C24TO32U(I_IND24RAM16(I_IDRAM16 x)), I_CNST32 -11))))",
         "I_MOV16(I_IND16RAM16(I_IDRAM16 r), I_C8TO16S(I_LNOT(I_TST8(I_GT24U(I_IND24RAM16(I_IDRAM16 x), I_CNST24 16777205u)))))"},
        // Folded unsigned results of '-', '~' and binary '-' at their width.
        {"long l; void t(void) { l = -(65517U / 2); }",
         "I_MOV32(I_IND32RAM16(I_IDRAM16 l), I_CNST32 32778)",
         "I_MOV32(I_IND32RAM16(I_IDRAM16 l), I_CNST32 -32758)"},
        {"long l; void t(void) { l = ~6U; }",
         "I_MOV32(I_IND32RAM16(I_IDRAM16 l), I_CNST32 65529)",
         "I_MOV32(I_IND32RAM16(I_IDRAM16 l), I_CNST32 249)"},
        {"long l; void t(void) { l = 0U - 6; }",
         "I_MOV32(I_IND32RAM16(I_IDRAM16 l), I_CNST32 65530)",
         "I_MOV32(I_IND32RAM16(I_IDRAM16 l), I_CNST32 250)"},
        {"long l; void t(void) { l = -(unsigned short long)6; }",
         "I_MOV32(I_IND32RAM16(I_IDRAM16 l), I_CNST32 16777210)",
         "I_MOV32(I_IND32RAM16(I_IDRAM16 l), I_CNST32 -6)"},
        // A decimal constant beyond int is a long; the product does not wrap
        // at 16 bits.
        {"long l; void t(void) { l = 40000 * 2; }",
         "I_MOV32(I_IND32RAM16(I_IDRAM16 l), I_CNST32 80000)",
         "I_MOV32(I_IND32RAM16(I_IDRAM16 l), I_CNST32 14464)"},
        // sizeof shows the types: 255U, 40000, 32768, 0x8000, -32768, 'a'
        // and the size itself.
        {"int i; void t(void) { i = sizeof 255U + sizeof 40000 + sizeof 32768 + sizeof 0x8000; }",
         "I_MOV16(I_IND16RAM16(I_IDRAM16 i), I_CNST16 12)",
         "I_MOV16(I_IND16RAM16(I_IDRAM16 i), I_CNST16 7)"},
        {"int i; void t(void) { i = sizeof -32768 + sizeof 'a' + sizeof sizeof i; }",
         "I_MOV16(I_IND16RAM16(I_IDRAM16 i), I_CNST16 8)",
         "I_MOV16(I_IND16RAM16(I_IDRAM16 i), I_CNST16 4)"},
    };
    for (const Case &c : cases) {
        for (const bool promote : {true, false}) {
            resetDiagnostics();
            setNoIntegerPromotion(promote ? 0 : 1);
            const std::vector<std::string> trees = body(c.text);
            setNoIntegerPromotion(1);
            EXPECT_EQ(getErrorCount(), 0u) << c.text << "\n" << output;
            const std::string expected = promote ? c.promoted : c.dialect;
            bool found = false;
            for (const std::string &tree : trees)
                found = found || tree == expected;
            EXPECT_TRUE(found) << (promote ? "-Oi+: " : "default: ") << c.text << "\n"
                               << ::testing::PrintToString(trees);
        }
    }
}

} // namespace
