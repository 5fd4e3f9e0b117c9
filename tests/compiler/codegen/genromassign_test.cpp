// Program-memory compound assignments of 24 and 32 bits and of floats, as
// golden tables, with the landing of every early exit and loop branch.
#include "wideseq_fixture.h"

#include <initializer_list>

#include "genromassign.h"
#include "ltinstop.h"
#include "seqlines.h"

namespace {

using seqlines::at;
using seqlines::cat;

using Lines = std::vector<std::string>;

// Symbols shared by the golden tables. The step constants and the calls vary from test to test
// while the operands stay the same, so the expected text can name s, fs and d directly.
class RomAssignTest : public WideSeqTest {
protected:
    void SetUp() override
    {
        // The base fixture goes first, because var() below creates its symbols in the state that
        // fixture prepares.
        WideSeqTest::SetUp();
        // Four bytes cover the widest case: the 32-bit forms reach s + 3 and d + 3, while the
        // 24-bit forms stop at offset 2.
        s = var("s", 4);
        // The far variable is the one passed with BANKED, so its reads end in ", 1" where those of
        // s end in ", 0".
        fs = var("fs", 4, V_FAR);
        d = var("d", 4);
    }

    SymOffset s{}, fs{}, d{};
    // Passed as the destination when the value of ++ or -- is not used. The expected lists for it
    // hold no movff, and that is what makes the early exits possible.
    const SymOffset none{};
};

// Each byte is read into TABLAT, changed there and written back before the next one is read. The
// carry has to survive from one addwfc or subwfb to the next, which works because tblrd, tblwt and
// movf leave it alone. The subtractions take W away from TABLAT, so the source byte goes into W
// and the object stays the minuend.
TEST_F(RomAssignTest, OpAssignCarriesAcrossTheTableInstructions)
{
    const SourcePos p = pos();
    // TABLAT keeps access bit 0 even where the source is banked, since the bit belongs to each
    // operand. The last byte is written with a plain tblwt, so the table pointer stays on it. XOR
    // has no carry and uses the same opcode for all bytes, which is why the generator takes the
    // first and the following opcode separately.
    expectSequences({
        {"24: += s", [&] { gen24RomOpAssign(ADDWF, ADDWFC, s, ACCESS_BANK, p); },
         {"movf s, 0, 0", "tblrd", "addwf TABLAT, 1, 0", "tblwtpostinc", "tblrd", "movf s + 1, 0, 0",
          "addwfc TABLAT, 1, 0", "tblwtpostinc", "tblrd", "movf s + 2, 0, 0", "addwfc TABLAT, 1, 0", "tblwt"}},
        {"24: ^= a banked source, read with its access bit", [&] { gen24RomOpAssign(XORWF, XORWF, fs, BANKED, p); },
         {"movf fs, 0, 1", "tblrd", "xorwf TABLAT, 1, 0", "tblwtpostinc", "tblrd", "movf fs + 1, 0, 1",
          "xorwf TABLAT, 1, 0", "tblwtpostinc", "tblrd", "movf fs + 2, 0, 1", "xorwf TABLAT, 1, 0", "tblwt"}},
        {"32: -= s", [&] { gen32RomOpAssign(SUBWF, SUBWFB, s, ACCESS_BANK, p); },
         {"movf s, 0, 0", "tblrd", "subwf TABLAT, 1, 0", "tblwtpostinc", "tblrd", "movf s + 1, 0, 0",
          "subwfb TABLAT, 1, 0", "tblwtpostinc", "tblrd", "movf s + 2, 0, 0", "subwfb TABLAT, 1, 0",
          "tblwtpostinc", "tblrd", "movf s + 3, 0, 0", "subwfb TABLAT, 1, 0", "tblwt"}},
    });
}

// Without a copy, the zero step bytes above the highest non-zero one need no addition: a branch
// leaves if nothing carries, and otherwise the byte changes by exactly one. For example 0x0000FF +
// 1 turns byte 0 into 00 with a carry, passes the first BNC, makes byte 1 01 without a carry and
// leaves at the second.
TEST_F(RomAssignTest, StatementIncrementsLeaveOnceNoCarryComes)
{
    const SourcePos p = pos();
    // INCF sets the carry on this core, so the branch after the write can test it; the table write
    // in between does not touch the flags.
    const Lines incByte = {"tblrd", "incf TABLAT, 1, 0", "tblwtpostinc"};
    // The last byte has nothing above it, so it is followed by no branch and the pointer does not
    // advance.
    const Lines incLast = {"tblrd", "incf TABLAT, 1, 0", "tblwt"};
    // DECF leaves the carry clear on a borrow, the reverse of INCF, so the exit for these bytes is
    // BC instead of BNC.
    const Lines decByte = {"tblrd", "decf TABLAT, 1, 0", "tblwtpostinc"};
    const Lines decLast = {"tblrd", "decf TABLAT, 1, 0", "tblwt"};
    // A zero step byte below a non-zero one still gets its movlw 0 and addition, because that sets
    // up the carry for the byte above: adding 0 clears it, and subtracting 0 sets it, meaning no
    // borrow. For 0x0100 the step bytes are 0, 1, 0, so bytes 0 and 1 are added and only byte 2
    // becomes a conditional increment. For 0x010000 the highest byte is itself non-zero and no
    // exit remains.
    expectSequences({
        {"24 pre ++ by 1", [&] { gen24RomPreInc(none, 1, p); },
         cat({incByte, {"OC_BNC 8"}, incByte, {"OC_BNC 4"}, incLast})},
        {"24 post ++ by 1: the same without a copy", [&] { gen24RomPostInc(none, 1, p); },
         cat({incByte, {"OC_BNC 8"}, incByte, {"OC_BNC 4"}, incLast})},
        {"24 by 5", [&] { gen24RomPreInc(none, 5, p); },
         cat({{"tblrd", "movlw 5", "addwf TABLAT, 1, 0", "tblwtpostinc", "OC_BNC 8"}, incByte, {"OC_BNC 4"},
              incLast})},
        {"24 by 0x0100: the middle byte is added without an exit",
         [&] { gen24RomPreInc(none, 0x0100, p); },
         cat({{"tblrd", "movlw 0", "addwf TABLAT, 1, 0", "tblwtpostinc", "tblrd", "movlw 1", "addwfc TABLAT, 1, 0",
               "tblwtpostinc", "OC_BNC 4"},
              incLast})},
        {"24 by 0x010000: a zero step byte below a non-zero one is added",
         [&] { gen24RomPreInc(none, 0x010000, p); },
         {"tblrd", "movlw 0", "addwf TABLAT, 1, 0", "tblwtpostinc", "tblrd", "movlw 0", "addwfc TABLAT, 1, 0",
          "tblwtpostinc", "tblrd", "movlw 1", "addwfc TABLAT, 1, 0", "tblwt"}},
        {"32 pre ++ by 1", [&] { gen32RomPreInc(none, 1, p); },
         cat({incByte, {"OC_BNC 12"}, incByte, {"OC_BNC 8"}, incByte, {"OC_BNC 4"}, incLast})},
        {"32 by 0x030000", [&] { gen32RomPostInc(none, 0x030000, p); },
         cat({{"tblrd", "movlw 0", "addwf TABLAT, 1, 0", "tblwtpostinc", "tblrd", "movlw 0", "addwfc TABLAT, 1, 0",
               "tblwtpostinc", "tblrd", "movlw 3", "addwfc TABLAT, 1, 0", "tblwtpostinc", "OC_BNC 4"},
              incLast})},
        {"24 pre -- by 1: BC leaves once no borrow comes", [&] { gen24RomPreDec(none, 1, p); },
         cat({decByte, {"OC_BC 8"}, decByte, {"OC_BC 4"}, decLast})},
        {"24 post -- by 0x0200", [&] { gen24RomPostDec(none, 0x0200, p); },
         cat({{"tblrd", "movlw 0", "subwf TABLAT, 1, 0", "tblwtpostinc", "tblrd", "movlw 2", "subwfb TABLAT, 1, 0",
               "tblwtpostinc", "OC_BC 4"},
              decLast})},
        {"32 pre -- by 1", [&] { gen32RomPreDec(none, 1, p); },
         cat({decByte, {"OC_BC 12"}, decByte, {"OC_BC 8"}, decByte, {"OC_BC 4"}, decLast})},
        {"32 post -- by 7", [&] { gen32RomPostDec(none, 7, p); },
         cat({{"tblrd", "movlw 7", "subwf TABLAT, 1, 0", "tblwtpostinc", "OC_BC 12"}, decByte, {"OC_BC 8"}, decByte,
              {"OC_BC 4"}, decLast})},
    });
}

// The displacement counts words from the branch itself, so the index plus the operand gives the
// landing. All exits of one sequence must meet just past its last tblwt; a wrong count would land
// inside a later byte's update.
TEST_F(RomAssignTest, EarlyExitsLandAtTheEnd)
{
    const SourcePos p = pos();
    // Each upper byte costs four words with its branch, or three for the last: 3 + 8 and 7 + 4
    // both give 11.
    EXPECT_EQ(landings([&] { gen24RomPreInc(none, 1, p); }),
              (Lines{"3 OC_BNC 8 -> #11: end", "7 OC_BNC 4 -> #11: end"}));
    // Bytes 0 and 1 take four words each, so the only branch sits at 8 and lands at 8 + 4 = 12.
    EXPECT_EQ(landings([&] { gen24RomPreInc(none, 0x0100, p); }), (Lines{"8 OC_BNC 4 -> #12: end"}));
    EXPECT_EQ(landings([&] { gen32RomPreDec(none, 1, p); }),
              (Lines{"3 OC_BC 12 -> #15: end", "7 OC_BC 8 -> #15: end", "11 OC_BC 4 -> #15: end"}));
    // The movlw for 0x2A makes byte 0 one word longer than the plain increment, which moves each
    // branch and the end up by one: 4 + 12 = 16.
    EXPECT_EQ(landings([&] { gen32RomPostInc(none, 0x2A, p); }),
              (Lines{"4 OC_BNC 12 -> #16: end", "8 OC_BNC 8 -> #16: end", "12 OC_BNC 4 -> #16: end"}));
}

// With a destination every byte must be copied, changed or not, so no branch may leave early and
// all upper bytes are added with carry. The pre forms copy TABLAT after the change and the post
// forms before it. The movff between two additions is harmless, as it alters neither W nor the
// carry.
TEST_F(RomAssignTest, IncrementsWithACopy)
{
    const SourcePos p = pos();
    // MOVFF takes two words and is listed as two lines.
    auto movff = [](const std::string &src, const std::string &dst) { return Lines{"movff " + src, "word2 " + dst}; };
    const Lines toD0 = movff("TABLAT", "d");
    auto toD = [&](int i) { return movff("TABLAT", at("d", i)); };
    // Step bytes count from the least significant: 0x020301 gives 1, 3, 2. A first byte of 1
    // becomes incf or decf in the pre and post forms alike; any other value, 0 included, is loaded
    // and added or subtracted.
    expectSequences({
        {"24 pre by 1: the last step byte equals the one before, W still holds it",
         [&] { gen24RomPreInc(d, 1, p); },
         cat({{"tblrd", "incf TABLAT, 1, 0"}, toD0, {"tblwtpostinc", "tblrd", "movlw 0", "addwfc TABLAT, 1, 0",
                                                     "tblwtpostinc"},
              toD(1), {"tblrd", "addwfc TABLAT, 1, 0", "tblwt"}, toD(2)})},
        {"24 pre by 0x020301", [&] { gen24RomPreInc(d, 0x020301, p); },
         cat({{"tblrd", "movlw 1", "addwf TABLAT, 1, 0"}, toD0,
              {"tblwtpostinc", "tblrd", "movlw 3", "addwfc TABLAT, 1, 0", "tblwtpostinc"}, toD(1),
              {"tblrd", "movlw 2", "addwfc TABLAT, 1, 0", "tblwt"}, toD(2)})},
        {"24 post by 1: each byte copied before its change, every upper step byte loaded",
         [&] { gen24RomPostInc(d, 1, p); },
         cat({{"tblrd"}, toD0, {"incf TABLAT, 1, 0", "tblwtpostinc", "tblrd"}, toD(1),
              {"movlw 0", "addwfc TABLAT, 1, 0", "tblwtpostinc", "tblrd"}, toD(2),
              {"movlw 0", "addwfc TABLAT, 1, 0", "tblwt"}})},
        {"24 pre -- by 1", [&] { gen24RomPreDec(d, 1, p); },
         cat({{"tblrd", "decf TABLAT, 1, 0"}, toD0, {"tblwtpostinc", "tblrd", "movlw 0", "subwfb TABLAT, 1, 0",
                                                     "tblwtpostinc"},
              toD(1), {"tblrd", "subwfb TABLAT, 1, 0", "tblwt"}, toD(2)})},
        {"32 pre by 1: bytes 1 and 2 load their step byte, byte 3 only when it differs",
         [&] { gen32RomPreInc(d, 1, p); },
         cat({{"tblrd", "incf TABLAT, 1, 0"}, toD0,
              {"tblwtpostinc", "tblrd", "movlw 0", "addwfc TABLAT, 1, 0", "tblwtpostinc"}, toD(1),
              {"tblrd", "movlw 0", "addwfc TABLAT, 1, 0", "tblwtpostinc"}, toD(2),
              {"tblrd", "addwfc TABLAT, 1, 0", "tblwt"}, toD(3)})},
        {"32 pre by 0x01000000", [&] { gen32RomPreInc(d, 0x01000000, p); },
         cat({{"tblrd", "movlw 0", "addwf TABLAT, 1, 0"}, toD0,
              {"tblwtpostinc", "tblrd", "movlw 0", "addwfc TABLAT, 1, 0", "tblwtpostinc"}, toD(1),
              {"tblrd", "movlw 0", "addwfc TABLAT, 1, 0", "tblwtpostinc"}, toD(2),
              {"tblrd", "movlw 1", "addwfc TABLAT, 1, 0", "tblwt"}, toD(3)})},
        {"32 post -- by 0x0100", [&] { gen32RomPostDec(d, 0x0100, p); },
         cat({{"tblrd"}, toD0, {"movlw 0", "subwf TABLAT, 1, 0", "tblwtpostinc", "tblrd"}, toD(1),
              {"movlw 1", "subwfb TABLAT, 1, 0", "tblwtpostinc", "tblrd"}, toD(2),
              {"movlw 0", "subwfb TABLAT, 1, 0", "tblwtpostinc", "tblrd"}, toD(3),
              {"movlw 0", "subwfb TABLAT, 1, 0", "tblwt"}})},
    });
}

// The object is read into operand A byte 0 first, the routine called, and
// the result written back from the most significant byte down.
TEST_F(RomAssignTest, MulDivModAssignsWriteBackTheirResultRegisters)
{
    const SourcePos p = pos();
    // AARGB0 is the most significant byte, so the object's byte 0 goes to AARGB2. The last read
    // does not advance, leaving the pointer on the top byte, where the write-back starts.
    const Lines read24 = {"tblrdpostinc", "movff TABLAT", "word2 AARGB2", "tblrdpostinc", "movff TABLAT",
                          "word2 AARGB1", "tblrd", "movff TABLAT", "word2 AARGB0"};
    const Lines read32 = {"tblrdpostinc", "movff TABLAT", "word2 AARGB3", "tblrdpostinc", "movff TABLAT",
                          "word2 AARGB2", "tblrdpostinc", "movff TABLAT", "word2 AARGB1", "tblrd",
                          "movff TABLAT", "word2 AARGB0"};
    auto call = [](const std::string &routine) { return Lines{"call " + routine + ", 0", "word2 " + routine}; };
    // Registers are given most significant first, matching the downward walk of the pointer.
    auto back = [](std::initializer_list<const char *> regs) {
        Lines out;
        std::size_t i = 0;
        for (const char *r : regs) {
            out.push_back(std::string("movff ") + r);
            out.push_back("word2 TABLAT");
            // Only the last register gets a tblwt without a decrement, so the pointer ends on byte
            // 0 again. With three registers i reaches 1 and 2 for tblwtpostdec and 3 for tblwt.
            out.push_back(++i == regs.size() ? "tblwt" : "tblwtpostdec");
        }
        return out;
    };
    // A product is wider than the object, so just its low bytes return: AARGB3 to AARGB5 for 24
    // bits. Quotient and remainder come from the same routine and differ only in the registers
    // read. The 32-bit multiplications share one routine, as the low 32 bits do not depend on the
    // sign. Only operand A is loaded here. The flag 1 places the float's top byte in AEXP, and 0
    // uses the integer order.
    expectSequences({
        {"24 *= signed", [&] { gen24RomMulAssignS(p); },
         cat({read24, call("FXM2424S"), back({"AARGB3", "AARGB4", "AARGB5"})})},
        {"24 *= unsigned", [&] { gen24RomMulAssignU(p); },
         cat({read24, call("FXM2424U"), back({"AARGB3", "AARGB4", "AARGB5"})})},
        {"24 /= signed", [&] { gen24RomDivAssignS(p); },
         cat({read24, call("FXD2424S"), back({"AARGB0", "AARGB1", "AARGB2"})})},
        {"24 /= unsigned", [&] { gen24RomDivAssignU(p); },
         cat({read24, call("FXD2424U"), back({"AARGB0", "AARGB1", "AARGB2"})})},
        {"24 %= signed", [&] { gen24RomModAssignS(p); },
         cat({read24, call("FXD2424S"), back({"REMB0", "REMB1", "REMB2"})})},
        {"24 %= unsigned", [&] { gen24RomModAssignU(p); },
         cat({read24, call("FXD2424U"), back({"REMB0", "REMB1", "REMB2"})})},
        {"32 *= signed", [&] { gen32RomMulAssignS(p); },
         cat({read32, call("FXM3232"), back({"AARGB4", "AARGB5", "AARGB6", "AARGB7"})})},
        {"32 *= unsigned", [&] { gen32RomMulAssignU(p); },
         cat({read32, call("FXM3232"), back({"AARGB4", "AARGB5", "AARGB6", "AARGB7"})})},
        {"32 /= signed", [&] { gen32RomDivAssignS(p); },
         cat({read32, call("FXD3232S"), back({"AARGB0", "AARGB1", "AARGB2", "AARGB3"})})},
        {"32 /= unsigned", [&] { gen32RomDivAssignU(p); },
         cat({read32, call("FXD3232U"), back({"AARGB0", "AARGB1", "AARGB2", "AARGB3"})})},
        {"32 %= signed", [&] { gen32RomModAssignS(p); },
         cat({read32, call("FXD3232S"), back({"REMB0", "REMB1", "REMB2", "REMB3"})})},
        {"32 %= unsigned", [&] { gen32RomModAssignU(p); },
         cat({read32, call("FXD3232U"), back({"REMB0", "REMB1", "REMB2", "REMB3"})})},
        {"float *= through FPM32", [&] { genFRomCallAssign(tsFPM32, 1, p); },
         cat({{"tblrdpostinc", "movff TABLAT", "word2 AARGB2", "tblrdpostinc", "movff TABLAT", "word2 AARGB1",
               "tblrdpostinc", "movff TABLAT", "word2 AARGB0", "tblrd", "movff TABLAT", "word2 AEXP"},
              call("FPM32"), back({"AEXP", "AARGB0", "AARGB1", "AARGB2"})})},
        {"float /= with the integer layout", [&] { genFRomCallAssign(tsFPD32, 0, p); },
         cat({read32, call("FPD32"), back({"AARGB0", "AARGB1", "AARGB2", "AARGB3"})})},
    });
}

// The top byte stays in TABLAT while the lower ones wait in INDF1 and PRODL, plus PRODH for 32
// bits. The xorlw 0 tests W without changing it; without that test a count of 0 would wrap in
// decfsz and run 256 rounds.
TEST_F(RomAssignTest, ShiftAssignsByW)
{
    const SourcePos p = pos();
    // Left shifts rotate from byte 0 up and right shifts from the top byte down, so the carry
    // takes a bit between neighbours. Shifting 0x000080 left once empties INDF1, sets the carry
    // and leaves 1 in PRODL: 0x000100. The top byte is written first with no movff, being in
    // TABLAT already.
    expectSequences({
        {"24 <<= W", [&] { gen24RomShlAssign(p); },
         {"xorlw 0", "OC_BZ 21", "tblrdpostinc", "movff TABLAT", "word2 INDF1", "tblrdpostinc", "movff TABLAT",
          "word2 PRODL", "tblrd", "bcf STATUS, 0, 0", "rlcf INDF1, 1, 0", "rlcf PRODL, 1, 0", "rlcf TABLAT, 1, 0",
          "decfsz WREG, 1, 0", "OC_BRANCH -5", "tblwtpostdec", "movff PRODL", "word2 TABLAT", "tblwtpostdec",
          "movff INDF1", "word2 TABLAT", "tblwt"}},
        {"24 >>= W", [&] { gen24RomShrAssign(p); },
         {"xorlw 0", "OC_BZ 21", "tblrdpostinc", "movff TABLAT", "word2 INDF1", "tblrdpostinc", "movff TABLAT",
          "word2 PRODL", "tblrd", "bcf STATUS, 0, 0", "rrcf TABLAT, 1, 0", "rrcf PRODL, 1, 0", "rrcf INDF1, 1, 0",
          "decfsz WREG, 1, 0", "OC_BRANCH -5", "tblwtpostdec", "movff PRODL", "word2 TABLAT", "tblwtpostdec",
          "movff INDF1", "word2 TABLAT", "tblwt"}},
        {"32 <<= W", [&] { gen32RomShlAssign(p); },
         {"xorlw 0", "OC_BZ 28", "tblrdpostinc", "movff TABLAT", "word2 INDF1", "tblrdpostinc", "movff TABLAT",
          "word2 PRODL", "tblrdpostinc", "movff TABLAT", "word2 PRODH", "tblrd", "bcf STATUS, 0, 0",
          "rlcf INDF1, 1, 0", "rlcf PRODL, 1, 0", "rlcf PRODH, 1, 0", "rlcf TABLAT, 1, 0", "decfsz WREG, 1, 0",
          "OC_BRANCH -6", "tblwtpostdec", "movff PRODH", "word2 TABLAT", "tblwtpostdec", "movff PRODL",
          "word2 TABLAT", "tblwtpostdec", "movff INDF1", "word2 TABLAT", "tblwt"}},
        {"32 >>= W", [&] { gen32RomShrAssign(p); },
         {"xorlw 0", "OC_BZ 28", "tblrdpostinc", "movff TABLAT", "word2 INDF1", "tblrdpostinc", "movff TABLAT",
          "word2 PRODL", "tblrdpostinc", "movff TABLAT", "word2 PRODH", "tblrd", "bcf STATUS, 0, 0",
          "rrcf TABLAT, 1, 0", "rrcf PRODH, 1, 0", "rrcf PRODL, 1, 0", "rrcf INDF1, 1, 0", "decfsz WREG, 1, 0",
          "OC_BRANCH -6", "tblwtpostdec", "movff PRODH", "word2 TABLAT", "tblwtpostdec", "movff PRODL",
          "word2 TABLAT", "tblwtpostdec", "movff INDF1", "word2 TABLAT", "tblwt"}},
    });
}

// A zero count skips the whole sequence; the loop returns to its BCF.
TEST_F(RomAssignTest, ShiftBranchesLandAtTheEndAndTheLoopHead)
{
    const SourcePos p = pos();
    // The loop must include the BCF: the last rotate leaves the bit shifted out in the carry, and
    // without clearing it that bit would enter at the other end in the next round. Here 14 - 5 =
    // 9.
    EXPECT_EQ(landings([&] { gen24RomShlAssign(p); }),
              (Lines{"1 OC_BZ 21 -> #22: end", "14 OC_BRANCH -5 -> #9: bcf STATUS, 0, 0"}));
    // The fourth byte adds three words to the read, one rotate to the loop and three words to the
    // write-back, so the exit grows from 21 to 28 and the loop from 5 to 6.
    EXPECT_EQ(landings([&] { gen32RomShrAssign(p); }),
              (Lines{"1 OC_BZ 28 -> #29: end", "18 OC_BRANCH -6 -> #12: bcf STATUS, 0, 0"}));
}

} // namespace
