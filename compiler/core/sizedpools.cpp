/*
 * Rounds each request up to a multiple of 32 bytes and serves it from a pool for that size, made
 * on first use. Small classes are found by index, larger ones by a linear search. Freeing needs
 * neither the size nor the SizedPools object, since the record's address leads to its pool.
 */
#include "sizedpools.h"

#include <new>

#include "lifepool.h"
#include "phasepool.h"
#include "tqassert.h"

RecordPool *SizedPools::newPool(std::size_t place)
{
    RecordPool *pool = new (std::nothrow) RecordPool(place);
    if (pool == nullptr)
        raiseOutOfMemory();
    // Nothing walks these pools: a record freed is made zero-filled again.
    pool->setZeroDisposed(false);
    return pool;
}

void *SizedPools::make(std::size_t bytes)
{
    // 33 bytes give (33 + 31) / 32 = class 2, a place of 64 bytes; zero bytes still get class 1.
    const std::size_t classNumber = bytes == 0 ? 1 : (bytes + kClassBytes - 1) / kClassBytes;
    const std::size_t place = classNumber * kClassBytes;
    if (classNumber < kDirectClasses) {
        RecordPool *&pool = direct_[classNumber];
        if (pool == nullptr)
            pool = newPool(place);
        return pool->make();
    }
    for (int i = 0; i < largeCount_; ++i) {
        if (large_[i]->recordBytes() == place)
            return large_[i]->make();
    }
    // Places over 2016 bytes share 16 slots, one per distinct rounded size.
    TQ_ASSERT(largeCount_ < kLargeClasses);
    large_[largeCount_] = newPool(place);
    return large_[largeCount_++]->make();
}

void SizedPools::free(void *record)
{
    if (record != nullptr)
        RecordPool::ownerOf(record)->dispose(record);
}

std::size_t SizedPools::live() const
{
    std::size_t live = 0;
    for (RecordPool *pool : direct_) {
        if (pool != nullptr)
            live += pool->live();
    }
    for (int i = 0; i < largeCount_; ++i)
        live += large_[i]->live();
    return live;
}
