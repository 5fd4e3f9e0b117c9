// The pool-block array: a walk with forEach meets every record once, in
// order, at sizes that end inside, at and just past a block's end.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "poolarray.h"

namespace {

struct Wide {
    uint32_t serial;
    uint16_t half;
    uint8_t bytes[10];  // a record size that divides no block evenly
};

TEST(PoolArrayTest, ForEachWalksEveryRecordInOrderAcrossBlocks)
{
    constexpr std::size_t perBlock = PoolArray<Wide>::kPerBlock;
    for (std::size_t size : {std::size_t(0), std::size_t(1), perBlock - 1, perBlock, perBlock + 1,
                             3 * perBlock + 7}) {
        PoolArray<Wide> array;
        for (std::size_t i = 0; i < size; ++i)
            array.push_back(Wide{static_cast<uint32_t>(i), static_cast<uint16_t>(i * 3), {}});
        std::vector<uint32_t> met;
        bool sameAsIndexed = true;
        array.forEach([&](const Wide &record) {
            if (&record != &array[met.size()])
                sameAsIndexed = false;
            met.push_back(record.serial);
        });
        ASSERT_EQ(met.size(), size) << "size " << size;
        for (std::size_t i = 0; i < size; ++i)
            ASSERT_EQ(met[i], i) << "size " << size;
        EXPECT_TRUE(sameAsIndexed) << "size " << size;
    }
}

} // namespace
