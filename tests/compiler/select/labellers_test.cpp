// The code the labellers choose where a rule's cost depends on the tree: the
// bitwise, indirection, member and conversion operators through the real
// matcher and rule actions (the records of each statement before the
// optimizer). Single-bit assignments, a constant or'ed with a widened byte,
// bytes combined by a shift of 16, byte extractions by division and shift,
// rules of equal text, member forms and their kinds of address, widenings,
// narrowings and constants folding through conversions. A tree C does not
// build is the translation's tree edited.
#include "reduce_fixture.h"

#include "seqlines.h"

namespace {

using seqlines::operator+;

using Lines = std::vector<std::string>;

// ac ac2 ac3 nsc: access bytes (nsc signed); x y nsx: access words (nsx
// signed); nl: an access long; c sc: banked bytes; b d sb: banked words;
// l sl: banked longs; s24 fl iw: a short long, a float, an int. Pointers:
// pnc, ps to near objects, pf, pw, pl to objects anywhere (all banked);
// nap, napc in the access bank; rpl rpw to program memory, frpl fp3 far.
// rl rsl rs in program memory, fri frsl frs far.
const char kLabellerDecls[] = "struct S { char a; char m; };\n"
                              "struct T3 { char a; char m; char z; };\n"
                              "struct B { char pad[5]; int m; };\n"
                              "struct L4 { char a; char m; int z; };\n"
                              "struct R { char a; long m; };\n"
                              "struct B2 { char q[6]; };\n"
                              "struct FR { char a; struct B2 inner; };\n"
                              "struct W { char a; int m; char z[3]; };\n"
                              "struct W g(void);\n"
                              "#pragma udata access acc\n"
                              "near unsigned char ac, ac2, ac3;\n"
                              "near signed char nsc;\n"
                              "near unsigned int x, y;\n"
                              "near signed int nsx;\n"
                              "near unsigned long nl;\n"
                              "near unsigned long *near nap;\n"
                              "near unsigned char *near napc;\n"
                              "near struct T3 ns;\n"
                              "#pragma udata\n"
                              "unsigned char c;\n"
                              "signed char sc;\n"
                              "unsigned int b, d;\n"
                              "signed int sb;\n"
                              "unsigned long l;\n"
                              "long sl;\n"
                              "short long s24;\n"
                              "float fl;\n"
                              "int iw;\n"
                              "near unsigned char *pnc;\n"
                              "unsigned int *pw;\n"
                              "unsigned long *pl;\n"
                              "near struct S *ps;\n"
                              "struct S *pf;\n"
                              "rom unsigned long *rpl;\n"
                              "rom unsigned int *rpw;\n"
                              "far rom unsigned long *frpl;\n"
                              "struct T3x { char a; char m; char z; };\n"
                              "far rom struct T3x *fp3;\n"
                              "far rom char *fq;\n"
                              "rom unsigned long rl;\n"
                              "rom short long rsl;\n"
                              "rom struct R rs;\n"
                              "far rom int fri;\n"
                              "far rom short long frsl;\n"
                              "far rom struct FR frs;\n"
                              "struct B bs;\n"
                              "struct B2 s2;\n";

// Every node of a tree, in pre-order.
template <typename Edit> void editLabellerTree(PcodellNode *n, Edit edit)
{
    if (n == nullptr)
        return;
    edit(n);
    editLabellerTree(n->left, edit);
    editLabellerTree(n->right, edit);
}

class LabellerChoiceTest : public StatementRowsTest {
protected:
    LabellerChoiceTest() : StatementRowsTest(kLabellerDecls) {}

    // The records of f's block when edit(node) has changed every node of
    // the translated trees of the body.
    template <typename Edit> Lines editedStatements(const std::string &body, Edit edit)
    {
        const Reduction r =
            compileEdited(decls + "void f(void)\n{\n" + body + "\n}\n", [&](PcodellList *list) {
                for (PcodellList *item = list; item != nullptr; item = item->next)
                    editLabellerTree(item->tree, edit);
            });
        EXPECT_EQ(getErrorCount(), 0u) << r.printed;
        return blockOf(r);
    }
};

// The product of two widened access bytes, PRODH:PRODL = ac2 * ac3.
const Lines kByteProduct = {"movf ac3, 0, 0", "mulwf ac2, 0"};

// nl := tmp_0..3 op tmp_0+4..7, a byte at a time through W.
Lines combinedTemporaries(const std::string &op)
{
    Lines lines;
    for (int i = 0; i < 4; ++i) {
        const std::string low = i == 0 ? "tmp_0" : "tmp_0 + " + std::to_string(i);
        lines = lines + Lines{"movff tmp_0 + " + std::to_string(4 + i), "word2 WREG", op + " " + low + ", 0, 0",
                              "movff WREG", "word2 nl" + (i == 0 ? std::string() : " + " + std::to_string(i))};
    }
    return lines;
}

// The product widened to 32 bits into tmp_0+4..7.
const Lines kWidenedProductInTemporary = kByteProduct + Lines{"movff PRODL", "word2 tmp_0 + 4", "movff PRODL + 1",
                                                   "word2 tmp_0 + 5", "movlb high( tmp_0 + 4 )",
                                                   "clrf tmp_0 + 6, 1", "clrf tmp_0 + 7, 1"};

} // namespace

TEST_F(LabellerChoiceTest, SingleBitAssignmentsNeedExactlyOneBitToChange)
{
    expectRows({
        // Set, toggle or clear one bit: BSF, BTG or BCF, MOVLB of a banked object.
        {"|= 0x80 on an access byte", "ac |= 0x80;", {"bsf ac, 7, 0"}},
        {"|= 0x01 on a banked byte", "c |= 0x01;", {"movlb high( c )", "bsf c, 0, 1"}},
        {"^= 1 on an access byte", "ac ^= 1;", {"btg ac, 0, 0"}},
        {"^= 0x40 on a banked byte", "c ^= 0x40;", {"movlb high( c )", "btg c, 6, 1"}},
        {"&= 0x7F on an access byte", "ac &= 0x7F;", {"bcf ac, 7, 0"}},
        {"&= 0xFE on a banked byte", "c &= 0xFE;", {"movlb high( c )", "bcf c, 0, 1"}},
        // No bit or two bits: the read-modify-write through W.
        {"&= 0xFF on an access byte", "ac &= 0xFF;", {"movlw 255", "andwf ac, 1, 0"}},
        {"|= 0 on an access byte", "ac |= 0;", {"movlw 0", "iorwf ac, 1, 0"}},
        {"|= 0x30 on an access byte", "ac |= 0x30;", {"movlw 48", "iorwf ac, 1, 0"}},
        {"^= 0x81 on an access byte", "ac ^= 0x81;", {"movlw 129", "xorwf ac, 1, 0"}},
        {"&= 0x00 on an access byte", "ac &= 0x00;", {"movlw 0", "andwf ac, 1, 0"}},
        // 16 bits: the byte that holds the bit; the complement of an AND
        // mask is taken within 16 bits.
        {"|= 0x4000 on an access word", "x |= 0x4000;", {"bsf x + 1, 6, 0"}},
        {"|= 0x0100 on a banked word", "b |= 0x0100;", {"movlb high( b + 1 )", "bsf b + 1, 0, 1"}},
        {"&= 0xFFFE on an access word", "x &= 0xFFFE;", {"bcf x, 0, 0"}},
        {"&= 0xBFFF on a banked word", "b &= 0xBFFF;", {"movlb high( b + 1 )", "bcf b + 1, 6, 1"}},
        {"&= 0x7FFF on a banked word", "b &= 0x7FFF;", {"movlb high( b + 1 )", "bcf b + 1, 7, 1"}},
        // Two bits: the or-assignment of a word through a temporary and W.
        {"|= 0x0300 on an access word", "x |= 0x0300;",
         {"clrf tmp_0, 0", "movlw 3", "movwf tmp_0 + 1, 0", "movff tmp_0", "word2 WREG", "iorwf x, 1, 0",
          "movff tmp_0 + 1", "word2 WREG", "iorwf x + 1, 1, 0"}},
        // The AND of a constant takes a mask with several bits clear: CLRF
        // of a zero byte, MOVLB in the access form too.
        {"&= 0xFF00 on an access word", "x &= 0xFF00;",
         {"movlb high( x )", "clrf x, 0", "movlw 255", "andwf x + 1, 1, 0"}},
        // The XOR-assignment of a constant: BTG for one bit, else a pair a
        // byte that changes.
        {"^= 0x4000 on an access word", "x ^= 0x4000;", {"btg x + 1, 6, 0"}},
        {"^= 0x0300 on a banked word", "b ^= 0x0300;", {"movlb high( b )", "movlw 3", "xorwf b + 1, 1, 1"}},
    });
}

TEST_F(LabellerChoiceTest, OrOfAConstantWithAWidenedByteOrsOnlyANonZeroLowByte)
{
    expectRows({
        // The byte in W; the high byte is the constant's alone.
        {"0x1200 | byte into an access word", "y = 0x1200 | ac;",
         {"movf ac, 0, 0", "movwf y, 0", "movlw 18", "movwf y + 1, 0"}},
        {"0x1200 | byte into a banked word", "d = 0x1200 | ac;",
         {"movf ac, 0, 0", "movlb high( d )", "movwf d, 1", "movlw 18", "movwf d + 1, 1"}},
        {"0x1234 | byte into an access word", "y = 0x1234 | ac;",
         {"movf ac, 0, 0", "iorlw 52", "movwf y, 0", "movlw 18", "movwf y + 1, 0"}},
        {"0x1234 | byte into a banked word", "d = 0x1234 | ac;",
         {"movf ac, 0, 0", "movlb high( d )", "iorlw 52", "movwf d, 1", "movlw 18", "movwf d + 1, 1"}},
    });
    // 0x0001 | byte: the translation ORs bytes; the word form ORs the low
    // byte and writes a zero high byte.
    const auto constantOne = [](PcodellNode *n) {
        if (n->opcode == I_CNST16)
            n->data.expr.cnst.value = makeConstValue(UINT_TYPE, 1);
    };
    EXPECT_EQ(editedStatements("y = 0x1200 | ac;", constantOne),
              (Lines{"movf ac, 0, 0", "iorlw 1", "movwf y, 0", "movlw 0", "movwf y + 1, 0"}));
}

TEST_F(LabellerChoiceTest, ByteCombinationNeedsAShiftBy16)
{
    // (long)byte << 16 | (long)product: the byte waits on the software
    // stack while the multiply runs; | and ^ of parts that do not overlap
    // are the same bytes.
    const Lines combined = Lines{"movf ac, 0, 0", "movwf POSTINC1, 0"} + kByteProduct +
                           Lines{"movff PRODL", "word2 nl", "movff PRODL + 1", "word2 nl + 1", "movf POSTDEC1, 0, 0",
                                 "movff INDF1", "word2 nl + 2", "clrf nl + 3, 0"};
    const std::string product = "(unsigned long)((unsigned)ac2 * (unsigned)ac3)";
    expectRows({
        {"or, 16, product", ("nl = ((unsigned long)ac << 16) | " + product + ";").c_str(), combined},
        {"xor, 16, product", ("nl = ((unsigned long)ac << 16) ^ " + product + ";").c_str(), combined},
    });
    // A sum of words: no product, the word computed into a temporary beside
    // the byte.
    EXPECT_EQ(statements("nl = ((unsigned long)ac << 16) | (unsigned long)(x + y);"),
              (Lines{"movf ac, 0, 0", "movwf tmp_0 + 2, 0", "movff y", "word2 WREG", "addwf x, 0, 0", "movff WREG",
                     "word2 tmp_0", "movff y + 1", "word2 WREG", "addwfc x + 1, 0, 0", "movff WREG",
                     "word2 tmp_0 + 1", "clrf tmp_0 + 3, 0", "movff tmp_0", "word2 nl", "movff tmp_0 + 1",
                     "word2 nl + 1", "movff tmp_0 + 2", "word2 nl + 2", "movff tmp_0 + 3", "word2 nl + 3"}));

    // Any other count: the shifted byte and the widened product each in a
    // temporary, combined a byte at a time.
    struct Other {
        int count;
        const char *op;
        const char *instruction;
        Lines shifted;
    };
    const Other others[] = {
        {8, "|", "iorwf",
         {"movf ac, 0, 0", "movwf tmp_0 + 1, 0", "clrf tmp_0, 0", "clrf tmp_0 + 2, 0", "clrf tmp_0 + 3, 0"}},
        {8, "^", "xorwf",
         {"movf ac, 0, 0", "movwf tmp_0 + 1, 0", "clrf tmp_0, 0", "clrf tmp_0 + 2, 0", "clrf tmp_0 + 3, 0"}},
        {24, "|", "iorwf",
         {"movf ac, 0, 0", "movwf tmp_0 + 3, 0", "clrf tmp_0, 0", "clrf tmp_0 + 1, 0", "clrf tmp_0 + 2, 0"}},
        {0, "|", "iorwf",
         {"movff ac", "word2 tmp_0", "clrf tmp_0 + 1, 0", "clrf tmp_0 + 2, 0", "clrf tmp_0 + 3, 0"}},
    };
    for (const Other &o : others) {
        const std::string body =
            "nl = ((unsigned long)ac << " + std::to_string(o.count) + ") " + o.op + " " + product + ";";
        const Lines want = o.shifted + kWidenedProductInTemporary + combinedTemporaries(o.instruction);
        EXPECT_EQ(statements(body), want) << body;
    }
}

TEST_F(LabellerChoiceTest, OfTwoRulesOfEqualTextTheCheaperStays)
{
    // A banked word op the product in PRODH:PRODL into an access word (of
    // the two rules of this text, the one that costs less).
    expectRows({
        {"and", "y = b & ((unsigned)ac * (unsigned)ac2);",
         {"movf ac2, 0, 0", "mulwf ac, 0", "movlb high( b )", "movf b, 0, 1", "andwf PRODL, 0, 0", "movwf y, 0",
          "movf b + 1, 0, 1", "andwf PRODH, 0, 0", "movwf y + 1, 0"}},
        {"or", "y = b | ((unsigned)ac * (unsigned)ac2);",
         {"movf ac2, 0, 0", "mulwf ac, 0", "movlb high( b )", "movf b, 0, 1", "iorwf PRODL, 0, 0", "movwf y, 0",
          "movf b + 1, 0, 1", "iorwf PRODH, 0, 0", "movwf y + 1, 0"}},
    });
}

TEST_F(LabellerChoiceTest, ObjectsAndValuesThroughPointers)
{
    const auto longFrom = [](const std::string &source) {
        Lines lines;
        for (int i = 0; i < 4; ++i)
            lines = lines + Lines{"movff " + source, "word2 l" + (i == 0 ? std::string() : " + " + std::to_string(i))};
        return lines;
    };
    const auto longFromTable = [] {
        return Lines{"tblrdpostinc", "movff TABLAT", "word2 l",     "tblrdpostinc", "movff TABLAT", "word2 l + 1",
                     "tblrdpostinc", "movff TABLAT", "word2 l + 2", "tblrd",        "movff TABLAT", "word2 l + 3"};
    };
    expectRows({
        // A named object: its address at no cost.
        {"*(near object)", "ac2 = ac;", {"movf ac, 0, 0", "movwf ac2, 0"}},
        {"*(object)", "d = b;", {"movff b", "word2 d", "movff b + 1", "word2 d + 1"}},
        {"*(frame object)", "short long s3;\ns3 = 5;\ns24 = s3;",
         {"OC_DECL: s3", "movlw 5", "movwf POSTINC2, 0", "clrf POSTINC2, 0", "clrf POSTDEC2, 0", "movf POSTDEC2, 1, 0",
          "movlw 0", "movff PLUSW2", "word2 s24", "incf WREG, 0, 0", "movff PLUSW2", "word2 s24 + 1",
          "incf WREG, 0, 0", "movff PLUSW2", "word2 s24 + 2"}},
        {"*(program-memory object)", "l = rl;",
         Lines{"movlw rl", "movwf TBLPTRL, 0", "movlw high( rl )", "movwf TBLPTRL + 1, 0"} + longFromTable()},
        {"*(far program-memory object)", "s2 = frs.inner;",
         {"movlw frs + 1", "movwf TBLPTRL, 0", "movlw high( frs + 1 )", "movwf TBLPTRL + 1, 0",
          "movlw upper( frs + 1 )", "movwf TBLPTRL + 2, 0", "tblrdpostinc", "movff TABLAT", "word2 s2",
          "tblrdpostinc", "movff TABLAT", "word2 s2 + 1", "tblrdpostinc", "movff TABLAT", "word2 s2 + 2",
          "tblrdpostinc", "movff TABLAT", "word2 s2 + 3", "tblrdpostinc", "movff TABLAT", "word2 s2 + 4", "tblrd",
          "movff TABLAT", "word2 s2 + 5"}},
        // Through a pointer variable: the pointer into FSR0 or TBLPTR (three
        // bytes for a far pointer into program memory).
        {"byte through a banked pointer variable", "c = *pnc;",
         {"movff pnc", "word2 FSR0L", "movff pnc + 1", "word2 FSR0L + 1", "movff POSTINC0", "word2 c"}},
        {"word through a banked pointer variable", "d = *pw;",
         {"movff pw", "word2 FSR0L", "movff pw + 1", "word2 FSR0L + 1", "movff POSTINC0", "word2 d",
          "movff POSTINC0", "word2 d + 1"}},
        {"long through a pointer into program memory", "l = *rpl;",
         Lines{"movff rpl", "word2 TBLPTRL", "movff rpl + 1", "word2 TBLPTRL + 1"} + longFromTable()},
        {"long through a far pointer into program memory", "l = *frpl;",
         Lines{"movff frpl", "word2 TBLPTRL", "movff frpl + 1", "word2 TBLPTRL + 1", "movff frpl + 2",
               "word2 TBLPTRL + 2"} +
             longFromTable()},
        {"long through an access pointer variable", "l = *nap;",
         Lines{"movff nap", "word2 FSR0L", "movff nap + 1", "word2 FSR0L + 1"} + longFrom("POSTINC0")},
        // A pointer computed straight into FSR0, no copy of it.
        {"byte through a computed near pointer", "c = *(napc + iw);",
         {"movff iw", "word2 WREG", "addwf napc, 0, 0", "movff WREG", "word2 FSR0L", "movff iw + 1", "word2 WREG",
          "addwfc napc + 1, 0, 0", "movff WREG", "word2 FSR0L + 1", "movff POSTINC0", "word2 c"}},
    });
}

TEST_F(LabellerChoiceTest, MemberFormsPairMemberAndIndirectionOfOneAddressKind)
{
    // A member through a pointer: FSR0 steps from the structure to the
    // member, for a near and for a banked structure alike.
    const auto memberThrough = [](const std::string &p) {
        return Lines{"movff " + p, "word2 FSR0L", "movff " + p + " + 1", "word2 FSR0L + 1", "movf POSTINC0, 1, 0",
                     "movff POSTINC0", "word2 c"};
    };
    expectRows({
        {"near member of a structure through a pointer", "c = ps->m;", memberThrough("ps")},
        {"banked member of a structure through a pointer", "c = pf->m;", memberThrough("pf")},
    });
    // A banked member form over a near indirection (which the translation
    // does not pair): the member's address is computed into FSR0, the same
    // steps.
    const auto bankedMember = [](PcodellNode *n) {
        if (n->opcode == I_MEMBERRAM8)
            n->opcode = I_MEMBERRAM16;
    };
    EXPECT_EQ(editedStatements("c = ps->m;", bankedMember), memberThrough("ps"));

    // A member of an object: its address at no cost, for every width of the
    // object the member lies in and every width of the member.
    expectRows({
        {"s.m, s near", "c = ns.m;", {"movff ns + 1", "word2 c"}},
        {"s.m, s anywhere", "d = bs.m;", {"movff bs + 5", "word2 d", "movff bs + 6", "word2 d + 1"}},
        {"s.m, s in the frame", "struct L4 ls;\nls.m = 1;\nc = ls.m;",
         {"OC_DECL: ls", "movlw 1", "movwf INDF1, 0", "movlw 1", "movff INDF1", "word2 PLUSW2", "movlw 1",
          "movff PLUSW2", "word2 c"}},
        {"s.m, s in program memory", "l = rs.m;",
         {"movlw rs + 1", "movwf TBLPTRL, 0", "movlw high( rs + 1 )", "movwf TBLPTRL + 1, 0", "tblrdpostinc",
          "movff TABLAT", "word2 l", "tblrdpostinc", "movff TABLAT", "word2 l + 1", "tblrdpostinc", "movff TABLAT",
          "word2 l + 2", "tblrd", "movff TABLAT", "word2 l + 3"}},
        // The address of a member of a structure at a far pointer: the
        // pointer in TBLPTR, the offset added there.
        {"member of a value in TBLPTR", "fq = &fp3->m;",
         {"movff fp3", "word2 TBLPTRL", "movff fp3 + 1", "word2 TBLPTRL + 1", "movff fp3 + 2", "word2 TBLPTRL + 2",
          "movlw 1", "addwf TBLPTRL, 1, 0", "movlw 0", "addwfc TBLPTRL + 1, 1, 0", "movlw 0",
          "addwfc TBLPTRL + 2, 1, 0", "movff TBLPTRL", "word2 fq", "movff TBLPTRL + 1", "word2 fq + 1",
          "movff TBLPTRL + 2", "word2 fq + 2"}},
    });
}

TEST_F(LabellerChoiceTest, MemberOfATemporary)
{
    // A structure a call returns, where the frame has no room left for it
    // (118 bytes of locals): read at a member at FSR0, where the call left
    // it, into a temporary of its own.
    const Lines call = {"OC_DECL: big", "movlw 1",   "movwf INDF2, 0", "movlw 6",
                        "addwf FSR1L, 1, 0", "call g, 0", "word2 g"};
    const Lines wordMember = call + Lines{"movlw 1", "addwf FSR0L, 1, 0", "movlw 0", "addwfc FSR0H, 1, 0",
                                          "movff POSTINC0", "word2 tmp_0", "movff POSTINC0", "word2 tmp_0 + 1",
                                          "movlw 6", "subwf FSR1L, 1, 0"};
    const std::string full = "char big[118];\nbig[0] = 1;\n";
    expectRows({
        {"word member into an access word", (full + "y = g().m;").c_str(),
         wordMember + Lines{"movff tmp_0", "word2 y", "movff tmp_0 + 1", "word2 y + 1"}},
        {"word member into a banked word", (full + "d = g().m;").c_str(),
         wordMember + Lines{"movff tmp_0", "word2 d", "movff tmp_0 + 1", "word2 d + 1"}},
        {"byte member, the first", (full + "c = g().a;").c_str(),
         call + Lines{"movff POSTINC0", "word2 tmp_0", "movlw 6", "subwf FSR1L, 1, 0", "movff tmp_0", "word2 c"}},
    });
    // The access forms of the member and its read: the same code.
    const auto accessForms = [](PcodellNode *n) {
        PcodellNode *member = n->left;
        if (n->opcode == I_IND16RAM16 && member != nullptr && member->opcode == I_MEMBERRAM16 &&
            member->left != nullptr && member->left->opcode == I_INDXRAM16) {
            n->opcode = I_IND16RAM8;
            member->opcode = I_MEMBERRAM8;
        }
    };
    const Lines intoY = wordMember + Lines{"movff tmp_0", "word2 y", "movff tmp_0 + 1", "word2 y + 1"};
    EXPECT_EQ(editedStatements(full + "y = g().m;", accessForms), intoY);
}

TEST_F(LabellerChoiceTest, HighByteOfADivisionBy256)
{
    // The library's unsigned or signed quotient, its low byte from AARGB1.
    const auto quotient = [](const std::string &divisor, const std::string &x, const std::string &routine) {
        return Lines{divisor.empty() ? "setf BARGB1, 0" : "clrf BARGB1, 0"} +
               (divisor.empty() ? Lines{"clrf BARGB1 + 1, 0"} : Lines{"movlw " + divisor, "movwf BARGB1 + 1, 0"}) +
               Lines{"movff " + x, "word2 AARGB1", "movff " + x + " + 1", "word2 AARGB1 + 1", "call " + routine + ", 0",
                     "word2 " + routine, "movf AARGB1, 0, 0"};
    };
    expectRows({
        // (unsigned char)(x / 256) is the high byte of x, no code of its own.
        {"unsigned banked x / 256", "c = (unsigned char)(b / 256);", {"movff b + 1", "word2 c"}},
        {"unsigned access x / 256 into an access byte", "ac2 = (unsigned char)(x / 256);",
         {"movf x + 1, 0, 0", "movwf ac2, 0"}},
        {"unsigned access x / 256 into a banked byte", "c = (unsigned char)(x / 256);", {"movff x + 1", "word2 c"}},
        // Another divisor: the library's quotient.
        {"unsigned banked x / 255", "c = (unsigned char)(b / 255);",
         quotient("", "b", "FXD1616U") + Lines{"movlb high( c )", "movwf c, 1"}},
        {"unsigned access x / 512", "ac2 = (unsigned char)(x / 512);",
         quotient("2", "x", "FXD1616U") + Lines{"movwf ac2, 0"}},
        // The high byte of a signed x is x / 256 rounded down; the division
        // truncates toward zero (-255 / 256 is 0, its high byte 0xFF): the
        // library divides.
        {"signed banked x / 256", "c = (unsigned char)(sb / 256);",
         quotient("1", "sb", "FXD1616S") + Lines{"movlb high( c )", "movwf c, 1"}},
        {"signed access x / 256", "ac2 = (unsigned char)(nsx / 256);",
         quotient("1", "nsx", "FXD1616S") + Lines{"movwf ac2, 0"}},
    });
}

TEST_F(LabellerChoiceTest, ByteOfAShiftByAWholeNumberOfBytes)
{
    expectRows({
        {"(char)(access word >> 8)", "ac2 = (unsigned char)(x >> 8);", {"movf x + 1, 0, 0", "movwf ac2, 0"}},
        {"(char)(banked word >> 8)", "ac2 = (unsigned char)(b >> 8);",
         {"movlb high( b )", "movf b + 1, 0, 1", "movwf ac2, 0"}},
        // Three rules of one text; the count decides the byte.
        {"(char)(access long >> 8)", "ac2 = (unsigned char)(nl >> 8);", {"movf nl + 1, 0, 0", "movwf ac2, 0"}},
        {"(char)(access long >> 16)", "ac2 = (unsigned char)(nl >> 16);", {"movf nl + 2, 0, 0", "movwf ac2, 0"}},
        {"(char)(access long >> 24)", "ac2 = (unsigned char)(nl >> 24);", {"movf nl + 3, 0, 0", "movwf ac2, 0"}},
        {"(char)(banked long >> 8)", "ac2 = (unsigned char)(l >> 8);",
         {"movlb high( l )", "movf l + 1, 0, 1", "movwf ac2, 0"}},
        {"(char)(banked long >> 16)", "ac2 = (unsigned char)(l >> 16);",
         {"movlb high( l )", "movf l + 2, 0, 1", "movwf ac2, 0"}},
        {"(char)(banked long >> 24)", "ac2 = (unsigned char)(l >> 24);",
         {"movlb high( l )", "movf l + 3, 0, 1", "movwf ac2, 0"}},
    });
    // Any other count: the shift runs in a temporary, its low byte taken.
    const auto shiftedWord = [](int count) {
        return Lines{"movff x",          "word2 tmp_0",         "movff x + 1",     "word2 tmp_0 + 1",
                     "movlw " + std::to_string(count), "bcf STATUS, 0, 0", "rrcf tmp_0 + 1, 1, 0",
                     "rrcf tmp_0, 1, 0", "decf WREG, 0, 0",     "OC_BNZ -4",       "movf tmp_0, 0, 0",
                     "movwf ac2, 0"};
    };
    const auto shiftedLong = [](int count) {
        return Lines{"movff nl",          "word2 tmp_0",          "movff nl + 1",         "word2 tmp_0 + 1",
                     "movff nl + 2",      "word2 tmp_0 + 2",      "movff nl + 3",         "word2 tmp_0 + 3",
                     "movlw " + std::to_string(count), "bcf STATUS, 0, 0", "rrcf tmp_0 + 3, 1, 0",
                     "rrcf tmp_0 + 2, 1, 0", "rrcf tmp_0 + 1, 1, 0", "rrcf tmp_0, 1, 0", "decf WREG, 0, 0",
                     "OC_BNZ -6",         "movf tmp_0, 0, 0",     "movwf ac2, 0"};
    };
    expectRows({
        {"(char)(access word >> 4)", "ac2 = (unsigned char)(x >> 4);", shiftedWord(4)},
        {"(char)(access word >> 16)", "ac2 = (unsigned char)(x >> 16);", shiftedWord(16)},
        {"(char)(access long >> 4)", "ac2 = (unsigned char)(nl >> 4);", shiftedLong(4)},
        {"(char)(access long >> 32)", "ac2 = (unsigned char)(nl >> 32);", shiftedLong(32)},
    });
}

TEST_F(LabellerChoiceTest, WideningsAndConstants)
{
    expectRows({
        // A computed char widened in the access bank: no MOVLB.
        {"(int) of a computed char", "y = (int)(signed char)(nsc + sc);",
         {"movlb high( sc )", "movf sc, 0, 1", "addwf nsc, 0, 0", "movwf y, 0", "clrf y + 1, 0", "btfsc y, 7, 0",
          "setf y + 1, 0"}},
        {"(unsigned long) of a computed char", "nl = (unsigned long)(unsigned char)(ac + c);",
         {"movlb high( c )", "movf c, 0, 1", "addwf ac, 0, 0", "movwf nl, 0", "clrf nl + 1, 0", "clrf nl + 2, 0",
          "clrf nl + 3, 0"}},
        // Constants fold through the conversions.
        {"(int) of a constant into an access word", "y = (int)(signed char)0x80;",
         {"movlw 128", "movwf y, 0", "setf y + 1, 0"}},
        {"(int) of a constant into a banked word", "d = (int)(signed char)0x80;",
         {"movlb high( d )", "movlw 128", "movwf d, 1", "setf d + 1, 1"}},
        {"(float) of an int constant", "fl = (float)7;",
         {"movlb high( fl )", "clrf fl, 1", "clrf fl + 1, 1", "movlw 96", "movwf fl + 2, 1", "movlw 129",
          "movwf fl + 3, 1"}},
        {"(char) of a float constant", "c = (char)1.5;", {"movlb high( c )", "movlw 1", "movwf c, 1"}},
        // The zero-extensions that feed the hardware multiply: no code, the
        // bytes go to MULWF.
        {"(unsigned) of access bytes multiplied", "y = (unsigned)ac * (unsigned)ac2;",
         {"movf ac2, 0, 0", "mulwf ac, 0", "movff PRODL", "word2 y", "movff PRODL + 1", "word2 y + 1"}},
        {"(unsigned) of a banked byte into a banked word", "d = (unsigned)c;",
         {"movlb high( d )", "movff c", "word2 d", "clrf d + 1, 1"}},
        {"(unsigned) of a banked byte into an access word", "y = (unsigned)c;",
         {"movff c", "word2 y", "clrf y + 1, 0"}},
        // Float conversions through the library.
        {"(float) of a banked unsigned char", "fl = (float)c;",
         {"movff c", "word2 AARGB0", "call FLO0832U, 0", "word2 FLO0832U", "movff AARGB2", "word2 fl",
          "movff AARGB2 + 1", "word2 fl + 1", "movff AARGB2 + 2", "word2 fl + 2", "movff AARGB2 + 3",
          "word2 fl + 3"}},
        {"(long) of a banked float", "sl = (long)fl;",
         {"movff fl", "word2 AARGB2", "movff fl + 1", "word2 AARGB2 + 1", "movff fl + 2", "word2 AARGB2 + 2",
          "movff fl + 3", "word2 AARGB2 + 3", "call INT3232, 0", "word2 INT3232", "movff AARGB3", "word2 sl",
          "movff AARGB3 + 1", "word2 sl + 1", "movff AARGB3 + 2", "word2 sl + 2", "movff AARGB3 + 3",
          "word2 sl + 3"}},
    });
}

TEST_F(LabellerChoiceTest, NarrowingsKeepTheLowPartOfTheObject)
{
    expectRows({
        {"(char) of a near int", "ac2 = (char)x;", {"movf x, 0, 0", "movwf ac2, 0"}},
        {"(char) of an int", "c = (char)b;", {"movff b", "word2 c"}},
        {"(char) of a far program-memory int", "c = (char)fri;",
         {"movlw fri", "movwf TBLPTRL, 0", "movlw high( fri )", "movwf TBLPTRL + 1, 0", "movlw upper( fri )",
          "movwf TBLPTRL + 2, 0", "tblrd", "movff TABLAT", "word2 c"}},
        {"(int) of a program-memory short long", "d = (int)rsl;",
         {"movlw rsl", "movwf TBLPTRL, 0", "movlw high( rsl )", "movwf TBLPTRL + 1, 0", "tblrdpostinc",
          "movff TABLAT", "word2 d", "tblrd", "movff TABLAT", "word2 d + 1"}},
        {"(int) of a far program-memory short long", "d = (int)frsl;",
         {"movlw frsl", "movwf TBLPTRL, 0", "movlw high( frsl )", "movwf TBLPTRL + 1, 0", "movlw upper( frsl )",
          "movwf TBLPTRL + 2, 0", "tblrdpostinc", "movff TABLAT", "word2 d", "tblrd", "movff TABLAT",
          "word2 d + 1"}},
        {"(short long) of a long in program memory", "s24 = (short long)rl;",
         {"movlw rl", "movwf TBLPTRL, 0", "movlw high( rl )", "movwf TBLPTRL + 1, 0", "tblrdpostinc",
          "movff TABLAT", "word2 s24", "tblrdpostinc", "movff TABLAT", "word2 s24 + 1", "tblrd", "movff TABLAT",
          "word2 s24 + 2"}},
        {"(char) of a long through a pointer", "c = (char)*pl;",
         {"movff pl", "word2 FSR0L", "movff pl + 1", "word2 FSR0L + 1", "movff POSTINC0", "word2 c"}},
        {"(int) of a long through a pointer into program memory", "d = (int)*rpl;",
         {"movff rpl", "word2 TBLPTRL", "movff rpl + 1", "word2 TBLPTRL + 1", "tblrdpostinc", "movff TABLAT",
          "word2 d", "tblrd", "movff TABLAT", "word2 d + 1"}},
        {"(char) of a constant", "c = (char)0x12345678;", {"movlb high( c )", "movlw 120", "movwf c, 1"}},
        // The low byte of a product in PRODL.
        {"(char) of a product", "c = (char)((unsigned)ac * (unsigned)ac2);",
         {"movf ac2, 0, 0", "mulwf ac, 0", "movff PRODL", "word2 c"}},
        // No 8-bit program-memory value comes of a 16-bit one: the word is
        // read whole into a temporary.
        {"(char) of an int through a pointer into program memory", "c = (char)*rpw;",
         {"movff rpw", "word2 TBLPTRL", "movff rpw + 1", "word2 TBLPTRL + 1", "tblrdpostinc", "movff TABLAT",
          "word2 tmp_0", "tblrd", "movff TABLAT", "word2 tmp_0 + 1", "movff tmp_0", "word2 c"}},
    });
}
