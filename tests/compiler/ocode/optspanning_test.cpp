// Objects that may span banks: which variables are marked, the MOVLB each
// banked access to them gets, bank tracking by address for them, and, on
// random functions, that every such access finds BSR selecting its own
// address on every way to it, before and after the optimizer's passes.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "ltinstop.h"
#include "optimizer_fixture.h"
#include "symtbl.h"

namespace {

// Each helper turns a list of text lines into a function, runs one part of the banking work on it
// and reads the records back as text, so a test compares two lists of lines. The texts name the
// variables of declare(), so a test calls it first.
class SpanningTest : public OptimizerTest {
protected:
    // w: 300 bytes, so it may span banks by its own size; v: 40 bytes of a
    // section larger than a bank; x and far1 fit a bank.
    static void declare()
    {
        // w is the first of the four to be declared, so finding it means the others are there too,
        // and a second call adds no duplicates.
        if (lookupSymbol("w", LOOKUP_ALL) != nullptr)
            return;
        ListBuilder::variable("w", FAR_RANGE, false, 300);
        ListBuilder::variable("v", FAR_RANGE, false, 40);
        ListBuilder::variable("far1", FAR_RANGE);
        ListBuilder::variable("x", NEAR_RANGE);
        // The flag is set by hand because these tests do not call markBankSpanningObjects. far1
        // and x stay unmarked and serve as the counterexamples.
        for (const char *name : {"w", "v"})
            lookupSymbol(name, LOOKUP_ALL)->flags |= PLACE_SPANS_BANKS;
    }

    // The lines of "f" after the MOVLBs of spanning accesses were added.
    Lines selected(const Lines &text)
    {
        OCode *f = function(text);
        bindLiteralBranches(ocListHead());
        selectSpanningBanks(ocListHead());
        return ListBuilder::lines(f, true);
    }

    // Walks to the record that closes the function, as buildBasicBlocks wants both ends. The list
    // from bfunct on must hold an OC_EFUNCT, as the loop has no check for the end of the list.
    static OCode *endOf(OCode *bfunct)
    {
        OCode *efunct = bfunct;
        while (efunct->type != OC_EFUNCT)
            efunct = efunct->next;
        return efunct;
    }

    // Runs only the bank tracking, without selectSpanningBanks, so the MOVLBs in the text are the
    // ones being judged. trackBanks edits the records themselves, which is why the result can be
    // read after the blocks are freed.
    Lines tracked(const Lines &text, int level)
    {
        setBankingOptLevel(level);
        OCode *f = function(text);
        renumberOCode(ocListHead());
        BasicBlock *blocks = buildBasicBlocks(f, endOf(f));
        trackBanks(blocks);
        freeBasicBlocks(blocks);
        return ListBuilder::lines(f);
    }
};

// Where w starts within a bank is not fixed, so a boundary may lie between any two of its bytes: a
// MOVLB for w + 255 says nothing about w + 256. A select is therefore reused only for the same
// symbol and offset, and only while no label, call, write of BSR, other MOVLB or inline assembly
// comes between.
TEST_F(SpanningTest, EachAddressGetsItsOwnBankSelect)
{
    declare();
    // In the expected lists @5 and @8 give the target's place in the list, counted from 1. In the
    // banked skip case, infsnz either skips the branch to @5 and takes the one to @8, past the
    // access, or falls into the branch to @5, which leads to the MOVLB and the access. Putting the
    // MOVLB in front of infsnz would give the skip itself the wrong bank. With a label behind the
    // skip the same form is needed, because a jump to L would miss a MOVLB placed above btfss.
    expectCases(
        {
            {"the bytes of one operand", {"movlb high( w + 255 )", "movwf w + 255, 1", "movwf w + 256, 1"},
             {"movlb high( w + 255 )", "movwf w + 255, 1", "movlb high( w + 256 )", "movwf w + 256, 1"}},
            {"the same address again", {"movlb high( w + 3 )", "clrf w + 3, 1", "incf w + 3, 1, 1"},
             {"movlb high( w + 3 )", "clrf w + 3, 1", "incf w + 3, 1, 1"}},
            {"an access without a select of its own", {"clrf v + 7, 1"}, {"movlb high( v + 7 )", "clrf v + 7, 1"}},
            {"a variable that fits a bank, and access-bank operands", {"movlb high( far1 )", "clrf far1, 1",
                                                                       "clrf w, 0", "movwf x, 0"},
             {"movlb high( far1 )", "clrf far1, 1", "clrf w, 0", "movwf x, 0"}},
            {"after a label", {"movlb high( w )", "clrf w, 1", "OC_LABEL: L", "clrf w, 1", "OC_BZ L"},
             {"movlb high( w )", "clrf w, 1", "OC_LABEL: L", "movlb high( w )", "clrf w, 1", "OC_BZ L"}},
            {"after a call", {"movlb high( w )", "clrf w, 1", "call g, 0", "word2 g", "clrf w, 1"},
             {"movlb high( w )", "clrf w, 1", "call g, 0", "word2 g", "movlb high( w )", "clrf w, 1"}},
            {"after a write of BSR", {"movlb high( w )", "movff x", "word2 BSR", "clrf w, 1"},
             {"movlb high( w )", "movff x", "word2 BSR", "movlb high( w )", "clrf w, 1"}},
            {"after another object's select", {"movlb high( w )", "movlb high( far1 )", "clrf w, 1"},
             {"movlb high( w )", "movlb high( far1 )", "movlb high( w )", "clrf w, 1"}},
            {"inline assembly is left alone and forgets the bank",
             {"movlb high( w )", "asm clrf w + 300, 1", "clrf w, 1"},
             {"movlb high( w )", "clrf w + 300, 1", "movlb high( w )", "clrf w, 1"}},
            // A MOVLB between a skip and the access would be skipped instead.
            {"skipped by a skip that needs no bank", {"movlb high( w )", "btfss STATUS, 0, 0", "decf w + 1, 1, 1"},
             {"movlb high( w )", "movlb high( w + 1 )", "btfss STATUS, 0, 0", "decf w + 1, 1, 1"}},
            {"skipped by skips in a row", {"tstfsz x, 0", "btfsc x, 1, 0", "clrf w + 2, 1"},
             {"movlb high( w + 2 )", "tstfsz x, 0", "btfsc x, 1, 0", "clrf w + 2, 1"}},
            // A skip that reaches its own register through BSR: the skip
            // skips a branch past the access, a branch over it leads to the
            // MOVLB and the access.
            {"skipped by a banked skip", {"movlb high( w + 255 )", "infsnz w + 255, 1, 1", "incf w + 256, 1, 1",
                                          "clrf w + 255, 1", "return 0"},
             {"movlb high( w + 255 )", "infsnz w + 255, 1, 1", "OC_BRANCH @5", "OC_BRANCH @8", "OC_LABEL",
              "movlb high( w + 256 )", "incf w + 256, 1, 1", "OC_LABEL", "movlb high( w + 255 )", "clrf w + 255, 1",
              "return 0"}},
            {"a label between the skip and the access", {"btfss STATUS, 0, 0", "OC_LABEL: L", "clrf w, 1", "OC_BZ L"},
             {"btfss STATUS, 0, 0", "OC_LABEL: L", "OC_BRANCH @5", "OC_BRANCH @8", "OC_LABEL", "movlb high( w )",
              "clrf w, 1", "OC_LABEL", "OC_BZ L"}},
        },
        [this](const Lines &input) { return selected(input); });
}

// w occurs three times here, but as a MOVLB operand, as a literal and with access bit 0, so BSR is
// not used to reach it. The banked access behind the skip is to far1, which is unmarked, so the
// skip is not rebuilt either.
TEST_F(SpanningTest, AFunctionWithoutSpanningAccessesStaysAsItIs)
{
    declare();
    const Lines input = {"btfss STATUS, 0, 0", "clrf far1, 1", "movlb high( w )", "movlw w", "clrf w, 0", "return 0"};
    EXPECT_EQ(selected(input), input);
}

TEST_F(SpanningTest, TrackingMatchesTheirSelectsByAddress)
{
    declare();
    struct Case {
        const char *name;
        int level;
        Lines input;
        Lines expected;
    };
    // A MOVLB may go only if the same byte is already selected on all ways in. v has just 40
    // bytes, yet v and v + 1 still count as different because its section may cross a boundary
    // between them. A MOVFF to WREG can become the one-word movf w + 5, 0, 1 only when BSR already
    // selects w + 5; MOVFF itself carries the full address and needs no BSR. With w + 7 on one way
    // in and w + 8 on the other, neither is known after the label, so the select there stays.
    const std::vector<Case> cases = {
        {"the same address", 1, {"movlb high( w + 9 )", "clrf w + 9, 1", "movlb high( w + 9 )", "clrf w + 9, 1"},
         {"movlb high( w + 9 )", "clrf w + 9, 1", "clrf w + 9, 1"}},
        {"another address of the object", 1,
         {"movlb high( w )", "clrf w, 1", "movlb high( w + 299 )", "clrf w + 299, 1"},
         {"movlb high( w )", "clrf w, 1", "movlb high( w + 299 )", "clrf w + 299, 1"}},
        {"the next byte", 2, {"movlb high( v )", "clrf v, 1", "movlb high( v + 1 )", "clrf v + 1, 1"},
         {"movlb high( v )", "clrf v, 1", "movlb high( v + 1 )", "clrf v + 1, 1"}},
        {"a move through W at the selected address", 1, {"movlb high( w + 5 )", "movff w + 5", "word2 WREG"},
         {"movlb high( w + 5 )", "movf w + 5, 0, 1"}},
        {"a move through W at another address", 0, {"movlb high( w + 5 )", "movff w + 6", "word2 WREG"},
         {"movlb high( w + 5 )", "movff w + 6", "word2 WREG"}},
        {"to another address through W", 1, {"movlb high( w )", "movff WREG", "word2 w + 256"},
         {"movlb high( w )", "movff WREG", "word2 w + 256"}},
        {"the same address on both ways in", 2,
         {"movlb high( w + 7 )", "OC_BZ L", "movlb high( w + 7 )", "OC_LABEL: L", "movlb high( w + 7 )",
          "clrf w + 7, 1", "return 0"},
         {"movlb high( w + 7 )", "OC_BZ L", "movlb high( w + 7 )", "OC_LABEL: L", "clrf w + 7, 1", "return 0"}},
        {"two addresses on two ways in", 2,
         {"movlb high( w + 7 )", "OC_BZ L", "movlb high( w + 8 )", "OC_LABEL: L", "movlb high( w + 7 )",
          "clrf w + 7, 1", "return 0"},
         {"movlb high( w + 7 )", "OC_BZ L", "movlb high( w + 8 )", "OC_LABEL: L", "movlb high( w + 7 )",
          "clrf w + 7, 1", "return 0"}},
    };
    for (const Case &c : cases) {
        // The symbols outlive restart(): w and v are looked up again after the loop without
        // another declare().
        restart();
        EXPECT_EQ(tracked(c.input, c.level), c.expected) << c.name;
    }
    // Their section and bank number tell nothing.
    SymtblEntry *w = lookupSymbol("w", LOOKUP_ALL);
    SymtblEntry *v = lookupSymbol("v", LOOKUP_ALL);
    // Section and bank are made equal for both objects, which tempts the tracking to let one
    // select serve the other.
    w->flags |= PLACE_SECTION_KNOWN | PLACE_BANK_KNOWN;
    v->flags |= PLACE_SECTION_KNOWN | PLACE_BANK_KNOWN;
    w->sectionName = v->sectionName = const_cast<char *>("big");
    w->bank = v->bank = 2;
    restart();
    // The select of v could seem redundant after that of w, which has the same section and bank,
    // and movlb 2 could seem redundant as the bank number of v. All six lines must stay, even at
    // level 2.
    const Lines twoObjects = {"movlb high( w )", "clrf w, 1", "movlb high( v )", "clrf v, 1", "movlb 2", "clrf v, 1"};
    EXPECT_EQ(tracked(twoObjects, 2), twoObjects);
    // The last field is the selected offset: this state stands for a MOVLB of w + 3, so it answers
    // yes for offset 3 and no for offset 4.
    const BankState ofW = {BANK_SYMBOL_KNOWN, w, nullptr, 0, 3};
    EXPECT_EQ(isBankSelected(w, ofW, 3), 1);
    EXPECT_EQ(isBankSelected(w, ofW, 4), 0);
    EXPECT_EQ(isBankSelected(w, ofW), 0);
    // declare() returns early while w is in the table and would not reset these flags, so they are
    // taken back here.
    w->flags &= ~static_cast<uint32_t>(PLACE_SECTION_KNOWN | PLACE_BANK_KNOWN);
    v->flags &= ~static_cast<uint32_t>(PLACE_SECTION_KNOWN | PLACE_BANK_KNOWN);
}

// The sections of the unit, as the declarations fill them, and the objects
// instructions name by their own size.
TEST_F(SpanningTest, MarksTheVariablesThatMaySpanBanks)
{
    // Static arrays are added to the current section with ocAddDecl. The extern ones further down
    // are not, so only instruction operands lead to them.
    auto array = [](const char *name, uint32_t count) {
        SymtblEntry *sym = ListBuilder::variable(name, FAR_RANGE, false, count);
        sym->storage = STORAGE_STATIC;
        return sym;
    };
    const SourcePos pos = at(1);
    // 200 + 100 bytes in "big"; 200 in "small" (it comes back, with 50 more);
    // 40 in an absolute section at 0x1F0, which crosses 0x200.
    ocAddSection(OC_SECTION_UDATA, "big", 0, 0, 0, 0, 0, pos);
    SymtblEntry *big1 = array("big1", 200);
    ocAddDecl(big1, nullptr, pos);
    ocAddSection(OC_SECTION_UDATA, "small", 0, 0, 0, 0, 0, pos);
    SymtblEntry *small1 = array("small1", 200);
    ocAddDecl(small1, nullptr, pos);
    ocAddSection(OC_SECTION_UDATA, "big", 0, 0, 0, 0, 0, pos);
    // Neither array of "big" exceeds a bank, but 200 + 100 = 300 bytes do. big1 must be marked as
    // well, although its section was still small when it was declared. "small" ends at 200 + 50 =
    // 250 bytes and stays within 256.
    SymtblEntry *big2 = array("big2", 100);
    ocAddDecl(big2, nullptr, pos);
    ocAddSection(OC_SECTION_UDATA, "small", 0, 0, 0, 0, 0, pos);
    SymtblEntry *small2 = array("small2", 50);
    ocAddDecl(small2, nullptr, pos);
    // The last two arguments make the section absolute and give its address. 0x1F0 + 40 = 0x218,
    // so the object lies on both sides of 0x200 although it is short.
    ocAddSection(OC_SECTION_UDATA, "fixed", 0, 0, 0, 1, 0x1F0, pos);
    SymtblEntry *fixed = array("fixed", 40);
    ocAddDecl(fixed, nullptr, pos);
    // The limit case: 256 bytes from 0x100 end at 0x1FF and fill one bank exactly, so the object
    // must not be marked.
    ocAddSection(OC_SECTION_UDATA, "fits", 0, 0, 0, 1, 0x100, pos);
    SymtblEntry *fits = array("fits", 256);
    ocAddDecl(fits, nullptr, pos);
    // Named by instructions: an extern of 300 bytes, one of unknown size,
    // one of 2 bytes.
    SymtblEntry *wide = ListBuilder::variable("wide", FAR_RANGE, false, 300);
    SymtblEntry *unsized = ListBuilder::variable("unsized", FAR_RANGE, false, 0);
    // An array with a count of 0 has no known size, so crossing a boundary cannot be ruled out and
    // it has to be marked.
    unsized->data.var.type->type = ARRAY_TYPE;
    SymtblEntry *pair = ListBuilder::variable("pair", FAR_RANGE, false, 2);
    for (SymtblEntry *sym : {wide, unsized, pair})
        sym->storage = STORAGE_EXTERN;
    // The externs are named in two ways, as the file operand of an instruction and inside high()
    // of a MOVLB, and both must lead to the mark.
    builder.function("f", {"clrf wide + 3, 1", "movlb high( unsized + 7 )", "clrf pair, 1", "return 0"});
    ocClose();
    // Marking comes after the last declaration because a section can be reopened and its total is
    // known only then.
    markBankSpanningObjects(ocListHead());
    const std::map<SymtblEntry *, bool> expected = {{big1, true}, {big2, true},     {small1, false}, {small2, false},
                                                    {fixed, true}, {fits, false},   {wide, true},    {unsized, true},
                                                    {pair, false}};
    for (const auto &e : expected)
        EXPECT_EQ(spansBanks(e.first), e.second) << e.first->name;
}

// Random functions of accesses to spanning objects and others, skips,
// selects, calls and branches: after the MOVLBs are added, and again after
// the optimizer's iterations at every banking level, every banked access to
// a spanning object finds on every way to it that the last MOVLB selected
// its very address. A may-analysis over the block graph, independent of
// the tracking's states: the set of the last MOVLB operands ("?" for none
// known) that can reach each record.
class SpanningPaths : public SpanningTest {
protected:
    using Reaching = std::set<std::string>;

    // The offset is part of the text, so w+255 and w+256 are different selections. A numeric MOVLB
    // gives "literal 2", which can match no symbol's address.
    static std::string operandText(const Operand &op)
    {
        if (op.type != SYMBOL_OP)
            return "literal " + std::to_string(op.value);
        return std::string(op.symbol->name) + "+" + std::to_string(op.offset);
    }

    // True for an instruction whose first operand is a spanning variable and whose last operand,
    // the access bit, is 1. In incf w, 1, 0 the first 1 is the destination and the final 0
    // decides, so it is no banked access.
    static bool spanningAccess(const OCode *r)
    {
        if (r->type != OC_INST)
            return false;
        const Instruction *ins = r->data.inst.ins;
        const Operand &f = ins->operand[0];
        if (f.type != SYMBOL_OP || !spansBanks(f.symbol))
            return false;
        // The first test in "last" stops at the end of the array before operand[i + 1] would be
        // read beyond it. A MOVFF word has no second operand, so it fails the literal test and
        // does not count.
        for (int i = 1; i < kInstructionOperands; ++i) {
            // The access bit is the file-register instructions' last operand.
            const bool last = i == kInstructionOperands - 1 || ins->operand[i + 1].type == EMPTY_OP;
            if (last)
                return ins->operand[i].type == LITERAL_OP && ins->operand[i].value == 1 && ins->opcode != MOVLB;
        }
        return false;
    }

    // A MOVLB replaces the whole set, since after it one selection holds whichever way led here.
    // Calls, and records with BSR as first operand, even if they only read it, leave "?", which
    // equals no operand text, so an access behind them is reported unless a MOVLB comes first.
    static void step(const OCode *r, Reaching &state)
    {
        if (r->type != OC_INST)
            return;
        const Instruction *ins = r->data.inst.ins;
        const Operand &k = ins->operand[0];
        if (ins->opcode == MOVLB)
            state = {operandText(k)};
        else if (ins->opcode == CALL || ins->opcode == RCALL ||
                 (k.type == SYMBOL_OP && std::string(k.symbol->name) == "BSR"))
            state = {"?"};
    }

    // The accesses whose way in may leave another bank selected.
    static std::vector<std::string> unsound(OCode *bfunct)
    {
        BasicBlock *blocks = buildBasicBlocks(bfunct, endOf(bfunct));
        std::map<BasicBlock *, Reaching> in;
        // The bank selected by the caller is unknown at the entry.
        in[blocks] = {"?"};
        // Repeats until no set grows. Sets only gain members and the function has a limited number
        // of operand texts, so the loop ends.
        for (bool changed = true; changed;) {
            changed = false;
            for (BasicBlock *b = blocks; b != nullptr; b = b->next) {
                // A block without an entry has not been reached. Those still without one at the
                // end are unreachable, and their accesses are not judged.
                if (in.count(b) == 0)
                    continue;
                Reaching state = in[b];
                // The end test sits inside the loop so that eblock itself is stepped too.
                for (OCode *r = b->bblock;; r = r->next) {
                    step(r, state);
                    if (r == b->eblock)
                        break;
                }
                for (BlockEdge *e = b->succ; e != nullptr; e = e->next) {
                    // The lookup creates an empty set for a successor seen for the first time.
                    // state is never empty here, so that first merge always counts as a change and
                    // the successor gets its turn.
                    Reaching &target = in[e->node];
                    const std::size_t before = target.size();
                    target.insert(state.begin(), state.end());
                    changed |= target.size() != before;
                }
            }
        }
        std::vector<std::string> faults;
        for (BasicBlock *b = blocks; b != nullptr; b = b->next) {
            Reaching state = in.count(b) != 0 ? in[b] : Reaching{};
            for (OCode *r = b->bblock;; r = r->next) {
                // The set must hold exactly the operand's own address. If {w+255, w+256} reaches
                // an access to w + 255, one way in is wrong and the access is reported.
                if (in.count(b) != 0 && spanningAccess(r) && state != Reaching{operandText(r->data.inst.ins->operand[0])})
                    faults.push_back(instructionText(r->data.inst.ins));
                step(r, state);
                if (r == b->eblock)
                    break;
            }
        }
        freeBasicBlocks(blocks);
        return faults;
    }
};

TEST_F(SpanningPaths, EveryAccessFindsItsOwnBankSelected)
{
    declare();
    // Lines that belong together form one run, such as both words of a MOVFF or a call. Several
    // accesses come without a select, and skips stand alone so that whatever run follows is the
    // one skipped.
    const std::vector<Lines> runs = {
        {"movlb high( w + 255 )"}, {"movlb high( w + 256 )"}, {"movlb high( v + 1 )"}, {"movlb high( far1 )"},
        {"movlb 2"}, {"clrf w + 255, 1"}, {"incf w + 256, 1, 1"}, {"movwf v, 1"}, {"movwf v + 1, 1"},
        {"clrf far1, 1"}, {"movff w + 255", "word2 WREG"}, {"movff WREG", "word2 v + 1"}, {"infsnz w + 255, 1, 1"},
        {"btfsc v + 1, 0, 1"}, {"btfss STATUS, 0, 0"}, {"tstfsz x, 0"}, {"call g, 0", "word2 g"},
        {"movwf BSR, 0"}, {"movlw 1"}, {"decf w + 255, 1, 1", "btfss STATUS, 0, 0", "decf w + 256, 1, 1"},
    };
    int accesses = 0;
    for (unsigned seed = 1; seed <= 300; ++seed) {
        const Lines input = randomLabelledFunction(seed, 10, runs);
        restart();
        // Six seeds in a row cover each pairing of the three banking levels with WREG tracking off
        // and on, so 300 seeds give 50 functions per pairing. Seed 3, for example, runs level 0
        // with tracking on.
        setBankingOptLevel(static_cast<int>(seed % 3));
        setWregTracking(static_cast<int>(seed / 3 % 2));
        OCode *f = function(input);
        bindLiteralBranches(ocListHead());
        selectSpanningBanks(ocListHead());
        renumberOCode(ocListHead());
        // Checked before the optimizer runs, so a fault of selectSpanningBanks is told apart from
        // one brought in by the passes.
        EXPECT_EQ(unsound(f), std::vector<std::string>()) << "seed " << seed << " before the passes\n"
                                                          << ListBuilder::show(ListBuilder::lines(f));
        // Ends at the first round without changes, or after ten. The check below applies in both
        // cases, as the selects must be right after any number of rounds.
        for (int i = 0; i < 10; ++i) {
            const int changes = optimizeFunction(f, endOf(f));
            renumberOCode(ocListHead());
            if (changes == 0)
                break;
        }
        EXPECT_EQ(unsound(f), std::vector<std::string>()) << "seed " << seed << " after the passes\n"
                                                          << ListBuilder::show(ListBuilder::lines(f));
        for (const OCode *r = f; r->type != OC_EFUNCT; r = r->next)
            accesses += spanningAccess(r) ? 1 : 0;
    }
    // Without accesses unsound() would return an empty list and the test would pass on nothing.
    // The bound asks for more than three accesses per function on average to be left after the
    // passes.
    EXPECT_GT(accesses, 1000);
}

} // namespace
