// Pools of records that live as long as one phase's product.
//
// A phase makes many small records of one kind (the p-code nodes of a unit,
// its list items) that all die together when the next phase has consumed the
// product, or when a fatal diagnostic abandons the phase. A PhasePool hands
// them out from large chunks and releases the chunks as a whole: no
// allocation per record, no walk over the records to free them and no ledger
// of the live ones for the error path.
//
// A record can still be given back on its own (a subtree that the
// translation discards): it is counted as dead and its memory stays in the
// chunk until the pool is released. A record disposed of instead also counts
// against its chunk, and a full chunk whose records are all disposed of goes
// back to the allocator at once: a product consumed piece by piece (the
// trees of a unit, reduced a statement at a time) gives its memory back as
// it goes. Under AddressSanitizer a record given back or disposed of, and the
// unused rest of a chunk, are poisoned, so a use after free is reported as it
// would be for a record of its own.
#ifndef PHASEPOOL_H
#define PHASEPOOL_H

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <new>
#include <type_traits>

#include "lifepool.h"
#include "poolblocks.h"
#include "tqassert.h"

#if defined(__SANITIZE_ADDRESS__)
#define TQ_POOL_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TQ_POOL_ASAN 1
#endif
#endif

#ifdef TQ_POOL_ASAN
#include <sanitizer/asan_interface.h>
#define TQ_POOL_POISON(address, size) ASAN_POISON_MEMORY_REGION(address, size)
#define TQ_POOL_UNPOISON(address, size) ASAN_UNPOISON_MEMORY_REGION(address, size)
#else
#define TQ_POOL_POISON(address, size) ((void)(address), (void)(size))
#define TQ_POOL_UNPOISON(address, size) ((void)(address), (void)(size))
#endif

// Records of type T that fit one pool block next to a chunk's header.
template <class T>
constexpr std::size_t recordsPerPoolBlock()
{
    return (kPoolBlockBytes - 8 * sizeof(void *)) / sizeof(T);
}

// Zero-filled records of type T (a plain record: no constructor or
// destructor runs) in chunks of `PerChunk` records, each chunk one pool
// block (poolblocks.h), which goes back to the blocks when the chunk goes.
// A record disposed of in a chunk that stays serves a later make (outside
// AddressSanitizer, which keeps it poisoned instead, to find a use after
// its disposal).
template <class T, std::size_t PerChunk = recordsPerPoolBlock<T>()>
class PhasePool {
    static_assert(std::is_trivially_destructible<T>::value, "pool records are never destroyed one by one");
    static_assert(sizeof(T) >= sizeof(T *), "a vacant record holds a link");

public:
    PhasePool() = default;
    PhasePool(const PhasePool &) = delete;
    PhasePool &operator=(const PhasePool &) = delete;
    ~PhasePool() { release(); }

    // A new zero-filled record. Out of memory raises the fatal diagnostic 101.
    T *make()
    {
        T *record = makeUnfilled();
        new (record) T();
        return record;
    }

    // A new record whose bytes are left as they are (its maker fills them).
    T *makeUnfilled()
    {
        if (vacant_ != nullptr)
            return reuseVacant();
        if (chunks_ == nullptr || chunks_->used == PerChunk)
            addChunk();
        T *record = &chunks_->records[chunks_->used++];
        TQ_POOL_UNPOISON(record, sizeof(T));
        ++chunks_->live;
        ++live_;
        return record;
    }

    // Whether a record disposed of serves a later make.
#ifdef TQ_POOL_ASAN
    static constexpr bool kReusesDisposed = false;
#else
    static constexpr bool kReusesDisposed = true;
#endif

    // Gives one record back for good: it counts as dead, and once every
    // record of its (full) chunk is disposed of, the chunk is freed; until
    // then the record serves a later make. Only for pools whose records are
    // never given back and adopted again.
    void dispose(T *record)
    {
        if (record == nullptr)
            return;
        Chunk *chunk = chunkOf(record);
        --live_;
        --chunk->live;
        if (chunk->live == 0 && chunk->used == PerChunk) {
            freeChunk(chunk);
            return;
        }
        keepVacant(chunk, record);
    }

    // Gives one record back: it counts as dead from now on and reads as
    // zero-filled; its memory goes with the pool.
    void giveBack(T *record, bool zeroFill = true)
    {
        if (record == nullptr)
            return;
        --live_;
        if (zeroFill)
            std::memset(static_cast<void *>(record), 0, sizeof(T));
        TQ_POOL_POISON(record, sizeof(T));
    }

    // Counts a record given back as live again (its owner hands it out anew).
    void adopt() { ++live_; }

    // Calls fn(record) for every record made since the last release (a
    // record given back is zero-filled, one disposed of too but for its
    // first word; under AddressSanitizer both are skipped).
    template <class Fn>
    void forEachMade(Fn fn)
    {
        for (Chunk *c = chunks_; c != nullptr; c = c->next) {
            for (std::size_t i = 0; i < c->used; ++i) {
                if (!isPoisoned(&c->records[i]))
                    fn(&c->records[i]);
            }
        }
    }

    // Releases every record at once; every pointer handed out becomes invalid.
    void release()
    {
        while (chunks_ != nullptr) {
            Chunk *next = chunks_->next;
            TQ_POOL_UNPOISON(chunks_, sizeof(Chunk));
            givePoolBlock(chunks_);
            chunks_ = next;
        }
        vacant_ = nullptr;
        chunkCount_ = 0;
        live_ = 0;
    }

    // Chunks held now (for the tests and the benchmarks).
    std::size_t chunkCount() const { return chunkCount_; }

    // Records handed out and not given back since the last release.
    std::size_t live() const { return live_; }

private:
    struct Chunk {
        Chunk *next;
        Chunk *prev;
        std::size_t used;
        std::size_t live;   // made and not disposed of (given back still counts)
        T *vacant;          // records disposed of, to be made again; linked by their first word
        Chunk *nextVacant;  // the chunks with vacant records
        Chunk *prevVacant;
        T records[PerChunk];
    };
    static_assert(sizeof(Chunk) <= kPoolBlockBytes, "a chunk fits one pool block");

    void addChunk()
    {
        Chunk *chunk = static_cast<Chunk *>(takePoolBlock());
        chunk->next = chunks_;
        chunk->prev = nullptr;
        if (chunks_ != nullptr)
            chunks_->prev = chunk;
        chunk->used = 0;
        chunk->live = 0;
        chunk->vacant = nullptr;
        chunk->nextVacant = nullptr;
        chunk->prevVacant = nullptr;
        TQ_POOL_POISON(chunk->records, sizeof chunk->records);
        chunks_ = chunk;
        ++chunkCount_;
    }

    // The chunk that holds the record: the pool block it lies in.
    static Chunk *chunkOf(const T *record)
    {
        Chunk *chunk = static_cast<Chunk *>(poolBlockOf(record));
        TQ_ASSERT(record >= chunk->records && record < chunk->records + chunk->used);
        return chunk;
    }

    void freeChunk(Chunk *chunk)
    {
        if (chunk->prev != nullptr)
            chunk->prev->next = chunk->next;
        else
            chunks_ = chunk->next;
        if (chunk->next != nullptr)
            chunk->next->prev = chunk->prev;
        if (chunk->vacant != nullptr)
            unlinkVacant(chunk);
        --chunkCount_;
        TQ_POOL_UNPOISON(chunk, sizeof(Chunk));
        givePoolBlock(chunk);
    }

    // A disposed record left in its chunk: poisoned under AddressSanitizer;
    // else zero-filled (forEachMade may meet it) and linked to be made again.
    void keepVacant(Chunk *chunk, T *record)
    {
#ifdef TQ_POOL_ASAN
        (void)chunk;
        TQ_POOL_POISON(record, sizeof(T));
#else
        std::memset(static_cast<void *>(record), 0, sizeof(T));
        std::memcpy(static_cast<void *>(record), &chunk->vacant, sizeof(T *));
        if (chunk->vacant == nullptr) {
            chunk->nextVacant = vacant_;
            chunk->prevVacant = nullptr;
            if (vacant_ != nullptr)
                vacant_->prevVacant = chunk;
            vacant_ = chunk;
        }
        chunk->vacant = record;
#endif
    }

    T *reuseVacant()
    {
        Chunk *chunk = vacant_;
        T *record = chunk->vacant;
        std::memcpy(&chunk->vacant, static_cast<const void *>(record), sizeof(T *));
        if (chunk->vacant == nullptr)
            unlinkVacant(chunk);
        ++chunk->live;
        ++live_;
        return record;
    }

    void unlinkVacant(Chunk *chunk)
    {
        if (chunk->prevVacant != nullptr)
            chunk->prevVacant->nextVacant = chunk->nextVacant;
        else
            vacant_ = chunk->nextVacant;
        if (chunk->nextVacant != nullptr)
            chunk->nextVacant->prevVacant = chunk->prevVacant;
        chunk->nextVacant = nullptr;
        chunk->prevVacant = nullptr;
    }

    static bool isPoisoned(const T *record)
    {
#ifdef TQ_POOL_ASAN
        return __asan_address_is_poisoned(record) != 0;
#else
        (void)record;
        return false;
#endif
    }

    Chunk *chunks_ = nullptr;
    Chunk *vacant_ = nullptr;  // chunks with vacant records, most recent first
    std::size_t chunkCount_ = 0;
    std::size_t live_ = 0;
};

// Zero-filled records of type T that are made and freed one by one in great
// numbers (the output-code list's records and instructions): a record freed
// goes on a free list and serves the next one made, so neither takes a call
// of the allocator. The chunks go when the program ends. Under
// AddressSanitizer a record on the free list is poisoned.
template <class T, std::size_t PerChunk = recordsPerPoolBlock<T>()>
class RecyclePool {
    static_assert(std::is_trivially_destructible<T>::value, "pool records are never destroyed one by one");

public:
    RecyclePool() = default;
    RecyclePool(const RecyclePool &) = delete;
    RecyclePool &operator=(const RecyclePool &) = delete;
    ~RecyclePool() { chunks_.release(); }

    // A new zero-filled record. Out of memory raises the fatal diagnostic 101.
    T *make()
    {
        T *record;
        if (free_ != nullptr) {
            Slot *slot = free_;
            TQ_POOL_UNPOISON(slot, sizeof(Slot));
            free_ = slot->next;
            record = reinterpret_cast<T *>(slot);
            chunks_.adopt();
        } else {
            record = reinterpret_cast<T *>(chunks_.makeUnfilled());
        }
        std::memset(static_cast<void *>(record), 0, sizeof(T));
        return record;
    }

    // Frees a record made here; null is ignored.
    void free(T *record)
    {
        if (record == nullptr)
            return;
        Slot *slot = reinterpret_cast<Slot *>(record);
        slot->next = free_;
        free_ = slot;
        chunks_.giveBack(slot, false);
    }

    // Records made and not freed.
    std::size_t live() const { return chunks_.live(); }

private:
    union Slot {
        Slot *next;
        alignas(T) unsigned char bytes[sizeof(T)];
    };

    PhasePool<Slot, PerChunk> chunks_;
    Slot *free_ = nullptr;
};


#endif
