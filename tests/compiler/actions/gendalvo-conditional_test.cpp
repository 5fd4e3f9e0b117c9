// The condition rules on built nodes: branches, the forms of a condition,
// compares and tests, short-circuit operators, conditions as values and the
// conditional operator.
//
// Every condition row goes through expectConditions: the condition's action,
// then its consumer as the I_IF rules are (through "nbool: bool" for a bool).
// Besides the golden lines it checks what every consumer relies on: the
// consumer's first record follows the condition's last one directly, a
// bool or nbool ends in a skip of exactly that record, and no literal branch
// of the condition lands past the record the consumer's first one skips to.
#include "actions_fixture.h"

#include <functional>

#include "gendalvo-conditional.h"
#include "seqlines.h"
#include "targetsymbols.h"

namespace {

// Runs chosen rules' actions directly on hand-built trees, so no matcher takes part: the rule
// number decides the code, and the tree supplies the operands, labels and constants that the
// action reads. A test builds CondRow entries, mostly through cond() and cmp(), and hands them to
// expectConditions, which emits the condition and then the consumer from consume() in one capture.
class ActCondTest : public ActionTest {
protected:
    // Googletest calls this before every test, so a test starts with its own variables and target
    // label. Variables declared with V_FAR are expected to be reached through MOVLB and access bit
    // 1, the others with access bit 0 and no MOVLB. The multi-byte sizes have two names in one or
    // both kinds, so a compare can be given two different operands of the same kind.
    void SetUp() override
    {
        ActionTest::SetUp();
        x = var("x");
        c = var("c", 1, V_FAR | V_SIGNED);
        i = var("i", 2);
        j = var("j", 2, V_FAR);
        s = var("s", 3);
        t = var("t", 3, V_FAR);
        k = var("k", 2);
        n = var("n", 2, V_FAR);
        u = var("u", 3, V_FAR);
        l = var("l", 4);
        m = var("m", 4, V_FAR);
        q = var("q", 4);
        r = var("r", 4, V_FAR);
        target = label("target");
    }

    // The form of a condition: what its consumer appends.
    enum class Form { Bool, NBool, C, NC, Z, NZ };

    // One table entry for expectConditions. `form` must agree with the rule that `emit` runs,
    // because it selects the consumer: a rule that leaves its answer in Z but is entered as NC
    // would be followed by OC_BNC and fail. `code` holds the condition's own lines without the
    // consumer's, which expectConditions appends.
    struct CondRow {
        std::string name;
        std::function<PcodellNode *()> emit;    // runs the condition's actions, returns its node
        Form form;
        std::vector<std::string> code;          // the condition's lines
    };

    // A condition made by one rule's post-action.
    static std::function<PcodellNode *()> cond(int rule, PcodellNode *p)
    {
        // The tree is built when the row table is built, before the capture starts. Just the
        // post-action runs inside the capture, and the node is returned because the consumer is
        // built on top of it. Both captures are by value, since the lambda outlives this call.
        return [rule, p] {
            runPost(rule, p);
            return p;
        };
    }

    // The consumer: an I_IF on the condition, and its lines.
    std::vector<std::string> consume(Form form, PcodellNode *condition)
    {
        // The I_IF is made around the same condition node that the rule ran on, and it needs its
        // label before the action runs, since the expected branch names `target`.
        PcodellNode *branch = node(I_IF, condition);
        branch->data.stmt.label = target;
        switch (form) {
        case Form::Bool:
            // A bool skips the next record when the condition holds, but the branch to `target`
            // must be reached in that case. Rule 1660 puts OC_BRANCH 2 between them: a true
            // condition skips it and runs the branch to `target`, a false one runs it and hops
            // over that branch. An nbool skips when the condition is false, so its branch can
            // follow directly.
            runPost(1660, condition);
            runPost(1630, branch);
            return {"OC_BRANCH 2", "OC_BRANCH target"};
        case Form::NBool:
            runPost(1630, branch);
            return {"OC_BRANCH target"};
        case Form::C:
            runPost(1634, branch);
            return {"OC_BC target"};
        case Form::NC:
            runPost(1635, branch);
            return {"OC_BNC target"};
        case Form::Z:
            runPost(1636, branch);
            return {"OC_BZ target"};
        case Form::NZ:
            runPost(1637, branch);
            return {"OC_BNZ target"};
        }
        // Each Form has a case that returns, so control gets here just for a value outside the
        // enumeration. A new Form needs its own case above, or its rows would expect no consumer
        // at all.
        return {};
    }

    // Tells whether a printed line can pass over exactly the next record. Real skip instructions
    // are recognised by mnemonic; a branch counts when its distance is 2, because distances are
    // counted from the branch itself. So "OC_BNC 2" is accepted and "OC_BNZ 3" is not.
    static bool isSkip(const std::string &line)
    {
        static const char *const kSkips[] = {"cpfseq", "cpfsgt", "cpfslt", "tstfsz", "btfsc",
                                             "btfss",  "decfsz", "dcfsnz", "incfsz", "infsnz"};
        // rfind with position 0 tests for a prefix. The added space makes the whole mnemonic
        // match, not just its beginning.
        for (const char *skip : kSkips) {
            if (line.rfind(std::string(skip) + " ", 0) == 0)
                return true;
        }
        // The length test stands before compare() so that size() - 2 cannot wrap around. The space
        // in " 2" matters: without it a distance such as 12 would pass as a skip.
        return line.rfind("OC_B", 0) == 0 && line.size() > 2 && line.compare(line.size() - 2, 2, " 2") == 0;
    }

    // Emits each row's condition and consumer into one capture, finds the border between them, and
    // checks the lines, the border, the final skip and the literal branches in that order. Lines
    // and records are used with the same index. A failing ASSERT leaves the function, so the rows
    // after it go unchecked, while a failing EXPECT lets them run.
    void expectConditions(const std::vector<CondRow> &rows)
    {
        for (const CondRow &row : rows) {
            SCOPED_TRACE(row.name);
            OCode *last = nullptr;
            std::vector<std::string> consumer;
            const Capture capture = runSequence([&] {
                PcodellNode *p = row.emit();
                // The tail has to be read between the two steps: after the condition has emitted
                // and before the consumer adds its records. Later it marks the border.
                last = ocListTail();
                consumer = consume(row.form, p);
            });
            // Where the condition ends: right after `last`, which is the
            // record before the capture when it emitted nothing.
            std::size_t n = 0;
            // n becomes the number of records that belong to the condition, which is also the
            // index of the consumer's first record. For "cpfseq x, 0" followed by the two consumer
            // lines it is 1. It stays 0 if `last` is not in the capture, as for rule 1765, which
            // emits nothing. The locals n and k hide the fixture's variables of the same names
            // here.
            for (std::size_t k = 0; k < capture.records.size(); ++k) {
                if (capture.records[k] == last)
                    n = k + 1;
            }
            // The whole sequence is compared first, so a wrong instruction shows up with the full
            // listing before the structural checks report on parts of it.
            std::vector<std::string> expected = row.code;
            expected.insert(expected.end(), consumer.begin(), consumer.end());
            EXPECT_EQ(capture.lines, expected) << "got:\n" << showLines(capture.lines);
            // Guards the iterator arithmetic below, where begin() + n must not pass the end of the
            // lines.
            ASSERT_LE(n, capture.lines.size());
            // The consumer's first record comes right after the condition.
            EXPECT_EQ(std::vector<std::string>(capture.lines.begin() + static_cast<std::ptrdiff_t>(n),
                                               capture.lines.end()),
                      consumer);
            // A skip form ends in a skip of that record (labels emit nothing).
            if (row.form == Form::Bool || row.form == Form::NBool) {
                std::size_t k = n;
                while (k > 0 && capture.lines[k - 1].rfind("OC_LABEL", 0) == 0)
                    --k;
                // A condition without code has no last instruction to look at. That is legal for a
                // bool that is false for every input: the consumer's OC_BRANCH 2 then simply runs.
                if (k > 0) {
                    EXPECT_TRUE(isSkip(capture.lines[k - 1])) << "ends in " << capture.lines[k - 1];
                }
            }
            // The condition's literal branches stay inside it, or reach the
            // consumer's first record or the one after it.
            for (std::size_t k = 0; k < n; ++k) {
                const OCode *record = capture.records[k];
                // Just branches with a record distance are followed. Branches to a named label,
                // such as "OC_BRANCH skip", have another branch type and are covered by the line
                // comparison.
                if (!isBranchPseudoInst(record) || record->data.branch.type != LITERAL_BRANCH)
                    continue;
                // landsOn describes the destination as "#index: line". The index is cut out
                // between '#' and ':', so "#18: OC_BRANCH target" gives 18. The ASSERT checks that
                // shape first, because stoul would throw on text without a number.
                const std::string where = landsOn(capture, k);
                const std::size_t hash = where.find('#');
                const std::size_t colon = where.find(':');
                ASSERT_TRUE(hash == 0 && colon != std::string::npos) << capture.lines[k] << " lands " << where;
                const std::size_t at = std::stoul(where.substr(1, colon - 1));
                EXPECT_LE(at, n + 1) << capture.lines[k] << " on line " << k << " lands " << where;
            }
        }
    }

    // A compare node with its operands in source order. Which operand ends up in W and which one
    // is addressed is up to the rule, not to this helper.
    PcodellNode *cmp(int opcode, PcodellNode *left, PcodellNode *right) { return node(opcode, left, right); }
    // Bare constants of the patterns (I_CNSTn) and constant kids.
    static PcodellNode *k8(uint32_t v) { return constant(UCHAR_TYPE, v, I_CNST8); }
    // The value is given as a bit pattern, so negative numbers are written in two's complement:
    // k16(0xFFFE) is the -2 of the signed rows.
    static PcodellNode *k16(uint32_t v) { return constant(INT_TYPE, v, I_CNST16); }
    static PcodellNode *k24(uint32_t v) { return constant(USHORTLONG_TYPE, v, I_CNST24); }
    static PcodellNode *k32(uint32_t v) { return constant(ULONG_TYPE, v, I_CNST32); }
    // A placeholder for an operand that is already in W. No action is run for it, so it adds no
    // code; the rule number alone tells the compare where the value is. Rows for PRODL, AARGB0 or
    // INDF0 use a bare I_NOP in the same way.
    static PcodellNode *w() { return node(I_NOP); }

    SymOffset x{}, c{}, i{}, j{}, k{}, n{}, s{}, t{}, u{}, l{}, m{}, q{}, r{};
    SymtblEntry *target = nullptr;
};

}  // namespace

// Checks the small pieces that the other tests build on: the branch an I_IF emits for each form,
// the conversions between forms, and the rules that must stay without any action.
TEST_F(ActCondTest, BranchesAndForms)
{
    // The condition below the I_IF is an empty node, because these actions emit nothing but their
    // branch. The label must be set, since the branch prints it.
    auto ifOn = [&](int rule) {
        PcodellNode *p = node(I_IF, node(I_NOP));
        p->data.stmt.label = target;
        return post(rule, p);
    };
    EXPECT_EQ(ifOn(1630), std::vector<std::string>{"OC_BRANCH target"});
    EXPECT_EQ(ifOn(1634), std::vector<std::string>{"OC_BC target"});
    EXPECT_EQ(ifOn(1635), std::vector<std::string>{"OC_BNC target"});
    EXPECT_EQ(ifOn(1636), std::vector<std::string>{"OC_BZ target"});
    EXPECT_EQ(ifOn(1637), std::vector<std::string>{"OC_BNZ target"});

    // Conversions between the forms, each a single instruction. Bit 2 of STATUS is Z and bit 0 is
    // C, so BTG on one of them inverts a condition held in that flag. A conditional branch with
    // distance 2 turns a flag into a skip: "OC_BC 2" passes over the next record when the carry is
    // set.
    const struct {
        int rule;
        std::string line;
    } forms[] = {
        {1660, "OC_BRANCH 2"},        {1661, "OC_BRANCH 2"},        {1662, "btg STATUS, 2, 0"},
        {1663, "btg STATUS, 2, 0"},   {1664, "btg STATUS, 0, 0"},   {1665, "btg STATUS, 0, 0"},
        {1678, "OC_BC 2"},            {1679, "OC_BNC 2"},           {1680, "OC_BNC 2"},
        {1681, "OC_BC 2"},            {1682, "OC_BZ 2"},            {1683, "OC_BNZ 2"},
        {1684, "OC_BNZ 2"},           {1685, "OC_BZ 2"},
    };
    for (const auto &form : forms)
        EXPECT_EQ(post(form.rule, node(I_NOP)), std::vector<std::string>{form.line}) << form.rule;

    // Tests of a condition and negations pass it on without code.
    for (int rule = 1638; rule <= 1677; ++rule) {
        // The rules 1660 to 1665 lie inside the range but do emit code, as the table above
        // expects, so they are left out of the check for missing actions.
        if (rule >= 1660 && rule <= 1665)
            continue;
        EXPECT_EQ(action(rule, PRE), nullptr) << rule;
        EXPECT_EQ(action(rule, IN), nullptr) << rule;
        EXPECT_EQ(action(rule, POST), nullptr) << rule;
    }
}

// Compares of one byte. Relations leave their answer in the carry, where clear means that the
// relation holds; equality ends in a CPFSEQ skip or in the Z flag.
TEST_F(ActCondTest, ByteCompares)
{
    // SUBWF f computes f - W and clears the carry on a borrow, so x < W needs one instruction. For
    // x > W the order is reversed with SUBFWB, which also subtracts the inverted carry; hence the
    // BSF on STATUS bit 0 first. W < 5 is done as W + 251: 4 gives 255 without carry, 5 gives 256
    // with carry. Signed rows toggle bit 7 on both sides, which maps -128..127 onto 0..255 in
    // order (-1 becomes 0x7F, 1 becomes 0x81); the variable's byte is copied to INDF1 so that the
    // variable keeps its value.
    expectConditions({
        {"banked < W (1701)", cond(1701, cmp(I_LT8U, value(c), w())), Form::NC,
         {"movlb high( c )", "subwf c, 0, 1"}},
        {"banked > W (1702)", cond(1702, cmp(I_GT8U, value(c), w())), Form::NC,
         {"movlb high( c )", "bsf STATUS, 0, 0", "subfwb c, 0, 1"}},
        {"banked < W signed (1703): MOVLB although MOVFF reads it", cond(1703, cmp(I_LT8S, value(c), w())),
         Form::NC, {"movlb high( c )", "movff c", "word2 INDF1", "btg INDF1, 7, 0", "btg WREG, 7, 0", "subwf INDF1, 0, 0"}},
        {"banked > W signed (1704)", cond(1704, cmp(I_GT8S, value(c), w())), Form::NC,
         {"movlb high( c )", "movff c", "word2 INDF1", "btg INDF1, 7, 0", "btg WREG, 7, 0", "bsf STATUS, 0, 0",
          "subfwb INDF1, 0, 0"}},
        {"access < W (1705)", cond(1705, cmp(I_LT8U, value(x), w())), Form::NC, {"subwf x, 0, 0"}},
        {"access > W (1706)", cond(1706, cmp(I_GT8U, value(x), w())), Form::NC,
         {"bsf STATUS, 0, 0", "subfwb x, 0, 0"}},
        {"PRODL < W (1707)", cond(1707, cmp(I_LT8U, node(I_NOP), w())), Form::NC, {"subwf PRODL, 0, 0"}},
        {"PRODL > W signed (1710)", cond(1710, cmp(I_GT8S, node(I_NOP), w())), Form::NC,
         {"movff PRODL", "word2 INDF1", "btg INDF1, 7, 0", "btg WREG, 7, 0", "bsf STATUS, 0, 0",
          "subfwb INDF1, 0, 0"}},
        {"7 < W (1711)", cond(1711, cmp(I_LT8U, k8(7), w())), Form::NC, {"sublw 7"}},
        {"W > 7 (1712)", cond(1712, cmp(I_GT8U, w(), k8(7))), Form::NC, {"sublw 7"}},
        {"W < 5 (1713)", cond(1713, cmp(I_LT8U, w(), k8(5))), Form::NC, {"addlw 251"}},
        {"W < 255 (1713)", cond(1713, cmp(I_LT8U, w(), k8(255))), Form::NC, {"addlw 1"}},
        // Nothing is below 0: the carry set means the relation fails.
        {"W < 0 (1713)", cond(1713, cmp(I_LT8U, w(), k8(0))), Form::NC, {"bsf STATUS, 0, 0"}},
        {"5 > W (1714)", cond(1714, cmp(I_GT8U, k8(5), w())), Form::NC, {"addlw 251"}},
        {"0 > W (1714)", cond(1714, cmp(I_GT8U, k8(0), w())), Form::NC, {"bsf STATUS, 0, 0"}},
        {"W < banked object (1715)", cond(1715, cmp(I_LT8U, w(), object(c))), Form::NC,
         {"movlb high( c )", "bsf STATUS, 0, 0", "subfwb c, 0, 1"}},
        {"W < access object (1716)", cond(1716, cmp(I_LT8U, w(), object(x))), Form::NC,
         {"bsf STATUS, 0, 0", "subfwb x, 0, 0"}},
        {"access == W (1717)", cond(1717, cmp(I_EQ8, value(x), w())), Form::Bool, {"cpfseq x, 0"}},
        {"banked == W (1718)", cond(1718, cmp(I_EQ8, value(c), w())), Form::Bool,
         {"movlb high( c )", "cpfseq c, 1"}},
        {"W == 0x80 (1719)", cond(1719, cmp(I_EQ8, w(), k8(0x80))), Form::Z, {"xorlw 128"}},
        {"3 == W (1720)", cond(1720, cmp(I_EQ8, k8(3), w())), Form::Z, {"xorlw 3"}},
        {"W == access object (1721)", cond(1721, cmp(I_EQ8, w(), object(x))), Form::Z, {"subwf x, 0, 0"}},
        {"W == banked object (1722)", cond(1722, cmp(I_EQ8, w(), object(c))), Form::Z,
         {"movlb high( c )", "subwf c, 0, 1"}},
    });
}

// Relations of two bytes: the low bytes are subtracted first and the high bytes with the borrow.
// The loads in between are MOVFF, MOVLW, MOVLB or BTG, which leave the carry alone; an instruction
// there that changes it would lose the borrow.
TEST_F(ActCondTest, SixteenBitCompares)
{
    // Puts a byte variable under an I_C8TO16U as the left operand. No action runs for the
    // conversion itself: the compare's rule takes in the whole subtree and uses a literal 0 for
    // the missing high byte. For x > i with x = 5 and i = 4, 4 - 5 borrows, then 0 - 0 - 1 borrows
    // again, and the clear carry says true.
    auto widened = [&](int opcode, SymOffset byte, SymOffset word) {
        return cmp(opcode, node(I_C8TO16U, value(byte)), value(word));
    };
    // Constants are split into bytes: 0x1234 gives 52 and 18, 300 gives 44 and 1. With i = 0x1233,
    // 0x33 - 0x34 borrows and 0x12 - 0x12 - 1 borrows too, so the carry ends clear and i < 0x1234
    // holds. In signed rows bit 7 is toggled in the high byte alone, also in the constant: -2 is
    // 0xFFFE and loads 254 and then 127 (0xFF with bit 7 toggled), and -32768 loads 0 and 0. MOVFF
    // carries full addresses, so the row for rule 1739, which reads its variable through MOVFF
    // alone, needs no MOVLB.
    expectConditions({
        {"access < banked (1723)", cond(1723, cmp(I_LT16U, value(i), value(j))), Form::NC,
         {"movff j", "word2 WREG", "subwf i, 0, 0", "movff j + 1", "word2 WREG", "subwfb i + 1, 0, 0"}},
        {"banked < banked (1724)", cond(1724, cmp(I_LT16U, value(j), value(n))), Form::NC,
         {"movlb high( j )", "movff n", "word2 WREG", "subwf j, 0, 1", "movff n + 1", "word2 WREG",
          "subwfb j + 1, 0, 1"}},
        {"banked > access (1725): the right operand is addressed", cond(1725, cmp(I_GT16U, value(j), value(i))),
         Form::NC, {"movff j", "word2 WREG", "subwf i, 0, 0", "movff j + 1", "word2 WREG", "subwfb i + 1, 0, 0"}},
        {"access > banked (1726)", cond(1726, cmp(I_GT16U, value(i), value(j))), Form::NC,
         {"movlb high( j )", "movff i", "word2 WREG", "subwf j, 0, 1", "movff i + 1", "word2 WREG",
          "subwfb j + 1, 0, 1"}},
        {"access < banked, signed (1727)", cond(1727, cmp(I_LT16S, value(i), value(j))), Form::NC,
         {"movff i + 1", "word2 INDF1", "btg INDF1, 7, 0", "movff j", "word2 WREG", "subwf i, 0, 0", "movff j + 1",
          "word2 WREG", "btg WREG, 7, 0", "subwfb INDF1, 0, 0"}},
        {"banked > banked, signed (1730)", cond(1730, cmp(I_GT16S, value(i), value(j))), Form::NC,
         {"movlb high( j )", "movff j + 1", "word2 INDF1", "btg INDF1, 7, 0", "movff i", "word2 WREG",
          "subwf j, 0, 1", "movff i + 1", "word2 WREG", "btg WREG, 7, 0", "subwfb INDF1, 0, 0"}},
        {"access < 0x1234 (1731)", cond(1731, cmp(I_LT16U, value(i), k16(0x1234))), Form::NC,
         {"movlw 52", "subwf i, 0, 0", "movlw 18", "subwfb i + 1, 0, 0"}},
        {"banked > 300 (1734)", cond(1734, cmp(I_GT16U, value(j), k16(300))), Form::NC,
         {"movlb high( j )", "movf j, 0, 1", "sublw 44", "movlw 1", "subfwb j + 1, 0, 1"}},
        {"access < an address (1735)", cond(1735, cmp(I_LT16U, value(i), object(x + 1))), Form::NC,
         {"movlw x + 1", "subwf i, 0, 0", "movlw high( x + 1 )", "subwfb i + 1, 0, 0"}},
        {"banked < an address (1736)", cond(1736, cmp(I_LT16U, value(j), object(l))), Form::NC,
         {"movlb high( j )", "movlw l", "subwf j, 0, 1", "movlw high( l )", "subwfb j + 1, 0, 1"}},
        {"banked < -2, signed (1738)", cond(1738, cmp(I_LT16S, value(j), k16(0xFFFE))), Form::NC,
         {"movlb high( j )", "movff j + 1", "word2 INDF1", "btg INDF1, 7, 0", "movlw 254", "subwf j, 0, 1",
          "movlw 127", "subwfb INDF1, 0, 0"}},
        {"banked > -32768, signed (1739): no bank, read by MOVFF", cond(1739, cmp(I_GT16S, value(j), k16(0x8000))),
         Form::NC,
         {"movff j + 1", "word2 INDF1", "btg INDF1, 7, 0", "movff j", "word2 WREG", "sublw 0", "movlw 0",
          "subfwb INDF1, 0, 0"}},
        {"banked byte > banked (1748)", cond(1748, widened(I_GT16U, c, j)), Form::NC,
         {"movlb high( c )", "movf c, 0, 1", "movlb high( j )", "subwf j, 0, 1", "movlw 0", "subwfb j + 1, 0, 1"}},
        {"access byte > access (1751)", cond(1751, widened(I_GT16U, x, i)), Form::NC,
         {"movf x, 0, 0", "subwf i, 0, 0", "movlw 0", "subwfb i + 1, 0, 0"}},
        {"banked byte < banked: the word's bank again (1752)", cond(1752, widened(I_LT16U, c, j)), Form::NC,
         {"movlb high( j )", "movf j, 0, 1", "movlb high( c )", "subwf c, 0, 1", "movlw 0", "movlb high( j )",
          "subfwb j + 1, 0, 1"}},
        {"access byte < banked (1753)", cond(1753, widened(I_LT16U, x, j)), Form::NC,
         {"movlb high( j )", "movf j, 0, 1", "subwf x, 0, 0", "movlw 0", "subfwb j + 1, 0, 1"}},
        {"banked byte < access (1754)", cond(1754, widened(I_LT16U, c, i)), Form::NC,
         {"movf i, 0, 0", "movlb high( c )", "subwf c, 0, 1", "movlw 0", "subfwb i + 1, 0, 0"}},
    });
}

// Equality over several bytes ends with Z set just when all bytes matched. A BNZ after each byte
// but the last leaves early, and Z is still clear when the consumer tests it.
TEST_F(ActCondTest, EqualityStopsAtTheFirstUnequalByte)
{
    // After equal low bytes the carry is set, so SUBWFB on the next byte subtracts nothing extra.
    // The difference goes to W, which is therefore 0 after a match: a following zero byte of the
    // constant needs no MOVLW, while 0xFFFF has to load 255 again. Branch distances count the
    // records actually emitted, so a left-out MOVLW shortens them: "OC_BNZ 3" becomes "OC_BNZ 2"
    // for 0x0012. In the variable compares of 32 bits a BNZ lands on the next BNZ, which is taken
    // as well; the constant forms jump straight to the end.
    expectConditions({
        {"access == access (1782)", cond(1782, cmp(I_EQ16, value(i), value(k))), Form::Z,
         {"movf i, 0, 0", "subwf k, 0, 0", "OC_BNZ 3", "movf i + 1, 0, 0", "subwfb k + 1, 0, 0"}},
        {"banked == access (1783)", cond(1783, cmp(I_EQ16, value(j), value(k))), Form::Z,
         {"movlb high( j )", "movf j, 0, 1", "subwf k, 0, 0", "OC_BNZ 3", "movf j + 1, 0, 1", "subwfb k + 1, 0, 0"}},
        {"banked == banked: a bank per byte (1784)", cond(1784, cmp(I_EQ16, value(j), value(n))), Form::Z,
         {"movlb high( j )", "movf j, 0, 1", "movlb high( n )", "subwf n, 0, 1", "OC_BNZ 5", "movlb high( j + 1 )",
          "movf j + 1, 0, 1", "movlb high( n + 1 )", "subwfb n + 1, 0, 1"}},
        {"access == banked (1785)", cond(1785, cmp(I_EQ16, value(i), value(j))), Form::Z,
         {"movf i, 0, 0", "movlb high( j )", "subwf j, 0, 1", "OC_BNZ 3", "movf i + 1, 0, 0", "subwfb j + 1, 0, 1"}},
        {"== 0x0012: no load of the zero high byte (1786)", cond(1786, cmp(I_EQ16, value(i), k16(0x0012))), Form::Z,
         {"movlw 18", "subwf i, 0, 0", "OC_BNZ 2", "subwfb i + 1, 0, 0"}},
        {"== -1 (1786)", cond(1786, cmp(I_EQ16, value(i), k16(0xFFFF))), Form::Z,
         {"movlw 255", "subwf i, 0, 0", "OC_BNZ 3", "movlw 255", "subwfb i + 1, 0, 0"}},
        {"== 0x8000: the high byte is loaded (1786)", cond(1786, cmp(I_EQ16, value(i), k16(0x8000))), Form::Z,
         {"movlw 0", "subwf i, 0, 0", "OC_BNZ 3", "movlw 128", "subwfb i + 1, 0, 0"}},
        {"banked == 0x0100 (1787)", cond(1787, cmp(I_EQ16, value(j), k16(0x0100))), Form::Z,
         {"movlb high( j )", "movlw 0", "subwf j, 0, 1", "OC_BNZ 3", "movlw 1", "subwfb j + 1, 0, 1"}},
        {"32 bits access (1788)", cond(1788, cmp(I_EQ32, value(l), value(q))), Form::Z,
         {"movf l, 0, 0", "subwf q, 0, 0", "OC_BNZ 3", "movf l + 1, 0, 0", "subwfb q + 1, 0, 0", "OC_BNZ 3",
          "movf l + 2, 0, 0", "subwfb q + 2, 0, 0", "OC_BNZ 3", "movf l + 3, 0, 0", "subwfb q + 3, 0, 0"}},
        {"32 bits banked == access (1789)", cond(1789, cmp(I_EQ32, value(m), value(q))), Form::Z,
         {"movlb high( m )", "movf m, 0, 1", "subwf q, 0, 0", "OC_BNZ 3", "movf m + 1, 0, 1", "subwfb q + 1, 0, 0",
          "OC_BNZ 3", "movf m + 2, 0, 1", "subwfb q + 2, 0, 0", "OC_BNZ 3", "movf m + 3, 0, 1",
          "subwfb q + 3, 0, 0"}},
        {"32 bits banked == banked (1790)", cond(1790, cmp(I_EQ32, value(m), value(r))), Form::Z,
         {"movlb high( m )", "movf m, 0, 1", "movlb high( r )", "subwf r, 0, 1", "OC_BNZ 5", "movlb high( m + 1 )",
          "movf m + 1, 0, 1", "movlb high( r + 1 )", "subwfb r + 1, 0, 1", "OC_BNZ 5", "movlb high( m + 2 )",
          "movf m + 2, 0, 1", "movlb high( r + 2 )", "subwfb r + 2, 0, 1", "OC_BNZ 5", "movlb high( m + 3 )",
          "movf m + 3, 0, 1", "movlb high( r + 3 )", "subwfb r + 3, 0, 1"}},
        {"32 bits access == banked (1791)", cond(1791, cmp(I_EQ32, value(l), value(m))), Form::Z,
         {"movf l, 0, 0", "movlb high( m )", "subwf m, 0, 1", "OC_BNZ 3", "movf l + 1, 0, 0", "subwfb m + 1, 0, 1",
          "OC_BNZ 3", "movf l + 2, 0, 0", "subwfb m + 2, 0, 1", "OC_BNZ 3", "movf l + 3, 0, 0",
          "subwfb m + 3, 0, 1"}},
        {"== 0x10000 (1792)", cond(1792, cmp(I_EQ32, value(l), k32(0x10000))), Form::Z,
         {"movlw 0", "subwf l, 0, 0", "OC_BNZ 7", "subwf l + 1, 0, 0", "OC_BNZ 5", "movlw 1", "subwf l + 2, 0, 0",
          "OC_BNZ 2", "subwf l + 3, 0, 0"}},
        {"== 0 (1792)", cond(1792, cmp(I_EQ32, value(l), k32(0))), Form::Z,
         {"movlw 0", "subwf l, 0, 0", "OC_BNZ 6", "subwf l + 1, 0, 0", "OC_BNZ 4", "subwf l + 2, 0, 0", "OC_BNZ 2",
          "subwf l + 3, 0, 0"}},
        {"banked == -1 (1793)", cond(1793, cmp(I_EQ32, value(m), k32(0xFFFFFFFF))), Form::Z,
         {"movlb high( m )", "movlw 255", "subwf m, 0, 1", "OC_BNZ 9", "movlw 255", "subwf m + 1, 0, 1", "OC_BNZ 6",
          "movlw 255", "subwf m + 2, 0, 1", "OC_BNZ 3", "movlw 255", "subwf m + 3, 0, 1"}},
    });
}

// Signed tests against 0 look at the top bit alone. Wider relations either compare bytes from the
// top down with skips (24 bits) or subtract through all bytes and turn the carry into a skip with
// "OC_BNC 2" (32 bits).
TEST_F(ActCondTest, SignTestsAndWideCompares)
{
    // Rule 1756, traced: if the top byte of s is less, CPFSLT skips "OC_BRANCH 2" and "OC_BRANCH
    // 14" goes to the consumer's second record, the branch to `target`. If not, "OC_BRANCH 2"
    // leads to CPFSEQ: unequal bytes take "OC_BRANCH 11" to the consumer's first record, meaning
    // false, and equal bytes skip it and go on to the next byte. MOVFF fills two records, the
    // second printed as word2, and both count in the distances. In rule 1743 the constant's high
    // byte 1 becomes 129 because its sign bit is toggled.
    expectConditions({
        // Under an I_IF through "nbool: bool": BRA +2 and the branch follow.
        {"banked char < 0 (1741)", cond(1741, cmp(I_LT8S, value(c), k8(0))), Form::Bool,
         {"movlb high( c )", "btfss c, 7, 1"}},
        {"access < 0 (1740)", cond(1740, cmp(I_LT8S, value(x), k8(0))), Form::Bool, {"btfss x, 7, 0"}},
        {"16 bits < 0 (1742)", cond(1742, cmp(I_LT16S, value(i), k16(0))), Form::Bool, {"btfss i + 1, 7, 0"}},
        {"banked 16 bits < 300 (1743)", cond(1743, cmp(I_LT16S, value(j), k16(300))), Form::Bool,
         {"movlb high( j )", "movff j + 1", "word2 INDF1", "btg INDF1, 7, 0", "movlw 44", "subwf j, 0, 1",
          "movlw 129", "subwfb INDF1, 0, 0", "OC_BNC 2"}},
        {"24 bits < 0 (1744)", cond(1744, cmp(I_LT24S, value(s), k24(0))), Form::Bool, {"btfss s + 2, 7, 0"}},
        {"banked 24 bits < 0: the sign byte's bank (1745)", cond(1745, cmp(I_LT24S, value(t), k24(0))), Form::Bool,
         {"movlb high( t + 2 )", "btfss t + 2, 7, 1"}},
        {"32 bits < 0 (1746)", cond(1746, cmp(I_LT32S, value(l), k32(0))), Form::Bool, {"btfss l + 3, 7, 0"}},
        {"banked 32 bits < 0 (1747)", cond(1747, cmp(I_LT32S, value(m), k32(0))), Form::Bool,
         {"movlb high( m + 3 )", "btfss m + 3, 7, 1"}},
        {"24 bits access < banked (1756)", cond(1756, cmp(I_LT24U, value(s), value(t))), Form::Bool,
         {"movff t + 2", "word2 WREG", "cpfslt s + 2, 0", "OC_BRANCH 2", "OC_BRANCH 14", "cpfseq s + 2, 0",
          "OC_BRANCH 11", "movff t + 1", "word2 WREG", "cpfslt s + 1, 0", "OC_BRANCH 2", "OC_BRANCH 7",
          "cpfseq s + 1, 0", "OC_BRANCH 4", "movff t", "word2 WREG", "cpfslt s, 0"}},
        {"24 bits banked > banked (1759)", cond(1759, cmp(I_GT24U, value(t), value(u))), Form::Bool,
         {"movlb high( t )", "movff u + 2", "word2 WREG", "cpfsgt t + 2, 1", "OC_BRANCH 2", "OC_BRANCH 14",
          "cpfseq t + 2, 1", "OC_BRANCH 11", "movff u + 1", "word2 WREG", "cpfsgt t + 1, 1", "OC_BRANCH 2",
          "OC_BRANCH 7", "cpfseq t + 1, 1", "OC_BRANCH 4", "movff u", "word2 WREG", "cpfsgt t, 1"}},
        {"24 bits == (1781)", cond(1781, cmp(I_EQ24, value(t), value(u))), Form::Bool,
         {"movlb high( t )", "movff u + 2", "word2 WREG", "cpfseq t + 2, 1", "OC_BRANCH 8", "movff u + 1",
          "word2 WREG", "cpfseq t + 1, 1", "OC_BRANCH 4", "movff u", "word2 WREG", "cpfseq t, 1"}},
        // Nothing is below 0 unsigned: no code, the consumer's branch is never skipped.
        {"24 bits < 0 unsigned (1765)", cond(1765, cmp(I_LT24U, value(t), k24(0))), Form::Bool, {}},
        {"32 bits access < banked (1772)", cond(1772, cmp(I_LT32U, value(l), value(m))), Form::Bool,
         {"movff m", "word2 WREG", "subwf l, 0, 0", "movff m + 1", "word2 WREG", "subwfb l + 1, 0, 0", "movff m + 2",
          "word2 WREG", "subwfb l + 2, 0, 0", "movff m + 3", "word2 WREG", "subwfb l + 3, 0, 0", "OC_BNC 2"}},
        {"32 bits > banked: the right operand's bank (1775)", cond(1775, cmp(I_GT32U, value(q), value(m))),
         Form::Bool,
         {"movlb high( m )", "movff q", "word2 WREG", "subwf m, 0, 1", "movff q + 1", "word2 WREG",
          "subwfb m + 1, 0, 1", "movff q + 2", "word2 WREG", "subwfb m + 2, 0, 1", "movff q + 3", "word2 WREG",
          "subwfb m + 3, 0, 1", "OC_BNC 2"}},
        {"32 bits > access: no bank (1774)", cond(1774, cmp(I_GT32U, value(m), value(q))), Form::Bool,
         {"movff m", "word2 WREG", "subwf q, 0, 0", "movff m + 1", "word2 WREG", "subwfb q + 1, 0, 0", "movff m + 2",
          "word2 WREG", "subwfb q + 2, 0, 0", "movff m + 3", "word2 WREG", "subwfb q + 3, 0, 0", "OC_BNC 2"}},
    });

    // The 24-bit compares with 0: the unsigned and signed "above 0".
    auto above0 = [&](int rule, int opcode, SymOffset v) {
        // Captures the condition's lines alone, without a consumer, so the distances have to be
        // read with the consumer's records in mind.
        return capture([&] { runPost(rule, cmp(opcode, value(v), k24(0))); });
    };
    // A nonzero byte leads to the final "OC_BRANCH 2", which passes over the consumer's first
    // record and so reports true. If all three bytes are 0, TSTFSZ skips that branch, and the
    // consumer's first record reports false. MOVF with destination 1 writes the byte back to
    // itself, which sets Z without touching W.
    EXPECT_EQ(above0(1766, I_GT24U, s),
              (std::vector<std::string>{"movf s, 1, 0", "OC_BNZ 4", "movf s + 1, 1, 0", "OC_BNZ 2", "tstfsz s + 2, 0",
                                        "OC_BRANCH 2"}));
    // For the banked variable just the leading bank selection is checked here.
    EXPECT_EQ(above0(1767, I_GT24U, t).front(), "movlb high( t )");
}

// Tests of a value against 0. The same tree can be covered by several rules: 1805 and 1818 both
// test value(x), the first leaving the answer in Z and the second in a skip, so the form in the
// row must follow the rule number.
TEST_F(ActCondTest, TestsAgainstZero)
{
    // A test of a variable that is decremented or incremented first. The node under the step is
    // the object, not its value, because the instruction writes the variable. With x = 1, DECFSZ
    // stores 0 and skips the consumer's branch, which is the nbool form; DCFSNZ skips when the
    // result is not 0, which is the bool form.
    auto step = [&](int opcode, SymOffset o) { return node(I_TST8, node(opcode, object(o))); };
    auto tst = [&](int opcode, PcodellNode *v) { return node(opcode, v); };
    // The NZ rows read with MOVF into W and chain their BNZ: "OC_BNZ 2" lands on the next BNZ or
    // on the consumer, with Z still clear. The multi-byte NBool rows use MOVF with destination 1,
    // keeping W, and their BNZ go straight to the consumer's branch, past the final TSTFSZ. At
    // FSR0, POSTINC0 moves the pointer to the second byte and reading that through POSTDEC0 moves
    // it back.
    expectConditions({
        // The variable holds the new value on both paths: one instruction
        // changes and tests it.
        {"--x (1794)", cond(1794, step(I_PREDEC8RAM, x)), Form::NBool, {"decfsz x, 1, 0"}},
        {"--x (1795)", cond(1795, step(I_PREDEC8RAM, x)), Form::Bool, {"dcfsnz x, 1, 0"}},
        {"++x (1796)", cond(1796, step(I_PREINC8RAM, x)), Form::NBool, {"incfsz x, 1, 0"}},
        {"++x (1797)", cond(1797, step(I_PREINC8RAM, x)), Form::Bool, {"infsnz x, 1, 0"}},
        {"--banked (1798)", cond(1798, step(I_PREDEC8RAM, c)), Form::NBool, {"movlb high( c )", "decfsz c, 1, 1"}},
        {"++banked (1801)", cond(1801, step(I_PREINC8RAM, c)), Form::Bool, {"movlb high( c )", "infsnz c, 1, 1"}},
        {"W (1802)", cond(1802, tst(I_TST8, w())), Form::NZ, {"movf WREG, 0, 0"}},
        {"PRODL (1803)", cond(1803, tst(I_TST8, node(I_NOP))), Form::NZ, {"movf PRODL, 0, 0"}},
        {"a byte result (1804)", cond(1804, tst(I_TST8, node(I_NOP))), Form::NZ, {"movf AARGB0, 0, 0"}},
        {"access byte (1805)", cond(1805, tst(I_TST8, value(x))), Form::NZ, {"movf x, 0, 0"}},
        {"banked byte (1806)", cond(1806, tst(I_TST8, value(c))), Form::NZ, {"movlb high( c )", "movf c, 0, 1"}},
        {"PROD (1807)", cond(1807, tst(I_TST16, node(I_NOP))), Form::NZ,
         {"movf PRODL, 0, 0", "OC_BNZ 2", "movf PRODL + 1, 0, 0"}},
        {"16-bit result (1808)", cond(1808, tst(I_TST16, node(I_NOP))), Form::NZ,
         {"movf AARGB0, 0, 0", "OC_BNZ 2", "movf AARGB1, 0, 0"}},
        {"banked 16 bits (1810)", cond(1810, tst(I_TST16, value(j))), Form::NZ,
         {"movlb high( j )", "movf j, 0, 1", "OC_BNZ 2", "movf j + 1, 0, 1"}},
        {"24-bit result (1811)", cond(1811, tst(I_TST24, node(I_NOP))), Form::NZ,
         {"movf AARGB0, 0, 0", "OC_BNZ 2", "movf AARGB1, 0, 0", "OC_BNZ 2", "movf AARGB2, 0, 0"}},
        {"access 24 bits (1812)", cond(1812, tst(I_TST24, value(s))), Form::NZ,
         {"movf s, 0, 0", "OC_BNZ 2", "movf s + 1, 0, 0", "OC_BNZ 2", "movf s + 2, 0, 0"}},
        {"32-bit result (1814)", cond(1814, tst(I_TST32, node(I_NOP))), Form::NZ,
         {"movf AARGB0, 0, 0", "OC_BNZ 2", "movf AARGB1, 0, 0", "OC_BNZ 2", "movf AARGB2, 0, 0", "OC_BNZ 2",
          "movf AARGB3, 0, 0"}},
        {"banked 32 bits (1816)", cond(1816, tst(I_TST32, value(m))), Form::NZ,
         {"movlb high( m )", "movf m, 0, 1", "OC_BNZ 2", "movf m + 1, 0, 1", "OC_BNZ 2", "movf m + 2, 0, 1",
          "OC_BNZ 2", "movf m + 3, 0, 1"}},
        {"the object itself (1817)", cond(1817, tst(I_TST8, object(x))), Form::NBool, {"tstfsz x, 0"}},
        {"access byte (1818)", cond(1818, tst(I_TST8, value(x))), Form::NBool, {"tstfsz x, 0"}},
        {"banked byte (1819)", cond(1819, tst(I_TST8, value(c))), Form::NBool, {"movlb high( c )", "tstfsz c, 1"}},
        {"access 16 bits (1820)", cond(1820, tst(I_TST16, value(i))), Form::NBool,
         {"movf i, 1, 0", "OC_BNZ 2", "tstfsz i + 1, 0"}},
        {"banked 24 bits (1823)", cond(1823, tst(I_TST24, value(t))), Form::NBool,
         {"movlb high( t )", "movf t, 1, 1", "OC_BNZ 4", "movf t + 1, 1, 1", "OC_BNZ 2", "tstfsz t + 2, 1"}},
        // The most significant byte is tested last: only byte 3 set is not 0.
        {"access 32 bits (1824)", cond(1824, tst(I_TST32, value(l))), Form::NBool,
         {"movf l, 1, 0", "OC_BNZ 6", "movf l + 1, 1, 0", "OC_BNZ 4", "movf l + 2, 1, 0", "OC_BNZ 2",
          "tstfsz l + 3, 0"}},
        {"banked 32 bits (1825)", cond(1825, tst(I_TST32, value(m))), Form::NBool,
         {"movlb high( m )", "movf m, 1, 1", "OC_BNZ 6", "movf m + 1, 1, 1", "OC_BNZ 4", "movf m + 2, 1, 1",
          "OC_BNZ 2", "tstfsz m + 3, 1"}},
        {"a float: equal to 0.0 skips (1826)", cond(1826, node(I_TSTF, value(m))), Form::NBool,
         {"movlb high( m )", "movff m", "word2 AARGB2", "movff m + 1", "word2 AARGB2 + 1", "movff m + 2",
          "word2 AARGB2 + 2", "movff m + 3", "word2 AARGB2 + 3", "clrf BARGB2, 0", "clrf BARGB2 + 1, 0",
          "clrf BARGB2 + 2, 0", "clrf BARGB2 + 3, 0", "call TAEQB32, 0", "word2 TAEQB32", "btfss WREG, 0, 0"}},
        {"W (1827)", cond(1827, tst(I_TST8, w())), Form::NBool, {"tstfsz WREG, 0"}},
        {"the byte at FSR0 (1828)", cond(1828, tst(I_TST8, node(I_NOP))), Form::NZ, {"movf INDF0, 0, 0"}},
        {"16 bits at FSR0 (1829)", cond(1829, tst(I_TST16, node(I_NOP))), Form::NZ,
         {"movf POSTINC0, 0, 0", "OC_BNZ 2", "movf POSTDEC0, 0, 0"}},
    });
}

// Tests of a value masked with a constant. A mask with one bit set becomes a single BTFSS or BTFSC
// on that bit; the rules with ANDLW take any mask and leave the answer in Z.
TEST_F(ActCondTest, SingleBits)
{
    // Both operand orders occur, so the mask can be the left or the right kid; the rule number
    // says where its action looks for it.
    auto bit = [&](PcodellNode *left, PcodellNode *right) { return node(I_TST8, node(I_BAND8, left, right)); };
    // The bit number is the base-2 logarithm of the mask: 4 gives bit 2, 0x80 gives bit 7. BTFSS
    // skips when the bit is set, which is a bool; BTFSC skips when it is clear, which is an nbool.
    // The mask is taken as an unsigned byte, so a signed constant of -128 still means bit 7.
    expectConditions({
        {"W & 0x81, any mask (1842)", cond(1842, bit(w(), k8(0x81))), Form::NZ, {"andlw 129"}},
        {"6 & W (1843)", cond(1843, bit(constant(UCHAR_TYPE, 6, I_NOP), w())), Form::NZ, {"andlw 6"}},
        {"W & 0x80 (1844)", cond(1844, bit(w(), k8(0x80))), Form::Bool, {"btfss WREG, 7, 0"}},
        {"W & 0x80 as a signed -128 (1845)", cond(1845, bit(w(), constant(CHAR_TYPE, 0x80, I_CNST8))), Form::NBool,
         {"btfsc WREG, 7, 0"}},
        {"1 & W (1846)", cond(1846, bit(k8(1), w())), Form::Bool, {"btfss WREG, 0, 0"}},
        {"2 & W (1847)", cond(1847, bit(k8(2), w())), Form::NBool, {"btfsc WREG, 1, 0"}},
        {"access & 4 (1848)", cond(1848, bit(value(x), k8(4))), Form::Bool, {"btfss x, 2, 0"}},
        {"access & 4 (1849)", cond(1849, bit(value(x), k8(4))), Form::NBool, {"btfsc x, 2, 0"}},
        {"banked & 0x80 (1850)", cond(1850, bit(value(c), k8(0x80))), Form::Bool,
         {"movlb high( c )", "btfss c, 7, 1"}},
        {"banked & 8 (1851)", cond(1851, bit(value(c), k8(8))), Form::NBool, {"movlb high( c )", "btfsc c, 3, 1"}},
        {"16 & access (1852)", cond(1852, bit(k8(16), value(x))), Form::Bool, {"btfss x, 4, 0"}},
        {"32 & access (1853)", cond(1853, bit(k8(32), value(x))), Form::NBool, {"btfsc x, 5, 0"}},
        {"64 & banked (1854)", cond(1854, bit(k8(64), value(c))), Form::Bool, {"movlb high( c )", "btfss c, 6, 1"}},
        {"1 & banked (1855)", cond(1855, bit(k8(1), value(c))), Form::NBool, {"movlb high( c )", "btfsc c, 0, 1"}},
    });
}

// The conditions the matcher checks by cost are checked again when the
// action runs: a wrong cover stops the compiler.
TEST_F(ActCondTest, ConstantConditionsAreCheckedAgain)
{
    // The expected text is the asserted expression itself together with the source file's name, so
    // rewording an assertion in the actions means changing it here too. EXPECT_EXIT runs the
    // action in a child process, which must end with exit code 1; the test process goes on.
    auto assertion = [](const std::string &expr) { return seqlines::assertionOf(expr, "gendalvo-conditional.cpp"); };
    EXPECT_EXIT(runPost(1741, cmp(I_LT8S, value(c), k8(5))), testing::ExitedWithCode(1),
                assertion("RIGHT_CHILD(p)->data.expr.cnst.value.value.int8 == 0"));
    // 0x10000 has its two low bytes at 0, so the check has to cover the full 24 bits to catch it.
    // In the same way 0x80000000 below sets just the top bit of 32.
    EXPECT_EXIT(runPost(1745, cmp(I_LT24S, value(t), k24(0x10000))), testing::ExitedWithCode(1),
                assertion("RIGHT_CHILD(p)->data.expr.cnst.value.value.int24 == 0"));
    EXPECT_EXIT(runPost(1746, cmp(I_LT32S, value(l), k32(0x80000000))), testing::ExitedWithCode(1),
                assertion("RIGHT_CHILD(p)->data.expr.cnst.value.value.int32 == 0"));
    // A mask with two bits set, such as 3, and a mask of 0 both have no single bit number and must
    // fail the same check.
    const std::string mask = "log2(unsignedByte(mask->data.expr.cnst.value.value.int8)) >= 0";
    EXPECT_EXIT(runPost(1844, node(I_TST8, node(I_BAND8, w(), k8(3)))), testing::ExitedWithCode(1),
                assertion(mask));
    EXPECT_EXIT(runPost(1855, node(I_TST8, node(I_BAND8, k8(0), value(c)))), testing::ExitedWithCode(1),
                assertion(mask));
}

// Checks && and || in the skip forms and in the flag forms, including where the left side leaves
// early and where the label for that stands.
TEST_F(ActCondTest, ShortCircuitOperators)
{
    SymtblEntry *skip = label("skip");
    // The label is the place after both conditions to which the left side jumps when it has
    // decided the result. It must be set before the in-action runs, since that emits the branch to
    // it.
    auto logic = [&](int opcode, PcodellNode *a, PcodellNode *b) {
        PcodellNode *p = node(opcode, a, b);
        p->data.expr.logic.label = skip;
        return p;
    };
    // a's condition, the in-action, b's condition, the post-action: as the
    // reducer runs them.
    // b's rule runs on bAt: b itself, or the test under b's negation.
    auto both = [&](int rule, int opcode, int ruleA, PcodellNode *a, int ruleB, PcodellNode *b,
                    PcodellNode *bAt = nullptr) {
        // Captured by value because the row runs after both() has returned. The operator node is
        // built when the row runs, and its two conditions when the table is built.
        return [=] {
            PcodellNode *p = logic(opcode, a, b);
            runPost(ruleA, a);
            // Rules 1830 and 1831 have no in- or post-action, so a missing action is passed over
            // here; the loop at the end of the test checks that it is really missing for them.
            if (action(rule, IN) != nullptr)
                runIn(rule, p);
            // A negation has no code of its own, so the rule has to run on the test below it,
            // while the operator still gets the negated node as its kid.
            runPost(ruleB, bAt != nullptr ? bAt : b);
            if (action(rule, POST) != nullptr)
                runPost(rule, p);
            return p;
        };
    };
    PcodellNode *test = node(I_TST8, object(x));
    PcodellNode *one = node(I_LNOT, test);
    // In rule 1830 a left bool sits directly before a right nbool. If x == W, CPFSEQ skips the
    // TSTFSZ and the consumer's branch runs: true. If not, TSTFSZ alone decides. This works
    // because the right side is one instruction; a longer one needs the branch to `skip`. With
    // rule 1834 that branch is BNZ, which arrives with Z clear, so the consumer sees true; with
    // rule 1835 it is BZ, which arrives with Z set and means false.
    expectConditions({
        // A single skip instruction on the right: neither jump nor label.
        {"x == W || !k (1830)", both(1830, I_LOR, 1717, cmp(I_EQ8, value(x), w()), 1817, node(I_TST8, object(x))),
         Form::NBool, {"cpfseq x, 0", "tstfsz x, 0"}},
        {"x && !!x (1831)", both(1831, I_LAND, 1818, node(I_TST8, value(x)), 1817, one, test), Form::Bool,
         {"tstfsz x, 0", "tstfsz x, 0"}},
        {"x || i (1832)", both(1832, I_LOR, 1818, node(I_TST8, value(x)), 1820, node(I_TST16, value(i))),
         Form::NBool, {"tstfsz x, 0", "OC_BRANCH skip", "movf i, 1, 0", "OC_BNZ 2", "tstfsz i + 1, 0", "OC_LABEL: skip"}},
        {"x == W && c == W (1833)",
         both(1833, I_LAND, 1717, cmp(I_EQ8, value(x), w()), 1718, cmp(I_EQ8, value(c), w())), Form::Bool,
         {"cpfseq x, 0", "OC_BRANCH skip", "movlb high( c )", "cpfseq c, 1", "OC_LABEL: skip"}},
        {"x || i, flags (1834)", both(1834, I_LOR, 1805, node(I_TST8, value(x)), 1809, node(I_TST16, value(i))),
         Form::NZ, {"movf x, 0, 0", "OC_BNZ skip", "movf i, 0, 0", "OC_BNZ 2", "movf i + 1, 0, 0", "OC_LABEL: skip"}},
        {"x && i, flags (1835)", both(1835, I_LAND, 1805, node(I_TST8, value(x)), 1809, node(I_TST16, value(i))),
         Form::NZ, {"movf x, 0, 0", "OC_BZ skip", "movf i, 0, 0", "OC_BNZ 2", "movf i + 1, 0, 0", "OC_LABEL: skip"}},
    });
    for (int rule : {1830, 1831}) {
        EXPECT_EQ(action(rule, IN), nullptr) << rule;
        EXPECT_EQ(action(rule, POST), nullptr) << rule;
    }
}

// A condition used as a number: the code after it loads 0 or 1 into W and, if there is a
// destination, stores it as a 16-bit value with the high byte cleared.
TEST_F(ActCondTest, ConditionsAsValues)
{
    // The destination belongs to the condition's node and has to be there before the rule's
    // post-action runs. An empty SymOffset in the rows below goes with the rules that leave the
    // result in W.
    auto asValue = [&](int rule, int condRule, PcodellNode *condition, SymOffset dest) {
        condition->dest = dest;
        return runSequence([&] {
            runPost(condRule, condition);
            runPost(rule, condition);
        });
    };
    // The rules come in pairs that differ in the order of the two constants, one for each sense of
    // the skip. After a skip the first MOVLW is reached, so 1837 gives 1 there and 1836 gives 0.
    // The same CPFSEQ stands in front of all of them, as the test is about the layout and not
    // about the truth value.
    const struct {
        int rule;
        SymOffset dest;
        std::vector<std::string> tail;
    } rows[] = {
        {1836, {}, {"OC_BRANCH 3", "movlw 0", "OC_BRANCH 2", "movlw 1"}},
        {1837, {}, {"OC_BRANCH 3", "movlw 1", "OC_BRANCH 2", "movlw 0"}},
        {1838, j, {"OC_BRANCH 3", "movlw 0", "OC_BRANCH 2", "movlw 1", "movlb high( j )", "movwf j, 1", "clrf j + 1, 1"}},
        {1839, j, {"OC_BRANCH 3", "movlw 1", "OC_BRANCH 2", "movlw 0", "movlb high( j )", "movwf j, 1", "clrf j + 1, 1"}},
        {1840, i, {"OC_BRANCH 3", "movlw 0", "OC_BRANCH 2", "movlw 1", "movwf i, 0", "clrf i + 1, 0"}},
        {1841, i, {"OC_BRANCH 3", "movlw 1", "OC_BRANCH 2", "movlw 0", "movwf i, 0", "clrf i + 1, 0"}},
    };
    for (const auto &row : rows) {
        // A one-instruction condition in front: CPFSEQ x (bool).
        const Capture got = asValue(row.rule, 1717, cmp(I_EQ8, value(x), w()), row.dest);
        std::vector<std::string> expected = {"cpfseq x, 0"};
        expected.insert(expected.end(), row.tail.begin(), row.tail.end());
        EXPECT_EQ(got.lines, expected) << row.rule << ":\n" << showLines(got.lines);
        // The skip takes the first MOVLW, the first BRA the second; both
        // continue after the second.
        ASSERT_GE(got.lines.size(), 5u);
        EXPECT_EQ(landsOn(got, 1), "#4: " + got.lines[4]) << row.rule;
        EXPECT_EQ(landsOn(got, 3), "#5: " + (got.lines.size() > 5 ? got.lines[5] : std::string("end"))) << row.rule;
    }
}

// Checks the code around the two arms, the two labels, and how a destination set on the top node
// travels down to both arms.
TEST_F(ActCondTest, TheConditionalOperator)
{
    SymtblEntry *e = label("e");
    SymtblEntry *f = label("f");
    const SymOffset d = var("d", 1, V_FAR);
    // c ? x : y as tree translation builds it, the arms given.
    auto conditional = [&](int opcode, PcodellNode *condition, PcodellNode *first, PcodellNode *second) {
        // Shape of the tree: the top node has the condition on the left and an I_LEFT on the
        // right; below that are the separator and a label. The separator holds the first arm on
        // its left and, under an I_RIGHT, a label and the second arm. Hence Kid::RL leads from the
        // top to the separator and Kid::RR from the separator to the second arm. Both branch
        // targets are kept in the separator.
        PcodellNode *separator = node(I_CONDSEP, first, node(I_RIGHT, node(I_LABEL), second));
        separator->data.expr.cond.falseLabel = e;
        separator->data.expr.cond.endLabel = f;
        return node(opcode, condition, node(I_LEFT, separator, node(I_LABEL)));
    };
    // The reducer's order for the valued and void forms: the condition, the
    // rule's in-action, the separator's pre-action, the first arm, its
    // in-action, e:, the second arm, f:.
    auto reduce = [&](int rule, int sepRule, PcodellNode *p, int condRule, int firstRule, int secondRule) {
        PcodellNode *separator = kid(p, Kid::RL);
        runPost(condRule, kid(p, Kid::L));
        if (action(rule, IN) != nullptr)
            runIn(rule, p);
        if (action(sepRule, PRE) != nullptr)
            runPre(sepRule, separator);
        if (firstRule != 0)
            runPost(firstRule, kid(separator, Kid::L));
        runIn(sepRule, separator);
        ocAddLabel(e, pos());
        runPost(secondRule, kid(separator, Kid::RR));
        ocAddLabel(f, pos());
    };

    // Valued, into a destination: both arms compute into it.
    PcodellNode *valued = conditional(I_COND8, cmp(I_EQ8, value(x), w()), value(c), value(x + 1));
    // Set on the top node alone; the checks after the sequence confirm that both arms received it.
    // If x == W the skip passes "OC_BRANCH e", the first arm writes d and "OC_BRANCH f" jumps over
    // the second arm.
    valued->dest = d;
    expectSequences({{"c ? x : y into d (1689, 1690)", [&] { reduce(1689, 1690, valued, 1717, 2566, 2566); },
                      {"cpfseq x, 0", "OC_BRANCH e", "movff c", "word2 d", "OC_BRANCH f", "OC_LABEL: e", "movff x + 1",
                       "word2 d", "OC_LABEL: f"}}});
    PcodellNode *separator = kid(valued, Kid::RL);
    EXPECT_TRUE(kid(separator, Kid::L)->dest == d) << where(kid(separator, Kid::L)->dest);
    EXPECT_TRUE(kid(separator, Kid::RR)->dest == d) << where(kid(separator, Kid::RR)->dest);

    // Valued in W (1686, 1687): no destination.
    PcodellNode *inW = conditional(I_COND8, cmp(I_EQ8, value(x), w()), constant(CHAR_TYPE, 1, I_CNST8),
                                   constant(CHAR_TYPE, 2, I_CNST8));
    // The void form with an empty first arm (1699, 1700).
    PcodellNode *empty = conditional(I_COND, cmp(I_EQ8, value(x), w()), node(I_NOP),
                                     node(I_MOV8, object(x), constant(CHAR_TYPE, 5, I_CNST8)));
    // Without a destination each arm leaves its value in W, so nothing is stored after f. In the
    // void row the empty first arm leaves the two branches next to each other: the skip selects
    // between going to f and going to the second arm at e.
    expectSequences({
        {"c ? 1 : 2 in W (1686, 1687)", [&] { reduce(1686, 1687, inW, 1717, 2595, 2595); },
         {"cpfseq x, 0", "OC_BRANCH e", "movlw 1", "OC_BRANCH f", "OC_LABEL: e", "movlw 2", "OC_LABEL: f"}},
        {"c ? (void)0 : (x = 5), the else label before the second arm", [&] { reduce(1699, 1700, empty, 1717, 0, 53); },
         {"cpfseq x, 0", "OC_BRANCH e", "OC_BRANCH f", "OC_LABEL: e", "movlw 5", "movwf x, 0", "OC_LABEL: f"}},
    });
    // These two have nothing to hand down, so the branch to e comes from their separator's
    // pre-action.
    for (int rule : {1686, 1699}) {
        EXPECT_EQ(action(rule, PRE), nullptr) << rule;
        EXPECT_EQ(action(rule, IN), nullptr) << rule;
    }
    // No rule in this range may add code after its last label, since both arms have done their
    // work by then.
    for (int rule = 1686; rule <= 1700; ++rule)
        EXPECT_EQ(action(rule, POST), nullptr) << rule;

    // I_LEFT(arm, label) hands its destination to the arm (1688); the wider
    // forms hand theirs to the separator and on to both arms.
    PcodellNode *left = node(I_LEFT, node(I_NOP), node(I_LABEL));
    left->dest = d;
    // The pre-action copies the destination without emitting code, and it has to do so before the
    // arm is reduced.
    EXPECT_EQ(pre(1688, left), std::vector<std::string>{});
    EXPECT_TRUE(left->left->dest == d);
    // The rules form pairs: the odd number is the operator and the next one its separator. The
    // same I_COND16 tree serves all four pairs, because the actions are called by number.
    for (int rule : {1691, 1693, 1695, 1697}) {
        PcodellNode *p = conditional(I_COND16, node(I_NOP), node(I_NOP), node(I_NOP));
        p->dest = j;
        EXPECT_EQ(in(rule, p), std::vector<std::string>{}) << rule;
        // This depends on the in-action in the line above, which gave the separator its
        // destination; the pre-action then passes it to both arms and emits the branch to the
        // second one.
        EXPECT_EQ(pre(rule + 1, kid(p, Kid::RL)), std::vector<std::string>{"OC_BRANCH e"}) << rule;
        EXPECT_TRUE(kid(p, Kid::RLL)->dest == j && kid(kid(p, Kid::RL), Kid::RR)->dest == j) << rule;
        EXPECT_EQ(in(rule + 1, kid(p, Kid::RL)), std::vector<std::string>{"OC_BRANCH f"}) << rule;
    }
}
