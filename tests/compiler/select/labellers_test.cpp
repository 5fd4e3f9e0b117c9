// The labellers of the bitwise, indirection, member and conversion
// operators on built trees: the rules whose cost depends on a constant of
// the tree (single-bit assignments, a constant or'ed with a widened byte,
// bytes combined by a shift of 16, byte extractions by division and shift),
// the rules of equal text, the member forms and their kinds of address, the
// widenings, narrowings and constants folding through conversions.
#include <gtest/gtest.h>

#include "matcher_fixture.h"

namespace {

// What a labelled tree records for one nonterminal: its cost and its rule.
struct Recorded {
    const char *what;
    PcodellNode *tree;
    int nt;
    int cost;
    int rule;
};

class LabellerTest : public MatcherTest {
protected:
    static void expectRecorded(const Recorded &r)
    {
        EXPECT_EQ(cost(r.tree, r.nt), r.cost) << r.what << ": " << sNtNames[r.nt];
        EXPECT_EQ(rule(r.tree, r.nt), r.rule) << r.what << ": " << sNtNames[r.nt];
    }
};

using BitwiseLabelTest = LabellerTest;

TEST_F(BitwiseLabelTest, SingleBitAssignmentsNeedExactlyOneBitToChange)
{
    auto byte = [this](int op, PcodellNode *object, uint32_t k) { return label(node(op, object, cnst(I_CNST8, k))); };
    auto word = [this](int op, PcodellNode *object, uint32_t k) { return label(node(op, object, cnst(I_CNST16, k))); };
    const Recorded cases[] = {
        // Set, toggle or clear one bit: the object's cost plus 1 (access bank) or 2 (banked).
        {"|= 0x80 on an access byte", byte(I_BOR8A, access(), 0x80), NT_stmt, 1, 509},
        {"|= 0x01 on a banked byte", byte(I_BOR8A, banked(), 0x01), NT_stmt, 2, 510},
        {"^= 1 on an access byte", byte(I_BXOR8A, access(), 1), NT_stmt, 1, 511},
        {"^= 0x40 on a banked byte", byte(I_BXOR8A, banked(), 0x40), NT_stmt, 2, 512},
        {"&= 0x7F on an access byte", byte(I_BAND8A, access(), 0x7F), NT_stmt, 1, 513},
        {"&= 0xFE on a banked byte", byte(I_BAND8A, banked(), 0xFE), NT_stmt, 2, 514},
        // No bit or two bits: the single-bit rule carries the penalty and the
        // read-modify-write through W (v8ram8 2, closed to stmt by rule 12) stays.
        {"&= 0xFF on an access byte", byte(I_BAND8A, access(), 0xFF), NT_stmt, 2, 12},
        {"|= 0 on an access byte", byte(I_BOR8A, access(), 0), NT_stmt, 2, 12},
        {"|= 0x30 on an access byte", byte(I_BOR8A, access(), 0x30), NT_stmt, 2, 12},
        {"^= 0x81 on an access byte", byte(I_BXOR8A, access(), 0x81), NT_stmt, 2, 12},
        {"&= 0x00 on an access byte", byte(I_BAND8A, access(), 0x00), NT_stmt, 2, 12},
        // 16 bits: the complement of an AND mask is taken within 16 bits.
        {"|= 0x4000 on an access word", word(I_BOR16A, access(I_IND16RAM8), 0x4000), NT_stmt, 1, 932},
        {"|= 0x0100 on a banked word", word(I_BOR16A, banked(I_IND16RAM16), 0x0100), NT_stmt, 2, 933},
        {"&= 0xFFFE on an access word", word(I_BAND16A, access(I_IND16RAM8), 0xFFFE), NT_stmt, 1, 936},
        {"&= 0xBFFF on a banked word", word(I_BAND16A, banked(I_IND16RAM16), 0xBFFF), NT_stmt, 2, 937},
        {"&= 0x7FFF on a banked word", word(I_BAND16A, banked(I_IND16RAM16), 0x7FFF), NT_stmt, 2, 937},
        // Two bits: the or-assignment of a word through W and a temporary.
        {"|= 0x0300 on an access word", word(I_BOR16A, access(I_IND16RAM8), 0x0300), NT_stmt, 111, 13},
        // The AND of a constant (5) takes a mask with several bits clear.
        {"&= 0xFF00 on an access word", word(I_BAND16A, access(I_IND16RAM8), 0xFF00), NT_stmt, 5, 13},
        // The XOR-assignment of a constant costs 1 whatever its bits, and it
        // comes first: the single-bit XOR rules tie at best and never record.
        {"^= 0x4000 on an access word", word(I_BXOR16A, access(I_IND16RAM8), 0x4000), NT_stmt, 1, 13},
        {"^= 0x0300 on a banked word", word(I_BXOR16A, banked(I_IND16RAM16), 0x0300), NT_stmt, 1, 13},
    };
    for (const Recorded &r : cases)
        expectRecorded(r);
}

TEST_F(BitwiseLabelTest, OrOfAConstantWithAWidenedByteCostsOneMoreForALowByte)
{
    // W: a byte of the access bank in W at 1.
    auto orWithByte = [this](uint32_t k) {
        return label(node(I_BOR16, cnst(I_CNST16, k), node(I_C8TO16U, access())));
    };
    PcodellNode *high = orWithByte(0x1200);
    PcodellNode *both = orWithByte(0x1234);
    PcodellNode *low = orWithByte(0x0001);
    const Recorded cases[] = {
        {"0x1200 | byte", high, NT_rv16ram8, 4, 938},
        {"0x1200 | byte", high, NT_rv16ram16, 4, 939},
        {"0x1234 | byte", both, NT_rv16ram8, 5, 938},
        {"0x1234 | byte", both, NT_rv16ram16, 5, 939},
        {"0x0001 | byte", low, NT_rv16ram8, 5, 938},
    };
    for (const Recorded &r : cases)
        expectRecorded(r);
}

TEST_F(BitwiseLabelTest, ByteCombinationNeedsAShiftBy16)
{
    // (long)byte << count | (long)product, the product of two widened bytes (prod 2).
    auto combine = [this](int op, uint32_t count, bool product) {
        // A sum of words gives an rv16ram8 and no prod.
        PcodellNode *low = product ? node(I_MUL16U, node(I_C8TO16U, access()), node(I_C8TO16U, access()))
                                   : node(I_ADD16, access(I_IND16RAM8), access(I_IND16RAM8));
        return label(node(op, node(I_SHL32, node(I_C8TO32U, access()), cnst(I_CNST8, count)),
                          node(I_C16TO32U, low)));
    };
    PcodellNode *orProduct = combine(I_BOR32, 16, true);
    EXPECT_EQ(cost(orProduct->right->left, NT_prod), 2);
    // rv32ram8: wreg 1 + prod 2 + 9; tmp32 through "rv16ram8: prod" (+4): 1 + 6 + 6.
    expectRecorded({"or, 16, product", orProduct, NT_rv32ram8, 12, 1205});
    expectRecorded({"or, 16, product", orProduct, NT_tmp32, 13, 1206});
    PcodellNode *xorProduct = combine(I_BXOR32, 16, true);
    expectRecorded({"xor, 16, product", xorProduct, NT_rv32ram8, 12, 1207});
    expectRecorded({"xor, 16, product", xorProduct, NT_tmp32, 13, 1208});
    PcodellNode *orSum = combine(I_BOR32, 16, false);
    EXPECT_EQ(cost(orSum->right->left, NT_prod), kNoCost);
    expectRecorded({"or, 16, sum", orSum, NT_tmp32, 6 + 1 + cost(orSum->right->left, NT_rv16ram8), 1206});

    // Any other count: the penalty, and another derivation wins.
    for (uint32_t count : {8u, 24u, 0u}) {
        for (int op : {I_BOR32, I_BXOR32}) {
            PcodellNode *tree = combine(op, count, true);
            for (int nt : {NT_rv32ram8, NT_tmp32}) {
                EXPECT_LT(cost(tree, nt), 10000) << count << " " << sNtNames[nt];
                EXPECT_TRUE(rule(tree, nt) < 1205 || rule(tree, nt) > 1208)
                    << count << " " << sNtNames[nt] << " " << rule(tree, nt);
            }
        }
    }
}

TEST_F(BitwiseLabelTest, OfTwoRulesOfEqualTextTheFirstStays)
{
    // rv16ram8: I_BAND16(v16ram16,prod) is rule 955 (7) and rule 956 (10);
    // likewise 960 and 961 for the or.
    auto withMask = [this](int op) {
        return label(node(op, banked(I_IND16RAM16),
                          node(I_MUL16U, node(I_C8TO16U, access()), node(I_C8TO16U, access()))));
    };
    expectRecorded({"and", withMask(I_BAND16), NT_rv16ram8, 9, 955});
    expectRecorded({"or", withMask(I_BOR16), NT_rv16ram8, 9, 960});
}

using IndirectionLabelTest = LabellerTest;

TEST_F(IndirectionLabelTest, ObjectsAndValuesThroughPointers)
{
    // A pointer variable: in the access bank (v16ram8 0) or banked (v16ram16 0).
    auto accessPointer = [this] { return access(I_IND16RAM8); };
    auto bankedPointer = [this] { return banked(I_IND16RAM16); };
    const Recorded cases[] = {
        {"*(near object)", label(node(I_IND8RAM8, node(I_IDRAM8))), NT_obj8ram8, 0, 2551},
        {"*(object)", label(node(I_IND16RAM16, node(I_IDRAM16))), NT_obj16ram16, 0, 2547},
        {"*(frame object)", label(node(I_IND24RAM16, node(I_IDSTK))), NT_obj24stk, 0, 2580},
        {"*(program-memory object)", label(node(I_IND32ROM16, node(I_IDROM16))), NT_obj32rom16, 0, 2523},
        {"*(far program-memory object)", label(node(I_INDXROM24, node(I_IDROM24))), NT_objXrom24, 0, 2529},
        // Through a pointer variable: 4 more, 6 for a 24-bit program-memory pointer.
        {"byte through a banked pointer variable", label(node(I_IND8RAM8, bankedPointer())), NT_v8indf0, 4, 1892},
        {"word through a banked near pointer variable", label(node(I_IND16RAM16, bankedPointer())), NT_v16indf0, 4,
         1905},
        {"long through a pointer into program memory", label(node(I_IND32ROM16, bankedPointer())), NT_v32rom, 4, 1925},
        {"long through a far pointer into program memory",
         label(node(I_IND32ROM24, banked(I_IND24RAM16))), NT_v32rom, 6, 1927},
        // Rule 1899 (v32indf0 from a v16ram8) never records: every v16ram8 is
        // a v16ram16 at no cost, and rule 1898 of the same constant comes first.
        {"long through an access pointer variable", label(node(I_IND32RAM8, accessPointer())), NT_v32indf0, 4, 1898},
        // A pointer computed into its destination: no more.
        {"byte through a computed near pointer",
         label(node(I_IND8RAM8, node(I_ADD16, accessPointer(), accessPointer()))), NT_v8indf0,
         cost(trees.back()->left, NT_rv16ram8), 1893},
    };
    for (const Recorded &r : cases)
        expectRecorded(r);
}

TEST_F(IndirectionLabelTest, MemberFormsPairMemberAndIndirectionOfOneAddressKind)
{
    // A 16-bit value through a banked pointer variable: v16indf0 4.
    auto through = [this](int member) { return node(member, node(I_IND16RAM8, banked(I_IND16RAM16))); };
    PcodellNode *near = label(node(I_IND8RAM8, through(I_MEMBERRAM8)));
    EXPECT_EQ(cost(near->left->left, NT_v16indf0), 4);
    expectRecorded({"near member of a v16indf0", near, NT_v8indf0, 8, 2423});
    // I_MEMBERRAM16 pairs with the banked indirections only: here the member
    // address is computed (rv16ram16 by rule 1873, 8 more) and read through it.
    PcodellNode *mixed = label(node(I_IND8RAM8, through(I_MEMBERRAM16)));
    expectRecorded({"member of the other kind", mixed->left, NT_rv16ram16, 12, 1873});
    expectRecorded({"member of the other kind", mixed, NT_v8indf0, 12, 1893});
    PcodellNode *banked16 = label(node(I_IND8RAM16, through(I_MEMBERRAM16)));
    expectRecorded({"banked member of a v16indf0", banked16, NT_v8indf0, 8, 2438});

    // A member of an object: its address at no cost, for every width K of the
    // object the member lies in and every width of the member.
    const Recorded members[] = {
        {"s.m, s near", label(node(I_IND8RAM8, node(I_MEMBERRAM8, node(I_IND24RAM8, node(I_IDRAM8))))),
         NT_obj8ram8, 0, 2616},
        {"s.m, s anywhere", label(node(I_IND16RAM16, node(I_MEMBERRAM16, node(I_INDXRAM16, node(I_IDRAM16))))),
         NT_obj16ram16, 0, 2619},
        {"s.m, s in the frame", label(node(I_MEMBERRAM16, node(I_IND32RAM16, node(I_IDSTK)))), NT_pstk, 0, 2649},
        {"s.m, s in program memory",
         label(node(I_IND32ROM16, node(I_MEMBERROM16, node(I_IND8ROM16, node(I_IDROM16))))), NT_obj32rom16, 0,
         2642},
        {"s.m, s in far program memory",
         label(node(I_INDXROM24, node(I_MEMBERROM24, node(I_IND16ROM24, node(I_IDROM24))))), NT_objXrom24, 0,
         2645},
        {"member of a value in FSR0", label(node(I_MEMBERROM24, node(I_IND24ROM24, banked(I_IND24RAM16)))),
         NT_rv24ram16, 14, 1889},
    };
    for (const Recorded &r : members)
        expectRecorded(r);
}

TEST_F(IndirectionLabelTest, MemberOfATemporary)
{
    // A structure computed into a temporary (tmpX: rvXram8 +200), read at a
    // member: the member forms of tmpW exist for every width through an
    // access address, and only for tmp8 through a banked one.
    auto temporary = [this] { return node(I_CALLX, node(I_IDROM16), node(I_NOP)); };
    PcodellNode *word = label(node(I_IND16RAM8, node(I_MEMBERRAM8, temporary())));
    int tmpX = cost(word->left->left, NT_tmpX);
    ASSERT_LT(tmpX, kNoCost);
    expectRecorded({"word member of a temporary", word, NT_tmp16, tmpX, 2689});
    PcodellNode *byte = label(node(I_IND8RAM16, node(I_MEMBERRAM16, temporary())));
    expectRecorded({"banked byte member of a temporary", byte, NT_tmp8, tmpX, 2700});
    // A banked word member: read into a temporary of its own (tmp16: rv16ram8).
    PcodellNode *bankedWord = label(node(I_IND16RAM16, node(I_MEMBERRAM16, temporary())));
    EXPECT_EQ(rule(bankedWord, NT_tmp16), 2719);
    EXPECT_GT(cost(bankedWord, NT_tmp16), tmpX + 100);
}

using ConversionLabelTest = LabellerTest;

TEST_F(ConversionLabelTest, HighByteOfADivisionBy256)
{
    auto narrowed = [this](int div, PcodellNode *x, uint32_t divisor) {
        return label(node(I_C16TO8, node(div, x, cnst(I_CNST16, divisor))));
    };
    PcodellNode *unsignedBanked = narrowed(I_DIV16U, banked(I_IND16RAM16), 256);
    PcodellNode *unsignedAccess = narrowed(I_DIV16U, access(I_IND16RAM8), 256);
    PcodellNode *by255 = narrowed(I_DIV16U, banked(I_IND16RAM16), 255);
    PcodellNode *by512 = narrowed(I_DIV16U, access(I_IND16RAM8), 512);
    const Recorded cases[] = {
        // (unsigned char)(x / 256) is the high byte of x, no code.
        {"unsigned banked x / 256", unsignedBanked, NT_v8ram16, 0, 599},
        {"unsigned access x / 256", unsignedAccess, NT_v8ram8, 0, 601},
        // 599 takes the access x as a v16ram16 first; 601's v8ram8 ties there.
        {"unsigned access x / 256", unsignedAccess, NT_v8ram16, 0, 599},
        // Another divisor: the penalty, and the library's quotient wins.
        {"unsigned banked x / 255", by255, NT_wreg, 11, 603},
        {"unsigned banked x / 255", by255, NT_v8ram16, 109, 2288},
        {"unsigned access x / 512", by512, NT_v8ram8, cost(by512->left, NT_v16ram8), 2289},
    };
    for (const Recorded &r : cases)
        expectRecorded(r);

    // The high byte of a signed x is x / 256 rounded down; the division
    // truncates toward zero (-255 / 256 is 0, its high byte 0xFF). The signed
    // forms never record over the division.
    for (PcodellNode *x : {banked(I_IND16RAM16), access(I_IND16RAM8)}) {
        PcodellNode *tree = narrowed(I_DIV16S, x, 256);
        EXPECT_EQ(cost(tree, NT_wreg), 12);
        EXPECT_EQ(rule(tree, NT_wreg), 603);
        for (int nt : {NT_v8ram8, NT_v8ram16}) {
            EXPECT_NE(rule(tree, nt), 600) << sNtNames[nt];
            EXPECT_NE(rule(tree, nt), 602) << sNtNames[nt];
            EXPECT_LT(cost(tree, nt), 10000) << sNtNames[nt];
        }
    }
}

TEST_F(ConversionLabelTest, ByteOfAShiftByAWholeNumberOfBytes)
{
    auto shifted = [this](int conv, int shr, PcodellNode *x, uint32_t count) {
        return label(node(conv, node(shr, x, cnst(I_CNST8, count))));
    };
    const Recorded cases[] = {
        {"(char)(access word >> 8)", shifted(I_C16TO8, I_SHR16, access(I_IND16RAM8), 8), NT_wreg, 1, 910},
        {"(char)(banked word >> 8)", shifted(I_C16TO8, I_SHR16, banked(I_IND16RAM16), 8), NT_wreg, 2, 911},
        // 1421, 1423 and 1425 share one text; the count decides, not the order.
        {"(char)(access long >> 8)", shifted(I_C32TO8, I_SHR32, access(I_IND32RAM8), 8), NT_wreg, 1, 1421},
        {"(char)(access long >> 16)", shifted(I_C32TO8, I_SHR32, access(I_IND32RAM8), 16), NT_wreg, 1, 1423},
        {"(char)(access long >> 24)", shifted(I_C32TO8, I_SHR32, access(I_IND32RAM8), 24), NT_wreg, 1, 1425},
        {"(char)(banked long >> 8)", shifted(I_C32TO8, I_SHR32, banked(I_IND32RAM16), 8), NT_wreg, 2, 1422},
        {"(char)(banked long >> 16)", shifted(I_C32TO8, I_SHR32, banked(I_IND32RAM16), 16), NT_wreg, 2, 1424},
        {"(char)(banked long >> 24)", shifted(I_C32TO8, I_SHR32, banked(I_IND32RAM16), 24), NT_wreg, 2, 1426},
    };
    for (const Recorded &r : cases)
        expectRecorded(r);
    // Any other count: another rule shifts.
    struct Other {
        int conv, shr, ind;
        uint32_t count;
    };
    for (Other o : {Other{I_C16TO8, I_SHR16, I_IND16RAM8, 4}, Other{I_C16TO8, I_SHR16, I_IND16RAM8, 16},
                    Other{I_C32TO8, I_SHR32, I_IND32RAM8, 4}, Other{I_C32TO8, I_SHR32, I_IND32RAM8, 32}}) {
        PcodellNode *tree = shifted(o.conv, o.shr, access(o.ind), o.count);
        EXPECT_LT(cost(tree, NT_wreg), 10000) << o.count;
        EXPECT_TRUE(rule(tree, NT_wreg) != 910 && (rule(tree, NT_wreg) < 1421 || rule(tree, NT_wreg) > 1426))
            << o.count << " " << rule(tree, NT_wreg);
    }
}

TEST_F(ConversionLabelTest, WideningsAndConstants)
{
    // W: the sum of two bytes (wreg 3), an rv8ram8 at 4 and no value in place below 100.
    auto sum = [this] { return node(I_ADD8, access(), banked()); };
    PcodellNode *signedSum = label(node(I_C8TO16S, sum()));
    EXPECT_EQ(cost(signedSum->left, NT_rv8ram8), 4);
    PcodellNode *unsignedSum = label(node(I_C8TO32U, sum()));
    PcodellNode *constant = label(node(I_C8TO16S, cnst(I_CNST8, 0x80)));
    PcodellNode *accessByte = label(node(I_C8TO16U, access()));
    PcodellNode *bankedByte = label(node(I_C8TO16U, banked()));
    const Recorded cases[] = {
        // Of the two rules "rv16ram8: I_C8TO16S(rv8ram8)" the second (2347, one more) never wins.
        {"(int) of a computed char", signedSum, NT_rv16ram8, 7, 2321},
        {"(unsigned long) of a computed char", unsignedSum, NT_rv32ram8, 7, 2320},
        {"(int) of a constant", constant, NT_cnst16, 0, 2356},
        {"(int) of a constant", constant, NT_rv16ram8, 4, 2596},
        {"(int) of a constant", constant, NT_rv16ram16, 5, 2597},
        // The zero-extensions that feed the hardware multiply come first.
        {"(unsigned) of an access byte", accessByte, NT_i_v16c8to16ram8, 0, 706},
        {"(unsigned) of an access byte", accessByte, NT_i_v16wreg, 1, 708},
        {"(unsigned) of a banked byte", bankedByte, NT_i_v16c8to16ram16, 0, 707},
        {"(unsigned) of a banked byte", bankedByte, NT_rv16ram16, 4, 2306},
        {"(unsigned) of a banked byte", bankedByte, NT_rv16ram8, 3, 2312},
        // Constants fold through the float conversions too.
        {"(float) of an int constant", label(node(I_C16STOF, cnst(I_CNST16, 7))), NT_cnstF, 0, 2377},
        {"(char) of a float constant", label(node(I_CFTO8, node(I_CNSTF))), NT_cnst8, 0, 2382},
        {"(float) of a banked unsigned char", label(node(I_C8UTOF, banked())), NT_aargFresult, 4, 1597},
        {"(long) of a banked float", label(node(I_CFTO32, banked(I_IND32RAM16))), NT_aarg32result, 10, 1586},
    };
    for (const Recorded &r : cases)
        expectRecorded(r);
}

TEST_F(ConversionLabelTest, NarrowingsKeepTheLowPartOfTheObject)
{
    const Recorded cases[] = {
        {"(char) of a near int", label(node(I_C16TO8, access(I_IND16RAM8))), NT_obj8ram8, 0, 2261},
        {"(char) of an int", label(node(I_C16TO8, banked(I_IND16RAM16))), NT_obj8ram16, 0, 2260},
        {"(char) of a far program-memory int", label(node(I_C16TO8, node(I_IND16ROM24, node(I_IDROM24)))),
         NT_obj8rom24, 0, 2258},
        {"(int) of a program-memory short long", label(node(I_C24TO16, node(I_IND24ROM16, node(I_IDROM16)))),
         NT_obj16rom16, 0, 2270},
        {"(int) of a far program-memory short long", label(node(I_C24TO16, node(I_IND24ROM24, node(I_IDROM24)))),
         NT_obj16rom24, 0, 2271},
        {"(short long) of a long in program memory", label(node(I_C32TO24, node(I_IND32ROM16, node(I_IDROM16)))),
         NT_obj24rom16, 0, 2279},
        {"(char) of a long through a pointer", label(node(I_C32TO8, node(I_IND32RAM16, banked(I_IND16RAM16)))),
         NT_v8indf0, 4, 2282},
        {"(int) of a long through a pointer into program memory",
         label(node(I_C32TO16, node(I_IND32ROM16, banked(I_IND16RAM16)))), NT_v16rom, 4, 2299},
        {"(char) of a constant", label(node(I_C32TO8, cnst(I_CNST32, 0x12345678))), NT_cnst8, 0, 2370},
        // The low byte of a product in PRODL.
        {"(char) of a product",
         label(node(I_C16TO8, node(I_MUL16U, node(I_C8TO16U, access()), node(I_C8TO16U, access()))))
         , NT_prodl, 2, 2305},
    };
    for (const Recorded &r : cases)
        expectRecorded(r);
    // No 8-bit program-memory value comes of a 16-bit one.
    PcodellNode *rom = label(node(I_C16TO8, node(I_IND16ROM16, banked(I_IND16RAM16))));
    EXPECT_EQ(cost(rom->left, NT_v16rom), 4);
    EXPECT_EQ(cost(rom, NT_v8rom), kNoCost);
}

}  // namespace
