// Bit-field shift assignments as golden tables.
#include "bitfield_fixture.h"

namespace {

// INDF1 shifted by the count in W; a count of 0 skips the loop.
Lines shiftIndf1ByW(bool left)
{
    // Branch distances count from the branch's own line: OC_BZ 5 at index 1 reaches the line after
    // this list, OC_BRANCH -3 at index 5 the rotate at index 2. The rotate wraps the end bit
    // round, so the bcf clears it to make the shift logical. xorlw 0 sets the zero flag from W;
    // without that test a count of 0 would wrap in decfsz and run 256 passes.
    return {"xorlw 0",
            "OC_BZ 5",
            left ? "rlncf INDF1, 1, 0" : "rrncf INDF1, 1, 0",
            left ? "bcf INDF1, 0, 0" : "bcf INDF1, 7, 0",
            "decfsz WREG, 1, 0",
            "OC_BRANCH -3"};
}

TEST_F(BitfieldTest, ShiftByTheCountInWShiftsTheFieldAsRead)
{
    const SourcePos p = pos();
    // Reading the field overwrites W, so the count has to move to PRODL first.
    const Lines countAside = {"movwf PRODL, 0", "movlb high( x )"};
    // The field goes to INDF1 and the count back to W, which frees PRODL for a result. A movff is
    // listed as two lines, its source and then its destination as word2.
    const Lines toShift = {"movwf INDF1, 0", "movff PRODL", "word2 WREG"};
    const Lines shifted = {"movff INDF1", "word2 WREG"};
    expectSequences({
        {"x.f <<= W", [&] { genBitfieldShiftAssignW(1, x, 2, 3, 0, 0, ACCESS_BANK, p); },
         cat({countAside, load3at2("x", "0", false), toShift, shiftIndf1ByW(true), shifted, storeW3at2("x")})},
        // The store of a volatile field uses INDF1: the result waits in PRODL.
        {"y = (v.f >>= W), signed", [&] { genBitfieldShiftAssignW(0, v, 2, 3, 1, 1, ACCESS_BANK, p); },
         cat({{"movwf PRODL, 0", "movlb high( v )"}, load3at2("v", "0", true), toShift, shiftIndf1ByW(false), shifted,
               {"movwf PRODL, 0", "andlw 7", "rlncf WREG, 1, 0", "rlncf WREG, 1, 0", "movwf INDF1, 0", "movf v, 0, 0",
                "andlw 227", "iorwf INDF1, 0, 0", "movwf v, 0"},
               kReloadSigned3})},
        {"banked", [&] { genBitfieldShiftAssignW(1, f, 2, 3, 0, 0, BANKED, p); },
         cat({{"movwf PRODL, 0", "movlb high( f )"}, load3at2("f", "1", false), toShift, shiftIndf1ByW(true), shifted,
               storeW3at2("f", "1")})},
    });
    const Capture c = runSequence([&] { genBitfieldShiftAssignW(1, x, 2, 3, 0, 0, ACCESS_BANK, p); });
    EXPECT_EQ(landsOn(c, 10), "#15: movff INDF1");
    EXPECT_EQ(landsOn(c, 14), "#11: rlncf INDF1, 1, 0");
}

TEST_F(BitfieldTest, ShiftByAConstantShiftsW)
{
    const SourcePos p = pos();
    // The mask drops the bits that the rotates would wrap round: 127 clears bit 7 before one step
    // left, 252 clears bits 0 and 1 before two steps right. A signed -3 is read as 253, masked to
    // 252 and rotated to 63, whose low three bits are 7, or -1.
    expectSequences({
        {"x.f <<= 1", [&] { genBitfieldShiftAssignLiteral(1, x, 2, 3, 0, 1, 0, ACCESS_BANK, p); },
         cat({load3at2("x", "0", false), {"andlw 127", "rlncf WREG, 1, 0"}, storeW3at2("x")})},
        {"y = (f.f >>= 2), banked, signed", [&] { genBitfieldShiftAssignLiteral(0, f, 2, 3, 1, 2, 1, BANKED, p); },
         cat({{"movlb high( f )"}, load3at2("f", "1", true),
               {"andlw 252", "rrncf WREG, 1, 0", "rrncf WREG, 1, 0", "movwf PRODL, 0"}, storeW3at2("f", "1"),
               kReloadSigned3})},
    });
    struct Row {
        int32_t count;
        uint32_t warning;
        Lines shift;
    };
    const std::vector<Row> rows = {
        {0, 2060, {}},                  // the field is stored back unchanged
        {8, 2061, {"clrf WREG, 0"}},    // the field becomes 0
    };
    for (const Row &row : rows) {
        SCOPED_TRACE("count " + std::to_string(row.count));
        const Capture c = runSequence([&] { genBitfieldShiftAssignLiteral(1, x, 2, 3, 0, row.count, 1, 0, p); });
        // Unlike the frame form, a count of 0 or 8 still loads and stores the field; only the step
        // between them differs.
        EXPECT_EQ(c.lines, cat({load3at2("x", "0", false), row.shift, {"movwf PRODL, 0"}, storeW3at2("x"),
                                 kReloadUnsigned3}))
            << showLines(c.lines);
        EXPECT_NE(c.printed.find("[" + std::to_string(row.warning) + "]"), std::string::npos) << c.printed;
    }
}

TEST_F(BitfieldTest, FrameShiftsOfNarrowFields)
{
    const SourcePos p = pos();
    // Bits 2 to 4 are the whole field. bcf leaves W alone, so a wanted result needs its own movlw
    // 0.
    const Lines cleared = {"bcf INDF2, 2, 0", "bcf INDF2, 3, 0", "bcf INDF2, 4, 0"};
    expectSequences({
        {"<<= 1", [&] { genBitfieldFrameOpAssignLiteral(RLCF, 0, 2, 3, 0, 1, 0, p); },
         cat({frameLoad3at2(false), {"andlw 127", "rlncf WREG, 1, 0"}, frameStoreW3at2()})},
        {"y = (f >>= 2), signed", [&] { genBitfieldFrameOpAssignLiteral(RRCF, 0, 2, 3, 1, 2, 1, p); },
         cat({frameLoad3at2(true), {"andlw 252", "rrncf WREG, 1, 0", "rrncf WREG, 1, 0", "movwf PRODL, 0"},
               frameStoreW3at2(), kReloadSigned3})},
        {"<<= 0: nothing", [&] { genBitfieldFrameOpAssignLiteral(RLCF, 0, 2, 3, 1, 0, 0, p); }, {}},
        {"y = (f >>= 0): the field read", [&] { genBitfieldFrameOpAssignLiteral(RRCF, 0, 2, 3, 1, 0, 1, p); },
         frameLoad3at2(true)},
        // Every bit shifted out: the field cleared, W 0.
        {"y = (f <<= 3)", [&] { genBitfieldFrameOpAssignLiteral(RLCF, 0, 2, 3, 1, 3, 1, p); },
         cat({cleared, {"movlw 0"}})},
        {"unsigned >>= 3", [&] { genBitfieldFrameOpAssignLiteral(RRCF, 0, 2, 3, 0, 3, 0, p); }, cleared},
        {"signed >>= 8", [&] { genBitfieldFrameOpAssignLiteral(RRCF, 0, 2, 3, 1, 8, 0, p); }, cleared},
        // A signed field still takes in copies of its sign below 8.
        {"signed >>= 3", [&] { genBitfieldFrameOpAssignLiteral(RRCF, 0, 2, 3, 1, 3, 0, p); },
         cat({frameLoad3at2(true), {"andlw 248", "rrncf WREG, 1, 0", "rrncf WREG, 1, 0", "rrncf WREG, 1, 0"},
               frameStoreW3at2()})},
    });
}

} // namespace
