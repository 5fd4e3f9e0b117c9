// Bit-field reads, stores and one-bit copies as golden tables.
#include "bitfield_fixture.h"

namespace {

// The result is left in W in each case. The container is rotated right once per bit of the field's
// position, and the mask then removes the neighbours that came along. A signed field tests its own
// top bit and fills the bits above it with ones.
TEST_F(BitfieldTest, RamReadsExtractTheFieldOrTestItsBit)
{
    const SourcePos p = pos();
    // Traced for the first row with x = 0x14: two rotates give 0x05, the mask keeps 5, bit 2 is
    // set, and 5 | 248 is 253, which is -3. Most one-bit rows skip the rotating: W starts as 0 and
    // is replaced by 1, or by 255 for a signed field, if the bit is set. The signed bit at
    // position 0 takes the general path and reaches 255 as 1 | 254. A field of 8 bits is the byte
    // itself, with nothing to mask or extend.
    expectSequences({
        {"signed 3 bits at bit 2", [&] { genBitfieldLoad(x, ACCESS_BANK, 2, 3, 1, p); },
         {"movf x, 0, 0", "rrncf WREG, 1, 0", "rrncf WREG, 1, 0", "andlw 7", "btfsc WREG, 2, 0", "iorlw 248"}},
        {"unsigned 3 bits at bit 2", [&] { genBitfieldLoad(x, ACCESS_BANK, 2, 3, 0, p); },
         {"movf x, 0, 0", "rrncf WREG, 1, 0", "rrncf WREG, 1, 0", "andlw 7"}},
        {"unsigned one bit at bit 2", [&] { genBitfieldLoad(x, ACCESS_BANK, 2, 1, 0, p); },
         {"movlw 0", "btfsc x, 2, 0", "movlw 1"}},
        {"signed one bit at bit 7, banked", [&] { genBitfieldLoad(f, BANKED, 7, 1, 1, p); },
         {"movlw 0", "btfsc f, 7, 1", "movlw 255"}},
        {"signed one bit at bit 0", [&] { genBitfieldLoad(x, ACCESS_BANK, 0, 1, 1, p); },
         {"movf x, 0, 0", "andlw 1", "btfsc WREG, 0, 0", "iorlw 254"}},
        {"signed 7 bits at bit 1", [&] { genBitfieldLoad(x, ACCESS_BANK, 1, 7, 1, p); },
         {"movf x, 0, 0", "rrncf WREG, 1, 0", "andlw 127", "btfsc WREG, 6, 0", "iorlw 128"}},
        {"signed 8 bits: the byte", [&] { genBitfieldLoad(symPlus(x, 1), ACCESS_BANK, 0, 8, 1, p); },
         {"movf x + 1, 0, 0"}},
        {"the byte at FSR0 as a RAM container", [&] { genBitfieldLoad(reg(tsINDF0), ACCESS_BANK, 4, 4, 0, p); },
         {"movf INDF0, 0, 0", "rrncf WREG, 1, 0", "rrncf WREG, 1, 0", "rrncf WREG, 1, 0", "rrncf WREG, 1, 0",
          "andlw 15"}},
    });
}

TEST_F(BitfieldTest, FrameFsr0AndProgramMemoryReads)
{
    const SourcePos p = pos();
    // For a frame field W first holds the offset and is then replaced by the container, so the
    // rest works as for RAM. In program memory the first rotate reads TABLAT and writes W, which
    // saves a separate load; a field at bit 0 has no rotate and needs the movf. One-bit fields
    // there are tested directly in TABLAT. For 8 signed bits through FSR0 no bits lie above the
    // field, so the extension is iorlw 0 and changes nothing. The bit tests at the end emit one
    // skip instruction and leave the value in W alone.
    expectSequences({
        {"frame offset 0, 4 bits at bit 4", [&] { genBitfieldFrameLoad(0, 4, 4, 0, p); },
         {"movf INDF2, 0, 0", "rrncf WREG, 1, 0", "rrncf WREG, 1, 0", "rrncf WREG, 1, 0", "rrncf WREG, 1, 0",
          "andlw 15"}},
        // A frame one-bit field is extracted like any other.
        {"frame offset 3, signed one bit at bit 1", [&] { genBitfieldFrameLoad(3, 1, 1, 1, p); },
         {"movlw 3", "movf PLUSW2, 0, 0", "rrncf WREG, 1, 0", "andlw 1", "btfsc WREG, 0, 0", "iorlw 254"}},
        {"parameter at offset -2, 8 bits", [&] { genBitfieldFrameLoad(-2, 0, 8, 1, p); },
         {"movlw 254", "movf PLUSW2, 0, 0"}},
        {"FSR0, signed 2 bits at bit 0", [&] { genBitfieldIndLoad(0, 2, 1, p); },
         {"movf INDF0, 0, 0", "andlw 3", "btfsc WREG, 1, 0", "iorlw 252"}},
        {"FSR0, signed 8 bits keeps its empty extension", [&] { genBitfieldIndLoad(0, 8, 1, p); },
         {"movf INDF0, 0, 0", "btfsc WREG, 7, 0", "iorlw 0"}},
        {"FSR0, signed one bit at bit 3", [&] { genBitfieldIndLoad(3, 1, 1, p); },
         {"movlw 0", "btfsc INDF0, 3, 0", "movlw 255"}},
        {"program memory, 3 bits at bit 1", [&] { genBitfieldRomLoad(1, 3, 0, p); },
         {"tblrd", "rrncf TABLAT, 0, 0", "andlw 7"}},
        {"program memory, signed 2 bits at bit 3", [&] { genBitfieldRomLoad(3, 2, 1, p); },
         {"tblrd", "rrncf TABLAT, 0, 0", "rrncf WREG, 1, 0", "rrncf WREG, 1, 0", "andlw 3", "btfsc WREG, 1, 0",
          "iorlw 252"}},
        {"program memory, 4 bits at bit 0", [&] { genBitfieldRomLoad(0, 4, 0, p); },
         {"tblrd", "movf TABLAT, 0, 0", "andlw 15"}},
        {"program memory, unsigned one bit at bit 6", [&] { genBitfieldRomLoad(6, 1, 0, p); },
         {"tblrd", "movlw 0", "btfsc TABLAT, 6, 0", "movlw 1"}},
        {"program memory, 8 bits", [&] { genBitfieldRomLoad(0, 8, 1, p); }, {"tblrd", "movf TABLAT, 0, 0"}},
        {"bit test: skip when clear", [&] { genBitfieldTestSet(f, 5, BANKED, p); }, {"btfsc f, 5, 1"}},
        {"bit test: skip when set", [&] { genBitfieldTestClear(x, 0, ACCESS_BANK, p); }, {"btfss x, 0, 0"}},
    });
}

// The value is masked before it is shifted, so stray bits in W above the field's width can't reach
// the neighbouring fields.
TEST_F(BitfieldTest, StoreOfWMergesTheFieldAndWritesAVolatileByteOnce)
{
    const SourcePos p = pos();
    // Three xorwf swap W and the container without a scratch byte; W then keeps the neighbours and
    // is ORed back. With W = 2 and f = 0xF5 for 2 bits at bit 0: W becomes 0xF7, f becomes 2, W
    // becomes 0xF5, the mask 252 leaves 0xF4 and f ends as 0xF6. In between, f holds the field
    // with its neighbours missing, so a volatile container is merged through INDF1 and written by
    // a single movwf. Its one-bit form tests W twice so that just one of bcf and bsf runs.
    expectSequences({
        {"3 bits at bit 2", [&] { genBitfieldStoreW(x, ACCESS_BANK, 2, 3, p); }, storeW3at2("x")},
        {"3 bits at bit 2, volatile", [&] { genBitfieldStoreW(v, ACCESS_BANK, 2, 3, p); },
         {"andlw 7", "rlncf WREG, 1, 0", "rlncf WREG, 1, 0", "movwf INDF1, 0", "movf v, 0, 0", "andlw 227",
          "iorwf INDF1, 0, 0", "movwf v, 0"}},
        {"2 bits at bit 0, banked", [&] { genBitfieldStoreW(f, BANKED, 0, 2, p); },
         {"andlw 3", "xorwf f, 0, 1", "xorwf f, 1, 1", "xorwf f, 0, 1", "andlw 252", "iorwf f, 1, 1"}},
        {"7 bits at bit 1", [&] { genBitfieldStoreW(x, ACCESS_BANK, 1, 7, p); },
         {"andlw 127", "rlncf WREG, 1, 0", "xorwf x, 0, 0", "xorwf x, 1, 0", "xorwf x, 0, 0", "andlw 1",
          "iorwf x, 1, 0"}},
        {"one bit", [&] { genBitfieldStoreW(x, ACCESS_BANK, 4, 1, p); },
         {"bcf x, 4, 0", "btfsc WREG, 0, 0", "bsf x, 4, 0"}},
        // The bit is cleared only when it ends clear.
        {"one bit, volatile", [&] { genBitfieldStoreW(v, ACCESS_BANK, 4, 1, p); },
         {"btfss WREG, 0, 0", "bcf v, 4, 0", "btfsc WREG, 0, 0", "bsf v, 4, 0"}},
        {"8 bits", [&] { genBitfieldStoreW(f, BANKED, 0, 8, p); }, {"movwf f, 1"}},
    });
}

// The constant is cut to the field's width first: 0x12 in one bit is 0, 0x3E in 5 bits is 0x1E,
// and 0x80 in 7 bits is 0, which lets clrf prepare the scratch byte.
TEST_F(BitfieldTest, StoreOfAConstantSetsBitsOrMergesThroughAScratchByte)
{
    const SourcePos p = pos();
    // Up to the 5 bits shown, a plain container gets one bsf or bcf per bit, and W survives. 5 is
    // 101 in binary, so at bit 1 it sets bits 1 and 3 and clears bit 2. The 6-bit row merges
    // instead: 0x2A shifted by one is 84, and 129 is 255 - 126, the bits outside the field. The
    // merge overwrites W and INDF1. A volatile container takes the merge even for 3 bits, but a
    // single bit needs one write anyway and stays a bsf.
    expectSequences({
        {"5 into 3 bits at bit 1", [&] { genBitfieldStoreLiteral(x, ACCESS_BANK, 1, 3, 5, p); },
         {"bsf x, 1, 0", "bcf x, 2, 0", "bsf x, 3, 0"}},
        {"0x2A into 6 bits at bit 1", [&] { genBitfieldStoreLiteral(x, ACCESS_BANK, 1, 6, 0x2A, p); },
         {"movlw 84", "movwf INDF1, 0", "movf x, 0, 0", "andlw 129", "iorwf INDF1, 0, 0", "movwf x, 0"}},
        {"only the width counts: 0x12 into one bit at bit 6",
         [&] { genBitfieldStoreLiteral(x, ACCESS_BANK, 6, 1, 0x12, p); }, {"bcf x, 6, 0"}},
        {"0x3E into 5 bits at bit 3, banked", [&] { genBitfieldStoreLiteral(f, BANKED, 3, 5, 0x3E, p); },
         {"bcf f, 3, 1", "bsf f, 4, 1", "bsf f, 5, 1", "bsf f, 6, 1", "bsf f, 7, 1"}},
        {"0x80 into 7 bits at bit 1: the field cleared", [&] { genBitfieldStoreLiteral(x, ACCESS_BANK, 1, 7, 0x80, p); },
         {"clrf INDF1, 0", "movf x, 0, 0", "andlw 1", "iorwf INDF1, 0, 0", "movwf x, 0"}},
        // A volatile container never shows a half-written field.
        {"5 into 3 bits at bit 1, volatile", [&] { genBitfieldStoreLiteral(v, ACCESS_BANK, 1, 3, 5, p); },
         {"movlw 10", "movwf INDF1, 0", "movf v, 0, 0", "andlw 241", "iorwf INDF1, 0, 0", "movwf v, 0"}},
        {"one bit, volatile", [&] { genBitfieldStoreLiteral(v, ACCESS_BANK, 0, 1, 1, p); }, {"bsf v, 0, 0"}},
        {"8 bits: 0", [&] { genBitfieldStoreLiteral(x, ACCESS_BANK, 0, 8, 0x100, p); }, {"clrf x, 0"}},
        {"8 bits: 0xFF", [&] { genBitfieldStoreLiteral(x, ACCESS_BANK, 0, 8, -1, p); }, {"setf x, 0"}},
        {"8 bits: 0x42", [&] { genBitfieldStoreLiteral(f, BANKED, 0, 8, 0x42, p); }, {"movlw 66", "movwf f, 1"}},
    });
}

// Bit instructions leave W alone, so one offset load serves a whole run of them. A merge uses W
// for the data and has to load the offset again before the write.
TEST_F(BitfieldTest, FrameStores)
{
    const SourcePos p = pos();
    // The frame rows merge at 5 bits, where the RAM rows still go bit by bit. 0x15 at bit 2 is 84,
    // parked in PRODL; 131 is 255 - 124 and keeps the neighbours; the finished byte is collected
    // in PRODL and moved out by movff. Values arriving in W are parked in INDF1 instead. Their
    // merge uses PLUSW2 even at offset 0, with 0 loaded into W, while the whole-byte store at
    // offset 0 goes straight to INDF2. Whole bytes of 0 and 0xFF need no scratch register.
    expectSequences({
        {"one bit at offset 0", [&] { genBitfieldFrameStoreLiteral(0, 5, 1, 1, p); }, {"bsf INDF2, 5, 0"}},
        {"3 bits at offset 3", [&] { genBitfieldFrameStoreLiteral(3, 2, 3, 6, p); },
         {"movlw 3", "bcf PLUSW2, 2, 0", "bsf PLUSW2, 3, 0", "bsf PLUSW2, 4, 0"}},
        {"5 bits at bit 2, offset 4", [&] { genBitfieldFrameStoreLiteral(4, 2, 5, 0x15, p); },
         {"movlw 84", "movwf PRODL, 0", "movlw 4", "movf PLUSW2, 0, 0", "andlw 131", "iorwf PRODL, 1, 0", "movlw 4",
          "movff PRODL", "word2 PLUSW2"}},
        {"6 bits of 0 at offset 0", [&] { genBitfieldFrameStoreLiteral(0, 0, 6, 0x40, p); },
         {"clrf PRODL, 0", "movf INDF2, 0, 0", "andlw 192", "iorwf PRODL, 1, 0", "movff PRODL", "word2 INDF2"}},
        {"8 bits of 0 at offset 2", [&] { genBitfieldFrameStoreLiteral(2, 0, 8, 0, p); },
         {"movlw 2", "clrf PLUSW2, 0"}},
        {"8 bits of 0xFF at offset 0", [&] { genBitfieldFrameStoreLiteral(0, 0, 8, 0xFF, p); }, {"setf INDF2, 0"}},
        {"8 bits of 0x42 at offset 0", [&] { genBitfieldFrameStoreLiteral(0, 0, 8, 0x42, p); },
         {"movlw 66", "movwf INDF2, 0"}},
        {"8 bits of 0x42 at offset 2", [&] { genBitfieldFrameStoreLiteral(2, 0, 8, 0x42, p); },
         {"movlw 66", "movwf PRODL, 0", "movlw 2", "movff PRODL", "word2 PLUSW2"}},
        {"W into 3 bits at bit 2, offset 5", [&] { genBitfieldFrameStoreW(5, 2, 3, p); },
         {"andlw 7", "rlncf WREG, 1, 0", "rlncf WREG, 1, 0", "movwf INDF1, 0", "movlw 5", "movf PLUSW2, 0, 0",
          "andlw 227", "iorwf INDF1, 1, 0", "movlw 5", "movff INDF1", "word2 PLUSW2"}},
        {"W into one bit at offset 0, through PLUSW2", [&] { genBitfieldFrameStoreW(0, 0, 1, p); },
         {"andlw 1", "movwf INDF1, 0", "movlw 0", "movf PLUSW2, 0, 0", "andlw 254", "iorwf INDF1, 1, 0", "movlw 0",
          "movff INDF1", "word2 PLUSW2"}},
        {"W into 8 bits at offset 0", [&] { genBitfieldFrameStoreW(0, 0, 8, p); }, {"movwf INDF2, 0"}},
        {"W into 8 bits at offset 3", [&] { genBitfieldFrameStoreW(3, 0, 8, p); },
         {"movwf INDF1, 0", "movlw 3", "movff INDF1", "word2 PLUSW2"}},
    });
}

// A partial field needs the old byte for its neighbours, so tblrd comes first; a whole byte skips
// the read. The table pointer is not set here and must already address the byte.
TEST_F(BitfieldTest, ProgramMemoryStoresReadMergeAndWriteTheByte)
{
    const SourcePos p = pos();
    // The one-bit store sets the bit and then clears it if bit 0 of W is 0; the passing state
    // exists just in TABLAT, as tblwt comes last. The wider store parks the shifted field in
    // INDF1, because W is needed for the mask 241, which is 255 - 14. For the constant 6 at bit 4
    // the mask is 143 and the field 96.
    expectSequences({
        {"W into one bit at bit 2", [&] { genBitfieldRomStoreW(2, 1, p); },
         {"tblrd", "bsf TABLAT, 2, 0", "btfss WREG, 0, 0", "bcf TABLAT, 2, 0", "tblwt"}},
        {"W into 3 bits at bit 1", [&] { genBitfieldRomStoreW(1, 3, p); },
         {"tblrd", "andlw 7", "rlncf WREG, 1, 0", "movwf INDF1, 0", "movlw 241", "andwf TABLAT, 1, 0",
          "movf INDF1, 0, 0", "iorwf TABLAT, 1, 0", "tblwt"}},
        {"W into 8 bits", [&] { genBitfieldRomStoreW(0, 8, p); }, {"movwf TABLAT, 0", "tblwt"}},
        {"6 into 3 bits at bit 4", [&] { genBitfieldRomStoreLiteral(4, 3, 6, p); },
         {"tblrd", "movlw 143", "andwf TABLAT, 1, 0", "movlw 96", "iorwf TABLAT, 1, 0", "tblwt"}},
        {"0 into one bit at bit 7", [&] { genBitfieldRomStoreLiteral(7, 1, 2, p); },
         {"tblrd", "bcf TABLAT, 7, 0", "tblwt"}},
        {"0x42 into 8 bits", [&] { genBitfieldRomStoreLiteral(0, 8, 0x42, p); },
         {"movlw 66", "movwf TABLAT, 0", "tblwt"}},
    });
}

// Arguments are the destination with its bit and access, the source likewise, and a flag that
// inverts the copied bit.
TEST_F(BitfieldTest, OneBitMoves)
{
    const SourcePos p = pos();
    // The destination bit is set, then cleared unless the source bit says otherwise; inverting
    // swaps btfss for btfsc. A bit copied to itself has to be caught first, because the opening
    // bsf would overwrite the source: it gives nothing, or btg when inverted. Another bit of the
    // same byte is unaffected and needs no special case. BSR selects one bank at a time, so with
    // two banked operands the new byte is built in W, which movlb leaves alone. A volatile
    // destination is also built in W, so that it is written once.
    expectSequences({
        {"x.f = y.g", [&] { genBitfieldMove(x, 3, ACCESS_BANK, y, 5, ACCESS_BANK, 0, p); },
         {"bsf x, 3, 0", "btfss y, 5, 0", "bcf x, 3, 0"}},
        {"x.f = !y.g", [&] { genBitfieldMove(x, 3, ACCESS_BANK, y, 5, ACCESS_BANK, 1, p); },
         {"bsf x, 3, 0", "btfsc y, 5, 0", "bcf x, 3, 0"}},
        {"x.f = y.g, x volatile", [&] { genBitfieldMove(v, 3, ACCESS_BANK, y, 5, ACCESS_BANK, 0, p); },
         {"movf v, 0, 0", "bsf WREG, 3, 0", "btfss y, 5, 0", "bcf WREG, 3, 0", "movwf v, 0"}},
        {"x.f = x.f", [&] { genBitfieldMove(x, 3, ACCESS_BANK, x, 3, ACCESS_BANK, 0, p); }, {}},
        {"x.f = !x.f", [&] { genBitfieldMove(x, 3, ACCESS_BANK, x, 3, ACCESS_BANK, 1, p); }, {"btg x, 3, 0"}},
        {"banked x.f = !x.f", [&] { genBitfieldMove(f, 6, BANKED, f, 6, BANKED, 1, p); },
         {"movlb high( f )", "btg f, 6, 1"}},
        {"another bit of the same byte", [&] { genBitfieldMove(x, 1, ACCESS_BANK, x, 0, ACCESS_BANK, 0, p); },
         {"bsf x, 1, 0", "btfss x, 0, 0", "bcf x, 1, 0"}},
        {"banked destination", [&] { genBitfieldMove(f, 1, BANKED, y, 0, ACCESS_BANK, 0, p); },
         {"movlb high( f )", "bsf f, 1, 1", "btfss y, 0, 0", "bcf f, 1, 1"}},
        {"banked source", [&] { genBitfieldMove(x, 1, ACCESS_BANK, g, 0, BANKED, 1, p); },
         {"movlb high( g )", "bsf x, 1, 0", "btfsc g, 0, 1", "bcf x, 1, 0"}},
        // Two banks: through W, the destination's bank selected again.
        {"both banked", [&] { genBitfieldMove(f, 1, BANKED, g, 2, BANKED, 0, p); },
         {"movlb high( f )", "movf f, 0, 1", "bsf WREG, 1, 0", "movlb high( g )", "btfss g, 2, 1",
          "bcf WREG, 1, 0", "movlb high( f )", "movwf f, 1"}},
        {"both banked, one byte", [&] { genBitfieldMove(f, 1, BANKED, f, 2, BANKED, 1, p); },
         {"movlb high( f )", "movf f, 0, 1", "bsf WREG, 1, 0", "btfsc f, 2, 1", "bcf WREG, 1, 0", "movwf f, 1"}},
        {"volatile destination, banked source", [&] { genBitfieldMove(v, 0, ACCESS_BANK, g, 7, BANKED, 0, p); },
         {"movf v, 0, 0", "bsf WREG, 0, 0", "movlb high( g )", "btfss g, 7, 1", "bcf WREG, 0, 0", "movwf v, 0"}},
    });
}

using BitfieldDeathTest = BitfieldTest;

// Eight bits starting above bit 0 would run past the container byte, so such a field is refused
// instead of being stored in part.
TEST_F(BitfieldDeathTest, AByteFieldAboveBit0IsAnInternalAssertion)
{
    const SourcePos p = pos();
    // One message serves every call below, so each of these functions must spell the asserted
    // condition in the same way.
    const std::string message = assertionOf("bitStart==0");
    // EXPECT_EXIT runs the call in a child process and checks its exit code and error output, so
    // the parent survives to make the next check.
    EXPECT_EXIT(genBitfieldStoreW(x, ACCESS_BANK, 1, 8, p), testing::ExitedWithCode(1), message);
    EXPECT_EXIT(genBitfieldStoreLiteral(x, ACCESS_BANK, 1, 8, 3, p), testing::ExitedWithCode(1), message);
    EXPECT_EXIT(genBitfieldFrameStoreLiteral(0, 2, 8, 3, p), testing::ExitedWithCode(1), message);
    EXPECT_EXIT(genBitfieldRomStoreW(3, 8, p), testing::ExitedWithCode(1), message);
    // The increment, decrement and assignment operators are held to the same rule as the plain
    // stores.
    EXPECT_EXIT(genBitfieldPreInc(x, 1, 8, 0, 0, ACCESS_BANK, p), testing::ExitedWithCode(1), message);
    EXPECT_EXIT(genBitfieldPostDec(x, 1, 8, 0, 1, ACCESS_BANK, p), testing::ExitedWithCode(1), message);
    EXPECT_EXIT(genBitfieldFramePreDec(2, 1, 8, 0, 0, p), testing::ExitedWithCode(1), message);
    EXPECT_EXIT(genBitfieldOpAssignLiteral(XORLW, x, ACCESS_BANK, 1, 8, 0, 3, 0, p), testing::ExitedWithCode(1),
                message);
    EXPECT_EXIT(genBitfieldFrameOpAssignLiteral(ADDWF, 0, 1, 8, 0, 3, 0, p), testing::ExitedWithCode(1), message);
    EXPECT_EXIT(gen8FrameBitfieldDivModLiteral(0, 3, 0, 8, 1, 0, 1, p), testing::ExitedWithCode(1), message);
}

} // namespace
