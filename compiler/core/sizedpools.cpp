#include "sizedpools.h"

#include <new>

#include "lifepool.h"
#include "phasepool.h"
#include "tqassert.h"

void *SizedPools::make(std::size_t bytes)
{
    const std::size_t place = (bytes + kClassBytes - 1) / kClassBytes * kClassBytes;
    for (int i = 0; i < count_; ++i) {
        if (pools_[i]->recordBytes() == place)
            return pools_[i]->make();
    }
    TQ_ASSERT(count_ < kClasses);
    RecordPool *pool = new (std::nothrow) RecordPool(place);
    if (pool == nullptr)
        raiseOutOfMemory();
    pools_[count_++] = pool;
    return pool->make();
}

void SizedPools::free(void *record)
{
    if (record != nullptr)
        RecordPool::ownerOf(record)->dispose(record);
}

std::size_t SizedPools::live() const
{
    std::size_t live = 0;
    for (int i = 0; i < count_; ++i)
        live += pools_[i]->live();
    return live;
}
