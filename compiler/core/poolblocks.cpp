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
