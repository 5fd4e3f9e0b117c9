// 16-bit multiplication and division, as golden tables.
#include "sequence_fixture.h"

#include "gen16muldiv.h"
#include "gensettings.h"
#include "seqlines.h"

using namespace seqlines;

namespace {

// Checks the instruction sequences emitted for 16-bit products and quotients, by comparing each
// generator call's output with the expected lines. The tables show which method is chosen for an
// operand: shifts, nibble swaps, byte moves, the hardware 8 by 8 multiplier, or a call to a
// library routine. They also fix where partial results are kept when the destination is a factor
// or PROD itself. A product keeps only its low 16 bits, so the product of the two high bytes is
// never formed inline. Shared line fragments such as a copy, a shift or a negation are built once
// per test and joined to form the rows.
class Gen16MulTest : public SequenceTest {
protected:
    // Two far variables are made, so that a row can have its source and destination in different
    // banks and show each movlb needed between them.
    void SetUp() override
    {
        SequenceTest::SetUp();
        x = var("x", 2);
        z = var("z", 2);
        d = var("d", 2);
        fx = var("fx", 2, V_FAR);
        fy = var("fy", 2, V_FAR);
    }
    // Used to name PROD as the destination, the case where the multiplier would overwrite its own
    // result.
    static SymOffset r(SymtblEntry *reg) { return symAt(reg); }

    SymOffset x{}, z{}, d{}, fx{}, fy{};
};

// The library's division of x into d: x to AARGB1/AARGB0, the divisor's
// bytes as given, the quotient back from AARGB1/AARGB0.
Lines libraryDivide(const Lines &divisor, const char *routine)
{
    // Fits only rows that divide x into d. The low byte goes to AARGB1 and the high byte to the
    // address after it. The divisor is loaded last, just before the call, and may take any number
    // of lines, since its bytes can be set by clrf, setf or movlw.
    return cat({movff("x", "AARGB1"), movff("x + 1", "AARGB1 + 1"), divisor, call(routine), movff("AARGB1", "d"),
                movff("AARGB1 + 1", "d + 1")});
}

} // namespace

TEST_F(Gen16MulTest, DivisionByAConstant)
{
    // Halving clears the carry and rotates the high byte first, so that its lowest bit passes
    // through the carry into the top of the low byte. This suits unsigned values only: -1 is
    // 0xFFFF, and three such shifts give 0x1FFF, while -1 / 8 is 0. A signed power of two
    // therefore goes to the library. For 16 the nibbles are swapped: 0x1234 becomes 0x43 and 0x21,
    // the low byte is joined as 0x03 | 0x20 = 0x23 and the high byte is masked to 0x01, giving
    // 0x0123.
    const SourcePos p = pos();
    const Lines copy = cat({movff("x", "d"), movff("x + 1", "d + 1")});
    const Lines halve = {"bcf STATUS, 0, 0", "rrcf d + 1, 1, 0", "rrcf d, 1, 0"};
    const Lines negate = {"comf d + 1, 1, 0", "comf d, 1, 0", "infsnz d, 1, 0", "incf d + 1, 1, 0"};
    expectSequences({
        {"x / 8 unsigned", [&] { gen16DivLiteral(d, x, 8, 0, ACCESS_BANK, p); }, cat({copy, times(3, halve)})},
        {"x / 8 signed", [&] { gen16DivLiteral(d, x, 8, 1, ACCESS_BANK, p); },
         libraryDivide({"clrf BARGB0, 0", "movlw 8", "movwf BARGB1, 0"}, "FXD1616S")},
        {"x / 1 signed takes the library too", [&] { gen16DivLiteral(d, x, 1, 1, ACCESS_BANK, p); },
         libraryDivide({"clrf BARGB0, 0", "movlw 1", "movwf BARGB1, 0"}, "FXD1616S")},
        {"x / -255 signed", [&] { gen16DivLiteral(d, x, -255, 1, ACCESS_BANK, p); },
         libraryDivide({"setf BARGB0, 0", "movlw 1", "movwf BARGB1, 0"}, "FXD1616S")},
        {"x / 0xFF00 unsigned", [&] { gen16DivLiteral(d, x, 0xFF00, 0, ACCESS_BANK, p); },
         libraryDivide({"setf BARGB0, 0", "clrf BARGB1, 0"}, "FXD1616U")},
        {"x / 32 unsigned loads both bytes by MOVLW", [&] { gen16DivLiteral(d, x, 32, 0, ACCESS_BANK, p); },
         libraryDivide({"movlw 0", "movwf BARGB0, 0", "movlw 32", "movwf BARGB1, 0"}, "FXD1616U")},
        {"x / 256 unsigned", [&] { gen16DivLiteral(d, x, 256, 0, ACCESS_BANK, p); },
         cat({movff("x + 1", "d"), {"clrf d + 1, 0"}})},
        {"x / 256 unsigned, banked", [&] { gen16DivLiteral(fy, x, 256, 0, BANKED, p); },
         cat({{"movlb high( fy )"}, movff("x + 1", "fy"), {"clrf fy + 1, 1"}})},
        {"x / 1 unsigned", [&] { gen16DivLiteral(d, x, 1, 0, ACCESS_BANK, p); }, copy},
        {"x /= 4 unsigned, banked", [&] { gen16DivLiteral(fx, fx, 4, 0, BANKED, p); },
         cat({{"movlb high( fx )"}, times(2, {"bcf STATUS, 0, 0", "rrcf fx + 1, 1, 1", "rrcf fx, 1, 1"})})},
        {"x / 16 unsigned", [&] { gen16DivLiteral(d, x, 16, 0, ACCESS_BANK, p); },
         cat({copy, {"swapf d, 1, 0", "swapf d + 1, 1, 0", "movlw 15", "andwf d, 1, 0", "movf d + 1, 0, 0",
                     "andlw 240", "iorwf d, 1, 0", "movf d + 1, 0, 0", "andlw 15", "movwf d + 1, 0"}})},
        {"x / 65536 unsigned", [&] { gen16DivLiteral(d, x, 65536, 0, ACCESS_BANK, p); },
         {"clrf d + 1, 0", "clrf d, 0"}},
        {"x / -2 unsigned", [&] { gen16DivLiteral(d, x, -2, 0, ACCESS_BANK, p); }, cat({copy, halve, negate})},
        {"x / -256 unsigned", [&] { gen16DivLiteral(d, x, -256, 0, ACCESS_BANK, p); },
         cat({movff("x + 1", "d"), {"clrf d + 1, 0"}, negate})},
        {"x / -1", [&] { gen16DivLiteral(d, x, -1, 1, ACCESS_BANK, p); },
         cat({copy, {"negf d, 0", "comf d + 1, 1, 0", "movlw 0", "addwfc d + 1, 1, 0"}})},
        {"x /= -1 banked", [&] { gen16DivLiteral(fx, fx, -1, 0, BANKED, p); },
         {"movlb high( fx )", "negf fx, 1", "comf fx + 1, 1, 1", "movlw 0", "addwfc fx + 1, 1, 1"}},
    });
}

TEST_F(Gen16MulTest, DivisionByZeroIsAnErrorWithNoCode)
{
    // The count is taken first and compared as a difference, so errors reported earlier do not
    // matter. The call must add exactly one error, print the message and emit no instruction.
    const uint32_t before = errors();
    const Capture c = runSequence([&] { gen16DivLiteral(d, x, 0, 0, ACCESS_BANK, pos()); });
    EXPECT_TRUE(c.lines.empty());
    EXPECT_EQ(errors(), before + 1);
    EXPECT_NE(c.printed.find("[1104] division by zero in constant expression"), std::string::npos) << c.printed;
}

TEST_F(Gen16MulTest, MultiplicationByAConstant)
{
    // For a factor below 256, the low product fills both bytes of d and only PRODL of the high
    // product is added to d + 1; its PRODH would lie above bit 15. With x = 0x0102 and 10, the
    // first gives 0x0014 and the second 0x0A, so d is 0x0A14. In the 0x1234 row mullw leaves W
    // unchanged, so x's low byte serves twice, but movf PRODL then destroys it. For 16, 0x1234
    // becomes 0x2340 by nibble swaps. No sign flag is needed, as the low 16 bits are the same
    // either way.
    const SourcePos p = pos();
    const Lines copy = cat({movff("x", "d"), movff("x + 1", "d + 1")});
    const Lines twice = {"bcf STATUS, 0, 0", "rlcf d, 1, 0", "rlcf d + 1, 1, 0"};
    const Lines negate = {"negf d, 0", "comf d + 1, 1, 0", "movlw 0", "addwfc d + 1, 1, 0"};
    const Lines lowPart = cat({movff("x", "WREG"), {"mullw 10"}, movff("PRODL", "d"), movff("PRODL + 1", "d + 1")});
    expectSequences({
        {"x * 0", [&] { gen16MulLiteral(d, x, 0, ACCESS_BANK, p); }, {"clrf d + 1, 0", "clrf d, 0"}},
        {"x * 0 banked", [&] { gen16MulLiteral(fy, x, 0, BANKED, p); },
         {"movlb high( fy )", "clrf fy + 1, 1", "clrf fy, 1"}},
        {"x * 1", [&] { gen16MulLiteral(d, x, 1, ACCESS_BANK, p); }, copy},
        {"x * 10", [&] { gen16MulLiteral(d, x, 10, ACCESS_BANK, p); },
         cat({lowPart, movff("x + 1", "WREG"), {"mullw 10", "movf PRODL, 0, 0", "addwf d + 1, 1, 0"}})},
        {"x * 0x1234", [&] { gen16MulLiteral(d, x, 0x1234, ACCESS_BANK, p); },
         cat({movff("x", "WREG"), {"mullw 52"}, movff("PRODL", "d"), movff("PRODL + 1", "d + 1"),
              {"mullw 18", "movf PRODL, 0, 0", "addwf d + 1, 1, 0"}, movff("x + 1", "WREG"),
              {"mullw 52", "movf PRODL, 0, 0", "addwf d + 1, 1, 0"}})},
        {"x * 32 by partial products", [&] { gen16MulLiteral(d, x, 32, ACCESS_BANK, p); },
         cat({movff("x", "WREG"), {"mullw 32"}, movff("PRODL", "d"), movff("PRODL + 1", "d + 1"),
              movff("x + 1", "WREG"), {"mullw 32", "movf PRODL, 0, 0", "addwf d + 1, 1, 0"}})},
        {"x * 256", [&] { gen16MulLiteral(d, x, 256, ACCESS_BANK, p); }, cat({movff("x", "d + 1"), {"clrf d, 0"}})},
        {"x * -1", [&] { gen16MulLiteral(d, x, -1, ACCESS_BANK, p); }, cat({copy, negate})},
        {"x * 0xFFFF is x * -1", [&] { gen16MulLiteral(d, x, 0xFFFF, ACCESS_BANK, p); }, cat({copy, negate})},
        {"x * -4", [&] { gen16MulLiteral(d, x, -4, ACCESS_BANK, p); }, cat({copy, twice, twice, negate})},
        {"x * -256", [&] { gen16MulLiteral(d, x, -256, ACCESS_BANK, p); },
         cat({movff("x", "d + 1"), {"clrf d, 0"}, negate})},
        {"x * 16", [&] { gen16MulLiteral(d, x, 16, ACCESS_BANK, p); },
         cat({copy, {"swapf d + 1, 1, 0", "movlw 240", "andwf d + 1, 1, 0", "andwf d, 0, 0", "swapf WREG, 0, 0",
                     "iorwf d + 1, 1, 0", "movlw 15", "andwf d, 1, 0", "swapf d, 1, 0"}})},
        {"x *= 2 banked", [&] { gen16MulLiteral(fx, fx, 2, BANKED, p); },
         {"movlb high( fx )", "bcf STATUS, 0, 0", "rlcf fx, 1, 1", "rlcf fx + 1, 1, 1"}},
        {"x * 65536", [&] { gen16MulLiteral(d, x, 65536, ACCESS_BANK, p); }, {"clrf d + 1, 0", "clrf d, 0"}},
    });
}

TEST_F(Gen16MulTest, MultiplicationInPlaceAndIntoProd)
{
    // In place the high byte is multiplied first, because storing the low product would overwrite
    // it before it was read. The low byte of x is replaced last, after its final use as a factor,
    // and PRODH is then added to the high byte. For x = 0x0180 times 10, the high byte becomes
    // 0x0A, the low product is 0x0500, and the result is 0x0F00. Into PROD, the two stack bytes
    // are read back in reverse, which returns FSR1 to its starting point.
    const SourcePos p = pos();
    expectSequences({
        {"x *= 10 banked", [&] { gen16MulLiteral(fx, fx, 10, BANKED, p); },
         cat({{"movlw 10", "movlb high( fx )", "mulwf fx + 1, 1"}, movff("PRODL", "fx + 1"),
              {"movlw 10", "mulwf fx, 1"}, movff("PRODL", "fx"),
              {"movf PRODH, 0, 0", "movlb high( fx )", "addwf fx + 1, 1, 1"}})},
        {"x *= 0x1234", [&] { gen16MulLiteral(x, x, 0x1234, ACCESS_BANK, p); },
         cat({{"movlw 52", "mulwf x + 1, 0"}, movff("PRODL", "x + 1"),
              {"movlw 18", "mulwf x, 0", "movf PRODL, 0, 0", "addwf x + 1, 1, 0", "movlw 52", "mulwf x, 0"},
              movff("PRODL", "x"), {"movf PRODH, 0, 0", "addwf x + 1, 1, 0"}})},
        {"x *= 0 by partial products", [&] { sGen16MulLiteralParts(fx, fx, 0, BANKED, p); },
         {"movlb high( fx )", "clrf fx, 1", "clrf fx + 1, 1"}},
        // The multiplier overwrites PROD, so the product is gathered in the
        // free stack bytes (FSR0H keeps only 4 bits of an address).
        {"x * 10 into PROD", [&] { gen16MulLiteral(r(tsPRODL), x, 10, ACCESS_BANK, p); },
         cat({movff("x", "WREG"), {"mullw 10"}, movff("PRODL", "POSTINC1"), movff("PRODH", "INDF1"),
              movff("x + 1", "WREG"), {"mullw 10", "movf PRODL, 0, 0", "addwf INDF1, 1, 0"},
              movff("POSTDEC1", "PRODH"), movff("INDF1", "PRODL")})},
        {"x * 0x1234 into PROD", [&] { gen16MulLiteral(r(tsPRODL), x, 0x1234, ACCESS_BANK, p); },
         cat({movff("x", "WREG"), {"mullw 52"}, movff("PRODL", "POSTINC1"), movff("PRODH", "INDF1"),
              {"mullw 18", "movf PRODL, 0, 0", "addwf INDF1, 1, 0"}, movff("x + 1", "WREG"),
              {"mullw 52", "movf PRODL, 0, 0", "addwf INDF1, 1, 0"}, movff("POSTDEC1", "PRODH"),
              movff("INDF1", "PRODL")})},
        {"x * 3 into banked d", [&] { gen16MulLiteral(fy, x, 3, BANKED, p); },
         cat({movff("x", "WREG"), {"mullw 3"}, movff("PRODL", "fy"), movff("PRODL + 1", "fy + 1"),
              movff("x + 1", "WREG"), {"mullw 3", "movf PRODL, 0, 0", "movlb high( fy )", "addwf fy + 1, 1, 1"}})},
    });
}

TEST_F(Gen16MulTest, ValuesAtFsr0TimesAConstant)
{
    // Every row that emits code returns FSR0 to the low byte. In the negation the closing movf
    // exists only for that: the incf before it may be skipped, so it cannot carry the pointer
    // movement itself. Doubling rotates the low byte first, so that its top bit enters the high
    // byte through the carry.
    const SourcePos p = pos();
    const Lines twice = {"bcf STATUS, 0, 0", "rlcf POSTINC0, 1, 0", "rlcf POSTDEC0, 1, 0"};
    const Lines negate = {"comf POSTINC0, 1, 0", "comf POSTDEC0, 1, 0", "infsnz POSTINC0, 1, 0", "incf INDF0, 1, 0",
                          "movf POSTDEC0, 1, 0"};
    // FSR0 rests on the high byte during the call, so the result is stored high byte first and the
    // routine must leave FSR0 unchanged. AARGB2 and AARGB3 are the low half of the product, which
    // is all that fits.
    auto library = [](const Lines &factor, const char *routine) {
        return cat({movff("POSTINC0", "AARGB1"), movff("INDF0", "AARGB0"), factor, call(routine),
                    movff("AARGB2", "POSTDEC0"), movff("AARGB3", "INDF0")});
    };
    // Powers of two up to 8, and 16 and 256, are worked in place, but 32 already goes to the
    // library. The second argument selects the routine, S for signed and U for unsigned. For 16
    // the low byte is swapped in memory and read twice: 0x34 becomes 0x43, whose 3 joins the high
    // byte and whose 4 stays, so 0x1234 gives 0x2340. -3 is passed as 0xFFFD, that is 255 and 253.
    expectSequences({
        {"* 0", [&] { gen16IndMulAssignLiteral(0, 0, p); }, {"clrf POSTINC0, 0", "clrf POSTDEC0, 0"}},
        {"* 1", [&] { gen16IndMulAssignLiteral(1, 1, p); }, {}},
        {"* 2", [&] { gen16IndMulAssignLiteral(2, 0, p); }, twice},
        {"* 8", [&] { gen16IndMulAssignLiteral(8, 0, p); }, times(3, twice)},
        {"* 16", [&] { gen16IndMulAssignLiteral(16, 0, p); },
         {"swapf POSTINC0, 1, 0", "swapf INDF0, 0, 0", "andlw 240", "movwf POSTDEC0, 0", "movf POSTINC0, 0, 0",
          "andlw 15", "iorwf POSTDEC0, 1, 0", "movf INDF0, 0, 0", "andlw 240", "movwf INDF0, 0"}},
        {"* 256", [&] { gen16IndMulAssignLiteral(256, 0, p); },
         {"movf POSTINC0, 0, 0", "movwf POSTDEC0, 0", "clrf INDF0, 0"}},
        {"* 65536", [&] { gen16IndMulAssignLiteral(65536, 0, p); }, {"clrf POSTINC0, 0", "clrf POSTDEC0, 0"}},
        {"* -1", [&] { gen16IndMulAssignLiteral(-1, 1, p); }, negate},
        {"* -4", [&] { gen16IndMulAssignLiteral(-4, 1, p); }, cat({twice, twice, negate})},
        {"* 10 signed", [&] { gen16IndMulAssignLiteral(10, 1, p); },
         library({"clrf BARGB0, 0", "movlw 10", "movwf BARGB1, 0"}, "FXM1616S")},
        {"* 0x1200 unsigned", [&] { gen16IndMulAssignLiteral(0x1200, 0, p); },
         library({"movlw 18", "movwf BARGB0, 0", "clrf BARGB1, 0"}, "FXM1616U")},
        {"* -3 has no SETF", [&] { gen16IndMulAssignLiteral(-3, 1, p); },
         library({"movlw 255", "movwf BARGB0, 0", "movlw 253", "movwf BARGB1, 0"}, "FXM1616S")},
        {"* 32", [&] { gen16IndMulAssignLiteral(32, 0, p); },
         library({"clrf BARGB0, 0", "movlw 32", "movwf BARGB1, 0"}, "FXM1616U")},
    });
}

TEST_F(Gen16MulTest, FrameVariablesTimesAConstant)
{
    // W counts the shifts in this loop, and the rotates write to the file register, so the count
    // survives them. The branch goes back four lines to bcf, not to movlw: the carry must be
    // cleared for each shift, while reloading W would never let the loop end. With 2 in W the body
    // runs twice, and decfsz then skips the branch. At offset 3, FSR2 is moved once before the
    // loop and restored after it.
    const SourcePos p = pos();
    const Lines shl2 = {"movlw 2", "bcf STATUS, 0, 0", "rlcf POSTINC2, 1, 0", "rlcf POSTDEC2, 1, 0",
                        "decfsz WREG, 1, 0", "OC_BRANCH -4"};
    // negf sets the carry only when the low byte was 0, and neither comf nor movlw disturbs it
    // before addwfc. Thus 0x000C gives 0xF4 without a carry and 0xFF, which is 0xFFF4 or -12. The
    // high byte is visited twice, so the first visit uses INDF2 and the second takes the pointer
    // back. The 0x8000 row leans on the carry too: bit 0 waits there while both bytes are cleared,
    // then enters at bit 15.
    const Lines negate = {"negf POSTINC2, 0", "comf INDF2, 1, 0", "movlw 0", "addwfc POSTDEC2, 1, 0"};
    expectSequences({
        {"at 0 * 0", [&] { gen16FrameMulAssignLiteral(0, 0, 1, p); }, {"clrf POSTINC2, 0", "clrf POSTDEC2, 0"}},
        {"at 3 * 0x10000", [&] { gen16FrameMulAssignLiteral(3, 0x10000, 1, p); },
         {"movlw 3", "clrf PLUSW2, 0", "movlw 4", "clrf PLUSW2, 0"}},
        {"at 3 * 1", [&] { gen16FrameMulAssignLiteral(3, 1, 1, p); }, {}},
        {"at 3 * 4", [&] { gen16FrameMulAssignLiteral(3, 4, 1, p); },
         cat({{"movlw 3", "addwf FSR2L, 1, 0"}, shl2, {"movlw 3", "subwf FSR2L, 1, 0"}})},
        {"at 0 * -4", [&] { gen16FrameMulAssignLiteral(0, -4, 1, p); }, cat({shl2, negate})},
        {"at 0 * 0xFFFF", [&] { gen16FrameMulAssignLiteral(0, 0xFFFF, 0, p); }, negate},
        {"at 0 * 0x8000", [&] { gen16FrameMulAssignLiteral(0, 0x8000, 0, p); },
         {"rrcf INDF2, 1, 0", "clrf POSTINC2, 0", "clrf INDF2, 0", "rrcf POSTDEC2, 1, 0"}},
        {"at 3 * 10 signed", [&] { gen16FrameMulAssignLiteral(3, 10, 1, p); },
         cat({{"movlw 3"}, movff("PLUSW2", "AARGB1"), {"movlw 4"}, movff("PLUSW2", "AARGB0"),
              {"movlw 10", "movwf BARGB1, 0", "clrf BARGB0, 0"}, call("FXM1616S"), {"movlw 3"},
              movff("AARGB3", "PLUSW2"), {"movlw 4"}, movff("AARGB2", "PLUSW2")})},
        {"at 0 * 0x1200, the signed flag's low byte 0", [&] { gen16FrameMulAssignLiteral(0, 0x1200, 0x100, p); },
         cat({movff("POSTINC2", "AARGB1"), movff("POSTDEC2", "AARGB0"), {"clrf BARGB1, 0", "movlw 18",
              "movwf BARGB0, 0"}, call("FXM1616U"), movff("AARGB3", "POSTINC2"), movff("AARGB2", "POSTDEC2")})},
    });
}

TEST_F(Gen16MulTest, ProductsOfTwoVariables)
{
    // mulwf changes neither W nor its operand, so z's low byte is loaded once for two products;
    // movf PRODL then overwrites W and the high byte of z is loaded. For 0x0102 times 0x0304 the
    // low product is 8, the cross products 4 and 6 add up in the high byte, and the result is
    // 0x0A08. PROD receives it only at the end, as each mulwf would destroy it.
    const SourcePos p = pos();
    const Lines onStack = cat({movff("z", "WREG"), {"mulwf x, 1"}, movff("PRODL", "POSTINC1"), movff("PRODH", "INDF1"),
                               {"mulwf x + 1, 1", "movf PRODL, 0, 0", "addwf INDF1, 1, 0"}, movff("z + 1", "WREG"),
                               {"mulwf x, 1", "movf PRODL, 0, 0", "addwf INDF1, 1, 0"}, movff("POSTDEC1", "PRODH"),
                               movff("INDF1", "PRODL")});
    // movff carries full addresses and needs no bank, whereas mulwf and addwf on far variables do.
    // The row with fx has no movlb before its first mulwf, so the bank of fx must be selected on
    // entry; the addition to fy + 1 changes the bank, and fx is selected again for its next
    // product. When the destination is a factor, its high byte is used up first and its low byte
    // last. If it is the second factor, the two simply change places.
    expectSequences({
        {"d = x * z", [&] { gen16Mul(d, ACCESS_BANK, x, z, p); },
         cat({movff("z", "WREG"), {"mulwf x, 1"}, movff("PRODL", "d"), movff("PRODH", "d + 1"),
              {"mulwf x + 1, 1", "movf PRODL, 0, 0", "addwf d + 1, 1, 0"}, movff("z + 1", "WREG"),
              {"mulwf x, 1", "movf PRODL, 0, 0", "addwf d + 1, 1, 0"}})},
        {"banked d = fx * z", [&] { gen16Mul(fy, BANKED, fx, z, p); },
         cat({movff("z", "WREG"), {"mulwf fx, 1"}, movff("PRODL", "fy"), movff("PRODH", "fy + 1"),
              {"mulwf fx + 1, 1", "movf PRODL, 0, 0", "movlb high( fy + 1 )", "addwf fy + 1, 1, 1"},
              movff("z + 1", "WREG"),
              {"movlb high( fx )", "mulwf fx, 1", "movf PRODL, 0, 0", "movlb high( fy + 1 )", "addwf fy + 1, 1, 1"}})},
        {"PROD = x * z", [&] { gen16Mul(r(tsPRODL), ACCESS_BANK, x, z, p); }, onStack},
        {"x = x * z", [&] { gen16Mul(x, ACCESS_BANK, x, z, p); },
         cat({movff("z", "WREG"), {"mulwf x + 1, 0"}, movff("PRODL", "x + 1"), movff("z + 1", "WREG"),
              {"mulwf x, 0", "movf PRODL, 0, 0", "addwf x + 1, 1, 0"}, movff("z", "WREG"), {"mulwf x, 0"},
              movff("PRODL", "x"), {"movf PRODH, 0, 0", "addwf x + 1, 1, 0"}})},
        {"banked y = x * y selects y's bank", [&] { gen16Mul(fy, BANKED, x, fy, p); },
         cat({{"movlb high( fy )"}, movff("x", "WREG"), {"mulwf fy + 1, 1"}, movff("PRODL", "fy + 1"),
              movff("x + 1", "WREG"), {"mulwf fy, 1", "movf PRODL, 0, 0", "addwf fy + 1, 1, 1"}, movff("x", "WREG"),
              {"mulwf fy, 1"}, movff("PRODL", "fy"), {"movf PRODH, 0, 0", "addwf fy + 1, 1, 1"}})},
    });
}

// With x = 0x0102 the right result is 0x0404. Worked in place, the high byte would first become 1
// * 2 = 2, then be read again as a factor, adding 2 * 2 = 4 and ending at 0x0604. The product is
// therefore summed on the stack and reaches x through PROD.
TEST_F(Gen16MulTest, SquaresAreFormedApartThenCopied)
{
    // In place, x.hi would be overwritten before it is read as the other
    // factor's high byte.
    const SourcePos p = pos();
    expectSequences({
        {"x = x * x", [&] { gen16Mul(x, ACCESS_BANK, x, x, p); },
         cat({movff("x", "WREG"), {"mulwf x, 1"}, movff("PRODL", "POSTINC1"), movff("PRODH", "INDF1"),
              {"mulwf x + 1, 1", "movf PRODL, 0, 0", "addwf INDF1, 1, 0"}, movff("x + 1", "WREG"),
              {"mulwf x, 1", "movf PRODL, 0, 0", "addwf INDF1, 1, 0"}, movff("POSTDEC1", "PRODH"),
              movff("INDF1", "PRODL"), movff("PRODL", "x"), movff("PRODL + 1", "x + 1")})},
    });
}

TEST_F(Gen16MulTest, ProductsWithTheByteInW)
{
    // W holds a factor on entry and must survive until the last multiplication. The products are
    // stored by movff, which bypasses W, and movf PRODL comes only when W is no longer needed. A
    // literal with a low byte of 0 has no low product, so d is cleared first and then only its
    // high byte is added to. For W = 2 and 0x1234, the products are 0x68 and 0x24, giving 0x2468.
    // The banked rows rely on a bank selected beforehand for their first operand.
    const SourcePos p = pos();
    expectSequences({
        {"d = x * W", [&] { gen16MulW(d, ACCESS_BANK, x, ACCESS_BANK, p); },
         cat({{"mulwf x, 0"}, movff("PRODL", "d"), movff("PRODH", "d + 1"),
              {"mulwf x + 1, 0", "movf PRODL, 0, 0", "addwf d + 1, 1, 0"}})},
        {"banked d = banked x * W", [&] { gen16MulW(fy, BANKED, fx, BANKED, p); },
         cat({{"mulwf fx, 1"}, movff("PRODL", "fy"), movff("PRODH", "fy + 1"),
              {"mulwf fx + 1, 1", "movf PRODL, 0, 0", "movlb high( fy + 1 )", "addwf fy + 1, 1, 1"}})},
        // In place the high partial product comes first, before x.hi is
        // overwritten.
        {"x = x * W", [&] { gen16MulW(x, ACCESS_BANK, x, ACCESS_BANK, p); },
         cat({{"mulwf x + 1, 0"}, movff("PRODL", "x + 1"), {"mulwf x, 0"}, movff("PRODL", "x"),
              {"movf PRODH, 0, 0", "addwf x + 1, 1, 0"}})},
        {"d = W * 10", [&] { gen16MulWLiteral(d, ACCESS_BANK, 10, p); },
         cat({{"mullw 10"}, movff("PRODL", "d"), movff("PRODL + 1", "d + 1")})},
        {"d = W * 0x1200", [&] { gen16MulWLiteral(fy, BANKED, 0x1200, p); },
         {"clrf fy, 1", "clrf fy + 1, 1", "mullw 18", "movf PRODL, 0, 0", "addwf fy + 1, 1, 1"}},
        {"d = W * 0x1234", [&] { gen16MulWLiteral(d, ACCESS_BANK, 0x1234, p); },
         cat({{"mullw 52"}, movff("PRODL", "d"), movff("PRODL + 1", "d + 1"),
              {"mullw 18", "movf PRODL, 0, 0", "addwf d + 1, 1, 0"}})},
    });
}

TEST_F(Gen16MulTest, ProgramMemoryThroughTheLibrary)
{
    // Builds the listing shared by the six assignments. The table pointer goes up after the low
    // byte and down after the high byte, in the read and again in the write, so it ends where it
    // began; it has to keep its value across the call. The other operand is not loaded here and
    // must be in place before the sequence starts. The low byte is written back first, through
    // TABLAT.
    const SourcePos p = pos();
    auto assign = [](bool nop, const char *routine, const char *low, const char *high) {
        return cat({{"tblrdpostinc"}, nop ? Lines{"nop"} : Lines{}, movff("TABLAT", "AARGB1"), {"tblrdpostdec"},
                    movff("TABLAT", "AARGB0"), call(routine), movff(low, "TABLAT"), {"tblwtpostinc"},
                    movff(high, "TABLAT"), {"tblwtpostdec"}});
    };
    // Quotient and remainder come from the same division routine, so /= and %= differ only in the
    // registers read afterwards: AARGB1 and AARGB0 against REMB1 and REMB0. The product is taken
    // from AARGB3 and AARGB2. The nop after the first table read is expected in the signed
    // multiplication alone, which is why it is an argument of the builder.
    expectSequences({
        {"*= signed", [&] { gen16RomMulAssignS(p); }, assign(true, "FXM1616S", "AARGB3", "AARGB2")},
        {"*= unsigned", [&] { gen16RomMulAssignU(p); }, assign(false, "FXM1616U", "AARGB3", "AARGB2")},
        {"/= signed", [&] { gen16RomDivAssignS(p); }, assign(false, "FXD1616S", "AARGB1", "AARGB0")},
        {"/= unsigned", [&] { gen16RomDivAssignU(p); }, assign(false, "FXD1616U", "AARGB1", "AARGB0")},
        {"%= signed", [&] { gen16RomModAssignS(p); }, assign(false, "FXD1616S", "REMB1", "REMB0")},
        {"%= unsigned", [&] { gen16RomModAssignU(p); }, assign(false, "FXD1616U", "REMB1", "REMB0")},
    });
}
