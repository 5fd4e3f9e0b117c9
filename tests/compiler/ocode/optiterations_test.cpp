// The optimizer's iterations over a function skip work whose result they
// know (a graph carried from one iteration's tail merging to the next, tail
// merging that would find nothing, unreachable blocks that would go from the
// graph alone, the end of the iterations known from the passes' reports).
// Functions made at random must come out as every pass run in full, in
// every iteration up to the limit, makes them.
#include <gmock/gmock.h>

#include <string>
#include <vector>

#include "gensettings.h"
#include "optimizer_fixture.h"
#include "optsettings.h"

namespace {

class IterationTest : public OptimizerTest {
protected:
    static OCode *efunctOf(OCode *bfunct)
    {
        OCode *r = bfunct;
        while (r->type != OC_EFUNCT)
            r = r->next;
        return r;
    }

    // One iteration with every pass run in full: the graph built anew
    // wherever a pass may have changed the records, chaining run again
    // after the block passes.
    static int fullIteration(OCode *bfunct, OCode *efunct)
    {
        int changes = 0;
        if (isBranchOptimization()) {
            while (chainBranches(bfunct, efunct) != 0)
                ++changes;
        }
        BasicBlock *blocks = buildBasicBlocks(bfunct, efunct);
        for (BasicBlock *block = blocks; block != nullptr; block = block->next)
            peepholeBlock(block);
        if (isUnreachableCodeRemoval()) {
            while (removeUnreachableBlocks(blocks) != 0)
                ++changes;
        }
        while (chainBranches(bfunct, efunct) != 0)
            ++changes;
        freeBasicBlocks(blocks);
        blocks = buildBasicBlocks(bfunct, efunct);
        if (getBankingOptLevel() > 0 || isWregTracking())
            trackBanks(blocks);
        if (isCodeStraightening())
            changes += straightenCode(blocks);
        if (isTailMerging())
            changes += mergeAllTails(&blocks, bfunct, efunct);
        if (changes == 0)
            tailCallToGoto(blocks);
        freeBasicBlocks(blocks);
        return changes;
    }

    // The lines of "f" after binding, full iterations up to the limit (or
    // one without change) and resolution.
    Lines fullyOptimized(const Lines &text)
    {
        OCode *f = function(text);
        bindLiteralBranches(ocListHead());
        renumberOCode(ocListHead());
        for (int i = 0; i < 10 && fullIteration(f, efunctOf(f)) != 0; ++i)
            renumberOCode(ocListHead());
        resolveBranches(ocListHead());
        return ListBuilder::lines(f);
    }
};

// Runs of records the passes act on: bank selections and literals to
// track, moves the peepholes shorten or drop, a push and pop of W, a call
// before a return, skips, and plain instructions that give blocks common
// tails.
const std::vector<Lines> kRuns = {
    {"movlb high( x )"}, {"movlb high( far1 )"}, {"movlb 3"}, {"movlw 1"}, {"movlw 2"},
    {"movwf x, 0"}, {"clrf far1, 1"}, {"incf x, 1, 0"}, {"movff x", "word2 WREG"},
    {"movff WREG", "word2 far1"}, {"movff far1", "word2 far1"}, {"movff far1", "word2 y"},
    {"movwf POSTDEC1, 0", "movf PREINC1, 0, 0"}, {"call g, 0", "word2 g"}, {"btfsc x, 0, 0"},
    {"movwf x, 0", "clrf y, 0"},
};

// A function of `blocks` blocks, most beginning with a label, ending with a
// branch or a conditional branch to one of a few labels, a return, a skip
// or nothing; some labels placed twice over a run of labels alone, some
// never reached.
Lines randomFunction(unsigned seed)
{
    SeededChoices next(seed);
    const char *labels[] = {"A", "B", "C", "D", "E", "F", "G", "H"};
    const unsigned labelCount = 2 + next(7);
    std::vector<bool> placed(labelCount, false);
    Lines input;
    int unreached = 0;
    const unsigned blocks = 2 + next(seed % 3 == 0 ? 60 : 20);
    for (unsigned b = 0; b < blocks; ++b) {
        const unsigned label = next(labelCount);
        if (!placed[label] && next(3) == 0) {
            input.push_back(std::string("OC_LABEL: ") + labels[label]);
            placed[label] = true;
        } else if (next(3) != 0) {
            input.push_back("OC_LABEL: U" + std::to_string(unreached++));
        }
        for (unsigned k = next(4); k > 0; --k) {
            const Lines &run = kRuns[next(static_cast<unsigned>(kRuns.size()))];
            input.insert(input.end(), run.begin(), run.end());
        }
        switch (next(8)) {
        case 0:
            input.push_back(std::string("OC_BZ ") + labels[next(labelCount)]);
            break;
        case 1:
            input.push_back(std::string("OC_BNZ ") + labels[next(labelCount)]);
            break;
        case 2:
            input.push_back("return 0");
            // A block of a label alone that nothing reaches: removed in
            // every iteration, which then never ends for want of change.
            if (next(2) == 0)
                input.push_back("OC_LABEL: K" + std::to_string(unreached++));
            break;
        case 3:
            break;
        default:
            input.push_back(std::string("OC_BRANCH ") + labels[next(labelCount)]);
            break;
        }
    }
    for (unsigned label = 0; label < labelCount; ++label) {
        if (!placed[label]) {
            input.push_back(std::string("OC_LABEL: ") + labels[label]);
            if (next(2) == 0)
                input.push_back("movlw 1");
            input.push_back("return 0");
        }
    }
    input.push_back("return 0");
    return input;
}

// Bank tracking and tail merging may leave chaining work (the next iteration
// must chain again) or none (it skips chaining): each change is judged by
// the records around it.
TEST_F(IterationTest, ChangesThatGiveChainingWork)
{
    const std::vector<Case> cases = {
        // The MOVLB after L goes: the conditional branch to L now reaches a
        // branch. (The unreachable label K makes every iteration count a
        // change, so that there is a next one.)
        {"a branch at a target", {"movlb high( far1 )", "clrf far1, 1", "OC_BZ L", "incf x, 1, 0", "OC_LABEL: L",
                                  "movlb high( far1 )", "OC_BRANCH M", "return 0", "OC_LABEL: K", "OC_LABEL: M",
                                  "return 0"}, {}},
        // The MOVLB after N goes: the branch to M now goes to the next word.
        {"a branch to the next word", {"movlb high( far1 )", "clrf far1, 1", "OC_BZ N", "OC_BRANCH M", "OC_LABEL: N",
                                       "movlb high( far1 )", "OC_LABEL: M", "clrf far1, 1", "return 0",
                                       "OC_LABEL: K", "OC_LABEL: Z", "return 0"}, {}},
        // Merging leaves D a branch alone; the next iteration's chaining
        // sends the branch to D on to the copy of the tail, where it now
        // shares a tail with the keeper: the graph of the merging before
        // does not stand, and merging must run again.
        {"a merge's donor left a branch alone", {"OC_BZ A", "movlw 3", "OC_BRANCH D", "OC_LABEL: A", "OC_BNZ C",
                                                 "movlw 4", "OC_BRANCH D", "OC_LABEL: D", "movwf x, 0", "OC_BRANCH S",
                                                 "OC_LABEL: C", "movlw 3", "movwf x, 0", "OC_BRANCH S", "OC_LABEL: S",
                                                 "return 0"}, {}},
        // The donor's branch now goes to the keeper's copy right after it.
        {"a merge's donor next to its copy", {"OC_BZ A", "movlw 2", "movwf x, 0", "OC_BRANCH S", "OC_LABEL: A",
                                              "movwf x, 0", "OC_BRANCH S", "return 0", "OC_LABEL: K", "OC_LABEL: S",
                                              "return 0"}, {}},
    };
    for (const Case &c : cases) {
        restart();
        ListBuilder::variable("far1", FAR_RANGE);
        const Lines full = fullyOptimized(c.input);
        restart();
        ListBuilder::variable("far1", FAR_RANGE);
        EXPECT_EQ(optimized(c.input), full) << c.name;
    }
}

TEST_F(IterationTest, ShortcutsGiveTheResultOfEveryPassInFull)
{

    // The switches that decide which passes run and what they may skip.
    struct Settings {
        const char *name;
        int branches, unreachable, straighten, merge, wreg, banking;
    };
    const Settings settings[] = {
        {"default", 1, 1, 1, 1, 1, 2}, {"no tracking", 1, 1, 1, 1, 0, 0}, {"no branch optimization", 0, 1, 1, 1, 1, 1},
        {"no straightening", 1, 1, 0, 1, 1, 2}, {"no merging", 1, 1, 1, 0, 1, 2}, {"no removal", 1, 0, 1, 1, 1, 2},
    };
    int differing = 0;
    const unsigned kSeeds = 2000;
    for (unsigned seed = 1; seed <= kSeeds; ++seed) {
        const Lines input = randomFunction(seed);
        const Settings &s = settings[seed % (sizeof settings / sizeof settings[0])];
        auto apply = [&s] {
            setBranchOptimization(s.branches);
            setUnreachableCodeRemoval(s.unreachable);
            setCodeStraightening(s.straighten);
            setTailMerging(s.merge);
            setWregTracking(s.wreg);
            setBankingOptLevel(s.banking);
        };
        restart();
        ListBuilder::variable("far1", FAR_RANGE);
        apply();
        const Lines full = fullyOptimized(input);
        restart();
        ListBuilder::variable("far1", FAR_RANGE);
        apply();
        ASSERT_EQ(optimized(input), full) << "seed " << seed << ", " << s.name << "\n" << ListBuilder::show(input);
        restart();
        ListBuilder::variable("far1", FAR_RANGE);
        setOptimizerEnabled(0);
        differing += optimized(input) != full ? 1 : 0;
        setOptimizerEnabled(1);
    }
    // The passes do change the functions.
    EXPECT_GT(differing, 1600);
}

// A run of bank tracking after one is skipped when a walk of the records
// says it would rewrite nothing: over random functions, at each banking
// level, with and without W tracking, before any tracking and after a run
// and the tail merging that follows it, the walk must never say so where a
// run does rewrite.
TEST_F(IterationTest, TrackingSkippedOnlyWhereARunRewritesNothing)
{
    int skipped = 0;
    int ran = 0;
    for (unsigned seed = 1; seed <= 1500; ++seed) {
        restart();
        ListBuilder::variable("far1", FAR_RANGE);
        setBankingOptLevel(seed % 3);
        setWregTracking(seed % 4 != 0);
        OCode *f = function(randomFunction(seed));
        OCode *efunct = efunctOf(f);
        bindLiteralBranches(ocListHead());
        renumberOCode(ocListHead());
        BasicBlock *blocks = buildBasicBlocks(f, efunct);
        for (int round = 0; round < 3; ++round) {
            const Lines before = ListBuilder::lines(f, true);
            const bool nothing = trackingFindsNothing(blocks);
            const int rewrites = trackBanks(blocks);
            if (nothing) {
                ASSERT_EQ(rewrites, 0) << "seed " << seed << ", round " << round << "\n" << ListBuilder::show(before);
                ASSERT_EQ(ListBuilder::lines(f, true), before) << "seed " << seed << ", round " << round;
            }
            (nothing ? skipped : ran) += 1;
            if (isTailMerging())
                mergeAllTails(&blocks, f, efunct);
            renumberOCode(ocListHead());
            freeBasicBlocks(blocks);
            blocks = buildBasicBlocks(f, efunct);
        }
        freeBasicBlocks(blocks);
    }
    // Both answers come up often.
    EXPECT_GT(skipped, 500);
    EXPECT_GT(ran, 500);
}

// The walk's answer where it hangs on what a state may know: a MOVLB where
// nothing can be known yet (at the entry, after a call) tells nothing of
// its own operand; W knowledge ends at a call.
TEST_F(IterationTest, TrackingSkippedByWhatStatesMayKnow)
{
    struct Case {
        const char *name;
        Lines input;
        bool nothing;
    };
    const std::vector<Case> cases = {
        {"one MOVLB at the entry, W set once per block",
         {"movlb high( x )", "clrf x, 1", "OC_BZ A", "movlw 1", "OC_BRANCH E", "OC_LABEL: A", "movlw 2",
          "OC_LABEL: E", "movwf y, 1", "return 0"}, true},
        {"a loop's MOVLB of the bank selected on both ways in",
         {"movlb high( x )", "OC_LABEL: A", "movlb high( x )", "clrf x, 1", "OC_BNZ A", "return 0"}, false},
        {"a call forgets the bank before a MOVLB",
         {"OC_LABEL: A", "call g, 0", "word2 g", "movlb high( x )", "clrf x, 1", "OC_BNZ A", "return 0"}, true},
        {"a call forgets W", {"movlw 1", "call g, 0", "word2 g", "movlw 1", "return 0"}, true},
        {"W set twice to one value", {"movlw 1", "movwf x, 0", "movlw 1", "return 0"}, false},
    };
    for (const Case &c : cases) {
        restart();
        OCode *f = function(c.input);
        bindLiteralBranches(ocListHead());
        renumberOCode(ocListHead());
        BasicBlock *blocks = buildBasicBlocks(f, efunctOf(f));
        EXPECT_EQ(trackingFindsNothing(blocks), c.nothing) << c.name;
        EXPECT_EQ(trackBanks(blocks) == 0, c.nothing) << c.name;
        freeBasicBlocks(blocks);
    }
}

// The driver ends a function's iterations at one that changed no record, by
// the passes' reports: each iteration must report a change of its records
// exactly when they changed.
TEST_F(IterationTest, EachIterationReportsWhetherItChangedARecord)
{
    int reported = 0;
    int quiet = 0;
    for (unsigned seed = 1; seed <= 1000; ++seed) {
        restart();
        ListBuilder::variable("far1", FAR_RANGE);
        setBankingOptLevel(seed % 3);
        OCode *f = function(randomFunction(seed));
        bindLiteralBranches(ocListHead());
        renumberOCode(ocListHead());
        for (int i = 0; i < 10; ++i) {
            const Lines before = ListBuilder::lines(f, true);
            bool modified = false;
            const int changes = optimizeFunction(f, efunctOf(f), &modified);
            const Lines after = ListBuilder::lines(f, true);
            ASSERT_EQ(modified, after != before) << "seed " << seed << ", iteration " << i << "\n"
                                                 << ListBuilder::show(before) << "became\n"
                                                 << ListBuilder::show(after);
            (modified ? reported : quiet) += 1;
            if (changes == 0)
                break;
            renumberOCode(ocListHead());
        }
    }
    // Both answers come up often.
    EXPECT_GT(reported, 1000);
    EXPECT_GT(quiet, 1000);
}

// Each pass that changes a record makes the iteration report it, alone or
// not; an unreachable block of labels alone counts as a change of none.
TEST_F(IterationTest, EveryPassReportsItsChanges)
{
    struct Case {
        const char *pass;
        Lines input;
        int changes;
        bool modified;
    };
    const std::vector<Case> cases = {
        {"nothing", {"movlw 1", "return 0"}, 0, false},
        {"chaining", {"OC_BZ A", "nop", "OC_LABEL: A", "OC_BRANCH B", "OC_LABEL: B", "return 0"}, 1, true},
        {"peepholes", {"movff x", "word2 WREG", "return 0"}, 0, true},
        {"push and pop", {"movwf POSTDEC1, 0", "movf PREINC1, 0, 0", "return 0"}, 0, true},
        {"removal of instructions", {"return 0", "OC_LABEL: U", "movlw 1", "return 0"}, 1, true},
        {"removal of labels alone", {"OC_BZ A", "return 0", "OC_LABEL: K", "OC_LABEL: A", "return 0"}, 1, false},
        {"bank tracking", {"movlb high( far1 )", "clrf far1, 1", "movlb high( far1 )", "clrf far1, 1", "return 0"},
         0, true},
        {"W tracking", {"movlw 1", "movwf x, 0", "movlw 1", "movwf y, 0", "return 0"}, 0, true},
        {"straightening", {"OC_BZ A", "OC_BRANCH B", "OC_LABEL: A", "return 0", "OC_LABEL: B", "movlw 1",
                           "OC_BRANCH A"}, 1, true},
        {"tail merging", {"OC_BZ A", "movlw 1", "movwf x, 0", "OC_BRANCH B", "OC_LABEL: A", "movlw 2", "movwf x, 0",
                          "OC_LABEL: B", "return 0"}, 1, true},
        {"tail call", {"call g, 0", "word2 g", "return 0"}, 0, true},
    };
    for (const Case &c : cases) {
        restart();
        ListBuilder::variable("far1", FAR_RANGE);
        OCode *f = function(c.input);
        bindLiteralBranches(ocListHead());
        renumberOCode(ocListHead());
        bool modified = !c.modified;
        EXPECT_EQ(optimizeFunction(f, efunctOf(f), &modified), c.changes) << c.pass;
        EXPECT_EQ(modified, c.modified) << c.pass;
        EXPECT_EQ(ListBuilder::lines(f, true) != c.input, c.modified) << c.pass;
    }
}

} // namespace
