// 16-bit shifts through the selector: C text labelled, reduced with the
// rule actions, and the statements' records before the optimizer.
#include "reduce_fixture.h"

#include <algorithm>

namespace {

using Lines = std::vector<std::string>;

// Access words a (signed), n (unsigned) and an access byte nc; banked words
// x, y (signed), u, w (unsigned), a banked byte c; a pointer p to words;
// words ru in program memory and a pointer rp to them.
const char kShift16Decls[] = "#pragma udata access acc\n"
                             "near int a;\n"
                             "near unsigned n;\n"
                             "near unsigned char nc;\n"
                             "#pragma udata\n"
                             "int x, y;\n"
                             "unsigned u, w;\n"
                             "unsigned *p;\n"
                             "rom unsigned ru;\n"
                             "rom unsigned *rp;\n"
                             "unsigned char c;\n";

// Checks the exact instructions selected for 16-bit shifts, from C statements down to the records.
// Each row is compiled as its own unit, with the shared declarations placed before a function f
// that holds the row's text, and must compile without errors. The records of f's block are then
// compared as text, so the OC_DECL lines of locals belong to the expected code. The tests go from
// constant counts to byte counts, then to pointers and program memory.
class Shift16Test : public StatementRowsTest {
protected:
    // The base class puts these declarations before every row, so a row can name only these
    // objects and its own locals. Changing an object's storage changes the expected bank selection
    // and operand flags.
    Shift16Test() : StatementRowsTest(kShift16Decls) {}
};

} // namespace

TEST_F(Shift16Test, ByConstants)
{
    // Four rrncf swap the nibbles, so x = 0x0005 gives 0x50 in the high byte of y. The access >>=
    // 3 rotates without clearing carry, and the mask 31 then removes the three stray top bits. For
    // <<= 9, andlw 127 drops the bit that rlncf would wrap into bit 0: a low byte of 0x81 becomes
    // 0x02. At frame offset 2 WREG must hold the PLUSW2 offset, so the count lives in FSR0L.
    expectRows({
        {"y = x << 12: the low nibble rotated into the high byte", "y = x << 12;",
         {"movlb high( x )", "rrncf x, 0, 1", "rrncf WREG, 1, 0", "rrncf WREG, 1, 0", "rrncf WREG, 1, 0",
          "andlw 240", "movlb high( y )", "movwf y + 1, 1", "clrf y, 1"}},
        {"y = x >> 15: the top bit alone", "y = x >> 15;",
         {"movlb high( x )", "movlw 0", "btfsc x + 1, 7, 1", "movlw 1", "movlb high( y )", "movwf y, 1",
          "clrf y + 1, 1"}},
        {"(unsigned)c << 8 from the access bank: W to the high byte", "w = (unsigned)nc << 8;",
         {"movf nc, 0, 0", "movlb high( w )", "movwf w + 1, 1", "clrf w, 1"}},
        {"(unsigned)c << 8 from a bank", "w = (unsigned)c << 8;",
         {"movlb high( c )", "movf c, 0, 1", "movlb high( w )", "movwf w + 1, 1", "clrf w, 1"}},
        {"(char)(u >> 8): the high byte into W", "c = (unsigned char)(u >> 8);",
         {"movlb high( u )", "movf u + 1, 0, 1", "movlb high( c )", "movwf c, 1"}},
        {"<<= 8 in place: a byte move", "u <<= 8;",
         {"movff u", "word2 u + 1", "movlb high( u )", "clrf u, 1"}},
        {">>= 3 in place in the access bank", "a >>= 3;",
         {"rrcf a + 1, 1, 0", "rrcf a, 1, 0", "rrcf a + 1, 1, 0", "rrcf a, 1, 0", "rrcf a + 1, 1, 0",
          "rrcf a, 1, 0", "movlw 31", "andwf a + 1, 1, 0"}},
        {"frame offset 0 <<= 9", "unsigned v;\nv <<= 9;",
         {"OC_DECL: v", "movf INDF2, 0, 0", "clrf POSTINC2, 0", "andlw 127", "rlncf WREG, 1, 0",
          "movwf POSTDEC2, 0"}},
        {"frame offset 2 >>= 3: the count in FSR0L", "int s, t;\nt >>= 3;",
         {"OC_DECL: s", "OC_DECL: t", "movlw 3", "movwf FSR0L, 0", "bcf STATUS, 0, 0", "movlw 3",
          "rrcf PLUSW2, 1, 0", "movlw 2", "rrcf PLUSW2, 1, 0", "decfsz FSR0L, 1, 0", "OC_BRANCH -6"}},
    });
}

TEST_F(Shift16Test, ByAByte)
{
    // The count stays in WREG, which movff and movlb leave alone, and xorlw 0 sets Z from it.
    // Without the OC_BZ skip, a count of 0 would wrap to 255 in decfsz and loop 256 times. Branch
    // distances count records from the branch itself: -4 lands on bcf, which must clear carry on
    // each pass, and 6 lands just past the loop. Left shifts rotate the low byte first, right
    // shifts the high byte, so carry passes between them.
    expectRows({
        {"into another word: the copy, then the loop skipped for a count of 0", "w = u << c;",
         {"movlb high( c )", "movf c, 0, 1", "movff u", "word2 w", "movff u + 1", "word2 w + 1",
          "movlb high( w )", "xorlw 0", "OC_BZ 6", "bcf STATUS, 0, 0", "rlcf w, 1, 1", "rlcf w + 1, 1, 1",
          "decfsz WREG, 1, 0", "OC_BRANCH -4"}},
        {"into an access word", "n = u >> c;",
         {"movlb high( c )", "movf c, 0, 1", "movff u", "word2 n", "movff u + 1", "word2 n + 1",
          "movlb high( n )", "xorlw 0", "OC_BZ 6", "bcf STATUS, 0, 0", "rrcf n + 1, 1, 1", "rrcf n, 1, 1",
          "decfsz WREG, 1, 0", "OC_BRANCH -4"}},
        {"in place", "u <<= c;",
         {"movlb high( c )", "movf c, 0, 1", "movlb high( u )", "xorlw 0", "OC_BZ 6", "bcf STATUS, 0, 0",
          "rlcf u, 1, 1", "rlcf u + 1, 1, 1", "decfsz WREG, 1, 0", "OC_BRANCH -4"}},
    });
}

TEST_F(Shift16Test, ThroughPointers)
{
    // A left shift starts at the low byte, and its POSTINC0 and POSTDEC0 pair leaves FSR0 there
    // after each pass. A right shift must start at the high byte, so a movf on POSTINC0 steps up
    // first; each pass ends on the high byte again, and the closing movf on POSTDEC0 steps back
    // before the value is copied out.
    expectRows({
        {"*p <<= c", "*p <<= c;",
         {"movlb high( c )", "movf c, 0, 1", "movff p", "word2 FSR0L", "movff p + 1", "word2 FSR0L + 1",
          "xorlw 0", "OC_BZ 6", "bcf STATUS, 0, 0", "rlcf POSTINC0, 1, 0", "rlcf POSTDEC0, 1, 0",
          "decfsz WREG, 1, 0", "OC_BRANCH -4"}},
        {"(*p <<= 3) as a value: FSR0 on the low byte for the copy", "w = (*p <<= 3);",
         {"movff p", "word2 FSR0L", "movff p + 1", "word2 FSR0L + 1", "bcf STATUS, 0, 0",
          "rlcf POSTINC0, 1, 0", "rlcf POSTDEC0, 1, 0", "bcf STATUS, 0, 0", "rlcf POSTINC0, 1, 0",
          "rlcf POSTDEC0, 1, 0", "bcf STATUS, 0, 0", "rlcf POSTINC0, 1, 0", "rlcf POSTDEC0, 1, 0",
          "movff POSTINC0", "word2 w", "movff POSTINC0", "word2 w + 1"}},
        {"(*p >>= 5) as a value: FSR0 back on the low byte after the loop", "w = (*p >>= 5);",
         {"movff p", "word2 FSR0L", "movff p + 1", "word2 FSR0L + 1", "movf POSTINC0, 1, 0", "movlw 5",
          "bcf STATUS, 0, 0", "rrcf POSTDEC0, 1, 0", "rrcf POSTINC0, 1, 0", "decfsz WREG, 1, 0",
          "OC_BRANCH -4", "movf POSTDEC0, 1, 0", "movff POSTINC0", "word2 w", "movff POSTINC0",
          "word2 w + 1"}},
    });
}

TEST_F(Shift16Test, InProgramMemory)
{
    // The low byte is held in INDF1 and the high byte in TABLAT during the loop. Writing goes high
    // byte first, since TBLPTR still points there after the reads, and tblwtpostdec steps it back
    // for the low byte. The count is loaded after TBLPTR is set because movlw would overwrite
    // WREG. A count of 0 jumps 14 records, past the reads and both table writes.
    expectRows({
        {"a named word <<= c: TBLPTR from its address", "ru <<= c;",
         {"movlw ru", "movwf TBLPTRL, 0", "movlw high( ru )", "movwf TBLPTRL + 1, 0", "movff c",
          "word2 WREG", "xorlw 0", "OC_BZ 14", "tblrdpostinc", "movff TABLAT", "word2 INDF1", "tblrd",
          "bcf STATUS, 0, 0", "rlcf INDF1, 1, 0", "rlcf TABLAT, 1, 0", "decfsz WREG, 1, 0", "OC_BRANCH -4",
          "tblwtpostdec", "movff INDF1", "word2 TABLAT", "tblwt"}},
        {"through a pointer >>= c: TBLPTR from the pointer", "*rp >>= c;",
         {"movff rp", "word2 TBLPTRL", "movff rp + 1", "word2 TBLPTRL + 1", "movff c", "word2 WREG",
          "xorlw 0", "OC_BZ 14", "tblrdpostinc", "movff TABLAT", "word2 INDF1", "tblrd", "bcf STATUS, 0, 0",
          "rrcf TABLAT, 1, 0", "rrcf INDF1, 1, 0", "decfsz WREG, 1, 0", "OC_BRANCH -4", "tblwtpostdec",
          "movff INDF1", "word2 TABLAT", "tblwt"}},
    });
}
