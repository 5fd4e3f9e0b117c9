// The simulator's instructions: each case runs a few words from 0x200 and
// checks W, the bytes written, STATUS and the program counter afterwards.
#include <sstream>

#include <gtest/gtest.h>

#include "dalvocpu.h"
#include "dalvoencode.h"

using namespace dalvoenc;
using dalvo::Cpu;
using dalvo::Outcome;

namespace {

// Expected program counters in the tables count from here, two bytes to a word: after a single
// one-word instruction the counter is 0x202, after a two-word one 0x204.
constexpr std::uint32_t kOrigin = 0x200;
// It also fixes the limits that some rows test: 0x1F234 is a valid GOTO target, 0x20000 is the
// first address outside, and a table read at 0x3F0000 lies beyond the end and gives 0.
constexpr std::uint32_t kProgramSize = 0x20000;  // past 64 KB, for the table pointer's upper byte

// Rows join these masks with |. A STATUS entry is compared as a whole byte, so a flag left out of
// the expected value must be clear, not merely unchecked.
constexpr std::uint8_t C = dalvo::kC, DC = dalvo::kDC, Z = dalvo::kZ, OV = dalvo::kOV, N = dalvo::kN;
// W, STATUS and BSR are named by their data addresses, so a row can set and check them with the
// same address and value pairs as ordinary bytes.
constexpr std::uint16_t W = sfr::WREG, STATUS = sfr::STATUS, BSR = sfr::BSR;
// With a = 0 the operand 0x20 is also data address 0x20, whatever BSR holds. With a = 1 the bank
// counts: after MOVLB 3, operand 0x45 means 0x345.
constexpr std::uint16_t F = 0x20;  // an access-bank byte (a = 0)

// Only what a row lists in its expected bytes is compared, plus the program counter. A row with an
// empty list, such as CPFSLT, is judged by its counter alone. To show that something stays
// unchanged, a row has to list it, as the SWAPF row does with STATUS.
struct Case {
    const char *name;
    // Loaded from kOrigin on. A two-word instruction takes two entries, which is why program()
    // joins single words with the results of movff(), call() or lfsr().
    Words words;
    // Written before the first step, in list order. Rows leave out what they need to be zero: the
    // PREINC0 row sets only FSR0L and relies on FSR0H starting at 0.
    std::vector<Byte> before;  // data bytes set first (W, STATUS and FSRs among them)
    // Counts instructions executed, not words. The RCALL and RETLW row holds three words but takes
    // two steps, since the call jumps over the SLEEP and the return lands on it without running
    // it.
    int steps;
    std::vector<Byte> after;   // data bytes expected afterwards
    // Branch offsets count words from the following instruction: BC with 0x10 gives 0x202 + 2 *
    // 0x10 = 0x222, and BNC with 0xFE, which is -2, gives 0x202 - 4 = 0x1FE. A skip over a
    // two-word instruction ends at 0x202 + 4 = 0x206.
    std::uint32_t pc;          // expected program counter
};

// GoogleTest finds this function by the argument's namespace and uses it to show the parameter.
// Without it a failing row would be shown as a dump of the bytes of the struct.
void PrintTo(const Case &c, std::ostream *out) { *out << c.name; }

// Operand orders: f, d, a / f, b, a / f, a.
const Case kCases[] = {
    // Addition: every flag.
    {"ADDWF carry, zero and overflow", {op(ADDWF, {F, 1, 0})}, {{W, 0x80}, {F, 0x80}}, 1,
     {{W, 0x80}, {F, 0x00}, {STATUS, C | Z | OV}}, 0x202},
    {"ADDWF carry, digit carry and zero into W", {op(ADDWF, {F, 0, 0})}, {{W, 0x78}, {F, 0x88}}, 1,
     {{W, 0x00}, {F, 0x88}, {STATUS, C | DC | Z}}, 0x202},
    {"ADDWF overflow and negative with digit carry", {op(ADDWF, {F, 1, 0})}, {{W, 0x01}, {F, 0x7F}}, 1,
     {{W, 0x01}, {F, 0x80}, {STATUS, DC | OV | N}}, 0x202},
    {"ADDWF clears the flags it does not set", {op(ADDWF, {F, 1, 0})},
     {{W, 0x01}, {F, 0x01}, {STATUS, C | DC | Z | OV | N}}, 1, {{F, 0x02}, {STATUS, 0}}, 0x202},
    {"ADDWFC adds the carry", {op(ADDWFC, {F, 1, 0})}, {{W, 0x00}, {F, 0xFF}, {STATUS, C}}, 1,
     {{F, 0x00}, {STATUS, C | DC | Z}}, 0x202},
    {"ADDLW", {op(ADDLW, {0x0F})}, {{W, 0xF1}}, 1, {{W, 0x00}, {STATUS, C | DC | Z}}, 0x202},
    // Subtraction: C and DC mean no borrow.
    {"SUBWF without borrow", {op(SUBWF, {F, 1, 0})}, {{W, 0x03}, {F, 0x05}}, 1, {{F, 0x02}, {STATUS, C | DC}},
     0x202},
    {"SUBWF with borrow", {op(SUBWF, {F, 0, 0})}, {{W, 0x05}, {F, 0x03}}, 1, {{W, 0xFE}, {F, 0x03}, {STATUS, N}},
     0x202},
    {"SUBWF signed overflow", {op(SUBWF, {F, 1, 0})}, {{W, 0x01}, {F, 0x80}}, 1,
     {{F, 0x7F}, {STATUS, C | OV}}, 0x202},
    {"SUBWFB subtracts the borrow", {op(SUBWFB, {F, 1, 0})}, {{W, 0x00}, {F, 0x00}, {STATUS, 0}}, 1,
     {{F, 0xFF}, {STATUS, N}}, 0x202},
    {"SUBWFB without borrow in", {op(SUBWFB, {F, 1, 0})}, {{W, 0x01}, {F, 0x01}, {STATUS, C}}, 1,
     {{F, 0x00}, {STATUS, C | DC | Z}}, 0x202},
    {"SUBFWB: W minus f", {op(SUBFWB, {F, 1, 0})}, {{W, 0x10}, {F, 0x01}, {STATUS, C}}, 1,
     {{W, 0x10}, {F, 0x0F}, {STATUS, C}}, 0x202},
    {"SUBFWB minus the borrow", {op(SUBFWB, {F, 0, 0})}, {{W, 0x10}, {F, 0x01}, {STATUS, 0}}, 1,
     {{W, 0x0E}, {F, 0x01}, {STATUS, C}}, 0x202},
    {"SUBFWB borrowing", {op(SUBFWB, {F, 0, 0})}, {{W, 0x00}, {F, 0x01}, {STATUS, C}}, 1,
     {{W, 0xFF}, {STATUS, N}}, 0x202},
    {"SUBLW: k minus W", {op(SUBLW, {0x10})}, {{W, 0x20}}, 1, {{W, 0xF0}, {STATUS, DC | N}}, 0x202},
    // A 3-byte subtraction 0x010000 - 0x000001 through the borrow chain.
    {"SUBWF and SUBWFB over 3 bytes",
     {op(MOVLW, {1}), op(SUBWF, {F, 1, 0}), op(MOVLW, {0}), op(SUBWFB, {F + 1, 1, 0}), op(SUBWFB, {F + 2, 1, 0})},
     {{F, 0x00}, {F + 1, 0x00}, {F + 2, 0x01}}, 5,
     {{F, 0xFF}, {F + 1, 0xFF}, {F + 2, 0x00}, {STATUS, C | DC | Z}}, 0x20A},
    // Increments, decrements, negation.
    {"INCF wrapping to zero", {op(INCF, {F, 1, 0})}, {{F, 0xFF}}, 1, {{F, 0x00}, {STATUS, C | DC | Z}}, 0x202},
    {"INCF into W overflowing", {op(INCF, {F, 0, 0})}, {{F, 0x7F}}, 1, {{W, 0x80}, {F, 0x7F}, {STATUS, DC | OV | N}},
     0x202},
    {"DECF below zero borrows", {op(DECF, {F, 1, 0})}, {{F, 0x00}, {STATUS, C}}, 1, {{F, 0xFF}, {STATUS, N}}, 0x202},
    {"DECF to zero", {op(DECF, {F, 1, 0})}, {{F, 0x01}}, 1, {{F, 0x00}, {STATUS, C | DC | Z}}, 0x202},
    {"NEGF of 0x80 overflows", {op(NEGF, {F, 0})}, {{F, 0x80}}, 1, {{F, 0x80}, {STATUS, DC | OV | N}}, 0x202},
    {"NEGF of 0", {op(NEGF, {F, 0})}, {{F, 0x00}}, 1, {{F, 0x00}, {STATUS, C | DC | Z}}, 0x202},
    {"NEGF of 1", {op(NEGF, {F, 0})}, {{F, 0x01}}, 1, {{F, 0xFF}, {STATUS, N}}, 0x202},
    // Logic: Z and N only.
    {"ANDWF to zero", {op(ANDWF, {F, 0, 0})}, {{W, 0xF0}, {F, 0x0F}, {STATUS, C | OV}}, 1,
     {{W, 0x00}, {STATUS, C | OV | Z}}, 0x202},
    {"IORWF negative", {op(IORWF, {F, 1, 0})}, {{W, 0x80}, {F, 0x01}}, 1, {{F, 0x81}, {STATUS, N}}, 0x202},
    {"XORWF", {op(XORWF, {F, 1, 0})}, {{W, 0xFF}, {F, 0x0F}}, 1, {{F, 0xF0}, {STATUS, N}}, 0x202},
    {"ANDLW, IORLW, XORLW", {op(ANDLW, {0x3C}), op(IORLW, {0x81}), op(XORLW, {0xBD})}, {{W, 0xFF}}, 3,
     {{W, 0x00}, {STATUS, Z}}, 0x206},
    {"COMF", {op(COMF, {F, 1, 0})}, {{F, 0xFF}}, 1, {{F, 0x00}, {STATUS, Z}}, 0x202},
    {"MOVF sets Z and N", {op(MOVF, {F, 0, 0})}, {{F, 0x00}, {W, 0x55}, {STATUS, N}}, 1, {{W, 0x00}, {STATUS, Z}},
     0x202},
    {"SWAPF changes no flag", {op(SWAPF, {F, 1, 0})}, {{F, 0x12}, {STATUS, Z}}, 1, {{F, 0x21}, {STATUS, Z}}, 0x202},
    {"CLRF sets Z", {op(CLRF, {F, 0})}, {{F, 0x12}}, 1, {{F, 0x00}, {STATUS, Z}}, 0x202},
    {"SETF", {op(SETF, {F, 0})}, {{F, 0x12}}, 1, {{F, 0xFF}, {STATUS, 0}}, 0x202},
    // Rotates.
    {"RRCF through carry", {op(RRCF, {F, 1, 0})}, {{F, 0x01}, {STATUS, C}}, 1, {{F, 0x80}, {STATUS, C | N}}, 0x202},
    {"RLCF through carry", {op(RLCF, {F, 1, 0})}, {{F, 0x80}, {STATUS, 0}}, 1, {{F, 0x00}, {STATUS, C | Z}}, 0x202},
    {"RLCF brings the carry in", {op(RLCF, {F, 0, 0})}, {{F, 0x40}, {STATUS, C}}, 1,
     {{W, 0x81}, {F, 0x40}, {STATUS, N}}, 0x202},
    {"RRNCF", {op(RRNCF, {F, 1, 0})}, {{F, 0x01}, {STATUS, C}}, 1, {{F, 0x80}, {STATUS, C | N}}, 0x202},
    {"RLNCF", {op(RLNCF, {F, 1, 0})}, {{F, 0x80}}, 1, {{F, 0x01}, {STATUS, 0}}, 0x202},
    // Skips: a two-word instruction is skipped whole.
    {"CPFSGT skipping a two-word MOVFF", program({{op(CPFSGT, {F, 0})}, movff(0x21, 0x22)}),
     {{W, 0x04}, {F, 0x05}, {0x21, 0x77}}, 1, {{0x22, 0x00}, {STATUS, 0}}, 0x206},
    {"CPFSGT not skipping", program({{op(CPFSGT, {F, 0})}, movff(0x21, 0x22)}), {{W, 0x05}, {F, 0x05}}, 1, {},
     0x202},
    {"CPFSLT", {op(CPFSLT, {F, 0})}, {{W, 0x05}, {F, 0x04}}, 1, {}, 0x204},
    {"CPFSEQ", {op(CPFSEQ, {F, 0})}, {{W, 0x05}, {F, 0x05}}, 1, {}, 0x204},
    {"TSTFSZ", {op(TSTFSZ, {F, 0})}, {{F, 0x00}}, 1, {}, 0x204},
    {"DECFSZ reaching 0", {op(DECFSZ, {F, 1, 0})}, {{F, 0x01}, {STATUS, N}}, 1, {{F, 0x00}, {STATUS, N}}, 0x204},
    {"DECFSZ not reaching 0", {op(DECFSZ, {F, 1, 0})}, {{F, 0x02}}, 1, {{F, 0x01}}, 0x202},
    {"INCFSZ into W", {op(INCFSZ, {F, 0, 0})}, {{F, 0xFF}}, 1, {{W, 0x00}, {F, 0xFF}}, 0x204},
    {"DCFSNZ", {op(DCFSNZ, {F, 1, 0})}, {{F, 0x05}}, 1, {{F, 0x04}}, 0x204},
    {"INFSNZ reaching 0", {op(INFSNZ, {F, 1, 0})}, {{F, 0xFF}}, 1, {{F, 0x00}}, 0x202},
    {"BTFSC skipping a two-word CALL", program({{op(BTFSC, {F, 3, 0})}, call(0x400)}), {{F, 0xF7}}, 1, {}, 0x206},
    {"BTFSS skipping a two-word LFSR", program({{op(BTFSS, {F, 3, 0})}, lfsr(0, 0x123)}), {{F, 0x08}}, 1, {}, 0x206},
    {"BTFSS not skipping", {op(BTFSS, {F, 3, 0})}, {{F, 0xF7}}, 1, {}, 0x202},
    // Bits.
    {"BSF, BCF, BTG", {op(BSF, {F, 7, 0}), op(BCF, {F, 0, 0}), op(BTG, {F, 1, 0})}, {{F, 0x01}}, 3,
     {{F, 0x82}}, 0x206},
    // Products.
    {"MULWF 0xFF x 0xFF", {op(MULWF, {F, 0})}, {{W, 0xFF}, {F, 0xFF}, {STATUS, Z}}, 1,
     {{sfr::PRODH, 0xFE}, {sfr::PRODL, 0x01}, {W, 0xFF}, {STATUS, Z}}, 0x202},
    {"MULLW", {op(MULLW, {0x10})}, {{W, 0x21}}, 1, {{sfr::PRODH, 0x02}, {sfr::PRODL, 0x10}}, 0x202},
    // Moves and banks.
    {"MOVLW, MOVWF", {op(MOVLW, {0x42}), op(MOVWF, {F, 0})}, {}, 2, {{W, 0x42}, {F, 0x42}}, 0x204},
    {"MOVLB and a banked operand", {op(MOVLB, {3}), op(MOVWF, {0x45, 1})}, {{W, 0x99}}, 2,
     {{BSR, 3}, {0x345, 0x99}, {0x45, 0x00}}, 0x204},
    {"the access bank reaches the registers", {op(MOVWF, {sfr::PRODL & 0xFF, 0})}, {{W, 0x5A}}, 1,
     {{sfr::PRODL, 0x5A}}, 0x202},
    {"an access-bank operand ignores BSR", {op(INCF, {F, 1, 0})}, {{BSR, 5}, {F, 1}, {0x520, 7}}, 1,
     {{F, 2}, {0x520, 7}}, 0x202},
    {"MOVFF across banks", movff(0x123, 0x456), {{0x123, 0x9C}}, 1, {{0x456, 0x9C}}, 0x204},
    {"MOVFF to WREG", movff(0x123, sfr::WREG), {{0x123, 0x9C}, {STATUS, 0}}, 1, {{W, 0x9C}, {STATUS, 0}}, 0x204},
    {"LFSR", lfsr(2, 0xABC), {}, 1, {{sfr::FSR2L, 0xBC}, {sfr::FSR2H, 0x0A}}, 0x204},
    // Indirect registers.
    {"PLUSW2 with W = 0xFE reaching FSR2 - 2", {op(MOVF, {sfr::PLUSW2 & 0xFF, 0, 0})},
     {{sfr::FSR2L, 0x05}, {sfr::FSR2H, 0x01}, {0x103, 0x42}, {W, 0xFE}}, 1,
     {{W, 0x42}, {sfr::FSR2L, 0x05}, {sfr::FSR2H, 0x01}, {STATUS, 0}}, 0x202},
    {"POSTDEC1 from 0x100 to 0x0FF", {op(MOVF, {sfr::POSTDEC1 & 0xFF, 0, 0})},
     {{sfr::FSR1L, 0x00}, {sfr::FSR1H, 0x01}, {0x100, 0x37}}, 1,
     {{W, 0x37}, {sfr::FSR1L, 0xFF}, {sfr::FSR1H, 0x00}}, 0x202},
    {"POSTINC0 carries into FSR0H", {op(MOVWF, {sfr::POSTINC0 & 0xFF, 0})},
     {{sfr::FSR0L, 0xFF}, {sfr::FSR0H, 0x02}, {W, 0x11}}, 1,
     {{0x2FF, 0x11}, {sfr::FSR0L, 0x00}, {sfr::FSR0H, 0x03}}, 0x202},
    {"PREINC0 steps first", {op(MOVWF, {sfr::PREINC0 & 0xFF, 0})}, {{sfr::FSR0L, 0x10}, {W, 0x11}}, 1,
     {{0x11, 0x11}, {0x10, 0x00}, {sfr::FSR0L, 0x11}}, 0x202},
    {"INDF2 leaves FSR2 alone", {op(INCF, {sfr::INDF2 & 0xFF, 1, 0})}, {{sfr::FSR2L, 0x30}, {0x30, 0x01}}, 1,
     {{0x30, 0x02}, {sfr::FSR2L, 0x30}}, 0x202},
    {"a read-modify-write through POSTINC0 steps once", {op(INCF, {sfr::POSTINC0 & 0xFF, 1, 0})},
     {{sfr::FSR0L, 0x30}, {0x30, 0x01}, {0x31, 0x05}}, 1, {{0x30, 0x02}, {0x31, 0x05}, {sfr::FSR0L, 0x31}},
     0x202},
    {"MOVFF POSTINC0 to POSTINC1", movff(sfr::POSTINC0, sfr::POSTINC1),
     {{sfr::FSR0L, 0x30}, {sfr::FSR1L, 0x40}, {0x30, 0x66}}, 1,
     {{0x40, 0x66}, {sfr::FSR0L, 0x31}, {sfr::FSR1L, 0x41}}, 0x204},
    {"FSRnH keeps 4 bits", {op(MOVWF, {sfr::FSR0H & 0xFF, 0})}, {{W, 0xFF}}, 1, {{sfr::FSR0H, 0x0F}}, 0x202},
    {"POSTDEC0 wraps within 12 bits", {op(MOVF, {sfr::POSTDEC0 & 0xFF, 0, 0})},
     {{sfr::FSR0L, 0x00}, {sfr::FSR0H, 0x00}, {0x000, 0x21}}, 1,
     {{W, 0x21}, {sfr::FSR0L, 0xFF}, {sfr::FSR0H, 0x0F}}, 0x202},
    // Table reads.
    {"TBLRD*+ crossing 0xFFFF into TBLPTRU", {op(TBLRDPOSTINC)},
     {{sfr::TBLPTRL, 0xFF}, {sfr::TBLPTRH, 0xFF}, {sfr::TBLPTRU, 0x00}}, 1,
     {{sfr::TABLAT, 0xC3}, {sfr::TBLPTRL, 0x00}, {sfr::TBLPTRH, 0x00}, {sfr::TBLPTRU, 0x01}}, 0x202},
    {"TBLRD* keeps the pointer", {op(TBLRD)}, {{sfr::TBLPTRL, 0x00}, {sfr::TBLPTRH, 0x10}}, 1,
     {{sfr::TABLAT, 0x12}, {sfr::TBLPTRL, 0x00}, {sfr::TBLPTRH, 0x10}}, 0x202},
    {"TBLRD*- steps down after reading", {op(TBLRDPOSTDEC)}, {{sfr::TBLPTRL, 0x00}, {sfr::TBLPTRH, 0x10}}, 1,
     {{sfr::TABLAT, 0x12}, {sfr::TBLPTRL, 0xFF}, {sfr::TBLPTRH, 0x0F}}, 0x202},
    {"TBLRD+* steps up before reading", {op(TBLRDPREINC)}, {{sfr::TBLPTRL, 0xFF}, {sfr::TBLPTRH, 0x0F}}, 1,
     {{sfr::TABLAT, 0x12}, {sfr::TBLPTRL, 0x00}, {sfr::TBLPTRH, 0x10}}, 0x202},
    {"TBLRD beyond program memory reads 0", {op(TBLRD)}, {{sfr::TBLPTRU, 0x3F}, {sfr::TABLAT, 0x55}}, 1,
     {{sfr::TABLAT, 0x00}}, 0x202},
    // Branches: relative to the next word.
    {"BRA forward", {op(BRA, {3})}, {}, 1, {}, 0x208},
    {"BC taken", {op(BC, {0x10})}, {{STATUS, C}}, 1, {}, 0x222},
    {"BC not taken", {op(BC, {0x10})}, {{STATUS, 0}}, 1, {}, 0x202},
    {"BNC taken", {op(BNC, {0xFE})}, {{STATUS, 0}}, 1, {}, 0x1FE},
    {"BZ taken", {op(BZ, {1})}, {{STATUS, Z}}, 1, {}, 0x204},
    {"BNZ not taken", {op(BNZ, {1})}, {{STATUS, Z}}, 1, {}, 0x202},
    {"BN taken", {op(BN, {1})}, {{STATUS, N}}, 1, {}, 0x204},
    {"BNN taken", {op(BNN, {1})}, {{STATUS, OV}}, 1, {}, 0x204},
    {"BOV taken", {op(BOV, {1})}, {{STATUS, OV}}, 1, {}, 0x204},
    {"BNOV not taken", {op(BNOV, {1})}, {{STATUS, OV}}, 1, {}, 0x202},
    {"GOTO", gotoWords(0x1F234), {}, 1, {}, 0x1F234},
    // Calls and returns.
    {"CALL with the fast option and RETURN 1 restore W, STATUS and BSR",
     program({call(0x300, 1), {op(NOP)}}), {{W, 0x12}, {STATUS, C | N}, {BSR, 4}}, 1, {{W, 0x12}}, 0x300},
    {"RCALL and RETLW", {op(RCALL, {1}), op(SLEEP), op(RETLW, {0x77})}, {}, 2, {{W, 0x77}}, 0x202},
    {"PUSH and POP", {op(PUSH), op(POP)}, {}, 2, {}, 0x204},
    {"reading PCL latches the upper bytes", {op(MOVF, {sfr::PCL & 0xFF, 0, 0})}, {{sfr::PCLATH, 0x77}}, 1,
     {{W, 0x02}, {sfr::PCLATH, 0x02}, {sfr::PCLATU, 0x00}}, 0x202},
    {"MOVFF from PCL reads past the two words", movff(sfr::PCL, 0x30), {}, 1, {{0x30, 0x04}}, 0x204},
    {"STKPTR counts the return stack", {op(PUSH), op(PUSH), op(MOVF, {sfr::STKPTR & 0xFF, 0, 0})}, {}, 3,
     {{W, 2}}, 0x206},
    {"DAW", {op(DAW)}, {{W, 0x9A}, {STATUS, 0}}, 1, {{W, 0x00}, {STATUS, C}}, 0x202},
    {"DAW after a digit carry", {op(DAW)}, {{W, 0x12}, {STATUS, DC}}, 1, {{W, 0x18}, {STATUS, DC}}, 0x202},
    {"NOP", {op(NOP)}, {{W, 0x33}, {STATUS, Z}}, 1, {{W, 0x33}, {STATUS, Z}}, 0x202},
};

// Each row becomes a test of its own, so a failure in one row does not keep the others from
// running.
class InstructionTest : public ::testing::TestWithParam<Case> {};

// Every row gets a new Cpu, so no data byte, latch or stack entry passes from one row to the next.
// The program and the starting bytes must be in place before the first step, and the results are
// read only after the last one.
TEST_P(InstructionTest, LeavesTheExpectedDataAndPc)
{
    const Case &c = GetParam();
    Cpu cpu(kProgramSize);
    cpu.setProgramWords(kOrigin, c.words);
    // Bytes in program memory for the table reads.
    cpu.setProgramByte(0xFFFF, 0xC3);
    // Three rows aim at this byte. TBLRD* and TBLRD*- start with the pointer at 0x1000, while
    // TBLRD+* starts at 0x0FFF and finds 0x12 only if it steps the pointer before it reads.
    cpu.setProgramByte(0x1000, 0x12);
    cpu.setPc(kOrigin);
    // The order within a row matters if two entries name the same address: the later one wins.
    for (const Byte &b : c.before)
        cpu.setData(b.address, b.value);
    // The assertion ends the test at the first step that fails, because the bytes and the counter
    // would then belong to an unfinished run. The simulator's message tells why it stopped.
    for (int i = 0; i < c.steps; ++i)
        ASSERT_TRUE(cpu.step()) << cpu.message();
    // These are expectations rather than assertions, so one run reports every wrong byte of the
    // row, each with its address.
    for (const Byte &b : c.after)
        EXPECT_EQ(cpu.data(b.address), b.value) << "at 0x" << std::hex << b.address;
    // The counter is compared even where data is the main point, which also catches an instruction
    // taken with the wrong length: MOVFF must end at 0x204, not 0x202.
    EXPECT_EQ(cpu.pc(), c.pc);
}

// testName supplies the last part of each test's name. GoogleTest needs these to be unique within
// the suite and free of spaces and punctuation, so give a new row a name distinct from the others.
INSTANTIATE_TEST_SUITE_P(Table, InstructionTest, ::testing::ValuesIn(kCases),
                         testName<::testing::TestParamInfo<Case>>);

// A fast call saves W, STATUS and BSR; RETURN 1 brings them back over what
// the callee changed.
TEST(Calls, FastReturnRestoresWStatusAndBsr)
{
    Cpu cpu(kProgramSize);
    // CALL fills 0x200 to 0x203, so the return address is 0x204, where the SLEEP ends the run. The
    // second argument, 1, asks for the fast save.
    cpu.setProgramWords(kOrigin, program({call(0x300, 1), {op(SLEEP)}}));
    // The callee changes all three registers: W becomes 0x00 + 0x80 = 0x80, BSR becomes 7, and
    // ADDLW leaves N set with the carry clear. A RETURN that failed to restore one of them would
    // therefore show.
    cpu.setProgramWords(0x300, {op(MOVLW, {0}), op(MOVLB, {7}), op(ADDLW, {0x80}), op(RETURN, {1})});
    cpu.setPc(kOrigin);
    // The caller's values go in before the run, because CALL saves what the registers hold when it
    // executes.
    cpu.setW(0x12);
    cpu.setStatus(dalvo::kC | dalvo::kN);
    cpu.setData(sfr::BSR, 4);
    // The 100 is only a budget against a runaway program; the path to SLEEP is six instructions
    // long.
    EXPECT_EQ(cpu.run(100), Outcome::Stopped) << cpu.message();
    EXPECT_EQ(cpu.w(), 0x12);
    EXPECT_EQ(cpu.status(), dalvo::kC | dalvo::kN);
    EXPECT_EQ(cpu.bsr(), 4);
    // SLEEP leaves the counter on itself, so this is the address of the SLEEP and also the return
    // address of the two-word CALL.
    EXPECT_EQ(cpu.pc(), 0x204u);
    // The return must have taken its address off the stack, not merely jumped to it.
    EXPECT_EQ(cpu.stackDepth(), 0u);
}

TEST(Calls, ReturnWithoutFastKeepsTheCalleesRegisters)
{
    Cpu cpu(kProgramSize);
    // The call still makes the fast save, so saved copies of W and BSR exist. The test shows that
    // RETURN 0 leaves them unused.
    cpu.setProgramWords(kOrigin, program({call(0x300, 1), {op(SLEEP)}}));
    cpu.setProgramWords(0x300, {op(MOVLW, {0}), op(MOVLB, {7}), op(RETURN, {0})});
    cpu.setPc(kOrigin);
    cpu.setW(0x12);
    EXPECT_EQ(cpu.run(100), Outcome::Stopped);
    // The callee's MOVLW 0 must survive the return; 0x12 here would mean that the fast copy had
    // been brought back.
    EXPECT_EQ(cpu.w(), 0);
    EXPECT_EQ(cpu.bsr(), 7);
}

TEST(Calls, TopOfStackRegistersReachTheReturnAddress)
{
    Cpu cpu(kProgramSize);
    // RCALL pushes 0x202; the callee reads TOSL and moves its return to 0x206.
    cpu.setProgramWords(kOrigin, {op(RCALL, {2}), op(SLEEP), op(SLEEP), op(SLEEP), op(MOVF, {sfr::TOSL & 0xFF, 0, 0}),
                                  op(ADDLW, {4}), op(MOVWF, {sfr::TOSL & 0xFF, 0}), op(RETURN, {0})});
    cpu.setPc(kOrigin);
    ASSERT_EQ(cpu.run(100), Outcome::Stopped);
    EXPECT_EQ(cpu.pc(), 0x206u);
}

TEST(Calls, WritingPclJumpsThroughTheLatches)
{
    Cpu cpu(kProgramSize);
    // The latches are filled first because the write to PCL is what makes the jump, and it takes
    // the upper bytes from them at that moment: 0x01, 0x23 and 0x46 form 0x12346. Written earlier,
    // PCL would jump with latches not yet set.
    cpu.setProgramWords(kOrigin, {op(MOVLW, {0x01}), op(MOVWF, {sfr::PCLATU & 0xFF, 0}), op(MOVLW, {0x23}),
                                  op(MOVWF, {sfr::PCLATH & 0xFF, 0}), op(MOVLW, {0x46}),
                                  op(MOVWF, {sfr::PCL & 0xFF, 0})});
    // A SLEEP waits at the target so that the run ends there and the counter can be compared.
    cpu.setProgramWords(0x12346, {op(SLEEP)});
    cpu.setPc(kOrigin);
    ASSERT_EQ(cpu.run(100), Outcome::Stopped) << cpu.message();
    EXPECT_EQ(cpu.pc(), 0x12346u);
}

// How a run ends within a step budget: the outcome, its message and where the
// program counter stays.
struct Ending {
    const char *name;
    Words words;
    // Rows that should stop or fault have budget to spare. The step limit rows depend on the exact
    // number: in the loop of NOP and BRA, an odd 1001 steps end just after a NOP, with the counter
    // on the BRA at 0x202.
    std::uint64_t steps;
    Outcome outcome;
    // Matched as a part of the simulator's message, so a row may give just the words that matter
    // and leave out the address.
    const char *message;
    // For a stop, a fault or a stack error this is the address of the instruction responsible, not
    // of the one after it. For a step limit it is the instruction that would run next.
    std::uint32_t pc;
    std::uint32_t stackSize = 0;  // not 0: the stack check of that many bytes from kStack
};

void PrintTo(const Ending &c, std::ostream *out) { *out << c.name; }

// The stack begins on a bank boundary. With a size of 0x100 it fills the bank exactly, so
// arithmetic on FSR1L alone can wrap while the pointer still looks valid: 0x5F0 + 0x20 should be
// 0x610 but leaves 0x510.
constexpr std::uint32_t kStack = 0x500;
// The mask cuts the 12-bit register address down to the 8 bits that an instruction's operand
// holds.
constexpr std::uint8_t kFsr1L = sfr::FSR1L & 0xFF;  // access-bank operands (a = 0)
// The checked stack grows upwards and FSR1 points at the next free byte: a push writes through
// POSTINC1, so starting from 0x5FF it fills the last byte and leaves 0x600.
constexpr std::uint8_t kPostInc1 = sfr::POSTINC1 & 0xFF, kPostDec1 = sfr::POSTDEC1 & 0xFF;
// Addresses FSR2 plus W without moving either pointer. With FSR2 at 0x5F0 and W at 0x10 the write
// goes to 0x600, so it must be caught by its address, not by a change of FSR1.
constexpr std::uint8_t kPlusW2 = sfr::PLUSW2 & 0xFF;

// Some numbers are less plain. BRA 0x400 is -1024 words, so 0x202 - 0x800 wraps within 21 bits to
// 0x1FFA02. The return stack holds 31 addresses, so of 32 PUSH words the last one, at 0x200 + 2 *
// 31 = 0x23E, overflows. BRA 0x7FF is -1 word and leads back to itself, which counts as a normal
// stop.
const Ending kEndings[] = {
    {"SLEEP", {op(NOP), op(SLEEP)}, 10, Outcome::Stopped, "SLEEP at 0x000202", 0x202},
    {"a branch to itself", {op(NOP), op(BRA, {0x7FF})}, 10, Outcome::Stopped, "branch to itself at 0x000202", 0x202},
    {"a GOTO to itself", program({{op(NOP)}, gotoWords(0x202)}), 10, Outcome::Stopped, "branch to itself", 0x202},
    {"a BZ to itself not taken", {op(BZ, {0xFF})}, 1, Outcome::StepLimit, "step limit of 1 reached at 0x000202",
     0x202},
    {"the step limit in a loop", {op(NOP), op(BRA, {0x7FE})}, 1001, Outcome::StepLimit,
     "step limit of 1001 reached at 0x000202", 0x202},
    {"a branch out of program memory", {op(BRA, {0x400})}, 10, Outcome::Fault,
     "jump to 0x1FFA02 outside program memory at 0x000200", 0x200},
    {"a GOTO past the end of program memory", gotoWords(0x20000), 10, Outcome::Fault, "outside program memory",
     0x200},
    {"an illegal word", {op(NOP), 0x0002}, 10, Outcome::Fault, "illegal instruction word 0x0002 at 0x000202", 0x202},
    {"a MOVFF without its second word", {op(MOVFF, {0x10}), op(NOP)}, 10, Outcome::Fault,
     "illegal instruction word", 0x200},
    {"LFSR of the missing FSR3", {0xEE30, 0xF000}, 10, Outcome::Fault, "illegal instruction word 0xEE30", 0x200},
    {"a RETURN with an empty stack", {op(RETURN, {0})}, 10, Outcome::Fault, "return stack underflow at 0x000200",
     0x200},
    {"a POP with an empty stack", {op(POP)}, 10, Outcome::Fault, "return stack underflow", 0x200},
    {"the 32nd return address", Words(32, op(PUSH)), 100, Outcome::Fault, "return stack overflow at 0x00023E",
     0x23E},
    {"an instruction without a defined effect", {op(TRAP)}, 10, Outcome::Fault, "instruction TRAP is not simulated",
     0x200},
    // The stack check (0x500..0x5FF): FSR1 may reach 0x600, a full stack.
    {"a full stack", program({lfsr(1, 0x5FF), {op(MOVWF, {kPostInc1, 0}), op(SLEEP)}}), 10, Outcome::Stopped,
     "SLEEP", 0x206, 0x100},
    {"a push past the stack's end", program({lfsr(1, 0x5FF), {op(MOVWF, {kPostInc1, 0}), op(MOVWF, {kPostInc1, 0})}}),
     10, Outcome::OutsideStack, "stack check: a write through FSR1 to 0x600 is outside the stack 0x500..0x5FF, at 0x000206",
     0x206, 0x100},
    {"FSR1 below the stack", program({lfsr(1, 0x500), {op(MOVF, {kPostDec1, 1, 0})}}), 10, Outcome::OutsideStack,
     "stack check: FSR1 = 0x4FF is below the stack 0x500..0x5FF, at 0x000204", 0x204, 0x100},
    {"FSR1 past a smaller stack", program({lfsr(1, 0x510), {op(MOVF, {kPostInc1, 0, 0})}}), 10,
     Outcome::OutsideStack, "FSR1 = 0x511 is past the stack 0x500..0x50F", 0x204, 0x10},
    {"a frame step that wraps in its bank", program({lfsr(1, 0x5F0), {op(MOVLW, {0x20}), op(ADDWF, {kFsr1L, 1, 0})}}),
     10, Outcome::OutsideStack, "stack check: FSR1 = 0x510 wrapped inside its bank, for 0x610", 0x206, 0x100},
    {"a release that wraps in its bank", program({lfsr(1, 0x505), {op(MOVLW, {0x10}), op(SUBWF, {kFsr1L, 1, 0})}}),
     10, Outcome::OutsideStack, "FSR1 = 0x5F5 wrapped inside its bank, for 0x4F5", 0x206, 0x100},
    {"a step of FSR1 inside its bank", program({lfsr(1, 0x5E0), {op(MOVLW, {0x10}), op(ADDWF, {kFsr1L, 1, 0}),
                                                                  op(SUBWF, {kFsr1L, 1, 0}), op(SLEEP)}}),
     10, Outcome::Stopped, "SLEEP", 0x20A, 0x100},
    {"a frame byte past the stack", program({lfsr(1, 0x5F0), lfsr(2, 0x5F0), {op(MOVLW, {0x10}), op(MOVWF, {kPlusW2, 0})}}),
     10, Outcome::OutsideStack, "stack check: a write through FSR2 to 0x600 is outside the stack", 0x20A, 0x100},
    {"nothing checked before FSR1 reaches the stack",
     program({{op(MOVWF, {kPostDec1, 0})}, lfsr(1, 0x500), {op(SLEEP)}}), 10, Outcome::Stopped, "SLEEP", 0x206, 0x100},
};

class EndingTest : public ::testing::TestWithParam<Ending> {};

// Each row runs through run() with its own budget, unlike the instruction table, which steps one
// instruction at a time. Data bytes are not compared here, only how and where the run ended.
TEST_P(EndingTest, EndsAsExpected)
{
    const Ending &e = GetParam();
    Cpu cpu(kProgramSize);
    cpu.setProgramWords(kOrigin, e.words);
    cpu.setPc(kOrigin);
    // Called for every row; rows that leave stackSize at 0 run without the check, even if they use
    // FSR1.
    cpu.setStackCheck(kStack, e.stackSize);
    EXPECT_EQ(cpu.run(e.steps), e.outcome);
    // The whole message is printed on a mismatch, since the row holds only a part of it.
    EXPECT_NE(cpu.message().find(e.message), std::string::npos) << cpu.message();
    EXPECT_EQ(cpu.pc(), e.pc);
    // An ended run must refuse to go on, and this holds for the step limit as well as for stops
    // and faults. It comes last so that a step wrongly taken could not disturb the counter
    // compared above.
    EXPECT_FALSE(cpu.step());
}

INSTANTIATE_TEST_SUITE_P(Table, EndingTest, ::testing::ValuesIn(kEndings),
                         testName<::testing::TestParamInfo<Ending>>);

// A loop with a branch back: the count ends where the loop says.
TEST(Programs, LoopCountsDown)
{
    Cpu cpu(kProgramSize);
    // The BRA at 0x208 has offset 0x7FD, which is -3 words: 0x20A - 6 = 0x204, the INCF. It must
    // not go back to 0x202, where F would be loaded with 200 again and the loop would never end.
    cpu.setProgramWords(kOrigin, {op(MOVLW, {200}), op(MOVWF, {F, 0}), op(INCF, {F + 1, 1, 0}),
                                  op(DECFSZ, {F, 1, 0}), op(BRA, {0x7FD}), op(SLEEP)});
    cpu.setPc(kOrigin);
    // The whole program takes 602 steps, so the budget of 10000 is reached only if the loop fails
    // to end.
    ASSERT_EQ(cpu.run(10000), Outcome::Stopped) << cpu.message();
    // INCF comes before the test in each round, so it runs once for every value of F from 200 down
    // to 1. The byte itself starts at 0.
    EXPECT_EQ(cpu.data(F + 1), 200);
    // Two steps set up the counter, 199 rounds take INCF, DECFSZ and BRA, the last round takes
    // only INCF and DECFSZ, and SLEEP counts as one: 2 + 597 + 2 + 1 = 602.
    EXPECT_EQ(cpu.steps(), 2u + 3u * 199u + 2u + 1u);  // the last round skips the branch
}

// Table writes reach program memory only with direct table writes; a changed
// instruction word runs changed.
TEST(TableWrites, ChangeProgramMemoryOnlyWhenDirect)
{
    // Both settings run the same words, each on a new Cpu, so the changed byte from one pass
    // cannot reach the other.
    for (bool direct : {false, true}) {
        Cpu cpu(kProgramSize);
        // Chosen before the run, as it decides whether the TBLWT at 0x208 changes program memory
        // or leaves it alone.
        cpu.setDirectTableWrites(direct);
        // Overwrite the MOVLW 0x11 at 0x20C with MOVLW 0x22 (low byte 0x22), then run it.
        cpu.setProgramWords(kOrigin, {op(MOVLW, {0x0C}), op(MOVWF, {sfr::TBLPTRL & 0xFF, 0}), op(MOVLW, {0x22}),
                                      op(MOVWF, {sfr::TABLAT & 0xFF, 0}), op(TBLWTPOSTINC), op(TBLRDPOSTDEC),
                                      op(MOVLW, {0x11}), op(SLEEP)});
        // The program sets only the low pointer byte. With 0x02 here and the upper byte still 0,
        // the pointer becomes 0x20C.
        cpu.setData(sfr::TBLPTRH, 0x02);
        cpu.setPc(kOrigin);
        ASSERT_EQ(cpu.run(100), Outcome::Stopped) << cpu.message();
        EXPECT_EQ(cpu.programByte(0x20C), direct ? 0x22 : 0x11);
        // Checks execution as well as storage: the MOVLW at 0x20C runs after the write, so W shows
        // whether the simulator ran the changed word or an earlier reading of it.
        EXPECT_EQ(cpu.w(), direct ? 0x22 : 0x11);
        // The write steps the pointer to 0x20D, the high byte of the MOVLW word, and the read
        // takes it from there. The write never touches that byte, so the value is the same in both
        // passes.
        EXPECT_EQ(cpu.data(sfr::TABLAT), 0x0E);  // the read after the write: the opcode byte
        // The step up after the write and the step down after the read cancel out.
        EXPECT_EQ(cpu.tblptr(), 0x20Cu);
    }
}

TEST(Trace, PrintsEachInstructionWithWStatusAndBsr)
{
    Cpu cpu(kProgramSize);
    // Adding W to itself gives 0x80 + 0x80 = 0x100: W becomes 0 with carry, zero and overflow set
    // but no digit carry, which the trace prints as STATUS=0D. MOVLW before it changes no flag,
    // hence STATUS=00 on its line.
    cpu.setProgramWords(kOrigin, {op(MOVLW, {0x80}), op(ADDWF, {sfr::WREG & 0xFF, 0, 0}), op(SLEEP)});
    cpu.setPc(kOrigin);
    std::ostringstream trace;
    // The trace goes to the stream passed as the second argument; the other tests leave it out.
    ASSERT_EQ(cpu.run(10, &trace), Outcome::Stopped);
    const std::string text = trace.str();
    // The address is matched with its six digits and the mnemonic with its padding, so a change to
    // the column layout fails here.
    EXPECT_NE(text.find("000200  MOVLW     0x80 "), std::string::npos) << text;
    // The newline in the pattern ties the register values to the end of the line. They are the
    // values after the instruction: W is already 80 on the line of the MOVLW that loads it.
    EXPECT_NE(text.find("W=80 STATUS=00 BSR=0\n"), std::string::npos) << text;
    EXPECT_NE(text.find("W=00 STATUS=0D BSR=0\n"), std::string::npos) << text;
    // The instruction that ends the run must be traced too.
    EXPECT_NE(text.find("000204  SLEEP"), std::string::npos) << text;
}

} // namespace
