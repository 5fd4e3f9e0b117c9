/*
 * Serves matcher states of varying sizes from one file-wide set of pools, which also counts the
 * live ones.
 */
#include "matcherstates.h"

#include "sizedpools.h"

namespace {

SizedPools sStates;

} // namespace

MatcherState *newMatcherState(std::size_t bytes)
{
    return static_cast<MatcherState *>(sStates.make(bytes));
}

void freeMatcherState(MatcherState *state)
{
    SizedPools::free(state);
}

std::size_t countLiveMatcherStates()
{
    return sStates.live();
}
