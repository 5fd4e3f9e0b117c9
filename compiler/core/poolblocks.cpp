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

#ifndef TQ_BLOCKS_ASAN
// The first region: a few blocks of ordinary pages. A huge page is zeroed
// whole at its first touch, which costs a small unit (most units are small)
// more than the pages it uses; a large unit goes on into huge pages.
constexpr std::size_t kFirstRegionBytes = 16 * kPoolBlockBytes;
static_assert(kRegionBytes % kFirstRegionBytes == 0, "the first region holds whole blocks");

// A new region aligned to its size (so that a full-sized one can be one huge
// page): the first one small, every later one kRegionBytes.
void addRegion()
{
    const bool first = sBlocks.end == nullptr;
    const std::size_t size = first ? kFirstRegionBytes : kRegionBytes;
    const std::size_t span = 2 * size;
    void *mapped = mmap(nullptr, span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED)
        raiseOutOfMemory();
    const std::uintptr_t at = reinterpret_cast<std::uintptr_t>(mapped);
    const std::uintptr_t start = (at + size - 1) & ~static_cast<std::uintptr_t>(size - 1);
    if (start > at)
        munmap(mapped, start - at);
    if (at + span > start + size)
        munmap(reinterpret_cast<void *>(start + size), at + span - (start + size));
#ifdef MADV_HUGEPAGE
    // Only advice: where the system has no huge page to give, the region is
    // mapped page by page as usual.
    if (!first)
        madvise(reinterpret_cast<void *>(start), size, MADV_HUGEPAGE);
#endif
    sBlocks.next = reinterpret_cast<char *>(start);
    sBlocks.end = sBlocks.next + size;
}
#endif

} // namespace

void *takePoolBlock()
{
    void *block;
    if (sBlocks.free != nullptr) {
        block = sBlocks.free;
        sBlocks.free = sBlocks.free->next;
    } else {
#ifdef TQ_BLOCKS_ASAN
        block = std::aligned_alloc(kPoolBlockBytes, kPoolBlockBytes);
        if (block == nullptr)
            raiseOutOfMemory();
#else
        if (sBlocks.next == sBlocks.end)
            addRegion();
        block = sBlocks.next;
        sBlocks.next += kPoolBlockBytes;
#endif
        ++sBlocks.held;
    }
    ++sBlocks.inUse;
    return block;
}

void givePoolBlock(void *block)
{
    if (block == nullptr)
        return;
    --sBlocks.inUse;
#ifdef TQ_BLOCKS_ASAN
    std::free(block);
    --sBlocks.held;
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
