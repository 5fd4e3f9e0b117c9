// The matcher's per-node states: one for every node of every tree labelled,
// all of a large statement's nodes alive at once (a chain of 2,000 `?:` holds
// 20,000), so they come from pools (sizedpools.h) rather than one
// allocation each; the generated matcher gives the size (its states differ
// by the nonterminals their operators derive, and a test grammar's are of
// other sizes).
#ifndef MATCHERSTATES_H
#define MATCHERSTATES_H

#include <cstddef>

struct MatcherState;

// A zero-filled state of `bytes` bytes (at least 8), aligned to 8 bytes. Out
// of memory raises the fatal diagnostic 101.
MatcherState *newMatcherState(std::size_t bytes);
// Gives back a state made by newMatcherState; null is ignored.
void freeMatcherState(MatcherState *state);
// States made and not given back (for the tests).
std::size_t countLiveMatcherStates();

#endif
