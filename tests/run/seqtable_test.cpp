// The semantic table itself: rows whose code is wrong in one way each must
// be reported, each with what went wrong, and a right row beside them must
// not. A table that compared nothing, read the wrong place or ignored the
// registers a sequence must keep would pass every generator.
#include <gtest/gtest-spi.h>

#include "gen16incdec.h"
#include "gen16seq.h"
#include "gen24seq.h"
#include "gendalvo16.h"
#include "ltinstop.h"
#include "seqtable.h"
#include "targetsymbols.h"

namespace {

class SeqTableSelfTest : public SeqTableTest {};

struct Wrong {
    const char *row;        // the row's C text, as the report names it
    const char *symptom;    // what the report must say
};

TEST_F(SeqTableSelfTest, EachKindOfWrongCodeIsReported)
{
    const std::vector<Wrong> wrong = {
        // The value: an add where the row says subtract.
        {"u16 a, u16 b: a - b", "target 0x"},
        // A compare's sense: "less" read as "less or equal".
        {"u24 a, u24 b: a <= b", "target 0x"},
        // The frame pointer moved.
        {"u16 a: a + 1", "FSR2 "},
        // A byte written outside the row's places.
        {"u16 a, u16 b: a | b", ", wrote 0x"},
        // FSR0 left on the wrong byte.
        {"u16 a, u16 b: a + b", "FSR0 "},
    };
    testing::TestPartResultArray failures;
    {
        testing::ScopedFakeTestPartResultReporter reporter(
            testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &failures);
        runTable({
            C2(u16, u16, a - b).sequence([](const Operands &o) {
                gen16BinaryOp(ADDWF, ADDWFC, o.result, o.a, o.b, ACCESS_BANK, o.pos);
            }),
            C2(u24, u24, a <= b)
                .sequence([](const Operands &o) { gen24CmpLtU(o.a, o.b, ACCESS_BANK, o.pos); })
                .read(Readout::Skipped),
            C1(u16, a + 1)
                .sequence([](const Operands &o) {
                    gen16Inc(o.a, ACCESS_BANK, o.pos);
                    emitIncf(symAt(tsFSR2L), ACCESS_BANK, o.pos);
                })
                .read(Readout::InPlace),
            C2(u16, u16, a | b)
                .sequence([](const Operands &o) {
                    gen16BinaryOp(IORWF, IORWF, o.result, o.a, o.b, ACCESS_BANK, o.pos);
                    emitIncf(o.b, ACCESS_BANK, o.pos);
                }),
            C2(u16, u16, a + b)
                .sequence([](const Operands &o) { gen16IndAddAssign(o.b, ACCESS_BANK, o.pos); })
                .read(Readout::InPlace)
                .fsr0At(1),
            // Right: no report.
            C2(u16, u16, a ^ b).sequence([](const Operands &o) {
                gen16BinaryOp(XORWF, XORWF, o.result, o.a, o.b, ACCESS_BANK, o.pos);
            }),
        });
    }
    ASSERT_EQ(failures.size(), static_cast<int>(wrong.size()));
    for (std::size_t i = 0; i < wrong.size(); ++i) {
        const std::string message = failures.GetTestPartResult(static_cast<int>(i)).message();
        EXPECT_NE(message.find(std::string("row '") + wrong[i].row + "'"), std::string::npos) << message;
        EXPECT_NE(message.find(wrong[i].symptom), std::string::npos) << message;
        // The report shows the code and how it ran.
        EXPECT_NE(message.find("routine 'row"), std::string::npos) << message;
        EXPECT_NE(message.find("trace:"), std::string::npos) << message;
    }
}

// The host's reference integers follow C's conversions: a signed value
// widens with its sign (a row mixing an i8 with an int must see -128, not
// 128), narrowing keeps the low bytes, bytes promote to int.
TEST(CIntTest, ConversionsFollowC)
{
    using namespace cint;
    const struct {
        const char *what;
        uint32_t got, want;
    } cases[] = {
        {"i8 -128 widened to int", i16(i8::fromBits(0x80)).bits(), 0xFF80},
        {"i8 -1 to unsigned long", u32(i8::fromBits(0xFF)).bits(), 0xFFFFFFFF},
        {"u8 255 to long", i32(u8::fromBits(0xFF)).bits(), 0xFF},
        {"int to signed char keeps the low byte", i8(i16::fromBits(0x1280)).bits(), 0x80},
        {"i8 -128 / 2 is the int -64", (i8::fromBits(0x80) / 2).bits(), 0xFFC0},
        {"i8 -128 / int -1 is the int 128", (i8::fromBits(0x80) / i16(-1)).bits(), 0x80},
        {"i8 -1 >> 1 fills zeros at int's width", (i8::fromBits(0xFF) >> 1).bits(), 0x7FFF},
        {"u8 255 + u8 1 is the int 256", (u8::fromBits(0xFF) + u8::fromBits(1)).bits(), 0x100},
        {"i8 -1 < u16 1 compares as unsigned int", (i8::fromBits(0xFF) < u16(1)).bits(), 0},
    };
    for (const auto &c : cases)
        EXPECT_EQ(c.got, c.want) << c.what;
}

} // namespace
