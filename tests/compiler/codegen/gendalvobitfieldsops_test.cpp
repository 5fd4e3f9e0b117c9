// Bit-field compound assignments, increments and decrements, division and
// remainder as golden tables.
#include "bitfield_fixture.h"

namespace {

// The operator and division forms select the bank even for x, which the instructions reach through
// the access bank.
const Lines kMovlbX = {"movlb high( x )"};
const Lines kMovlbF = {"movlb high( f )"};

TEST_F(BitfieldTest, OpAssignOfWWorksOnTheFieldAsRead)
{
    const SourcePos p = pos();
    // The operand arrives in W, which the field load overwrites, so it waits in INDF1. movlb
    // changes only the bank register and may follow.
    const Lines operand = {"movwf INDF1, 0", "movlb high( x )"};
    // The field is in W and the operand in INDF1, so a subtraction negates the operand and adds: 5
    // minus 2 becomes 5 + 254 = 259, or 3 in a byte. One bit is read by presetting W to 0 and
    // letting btfsc skip the movlw 1 when the bit is clear; its store clears the bit, then sets it
    // only if bit 0 of W is set.
    expectSequences({
        {"x.f += W", [&] { genBitfieldOpAssignW(ADDWF, x, ACCESS_BANK, 2, 3, 0, 0, p); },
         cat({operand, load3at2("x", "0", false), {"addwf INDF1, 1, 0", "movf INDF1, 0, 0"}, storeW3at2("x")})},
        {"y = (x.f -= W), signed", [&] { genBitfieldOpAssignW(SUBWF, x, ACCESS_BANK, 2, 3, 1, 1, p); },
         cat({operand, load3at2("x", "0", true),
               {"negf INDF1, 0", "addwf INDF1, 1, 0", "movf INDF1, 0, 0", "movwf PRODL, 0"}, storeW3at2("x"),
               kReloadSigned3})},
        // The product stays in PRODL across the store.
        {"y = (x.f *= W)", [&] { genBitfieldOpAssignW(MULWF, x, ACCESS_BANK, 2, 3, 0, 1, p); },
         cat({operand, load3at2("x", "0", false), {"mulwf INDF1, 0", "movf PRODL, 0, 0"}, storeW3at2("x"),
               kReloadUnsigned3})},
        {"banked one bit &= W", [&] { genBitfieldOpAssignW(ANDWF, f, BANKED, 3, 1, 0, 0, p); },
         {"movwf INDF1, 0", "movlb high( f )", "movlw 0", "btfsc f, 3, 1", "movlw 1", "andwf INDF1, 1, 0",
          "movf INDF1, 0, 0", "bcf f, 3, 1", "btfsc WREG, 0, 0", "bsf f, 3, 1"}},
        {"8 bits ^= W with the result", [&] { genBitfieldOpAssignW(XORWF, x, ACCESS_BANK, 0, 8, 1, 1, p); },
         {"movwf INDF1, 0", "movlb high( x )", "movf x, 0, 0", "xorwf INDF1, 1, 0", "movf INDF1, 0, 0",
          "movwf PRODL, 0", "movwf x, 0", "movf PRODL, 0, 0"}},
    });
}

TEST_F(BitfieldTest, ResultOfAVolatileFieldSurvivesTheStoreScratch)
{
    // y = (v.f += 1), 3 bits at bit 2: the store uses INDF1, so the result
    // waits in PRODL.
    const SourcePos p = pos();
    // The neighbours are merged in W, so the store writes v just once, with its final value. With
    // a new value 5 and v at 255, 5 rotates to 20, 255 & 227 keeps 227, and 227 | 20 writes 247.
    // The mask 227 is 255 less the field's own bits, 28.
    const Lines volatileStore = {"andlw 7",        "rlncf WREG, 1, 0",  "rlncf WREG, 1, 0", "movwf INDF1, 0",
                                 "movf v, 0, 0",   "andlw 227",         "iorwf INDF1, 0, 0", "movwf v, 0"};
    // In the W form INDF1 serves twice: first for the operand and the result, then as the store's
    // scratch. The copy to PRODL therefore has to come before the store.
    expectSequences({
        {"literal", [&] { genBitfieldOpAssignLiteral(ADDLW, v, ACCESS_BANK, 2, 3, 0, 1, 1, p); },
         cat({{"movlb high( v )"}, load3at2("v", "0", false), {"addlw 1", "movwf PRODL, 0"}, volatileStore,
               kReloadUnsigned3})},
        {"W", [&] { genBitfieldOpAssignW(IORWF, v, ACCESS_BANK, 2, 3, 0, 1, p); },
         cat({{"movwf INDF1, 0", "movlb high( v )"}, load3at2("v", "0", false),
               {"iorwf INDF1, 1, 0", "movf INDF1, 0, 0", "movwf PRODL, 0"}, volatileStore, kReloadUnsigned3})},
    });
}

TEST_F(BitfieldTest, OpAssignOfAConstant)
{
    const SourcePos p = pos();
    // Wraps an operation in the bank select, load and store of the 3-bit field. The lines in after
    // come last because the store uses W, so a result can be reloaded only then.
    const auto readOp = [&](const Lines &op, const Lines &after = {}) {
        return cat({kMovlbX, load3at2("x", "0", false), op, storeW3at2("x"), after});
    };
    // A subtraction is emitted as adding the two's complement, so 1 becomes addlw 255. Multiplying
    // by 1 emits no code, or only the read when a result is wanted. A one-bit field toggles with
    // btg for the constant 1; 3 takes the full path although its bit 0 is the same. An 8-bit
    // exclusive or works directly in memory, while an 8-bit addition goes through W.
    expectSequences({
        {"x.f += 8: the full sequence", [&] { genBitfieldOpAssignLiteral(ADDLW, x, ACCESS_BANK, 2, 3, 0, 8, 0, p); },
         readOp({"addlw 8"})},
        {"x.f -= 1", [&] { genBitfieldOpAssignLiteral(SUBLW, x, ACCESS_BANK, 2, 3, 0, 1, 0, p); },
         readOp({"addlw 255"})},
        {"y = (x.f |= 5)", [&] { genBitfieldOpAssignLiteral(IORLW, x, ACCESS_BANK, 2, 3, 0, 5, 1, p); },
         readOp({"iorlw 5", "movwf PRODL, 0"}, kReloadUnsigned3)},
        {"y = (x.f *= 3)", [&] { genBitfieldOpAssignLiteral(MULLW, x, ACCESS_BANK, 2, 3, 0, 3, 1, p); },
         readOp({"mullw 3", "movf PRODL, 0, 0"}, kReloadUnsigned3)},
        {"x.f *= 1", [&] { genBitfieldOpAssignLiteral(MULLW, x, ACCESS_BANK, 2, 3, 0, 1, 0, p); }, {}},
        {"y = (x.f *= 1): the field read",
         [&] { genBitfieldOpAssignLiteral(MULLW, f, BANKED, 2, 3, 1, 1, 1, p); },
         cat({kMovlbF, load3at2("f", "1", true)})},
        {"one bit ^= 1", [&] { genBitfieldOpAssignLiteral(XORLW, x, ACCESS_BANK, 5, 1, 0, 1, 0, p); },
         {"movlb high( x )", "btg x, 5, 0"}},
        {"y = (one bit ^= 1), signed", [&] { genBitfieldOpAssignLiteral(XORLW, x, ACCESS_BANK, 5, 1, 1, 1, 1, p); },
         {"movlb high( x )", "btg x, 5, 0", "movlw 0", "btfsc x, 5, 0", "movlw 255"}},
        {"one bit ^= 3: read, operate, store", [&] { genBitfieldOpAssignLiteral(XORLW, x, ACCESS_BANK, 5, 1, 0, 3, 0, p); },
         {"movlb high( x )", "movlw 0", "btfsc x, 5, 0", "movlw 1", "xorlw 3", "bcf x, 5, 0", "btfsc WREG, 0, 0",
          "bsf x, 5, 0"}},
        {"8 bits ^= 0x5A, banked", [&] { genBitfieldOpAssignLiteral(XORLW, f, BANKED, 0, 8, 0, 0x5A, 1, p); },
         {"movlb high( f )", "movlw 90", "xorwf f, 1, 1", "movf f, 0, 1"}},
        {"8 bits += 2", [&] { genBitfieldOpAssignLiteral(ADDLW, x, ACCESS_BANK, 0, 8, 0, 2, 0, p); },
         {"movlb high( x )", "movf x, 0, 0", "addlw 2", "movwf x, 0"}},
    });
}

TEST_F(BitfieldTest, TooWideConstantIsReportedAndCutToTheField)
{
    const SourcePos p = pos();
    struct Row {
        uint8_t op;
        int32_t k;
        int32_t width;
        const char *warning;    // the printed value, or null for no warning
        Lines operation;
    };
    // A constant is reported when its magnitude is a power of two above 2^width, and is then cut
    // to the field's bits: 16 in 3 bits is 16 & 7 = 0. The other rows keep the constant whole, so
    // 8 stays addlw 8. For -16 the message shows the byte value, 256 - 16 = 240.
    const std::vector<Row> rows = {
        {ADDLW, 16, 3, "16", {"addlw 0"}},      // field unchanged
        {ANDLW, 16, 3, "16", {"andlw 0"}},      // field cleared
        {MULLW, 16, 3, "16", {"mullw 0", "movf PRODL, 0, 0"}},
        {IORLW, 32, 3, "32", {"iorlw 0"}},
        {SUBLW, -16, 3, "240", {"addlw 0"}},    // |k| is the power of two
        {ADDLW, 8, 3, nullptr, {"addlw 8"}},    // 2^w itself is not reported
        {ANDLW, 12, 3, nullptr, {"andlw 12"}},  // not a power of two
        {ADDLW, 4, 2, nullptr, {"addlw 4"}},
        {ADDLW, 8, 2, "8", {"addlw 0"}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE("k " + std::to_string(row.k) + ", width " + std::to_string(row.width));
        // The counter runs on across rows, so each row compares against its own starting value.
        const uint32_t before = warnings();
        const Capture c = runSequence(
            [&] { genBitfieldOpAssignLiteral(row.op, x, ACCESS_BANK, 0, row.width, 0, row.k, 1, p); });
        const std::string mask = std::to_string((1 << row.width) - 1);
        // Three exclusive ors swap W and x: afterwards x holds the new field bits and W the old
        // byte. The andlw then keeps only the neighbours, and the iorwf puts them back. With x at
        // 250 and a new value 5, x becomes 5 and W 250, then 248, and x ends as 253.
        const Lines store = {"andlw " + mask,  "xorwf x, 0, 0", "xorwf x, 1, 0",
                             "xorwf x, 0, 0", "andlw " + std::to_string(255 - ((1 << row.width) - 1)),
                             "iorwf x, 1, 0"};
        // mullw already leaves the low product byte in PRODL, so no copy is expected; the other
        // operations must save W before the store overwrites it.
        const bool inProd = row.op == MULLW;
        // The field starts at bit 0, so the load has no rotates. The result is masked again
        // because the operation can carry past the field: 7 + 8 = 15 comes back as 7.
        Lines expected = cat({kMovlbX, {"movf x, 0, 0", "andlw " + mask}, row.operation,
                               inProd ? Lines{} : Lines{"movwf PRODL, 0"}, store,
                               {"movf PRODL, 0, 0", "andlw " + mask}});
        EXPECT_EQ(c.lines, expected) << showLines(c.lines);
        if (row.warning == nullptr) {
            EXPECT_EQ(warnings(), before);
        } else {
            // The count catches a repeated warning, which the search in the printed text would
            // not.
            EXPECT_EQ(warnings(), before + 1);
            EXPECT_NE(c.printed.find(std::string("Warning [2070] constant value ") + row.warning +
                                     " is too wide for bitfield and will be truncated"),
                      std::string::npos)
                << c.printed;
        }
    }
}

TEST_F(BitfieldTest, IncrementsAndDecrements)
{
    const SourcePos p = pos();
    // A pre form saves its result after the step, a post form before it. The pre result has to be
    // cut and extended again, since 3 + 1 = 4 does not fit three signed bits and reads as -4; the
    // old value of a post form is already extended by the load. For one bit, ++ and -- are the
    // same toggle. At a frame offset W holds the index for PLUSW2, so a signed bit is gathered in
    // PRODL first.
    expectSequences({
        {"++x.f with the result, signed 3 bits", [&] { genBitfieldPreInc(x, 2, 3, 1, 1, ACCESS_BANK, p); },
         cat({load3at2("x", "0", true), {"incf WREG, 1, 0", "movwf PRODL, 0"}, storeW3at2("x"), kReloadSigned3})},
        {"x.f++ with the result, 3 bits: the old value as read",
         [&] { genBitfieldPostInc(x, 2, 3, 1, 1, ACCESS_BANK, p); },
         cat({load3at2("x", "0", true), {"movwf PRODL, 0", "incf WREG, 1, 0"}, storeW3at2("x"),
               {"movf PRODL, 0, 0"}})},
        {"--x.f, 3 bits, banked: the bank selected first", [&] { genBitfieldPreDec(f, 2, 3, 0, 0, BANKED, p); },
         cat({kMovlbF, load3at2("f", "1", false), {"decf WREG, 1, 0"}, storeW3at2("f", "1")})},
        {"--x.f, one bit, banked", [&] { genBitfieldPreDec(f, 4, 1, 0, 0, BANKED, p); },
         {"movlb high( f )", "btg f, 4, 1"}},
        {"x.f-- banked: the caller selects the bank", [&] { genBitfieldPostDec(f, 2, 3, 0, 0, BANKED, p); },
         cat({load3at2("f", "1", false), {"decf WREG, 1, 0"}, storeW3at2("f", "1")})},
        {"x.f++ with the result, signed one bit", [&] { genBitfieldPostInc(x, 6, 1, 1, 1, ACCESS_BANK, p); },
         {"movlw 0", "btfsc x, 6, 0", "movlw 255", "btg x, 6, 0"}},
        {"++x.f with the result, one bit at bit 0", [&] { genBitfieldPreInc(x, 0, 1, 0, 1, ACCESS_BANK, p); },
         {"btg x, 0, 0", "movlw 0", "btfsc x, 0, 0", "movlw 1"}},
        {"++x.f with the result, 8 bits banked", [&] { genBitfieldPreInc(f, 0, 8, 1, 1, BANKED, p); },
         {"movlb high( f )", "incf f, 1, 1", "movf f, 0, 1"}},
        {"x.f-- with the result, 8 bits", [&] { genBitfieldPostDec(x, 0, 8, 0, 1, ACCESS_BANK, p); },
         {"movf x, 0, 0", "decf x, 1, 0"}},
        {"frame --f, 3 bits at offset 0 with the result", [&] { genBitfieldFramePreDec(0, 2, 3, 1, 1, p); },
         cat({frameLoad3at2(true), {"decf WREG, 1, 0", "movwf PRODL, 0"}, frameStoreW3at2(), kReloadSigned3})},
        {"frame --f, one bit at offset 2, signed, with the result", [&] { genBitfieldFramePreDec(2, 5, 1, 1, 1, p); },
         {"movlw 2", "btg PLUSW2, 5, 0", "clrf PRODL, 0", "btfsc PLUSW2, 5, 0", "bsf PRODL, 0, 0",
          "movf PRODL, 0, 0", "btfsc WREG, 0, 0", "iorlw 254"}},
        {"frame --f, one bit at offset 0 with the result", [&] { genBitfieldFramePreDec(0, 5, 1, 0, 1, p); },
         {"btg INDF2, 5, 0", "movlw 0", "btfsc INDF2, 5, 0", "movlw 1"}},
        {"frame --f, 8 bits at offset 3 with the result", [&] { genBitfieldFramePreDec(3, 0, 8, 0, 1, p); },
         {"movlw 3", "decf PLUSW2, 1, 0", "movf PLUSW2, 0, 0"}},
    });
}

TEST_F(BitfieldTest, FrameOpAssignOfWholeBytes)
{
    const SourcePos p = pos();
    // FSR0 becomes FSR2 + 3, which leaves W free for the operand; PLUSW2 would need it for the
    // offset. The movlw 0 between the two additions does not touch the carry, so addwfc can bring
    // it into the high byte.
    const Lines fsr0At3 = {"movff FSR2L", "word2 FSR0L", "movff FSR2L + 1", "word2 FSR0L + 1", "movlw 3",
                           "addwf FSR0L, 1, 0", "movlw 0", "addwfc FSR0H, 1, 0"};
    // Offset 0 works through INDF2 and needs no pointer set-up. A negative offset is added as 16
    // bits: -2 is 254 in the low byte and 255 in the high one. mulwf leaves its product in PRODL,
    // which must be copied to the field. rlcf and rrcf shift through the carry, so it is cleared
    // first to bring in a 0. A count of 0 writes nothing, and a short PLUSW2 read is enough for
    // its result.
    expectSequences({
        {"+= 3 at offset 0", [&] { genBitfieldFrameOpAssignLiteral(ADDWF, 0, 0, 8, 0, 3, 0, p); },
         {"movlw 3", "addwf INDF2, 1, 0"}},
        {"y = (f -= 2) at offset 3", [&] { genBitfieldFrameOpAssignLiteral(SUBWF, 3, 0, 8, 1, 2, 1, p); },
         cat({fsr0At3, {"movlw 2", "subwf INDF0, 1, 0", "movf INDF0, 0, 0"}})},
        {"parameter at offset -2 ^= 1", [&] { genBitfieldFrameOpAssignLiteral(XORWF, -2, 0, 8, 0, 1, 0, p); },
         {"movff FSR2L", "word2 FSR0L", "movff FSR2L + 1", "word2 FSR0L + 1", "movlw 254", "addwf FSR0L, 1, 0",
          "movlw 255", "addwfc FSR0H, 1, 0", "movlw 1", "xorwf INDF0, 1, 0"}},
        {"*= 5 with the result", [&] { genBitfieldFrameOpAssignLiteral(MULWF, 0, 0, 8, 0, 5, 1, p); },
         {"movlw 5", "mulwf INDF2, 0", "movff PRODL", "word2 INDF2", "movf INDF2, 0, 0"}},
        {"&= 0x0F", [&] { genBitfieldFrameOpAssignLiteral(ANDWF, 0, 0, 8, 0, 0x0F, 0, p); },
         {"movlw 15", "andwf INDF2, 1, 0"}},
        {"|= 0x80", [&] { genBitfieldFrameOpAssignLiteral(IORWF, 0, 0, 8, 0, 0x80, 0, p); },
         {"movlw 128", "iorwf INDF2, 1, 0"}},
        {"<<= 1", [&] { genBitfieldFrameOpAssignLiteral(RLCF, 0, 0, 8, 0, 1, 0, p); },
         {"bcf STATUS, 0, 0", "rlcf INDF2, 1, 0"}},
        {">>= 3 with the result", [&] { genBitfieldFrameOpAssignLiteral(RRCF, 0, 0, 8, 0, 3, 1, p); },
         {"movlw 3", "bcf STATUS, 0, 0", "rrcf INDF2, 1, 0", "decfsz WREG, 1, 0", "OC_BRANCH -3",
          "movf INDF2, 0, 0"}},
        {"<<= 0: nothing", [&] { genBitfieldFrameOpAssignLiteral(RLCF, 3, 0, 8, 0, 0, 0, p); }, {}},
        {"y = (f >>= 0) at offset 3", [&] { genBitfieldFrameOpAssignLiteral(RRCF, 3, 0, 8, 0, 0, 1, p); },
         {"movlw 3", "movf PLUSW2, 0, 0"}},
        {"<<= 2 at offset 3", [&] { genBitfieldFrameOpAssignLiteral(RLCF, 3, 0, 8, 0, 2, 0, p); },
         cat({fsr0At3, {"movlw 2", "bcf STATUS, 0, 0", "rlcf INDF0, 1, 0", "decfsz WREG, 1, 0", "OC_BRANCH -3"}})},
    });
    const Capture c = runSequence([&] { genBitfieldFrameOpAssignLiteral(RRCF, 0, 0, 8, 0, 3, 1, p); });
    // The loop has to return to the bcf, not the rotate: otherwise a 1 shifted out in one pass
    // would enter at bit 7 in the next.
    EXPECT_EQ(landsOn(c, 4), "#1: bcf STATUS, 0, 0");
}

TEST_F(BitfieldTest, FrameOpAssignOfOneBitClearsSetsTogglesOrKeepsIt)
{
    const SourcePos p = pos();
    struct Row {
        uint8_t op;
        int32_t k;
        int32_t isSigned;
        const char *step;   // the instruction on bit 4, or null for none
    };
    // One bit counts modulo 2, so outside the shifts only bit 0 of the constant matters: an odd
    // value toggles under +, - and ^ and sets under |, an even one clears under * and &, and the
    // rest change nothing. The signed right shifts follow from the byte read: 255 >> 7 is 1, 255
    // >> 8 is 0.
    const std::vector<Row> rows = {
        {ADDWF, 1, 0, "btg"},  {ADDWF, 3, 1, "btg"},  {ADDWF, 2, 0, nullptr}, {SUBWF, 1, 1, "btg"},
        {SUBWF, 4, 0, nullptr}, {XORWF, 5, 0, "btg"}, {XORWF, 0, 1, nullptr}, {MULWF, 2, 0, "bcf"},
        {MULWF, 3, 1, nullptr}, {ANDWF, 2, 0, "bcf"}, {ANDWF, 1, 1, nullptr}, {IORWF, 1, 0, "bsf"},
        {IORWF, 6, 1, nullptr}, {RLCF, 1, 0, "bcf"},  {RLCF, 0, 1, nullptr},  {RRCF, 1, 0, "bcf"},
        // A signed bit reads as 0xFF, which keeps bit 0 under a logical
        // shift right by less than 8.
        {RRCF, 1, 1, nullptr}, {RRCF, 7, 1, nullptr}, {RRCF, 8, 1, "bcf"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE("op " + std::to_string(row.op) + ", k " + std::to_string(row.k) +
                     (row.isSigned ? ", signed" : ""));
        const Lines at0 = row.step ? Lines{std::string(row.step) + " INDF2, 4, 0"} : Lines{};
        EXPECT_EQ(capture([&] { genBitfieldFrameOpAssignLiteral(row.op, 0, 4, 1, row.isSigned, row.k, 0, p); }),
                  at0);
        // With no step the offset is not loaded either, so the whole sequence is empty.
        const Lines at3 = row.step ? Lines{"movlw 3", std::string(row.step) + " PLUSW2, 4, 0"} : Lines{};
        EXPECT_EQ(capture([&] { genBitfieldFrameOpAssignLiteral(row.op, 3, 4, 1, row.isSigned, row.k, 0, p); }),
                  at3);
    }
    // A result that the constant already decides is loaded as a literal, 0 after &= 2 and 255
    // after a signed |= 1, without reading the bit. Otherwise the bit is read after the step, and
    // += 2 emits just that read. The signed read at offset 3 collects the bit in PRODL and extends
    // it afterwards: 1 | 254 is 255.
    expectSequences({
        {"y = (f += 1) at offset 0", [&] { genBitfieldFrameOpAssignLiteral(ADDWF, 0, 4, 1, 0, 1, 1, p); },
         {"btg INDF2, 4, 0", "movlw 0", "btfsc INDF2, 4, 0", "movlw 1"}},
        {"y = (f += 2) at offset 3, signed", [&] { genBitfieldFrameOpAssignLiteral(ADDWF, 3, 4, 1, 1, 2, 1, p); },
         {"movlw 3", "clrf PRODL, 0", "btfsc PLUSW2, 4, 0", "bsf PRODL, 0, 0", "movf PRODL, 0, 0",
          "btfsc WREG, 0, 0", "iorlw 254"}},
        {"y = (f &= 2)", [&] { genBitfieldFrameOpAssignLiteral(ANDWF, 3, 4, 1, 1, 2, 1, p); },
         {"movlw 3", "bcf PLUSW2, 4, 0", "movlw 0"}},
        {"y = (f |= 1), signed", [&] { genBitfieldFrameOpAssignLiteral(IORWF, 0, 4, 1, 1, 1, 1, p); },
         {"bsf INDF2, 4, 0", "movlw 255"}},
    });
}

TEST_F(BitfieldTest, FrameOpAssignOfNarrowFieldsReadsOperatesAndStores)
{
    const SourcePos p = pos();
    // In the rows written out in full, the store merges in INDF1: the field bits go there, the
    // neighbours are or-ed in, and one movff writes the byte back. W is both the index for PLUSW2
    // and the working register, so the offset is loaded again before each access. At offset 0 the
    // load uses INDF2, but the store still goes through PLUSW2 with W at 0.
    expectSequences({
        {"3 bits at bit 2 &= 5", [&] { genBitfieldFrameOpAssignLiteral(ANDWF, 0, 2, 3, 0, 5, 0, p); },
         cat({frameLoad3at2(false), {"andlw 5"}, frameStoreW3at2()})},
        {"y = (3 bits -= 3), signed", [&] { genBitfieldFrameOpAssignLiteral(SUBWF, 0, 2, 3, 1, 3, 1, p); },
         cat({frameLoad3at2(true), {"addlw 253", "movwf PRODL, 0"}, frameStoreW3at2(), kReloadSigned3})},
        {"y = (3 bits *= 3)", [&] { genBitfieldFrameOpAssignLiteral(MULWF, 0, 2, 3, 0, 3, 1, p); },
         cat({frameLoad3at2(false), {"mullw 3", "movf PRODL, 0, 0"}, frameStoreW3at2(), kReloadUnsigned3})},
        {"2 bits at offset 4 ^= 3", [&] { genBitfieldFrameOpAssignLiteral(XORWF, 4, 0, 2, 0, 3, 0, p); },
         {"movlw 4", "movf PLUSW2, 0, 0", "andlw 3", "xorlw 3", "andlw 3", "movwf INDF1, 0", "movlw 4",
          "movf PLUSW2, 0, 0", "andlw 252", "iorwf INDF1, 1, 0", "movlw 4", "movff INDF1", "word2 PLUSW2"}},
        {"7 bits at bit 1 |= 0x40", [&] { genBitfieldFrameOpAssignLiteral(IORWF, 0, 1, 7, 0, 0x40, 0, p); },
         {"movf INDF2, 0, 0", "rrncf WREG, 1, 0", "andlw 127", "iorlw 64", "andlw 127", "rlncf WREG, 1, 0",
          "movwf INDF1, 0", "movlw 0", "movf PLUSW2, 0, 0", "andlw 1", "iorwf INDF1, 1, 0", "movlw 0",
          "movff INDF1", "word2 PLUSW2"}},
    });
}

TEST_F(BitfieldTest, RamDivisionCallsTheLibraryAndSelectsTheBankAgainAfterIt)
{
    const SourcePos p = pos();
    // Only the dividend is passed here. No expected line loads BARGB0, so the divisor must be in
    // place before this sequence runs.
    const Lines toLibrary = {"movff WREG", "word2 AARGB0"};
    // The quotient returns in AARGB0 and the remainder in REMB0; the store uses W, so a result is
    // fetched from there a second time. A banked store needs the bank register on f after the
    // call, hence the second movlb. For -4 / -1 the quotient is 4: bit 2 is set, so 4 | 248 = 252,
    // or -4, which is what the field now holds.
    expectSequences({
        {"x.f /= b, 3 bits at bit 2", [&] { gen8BitfieldDivAssign(x, 2, 3, 0, ACCESS_BANK, 0, p); },
         cat({kMovlbX, load3at2("x", "0", false), toLibrary, {"call FXD0808U, 0", "word2 FXD0808U", "movff AARGB0", "word2 WREG"},
               storeW3at2("x")})},
        {"y = (f.f %= b), banked, signed", [&] { gen8BitfieldModAssign(f, 2, 3, 1, BANKED, 1, p); },
         cat({kMovlbF, load3at2("f", "1", true), toLibrary,
               {"call FXD0808S, 0", "word2 FXD0808S", "movlb high( f )", "movff REMB0", "word2 WREG"}, storeW3at2("f", "1"),
               {"movff REMB0", "word2 WREG"}})},
        // A signed quotient can leave the field (-4 / -1): W gets the field.
        {"y = (x.f /= b), signed", [&] { gen8BitfieldDivAssign(x, 2, 3, 1, ACCESS_BANK, 1, p); },
         cat({kMovlbX, load3at2("x", "0", true), toLibrary, {"call FXD0808S, 0", "word2 FXD0808S", "movff AARGB0", "word2 WREG"},
               storeW3at2("x"), {"movff AARGB0", "word2 WREG", "andlw 7", "btfsc WREG, 2, 0", "iorlw 248"}})},
        {"y = (x.f /= b), unsigned one bit", [&] { gen8BitfieldDivAssign(x, 5, 1, 0, ACCESS_BANK, 1, p); },
         {"movlb high( x )", "movlw 0", "btfsc x, 5, 0", "movlw 1", "movff WREG", "word2 AARGB0",
          "call FXD0808U, 0", "word2 FXD0808U", "movff AARGB0", "word2 WREG", "bcf x, 5, 0", "btfsc WREG, 0, 0", "bsf x, 5, 0",
          "movff AARGB0", "word2 WREG"}},
    });
}

TEST_F(BitfieldTest, FrameDivisionByAConstantWorksOnTheFieldsOwnBits)
{
    const SourcePos p = pos();
    // Narrow fields are read into AARGB0 before W takes the divisor; 8-bit ones load the divisor
    // first and move the field with movff, which leaves W alone. An index is loaded again after
    // the call. A signed one-bit field goes in as 0 or 1 and is extended only in the result.
    // Division by 1 still calls the library, and a divisor of -1 is passed as the byte 255.
    expectSequences({
        {"one bit at bit 0, offset 0, / 3", [&] { gen8FrameBitfieldDivModLiteral(0, 3, 0, 1, 0, 0, 1, p); },
         {"movf INDF2, 0, 0", "andlw 1", "movwf AARGB0, 0", "movlw 3", "movwf BARGB0, 0", "call FXD0808U, 0", "word2 FXD0808U",
          "bcf INDF2, 0, 0", "btfsc AARGB0, 0, 0", "bsf INDF2, 0, 0"}},
        {"one bit at bit 3, offset 2, / 1", [&] { gen8FrameBitfieldDivModLiteral(2, 1, 0, 1, 3, 0, 1, p); },
         {"movlw 2", "movf PLUSW2, 0, 0", "rrncf WREG, 1, 0", "rrncf WREG, 1, 0", "rrncf WREG, 1, 0", "andlw 1",
          "movwf AARGB0, 0", "movlw 1", "movwf BARGB0, 0", "call FXD0808U, 0", "word2 FXD0808U", "movlw 2", "bcf PLUSW2, 3, 0",
          "btfsc AARGB0, 0, 0", "bsf PLUSW2, 3, 0"}},
        {"y = (signed one bit %= 2)", [&] { gen8FrameBitfieldDivModLiteral(0, 2, 1, 1, 0, 1, 0, p); },
         {"movf INDF2, 0, 0", "andlw 1", "movwf AARGB0, 0", "movlw 2", "movwf BARGB0, 0", "call FXD0808S, 0", "word2 FXD0808S",
          "bcf INDF2, 0, 0", "btfsc REMB0, 0, 0", "bsf INDF2, 0, 0", "movf REMB0, 0, 0", "andlw 1",
          "btfsc WREG, 0, 0", "iorlw 254"}},
        {"8 bits at offset 3 % 10", [&] { gen8FrameBitfieldDivModLiteral(3, 10, 1, 8, 0, 0, 0, p); },
         {"movlw 10", "movwf BARGB0, 0", "movlw 3", "movff PLUSW2", "word2 AARGB0", "call FXD0808S, 0", "word2 FXD0808S", "movlw 3",
          "movff REMB0", "word2 PLUSW2"}},
        {"y = (8 bits at offset 0 / 10)", [&] { gen8FrameBitfieldDivModLiteral(0, 10, 0, 8, 0, 1, 1, p); },
         {"movlw 10", "movwf BARGB0, 0", "movff INDF2", "word2 AARGB0", "call FXD0808U, 0", "word2 FXD0808U", "movff AARGB0",
          "word2 INDF2", "movf AARGB0, 0, 0"}},
        {"3 bits at bit 2, offset 0 / 2", [&] { gen8FrameBitfieldDivModLiteral(0, 2, 0, 3, 2, 0, 1, p); },
         cat({frameLoad3at2(false), {"movwf AARGB0, 0", "movlw 2", "movwf BARGB0, 0", "call FXD0808U, 0", "word2 FXD0808U",
                                      "movf AARGB0, 0, 0"},
               frameStoreW3at2()})},
        {"y = (signed 3 bits at bit 2 / -1)", [&] { gen8FrameBitfieldDivModLiteral(0, -1, 1, 3, 2, 1, 1, p); },
         cat({frameLoad3at2(true), {"movwf AARGB0, 0", "movlw 255", "movwf BARGB0, 0", "call FXD0808S, 0", "word2 FXD0808S",
                                     "movf AARGB0, 0, 0"},
               frameStoreW3at2(), {"movf AARGB0, 0, 0", "andlw 7", "btfsc WREG, 2, 0", "iorlw 248"}})},
    });
}

TEST_F(BitfieldTest, FrameDivisionByZeroIsAnErrorWithoutCode)
{
    const SourcePos p = pos();
    const uint32_t before = errors();
    // Only the low byte of the divisor counts, so 0x100 is zero here. Even with a result wanted,
    // nothing is emitted, not even a load of W.
    const Capture c = runSequence([&] { gen8FrameBitfieldDivModLiteral(2, 0x100, 0, 3, 2, 1, 1, p); });
    EXPECT_TRUE(c.lines.empty()) << showLines(c.lines);
    EXPECT_EQ(errors(), before + 1);
    EXPECT_NE(c.printed.find("Error [1104] division by zero in constant expression"), std::string::npos)
        << c.printed;
}

} // namespace
