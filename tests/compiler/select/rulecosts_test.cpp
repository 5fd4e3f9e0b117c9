// The conditional and dynamic costs of the selection grammar's rules on
// built trees: constants read unsigned at the rule's width, increment
// amounts, bit-field widths, sizes and switch tables, and the choices they
// make between rules.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "matcher_fixture.h"
#include "trnswitch.h"

namespace {

// What one nonterminal of a labelled node must hold.
struct Want {
    int nt;
    int cost;
    int rule;  // 0: any rule
};

class RuleCostTest : public MatcherTest {
protected:
    // A = I_IND8RAM8(I_IDRAM8) and B = I_IND8RAM16(I_IDRAM16), bytes in the
    // access bank and anywhere in RAM; W = I_ADD8(A,B), a byte in W at 3.
    PcodellNode *A() { return access(); }
    PcodellNode *B() { return banked(); }
    PcodellNode *W() { return node(I_ADD8, A(), B()); }

    PcodellNode *c8(uint32_t value) { return cnst(I_CNST8, value); }
    PcodellNode *c16(uint32_t value) { return cnst(I_CNST16, value); }

    // An increment or decrement of the object by the amount.
    PcodellNode *step(int opcode, PcodellNode *object, uint32_t amount)
    {
        PcodellNode *n = node(opcode, object);
        n->data.expr.step = amount;
        return n;
    }
    // A bit-field of the given width over the object.
    PcodellNode *field(int opcode, PcodellNode *object, int width)
    {
        PcodellNode *n = node(opcode, object);
        n->data.expr.member.bitWidth = width;
        return n;
    }
    // A switch on the value over a table of these case values.
    PcodellNode *switchOn(int opcode, PcodellNode *value, const std::vector<uint32_t> &values)
    {
        tables.push_back(std::make_unique<SwitchRecord>());
        SwitchRecord *table = tables.back().get();
        cases.push_back(std::make_unique<std::vector<CaseEntry>>(values.size()));
        std::vector<CaseEntry> &entries = *cases.back();
        for (size_t i = 0; i < entries.size(); ++i) {
            entries[i].value = values[i];
            entries[i].next = i + 1 < entries.size() ? &entries[i + 1] : nullptr;
        }
        table->cases = entries.empty() ? nullptr : &entries[0];
        PcodellNode *n = node(opcode, value);
        n->data.sw.table = table;
        return n;
    }
    // A move or a return of an aggregate of the given size.
    PcodellNode *moveX(PcodellNode *to, PcodellNode *from, int32_t size)
    {
        PcodellNode *n = node(I_MOVX, to, from);
        n->size = size;
        n->data.expr.size = size;
        return n;
    }
    PcodellNode *aggregate(int32_t size) { return sized(node(I_INDXRAM16, node(I_IDRAM16)), size); }
    PcodellNode *frameAggregate(int32_t size) { return sized(node(I_INDXRAM16, node(I_IDSTK)), size); }
    static PcodellNode *sized(PcodellNode *n, int32_t size)
    {
        n->size = size;
        n->data.expr.size = size;
        return n;
    }

    struct Case {
        const char *what;
        std::function<PcodellNode *()> tree;
        std::vector<Want> wants;
    };
    // Labels each case's tree and checks the costs and rules it names; a
    // cost of kNoCost means the node does not derive that nonterminal.
    void check(const std::vector<Case> &list)
    {
        for (const Case &c : list) {
            PcodellNode *n = label(c.tree());
            for (const Want &w : c.wants) {
                EXPECT_EQ(cost(n, w.nt), w.cost) << c.what << ": " << sNtNames[w.nt];
                if (w.rule != 0) {
                    EXPECT_EQ(rule(n, w.nt), w.rule) << c.what << ": " << sNtNames[w.nt];
                }
            }
        }
    }

    std::vector<std::unique_ptr<SwitchRecord>> tables;
    std::vector<std::unique_ptr<std::vector<CaseEntry>>> cases;
};

TEST_F(RuleCostTest, CallsReturnsAndIdentifiers)
{
    check({
        {"the byte W", [&] { return W(); }, {{NT_wreg, 3, 116}}},
        // 2499 records first at 6, 2507 replaces it.
        {"return W", [&] { return node(I_RET8, W()); }, {{NT_stmt, 5, 2507}}},
        // The returned constant costs 1 whatever it is (its result constant is 0 while labelling).
        {"return 0x12", [&] { return node(I_RET8, c8(0x12)); }, {{NT_stmt, 1, 2498}}},
        {"return 0xFF", [&] { return node(I_RET8, c8(0xFF)); }, {{NT_stmt, 1, 2498}}},
        {"direct 16-bit call", [&] { return node(I_CALL16, node(I_IDROM16), node(I_NOP)); },
         {{NT_prod, 2, 2390}, {NT_rv16ram16, 2, 2392}}},
        {"direct 16-bit call, 24-bit address", [&] { return node(I_CALL16, node(I_IDROM24), node(I_NOP)); },
         {{NT_prod, 2, 2390}, {NT_rv16ram16, 6, 709}}},
        {"return of 4 bytes",
         [&] {
             PcodellNode *n = node(I_RETX, aggregate(4));
             n->data.stmt.retSize = 4;
             return n;
         },
         {{NT_stmt, 11, 2506}}},
        {"return of 1 byte as an aggregate",
         [&] {
             PcodellNode *n = node(I_RETX, aggregate(1));
             n->data.stmt.retSize = 1;
             return n;
         },
         {{NT_stmt, 5, 2506}}},
        // A very large aggregate is still returned: the size term is held at its limit.
        {"return of 40000 bytes",
         [&] {
             PcodellNode *n = node(I_RETX, aggregate(40000));
             n->data.stmt.retSize = 40000;
             return n;
         },
         {{NT_stmt, 16000, 2506}}},
        {"return without I_NOP", [&] { return node(I_RET, c8(1)); }, {{NT_stmt, kNoCost, 0}}},
    });
}

TEST_F(RuleCostTest, ComplementsAndShifts)
{
    check({
        {"access byte >> 4", [&] { return node(I_SHR8, A(), c8(4)); }, {{NT_wreg, 2, 385}}},
        {"banked byte >> 4", [&] { return node(I_SHR8, B(), c8(4)); }, {{NT_wreg, 3, 386}}},
        {"access byte >> 1", [&] { return node(I_SHR8, A(), c8(1)); }, {{NT_wreg, 2, 391}}},
        {"access byte >> 3", [&] { return node(I_SHR8, A(), c8(3)); }, {{NT_wreg, 5, 379}}},
        {"access byte << 4", [&] { return node(I_SHL8, A(), c8(4)); }, {{NT_wreg, 2, 387}}},
        {"W << 1", [&] { return node(I_SHL8, W(), c8(1)); }, {{NT_wreg, 4, 389}}},
        {"W << 2", [&] { return node(I_SHL8, W(), c8(2)); }, {{NT_wreg, 7, 380}}},
        // 399 replaces 398 for a count of 1; with 2 it costs 10000 and 398 stays.
        {"access <<= 1", [&] { return node(I_SHL8A, A(), c8(1)); }, {{NT_v8ram8, 2, 399}}},
        {"access <<= 2", [&] { return node(I_SHL8A, A(), c8(2)); }, {{NT_v8ram8, 6, 398}}},
        {"banked <<= 1", [&] { return node(I_SHL8A, B(), c8(1)); }, {{NT_v8ram16, 3, 400}}},
        // A count byte of 0x101's low byte is 1: only the byte is read.
        {"W << (count byte 1 of 0x101)", [&] { return node(I_SHL8, W(), c8(0x101)); }, {{NT_wreg, 4, 389}}},
        {"(unsigned)W << 8",
         [&] { return node(I_SHL16, node(I_C8TO16U, W()), c8(8)); },
         {{NT_rv16ram8, 5, 912}, {NT_rv16ram16, 6, 913}}},
        {"(int)W << 8", [&] { return node(I_SHL16, node(I_C8TO16S, W()), c8(8)); },
         {{NT_rv16ram8, 5, 914}, {NT_rv16ram16, 6, 915}}},
        // Another count: 912 costs 10000 and the general shift of a temporary wins.
        {"(unsigned)W << 7", [&] { return node(I_SHL16, node(I_C8TO16U, W()), c8(7)); },
         {{NT_rv16ram8, 116, 902}}},
        {"1 << W", [&] { return node(I_SHL16, c16(1), W()); }, {{NT_prod, 5, 950}}},
        {"~(1 << W)", [&] { return node(I_COM16, node(I_SHL16, c16(1), W())); },
         {{NT_prod, 7, 951}}},
        // Not a one-bit mask: the complement of a value in a destination;
        // nothing else derives prod, so 951 keeps it at the penalty.
        {"~(2 << W)", [&] { return node(I_COM16, node(I_SHL16, c16(2), W())); },
         {{NT_rv16ram8, 17, 883}, {NT_prod, 10003, 951}}},
        {"(long)W << 8", [&] { return node(I_SHL32, node(I_C8TO32U, W()), c8(8)); },
         {{NT_rv32ram8, 5, 1427}, {NT_rv32ram16, 6, 1428}}},
        {"(long)W << 16", [&] { return node(I_SHL32, node(I_C8TO32U, W()), c8(16)); },
         {{NT_rv32ram8, 5, 1429}, {NT_rv32ram16, 6, 1430}}},
        {"(long)W << 24", [&] { return node(I_SHL32, node(I_C8TO32U, W()), c8(24)); },
         {{NT_rv32ram8, 5, 1431}, {NT_rv32ram16, 6, 1432}}},
        {"(long)(signed)W << 24", [&] { return node(I_SHL32, node(I_C8TO32S, W()), c8(24)); },
         {{NT_rv32ram8, 5, 1433}, {NT_rv32ram16, 6, 1434}}},
        // The sign-extended byte has the idiom for 24 only.
        {"(long)(signed)W << 16", [&] { return node(I_SHL32, node(I_C8TO32S, W()), c8(16)); },
         {{NT_rv32ram8, 125, 1417}}},
    });
}

TEST_F(RuleCostTest, WideShiftOfAValueReadThroughAPointer)
{
    // The pointer in the access bank is read into a destination at 4; the
    // count is read as the I_CNST8's whole word.
    auto shr = [&](int ind, uint32_t count) {
        return node(I_SHR32, node(ind, node(I_IND16RAM8, node(I_IDRAM8))), c8(count));
    };
    check({
        {"*near >> 8", [&] { return shr(I_IND32RAM8, 8); }, {{NT_rv32ram8, 12, 1456}, {NT_rv32ram16, 12, 1457}}},
        {"*p >> 8", [&] { return shr(I_IND32RAM16, 8); }, {{NT_rv32ram8, 12, 1458}, {NT_rv32ram16, 12, 1459}}},
        {"*near >> 16", [&] { return shr(I_IND32RAM8, 16); }, {{NT_rv32ram8, 12, 1460}, {NT_rv32ram16, 12, 1461}}},
        {"*p >> 16", [&] { return shr(I_IND32RAM16, 16); }, {{NT_rv32ram8, 12, 1462}, {NT_rv32ram16, 12, 1463}}},
        // The byte is 8, the word 0x108: not a count of 8 for these rules.
        {"*p >> (word 0x108)", [&] { return shr(I_IND32RAM16, 0x108); }, {{NT_rv32ram8, 125, 1452}}},
        // Another count: the general shift of a temporary.
        {"*p >> 24", [&] { return shr(I_IND32RAM16, 24); }, {{NT_rv32ram8, 125, 1452}}},
    });
}

TEST_F(RuleCostTest, BitFieldsAndSwitches)
{
    std::vector<uint32_t> many32(4000, 7);
    check({
        {"1-bit field in the access bank", [&] { return field(I_BITFRAM8, A(), 1); },
         {{NT_bitfram8, 0, 2041}, {NT_bitfram8_one, 0, 2221}}},
        {"2-bit field in the access bank", [&] { return field(I_BITFRAM8, A(), 2); },
         {{NT_bitfram8, 0, 2041}, {NT_bitfram8_one, 10000, 2221}}},
        {"1-bit field of a banked byte", [&] { return field(I_BITFRAM16, B(), 1); },
         {{NT_bitfram16_one, 0, 2226}}},
        {"switch on W, 5 cases", [&] { return switchOn(I_SWITCH8, W(), {1, 2, 3, 4, 5}); },
         {{NT_stmt, 18, 2251}}},
        {"16-bit switch, access", [&] { return switchOn(I_SWITCH16, access(I_IND16RAM8), {1, 2, 0x100}); },
         {{NT_stmt, 13, 2252}}},
        {"16-bit switch, banked", [&] { return switchOn(I_SWITCH16, banked(I_IND16RAM16), {1, 2, 0x100}); },
         {{NT_stmt, 14, 2253}}},
        {"16-bit switch without cases, banked", [&] { return switchOn(I_SWITCH16, banked(I_IND16RAM16), {}); },
         {{NT_stmt, 1, 2253}}},
        {"24-bit switch, access", [&] { return switchOn(I_SWITCH24, access(I_IND24RAM8), {1, 2}); },
         {{NT_stmt, 16, 2254}}},
        {"24-bit switch, banked", [&] { return switchOn(I_SWITCH24, banked(I_IND24RAM16), {1, 2}); },
         {{NT_stmt, 17, 2255}}},
        {"32-bit switch, banked", [&] { return switchOn(I_SWITCH32, banked(I_IND32RAM16), {1}); },
         {{NT_stmt, 11, 2257}}},
        // Held at 16000: 40000 would derive nothing.
        {"32-bit switch of 4000 cases, access", [&] { return switchOn(I_SWITCH32, access(I_IND32RAM8), many32); },
         {{NT_stmt, 16000, 2256}}},
        {"32-bit switch of 4000 cases, banked", [&] { return switchOn(I_SWITCH32, banked(I_IND32RAM16), many32); },
         {{NT_stmt, 16001, 2257}}},
        {"24-bit switch of 4096 cases, banked",
         [&] { return switchOn(I_SWITCH24, banked(I_IND24RAM16), std::vector<uint32_t>(4096, 1)); },
         {{NT_stmt, 16001, 2255}}},
        {"16-bit switch of 6600 cases, access",
         [&] { return switchOn(I_SWITCH16, access(I_IND16RAM8), std::vector<uint32_t>(6600, 0x8000)); },
         {{NT_stmt, 16000, 2252}}},
    });
}

TEST_F(RuleCostTest, AddAndSubtract)
{
    check({
        {"two constants", [&] { return node(I_ADD8, c8(1), c8(2)); }, {{NT_wreg, 2, 113}}},
        {"address plus constant", [&] { return node(I_ADD16, node(I_IDRAM16), c16(4)); }, {{NT_pram16, 0, 2513}}},
        // The byte-combining idiom takes the count 16 only.
        {"(long)W << 16 + (unsigned long)prod",
         [&] {
             return node(I_ADD32, node(I_SHL32, node(I_C8TO32U, W()), c8(16)),
                         node(I_C16TO32U, node(I_CALL16, node(I_IDROM16), node(I_NOP))));
         },
         {{NT_rv32ram8, 14, 1203}, {NT_tmp32, 11, 1204}}},
    });
}

TEST_F(RuleCostTest, IncrementsAndDecrements)
{
    check({
        {"++ access 16-bit, amount 1", [&] { return step(I_PREINC16RAM, access(I_IND16RAM8), 1); },
         {{NT_v16ram8, 2, 774}}},
        // 774 records first at 10000, 776 replaces it.
        {"++ access 16-bit, amount 2", [&] { return step(I_PREINC16RAM, access(I_IND16RAM8), 2); },
         {{NT_v16ram8, 4, 776}}},
        {"++ banked 16-bit, amount 1", [&] { return step(I_PREINC16RAM, banked(I_IND16RAM16), 1); },
         {{NT_v16ram16, 3, 775}}},
        // The amount is unsigned: 0x80000000 is above 1.
        {"++ banked 16-bit, amount 0x80000000",
         [&] { return step(I_PREINC16RAM, banked(I_IND16RAM16), 0x80000000u); },
         {{NT_v16ram16, 5, 777}}},
        {"post ++ access, amount 1", [&] { return step(I_PSTINC16RAM, access(I_IND16RAM8), 1); },
         {{NT_stmt, 2, 778}, {NT_rv16ram16, 6, 780}}},
        {"post ++ access, amount 2", [&] { return step(I_PSTINC16RAM, access(I_IND16RAM8), 2); },
         {{NT_stmt, 4, 782}, {NT_rv16ram16, 8, 784}}},
        {"post -- banked, amount 1", [&] { return step(I_PSTDEC16RAM, banked(I_IND16RAM16), 1); },
         {{NT_stmt, 3, 791}, {NT_rv16ram16, 7, 793}}},
        {"post -- banked, amount 3", [&] { return step(I_PSTDEC16RAM, banked(I_IND16RAM16), 3); },
         {{NT_stmt, 5, 795}, {NT_rv16ram16, 9, 797}}},
        {"++ access 24-bit, amount 1", [&] { return step(I_PREINC24RAM, access(I_IND24RAM8), 1); },
         {{NT_v24ram8, 4, 1062}}},
        {"++ access 24-bit, amount 4", [&] { return step(I_PREINC24RAM, access(I_IND24RAM8), 4); },
         {{NT_v24ram8, 7, 1064}}},
        {"-- access 24-bit, amount 2", [&] { return step(I_PREDEC24RAM, access(I_IND24RAM8), 2); },
         {{NT_v24ram8, 6, 1076}}},
        {"-- banked 32-bit, amount 1", [&] { return step(I_PREDEC32RAM, banked(I_IND32RAM16), 1); },
         {{NT_v32ram16, 5, 1321}}},
        {"-- banked 32-bit, amount 2", [&] { return step(I_PREDEC32RAM, banked(I_IND32RAM16), 2); },
         {{NT_v32ram16, 7, 1323}}},
        {"post -- access 32-bit, amount 1", [&] { return step(I_PSTDEC32RAM, access(I_IND32RAM8), 1); },
         {{NT_stmt, 4, 1324}, {NT_rv32ram16, 10, 1326}}},
        {"post -- access 32-bit, amount 2", [&] { return step(I_PSTDEC32RAM, access(I_IND32RAM8), 2); },
         {{NT_stmt, 6, 1328}, {NT_rv32ram16, 12, 1330}}},
        // Not 1542 (20): 1537 reaches the banked float through "rv16ram8: pram16" first, at 18.
        {"post ++ of a banked float", [&] { return step(I_PSTINCFRAM, banked(I_IND32RAM16), 1); },
         {{NT_stmt, 16, 1540}, {NT_rv32ram16, 18, 1537}}},
    });
}

TEST_F(RuleCostTest, MovesOfAggregatesAndBitFields)
{
    auto bit8 = [&](int width) { return node(I_IND8RAM8, field(I_BITFRAM8, A(), width)); };
    check({
        {"3 bytes, banked to banked", [&] { return moveX(aggregate(3), aggregate(3), 3); },
         {{NT_vXram16, 6, 69}}},
        {"10 bytes to a frame object", [&] { return moveX(frameAggregate(10), aggregate(10), 10); },
         {{NT_stmt, 34, 93}, {NT_rvXram8, 34, 94}}},
        {"1-bit field to 1-bit field", [&] { return node(I_MOV8, bit8(1), bit8(1)); }, {{NT_stmt, 6, 2011}}},
        {"3-bit field from a 1-bit field", [&] { return node(I_MOV8, bit8(3), bit8(1)); }, {{NT_stmt, 8, 2091}}},
        {"1-bit field from a 3-bit field", [&] { return node(I_MOV8, bit8(1), bit8(3)); }, {{NT_stmt, 8, 2091}}},
        {"1-bit field from the complement of one",
         [&] { return node(I_MOV8, bit8(1), node(I_COM8, bit8(1))); }, {{NT_stmt, 6, 2014}}},
        {"1-bit field from the negated test of one",
         [&] { return node(I_MOV8, bit8(1), node(I_LNOT, node(I_TST8, bit8(1)))); }, {{NT_stmt, 6, 2022}}},
    });
}

TEST_F(RuleCostTest, TestsOfMaskedValues)
{
    auto tst8 = [&](PcodellNode *l, PcodellNode *r) { return node(I_TST8, node(I_BAND8, l, r)); };
    auto tst16 = [&](uint32_t mask) {
        return node(I_TST16, node(I_BAND16, banked(I_IND16RAM16), c16(mask)));
    };
    check({
        {"access & 0x10", [&] { return tst8(A(), c8(0x10)); }, {{NT_bool, 1, 1848}, {NT_nbool, 1, 1849}}},
        // 0x80 is -128 as the node's int8: one bit all the same.
        {"access & 0x80", [&] { return tst8(A(), c8(0x80)); }, {{NT_bool, 1, 1848}, {NT_nbool, 1, 1849}}},
        {"access & 0x30", [&] { return tst8(A(), c8(0x30)); },
         {{NT_bnzero, 2, 1842}, {NT_bool, 3, 1683}, {NT_nbool, 3, 0}}},
        {"access & 0", [&] { return tst8(A(), c8(0)); }, {{NT_bnzero, 2, 1842}, {NT_bool, 3, 1683}}},
        {"banked & 4", [&] { return tst8(B(), c8(4)); }, {{NT_bool, 2, 1850}, {NT_nbool, 2, 1851}}},
        {"1 & W", [&] { return tst8(c8(1), W()); }, {{NT_bool, 4, 1846}, {NT_nbool, 4, 1847}}},
        {"8 & access", [&] { return tst8(c8(8), A()); }, {{NT_bool, 1, 1852}, {NT_nbool, 1, 1853}}},
        {"0x40 & banked", [&] { return tst8(c8(0x40), B()); }, {{NT_bool, 2, 1854}, {NT_nbool, 2, 1855}}},
        {"banked & 0x0100", [&] { return tst16(0x0100); }, {{NT_bnzero, 2, 638}}},
        {"banked & 0x0001", [&] { return tst16(0x0001); }, {{NT_bnzero, 3, 636}}},
        // Both bytes tested: neither condition holds, the masked value goes through a temporary.
        {"banked & 0x0101", [&] { return tst16(0x0101); }, {{NT_bnzero, 109, 0}}},
        // A mask of 0 satisfies both tests; 638 (2) replaces 636 (3).
        {"banked & 0", [&] { return tst16(0); }, {{NT_bnzero, 2, 638}}},
        {"access & 0", [&] { return node(I_TST16, node(I_BAND16, access(I_IND16RAM8), c16(0))); },
         {{NT_bnzero, 2, 635}}},
        {"access & 0xFF00", [&] { return node(I_TST16, node(I_BAND16, access(I_IND16RAM8), c16(0xFF00))); },
         {{NT_bnzero, 2, 637}}},
    });
}

TEST_F(RuleCostTest, ATestOfAPostDecrementTakesTheAmountOne)
{
    // Rules 798 and 799 decrement by one: another amount takes the decrement's own rules.
    auto test = [&](PcodellNode *object, uint32_t amount) {
        return node(I_TST16, step(I_PSTDEC16RAM, object, amount));
    };
    check({
        {"access, amount 1", [&] { return test(access(I_IND16RAM8), 1); }, {{NT_bnzero, 6, 798}}},
        {"banked, amount 1", [&] { return test(banked(I_IND16RAM16), 1); }, {{NT_bnzero, 7, 799}}},
        {"access, amount 2", [&] { return test(access(I_IND16RAM8), 2); }, {{NT_bnzero, 111, 0}}},
        {"banked, amount 2", [&] { return test(banked(I_IND16RAM16), 2); }, {{NT_bnzero, 112, 0}}},
    });
}

TEST_F(RuleCostTest, Compares)
{
    check({
        {"access < 0", [&] { return node(I_LT8S, A(), c8(0)); }, {{NT_bool, 1, 1741}}},
        {"access < 5", [&] { return node(I_LT8S, A(), c8(5)); }, {{NT_bncarry, 7, 1703}, {NT_bool, 8, 0}}},
        {"banked 16-bit < 0", [&] { return node(I_LT16S, banked(I_IND16RAM16), c16(0)); },
         {{NT_bool, 2, 1743}}},
        {"access 16-bit < 0", [&] { return node(I_LT16S, access(I_IND16RAM8), c16(0)); },
         {{NT_bool, 1, 1742}}},
        {"banked 16-bit < 300", [&] { return node(I_LT16S, banked(I_IND16RAM16), c16(300)); },
         {{NT_bncarry, 8, 1738}, {NT_bool, 9, 0}}},
        {"access 24-bit > constant", [&] { return node(I_GT24U, access(I_IND24RAM8), cnst(I_CNST24, 5)); },
         {{NT_bool, 2, 1766}}},
        {"access 24-bit < 0", [&] { return node(I_LT24S, access(I_IND24RAM8), cnst(I_CNST24, 0)); },
         {{NT_bool, 1, 1744}}},
        {"banked 32-bit < 0", [&] { return node(I_LT32S, banked(I_IND32RAM16), cnst(I_CNST32, 0)); },
         {{NT_bool, 1, 1747}}},
        // The whole word is compared: a bit above the low 16 is not 0.
        {"banked 32-bit < 0x10000", [&] { return node(I_LT32S, banked(I_IND32RAM16), cnst(I_CNST32, 0x10000)); },
         {{NT_bool, 124, 0}}},
    });
}

TEST_F(RuleCostTest, MultiplyAndDivide)
{
    check({
        {"access * 2", [&] { return node(I_MUL8S, A(), c8(2)); }, {{NT_wreg, 2, 177}}},
        {"access * 3", [&] { return node(I_MUL8S, A(), c8(3)); }, {{NT_prodl, 2, 168}, {NT_wreg, 3, 0}}},
        {"2 * banked, unsigned", [&] { return node(I_MUL8U, c8(2), B()); }, {{NT_wreg, 2, 186}}},
        {"W * 2", [&] { return node(I_MUL8S, W(), c8(2)); }, {{NT_wreg, 5, 175}}},
        // -1 is stored as the byte 0xFF.
        {"banked *= -1", [&] { return node(I_MUL8AS, B(), c8(0xFF)); }, {{NT_v8ram16, 2, 190}, {NT_stmt, 2, 12}}},
        {"banked *= 1", [&] { return node(I_MUL8AS, B(), c8(1)); }, {{NT_v8ram16, 5, 0}}},
        {"access 16-bit /= 3", [&] { return node(I_DIV16AS, access(I_IND16RAM8), c16(3)); },
         {{NT_v16ram16, 9, 732}}},
    });
}

}  // namespace
