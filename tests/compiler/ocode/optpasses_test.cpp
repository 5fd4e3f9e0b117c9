// The optimizer's block graph, its local passes and its driver: branch
// chaining, the move peepholes, unreachable-code removal, the tail call,
// the iterations and switches, and the varlocate placements.
#include <gmock/gmock.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ltinstop.h"
#include "optimizer_fixture.h"
#include "reloct.h"

namespace {

using testing::HasSubstr;

class PassTest : public OptimizerTest {
protected:
    // "f" of the lines, numbered as the optimizer numbers it.
    OCode *numbered(const Lines &text)
    {
        OCode *f = function(text);
        renumberOCode(ocListHead());
        return f;
    }
    static OCode *efunctOf(OCode *bfunct)
    {
        OCode *r = bfunct;
        while (r->type != OC_EFUNCT)
            r = r->next;
        return r;
    }
    Lines chained(const Lines &text)
    {
        OCode *f = numbered(text);
        chainBranches(f, efunctOf(f));
        return ListBuilder::lines(f);
    }
    Lines peepholed(const Lines &text)
    {
        OCode *f = numbered(text);
        BasicBlock *blocks = buildBasicBlocks(f, efunctOf(f));
        for (BasicBlock *b = blocks; b != nullptr; b = b->next)
            peepholeBlock(b);
        // The bounds the peepholes left must still frame the blocks.
        for (BasicBlock *b = blocks; b != nullptr; b = b->next) {
            const OCode *r = b->bblock;
            while (r != b->eblock && r != nullptr)
                r = r->next;
            EXPECT_EQ(r, b->eblock) << "a block's bounds no longer frame it";
            if (b->next != nullptr) {
                EXPECT_EQ(b->eblock->next, b->next->bblock) << "a block no longer ends before the next";
            }
        }
        freeBasicBlocks(blocks);
        return ListBuilder::lines(f);
    }
    // One iteration over "f"; the lines after it.
    Lines iterated(const Lines &text, int *changes = nullptr)
    {
        OCode *f = numbered(text);
        bindLiteralBranches(ocListHead());
        renumberOCode(ocListHead());
        const int made = optimizeFunction(f, efunctOf(f));
        if (changes != nullptr)
            *changes = made;
        return ListBuilder::lines(f);
    }

    // One line per block: its first and last records, keep, and the blocks
    // (numbered from 1) of its successor and predecessor edges in list order.
    static Lines describe(BasicBlock *blocks)
    {
        std::vector<BasicBlock *> order;
        for (BasicBlock *b = blocks; b != nullptr; b = b->next)
            order.push_back(b);
        auto number = [&order](const BasicBlock *b) {
            for (std::size_t i = 0; i < order.size(); ++i) {
                if (order[i] == b)
                    return std::to_string(i + 1);
            }
            return std::string("?");
        };
        Lines result;
        for (BasicBlock *b : order) {
            std::string line = ListBuilder::dumpLines(b->bblock, b->bblock->next)[0] + " .. " +
                               ListBuilder::dumpLines(b->eblock, b->eblock->next)[0];
            line += b->keep != 0 ? " keep" : "";
            line += " ->";
            for (const BlockEdge *e = b->succ; e != nullptr; e = e->next)
                line += " " + number(e->node);
            line += " <-";
            for (const BlockEdge *e = b->pred; e != nullptr; e = e->next)
                line += " " + number(e->node);
            result.push_back(line);
        }
        return result;
    }
};

TEST_F(PassTest, BlocksSplitAtTransfersTheirTargetsAndReturns)
{
    OCode *f = numbered({"movlw 1", "btfsc x, 0, 0", "movff y", "word2 z", "OC_BZ L", "asm nop", "return 0",
                         "OC_LABEL: L", "OC_BRANCH L"});
    BasicBlock *blocks = buildBasicBlocks(f, efunctOf(f));
    // The skip's target is the MOVFF's WORD2; a return goes to the last
    // block; a block whose inner record is of inline assembly is kept.
    EXPECT_EQ(describe(blocks), (Lines{"OC_BFUNCT: f .. btfsc x, 0, 0 keep -> 2 3 <-",
                                       "movff y .. movff y -> 3 <- 1",
                                       "word2 z .. OC_BZ L -> 4 5 <- 2 1",
                                       "nop .. return 0 keep -> 6 <- 3",
                                       "OC_LABEL: L .. OC_BRANCH L -> 5 <- 5 3",
                                       "OC_EFUNCT: f .. OC_EFUNCT: f keep -> <- 4"}));
    freeBasicBlocks(blocks);
}

// The builder marks the blocks' first records by their numbers; where the
// numbering no longer holds (a record inserted since, which carries 0), it
// numbers the function again first.
TEST_F(PassTest, BlocksOfRecordsInsertedSinceTheNumbering)
{
    OCode *f = numbered({"movlw 1", "btfsc x, 0, 0", "movff y", "word2 z", "OC_BZ L", "asm nop", "return 0",
                         "OC_LABEL: L", "OC_BRANCH L", "OC_BRANCH M", "OC_LABEL: M", "movlw 2", "OC_BNZ L"});
    // A label without symbol before "movlw 2", and a branch of the first
    // block to it.
    OCode *movlw2 = f;
    while (ListBuilder::dumpLines(movlw2, movlw2->next)[0] != "movlw 2")
        movlw2 = movlw2->next;
    OCode *label = ocInsertLabelBefore(movlw2);
    OCode *branch = ocNewBranchNode(label, f->pos);
    branch->prev = f;
    branch->next = f->next;
    f->next->prev = branch;
    f->next = branch;
    BasicBlock *blocks = buildBasicBlocks(f, efunctOf(f));
    EXPECT_EQ(describe(blocks), (Lines{"OC_BFUNCT: f .. OC_BRANCH xxxx keep -> 9 <-",
                                       "movlw 1 .. btfsc x, 0, 0 -> 3 4 <-",
                                       "movff y .. movff y -> 4 <- 2",
                                       "word2 z .. OC_BZ L -> 5 6 <- 3 2",
                                       "nop .. return 0 keep -> 10 <- 4",
                                       "OC_LABEL: L .. OC_BRANCH L -> 6 <- 9 6 4",
                                       "OC_BRANCH M .. OC_BRANCH M -> 8 <-",
                                       "OC_LABEL: M .. OC_LABEL: M -> 9 <- 7",
                                       "OC_LABEL .. OC_BNZ L -> 10 6 <- 8 1",
                                       "OC_EFUNCT: f .. OC_EFUNCT: f keep -> <- 9 5"}));
    // The records are numbered in order again.
    for (const OCode *r = f; r->type != OC_EFUNCT; r = r->next)
        EXPECT_LT(r->seq, r->next->seq);
    freeBasicBlocks(blocks);
}

TEST_F(PassTest, ManyBackwardBranchesStillGiveTheBlocksInOrder)
{
    // Every branch goes back to the top: the block starts come far out of
    // order, more than the builder moves one by one before it sorts them.
    Lines text = {"nop", "OC_LABEL: L"};
    const int branches = 60;
    for (int i = 0; i < branches; ++i) {
        text.push_back("movlw " + std::to_string(i));
        text.push_back("OC_BZ L");
    }
    OCode *f = numbered(text);
    BasicBlock *blocks = buildBasicBlocks(f, efunctOf(f));
    Lines firsts;
    int count = 0;
    for (BasicBlock *b = blocks; b != nullptr; b = b->next, ++count) {
        firsts.push_back(ListBuilder::dumpLines(b->bblock, b->bblock->next)[0]);
        if (b->next != nullptr) {
            EXPECT_LT(b->bblock->seq, b->next->bblock->seq);
            EXPECT_EQ(b->eblock->next, b->next->bblock);
        }
    }
    // The function's start, the label, the record after each branch (the
    // next movlw, then the end).
    ASSERT_EQ(count, branches + 2);
    EXPECT_EQ(firsts[1], "OC_LABEL: L");
    EXPECT_EQ(firsts[2], "movlw 1");
    EXPECT_EQ(firsts[branches + 1], "OC_EFUNCT: f");
    freeBasicBlocks(blocks);
}

TEST_F(PassTest, NewBlocksKeepTheOrderOfTheirFirstRecords)
{
    OCode *f = numbered({"nop", "movlw 1", "movlw 2"});
    BasicBlock *first = newBasicBlock(nullptr, f);
    ASSERT_NE(newBasicBlock(first, f->next->next->next), nullptr);
    ASSERT_NE(newBasicBlock(first, f->next), nullptr);
    EXPECT_EQ(newBasicBlock(first, f->next), nullptr);
    std::vector<OCode *> starts;
    for (BasicBlock *b = first; b != nullptr; b = b->next) {
        starts.push_back(b->bblock);
        EXPECT_EQ(b->next == nullptr || b->next->prev == b, true);
    }
    EXPECT_EQ(starts, (std::vector<OCode *>{f, f->next, f->next->next->next}));
    freeBasicBlocks(first);
}

TEST_F(PassTest, InstructionClasses)
{
    const struct {
        const char *line;
        int transfer, skip, conditional, unconditional, ret;
    } cases[] = {{"OC_BRANCH L", 1, 0, 0, 1, 0}, {"OC_BNOV L", 1, 0, 1, 0, 0},  {"btfss x, 1, 0", 1, 1, 1, 0, 0},
                 {"infsnz x, 1, 0", 1, 1, 1, 0, 0}, {"asm bn 2", 1, 0, 1, 0, 0},   {"asm bra 2", 1, 0, 0, 1, 0},
                 {"asm goto L", 1, 0, 0, 1, 0},     {"asm reset", 1, 0, 0, 0, 0},  {"call g, 0", 0, 0, 0, 0, 0},
                 {"rcall 0", 0, 0, 0, 0, 0},        {"retlw 1", 0, 0, 0, 0, 1},    {"retfie 0", 0, 0, 0, 0, 1},
                 {"return 0", 0, 0, 0, 0, 1},       {"OC_LABEL: L", 0, 0, 0, 0, 0}};
    for (const auto &c : cases) {
        restart();
        const OCode *r = builder.append({c.line});
        EXPECT_EQ((std::vector<int>{isTransferInst(r), isSkipInst(r), isConditionalInst(r),
                                    isUnconditionalBranchInst(r), isReturnInst(r)}),
                  (std::vector<int>{c.transfer, c.skip, c.conditional, c.unconditional, c.ret}))
            << c.line;
    }
    EXPECT_EQ(isUnconditionalBranchInst(nullptr), 0);
}

TEST_F(PassTest, ChainingRetargetsAndRemovesBranches)
{
    expectCases(
        {{"a conditional to a conditional of its kind goes on to its target",
          {"OC_BZ L", "nop", "OC_LABEL: L", "OC_BZ M", "nop", "OC_LABEL: M"},
          {"OC_BZ M", "nop", "OC_LABEL: L", "OC_BZ M", "nop", "OC_LABEL: M"}},
         {"to a conditional of the other kind: unchanged",
          {"OC_BZ L", "nop", "OC_LABEL: L", "OC_BNZ M", "nop", "OC_LABEL: M"},
          {"OC_BZ L", "nop", "OC_LABEL: L", "OC_BNZ M", "nop", "OC_LABEL: M"}},
         {"a branch to an unconditional branch is threaded, keeping its kind",
          {"OC_BNC L", "nop", "OC_LABEL: L", "OC_BRANCH M", "nop", "OC_LABEL: M"},
          {"OC_BNC M", "nop", "OC_LABEL: L", "OC_BRANCH M", "nop", "OC_LABEL: M"}},
         {"chains are followed to their end",
          {"OC_BRANCH A", "nop", "OC_LABEL: A", "OC_BRANCH B", "nop", "OC_LABEL: B", "OC_BRANCH C", "nop", "OC_LABEL: C"},
          {"OC_BRANCH C", "nop", "OC_LABEL: A", "OC_BRANCH C", "nop", "OC_LABEL: B", "OC_BRANCH C", "nop", "OC_LABEL: C"}},
         {"a cycle of branches ends", {"OC_LABEL: A", "OC_BRANCH B", "nop", "OC_LABEL: B", "OC_BRANCH A"},
          {"OC_LABEL: A", "OC_BRANCH A", "nop", "OC_LABEL: B", "OC_BRANCH A"}},
         {"a branch to the next word goes", {"nop", "OC_BRANCH L", "OC_LABEL: L", "nop"}, {"nop", "OC_LABEL: L", "nop"}},
         {"with the read-only skip before it", {"btfsc x, 0, 0", "OC_BRANCH L", "OC_LABEL: L", "nop"},
          {"OC_LABEL: L", "nop"}},
         {"a skip that is itself skipped stays, and so does the branch",
          {"btfss y, 0, 0", "btfsc x, 0, 0", "OC_BRANCH L", "OC_LABEL: L", "nop"},
          {"btfss y, 0, 0", "btfsc x, 0, 0", "OC_BRANCH L", "OC_LABEL: L", "nop"}},
         {"a branch of inline assembly stays", {"asm OC_BRANCH L", "OC_LABEL: L", "nop"},
          {"OC_BRANCH L", "OC_LABEL: L", "nop"}},
         {"a branch one word back stays", {"OC_LABEL: L", "nop", "OC_BRANCH L"}, {"OC_LABEL: L", "nop", "OC_BRANCH L"}},
         {"a branch to itself stays", {"OC_LABEL: L", "OC_BRANCH L"}, {"OC_LABEL: L", "OC_BRANCH L"}}},
        [this](const Lines &input) { return chained(input); });
}

// The ends of nested statements leave runs of labels, which chaining walks
// once and remembers. The first branch's walk from L passes the run to the
// branch to N, whose target it takes; that branch, to the next word, goes;
// the last branch's walk from L5 then meets the place of the branch that
// went, and goes on from N past its run to "OC_BZ M", whose target it takes,
// as the first branch does in the next sweep.
TEST_F(PassTest, ChainingAcrossLongRunsOfLabels)
{
    auto labels = [](const std::string &name) {
        Lines run;
        for (int i = 0; i < 10; ++i)
            run.push_back("OC_LABEL: " + name + std::to_string(i));
        return run;
    };
    const Lines input = join({{"OC_BZ L", "nop", "OC_LABEL: L"}, labels("L"), {"OC_BRANCH N", "OC_LABEL: N"},
                              labels("N"), {"OC_BZ M", "nop", "OC_LABEL: M", "nop", "OC_BZ L5"}});
    Lines expected = input;
    expected.erase(std::find(expected.begin(), expected.end(), "OC_BRANCH N"));
    expected.front() = "OC_BZ M";
    expected.back() = "OC_BZ M";
    EXPECT_EQ(chained(input), expected);
}

// A skip that writes its register before a branch to the next word: "if
// (--x) {}" compiles to one. Both stay, so the register is still written.
TEST_F(PassTest, ChainingKeepsSkipsThatWriteTheirRegister)
{
    std::vector<Case> cases;
    for (const char *skip : {"decfsz x, 1, 0", "dcfsnz x, 1, 0", "incfsz x, 1, 0", "infsnz x, 1, 0"}) {
        cases.push_back({skip, {skip, "OC_BRANCH L", "OC_LABEL: L", "nop"}, {skip, "OC_BRANCH L", "OC_LABEL: L", "nop"}});
        cases.push_back({std::string(skip) + ", the branch threaded",
                         {skip, "OC_BRANCH L", "OC_LABEL: L", "OC_BRANCH M", "nop", "OC_LABEL: M"},
                         {skip, "OC_BRANCH M", "OC_LABEL: L", "OC_BRANCH M", "nop", "OC_LABEL: M"}});
    }
    for (const char *skip : {"tstfsz x, 0", "cpfseq x, 0", "cpfsgt x, 0", "cpfslt x, 0", "btfss x, 1, 0"})
        cases.push_back({skip, {skip, "OC_BRANCH L", "OC_LABEL: L", "nop"}, {"OC_LABEL: L", "nop"}});
    expectCases(cases, [this](const Lines &input) { return chained(input); });

    restart();
    EXPECT_EQ(optimized({"decfsz x, 1, 0", "OC_BRANCH L", "OC_LABEL: L", "return 0"}),
              (Lines{"decfsz x, 1, 0", "bra 0", "OC_LABEL: L", "return 0"}));
}

TEST_F(PassTest, ChainingReportsWhetherItChangedAnything)
{
    OCode *f = numbered({"OC_BRANCH L", "OC_LABEL: L", "nop"});
    EXPECT_EQ(chainBranches(f, efunctOf(f)), 1);
    EXPECT_EQ(chainBranches(f, efunctOf(f)), 0);
}

TEST_F(PassTest, PeepholesShortenAndDropMoves)
{
    ListBuilder::variable("far1", FAR_RANGE);
    ListBuilder::variable("vol", NEAR_RANGE, true);
    ListBuilder::variable("volarr", NEAR_RANGE, true, 4);
    expectCases(
        {{"near to WREG: MOVF", {"movff x + 1", "word2 WREG", "nop"}, {"movf x + 1, 0, 0", "nop"}},
         {"far to WREG: unchanged", {"movff far1", "word2 WREG"}, {"movff far1", "word2 WREG"}},
         {"WREG to near: MOVWF", {"movff WREG", "word2 y + 2"}, {"movwf y + 2, 0"}},
         {"WREG to far: unchanged", {"movff WREG", "word2 far1"}, {"movff WREG", "word2 far1"}},
         {"of inline assembly: unchanged", {"asm movff x", "asm word2 WREG", "asm movff WREG", "asm word2 y"},
          {"movff x", "word2 WREG", "movff WREG", "word2 y"}},
         {"WREG plus an offset is another register", {"movff x", "word2 WREG + 1"}, {"movff x", "word2 WREG + 1"}},
         {"a copy onto itself goes", {"nop", "movff x + 1", "word2 x + 1", "clrf y, 0"}, {"nop", "clrf y, 0"}},
         {"at the end of a block", {"nop", "movff x", "word2 x", "OC_BZ L", "OC_LABEL: L"}, {"nop", "OC_BZ L", "OC_LABEL: L"}},
         {"two in a row", {"nop", "movff x", "word2 x", "movff y", "word2 y", "nop"}, {"nop", "nop"}},
         {"unless it is the whole block", {"OC_BRANCH L", "movff x", "word2 x", "OC_LABEL: L"},
          {"OC_BRANCH L", "movff x", "word2 x", "OC_LABEL: L"}},
         {"onto another byte: unchanged", {"movff x", "word2 x + 1"}, {"movff x", "word2 x + 1"}},
         {"a volatile object is read and written", {"movff vol", "word2 vol", "movff volarr + 2", "word2 volarr + 2"},
          {"movff vol", "word2 vol", "movff volarr + 2", "word2 volarr + 2"}},
         {"push and pop of W: MOVWF INDF1", {"movwf POSTDEC1, 0", "movf PREINC1, 0, 0", "nop"}, {"movwf INDF1, 0", "nop"}},
         {"before a branch on carry", {"movwf POSTDEC1, 0", "movf PREINC1, 0, 0", "OC_BC L", "OC_LABEL: L"},
          {"movwf INDF1, 0", "OC_BC L", "OC_LABEL: L"}},
         {"not before a branch on overflow", {"movwf POSTDEC1, 0", "movf PREINC1, 0, 0", "OC_BNOV L", "OC_LABEL: L"},
          {"movwf POSTDEC1, 0", "movf PREINC1, 0, 0", "OC_BNOV L", "OC_LABEL: L"}},
         {"not before a branch on zero", {"movwf POSTDEC1, 0", "movf PREINC1, 0, 0", "OC_BZ L", "OC_LABEL: L"},
          {"movwf POSTDEC1, 0", "movf PREINC1, 0, 0", "OC_BZ L", "OC_LABEL: L"}},
         {"not before a branch on not zero, also behind a label",
          {"movwf POSTDEC1, 0", "movf PREINC1, 0, 0", "OC_LABEL: M", "OC_BNZ L", "OC_LABEL: L"},
          {"movwf POSTDEC1, 0", "movf PREINC1, 0, 0", "OC_LABEL: M", "OC_BNZ L", "OC_LABEL: L"}},
         {"a pop into the register itself: unchanged", {"movwf POSTDEC1, 0", "movf PREINC1, 1, 0"},
          {"movwf POSTDEC1, 0", "movf PREINC1, 1, 0"}},
         {"a push exposed by a removed copy waits for the next iteration",
          {"movwf POSTDEC1, 0", "movff x", "word2 x", "movf PREINC1, 0, 0"}, {"movwf POSTDEC1, 0", "movf PREINC1, 0, 0"}},
         // A skip starts a block at the second word of a MOVFF, and the
         // pop behind a skipped push starts one too: nothing across blocks.
         {"a skipped MOVFF", {"btfsc f, 0, 0", "movff x", "word2 WREG", "nop"},
          {"btfsc f, 0, 0", "movff x", "word2 WREG", "nop"}},
         {"a skipped copy onto itself", {"btfsc f, 0, 0", "movff x", "word2 x", "incf y, 1, 0"},
          {"btfsc f, 0, 0", "movff x", "word2 x", "incf y, 1, 0"}},
         {"a skipped push", {"btfsc f, 0, 0", "movwf POSTDEC1, 0", "movf PREINC1, 0, 0"},
          {"btfsc f, 0, 0", "movwf POSTDEC1, 0", "movf PREINC1, 0, 0"}}},
        [this](const Lines &input) { return peepholed(input); });
}

TEST_F(PassTest, PeepholesNeedTheRegisters)
{
    setOptRegisters(OptRegisters());
    EXPECT_EQ(peepholed({"movff x", "word2 WREG", "movwf POSTDEC1, 0", "movf PREINC1, 0, 0"}),
              (Lines{"movff x", "word2 WREG", "movwf POSTDEC1, 0", "movf PREINC1, 0, 0"}));
}

TEST_F(PassTest, UnreachableBlocksGoInOneIteration)
{
    const Lines input = {"OC_BZ END",     "return 0",      "movlw 1",      "OC_BRANCH M",
                         "asm movlw 2",   "movlw 3",       "OC_BRANCH END", "movlw 4",
                         "asm movlw 5",   "OC_LABEL: M",   "movlw 6",      "OC_LABEL: END",
                         "return 0"};
    int changes = 0;
    // The block at M is reached only from two unreachable ones; a block
    // with inline assembly inside stays whole, one with it last keeps it.
    EXPECT_EQ(iterated(input, &changes), (Lines{"OC_BZ END", "return 0", "movlw 2", "movlw 3", "OC_BRANCH END",
                                                "movlw 5", "OC_LABEL: M", "OC_LABEL: END", "return 0"}));
    EXPECT_EQ(changes, 1);
    restart();
    setUnreachableCodeRemoval(0);
    EXPECT_EQ(iterated(input, &changes), (Lines{"OC_BZ END", "return 0", "movlw 1", "OC_BRANCH M", "movlw 2", "movlw 3",
                                                "OC_BRANCH END", "movlw 4", "movlw 5", "OC_LABEL: M", "movlw 6",
                                                "OC_LABEL: END", "return 0"}));
    EXPECT_EQ(changes, 0);
}

TEST_F(PassTest, CallThenReturnInTheFirstBlockBecomesAJump)
{
    OCode *f = numbered({"nop", "call g, 0", "word2 g", "return 0"});
    EXPECT_EQ(optimizeFunction(f, efunctOf(f)), 0);
    EXPECT_EQ(ListBuilder::lines(f), (Lines{"nop", "goto g", "word2 g"}));
    const Instruction &go = *f->next->next->data.inst.ins;
    EXPECT_EQ(go.operand[0].relocType, RELOCT_GOTO);
    EXPECT_EQ(go.operand[1].type, EMPTY_OP);
    EXPECT_EQ(f->next->next->next->data.inst.ins->operand[0].relocType, RELOCT_CALL2);

    // Not in an iteration that changed something else, nor in a later block.
    restart();
    f = numbered({"OC_BRANCH L", "OC_LABEL: L", "call g, 0", "word2 g", "return 0"});
    EXPECT_EQ(optimizeFunction(f, efunctOf(f)), 1);
    EXPECT_EQ(ListBuilder::lines(f), (Lines{"OC_LABEL: L", "call g, 0", "word2 g", "return 0"}));
    renumberOCode(ocListHead());
    EXPECT_EQ(optimizeFunction(f, efunctOf(f)), 0);
    EXPECT_EQ(ListBuilder::lines(f), (Lines{"OC_LABEL: L", "goto g", "word2 g"}));
    restart();
    const Lines later = {"OC_BZ L", "call g, 0", "word2 g", "return 0", "OC_LABEL: L", "return 0"};
    EXPECT_EQ(iterated(later), later);
}

TEST_F(PassTest, OptimizerSwitches)
{
    const Lines input = {"OC_BRANCH L", "OC_LABEL: L", "movff x", "word2 WREG", "call g, 0", "word2 g", "return 0"};
    EXPECT_EQ(optimized(input), (Lines{"OC_LABEL: L", "movf x, 0, 0", "goto g", "word2 g"}));
    // Off: binding and resolution only.
    restart();
    setOptimizerEnabled(0);
    EXPECT_EQ(optimized(input),
              (Lines{"bra 0", "OC_LABEL: L", "movff x", "word2 WREG", "call g, 0", "word2 g", "return 0"}));
    setOptimizerEnabled(1);
    // Without branch optimization the chaining after the block passes runs.
    restart();
    setBranchOptimization(0);
    EXPECT_EQ(iterated({"OC_BZ L", "nop", "OC_LABEL: L", "OC_BZ M", "OC_BRANCH N", "OC_LABEL: N", "OC_LABEL: M"}),
              (Lines{"OC_BZ M", "nop", "OC_LABEL: L", "OC_BZ M", "OC_LABEL: N", "OC_LABEL: M"}));
}

TEST_F(PassTest, FunctionWithInlineAssemblyIsLeftAlone)
{
    setWarningLevel(3);
    OCode *f = function({"OC_BRANCH L", "OC_LABEL: L", "movff x", "word2 WREG", "call g, 0", "word2 g", "return 0"});
    f->data.funct->defFlags |= SYM_HAS_INLINE_ASM;
    EXPECT_EQ(capture([] { optimizeOCode(ocListHead()); }), 0u);
    EXPECT_EQ(ListBuilder::lines(f),
              (Lines{"bra 0", "OC_LABEL: L", "movff x", "word2 WREG", "call g, 0", "word2 g", "return 0"}));
    EXPECT_EQ(getMessageCount(), 1u);
    EXPECT_THAT(output, HasSubstr("Message [3001] optimization skipped for 'f' due to inline assembly\n"));
}

// An unreachable block of labels only is removed again in every iteration
// and counts as a change each time, so the iterations never end by
// themselves: the driver stops them, and the tail call (made only in an
// iteration without change) never comes.
TEST_F(PassTest, IterationsStopAtTheLimit)
{
    const Lines input = {"call g, 0", "word2 g", "return 0", "OC_LABEL: K", "OC_LABEL: L", "OC_BRANCH L"};
    OCode *f = numbered(input);
    for (int i = 0; i < 11; ++i)
        EXPECT_EQ(optimizeFunction(f, efunctOf(f)), 1) << i;
    restart();
    EXPECT_EQ(optimized(input),
              (Lines{"call g, 0", "word2 g", "return 0", "OC_LABEL: K", "OC_LABEL: L", "bra -1"}));
}

// The driver ends a function's iterations once one leaves the function as
// it found it (the later ones would repeat it): the result is that of every
// iteration up to the limit.
TEST_F(PassTest, IterationsThatChangeNothingEndWithTheResultOfAllOfThem)
{
    const std::vector<Lines> inputs = {
        {"call g, 0", "word2 g", "return 0", "OC_LABEL: K", "OC_LABEL: L", "OC_BRANCH L"},
        {"OC_BRANCH L", "OC_LABEL: L", "movff x", "word2 WREG", "call g, 0", "word2 g", "return 0"},
        {"OC_BZ END", "return 0", "movlw 1", "OC_BRANCH M", "movlw 3", "OC_BRANCH END", "movlw 4",
         "OC_LABEL: M", "movlw 6", "OC_LABEL: END", "return 0", "OC_LABEL: K", "OC_BRANCH K"},
        {"movff x", "word2 y", "OC_BZ L", "movff y", "word2 x", "OC_LABEL: L", "OC_BRANCH M", "OC_LABEL: M",
         "return 0", "OC_LABEL: Z", "OC_BRANCH Z"},
    };
    for (const Lines &input : inputs) {
        restart();
        OCode *f = function(input);
        bindLiteralBranches(ocListHead());
        renumberOCode(ocListHead());
        for (int i = 0; i < 10 && optimizeFunction(f, efunctOf(f)) != 0; ++i)
            renumberOCode(ocListHead());
        resolveBranches(ocListHead());
        const Lines everyIteration = ListBuilder::lines(f);
        restart();
        EXPECT_EQ(optimized(input), everyIteration) << ListBuilder::show(input);
    }
}

TEST_F(PassTest, VarlocatePlacesNamedVariables)
{
    SymtblEntry *v = ListBuilder::variable("v", FAR_RANGE);
    SymtblEntry *w = ListBuilder::variable("w", FAR_RANGE);
    optVarlocateBank("v", 3);
    optVarlocateSection("w", "fast");
    optVarlocateBank("nothere", 1);
    setOptimizerEnabled(0);
    ocClose();
    EXPECT_EQ(capture([] { optimizeOCode(ocListHead()); }), 0u);
    EXPECT_EQ(v->flags, static_cast<uint32_t>(PLACE_BANK_KNOWN));
    EXPECT_EQ(v->bank, 3u);
    EXPECT_EQ(w->flags, static_cast<uint32_t>(PLACE_SECTION_KNOWN));
    EXPECT_STREQ(w->sectionName, "fast");
    EXPECT_THAT(output, HasSubstr(":Warning: symbol 'nothere' unknown in varlocate\n"));
    EXPECT_EQ(getWarningCount(), 1u);
}

} // namespace
