// Chained hash table with replaceable compare and hash functions (see hashtable.h).
#include "hashtable.h"

#include <cstddef>
#include <cstdlib>
#include <cstring>

#include "lifepool.h"
#include "sizedpools.h"
#include "tqassert.h"

// Bookkeeping placed in front of each payload. The back pointer lets hashRemove unlink an element
// without knowing its predecessor or whether it heads the chain.
struct HashElement {
    HashElement *next;   // next element of the chain
    HashElement **link;  // the slot or next field that points at this element
};

// hashResize casts a link back to the element that holds it, which works only while next is the
// first member.
static_assert(offsetof(HashElement, next) == 0, "a link into an element is its address");

namespace {

// The elements of every table: made and freed by the thousand (a scope's
// symbols), so they come from pools.
SizedPools sElements;

// Rounds up to a multiple of the largest ordinary alignment: if that is 16, then 17 becomes 32 and
// 16 stays 16.
constexpr std::size_t roundUp(std::size_t size)
{
    return (size + alignof(std::max_align_t) - 1) / alignof(std::max_align_t) *
           alignof(std::max_align_t);
}

constexpr std::size_t kPayloadOffset = roundUp(sizeof(HashElement));
constexpr std::size_t kBucketsOffset = roundUp(sizeof(HashTable));

void *payloadOf(HashElement *element)
{
    return reinterpret_cast<unsigned char *>(element) + kPayloadOffset;
}

// With a keyLength of 0 memcmp returns 0 and every element matches, so a table whose caller fills
// the key needs its own compare function.
int compareBytes(const void *key, const void *stored, uint32_t keyLength)
{
    return std::memcmp(key, stored, keyLength);
}

uint32_t bucketOf(const HashTable *table, const void *key)
{
    return table->hash(key, table->keyLength) % table->bucketCount;
}

// Insertion puts new elements at the head, so the first match on the chain is the newest.
HashElement *findElement(const HashTable *table, const void *key)
{
    for (HashElement *element = table->buckets[bucketOf(table, key)]; element;
         element = element->next) {
        if (table->compare(key, payloadOf(element), table->keyLength) == 0)
            return element;
    }
    return nullptr;
}

} // namespace

HashTable *hashCreate(uint32_t elementSize, uint32_t keyLength, uint32_t bucketCount)
{
    TQ_ASSERT(bucketCount > 0);
    TQ_ASSERT(keyLength <= elementSize);
    // One zeroed block holds the header and the bucket array: the count starts at 0, every chain
    // starts empty, and a single free releases both.
    void *block = std::calloc(1, kBucketsOffset + sizeof(HashElement *) * std::size_t(bucketCount));
    if (!block)
        return nullptr;
    HashTable *table = static_cast<HashTable *>(block);
    table->elementSize = elementSize;
    table->keyLength = keyLength;
    table->bucketCount = bucketCount;
    table->compare = compareBytes;
    table->hash = hashBytes;
    table->buckets = reinterpret_cast<HashElement **>(static_cast<unsigned char *>(block) + kBucketsOffset);
    return table;
}

void hashSetCompare(HashTable *table, HashCompareFn compare)
{
    TQ_ASSERT(table != nullptr && compare != nullptr);
    table->compare = compare;
}

// Stored elements stay in the buckets the previous hash chose, so set the function before the
// first insertion or later searches may look in the wrong chain.
void hashSetHash(HashTable *table, HashFn hash)
{
    TQ_ASSERT(table != nullptr && hash != nullptr);
    table->hash = hash;
}

void *hashInsert(HashTable *table, const void *key)
{
    TQ_ASSERT(table != nullptr);
    HashElement *element = static_cast<HashElement *>(sElements.make(kPayloadOffset + table->elementSize));
    void *payload = payloadOf(element);
    // With a keyLength of 0 the key only picks the bucket; the caller must write it into the
    // payload before a search compares this element.
    if (table->keyLength)
        std::memcpy(payload, key, table->keyLength);
    HashElement **slot = &table->buckets[bucketOf(table, key)];
    element->next = *slot;
    element->link = slot;
    // The old head is now reached through the new element. If its link still named the bucket
    // slot, removing it would overwrite the slot and lose the new element.
    if (element->next)
        element->next->link = &element->next;
    *slot = element;
    table->count++;
    return payload;
}

void *hashFind(const HashTable *table, const void *key)
{
    TQ_ASSERT(table != nullptr);
    HashElement *element = findElement(table, key);
    return element ? payloadOf(element) : nullptr;
}

int hashRemove(HashTable *table, const void *key, HashCallback callback)
{
    TQ_ASSERT(table != nullptr);
    HashElement *element = findElement(table, key);
    if (!element)
        return -1;
    // The element is still linked and counted while the callback runs, so the callback must not
    // remove it itself.
    if (callback)
        callback(payloadOf(element));
    table->count--;
    *element->link = element->next;
    if (element->next)
        element->next->link = element->link;
    SizedPools::free(element);
    return 0;
}

// Growth frees the old table, so the caller must go on with the returned pointer.
HashTable *hashGrown(HashTable *table, uint32_t load)
{
    TQ_ASSERT(table != nullptr);
    // The product is taken in 64 bits so that it cannot wrap, and the bucket limit keeps the
    // multiplication by four within 32 bits. With a load of 2 and 7 buckets, 14 elements change
    // nothing, while the 15th leads to 27 buckets.
    if (table->count <= static_cast<uint64_t>(load) * table->bucketCount || table->bucketCount >= UINT32_MAX / 8)
        return table;
    HashTable *grown = hashResize(table, table->bucketCount * 4 - 1);
    if (grown == nullptr)
        raiseOutOfMemory();
    return grown;
}

HashTable *hashResize(HashTable *table, uint32_t bucketCount)
{
    TQ_ASSERT(table != nullptr);
    HashTable *resized = hashCreate(table->elementSize, table->keyLength, bucketCount);
    if (!resized)
        return nullptr;
    resized->compare = table->compare;
    resized->hash = table->hash;
    resized->count = table->count;
    for (uint32_t i = 0; i < table->bucketCount; i++) {
        if (!table->buckets[i])
            continue;
        // From the tail of the chain back to its head (a link that is not the
        // bucket slot is the previous element's next field, its first word),
        // each element at the head of its new chain: equal keys share an old
        // chain, so the newest of them stays first.
        HashElement *element = table->buckets[i];
        while (element->next)
            element = element->next;
        for (;;) {
            // Saved before the relinking below overwrites it; it is the only way back to the
            // previous element.
            HashElement **link = element->link;
            HashElement **slot = &resized->buckets[bucketOf(resized, payloadOf(element))];
            element->next = *slot;
            element->link = slot;
            if (element->next)
                element->next->link = &element->next;
            *slot = element;
            if (link == &table->buckets[i])
                break;
            element = reinterpret_cast<HashElement *>(link);
        }
    }
    // Only the header and buckets go; the elements now belong to the resized table.
    std::free(table);
    return resized;
}

void hashClear(HashTable *table, HashCallback callback)
{
    TQ_ASSERT(table != nullptr);
    for (uint32_t i = 0; i < table->bucketCount; i++) {
        HashElement *element = table->buckets[i];
        while (element) {
            // Read first, because the element is gone after the free.
            HashElement *next = element->next;
            if (callback)
                callback(payloadOf(element));
            SizedPools::free(element);
            element = next;
        }
        table->buckets[i] = nullptr;
    }
    table->count = 0;
}

void hashDestroy(HashTable *table, HashCallback callback)
{
    if (!table)
        return;
    hashClear(table, callback);
    std::free(table);
}

uint32_t hashBytes(const void *key, uint32_t length)
{
    const unsigned char *bytes = static_cast<const unsigned char *>(key);
    uint32_t h = 0;
    for (uint32_t i = 0; i < length; i++) {
        h = (h << 4) + bytes[i];
        // The top four bits are folded into bits 4 to 7 and then cleared, so the next shift by
        // four pushes no set bit out. Short keys never get here: "ab" gives 0x61, then 0x610 +
        // 0x62 = 0x672.
        uint32_t g = h & 0xF0000000u;
        if (g)
            h = (h ^ (g >> 24)) & 0x0FFFFFFFu;
    }
    return h;
}

// The argument must point at the characters themselves. hashResize passes the payload, so a
// payload that holds only a pointer to its text would have the pointer's bytes hashed instead.
uint32_t hashString(const void *text, uint32_t)
{
    const char *s = static_cast<const char *>(text);
    return hashBytes(s, static_cast<uint32_t>(std::strlen(s)));
}
