// Records whose size is known only when the program runs, made and freed one
// by one by the ten thousand (the matcher's states, the nodes of the generic
// lists and hash tables): a RecordPool (phasepool.h) per size class instead
// of an allocator call for each.
#ifndef SIZEDPOOLS_H
#define SIZEDPOOLS_H

#include <cstddef>

class RecordPool;

// Plain data, constant-initialized, and its pools are never destroyed: a
// record may be freed while the program ends, after any pool object of
// another file would have gone.
class SizedPools {
public:
    // Sizes are rounded up to a multiple of this (so records are aligned to
    // 32 bytes, as any type's payload needs).
    static constexpr std::size_t kClassBytes = 32;

    // A zero-filled record of at least `bytes` bytes. Out of memory raises
    // the fatal diagnostic 101.
    void *make(std::size_t bytes);
    // Frees a record made by any SizedPools; null is ignored.
    static void free(void *record);
    // Records made here and not freed.
    std::size_t live() const;

private:
    // The pools of the classes up to kDirectClasses by class number, and of
    // larger ones in the order made.
    static constexpr std::size_t kDirectClasses = 64;
    static constexpr int kLargeClasses = 16;
    RecordPool *direct_[kDirectClasses] = {};
    RecordPool *large_[kLargeClasses] = {};
    int largeCount_ = 0;

    RecordPool *newPool(std::size_t place);
};

#endif
