// The partners of tail merging (mergeAllTails): the blocks of a function
// that continue alone at one place, grouped by that place, each with its
// search for the first partner after it that merges with it.
//
// A search must come to the same answer as trying every later member of the
// group in order (mergeTails). Most groups hold two or three blocks: their
// searches do just that. But a group of thousands of blocks (the cases of a
// switch, the arms of a long || chain) would take time growing with the
// square of its size, since most pairs answer "next partner" without a
// common instruction. What a pair answers depends on the last instructions
// of the two blocks (opttailpartners.cpp shows which), so the members of a
// large group are profiled, and a search tries only the partners whose
// profile can answer anything else, found through sets of the group's
// members by the key of their last instruction and by their special
// profiles. A search remembers where it stopped (and, in a large group,
// what it looked for); when a member changes, the members whose answer that
// can change search again, from where they stopped or for that member
// alone.
#ifndef OPTTAILPARTNERS_H
#define OPTTAILPARTNERS_H

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <queue>
#include <set>
#include <unordered_map>
#include <utility>
#include <vector>

#include "lifepool.h"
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

// How a member of a large group searches: as the donor of every pair (it
// ends with an unconditional branch) or as the keeper of every pair, and
// which partners can answer more than "next partner".
enum class SearchKind : uint8_t {
    Plain,          // every partner
    DonorSpecials,  // its branch is of inline assembly: special partners
    DonorKey,       // special partners and those whose stop matches its stop
    DonorFixed,     // its walk ends before any instruction: all others answer alike
    KeeperKey,      // special partners and those whose inner record matches its stop
    KeeperSpecials, // its walk ends before any instruction: special partners
};

// The orders of the partners that changed since a member's search: most
// members hear of one or two, kept in place; more go to the heap (all of
// them, so that they stay in one run).
class PendingOrders {
public:
    MergeOrder *begin() { return more_.empty() ? inline_ : more_.data(); }
    MergeOrder *end() { return begin() + size_; }
    void push_back(MergeOrder order)
    {
        if (more_.empty() && size_ < kInline) {
            inline_[size_++] = order;
            return;
        }
        if (more_.empty())
            more_.assign(inline_, inline_ + size_);
        more_.push_back(order);
        ++size_;
    }
    void clear()
    {
        more_.clear();
        size_ = 0;
    }

private:
    static constexpr std::size_t kInline = 2;
    MergeOrder inline_[kInline] = {};
    std::vector<MergeOrder> more_;
    std::size_t size_ = 0;
};

// The blocks that continue alone at one block (its mergeGroup).
struct TailMergeGroup;

struct TailMergeMember {
    BasicBlock *block;
    MergeOrder order;
    MergeOrder stop;        // where its search ended; kToTheEnd: at no partner
    bool dirty;             // waits for a search
    bool full;              // the next search looks at every partner
    bool fixedNext;         // DonorFixed: the partners that answer alike answered "next partner"
    BlockProfile profile;   // in a large group
    SearchKind kind;
    TailMergeGroup *group;  // the group that holds it, or null
    // What its last search in a large group registered: the group, the stop
    // and the classes of partners whose change it must hear of.
    TailMergeGroup *wantGroup;
    MergeOrder wantStop;
    std::vector<std::pair<uint8_t, uint64_t>> wants;
    // The orders of partners that changed since its search.
    PendingOrders pending;
};

class PartnerIndex {
public:
    PartnerIndex();
    ~PartnerIndex();

    // Forgets every member and group.
    void reset();
    // Gives the blocks of a graph their orders, and a member record each
    // that has a partner (it continues alone at a place where another block
    // continues alone), which waits for a full search.
    void index(BasicBlock *blocks, MergeOrder gap);
    // A new block at that order, a member of its successor's group; waits
    // for a full search.
    void add(BasicBlock *block, MergeOrder order);
    // The block's records changed (or those its search reads before it), or
    // its successor did: it searches again at all its partners, and the
    // members whose answer it can change hear of it.
    void changed(BasicBlock *block);
    // The next member waiting for a search, lowest order first; null when
    // none waits.
    BasicBlock *nextDirty();
    // The block's search: true after a merge (done says what it did).
    bool search(BasicBlock *block, MergeDone *done);

private:
    TailMergeMember &member(BasicBlock *block);
    TailMergeGroup &groupAt(BasicBlock *successor, bool large);
    void join(TailMergeMember &m);
    void leave(TailMergeMember &m);
    void registerWants(TailMergeMember &m);
    void unregisterWants(TailMergeMember &m);
    void markDirty(TailMergeMember &m, bool full);
    void queue(const std::pair<MergeOrder, BasicBlock *> &entry);
    void tell(TailMergeMember &m, MergeOrder partner);
    void tellEarlier(TailMergeGroup &g, const TailMergeMember &m);
    bool searchFrom(TailMergeMember &m, TailMergeGroup &g, MergeOrder from, MergeDone *done);

    // Members and groups by the thousand in a large function: in pool
    // blocks, not an allocation each.
    LifePool<TailMergeMember> records_;
    LifePool<TailMergeGroup> groups_;
    // The members waiting for a search: those that index() found, sorted
    // (batch_, taken from batchAt_ on), and those marked since: near_ in
    // descending order (the lowest last) and dirty_ a heap. A merge marks
    // blocks near the one it searched, mostly lower than every other that
    // waits (a long chain merges from its end back to its start): those go
    // on near_'s end, or a few places before it, at no heap's cost; any
    // other goes on the heap.
    std::vector<std::pair<MergeOrder, BasicBlock *>> batch_;
    // The batch's members by the places of their blocks, while it is sorted.
    std::vector<BasicBlock *> batchPlaces_;
    std::size_t batchAt_ = 0;
    bool batching_ = false;
    std::vector<std::pair<MergeOrder, BasicBlock *>> near_;
    std::priority_queue<std::pair<MergeOrder, BasicBlock *>, std::vector<std::pair<MergeOrder, BasicBlock *>>,
                        std::greater<std::pair<MergeOrder, BasicBlock *>>>
        dirty_;
};

#endif
