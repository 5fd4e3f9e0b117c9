// The front end's arena: chunks of memory handed out front to back.
#include "hlalloc.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "cerror.h"
#include "pcodell.h"
#include "poolblocks.h"

namespace {

constexpr std::size_t kAlign = alignof(std::max_align_t);

// A chunk is a pool block, or a heap block of its own for a large request.
struct Chunk {
    Chunk *next;
    std::size_t size;
    std::size_t used;
    bool ownBlock;
    // the storage follows the header
};

constexpr std::size_t kHeader = (sizeof(Chunk) + kAlign - 1) / kAlign * kAlign;
constexpr std::size_t kChunkSize = kPoolBlockBytes - kHeader;

struct Arena {
    Chunk *chunks = nullptr;
    std::size_t handedOut = 0;

    ~Arena() { release(); }

    void release()
    {
        while (chunks) {
            Chunk *next = chunks->next;
            if (chunks->ownBlock)
                std::free(chunks);
            else
                givePoolBlock(chunks);
            chunks = next;
        }
        handedOut = 0;
    }
};

Arena &arena()
{
    static Arena sArena;
    return sArena;
}

[[noreturn]] void outOfMemory()
{
    cerror(101);
    // cerror does not return from a fatal diagnostic.
    std::abort();
}

} // namespace

void *hlAlloc(std::size_t size)
{
    Arena &a = arena();
    size = (size + kAlign - 1) / kAlign * kAlign;
    if (size == 0)
        size = kAlign;
    Chunk *c = a.chunks;
    if (!c || c->size - c->used < size) {
        const bool own = size > kChunkSize / 4;
        const std::size_t room = own ? size : kChunkSize;
        Chunk *fresh = static_cast<Chunk *>(own ? std::malloc(kHeader + room) : takePoolBlock());
        if (!fresh)
            outOfMemory();
        fresh->size = room;
        fresh->used = 0;
        fresh->ownBlock = own;
        if (c && own) {
            // A large block gets a chunk of its own behind the current one,
            // so the room left in the current chunk is not lost.
            fresh->next = c->next;
            c->next = fresh;
        } else {
            fresh->next = c;
            a.chunks = fresh;
        }
        c = fresh;
    }
    void *p = reinterpret_cast<char *>(c) + kHeader + c->used;
    c->used += size;
    a.handedOut += size;
    std::memset(p, 0, size);
    return p;
}

char *hlStrndup(const char *text, std::size_t length)
{
    std::size_t n = strnlen(text, length);
    char *copy = static_cast<char *>(hlAlloc(n + 1));
    std::memcpy(copy, text, n);
    copy[n] = '\0';
    return copy;
}

char *hlBytesCopy(const char *bytes, std::size_t length)
{
    char *copy = static_cast<char *>(hlAlloc(length + 1));
    std::memcpy(copy, bytes, length);
    copy[length] = '\0';
    return copy;
}

char *hlStrdup(const char *text)
{
    return hlStrndup(text, SIZE_MAX);
}

const char *hlInternText(const char *text)
{
    // The copy that the p-code nodes keep too (they outlive the arena): a
    // node made from a high-level position then finds its name at once.
    return keepSourceName(text);
}

std::size_t hlAllocatedBytes()
{
    return arena().handedOut;
}

void hlReleaseAll()
{
    arena().release();
}
