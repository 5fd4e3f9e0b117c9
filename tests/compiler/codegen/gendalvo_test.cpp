// Byte copies, frame access, frame-pointer moves and the constant helpers.
#include "sequence_fixture.h"

#include <cstring>

#include "const.h"
#include "gendalvo.h"
#include "gensettings.h"
#include "targetfloat.h"
#include "type.h"

namespace {

class GenDalvoTest : public SequenceTest {
protected:
    void SetUp() override
    {
        SequenceTest::SetUp();
        x = var("x", 4);
        y = var("y", 4);
        f = var("f", 4, V_FAR);
        // Large enough for byte 300 to lie inside it, an offset that would turn into 44 if it were
        // cut to a byte.
        big = var("big", 400);
    }
    static SymOffset r(SymtblEntry *reg) { return symAt(reg); }

    SymOffset x{}, y{}, f{}, big{};
};

} // namespace

TEST_F(GenDalvoTest, CopiesGoLowestByteFirst)
{
    const SourcePos p = pos();
    // Offsets are added to the ones the operands already have, so the second byte of a copy to f -
    // 1 goes to plain f. These copies use movff and leave W alone. The table writes advance the
    // table pointer after every byte and leave it one past the last.
    expectSequences({
        {"0 bytes", [&] { genCopyBytes(x, y, 0, p); }, {}},
        {"3 bytes", [&] { genCopyBytes(x, y, 3, p); },
         {"movff x", "word2 y", "movff x + 1", "word2 y + 1", "movff x + 2", "word2 y + 2"}},
        {"2 bytes between offsets", [&] { genCopyBytes(symPlus(x, 2), symPlus(f, -1), 2, p); },
         {"movff x + 2", "word2 f + -1", "movff x + 3", "word2 f"}},
        {"to the table latch", [&] { genTableWriteBytes(x, 2, p); },
         {"movff x", "word2 TABLAT", "tblwtpostinc", "movff x + 1", "word2 TABLAT", "tblwtpostinc"}},
    });
}

TEST_F(GenDalvoTest, FrameBytesAreCopiedOut)
{
    const SourcePos p = pos();
    // Addressing is chosen anew for each byte. Three bytes from -1 use PLUSW2 with 255, then INDF2
    // for offset 0, then PLUSW2 with 1.
    expectSequences({
        {"byte 3", [&] { genCopyFrameByte(3, y, p); }, {"movlw 3", "movff PLUSW2", "word2 y"}},
        {"byte 0", [&] { genCopyFrameByte(0, symPlus(y, 2), p); }, {"movff INDF2", "word2 y + 2"}},
        {"parameter byte -2", [&] { genCopyFrameByte(-2, y, p); }, {"movlw 254", "movff PLUSW2", "word2 y"}},
        // The destination's offset is kept whole: byte 300 of an object.
        {"into byte 300", [&] { genCopyFrameByte(2, symPlus(big, 300), p); },
         {"movlw 2", "movff PLUSW2", "word2 big + 300"}},
        {"W from byte 0", [&] { genMovfFrame(0, p); }, {"movf INDF2, 0, 0"}},
        {"W from byte 5", [&] { genMovfFrame(5, p); }, {"movlw 5", "movf PLUSW2, 0, 0"}},
        {"3 bytes from -1", [&] { genCopyFromFrame(-1, y, 3, p); },
         {"movlw 255", "movff PLUSW2", "word2 y", "movff INDF2", "word2 y + 1", "movlw 1", "movff PLUSW2",
          "word2 y + 2"}},
        {"0 bytes", [&] { genCopyFromFrame(4, y, 0, p); }, {}},
    });
}

TEST_F(GenDalvoTest, IndirectStoresAndLoadsEndOnTheLastByte)
{
    const SourcePos p = pos();
    // The last byte goes through INDF0 instead of POSTINC0, so FSR0 stays on it. Storing FSR0
    // itself saves FSR0H in W first, because the post-increment may carry into it; the closing
    // POSTDEC0 then returns the pointer to the first byte. Loading FSR0 from where it points holds
    // the low byte in W and writes FSR0L last, once no more reads depend on it.
    expectSequences({
        {"store 3", [&] { genStoreIndirect(x, 3, p); },
         {"movff x", "word2 POSTINC0", "movff x + 1", "word2 POSTINC0", "movff x + 2", "word2 INDF0"}},
        {"store 1", [&] { genStoreIndirect(symPlus(f, 3), 1, p); }, {"movff f + 3", "word2 INDF0"}},
        {"store the pointer itself", [&] { genStoreIndirect(r(tsFSR0L), 2, p); },
         {"movf FSR0H, 0, 0", "movff FSR0L", "word2 POSTINC0", "movwf POSTDEC0, 0"}},
        {"load 2", [&] { genLoadIndirect(y, 2, p); }, {"movff POSTINC0", "word2 y", "movff INDF0", "word2 y + 1"}},
        {"load the pointer itself", [&] { genLoadIndirect(r(tsFSR0L), 2, p); },
         {"movf POSTINC0, 0, 0", "movff POSTDEC0", "word2 FSR0H", "movwf FSR0L, 0"}},
    });
}

TEST_F(GenDalvoTest, SignExtension)
{
    const SourcePos p = pos();
    // The arguments after the access bit are the offset of the sign byte and the number of bytes
    // to fill above it. For f + 1 with offset 1 and count 2, the sign is bit 7 of f + 2 and the
    // fill goes to f + 4, then f + 3. One byte is cleared and then set if negative, without using
    // W; more bytes share a fill of 0 or 255 prepared in W.
    expectSequences({
        {"1 byte", [&] { genSignExtend(x, ACCESS_BANK, 0, 1, p); },
         {"clrf x + 1, 0", "btfsc x, 7, 0", "setf x + 1, 0"}},
        {"3 bytes", [&] { genSignExtend(x, ACCESS_BANK, 0, 3, p); },
         {"movlw 0", "btfsc x, 7, 0", "movlw 255", "movwf x + 3, 0", "movwf x + 2, 0", "movwf x + 1, 0"}},
        {"2 bytes above f+1+1, banked", [&] { genSignExtend(symPlus(f, 1), BANKED, 1, 2, p); },
         {"movlw 0", "btfsc f + 2, 7, 1", "movlw 255", "movwf f + 4, 1", "movwf f + 3, 1"}},
        {"nothing to extend", [&] { genSignExtend(x, ACCESS_BANK, 0, 0, p); }, {}},
    });
}

TEST_F(GenDalvoTest, FramePointerMoves)
{
    const SourcePos p = pos();
    // With the small stack FSR2L alone is adjusted. A step of one is a read through POSTINC2 or
    // POSTDEC2, done for its side effect on the pointer, with W kept. Retreating by -3 subtracts
    // 253, which moves the low byte up by 3 modulo 256.
    const std::vector<SequenceCase> small = {
        {"advance 0", [&] { genFrameAdvance(0, p); }, {}},
        {"advance 1", [&] { genFrameAdvance(1, p); }, {"movf POSTINC2, 1, 0"}},
        {"advance 5", [&] { genFrameAdvance(5, p); }, {"movlw 5", "addwf FSR2L, 1, 0"}},
        {"retreat 1", [&] { genFrameRetreat(1, p); }, {"movf POSTDEC2, 1, 0"}},
        {"retreat 0", [&] { genFrameRetreat(0, p); }, {}},
        {"retreat -3", [&] { genFrameRetreat(-3, p); }, {"movlw 253", "subwf FSR2L, 1, 0"}},
    };
    // This must run before the switch below, since its rows expect no change to FSR2H.
    expectSequences(small);

    setLargeStack(1);
    // 300 is 1 * 256 + 44, so 44 goes to FSR2L and 1 to FSR2H. movlw does not touch the carry,
    // which is why it can stand between the two halves. Even an advance of 5 needs the high half,
    // with 0, to take in a carry.
    expectSequences({
        {"advance 1, large", [&] { genFrameAdvance(1, p); }, {"movf POSTINC2, 1, 0"}},
        {"advance 300, large", [&] { genFrameAdvance(300, p); },
         {"movlw 44", "addwf FSR2L, 1, 0", "movlw 1", "addwfc FSR2H, 1, 0"}},
        {"advance 5, large", [&] { genFrameAdvance(5, p); },
         {"movlw 5", "addwf FSR2L, 1, 0", "movlw 0", "addwfc FSR2H, 1, 0"}},
        {"advance -3, large", [&] { genFrameAdvance(-3, p); },
         {"movlw 253", "addwf FSR2L, 1, 0", "movlw 255", "addwfc FSR2H, 1, 0"}},
        {"retreat -3, large", [&] { genFrameRetreat(-3, p); },
         {"movlw 253", "subwf FSR2L, 1, 0", "movlw 255", "subwfb FSR2H, 1, 0"}},
        {"retreat 300, large", [&] { genFrameRetreat(300, p); },
         {"movlw 44", "subwf FSR2L, 1, 0", "movlw 1", "subwfb FSR2H, 1, 0"}},
    });
}

TEST_F(GenDalvoTest, ConstantsTakeTheWidthAndSignednessOfTheTargetType)
{
    Type *schar = intOfSize(1, true);
    Type *sint = intOfSize(2, true);
    Type *uint = intOfSize(2, false);
    Type *sshortlong = intOfSize(3, true);
    Type *ushortlong = intOfSize(3, false);
    Type *slong = intOfSize(4, true);
    Type *ulong = intOfSize(4, false);
    Type *flt = floatType();
    Type *pointer = pointerTo(schar);
    pointer->range = NEAR_RANGE;

    // The constant is first read with its own type's width and sign, then fitted to the target. A
    // short long holding 0x12345678 counts as 0x345678, and 0x00800000 is negative because bit 23
    // is its sign. -2.5 is cut toward zero to -2.
    const struct {
        const char *name;
        ConstValue constant;
        Type *type;
        uint8_t code;
        // The full 32 bits are compared, so the extension above the target's width counts too: -1
        // as unsigned int must be 0xFFFF, not 0xFFFFFFFF.
        uint32_t word;
    } rows[] = {
        {"unsigned char 200 to int", makeConstValue(UCHAR_TYPE, 200), sint, INT_TYPE, 200},
        {"char -1 to unsigned int", makeConstValue(CHAR_TYPE, 0xFF), uint, UINT_TYPE, 0xFFFF},
        {"char -1 to long", makeConstValue(CHAR_TYPE, 0xFF), slong, LONG_TYPE, 0xFFFFFFFF},
        {"int 300 to char", makeConstValue(INT_TYPE, 300), schar, CHAR_TYPE, 44},
        {"int -2 to unsigned long", makeConstValue(INT_TYPE, 0xFFFE), ulong, ULONG_TYPE, 0xFFFFFFFE},
        {"unsigned int 0xFFFF to long", makeConstValue(UINT_TYPE, 0xFFFF), slong, LONG_TYPE, 0xFFFF},
        {"long 0x12345678 to short long", makeConstValue(LONG_TYPE, 0x12345678), sshortlong, SHORTLONG_TYPE,
         0x00345678},
        {"long 0x00800000 to short long", makeConstValue(LONG_TYPE, 0x00800000), sshortlong, SHORTLONG_TYPE,
         0xFF800000},
        {"unsigned long max to unsigned short long", makeConstValue(ULONG_TYPE, 0xFFFFFFFF), ushortlong,
         USHORTLONG_TYPE, 0x00FFFFFF},
        {"short long holding 32 bits, to long", makeConstValue(SHORTLONG_TYPE, 0x12345678), slong, LONG_TYPE,
         0x00345678},
        {"short long -0x800000 to unsigned long", makeConstValue(SHORTLONG_TYPE, 0x00800000), ulong, ULONG_TYPE,
         0xFF800000},
        {"float -2.5 to int", makeFloatConstValue(-2.5f), sint, INT_TYPE, 0xFFFFFFFE},
        {"char -1 to a near pointer", makeConstValue(CHAR_TYPE, 0xFF), pointer, UINT_TYPE, 0xFFFF},
    };
    for (const auto &row : rows) {
        const ConstValue c = convertConstant(row.constant, row.type);
        EXPECT_EQ(c.type, row.code) << row.name;
        EXPECT_EQ(static_cast<uint32_t>(c.value.int32), row.word) << row.name;
    }

    // 0xFFFB read as a signed int is -5. The result is in the float member, so it can't be a row
    // of the table.
    const ConstValue f = convertConstant(makeConstValue(INT_TYPE, 0xFFFB), flt);
    EXPECT_EQ(f.type, FLOAT_TYPE);
    EXPECT_EQ(f.value.flt, -5.0f);

    // An array is no valid target for a constant and ends in fatal 100, caught here by running the
    // conversion as a captured sequence.
    Type *five = newType();
    five->type = ARRAY_TYPE;
    five->data.array.count = 5;
    five->next = schar;
    Capture c = runSequence([&] { convertConstant(makeConstValue(INT_TYPE, 1), five); });
    EXPECT_EQ(c.fatal, 100u);
}

TEST_F(GenDalvoTest, PowersOfTwoAndTheTargetFloatLayout)
{
    // A value without exactly one bit set gives -1, zero included.
    const struct {
        uint32_t value;
        int expected;
    } powers[] = {{0, -1}, {6, -1}, {1, 0}, {2, 1}, {0x80, 7}, {0x100, 8}, {0x10000, 16},
                  {1u << 31, 31}, {0xFFFFFFFFu, -1}, {0xC0000000u, -1}};
    for (const auto &row : powers)
        EXPECT_EQ(log2(row.value), row.expected) << row.value;
    EXPECT_EQ(log2(static_cast<int32_t>(-4)), -1);
    EXPECT_EQ(log2(static_cast<int32_t>(64)), 6);
    // The bit pattern decides, not the sign: INT32_MIN has just bit 31 set, while -4 has many bits
    // set and gives -1.
    EXPECT_EQ(log2(INT32_MIN), 31);

    // memcpy reads the float's bits without breaking the aliasing rules.
    auto bits = [](float value) {
        uint32_t word;
        std::memcpy(&word, &value, sizeof word);
        return word;
    };
    // The exponent fills the top byte and the sign moves to bit 23. 1.0f is 0x3F800000 with
    // exponent 127, hence 0x7F000000; -1.0f adds 0x00800000, and 2.0f has exponent 128.
    EXPECT_EQ(ieeeToTargetFloat(bits(1.0f)), 0x7F000000u);
    EXPECT_EQ(ieeeToTargetFloat(bits(-1.0f)), 0x7F800000u);
    EXPECT_EQ(ieeeToTargetFloat(bits(2.0f)), 0x80000000u);
}
