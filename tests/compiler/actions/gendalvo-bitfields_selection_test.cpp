// Bit fields through the selector: C text labelled and reduced with the rule
// actions, the statements' records before the optimizer.
#include "reduce_fixture.h"
#include "seqlines.h"

#include <algorithm>

namespace {

using Lines = std::vector<std::string>;

// Access structures: n (c bit 0, d bit 1, s signed bits 2-4, e bit 5), m (u
// bits 1-3), k (a whole byte), the volatile v (c bit 0); banked g (a bits
// 0-2, b signed bits 3-5, c bit 6); x and sc banked bytes.
const char kFieldDecls[] =
    "#pragma udata access acc\n"
    "near struct { unsigned char c:1; unsigned char d:1; signed char s:3; unsigned char e:1; } n;\n"
    "near struct { unsigned char z:1; unsigned char u:3; } m;\n"
    "near struct { unsigned char b:8; } k;\n"
    "near volatile struct { unsigned char c:1; } v;\n"
    "#pragma udata\n"
    "struct { unsigned char a:3; signed char b:3; unsigned char c:1; } g;\n"
    "unsigned char x;\n"
    "signed char sc;\n";

// Bit positions in the expected records follow from the order of the shared declarations. n.s is
// tested at bit 2 because c and d take bits 0 and 1, so a field inserted before it changes the bit
// numbers, masks and rotate counts expected by the rows.
class BitfieldSelectionTest : public StatementRowsTest {
protected:
    BitfieldSelectionTest() : StatementRowsTest(kFieldDecls) {}
};

} // namespace

TEST_F(BitfieldSelectionTest, OneBitCopies)
{
    // An empty list expects no records at all. In the access-byte copy the destination is set
    // first and BTFSS skips the clear when the source bit is 1, so n.c is briefly 1 even when it
    // ends as 0. The volatile row avoids that intermediate value: the byte is read into W, bit 0
    // is settled there, and MOVWF is the one write.
    expectRows({
        {"a field copied to itself: nothing (2011)", "n.c = n.c;", {}},
        {"its complement: one BTG (2014, 2017)", "n.c = !n.c; n.c = ~n.c;", {"btg n, 0, 0", "btg n, 0, 0"}},
        {"access bytes: set, test, clear (2011)", "n.c = n.d;", {"bsf n, 0, 0", "btfss n, 1, 0", "bcf n, 0, 0"}},
        {"a volatile destination is written once, through W", "v.c = n.d;",
         {"movf v, 0, 0", "bsf WREG, 0, 0", "btfss n, 1, 0", "bcf WREG, 0, 0", "movwf v, 0"}},
    });
}

TEST_F(BitfieldSelectionTest, ReadsAndStores)
{
    // Reading n.s rotates bits 2-4 down to 0-2, and bit 2 then decides the sign: a field of 5
    // (binary 101) gets 248 ORed in and becomes 253, or -3. The store merges by three XORs without
    // a temporary: with n = 255 and x = 2, W goes 8, 247, 255 while n becomes 8; masking W with
    // 227 keeps the old bits outside the field, and the OR leaves n = 235. For the one-bit field,
    // 3 cut to one bit is 1, and adding 1 modulo 2 is a toggle.
    expectRows({
        {"a signed 3-bit field at bit 2 read and sign-extended (2083)", "sc = n.s;",
         {"movf n, 0, 0", "rrncf WREG, 1, 0", "rrncf WREG, 1, 0", "andlw 7", "btfsc WREG, 2, 0", "iorlw 248",
          "movlb high( sc )", "movwf sc, 1"}},
        {"W into a 3-bit field at bit 2 (2091)", "n.s = x;",
         {"movlb high( x )", "movf x, 0, 1", "andlw 7", "rlncf WREG, 1, 0", "rlncf WREG, 1, 0", "xorwf n, 0, 0",
          "xorwf n, 1, 0", "xorwf n, 0, 0", "andlw 227", "iorwf n, 1, 0"}},
        {"5 into a 3-bit field at bit 1: bit by bit (2239)", "m.u = 5;", {"bsf m, 1, 0", "bcf m, 2, 0", "bsf m, 3, 0"}},
        {"a whole-byte field steps as a byte (2188)", "k.b++;", {"incf k, 1, 0"}},
        {"one-bit frame field += 3: one BTG (2107)", "struct { unsigned char f:1; unsigned char t:3; } l;\nl.f += 3;",
         {"OC_DECL: l", "btg INDF2, 0, 0"}},
    });
}

// The value of an assignment to a field is the field's new value: the
// constant cut to the width (and sign-extended), or what the field reads
// after a compound assignment.
TEST_F(BitfieldSelectionTest, ValuesOfAssignments)
{
    // Only the closing records, which store the assignment's value, are listed. 9 in the unsigned
    // 3-bit field reads back as 1; 7 in the signed one is -1, so all eight bits of sc are set.
    struct Case {
        const char *body;
        Lines tail;
    } cases[] = {
        {"x = (g.a = 9);", {"movlb high( x )", "movlw 1", "movwf x, 1"}},
        {"sc = (g.b = 7);", {"movlb high( sc )", "setf sc, 1"}},
    };
    for (const Case &c : cases) {
        const Reduction r = compileBody(c.body);
        EXPECT_EQ(getErrorCount(), 0u) << r.printed;
        const Lines code = blockOf(r);
        // The tail is taken by stepping back from the end, so a shorter block has to stop the test
        // here, before an iterator is formed ahead of the beginning.
        ASSERT_GE(code.size(), c.tail.size()) << c.body;
        EXPECT_EQ(Lines(code.end() - static_cast<long>(c.tail.size()), code.end()), c.tail)
            << c.body << "\n" << showLines(code);
    }
}

// A power of two above the field's width: warning 2070, and the operation
// goes on with the constant cut to the width (&= 16 clears a 3-bit field,
// += 16 keeps it).
TEST_F(BitfieldSelectionTest, TooWideConstants)
{
    // 16 has no bits among its low three, so both statements go on with 0. The checks cover the
    // diagnostic and the absence of errors, not the records generated.
    for (const char *body : {"g.a &= 16;", "g.a += 16;"}) {
        const Reduction r = compileBody(body);
        EXPECT_EQ(getErrorCount(), 0u) << r.printed;
        EXPECT_NE(r.printed.find("Warning [2070] constant value 16 is too wide for bitfield and will be truncated"),
                  std::string::npos)
            << body << "\n" << r.printed;
    }
}

// Fields behind pointers and in program memory: q4 is a 4-byte structure
// with its fields at offset 2, q5 a 5-byte one with fields at offsets 0
// and 4.
const char kPointerDecls[] =
    "struct q4 { unsigned char w0; unsigned char w1; unsigned char x3:3; unsigned char y5:5; unsigned char z; };\n"
    "struct q5 { unsigned char a:3; unsigned char b; unsigned char c; unsigned char d; unsigned char e:2; };\n"
    "struct q4 *p4; struct q5 *p5; rom struct q4 *r4; rom struct q4 rs; far rom struct q4 fs;\n"
    "unsigned char x, y;\n";

TEST_F(BitfieldSelectionTest, FieldsBehindPointersAndInProgramMemory)
{
    // Each MOVFF appears as two records, the source and then the destination as its second word.
    // The four records copy both bytes of the pointer into FSR0.
    const Lines loadP4 = {"movff p4", "word2 FSR0L", "movff p4 + 1", "word2 FSR0L + 1"};
    const Lines loadP5 = {"movff p5", "word2 FSR0L", "movff p5 + 1", "word2 FSR0L + 1"};
    // The first list is taken by value, so the shared load sequences stay unchanged and can start
    // several rows.
    const auto join = [](Lines a, const Lines &b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    // Evaluating p5->e needs FSR0 as well, hence the save of p4's field address in tmp_0 around
    // it. In the r4 row two pushes move FSR1 up by two; the MOVF onto POSTDEC1 steps it back
    // without changing W, which holds the sum, and after the pops INDF1 serves as scratch for the
    // shifted value. Masks follow the field: y5 keeps the low bits with 7 and takes 5 as 5 * 8 =
    // 40, while x3 keeps the upper bits with 248.
    struct Case {
        const char *what;
        const char *body;
        Lines code;
    } cases[] = {
        {"offset 2 of a 4-byte object: FSR0 stepped by two reads and left there (2076)", "p4->y5 = 7;",
         join(loadP4, {"movf POSTINC0, 0, 0", "movf POSTINC0, 0, 0", "bsf INDF0, 3, 0", "bsf INDF0, 4, 0",
                       "bsf INDF0, 5, 0", "bcf INDF0, 6, 0", "bcf INDF0, 7, 0"})},
        {"offset 0 of a 5-byte object: FSR0 stays (2077)", "p5->a = 1;",
         join(loadP5, {"bsf INDF0, 0, 0", "bcf INDF0, 1, 0", "bcf INDF0, 2, 0"})},
        {"offset 4 of a 5-byte object: a 16-bit addition (2077)", "p5->e = 1;",
         join(loadP5, {"movlw 4", "addwf FSR0L, 1, 0", "movlw 0", "addwfc FSR0L + 1, 1, 0", "bsf INDF0, 0, 0",
                       "bcf INDF0, 1, 0"})},
        {"W computed after FSR0 is saved, FSR0 restored just before the store (2071, 2244)", "p4->x3 = p5->e;",
         join(join(loadP4, {"movf POSTINC0, 0, 0", "movf POSTINC0, 0, 0", "movff FSR0L", "word2 tmp_0",
                            "movff FSR0L + 1", "word2 tmp_0 + 1"}),
              join(loadP5, {"movlw 4", "addwf FSR0L, 1, 0", "movlw 0", "addwfc FSR0L + 1, 1, 0", "movf INDF0, 0, 0",
                            "andlw 3", "movff tmp_0", "word2 FSR0L", "movff tmp_0 + 1", "word2 FSR0L + 1", "andlw 7",
                            "xorwf INDF0, 0, 0", "xorwf INDF0, 1, 0", "xorwf INDF0, 0, 0", "andlw 248",
                            "iorwf INDF0, 1, 0"}))},
        {"W into a field through a program-memory pointer: the table pointer pushed and popped, FSR1 as it was "
         "(2249)",
         "r4->y5 = x + y;",
         {"movff r4", "word2 TBLPTRL", "movff r4 + 1", "word2 TBLPTRL + 1", "tblrdpostinc", "tblrdpostinc",
          "movff TBLPTRL", "word2 POSTINC1", "movff TBLPTRH", "word2 POSTINC1", "movlb high( y )", "movf y, 0, 1",
          "movlb high( x )", "addwf x, 0, 1", "movf POSTDEC1, 1, 0", "movff POSTDEC1", "word2 TBLPTRH", "movff INDF1",
          "word2 TBLPTRL", "tblrd", "andlw 31", "rlncf WREG, 1, 0", "rlncf WREG, 1, 0", "rlncf WREG, 1, 0",
          "movwf INDF1, 0", "movlw 7", "andwf TABLAT, 1, 0", "movf INDF1, 0, 0", "iorwf TABLAT, 1, 0", "tblwt"}},
        {"a constant into a named program-memory field: object + member offset (2241)", "rs.y5 = 5;",
         {"movlw rs + 2", "movwf TBLPTRL, 0", "movlw high( rs + 2 )", "movwf TBLPTRL + 1, 0", "tblrd", "movlw 7",
          "andwf TABLAT, 1, 0", "movlw 40", "iorwf TABLAT, 1, 0", "tblwt"}},
        {"the same in far program memory, TBLPTRU too, and the value of the assignment cut to 3 bits (2242)",
         "x = (fs.x3 = 9);",
         {"movlw fs + 2", "movwf TBLPTRL, 0", "movlw high( fs + 2 )", "movwf TBLPTRL + 1, 0", "movlw upper( fs + 2 )",
          "movwf TBLPTRL + 2, 0", "tblrd", "movlw 248", "andwf TABLAT, 1, 0", "movlw 1", "iorwf TABLAT, 1, 0", "tblwt",
          "movlb high( x )", "movlw 1", "movwf x, 1"}},
    };
    for (const Case &c : cases) {
        // These cases bring their own globals, x among them, so the full source with its function
        // goes to compile instead of a body to compileBody.
        const Reduction r = compile(std::string(kPointerDecls) + "void f(void)\n{\n" + c.body + "\n}\n");
        EXPECT_EQ(getErrorCount(), 0u) << r.printed;
        // The whole list is compared, not just a tail, so an extra or reordered record fails the
        // row, and the remaining rows still run.
        EXPECT_EQ(blockOf(r), c.code) << c.what << "\n" << c.body << "\n" << showLines(blockOf(r));
    }
}
