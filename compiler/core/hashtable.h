// HashTable: a chained hash table whose elements carry a zero-filled payload
// with the key at its start. The compare and hash functions can be replaced;
// the bucket count is set at creation and changes only through hashResize.
// Functions hand out payload pointers.
#ifndef HASHTABLE_H
#define HASHTABLE_H

#include <cstdint>

struct HashElement;

// 0 when the search key matches the stored payload.
typedef int (*HashCompareFn)(const void *key, const void *stored, uint32_t keyLength);
typedef uint32_t (*HashFn)(const void *key, uint32_t keyLength);
// Called with an element's payload before the element is freed.
typedef void (*HashCallback)(void *payload);

struct HashTable {
    uint32_t count;         // number of elements
    uint32_t elementSize;   // payload size of every element, in bytes
    uint32_t keyLength;     // leading payload bytes copied from the key on insertion (0: caller fills the key)
    uint32_t bucketCount;
    HashCompareFn compare;  // default: byte comparison of keyLength bytes
    HashFn hash;            // default: hashBytes
    HashElement **buckets;  // bucketCount chain heads, stored right after this header
};

// A new table with the default functions, or null when memory is exhausted.
HashTable *hashCreate(uint32_t elementSize, uint32_t keyLength, uint32_t bucketCount);
void hashSetCompare(HashTable *table, HashCompareFn compare);
void hashSetHash(HashTable *table, HashFn hash);

// A new element at the head of the key's chain, zero-filled but for the copied
// key; an equal key already present is shadowed. Elements come from pools
// (sizedpools.h); exhausted memory raises the fatal diagnostic 101.
void *hashInsert(HashTable *table, const void *key);
// The newest element whose payload compares equal to the key, or null.
void *hashFind(const HashTable *table, const void *key);
// Removes the element hashFind would return: -1 when there is none, else 0
// (the callback sees the payload first).
int hashRemove(HashTable *table, const void *key, HashCallback callback);
// Moves every element into a new table of bucketCount buckets and frees the
// old table; payload pointers stay valid. The hash function must give a stored
// payload the bucket of its key (true when the key is the payload's start).
// Elements of one chain keep their order, so the newest of equal keys is still
// found first. Null, the old table unchanged, when memory is exhausted.
HashTable *hashResize(HashTable *table, uint32_t bucketCount);
// The table itself, or a table four times as wide (an odd count, so that
// every bit of the hash picks the bucket) that took its elements when it
// held more than `load` per bucket: a table grown so after each insertion
// keeps its chains short however many elements come. Exhausted memory
// raises the fatal diagnostic 101.
HashTable *hashGrown(HashTable *table, uint32_t load);
// Frees every element (bucket order, chain order), then the table. Null is ignored.
void hashDestroy(HashTable *table, HashCallback callback);
// Frees every element; the table stays, empty.
void hashClear(HashTable *table, HashCallback callback);

// The ELF string hash over length bytes; always below 2^28.
uint32_t hashBytes(const void *key, uint32_t length);
// The same over a NUL-terminated text; the length is ignored so that the
// function can serve as a table's hash function.
uint32_t hashString(const void *text, uint32_t length = 0);

#endif
