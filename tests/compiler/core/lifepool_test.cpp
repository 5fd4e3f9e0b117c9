// The life pool: zero-filled records that stay where they are until the pool
// is cleared, then are destroyed once each; the pool serves again afterwards.
#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "lifepool.h"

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

} // namespace
