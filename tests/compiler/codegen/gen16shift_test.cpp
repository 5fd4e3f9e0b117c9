// 16-bit shifts, as golden tables: each constant-shift family over every
// count from 0 to 16 and 20 and 255.
#include "sequence_fixture.h"

#include <functional>
#include <utility>

#include "gen16shift.h"
#include "seqlines.h"

using namespace seqlines;

namespace {

// Checks the 16-bit shift generators by the exact PIC18 lines they emit. A constant-shift family
// runs through expectCountTable, which turns pairs of count and lines into sequence cases; shifts
// by W and mixed banks are listed case by case. Left shifts rotate the low byte first and right
// shifts the high byte first, so the bit that leaves one byte enters the other through the carry.
// Branch targets are checked separately, because a wrong count would still look plausible in a
// listing.
class Gen16ShiftTest : public SequenceTest {
protected:
    void SetUp() override
    {
        SequenceTest::SetUp();
        x = var("x", 2);
        y = var("y", 2);
        fx = var("fx", 2, V_FAR);
        fy = var("fy", 2, V_FAR);
    }

    // x and y are passed with ACCESS_BANK, fx and fy with BANKED, so pairing them covers the four
    // mixes of source and destination bank.
    SymOffset x{}, y{}, fx{}, fy{};
};

// The counts every constant-shift family is checked at.
const int kCounts[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 20, 255};

// One table: for each count the lines a family emits.
void expectCountTable(const std::string &family, const std::function<void(int)> &shift,
                      const std::vector<std::pair<int, Lines>> &rows)
{
    // Gathers the counts in row order for the comparison at the end.
    std::vector<int> seen;
    std::vector<SequenceCase> table;
    for (const auto &row : rows) {
        const int count = row.first;
        seen.push_back(count);
        // The lambda holds copies of shift and count, since it runs inside expectSequences, when
        // this loop and its local count are gone.
        table.push_back({family + " " + num(count), [shift, count] { shift(count); }, row.second});
    }
    expectSequences(table);
    // Comparing whole vectors makes a missing, extra, repeated or misplaced row fail, so a family
    // cannot quietly lose a count.
    EXPECT_EQ(seen, std::vector<int>(std::begin(kCounts), std::end(kCounts))) << family << ": the table's counts";
}

} // namespace

// W is the loop counter and ends at 0. XORLW 0 leaves W as it is and sets Z from it, so a zero
// count jumps past the loop. Without that test DECFSZ would turn 0 into 255 and the loop would
// make 256 passes; the form called with 1 omits it and relies on the caller for a non-zero W.
TEST_F(Gen16ShiftTest, ShiftsByW)
{
    const SourcePos p = pos();
    const Capture left = runSequence([&] { gen16ShlW(fx, BANKED, 0, p); });
    EXPECT_EQ(left.lines, (Lines{"xorlw 0", "OC_BZ 6", "bcf STATUS, 0, 0", "rlcf fx, 1, 1", "rlcf fx + 1, 1, 1",
                                 "decfsz WREG, 1, 0", "OC_BRANCH -4"}));
    EXPECT_EQ(landsOn(left, 1), "#7: end");
    // The jump goes back to the BCF, not to the first rotate: a zero must enter on each pass, and
    // the carry still holds the bit pushed out by the pass before.
    EXPECT_EQ(landsOn(left, 6), "#2: bcf STATUS, 0, 0");
    // In the right shift through FSR0 the pointer moves to the high byte before the count is
    // tested. So FSR0 ends there for a zero count too, and the MOVF, which sets Z from the byte it
    // reads, cannot disturb the test. Within a pass POSTDEC0 goes down to the low byte and
    // POSTINC0 comes back up.
    expectSequences({
        {"x >>= W", [&] { gen16ShrW(x, ACCESS_BANK, 0, p); },
         {"xorlw 0", "OC_BZ 6", "bcf STATUS, 0, 0", "rrcf x + 1, 1, 0", "rrcf x, 1, 0", "decfsz WREG, 1, 0",
          "OC_BRANCH -4"}},
        {"x <<= W, W not 0", [&] { gen16ShlW(x, ACCESS_BANK, 1, p); },
         {"bcf STATUS, 0, 0", "rlcf x, 1, 0", "rlcf x + 1, 1, 0", "decfsz WREG, 1, 0", "OC_BRANCH -4"}},
        {"*p <<= W", [&] { gen16IndShlW(p); },
         {"xorlw 0", "OC_BZ 6", "bcf STATUS, 0, 0", "rlcf POSTINC0, 1, 0", "rlcf POSTDEC0, 1, 0",
          "decfsz WREG, 1, 0", "OC_BRANCH -4"}},
        {"*p >>= W leaves FSR0 on the high byte", [&] { gen16IndShrW(p); },
         {"movf POSTINC0, 1, 0", "xorlw 0", "OC_BZ 6", "bcf STATUS, 0, 0", "rrcf POSTDEC0, 1, 0",
          "rrcf POSTINC0, 1, 0", "decfsz WREG, 1, 0", "OC_BRANCH -4"}},
    });
}

// Both bytes are held in RAM while they shift, so program memory is written once however large the
// count. W counts, hence the low byte waits in INDF1 and the high byte in TABLAT.
TEST_F(Gen16ShiftTest, ProgramMemoryShiftsByW)
{
    const SourcePos p = pos();
    const Capture left = runSequence([&] { gen16RomShlAssign(p); });
    // The writes run backwards: the high byte is already in TABLAT, so it goes first and the
    // pointer steps down, then the low byte is fetched from INDF1 and written. The table pointer
    // ends on the low byte, where it started.
    EXPECT_EQ(left.lines, cat({{"xorlw 0", "OC_BZ 14", "tblrdpostinc"}, movff("TABLAT", "INDF1"),
                               {"tblrd", "bcf STATUS, 0, 0", "rlcf INDF1, 1, 0", "rlcf TABLAT, 1, 0",
                                "decfsz WREG, 1, 0", "OC_BRANCH -4", "tblwtpostdec"},
                               movff("INDF1", "TABLAT"), {"tblwt"}}));
    // W = 0 skips everything.
    EXPECT_EQ(landsOn(left, 1), "#15: end");
    const Capture right = runSequence([&] { gen16RomShrAssign(p); });
    // The right shift starts from the high byte, in TABLAT.
    EXPECT_EQ(right.lines, cat({{"xorlw 0", "OC_BZ 14", "tblrdpostinc"}, movff("TABLAT", "INDF1"),
                                {"tblrd", "bcf STATUS, 0, 0", "rrcf TABLAT, 1, 0", "rrcf INDF1, 1, 0",
                                 "decfsz WREG, 1, 0", "OC_BRANCH -4", "tblwtpostdec"},
                                movff("INDF1", "TABLAT"), {"tblwt"}}));
    // The branch is entry 10 and 10 - 4 = 6, the BCF. The two MOVFF words count as entries of
    // their own, so adding an instruction before the loop shifts both numbers here.
    EXPECT_EQ(landsOn(right, 10), "#6: bcf STATUS, 0, 0");
}

// The method changes with the count: one pass through W, unrolled steps, a loop on W, a byte move
// with further shifts, a rotation with a mask, and plain clearing from 16 on. The source x is not
// written by any of them.
TEST_F(Gen16ShiftTest, RamLeftShiftsIntoAnotherVariable)
{
    const Lines copy = cat({movff("x", "y"), movff("x + 1", "y + 1")});
    const Lines step = {"bcf STATUS, 0, 0", "rlcf y, 1, 0", "rlcf y + 1, 1, 0"};
    // The counter is loaded ahead of the copy, which works because MOVFF does not use W.
    const Lines byW = {"bcf STATUS, 0, 0", "rlcf y, 1, 0", "rlcf y + 1, 1, 0", "decfsz WREG, 1, 0", "OC_BRANCH -4"};
    // After the byte move the low byte of the result is zero, so nothing can come up from it and
    // the high byte is shifted alone.
    const Lines hiStep = {"bcf STATUS, 0, 0", "rlcf y + 1, 1, 0"};
    // The first RRNCF also loads W, so the total is rotations + 1, which is 16 minus the count.
    // For a shift by 13 and a low byte of 0x0D, three rotations right give 0xA1; the mask 0xE0
    // drops the bit that wrapped round and leaves 0xA0, the low byte of 0x0D << 5.
    auto throughW = [](int rotations, int mask) {
        return cat({{"rrncf x, 0, 0"}, times(rotations, {"rrncf WREG, 1, 0"}),
                    {"andlw " + num(mask), "movwf y + 1, 0", "clrf y, 0"}});
    };
    const Lines clear = {"clrf y + 1, 0", "clrf y, 0"};
    // A shift by 7 is done as a byte move up and one rotation right. For x = 0x0103, bit 0 of the
    // high byte goes to the carry, the low byte 0x03 moves up and rotates to 0x81 with carry 1,
    // and the cleared low byte takes that carry as 0x80: 0x8180. CLRF and MOVFF must not be
    // replaced by anything that changes the carry.
    expectCountTable("y = x <<", [&](int n) { gen16ShlLiteral(x, ACCESS_BANK, y, ACCESS_BANK, n, pos()); },
                     {
                         {0, copy},
                         {1, {"bcf STATUS, 0, 0", "rlcf x, 0, 0", "movwf y, 0", "rlcf x + 1, 0, 0", "movwf y + 1, 0"}},
                         {2, cat({{"movlb high( y )"}, copy, step, step})},
                         {3, cat({{"movlb high( y )"}, copy, step, step, step})},
                         {4, cat({{"movlw 4"}, copy, byW})},
                         {5, cat({{"movlw 5"}, copy, byW})},
                         {6, cat({{"movlw 6"}, copy, byW})},
                         {7, cat({copy, {"bcf STATUS, 0, 0", "rrcf y + 1, 1, 0", "clrf y + 1, 0"}, movff("y", "y + 1"),
                                  {"rrcf y + 1, 1, 0", "clrf y, 0", "rrcf y, 1, 0"}})},
                         {8, cat({movff("x", "y + 1"), {"clrf y, 0"}})},
                         {9, cat({movff("x", "y + 1"), hiStep, {"clrf y, 0"}})},
                         {10, cat({movff("x", "y + 1"), hiStep, hiStep, {"clrf y, 0"}})},
                         {11, throughW(4, 0xF8)},
                         {12, throughW(3, 0xF0)},
                         {13, throughW(2, 0xE0)},
                         {14, throughW(1, 0xC0)},
                         {15, throughW(0, 0x80)},
                         {16, clear},
                         {20, clear},
                         {255, clear},
                     });
}

// A logical shift: zeros enter at the top. Unlike the left shifts, counts from 16 up are not cut
// short but run through the loop, which ends with zero after more passes.
TEST_F(Gen16ShiftTest, RamRightShiftsIntoAnotherVariable)
{
    const Lines copy = cat({movff("x", "y"), movff("x + 1", "y + 1")});
    const Lines step = {"bcf STATUS, 0, 0", "rrcf y + 1, 1, 0", "rrcf y, 1, 0"};
    // This step leaves the carry uncleared. Over three passes unrelated bits enter the top of the
    // high byte, and the AND with 31 = 0x1F afterwards clears just those three bits.
    const Lines rotate = {"rrcf y + 1, 1, 0", "rrcf y, 1, 0"};
    // DECF changes the carry as well as Z, so the branch has to return to the BCF. The counter is
    // loaded after the copy, one entry before the loop.
    auto loop = [&](int n) {
        return cat({copy, {"movlw " + num(n), "bcf STATUS, 0, 0", "rrcf y + 1, 1, 0", "rrcf y, 1, 0",
                           "decf WREG, 0, 0", "OC_BNZ -4"}});
    };
    expectCountTable("y = x >>", [&](int n) { gen16ShrLiteral(x, ACCESS_BANK, y, ACCESS_BANK, n, pos()); },
                     {
                         {0, copy},
                         {1, cat({copy, step})},
                         {2, cat({copy, step, step})},
                         {3, cat({copy, rotate, rotate, rotate, {"movlw 31", "andwf y + 1, 1, 0"}})},
                         {4, loop(4)},
                         {5, loop(5)},
                         {6, loop(6)},
                         {7, loop(7)},
                         {8, cat({movff("x + 1", "y"), {"clrf y + 1, 0"}})},
                         {9, loop(9)},
                         {10, loop(10)},
                         {11, loop(11)},
                         {12, loop(12)},
                         {13, loop(13)},
                         {14, loop(14)},
                         {15, {"clrf y, 0", "btfsc x + 1, 7, 0", "incf y, 1, 0", "clrf y + 1, 0"}},
                         {16, loop(16)},
                         {20, loop(20)},
                         {255, loop(255)},
                     });
    EXPECT_EQ(landsOn(runSequence([&] { gen16ShrLiteral(x, ACCESS_BANK, y, ACCESS_BANK, 20, pos()); }), 9),
              "#5: bcf STATUS, 0, 0");
}

// One bank can be selected at a time, which decides the order of the steps when both operands are
// banked: read from fx into W, switch with MOVLB, then write to fy. MOVFF needs no bank, so it
// serves for whole bytes and for storing W between two rotates, where it also spares the carry.
TEST_F(Gen16ShiftTest, RamShiftsInPlaceAndBanked)
{
    const SourcePos p = pos();
    expectSequences({
        {"x <<= 1", [&] { gen16ShlLiteral(x, ACCESS_BANK, x, ACCESS_BANK, 1, p); },
         {"bcf STATUS, 0, 0", "rlcf x, 1, 0", "rlcf x + 1, 1, 0"}},
        {"x <<= 1 banked", [&] { gen16ShlLiteral(fx, BANKED, fx, BANKED, 1, p); },
         {"movlb high( fx )", "bcf STATUS, 0, 0", "rlcf fx, 1, 1", "rlcf fx + 1, 1, 1"}},
        {"banked y = x << 1 stores W by MOVFF", [&] { gen16ShlLiteral(x, ACCESS_BANK, fy, BANKED, 1, p); },
         cat({{"bcf STATUS, 0, 0", "rlcf x, 0, 0"}, movff("WREG", "fy"), {"rlcf x + 1, 0, 0"},
              movff("WREG", "fy + 1")})},
        {"y = banked x << 1", [&] { gen16ShlLiteral(fx, BANKED, y, ACCESS_BANK, 1, p); },
         {"movlb high( fx )", "bcf STATUS, 0, 0", "rlcf fx, 0, 1", "movwf y, 0", "rlcf fx + 1, 0, 1",
          "movwf y + 1, 0"}},
        {"x <<= 2 selects the bank even in the access bank", [&] {
             // The bank is selected once, ahead of both repetitions, since nothing in a step
             // changes it.
             gen16ShlLiteral(x, ACCESS_BANK, x, ACCESS_BANK, 2, p); },
         cat({{"movlb high( x )"}, times(2, {"bcf STATUS, 0, 0", "rlcf x, 1, 0", "rlcf x + 1, 1, 0"})})},
        {"x <<= 5 banked", [&] { gen16ShlLiteral(fx, BANKED, fx, BANKED, 5, p); },
         {"movlw 5", "movlb high( fx )", "bcf STATUS, 0, 0", "rlcf fx, 1, 1", "rlcf fx + 1, 1, 1",
          "decfsz WREG, 1, 0", "OC_BRANCH -4"}},
        {"x <<= 7 copies nothing", [&] { gen16ShlLiteral(x, ACCESS_BANK, x, ACCESS_BANK, 7, p); },
         cat({{"bcf STATUS, 0, 0", "rrcf x + 1, 1, 0", "clrf x + 1, 0"}, movff("x", "x + 1"),
              {"rrcf x + 1, 1, 0", "clrf x, 0", "rrcf x, 1, 0"}})},
        {"banked y = banked x << 9", [&] { gen16ShlLiteral(fx, BANKED, fy, BANKED, 9, p); },
         cat({movff("fx", "fy + 1"), {"movlb high( fy )", "bcf STATUS, 0, 0", "rlcf fy + 1, 1, 1", "clrf fy, 1"}})},
        {"banked y = banked x << 12", [&] { gen16ShlLiteral(fx, BANKED, fy, BANKED, 12, p); },
         {"movlb high( fx )", "rrncf fx, 0, 1", "rrncf WREG, 1, 0", "rrncf WREG, 1, 0", "rrncf WREG, 1, 0",
          "andlw 240", "movlb high( fy )", "movwf fy + 1, 1", "clrf fy, 1"}},
        {"x <<= 16 banked", [&] { gen16ShlLiteral(fx, BANKED, fx, BANKED, 16, p); },
         {"movlb high( fx )", "clrf fx + 1, 1", "clrf fx, 1"}},
        {"x >>= 3 banked", [&] { gen16ShrLiteral(fx, BANKED, fx, BANKED, 3, p); },
         cat({{"movlb high( fx )"}, times(3, {"rrcf fx + 1, 1, 1", "rrcf fx, 1, 1"}),
              {"movlw 31", "andwf fx + 1, 1, 1"}})},
        {"x >>= 8 banked", [&] { gen16ShrLiteral(fx, BANKED, fx, BANKED, 8, p); },
         cat({movff("fx + 1", "fx"), {"movlb high( fx )", "clrf fx + 1, 1"}})},
        {"banked y = banked x >> 15", [&] { gen16ShrLiteral(fx, BANKED, fy, BANKED, 15, p); },
         {"movlb high( fx )", "movlw 0", "btfsc fx + 1, 7, 1", "movlw 1", "movlb high( fy )", "movwf fy, 1",
          "clrf fy + 1, 1"}},
        {"banked y = x >> 15", [&] { gen16ShrLiteral(x, ACCESS_BANK, fy, BANKED, 15, p); },
         {"movlb high( fy )", "clrf fy, 1", "btfsc x + 1, 7, 0", "incf fy, 1, 1", "clrf fy + 1, 1"}},
        {"y = banked x >> 15", [&] { gen16ShrLiteral(fx, BANKED, y, ACCESS_BANK, 15, p); },
         {"movlb high( fx )", "clrf y, 0", "btfsc fx + 1, 7, 1", "incf y, 1, 0", "clrf y + 1, 0"}},
        {"x >>= 15 reads the high byte before clearing it", [&] {
             // Bit 15 lies in the high byte, so clearing the low byte first loses nothing that is
             // still needed. With x = 0x8000 the bit is set, INCF runs and makes the low byte 1,
             // and the high byte is cleared last: x = 0x0001. With the bit clear BTFSC skips the
             // INCF and x becomes 0.
             gen16ShrLiteral(x, ACCESS_BANK, x, ACCESS_BANK, 15, p); },
         {"clrf x, 0", "btfsc x + 1, 7, 0", "incf x, 1, 0", "clrf x + 1, 0"}},
    });
}

// One step goes up through POSTINC0 and back through POSTDEC0, so FSR0 rests on the low byte after
// any number of passes, whether unrolled or looped. From a count of 4 on W is the loop counter and
// its old value is lost.
TEST_F(Gen16ShiftTest, ValuesAtFsr0ShiftedLeft)
{
    const Lines step = {"bcf STATUS, 0, 0", "rlcf POSTINC0, 1, 0", "rlcf POSTDEC0, 1, 0"};
    auto loop = [&](int n) { return cat({{"movlw " + num(n)}, step, {"decfsz WREG, 1, 0", "OC_BRANCH -4"}}); };
    std::vector<std::pair<int, Lines>> rows = {{0, {}}, {1, step}, {2, times(2, step)}, {3, times(3, step)}};
    // kCounts is ascending, so the appended rows continue the order that expectCountTable compares
    // against.
    for (int n : kCounts) {
        if (n >= 4)
            rows.push_back({n, loop(n)});
    }
    expectCountTable("*p <<=", [&](int n) { gen16IndShlLiteral(n, pos()); }, rows);
}

TEST_F(Gen16ShiftTest, ValuesAtFsr0ShiftedRightEndOnTheLowByte)
{
    // The result is the value at FSR0, read from its low byte: every count
    // leaves FSR0 there.
    auto loop = [&](int n) {
        // In the loop POSTINC0 brings the pointer back to the high byte for the next pass, so one
        // more access through POSTDEC0 is needed after the last. gen16IndShrW has no such final
        // step and ends on the high byte.
        return Lines{"movf POSTINC0, 1, 0", "movlw " + num(n), "bcf STATUS, 0, 0", "rrcf POSTDEC0, 1, 0",
                     "rrcf POSTINC0, 1, 0", "decfsz WREG, 1, 0", "OC_BRANCH -4", "movf POSTDEC0, 1, 0"};
    };
    // The unrolled forms use INDF0 for their last rotate, which keeps the pointer on the low byte
    // without an extra instruction.
    std::vector<std::pair<int, Lines>> rows = {
        {0, {}},
        {1, {"movf POSTINC0, 1, 0", "bcf STATUS, 0, 0", "rrcf POSTDEC0, 1, 0", "rrcf INDF0, 1, 0"}},
        {2, {"movf POSTINC0, 1, 0", "bcf STATUS, 0, 0", "rrcf POSTDEC0, 1, 0", "rrcf POSTINC0, 1, 0",
             "bcf STATUS, 0, 0", "rrcf POSTDEC0, 1, 0", "rrcf INDF0, 1, 0"}},
    };
    for (int n : kCounts) {
        if (n >= 3)
            rows.push_back({n, loop(n)});
    }
    expectCountTable("*p >>=", [&](int n) { gen16IndShrLiteral(n, pos()); }, rows);
    // Entry 6 - 4 = 2: the loop must not repeat the MOVF that moves the pointer or the MOVLW that
    // loads the count.
    EXPECT_EQ(landsOn(runSequence([&] { gen16IndShrLiteral(4, pos()); }), 6), "#2: bcf STATUS, 0, 0");
}

// The count is taken as one byte, so 256 behaves like 0. Nothing is emitted in either direction,
// but each call adds a warning, hence the rise of 2 for a pair of calls.
TEST_F(Gen16ShiftTest, ValuesAtFsr0ShiftedByNothingWarn)
{
    for (int n : {0, 256}) {
        // Read anew for each count, so the warnings of the first round do not enter the second.
        const uint32_t before = warnings();
        const Capture left = runSequence([&] { gen16IndShlLiteral(n, pos()); });
        const Capture right = runSequence([&] { gen16IndShrLiteral(n, pos()); });
        EXPECT_TRUE(left.lines.empty() && right.lines.empty()) << n;
        EXPECT_EQ(warnings(), before + 2) << n;
        EXPECT_NE(right.printed.find("[2060] shift expression has no effect"), std::string::npos) << right.printed;
    }
}

// For several counts above 8 just the low byte matters: it is shifted in W and stored as the high
// byte. FSR2 is the frame pointer, so each form has to return it to the variable's low byte.
TEST_F(Gen16ShiftTest, FrameVariableAtZeroShiftedLeft)
{
    const Lines step = {"bcf STATUS, 0, 0", "rlcf POSTINC2, 1, 0", "rlcf POSTDEC2, 1, 0"};
    auto loop = [&](int n) { return cat({{"movlw " + num(n)}, step, {"decfsz WREG, 1, 0", "OC_BRANCH -4"}}); };
    // The low byte is read before POSTINC2 clears it and steps to the high byte, where POSTDEC2
    // stores the result and steps back. The mask comes ahead of the rotations, so bits that would
    // wrap round are already gone: for 13 and a low byte of 0x0D, AND 7 gives 0x05, the swap 0x50
    // and the rotation 0xA0.
    auto throughW = [](const Lines &shift) {
        return cat({{"movf INDF2, 0, 0", "clrf POSTINC2, 0"}, shift, {"movwf POSTDEC2, 0"}});
    };
    const Lines rl = {"rlncf WREG, 1, 0"};
    const Lines rr = {"rrncf WREG, 1, 0"};
    const Lines sw = {"swapf WREG, 1, 0"};
    const Lines clear = {"clrf POSTINC2, 0", "clrf POSTDEC2, 0"};
    // A shift by 15 keeps a single bit: RRCF moves bit 0 into the carry, both bytes are cleared,
    // which leaves the carry alone, and a second RRCF puts it into bit 7 of the high byte.
    expectCountTable("frame 0 <<=", [&](int n) { gen16FrameShlLiteral(0, n, pos()); },
                     {
                         {0, {}},
                         {1, step},
                         {2, loop(2)},
                         {3, loop(3)},
                         {4, loop(4)},
                         {5, loop(5)},
                         {6, loop(6)},
                         {7, loop(7)},
                         {8, cat({movff("POSTINC2", "POSTDEC2"), {"clrf INDF2, 0"}})},
                         {9, throughW(cat({{"andlw 127"}, rl}))},
                         {10, throughW(cat({{"andlw 63"}, rl, rl}))},
                         {11, loop(11)},
                         {12, throughW(cat({{"andlw 15"}, sw}))},
                         {13, throughW(cat({{"andlw 7"}, sw, rl}))},
                         {14, throughW(cat({{"andlw 3"}, rr, rr}))},
                         {15, {"rrcf INDF2, 1, 0", "clrf POSTINC2, 0", "clrf INDF2, 0", "rrcf POSTDEC2, 1, 0"}},
                         {16, clear},
                         {20, clear},
                         {255, clear},
                     });
}

namespace {

// Away from offset 0 both directions take one shape through PLUSW2: the
// byte the zero enters first (the low byte of a left shift, the high byte of
// a right one), then the other; a shift by 15 rotates the other way round.
std::vector<std::pair<int, Lines>> farFrameRows(const std::string &first, const std::string &second,
                                                const std::string &rotate, const std::string &rotateBack)
{
    // W has to hold the offset for PLUSW2 and is reloaded between the two rotates; MOVLW changes
    // no flags, so the carry still passes from one byte to the other.
    const Lines pair = {"movlw " + first, rotate + " PLUSW2, 1, 0", "movlw " + second, rotate + " PLUSW2, 1, 0"};
    // With W taken by the offsets, the count goes to FSR0L, so the old FSR0 does not survive. The
    // jump of -6 from entry 8 reaches the BCF at entry 2.
    auto loop = [&](int n) {
        return cat({{"movlw " + num(n), "movwf FSR0L, 0", "bcf STATUS, 0, 0"}, pair,
                    {"decfsz FSR0L, 1, 0", "OC_BRANCH -6"}});
    };
    const Lines clear = {"movlw " + first, "clrf PLUSW2, 0", "movlw " + second, "clrf PLUSW2, 0"};
    // For 8 the byte travels by way of FSR0L, because source and target need different offsets in
    // W. In the left shift at offset 3 that is: read offset 3, clear it, load 4, write. Counts 9
    // to 14 all loop here; the forms through W used at offset 0 would collide with the index.
    return {
        {0, {}},
        {1, cat({{"bcf STATUS, 0, 0"}, pair})},
        {2, loop(2)},
        {3, loop(3)},
        {4, loop(4)},
        {5, loop(5)},
        {6, loop(6)},
        {7, loop(7)},
        {8, cat({{"movlw " + first}, movff("PLUSW2", "FSR0L"), {"clrf PLUSW2, 0", "movlw " + second},
                 movff("FSR0L", "PLUSW2")})},
        {9, loop(9)},
        {10, loop(10)},
        {11, loop(11)},
        {12, loop(12)},
        {13, loop(13)},
        {14, loop(14)},
        {15, {"movlw " + first, rotateBack + " PLUSW2, 1, 0", "clrf PLUSW2, 0", "movlw " + second, "clrf PLUSW2, 0",
              rotateBack + " PLUSW2, 1, 0"}},
        {16, clear},
        {20, clear},
        {255, clear},
    };
}

} // namespace

TEST_F(Gen16ShiftTest, FrameVariableAtThreeShifted)
{
    // A left shift takes the zero in at the low byte, offset 3, and rotates back with RRCF for a
    // count of 15.
    expectCountTable("frame 3 <<=", [&](int n) { gen16FrameShlLiteral(3, n, pos()); },
                     farFrameRows("3", "4", "rlcf", "rrcf"));
    // The right shift swaps both pairs of arguments: it starts at the high byte, offset 4, and
    // rotates back with RLCF.
    expectCountTable("frame 3 >>=", [&](int n) { gen16FrameShrLiteral(3, n, pos()); },
                     farFrameRows("4", "3", "rrcf", "rlcf"));
    EXPECT_EQ(landsOn(runSequence([&] { gen16FrameShlLiteral(3, 9, pos()); }), 8), "#2: bcf STATUS, 0, 0");
}

// The mirror image of the left shift: counts that leave only high-byte bits work in W and store
// into the low byte. FSR2 again has to end on the low byte.
TEST_F(Gen16ShiftTest, FrameVariableAtZeroShiftedRight)
{
    const Lines step = {"movf POSTINC2, 1, 0", "bcf STATUS, 0, 0", "rrcf POSTDEC2, 1, 0", "rrcf INDF2, 1, 0"};
    // A step ends on the low byte through INDF2, so each pass has to include the MOVF that moves
    // up to the high byte. That is why this loop jumps back 5 entries and the left one 4.
    auto loop = [&](int n) { return cat({{"movlw " + num(n)}, step, {"decfsz WREG, 1, 0", "OC_BRANCH -5"}}); };
    // PREINC2 moves to the high byte before reading it, and POSTDEC2 clears it on the way back
    // down. For 13 and a high byte of 0xB4, AND 224 gives 0xA0, the swap 0x0A and one rotation
    // right 0x05, which is 0xB4 >> 5.
    auto throughW = [](const Lines &shift) {
        return cat({{"movf PREINC2, 0, 0", "clrf POSTDEC2, 0"}, shift, {"movwf INDF2, 0"}});
    };
    const Lines rl = {"rlncf WREG, 1, 0"};
    const Lines rr = {"rrncf WREG, 1, 0"};
    const Lines sw = {"swapf WREG, 1, 0"};
    const Lines clear = {"clrf POSTINC2, 0", "clrf POSTDEC2, 0"};
    expectCountTable("frame 0 >>=", [&](int n) { gen16FrameShrLiteral(0, n, pos()); },
                     {
                         {0, {}},
                         {1, step},
                         {2, loop(2)},
                         {3, loop(3)},
                         {4, loop(4)},
                         {5, loop(5)},
                         {6, loop(6)},
                         {7, loop(7)},
                         {8, cat({{"movf POSTINC2, 1, 0"}, movff("POSTDEC2", "POSTINC2"), {"clrf POSTDEC2, 0"}})},
                         {9, throughW(cat({{"andlw 254"}, rr}))},
                         {10, throughW(cat({{"andlw 252"}, rr, rr}))},
                         {11, loop(11)},
                         {12, throughW(cat({{"andlw 240"}, sw}))},
                         {13, throughW(cat({{"andlw 224"}, sw, rr}))},
                         {14, throughW(cat({{"andlw 192"}, rl, rl}))},
                         {15, {"rlcf PREINC2, 1, 0", "clrf POSTDEC2, 0", "clrf INDF2, 0", "rlcf INDF2, 1, 0"}},
                         {16, clear},
                         {20, clear},
                         {255, clear},
                     });
    // The loop goes back to the MOVF that steps onto the high byte.
    EXPECT_EQ(landsOn(runSequence([&] { gen16FrameShrLiteral(0, 11, pos()); }), 6), "#1: movf POSTINC2, 1, 0");
}

// The count is cut to 8 bits before a form is chosen: 256 leaves 0 and emits nothing, 257 leaves 1
// and gives the single unrolled step, high byte at offset 4 first.
TEST_F(Gen16ShiftTest, FrameShiftsUseTheLowByteOfTheCount)
{
    const SourcePos p = pos();
    expectSequences({
        {"frame 0 <<= 256 is nothing", [&] { gen16FrameShlLiteral(0, 256, p); }, {}},
        {"frame 3 >>= 257 is >>= 1", [&] { gen16FrameShrLiteral(3, 257, p); },
         {"bcf STATUS, 0, 0", "movlw 4", "rrcf PLUSW2, 1, 0", "movlw 3", "rrcf PLUSW2, 1, 0"}},
    });
}
