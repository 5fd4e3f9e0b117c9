// Pools of records that live for the whole compilation.
//
// Symbols, types, initial-value items and inline-assembly items are referred
// to by pointer from many places (p-code nodes, the code generator, the
// output-code list) and are never freed one by one. Each module keeps them in
// a pool that owns them and releases them all at once at the end of a
// compilation (or when the program ends). Allocation failures raise the fatal
// diagnostic 101.
#ifndef LIFEPOOL_H
#define LIFEPOOL_H

#include <cstddef>
#include <memory>
#include <new>
#include <vector>

#include "poolblocks.h"

// Raises the fatal diagnostic 101 "-internal- Out of memory"; never returns.
[[noreturn]] void raiseOutOfMemory();

// Owns zero-filled records of type T. The records are placed side by side
// in chunks of one pool block each (poolblocks.h; a compilation makes
// hundreds of thousands of types and symbols): no allocation and no
// bookkeeping per record.
template <class T>
class LifePool {
public:
    LifePool() = default;
    LifePool(const LifePool &) = delete;
    LifePool &operator=(const LifePool &) = delete;
    ~LifePool() { clear(); }

    // A new zero-filled record owned by the pool.
    T *make()
    {
        if (chunks_.empty() || used_ == kPerChunk)
            addChunk();
        T *record = reinterpret_cast<T *>(chunks_.back()) + used_;
        new (record) T();
        ++used_;
        ++size_;
        return record;
    }
    std::size_t size() const { return size_; }
    // Destroys every record, oldest first, and frees the chunks.
    void clear()
    {
        for (std::size_t c = 0; c < chunks_.size(); ++c) {
            const std::size_t count = c + 1 < chunks_.size() ? kPerChunk : used_;
            T *records = reinterpret_cast<T *>(chunks_[c]);
            for (std::size_t i = 0; i < count; ++i)
                records[i].~T();
            freeChunk(chunks_[c]);
        }
        chunks_.clear();
        used_ = 0;
        size_ = 0;
    }

private:
    // A record larger than a block gets a chunk of its own from the heap.
    static constexpr bool kInBlocks = sizeof(T) <= kPoolBlockBytes && alignof(T) <= kPoolBlockBytes;
    static constexpr std::size_t kPerChunk = kInBlocks ? kPoolBlockBytes / sizeof(T) : 1;

    void addChunk()
    {
        try {
            chunks_.reserve(chunks_.size() + 1);
            void *chunk = kInBlocks ? takePoolBlock() : ::operator new(sizeof(T), std::align_val_t(alignof(T)));
            chunks_.push_back(chunk);
        } catch (const std::bad_alloc &) {
            raiseOutOfMemory();
        }
        used_ = 0;
    }

    static void freeChunk(void *chunk)
    {
        if (kInBlocks)
            givePoolBlock(chunk);
        else
            ::operator delete(chunk, std::align_val_t(alignof(T)));
    }

    std::vector<void *> chunks_;
    std::size_t used_ = 0;  // records placed in the last chunk
    std::size_t size_ = 0;
};

// Owns NUL-terminated copies of texts: side by side in pool blocks (a
// compilation copies names by the ten thousand, the labels' among them),
// each text longer than a quarter of a block in an allocation of its own.
class TextPool {
public:
    TextPool() = default;
    TextPool(const TextPool &) = delete;
    TextPool &operator=(const TextPool &) = delete;
    ~TextPool() { clear(); }

    // A copy of the text owned by the pool; null for null.
    char *copy(const char *text);
    // A copy of `length` bytes, NULs included, followed by a zero byte.
    char *copy(const char *bytes, std::size_t length);
    std::size_t size() const { return count_; }
    void clear();

private:
    std::vector<void *> blocks_;
    std::size_t used_ = 0;      // bytes taken in the last block
    std::vector<std::unique_ptr<char[]>> large_;
    std::size_t count_ = 0;
};

#endif
