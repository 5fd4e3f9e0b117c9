// Bit-fields through pointers and in the frame, through the selector:
// fields read through program-memory pointers, compound assignments through
// RAM pointers and with W on frame fields. The records of f's block, before
// the optimizer.
#include "reduce_fixture.h"

namespace {


// Adds nothing to the base, so each test must assign decls before it calls expectRows. The two
// tests need different structures, which is why the declarations are not fixed in a constructor.
class BitfieldPointersSelectionTest : public StatementRowsTest {};

// A 3-byte and a 7-byte structure in program memory, near and far pointers
// to each.
const char kRomDecls[] = "struct S3 { unsigned char q4:4; signed char r4:4; unsigned char mid; signed char q6:6; };\n"
                         "struct S7 { unsigned char a3:3; unsigned char pad[5]; unsigned char k1:1;\n"
                         "            signed char k7:7; };\n"
                         "rom struct S3 *np3; far rom struct S3 *fp3; rom struct S7 *np7; far rom struct S7 *fp7;\n"
                         "signed char r;\n";

// A 3-byte structure in RAM and a pointer to it; b3 at bits 1-3.
const char kRamDecls[] = "struct B { unsigned char a1:1; unsigned char b3:3; signed char s4:4; unsigned char m; };\n"
                         "struct B *p, *p2;\n"
                         "unsigned char r;\n";

} // namespace

// TBLPTR addresses program memory by bytes, so the field's byte offset is applied to it before the
// TBLRD. An offset of 2 takes two post-incrementing reads whose values are dropped; an offset of 6
// is added with carry through every pointer byte that was loaded, two for a near pointer and three
// for a far one.
TEST_F(BitfieldPointersSelectionTest, FieldsReadThroughProgramMemoryPointers)
{
    // In S3, q4 and r4 share byte 0 and mid is byte 1, so q6 sits in byte 2. In S7, a3 and the
    // five pad bytes fill bytes 0-5, so k1 and k7 share byte 6.
    decls = kRomDecls;
    // Signed fields are masked, then widened by testing the field's top bit: BTFSC skips the IORLW
    // when that bit is clear. A q6 of 63 has bit 5 set, so 63 | 192 = 255, which is -1. k7 starts
    // at bit 1, so it is rotated down once, and ANDLW 127 drops the k1 bit that the rotation
    // brought to the top.
    expectRows({
        {"near pointer, offset 2: two dummy reads, TBLRD*, the signed field of TABLAT (2080, 2826)",
         "r = np3->q6;",
         {"movff np3", "word2 TBLPTRL", "movff np3 + 1", "word2 TBLPTRL + 1", "tblrdpostinc", "tblrdpostinc",
          "tblrd", "movf TABLAT, 0, 0", "andlw 63", "btfsc WREG, 5, 0", "iorlw 192", "movlb high( r )",
          "movwf r, 1"}},
        {"far pointer, offset 2: TBLPTRU loaded too (2830, 2827)", "r = fp3->q6;",
         {"movff fp3", "word2 TBLPTRL", "movff fp3 + 1", "word2 TBLPTRL + 1", "movff fp3 + 2", "word2 TBLPTRL + 2",
          "tblrdpostinc", "tblrdpostinc", "tblrd", "movf TABLAT, 0, 0", "andlw 63", "btfsc WREG, 5, 0", "iorlw 192",
          "movlb high( r )", "movwf r, 1"}},
        {"far pointer, offset 6 of 7 bytes: a 24-bit addition (2832)", "r = fp7->k7;",
         {"movff fp7", "word2 TBLPTRL", "movff fp7 + 1", "word2 TBLPTRL + 1", "movff fp7 + 2", "word2 TBLPTRL + 2",
          "movlw 6", "addwf TBLPTRL, 1, 0", "movlw 0", "addwfc TBLPTRL + 1, 1, 0", "movlw 0",
          "addwfc TBLPTRL + 2, 1, 0", "tblrd", "movf TABLAT, 0, 0", "rrncf WREG, 1, 0", "andlw 127",
          "btfsc WREG, 6, 0", "iorlw 128", "movlb high( r )", "movwf r, 1"}},
        {"near pointer, offset 6 of 7 bytes: a 16-bit addition (2082)", "r = np7->k1;",
         {"movff np7", "word2 TBLPTRL", "movff np7 + 1", "word2 TBLPTRL + 1", "movlw 6", "addwf TBLPTRL, 1, 0",
          "movlw 0", "addwfc TBLPTRL + 1, 1, 0", "tblrd", "movf TABLAT, 0, 0", "andlw 1", "movlb high( r )",
          "movwf r, 1"}},
    });
}

// The three XORWF exchange W with the field's byte without a temporary: the new bits land in
// memory and the old byte in W, where ANDLW 241 removes bits 1-3 before IORWF merges the rest
// back. With a byte of 0x0B (b3 = 5) and += 3, the sum 8 is cut to 0, W gets 0x0B back, 0x0B &
// 0xF1 = 0x01, and the byte ends as 0x01 with a1 kept.
TEST_F(BitfieldPointersSelectionTest, FieldCompoundAssignmentsThroughPointersAndOnTheFrame)
{
    // b3 fills bits 1-3 and s4 bits 4-7 of byte 0, hence the keep masks 241 and 15; m is byte 1.
    decls = kRamDecls;
    // A right side that is not a constant is evaluated after FSR0 is loaded, so FSR0 is saved in
    // tmp_0 and restored by MOVFF, which leaves W alone. In the shift, branch distances count from
    // the branch's own record: OC_BZ 5 passes the four loop records, so a count of 0 shifts
    // nothing; DECFSZ would otherwise wrap 0 to 255. The BCF clears the bit that RLNCF rotates in.
    // The frame field after pad[3] is at offset 3, and adding that offset needs W, so r waits in
    // INDF1.
    expectRows({
        {"a constant through FSR0 (2838)", "p->b3 += 3;",
         {"movff p", "word2 FSR0L", "movff p + 1", "word2 FSR0L + 1", "movlb high( INDF0 )", "movf INDF0, 0, 0",
          "rrncf WREG, 1, 0", "andlw 7", "addlw 3", "andlw 7", "rlncf WREG, 1, 0", "xorwf INDF0, 0, 0",
          "xorwf INDF0, 1, 0", "xorwf INDF0, 0, 0", "andlw 241", "iorwf INDF0, 1, 0"}},
        {"W read through another pointer: FSR0 saved and restored around it (2856)", "p->b3 += p2->m;",
         {"movff p", "word2 FSR0L", "movff p + 1", "word2 FSR0L + 1", "movff FSR0L", "word2 tmp_0", "movff FSR0L + 1",
          "word2 tmp_0 + 1", "movff p2", "word2 FSR0L", "movff p2 + 1", "word2 FSR0L + 1", "movf POSTINC0, 1, 0",
          "movf INDF0, 0, 0", "movff tmp_0", "word2 FSR0L", "movff tmp_0 + 1", "word2 FSR0L + 1", "movwf INDF1, 0",
          "movlb high( INDF0 )", "movf INDF0, 0, 0", "rrncf WREG, 1, 0", "andlw 7", "addwf INDF1, 1, 0",
          "movf INDF1, 0, 0", "andlw 7", "rlncf WREG, 1, 0", "xorwf INDF0, 0, 0", "xorwf INDF0, 1, 0",
          "xorwf INDF0, 0, 0", "andlw 241", "iorwf INDF0, 1, 0"}},
        {"the value of a shift by W through a pointer (2871)", "r = (p->b3 <<= r);",
         {"movff p", "word2 FSR0L", "movff p + 1", "word2 FSR0L + 1", "movff FSR0L", "word2 tmp_0", "movff FSR0L + 1",
          "word2 tmp_0 + 1", "movlb high( r )", "movf r, 0, 1", "movff tmp_0", "word2 FSR0L", "movff tmp_0 + 1",
          "word2 FSR0L + 1", "movwf PRODL, 0", "movlb high( INDF0 )", "movf INDF0, 0, 0", "rrncf WREG, 1, 0",
          "andlw 7", "movwf INDF1, 0", "movff PRODL", "word2 WREG", "xorlw 0", "OC_BZ 5", "rlncf INDF1, 1, 0",
          "bcf INDF1, 0, 0", "decfsz WREG, 1, 0", "OC_BRANCH -3", "movff INDF1", "word2 WREG", "movwf PRODL, 0",
          "andlw 7", "rlncf WREG, 1, 0", "xorwf INDF0, 0, 0", "xorwf INDF0, 1, 0", "xorwf INDF0, 0, 0", "andlw 241",
          "iorwf INDF0, 1, 0", "movf PRODL, 0, 0", "andlw 7", "movlb high( r )", "movwf r, 1"}},
        {"the value of W stored through a pointer: the field read back (2898)", "r = (p->s4 = r);",
         {"movff p", "word2 FSR0L", "movff p + 1", "word2 FSR0L + 1", "movff FSR0L", "word2 tmp_0", "movff FSR0L + 1",
          "word2 tmp_0 + 1", "movlb high( r )", "movf r, 0, 1", "movff tmp_0", "word2 FSR0L", "movff tmp_0 + 1",
          "word2 FSR0L + 1", "andlw 15", "rlncf WREG, 1, 0", "rlncf WREG, 1, 0", "rlncf WREG, 1, 0",
          "rlncf WREG, 1, 0", "xorwf INDF0, 0, 0", "xorwf INDF0, 1, 0", "xorwf INDF0, 0, 0", "andlw 15",
          "iorwf INDF0, 1, 0", "movf INDF0, 0, 0", "rrncf WREG, 1, 0", "rrncf WREG, 1, 0", "rrncf WREG, 1, 0",
          "rrncf WREG, 1, 0", "andlw 15", "btfsc WREG, 3, 0", "iorlw 240", "movlb high( r )", "movwf r, 1"}},
        {"the value of W stored into a frame field (2897)", "struct B l;\nr = (l.s4 = r);",
         {"OC_DECL: l", "movlb high( r )", "movf r, 0, 1", "andlw 15", "rlncf WREG, 1, 0", "rlncf WREG, 1, 0",
          "rlncf WREG, 1, 0", "rlncf WREG, 1, 0", "movwf INDF1, 0", "movlw 0", "movf PLUSW2, 0, 0", "andlw 15",
          "iorwf INDF1, 1, 0", "movlw 0", "movff INDF1", "word2 PLUSW2", "movf INDF2, 0, 0", "rrncf WREG, 1, 0",
          "rrncf WREG, 1, 0", "rrncf WREG, 1, 0", "rrncf WREG, 1, 0", "andlw 15", "btfsc WREG, 3, 0", "iorlw 240",
          "movlb high( r )", "movwf r, 1"}},
        {"a frame field with W: W parked in INDF1 while FSR0 takes the frame address (2874)",
         "unsigned char pad[3];\nstruct B l;\npad[0] = 1;\nl.b3 += r;",
         {"OC_DECL: pad", "OC_DECL: l", "movlw 1", "movwf INDF2, 0", "movlb high( r )", "movf r, 0, 1",
          "movwf INDF1, 0", "movff FSR2L", "word2 FSR0L", "movff FSR2L + 1", "word2 FSR0L + 1", "movlw 3",
          "addwf FSR0L, 1, 0", "movf INDF1, 0, 0", "movwf INDF1, 0", "movlb high( INDF0 )", "movf INDF0, 0, 0",
          "rrncf WREG, 1, 0", "andlw 7", "addwf INDF1, 1, 0", "movf INDF1, 0, 0", "andlw 7", "rlncf WREG, 1, 0",
          "xorwf INDF0, 0, 0", "xorwf INDF0, 1, 0", "xorwf INDF0, 0, 0", "andlw 241", "iorwf INDF0, 1, 0"}},
    });
}
