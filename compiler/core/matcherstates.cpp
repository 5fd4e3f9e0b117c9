#include "matcherstates.h"

#include "phasepool.h"
#include "tqassert.h"

namespace {

// One pool per size of state; a program holds at most a few matchers.
constexpr int kStateSizes = 4;

struct StatePools {
    RecordPool *pools[kStateSizes];
    int count;
};

// Plain data, constant-initialized, and pools never destroyed: a node's
// state may be given back while the program ends, after any pool object of
// this file would have gone.
StatePools sStates = {{}, 0};

RecordPool &poolFor(std::size_t bytes)
{
    const std::size_t place = poolRecordBytes(bytes);
    for (int i = 0; i < sStates.count; ++i) {
        if (sStates.pools[i]->recordBytes() == place)
            return *sStates.pools[i];
    }
    TQ_ASSERT(sStates.count < kStateSizes);
    RecordPool *pool = new (std::nothrow) RecordPool(bytes);
    if (pool == nullptr)
        raiseOutOfMemory();
    sStates.pools[sStates.count++] = pool;
    return *pool;
}

} // namespace

MatcherState *newMatcherState(std::size_t bytes)
{
    return static_cast<MatcherState *>(poolFor(bytes).make());
}

void freeMatcherState(MatcherState *state)
{
    if (state != nullptr)
        RecordPool::ownerOf(state)->dispose(state);
}

std::size_t countLiveMatcherStates()
{
    std::size_t live = 0;
    for (int i = 0; i < sStates.count; ++i)
        live += sStates.pools[i]->live();
    return live;
}
