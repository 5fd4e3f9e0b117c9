// The pointer map: every entry found after any order of insertions and
// removals, across growth and runs that wrap around the end of the array,
// against a standard map.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <vector>

#include "pointermap.h"

namespace {

TEST(PointerMapTest, AgreesWithAStandardMapUnderInsertionsAndRemovals)
{
    // Keys from a small pool of addresses (so removals hit present keys and
    // runs form), aligned as records are.
    std::vector<int64_t> records(600);
    for (unsigned seed : {1u, 7u, 12345u}) {
        PointerMap<int32_t> map;
        std::map<const void *, int32_t> want;
        unsigned state = seed;
        auto next = [&state] {
            state = state * 1103515245u + 12345u;
            return (state >> 16) & 0x7fff;
        };
        for (int step = 0; step < 20000; ++step) {
            const void *key = &records[next() % records.size()];
            switch (next() % 3) {
            case 0:
            case 1:
                map[key] = step;
                want[key] = step;
                break;
            default:
                EXPECT_EQ(map.erase(key), want.erase(key) == 1);
                break;
            }
            if (step % 500 == 0) {
                ASSERT_EQ(map.size(), want.size());
                for (const int64_t &record : records) {
                    const auto found = want.find(&record);
                    const int32_t *value = map.find(&record);
                    ASSERT_EQ(value != nullptr, found != want.end()) << seed << " " << step;
                    if (value != nullptr) {
                        EXPECT_EQ(*value, found->second);
                    }
                }
            }
        }
    }
}

TEST(PointerMapTest, AnEntryTakesAZeroValueAndAnEmptyMapFindsNothing)
{
    PointerMap<int32_t> map;
    int a = 0;
    int b = 0;
    EXPECT_EQ(map.find(&a), nullptr);
    EXPECT_FALSE(map.erase(&a));
    EXPECT_EQ(map[&a], 0);
    map[&b] = 5;
    EXPECT_EQ(map.count(&a), 1u);
    EXPECT_EQ(*map.find(&b), 5);
    EXPECT_TRUE(map.erase(&a));
    EXPECT_EQ(map.find(&a), nullptr);
    EXPECT_EQ(map.size(), 1u);
}

} // namespace
