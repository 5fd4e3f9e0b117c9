// Code straightening and tail merging: blocks moved in place of the branch
// that alone reaches them, common tails of blocks that continue at one place
// kept once, and the comparison of instructions they rely on.
#include <gmock/gmock.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "ltinstop.h"
#include "optimizer_fixture.h"
#include "reloct.h"

namespace {

using testing::ExitedWithCode;
using testing::HasSubstr;

class RearrangeTest : public OptimizerTest {
protected:
    static OCode *efunctOf(OCode *bfunct)
    {
        OCode *r = bfunct;
        while (r->type != OC_EFUNCT)
            r = r->next;
        return r;
    }
    // "f" of the lines, bound and numbered as the optimizer leaves it.
    OCode *prepared(const Lines &text)
    {
        OCode *f = function(text);
        bindLiteralBranches(ocListHead());
        renumberOCode(ocListHead());
        return f;
    }

    // Straightening until it moves nothing; the lines after it, and the
    // graph it left (one line per block: its first and last record and the
    // first records of its successors).
    Lines straightened(const Lines &text, int *moves = nullptr, Lines *graph = nullptr)
    {
        OCode *f = prepared(text);
        BasicBlock *blocks = buildBasicBlocks(f, efunctOf(f));
        const int made = straightenCode(blocks);
        EXPECT_EQ(straightenCode(blocks), 0) << "a block left to move";
        if (moves != nullptr)
            *moves = made;
        if (graph != nullptr)
            *graph = describe(blocks);
        freeBasicBlocks(blocks);
        return ListBuilder::lines(f, true);
    }
    static std::string first(const OCode *r) { return ListBuilder::dumpLines(r, r->next)[0]; }
    static Lines describe(BasicBlock *blocks)
    {
        Lines result;
        for (BasicBlock *b = blocks; b != nullptr; b = b->next) {
            // The bounds still frame the block.
            const OCode *r = b->bblock;
            while (r != b->eblock && r != nullptr)
                r = r->next;
            EXPECT_EQ(r, b->eblock);
            std::string line = first(b->bblock) + " .. " + first(b->eblock) + " ->";
            for (const BlockEdge *e = b->succ; e != nullptr; e = e->next) {
                line += " [" + first(e->node->bblock) + "]";
                bool back = false;
                for (const BlockEdge *p = e->node->pred; p != nullptr; p = p->next)
                    back = back || p->node == b;
                EXPECT_TRUE(back) << line << ": no edge back";
            }
            result.push_back(line);
        }
        return result;
    }

    // Tail merging as the driver runs it: after each merge the function is
    // renumbered and its graph built again.
    Lines merged(const Lines &text, int *merges = nullptr)
    {
        OCode *f = prepared(text);
        BasicBlock *blocks = buildBasicBlocks(f, efunctOf(f));
        int made = 0;
        while (mergeTails(blocks) != 0) {
            renumberOCode(ocListHead());
            freeBasicBlocks(blocks);
            blocks = buildBasicBlocks(f, efunctOf(f));
            ++made;
        }
        freeBasicBlocks(blocks);
        if (merges != nullptr)
            *merges = made;
        return ListBuilder::lines(f, true);
    }

    // The graph as lines that do not depend on the order of the edges: per
    // block the places of its first and last record among the function's
    // records, its keep flag, and the first records' places of its
    // successors and of its predecessors, each in ascending order.
    static Lines shape(const BasicBlock *blocks, const OCode *bfunct)
    {
        std::map<const OCode *, int> place;
        int n = 0;
        for (const OCode *r = bfunct; r != nullptr && r->type != OC_END; r = r->next)
            place[r] = n++;
        auto ends = [&place](const BlockEdge *edges) {
            std::vector<int> at;
            for (const BlockEdge *e = edges; e != nullptr; e = e->next)
                at.push_back(place.at(e->node->bblock));
            std::sort(at.begin(), at.end());
            std::string text;
            for (int i : at)
                text += " " + std::to_string(i);
            return text;
        };
        Lines result;
        for (const BasicBlock *b = blocks; b != nullptr; b = b->next) {
            result.push_back(std::to_string(place.at(b->bblock)) + ".." + std::to_string(place.at(b->eblock)) +
                             " keep " + std::to_string(b->keep) + " ->" + ends(b->succ) + " <-" + ends(b->pred));
        }
        return result;
    }

    // Tail merging as the optimizer runs it: every merge in one call, the
    // graph kept up to date across them. The graph it leaves is the one a
    // new build makes, and merging again on it merges nothing.
    Lines mergedAtOnce(const Lines &text, int *merges = nullptr)
    {
        OCode *f = prepared(text);
        BasicBlock *blocks = buildBasicBlocks(f, efunctOf(f));
        const int made = mergeAllTails(&blocks, f, efunctOf(f));
        BasicBlock *rebuilt = buildBasicBlocks(f, efunctOf(f));
        EXPECT_EQ(shape(blocks, f), shape(rebuilt, f)) << ListBuilder::show(ListBuilder::lines(f, true));
        // Nothing is left to merge, in the graph it left or in one built
        // anew (the next iteration skips merging when nothing changed).
        EXPECT_EQ(mergeAllTails(&rebuilt, f, efunctOf(f)), 0) << ListBuilder::show(ListBuilder::lines(f, true));
        freeBasicBlocks(rebuilt);
        freeBasicBlocks(blocks);
        if (merges != nullptr)
            *merges = made;
        return ListBuilder::lines(f, true);
    }

    // The step-by-step merging and the merging at once on the lines: the
    // same records and the same number of merges.
    Lines mergedBothWays(const Lines &text)
    {
        int steps = 0;
        const Lines byStep = merged(text, &steps);
        restart();
        ListBuilder::variable("far1", FAR_RANGE);
        int atOnce = 0;
        EXPECT_EQ(mergedAtOnce(text, &atOnce), byStep);
        EXPECT_EQ(atOnce, steps);
        return byStep;
    }
};

TEST_F(RearrangeTest, BlockReachedByOneBranchMovesInItsPlace)
{
    const Lines input = {"OC_BZ X",    "movlw 1",     "OC_BRANCH L", "OC_LABEL: X", "movlw 2",    "OC_LABEL: M",
                         "return 0",   "OC_LABEL: L", "movwf x, 0",  "OC_BRANCH M"};
    int moves = 0;
    Lines graph;
    EXPECT_EQ(straightened(input, &moves, &graph),
              (Lines{"OC_BZ X", "movlw 1", "OC_LABEL: L", "movwf x, 0", "OC_BRANCH M", "OC_LABEL: X", "movlw 2",
                     "OC_LABEL: M", "return 0"}));
    EXPECT_EQ(moves, 1);
    // The block that ended with the branch to L now holds L's records and
    // continues at M; L's block is gone.
    EXPECT_EQ(graph, (Lines{"OC_BFUNCT: f .. OC_BZ X -> [movlw 1] [OC_LABEL: X]",
                            "movlw 1 .. OC_BRANCH M -> [OC_LABEL: M]",
                            "OC_LABEL: X .. movlw 2 -> [OC_LABEL: M]",
                            "OC_LABEL: M .. return 0 -> [OC_EFUNCT: f]",
                            "OC_EFUNCT: f .. OC_EFUNCT: f ->"}));

    // One move per call: a chain of two blocks takes two.
    restart();
    EXPECT_EQ(straightened({"movlw 1", "OC_BRANCH L", "OC_LABEL: K", "return 0", "OC_LABEL: L", "movlw 2",
                            "OC_BRANCH N", "OC_LABEL: N2", "return 0", "OC_LABEL: N", "movlw 3", "OC_BRANCH K"},
                           &moves),
              (Lines{"movlw 1", "OC_LABEL: L", "movlw 2", "OC_LABEL: N", "movlw 3", "OC_BRANCH K", "OC_LABEL: K",
                     "return 0", "OC_LABEL: N2", "return 0"}));
    EXPECT_EQ(moves, 2);
}

TEST_F(RearrangeTest, BlocksThatStayInPlace)
{
    const Lines alsoConditional = {"OC_BZ L",  "movlw 1",     "OC_BRANCH L", "OC_LABEL: M", "return 0",
                                   "OC_LABEL: L", "movwf x, 0", "OC_BRANCH M"};
    const Lines skipped = {"OC_BZ X",  "btfss x, 0, 0", "OC_BRANCH L", "OC_LABEL: X", "movlw 2", "OC_LABEL: M",
                           "return 0", "OC_LABEL: L",   "movwf x, 0",  "OC_BRANCH M"};
    const Lines asmBranch = {"OC_BZ X",  "movlw 1",     "asm OC_BRANCH L", "OC_LABEL: X", "movlw 2", "OC_LABEL: M",
                             "return 0", "OC_LABEL: L", "movwf x, 0",      "OC_BRANCH M"};
    const Lines fallsOn = {"OC_BZ X",  "movlw 1",     "OC_BRANCH L", "OC_LABEL: X", "movlw 2", "OC_LABEL: M",
                           "return 0", "OC_LABEL: L", "movwf x, 0"};
    const Lines first = {"OC_BRANCH L", "OC_LABEL: M", "return 0", "OC_LABEL: L", "movwf x, 0", "OC_BRANCH M"};
    for (const Lines *input : {&alsoConditional, &skipped, &asmBranch, &fallsOn, &first}) {
        restart();
        const Lines unchanged = ListBuilder::lines(prepared(*input), true);
        restart();
        int moves = 0;
        EXPECT_EQ(straightened(*input, &moves), unchanged);
        EXPECT_EQ(moves, 0);
    }
}

TEST_F(RearrangeTest, CommonTailsAreKeptOnce)
{
    ListBuilder::variable("far1", FAR_RANGE);
    expectCases(
        {{"two branch-ended blocks: the first jumps into the second",
          {"OC_BZ A", "clrf z, 0", "movlw 1", "movwf x, 0", "OC_BRANCH L", "OC_LABEL: A", "clrf y, 0", "movlw 1",
           "movwf x, 0", "OC_BRANCH L", "OC_LABEL: L", "return 0"},
          {"OC_BZ A", "clrf z, 0", "OC_BRANCH @6", "OC_LABEL: A", "clrf y, 0", "OC_LABEL", "movlw 1", "movwf x, 0",
           "OC_BRANCH L", "OC_LABEL: L", "return 0"}},
         {"a branch-ended block and the one falling through into the place",
          {"OC_BZ A", "clrf z, 0", "movwf x, 0", "OC_BRANCH L", "OC_LABEL: A", "clrf y, 0", "movwf x, 0",
           "OC_LABEL: L", "return 0"},
          {"OC_BZ A", "clrf z, 0", "OC_BRANCH @6", "OC_LABEL: A", "clrf y, 0", "OC_LABEL", "movwf x, 0",
           "OC_LABEL: L", "return 0"}},
         {"the block falling through comes first",
          {"OC_BZ B", "clrf y, 0", "movwf x, 0", "OC_LABEL: L", "return 0", "OC_LABEL: B", "clrf z, 0",
           "movwf x, 0", "OC_BRANCH L"},
          {"OC_BZ B", "clrf y, 0", "OC_LABEL", "movwf x, 0", "OC_LABEL: L", "return 0", "OC_LABEL: B", "clrf z, 0",
           "OC_BRANCH @3"}},
         {"a whole block in common",
          {"OC_BZ A", "movlw 1", "OC_BRANCH L", "OC_LABEL: A", "clrf y, 0", "movlw 1", "OC_BRANCH L", "OC_LABEL: L",
           "return 0"},
          {"OC_BZ A", "OC_BRANCH @5", "OC_LABEL: A", "clrf y, 0", "OC_LABEL", "movlw 1", "OC_BRANCH L", "OC_LABEL: L",
           "return 0"}},
         {"equal only in the second word of a MOVFF: merging starts after it",
          {"OC_BZ A", "movff y", "word2 far1", "clrf x, 0", "OC_BRANCH L", "OC_LABEL: A", "movff z", "word2 far1",
           "clrf x, 0", "OC_BRANCH L", "OC_LABEL: L", "return 0"},
          {"OC_BZ A", "movff y", "word2 far1", "OC_BRANCH @8", "OC_LABEL: A", "movff z", "word2 far1", "OC_LABEL",
           "clrf x, 0", "OC_BRANCH L", "OC_LABEL: L", "return 0"}},
         {"nothing but that second word in common",
          {"OC_BZ A", "movff y", "word2 far1", "OC_BRANCH L", "OC_LABEL: A", "movff z", "word2 far1", "OC_BRANCH L",
           "OC_LABEL: L", "return 0"},
          {"OC_BZ A", "movff y", "word2 far1", "OC_BRANCH L", "OC_LABEL: A", "movff z", "word2 far1", "OC_BRANCH L",
           "OC_LABEL: L", "return 0"}},
         {"the same place, different instructions",
          {"OC_BZ A", "movlw 1", "OC_BRANCH L", "OC_LABEL: A", "movlw 2", "OC_BRANCH L", "OC_LABEL: L", "return 0"},
          {"OC_BZ A", "movlw 1", "OC_BRANCH L", "OC_LABEL: A", "movlw 2", "OC_BRANCH L", "OC_LABEL: L", "return 0"}},
         {"different places, the same instructions",
          {"OC_BZ A", "movlw 1", "OC_BRANCH L", "OC_LABEL: A", "movlw 1", "OC_BRANCH M", "OC_LABEL: L", "return 0",
           "OC_LABEL: M", "return 0"},
          {"OC_BZ A", "movlw 1", "OC_BRANCH L", "OC_LABEL: A", "movlw 1", "OC_BRANCH M", "OC_LABEL: L", "return 0",
           "OC_LABEL: M", "return 0"}},
         {"blocks that end in returns",
          {"OC_BZ A", "movlw 1", "return 0", "OC_LABEL: A", "movlw 1", "return 0"},
          {"OC_BZ A", "movlw 1", "return 0", "OC_LABEL: A", "movlw 1", "return 0"}},
         {"three blocks with one tail: two merges",
          {"OC_BZ A", "OC_BZ B", "clrf z, 0", "movwf x, 0", "OC_BRANCH L", "OC_LABEL: A", "clrf y, 0", "movwf x, 0",
           "OC_BRANCH L", "OC_LABEL: B", "clrf w, 0", "movwf x, 0", "OC_BRANCH L", "OC_LABEL: L", "return 0"},
          {"OC_BZ A", "OC_BZ B", "clrf z, 0", "OC_BRANCH @7", "OC_LABEL: A", "clrf y, 0", "OC_LABEL",
           "OC_BRANCH @11", "OC_LABEL: B", "clrf w, 0", "OC_LABEL", "movwf x, 0", "OC_BRANCH L", "OC_LABEL: L",
           "return 0"}},
         // "if (y) x = 1; else" three times, then "x = 2;": each merge leaves
         // the place after the last block reached by the donor's branch alone,
         // so that block begins at the new label from then on.
         {"a chain of if and else",
          {"OC_BZ E1", "movlw 1", "movwf x, 0", "clrf z, 0", "OC_BRANCH L1", "OC_LABEL: E1", "OC_BZ E2", "movlw 1",
           "movwf x, 0", "clrf z, 0", "OC_BRANCH L2", "OC_LABEL: E2", "OC_BZ E3", "movlw 1", "movwf x, 0", "clrf z, 0",
           "OC_BRANCH L3", "OC_LABEL: E3", "movlw 2", "movwf x, 0", "clrf z, 0", "OC_LABEL: L3", "OC_LABEL: L2",
           "OC_LABEL: L1", "return 0"},
          {"OC_BZ E1", "movlw 1", "OC_BRANCH @16", "OC_LABEL: E1", "OC_BZ E2", "movlw 1", "OC_BRANCH @15",
           "OC_LABEL: E2", "OC_BZ E3", "movlw 1", "OC_BRANCH @14", "OC_LABEL: E3", "movlw 2", "OC_LABEL", "OC_LABEL",
           "OC_LABEL", "movwf x, 0", "clrf z, 0", "OC_LABEL: L3", "OC_LABEL: L2", "OC_LABEL: L1", "return 0"}},
         // Eleven blocks continue at T (a large group), the first ending with
         // the same two instructions as the two blocks that continue at S,
         // which falls through into T. Once those two merge, S's block takes
         // the common tail, and the first block, which found no partner at T
         // before, now merges with S's.
         {"a place many blocks continue at, whose partner changes",
          {"OC_BZ P1", "movlw 7", "movwf x, 0", "clrf z, 0", "OC_BRANCH T", "OC_LABEL: P1", "OC_BZ P2", "movlw 11",
           "OC_BRANCH T", "OC_LABEL: P2", "OC_BZ P3", "movlw 12", "OC_BRANCH T", "OC_LABEL: P3", "OC_BZ P4",
           "movlw 13", "OC_BRANCH T", "OC_LABEL: P4", "OC_BZ P5", "movlw 14", "OC_BRANCH T", "OC_LABEL: P5",
           "OC_BZ P6", "movlw 15", "OC_BRANCH T", "OC_LABEL: P6", "OC_BZ P7", "movlw 16", "OC_BRANCH T",
           "OC_LABEL: P7", "OC_BZ P8", "movlw 17", "OC_BRANCH T", "OC_LABEL: P8", "OC_BZ P9", "movlw 18",
           "OC_BRANCH T", "OC_LABEL: P9", "OC_BZ P10", "movlw 19", "OC_BRANCH T", "OC_LABEL: P10", "OC_BZ E",
           "movlw 1", "movwf x, 0", "clrf z, 0", "OC_BRANCH S", "OC_LABEL: E", "movlw 2", "movwf x, 0",
           "clrf z, 0", "OC_LABEL: S", "OC_LABEL: T", "return 0"},
          {"OC_BZ P1", "movlw 7", "OC_BRANCH @47", "OC_LABEL: P1", "OC_BZ P2", "movlw 11", "OC_BRANCH T",
           "OC_LABEL: P2", "OC_BZ P3", "movlw 12", "OC_BRANCH T", "OC_LABEL: P3", "OC_BZ P4", "movlw 13",
           "OC_BRANCH T", "OC_LABEL: P4", "OC_BZ P5", "movlw 14", "OC_BRANCH T", "OC_LABEL: P5", "OC_BZ P6",
           "movlw 15", "OC_BRANCH T", "OC_LABEL: P6", "OC_BZ P7", "movlw 16", "OC_BRANCH T", "OC_LABEL: P7",
           "OC_BZ P8", "movlw 17", "OC_BRANCH T", "OC_LABEL: P8", "OC_BZ P9", "movlw 18", "OC_BRANCH T",
           "OC_LABEL: P9", "OC_BZ P10", "movlw 19", "OC_BRANCH T", "OC_LABEL: P10", "OC_BZ E", "movlw 1",
           "OC_BRANCH @46", "OC_LABEL: E", "movlw 2", "OC_LABEL", "OC_LABEL", "movwf x, 0", "clrf z, 0",
           "OC_LABEL: S", "OC_LABEL: T", "return 0"}},
         // "r = y || y || y": blocks of nothing but labels and a branch to one
         // place, none of which can merge.
         {"a chain of or",
          {"movf y, 1, 0", "OC_BNZ T", "tstfsz z, 0", "OC_LABEL: U1", "OC_BRANCH T", "movf y, 1, 0", "OC_BNZ T",
           "tstfsz z, 0", "OC_LABEL: U2", "OC_LABEL: V2", "OC_BRANCH T", "movf y, 1, 0", "OC_BNZ T", "tstfsz z, 0",
           "OC_LABEL: U3", "OC_LABEL: V3", "OC_BRANCH T", "movlw 0", "OC_BRANCH W", "OC_LABEL: T", "movlw 1",
           "OC_LABEL: W", "movwf x, 0", "return 0"},
          {"movf y, 1, 0", "OC_BNZ T", "tstfsz z, 0", "OC_LABEL: U1", "OC_BRANCH T", "movf y, 1, 0", "OC_BNZ T",
           "tstfsz z, 0", "OC_LABEL: U2", "OC_LABEL: V2", "OC_BRANCH T", "movf y, 1, 0", "OC_BNZ T", "tstfsz z, 0",
           "OC_LABEL: U3", "OC_LABEL: V3", "OC_BRANCH T", "movlw 0", "OC_BRANCH W", "OC_LABEL: T", "movlw 1",
           "OC_LABEL: W", "movwf x, 0", "return 0"}}},
        [this](const Lines &input) { return mergedBothWays(input); });
}

// Functions made at random of the records tail merging meets (branches and
// conditional branches to a few labels, skips, returns, two-word moves and
// short runs of a few instructions, so that many blocks share tails): every
// merge at once leaves the same records as merging a step at a time with the
// graph built anew after each. Fixed seeds, so a failure repeats. The seeds
// past 300 take from 2 to 10 labels, so that some are reached by one branch
// alone, and put labels that nothing reaches in the runs; those past 600
// make functions of up to 120 blocks (groups of many blocks that continue
// at one place), most beginning with a label, with records of inline
// assembly here and there.
TEST_F(RearrangeTest, MergingAtOnceMatchesMergingStepByStep)
{
    const std::vector<std::string> runs[] = {
        {"movlw 1", "movwf x, 0"}, {"movlw 2", "movwf x, 0"}, {"clrf y, 0"}, {"movwf x, 0"},
        {"movff y", "word2 far1"}, {"movff z", "word2 far1"}, {"incf x, 1, 0"}, {"movlw 1"},
        {"asm movwf x, 0"},
    };
    const char *labels[] = {"A", "B", "C", "D", "E", "F", "G", "H", "I", "J"};
    int totalMerges = 0;
    int mergedAgain = 0;
    for (unsigned seed = 1; seed <= 900; ++seed) {
        SeededChoices next(seed);
        const bool wide = seed > 300;
        const bool large = seed > 600;
        const unsigned labelCount = wide ? 2 + next(9) : 5;
        Lines input;
        std::vector<bool> placed(labelCount, false);
        const unsigned blocks = 2 + next(large ? 120 : 40);
        int unreached = 0;
        for (unsigned b = 0; b < blocks; ++b) {
            const unsigned label = next(labelCount);
            if (!placed[label] && next(3) == 0) {
                input.push_back(std::string("OC_LABEL: ") + labels[label]);
                placed[label] = true;
            } else if (large && next(4) != 0) {
                // Most blocks begin with a label, as the code generator's do.
                input.push_back("OC_LABEL: U" + std::to_string(unreached++));
            }
            for (unsigned k = next(3); k > 0; --k) {
                const std::vector<std::string> &run = runs[next(large ? 9 : 8)];
                input.insert(input.end(), run.begin(), run.end());
                if (wide && next(3) == 0)
                    input.push_back(std::string(large && next(8) == 0 ? "asm " : "") + "OC_LABEL: U" +
                                    std::to_string(unreached++));
            }
            if (large && next(12) == 0) {
                input.push_back(std::string("asm OC_BRANCH ") + labels[next(labelCount)]);
                continue;
            }
            switch (next(7)) {
            case 0:
                input.push_back(std::string("OC_BZ ") + labels[next(labelCount)]);
                break;
            case 1:
                input.push_back("btfsc x, 0, 0");
                break;
            case 2:
                input.push_back("return 0");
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
                input.push_back("return 0");
            }
        }
        input.push_back("return 0");
        restart();
        ListBuilder::variable("far1", FAR_RANGE);
        int steps = 0;
        const Lines byStep = merged(input, &steps);
        restart();
        ListBuilder::variable("far1", FAR_RANGE);
        int atOnce = 0;
        ASSERT_EQ(mergedAtOnce(input, &atOnce), byStep) << "seed " << seed;
        ASSERT_EQ(atOnce, steps) << "seed " << seed;
        totalMerges += steps;
        mergedAgain += steps > 1 ? 1 : 0;
    }
    // The functions do merge, many of them several times.
    EXPECT_GT(totalMerges, 900);
    EXPECT_GT(mergedAgain, 150);
}

// A call through a pointer puts its stub, its RCALL and the stack release
// inside inline assembly (so in an optimized function too). Two cases of a
// switch ending in "fp(); break;" end alike, but their records of inline
// assembly cannot be removed: were the donor sent to the keeper's copy, the
// function would run twice.
TEST_F(RearrangeTest, TailsNeverHoldInlineAssembly)
{
    const Lines call = {"asm OC_BRANCH 6", "asm movff fp + 1", "asm word2 PCLATH", "asm movff fp",
                        "asm word2 WREG",  "asm movwf PCL, 0", "asm rcall -6"};
    const Lines release = {"asm movf POSTDEC1, 0, 0"};
    auto twoCases = [&call](const Lines &before, const Lines &after) {
        return join({{"OC_BZ A"}, before, call, after, {"OC_BRANCH L", "OC_LABEL: A"}, before, call, after,
                     {"OC_BRANCH L", "OC_LABEL: L", "return 0"}});
    };
    const Lines pushes = {"movlw 3", "movwf POSTINC1, 0"};
    for (const Lines &input : {twoCases({}, {}), twoCases(pushes, release)}) {
        restart();
        OCode *f = prepared(input);
        const Lines bound = ListBuilder::lines(f, true);
        restart();
        int merges = 0;
        EXPECT_EQ(merged(input, &merges), bound);
        EXPECT_EQ(merges, 0);
    }
    // The whole optimizer leaves every record of the calls in place.
    restart();
    const Lines input = twoCases(pushes, release);
    const Lines out = optimized(input);
    EXPECT_EQ(std::count(out.begin(), out.end(), "rcall -6"), 2);
    EXPECT_EQ(std::count(out.begin(), out.end(), "movwf POSTINC1, 0"), 2);
    EXPECT_EQ(std::count(out.begin(), out.end(), "movf POSTDEC1, 0, 0"), 2);
}

TEST_F(RearrangeTest, InstructionComparison)
{
    SymtblEntry *x = ListBuilder::variable("x", NEAR_RANGE);
    const struct {
        Lines a, b;
        int equal;
    } cases[] = {
        {{"movwf x, 0"}, {"movwf x, 0"}, 1},
        {{"movwf x, 0"}, {"movwf x, 1"}, 0},
        {{"movwf x, 0"}, {"movwf x + 1, 0"}, 0},
        {{"movwf x, 0"}, {"movwf y, 0"}, 0},
        {{"movwf x, 0"}, {"clrf x, 0"}, 0},
        {{"movlw 1"}, {"movlw 1"}, 1},
        {{"movlw 1"}, {"movlw 2"}, 0},
        {{"movlw x"}, {"movlw high( x )"}, 0},
        {{"movlw 1"}, {"movlw x"}, 0},
        {{"nop"}, {"nop"}, 1},
        {{"OC_BZ L"}, {"OC_BZ L"}, 1},
        {{"OC_BZ L"}, {"OC_BNZ L"}, 0},
        {{"OC_BZ L"}, {"OC_BZ M"}, 0},
        {{"OC_BRANCH L"}, {"movlw 1"}, 0},
    };
    for (const auto &c : cases) {
        restart();
        builder.label("L");
        builder.label("M");
        OCode *a = builder.append(c.a);
        OCode *b = builder.append(c.b);
        builder.append({"OC_LABEL: L", "OC_LABEL: M"});
        EXPECT_EQ(compareInstructions(a, b) == 0, c.equal == 1) << c.a[0] << " / " << c.b[0];
    }
    // Operands the instruction does not take are never compared (MOVFF made
    // by the code generator leaves its second empty).
    restart();
    OCode *a = builder.append({"movlw 1"});
    OCode *b = builder.append({"movlw 1"});
    b->data.inst.ins->operand[1].type = LITERAL_OP;
    b->data.inst.ins->operand[1].value = 9;
    EXPECT_EQ(compareInstructions(a, b), 0);
    OCode *c = builder.append({"movff x"});
    builder.append({"word2 y"});
    OCode *d = builder.append({"movff x"});
    builder.append({"word2 y"});
    d->data.inst.ins->operand[1].type = SYMBOL_OP;
    d->data.inst.ins->operand[1].symbol = x;
    EXPECT_NE(compareInstructions(c, d), 0);

    builder.append({"OC_LABEL: L"});
    EXPECT_EXIT(compareInstructions(a, ocListTail()), ExitedWithCode(1),
                HasSubstr("Assertion failed: isRealInstruction(oc1) && isRealInstruction(oc2)"));
}

// Steps 11 and 12 in the optimizer's iterations, each with its switch.
TEST_F(RearrangeTest, DriverRunsThePassesWithTheirSwitches)
{
    const Lines input = {"OC_BZ A", "clrf z, 0", "movwf x, 0", "OC_BRANCH L", "OC_LABEL: A", "clrf y, 0",
                         "movwf x, 0", "OC_BRANCH L", "OC_LABEL: M", "return 0", "OC_LABEL: L", "incf x, 1, 0",
                         "OC_BRANCH M"};
    // Both: the first block jumps into the second's copy of the common
    // tail; then L is reached from one branch only and its block moves in
    // place of that branch, and M's block follows it.
    EXPECT_EQ(optimized(input), (Lines{"bz 2", "clrf z, 0", "bra 1", "OC_LABEL: A", "clrf y, 0", "OC_LABEL",
                                       "movwf x, 0", "OC_LABEL: L", "incf x, 1, 0", "OC_LABEL: M", "return 0"}));
    restart();
    setCodeStraightening(0);
    EXPECT_EQ(optimized(input), (Lines{"bz 2", "clrf z, 0", "bra 1", "OC_LABEL: A", "clrf y, 0", "OC_LABEL",
                                       "movwf x, 0", "bra 1", "OC_LABEL: M", "return 0", "OC_LABEL: L",
                                       "incf x, 1, 0", "bra -3"}));
    // Without merging two branches reach L: nothing moves.
    restart();
    setCodeStraightening(1);
    setTailMerging(0);
    EXPECT_EQ(optimized(input), (Lines{"bz 3", "clrf z, 0", "movwf x, 0", "bra 4", "OC_LABEL: A", "clrf y, 0",
                                       "movwf x, 0", "bra 1", "OC_LABEL: M", "return 0", "OC_LABEL: L",
                                       "incf x, 1, 0", "bra -3"}));
}

} // namespace
