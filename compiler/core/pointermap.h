// A map from pointers to plain values by open addressing (linear probing in
// one array): no allocation per entry, where a map gains an entry for each
// of tens of thousands of records (the emitter's maps of symbols hold every
// label of a unit). Null is no key.
#ifndef POINTERMAP_H
#define POINTERMAP_H

#include <cstddef>
#include <cstdint>
#include <new>
#include <type_traits>
#include <vector>

#include "lifepool.h"

template <class Value>
class PointerMap {
    static_assert(std::is_trivially_copyable<Value>::value, "values are moved byte for byte");

public:
    // The key's value, or null when the key has none.
    Value *find(const void *key)
    {
        if (size_ == 0)
            return nullptr;
        for (std::size_t i = homeOf(key);; i = (i + 1) & mask_) {
            if (slots_[i].key == key)
                return &slots_[i].value;
            if (slots_[i].key == nullptr)
                return nullptr;
        }
    }
    const Value *find(const void *key) const { return const_cast<PointerMap *>(this)->find(key); }

    // The key's value, value-initialized when the key had none. Out of
    // memory raises the fatal diagnostic 101.
    Value &operator[](const void *key)
    {
        // At most half full: a search for a key not held, which every new
        // entry makes, then ends after two or three slots.
        if ((size_ + 1) * 2 > slots_.size())
            grow();
        std::size_t i = homeOf(key);
        for (; slots_[i].key != nullptr; i = (i + 1) & mask_) {
            if (slots_[i].key == key)
                return slots_[i].value;
        }
        slots_[i].key = key;
        slots_[i].value = Value();
        ++size_;
        return slots_[i].value;
    }

    // Removes the key's entry; false when it had none.
    bool erase(const void *key)
    {
        if (size_ == 0)
            return false;
        std::size_t i = homeOf(key);
        while (slots_[i].key != key) {
            if (slots_[i].key == nullptr)
                return false;
            i = (i + 1) & mask_;
        }
        // The entries after it in its run that it kept from their home slots
        // move back into the gap, so that a search stops at no false gap.
        for (std::size_t j = (i + 1) & mask_; slots_[j].key != nullptr; j = (j + 1) & mask_) {
            const std::size_t home = homeOf(slots_[j].key);
            const bool between = i <= j ? (home > i && home <= j) : (home > i || home <= j);
            if (!between) {
                slots_[i] = slots_[j];
                i = j;
            }
        }
        slots_[i].key = nullptr;
        --size_;
        return true;
    }

    std::size_t size() const { return size_; }
    std::size_t count(const void *key) const { return find(key) != nullptr ? 1 : 0; }

private:
    struct Slot {
        const void *key;
        Value value;
    };

    std::size_t homeOf(const void *key) const
    {
        // Fibonacci hashing: the pointers' low bits are alike (alignment).
        return static_cast<std::size_t>(
            (static_cast<uint64_t>(reinterpret_cast<std::uintptr_t>(key)) * UINT64_C(0x9E3779B97F4A7C15)) >> shift_);
    }

    void grow()
    {
        std::vector<Slot> old;
        old.swap(slots_);
        const std::size_t capacity = old.empty() ? 64 : old.size() * 2;
        try {
            slots_.assign(capacity, Slot{nullptr, Value()});
        } catch (const std::bad_alloc &) {
            raiseOutOfMemory();
        }
        mask_ = capacity - 1;
        shift_ = 64;
        for (std::size_t c = capacity; c > 1; c /= 2)
            --shift_;
        // The keys are distinct and fit: each goes to the first free slot
        // from its home.
        for (const Slot &slot : old) {
            if (slot.key == nullptr)
                continue;
            std::size_t i = homeOf(slot.key);
            while (slots_[i].key != nullptr)
                i = (i + 1) & mask_;
            slots_[i] = slot;
        }
    }

    std::vector<Slot> slots_;
    std::size_t size_ = 0;
    std::size_t mask_ = 0;
    unsigned shift_ = 64;
};

#endif
