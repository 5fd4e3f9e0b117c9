/*
 * Copies texts into pool blocks by advancing an offset in the last block, and turns allocation
 * failure into a fatal diagnostic. Returned pointers stay valid until clear(), since stored texts
 * never move.
 */
#include "lifepool.h"

#include <cstring>
#include <new>

#include "cerror.h"
#include "phasepool.h"
#include "tqassert.h"

void raiseOutOfMemory()
{
    cerror(101);
    // A fatal diagnostic never comes back.
    tqAssertFail("fatal diagnostic 101 returned", __FILE__, __LINE__);
}

char *TextPool::copy(const char *text)
{
    if (text == nullptr)
        return nullptr;
    return copy(text, std::strlen(text));
}

char *TextPool::copy(const char *bytes, std::size_t length)
{
    char *text;
    try {
        // Keeps the tail left unused when a text does not fit to less than a quarter of a block.
        if (length + 1 > kPoolBlockBytes / 4) {
            large_.emplace_back(new char[length + 1]);
            text = large_.back().get();
        } else {
            if (blocks_.empty() || used_ + length + 1 > kPoolBlockBytes) {
                // Room is reserved first so that push_back cannot throw and lose the block just
                // taken.
                blocks_.reserve(blocks_.size() + 1);
                void *block = takePoolBlock();
                TQ_POOL_POISON(block, kPoolBlockBytes);
                blocks_.push_back(block);
                used_ = 0;
            }
            text = static_cast<char *>(blocks_.back()) + used_;
            used_ += length + 1;
            TQ_POOL_UNPOISON(text, length + 1);
        }
    } catch (const std::bad_alloc &) {
        raiseOutOfMemory();
    }
    std::memcpy(text, bytes, length);
    text[length] = '\0';
    ++count_;
    return text;
}

void TextPool::clear()
{
    for (void *block : blocks_) {
        TQ_POOL_UNPOISON(block, kPoolBlockBytes);
        givePoolBlock(block);
    }
    blocks_.clear();
    used_ = 0;
    large_.clear();
    count_ = 0;
}
