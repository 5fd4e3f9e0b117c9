#include "poolblocks.h"

#include <sys/mman.h>

#include <cstdint>
#include <cstdlib>

#include "lifepool.h"

#if defined(__SANITIZE_ADDRESS__)
#define TQ_BLOCKS_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TQ_BLOCKS_ASAN 1
#endif
#endif

#ifdef TQ_BLOCKS_ASAN
#include <sanitizer/asan_interface.h>
#endif

namespace {

constexpr std::size_t kRegionBytes = 2 * 1024 * 1024;
static_assert(kRegionBytes % kPoolBlockBytes == 0, "a region holds whole blocks");

struct FreeBlock {
    FreeBlock *next;
};

// Plain data, constant-initialized: pools that are static objects of other
// files may give their blocks back while the program ends.
struct Blocks {
    FreeBlock *free;
    char *next;  // the first block of the newest region never handed out
    char *end;   // the end of that region
    std::size_t inUse;
    std::size_t held;
};

Blocks sBlocks = {nullptr, nullptr, nullptr, 0, 0};

#ifdef TQ_BLOCKS_ASAN
// Under AddressSanitizer a block given back is poisoned whole and waits in
// a queue: it is taken again only after every block given back before it,
// so that a use after free lands in poisoned memory for as long as it can.
// Freeing each block instead made the sanitizer unmap and map it again at
// every pool's end, a flush of every processor's address translations
// each time, which cost more than the compilations themselves. The queue
// is a ring of block addresses outside the blocks (the leak check does not
// follow pointers kept in poisoned memory).
struct BlockQueue {
    void **slots;
    std::size_t capacity;
    std::size_t first;
    std::size_t count;
};

BlockQueue sQueue = {nullptr, 0, 0, 0};

void queueBlock(void *block)
{
    if (sQueue.count == sQueue.capacity) {
        const std::size_t capacity = sQueue.capacity == 0 ? 64 : 2 * sQueue.capacity;
        void **slots = static_cast<void **>(std::malloc(capacity * sizeof(void *)));
        if (slots == nullptr)
            raiseOutOfMemory();
        for (std::size_t i = 0; i < sQueue.count; ++i)
            slots[i] = sQueue.slots[(sQueue.first + i) % sQueue.capacity];
        std::free(sQueue.slots);
        sQueue = {slots, capacity, 0, sQueue.count};
    }
    sQueue.slots[(sQueue.first + sQueue.count) % sQueue.capacity] = block;
    ++sQueue.count;
}

void *dequeueBlock()
{
    if (sQueue.count == 0)
        return nullptr;
    void *block = sQueue.slots[sQueue.first];
    sQueue.first = (sQueue.first + 1) % sQueue.capacity;
    --sQueue.count;
    return block;
}
#endif

#ifndef TQ_BLOCKS_ASAN
// A new region aligned to its size (so that it can be one huge page).
void addRegion()
{
    const std::size_t span = 2 * kRegionBytes;
    void *mapped = mmap(nullptr, span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED)
        raiseOutOfMemory();
    const std::uintptr_t at = reinterpret_cast<std::uintptr_t>(mapped);
    const std::uintptr_t start = (at + kRegionBytes - 1) & ~static_cast<std::uintptr_t>(kRegionBytes - 1);
    if (start > at)
        munmap(mapped, start - at);
    if (at + span > start + kRegionBytes)
        munmap(reinterpret_cast<void *>(start + kRegionBytes), at + span - (start + kRegionBytes));
#ifdef MADV_HUGEPAGE
    // Only advice: where the system has no huge page to give, the region is
    // mapped page by page as usual.
    madvise(reinterpret_cast<void *>(start), kRegionBytes, MADV_HUGEPAGE);
#endif
    sBlocks.next = reinterpret_cast<char *>(start);
    sBlocks.end = sBlocks.next + kRegionBytes;
}
#endif

} // namespace

void *takePoolBlock()
{
    void *block;
#ifdef TQ_BLOCKS_ASAN
    block = dequeueBlock();
    if (block != nullptr) {
        ASAN_UNPOISON_MEMORY_REGION(block, kPoolBlockBytes);
    } else {
        block = std::aligned_alloc(kPoolBlockBytes, kPoolBlockBytes);
        if (block == nullptr)
            raiseOutOfMemory();
        ++sBlocks.held;
    }
#else
    if (sBlocks.free != nullptr) {
        block = sBlocks.free;
        sBlocks.free = sBlocks.free->next;
    } else {
        if (sBlocks.next == sBlocks.end)
            addRegion();
        block = sBlocks.next;
        sBlocks.next += kPoolBlockBytes;
        ++sBlocks.held;
    }
#endif
    ++sBlocks.inUse;
    return block;
}

void givePoolBlock(void *block)
{
    if (block == nullptr)
        return;
    --sBlocks.inUse;
#ifdef TQ_BLOCKS_ASAN
    ASAN_POISON_MEMORY_REGION(block, kPoolBlockBytes);
    queueBlock(block);
#else
    FreeBlock *freed = static_cast<FreeBlock *>(block);
    freed->next = sBlocks.free;
    sBlocks.free = freed;
#endif
}

std::size_t poolBlocksInUse()
{
    return sBlocks.inUse;
}

std::size_t poolBlocksHeld()
{
    return sBlocks.held;
}
