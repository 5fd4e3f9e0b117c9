// Calls and switch statements on built nodes: the in-action (temporaries
// saved, room for a wide result), the call, the result copy, the pops and the
// restore, in that order; the switch dispatch by width.
#include "actions_fixture.h"

#include <algorithm>
#include <deque>
#include <memory>

#include "gendalvotmp.h"
#include "instdalvo.h"
#include "olayer.h"
#include "targetsymbols.h"
#include "trnswitch.h"
#include "seqlines.h"

namespace {

using seqlines::operator+;

// Runs the rules for calls and switches on hand-built nodes and compares the emitted instructions
// with the expected ones. A call goes through its in-action, one push per argument byte and its
// post-action, in that order, since the in-action makes room for a wide result below the
// arguments. The switch cases need only the post-action, fed with a linked case table built by the
// test. The fixture owns those tables and resets the temporaries after each test.
class ActCallSiteTest : public ActionTest {
protected:
    void SetUp() override
    {
        ActionTest::SetUp();
        f = var("f", 1);
        // Three bytes let the same variable serve as a near pointer, which uses fp and fp + 1, and
        // as a far one, which also uses fp + 2.
        fp = var("fp", 3, V_FAR);
        d = var("d", 8, V_FAR);
        createTempDataSymbol();
        tmp = getTempDataSymbol();
    }
    void TearDown() override
    {
        // Drops temporaries a test has allocated, such as those from tempAlloc(2), before the base
        // fixture is torn down.
        tempReset();
        ActionTest::TearDown();
    }
    // A call of the function f (direct) or through the pointer at fp.
    PcodellNode *call(int opcode, bool indirect, int32_t argBytes, SymOffset dest = {}, int32_t size = 0)
    {
        // An indirect call takes the pointer's value as its callee, a direct one the function
        // object itself.
        PcodellNode *callee = indirect ? value(fp) : object(f);
        PcodellNode *p = node(opcode, callee, node(I_NOP));
        p->data.expr.call.argBytes = argBytes;
        p->dest = dest;
        p->size = size;
        return p;
    }
    // The whole call as the reducer runs it: in-action, the argument pushes
    // (one line per argument byte), post-action.
    static void reduceCall(int rule, PcodellNode *p)
    {
        runIn(rule, p);
        // Stands in for the argument code, which runs between the two actions. The loop reads the
        // same argBytes that the post-action uses for its pops, so pushes and pops agree.
        for (int32_t i = 0; i < p->data.expr.call.argBytes; ++i)
            ocAddInst(instMovwf(tsPOSTINC1, 0, ACCESS_BANK), pos());
        runPost(rule, p);
    }

    SymOffset f{}, fp{}, d{};
    SymtblEntry *tmp = nullptr;
    // Owns the switch tables, as the nodes hold only raw pointers to them.
    std::vector<std::unique_ptr<SwitchRecord>> records;
};

const std::vector<std::string> kCall = {"call f, 0", "word2 f"};

std::vector<std::string> repeated(int n, const std::string &line)
{
    return std::vector<std::string>(static_cast<std::size_t>(n), line);
}

const std::string kPush = "movwf POSTINC1, 0";
const std::string kPop = "movf POSTDEC1, 0, 0";

} // namespace

TEST_F(ActCallSiteTest, DirectCallsCopyTheirResultThenPop)
{
    // A wide result shares the stack room of the arguments. Only the shortfall is reserved before
    // the pushes, and the larger of the two sizes is popped: 4 result bytes with 2 argument bytes
    // reserve 2 and pop 4, while 3 with 5 reserve none and pop 5. Small counts use one movf per
    // byte; the 4 and 5 here use movlw with addwf or subwf on FSR1L.
    expectSequences({
        {"no result, no temporaries (2387)",
         [&] { reduceCall(2387, call(I_CALL, false, 1)); },
         {kPush, "call f, 0", "word2 f", kPop}},
        {"a byte left in PRODL (2389)", [&] { reduceCall(2389, call(I_CALL8, false, 0)); }, kCall},
        {"2 bytes into d: high byte first, then the pops (2392)",
         [&] { reduceCall(2392, call(I_CALL16, false, 2, d, 2)); },
         repeated(2, kPush) + kCall +
             std::vector<std::string>{"movff PRODL + 1", "word2 d + 1", "movff PRODL", "word2 d"} + repeated(2, kPop)},
        {"4 bytes, 2 argument bytes: 2 reserved, 4 popped (2396)",
         [&] { reduceCall(2396, call(I_CALL32, false, 2, d, 4)); },
         repeated(2, "movf POSTINC1, 0, 0") + repeated(2, kPush) + kCall +
             std::vector<std::string>{"movff POSTINC0", "word2 d", "movff POSTINC0", "word2 d + 1", "movff POSTINC0",
                                      "word2 d + 2", "movff POSTINC0", "word2 d + 3", "movlw 4", "subwf FSR1L, 1, 0"}},
        {"3 bytes, 5 argument bytes: the arguments' room holds it (2393)",
         [&] { reduceCall(2393, call(I_CALL24, false, 5, d, 3)); },
         repeated(5, kPush) + kCall +
             std::vector<std::string>{"movff POSTINC0", "word2 d", "movff POSTINC0", "word2 d + 1", "movff POSTINC0",
                                      "word2 d + 2", "movlw 5", "subwf FSR1L, 1, 0"}},
        {"an aggregate: its size (2398)",
         [&] { reduceCall(2398, call(I_CALLX, false, 0, d + 1, 5)); },
         {"movlw 5", "addwf FSR1L, 1, 0", "call f, 0", "word2 f", "movff POSTINC0", "word2 d + 1", "movff POSTINC0",
          "word2 d + 2", "movff POSTINC0", "word2 d + 3", "movff POSTINC0", "word2 d + 4", "movff POSTINC0",
          "word2 d + 5", "movlw 5", "subwf FSR1L, 1, 0"}},
    });
}

TEST_F(ActCallSiteTest, IndirectCallsGoThroughAStubAtTheInlineAssemblyLevel)
{
    // The branch skips to the rcall, which goes back to the first movff and so pushes the address
    // just after the stub as the return address. PCL is written last because that write performs
    // the jump, taking PCLATH along. The low byte passes through WREG since movff cannot have PCL
    // as its destination.
    const std::vector<std::string> nearStub = {"OC_BRANCH 6", "movff fp + 1", "word2 PCLATH", "movff fp", "word2 WREG",
                                               "movwf PCL, 0", "rcall -6"};
    // One more movff pair for the upper byte moves the rcall two words on, hence 8 and -8 in place
    // of 6 and -6.
    const std::vector<std::string> farStub = {"OC_BRANCH 8", "movff fp + 2", "word2 PCLATU", "movff fp + 1",
                                              "word2 PCLATH", "movff fp", "word2 WREG", "movwf PCL, 0", "rcall -8"};
    expectSequences({
        {"a statement through a near pointer (2399)", [&] { reduceCall(2399, call(I_CALL, true, 0)); }, nearStub},
        {"a statement through a far pointer (2400)", [&] { reduceCall(2400, call(I_CALL, true, 0)); }, farStub},
        {"a byte into d (2401)", [&] { reduceCall(2401, call(I_CALL8, true, 1, d, 1)); },
         std::vector<std::string>{kPush} + nearStub + std::vector<std::string>{"movff PRODL", "word2 d", kPop}},
        {"3 bytes through a far pointer (2406)", [&] { reduceCall(2406, call(I_CALL24, true, 0, d, 3)); },
         repeated(3, "movf POSTINC1, 0, 0") + farStub +
             std::vector<std::string>{"movff POSTINC0", "word2 d", "movff POSTINC0", "word2 d + 1", "movff POSTINC0",
                                      "word2 d + 2", kPop, kPop, kPop}},
    });
    // Every record from the stub's branch to the last pop is stamped.
    const Capture c = runSequence([&] { runPost(2404, call(I_CALL16, true, 1, d, 2)); });
    // Without this check the loop would pass on an empty capture.
    ASSERT_FALSE(c.records.empty());
    for (const OCode *r : c.records)
        EXPECT_EQ(r->asmLevel, 1);
}

// Which temporaries a call keeps needs the selector's rule applications under
// way: callsaves_selection_test.cpp. On its own node a call saves nothing and
// hands its (empty) list back.
TEST_F(ActCallSiteTest, OutsideTheSelectorACallKeepsNothing)
{
    // Allocated beforehand, so the bare call sequence below is not just the result of having no
    // temporaries.
    tempAlloc(2);
    PcodellNode *p = call(I_CALL, false, 0);
    EXPECT_EQ(capture([&] { reduceCall(2387, p); }), kCall);
    EXPECT_EQ(p->savedTemps, nullptr);
}

TEST_F(ActCallSiteTest, SwitchesDispatchNewestCaseFirst)
{
    // Cases in source order, each labelled "case_<name>"; the list holds the
    // newest first, as the translation builds it.
    std::deque<CaseEntry> entries;
    SymtblEntry *exit = label("exit");
    auto switchOf = [&](std::vector<std::pair<uint32_t, std::string>> cases, const char *dflt) {
        auto *record = new SwitchRecord{};
        record->exitLabel = exit;
        // Without a default the dispatch ends in a branch to the exit label.
        record->defaultLabel = dflt != nullptr ? label(dflt) : nullptr;
        for (const auto &[value, name] : cases) {
            // Each new entry links to the old head and then becomes the head, so 1, 2, 5 is walked
            // as 5, 2, 1. Growing a deque at its end leaves pointers to its elements valid, which
            // these links depend on.
            entries.push_back({value, label(("case_" + name).c_str()), record->cases});
            record->cases = &entries.back();
        }
        records.emplace_back(record);
        return record;
    };
    auto sw = [&](int opcode, SwitchRecord *t, SymOffset x) {
        PcodellNode *p = node(opcode, value(x));
        p->data.sw.table = t;
        return p;
    };
    // Each xorlw also undoes the one before: 7 is 5 ^ 2 and 3 is 2 ^ 1. A value of 2 becomes 7
    // after xorlw 5, then 0 after xorlw 7, and takes case_2.
    SwitchRecord *table = switchOf({{1, "1"}, {2, "2"}, {5, "5"}}, "dflt");
    SwitchRecord *empty = switchOf({}, nullptr);
    // 16- and 24-bit cases: equal low bytes, different high ones.
    SwitchRecord *words = switchOf({{0x0042, "66"}, {0x1234, "4660"}}, nullptr);
    // The case 0x000205 is tested first. The value 0x000305 matches its low byte but not its
    // middle one, and must still reach the second case.
    SwitchRecord *longs = switchOf({{0x000305, "next"}, {0x000205, "mid"}}, nullptr);
    // For 0x1234 the low byte 52 is compared first, and OC_BNZ skips the high-byte compare if it
    // differs. For 0x0042 the high byte is zero: W is 0 after a low match, so iorwf with the high
    // byte sets Z only if that is 0 too.
    expectSequences({
        {"char: 5, then 2, then 1 (2251)", [&] { runPost(2251, sw(I_SWITCH8, table, {})); },
         {"xorlw 5", "OC_BZ case_5", "xorlw 7", "OC_BZ case_2", "xorlw 3", "OC_BZ case_1", "OC_BRANCH dflt"}},
        {"no cases: the branch alone (2251)", [&] { runPost(2251, sw(I_SWITCH8, empty, {})); }, {"OC_BRANCH exit"}},
        {"16 bits, banked: MOVLB first (2253)", [&] { runPost(2253, sw(I_SWITCH16, words, d)); },
         {"movlb high( d )", "movlw 52", "subwf d, 0, 1", "OC_BNZ 3", "movlw 18", "subwfb d + 1, 0, 1",
          "OC_BZ case_4660", "movlw 66", "subwf d, 0, 1", "OC_BNZ 2", "iorwf d + 1, 0, 1", "OC_BZ case_66",
          "OC_BRANCH exit"}},
        {"16 bits in the access bank: no MOVLB (2252)", [&] { runPost(2252, sw(I_SWITCH16, words, f)); },
         {"movlw 52", "subwf f, 0, 0", "OC_BNZ 3", "movlw 18", "subwfb f + 1, 0, 0", "OC_BZ case_4660", "movlw 66",
          "subwf f, 0, 0", "OC_BNZ 2", "iorwf f + 1, 0, 0", "OC_BZ case_66", "OC_BRANCH exit"}},
    });
    // 24 bits: a case equal in the low byte and different in the middle one
    // goes on to the next case's first instruction.
    const Capture c = runSequence([&] { runPost(2254, sw(I_SWITCH24, longs, f)); });
    const auto bz = std::find(c.lines.begin(), c.lines.end(), "OC_BZ case_mid");
    ASSERT_NE(bz, c.lines.end()) << showLines(c.lines);
    // The instruction after case_mid's branch starts the next case.
    const auto nextCase = static_cast<std::size_t>(bz - c.lines.begin()) + 1;
    // The first match belongs to case_mid, the newest case; the record after it should be the
    // branch taken when the middle bytes differ.
    const auto middle = std::find(c.lines.begin(), c.lines.end(), "subwfb f + 1, 0, 0");
    ASSERT_NE(middle, c.lines.end()) << showLines(c.lines);
    const auto branch = static_cast<std::size_t>(middle - c.lines.begin()) + 1;
    ASSERT_EQ(c.lines[branch].compare(0, 6, "OC_BNZ"), 0) << showLines(c.lines);
    // Checks both the position and the text, since movlw 5 also begins case_mid's own compare.
    EXPECT_EQ(landsOn(c, branch), "#" + std::to_string(nextCase) + ": movlw 5") << showLines(c.lines);
}
