// The pools' blocks: aligned to their size, handed out and taken back by
// count, and a block given back serving the next taker.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "phasepool.h"
#include "poolblocks.h"

namespace {

bool underAddressSanitizer()
{
#ifdef TQ_POOL_ASAN
    return true;
#else
    return false;
#endif
}

TEST(PoolBlocksTest, BlocksAreAlignedAndCounted)
{
    const std::size_t before = poolBlocksInUse();
    std::vector<char *> blocks;
    for (int i = 0; i < 40; ++i) {  // more than one region holds
        char *block = static_cast<char *>(takePoolBlock());
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block) % kPoolBlockBytes, 0u);
        EXPECT_EQ(poolBlockOf(block + kPoolBlockBytes - 1), block);
        std::memset(block, i, kPoolBlockBytes);
        blocks.push_back(block);
    }
    EXPECT_EQ(poolBlocksInUse(), before + 40);
    EXPECT_GE(poolBlocksHeld(), poolBlocksInUse());
    for (int i = 0; i < 40; ++i)
        EXPECT_EQ(blocks[i][kPoolBlockBytes / 2], static_cast<char>(i));
    for (char *block : blocks)
        givePoolBlock(block);
    EXPECT_EQ(poolBlocksInUse(), before);
}

TEST(PoolBlocksTest, AChunkGivenBackServesTheNextPool)
{
    if (underAddressSanitizer())
        GTEST_SKIP() << "under AddressSanitizer every block is freed when given back";
    const std::size_t before = poolBlocksInUse();
    void *first = nullptr;
    {
        PhasePool<int64_t> pool;
        first = poolBlockOf(pool.make());
        EXPECT_EQ(poolBlocksInUse(), before + 1);
    }
    EXPECT_EQ(poolBlocksInUse(), before);
    const std::size_t held = poolBlocksHeld();
    PhasePool<double> other;
    EXPECT_EQ(poolBlockOf(other.make()), first);
    EXPECT_EQ(poolBlocksHeld(), held);
}

} // namespace
