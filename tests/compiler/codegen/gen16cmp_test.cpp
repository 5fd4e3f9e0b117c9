// 16-bit compares, their branch forms and the switch, as golden tables.
#include "sequence_fixture.h"

#include "gen16seq.h"
#include "gendalvo16.h"
#include "trnswitch.h"

namespace {

// Runs each 16-bit generator on its own and compares the emitted lines with a golden list, then
// follows the branches to see where they land. The operands are two access-bank words and one
// banked word, fx, so the last operand of an instruction shows whether the bank flag was passed
// on. Compares leave their answer in the carry, branch forms turn it into a skip over the caller's
// next instruction, and the switch chains equality tests that end in a branch. The switch fixture
// further down reuses these operands and adds a case table.
class Gen16CmpTest : public SequenceTest {
protected:
    void SetUp() override
    {
        SequenceTest::SetUp();
        x = var("x", 2);
        y = var("y", 2);
        fx = var("fx", 2, V_FAR);
    }

    SymOffset x{}, y{}, fx{};
};

// Each sequence subtracts so that a borrow, that is a clear carry, means the relation holds;
// "greater" swaps the operands. Signed forms flip bit 7 of both high bytes, which turns signed
// order into unsigned order, with INDF1 holding the flipped copy. For x = -1 against 0x1234, the
// low bytes 255 - 52 give no borrow, then 127 - 146 borrows, so x is less. The moves and BTG
// between the two subtractions leave the carry alone, which the high byte needs.
TEST_F(Gen16CmpTest, ComparesLeaveTheRelationInTheCarry)
{
    const SourcePos p = pos();
    expectSequences({
        {"fx < y unsigned", [&] { gen16CmpLtU(fx, y, BANKED, p); },
         {"movff y", "word2 WREG", "subwf fx, 0, 1", "movff y + 1", "word2 WREG", "subwfb fx + 1, 0, 1"}},
        {"x > fx unsigned", [&] { gen16CmpGtU(x, fx, BANKED, p); },
         {"movff x", "word2 WREG", "subwf fx, 0, 1", "movff x + 1", "word2 WREG", "subwfb fx + 1, 0, 1"}},
        {"fx < y signed", [&] { gen16CmpLtS(fx, y, BANKED, p); },
         {"movff fx + 1", "word2 INDF1", "btg INDF1, 7, 0", "movff y", "word2 WREG", "subwf fx, 0, 1", "movff y + 1",
          "word2 WREG", "btg WREG, 7, 0", "subwfb INDF1, 0, 0"}},
        {"x > y signed", [&] { gen16CmpGtS(x, y, ACCESS_BANK, p); },
         {"movff y + 1", "word2 INDF1", "btg INDF1, 7, 0", "movff x", "word2 WREG", "subwf y, 0, 0", "movff x + 1",
          "word2 WREG", "btg WREG, 7, 0", "subwfb INDF1, 0, 0"}},
        {"x < 0x1234 unsigned", [&] { gen16CmpLtULiteral(x, ACCESS_BANK, 0x1234, p); },
         {"movlw 52", "subwf x, 0, 0", "movlw 18", "subwfb x + 1, 0, 0"}},
        {"fx > 0x1234 unsigned", [&] { gen16CmpGtULiteral(fx, BANKED, 0x1234, p); },
         {"movf fx, 0, 1", "sublw 52", "movlw 18", "subfwb fx + 1, 0, 1"}},
        {"x < 0x1234 signed", [&] { gen16CmpLtSLiteral(x, ACCESS_BANK, 0x1234, p); },
         {"movff x + 1", "word2 INDF1", "btg INDF1, 7, 0", "movlw 52", "subwf x, 0, 0", "movlw 146",
          "subwfb INDF1, 0, 0"}},
        {"x < -2 signed", [&] { gen16CmpLtSLiteral(x, ACCESS_BANK, -2, p); },
         {"movff x + 1", "word2 INDF1", "btg INDF1, 7, 0", "movlw 254", "subwf x, 0, 0", "movlw 127",
          "subwfb INDF1, 0, 0"}},
        {"fx > 0x8001 signed", [&] { gen16CmpGtSLiteral(fx, 0x8001, p); },
         {"movff fx + 1", "word2 INDF1", "btg INDF1, 7, 0", "movff fx", "word2 WREG", "sublw 1", "movlw 0",
          "subfwb INDF1, 0, 0"}},
    });
}

TEST_F(Gen16CmpTest, BranchFormsPassOverTheNextInstruction)
{
    const SourcePos p = pos();
    // The high byte of 5 is 0, and with its sign bit flipped it becomes 128. Both relations share
    // this compare and differ only in the final branch.
    const std::vector<std::string> ltSigned5 = {"movff x + 1", "word2 INDF1", "btg INDF1, 7, 0", "movlw 5",
                                                "subwf x, 0, 0", "movlw 128", "subwfb INDF1, 0, 0"};
    // The lines are taken by value, so adding the last one leaves ltSigned5 unchanged for the next
    // row.
    auto then = [](std::vector<std::string> lines, const char *last) {
        lines.push_back(last);
        return lines;
    };
    // Comparing with 0 needs just the sign bit, so one bit test replaces the subtraction. A
    // literal of 0x10000 has 16 low bits of zero and takes the same short form.
    expectSequences({
        {"x < 0", [&] { gen16LtSLiteralBool(x, ACCESS_BANK, 0, p); }, {"btfss x + 1, 7, 0"}},
        {"fx < 0x10000 is x < 0", [&] { gen16LtSLiteralBool(fx, BANKED, 0x10000, p); }, {"btfss fx + 1, 7, 1"}},
        {"x < 5", [&] { gen16LtSLiteralBool(x, ACCESS_BANK, 5, p); }, then(ltSigned5, "OC_BNC 2")},
        {"x >= 0", [&] { gen16GeSLiteralBool(x, ACCESS_BANK, 0, p); }, {"btfsc x + 1, 7, 0"}},
        {"x >= 5", [&] { gen16GeSLiteralBool(x, ACCESS_BANK, 5, p); }, then(ltSigned5, "OC_BC 2")},
        {"fx == y", [&] { gen16CmpEq(fx, y, BANKED, p); },
         {"movff y + 1", "word2 WREG", "cpfseq fx + 1, 1", "OC_BRANCH 4", "movff y", "word2 WREG", "cpfseq fx, 1"}},
        {"x == 0x1234", [&] { gen16CmpEqLiteral(x, ACCESS_BANK, 0x1234, p); },
         {"movlw 52", "cpfseq x, 0", "OC_BRANCH 3", "movlw 18", "cpfseq x + 1, 0"}},
    });

    // With the caller's next two instructions behind each sequence: a branch
    // that passes over lands on the second, one that does not on the first.
    auto withCaller = [&](const std::function<void()> &call) {
        return runSequence([&] {
            call();
            emitMovlw(1, p);
            emitMovlw(2, p);
        });
    };
    Capture c = withCaller([&] { gen16LtSLiteralBool(x, ACCESS_BANK, 5, p); });
    // The branch is record 7 and its distance counts from itself: 7 + 2 is 9, past the caller's
    // first instruction.
    EXPECT_EQ(landsOn(c, 7), "#9: movlw 2");
    c = withCaller([&] { gen16GeSLiteralBool(x, ACCESS_BANK, 5, p); });
    EXPECT_EQ(landsOn(c, 7), "#9: movlw 2");
    c = withCaller([&] { gen16CmpEq(x, y, ACCESS_BANK, p); });
    // If the high bytes differ, the branch at 3 goes 4 on to the caller's first instruction, so
    // nothing is passed over. If they match, CPFSEQ skips that branch and the low bytes decide.
    EXPECT_EQ(landsOn(c, 3), "#7: movlw 1");
    c = withCaller([&] { gen16CmpEqLiteral(x, ACCESS_BANK, 7, p); });
    EXPECT_EQ(landsOn(c, 2), "#5: movlw 1");
}

class Gen16SwitchTest : public Gen16CmpTest {
protected:
    void SetUp() override
    {
        Gen16CmpTest::SetUp();
        exitLabel = label("exit");
    }

    // The table's cases in list order (newest first).
    SwitchRecord *table(std::vector<CaseEntry> cases, SymtblEntry *defaultLabel)
    {
        // The entries are linked only once they are in the member vector, since the next pointers
        // refer to its elements. The next call overwrites both the vector and the record, so a
        // returned table is good only until then.
        entries = std::move(cases);
        for (std::size_t i = 0; i < entries.size(); ++i)
            entries[i].next = i + 1 < entries.size() ? &entries[i + 1] : nullptr;
        record = SwitchRecord();
        record.exitLabel = exitLabel;
        record.defaultLabel = defaultLabel;
        record.cases = entries.empty() ? nullptr : &entries[0];
        return &record;
    }

    SymtblEntry *exitLabel = nullptr;
    std::vector<CaseEntry> entries;
    SwitchRecord record{};
};

TEST_F(Gen16SwitchTest, EachCaseBranchesToItsLabelThenTheDefault)
{
    const SourcePos p = pos();
    SymtblEntry *dflt = label("default");
    SwitchRecord *sw = table({{3, label("case_3"), nullptr}, {0x0105, label("case_261"), nullptr}}, dflt);
    const Capture c = runSequence([&] { gen16Switch(x, ACCESS_BANK, sw, p); });
    // A case whose high byte is 0 ORs x's high byte into the zero left in W, which saves a MOVLW.
    // For 261 (0x0105), equal low bytes leave no borrow, so SUBWFB takes exactly 1 from the high
    // byte and Z means a match. Results go to W, so x is intact for the next case.
    EXPECT_EQ(c.lines, (std::vector<std::string>{"movlw 3", "subwf x, 0, 0", "OC_BNZ 2", "iorwf x + 1, 0, 0",
                                                 "OC_BZ case_3", "movlw 5", "subwf x, 0, 0", "OC_BNZ 3", "movlw 1",
                                                 "subwfb x + 1, 0, 0", "OC_BZ case_261", "OC_BRANCH default"}));
    // A low byte that differs reaches the BZ with Z clear.
    EXPECT_EQ(landsOn(c, 2), "#4: OC_BZ case_3");
    EXPECT_EQ(landsOn(c, 7), "#10: OC_BZ case_261");
}

TEST_F(Gen16SwitchTest, EdgesOfTheTable)
{
    const SourcePos p = pos();
    // Each table is built inside its own lambda, because all rows share one record and building
    // them up front would leave only the last.
    expectSequences({
        {"no default: the exit", [&] { gen16Switch(fx, BANKED, table({{0x200, label("c512"), nullptr}}, nullptr), p); },
         {"movlw 0", "subwf fx, 0, 1", "OC_BNZ 3", "movlw 2", "subwfb fx + 1, 0, 1", "OC_BZ c512", "OC_BRANCH exit"}},
        {"no cases", [&] { gen16Switch(x, ACCESS_BANK, table({}, label("d")), p); }, {"OC_BRANCH d"}},
        {"bits 16 to 31 play no part",
         [&] { gen16Switch(x, ACCESS_BANK, table({{0xABCD0107u, label("c263"), nullptr}}, nullptr), p); },
         {"movlw 7", "subwf x, 0, 0", "OC_BNZ 3", "movlw 1", "subwfb x + 1, 0, 0", "OC_BZ c263", "OC_BRANCH exit"}},
        {"0x10000 compares as 0",
         [&] { gen16Switch(x, ACCESS_BANK, table({{0x10000u, label("c0"), nullptr}}, nullptr), p); },
         {"movlw 0", "subwf x, 0, 0", "OC_BNZ 2", "iorwf x + 1, 0, 0", "OC_BZ c0", "OC_BRANCH exit"}},
    });
}

} // namespace
