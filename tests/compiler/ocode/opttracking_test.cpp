// Bank and WREG tracking: redundant MOVLB and MOVLW removed, MOVFF to and
// from WREG shortened in the selected bank, bank states flowing between
// blocks at banking level 2, the instructions that change W, and the
// bank-selection tests with their assertions.
#include <gmock/gmock.h>

#include <string>
#include <vector>

#include "ltinstop.h"
#include "optimizer_fixture.h"
#include "reloct.h"

namespace {

using testing::ExitedWithCode;
using testing::HasSubstr;

// Feeds short instruction lists through the bank and W tracking and compares the printed lines
// with the expected ones. Most tests hand a table of cases to expectTracked, which places the
// variables once and then, for each case, restarts the list, sets both switches and lets tracked
// build the blocks, run trackBanks and read the list back. Other tests call single steps:
// trackBlock works out a block's exit states, propagateBankState hands bank states to successors,
// and isBankSelected and changesWreg are asked directly. The switches are not arguments of the
// pass and survive a restart, so they must be set before it runs.
class TrackingTest : public OptimizerTest {
protected:
    struct Case {
        std::string name;
        int level;   // banking level
        bool wreg;   // WREG tracking
        Lines input;
        Lines expected;
    };

    // The lines of "f" after the tracking pass ran over its graph. The
    // blocks' bounds must still frame the blocks.
    Lines tracked(const Lines &text)
    {
        OCode *f = function(text);
        renumberOCode(ocListHead());
        OCode *efunct = f;
        // The walk has no check for the end of the list, so it relies on function() having closed
        // the text with an OC_EFUNCT record.
        while (efunct->type != OC_EFUNCT)
            efunct = efunct->next;
        BasicBlock *blocks = buildBasicBlocks(f, efunct);
        trackBanks(blocks);
        // A pass that removes the first or last record of a block must move bblock or eblock
        // along. The printed lines alone would not show a stale bound, so every block is walked
        // here.
        for (BasicBlock *b = blocks; b != nullptr; b = b->next) {
            const OCode *r = b->bblock;
            // The null check lets a bound that is no longer in the list end the walk, so that the
            // comparison below reports it instead of the loop running off the end.
            while (r != b->eblock && r != nullptr)
                r = r->next;
            EXPECT_EQ(r, b->eblock) << "a block's bounds no longer frame it";
            if (b->next != nullptr) {
                EXPECT_EQ(b->eblock->next, b->next->bblock) << "a block no longer ends before the next";
            }
        }
        // The blocks can go before the lines are read, because the text comes from the record list
        // that starts at f and not from the graph.
        freeBasicBlocks(blocks);
        return ListBuilder::lines(f);
    }

    // Runs every case against the same variables. A mismatch does not stop the loop, so one run
    // reports every failing case, with its name, level and W switch.
    void expectTracked(const std::vector<Case> &cases)
    {
        placeVariables();
        for (const Case &c : cases) {
            // Starts a fresh record list for each case. The variables placed before the loop stay
            // known, which is why placeVariables is called only once.
            restart();
            setBankingOptLevel(c.level);
            // Both switches are set for every case, since a value left by the case before would
            // otherwise still hold.
            setWregTracking(c.wreg ? 1 : 0);
            const Lines got = tracked(c.input);
            EXPECT_EQ(got, c.expected) << c.name << " (level " << c.level << (c.wreg ? ", -Ow" : ", -Ow-")
                                       << "): got\n"
                                       << ListBuilder::show(got) << "expected\n"
                                       << ListBuilder::show(c.expected);
        }
    }

    // x and y in the data section "fast", s elsewhere; b3 and c3 in bank 3,
    // b4 in bank 4; far1 far RAM.
    static void placeVariables()
    {
        // x stands for the whole set: once it is found, all the variables have been inserted and
        // placed, and a repeated call leaves them alone.
        if (lookupSymbol("x", LOOKUP_ALL) != nullptr)
            return;
        for (const char *name : {"x", "y", "s", "b3", "c3", "b4"})
            ListBuilder::variable(name, NEAR_RANGE);
        // far1 gets neither a section nor a bank, so a bank state can match it only by the symbol
        // itself.
        ListBuilder::variable("far1", FAR_RANGE);
        for (const char *name : {"x", "y"})
            place(name, "fast");
        place("s", "slow");
        for (const char *name : {"b3", "c3"})
            placeBank(name, 3);
        placeBank("b4", 4);
    }
    // Records only the section. The bank number stays unknown, so two variables placed this way
    // can share a bank by section name but never match a numbered bank.
    static void place(const char *name, const char *section)
    {
        SymtblEntry *sym = lookupSymbol(name, LOOKUP_ALL);
        sym->flags |= PLACE_SECTION_KNOWN;
        // The field keeps the pointer and not a copy. The callers pass string literals, which live
        // as long as the program.
        sym->sectionName = const_cast<char *>(section);
    }
    // Records only the bank number. b3 and c3 therefore match each other and a MOVLB 3, but have
    // no section to match x or y by.
    static void placeBank(const char *name, uint32_t bank)
    {
        SymtblEntry *sym = lookupSymbol(name, LOOKUP_ALL);
        sym->flags |= PLACE_BANK_KNOWN;
        sym->bank = bank;
    }
};

TEST_F(TrackingTest, RedundantBankSelectsGo)
{
    const Lines twice = {"movlb high( x )", "incf x, 1, 1", "movlb high( x )", "decf x, 1, 1"};
    const Lines once = {"movlb high( x )", "incf x, 1, 1", "decf x, 1, 1"};
    // The second MOVLB is the last record before label M, so removing it must move its block's
    // eblock back to the CLRF. The check in tracked fails if the bound stays behind.
    const Lines endsBlock = {"OC_LABEL: L", "movlb high( x )", "clrf x, 1", "movlb high( x )",
                             "OC_LABEL: M", "clrf x, 1", "OC_BZ L", "OC_BRANCH M"};
    // A MOVLB goes when the state already proves its bank by symbol, section or number. The
    // literal 0x103 keeps its low 8 bits, 0x03, so it repeats MOVLB 3. A call or a write to BSR
    // ends what is known. Two MOVLBs stay although the bank is known: one from inline assembly,
    // and one that is the only record of its block, whose removal would leave the block without
    // bounds. At level 0 none is removed, even with W tracking on.
    expectTracked({
        {"the same variable", 1, false, twice, once},
        {"the same variable", 2, false, twice, once},
        {"the same variable", 0, true, twice, twice},
        {"another variable of the same section", 1, false,
         {"movlb high( x )", "clrf x, 1", "movlb y", "clrf y, 1"}, {"movlb high( x )", "clrf x, 1", "clrf y, 1"}},
        {"a variable of another section", 1, false,
         {"movlb high( x )", "clrf x, 1", "movlb high( s )", "clrf s, 1"},
         {"movlb high( x )", "clrf x, 1", "movlb high( s )", "clrf s, 1"}},
        {"another variable of the same bank, then that bank's number", 1, false,
         {"movlb high( b3 )", "clrf b3, 1", "movlb high( c3 )", "clrf c3, 1", "movlb 3", "clrf c3, 1"},
         {"movlb high( b3 )", "clrf b3, 1", "clrf c3, 1", "clrf c3, 1"}},
        {"a bank number, then a variable placed there", 1, false,
         {"movlb 3", "clrf b3, 1", "movlb high( b3 )", "clrf b3, 1", "movlb high( b4 )", "clrf b4, 1"},
         {"movlb 3", "clrf b3, 1", "clrf b3, 1", "movlb high( b4 )", "clrf b4, 1"}},
        {"the low 8 bits of a literal name the bank", 1, false, {"movlb 3", "nop", "movlb 0x103", "nop"},
         {"movlb 3", "nop", "nop"}},
        {"a variable never selected", 1, false, {"movlb high( x )", "nop", "movlb high( b3 )", "nop"},
         {"movlb high( x )", "nop", "movlb high( b3 )", "nop"}},
        {"a call between", 2, false, {"movlb high( x )", "call g, 0", "word2 g", "movlb high( x )", "clrf x, 1"},
         {"movlb high( x )", "call g, 0", "word2 g", "movlb high( x )", "clrf x, 1"}},
        // An interrupt's context restore, or C code writing the register.
        {"BSR written between", 2, false,
         {"movlb high( x )", "clrf x, 1", "movwf BSR, 0", "movlb high( x )", "clrf x, 1"},
         {"movlb high( x )", "clrf x, 1", "movwf BSR, 0", "movlb high( x )", "clrf x, 1"}},
        {"BSR moved into between", 1, false,
         {"movlb 3", "clrf b3, 1", "movff s", "word2 BSR", "movlb 3", "clrf b3, 1"},
         {"movlb 3", "clrf b3, 1", "movff s", "word2 BSR", "movlb 3", "clrf b3, 1"}},
        {"a relative call between", 1, false, {"movlb high( x )", "rcall 4", "movlb high( x )", "clrf x, 1"},
         {"movlb high( x )", "rcall 4", "movlb high( x )", "clrf x, 1"}},
        {"the last record of its block: the block ends one earlier", 1, false, endsBlock,
         {"OC_LABEL: L", "movlb high( x )", "clrf x, 1", "OC_LABEL: M", "clrf x, 1", "OC_BZ L", "OC_BRANCH M"}},
        {"the last record of its block", 0, true, endsBlock, endsBlock},
        {"the first of its block", 2, false,
         {"movlb high( x )", "OC_BZ L", "movlb high( x )", "clrf x, 1", "OC_LABEL: L", "return 0"},
         {"movlb high( x )", "OC_BZ L", "clrf x, 1", "OC_LABEL: L", "return 0"}},
        {"alone in its block", 2, false,
         {"movlb high( x )", "OC_BZ M", "movlb high( x )", "OC_LABEL: M", "clrf x, 1", "return 0"},
         {"movlb high( x )", "OC_BZ M", "movlb high( x )", "OC_LABEL: M", "clrf x, 1", "return 0"}},
        {"of inline assembly", 1, false, {"movlb high( x )", "clrf x, 1", "asm movlb high( x )", "clrf x, 1"},
         {"movlb high( x )", "clrf x, 1", "movlb high( x )", "clrf x, 1"}},
    });
}

TEST_F(TrackingTest, MovesThroughWregInTheSelectedBank)
{
    // With the bank of y selected, the two words "movff y", "word2 WREG" become "movf y, 0, 1":
    // the 0 sends the result to W and the 1 addresses y through BSR. In the other direction "movwf
    // y + 1, 1" keeps the offset. Both need a known bank, because the MOVFF carries a full address
    // and the short forms do not. A MOVFF behind a skip stays as well, and after a shortened load
    // W no longer counts as the literal 5.
    expectTracked({
        {"to WREG from a variable of the selected section", 1, false,
         {"movlb high( x )", "movff y", "word2 WREG", "movwf far1, 0"},
         {"movlb high( x )", "movf y, 0, 1", "movwf far1, 0"}},
        {"from WREG", 1, false, {"movlb high( x )", "movff WREG", "word2 y + 1", "nop"},
         {"movlb high( x )", "movwf y + 1, 1", "nop"}},
        {"also at banking level 0 with WREG tracking, the MOVLB staying", 0, true,
         {"movlb high( x )", "clrf x, 1", "movlb high( x )", "movff x", "word2 WREG"},
         {"movlb high( x )", "clrf x, 1", "movlb high( x )", "movf x, 0, 1"}},
        {"a variable of another section", 1, false, {"movlb high( x )", "movff s", "word2 WREG"},
         {"movlb high( x )", "movff s", "word2 WREG"}},
        {"without a bank selected", 1, false, {"movff y", "word2 WREG", "movff WREG", "word2 y"},
         {"movff y", "word2 WREG", "movff WREG", "word2 y"}},
        {"WREG plus an offset is another register", 1, false, {"movlb high( x )", "movff y", "word2 WREG + 1"},
         {"movlb high( x )", "movff y", "word2 WREG + 1"}},
        {"of inline assembly", 1, false, {"movlb high( x )", "asm movff y", "asm word2 WREG"},
         {"movlb high( x )", "movff y", "word2 WREG"}},
        // A skip before the MOVFF starts a block at its second word.
        {"a skipped MOVFF", 2, false, {"movlb high( x )", "btfsc x, 0, 1", "movff y", "word2 WREG", "nop"},
         {"movlb high( x )", "btfsc x, 0, 1", "movff y", "word2 WREG", "nop"}},
        {"W loaded by the shortened MOVFF is not the literal before", 1, true,
         {"movlb high( x )", "movlw 5", "movff y", "word2 WREG", "movlw 5"},
         {"movlb high( x )", "movlw 5", "movf y, 0, 1", "movlw 5"}},
    });
}

TEST_F(TrackingTest, RedundantLiteralLoadsGo)
{
    // Puts one instruction between two loads of 5. The positions matter below: the middle one has
    // index 2 and the second MOVLW index 3.
    auto between = [](const std::string &middle) {
        return Lines{"movlw 5", "movwf x, 0", middle, "movlw 5", "movwf y, 0"};
    };
    const Lines gone = {"movlw 5", "movwf x, 0", "movlw 5"};
    // Only numbers are compared, so "movlw x" repeated after a store stays. A literal that opens
    // the next block stays too, even at level 2, because what W holds is forgotten at a block's
    // end.
    std::vector<Case> cases = {
        {"W still holds it", 0, true, {"movlw 5", "movwf x, 0", "movlw 5", "movwf y, 0"},
         {"movlw 5", "movwf x, 0", "movwf y, 0"}},
        {"without WREG tracking", 2, false, {"movlw 5", "movwf x, 0", "movlw 5", "movwf y, 0"},
         {"movlw 5", "movwf x, 0", "movlw 5", "movwf y, 0"}},
        {"another literal", 2, true, {"movlw 5", "movlw 6", "movlw 6"}, {"movlw 5", "movlw 6"}},
        {"the same literal opening the only successor block", 2, true,
         {"movlw 5", "movwf x, 0", "OC_BZ L", "movlw 5", "movwf y, 0", "OC_LABEL: L"},
         {"movlw 5", "movwf x, 0", "OC_BZ L", "movlw 5", "movwf y, 0", "OC_LABEL: L"}},
        {"of inline assembly", 2, true, {"movlw 5", "movwf x, 0", "asm movlw 5", "movwf y, 0"},
         {"movlw 5", "movwf x, 0", "movlw 5", "movwf y, 0"}},
        {"a symbolic load", 2, true, {"movlw x", "movwf y, 0", "movlw x"}, {"movlw x", "movwf y, 0", "movlw x"}},
    };
    // Instructions between that leave W as it is, and ones that change it.
    for (const char *keeps : {"iorlw 0", "xorlw 0", "addlw 0", "andlw 255", "movf x, 1, 0", "clrf x, 0", "movff x",
                              "nop"}) {
        // Each of these leaves the 5 in W: OR, XOR or ADD with 0, AND with all 8 bits set, and
        // MOVF with destination 1, which writes x back to itself.
        Lines input = between(keeps);
        // MOVFF takes two records. The second goes in at index 3, directly behind the first, and
        // pushes the repeated MOVLW to index 4.
        if (std::string(keeps) == "movff x")
            input.insert(input.begin() + 3, "word2 y");
        Lines expected = input;
        // Expects exactly the second MOVLW to disappear, at index 4 for the two-word MOVFF and at
        // index 3 for the others.
        expected.erase(expected.begin() + (std::string(keeps) == "movff x" ? 4 : 3));
        cases.push_back({std::string("W kept by ") + keeps, 1, true, input, expected});
    }
    // The input is also the expected output. The test goes by the operand and not by the result:
    // "andlw 15" would leave a 5 as it is, yet it counts as a change. A symbolic operand counts as
    // one too, since its value is not known here, and "incf WREG, 1, 0" changes W by writing its
    // register.
    for (const char *changes : {"addlw 1", "sublw 0", "addlw x", "iorlw high( x )", "andlw 15", "xorlw 1",
                                "movf x, 0, 0", "incf WREG, 1, 0", "clrf WREG, 0", "daw"})
        cases.push_back({std::string("W changed by ") + changes, 1, true, between(changes), between(changes)});
    expectTracked(cases);
}

// A skip skips the record after it; a label between (a branch target) puts
// that record into a block of its own with the label. Removing it would make
// the skip skip the next instruction.
TEST_F(TrackingTest, TheInstructionASkipSkipsStays)
{
    const Lines input = {"movlb high( x )", "OC_BZ S", "btfsc flag, 0, 0", "OC_LABEL: S", "movlb high( x )", "clrf x, 1",
                         "return 0"};
    // Both ways into S leave x selected, so by the bank state alone the MOVLB is redundant at
    // level 2. Only the BTFSC in front of the label keeps it: without the MOVLB, the CLRF would be
    // the one skipped.
    expectTracked({{"a skipped MOVLB behind a label", 2, true, input, input}});
}

TEST_F(TrackingTest, BankStatesFlowAtLevelTwo)
{
    // A join of two predecessors that leave the banks p and q selected.
    auto join = [](const std::string &p, const std::string &q) {
        // One path falls through OC_BZ, selects p and branches to J; the other goes to A, selects
        // q and falls into J. The MOVLB 3 at J is redundant only if both paths prove bank 3.
        return Lines{"OC_BZ A", "movlb " + p, "OC_BRANCH J", "OC_LABEL: A", "movlb " + q,
                     "OC_LABEL: J", "movlb 3", "clrf b3, 1", "return 0"};
    };
    // The same function without the MOVLB at J; the selections of p and q stay on their own paths.
    auto joined = [](const std::string &p, const std::string &q) {
        return Lines{"OC_BZ A", "movlb " + p, "OC_BRANCH J", "OC_LABEL: A", "movlb " + q,
                     "OC_LABEL: J", "clrf b3, 1", "return 0"};
    };
    const Lines single = {"movlb 3", "OC_BZ L", "movlb 3", "clrf b3, 1", "OC_LABEL: L", "return 0"};
    // At a join only the facts that all predecessors share survive. After "high( c3 )" on one path
    // and 3 on the other the symbol is lost but bank number 3 remains, so the MOVLB 3 goes. After
    // x and y the section "fast" remains, which is enough for x. Banks 3 and 4, or the sections of
    // x and s, leave nothing. In the last loop the entry brings x and the back edge s, so the
    // header's MOVLB has to stay.
    expectTracked({
        {"from the only predecessor", 2, false, single,
         {"movlb 3", "OC_BZ L", "clrf b3, 1", "OC_LABEL: L", "return 0"}},
        {"not below level 2", 1, false, single, single},
        {"predecessors ending in banks 3 and 4", 2, false, join("3", "4"), join("3", "4")},
        {"both ending in bank 3", 2, false, join("3", "3"), joined("3", "3")},
        {"one by number, one by a variable placed there", 2, false, join("high( c3 )", "3"), joined("high( c3 )", "3")},
        {"variables of one section", 2, false,
         {"OC_BZ A", "movlb high( x )", "OC_BRANCH J", "OC_LABEL: A", "movlb high( y )", "OC_LABEL: J",
          "movlb high( x )", "clrf x, 1", "return 0"},
         {"OC_BZ A", "movlb high( x )", "OC_BRANCH J", "OC_LABEL: A", "movlb high( y )", "OC_LABEL: J", "clrf x, 1",
          "return 0"}},
        {"variables of two sections", 2, false,
         {"OC_BZ A", "movlb high( x )", "OC_BRANCH J", "OC_LABEL: A", "movlb high( s )", "OC_LABEL: J",
          "movlb high( x )", "clrf x, 1", "return 0"},
         {"OC_BZ A", "movlb high( x )", "OC_BRANCH J", "OC_LABEL: A", "movlb high( s )", "OC_LABEL: J",
          "movlb high( x )", "clrf x, 1", "return 0"}},
        // The loop's header is reached from the entry and from the loop's
        // end, which is tracked after it: a second sweep brings the state.
        {"around a loop", 2, false,
         {"movlb high( x )", "OC_LABEL: L", "movlb high( x )", "incf x, 1, 1", "OC_BNZ L", "return 0"},
         {"movlb high( x )", "OC_LABEL: L", "incf x, 1, 1", "OC_BNZ L", "return 0"}},
        {"around a loop that selects another bank", 2, false,
         {"movlb high( x )", "OC_LABEL: L", "movlb high( x )", "incf x, 1, 1", "movlb high( s )", "clrf s, 1",
          "OC_BNZ L", "return 0"},
         {"movlb high( x )", "OC_LABEL: L", "movlb high( x )", "incf x, 1, 1", "movlb high( s )", "clrf s, 1",
          "OC_BNZ L", "return 0"}},
        {"W never flows", 2, true, {"movlw 1", "OC_BZ L", "movlw 1", "movwf x, 0", "OC_LABEL: L", "return 0"},
         {"movlw 1", "OC_BZ L", "movlw 1", "movwf x, 0", "OC_LABEL: L", "return 0"}},
    });
}

TEST_F(TrackingTest, ExitStatesAndPropagation)
{
    placeVariables();
    // Gives three blocks: the first ends with the branch, the NOP is the fall-through block, and
    // label L starts the join reached from both.
    OCode *f = function({"movlb high( x )", "movlw 7", "OC_BZ L", "nop", "OC_LABEL: L", "return 0"});
    renumberOCode(ocListHead());
    OCode *efunct = f;
    while (efunct->type != OC_EFUNCT)
        efunct = efunct->next;
    BasicBlock *blocks = buildBasicBlocks(f, efunct);
    BasicBlock *fall = blocks->next;
    BasicBlock *join = fall->next;
    // trackBlock returns 1 when the block's exit state differs from the one stored before, which
    // is the case on the first visit.
    EXPECT_EQ(trackBlock(blocks), 1);
    EXPECT_EQ(blocks->visited & 1, 1);
    // The MOVLB names x, so its symbol and its section are known. The bank number is not, because
    // x was placed by section only.
    EXPECT_EQ(blocks->bankOut.flags, static_cast<uint32_t>(BANK_SYMBOL_KNOWN | BANK_SECTION_KNOWN));
    EXPECT_EQ(blocks->bankOut.symbol, lookupSymbol("x", LOOKUP_ALL));
    EXPECT_STREQ(blocks->bankOut.section, "fast");
    EXPECT_EQ(blocks->wregOut.flags, static_cast<uint32_t>(WREG_VALUE_KNOWN));
    EXPECT_EQ(blocks->wregOut.value, 7);
    // The same bits again: no change.
    EXPECT_EQ(trackBlock(blocks), 0);
    // The fall-through block has one predecessor; the join two, of which
    // the fall-through block knows nothing yet.
    EXPECT_EQ(propagateBankState(blocks), 1);
    // With a single predecessor there is nothing to merge, so the exit state arrives whole.
    EXPECT_EQ(fall->bankIn.flags, blocks->bankOut.flags);
    EXPECT_EQ(join->bankIn.flags, 0u);
    // The first block ends with 7 known in W, but only bank states are handed on.
    EXPECT_EQ(fall->wregIn.flags, 0u);
    EXPECT_EQ(trackBlock(fall), 1);
    EXPECT_EQ(propagateBankState(fall), 1);
    // After the fall-through block has been tracked it passes on the state it received, so both
    // predecessors of the join now agree on x.
    EXPECT_EQ(join->bankIn.symbol, lookupSymbol("x", LOOKUP_ALL));
    // Handing a state to a block does not mark it as tracked; that bit is set by trackBlock.
    EXPECT_EQ(join->visited & 1, 0);
    freeBasicBlocks(blocks);
}

// A run that says it settled leaves nothing for a run right after it (the
// optimizer then skips the tracking in its next iteration): functions made
// at random of bank selections by variable, section and number, literal
// loads, moves through WREG, calls and branches between labels. A run that
// dropped a MOVLB telling more than the state held may leave more.
TEST_F(TrackingTest, ASettledRunLeavesNothingForTheNext)
{
    placeVariables();
    // Each entry is inserted as a unit, so that the second word of a MOVFF or a CALL stays behind
    // its first.
    const std::vector<Lines> runs = {
        {"movlb high( x )"}, {"movlb high( y )"}, {"movlb high( s )"}, {"movlb high( b3 )"}, {"movlb high( c3 )"},
        {"movlb high( b4 )"}, {"movlb 3"}, {"movlb 4"}, {"movlb 0x103"}, {"clrf x, 1"}, {"incf b3, 1, 1"},
        {"movlw 1"}, {"movlw 2"}, {"movff x", "word2 WREG"}, {"movff WREG", "word2 c3"}, {"call g, 0", "word2 g"},
        {"movwf BSR, 0"}, {"btfsc x, 0, 1"},
    };
    int settledChanges = 0;
    int unsettled = 0;
    for (unsigned seed = 1; seed <= 800; ++seed) {
        const Lines input = randomLabelledFunction(seed, 12, runs);
        restart();
        // Odd seeds run at level 2 and even ones at level 1, so both the flowing and the purely
        // local tracking are covered.
        setBankingOptLevel(1 + static_cast<int>(seed % 2));
        OCode *f = function(input);
        renumberOCode(ocListHead());
        OCode *efunct = f;
        while (efunct->type != OC_EFUNCT)
            efunct = efunct->next;
        BasicBlock *blocks = buildBasicBlocks(f, efunct);
        bool settled = false;
        // The second argument reports whether the run settled; the return value is nonzero when it
        // changed something.
        const int made = trackBanks(blocks, &settled);
        const Lines after = ListBuilder::lines(f);
        if (settled) {
            // Starts as false, so the check below proves that the second run itself reported
            // having settled.
            bool again = false;
            // Runs on the same blocks without rebuilding them, so the first run must have left
            // their bounds usable.
            EXPECT_EQ(trackBanks(blocks, &again), 0) << "seed " << seed << "\n" << ListBuilder::show(input);
            EXPECT_TRUE(again);
            EXPECT_EQ(ListBuilder::lines(f), after) << "seed " << seed;
            // Counts functions and not changes. A settled run that found nothing to do would make
            // the repeat trivial, so it is left out.
            settledChanges += made != 0 ? 1 : 0;
        } else {
            ++unsettled;
        }
        freeBasicBlocks(blocks);
    }
    // Keeps the test from passing emptily: of the 800 functions, more than 200 must settle after a
    // change and more than 20 must stay unsettled.
    EXPECT_GT(settledChanges, 200);
    EXPECT_GT(unsettled, 20);
}

TEST_F(TrackingTest, BankSelection)
{
    placeVariables();
    SymtblEntry *x = lookupSymbol("x", LOOKUP_ALL);
    SymtblEntry *y = lookupSymbol("y", LOOKUP_ALL);
    SymtblEntry *s = lookupSymbol("s", LOOKUP_ALL);
    SymtblEntry *b3 = lookupSymbol("b3", LOOKUP_ALL);
    SymtblEntry *b4 = lookupSymbol("b4", LOOKUP_ALL);
    SymtblEntry *far1 = lookupSymbol("far1", LOOKUP_ALL);
    std::string fast = "fast";  // another copy of the name: compared as text
    // Each state carries a single fact, so a match shows which fact decided it; the flags say
    // which of the other fields count.
    const BankState ofX = {BANK_SYMBOL_KNOWN, x, nullptr, 0, 0};
    const BankState ofFast = {BANK_SECTION_KNOWN, nullptr, fast.c_str(), 0, 0};
    const BankState ofBank3 = {BANK_NUMBER_KNOWN, nullptr, nullptr, 3, 0};
    // Three facts that belong to different variables. One match is enough: far1 by symbol, s by
    // section "slow", b4 by number 4, while b3 matches none of them.
    const BankState all = {BANK_SYMBOL_KNOWN | BANK_SECTION_KNOWN | BANK_NUMBER_KNOWN, far1, "slow", 4, 0};
    // Facts that are missing never match. y is not selected by a state that knows only the symbol
    // x, although both lie in "fast", and x is not selected by bank 3, because its own bank number
    // is unknown.
    const struct {
        const SymtblEntry *sym;
        // A reference is enough here: the named states outlive the table, and the BankState()
        // written inside the braces lives as long as the table it initializes.
        const BankState &state;
        int selected;
    } cases[] = {{x, ofX, 1},        {y, ofX, 0},      {x, ofFast, 1},    {y, ofFast, 1}, {s, ofFast, 0},
                 {far1, ofFast, 0},  {b3, ofBank3, 1}, {b4, ofBank3, 0},  {x, ofBank3, 0}, {far1, all, 1},
                 {s, all, 1},        {b4, all, 1},     {b3, all, 0},      {x, BankState(), 0}};
    int i = 0;
    for (const auto &c : cases)
        EXPECT_EQ(isBankSelected(c.sym, c.state), c.selected) << "case " << i++;
    EXPECT_EQ(isBankLiteralSelected(3, ofBank3), 1);
    // Only the low 8 bits count: 0x103 & 0xff is 3.
    EXPECT_EQ(isBankLiteralSelected(0x103, ofBank3), 1);
    EXPECT_EQ(isBankLiteralSelected(4, ofBank3), 0);
    // Knowing the selected symbol says nothing about its number.
    EXPECT_EQ(isBankLiteralSelected(3, ofX), 0);
}

TEST_F(TrackingTest, BankSelectionOfANonVariableIsAnInternalError)
{
    const BankState none = BankState();
    // EXPECT_EXIT runs the call in a child process, so the exit does not end the test program, and
    // the text is matched against what the child wrote to stderr.
    EXPECT_EXIT(isBankSelected(nullptr, none), ExitedWithCode(1), HasSubstr("Assertion failed: sym != NULL"));
    SymtblEntry *label = builder.label("L");
    EXPECT_EXIT(isBankSelected(label, none), ExitedWithCode(1), HasSubstr("Assertion failed: sym->type == VARIABLE"));
    // A variable in ROM gets past the first two assertions, so the third, on the location, is the
    // one that must stop it.
    Type *rom = newType();
    rom->type = BASIC_TYPE;
    rom->data.basic.base = BT_CHAR;
    rom->location = ROM_LOC;
    SymtblEntry *table = insertVariable("table", rom, EXTERNAL, STORAGE_NONE, 1);
    EXPECT_EXIT(isBankSelected(table, none), ExitedWithCode(1),
                HasSubstr("Assertion failed: typeLocation (sym->data.var.type) == RAM_LOC"));
}

TEST_F(TrackingTest, InstructionsThatChangeW)
{
    struct Row {
        Lines lines;  // the last record is the one asked about
        int changes;
    };
    // A destination of 0 means W, so "movf x, 0, 0" changes it and "movf x, 1, 0" does not, while
    // "bsf WREG, 1, 0" changes it through its register. For a two-word move the second word is
    // asked about, as it names the destination; "word2 WREG" behind a GOTO is only part of a jump
    // target. MULLW leaves W alone because its product goes to PROD.
    const Row rows[] = {
        {{"addlw 1"}, 1},          {{"addlw 0"}, 0},          {{"addlw x"}, 1},          {{"iorlw 0"}, 0},
        {{"iorlw 2"}, 1},          {{"xorlw 0"}, 0},          {{"xorlw 0x80"}, 1},       {{"sublw 0"}, 1},
        {{"sublw 3"}, 1},          {{"andlw 255"}, 0},        {{"andlw 0"}, 1},          {{"andlw x"}, 1},
        {{"daw"}, 1},              {{"movlw 0"}, 1},          {{"retlw 1"}, 1},          {{"movf x, 0, 0"}, 1},
        {{"movf x, 1, 0"}, 0},     {{"swapf WREG, 1, 0"}, 1}, {{"decfsz x, 0, 1"}, 1},   {{"addwfc x, 1, 0"}, 0},
        {{"bsf WREG, 1, 0"}, 1},   {{"bsf x, 1, 0"}, 0},      {{"negf WREG, 0"}, 1},     {{"setf x, 0"}, 0},
        {{"movwf x, 0"}, 0},       {{"mullw 3"}, 0},          {{"movlb 1"}, 0},          {{"call g, 0"}, 0},
        {{"movff x", "word2 WREG"}, 1},                       {{"movff WREG", "word2 x"}, 0},
        {{"goto WREG", "word2 WREG"}, 0},                     {{"OC_BZ L"}, 0},
        {{"OC_LABEL: L"}, 0},
    };
    for (const Row &row : rows) {
        // Empties the list, so that the tail is the last record of this row.
        restart();
        builder.append(row.lines);
        EXPECT_EQ(changesWreg(ocListTail()), row.changes) << row.lines.back();
    }
    EXPECT_EQ(changesWreg(nullptr), 0);
}

// Steps 10 to 12 in the optimizer's iterations, each with its switch.
TEST_F(TrackingTest, DriverRunsTheTrackingWithItsSwitches)
{
    const Lines input = {"movlb high( x )", "clrf x, 1", "movlb high( x )", "movlw 5", "movwf x, 1", "movlw 5",
                         "movwf y, 1", "return 0"};
    const Lines none = {"movlb high( x )", "clrf x, 1", "movlb high( x )", "movlw 5", "movwf x, 1", "movlw 5",
                        "movwf y, 1", "return 0"};
    // With neither switch touched, both the repeated MOVLB and the repeated MOVLW go.
    EXPECT_EQ(optimized(input),
              (Lines{"movlb high( x )", "clrf x, 1", "movlw 5", "movwf x, 1", "movwf y, 1", "return 0"}));
    restart();
    setWregTracking(0);
    EXPECT_EQ(optimized(input),
              (Lines{"movlb high( x )", "clrf x, 1", "movlw 5", "movwf x, 1", "movlw 5", "movwf y, 1", "return 0"}));
    restart();
    // Has to be switched on again, because the restart does not undo the 0 set above.
    setWregTracking(1);
    setBankingOptLevel(0);
    EXPECT_EQ(optimized(input), (Lines{"movlb high( x )", "clrf x, 1", "movlb high( x )", "movlw 5", "movwf x, 1",
                                       "movwf y, 1", "return 0"}));
    restart();
    // The banking level is still 0 from the step before, so both trackings are now off and the
    // text must come back unchanged.
    setWregTracking(0);
    EXPECT_EQ(optimized(input), none);
}

} // namespace
