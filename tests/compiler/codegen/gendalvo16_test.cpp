// One-instruction emitters and byte sequences, as golden tables.
#include "sequence_fixture.h"

#include "gendalvo16.h"
#include "instdalvo.h"
#include "ltinstop.h"

namespace {

// x and y serve as access-bank operands and f, declared with V_FAR, as the banked one. Where an
// instruction has an access bit, the expected text therefore ends in 0 for x and y and in 1 for f.
class Gen16Test : public SequenceTest {
protected:
    void SetUp() override
    {
        // GoogleTest builds a new fixture object for each test, so these operands are made afresh
        // after the base set-up and no test inherits another's.
        SequenceTest::SetUp();
        x = var("x");
        y = var("y", 2);
        f = var("f", 1, V_FAR);
        L = label("L");
    }
    // Turns a register's symbol entry into an operand, so that WREG or FSR0L can be passed where a
    // variable is expected.
    static SymOffset r(SymtblEntry *reg) { return symAt(reg); }

    SymOffset x{}, y{}, f{};
    // Used just as a branch target and never placed in a sequence: the rows compare the label's
    // name, not a distance.
    SymtblEntry *L = nullptr;
};

} // namespace

// The byte-literal emitters keep the low eight bits: 0x1FF becomes 255, -2 becomes 254 and 0x123
// becomes 35. emitMullw is the exception and passes 0x1FF on as 511, so adding a mask there breaks
// its row.
TEST_F(Gen16Test, EmittersAppendOneInstructionAndMaskByteLiterals)
{
    // One position serves the whole table, because the expected text holds no positions.
    // RecordsCarryTheStatementPosition checks those.
    const SourcePos p = pos();
    // A row holds a name, the call and the lines it must append. After the file operand comes the
    // destination (0 for W, 1 for the file register), then the access bit. Instructions without a
    // choice of destination, such as movwf, mulwf, negf and tstfsz, show the access bit alone.
    // movff is a two-word instruction and so takes two lines, the second carrying the destination.
    // The increment and decrement emitters take no destination argument and write back to the file
    // register.
    expectSequences({
        {"emitMovff", [&] { emitMovff(x, r(tsPOSTINC1), p); }, {"movff x", "word2 POSTINC1"}},
        {"emitMovff offsets", [&] { emitMovff(symPlus(y, 1), symPlus(f, -2), p); }, {"movff y + 1", "word2 f + -2"}},
        {"emitMovf", [&] { emitMovf(f, BANKED, p); }, {"movf f, 0, 1"}},
        {"emitMovwf", [&] { emitMovwf(x, ACCESS_BANK, p); }, {"movwf x, 0"}},
        {"emitMovlw 0x1FF", [&] { emitMovlw(0x1FF, p); }, {"movlw 255"}},
        {"emitMovlw -2", [&] { emitMovlw(-2, p); }, {"movlw 254"}},
        {"emitMovlb", [&] { emitMovlb(symPlus(f, 1), p); }, {"movlb high( f + 1 )"}},
        {"emitMovlwLow", [&] { emitMovlwLow(x, p); }, {"movlw x"}},
        {"emitMovlwHigh", [&] { emitMovlwHigh(symPlus(y, 1), p); }, {"movlw high( y + 1 )"}},
        {"emitIncf", [&] { emitIncf(x, ACCESS_BANK, p); }, {"incf x, 1, 0"}},
        {"emitDecf", [&] { emitDecf(f, BANKED, p); }, {"decf f, 1, 1"}},
        {"emitIncfsz", [&] { emitIncfsz(x, ACCESS_BANK, p); }, {"incfsz x, 1, 0"}},
        {"emitDecfsz", [&] { emitDecfsz(r(tsWREG), ACCESS_BANK, p); }, {"decfsz WREG, 1, 0"}},
        {"emitInfsnz", [&] { emitInfsnz(y, ACCESS_BANK, p); }, {"infsnz y, 1, 0"}},
        {"emitDcfsnz", [&] { emitDcfsnz(f, BANKED, p); }, {"dcfsnz f, 1, 1"}},
        {"emitAddwf", [&] { emitAddwf(f, DEST_W, BANKED, p); }, {"addwf f, 0, 1"}},
        {"emitSubwf", [&] { emitSubwf(x, DEST_F, ACCESS_BANK, p); }, {"subwf x, 1, 0"}},
        {"emitSubfwb", [&] { emitSubfwb(x, DEST_W, ACCESS_BANK, p); }, {"subfwb x, 0, 0"}},
        {"emitAndwf", [&] { emitAndwf(x, DEST_F, ACCESS_BANK, p); }, {"andwf x, 1, 0"}},
        {"emitIorwf", [&] { emitIorwf(symPlus(y, 1), DEST_W, ACCESS_BANK, p); }, {"iorwf y + 1, 0, 0"}},
        {"emitXorwf", [&] { emitXorwf(f, DEST_F, BANKED, p); }, {"xorwf f, 1, 1"}},
        {"emitComf", [&] { emitComf(x, DEST_W, ACCESS_BANK, p); }, {"comf x, 0, 0"}},
        {"emitAddlw", [&] { emitAddlw(0x123, p); }, {"addlw 35"}},
        {"emitSublw", [&] { emitSublw(-2, p); }, {"sublw 254"}},
        {"emitAndlw", [&] { emitAndlw(0x10F, p); }, {"andlw 15"}},
        {"emitIorlw", [&] { emitIorlw(0x180, p); }, {"iorlw 128"}},
        {"emitXorlw", [&] { emitXorlw(0xFF, p); }, {"xorlw 255"}},
        {"emitMullw is not masked", [&] { emitMullw(0x1FF, p); }, {"mullw 511"}},
        {"emitMulwf", [&] { emitMulwf(x, ACCESS_BANK, p); }, {"mulwf x, 0"}},
        {"emitNegf", [&] { emitNegf(f, BANKED, p); }, {"negf f, 1"}},
        {"emitNegw", [&] { emitNegw(p); }, {"negf WREG, 0"}},
        {"emitTstfsz", [&] { emitTstfsz(x, ACCESS_BANK, p); }, {"tstfsz x, 0"}},
    });
}

TEST_F(Gen16Test, RecordsCarryTheStatementPosition)
{
    // The two calls get different line numbers, so a record that took its position from the wrong
    // statement shows up. The first gives two records and the second five: movlw, movwf, movlw and
    // the two words of movff.
    Capture c = runSequence([&] {
        emitMovff(x, f, makeSourcePos(33, "other.c"));
        gen8FrameStoreLiteral(4, 0x55, makeSourcePos(34, "other.c"));
    });
    // This has to stop the test on failure, since the indexes below reach 6 and would run past a
    // shorter list.
    ASSERT_EQ(c.records.size(), 7u);
    EXPECT_EQ(c.records[0]->pos.line, 33);
    // The second word of a movff is a record of its own and needs the position too.
    EXPECT_EQ(c.records[1]->pos.line, 33);
    // The instructions that park the value and load the offset belong to the same statement as the
    // final store.
    for (std::size_t i = 2; i < c.records.size(); ++i)
        EXPECT_EQ(c.records[i]->pos.line, 34);
    EXPECT_STREQ(c.records[6]->pos.file, "other.c");
}

// The choice is made on the low byte alone: 0x100 counts as 0 and gives clrf, while -1 and 0x1FF
// both count as 0xFF and give setf. Those two forms leave W untouched. Any other value travels
// through W and overwrites it, as 0x180 does with 128.
TEST_F(Gen16Test, ByteConstantsUseClrfAndSetfOnTheLowByte)
{
    const SourcePos p = pos();
    expectSequences({
        {"0x100", [&] { gen8StoreLiteral(x, ACCESS_BANK, 0x100, p); }, {"clrf x, 0"}},
        {"-1 banked", [&] { gen8StoreLiteral(f, BANKED, -1, p); }, {"setf f, 1"}},
        {"0x1FF", [&] { gen8StoreLiteral(x, ACCESS_BANK, 0x1FF, p); }, {"setf x, 0"}},
        {"0x42", [&] { gen8StoreLiteral(symPlus(y, 1), ACCESS_BANK, 0x42, p); }, {"movlw 66", "movwf y + 1, 0"}},
        {"0x180", [&] { gen8StoreLiteral(f, BANKED, 0x180, p); }, {"movlw 128", "movwf f, 1"}},
    });
}

// FSR2 is the frame pointer. Offset 0 is reached through INDF2 and needs no set-up. Other offsets
// are loaded into W and reached through PLUSW2, which adds W to FSR2 as a signed byte, so
// parameter offset -3 is loaded as 253. As W then holds the offset, it can't also hold the value:
// storing 0x55 at 4 parks 85 in INDF1, loads 4 and lets movff do the copy, which does not pass
// through W.
TEST_F(Gen16Test, FrameBytesAreIndf2AtOffsetZeroAndPlusw2Elsewhere)
{
    const SourcePos p = pos();
    // The post-step into W keeps the old byte in FSR0L until the step is done, because reading it
    // into W would destroy the offset that the step still needs. The pre-step can read into W, as
    // that read is the last use of the offset. Adding at a non-zero offset works on a copy in
    // PRODL and loads the offset a second time for the write. Adding 1, -1 or 0xFF shortens to
    // incf or decf at offset 0, but not at offset 3. gen8FrameClearOrSet takes 0 and 0xFF and
    // raises fatal 100 for 0x12, after the offset load is already out.
    expectSequences({
        {"store 0x55 at 0", [&] { gen8FrameStoreLiteral(0, 0x55, p); }, {"movlw 85", "movwf INDF2, 0"}},
        {"store 0x55 at 4", [&] { gen8FrameStoreLiteral(4, 0x55, p); },
         {"movlw 85", "movwf INDF1, 0", "movlw 4", "movff INDF1", "word2 PLUSW2"}},
        {"store 0 at 4", [&] { gen8FrameStoreLiteral(4, 0, p); }, {"movlw 4", "clrf PLUSW2, 0"}},
        {"store 0x1FF at 0", [&] { gen8FrameStoreLiteral(0, 0x1FF, p); }, {"setf INDF2, 0"}},
        {"store 1 at parameter -3", [&] { gen8FrameStoreLiteral(-3, 1, p); },
         {"movlw 1", "movwf INDF1, 0", "movlw 253", "movff INDF1", "word2 PLUSW2"}},
        {"clear at 3", [&] { gen8FrameClearOrSet(3, 0, p); }, {"movlw 3", "clrf PLUSW2, 0"}},
        {"set at 0", [&] { gen8FrameClearOrSet(0, 0xFF, p); }, {"setf INDF2, 0"}},
        {"clear-or-set of 0x12", [&] { gen8FrameClearOrSet(3, 0x12, p); },
         {"movlw 3", "FATAL [100] -internal- moving a non-CLRF non-SETF literal to stack directly"}},
        {"store x at 2", [&] { gen8StoreFrame(2, x, p); }, {"movlw 2", "movff x", "word2 PLUSW2"}},
        {"store f at 0", [&] { gen8StoreFrame(0, f, p); }, {"movff f", "word2 INDF2"}},
        {"inc at 0", [&] { gen8FrameInc(0, p); }, {"incf INDF2, 1, 0"}},
        {"inc at -2", [&] { gen8FrameInc(-2, p); }, {"movlw 254", "incf PLUSW2, 1, 0"}},
        {"dec at 7", [&] { gen8FrameDec(7, p); }, {"movlw 7", "decf PLUSW2, 1, 0"}},
        {"pre-inc at 2 into W", [&] { gen8FramePreInc(2, r(tsWREG), p); },
         {"movlw 2", "incf PLUSW2, 1, 0", "movf PLUSW2, 0, 0"}},
        {"pre-dec at 0 into x", [&] { gen8FramePreDec(0, x, p); }, {"decf INDF2, 1, 0", "movff INDF2", "word2 x"}},
        {"post-inc at 5 into W", [&] { gen8FramePostInc(5, r(tsWREG), p); },
         {"movlw 5", "movff PLUSW2", "word2 FSR0L", "incf PLUSW2, 1, 0", "movf FSR0L, 0, 0"}},
        {"post-inc at 0 into W", [&] { gen8FramePostInc(0, r(tsWREG), p); }, {"movf INDF2, 0, 0", "incf INDF2, 1, 0"}},
        {"post-dec at 3 into x", [&] { gen8FramePostDec(3, x, p); },
         {"movlw 3", "movff PLUSW2", "word2 x", "decf PLUSW2, 1, 0"}},
        {"post-dec at 1 into W", [&] { gen8FramePostDec(1, r(tsWREG), p); },
         {"movlw 1", "movff PLUSW2", "word2 FSR0L", "decf PLUSW2, 1, 0", "movf FSR0L, 0, 0"}},
        {"add f at 0", [&] { gen8FrameAddAssign(0, f, BANKED, p); }, {"movf f, 0, 1", "addwf INDF2, 1, 0"}},
        {"add x at 2", [&] { gen8FrameAddAssign(2, x, ACCESS_BANK, p); },
         {"movlw 2", "movff PLUSW2", "word2 PRODL", "movf x, 0, 0", "addwf PRODL, 1, 0", "movlw 2", "movff PRODL",
          "word2 PLUSW2"}},
        {"add 0xFF at 0", [&] { gen8FrameAddAssignLiteral(0, 0xFF, p); }, {"decf INDF2, 1, 0"}},
        {"add -1 at 0", [&] { gen8FrameAddAssignLiteral(0, -1, p); }, {"decf INDF2, 1, 0"}},
        {"add 1 at 0", [&] { gen8FrameAddAssignLiteral(0, 1, p); }, {"incf INDF2, 1, 0"}},
        {"add 5 at 0", [&] { gen8FrameAddAssignLiteral(0, 5, p); }, {"movlw 5", "addwf INDF2, 1, 0"}},
        {"add 1 at 3", [&] { gen8FrameAddAssignLiteral(3, 1, p); },
         {"movlw 3", "movf PLUSW2, 0, 0", "addlw 1", "movwf PRODL, 0", "movlw 3", "movff PRODL", "word2 PLUSW2"}},
        {"test at 4, branch if non-zero", [&] { gen8FrameTestBranch(4, L, 1, p); },
         {"movlw 4", "movf PLUSW2, 0, 0", "OC_BNZ L"}},
        {"test at 0, branch if zero", [&] { gen8FrameTestBranch(0, L, 0, p); }, {"movf INDF2, 0, 0", "OC_BZ L"}},
        {"test f, branch if zero", [&] { gen8TestBranch(f, L, 0, BANKED, p); }, {"movf f, 0, 1", "OC_BZ L"}},
        {"test x, branch if non-zero", [&] { gen8TestBranch(x, L, 1, ACCESS_BANK, p); },
         {"movf x, 0, 0", "OC_BNZ L"}},
    });
}

// When the result goes to FSR0L, the old byte waits in W until INDF0 has been stepped. Writing
// FSR0L earlier would move the pointer and step some other byte. For other destinations movff
// copies the old byte first and W is left alone.
TEST_F(Gen16Test, IndirectPostStepsOverwriteThePointerLast)
{
    const SourcePos p = pos();
    expectSequences({
        {"post-inc into FSR0L", [&] { gen8IndPostInc(r(tsFSR0L), p); },
         {"movf INDF0, 0, 0", "incf INDF0, 1, 0", "movff WREG", "word2 FSR0L"}},
        {"post-inc into x", [&] { gen8IndPostInc(x, p); }, {"movff INDF0", "word2 x", "incf INDF0, 1, 0"}},
        {"post-dec into FSR0L", [&] { gen8IndPostDec(r(tsFSR0L), p); },
         {"movf INDF0, 0, 0", "decf INDF0, 1, 0", "movff WREG", "word2 FSR0L"}},
        {"post-dec into f", [&] { gen8IndPostDec(f, p); }, {"movff INDF0", "word2 f", "decf INDF0, 1, 0"}},
    });
}

// A byte of program memory can't be changed in place: tblrd brings it into TABLAT, the operation
// works there and tblwt puts it back. The plain forms of both leave the table pointer where it is,
// so the write returns to the address that was read. None of these sequences sets that pointer, so
// it must be in place beforehand.
TEST_F(Gen16Test, ProgramMemoryBytesAreReadModifiedAndWrittenBack)
{
    const SourcePos p = pos();
    // call is a two-word instruction like movff, hence the second line with the routine's name.
    // The divisor isn't loaded here and must already be in place.
    const std::vector<std::string> divide = {"tblrd", "movff TABLAT", "word2 AARGB0", "call FXD0808U, 0",
                                             "word2 FXD0808U", "movff AARGB0", "word2 TABLAT", "tblwt"};
    // The right operand goes to W before the read, and subwf takes W from TABLAT, so -= 0x105
    // subtracts 5. A product keeps its low byte from PRODL; a division takes the quotient from
    // AARGB0 and a remainder from REMB0. The argument of the step functions asks for a copy in W,
    // taken after the step for the prefix forms and before it for the postfix ones. In the shifts,
    // xorlw 0 tests the count without changing it, and bcf clears the bit that the rotate carried
    // round.
    expectSequences({
        {"&= x", [&] { gen8RomOpAssign(ANDWF, x, p); },
         {"movff x", "word2 WREG", "tblrd", "andwf TABLAT, 1, 0", "tblwt"}},
        {"-= 0x105", [&] { gen8RomOpAssignLiteral(SUBWF, 0x105, p); },
         {"movlw 5", "tblrd", "subwf TABLAT, 1, 0", "tblwt"}},
        {"*= f", [&] { gen8RomMulAssign(f, p); },
         {"movff f", "word2 WREG", "tblrd", "mulwf TABLAT, 0", "movff PRODL", "word2 TABLAT", "tblwt"}},
        {"*= 3", [&] { gen8RomMulAssignLiteral(3, p); },
         {"movlw 3", "tblrd", "mulwf TABLAT, 0", "movff PRODL", "word2 TABLAT", "tblwt"}},
        {"/= unsigned", [&] { gen8RomDivAssignU(p); }, divide},
        {"/= signed", [&] { gen8RomDivAssignS(p); },
         {"tblrd", "movff TABLAT", "word2 AARGB0", "call FXD0808S, 0", "word2 FXD0808S", "movff AARGB0",
          "word2 TABLAT", "tblwt"}},
        {"%= unsigned", [&] { gen8RomModAssignU(p); },
         {"tblrd", "movff TABLAT", "word2 AARGB0", "call FXD0808U, 0", "word2 FXD0808U", "movff REMB0",
          "word2 TABLAT", "tblwt"}},
        {"%= signed", [&] { gen8RomModAssignS(p); },
         {"tblrd", "movff TABLAT", "word2 AARGB0", "call FXD0808S, 0", "word2 FXD0808S", "movff REMB0",
          "word2 TABLAT", "tblwt"}},
        {"++ with copy", [&] { gen8RomPreInc(1, p); }, {"tblrd", "incf TABLAT, 1, 0", "movf TABLAT, 0, 0", "tblwt"}},
        {"++ without copy", [&] { gen8RomPreInc(0, p); }, {"tblrd", "incf TABLAT, 1, 0", "tblwt"}},
        {"post ++ with copy", [&] { gen8RomPostInc(1, p); },
         {"tblrd", "movf TABLAT, 0, 0", "incf TABLAT, 1, 0", "tblwt"}},
        {"-- with copy", [&] { gen8RomPreDec(1, p); }, {"tblrd", "decf TABLAT, 1, 0", "movf TABLAT, 0, 0", "tblwt"}},
        {"post -- without copy", [&] { gen8RomPostDec(0, p); }, {"tblrd", "decf TABLAT, 1, 0", "tblwt"}},
        {"post -- with copy", [&] { gen8RomPostDec(1, p); },
         {"tblrd", "movf TABLAT, 0, 0", "decf TABLAT, 1, 0", "tblwt"}},
        {"<<= W", [&] { gen8RomShlAssign(p); },
         {"xorlw 0", "OC_BZ 7", "tblrd", "rlncf TABLAT, 1, 0", "bcf TABLAT, 0, 0", "decfsz WREG, 1, 0",
          "OC_BRANCH -3", "tblwt"}},
        {">>= W", [&] { gen8RomShrAssign(p); },
         {"xorlw 0", "OC_BZ 7", "tblrd", "rrncf TABLAT, 1, 0", "bcf TABLAT, 7, 0", "decfsz WREG, 1, 0",
          "OC_BRANCH -3", "tblwt"}},
    });
}

// A count of 0 in W skips the read, the loop and the write; the loop goes
// back to the rotate.
TEST_F(Gen16Test, ShiftLoopsInProgramMemoryLandWhereTheyMust)
{
    // Both shifts have the same layout, so one set of indexes checks the two.
    for (void (*shift)(SourcePos) : {gen8RomShlAssign, gen8RomShrAssign}) {
        Capture c = runSequence([&] { shift(pos()); });
        ASSERT_EQ(c.lines.size(), 8u);
        // Distances count from the branch's own record: 1 + 7 is 8, just past the final tblwt.
        EXPECT_EQ(landsOn(c, 1), "#8: end");
        // 6 - 3 is 3. Landing one record earlier would read the byte again and lose the shift done
        // so far.
        EXPECT_EQ(landsOn(c, 6), "#3: " + c.lines[3]);
        // This text matches the rotate but not the bcf after it, whose bit number is 0 or 7.
        EXPECT_NE(c.lines[3].find("TABLAT, 1, 0"), std::string::npos);
    }
}

TEST_F(Gen16Test, LibraryCallsAndIndirectOperands)
{
    const SourcePos p = pos();
    SymOffset z = var("z", 4);
    // Kinds 1, 2 and 4 give the number of bytes read through FSR0. The lowest byte goes to the
    // highest-numbered AARGB register, so with 2 bytes AARGB1 is filled first and AARGB0 last. The
    // final read uses INDF0 and leaves the pointer on the last byte. The second operand is copied
    // from its top byte down, ending below BARGB0, and a size of 0 loads none. Kind 0 is the bare
    // call; kind 5 stops with fatal 100 before emitting anything.
    expectSequences({
        {"genCall", [&] { genCall(tsFXD1616U, p); }, {"call FXD1616U, 0", "word2 FXD1616U"}},
        {"indirect kind 2, 2 bytes", [&] { genMathCallIndirect(2, y, 2, tsFXM1616U, p); },
         {"movff POSTINC0", "word2 AARGB1", "movff INDF0", "word2 AARGB0", "movff y + 1", "word2 BARGB0",
          "movff y", "word2 BARGB0 + -1", "call FXM1616U, 0", "word2 FXM1616U"}},
        {"indirect kind 4, 1 byte", [&] { genMathCallIndirect(4, symPlus(z, 3), 1, tsFXM3232, p); },
         {"movff POSTINC0", "word2 AARGB3", "movff POSTINC0", "word2 AARGB2", "movff POSTINC0", "word2 AARGB1",
          "movff INDF0", "word2 AARGB0", "movff z + 3", "word2 BARGB0", "call FXM3232, 0", "word2 FXM3232"}},
        {"indirect kind 1", [&] { genMathCallIndirect(1, x, 0, tsFXD0808U, p); },
         {"movff INDF0", "word2 AARGB0", "call FXD0808U, 0", "word2 FXD0808U"}},
        {"indirect kind 0", [&] { genMathCallIndirect(0, x, 0, tsFPA32, p); }, {"call FPA32, 0", "word2 FPA32"}},
        {"indirect kind 5", [&] { genMathCallIndirect(5, x, 1, tsFPA32, p); },
         {"FATAL [100] -internal- genMathCallIndirect() - invalid operand kind"}},
    });
}

TEST_F(Gen16Test, ByteComparesWithW)
{
    const SourcePos p = pos();
    // The answer of the ordered compares is left in the carry, which is clear when a borrow
    // occurred. subwf computes operand minus W. subfwb computes W minus operand minus borrow, so
    // carry is set first to mean no borrow. The signed forms toggle bit 7 on both sides to get
    // unsigned order: -1 becomes 0x7F and 1 becomes 0x81. The operand is toggled in a copy at
    // INDF1 so that x keeps its value, but W is changed. cpfseq skips the next instruction on
    // equality.
    expectSequences({
        {"< unsigned, banked", [&] { gen8CmpLtU(f, BANKED, p); }, {"subwf f, 0, 1"}},
        {"> unsigned", [&] { gen8CmpGtU(x, ACCESS_BANK, p); }, {"bsf STATUS, 0, 0", "subfwb x, 0, 0"}},
        {"< signed", [&] { gen8CmpLtS(x, p); },
         {"movff x", "word2 INDF1", "btg INDF1, 7, 0", "btg WREG, 7, 0", "subwf INDF1, 0, 0"}},
        {"> signed", [&] { gen8CmpGtS(x, p); },
         {"movff x", "word2 INDF1", "btg INDF1, 7, 0", "btg WREG, 7, 0", "bsf STATUS, 0, 0", "subfwb INDF1, 0, 0"}},
        {"literal", [&] { gen8CmpLiteral(0x180, p); }, {"sublw 128"}},
        {"==", [&] { gen8CmpEq(f, BANKED, p); }, {"cpfseq f, 1"}},
    });
}

TEST_F(Gen16Test, MaskTestsSkipOneInstruction)
{
    const SourcePos p = pos();
    // A mask with one bit becomes a bit test that leaves W alone, so 0x80 tests bit 7. A mask with
    // more bits is ANDed in W, overwriting it, and a branch of 2 steps over the next instruction.
    // The flag before the position is 1 to skip when the masked bits are clear and 0 to skip when
    // they are not.
    expectSequences({
        {"W bit 6 clear", [&] { gen8TestMaskW(0x40, 1, p); }, {"btfsc WREG, 6, 0"}},
        {"W bit 0 set", [&] { gen8TestMaskW(1, 0, p); }, {"btfss WREG, 0, 0"}},
        {"W 0x41 clear", [&] { gen8TestMaskW(0x41, 1, p); }, {"andlw 65", "OC_BZ 2"}},
        {"W 0x41 not clear", [&] { gen8TestMaskW(0x41, 0, p); }, {"andlw 65", "OC_BNZ 2"}},
        {"f bit 7", [&] { gen8TestMask(f, BANKED, 0x80, 1, p); }, {"btfsc f, 7, 1"}},
        {"x 3 not clear", [&] { gen8TestMask(x, ACCESS_BANK, 3, 0, p); }, {"movf x, 0, 0", "andlw 3", "OC_BNZ 2"}},
    });
    // 0x0C has two bits and takes the long form. The branch is record 2, so a distance of 2 passes
    // the incf at 3 and lands on the decf at 4.
    Capture c = runSequence([&] {
        gen8TestMask(x, ACCESS_BANK, 0x0C, 1, p);
        emitIncf(x, ACCESS_BANK, p);
        emitDecf(x, ACCESS_BANK, p);
    });
    EXPECT_EQ(landsOn(c, 2), "#4: decf x, 1, 0");
}
