// The phase pool: records disposed of one by one give their chunk back to
// the allocator once the chunk is full and none of its records is alive;
// records given back stay with the pool until it is released. A record pool
// does the same for records whose size is known only at run time (the
// matcher's states).
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "matcherstates.h"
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

TEST(PhasePoolTest, ARecyclePoolGivesItsChunksBackOnceItsRecordsAreFreedOrDisposedOf)
{
    // The output-code list: records freed on the way (on the free list) and
    // the rest disposed of as they are consumed, in the list's order.
    RecyclePool<Record, 4> pool;
    std::vector<Record *> r;
    for (int i = 0; i < 10; ++i)
        r.push_back(pool.make());  // chunks of 4, 4 and 2
    EXPECT_EQ(pool.chunkCount(), 3u);
    for (int i : {1, 4, 9})
        pool.free(r[i]);
    EXPECT_EQ(pool.live(), 7u);
    // Freed records serve the next ones made, and stay in their chunks.
    Record *again = pool.make();
    EXPECT_EQ(again, r[9]);
    EXPECT_EQ(again->a, 0);
    r[9] = again;
    EXPECT_EQ(pool.chunkCount(), 3u);
    // The first disposal disposes of the free list too: the first chunk goes
    // with its last live record, the second with its.
    for (int i : {0, 2})
        pool.dispose(r[i]);
    EXPECT_EQ(pool.chunkCount(), 3u);
    pool.dispose(r[3]);
    EXPECT_EQ(pool.chunkCount(), 2u);
    for (int i : {5, 6, 7})
        pool.dispose(r[i]);
    EXPECT_EQ(pool.chunkCount(), 1u);
    EXPECT_EQ(pool.live(), 2u);
    // The chunk being filled stays; the pool serves on, zero-filled.
    pool.dispose(r[8]);
    pool.dispose(r[9]);
    pool.dispose(nullptr);
    EXPECT_EQ(pool.chunkCount(), 1u);
    EXPECT_EQ(pool.live(), 0u);
    Record *next = pool.make();
    EXPECT_EQ(next->a, 0);
    EXPECT_EQ(next->b, 0);
    EXPECT_EQ(pool.live(), 1u);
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

TEST(PhasePoolTest, ARecordDisposedOfUnclearedStillServesZeroFilled)
{
    if (!SmallPool::kReusesDisposed)
        GTEST_SKIP() << "under AddressSanitizer a record disposed of stays poisoned";
    SmallPool pool;
    pool.setZeroDisposed(false);
    std::vector<Record *> r = makeRecords(pool, 3);
    r[1]->b = 7;
    pool.dispose(r[1]);
    // Its bytes but the first word (the link to the next vacancy) stay.
    EXPECT_EQ(r[1]->b, 7);
    Record *again = pool.make();
    EXPECT_EQ(again, r[1]);
    EXPECT_EQ(again->a, 0);
    EXPECT_EQ(again->b, 0);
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

TEST(PhasePoolTest, RecordsOfSizesGivenAtRunTimeKnowTheirPool)
{
    // Sizes rounded to whole 8-byte places, records side by side.
    struct Case {
        std::size_t bytes;
        std::size_t place;
    };
    for (const Case c : {Case{8, 8}, Case{20, 24}, Case{660, 664}}) {
        RecordPool pool(c.bytes, 3);
        RecordPool other(c.bytes, 3);
        EXPECT_EQ(pool.recordBytes(), c.place);
        std::vector<unsigned char *> r;
        for (int i = 0; i < 7; ++i) {
            r.push_back(static_cast<unsigned char *>(pool.make()));
            for (std::size_t b = 0; b < c.bytes; ++b)
                ASSERT_EQ(r.back()[b], 0) << c.bytes;
            r.back()[c.bytes - 1] = 0xAB;  // the last byte is the record's own
        }
        EXPECT_EQ(r[1] - r[0], static_cast<std::ptrdiff_t>(c.place));
        EXPECT_EQ(r[0][c.bytes - 1], 0xAB);
        EXPECT_EQ(pool.chunkCount(), 3u);
        void *theirs = other.make();
        for (void *record : r)
            EXPECT_EQ(RecordPool::ownerOf(record), &pool);
        EXPECT_EQ(RecordPool::ownerOf(theirs), &other);
        // Disposed of through the owner found, the first full chunk goes.
        for (int i = 0; i < 3; ++i)
            RecordPool::ownerOf(r[i])->dispose(r[i]);
        EXPECT_EQ(pool.chunkCount(), 2u);
        EXPECT_EQ(pool.live(), 4u);
    }
}

TEST(PhasePoolTest, MatcherStatesOfTwoSizesLiveSideBySide)
{
    const std::size_t before = countLiveMatcherStates();
    // A state made again after one was freed reads as zero-filled.
    std::vector<MatcherState *> states;
    for (int i = 0; i < 2000; ++i) {
        const std::size_t bytes = i % 2 == 0 ? 660 : 40;
        auto *s = reinterpret_cast<unsigned char *>(newMatcherState(bytes));
        for (std::size_t b = 0; b < bytes; ++b)
            ASSERT_EQ(s[b], 0) << i;
        s[0] = s[bytes - 1] = 1;
        states.push_back(reinterpret_cast<MatcherState *>(s));
        if (i % 7 == 6) {
            freeMatcherState(states[i - 3]);
            states[i - 3] = nullptr;
        }
    }
    EXPECT_EQ(countLiveMatcherStates(), before + 2000 - 2000 / 7);
    for (MatcherState *s : states)
        freeMatcherState(s);
    freeMatcherState(nullptr);
    EXPECT_EQ(countLiveMatcherStates(), before);
}

} // namespace
