// The partners of tail merging (mergeAllTails): the blocks of a function
// that continue alone at one place, grouped by that place, each with its
// search for the first partner after it that merges with it.
//
// A search must come to the same answer as trying every later member of the
// group in order (mergeTails), but most pairs answer "next partner" without
// a common instruction, and a group of thousands of blocks would take time
// growing with the square of its size. What a pair answers depends on the
// last instructions of the two blocks (opttailpartners.cpp shows which):
// each block is profiled, and a search tries only the partners whose
// profile can answer anything else, found through sets of the group's
// members by the key of their last instruction and by their special
// profiles. A search remembers where it stopped and what it looked for;
// when a member changes, the members whose answer that can change search
// again, from where they stopped or for that member alone.
#ifndef OPTTAILPARTNERS_H
#define OPTTAILPARTNERS_H

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <queue>
#include <set>
#include <unordered_map>
#include <utility>
#include <vector>

#include "opttailmerge.h"

// A block's place among the blocks: ascending in the order of the blocks,
// with room between neighbours for blocks split off later.
using MergeOrder = int64_t;
// A search that stopped at no partner.
constexpr MergeOrder kToTheEnd = INT64_MAX;

// What a block's pairings read of its own records. The walk from walkStart
// (skipRun) ends at its "stop"; the walk from the record before its last at
// its "inner" record; either is "real" when it is an instruction of the
// block outside inline assembly, and then has the key of that instruction.
struct BlockProfile {
    bool endsUncond;    // the last record is an unconditional branch
    bool oneRecord;
    bool lastAsm;       // the last record is of inline assembly
    bool startAsm;      // walkStart lies in the block and is of inline assembly
    bool stopReal;
    bool innerReal;
    uint64_t stopKey;
    uint64_t innerKey;
};

// How a block searches: as the donor of every pair (it ends with an
// unconditional branch) or as the keeper of every pair, and which partners
// can answer more than "next partner".
enum class SearchKind : uint8_t {
    Plain,          // every partner
    DonorSpecials,  // its branch is of inline assembly: special partners
    DonorKey,       // special partners and those whose stop matches its stop
    DonorFixed,     // its walk ends before any instruction: all others answer alike
    KeeperKey,      // special partners and those whose inner record matches its stop
    KeeperSpecials, // its walk ends before any instruction: special partners
};

struct TailMergeMember {
    BasicBlock *block;
    MergeOrder order;
    MergeOrder stop;        // where its search ended; kToTheEnd: at no partner
    bool dirty;             // waits for a search
    bool full;              // the next search looks at every partner
    bool fixedNext;         // DonorFixed: the partners that answer alike answered "next partner"
    BlockProfile profile;
    SearchKind kind;
    BasicBlock *group;      // the successor of the group that holds it, or null
    // What its last search registered: the group, the stop and the classes
    // of partners whose change it must hear of.
    BasicBlock *wantGroup;
    MergeOrder wantStop;
    std::vector<std::pair<uint8_t, uint64_t>> wants;
    // The orders of partners that changed since its search.
    std::vector<MergeOrder> pending;
};

class PartnerIndex {
public:
    // Forgets every member.
    void reset();
    // Gives the blocks of a graph their orders, and a member record each
    // that has a partner (it continues alone at a place where another block
    // continues alone), which waits for a full search.
    void index(BasicBlock *blocks, MergeOrder gap);
    // A new block at that order, a member of its successor's group; waits
    // for a full search.
    void add(BasicBlock *block, MergeOrder order);
    // The block's records changed (or those its search reads before it):
    // profiled again, it searches again at all its partners, and the members
    // whose answer it can change hear of it.
    void changed(BasicBlock *block);
    // The block continues at a new place: out of its group (the members that
    // stopped at it hear of it) and into the new place's.
    void regroup(BasicBlock *block);
    // The next member waiting for a search, lowest order first; null when
    // none waits.
    BasicBlock *nextDirty();
    // The block's search: true after a merge (done says what it did).
    bool search(BasicBlock *block, MergeDone *done);

    // The block's member record, made when it has none.
    TailMergeMember &member(BasicBlock *block);

private:
    struct Group {
        std::map<MergeOrder, BasicBlock *> members;
        std::set<MergeOrder> specialA;  // partners special to a searching donor
        std::set<MergeOrder> specialB;  // partners special to a searching keeper
        std::unordered_map<uint64_t, std::set<MergeOrder>> byStop;   // by stopKey
        std::unordered_map<uint64_t, std::set<MergeOrder>> byInner;  // by innerKey
        // The searched members by what they must hear of: (stop, order).
        std::map<std::pair<uint8_t, uint64_t>, std::set<std::pair<MergeOrder, MergeOrder>>> wants;
        std::set<std::pair<MergeOrder, MergeOrder>> stopped;
    };

    void profile(TailMergeMember &m);
    void join(TailMergeMember &m);
    void leave(TailMergeMember &m);
    void registerWants(TailMergeMember &m);
    void unregisterWants(TailMergeMember &m);
    void markDirty(TailMergeMember &m, bool full);
    void tell(TailMergeMember &m, MergeOrder partner);
    bool searchFrom(TailMergeMember &m, Group &group, MergeOrder from, MergeDone *done);

    std::deque<TailMergeMember> records_;
    std::unordered_map<BasicBlock *, Group> groups_;
    std::priority_queue<std::pair<MergeOrder, BasicBlock *>, std::vector<std::pair<MergeOrder, BasicBlock *>>,
                        std::greater<std::pair<MergeOrder, BasicBlock *>>>
        dirty_;
};

#endif
