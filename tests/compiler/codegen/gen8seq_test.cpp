// Byte shifts, byte multiplication and division by constants, the byte
// switch and the float steps, as golden tables.
#include "sequence_fixture.h"

#include <cstring>

#include "gen8arith.h"
#include "gen8shift.h"
#include "gen8switch.h"
#include "genfstep.h"
#include "seqlines.h"
#include "trnswitch.h"

using namespace seqlines;

namespace {

// The bits are copied with memcpy because reading a uint32_t through a float pointer is undefined
// behaviour. It lets a test give a float by its exact IEEE pattern where a decimal literal would
// hide which bytes are meant.
float floatOfBits(uint32_t ieee)
{
    float value;
    std::memcpy(&value, &ieee, sizeof value);
    return value;
}

// Fixture for byte and float sequences. The tests pass x and y with ACCESS_BANK and expect a
// trailing access digit 0; f and g are passed with BANKED and expect a trailing 1, often after a
// movlb. The four-byte q holds floats. Every expected table is the exact printed text in order, so
// a change in an operand, a bank select or the instruction order fails a test.
class Gen8ShiftTest : public SequenceTest {
protected:
    void SetUp() override
    {
        SequenceTest::SetUp();
        x = var("x");
        y = var("y");
        f = var("f", 1, V_FAR);
        g = var("g", 1, V_FAR);
        q = var("q", 4);
    }
    // Turns a register's symbol entry into an operand, so that a register such as WREG can be
    // passed where a variable would go.
    static SymOffset r(SymtblEntry *reg) { return symAt(reg); }

    SymOffset x{}, y{}, f{}, g{}, q{};
};

} // namespace

TEST_F(Gen8ShiftTest, WShiftCostsCountTheInstructions)
{
    // Indexed by the shift count. Counts 1 to 3 cost a mask plus one rotate per place (2, 3, 4); 4
    // is a mask and a swap; 5 adds a rotate to that; 6 and 7 rotate the short way round, two
    // places and one; from 8 on a single clear is enough. Left and right shifts are mirror images,
    // so one table serves both.
    const int32_t expected[] = {0, 2, 3, 4, 2, 3, 3, 2, 1, 1};
    for (int32_t count = 0; count <= 9; ++count) {
        EXPECT_EQ(gen8WShlLiteralCost(count), expected[count]) << count;
        EXPECT_EQ(gen8WShrLiteralCost(count), expected[count]) << count;
        // The matcher's cost is the length of the sequence the action emits.
        EXPECT_EQ(static_cast<int32_t>(capture([&] { gen8WShlLiteral(count, pos()); }).size()), expected[count]);
        // Comparing lines with instructions holds here because none of these sequences contains a
        // two-word instruction, which would print as two lines.
        EXPECT_EQ(static_cast<int32_t>(capture([&] { gen8WShrLiteral(count, pos()); }).size()), expected[count]);
    }
    // A negative count read as unsigned is above 7.
    EXPECT_EQ(gen8WShlLiteralCost(-1), 1);
    // Shifting by -1 costs one instruction, like any count above 7, because the value is replaced
    // by a single clear.
    EXPECT_EQ(gen8WShrLiteralCost(-1), 1);
    EXPECT_EQ(gen8WShlLiteralCost(255), 1);
}

TEST_F(Gen8ShiftTest, WShiftsMaskThenRotate)
{
    const SourcePos p = pos();
    // For instructions with two trailing digits, the first is the destination (1 writes back to
    // the register, 0 goes to W) and the second the access bit (1 selects through BSR). The
    // rotates used here leave the carry out, so bits wrap round within the byte.
    const std::string rl = "rlncf WREG, 1, 0";
    const std::string rr = "rrncf WREG, 1, 0";
    const std::string sw = "swapf WREG, 1, 0";
    // The mask has to come first: a bit that should fall off the end would otherwise wrap to the
    // other end. For << 1 of 0x81, andlw 127 leaves 0x01 and the rotate gives 0x02; without the
    // mask it would be 0x03. For << 6, the two low bits kept by andlw 3 reach bits 7 and 6 after
    // two right rotates, so 0x03 becomes 0xC0. For >> 5, 0xE0 is swapped to 0x0E and rotated to
    // 0x07.
    expectSequences({
        {"<< 0", [&] { gen8WShlLiteral(0, p); }, {}},
        {"<< 1", [&] { gen8WShlLiteral(1, p); }, {"andlw 127", rl}},
        {"<< 2", [&] { gen8WShlLiteral(2, p); }, {"andlw 63", rl, rl}},
        {"<< 3", [&] { gen8WShlLiteral(3, p); }, {"andlw 31", rl, rl, rl}},
        {"<< 4", [&] { gen8WShlLiteral(4, p); }, {"andlw 15", sw}},
        {"<< 5", [&] { gen8WShlLiteral(5, p); }, {"andlw 7", sw, rl}},
        {"<< 6 rotates right", [&] { gen8WShlLiteral(6, p); }, {"andlw 3", rr, rr}},
        {"<< 7 rotates right", [&] { gen8WShlLiteral(7, p); }, {"andlw 1", rr}},
        {"<< 8", [&] { gen8WShlLiteral(8, p); }, {"clrf WREG, 0"}},
        {"<< 255", [&] { gen8WShlLiteral(255, p); }, {"clrf WREG, 0"}},
        {">> 0", [&] { gen8WShrLiteral(0, p); }, {}},
        {">> 1", [&] { gen8WShrLiteral(1, p); }, {"andlw 254", rr}},
        {">> 2", [&] { gen8WShrLiteral(2, p); }, {"andlw 252", rr, rr}},
        {">> 3", [&] { gen8WShrLiteral(3, p); }, {"andlw 248", rr, rr, rr}},
        {">> 4", [&] { gen8WShrLiteral(4, p); }, {"andlw 240", sw}},
        {">> 5", [&] { gen8WShrLiteral(5, p); }, {"andlw 224", sw, rr}},
        {">> 6 rotates left", [&] { gen8WShrLiteral(6, p); }, {"andlw 192", rl, rl}},
        {">> 7 rotates left", [&] { gen8WShrLiteral(7, p); }, {"andlw 128", rl}},
        {">> 8", [&] { gen8WShrLiteral(8, p); }, {"clrf WREG, 0"}},
        {">> 9", [&] { gen8WShrLiteral(9, p); }, {"clrf WREG, 0"}},
    });
}

TEST_F(Gen8ShiftTest, ShiftsOfNoEffectOrAlwaysZeroWarn)
{
    // One row per entry point and kind of warning. A W shift by 8 or more is reported as zero,
    // while the indirect shifts first cut the count to a byte, so 256 is reported as having no
    // effect.
    const struct {
        const char *name;
        std::function<void()> call;
        const char *text;
    } cases[] = {
        {"W << 0", [] { gen8WShlLiteral(0, pos()); }, "[2060] shift expression has no effect"},
        {"W >> 0", [] { gen8WShrLiteral(0, pos()); }, "[2060] shift expression has no effect"},
        {"W << 8", [] { gen8WShlLiteral(8, pos()); }, "[2061] shift expression always zero"},
        {"W >> 200", [] { gen8WShrLiteral(200, pos()); }, "[2061] shift expression always zero"},
        {"x >> 0", [&] { gen8ShrLiteral(x, ACCESS_BANK, 0, pos()); }, "[2060] shift expression has no effect"},
        {"*p << 0", [] { gen8IndShlLiteral(0, pos()); }, "[2060] shift expression has no effect"},
        {"*p >> 256: the low 8 bits are 0", [] { gen8IndShrLiteral(256, pos()); },
         "[2060] shift expression has no effect"},
    };
    for (const auto &c : cases) {
        // The counter is cumulative, so it is read before the call and compared as a difference.
        // Requiring exactly one more also catches a warning issued twice.
        const uint32_t before = warnings();
        const Capture run = runSequence(c.call);
        EXPECT_EQ(warnings(), before + 1) << c.name;
        EXPECT_NE(run.printed.find(c.text), std::string::npos) << c.name << ": " << run.printed;
    }
    // The frame shifts say nothing for 0.
    const uint32_t before = warnings();
    // A shift by 0 with an empty destination has nothing to shift and nothing to copy, so it must
    // give neither code nor a warning.
    EXPECT_TRUE(capture([] { gen8FrameShlLiteral(0, 0, SymOffset{}, pos()); }).empty());
    EXPECT_EQ(warnings(), before);
}

TEST_F(Gen8ShiftTest, ShiftsByWLoopCountTimes)
{
    const SourcePos p = pos();
    // xorlw 0 leaves the count in W unchanged but sets the zero flag. The early branch is needed
    // because decfsz on a count of 0 would wrap to 255 and run the loop 256 times. No movlb
    // appears although f is banked, so the caller must have selected its bank already.
    const Capture left = runSequence([&] { gen8ShlW(f, BANKED, p); });
    EXPECT_EQ(left.lines, (Lines{"xorlw 0", "OC_BZ 5", "rlncf f, 1, 1", "bcf f, 0, 1", "decfsz WREG, 1, 0",
                                 "OC_BRANCH -3"}));
    EXPECT_EQ(landsOn(left, 1), "#6: end");
    EXPECT_EQ(landsOn(left, 5), "#2: rlncf f, 1, 1");
    // The right shift differs in the rotate's direction and in the bit cleared afterwards: bit 0
    // wraps into bit 7, so bit 7 is the one to clear.
    const Capture right = runSequence([&] { gen8ShrW(x, ACCESS_BANK, p); });
    EXPECT_EQ(right.lines, (Lines{"xorlw 0", "OC_BZ 5", "rrncf x, 1, 0", "bcf x, 7, 0", "decfsz WREG, 1, 0",
                                  "OC_BRANCH -3"}));
    EXPECT_EQ(landsOn(right, 5), "#2: rrncf x, 1, 0");
}

TEST_F(Gen8ShiftTest, RightShiftOfAByteVariable)
{
    const SourcePos p = pos();
    // rrcf shifts the carry into bit 7 and bit 0 into the carry. The carry must therefore be
    // cleared before every step, or the bit just shifted out would come back in at the top.
    const Lines step = {"bcf STATUS, 0, 0", "rrcf f, 1, 1"};
    // The back branch returns to the bcf, not to the rotate, so the carry is cleared on each pass.
    // decfsz skips the branch once W reaches 0.
    const Lines loop = {"bcf STATUS, 0, 0", "rrcf f, 1, 1", "decfsz WREG, 1, 0", "OC_BRANCH -3"};
    // Counts 1 and 2 are unrolled. At 3 the loop is shorter, with movlw and four instructions
    // against six. A shift by 4 swaps the nibbles into W, masks and stores back. Counts of 8 and
    // more still loop here instead of clearing the byte. The bank is selected once, ahead of the
    // loop, and a count of 0 does not even select it.
    expectSequences({
        {"0", [&] { gen8ShrLiteral(f, BANKED, 0, p); }, {}},
        {"1", [&] { gen8ShrLiteral(f, BANKED, 1, p); }, cat({{"movlb high( f )"}, step})},
        {"2", [&] { gen8ShrLiteral(f, BANKED, 2, p); }, cat({{"movlb high( f )"}, step, step})},
        {"3", [&] { gen8ShrLiteral(f, BANKED, 3, p); }, cat({{"movlb high( f )", "movlw 3"}, loop})},
        {"4", [&] { gen8ShrLiteral(f, BANKED, 4, p); }, {"movlb high( f )", "swapf f, 0, 1", "andlw 15", "movwf f, 1"}},
        {"5", [&] { gen8ShrLiteral(f, BANKED, 5, p); }, cat({{"movlb high( f )", "movlw 5"}, loop})},
        {"8", [&] { gen8ShrLiteral(f, BANKED, 8, p); }, cat({{"movlb high( f )", "movlw 8"}, loop})},
        {"255", [&] { gen8ShrLiteral(f, BANKED, 255, p); }, cat({{"movlb high( f )", "movlw 255"}, loop})},
        {"2, access bank", [&] { gen8ShrLiteral(x, ACCESS_BANK, 2, p); },
         {"bcf STATUS, 0, 0", "rrcf x, 1, 0", "bcf STATUS, 0, 0", "rrcf x, 1, 0"}},
    });
    EXPECT_EQ(landsOn(runSequence([&] { gen8ShrLiteral(x, ACCESS_BANK, 6, p); }), 4), "#1: bcf STATUS, 0, 0");
}

TEST_F(Gen8ShiftTest, ShiftsOfTheByteAtFsr0)
{
    const SourcePos p = pos();
    // The tail shared with the shift by W, applied to INDF0. It keeps its zero test even after a
    // movlw of a nonzero literal.
    const Lines byW = {"xorlw 0", "OC_BZ 5", "rlncf INDF0, 1, 0", "bcf INDF0, 0, 0", "decfsz WREG, 1, 0",
                       "OC_BRANCH -3"};
    // The unrolled steps clear the doomed bit before rotating, while the loop rotates first and
    // then clears the bit that wrapped. Both agree: 0x81 << 1 goes 0x01, 0x02 one way and 0x03,
    // 0x02 the other. The count is cut to its low byte first, so 258 is 258 - 256 = 2.
    expectSequences({
        {"<< 1", [&] { gen8IndShlLiteral(1, p); }, {"bcf INDF0, 7, 0", "rlncf INDF0, 1, 0"}},
        {"<< 3", [&] { gen8IndShlLiteral(3, p); }, times(3, {"bcf INDF0, 7, 0", "rlncf INDF0, 1, 0"})},
        {"<< 4", [&] { gen8IndShlLiteral(4, p); }, cat({{"movlw 4"}, byW})},
        {"<< 255", [&] { gen8IndShlLiteral(255, p); }, cat({{"movlw 255"}, byW})},
        {"<< 258 is << 2", [&] { gen8IndShlLiteral(258, p); }, times(2, {"bcf INDF0, 7, 0", "rlncf INDF0, 1, 0"})},
        {">> 2", [&] { gen8IndShrLiteral(2, p); }, times(2, {"bcf INDF0, 0, 0", "rrncf INDF0, 1, 0"})},
        {">> 9", [&] { gen8IndShrLiteral(9, p); },
         {"movlw 9", "xorlw 0", "OC_BZ 5", "rrncf INDF0, 1, 0", "bcf INDF0, 7, 0", "decfsz WREG, 1, 0",
          "OC_BRANCH -3"}},
    });
}

TEST_F(Gen8ShiftTest, FrameByteShifts)
{
    const SourcePos p = pos();
    // An empty operand as destination means that the shifted byte stays in the frame and no copy
    // follows.
    const SymOffset none{};
    // Frame bytes are reached through FSR2: offset 0 as INDF2, another offset as PLUSW2, which
    // adds W to FSR2. At a nonzero offset W must hold that offset for as long as the byte is being
    // accessed.
    const Lines lc0 = {"rlncf INDF2, 1, 0", "bcf INDF2, 0, 0"};
    const Lines rc0 = {"rrncf INDF2, 1, 0", "bcf INDF2, 7, 0"};
    const Lines lc3 = {"rlncf PLUSW2, 1, 0", "bcf PLUSW2, 0, 0"};
    const Lines rc3 = {"rrncf PLUSW2, 1, 0", "bcf PLUSW2, 7, 0"};
    // At offset 0 the address does not depend on W, so W is free to be the loop counter.
    auto loop0 = [](const Lines &step) { return cat({step, {"decfsz WREG, 1, 0", "OC_BRANCH -3"}}); };
    // W is taken by the offset, so the counter moves to FSR0L, and whatever FSR0L held is lost.
    // The count must be loaded before the offset because it reaches FSR0L through W.
    auto fsr0lLoop = [](int count, const Lines &step) {
        return cat({{"movlw " + std::to_string(count), "movwf FSR0L, 0", "movlw 3"}, step,
                    {"decfsz FSR0L, 1, 0", "OC_BRANCH -3"}});
    };
    // At offset 0 the shifts by 4 and 7 have short forms, most of which work on the byte in W. At
    // offset 3 the same counts go through the loop, since W cannot hold the byte and the offset at
    // once. Counts from 8 to 255 clear the byte; 259 is first cut to 3 and shifts by three.
    expectSequences({
        {"<< 0 at 0", [&] { gen8FrameShlLiteral(0, 0, none, p); }, {}},
        {"<< 1 at 0", [&] { gen8FrameShlLiteral(0, 1, none, p); }, lc0},
        {"<< 2 at 0", [&] { gen8FrameShlLiteral(0, 2, none, p); }, times(2, lc0)},
        {"<< 3 at 0", [&] { gen8FrameShlLiteral(0, 3, none, p); }, cat({{"movlw 3"}, loop0(lc0)})},
        {"<< 4 at 0", [&] { gen8FrameShlLiteral(0, 4, none, p); },
         {"movf INDF2, 0, 0", "andlw 15", "swapf WREG, 1, 0", "movwf INDF2, 0"}},
        {"<< 5 at 0", [&] { gen8FrameShlLiteral(0, 5, none, p); }, cat({{"movlw 5"}, loop0(lc0)})},
        {"<< 6 at 0", [&] { gen8FrameShlLiteral(0, 6, none, p); }, cat({{"movlw 6"}, loop0(lc0)})},
        {"<< 7 at 0", [&] { gen8FrameShlLiteral(0, 7, none, p); },
         {"movf INDF2, 0, 0", "andlw 1", "rrncf WREG, 1, 0", "movwf INDF2, 0"}},
        {"<< 8 at 0", [&] { gen8FrameShlLiteral(0, 8, none, p); }, {"clrf INDF2, 0"}},
        {"<< 255 at 0", [&] { gen8FrameShlLiteral(0, 255, none, p); }, {"clrf INDF2, 0"}},
        {">> 4 at 0", [&] { gen8FrameShrLiteral(0, 4, none, p); },
         {"swapf INDF2, 1, 0", "movlw 15", "andwf INDF2, 1, 0"}},
        {">> 7 at 0", [&] { gen8FrameShrLiteral(0, 7, none, p); },
         {"movf INDF2, 0, 0", "andlw 128", "rlncf WREG, 1, 0", "movwf INDF2, 0"}},
        {">> 6 at 0", [&] { gen8FrameShrLiteral(0, 6, none, p); }, cat({{"movlw 6"}, loop0(rc0)})},
        {">> 2 at 0", [&] { gen8FrameShrLiteral(0, 2, none, p); }, times(2, rc0)},
        {"<< 0 at 3", [&] { gen8FrameShlLiteral(3, 0, none, p); }, {}},
        {"<< 1 at 3", [&] { gen8FrameShlLiteral(3, 1, none, p); }, cat({{"movlw 3"}, lc3})},
        {"<< 2 at 3", [&] { gen8FrameShlLiteral(3, 2, none, p); }, cat({{"movlw 3"}, lc3, lc3})},
        {"<< 3 at 3", [&] { gen8FrameShlLiteral(3, 3, none, p); }, fsr0lLoop(3, lc3)},
        {"<< 4 at 3", [&] { gen8FrameShlLiteral(3, 4, none, p); }, fsr0lLoop(4, lc3)},
        {"<< 7 at 3", [&] { gen8FrameShlLiteral(3, 7, none, p); }, fsr0lLoop(7, lc3)},
        {"<< 8 at 3", [&] { gen8FrameShlLiteral(3, 8, none, p); }, {"movlw 3", "clrf PLUSW2, 0"}},
        {">> 4 at 3", [&] { gen8FrameShrLiteral(3, 4, none, p); }, fsr0lLoop(4, rc3)},
        {">> 255 at 3", [&] { gen8FrameShrLiteral(3, 255, none, p); }, {"movlw 3", "clrf PLUSW2, 0"}},
        {"<< 259 at 3 is << 3", [&] { gen8FrameShlLiteral(3, 259, none, p); }, fsr0lLoop(3, lc3)},
    });
    EXPECT_EQ(landsOn(runSequence([&] { gen8FrameShlLiteral(3, 5, none, p); }), 6), "#3: rlncf PLUSW2, 1, 0");
    EXPECT_EQ(landsOn(runSequence([&] { gen8FrameShrLiteral(0, 3, none, p); }), 4), "#1: rrncf INDF2, 1, 0");
}

TEST_F(Gen8ShiftTest, FrameByteShiftsCopyTheResult)
{
    const SourcePos p = pos();
    // With W as the destination the copy is a movf instead of a two-word movff. It overwrites the
    // offset in W, so it has to be the last access to the frame byte.
    const SymOffset w = r(tsWREG);
    // The byte is shifted in the frame and then copied, so both places end up with the result. A
    // count of 0 still copies when a destination is given.
    expectSequences({
        // W still holds the offset for PLUSW2 after every form.
        {"<< 0 at 3 to y", [&] { gen8FrameShlLiteral(3, 0, y, p); }, {"movlw 3", "movff PLUSW2", "word2 y"}},
        {"<< 0 at 3 to W", [&] { gen8FrameShlLiteral(3, 0, w, p); }, {"movlw 3", "movf PLUSW2, 0, 0"}},
        {"<< 0 at 0 to y", [&] { gen8FrameShlLiteral(0, 0, y, p); }, {"movff INDF2", "word2 y"}},
        {"<< 1 at 3 to W", [&] { gen8FrameShlLiteral(3, 1, w, p); },
         {"movlw 3", "rlncf PLUSW2, 1, 0", "bcf PLUSW2, 0, 0", "movf PLUSW2, 0, 0"}},
        {">> 5 at 3 to y", [&] { gen8FrameShrLiteral(3, 5, y, p); },
         {"movlw 5", "movwf FSR0L, 0", "movlw 3", "rrncf PLUSW2, 1, 0", "bcf PLUSW2, 7, 0", "decfsz FSR0L, 1, 0",
          "OC_BRANCH -3", "movff PLUSW2", "word2 y"}},
        {">> 4 at 0 to W", [&] { gen8FrameShrLiteral(0, 4, w, p); },
         {"swapf INDF2, 1, 0", "movlw 15", "andwf INDF2, 1, 0", "movf INDF2, 0, 0"}},
        {">> 9 at 3 to y", [&] { gen8FrameShrLiteral(3, 9, y, p); },
         {"movlw 3", "clrf PLUSW2, 0", "movff PLUSW2", "word2 y"}},
    });
}

TEST_F(Gen8ShiftTest, MultiplicationByAConstant)
{
    const SourcePos p = pos();
    // Multiplying by -1 copies and negates; -2 adds a left shift with the carry cleared, so 5
    // becomes 10 and then 0xF6. Most other factors, 0 included, use mulwf and keep PRODL, the
    // product modulo 256: 30 * 10 = 300 leaves 44. movff carries full addresses and needs no bank,
    // so movlb selects the source ahead of mulwf but the destination ahead of the shift and negf.
    expectSequences({
        {"by -1", [&] { gen8MulLiteral(y, x, -1, ACCESS_BANK, p); }, {"movff x", "word2 y", "negf y, 0"}},
        {"by -1 banked, in place", [&] { gen8MulLiteral(f, f, -1, BANKED, p); }, {"movlb high( f )", "negf f, 1"}},
        {"by -2", [&] { gen8MulLiteral(y, x, -2, ACCESS_BANK, p); },
         {"movff x", "word2 y", "bcf STATUS, 0, 0", "rlcf y, 1, 0", "negf y, 0"}},
        {"by -2 banked", [&] { gen8MulLiteral(g, f, -2, BANKED, p); },
         {"movff f", "word2 g", "movlb high( g )", "bcf STATUS, 0, 0", "rlcf g, 1, 1", "negf g, 1"}},
        {"by 1 copies even in place", [&] { gen8MulLiteral(x, x, 1, ACCESS_BANK, p); }, {"movff x", "word2 x"}},
        {"by 0", [&] { gen8MulLiteral(y, x, 0, ACCESS_BANK, p); },
         {"movlw 0", "mulwf x, 0", "movff PRODL", "word2 y"}},
        {"by 10 banked", [&] { gen8MulLiteral(g, f, 10, BANKED, p); },
         {"movlw 10", "movlb high( f )", "mulwf f, 1", "movff PRODL", "word2 g"}},
        {"by 255", [&] { gen8MulLiteral(y, x, 255, ACCESS_BANK, p); },
         {"movlw 255", "mulwf x, 0", "movff PRODL", "word2 y"}},
    });
}

TEST_F(Gen8ShiftTest, DivisionByAConstant)
{
    const SourcePos p = pos();
    const Lines copy = movff("x", "y");
    // Halves an unsigned byte: the cleared carry becomes the new bit 7.
    const Lines step = {"bcf STATUS, 0, 0", "rrcf y, 1, 0"};
    // The library call takes the dividend in AARGB0 and the divisor in BARGB0 and leaves the
    // quotient in AARGB0. The divisor passes through W as a byte, so -4 appears as 252. The call
    // is a two-word instruction, hence its second line.
    auto library = [](const char *routine, int k) {
        return Lines{"movff x", "word2 AARGB0", "movlw " + std::to_string(k), "movwf BARGB0, 0",
                     "call " + std::string(routine) + ", 0", "word2 " + std::string(routine), "movff AARGB0",
                     "word2 y"};
    };
    // Unsigned divisors 2, 4 and 8 become shifts and 16 a nibble swap with a mask; 32 goes to the
    // library. Signed bytes use the library even for 2, since a shift with a zero carry would turn
    // -3 (0xFD) into 126. For -2 the byte is halved and then negated: 7 gives 3 and then 0xFD. The
    // negation selects the bank for itself, which is why movlb appears twice for -16.
    expectSequences({
        {"unsigned / 1", [&] { gen8DivLiteral(y, x, 1, 0, ACCESS_BANK, p); }, copy},
        {"unsigned / 1 in place", [&] { gen8DivLiteral(x, x, 1, 0, ACCESS_BANK, p); }, {}},
        {"unsigned / 2", [&] { gen8DivLiteral(y, x, 2, 0, ACCESS_BANK, p); }, cat({copy, step})},
        {"unsigned / 8", [&] { gen8DivLiteral(y, x, 8, 0, ACCESS_BANK, p); }, cat({copy, step, step, step})},
        {"unsigned / 16", [&] { gen8DivLiteral(y, x, 16, 0, ACCESS_BANK, p); },
         cat({copy, {"swapf y, 1, 0", "movlw 15", "andwf y, 1, 0"}})},
        {"unsigned / 4 banked in place", [&] { gen8DivLiteral(f, f, 4, 0, BANKED, p); },
         {"movlb high( f )", "bcf STATUS, 0, 0", "rrcf f, 1, 1", "bcf STATUS, 0, 0", "rrcf f, 1, 1"}},
        {"unsigned / 32", [&] { gen8DivLiteral(y, x, 32, 0, ACCESS_BANK, p); }, library("FXD0808U", 32)},
        {"unsigned / 3", [&] { gen8DivLiteral(y, x, 3, 0, ACCESS_BANK, p); }, library("FXD0808U", 3)},
        {"unsigned / 200", [&] { gen8DivLiteral(y, x, 200, 0, ACCESS_BANK, p); }, library("FXD0808U", 200)},
        {"signed / 2", [&] { gen8DivLiteral(y, x, 2, 1, ACCESS_BANK, p); }, library("FXD0808S", 2)},
        {"signed / -4", [&] { gen8DivLiteral(y, x, -4, 1, ACCESS_BANK, p); }, library("FXD0808S", 252)},
        {"/ -1", [&] { gen8DivLiteral(y, x, -1, 1, ACCESS_BANK, p); }, cat({copy, {"negf y, 0"}})},
        // The banked destination's bank is selected, as in every other form.
        {"/ -1 banked", [&] { gen8DivLiteral(g, f, -1, 0, BANKED, p); },
         {"movff f", "word2 g", "movlb high( g )", "negf g, 1"}},
        {"unsigned / -2", [&] { gen8DivLiteral(y, x, -2, 0, ACCESS_BANK, p); }, cat({copy, step, {"negf y, 0"}})},
        {"unsigned / -16 banked", [&] { gen8DivLiteral(g, f, -16, 0, BANKED, p); },
         {"movff f", "word2 g", "movlb high( g )", "swapf g, 1, 1", "movlw 15", "andwf g, 1, 1",
          "movlb high( g )", "negf g, 1"}},
    });
}

TEST_F(Gen8ShiftTest, DivisionFaultsMended)
{
    const SourcePos p = pos();
    // A negative divisor of a promoted unsigned byte: C's quotient is
    // -(x / |k|), so the library divides by |k| and the result is negated
    // (dividing by the byte k & 0xFF would give x / 253 for -3).
    expectSequences({
        {"unsigned / -3", [&] { gen8DivLiteral(y, x, -3, 0, ACCESS_BANK, p); },
         {"movff x", "word2 AARGB0", "movlw 3", "movwf BARGB0, 0", "call FXD0808U, 0", "word2 FXD0808U",
          "movff AARGB0", "word2 y", "negf y, 0"}},
        {"unsigned / -64 banked", [&] { gen8DivLiteral(g, f, -64, 0, BANKED, p); },
         {"movff f", "word2 AARGB0", "movlw 64", "movwf BARGB0, 0", "call FXD0808U, 0", "word2 FXD0808U",
          "movff AARGB0", "word2 g", "movlb high( g )", "negf g, 1"}},
        // A byte divided by more than 255 is 0 (the byte literal 0 would
        // divide by zero).
        {"unsigned / 256", [&] { gen8DivLiteral(y, x, 256, 0, ACCESS_BANK, p); }, {"clrf y, 0"}},
        {"unsigned / -300 banked", [&] { gen8DivLiteral(g, f, -300, 0, BANKED, p); },
         {"movlb high( g )", "clrf g, 1"}},
    });
}

TEST_F(Gen8ShiftTest, DivisionByZeroIsAnErrorWithNoCode)
{
    const uint32_t before = errors();
    // The divisor is rejected before anything is emitted: even the copy of x to y must be missing,
    // and the error is counted once.
    const Capture c = runSequence([&] { gen8DivLiteral(y, x, 0, 1, ACCESS_BANK, pos()); });
    EXPECT_TRUE(c.lines.empty());
    EXPECT_EQ(errors(), before + 1);
    EXPECT_NE(c.printed.find("[1104] division by zero in constant expression"), std::string::npos) << c.printed;
}

TEST_F(Gen8ShiftTest, SwitchChainsXorsOfTheCaseValues)
{
    const SourcePos p = pos();
    SymtblEntry *c3 = label("case_3");
    SymtblEntry *c5 = label("case_5");
    SymtblEntry *c5b = label("case_5b");
    // The cases form a linked list through their last member, and the switch walks it in list
    // order. The value 5 appears twice on purpose, to cover duplicates.
    CaseEntry cases[3] = {{3, c3, &cases[1]}, {5, c5, &cases[2]}, {5, c5b, nullptr}};
    SwitchRecord table{};
    table.cases = cases;
    table.exitLabel = label("end");
    table.defaultLabel = label("dflt");
    // Each xorlw uses the case value XORed with the previous one, so W holds the switch value
    // XORed with the current case. With 5 in W, xorlw 3 gives 6 and xorlw 6 (3 ^ 5) gives 0, so
    // case_5 is taken. The duplicate gives xorlw 0, and its branch is never reached with the zero
    // flag set because the first 5 has already left.
    expectSequences({
        {"3, 5, 5 with a default", [&] { gen8Switch(&table, p); },
         {"xorlw 3", "OC_BZ case_3", "xorlw 6", "OC_BZ case_5", "xorlw 0", "OC_BZ case_5b", "OC_BRANCH dflt"}},
    });
    // With no default label, a value that matches no case goes to the exit label instead.
    table.defaultLabel = nullptr;
    // The switch value is a byte in W, so the case value is cut to its low byte: 0x1FF is compared
    // as 255.
    CaseEntry wide = {0x1FF, c3, nullptr};
    SwitchRecord noDefault{};
    noDefault.cases = &wide;
    noDefault.exitLabel = table.exitLabel;
    expectSequences({
        {"3, 5, 5 without a default", [&] { gen8Switch(&table, p); },
         {"xorlw 3", "OC_BZ case_3", "xorlw 6", "OC_BZ case_5", "xorlw 0", "OC_BZ case_5b", "OC_BRANCH end"}},
        {"the low byte of a case value", [&] { gen8Switch(&noDefault, p); },
         {"xorlw 255", "OC_BZ case_3", "OC_BRANCH end"}},
    });
}

TEST_F(Gen8ShiftTest, FloatConstantsStoreTheTargetLayout)
{
    const SourcePos p = pos();
    // In the target layout the exponent fills byte 3, the sign is bit 23 and the mantissa lies
    // below it. So -2.5, IEEE 0xC0200000, has exponent 128 in byte 3 and 0x80 | 0x20 = 160 in byte
    // 2. A byte of 0 is stored with clrf and 0xFF with setf, without touching W; others go through
    // W.
    expectSequences({
        {"1.0", [&] { genFStoreLiteral(q, ACCESS_BANK, 1.0f, p); },
         {"clrf q, 0", "clrf q + 1, 0", "clrf q + 2, 0", "movlw 127", "movwf q + 3, 0"}},
        {"-1.0 sets the sign bit 23", [&] { genFStoreLiteral(q, ACCESS_BANK, -1.0f, p); },
         {"clrf q, 0", "clrf q + 1, 0", "movlw 128", "movwf q + 2, 0", "movlw 127", "movwf q + 3, 0"}},
        {"-2.5", [&] { genFStoreLiteral(q, ACCESS_BANK, -2.5f, p); },
         {"clrf q, 0", "clrf q + 1, 0", "movlw 160", "movwf q + 2, 0", "movlw 128", "movwf q + 3, 0"}},
        // Target bytes 0x00, 0xFF, 0xFF, 0x80.
        {"bytes of 0xFF, banked", [&] { genFStoreLiteral(f, BANKED, floatOfBits(0xC07FFF00u), p); },
         {"clrf f, 1", "setf f + 1, 1", "setf f + 2, 1", "movlw 128", "movwf f + 3, 1"}},
    });
}

TEST_F(Gen8ShiftTest, FloatStepsOfARamVariable)
{
    const SourcePos p = pos();
    // movff() gives the two printed lines of one copy. The variable is loaded from its lowest byte
    // upwards into the first float argument, and the sum is later read back from the same place.
    const Lines load = cat({movff("q", "AARGB2"), movff("q + 1", "AARGB2 + 1"), movff("q + 2", "AARGB2 + 2"),
                            movff("q + 3", "AARGB2 + 3")});
    const Lines store = cat({movff("AARGB2", "q"), movff("AARGB2 + 1", "q + 1"), movff("AARGB2 + 2", "q + 2"),
                             movff("AARGB2 + 3", "q + 3")});
    // The constant 1.0 in the target layout, stored into the second argument.
    const Lines one = {"clrf BARGB2, 0", "clrf BARGB2 + 1, 0", "clrf BARGB2 + 2, 0", "movlw 127",
                       "movwf BARGB2 + 3, 0"};
    // Decrementing a variable in RAM adds -1.0 through the same FPA32 routine, whereas the forms
    // below subtract 1.0 through FPS32.
    const Lines minusOne = {"clrf BARGB2, 0", "clrf BARGB2 + 1, 0", "movlw 128", "movwf BARGB2 + 2, 0",
                            "movlw 127", "movwf BARGB2 + 3, 0"};
    const Lines add = {"call FPA32, 0", "word2 FPA32"};
    expectSequences({
        {"++", [&] { genFInc(q, p); }, cat({load, one, add, store})},
        {"-- adds -1.0", [&] { genFDec(q, p); }, cat({load, minusOne, add, store})},
    });
}

TEST_F(Gen8ShiftTest, FloatStepsAtFsr0AndInTheFrame)
{
    const SourcePos p = pos();
    const Lines one = {"clrf BARGB2, 0", "clrf BARGB2 + 1, 0", "clrf BARGB2 + 2, 0", "movlw 127",
                       "movwf BARGB2 + 3, 0"};
    // Three post-increments and a plain read leave FSR0 on the top byte.
    const Lines loadFsr0 = cat({movff("POSTINC0", "AARGB2"), movff("POSTINC0", "AARGB1"),
                                movff("POSTINC0", "AARGB0"), movff("INDF0", "AARGB0 + 1")});
    // The store runs from the top byte down, so FSR0 ends where it began. This needs FSR0 to keep
    // its value across the library call.
    const Lines storeFsr0 = cat({movff("AARGB0 + 1", "POSTDEC0"), movff("AARGB0", "POSTDEC0"),
                                 movff("AARGB1", "POSTDEC0"), movff("AARGB2", "INDF0")});
    // Each byte is first read through INDF0, which does not move the pointer, and then read again
    // through POSTINC0, which steps on. The old value is thus saved to q before the sum overwrites
    // it.
    const Lines loadOld = cat({movff("INDF0", "q"), movff("POSTINC0", "AARGB2"), movff("INDF0", "q + 1"),
                               movff("POSTINC0", "AARGB1"), movff("INDF0", "q + 2"), movff("POSTINC0", "AARGB0"),
                               movff("INDF0", "q + 3"), movff("INDF0", "AARGB0 + 1")});
    const Lines loadFrame = cat({movff("POSTINC2", "AARGB2"), movff("POSTINC2", "AARGB1"),
                                 movff("POSTINC2", "AARGB0"), movff("INDF2", "AARGB0 + 1")});
    const Lines storeFrame = cat({movff("AARGB0 + 1", "POSTDEC2"), movff("AARGB0", "POSTDEC2"),
                                  movff("AARGB1", "POSTDEC2"), movff("AARGB2", "INDF2")});
    // Each result byte is written through INDF2 and read back through POSTDEC2 into q, which also
    // steps down. The last byte uses INDF2 for both, so FSR2 returns to its starting place.
    const Lines storeCopying = cat({movff("AARGB0 + 1", "INDF2"), movff("POSTDEC2", "q + 3"),
                                    movff("AARGB0", "INDF2"), movff("POSTDEC2", "q + 2"), movff("AARGB1", "INDF2"),
                                    movff("POSTDEC2", "q + 1"), movff("AARGB2", "INDF2"), movff("INDF2", "q")});
    const Lines add = {"call FPA32, 0", "word2 FPA32"};
    const Lines sub = {"call FPS32, 0", "word2 FPS32"};
    // A nonzero frame offset is added to FSR2L beforehand and taken off afterwards, since FSR2
    // must again point at the frame. For offset 1 a single movf through POSTINC2, and later
    // POSTDEC2, does this in one instruction. When the destination is AARGB2 the result is already
    // there, so the plain store is used.
    expectSequences({
        {"++*p", [&] { genFIndPreInc(p); }, cat({loadFsr0, one, add, storeFsr0})},
        {"--*p subtracts 1.0", [&] { genFIndPreDec(p); }, cat({loadFsr0, one, sub, storeFsr0})},
        {"(*p)-- copies the old bytes first", [&] { genFIndPostDec(q, p); }, cat({loadOld, one, sub, storeFsr0})},
        {"(*p)++", [&] { genFIndPostInc(q, p); }, cat({loadOld, one, add, storeFsr0})},
        {"frame 0 ++", [&] { genFFrameInc(0, p); }, cat({loadFrame, one, add, storeFrame})},
        {"frame 6 --", [&] { genFFrameDec(6, p); },
         cat({{"movlw 6", "addwf FSR2L, 1, 0"}, loadFrame, one, sub, storeFrame, {"movlw 6", "subwf FSR2L, 1, 0"}})},
        {"++frame 0 to q", [&] { genFFramePreInc(0, q, p); }, cat({loadFrame, one, add, storeCopying})},
        {"--frame 1 to AARGB2, where the result is", [&] { genFFramePreDec(1, r(tsAARGB2), p); },
         cat({{"movf POSTINC2, 1, 0"}, loadFrame, one, sub, storeFrame, {"movf POSTDEC2, 1, 0"}})},
        {"frame 0 -- to q", [&] { genFFramePostDec(0, q, p); },
         cat({movff("INDF2", "q"), movff("POSTINC2", "AARGB2"), movff("INDF2", "q + 1"), movff("POSTINC2", "AARGB1"),
              movff("INDF2", "q + 2"), movff("POSTINC2", "AARGB0"), movff("INDF2", "q + 3"),
              movff("INDF2", "AARGB0 + 1"), one, sub, storeFrame})},
    });
    const Capture post = runSequence([&] { genFFramePostInc(4, q, p); });
    // Only the two ends of the sequence are compared; the assertion stops the test before a short
    // list is indexed out of range.
    ASSERT_GE(post.lines.size(), 4u);
    // The offset is applied before the old value is copied, so the first movff already reads the
    // right frame byte.
    EXPECT_EQ((Lines{post.lines[0], post.lines[1], post.lines[2], post.lines[3]}),
              (Lines{"movlw 4", "addwf FSR2L, 1, 0", "movff INDF2", "word2 q"}));
    EXPECT_EQ((Lines{post.lines[post.lines.size() - 2], post.lines.back()}), (Lines{"movlw 4", "subwf FSR2L, 1, 0"}));
}
