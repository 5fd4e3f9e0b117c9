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

// Owns zero-filled records of type T.
template <class T>
class LifePool {
public:
    // A new zero-filled record owned by the pool.
    T *make()
    {
        try {
            std::unique_ptr<T> item(new T());
            items_.push_back(std::move(item));
        } catch (const std::bad_alloc &) {
            raiseOutOfMemory();
        }
        return items_.back().get();
    }
    std::size_t size() const { return items_.size(); }
    void clear() { items_.clear(); }

private:
    std::vector<std::unique_ptr<T>> items_;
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
