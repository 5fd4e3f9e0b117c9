// The temporary map: first fit, the high-water marks, the bound of the map,
// the values temporaries hold, the saves of live temporaries around a call
// and the ".tmpdata" section.
#include "sequence_fixture.h"

#include "gendalvo16.h"
#include "gendalvotmp.h"
#include "genframe.h"
#include "instdalvo.h"

namespace {

class TempTest : public SequenceTest {
protected:
    void SetUp() override
    {
        SequenceTest::SetUp();
        createTempDataSymbol();
        tmp = getTempDataSymbol();
    }
    // Code that refers to the given bytes of the block: they hold a value.
    void hold(const std::vector<uint32_t> &offsets)
    {
        const OCode *mark = ocListTail();
        for (uint32_t o : offsets)
            emitMovwf(symAt(tmp, static_cast<int32_t>(o)), ACCESS_BANK, pos());
        tempNoteReferences(mark);
    }
    // Places in the block.
    std::vector<SymOffset> at(const std::vector<int32_t> &offsets) const
    {
        std::vector<SymOffset> places;
        for (int32_t o : offsets)
            places.push_back(symAt(tmp, o));
        return places;
    }
    // "movff tmp_N + i" as the harness prints the block's byte i.
    std::string byte(int i) const
    {
        std::string name = tmp->name;
        return i == 0 ? name : name + " + " + std::to_string(i);
    }

    SymtblEntry *tmp = nullptr;
};

TEST_F(TempTest, FirstFitAndHighWaterMarks)
{
    EXPECT_EQ(tempAlloc(1), 0u);
    EXPECT_EQ(tempAlloc(3), 1u);
    EXPECT_EQ(tempAlloc(2), 4u);
    EXPECT_EQ(tempGetHighWater(), 6u);
    // A freed gap is reused when the run fits; a longer one goes after.
    tempFree(1, 3);
    EXPECT_EQ(tempAlloc(4), 6u);
    EXPECT_EQ(tempAlloc(2), 1u);
    EXPECT_EQ(tempGetHighWater(), 10u);
    tempReset();
    EXPECT_EQ(tempAlloc(2), 0u);
    EXPECT_EQ(tempGetHighWater(), 10u);
    // The function's end folds the mark into the file-wide block's size.
    tempEndFunction();
    tempSetHighWater(0);
    tempReset();
    EXPECT_EQ(tempGetFileHighWater(), 10u);
    EXPECT_EQ(tempAlloc(4), 0u);
    tempEndFunction();
    EXPECT_EQ(tempGetFileHighWater(), 10u);
}

TEST_F(TempTest, TheMapEndsBelowItsLastEntry)
{
    EXPECT_EQ(tempAlloc(kTempMapSize - 2), 0u);
    EXPECT_EQ(tempAlloc(1), kTempMapSize - 2);
    EXPECT_EQ(tempGetHighWater(), kTempMapSize - 1);
    tempReset();
    tempAlloc(10);
    // 4086 more bytes would reach entry 4096: refused, nothing marked, and
    // the compilation ends after the error.
    const Capture c = runSequence([&] { tempAlloc(kTempMapSize - 10); });
    EXPECT_EQ(c.lines, std::vector<std::string>{
                           "FATAL [1304] expression too complex: its temporary values need more than 4095 bytes"});
    EXPECT_EQ(tempInUse(10), 0);
    EXPECT_EQ(tempAlloc(kTempMapSize - 11), 10u);
    tempReset();
    EXPECT_EQ(runSequence([&] { tempAlloc(1u << 31); }).fatal, 1304u);
    EXPECT_EQ(tempInUse(0), 0);
}

TEST_F(TempTest, LiveRunsAreSavedAroundTheResultTemporary)
{
    // Values in 0-1 and 4, the call's result in 2-3.
    tempAlloc(2);
    tempAlloc(2);
    tempAlloc(1);
    hold({0, 2, 4});
    SavedTemp *saved = nullptr;
    EXPECT_EQ(capture([&] { saved = tempSaveLive(pos(), 2, 2, at({0, 2, 4})); }),
              (std::vector<std::string>{"movff " + byte(0), "word2 POSTINC1", "movff " + byte(1), "word2 POSTINC1",
                                        "movff " + byte(4), "word2 POSTINC1"}));
    ASSERT_NE(saved, nullptr);
    EXPECT_EQ(saved->offset, 4u);
    EXPECT_EQ(saved->count, 1u);
    ASSERT_NE(saved->next, nullptr);
    EXPECT_EQ(saved->next->offset, 0u);
    EXPECT_EQ(saved->next->count, 2u);
    EXPECT_EQ(capture([&] { tempRestoreSaved(saved, pos()); }),
              (std::vector<std::string>{"movf POSTDEC1, 0, 0", "movff POSTDEC1", "word2 " + byte(4),
                                        "movff POSTDEC1", "word2 " + byte(1), "movff INDF1", "word2 " + byte(0)}));
}

TEST_F(TempTest, AResultAfterAFreeGapIsSkippedAndEveryOtherRunSaved)
{
    // One allocation: a value in 0, free 1, result 2-3, 4-5, free 6, 7.
    tempAlloc(8);
    tempFree(1, 1);
    tempFree(6, 1);
    hold({0});
    SavedTemp *saved = nullptr;
    const std::vector<std::string> lines = capture([&] { saved = tempSaveLive(pos(), 2, 2, at({5})); });
    EXPECT_EQ(lines, (std::vector<std::string>{"movff " + byte(0), "word2 POSTINC1", "movff " + byte(4),
                                               "word2 POSTINC1", "movff " + byte(5), "word2 POSTINC1",
                                               "movff " + byte(7), "word2 POSTINC1"}));
    EXPECT_EQ(capture([&] { tempRestoreSaved(saved, pos()); }),
              (std::vector<std::string>{"movf POSTDEC1, 0, 0", "movff POSTDEC1", "word2 " + byte(7),
                                        "movff POSTDEC1", "word2 " + byte(5), "movff POSTDEC1", "word2 " + byte(4),
                                        "movff INDF1", "word2 " + byte(0)}));
    // Nothing live: nothing saved, nothing restored.
    tempReset();
    EXPECT_EQ(capture([&] { EXPECT_EQ(tempSaveLive(pos(), -1, 0, {}), nullptr); }), std::vector<std::string>{});
    EXPECT_EQ(capture([&] { tempRestoreSaved(nullptr, pos()); }), std::vector<std::string>{});
}

// Only a temporary that holds a value (code referred to it) and that the
// statement still reads (a place asked for lies in it) is saved, whole and
// once; the result's bytes stay out even inside such a temporary.
TEST_F(TempTest, OnlyAWantedTemporaryThatHoldsAValueIsSaved)
{
    struct Case {
        const char *name;
        std::vector<uint32_t> held;     // offsets code refers to
        std::vector<int32_t> wanted;    // offsets of places asked for (-1: a user's "tmp_x")
        int32_t result;                 // the call's result offset, 2 bytes, or -1
        std::vector<int> saved;         // the bytes pushed, in order
    };
    // Allocations: 0-1, 2-5, 6.
    const std::vector<Case> cases = {
        {"reserved, no value yet", {}, {0, 2, 6}, -1, {}},
        {"a value nobody reads later", {0, 2, 6}, {}, -1, {}},
        {"a place inside a temporary saves all of it", {3}, {4}, -1, {2, 3, 4, 5}},
        {"a value referred to at its last byte", {5}, {2}, -1, {2, 3, 4, 5}},
        {"asked for twice, saved once", {0}, {0, 1, 0}, -1, {0, 1}},
        {"runs across adjacent temporaries", {0, 2, 6}, {6, 0, 2}, -1, {0, 1, 2, 3, 4, 5, 6}},
        {"the result inside a wanted temporary", {4}, {2}, 2, {4, 5}},
        {"another symbol of the same name", {0}, {-1}, -1, {}},
    };
    const SymOffset user = var("tmp_x", 2);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        tempReset();
        tempAlloc(2);
        tempAlloc(4);
        tempAlloc(1);
        hold(c.held);
        std::vector<SymOffset> wanted;
        for (int32_t w : c.wanted)
            wanted.push_back(w < 0 ? user : symAt(tmp, w));
        std::vector<std::string> expected;
        for (int b : c.saved) {
            expected.push_back("movff " + byte(b));
            expected.push_back("word2 POSTINC1");
        }
        SavedTemp *saved = nullptr;
        EXPECT_EQ(capture([&] { saved = tempSaveLive(pos(), c.result, 2, wanted); }), expected);
        tempFreeSaved(saved);
    }
}

// A call inside the arguments of another does not save again what the outer
// call keeps on the stack; once the outer call restored it, the next call
// saves it again.
TEST_F(TempTest, WhatAnEnclosingCallKeepsIsNotSavedAgain)
{
    tempAlloc(2);
    tempAlloc(1);
    hold({0});
    SavedTemp *outer = nullptr;
    EXPECT_EQ(capture([&] { outer = tempSaveLive(pos(), -1, 0, at({0})); }),
              (std::vector<std::string>{"movff " + byte(0), "word2 POSTINC1", "movff " + byte(1), "word2 POSTINC1"}));
    // The outer call's arguments compute a value into 2, then call.
    hold({2});
    SavedTemp *inner = nullptr;
    EXPECT_EQ(capture([&] { inner = tempSaveLive(pos(), -1, 0, at({0, 2})); }),
              (std::vector<std::string>{"movff " + byte(2), "word2 POSTINC1"}));
    capture([&] { tempRestoreSaved(inner, pos()); });
    capture([&] { tempRestoreSaved(outer, pos()); });
    SavedTemp *next = nullptr;
    EXPECT_EQ(capture([&] { next = tempSaveLive(pos(), -1, 0, at({0})); }),
              (std::vector<std::string>{"movff " + byte(0), "word2 POSTINC1", "movff " + byte(1), "word2 POSTINC1"}));
    tempFreeSaved(next);
    // Dropped without a restore (a fatal diagnostic's clean-up), a list
    // leaves its bytes unsaved too.
    EXPECT_EQ(capture([&] { tempFreeSaved(tempSaveLive(pos(), -1, 0, at({0}))); }).size(), 4u);
    EXPECT_EQ(capture([&] { tempFreeSaved(tempSaveLive(pos(), -1, 0, at({0}))); }).size(), 4u);
}

// Code that refers to a temporary (as an operand, or its address as a
// literal) makes it hold a value; the statement's end forgets it.
TEST_F(TempTest, ReferencesInTheListMakeATemporaryHoldAValue)
{
    tempAlloc(2);
    tempAlloc(3);
    EXPECT_EQ(tempHoldsValue(0), 0);
    const OCode *mark = ocListTail();
    ocAddInst(instMovlwHigh(tmp, 3), pos());
    tempNoteReferences(mark);
    EXPECT_EQ(tempHoldsValue(0), 0);
    EXPECT_EQ(tempHoldsValue(2), 1);
    EXPECT_EQ(tempHoldsValue(4), 1);
    // Only the records after the mark are read; a free byte holds nothing.
    mark = ocListTail();
    emitMovwf(symAt(tmp, 0), ACCESS_BANK, pos());
    tempNoteReferences(ocListTail());
    EXPECT_EQ(tempHoldsValue(0), 0);
    tempNoteReferences(mark);
    EXPECT_EQ(tempHoldsValue(1), 1);
    EXPECT_EQ(tempHoldsValue(5), 0);
    tempReset();
    tempAlloc(2);
    EXPECT_EQ(tempHoldsValue(0), 0);
}

TEST_F(TempTest, TheFileWideBlockIsDeclaredWhenAFunctionUsedTemporaries)
{
    // No temporaries: no section.
    EXPECT_EQ(capture([] { genTempDataSection(); }), std::vector<std::string>{});
    tempAlloc(5);
    tempEndFunction();
    const Capture c = runSequence([] { genTempDataSection(); });
    ASSERT_EQ(c.records.size(), 3u) << showLines(c.lines);
    const OCode *section = c.records[0];
    ASSERT_EQ(section->type, OC_SECTION);
    EXPECT_STREQ(section->data.section.name, ".tmpdata");
    EXPECT_EQ(section->data.section.type, OC_SECTION_UDATA);
    EXPECT_EQ(section->data.section.shared, 0);
    EXPECT_EQ(section->data.section.overlay, 1);
    EXPECT_EQ(section->data.section.access, 1);
    EXPECT_EQ(section->pos.line, 0);
    EXPECT_EQ(c.lines[1], std::string("OC_DECL: ") + tmp->name);
    EXPECT_EQ(tmp->data.var.type->data.array.count, 5u);
    // The udata section in force before comes back.
    ASSERT_EQ(c.records[2]->type, OC_SECTION);
    EXPECT_STREQ(c.records[2]->data.section.name, ".udata_unit.o");
    EXPECT_STREQ(tmp->sectionName, ".tmpdata");
}

TEST_F(TempTest, OnlyTemporaryDataSymbolsHaveTheirNames)
{
    EXPECT_EQ(isTempSymbolName(tmp->name), 1);
    EXPECT_EQ(isTempSymbolName("tmp_x"), 1);
    EXPECT_EQ(isTempSymbolName("tmp"), 0);
    EXPECT_EQ(isTempSymbolName("xtmp_"), 0);
    EXPECT_EQ(isTempSymbolName(nullptr), 0);
}

} // namespace
