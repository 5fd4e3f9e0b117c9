// 16-bit increments and decrements through the selector: C text labelled,
// reduced with the rule actions, and the statements' records before the
// optimizer.
#include "reduce_fixture.h"

#include <algorithm>

namespace {

using Lines = std::vector<std::string>;

// Access words a, n and an access pointer q to words; banked words x, d,
// w; a pointer p to words in any bank and a pointer pp to such a pointer;
// words rx, ru in program memory and a pointer rp to them.
const char kIncdec16Decls[] = "#pragma udata access acc\n"
                              "near int a;\n"
                              "near unsigned n;\n"
                              "near int * near q;\n"
                              "#pragma udata\n"
                              "int x, d;\n"
                              "unsigned w;\n"
                              "int *p;\n"
                              "int **pp;\n"
                              "rom int rx;\n"
                              "rom unsigned ru;\n"
                              "rom unsigned *rp;\n"
                              "char c;\n";

// Rows are a title, the C statements and the expected records, and they share the declarations
// passed here. In the expected text the first number after an operand is the destination bit (0
// for W, 1 for the register itself) and the last is the access bit (1 when the bank set by MOVLB
// applies).
class IncDec16Test : public StatementRowsTest {
protected:
    IncDec16Test() : StatementRowsTest(kIncdec16Decls) {}
};

} // namespace

// INFSNZ skips the next instruction when the low byte did not become 0, so 0x12FF goes to 0x1300
// through both instructions and 0x1234 touches one byte. Other steps go through the carry, which
// MOVLW leaves alone: 0x0100 less 1 gives low byte 0xFF with the carry clear, and SUBWFB with W =
// 0 then takes 1 from the high byte. The postfix copy can precede MOVLB because MOVFF holds full
// addresses and ignores the bank.
TEST_F(IncDec16Test, NamedObjects)
{
    expectRows({
        {"access, step 1: the high byte only when the low byte wrapped", "a++; ++a;",
         {"infsnz a, 1, 0", "incf a + 1, 1, 0", "infsnz a, 1, 0", "incf a + 1, 1, 0"}},
        {"access, step 2 (a pointer to words)", "q++;",
         {"movlw 2", "addwf q, 1, 0", "movlw 0", "addwfc q + 1, 1, 0"}},
        {"banked decrement: MOVLB, then the borrow into the high byte", "x--;",
         {"movlb high( x )", "decf x, 1, 1", "movlw 0", "subwfb x + 1, 1, 1"}},
        {"banked postfix with its value: the copy before the MOVLB", "d = x++;",
         {"movff x", "word2 d", "movff x + 1", "word2 d + 1", "movlb high( x )", "infsnz x, 1, 1",
          "incf x + 1, 1, 1"}},
        {"prefix value: the object itself", "d = --a;",
         {"decf a, 1, 0", "movlw 0", "subwfb a + 1, 1, 0", "movff a", "word2 d", "movff a + 1", "word2 d + 1"}},
    });
}

// The condition needs the old value, but the counter is already decremented, so the code looks for
// 0xFFFF, which is what an old 0 became. INCF into W sets Z for a byte of 0xFF without changing
// the counter. From 0x0100 the counter becomes 0x00FF: the low byte gives 0, the high byte gives
// 1, and the loop goes on. OC_BNZ 2 lands on the OC_BZ, which then falls through because Z is
// clear.
TEST_F(IncDec16Test, DecrementAndTest)
{
    expectRows({
        {"access counter", "while (n--) d++;",
         {"OC_LABEL: #while_lbl00001", "decf n, 1, 0", "movlw 0", "subwfb n + 1, 1, 0", "incf n, 0, 0", "OC_BNZ 2",
          "incf n + 1, 0, 0", "OC_BZ #while_lbl00002", "movlb high( d )", "infsnz d, 1, 1", "incf d + 1, 1, 1",
          "OC_BRANCH #while_lbl00001", "OC_LABEL: #while_lbl00002"}},
        {"banked counter", "while (x--) d++;",
         {"OC_LABEL: #while_lbl00001", "movlb high( x )", "decf x, 1, 1", "movlw 0", "subwfb x + 1, 1, 1",
          "incf x, 0, 1", "OC_BNZ 2", "incf x + 1, 0, 1", "OC_BZ #while_lbl00002", "movlb high( d )",
          "infsnz d, 1, 1", "incf d + 1, 1, 1", "OC_BRANCH #while_lbl00001", "OC_LABEL: #while_lbl00002"}},
    });
}

// FSR0 is left on the high byte by the increment whether or not INFSNZ skips, so the new value is
// copied high byte first. FSR2 is the frame pointer and must end where it began: the last MOVF
// POSTDEC2 writes a byte onto itself just to step back, and OC_BC 2 has to land on it. With v at
// offset 3, PLUSW2 needs W = 3 and then W = 4.
TEST_F(IncDec16Test, ThroughPointersAndFrames)
{
    expectRows({
        {"++*p with its value: the new bytes after the change", "d = ++*p;",
         {"movff p", "word2 FSR0L", "movff p + 1", "word2 FSR0L + 1", "infsnz POSTINC0, 1, 0", "incf INDF0, 1, 0",
          "movff POSTDEC0", "word2 d + 1", "movff INDF0", "word2 d"}},
        {"*p-- statement", "(*p)--;",
         {"movff p", "word2 FSR0L", "movff p + 1", "word2 FSR0L + 1", "decf POSTINC0, 1, 0", "movlw 0",
          "subwfb POSTDEC0, 1, 0"}},
        {"frame offset 3", "char s, t, u; int v;\nv++;",
         {"OC_DECL: s", "OC_DECL: t", "OC_DECL: u", "OC_DECL: v", "movlw 3", "incf PLUSW2, 1, 0", "OC_BNZ 3",
          "movlw 4", "incf PLUSW2, 1, 0"}},
        {"frame offset 0 with its value", "int v;\nd = v--;",
         {"OC_DECL: v", "movff POSTINC2", "word2 d", "movff POSTDEC2", "word2 d + 1", "decf POSTINC2, 1, 0",
          "OC_BC 2", "decf INDF2, 1, 0", "movf POSTDEC2, 1, 0"}},
    });
}

// `--` on an int in program memory is no longer left without a rule: the
// tree is covered (its pointer kid's rule decides whether it compiles yet),
// never an internal error.
TEST_F(IncDec16Test, ProgramMemoryDecrementHasRules)
{
    const Reduction r = compile("rom int rw;\nvoid f(void)\n{\n    rw--;\n    --rw;\n}\n");
    // Just these two messages are ruled out, so the test still passes if compilation reports some
    // other error.
    EXPECT_EQ(r.printed.find("'--' on a 16-bit object"), std::string::npos) << r.printed;
    EXPECT_EQ(r.printed.find("unable to reduce"), std::string::npos) << r.printed;
}

// Program memory is changed through TABLAT, one byte at a time, and the carry must last from the
// low byte to the high one; the table reads and writes and MOVLW leave it alone. A postfix value
// is taken from TABLAT before the byte changes. In *l++ the old pointer reaches FSR0 before the
// frame copy is stepped by 2, the size of an int.
TEST_F(IncDec16Test, ProgramMemoryAndPointerSteps)
{
    expectRows({
        {"rom int x--: TBLPTR from the address, the borrow into the high byte", "rx--;",
         {"movlw rx", "movwf TBLPTRL, 0", "movlw high( rx )", "movwf TBLPTRL + 1, 0", "tblrd",
          "decf TABLAT, 1, 0", "tblwtpostinc", "tblrd", "movlw 0", "subwfb TABLAT, 1, 0", "tblwt"}},
        {"rom unsigned x++ with its value", "w = ru++;",
         {"movlw ru", "movwf TBLPTRL, 0", "movlw high( ru )", "movwf TBLPTRL + 1, 0", "tblrd",
          "movff TABLAT", "word2 w", "incf TABLAT, 1, 0", "tblwtpostinc", "tblrd", "movff TABLAT",
          "word2 w + 1", "movlw 0", "addwfc TABLAT, 1, 0", "tblwt"}},
        {"(*rp)-- through a program-memory pointer", "(*rp)--;",
         {"movff rp", "word2 TBLPTRL", "movff rp + 1", "word2 TBLPTRL + 1", "tblrd", "decf TABLAT, 1, 0",
          "tblwtpostinc", "tblrd", "movlw 0", "subwfb TABLAT, 1, 0", "tblwt"}},
        {"a word pointer stepped through a pointer: step 2 at FSR0", "(*pp)++;",
         {"movff pp", "word2 FSR0L", "movff pp + 1", "word2 FSR0L + 1", "movlw 2", "addwf POSTINC0, 1, 0",
          "movlw 0", "addwfc POSTDEC0, 1, 0"}},
        {"a frame word pointer stepped down: step 2", "int *l;\nl--;",
         {"OC_DECL: l", "movlw 2", "subwf POSTINC2, 1, 0", "movlw 0", "subwfb POSTDEC2, 1, 0"}},
        {"*l++ on a frame pointer: the pointer into FSR0, then the step", "int *l;\nd = *l++;",
         {"OC_DECL: l", "movff POSTINC2", "word2 FSR0L", "movff POSTDEC2", "word2 FSR0L + 1", "movlw 2",
          "addwf POSTINC2, 1, 0", "movlw 0", "addwfc POSTDEC2, 1, 0", "movff POSTINC0", "word2 d",
          "movff POSTINC0", "word2 d + 1"}},
    });
}
