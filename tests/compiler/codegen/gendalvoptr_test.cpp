// Pointer access: address loads, reads through FSR0 and the table pointer,
// frame addresses and address differences, the clearing of TBLPTRU on
// devices with more than 64 KB of program memory, and the internal
// assertions of broken preconditions.
#include "sequence_fixture.h"

#include <string>

#include "driver.h"
#include "gendalvoptr.h"
#include "gensettings.h"
#include "ltcore.h"
#include "ltproc.h"
#include "seqlines.h"

namespace {

// The first Dalvo device whose program memory, in bytes, passes the test.
uint8_t dalvoDeviceWhere(bool (*accept)(uint32_t programBytes))
{
    // Code 0 is left out because 0 is the "none found" result. The counter is an int, since a
    // uint8_t would wrap from 255 to 0 and the loop would not end.
    for (int code = 1; code < 256; ++code) {
        const uint8_t c = static_cast<uint8_t>(code);
        // The family is checked first, so the predicate is asked only about program sizes of Dalvo
        // devices.
        if (ltprocFamily(c) == CORE_DALVO && accept(ltprocProgramSize(c)))
            return c;
    }
    // Callers must test for 0 before they hand the result to setProcessor.
    return 0;
}

// Operands shared by the tests. Their names reappear literally in the expected lines, so renaming
// one means editing the sequences. The tests pair the V_FAR places v and fd with BANKED, which
// prints the access operand as 1; the near places go with ACCESS_BANK, printed as 0.
class GenPtrTest : public SequenceTest {
protected:
    void SetUp() override
    {
        SequenceTest::SetUp();
        x = var("x", 2);
        d = var("d", 4);
        t = var("t", 2);
        v = var("v", 3, V_FAR);
        fd = var("fd", 2, V_FAR);
        a = var("a", 8);
        b = var("b", 8);
        // The leading dot matters: genLoadFsrSectionEnd asserts that the symbol's name begins with
        // one.
        sec = var(".sec").sym;
    }
    void TearDown() override
    {
        // The LFSR choice is a global setting that some tests switch on; left at 1 it would change
        // the sequences of later tests.
        setUseLfsr(0);
        SequenceTest::TearDown();
    }
    // Wraps a register symbol as a place at offset 0, so that registers can be passed wherever a
    // variable is accepted as destination.
    static SymOffset r(SymtblEntry *reg) { return symAt(reg); }

    SymOffset x{}, d{}, t{}, v{}, fd{}, a{}, b{};
    SymtblEntry *sec = nullptr;
};

using GenPtrDeathTest = GenPtrTest;

std::string assertionOf(const std::string &expr) { return seqlines::assertionOf(expr, "gendalvoptr.cpp"); }

TEST_F(GenPtrTest, LoadFsrWithOrWithoutLfsr)
{
    const SourcePos p = pos();
    // Without LFSR each half of the address passes through W, so W is lost. A section's end uses
    // the scn_low and scn_high operators where a plain symbol uses its name and high().
    expectSequences({
        {"FSR0 := &x+4", [&] { genLoadFsr(x.sym, 4, 0, p); },
         {"movlw x + 4", "movwf FSR0L, 0", "movlw high( x + 4 )", "movwf FSR0H, 0"}},
        {"FSR1 := &d", [&] { genLoadFsr(d.sym, 0, 1, p); },
         {"movlw d", "movwf FSR1L, 0", "movlw high( d )", "movwf FSR1H, 0"}},
        {"FSR2 := end of .sec", [&] { genLoadFsrSectionEnd(sec, 0, 2, p); },
         {"movlw scn_low( .sec )", "movwf FSR2L, 0", "movlw scn_high( .sec )", "movwf FSR2H, 0"}},
    });
    // The generators run inside expectSequences, so the setting affects only the table below. The
    // load shrinks to one two-word instruction, listed as two lines, and W is no longer touched.
    setUseLfsr(1);
    expectSequences({
        {"FSR0 := &x+4, -lfsr", [&] { genLoadFsr(x.sym, 4, 0, p); }, {"lfsr 0, x + 4", "word2 x + 4"}},
        {"FSR2 := &d, -lfsr", [&] { genLoadFsr(d.sym, 0, 2, p); }, {"lfsr 2, d", "word2 d"}},
        {"FSR1 := end of .sec, -lfsr", [&] { genLoadFsrSectionEnd(sec, 0, 1, p); }, {"lfsr 1, .sec", "word2 .sec"}},
    });
}

TEST_F(GenPtrTest, LoadAddressByDestination)
{
    const SourcePos p = pos();
    // The destination decides the form. W takes one byte and needs no store; FSR0 gets exactly two
    // bytes even when size 3 is asked for, as the register is a pair; other places get size bytes,
    // with upper() supplying the third. The access argument concerns the destination alone.
    expectSequences({
        {"1 byte into d", [&] { genLoadAddress(d, x.sym, 1, 1, ACCESS_BANK, p); }, {"movlw x + 1", "movwf d, 0"}},
        {"1 byte stays in W", [&] { genLoadAddress(r(tsWREG), x.sym, 1, 1, ACCESS_BANK, p); }, {"movlw x + 1"}},
        {"2 bytes into d+2", [&] { genLoadAddress(symPlus(d, 2), x.sym, 0, 2, ACCESS_BANK, p); },
         {"movlw x", "movwf d + 2, 0", "movlw high( x )", "movwf d + 3, 0"}},
        {"3-byte ROM address of t into banked v", [&] { genLoadAddress(v, t.sym, 0, 3, BANKED, p); },
         {"movlw t", "movwf v, 1", "movlw high( t )", "movwf v + 1, 1", "movlw upper( t )", "movwf v + 2, 1"}},
        {"FSR0 whatever the size", [&] { genLoadAddress(r(tsFSR0L), x.sym, 2, 3, ACCESS_BANK, p); },
         {"movlw x + 2", "movwf FSR0L, 0", "movlw high( x + 2 )", "movwf FSR0H, 0"}},
        {"TBLPTR, 2 bytes", [&] { genLoadAddress(r(tsTBLPTRL), t.sym, 0, 2, ACCESS_BANK, p); },
         {"movlw t", "movwf TBLPTRL, 0", "movlw high( t )", "movwf TBLPTRL + 1, 0"}},
        {"TBLPTR, 3 bytes", [&] { genLoadAddress(r(tsTBLPTRL), t.sym, 0, 3, ACCESS_BANK, p); },
         {"movlw t", "movwf TBLPTRL, 0", "movlw high( t )", "movwf TBLPTRL + 1, 0", "movlw upper( t )",
          "movwf TBLPTRL + 2, 0"}},
    });
    setUseLfsr(1);
    expectSequences({
        {"FSR0, -lfsr", [&] { genLoadAddress(r(tsFSR0L), x.sym, 0, 2, ACCESS_BANK, p); }, {"lfsr 0, x", "word2 x"}},
    });
}

TEST_F(GenPtrTest, ReadsThroughFsr0)
{
    const SourcePos p = pos();
    // A pointer that overwrites itself needs care: writing FSR0L first would move FSR0 before the
    // high byte is read. The low byte therefore waits in W, the high byte goes to FSR0H, and FSR0L
    // is written last. Asking for one byte still loads the whole pair.
    expectSequences({
        {"3 bytes into d", [&] { genLoadIndirectInc(d, 3, p); },
         {"movff POSTINC0", "word2 d", "movff POSTINC0", "word2 d + 1", "movff POSTINC0", "word2 d + 2"}},
        {"FSR0 from the pointer at FSR0", [&] { genLoadIndirectInc(r(tsFSR0L), 2, p); },
         {"movf POSTINC0, 0, 0", "movff POSTDEC0", "word2 FSR0H", "movwf FSR0L, 0"}},
        {"FSR0 from FSR0 loads both bytes for 1", [&] { genLoadIndirectInc(r(tsFSR0L), 1, p); },
         {"movf POSTINC0, 0, 0", "movff POSTDEC0", "word2 FSR0H", "movwf FSR0L, 0"}},
        {"x to FSR0", [&] { genStoreIndirectInc(x, 2, p); },
         {"movff x", "word2 POSTINC0", "movff x + 1", "word2 POSTINC0"}},
    });
}

TEST_F(GenPtrTest, TableReads)
{
    const SourcePos p = pos();
    // Of n reads the last does not increment, so 4 bytes leave the pointer on the fourth byte, not
    // after it. When TBLPTR itself is the destination, it must stay intact until the last read:
    // the low byte waits in W and, for 24 bits, the middle one in PRODL. Such a load therefore
    // destroys W and, with 3 bytes, PRODL. The third byte can go straight to TBLPTRU because no
    // read follows it.
    expectSequences({
        {"4 bytes into d", [&] { genTableReadBytes(d, 4, p); },
         {"tblrdpostinc", "movff TABLAT", "word2 d", "tblrdpostinc", "movff TABLAT", "word2 d + 1", "tblrdpostinc",
          "movff TABLAT", "word2 d + 2", "tblrd", "movff TABLAT", "word2 d + 3"}},
        {"1 byte into d", [&] { genTableReadBytes(d, 1, p); }, {"tblrd", "movff TABLAT", "word2 d"}},
        {"a byte (an index) into TBLPTRL", [&] { genTableReadBytes(r(tsTBLPTRL), 1, p); },
         {"tblrd", "movff TABLAT", "word2 TBLPTRL"}},
        {"a 16-bit program pointer into TBLPTR", [&] { genTableReadBytes(r(tsTBLPTRL), 2, p); },
         {"tblrdpostinc", "movf TABLAT, 0, 0", "tblrdpostinc", "movff TABLAT", "word2 TBLPTRH", "movwf TBLPTRL, 0"}},
        {"a 24-bit program pointer into TBLPTR", [&] { genTableReadBytes(r(tsTBLPTRL), 3, p); },
         {"tblrdpostinc", "movf TABLAT, 0, 0", "tblrdpostinc", "movff TABLAT", "word2 PRODL", "tblrdpostinc",
          "movff TABLAT", "word2 TBLPTRU", "movff PRODL", "word2 TBLPTRH", "movwf TBLPTRL, 0"}},
        {"TBLRD*", [&] { emitTblrd(p); }, {"tblrd"}},
        {"TBLRD*+", [&] { emitTblrdPostinc(p); }, {"tblrdpostinc"}},
        {"TBLWT*", [&] { emitTblwt(p); }, {"tblwt"}},
        {"TBLWT*+", [&] { emitTblwtPostinc(p); }, {"tblwtpostinc"}},
    });
}

TEST_F(GenPtrTest, FrameAddress)
{
    const SourcePos p = pos();
    // The copy of FSR2 that starts the sequences into d; at offset 0 it is the whole sequence.
    const std::vector<std::string> copyToD = {"movff FSR2L", "word2 d", "movff FSR2L + 1", "word2 d + 1"};
    // Takes its lines by value, so appending a tail leaves copyToD unchanged for the next case.
    auto then = [](std::vector<std::string> lines, std::vector<std::string> tail) {
        lines.insert(lines.end(), tail.begin(), tail.end());
        return lines;
    };
    // Without the large stack only the low byte is adjusted and no carry goes into the high byte.
    // Offset -2 is added as its byte value, 256 - 2 = 254.
    expectSequences({
        {"offset 0", [&] { genFrameAddress(0, d, ACCESS_BANK, p); }, copyToD},
        {"offset 5", [&] { genFrameAddress(5, d, ACCESS_BANK, p); }, then(copyToD, {"movlw 5", "addwf d, 1, 0"})},
        {"offset -2 into banked fd", [&] { genFrameAddress(-2, fd, BANKED, p); },
         {"movff FSR2L", "word2 fd", "movff FSR2L + 1", "word2 fd + 1", "movlw 254", "addwf fd, 1, 1"}},
    });
    // Now the carry must reach the high byte, so the offset is added in 16 bits: -3 is 0xFFFD,
    // hence 253 and then 255 with ADDWFC. For FSR0 and offset 2, two accesses through POSTINC0
    // advance the pointer instead, one for each byte of the offset.
    setLargeStack(1);
    expectSequences({
        {"offset 5, large", [&] { genFrameAddress(5, d, ACCESS_BANK, p); },
         then(copyToD, {"movlw 5", "addwf d, 1, 0", "movlw 0", "addwfc d + 1, 1, 0"})},
        {"offset 2 into FSR0, large", [&] { genFrameAddress(2, r(tsFSR0L), ACCESS_BANK, p); },
         {"movff FSR2L", "word2 FSR0L", "movff FSR2L + 1", "word2 FSR0L + 1", "movf POSTINC0, 1, 0",
          "movf POSTINC0, 1, 0"}},
        {"offset -3 into banked fd, large", [&] { genFrameAddress(-3, fd, BANKED, p); },
         {"movff FSR2L", "word2 fd", "movff FSR2L + 1", "word2 fd + 1", "movlw 253", "addwf fd, 1, 1", "movlw 255",
          "addwfc fd + 1, 1, 1"}},
        {"offset 0, large", [&] { genFrameAddress(0, d, ACCESS_BANK, p); }, copyToD},
    });
}

TEST_F(GenPtrTest, AddressDifference)
{
    const SourcePos p = pos();
    // The result is the second address minus the first. SUBLW leaves the borrow in the carry flag,
    // and MOVWF and MOVLW do not disturb it before SUBFWB uses it. With a + 1 = 0x2FE and b + 3 =
    // 0x303, the low bytes give 0x05 with a borrow and the high bytes 3 - 2 - 1 = 0, so the
    // difference is 5.
    expectSequences({
        {"&b[3] - &a[1] into d", [&] { gen16AddressDifference(symPlus(a, 1), symPlus(b, 3), d, ACCESS_BANK, p); },
         {"movlw a + 1", "sublw b + 3", "movwf d, 0", "movlw high( a + 1 )", "movwf d + 1, 0", "movlw high( b + 3 )",
          "subfwb d + 1, 1, 0"}},
        {"&b - &a into banked fd", [&] { gen16AddressDifference(a, b, fd, BANKED, p); },
         {"movlw a", "sublw b", "movwf fd, 1", "movlw high( a )", "movwf fd + 1, 1", "movlw high( b )",
          "subfwb fd + 1, 1, 1"}},
    });
}

TEST_F(GenPtrTest, NearTablePointerLoadsClearTheUpperByteAbove64KB)
{
    const SourcePos p = pos();
    // The two devices lie on either side of the limit. Exactly 0x10000 bytes end at address
    // 0xFFFF, which 16 bits still reach; one byte more needs TBLPTRU.
    const uint8_t large = dalvoDeviceWhere([](uint32_t bytes) { return bytes > 0x10000; });
    const uint8_t exactly64 = dalvoDeviceWhere([](uint32_t bytes) { return bytes == 0x10000; });
    // These are ASSERTs because the test cannot go on with code 0, which names no device found.
    ASSERT_NE(large, 0);
    ASSERT_NE(exactly64, 0);

    // The test device and a device of exactly 64 KB keep the sequences.
    EXPECT_EQ(isLargeProgramMemory(), 0);
    EXPECT_EQ(capture([&] { genClearTblptrUpper(p); }), std::vector<std::string>{});
    setProcessor(exactly64);
    EXPECT_EQ(isLargeProgramMemory(), 0);
    EXPECT_EQ(capture([&] { genClearTblptrUpper(p); }), std::vector<std::string>{});

    setProcessor(large);
    EXPECT_EQ(isLargeProgramMemory(), 1);
    // A 2-byte load leaves TBLPTRU as an earlier 3-byte load set it, so it has to be cleared. In
    // the table read the clear comes after both TBLRDs, which still need the old pointer with its
    // upper byte.
    expectSequences({
        {"after a copied pointer", [&] { genClearTblptrUpper(p); }, {"clrf TBLPTRU, 0"}},
        {"TBLPTR, 2 bytes", [&] { genLoadAddress(r(tsTBLPTRL), t.sym, 0, 2, ACCESS_BANK, p); },
         {"movlw t", "movwf TBLPTRL, 0", "movlw high( t )", "movwf TBLPTRL + 1, 0", "clrf TBLPTRU, 0"}},
        {"TBLPTR, 3 bytes sets TBLPTRU itself", [&] { genLoadAddress(r(tsTBLPTRL), t.sym, 0, 3, ACCESS_BANK, p); },
         {"movlw t", "movwf TBLPTRL, 0", "movlw high( t )", "movwf TBLPTRL + 1, 0", "movlw upper( t )",
          "movwf TBLPTRL + 2, 0"}},
        {"a 16-bit program pointer into TBLPTR", [&] { genTableReadBytes(r(tsTBLPTRL), 2, p); },
         {"tblrdpostinc", "movf TABLAT, 0, 0", "tblrdpostinc", "movff TABLAT", "word2 TBLPTRH", "movwf TBLPTRL, 0",
          "clrf TBLPTRU, 0"}},
        {"other destinations are unchanged", [&] { genLoadAddress(d, t.sym, 0, 2, ACCESS_BANK, p); },
         {"movlw t", "movwf d, 0", "movlw high( t )", "movwf d + 1, 0"}},
    });

    // Compiled for the core family alone, the unit may meet such a device.
    setProcessor(exactly64);
    // The processor is still the 64 KB device that gave 0 above, so the generic core setting alone
    // turns the answer to 1.
    setGenericCore(1);
    EXPECT_EQ(isLargeProgramMemory(), 1);
    EXPECT_EQ(capture([&] { genClearTblptrUpper(p); }), std::vector<std::string>{"clrf TBLPTRU, 0"});
}

TEST_F(GenPtrDeathTest, BrokenPreconditionsAreInternalAssertions)
{
    const SourcePos p = pos();
    // EXPECT_EXIT runs each statement in a child process, so the exit with code 1 does not end the
    // test program. The register number must be 0, 1 or 2; 3 here and -1 below both fail.
    EXPECT_EXIT(genLoadFsr(x.sym, 0, 3, p), testing::ExitedWithCode(1), assertionOf("0"));
    EXPECT_EXIT(genLoadFsrSectionEnd(sec, 0, -1, p), testing::ExitedWithCode(1), assertionOf("0"));
    EXPECT_EXIT(genLoadFsrSectionEnd(x.sym, 0, 0, p), testing::ExitedWithCode(1),
                assertionOf("!strncmp (\".\", sym->name, 1)"));
    // W holds a single byte, so a 2-byte address cannot be loaded into it.
    EXPECT_EXIT(genLoadAddress(r(tsWREG), x.sym, 0, 2, ACCESS_BANK, p), testing::ExitedWithCode(1),
                assertionOf("size==1"));
    EXPECT_EXIT(genLoadIndirectInc(r(tsFSR0L), 3, p), testing::ExitedWithCode(1), assertionOf("n <= 2"));
    // TBLPTR has three bytes. Sizes 1 and 2 have sequences of their own, and what remains must be
    // 3.
    EXPECT_EXIT(genTableReadBytes(r(tsTBLPTRL), 4, p), testing::ExitedWithCode(1), assertionOf("n == 3"));
}

} // namespace
