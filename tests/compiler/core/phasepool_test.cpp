// The phase pool: records disposed of one by one give their chunk back to
// the allocator once the chunk is full and none of its records is alive;
// records given back stay with the pool until it is released.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "phasepool.h"

namespace {

struct Record {
    int64_t a;
    int64_t b;
};

using SmallPool = PhasePool<Record, 4>;

std::vector<Record *> makeRecords(SmallPool &pool, int count)
{
    std::vector<Record *> records;
    for (int i = 0; i < count; ++i) {
        Record *r = pool.make();
        r->a = i;
        records.push_back(r);
    }
    return records;
}

TEST(PhasePoolTest, AFullChunkGoesWhenItsLastRecordIsDisposedOf)
{
    SmallPool pool;
    std::vector<Record *> r = makeRecords(pool, 10);  // chunks of 4, 4 and 2
    EXPECT_EQ(pool.chunkCount(), 3u);
    // Out of order, across chunks: the first chunk goes with its fourth record.
    for (int i : {2, 0, 5, 3})
        pool.dispose(r[i]);
    EXPECT_EQ(pool.chunkCount(), 3u);
    pool.dispose(r[1]);
    EXPECT_EQ(pool.chunkCount(), 2u);
    EXPECT_EQ(pool.live(), 5u);
    // The middle chunk, then the one being filled, which stays for the next
    // records even when none of its records is alive.
    for (int i : {4, 6, 7})
        pool.dispose(r[i]);
    EXPECT_EQ(pool.chunkCount(), 1u);
    pool.dispose(r[8]);
    pool.dispose(r[9]);
    EXPECT_EQ(pool.chunkCount(), 1u);
    EXPECT_EQ(pool.live(), 0u);
    // The pool serves on, into the chunk it kept (first the places of its
    // records disposed of, where those serve again) and a new one.
    std::vector<Record *> more = makeRecords(pool, 3);
    EXPECT_EQ(more[2]->a, 2);
    EXPECT_EQ(more[2]->b, 0);
    EXPECT_EQ(pool.chunkCount(), SmallPool::kReusesDisposed ? 1u : 2u);
    EXPECT_EQ(pool.live(), 3u);
    // Only the records still alive are visited.
    int visited = 0;
    pool.forEachMade([&](Record *record) { visited += record->a != 0 || record == more[0] ? 1 : 0; });
    EXPECT_EQ(visited, 3);
    pool.release();
    EXPECT_EQ(pool.chunkCount(), 0u);
}

TEST(PhasePoolTest, ARecordDisposedOfServesAgainZeroFilled)
{
    if (!SmallPool::kReusesDisposed)
        GTEST_SKIP() << "under AddressSanitizer a record disposed of stays poisoned";
    SmallPool pool;
    std::vector<Record *> r = makeRecords(pool, 6);
    r[1]->b = 7;
    pool.dispose(r[1]);
    pool.dispose(r[4]);
    EXPECT_EQ(pool.live(), 4u);
    // The most recent vacancy first, from any chunk, before the chunk being
    // filled grows.
    Record *again = pool.make();
    EXPECT_EQ(again, r[4]);
    Record *next = pool.make();
    EXPECT_EQ(next, r[1]);
    EXPECT_EQ(next->a, 0);
    EXPECT_EQ(next->b, 0);
    EXPECT_EQ(pool.make(), r[5] + 1);
    EXPECT_EQ(pool.live(), 7u);
    EXPECT_EQ(pool.chunkCount(), 2u);
    // A full chunk still goes with its last live record, vacancies and all.
    pool.dispose(r[0]);
    pool.dispose(r[2]);
    pool.dispose(r[3]);
    EXPECT_EQ(pool.chunkCount(), 2u);
    pool.dispose(next);
    EXPECT_EQ(pool.chunkCount(), 1u);
    EXPECT_EQ(pool.make(), r[5] + 2);
}

TEST(PhasePoolTest, RecordsGivenBackKeepTheirChunk)
{
    SmallPool pool;
    std::vector<Record *> r = makeRecords(pool, 8);
    for (Record *record : r)
        pool.giveBack(record);
    EXPECT_EQ(pool.live(), 0u);
    EXPECT_EQ(pool.chunkCount(), 2u);
    pool.release();
    EXPECT_EQ(pool.chunkCount(), 0u);
}

} // namespace
