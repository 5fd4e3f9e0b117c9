// The 32-bit two-operand rules on built nodes: which operand is the file
// operand, which bank is selected, the in-place forms, the compound
// assignments on named objects and the masked low byte; the product added
// and the byte-combining idiom; += and -= on forms C does not reach (a wide
// value as the address, a frame object with 0).
#include "actions_fixture.h"

#include "gendalvotmp.h"

namespace {

using Lines = std::vector<std::string>;

// Symbols made without V_FAR (a, x, d) are expected with a last digit of 0, the access bank; the
// V_FAR ones (b, c, e) need MOVLB and a last digit of 1 when an instruction names them as its file
// operand. The symbols are made anew before each test.
class Arith32Test : public ActionTest {
protected:
    void SetUp() override
    {
        ActionTest::SetUp();
        a = var("a", 4);
        x = var("x", 4);
        d = var("d", 4);
        b = var("b", 4, V_FAR);
        c = var("c", 4, V_FAR);
        e = var("e", 4, V_FAR);
    }

    // The destination is set on the operator node by hand. When it is the file operand itself, the
    // arithmetic writes the register directly (middle digit 1); otherwise the byte is left in W
    // (middle digit 0) and a MOVFF from WREG carries it to the destination.
    static PcodellNode *binary(int opcode, PcodellNode *l, PcodellNode *r, SymOffset dest)
    {
        PcodellNode *p = node(opcode, l, r);
        p->dest = dest;
        return p;
    }
    // The leaf opcode is the same for near and far symbols, so a test must pair the rule number
    // with a symbol of the right kind itself.
    static PcodellNode *v32(SymOffset at) { return value(at, I_IND32RAM16); }

    SymOffset a{}, x{}, d{}, b{}, c{}, e{};
};

// The sum is formed byte by byte from the lowest: MOVFF brings one operand into WREG, the
// instruction combines it with the file operand, and another MOVFF stores the result. MOVFF leaves
// STATUS alone, so the carry survives from one byte to the next, and it holds full addresses, so
// one MOVLB for the file operand is enough even with three banked objects.
TEST_F(Arith32Test, TwoValuesGoThroughWWithOnlyTheFileOperandBanked)
{
    // A row is a title, the action to run and the instructions expected from it. A "word2" line is
    // the second word of the two-word instruction before it. SUBWF computes file minus W, which is
    // why the minuend has to be the file operand in 1189 and 1190.
    expectSequences({
        {"1186: banked b + c into banked e, MOVLB of b once",
         [&] { runPost(1186, binary(I_ADD32, v32(b), v32(c), e)); },
         {"movlb high( b )",   "movff c",          "word2 WREG",       "addwf b, 0, 1",   "movff WREG",
          "word2 e",           "movff c + 1",      "word2 WREG",       "addwfc b + 1, 0, 1", "movff WREG",
          "word2 e + 1",       "movff c + 2",      "word2 WREG",       "addwfc b + 2, 0, 1", "movff WREG",
          "word2 e + 2",       "movff c + 3",      "word2 WREG",       "addwfc b + 3, 0, 1", "movff WREG",
          "word2 e + 3"}},
        {"1188: banked b + access a, a is the file operand without MOVLB",
         [&] { runPost(1188, binary(I_ADD32, v32(b), v32(a), d)); },
         {"movff b", "word2 WREG", "addwf a, 0, 0", "movff WREG", "word2 d", "movff b + 1", "word2 WREG",
          "addwfc a + 1, 0, 0", "movff WREG", "word2 d + 1", "movff b + 2", "word2 WREG", "addwfc a + 2, 0, 0",
          "movff WREG", "word2 d + 2", "movff b + 3", "word2 WREG", "addwfc a + 3, 0, 0", "movff WREG",
          "word2 d + 3"}},
        {"1189 in place: b = b - c, the minuend is the file operand",
         [&] { runPost(1189, binary(I_SUB32, v32(b), v32(c), b)); },
         {"movlb high( b )", "movff c", "word2 WREG", "subwf b, 1, 1", "movff c + 1", "word2 WREG",
          "subwfb b + 1, 1, 1", "movff c + 2", "word2 WREG", "subwfb b + 2, 1, 1", "movff c + 3", "word2 WREG",
          "subwfb b + 3, 1, 1"}},
        {"1190: access minuend a - b", [&] { runPost(1190, binary(I_SUB32, v32(a), v32(b), a)); },
         {"movff b", "word2 WREG", "subwf a, 1, 0", "movff b + 1", "word2 WREG", "subwfb a + 1, 1, 0",
          "movff b + 2", "word2 WREG", "subwfb a + 2, 1, 0", "movff b + 3", "word2 WREG", "subwfb a + 3, 1, 0"}},
    });
}

// Every two-value rule in place on its file operand: the opcodes of the low
// and the upper bytes, which kid is the file operand, and whether its bank
// is selected.
TEST_F(Arith32Test, EveryTwoValueRuleTakesItsOpcodesAndFileOperand)
{
    // The low byte uses one opcode and bytes 1 to 3 the other. They differ for addition and
    // subtraction, which pass a carry or borrow upwards, and are equal for the bitwise operators.
    struct Row {
        int rule;
        int opcode;
        bool accessLeft, accessRight;
        const char *low, *carry;
    };
    // Subtraction has two rows where the other operators have three: SUBWF takes W from the file
    // register, so an access subtrahend cannot serve as the file operand. No row sets both access
    // flags.
    const Row rows[] = {
        {1186, I_ADD32, false, false, "addwf", "addwfc"}, {1187, I_ADD32, true, false, "addwf", "addwfc"},
        {1188, I_ADD32, false, true, "addwf", "addwfc"},  {1189, I_SUB32, false, false, "subwf", "subwfb"},
        {1190, I_SUB32, true, false, "subwf", "subwfb"},  {1191, I_BAND32, false, false, "andwf", "andwf"},
        {1192, I_BAND32, true, false, "andwf", "andwf"},  {1193, I_BAND32, false, true, "andwf", "andwf"},
        {1194, I_BOR32, false, false, "iorwf", "iorwf"},  {1195, I_BOR32, true, false, "iorwf", "iorwf"},
        {1196, I_BOR32, false, true, "iorwf", "iorwf"},   {1197, I_BXOR32, false, false, "xorwf", "xorwf"},
        {1198, I_BXOR32, true, false, "xorwf", "xorwf"},  {1199, I_BXOR32, false, true, "xorwf", "xorwf"},
    };
    for (const Row &row : rows) {
        const SymOffset l = row.accessLeft ? a : b;
        const SymOffset r = row.accessRight ? x : c;
        // The access operand is the file operand; two banked: the left.
        const bool fileRight = row.accessRight;
        // The file operand is passed as the destination too, which is what makes the expected code
        // in place. Row 1188, for example, has l = b and r = x, so x is the file operand and
        // destination while b passes through W.
        const SymOffset f = fileRight ? r : l;
        const bool banked = !row.accessLeft && !row.accessRight;
        const std::string fName = fileRight ? "x" : row.accessLeft ? "a" : "b";
        const std::string wName = fileRight ? "b" : "c";
        const std::string access = banked ? "1" : "0";
        Lines expected;
        // The bank is selected once, ahead of the loop: the MOVFFs between the four arithmetic
        // instructions do not change BSR.
        if (banked)
            expected.push_back("movlb high( b )");
        // Three lines are built per byte. For row 1187 and i = 1 they are "movff c + 1", "word2
        // WREG" and "addwfc a + 1, 1, 0"; byte 0 has no " + 0" in its name.
        for (int i = 0; i < 4; ++i) {
            const std::string plus = i == 0 ? "" : " + " + std::to_string(i);
            expected.push_back("movff " + wName + plus);
            expected.push_back("word2 WREG");
            expected.push_back(std::string(i == 0 ? row.low : row.carry) + " " + fName + plus + ", 1, " + access);
        }
        EXPECT_EQ(post(row.rule, binary(row.opcode, v32(l), v32(r), f)), expected) << row.rule;
    }
}

// Here the left kid is an object rather than a value and the node gets no destination: the rule
// has to update the object and report it as its result.
TEST_F(Arith32Test, CompoundAssignmentIsInPlaceAndLeavesTheObject)
{
    struct Row {
        int rule;
        int opcode;
        SymOffset o;
        Lines expected;
    };
    // The right operand is c in each row. It is banked, yet it reaches W through MOVFF, so a MOVLB
    // appears just for b as the target and not for x.
    const Row rows[] = {
        {1213, I_SUB32A, b,
         {"movlb high( b )", "movff c", "word2 WREG", "subwf b, 1, 1", "movff c + 1", "word2 WREG",
          "subwfb b + 1, 1, 1", "movff c + 2", "word2 WREG", "subwfb b + 2, 1, 1", "movff c + 3", "word2 WREG",
          "subwfb b + 3, 1, 1"}},
        {1212, I_ADD32A, x,
         {"movff c", "word2 WREG", "addwf x, 1, 0", "movff c + 1", "word2 WREG", "addwfc x + 1, 1, 0",
          "movff c + 2", "word2 WREG", "addwfc x + 2, 1, 0", "movff c + 3", "word2 WREG", "addwfc x + 3, 1, 0"}},
        {1215, I_BAND32A, b,
         {"movlb high( b )", "movff c", "word2 WREG", "andwf b, 1, 1", "movff c + 1", "word2 WREG",
          "andwf b + 1, 1, 1", "movff c + 2", "word2 WREG", "andwf b + 2, 1, 1", "movff c + 3", "word2 WREG",
          "andwf b + 3, 1, 1"}},
        {1218, I_BOR32A, x,
         {"movff c", "word2 WREG", "iorwf x, 1, 0", "movff c + 1", "word2 WREG", "iorwf x + 1, 1, 0",
          "movff c + 2", "word2 WREG", "iorwf x + 2, 1, 0", "movff c + 3", "word2 WREG", "iorwf x + 3, 1, 0"}},
        {1219, I_BXOR32A, b,
         {"movlb high( b )", "movff c", "word2 WREG", "xorwf b, 1, 1", "movff c + 1", "word2 WREG",
          "xorwf b + 1, 1, 1", "movff c + 2", "word2 WREG", "xorwf b + 2, 1, 1", "movff c + 3", "word2 WREG",
          "xorwf b + 3, 1, 1"}},
    };
    for (const Row &row : rows) {
        PcodellNode *p = node(row.opcode, object(row.o, I_IND32RAM16), v32(c));
        EXPECT_EQ(post(row.rule, p), row.expected) << row.rule;
        // The value of the assignment is the object itself, not a temporary, so a parent node can
        // read it from where it was stored.
        EXPECT_TRUE(p->result == row.o) << row.rule << ": " << where(p->result);
    }
}

TEST_F(Arith32Test, MaskedLowByteReadsOnlyByteZero)
{
    // Builds the narrowing of a masked long to a byte. The conversion drops bytes 1 to 3, so just
    // byte 0 of the object and of the mask matter, and the result stays in W.
    auto lowAnd = [&](int rule, SymOffset at, uint32_t k) {
        runPost(rule, node(I_C32TO8, node(I_BAND32, v32(at), constant(ULONG_TYPE, k, I_CNST32))));
    };
    // The choice depends on the mask's low byte. 0x1FF has 0xFF there, which changes nothing, so a
    // plain MOVF does; 0x100 has 0, so the AND stays with MOVLW 0; 0xFFFFFF0F has 0x0F, hence
    // MOVLW 15.
    expectSequences({
        {"1209 with 0xFF is one MOVF", [&] { lowAnd(1209, x, 0xFF); }, {"movf x, 0, 0"}},
        {"1209 with 0x1FF: the upper bytes of the mask play no part", [&] { lowAnd(1209, x, 0x1FF); },
         {"movf x, 0, 0"}},
        {"1209 with 0x100 still ANDs a zero", [&] { lowAnd(1209, x, 0x100); }, {"movlw 0", "andwf x, 0, 0"}},
        {"1210 banked", [&] { lowAnd(1210, b, 0xFFFFFF0F); }, {"movlb high( b )", "movlw 15", "andwf b, 0, 1"}},
    });
}


TEST_F(Arith32Test, ProductAddedToALong)
{
    createTempDataSymbol();
    // A template for adding the 16-bit product to a long, with X for the long and A for the access
    // digit. The upper two bytes receive just the carry, through ADDWFC with W = 0. One MOVLW 0
    // serves both, because the sums go to the file register and leave W at 0. MOVF and MOVLW do
    // not touch the carry.
    const Lines add = {"movf PRODL, 0, 0", "addwf X, 1, A", "movf PRODL + 1, 0, 0", "addwfc X + 1, 1, A",
                       "movlw 0", "addwfc X + 2, 1, A", "addwfc X + 3, 1, A"};
    // Fills in the template: sum("e", "1") turns "addwfc X + 1, 1, A" into "addwfc e + 1, 1, 1".
    // Lines without X or a final A are kept as they are.
    auto sum = [&](const std::string &at, const std::string &access) {
        Lines lines;
        for (std::string line : add) {
            const std::size_t x = line.find('X');
            if (x != std::string::npos)
                line.replace(x, 1, at);
            if (line.back() == 'A')
                line.back() = access[0];
            lines.push_back(line);
        }
        return lines;
    };
    // The I_NOP kid stands in for the multiplication. Just the post action of the sum is run, so
    // its code takes the product as already lying in PRODL and the byte after it.
    auto productSum = [&](PcodellNode *left, SymOffset dest) {
        PcodellNode *p = binary(I_ADD32, left, node(I_C16TO32U, node(I_NOP)), dest);
        return p;
    };
    // Rule 1201 first copies the long to the destination and then adds there. The copy uses MOVFF
    // alone, so it needs neither W nor a bank, and MOVLB can wait until the first ADDWF.
    Lines copyThenBank = {"movff c", "word2 e", "movff c + 1", "word2 e + 1", "movff c + 2", "word2 e + 2",
                          "movff c + 3", "word2 e + 3", "movlb high( e )"};
    for (const std::string &line : sum("e", "1"))
        copyThenBank.push_back(line);
    EXPECT_EQ(post(1201, productSum(v32(c), e)), copyThenBank);
    // 1202 adds into the left kid's temporary: seven instructions, no copy.
    PcodellNode *tmp = node(I_ADD32);
    // The left kid's temporary is set by hand to an access object. The sum must stay in it and
    // become the parent's temporary; the destination d does not occur in the seven expected lines.
    tmp->temp = a;
    tmp->tempSize = 4;
    PcodellNode *p = productSum(tmp, d);
    EXPECT_EQ(post(1202, p), sum("a", "0"));
    EXPECT_TRUE(p->temp == a) << where(p->temp);
}

TEST_F(Arith32Test, ByteShiftedBy16CombinedWithAProduct)
{
    createTempDataSymbol();
    // The shifted byte fills bits 16 to 23 and the product bits 0 to 15. They never overlap, so no
    // carry can arise and adding, or-ing and xor-ing share one sequence of plain moves.
    for (int rule : {1203, 1205, 1207}) {
        const int op = rule == 1203 ? I_ADD32 : rule == 1205 ? I_BOR32 : I_BXOR32;
        PcodellNode *p = binary(op,
                                node(I_SHL32, node(I_C8TO32U, node(I_NOP)), constant(UCHAR_TYPE, 16, I_CNST8)),
                                node(I_C16TO32U, node(I_NOP)), x);
        // W pushed before the product's code, taken back after it: FSR1
        // ends where it began.
        EXPECT_EQ(in(rule, p), Lines{"movwf POSTINC1, 0"}) << rule;
        // MOVF POSTDEC1 is there to step FSR1 back onto the saved byte; the value it reads into W
        // is not used. MOVFF INDF1 then fetches the byte.
        EXPECT_EQ(post(rule, p), (Lines{"movff PRODL", "word2 x", "movff PRODL + 1", "word2 x + 1",
                                        "movf POSTDEC1, 0, 0", "movff INDF1", "word2 x + 2", "clrf x + 3, 0"}))
            << rule;
    }
    // With a computed 16-bit operand the actions must run in the order pre, in, post: pre allots
    // the temporary and aims the operand at it, in saves the byte from W before the operand's code
    // can overwrite W, and post clears the top byte. With a temporary at offset 4, the lines name
    // offsets 6 and 7.
    for (int rule : {1204, 1206, 1208}) {
        const int op = rule == 1204 ? I_ADD32 : rule == 1206 ? I_BOR32 : I_BXOR32;
        PcodellNode *word = node(I_ADD16);
        PcodellNode *p = node(op, node(I_SHL32, node(I_C8TO32U, node(I_NOP)), constant(UCHAR_TYPE, 16, I_CNST8)),
                              node(I_C16TO32U, word));
        // The 16-bit operand computes into bytes 0-1 of the node's own
        // temporary, W goes to byte 2, byte 3 is cleared.
        EXPECT_EQ(pre(rule, p), Lines{}) << rule;
        ASSERT_EQ(p->tempSize, 4) << rule;
        EXPECT_TRUE(word->dest == p->temp) << rule;
        const std::string t = p->temp.sym->name;
        const std::string at = p->temp.offset == 0 ? t : t + " + " + std::to_string(p->temp.offset);
        EXPECT_EQ(in(rule, p), Lines{"movwf " + t + " + " + std::to_string(p->temp.offset + 2) + ", 0"}) << rule;
        EXPECT_EQ(post(rule, p), Lines{"clrf " + t + " + " + std::to_string(p->temp.offset + 3) + ", 0"}) << rule;
    }
}

// A wide value as the address of a compound assignment (C does not build
// these trees): it is computed into a temporary of four bytes, from which
// only the pointer register's own bytes are copied (the value computed
// straight into FSR0L or TBLPTRL would spill its upper bytes into the
// registers after them).
TEST_F(Arith32Test, WideAddressesGoThroughATemporary)
{
    createTempDataSymbol();
    PcodellNode *address = node(I_ADD32);
    PcodellNode *p = node(I_ADD32A, node(I_IND32RAM16, address), constant(ULONG_TYPE, 0x100, I_CNST32));
    p->dest = d;
    EXPECT_EQ(pre(1234, p), Lines{});
    // The expected text below is built from the temporary's symbol and offset, so the test stops
    // here if none of the right size was allotted.
    ASSERT_EQ(p->tempSize, 4);
    EXPECT_TRUE(address->dest == p->temp) << where(address->dest);
    const std::string t = p->temp.sym->name;
    const std::string t0 = p->temp.offset == 0 ? t : t + " + " + std::to_string(p->temp.offset);
    const std::string t1 = t + " + " + std::to_string(p->temp.offset + 1);
    // Adding 0x100 means adding the bytes 0, 1, 0, 0. The last addition uses INDF0, not POSTINC0,
    // so FSR0 stays on byte 3, and the value is then copied to d from the top byte down.
    EXPECT_EQ(post(1234, p),
              (Lines{"movff " + t0, "word2 FSR0L", "movff " + t1, "word2 FSR0L + 1", "movlw 0",
                     "addwf POSTINC0, 1, 0", "movlw 1", "addwfc POSTINC0, 1, 0", "movlw 0", "addwfc POSTINC0, 1, 0",
                     "addwfc INDF0, 1, 0", "movff POSTDEC0", "word2 d + 3", "movff POSTDEC0", "word2 d + 2",
                     "movff POSTDEC0", "word2 d + 1", "movff INDF0", "word2 d"}));
}

TEST_F(Arith32Test, FrameAddAndSubtractOfConstants)
{
    auto frameOp = [&](int op, uint32_t k) {
        PcodellNode *p = node(op, node(I_IND32RAM16, frameSlot(0)), constant(ULONG_TYPE, k, I_CNST32));
        p->dest = d;
        return p;
    };
    // -= 0 as a statement changes nothing.
    EXPECT_EQ(post(1245, frameOp(I_SUB32A, 0)), Lines{});
    // FSR2 addresses the frame and must end where it began: three POSTINC2 and one POSTDEC2 leave
    // it two bytes too high, and the two closing MOVFs, which write each byte back to itself, step
    // it down.
    EXPECT_EQ(post(1235, frameOp(I_ADD32A, 5)),
              (Lines{"movlw 5", "addwf POSTINC2, 1, 0", "movlw 0", "addwfc POSTINC2, 1, 0", "movlw 0",
                     "addwfc POSTINC2, 1, 0", "movlw 0", "addwfc POSTDEC2, 1, 0", "movf POSTDEC2, 1, 0",
                     "movf POSTDEC2, 1, 0"}));
}


// On devices whose program memory passes 64 KB a near program-memory access
// clears TBLPTRU (a far access before it may have left it set); a far one
// loads it.
TEST_F(Arith32Test, NearProgramMemoryFormsClearTblptruAbove64K)
{
    // The device has to be chosen before any rule runs, since its program memory size decides
    // whether TBLPTRU is cleared.
    ASSERT_NE(largeProgramDevice(), 0);
    ASSERT_EQ(setupFileNames("unit.c", nullptr, nullptr, largeProgramDevice()), 0);
    auto romOp = [&](int opcode, uint8_t objOpcode, PcodellNode *right) {
        return node(opcode, object(a, objOpcode), right);
    };
    // The sixth line is the first instruction of the operator proper, so a match also proves that
    // nothing comes between the pointer load and it.
    auto loadNear = [](const std::string &first) {
        return Lines{"movlw a", "movwf TBLPTRL, 0", "movlw high( a )", "movwf TBLPTRL + 1, 0", "clrf TBLPTRU, 0",
                     first};
    };
    // Taking the smaller of n and the size keeps a sequence that is too short from being read past
    // its end; it then fails the comparison instead.
    auto head = [](const Lines &code, std::size_t n) {
        return Lines(code.begin(), code.begin() + static_cast<long>(std::min(n, code.size())));
    };
    // Every near form with an access and with a banked operand, the operator
    // of each.
    const struct {
        int accessRule, bankedRule, opcode;
    } ops[] = {{1221, 1222, I_ADD32A}, {1247, 1248, I_SUB32A}, {1371, 1372, I_BAND32A}, {1382, 1383, I_BOR32A},
               {1409, 1410, I_BXOR32A}};
    for (const auto &op : ops) {
        EXPECT_EQ(head(post(op.accessRule, romOp(op.opcode, I_IND32ROM16, v32(x))), 6), loadNear("movf x, 0, 0"))
            << op.accessRule;
        EXPECT_EQ(head(post(op.bankedRule, romOp(op.opcode, I_IND32ROM16, v32(b))), 6), loadNear("movlb high( b )"))
            << op.bankedRule;
    }
    for (int rule : {1384, 1385, 1386, 1387, 1390, 1391})
        EXPECT_EQ(head(post(rule, romOp(I_MUL32AU, I_IND32ROM16, node(I_NOP))), 6), loadNear("tblrdpostinc"))
            << rule;
    // The shift count is a banked byte fetched with MOVFF, so no MOVLB follows the pointer load.
    EXPECT_EQ(head(post(1388, romOp(I_SHL32A, I_IND32ROM16, value(b, I_IND8RAM16))), 6), loadNear("movff b"));
    // A far object loads TBLPTRU itself.
    EXPECT_EQ(head(post(1411, romOp(I_BXOR32A, I_IND32ROM24, v32(x))), 7),
              (Lines{"movlw a", "movwf TBLPTRL, 0", "movlw high( a )", "movwf TBLPTRL + 1, 0", "movlw upper( a )",
                     "movwf TBLPTRL + 2, 0", "movf x, 0, 0"}));
    // Increments through a near pointer computed into TBLPTRL/H.
    for (int rule : {1332, 1333, 1334, 1335}) {
        // The kid I_ADD16 computes the address, so the rule has no MOVLW and MOVWF of its own for
        // the two low bytes: it clears TBLPTRU and reads at once. The pre- and post-increment
        // forms start alike.
        PcodellNode *p = node(rule == 1332 || rule == 1334 ? I_PREINC32ROM : I_PSTINC32ROM,
                              node(I_IND32ROM16, node(I_ADD16)));
        p->data.expr.step = 1;
        p->dest = d;
        EXPECT_EQ(head(post(rule, p), 2), (Lines{"clrf TBLPTRU, 0", "tblrd"})) << rule;
    }
}

} // namespace
