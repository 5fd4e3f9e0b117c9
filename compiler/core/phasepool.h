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

// Bytes of a chunk's header, ahead of its records.
constexpr std::size_t kPoolChunkHeaderBytes = 8 * sizeof(void *);

// The place a record of `bytes` bytes takes in a chunk: records lie side by
// side at multiples of 8 bytes.
constexpr std::size_t poolRecordBytes(std::size_t bytes)
{
    return (bytes + 7) / 8 * 8;
}

// Records of `bytes` bytes that fit one pool block next to a chunk's header.
constexpr std::size_t recordsPerPoolBlock(std::size_t bytes)
{
    return (kPoolBlockBytes - kPoolChunkHeaderBytes) / poolRecordBytes(bytes);
}

// Records of type T that fit one pool block next to a chunk's header.
template <class T>
constexpr std::size_t recordsPerPoolBlock()
{
    return recordsPerPoolBlock(sizeof(T));
}

// Zero-filled records of one size, fixed when the pool is made, in chunks of
// `perChunk` records, each chunk one pool block (poolblocks.h), which goes
// back to the blocks when the chunk goes. The engine of PhasePool, and the
// pool itself where the size is known only when the program runs (the
// matcher's states, whose size the generated matcher gives). A record
// disposed of in a chunk that stays serves a later make (outside
// AddressSanitizer, which keeps it poisoned instead, to find a use after its
// disposal).
class RecordPool {
public:
    // Records of `bytes` bytes (at least a pointer's size; aligned to 8
    // bytes), `perChunk` of them a chunk (0: as many as fit one block).
    explicit RecordPool(std::size_t bytes, std::size_t perChunk = 0)
        : bytes_(poolRecordBytes(bytes)), perChunk_(perChunk != 0 ? perChunk : recordsPerPoolBlock(bytes))
    {
        TQ_ASSERT(bytes >= sizeof(void *));
        TQ_ASSERT(perChunk_ >= 1 && kPoolChunkHeaderBytes + perChunk_ * bytes_ <= kPoolBlockBytes);
    }
    RecordPool(const RecordPool &) = delete;
    RecordPool &operator=(const RecordPool &) = delete;
    ~RecordPool() { release(); }

    // A new zero-filled record. Out of memory raises the fatal diagnostic 101.
    void *make()
    {
        void *record = makeUnfilled();
        std::memset(record, 0, bytes_);
        return record;
    }

    // A new record whose bytes are left as they are (its maker fills them).
    void *makeUnfilled()
    {
        if (vacant_ != nullptr)
            return reuseVacant();
        if (chunks_ == nullptr || chunks_->used == perChunk_)
            addChunk();
        void *record = recordAt(chunks_, chunks_->used++);
        TQ_POOL_UNPOISON(record, bytes_);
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
    void dispose(void *record)
    {
        if (record == nullptr)
            return;
        Chunk *chunk = chunkOf(record);
        --live_;
        --chunk->live;
        if (chunk->live == 0 && chunk->used == perChunk_) {
            freeChunk(chunk);
            return;
        }
        keepVacant(chunk, record);
    }

    // Disposes of a record without keeping its place for a later make: its
    // full chunk is freed once no record of it lives, and until then the
    // place stays empty. For an owner that consumes its records one by one
    // and makes none meanwhile, which spares the bookkeeping of the places.
    void retire(void *record)
    {
        if (record == nullptr)
            return;
        // The record's chunk is its pool block (one look, no walk).
        Chunk *chunk = static_cast<Chunk *>(poolBlockOf(record));
        TQ_ASSERT(chunk->owner == this && chunk->live > 0);
        --live_;
        if (--chunk->live == 0 && chunk->used == perChunk_) {
            freeChunk(chunk);
            return;
        }
        TQ_POOL_POISON(record, bytes_);
    }

    // Gives one record back: it counts as dead from now on and reads as
    // zero-filled; its memory goes with the pool.
    void giveBack(void *record, bool zeroFill = true)
    {
        if (record == nullptr)
            return;
        --live_;
        if (zeroFill)
            std::memset(record, 0, bytes_);
        TQ_POOL_POISON(record, bytes_);
    }

    // Counts a record given back as live again (its owner hands it out anew).
    void adopt() { ++live_; }

    // Whether a record disposed of is zero-filled (but for its first word)
    // for forEachMade, which meets it; by default it is. A pool whose owner
    // never walks it, or clears what its walk reads itself, spares the
    // stores.
    void setZeroDisposed(bool zero) { zeroDisposed_ = zero; }

    // Calls fn(record) for every record made since the last release (a
    // record given back is zero-filled, one disposed of too but for its
    // first word unless setZeroDisposed(false); under AddressSanitizer both
    // are skipped).
    template <class Fn>
    void forEachMade(Fn fn)
    {
        for (Chunk *c = chunks_; c != nullptr; c = c->next) {
            for (std::size_t i = 0; i < c->used; ++i) {
                void *record = recordAt(c, i);
                if (!isPoisoned(record))
                    fn(record);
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

    // The pool that made the record (a record of any RecordPool).
    static RecordPool *ownerOf(const void *record) { return chunkOf(record)->owner; }

    // The size of a record in bytes.
    std::size_t recordBytes() const { return bytes_; }

    // Chunks held now (for the tests and the benchmarks).
    std::size_t chunkCount() const { return chunkCount_; }

    // Records handed out and not given back since the last release.
    std::size_t live() const { return live_; }

private:
    struct Chunk {
        RecordPool *owner;
        Chunk *next;
        Chunk *prev;
        std::size_t used;
        std::size_t live;   // made and not disposed of (given back still counts)
        void *vacant;       // records disposed of, to be made again; linked by their first word
        Chunk *nextVacant;  // the chunks with vacant records
        Chunk *prevVacant;
    };
    static_assert(sizeof(Chunk) == kPoolChunkHeaderBytes, "the header the records follow");

    void *recordAt(Chunk *chunk, std::size_t i) const
    {
        return reinterpret_cast<unsigned char *>(chunk) + kPoolChunkHeaderBytes + i * bytes_;
    }

    void addChunk()
    {
        Chunk *chunk = static_cast<Chunk *>(takePoolBlock());
        chunk->owner = this;
        chunk->next = chunks_;
        chunk->prev = nullptr;
        if (chunks_ != nullptr)
            chunks_->prev = chunk;
        chunk->used = 0;
        chunk->live = 0;
        chunk->vacant = nullptr;
        chunk->nextVacant = nullptr;
        chunk->prevVacant = nullptr;
        TQ_POOL_POISON(recordAt(chunk, 0), perChunk_ * bytes_);
        chunks_ = chunk;
        ++chunkCount_;
    }

    // The chunk that holds the record: the pool block it lies in.
    static Chunk *chunkOf(const void *record)
    {
        Chunk *chunk = static_cast<Chunk *>(poolBlockOf(record));
        TQ_ASSERT(record >= chunk->owner->recordAt(chunk, 0) && record < chunk->owner->recordAt(chunk, chunk->used));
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
    // else zero-filled (forEachMade may meet it) unless the owner spares it,
    // and linked to be made again.
    void keepVacant(Chunk *chunk, void *record)
    {
#ifdef TQ_POOL_ASAN
        (void)chunk;
        TQ_POOL_POISON(record, bytes_);
#else
        if (zeroDisposed_)
            std::memset(record, 0, bytes_);
        std::memcpy(record, &chunk->vacant, sizeof(void *));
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

    void *reuseVacant()
    {
        Chunk *chunk = vacant_;
        void *record = chunk->vacant;
        std::memcpy(&chunk->vacant, record, sizeof(void *));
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

    static bool isPoisoned(const void *record)
    {
#ifdef TQ_POOL_ASAN
        return __asan_address_is_poisoned(record) != 0;
#else
        (void)record;
        return false;
#endif
    }

    const std::size_t bytes_;
    const std::size_t perChunk_;
    bool zeroDisposed_ = true;
    Chunk *chunks_ = nullptr;
    Chunk *vacant_ = nullptr;  // chunks with vacant records, most recent first
    std::size_t chunkCount_ = 0;
    std::size_t live_ = 0;
};

// Zero-filled records of type T (a plain record: no constructor or
// destructor runs) in chunks of `PerChunk` records, each chunk one pool
// block: a RecordPool of T's size.
template <class T, std::size_t PerChunk = recordsPerPoolBlock<T>()>
class PhasePool {
    static_assert(std::is_trivially_destructible<T>::value, "pool records are never destroyed one by one");
    static_assert(sizeof(T) >= sizeof(T *), "a vacant record holds a link");
    static_assert(alignof(T) <= 8, "records lie side by side at multiples of 8 bytes");

public:
    PhasePool() = default;
    PhasePool(const PhasePool &) = delete;
    PhasePool &operator=(const PhasePool &) = delete;

    // A new zero-filled record. Out of memory raises the fatal diagnostic 101.
    T *make()
    {
        T *record = makeUnfilled();
        new (record) T();
        return record;
    }

    // A new record whose bytes are left as they are (its maker fills them).
    T *makeUnfilled() { return static_cast<T *>(records_.makeUnfilled()); }

    // Whether a record disposed of serves a later make.
    static constexpr bool kReusesDisposed = RecordPool::kReusesDisposed;

    // See RecordPool.
    void dispose(T *record) { records_.dispose(record); }
    void retire(T *record) { records_.retire(record); }
    void giveBack(T *record, bool zeroFill = true) { records_.giveBack(record, zeroFill); }
    void adopt() { records_.adopt(); }
    template <class Fn>
    void forEachMade(Fn fn)
    {
        records_.forEachMade([&fn](void *record) { fn(static_cast<T *>(record)); });
    }
    void release() { records_.release(); }
    void setZeroDisposed(bool zero) { records_.setZeroDisposed(zero); }
    std::size_t chunkCount() const { return records_.chunkCount(); }
    std::size_t live() const { return records_.live(); }

private:
    RecordPool records_{sizeof(T), PerChunk};
};

// Zero-filled records of type T that are made and freed one by one in great
// numbers (the output-code list's records and instructions): a record freed
// goes on a free list and serves the next one made, so neither takes a call
// of the allocator. The chunks go when the program ends, or once every
// record of one is disposed of (when its owner consumes the records one by
// one and makes no more: the object writer, the output-code list). Under
// AddressSanitizer a record on the free list or disposed of is poisoned.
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

    // Disposes of a record made here (null is ignored), and first of every
    // record on the free list: a chunk goes back to the pool blocks once
    // none of its records lives, so memory that the owner consumed serves
    // others at once. The place of a record disposed of in a chunk that
    // stays is not made again: for an owner that consumes its records and
    // makes none meanwhile (the object writer, the output-code list).
    void dispose(T *record)
    {
        while (free_ != nullptr) {
            Slot *slot = free_;
            TQ_POOL_UNPOISON(slot, sizeof(Slot));
            free_ = slot->next;
            chunks_.adopt();
            chunks_.retire(slot);
        }
        if (record != nullptr)
            chunks_.retire(reinterpret_cast<Slot *>(record));
    }

    // Records made and not freed.
    std::size_t live() const { return chunks_.live(); }

    // Chunks held now (for the tests).
    std::size_t chunkCount() const { return chunks_.chunkCount(); }

private:
    union Slot {
        Slot *next;
        alignas(T) unsigned char bytes[sizeof(T)];
    };

    PhasePool<Slot, PerChunk> chunks_;
    Slot *free_ = nullptr;
};


#endif
