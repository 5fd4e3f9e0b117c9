/*
 * Hands out initial-data items from one file-wide pool.
 */
#include "idata.h"

#include "lifepool.h"

namespace {
LifePool<IData> sItems;
}

IData *newIData()
{
    return sItems.make();
}

void releaseIData()
{
    sItems.clear();
}
