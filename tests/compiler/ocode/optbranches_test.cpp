// Branch binding and resolution: count targets become label records, and
// every branch pseudo-instruction becomes the shortest BRA, Bcc, inverted
// Bcc over BRA, GOTO or inverted Bcc over GOTO that reaches its target.
#include <gmock/gmock.h>

#include <memory>
#include <string>
#include <vector>

#include "coff.h"
#include "emitter.h"
#include "ltinstop.h"
#include "optimizer_fixture.h"
#include "reloct.h"

namespace {

using testing::ExitedWithCode;
using testing::HasSubstr;

// Builds a function "f" from lines of text, turns its branch pseudo-instructions into real ones
// and compares the resulting listing with the expected one. The work has two steps in a fixed
// order: bindLiteralBranches replaces record counts with label records, then resolveBranches picks
// a form for each branch by its distance in words. bound() stops after the first step and
// resolved() runs both. Other tests check the distance and skip-target helpers directly, compare
// resolution with a plain repeated walk over random functions, and read an encoded loop from the
// object file.
class BranchTest : public OptimizerTest {
protected:
    // The lines of "f" after binding, with branch targets shown.
    Lines bound(const Lines &text)
    {
        OCode *f = function(text);
        bindLiteralBranches(ocListHead());
        // With true, a bound target is printed as "@n", where n is the label's position in this
        // listing, counted from 1.
        return ListBuilder::lines(f, true);
    }
    // The lines of "f" after binding and resolution, and no optimization.
    Lines resolved(const Lines &text)
    {
        OCode *f = function(text);
        bindLiteralBranches(ocListHead());
        resolveBranches(ocListHead());
        return ListBuilder::lines(f);
    }
};

// Counting back from the branch, decfsz is 1, the second rlcf 2 and the first rlcf 3. Resolved,
// the offset is -4, because it counts from the word after the branch and so includes the branch
// itself.
const Lines kLoop = {"rlcf x, 1, 0", "rlcf x, 1, 0", "decfsz x, 1, 0", "OC_BRANCH -3"};

TEST_F(BranchTest, BindingPutsALabelAtEachCountTarget)
{
    expectCases({{"six forward over five one-word instructions reaches the RCALL",
                  join({{"OC_BRANCH 6"}, repeat("nop", 5), {"rcall 0"}}),
                  join({{"OC_BRANCH @7"}, repeat("nop", 5), {"OC_LABEL", "rcall 0"}})},
                 {"three back behind rlcf, rlcf, decfsz reaches the first rlcf", kLoop,
                  {"OC_LABEL", "rlcf x, 1, 0", "rlcf x, 1, 0", "decfsz x, 1, 0", "OC_BRANCH @1"}},
                 {"one: the record right after the branch, even a label",
                  {"OC_BZ 1", "OC_LABEL: L", "nop"},
                  {"OC_BZ @2", "OC_LABEL", "OC_LABEL: L", "nop"}},
                 {"zero: the branch itself", {"nop", "OC_BRANCH 0"}, {"nop", "OC_LABEL", "OC_BRANCH @2"}},
                 {"labels are not counted, a WORD2 counts as one",
                  {"OC_BNZ 4", "movff x", "word2 y", "OC_LABEL: L", "nop", "clrf z, 0"},
                  {"OC_BNZ @6", "movff x", "word2 y", "OC_LABEL: L", "nop", "OC_LABEL", "clrf z, 0"}},
                 {"backward over a label",
                  {"nop", "OC_LABEL: L", "movlw 1", "OC_BC -2"},
                  {"OC_LABEL", "nop", "OC_LABEL: L", "movlw 1", "OC_BC @1"}},
                 {"two branches to one record get a label each",
                  {"OC_BZ 3", "OC_BRANCH 2", "nop", "movlw 1"},
                  {"OC_BZ @5", "OC_BRANCH @4", "nop", "OC_LABEL", "OC_LABEL", "movlw 1"}},
                 {"branches to symbols and real branches of inline assembly are left alone",
                  {"OC_BZ L", "asm bra 3", "asm goto L", "OC_LABEL: L"},
                  {"OC_BZ L", "bra 3", "goto L", "OC_LABEL: L"}}},
                [this](const Lines &input) { return bound(input); });
}

TEST_F(BranchTest, RealBranchOutsideInlineAssemblyIsAnInternalError)
{
    for (const char *line : {"bra 3", "bz 1", "goto L", "reset"}) {
        // EXPECT_EXIT runs its statement in a child process, so the function built for the
        // previous line is still in this process's list and has to be cleared.
        restart();
        function({line, "OC_LABEL: L"});
        EXPECT_EXIT(bindLiteralBranches(ocListHead()), ExitedWithCode(1),
                    HasSubstr("Assertion failed: !realBranchOutsideAsm"))
            << line;
    }
}

TEST_F(BranchTest, CountWalkNeverLeavesItsFunction)
{
    // One back is the nop and two back is OC_BFUNCT, where the walk must stop with the assertion.
    function({"nop", "OC_BRANCH -2"});
    EXPECT_EXIT(bindLiteralBranches(ocListHead()), ExitedWithCode(1),
                HasSubstr("Assertion failed: ocode != NULL && ocode->type != OC_BFUNCT"));
    restart();
    // The nop is 1 and OC_EFUNCT is 2. A label may still go in front of the end record, but a
    // count of 3 would have to pass it.
    function({"OC_BRANCH 3", "nop"});
    EXPECT_EXIT(bindLiteralBranches(ocListHead()), ExitedWithCode(1),
                HasSubstr("Assertion failed: ocode != NULL && ocode->type != OC_EFUNCT"));
}

TEST_F(BranchTest, ResolutionTakesTheShortestFormThatReaches)
{
    // The limits are distances below 1020 for BRA and below 120 for Bcc. A forward distance
    // includes the branch itself, so 1018 words between make 1019 and fit, while 1019 make 1020
    // and need GOTO; backward, 1019 words still fit. In the long conditional forms the inverted
    // branch skips the one word of BRA or the two of GOTO. In the case of the decided branch,
    // OC_BZ first sees 1 + 2 + 117 = 120 and takes the BRA form; OC_BRANCH M then shrinks to one
    // word, but the choice is not reopened.
    expectCases(
        {{"forward over 1018 words: BRA", join({{"OC_BRANCH L"}, repeat("nop", 1018), {"OC_LABEL: L"}}),
          join({{"bra 1018"}, repeat("nop", 1018), {"OC_LABEL: L"}})},
         {"forward over 1019 words: GOTO", join({{"OC_BRANCH L"}, repeat("nop", 1019), {"OC_LABEL: L"}}),
          join({{"goto L", "word2 L"}, repeat("nop", 1019), {"OC_LABEL: L"}})},
         {"backward over 1019 words: BRA", join({{"OC_LABEL: L"}, repeat("nop", 1019), {"OC_BRANCH L"}}),
          join({{"OC_LABEL: L"}, repeat("nop", 1019), {"bra -1020"}})},
         {"backward over 1020 words: GOTO", join({{"OC_LABEL: L"}, repeat("nop", 1020), {"OC_BRANCH L"}}),
          join({{"OC_LABEL: L"}, repeat("nop", 1020), {"goto L", "word2 L"}})},
         {"to itself", {"OC_LABEL: L", "OC_BRANCH L"}, {"OC_LABEL: L", "bra -1"}},
         {"to the next word", {"OC_BRANCH L", "OC_LABEL: L", "nop"}, {"bra 0", "OC_LABEL: L", "nop"}},
         {"a two-word instruction counts two words", {"OC_BRANCH L", "movff x", "word2 y", "OC_LABEL: L"},
          {"bra 2", "movff x", "word2 y", "OC_LABEL: L"}},
         {"conditional 100 words back", join({{"OC_LABEL: L"}, repeat("nop", 100), {"OC_BZ L"}}),
          join({{"OC_LABEL: L"}, repeat("nop", 100), {"bz -101"}})},
         {"conditional forward at distance 119", join({{"OC_BZ L"}, repeat("nop", 118), {"OC_LABEL: L"}}),
          join({{"bz 118"}, repeat("nop", 118), {"OC_LABEL: L"}})},
         {"conditional forward at distance 120", join({{"OC_BZ L"}, repeat("nop", 119), {"OC_LABEL: L"}}),
          join({{"bnz 1", "bra 119"}, repeat("nop", 119), {"OC_LABEL: L"}})},
         {"conditional forward at distance 500", join({{"OC_BZ L"}, repeat("nop", 499), {"OC_LABEL: L"}}),
          join({{"bnz 1", "bra 499"}, repeat("nop", 499), {"OC_LABEL: L"}})},
         {"conditional backward at distance 500", join({{"OC_LABEL: L"}, repeat("nop", 500), {"OC_BZ L"}}),
          join({{"OC_LABEL: L"}, repeat("nop", 500), {"bnz 1", "bra -502"}})},
         {"conditional forward at distance 1020", join({{"OC_BZ L"}, repeat("nop", 1019), {"OC_LABEL: L"}}),
          join({{"bnz 2", "goto L", "word2 L"}, repeat("nop", 1019), {"OC_LABEL: L"}})},
         {"a decided inverted branch over BRA stays when a later decision shortens it",
          join({{"OC_BZ L", "OC_BRANCH M", "OC_LABEL: M"}, repeat("nop", 117), {"OC_LABEL: L"}}),
          join({{"bnz 1", "bra 118", "bra 0", "OC_LABEL: M"}, repeat("nop", 117), {"OC_LABEL: L"}})},
         {"a label reached only by BRA forms keeps no symbol", {"OC_BRANCH 3", "nop", "nop", "nop"},
          {"bra 2", "nop", "nop", "OC_LABEL", "nop"}},
         {"the count loop behind rlcf, rlcf, decfsz", kLoop,
          {"OC_LABEL", "rlcf x, 1, 0", "rlcf x, 1, 0", "decfsz x, 1, 0", "bra -4"}}},
        [this](const Lines &input) { return resolved(input); });
}

// Functions made at random of branches to a few labels and runs of
// instructions whose lengths put many distances near the limits of the
// forms, so that one branch's decision brings others into reach, pass after
// pass: resolution gives the same records as deciding by walking from each
// undecided branch to its target, in list order, in every pass until a pass
// decides nothing. Fixed seeds, so a failure repeats.
TEST_F(BranchTest, ResolutionMatchesDecidingByWalkingInEveryPass)
{
    int longCascades = 0;
    for (unsigned seed = 1; seed <= 80; ++seed) {
        // The results of next(n) are used as indexes into placed and as switch values, so they
        // must lie below n. The counts are then 2 to 11 labels and 40 to 199 items.
        SeededChoices next(seed);
        const unsigned labels = 2 + next(10);
        std::vector<bool> placed(labels, false);
        Lines input;
        for (unsigned item = 40 + next(160); item > 0; --item) {
            const unsigned label = next(labels);
            switch (next(7)) {
            case 6: {
                // A ladder of branches to one label after it: the last ones
                // come into reach first, and each decision brings earlier
                // ones into reach in the next pass.
                if (placed[label])
                    break;
                const bool conditional = next(2) == 0;
                const unsigned rungs = 5 + next(40);
                for (unsigned rung = 0; rung < rungs; ++rung) {
                    input.push_back((conditional ? "OC_BZ L" : "OC_BRANCH L") + std::to_string(label));
                    const Lines run = repeat("nop", static_cast<int>(next(conditional ? 3 : 25)));
                    input.insert(input.end(), run.begin(), run.end());
                }
                // The run behind the last rung brings that rung near a limit: 60 to 119 words for
                // conditional branches, 700 to 999 for the others.
                const Lines run = repeat("nop", static_cast<int>(conditional ? 60 + next(60) : 700 + next(300)));
                input.insert(input.end(), run.begin(), run.end());
                input.push_back("OC_LABEL: L" + std::to_string(label));
                placed[label] = true;
                break;
            }
            case 0:
                if (!placed[label]) {
                    input.push_back("OC_LABEL: L" + std::to_string(label));
                    placed[label] = true;
                }
                break;
            case 1:
                input.push_back("OC_BRANCH L" + std::to_string(label));
                break;
            case 2:
            case 3:
                input.push_back("OC_BZ L" + std::to_string(label));
                break;
            case 4:
                // The two lines go in as a pair, because movff takes two words and its second one
                // is the WORD2 record.
                input.push_back("movff x");
                input.push_back("word2 y");
                break;
            default: {
                // Mostly short runs; now and then one that puts a branch
                // over it just beyond the reach of a Bcc or a BRA.
                const unsigned kind = next(8);
                const int length = kind == 0 ? 90 + static_cast<int>(next(30))
                                 : kind == 1 ? 850 + static_cast<int>(next(170))
                                             : static_cast<int>(next(12));
                const Lines run = repeat("nop", length);
                input.insert(input.end(), run.begin(), run.end());
                break;
            }
            }
        }
        // A branch may name a label that no item has placed, so the remaining labels go at the end
        // to give it a target.
        for (unsigned label = 0; label < labels; ++label) {
            if (!placed[label])
                input.push_back("OC_LABEL: L" + std::to_string(label));
        }
        input.push_back("return 0");

        restart();
        OCode *f = function(input);
        bindLiteralBranches(ocListHead());
        renumberOCode(ocListHead());
        int passes = 0;
        // The loop ends with a pass that decides nothing, and that pass is counted too. Take two
        // adjacent OC_BRANCH records to a label 1017 words behind them: in the first pass the
        // first one sees 1 + 2 + 1017 = 1020 and stays open, while the second sees 1018 and
        // becomes BRA. The second pass gives the first one 1 + 1 + 1017 = 1019, and the third
        // finds nothing, so passes is 3.
        for (bool decided = true; decided; ++passes) {
            decided = false;
            for (OCode *r = f; r != nullptr; r = r->next) {
                if (!isBranchPseudoInst(r) || r->data.branch.form != BRANCH_UNDECIDED)
                    continue;
                // An undecided branch on the way counts at its longest form, two words for
                // OC_BRANCH and three for a conditional one. Later decisions can therefore only
                // shorten this distance, and a form chosen now still reaches its target at the
                // end.
                const uint32_t d = branchDistance(r);
                // At 1020 or more the form stays undecided, which leaves the branch for a later
                // pass or, in the end, for the GOTO form.
                uint8_t form = BRANCH_UNDECIDED;
                if (r->type == OC_BRANCH) {
                    if (d < 1020)
                        form = BRANCH_BRA;
                } else if (d < 120) {
                    form = BRANCH_BCC;
                } else if (d < 1020) {
                    form = BRANCH_BCC_BRA;
                }
                if (form != BRANCH_UNDECIDED) {
                    r->data.branch.form = form;
                    decided = true;
                }
            }
        }
        // Every branch decided that can be; resolution only expands them
        // (and makes the rest GOTO forms).
        resolveBranches(ocListHead());
        const Lines byWalking = ListBuilder::lines(f);
        // More than two passes means that at least two of them decided something, since the last
        // one decides nothing.
        longCascades += passes > 2 ? 1 : 0;

        // The walk above has changed its records, so the same input is built afresh and resolution
        // has to make all the decisions itself. The assertion stops at the first seed that
        // differs.
        restart();
        ASSERT_EQ(resolved(input), byWalking) << "seed " << seed;
    }
    // Many functions take more passes than the first decisions and the one
    // that finds nothing more.
    EXPECT_GT(longCascades, 25);
}

TEST_F(BranchTest, ConditionsAreInvertedInFrontOfTheLongForms)
{
    const struct {
        const char *kind;
        const char *direct;
        const char *inverted;
    } kinds[] = {{"OC_BZ", "bz", "bnz"}, {"OC_BNZ", "bnz", "bz"}, {"OC_BC", "bc", "bnc"},
                 {"OC_BNC", "bnc", "bc"}, {"OC_BOV", "bov", "bnov"}, {"OC_BNOV", "bnov", "bov"}};
    std::vector<Case> cases;
    // Each condition is tried in all three forms, at distances 2, 500 and 1020. The inverted
    // condition jumps over the long branch when the original one does not hold: "OC_BC L" at 1020
    // becomes "bnc 2", which skips both words of the GOTO.
    for (const auto &k : kinds) {
        const std::string branch = std::string(k.kind) + " L";
        cases.push_back({branch + " near", {branch, "nop", "OC_LABEL: L"}, {std::string(k.direct) + " 1", "nop", "OC_LABEL: L"}});
        cases.push_back({branch + " at 500", join({{branch}, repeat("nop", 499), {"OC_LABEL: L"}}),
                         join({{std::string(k.inverted) + " 1", "bra 499"}, repeat("nop", 499), {"OC_LABEL: L"}})});
        cases.push_back({branch + " at 1020", join({{branch}, repeat("nop", 1019), {"OC_LABEL: L"}}),
                         join({{std::string(k.inverted) + " 2", "goto L", "word2 L"}, repeat("nop", 1019), {"OC_LABEL: L"}})});
    }
    expectCases(cases, [this](const Lines &input) { return resolved(input); });
}

TEST_F(BranchTest, GotoFormsGiveASymbolLessLabelATemporarySymbol)
{
    // From OC_BRANCH, OC_BZ is 1 and the nops are 2 to 1020, so 1021 is the end record; from OC_BZ
    // the end is 1020. The distance of OC_BZ is 1 + 1019 = 1020, just out of reach of the BRA
    // form, and OC_BRANCH is farther away still, so both need GOTO and thus a symbol to relocate
    // against.
    OCode *f = function(join({{"OC_BRANCH 1021", "OC_BZ 1020"}, repeat("nop", 1019)}));
    bindLiteralBranches(ocListHead());
    resolveBranches(ocListHead());
    // Both branches were bound to labels of their own in front of the end,
    // the second one's in front of the first one's.
    EXPECT_EQ(ListBuilder::lines(f),
              join({{"goto tmplbl_0", "word2 tmplbl_0", "bnz 2", "goto tmplbl_1", "word2 tmplbl_1"}, repeat("nop", 1019),
                    {"OC_LABEL: tmplbl_1", "OC_LABEL: tmplbl_0"}}));
    const OCode *go = f->next;
    const Instruction &gotoWord = *go->data.inst.ins;
    const Instruction &word2 = *go->next->data.inst.ins;
    EXPECT_EQ(gotoWord.opcode, GOTO);
    EXPECT_EQ(gotoWord.operand[0].relocType, RELOCT_GOTO);
    EXPECT_EQ(gotoWord.operand[1].type, EMPTY_OP);
    EXPECT_EQ(word2.opcode, WORD2);
    EXPECT_EQ(word2.operand[0].relocType, RELOCT_CALL2);
    // Both words must name the same symbol, because each holds one part of the same target
    // address.
    EXPECT_EQ(word2.operand[0].symbol, gotoWord.operand[0].symbol);
    // The symbol and its record refer to each other; the inserted records
    // carry the branch's position and no inline-assembly level.
    const OCode *label = ocListTail()->prev->prev->prev;
    ASSERT_EQ(label->type, OC_LABEL);
    EXPECT_EQ(label->data.label, gotoWord.operand[0].symbol);
    EXPECT_EQ(label->data.label->ocLabel, label);
    EXPECT_EQ(go->next->pos.line, go->pos.line);
    EXPECT_EQ(go->next->asmLevel, 0);
    for (const OCode *r = ocListHead(); r != nullptr; r = r->next)
        EXPECT_FALSE(isBranchPseudoInst(r));
}

TEST_F(BranchTest, CountTargetLeftForResolutionIsAnInternalError)
{
    function({"OC_BRANCH 2", "nop", "nop"});
    // Binding is left out on purpose here. The error comes back through capture() as number 100,
    // unlike the failed assertions above, which end the process.
    EXPECT_EQ(capture([] { resolveBranches(ocListHead()); }), 100u);
    EXPECT_THAT(output, HasSubstr("[100] -internal- literal branch detected in branch resolution"));
}

TEST_F(BranchTest, SkipTargetIsTheRecordAfterTheSkippedInstruction)
{
    OCode *f = function({"btfsc x, 0, 0", "movff y", "word2 z", "tstfsz x, 0", "OC_LABEL: L", "nop", "clrf x, 0"});
    renumberOCode(ocListHead());
    OCode *skip = f->next;
    OCode *movff = skip->next;
    OCode *tstfsz = movff->next->next;
    // Both words of MOVFF are skipped: the target is its WORD2 record.
    EXPECT_EQ(sGetBranchTarget(skip), movff->next);
    // The three steps pass the label and the skipped nop and arrive at clrf: a label between a
    // skip and its instruction does not count as the thing skipped.
    EXPECT_EQ(sGetBranchTarget(tstfsz), tstfsz->next->next->next);
    // The begin record of the function is handed back as its own target, whereas an ordinary
    // instruction such as the clrf in front of OC_EFUNCT fails the assertion below.
    EXPECT_EQ(sGetBranchTarget(f), f);
    EXPECT_EQ(sGetRealInstruction(tstfsz->next), tstfsz->next->next);
    EXPECT_EQ(sGetPrevRealInstruction(tstfsz->next->next), tstfsz);
    // btfsc is the first instruction, so the search backward yields null and not the function's
    // begin record. Callers have to allow for that.
    EXPECT_EQ(sGetPrevRealInstruction(skip), nullptr);
    OCode *efunct = ocListTail()->prev->prev;
    // Searching forward, the end record is returned as it is, so the search does not run out of
    // the function.
    EXPECT_EQ(sGetRealInstruction(efunct), efunct);
    EXPECT_EXIT(sGetBranchTarget(efunct->prev), ExitedWithCode(1),
                HasSubstr("Assertion failed: isSkipInst(record)"));
}

TEST_F(BranchTest, DistancesCountWordsBetweenBranchAndLabel)
{
    OCode *f = function({"OC_LABEL: A", "movff x", "word2 y", "OC_BZ B", "OC_BRANCH A", "nop", "OC_LABEL: B"});
    renumberOCode(ocListHead());
    // From f the steps are label A, movff, word2 and then OC_BZ.
    OCode *bz = f->next->next->next->next;
    OCode *bra = bz->next;
    // The two directions differ: going forward the branch's own word is counted, going backward it
    // is not.
    EXPECT_EQ(branchDistance(bz), 1u + 2u + 1u);      // itself, then OC_BRANCH undecided (2) and nop
    EXPECT_EQ(branchDistance(bra), 2u + 3u);          // movff, word2 and OC_BZ undecided (3)
    // Deciding the form shrinks OC_BZ from three words to one, so the distance back across it
    // falls from 5 to 3 at once.
    bz->data.branch.form = BRANCH_BCC;
    EXPECT_EQ(branchDistance(bra), 2u + 1u);
    // The full distance is now 3, but with a limit of 2 the answer stays at 2.
    EXPECT_EQ(branchDistanceWithin(bra, 2), 2u);
}

TEST_F(BranchTest, ResolvedLoopEncodesAsTheWordBackToItsStart)
{
    function(join({kLoop, {"return 0"}}));
    // This goes through optimizeOCode instead of calling binding and resolution directly. The size
    // check below expects the loop's four words and the return to survive it, 10 bytes in all.
    optimizeOCode(ocListHead());
    ASSERT_EQ(capture([] { emitOCodeList(ocListHead()); }), 0u) << output;
    std::unique_ptr<Coff> coff = Coff::make(path("unit.o"));
    ASSERT_NE(coff, nullptr);
    const auto code = coff->cRawData.find(".code_unit.o");
    ASSERT_NE(code, coff->cRawData.end());
    ASSERT_EQ(code->second.size(), 10u);
    const unsigned char *words = code->second.ptr();
    // The branch is the fourth word, at bytes 6 and 7, low byte first. Its offset -4 in 11 bits is
    // 0x7FC, which with the BRA opcode 0xD000 gives 0xD7FC.
    EXPECT_EQ(words[6] | words[7] << 8, 0xD7FC);
}

} // namespace
