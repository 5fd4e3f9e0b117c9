// The life pool: zero-filled records that stay where they are until the pool
// is cleared, then are destroyed once each; the pool serves again afterwards.
// The text pool: copies that stay intact however many follow, and go at once.
#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "lifepool.h"
#include "poolblocks.h"

namespace {

int sDestroyed = 0;

struct Counted {
    int64_t value;
    char text[40];
    ~Counted() { ++sDestroyed; }
};

TEST(LifePoolTest, RecordsAreZeroFilledDistinctAndStayUntilCleared)
{
    sDestroyed = 0;
    LifePool<Counted> pool;
    std::vector<Counted *> made;
    // More records than one chunk holds.
    const int count = 3000;
    for (int i = 0; i < count; ++i) {
        Counted *record = pool.make();
        EXPECT_EQ(record->value, 0);
        EXPECT_EQ(std::string(record->text), "");
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(record) % alignof(Counted), 0u);
        record->value = i;
        made.push_back(record);
    }
    EXPECT_EQ(pool.size(), static_cast<std::size_t>(count));
    EXPECT_EQ(std::set<Counted *>(made.begin(), made.end()).size(), made.size());
    for (int i = 0; i < count; ++i)
        EXPECT_EQ(made[i]->value, i);
    EXPECT_EQ(sDestroyed, 0);
    pool.clear();
    EXPECT_EQ(sDestroyed, count);
    EXPECT_EQ(pool.size(), 0u);
    EXPECT_EQ(pool.make()->value, 0);
    EXPECT_EQ(pool.size(), 1u);
}

TEST(LifePoolTest, ThePoolDestroysWhatIsLeftWhenItGoes)
{
    sDestroyed = 0;
    {
        LifePool<Counted> pool;
        for (int i = 0; i < 5; ++i)
            pool.make();
    }
    EXPECT_EQ(sDestroyed, 5);
}

TEST(LifePoolTest, TextsStayIntactAcrossBlocksAndGoAtOnce)
{
    const std::size_t blocksBefore = poolBlocksInUse();
    TextPool pool;
    EXPECT_EQ(pool.copy(nullptr), nullptr);
    // Short texts filling more than one block, an empty one, texts with NULs,
    // and texts too long to share a block.
    std::vector<std::string> texts;
    for (int i = 0; i < 6000; ++i)
        texts.push_back("name_" + std::to_string(i) + std::string(static_cast<std::size_t>(i % 23), 'x'));
    texts.push_back("");
    texts.push_back(std::string("a\0b\0", 4));
    texts.push_back(std::string(kPoolBlockBytes / 4, 'L'));
    texts.push_back(std::string(kPoolBlockBytes * 3, 'M'));
    std::vector<const char *> copies;
    for (const std::string &t : texts)
        copies.push_back(pool.copy(t.data(), t.size()));
    EXPECT_EQ(pool.size(), texts.size());
    EXPECT_GT(poolBlocksInUse(), blocksBefore + 1);
    for (std::size_t i = 0; i < texts.size(); ++i) {
        ASSERT_EQ(std::string(copies[i], texts[i].size()), texts[i]) << i;
        EXPECT_EQ(copies[i][texts[i].size()], '\0') << i;
    }
    pool.clear();
    EXPECT_EQ(pool.size(), 0u);
    EXPECT_EQ(poolBlocksInUse(), blocksBefore);
    EXPECT_STREQ(pool.copy("again"), "again");
}

} // namespace
