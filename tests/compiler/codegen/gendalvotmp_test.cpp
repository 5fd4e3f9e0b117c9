// The temporary map: first fit, the high-water marks, the bound of the map,
// the saves of live temporaries around a call and the ".tmpdata" section.
#include "sequence_fixture.h"

#include "gendalvotmp.h"
#include "genframe.h"

namespace {

class TempTest : public SequenceTest {
protected:
    void SetUp() override
    {
        SequenceTest::SetUp();
        createTempDataSymbol();
        tmp = getTempDataSymbol();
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
    // Live 0-1 and 4, the call's result in 2-3.
    tempAlloc(2);
    tempAlloc(2);
    tempAlloc(1);
    SavedTemp *saved = nullptr;
    EXPECT_EQ(capture([&] { saved = tempSaveLive(pos(), 2, 2); }),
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
    // Live 0, free 1, result 2-3, live 4-5, free 6, live 7.
    tempAlloc(8);
    tempFree(1, 1);
    tempFree(6, 1);
    SavedTemp *saved = nullptr;
    const std::vector<std::string> lines = capture([&] { saved = tempSaveLive(pos(), 2, 2); });
    EXPECT_EQ(lines, (std::vector<std::string>{"movff " + byte(0), "word2 POSTINC1", "movff " + byte(4),
                                               "word2 POSTINC1", "movff " + byte(5), "word2 POSTINC1",
                                               "movff " + byte(7), "word2 POSTINC1"}));
    EXPECT_EQ(capture([&] { tempRestoreSaved(saved, pos()); }),
              (std::vector<std::string>{"movf POSTDEC1, 0, 0", "movff POSTDEC1", "word2 " + byte(7),
                                        "movff POSTDEC1", "word2 " + byte(5), "movff POSTDEC1", "word2 " + byte(4),
                                        "movff INDF1", "word2 " + byte(0)}));
    // Nothing live, or no result: nothing or every run.
    tempReset();
    EXPECT_EQ(capture([&] { EXPECT_EQ(tempSaveLive(pos(), -1, 0), nullptr); }), std::vector<std::string>{});
    EXPECT_EQ(capture([&] { tempRestoreSaved(nullptr, pos()); }), std::vector<std::string>{});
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
