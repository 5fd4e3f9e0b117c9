// Multiplication, division and shifts by constants, as golden tables: the
// inline forms, the library calls with the constant in operand B, banked
// destinations and work in place.
#include "wideseq_fixture.h"

#include <climits>
#include <initializer_list>

#include "genmulconst.h"
#include "seqlines.h"

namespace {

using seqlines::at;
using seqlines::call;
using seqlines::cat;

using Lines = std::vector<std::string>;

// MOVFF src+i,dst+i for the n bytes, lowest first.
Lines copy(const std::string &src, const std::string &dst, int n)
{
    // Two lines for each byte, since MOVFF is a two-word instruction: copy("x", "d", 2) gives
    // "movff x", "word2 d", "movff x + 1", "word2 d + 1".
    Lines out;
    for (int i = 0; i < n; ++i) {
        out.push_back("movff " + at(src, i));
        out.push_back("word2 " + at(dst, i));
    }
    return out;
}

// NEGF, COMF and the ADDWFC chain on the n bytes of x with access bit a.
Lines negate(const std::string &x, int n, int a)
{
    const std::string s = ", " + std::to_string(a);
    // NEGF sets the carry only when the low byte was 0, and that carry is the +1 the upper bytes
    // need. COMF and MOVLW leave the carry alone, so it survives until the first ADDWFC. For
    // 0x000100 the low byte stays 00 with carry 1, the middle goes 01, FE, FF, and the top goes
    // 00, FF, FF: the result is 0xFFFF00, which is -256.
    Lines out = {"negf " + x + s};
    for (int i = 1; i < n; ++i)
        out.push_back("comf " + at(x, i) + ", 1" + s);
    // W must be 0 for the chain, so that each ADDWFC adds nothing but the carry from the byte
    // below.
    out.push_back("movlw 0");
    for (int i = 1; i < n; ++i)
        out.push_back("addwfc " + at(x, i) + ", 1" + s);
    return out;
}

// Holds the operands for the golden tables: x and d for 24 bits, lx and ld for 32 bits, and fd and
// fl as destinations that have to be reached through the bank. The tests compare complete
// instruction sequences, so a change in order fails just as a change in instructions does.
class MulConstTest : public WideSeqTest {
protected:
    void SetUp() override
    {
        WideSeqTest::SetUp();
        x = var("x", 3);
        d = var("d", 3);
        // V_FAR marks the variable for the tests that pass BANKED; those expect a MOVLB of its
        // high byte and an access bit of 1.
        fd = var("fd", 3, V_FAR);
        lx = var("lx", 4);
        ld = var("ld", 4);
        fl = var("fl", 4, V_FAR);
    }

    SymOffset x{}, d{}, fd{}, lx{}, ld{}, fl{};
};

// Checks which constants have an inline form for 24 bits: a magnitude of 1, 2, 4 or 256, and
// multiples of 2^24, whose product has no bits left in three bytes. The remaining rows, 0 and 8
// among them, call the routine. A negative constant with an inline form is done as its magnitude
// followed by a negation of the destination.
TEST_F(MulConstTest, Mul24ByConstant)
{
    const SourcePos p = pos();
    // One doubling. The carry is cleared first so that a 0 enters bit 0, and the rotates go from
    // the low byte up so that each byte's top bit moves into the next one.
    const Lines shiftD = {"bcf STATUS, 0, 0", "rlcf d, 1, 0", "rlcf d + 1, 1, 0", "rlcf d + 2, 1, 0"};
    // The variable operand goes in at AARGB2 and the product is fetched from AARGB5, so the two
    // places must not be mixed up.
    const Lines toRoutine = cat({copy("x", "AARGB2", 3)});
    const Lines fromRoutine = copy("AARGB5", "d", 3);
    // The byte moves for 256 run from the top down, because in place a move from the bottom would
    // overwrite d + 1 before it had been read. For -3 the constant's low 24 bits are 0xFFFFFD,
    // stored as 253 and then two SETFs. For -2^31 the magnitude is 0x80000000, whose low 24 bits
    // are zero, so the destination is simply cleared.
    expectSequences({
        {"by -4: copy, two shift rounds, negate", [&] { gen24MulLiteral(d, x, -4, ACCESS_BANK, p); },
         cat({copy("x", "d", 3), shiftD, shiftD, negate("d", 3, 0)})},
        {"by 2", [&] { gen24MulLiteral(d, x, 2, ACCESS_BANK, p); }, cat({copy("x", "d", 3), shiftD})},
        {"by 256: two byte moves from the top down", [&] { gen24MulLiteral(d, x, 256, ACCESS_BANK, p); },
         {"movff x + 1", "word2 d + 2", "movff x", "word2 d + 1", "clrf d, 0"}},
        {"by -256 negates after the moves", [&] { gen24MulLiteral(d, x, -256, ACCESS_BANK, p); },
         cat({{"movff x + 1", "word2 d + 2", "movff x", "word2 d + 1", "clrf d, 0"}, negate("d", 3, 0)})},
        {"by 2^24 clears", [&] { gen24MulLiteral(d, x, 1 << 24, ACCESS_BANK, p); },
         {"clrf d, 0", "clrf d + 1, 0", "clrf d + 2, 0"}},
        {"by -2^31 clears (|k| taken unsigned)", [&] { gen24MulLiteral(d, x, INT32_MIN, ACCESS_BANK, p); },
         {"clrf d, 0", "clrf d + 1, 0", "clrf d + 2, 0"}},
        {"by 3: the routine with 3 in BARGB2", [&] { gen24MulLiteral(d, x, 3, ACCESS_BANK, p); },
         cat({toRoutine, {"movlw 3", "movwf BARGB2, 0", "clrf BARGB2 + 1, 0", "clrf BARGB2 + 2, 0"},
              call("FXM2424S"), fromRoutine})},
        {"by 8: a power of two without a short form", [&] { gen24MulLiteral(d, x, 8, ACCESS_BANK, p); },
         cat({toRoutine, {"movlw 8", "movwf BARGB2, 0", "clrf BARGB2 + 1, 0", "clrf BARGB2 + 2, 0"},
              call("FXM2424S"), fromRoutine})},
        {"by -3: the constant's low 24 bits", [&] { gen24MulLiteral(d, x, -3, ACCESS_BANK, p); },
         cat({toRoutine, {"movlw 253", "movwf BARGB2, 0", "setf BARGB2 + 1, 0", "setf BARGB2 + 2, 0"},
              call("FXM2424S"), fromRoutine})},
        {"by 0 goes to the routine", [&] { gen24MulLiteral(d, x, 0, ACCESS_BANK, p); },
         cat({toRoutine, {"clrf BARGB2, 0", "clrf BARGB2 + 1, 0", "clrf BARGB2 + 2, 0"}, call("FXM2424S"),
              fromRoutine})},
        {"by 1 in place: nothing", [&] { gen24MulLiteral(x, x, 1, ACCESS_BANK, p); }, {}},
        {"by 1 into another: the copy", [&] { gen24MulLiteral(d, x, 1, ACCESS_BANK, p); }, copy("x", "d", 3)},
        {"by -1 in place: the negation", [&] { gen24MulLiteral(d, d, -1, ACCESS_BANK, p); }, negate("d", 3, 0)},
        {"by 2 in place", [&] { gen24MulLiteral(d, d, 2, ACCESS_BANK, p); }, shiftD},
        {"by 256 in place", [&] { gen24MulLiteral(d, d, 256, ACCESS_BANK, p); },
         {"movff d + 1", "word2 d + 2", "movff d", "word2 d + 1", "clrf d, 0"}},
    });
}

// The 32-bit inline forms differ from the 24-bit ones: 8 is done here with three shift rounds,
// where the 24-bit code calls the routine. 16 is the first power of two that goes to the routine.
TEST_F(MulConstTest, Mul32ByConstant)
{
    const SourcePos p = pos();
    const Lines shiftLd = {"bcf STATUS, 0, 0", "rlcf ld, 1, 0", "rlcf ld + 1, 1, 0", "rlcf ld + 2, 1, 0",
                           "rlcf ld + 3, 1, 0"};
    // Multiplying by 256 moves each byte up one place and clears the lowest. Starting at the top
    // keeps the same order usable when source and destination are one variable.
    const Lines moveUp = {"movff lx + 2", "word2 ld + 3", "movff lx + 1", "word2 ld + 2", "movff lx",
                          "word2 ld + 1", "clrf ld, 0"};
    // Constants are stored byte by byte, lowest first, with CLRF for a byte of 0. 1000 is 3 * 256
    // + 232, hence 232, 3 and two clears. -2^31 has only its top byte set, to 128. The product is
    // read from AARGB7, although the operand went in at AARGB3.
    expectSequences({
        {"by 8: three rounds", [&] { gen32MulLiteral(ld, lx, 8, ACCESS_BANK, p); },
         cat({copy("lx", "ld", 4), shiftLd, shiftLd, shiftLd})},
        {"by -2: a round and the negation", [&] { gen32MulLiteral(ld, lx, -2, ACCESS_BANK, p); },
         cat({copy("lx", "ld", 4), shiftLd, negate("ld", 4, 0)})},
        {"by 256", [&] { gen32MulLiteral(ld, lx, 256, ACCESS_BANK, p); }, moveUp},
        {"by -256", [&] { gen32MulLiteral(ld, lx, -256, ACCESS_BANK, p); }, cat({moveUp, negate("ld", 4, 0)})},
        {"by 16: the routine", [&] { gen32MulLiteral(ld, lx, 16, ACCESS_BANK, p); },
         cat({copy("lx", "AARGB3", 4),
              {"movlw 16", "movwf BARGB3, 0", "clrf BARGB3 + 1, 0", "clrf BARGB3 + 2, 0", "clrf BARGB3 + 3, 0"},
              call("FXM3232"), copy("AARGB7", "ld", 4)})},
        {"by -2^31: the routine, no overflow", [&] { gen32MulLiteral(ld, lx, INT32_MIN, ACCESS_BANK, p); },
         cat({copy("lx", "AARGB3", 4),
              {"clrf BARGB3, 0", "clrf BARGB3 + 1, 0", "clrf BARGB3 + 2, 0", "movlw 128", "movwf BARGB3 + 3, 0"},
              call("FXM3232"), copy("AARGB7", "ld", 4)})},
        {"by 1000: the routine", [&] { gen32MulLiteral(ld, lx, 1000, ACCESS_BANK, p); },
         cat({copy("lx", "AARGB3", 4),
              {"movlw 232", "movwf BARGB3, 0", "movlw 3", "movwf BARGB3 + 1, 0", "clrf BARGB3 + 2, 0",
               "clrf BARGB3 + 3, 0"},
              call("FXM3232"), copy("AARGB7", "ld", 4)})},
        {"by -1 into another", [&] { gen32MulLiteral(ld, lx, -1, ACCESS_BANK, p); },
         cat({copy("lx", "ld", 4), negate("ld", 4, 0)})},
        {"by 1 in place: nothing", [&] { gen32MulLiteral(lx, lx, 1, ACCESS_BANK, p); }, {}},
        {"by 256 in place", [&] { gen32MulLiteral(ld, ld, 256, ACCESS_BANK, p); },
         {"movff ld + 2", "word2 ld + 3", "movff ld + 1", "word2 ld + 2", "movff ld", "word2 ld + 1",
          "clrf ld, 0"}},
    });
}

// Short forms for powers of two are expected only when the division is unsigned. A signed quotient
// is rounded towards zero, which a plain shift does not do: -1 / 8 is 0, but shifting -1 right
// arithmetically gives -1 again. Of the signed rows only -1 stays inline, as a negation; even a
// signed division by 1 calls the routine.
TEST_F(MulConstTest, Div32ByConstant)
{
    const SourcePos p = pos();
    // One unsigned halving. The carry is cleared so that a 0 enters the top bit, and the rotates
    // go from the high byte down, each low bit passing into the byte below.
    const Lines shrLd = {"bcf STATUS, 0, 0", "rrcf ld + 3, 1, 0", "rrcf ld + 2, 1, 0", "rrcf ld + 1, 1, 0",
                         "rrcf ld, 1, 0"};
    // Division leaves its quotient where the dividend went in, at AARGB3; multiplication delivers
    // from AARGB7 instead.
    auto routine = [](const std::string &name, const Lines &storeK) {
        return cat({copy("lx", "AARGB3", 4), storeK, call(name), copy("AARGB3", "ld", 4)});
    };
    const Lines k8 = {"movlw 8", "movwf BARGB3, 0", "clrf BARGB3 + 1, 0", "clrf BARGB3 + 2, 0",
                      "clrf BARGB3 + 3, 0"};
    // In the loop for 8 the count 3 sits in WREG before the copy, which is fine because MOVFF does
    // not touch W. DECFSZ takes it through 2 and 1 to 0 and then skips the branch, so there are
    // three passes. Dividing by 256 moves from the bottom up, the opposite of multiplying, because
    // here each byte goes down one place and the lower one must be read first. 65536 has no short
    // form.
    expectSequences({
        {"unsigned by 8: a loop of three passes", [&] { gen32DivLiteral(ld, lx, 8, ACCESS_BANK, 0, p); },
         cat({{"movlw 3"}, copy("lx", "ld", 4), shrLd, {"decfsz WREG, 1, 0", "OC_BRANCH -6"}})},
        {"unsigned by 2", [&] { gen32DivLiteral(ld, lx, 2, ACCESS_BANK, 0, p); }, cat({copy("lx", "ld", 4), shrLd})},
        {"unsigned by 4", [&] { gen32DivLiteral(ld, lx, 4, ACCESS_BANK, 0, p); },
         cat({copy("lx", "ld", 4), shrLd, shrLd})},
        {"unsigned by 256: three moves from the bottom up",
         [&] { gen32DivLiteral(ld, lx, 256, ACCESS_BANK, 0, p); },
         {"movff lx + 1", "word2 ld", "movff lx + 2", "word2 ld + 1", "movff lx + 3", "word2 ld + 2",
          "clrf ld + 3, 0"}},
        {"unsigned by 65536: the routine", [&] { gen32DivLiteral(ld, lx, 65536, ACCESS_BANK, 0, p); },
         routine("FXD3232U", {"clrf BARGB3, 0", "clrf BARGB3 + 1, 0", "movlw 1", "movwf BARGB3 + 2, 0",
                               "clrf BARGB3 + 3, 0"})},
        {"unsigned by 16: the routine", [&] { gen32DivLiteral(ld, lx, 16, ACCESS_BANK, 0, p); },
         routine("FXD3232U",
                 {"movlw 16", "movwf BARGB3, 0", "clrf BARGB3 + 1, 0", "clrf BARGB3 + 2, 0", "clrf BARGB3 + 3, 0"})},
        {"signed by 8: the routine", [&] { gen32DivLiteral(ld, lx, 8, ACCESS_BANK, 1, p); },
         routine("FXD3232S", k8)},
        {"signed by -8: the routine", [&] { gen32DivLiteral(ld, lx, -8, ACCESS_BANK, 1, p); },
         routine("FXD3232S", {"movlw 248", "movwf BARGB3, 0", "setf BARGB3 + 1, 0", "setf BARGB3 + 2, 0",
                              "setf BARGB3 + 3, 0"})},
        {"signed by -1: the negation", [&] { gen32DivLiteral(ld, lx, -1, ACCESS_BANK, 1, p); },
         cat({copy("lx", "ld", 4), negate("ld", 4, 0)})},
        {"signed by 1: the routine", [&] { gen32DivLiteral(ld, lx, 1, ACCESS_BANK, 1, p); },
         routine("FXD3232S", {"movlw 1", "movwf BARGB3, 0", "clrf BARGB3 + 1, 0", "clrf BARGB3 + 2, 0",
                              "clrf BARGB3 + 3, 0"})},
        {"unsigned by 1 into another: the copy", [&] { gen32DivLiteral(ld, lx, 1, ACCESS_BANK, 0, p); },
         copy("lx", "ld", 4)},
        {"unsigned by 1 in place: nothing", [&] { gen32DivLiteral(lx, lx, 1, ACCESS_BANK, 0, p); }, {}},
        {"unsigned by 256 in place", [&] { gen32DivLiteral(ld, ld, 256, ACCESS_BANK, 0, p); },
         {"movff ld + 1", "word2 ld", "movff ld + 2", "word2 ld + 1", "movff ld + 3", "word2 ld + 2",
          "clrf ld + 3, 0"}},
    });
}

// A constant divisor of 0, signed or unsigned: error 1104 and no code, not
// even the library call.
TEST_F(MulConstTest, Div32ByZeroIsAnErrorWithNoCode)
{
    for (int32_t isSigned : {0, 1}) {
        // The count is taken anew for each pass, so each division must add exactly one error; a
        // second report for the same divisor would fail.
        const uint32_t before = errors();
        const Capture c = runSequence([&] { gen32DivLiteral(ld, lx, 0, ACCESS_BANK, isSigned, pos()); });
        EXPECT_TRUE(c.lines.empty()) << isSigned;
        EXPECT_EQ(errors(), before + 1) << isSigned;
        EXPECT_NE(c.printed.find("[1104] division by zero in constant expression"), std::string::npos) << c.printed;
    }
}

// An unsigned divisor with its top bit set is not -1 or minus a power of
// two: the quotient is 0 or 1, which only the routine gives.
TEST_F(MulConstTest, Div32UnsignedByTopBitDivisorsCallsTheRoutine)
{
    const SourcePos p = pos();
    auto routine = [](const Lines &storeK) {
        return cat({copy("lx", "AARGB3", 4), storeK, call("FXD3232U"), copy("AARGB3", "ld", 4)});
    };
    // The divisors are passed as negative int32_t values with isSigned 0, so only that flag
    // separates them from the signed cases. Taking 0xFFFFFFFF for -1 would turn 5 into 0xFFFFFFFB,
    // while the right quotient is 0. -2 is stored as 254 and three SETFs, the bytes of 0xFFFFFFFE.
    expectSequences({
        {"0xFFFFFFFF", [&] { gen32DivLiteral(ld, lx, -1, ACCESS_BANK, 0, p); },
         routine({"setf BARGB3, 0", "setf BARGB3 + 1, 0", "setf BARGB3 + 2, 0", "setf BARGB3 + 3, 0"})},
        {"0xFFFFFFFE", [&] { gen32DivLiteral(ld, lx, -2, ACCESS_BANK, 0, p); },
         routine({"movlw 254", "movwf BARGB3, 0", "setf BARGB3 + 1, 0", "setf BARGB3 + 2, 0", "setf BARGB3 + 3, 0"})},
        {"0xFFFFFF00", [&] { gen32DivLiteral(ld, lx, -256, ACCESS_BANK, 0, p); },
         routine({"clrf BARGB3, 0", "setf BARGB3 + 1, 0", "setf BARGB3 + 2, 0", "setf BARGB3 + 3, 0"})},
        {"0x80000000", [&] { gen32DivLiteral(ld, lx, INT32_MIN, ACCESS_BANK, 0, p); },
         routine({"clrf BARGB3, 0", "clrf BARGB3 + 1, 0", "clrf BARGB3 + 2, 0", "movlw 128", "movwf BARGB3 + 3, 0"})},
    });
}

// Every inline form selects a banked destination's bank once, before the
// first instruction that reaches it through the bank.
TEST_F(MulConstTest, BankedDestinationsSelectTheBankOnce)
{
    const SourcePos p = pos();
    // The same doubling as for d, but with access bit 1 on the rotates of fd. STATUS keeps access
    // bit 0, so clearing the carry does not depend on the selected bank.
    const Lines shiftFd = {"bcf STATUS, 0, 0", "rlcf fd, 1, 1", "rlcf fd + 1, 1, 1", "rlcf fd + 2, 1, 1"};
    // MOVFF holds full addresses and ignores the bank, so the copies may come before the MOVLB,
    // and the routine's case needs no MOVLB at all. The bank is chosen just ahead of the first
    // NEGF, CLRF or rotate of the destination. In the loops it also stands ahead of the BCF the
    // branch returns to, so it is not repeated on each pass. WREG is reached with access bit 0, so
    // the count works whichever bank is selected.
    expectSequences({
        {"24: by -1", [&] { gen24MulLiteral(fd, x, -1, BANKED, p); },
         cat({copy("x", "fd", 3), {"movlb high( fd )"}, negate("fd", 3, 1)})},
        {"24: by -2", [&] { gen24MulLiteral(fd, x, -2, BANKED, p); },
         cat({copy("x", "fd", 3), {"movlb high( fd )"}, shiftFd, negate("fd", 3, 1)})},
        {"24: by -256", [&] { gen24MulLiteral(fd, x, -256, BANKED, p); },
         cat({{"movff x + 1", "word2 fd + 2", "movff x", "word2 fd + 1", "movlb high( fd )", "clrf fd, 1"},
              negate("fd", 3, 1)})},
        {"24: by 2^24", [&] { gen24MulLiteral(fd, x, 1 << 24, BANKED, p); },
         {"movlb high( fd )", "clrf fd, 1", "clrf fd + 1, 1", "clrf fd + 2, 1"}},
        {"24: the routine reaches dst with MOVFF only", [&] { gen24MulLiteral(fd, x, 3, BANKED, p); },
         cat({copy("x", "AARGB2", 3), {"movlw 3", "movwf BARGB2, 0", "clrf BARGB2 + 1, 0", "clrf BARGB2 + 2, 0"},
              call("FXM2424S"), copy("AARGB5", "fd", 3)})},
        {"32: by 2", [&] { gen32MulLiteral(fl, lx, 2, BANKED, p); },
         cat({copy("lx", "fl", 4),
              {"movlb high( fl )", "bcf STATUS, 0, 0", "rlcf fl, 1, 1", "rlcf fl + 1, 1, 1", "rlcf fl + 2, 1, 1",
               "rlcf fl + 3, 1, 1"}})},
        {"32: by -256", [&] { gen32MulLiteral(fl, lx, -256, BANKED, p); },
         cat({{"movff lx + 2", "word2 fl + 3", "movff lx + 1", "word2 fl + 2", "movff lx", "word2 fl + 1",
               "movlb high( fl )", "clrf fl, 1"},
              negate("fl", 4, 1)})},
        {"32: by -1", [&] { gen32MulLiteral(fl, lx, -1, BANKED, p); },
         cat({copy("lx", "fl", 4), {"movlb high( fl )"}, negate("fl", 4, 1)})},
        {"div unsigned by 8", [&] { gen32DivLiteral(fl, lx, 8, BANKED, 0, p); },
         cat({{"movlw 3"}, copy("lx", "fl", 4),
              {"movlb high( fl )", "bcf STATUS, 0, 0", "rrcf fl + 3, 1, 1", "rrcf fl + 2, 1, 1", "rrcf fl + 1, 1, 1",
               "rrcf fl, 1, 1", "decfsz WREG, 1, 0", "OC_BRANCH -6"}})},
        {"div unsigned by 2", [&] { gen32DivLiteral(fl, lx, 2, BANKED, 0, p); },
         cat({copy("lx", "fl", 4),
              {"movlb high( fl )", "bcf STATUS, 0, 0", "rrcf fl + 3, 1, 1", "rrcf fl + 2, 1, 1", "rrcf fl + 1, 1, 1",
               "rrcf fl, 1, 1"}})},
        {"div unsigned by 256", [&] { gen32DivLiteral(fl, lx, 256, BANKED, 0, p); },
         {"movff lx + 1", "word2 fl", "movff lx + 2", "word2 fl + 1", "movff lx + 3", "word2 fl + 2",
          "movlb high( fl )", "clrf fl + 3, 1"}},
        {"div signed by -1 in place", [&] { gen32DivLiteral(fl, fl, -1, BANKED, 1, p); },
         cat({{"movlb high( fl )"}, negate("fl", 4, 1)})},
        {"shl by 1", [&] { gen32ShlLiteral(lx, ACCESS_BANK, fl, BANKED, 1, p); },
         cat({copy("lx", "fl", 4),
              {"movlb high( fl )", "bcf STATUS, 0, 0", "rlcf fl, 1, 1", "rlcf fl + 1, 1, 1", "rlcf fl + 2, 1, 1",
               "rlcf fl + 3, 1, 1"}})},
        {"shl by 8", [&] { gen32ShlLiteral(lx, ACCESS_BANK, fl, BANKED, 8, p); },
         {"movff lx + 2", "word2 fl + 3", "movff lx + 1", "word2 fl + 2", "movff lx", "word2 fl + 1",
          "movlb high( fl )", "clrf fl, 1"}},
        {"shl by 5: the bank before the count", [&] { gen32ShlLiteral(lx, ACCESS_BANK, fl, BANKED, 5, p); },
         cat({copy("lx", "fl", 4),
              {"movlb high( fl )", "movlw 5", "bcf STATUS, 0, 0", "rlcf fl, 1, 1", "rlcf fl + 1, 1, 1",
               "rlcf fl + 2, 1, 1", "rlcf fl + 3, 1, 1", "decfsz WREG, 1, 0", "OC_BRANCH -6"}})},
        {"shr by 16", [&] { gen32ShrLiteral(lx, ACCESS_BANK, fl, BANKED, 16, p); },
         {"movff lx + 2", "word2 fl", "movff lx + 3", "word2 fl + 1", "movlb high( fl )", "clrf fl + 3, 1",
          "clrf fl + 2, 1"}},
        {"shr by 24 in place", [&] { gen32ShrLiteral(fl, BANKED, fl, BANKED, 24, p); },
         {"movff fl + 3", "word2 fl", "movlb high( fl )", "clrf fl + 3, 1", "clrf fl + 2, 1", "clrf fl + 1, 1"}},
        {"shr by 2", [&] { gen32ShrLiteral(lx, ACCESS_BANK, fl, BANKED, 2, p); },
         cat({copy("lx", "fl", 4),
              {"movlb high( fl )", "bcf STATUS, 0, 0", "rrcf fl + 3, 1, 1", "rrcf fl + 2, 1, 1", "rrcf fl + 1, 1, 1",
               "rrcf fl, 1, 1", "bcf STATUS, 0, 0", "rrcf fl + 3, 1, 1", "rrcf fl + 2, 1, 1", "rrcf fl + 1, 1, 1",
               "rrcf fl, 1, 1"}})},
        {"shr by 9", [&] { gen32ShrLiteral(lx, ACCESS_BANK, fl, BANKED, 9, p); },
         cat({copy("lx", "fl", 4),
              {"movlb high( fl )", "movlw 9", "bcf STATUS, 0, 0", "rrcf fl + 3, 1, 1", "rrcf fl + 2, 1, 1",
               "rrcf fl + 1, 1, 1", "rrcf fl, 1, 1", "decf WREG, 0, 0", "OC_BNZ -6"}})},
    });
}

// Multiplies a 32-bit value in the stack frame, found at an offset from FSR2. Only -1 is done
// inline here; 4 calls the routine although it is a power of two. How the slot is read depends on
// the offset and on whether the routine is used, and in each case FSR2 must end where it began.
TEST_F(MulConstTest, FrameSlotTimesConstant)
{
    const SourcePos p = pos();
    // FSR2 itself walks over the slot when the offset is 0. Three increments and the decrement
    // after the fourth read leave it at +2, and the two MOVFs that follow bring it back to 0.
    // Those MOVFs write each byte back to itself and leave W alone; they are there for the
    // decrement.
    const Lines walkIn = {"movff POSTINC2", "word2 AARGB3", "movff POSTINC2", "word2 AARGB3 + 1",
                          "movff POSTINC2", "word2 AARGB3 + 2", "movff POSTDEC2", "word2 AARGB3 + 3",
                          "movf POSTDEC2, 1, 0", "movf POSTDEC2, 1, 0"};
    const Lines k4 = {"movlw 4", "movwf BARGB3, 0", "clrf BARGB3 + 1, 0", "clrf BARGB3 + 2, 0", "clrf BARGB3 + 3, 0"};
    const Lines k3 = {"movlw 3", "movwf BARGB3, 0", "clrf BARGB3 + 1, 0", "clrf BARGB3 + 2, 0", "clrf BARGB3 + 3, 0"};
    // FSR0 := FSR2 + the offset (its low and high byte), then the slot.
    auto throughFsr0 = [](int lo, int hi) {
        // The offset is added to a copy of FSR2, so the frame pointer does not move. It is a
        // 16-bit addition: MOVLW leaves the carry of the ADDWF for the ADDWFC. For 6 the bytes are
        // 6 and 0; for -6, which is 0xFFFA, they are 250 and 255. The last byte is read through
        // INDF0, as the pointer need not go further.
        return cat({{"movff FSR2L", "word2 FSR0L", "movff FSR2L + 1", "word2 FSR0L + 1"},
                    {"movlw " + std::to_string(lo), "addwf FSR0L, 1, 0", "movlw " + std::to_string(hi),
                     "addwfc FSR0H, 1, 0"},
                    {"movff POSTINC0", "word2 AARGB3", "movff POSTINC0", "word2 AARGB3 + 1", "movff POSTINC0",
                     "word2 AARGB3 + 2", "movff INDF0", "word2 AARGB3 + 3"}});
    };
    // Another way to negate than negate() expects: all four bytes are complemented, then 1 is
    // added with INCF. INCF sets the carry when the low byte goes from 255 to 0, which happens
    // when the original byte was 0, and the ADDWFC chain carries it up.
    const Lines negateLd = {"comf ld, 1, 0", "comf ld + 1, 1, 0", "comf ld + 2, 1, 0", "comf ld + 3, 1, 0",
                            "incf ld, 1, 0", "movlw 0", "addwfc ld + 1, 1, 0", "addwfc ld + 2, 1, 0",
                            "addwfc ld + 3, 1, 0"};
    // At offset 5, PLUSW2 addresses FSR2 + W without changing FSR2, and W steps through 5, 6, 7
    // and 8 for the four bytes. W is then loaded with 0 for the carry chain. With a banked
    // destination the MOVLB comes after those reads, before the first COMF.
    expectSequences({
        {"-1 at offset 0: walk the slot, restore FSR2, negate", [&] { gen32FrameMulLiteral(ld, 0, -1, 0, p); },
         cat({{"movff POSTINC2", "word2 ld", "movff POSTINC2", "word2 ld + 1", "movff POSTINC2", "word2 ld + 2",
               "movff POSTDEC2", "word2 ld + 3", "movf POSTDEC2, 1, 0", "movf POSTDEC2, 1, 0"},
              negateLd})},
        {"-1 at offset 5: PLUSW2 with W stepping", [&] { gen32FrameMulLiteral(ld, 5, -1, 0, p); },
         cat({{"movlw 5", "movff PLUSW2", "word2 ld", "incf WREG, 0, 0", "movff PLUSW2", "word2 ld + 1",
               "incf WREG, 0, 0", "movff PLUSW2", "word2 ld + 2", "incf WREG, 0, 0", "movff PLUSW2",
               "word2 ld + 3"},
              negateLd})},
        {"-1 into a banked dst", [&] { gen32FrameMulLiteral(fl, 2, -1, BANKED, p); },
         {"movlw 2", "movff PLUSW2", "word2 fl", "incf WREG, 0, 0", "movff PLUSW2", "word2 fl + 1",
          "incf WREG, 0, 0", "movff PLUSW2", "word2 fl + 2", "incf WREG, 0, 0", "movff PLUSW2", "word2 fl + 3",
          "movlb high( fl )", "comf fl, 1, 1", "comf fl + 1, 1, 1", "comf fl + 2, 1, 1", "comf fl + 3, 1, 1",
          "incf fl, 1, 1", "movlw 0", "addwfc fl + 1, 1, 1", "addwfc fl + 2, 1, 1", "addwfc fl + 3, 1, 1"}},
        {"4 at offset 0: a power of two calls the routine too", [&] { gen32FrameMulLiteral(ld, 0, 4, 0, p); },
         cat({walkIn, k4, call("FXM3232"), copy("AARGB7", "ld", 4)})},
        {"3 at offset 6: FSR0 = FSR2 + 6", [&] { gen32FrameMulLiteral(ld, 6, 3, 0, p); },
         cat({throughFsr0(6, 0), k3, call("FXM3232"), copy("AARGB7", "ld", 4)})},
        {"3 at offset -6 (a parameter): the offset's sign reaches FSR0H",
         [&] { gen32FrameMulLiteral(ld, -6, 3, 0, p); },
         cat({throughFsr0(250, 255), k3, call("FXM3232"), copy("AARGB7", "ld", 4)})},
    });
}

// Left and right shifts do not have the same short forms: 16 and 24 are byte moves to the right
// but loops to the left. Both directions share the rounds for 1 and 2 and the moves for 8, and a
// shift by 0 is a copy, or nothing in place.
TEST_F(MulConstTest, Shifts32ByConstant)
{
    const SourcePos p = pos();
    const Lines shl8 = {"movff lx + 2", "word2 ld + 3", "movff lx + 1", "word2 ld + 2", "movff lx",
                        "word2 ld + 1", "clrf ld, 0"};
    // The same order as into another variable. From the top down, each source byte is read before
    // the move below it writes there.
    const Lines shl8InPlace = {"movff ld + 2", "word2 ld + 3", "movff ld + 1", "word2 ld + 2", "movff ld",
                               "word2 ld + 1", "clrf ld, 0"};
    const Lines rlLd = {"bcf STATUS, 0, 0", "rlcf ld, 1, 0", "rlcf ld + 1, 1, 0", "rlcf ld + 2, 1, 0",
                        "rlcf ld + 3, 1, 0"};
    const Lines rrLd = {"bcf STATUS, 0, 0", "rrcf ld + 3, 1, 0", "rrcf ld + 2, 1, 0", "rrcf ld + 1, 1, 0",
                        "rrcf ld, 1, 0"};
    auto shlLoop = [&](int count) {
        // The count is loaded after the copy and outside the loop. DECFSZ skips the branch when W
        // reaches 0, so the body runs exactly count times.
        return cat({copy("lx", "ld", 4), {"movlw " + std::to_string(count)}, rlLd,
                    {"decfsz WREG, 1, 0", "OC_BRANCH -6"}});
    };
    auto shrLoop = [&](int count) {
        // The right shift closes its loop differently: DECF with destination W sets the zero flag
        // and BNZ tests it. The number of passes is the same as with DECFSZ, and the branch
        // distance is -6 in both.
        return cat({copy("lx", "ld", 4), {"movlw " + std::to_string(count)}, rrLd, {"decf WREG, 0, 0", "OC_BNZ -6"}});
    };
    // Counts of 32 and more are not cut down: a shift by 40 runs 40 passes, and as each brings in
    // a 0, nothing is left after the 32nd. Shifting right by 16 or 24 moves the surviving bytes to
    // the bottom first and only then clears the top, so in place ld + 3 is read before it is
    // cleared.
    expectSequences({
        {"shl by 0 into another: the copy", [&] { gen32ShlLiteral(lx, 0, ld, 0, 0, p); }, copy("lx", "ld", 4)},
        {"shl by 0 in place: nothing", [&] { gen32ShlLiteral(ld, 0, ld, 0, 0, p); }, {}},
        {"shr by 0 into another: the copy", [&] { gen32ShrLiteral(lx, 0, ld, 0, 0, p); }, copy("lx", "ld", 4)},
        {"shr by 0 in place: nothing", [&] { gen32ShrLiteral(ld, 0, ld, 0, 0, p); }, {}},
        {"shl by 1", [&] { gen32ShlLiteral(lx, 0, ld, 0, 1, p); }, cat({copy("lx", "ld", 4), rlLd})},
        {"shl by 2 in place", [&] { gen32ShlLiteral(ld, 0, ld, 0, 2, p); }, cat({rlLd, rlLd})},
        {"shr by 1", [&] { gen32ShrLiteral(lx, 0, ld, 0, 1, p); }, cat({copy("lx", "ld", 4), rrLd})},
        {"shl by 8", [&] { gen32ShlLiteral(lx, 0, ld, 0, 8, p); }, shl8},
        {"shl by 8 in place", [&] { gen32ShlLiteral(ld, 0, ld, 0, 8, p); }, shl8InPlace},
        {"shl by 16: the loop", [&] { gen32ShlLiteral(lx, 0, ld, 0, 16, p); }, shlLoop(16)},
        {"shl by 24: the loop", [&] { gen32ShlLiteral(lx, 0, ld, 0, 24, p); }, shlLoop(24)},
        {"shl by 3: the loop", [&] { gen32ShlLiteral(lx, 0, ld, 0, 3, p); }, shlLoop(3)},
        {"shl by 40: the loop leaves 0", [&] { gen32ShlLiteral(lx, 0, ld, 0, 40, p); }, shlLoop(40)},
        {"shr by 8", [&] { gen32ShrLiteral(lx, 0, ld, 0, 8, p); },
         {"movff lx + 1", "word2 ld", "movff lx + 2", "word2 ld + 1", "movff lx + 3", "word2 ld + 2",
          "clrf ld + 3, 0"}},
        {"shr by 16", [&] { gen32ShrLiteral(lx, 0, ld, 0, 16, p); },
         {"movff lx + 2", "word2 ld", "movff lx + 3", "word2 ld + 1", "clrf ld + 3, 0", "clrf ld + 2, 0"}},
        {"shr by 24", [&] { gen32ShrLiteral(lx, 0, ld, 0, 24, p); },
         {"movff lx + 3", "word2 ld", "clrf ld + 3, 0", "clrf ld + 2, 0", "clrf ld + 1, 0"}},
        {"shr by 24 in place", [&] { gen32ShrLiteral(ld, 0, ld, 0, 24, p); },
         {"movff ld + 3", "word2 ld", "clrf ld + 3, 0", "clrf ld + 2, 0", "clrf ld + 1, 0"}},
        {"shr by 3: the loop", [&] { gen32ShrLiteral(lx, 0, ld, 0, 3, p); }, shrLoop(3)},
        {"shr by 31: the loop", [&] { gen32ShrLiteral(lx, 0, ld, 0, 31, p); }, shrLoop(31)},
    });
}

// The loops return to their BCF.
TEST_F(MulConstTest, LoopsBranchBackToTheirHead)
{
    const SourcePos p = pos();
    // The count load is instruction 0 and the copy fills 1 to 8, so the BCF is 9 and the branch is
    // 15: 15 - 6 = 9. Landing one instruction later would skip the BCF and rotate a stale carry
    // into the top bit.
    EXPECT_EQ(landings([&] { gen32DivLiteral(ld, lx, 8, ACCESS_BANK, 0, p); }),
              (Lines{"15 OC_BRANCH -6 -> #9: bcf STATUS, 0, 0"}));
    // Here the copy fills 0 to 7 and the count load is 8, so the BCF is again 9. Landing on 8
    // instead would reload the count on each pass and the loop would never end.
    EXPECT_EQ(landings([&] { gen32ShlLiteral(lx, 0, ld, 0, 5, p); }),
              (Lines{"15 OC_BRANCH -6 -> #9: bcf STATUS, 0, 0"}));
    EXPECT_EQ(landings([&] { gen32ShrLiteral(lx, 0, ld, 0, 5, p); }), (Lines{"15 OC_BNZ -6 -> #9: bcf STATUS, 0, 0"}));
}

} // namespace
