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

// Raises the fatal diagnostic 101 "-internal- Out of memory"; never returns.
[[noreturn]] void raiseOutOfMemory();

// Owns zero-filled records of type T. The records are placed side by side
// in chunks of about 32 KB (a compilation makes hundreds of thousands of
// types and symbols): no allocator call and no bookkeeping per record.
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
        T *record = reinterpret_cast<T *>(&chunks_.back()[used_]);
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
            for (std::size_t i = 0; i < count; ++i)
                reinterpret_cast<T *>(&chunks_[c][i])->~T();
        }
        chunks_.clear();
        used_ = 0;
        size_ = 0;
    }

private:
    struct Slot {
        alignas(T) unsigned char bytes[sizeof(T)];
    };
    static constexpr std::size_t kPerChunk = sizeof(T) >= 32 * 1024 ? 1 : 32 * 1024 / sizeof(T);

    void addChunk()
    {
        try {
            std::unique_ptr<Slot[]> chunk(new Slot[kPerChunk]);
            chunks_.push_back(std::move(chunk));
        } catch (const std::bad_alloc &) {
            raiseOutOfMemory();
        }
        used_ = 0;
    }

    std::vector<std::unique_ptr<Slot[]>> chunks_;
    std::size_t used_ = 0;  // records placed in the last chunk
    std::size_t size_ = 0;
};

// Owns NUL-terminated copies of texts.
class TextPool {
public:
    // A copy of the text owned by the pool; null for null.
    char *copy(const char *text);
    std::size_t size() const { return texts_.size(); }
    void clear() { texts_.clear(); }

private:
    std::vector<std::unique_ptr<char[]>> texts_;
};

#endif
