// A growing array of plain records in pool blocks (poolblocks.h).
//
// The object under construction collects tens of thousands of relocations
// and line numbers. In a vector they would be copied at every growth and
// take new memory from the heap while the blocks that the output code and
// the trees gave back lie idle; here they fill pool blocks one after the
// other, never move, and give the blocks back when the array goes.
#ifndef POOLARRAY_H
#define POOLARRAY_H

#include <cstddef>
#include <iterator>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

#include "lifepool.h"
#include "poolblocks.h"

template <class T>
class PoolArray {
    static_assert(std::is_trivially_copyable<T>::value, "records are copied byte for byte");
    static_assert(sizeof(T) <= kPoolBlockBytes, "a record fits a block");

public:
    using value_type = T;
    static constexpr std::size_t kPerBlock = kPoolBlockBytes / sizeof(T);

    template <class Array, class Value>
    class Iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = T;
        using difference_type = std::ptrdiff_t;
        using pointer = Value *;
        using reference = Value &;

        Iterator(Array *array, std::size_t at) : array_(array), at_(at) {}
        reference operator*() const { return (*array_)[at_]; }
        pointer operator->() const { return &(*array_)[at_]; }
        Iterator &operator++()
        {
            ++at_;
            return *this;
        }
        bool operator==(const Iterator &other) const { return at_ == other.at_; }
        bool operator!=(const Iterator &other) const { return at_ != other.at_; }

    private:
        Array *array_;
        std::size_t at_;
    };
    using iterator = Iterator<PoolArray, T>;
    using const_iterator = Iterator<const PoolArray, const T>;

    PoolArray() = default;
    PoolArray(const PoolArray &other) { append(other); }
    PoolArray(PoolArray &&other) noexcept : blocks_(std::move(other.blocks_)), size_(other.size_)
    {
        other.blocks_.clear();
        other.size_ = 0;
    }
    PoolArray &operator=(const PoolArray &other)
    {
        if (this != &other) {
            clear();
            append(other);
        }
        return *this;
    }
    PoolArray &operator=(PoolArray &&other) noexcept
    {
        if (this != &other) {
            clear();
            blocks_.swap(other.blocks_);
            size_ = other.size_;
            other.size_ = 0;
        }
        return *this;
    }
    ~PoolArray() { clear(); }

    // Appends a copy of the record. Out of memory raises the fatal
    // diagnostic 101.
    void push_back(const T &record)
    {
        if (size_ == blocks_.size() * kPerBlock)
            addBlock();
        blocks_.back()[size_ % kPerBlock] = record;
        ++size_;
    }

    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    T &operator[](std::size_t i) { return blocks_[i / kPerBlock][i % kPerBlock]; }
    const T &operator[](std::size_t i) const { return blocks_[i / kPerBlock][i % kPerBlock]; }
    T &back() { return (*this)[size_ - 1]; }
    const T &back() const { return (*this)[size_ - 1]; }
    // Calls fn(record) for every record in order, walking each block
    // straight through (no division per record, unlike the index).
    template <class Fn>
    void forEach(Fn fn) const
    {
        std::size_t left = size_;
        for (std::size_t b = 0; left != 0; ++b) {
            const std::size_t count = left < kPerBlock ? left : kPerBlock;
            const T *block = blocks_[b];
            for (std::size_t i = 0; i < count; ++i)
                fn(block[i]);
            left -= count;
        }
    }
    iterator begin() { return iterator(this, 0); }
    iterator end() { return iterator(this, size_); }
    const_iterator begin() const { return const_iterator(this, 0); }
    const_iterator end() const { return const_iterator(this, size_); }

    // Removes every record and gives the blocks back.
    void clear()
    {
        for (T *block : blocks_)
            givePoolBlock(block);
        blocks_.clear();
        size_ = 0;
    }

private:
    void addBlock()
    {
        try {
            blocks_.push_back(nullptr);
        } catch (const std::bad_alloc &) {
            raiseOutOfMemory();
        }
        blocks_.back() = static_cast<T *>(takePoolBlock());
    }

    void append(const PoolArray &other)
    {
        for (const T &record : other)
            push_back(record);
    }

    std::vector<T *> blocks_;
    std::size_t size_ = 0;
};

#endif
