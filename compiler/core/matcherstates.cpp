#include "matcherstates.h"

#include "phasepool.h"
#include "tqassert.h"

namespace {

// One pool per size class of state: sizes rounded up to 32 bytes (a
// matcher's states differ in size by the nonterminals their operators
// derive; a program holds at most a few matchers).
constexpr std::size_t kSizeClassBytes = 32;
constexpr int kStateSizes = 32;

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
    const std::size_t place = (bytes + kSizeClassBytes - 1) / kSizeClassBytes * kSizeClassBytes;
    for (int i = 0; i < sStates.count; ++i) {
        if (sStates.pools[i]->recordBytes() == place)
            return *sStates.pools[i];
    }
    TQ_ASSERT(sStates.count < kStateSizes);
    RecordPool *pool = new (std::nothrow) RecordPool(place);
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
