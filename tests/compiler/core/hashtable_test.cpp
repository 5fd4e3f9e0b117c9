// HashTable and the ELF string hash.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "hashtable.h"

namespace {

// Checks the chained hash table and its string hash through insertion, lookup, removal, resizing
// and clearing. Insertion copies the key to the start of a zeroed payload, which is why the key is
// the first field here, and returns the payload for the caller to fill. New elements go to the
// front of their chain, so the newest of equal keys is found first. The fixture destroys whatever
// its table pointer holds, so a test must store the pointer that a resize returns and clear it
// after destroying the table itself.
struct Entry {
    uint32_t key;
    uint32_t value;
};

TEST(HashFunction, KnownValues)
{
    // Each byte is added after a shift by four bits: "abc" goes from 97 to 97 * 16 + 98 = 1650,
    // then to 1650 * 16 + 99 = 26499. The last row would come out differently if char were read as
    // signed.
    struct Case {
        const char *text;
        uint32_t hash;
    } cases[] = {
        {"", 0},
        {"a", 97},
        {"abc", 26499},
        {"\x80", 128},  // bytes count unsigned
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(hashString(c.text), c.hash);
        EXPECT_EQ(hashString(c.text, 999), c.hash);  // length ignored
        EXPECT_EQ(hashBytes(c.text, static_cast<uint32_t>(std::strlen(c.text))), c.hash);
    }
    // Long and high-valued keys fold their top bits back: always below 2^28.
    const unsigned char high[] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    EXPECT_LT(hashBytes(high, sizeof high), 1u << 28);
    EXPECT_LT(hashString("abcdefghijklmnopqrstuvwxyz0123456789"), 1u << 28);
}

class HashTableTest : public ::testing::Test {
protected:
    void TearDown() override { hashDestroy(table, nullptr); }
    // Starting at null keeps TearDown valid when a test fails before it has created a table.
    HashTable *table = nullptr;
};

TEST_F(HashTableTest, NumberKeyWithDefaultsFoundByValue)
{
    // The arguments are payload size, key length and bucket count. With 100 keys in 32 buckets,
    // some chain must hold at least four elements, so lookups have to compare keys and not just
    // pick a bucket.
    table = hashCreate(sizeof(Entry), 4, 32);
    ASSERT_NE(table, nullptr);
    for (uint32_t k = 1000; k < 1100; k++) {
        Entry *e = static_cast<Entry *>(hashInsert(table, &k));
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->key, k);
        EXPECT_EQ(e->value, 0u);  // zero-filled beyond the key
        e->value = k * 2;
    }
    EXPECT_EQ(table->count, 100u);
    for (uint32_t k = 1000; k < 1100; k++) {
        Entry *e = static_cast<Entry *>(hashFind(table, &k));
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->value, k * 2);
    }
    uint32_t absent = 5;
    EXPECT_EQ(hashFind(table, &absent), nullptr);
}

TEST_F(HashTableTest, EqualKeysShadowUntilRemoved)
{
    table = hashCreate(sizeof(Entry), 4, 32);
    uint32_t k = 42;
    // A second insertion of the same key adds an element and does not overwrite the first, so the
    // count reaches 2. Each removal takes the newest one and uncovers the older.
    static_cast<Entry *>(hashInsert(table, &k))->value = 1;
    static_cast<Entry *>(hashInsert(table, &k))->value = 2;
    EXPECT_EQ(table->count, 2u);
    EXPECT_EQ(static_cast<Entry *>(hashFind(table, &k))->value, 2u);
    EXPECT_EQ(hashRemove(table, &k, nullptr), 0);
    EXPECT_EQ(static_cast<Entry *>(hashFind(table, &k))->value, 1u);
    EXPECT_EQ(hashRemove(table, &k, nullptr), 0);
    EXPECT_EQ(hashFind(table, &k), nullptr);
    EXPECT_EQ(table->count, 0u);
}

// The callback has no parameter for context, so it counts in a global that must be set to zero
// before each measured call.
int sCalls;
void countCall(void *) { sCalls++; }

TEST_F(HashTableTest, RemoveFromChainHeadMiddleAndTail)
{
    // One bucket: every element lands in the same chain.
    table = hashCreate(sizeof(Entry), 4, 1);
    for (uint32_t k = 1; k <= 5; k++)
        hashInsert(table, &k);  // chain: 5 4 3 2 1
    uint32_t middle = 3, head = 5, tail = 1;
    sCalls = 0;
    // The order covers three kinds of link: taking 3 from 5 4 3 2 1 leaves 5 4 2 1, taking the
    // head 5 leaves 4 2 1, and taking the tail 1 leaves 4 2.
    EXPECT_EQ(hashRemove(table, &middle, countCall), 0);
    EXPECT_EQ(hashRemove(table, &head, countCall), 0);
    EXPECT_EQ(hashRemove(table, &tail, countCall), 0);
    EXPECT_EQ(sCalls, 3);
    for (uint32_t k : {2u, 4u})
        EXPECT_NE(hashFind(table, &k), nullptr) << k;
    for (uint32_t k : {1u, 3u, 5u})
        EXPECT_EQ(hashFind(table, &k), nullptr) << k;
    // Removing the remaining two leaves the bucket empty; the table still works.
    uint32_t two = 2, four = 4;
    EXPECT_EQ(hashRemove(table, &four, nullptr), 0);
    EXPECT_EQ(hashRemove(table, &two, nullptr), 0);
    EXPECT_EQ(table->buckets[0], nullptr);
    hashInsert(table, &two);
    EXPECT_NE(hashFind(table, &two), nullptr);
}

TEST_F(HashTableTest, RemoveAbsentKeyCallsNothing)
{
    table = hashCreate(sizeof(Entry), 4, 8);
    uint32_t k = 9;
    hashInsert(table, &k);
    uint32_t other = 10;
    sCalls = 0;
    // Removal reports -1 for an absent key and 0 for a removed one, and a miss must leave both the
    // callback and the count alone.
    EXPECT_EQ(hashRemove(table, &other, countCall), -1);
    EXPECT_EQ(sCalls, 0);
    EXPECT_EQ(table->count, 1u);
}

// A scope-style table: key length 0, the caller fills the name itself.
struct Named {
    // The table stores this pointer and not the text, so the text has to live as long as the
    // element. The test uses literals.
    const char *name;
    int value;
};

// The length argument goes unused because it is 0 for such a table. This function and compareNamed
// must agree: equal names need equal hashes, or a lookup would search the wrong bucket.
uint32_t hashNamed(const void *key, uint32_t) { return hashString(static_cast<const Named *>(key)->name); }
int compareNamed(const void *key, const void *stored, uint32_t)
{
    return std::strcmp(static_cast<const Named *>(key)->name, static_cast<const Named *>(stored)->name);
}

TEST_F(HashTableTest, ReplacedFunctionsForCallerFilledKeys)
{
    table = hashCreate(sizeof(Named), 0, 128);
    // The functions are set before the first insertion. Elements placed by another hash would sit
    // in buckets where later lookups do not look.
    hashSetHash(table, hashNamed);
    hashSetCompare(table, compareNamed);
    const char *names[] = {"alpha", "beta", "gamma", "delta"};
    for (int i = 0; i < 4; i++) {
        Named probe{names[i], 0};
        Named *n = static_cast<Named *>(hashInsert(table, &probe));
        ASSERT_NE(n, nullptr);
        EXPECT_EQ(n->name, nullptr);  // nothing copied with key length 0
        // The name has to be filled in before a lookup can reach this element, since compareNamed
        // passes it to strcmp, which must not be given null.
        n->name = names[i];
        n->value = i;
    }
    std::string lookup = "gamma";  // a different pointer with equal text
    Named probe{lookup.c_str(), 0};
    Named *found = static_cast<Named *>(hashFind(table, &probe));
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->value, 2);
}

TEST_F(HashTableTest, ResizeKeepsEveryElementItsPayloadAndTheNewestOfEqualKeysFirst)
{
    // From one chain (every shape of link: slot, middle, tail) to many
    // buckets and back to one; equal keys stay newest first, payload pointers
    // stay valid, and removal still unlinks correctly afterwards.
    table = hashCreate(sizeof(Entry), 4, 1);
    std::vector<Entry *> payloads;
    for (uint32_t k = 0; k < 40; k++) {
        payloads.push_back(static_cast<Entry *>(hashInsert(table, &k)));
        payloads.back()->value = k;
    }
    // With the first insertion of 7 this makes four elements with that key, valued 7, 101, 102 and
    // 103 from oldest to newest, and 43 elements in all.
    for (uint32_t round = 1; round <= 3; round++) {
        const uint32_t k = 7;
        static_cast<Entry *>(hashInsert(table, &k))->value = 100 + round;
    }
    // The widths both split chains and merge them. Moving elements by simply pushing each to the
    // front of its new chain would reverse equal keys, which the check for 103 would catch.
    for (uint32_t buckets : {37u, 4u, 1u, 255u}) {
        SCOPED_TRACE(buckets);
        table = hashResize(table, buckets);
        ASSERT_NE(table, nullptr);
        EXPECT_EQ(table->bucketCount, buckets);
        EXPECT_EQ(table->count, 43u);
        for (uint32_t k = 0; k < 40; k++) {
            if (k != 7) {
                // The pointers themselves are compared, so an element that was copied to a new
                // place would fail even with equal contents.
                EXPECT_EQ(hashFind(table, &k), payloads[k]) << k;
            }
        }
        const uint32_t k = 7;
        EXPECT_EQ(static_cast<Entry *>(hashFind(table, &k))->value, 103u);
    }
    uint32_t k = 7;
    // Each removal of 7 takes the newest and shows the next older: 102, then 101, then the
    // original 7. That last one stays in the table.
    for (uint32_t expected : {102u, 101u, 7u}) {
        ASSERT_EQ(hashRemove(table, &k, nullptr), 0);
        EXPECT_EQ(static_cast<Entry *>(hashFind(table, &k))->value, expected);
    }
    // The keys 0, 3, ..., 39 are 14 in number. Key 7 is not among them, so the check below still
    // finds its original payload.
    for (uint32_t gone = 0; gone < 40; gone += 3)
        ASSERT_EQ(hashRemove(table, &gone, nullptr), 0) << gone;
    for (uint32_t left = 0; left < 40; left++) {
        if (left % 3 != 0) {
            EXPECT_EQ(hashFind(table, &left), payloads[left]) << left;
        }
    }
    EXPECT_EQ(table->count, 43u - 3u - 14u);
}

TEST_F(HashTableTest, GrownAfterEachInsertionKeepsTheLoadBoundAndEveryPayload)
{
    // Grown after each insertion, a table of 8 buckets that takes 20,000 keys
    // stays within two per bucket on average: 8, 31, 123, ..., 31403 buckets,
    // growing exactly when the load passes two. Payloads stay where they were.
    table = hashCreate(sizeof(Entry), 4, 8);
    std::vector<Entry *> payloads;
    std::vector<uint32_t> widths = {8};
    for (uint32_t k = 0; k < 20000; k++) {
        payloads.push_back(static_cast<Entry *>(hashInsert(table, &k)));
        payloads.back()->value = k + 1;
        const uint32_t before = table->bucketCount;
        // The load is judged before hashGrown runs, because the call may change the bucket count.
        // Eight buckets hold 16 keys, and the 17th makes them grow to 8 * 4 - 1 = 31.
        const bool overloaded = table->count > 2 * before;
        table = hashGrown(table, 2);
        ASSERT_NE(table, nullptr);
        EXPECT_EQ(table->bucketCount, overloaded ? before * 4 - 1 : before) << k;
        if (table->bucketCount != before)
            widths.push_back(table->bucketCount);
        ASSERT_LE(table->count, 2 * table->bucketCount) << k;
    }
    // The last growth comes at key count 15703, just past 2 * 7851. The resulting 31403 buckets
    // could take 62806 keys, so 20,000 cause no further step.
    EXPECT_EQ(widths, (std::vector<uint32_t>{8, 31, 123, 491, 1963, 7851, 31403}));
    for (uint32_t k = 0; k < 20000; k++)
        ASSERT_EQ(hashFind(table, &k), payloads[k]) << k;
}

TEST_F(HashTableTest, ClearEmptiesEveryBucketAndDestroyCallsBack)
{
    table = hashCreate(sizeof(Entry), 4, 4);
    for (uint32_t k = 0; k < 20; k++)
        hashInsert(table, &k);
    sCalls = 0;
    hashClear(table, countCall);
    // Clearing calls back once per element but keeps the table and its buckets, so the insertions
    // below can use it again.
    EXPECT_EQ(sCalls, 20);
    EXPECT_EQ(table->count, 0u);
    for (uint32_t i = 0; i < table->bucketCount; i++)
        EXPECT_EQ(table->buckets[i], nullptr);
    for (uint32_t k = 0; k < 3; k++)
        hashInsert(table, &k);
    sCalls = 0;
    hashDestroy(table, countCall);
    // TearDown will call hashDestroy once more, and the null pointer keeps it from destroying the
    // same table twice.
    table = nullptr;
    EXPECT_EQ(sCalls, 3);
}

} // namespace
