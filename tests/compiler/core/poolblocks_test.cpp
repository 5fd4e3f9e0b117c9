// The pools' blocks: aligned to their size, handed out and taken back by
// count, and a block given back serving the next taker.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "phasepool.h"
#include "poolblocks.h"

#ifdef TQ_POOL_ASAN
#include <sanitizer/asan_interface.h>
#endif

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
        GTEST_SKIP() << "under AddressSanitizer a block given back waits behind every one given back before it";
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

#ifdef TQ_POOL_ASAN
// Under AddressSanitizer a block given back is poisoned until it is taken
// again, and blocks come back in the order they were given back, so that a
// use after free stays visible as long as possible.
TEST(PoolBlocksTest, BlocksGivenBackArePoisonedAndQueued)
{
    std::vector<char *> blocks;
    for (int i = 0; i < 3; ++i)
        blocks.push_back(static_cast<char *>(takePoolBlock()));
    for (char *block : blocks)
        givePoolBlock(block);
    for (char *block : blocks) {
        EXPECT_TRUE(__asan_address_is_poisoned(block));
        EXPECT_TRUE(__asan_address_is_poisoned(block + kPoolBlockBytes - 1));
    }
    // Blocks queued by earlier tests come first; ours follow in order.
    std::vector<char *> taken;
    const std::size_t held = poolBlocksHeld();
    while (taken.size() < held) {
        char *block = static_cast<char *>(takePoolBlock());
        taken.push_back(block);
        if (block == blocks.back())
            break;
    }
    ASSERT_GE(taken.size(), 3u);
    EXPECT_EQ(std::vector<char *>(taken.end() - 3, taken.end()), blocks);
    EXPECT_FALSE(__asan_address_is_poisoned(blocks[0]));
    EXPECT_FALSE(__asan_address_is_poisoned(blocks[0] + kPoolBlockBytes - 1));
    for (char *block : taken)
        givePoolBlock(block);
}
#endif

} // namespace
