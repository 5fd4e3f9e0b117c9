// The partners of tail merging and their searches.
//
// Which pairs can answer more than "next partner" (mergePair, C searching
// and D a later member of its group; "plain" records below are instructions
// of the block outside inline assembly):
//
// - C ends with an unconditional branch (and is more than that branch): C
//   is the donor of every pair, and a's walk ends at C's stop; b's begins at
//   D's walkStart. Unless D is special to a donor (D is a lone unconditional
//   branch, which answers "next block", or D's walkStart is of inline
//   assembly, which changes the walk), C's branch of inline assembly makes
//   every pair answer "next partner"; a plain stop of C meets D's stop, and
//   unless the two are equal instructions, a stays at C's stop, the last
//   instruction before the branch: "next partner"; any other stop ends the
//   walk before it looks at D, and every such D answers alike (a merge, or
//   the same "next" for all).
// - C ends otherwise and its last record is not of inline assembly: D is the
//   donor of every pair, a's walk ends at D's inner record and b's at C's
//   stop. Unless D is special to a keeper (D is one record, which answers
//   "next block", or its inner record is not plain, which makes the answer
//   D's own), a plain inner record of D meets C's stop, and unless C's stop
//   is a plain instruction equal to it, a stays at D's inner record, the last
//   instruction before D's last record: "next partner".
// - Any other C tries every partner.
//
// So a search in a large group tries its special partners and those whose
// key matches (by the key of the instruction; a collision only costs a
// try), in order, and the first of those that answers more than "next
// partner" is the one a search of every partner finds.
#include "opttailpartners.h"

#include <algorithm>
#include <new>

#include "lifepool.h"
#include "olayer.h"
#include "tqassert.h"

// A group of more members than this when the graph is indexed keeps the
// sets of a large group (groups only shrink: a merge moves two members out
// and one in).
constexpr std::size_t kSmallGroup = 8;

// The members of a small group in ascending order: a few in place, more on
// the heap (most groups hold two or three blocks, and a function of
// thousands of branches has thousands of groups).
class SmallMembers {
public:
    BasicBlock **begin() { return heap_.empty() ? inline_ : heap_.data(); }
    BasicBlock **end() { return begin() + size_; }
    BasicBlock *const *begin() const { return const_cast<SmallMembers *>(this)->begin(); }
    BasicBlock *const *end() const { return const_cast<SmallMembers *>(this)->end(); }

    void insert(BasicBlock **at, BasicBlock *block)
    {
        const std::size_t i = static_cast<std::size_t>(at - begin());
        if (heap_.empty() && size_ == kInline) {
            heap_.assign(inline_, inline_ + kInline);
        }
        if (!heap_.empty()) {
            heap_.insert(heap_.begin() + static_cast<std::ptrdiff_t>(i), block);
        } else {
            for (std::size_t k = size_; k > i; --k)
                inline_[k] = inline_[k - 1];
            inline_[i] = block;
        }
        ++size_;
    }

    void erase(BasicBlock **at)
    {
        const std::size_t i = static_cast<std::size_t>(at - begin());
        if (!heap_.empty()) {
            heap_.erase(heap_.begin() + static_cast<std::ptrdiff_t>(i));
        } else {
            for (std::size_t k = i; k + 1 < size_; ++k)
                inline_[k] = inline_[k + 1];
        }
        --size_;
    }

private:
    static constexpr std::size_t kInline = 4;
    BasicBlock *inline_[kInline] = {};
    std::vector<BasicBlock *> heap_;
    std::size_t size_ = 0;
};

// What a large group keeps: its members by order, the partners special to
// a searching donor and to a searching keeper, the members by the key of
// their stop and of their inner record, and the searched members by what
// they must hear of, and by where they stopped: (stop, order).
struct LargeGroupSets {
    std::map<MergeOrder, BasicBlock *> byOrder;
    std::set<MergeOrder> specialA;
    std::set<MergeOrder> specialB;
    std::unordered_map<uint64_t, std::set<MergeOrder>> byStop;
    std::unordered_map<uint64_t, std::set<MergeOrder>> byInner;
    std::map<std::pair<uint8_t, uint64_t>, std::set<std::pair<MergeOrder, MergeOrder>>> wants;
    std::set<std::pair<MergeOrder, MergeOrder>> stopped;
};

struct TailMergeGroup {
    bool large = false;
    // A small group: its members in ascending order.
    SmallMembers members;
    // A large group: its sets (made with the group).
    std::unique_ptr<LargeGroupSets> sets;

    // The member of that order, or null.
    BasicBlock *at(MergeOrder order) const
    {
        if (large) {
            auto it = sets->byOrder.find(order);
            return it != sets->byOrder.end() ? it->second : nullptr;
        }
        auto it = std::lower_bound(members.begin(), members.end(), order,
                                   [](const BasicBlock *b, MergeOrder o) { return b->mergeOrder < o; });
        return it != members.end() && (*it)->mergeOrder == order ? *it : nullptr;
    }
};

namespace {

// The classes of partners a searching member must hear of when they
// change: (kind, key).
enum : uint8_t {
    WANT_ALL,
    WANT_SPECIAL_A,
    WANT_SPECIAL_B,
    WANT_STOP,      // partners whose stop has the key
    WANT_INNER,     // partners whose inner record has the key
};

bool isSpecialA(const BlockProfile &p)
{
    return (p.oneRecord && p.endsUncond) || p.startAsm;
}

bool isSpecialB(const BlockProfile &p)
{
    return p.oneRecord || !p.innerReal;
}

BlockProfile profileOf(BasicBlock *block)
{
    BlockProfile p = BlockProfile();
    p.endsUncond = isUnconditionalBranchInst(block->eblock) != 0;
    p.oneRecord = block->bblock == block->eblock;
    p.lastAsm = block->eblock->asmLevel != 0;
    if (p.endsUncond && p.oneRecord)
        return p;   // its walk would start before it
    const OCode *boundary = block->bblock->prev;
    auto plain = [boundary](const OCode *r) { return r != boundary && r->asmLevel == 0 && isRealInstruction(r); };
    OCode *start = walkStart(block);
    p.startAsm = start->asmLevel != 0;
    OCode *stop = skipRun(block, start, boundary);
    p.stopReal = plain(stop);
    if (p.stopReal)
        p.stopKey = instructionKey(stop);
    if (p.oneRecord)
        return p;
    // The walk from the record before the last: the same as the walk from
    // walkStart unless that stopped at the last record itself.
    OCode *inner = stop;
    if (start == block->eblock && stop == block->eblock) {
        inner = block->eblock->prev;
        while (inner != boundary && inner->asmLevel == 0 && !isRealInstruction(inner))
            inner = inner->prev;
    }
    p.innerReal = plain(inner);
    if (p.innerReal)
        p.innerKey = instructionKey(inner);
    return p;
}

SearchKind kindOf(const BlockProfile &p)
{
    if (p.endsUncond && !p.oneRecord) {
        if (p.lastAsm)
            return SearchKind::DonorSpecials;
        return p.stopReal ? SearchKind::DonorKey : SearchKind::DonorFixed;
    }
    if (!p.endsUncond && !p.lastAsm)
        return p.stopReal ? SearchKind::KeeperKey : SearchKind::KeeperSpecials;
    return SearchKind::Plain;
}

// The classes a member offers: the searches that must hear of its change.
std::vector<std::pair<uint8_t, uint64_t>> offersOf(const BlockProfile &p)
{
    std::vector<std::pair<uint8_t, uint64_t>> offers = {{WANT_ALL, 0}};
    if (isSpecialA(p))
        offers.push_back({WANT_SPECIAL_A, 0});
    if (isSpecialB(p))
        offers.push_back({WANT_SPECIAL_B, 0});
    if (p.stopReal)
        offers.push_back({WANT_STOP, p.stopKey});
    if (p.innerReal)
        offers.push_back({WANT_INNER, p.innerKey});
    return offers;
}

// The first order from `from` on in either set (null: none), kToTheEnd when
// there is none.
MergeOrder firstFrom(const std::set<MergeOrder> *a, const std::set<MergeOrder> *b, MergeOrder from)
{
    MergeOrder first = kToTheEnd;
    for (const std::set<MergeOrder> *s : {a, b}) {
        if (s == nullptr)
            continue;
        auto it = s->lower_bound(from);
        if (it != s->end())
            first = std::min(first, *it);
    }
    return first;
}

bool hasSingleSuccessor(const BasicBlock *block)
{
    return block->succ != nullptr && block->succ->next == nullptr;
}

} // namespace

PartnerIndex::PartnerIndex() = default;
PartnerIndex::~PartnerIndex() = default;

void PartnerIndex::reset()
{
    records_.clear();
    groups_.clear();
    dirty_ = decltype(dirty_)();
    near_.clear();
    batch_.clear();
    batchAt_ = 0;
    batching_ = false;
}

TailMergeMember &PartnerIndex::member(BasicBlock *block)
{
    if (block->mergeMember == nullptr) {
        TailMergeMember &m = *records_.make();
        block->mergeMember = &m;
        m.block = block;
        m.order = block->mergeOrder;
        m.stop = kToTheEnd;
        m.full = true;
    }
    return *block->mergeMember;
}

TailMergeGroup &PartnerIndex::groupAt(BasicBlock *successor, bool large)
{
    if (successor->mergeGroup == nullptr) {
        TailMergeGroup *group = groups_.make();
        successor->mergeGroup = group;
        group->large = large;
        if (large)
            group->sets.reset(new LargeGroupSets());
    }
    return *successor->mergeGroup;
}

void PartnerIndex::index(BasicBlock *blocks, MergeOrder gap)
{
    try {
        reset();
        // Every member found here waits for a search: they are gathered and
        // sorted once instead of going through the queue one by one.
        batching_ = true;
        MergeOrder order = 0;
        for (BasicBlock *block = blocks; block != nullptr; block = block->next) {
            order += gap;
            block->mergeOrder = order;
            block->mergeMember = nullptr;
            block->mergeGroup = nullptr;
        }
        // A block alone at its place has no partner and is no one's partner
        // until a merge changes it or its place, which makes its record then.
        for (BasicBlock *place = blocks; place != nullptr; place = place->next) {
            std::size_t alone = 0;
            for (const BlockEdge *e = place->pred; e != nullptr; e = e->next)
                alone += hasSingleSuccessor(e->node) ? 1 : 0;
            if (alone < 2)
                continue;
            groupAt(place, alone > kSmallGroup);
            // A new member waits for a full search: it joins its group and
            // tells no one (every member found here waits for a full search
            // already, and no search has registered what it must hear of).
            for (BlockEdge *e = place->pred; e != nullptr; e = e->next) {
                if (hasSingleSuccessor(e->node)) {
                    TailMergeMember &m = member(e->node);
                    join(m);
                    markDirty(m, true);
                }
            }
        }
        // In ascending order: the k-th block's order is k times the gap, so
        // the members fall in place by it (each is in the batch once).
        batchPlaces_.assign(static_cast<std::size_t>(order / gap), nullptr);
        for (const auto &entry : batch_)
            batchPlaces_[static_cast<std::size_t>(entry.first / gap - 1)] = entry.second;
        batch_.clear();
        for (BasicBlock *block : batchPlaces_) {
            if (block != nullptr)
                batch_.push_back({block->mergeOrder, block});
        }
        batching_ = false;
    } catch (const std::bad_alloc &) {
        raiseOutOfMemory();
    }
}

void PartnerIndex::add(BasicBlock *block, MergeOrder order)
{
    block->mergeOrder = order;
    block->mergeMember = nullptr;
    block->mergeGroup = nullptr;
    changed(block);
}

void PartnerIndex::join(TailMergeMember &m)
{
    m.kind = SearchKind::Plain;
    m.fixedNext = false;
    if (!hasSingleSuccessor(m.block))
        return;
    TailMergeGroup &g = groupAt(m.block->succ->node, false);
    m.group = &g;
    if (!g.large) {
        auto at = std::lower_bound(g.members.begin(), g.members.end(), m.order,
                                   [](const BasicBlock *b, MergeOrder o) { return b->mergeOrder < o; });
        g.members.insert(at, m.block);
        return;
    }
    m.profile = profileOf(m.block);
    m.kind = kindOf(m.profile);
    g.sets->byOrder.emplace(m.order, m.block);
    const BlockProfile &p = m.profile;
    if (isSpecialA(p))
        g.sets->specialA.insert(m.order);
    if (isSpecialB(p))
        g.sets->specialB.insert(m.order);
    if (p.stopReal)
        g.sets->byStop[p.stopKey].insert(m.order);
    if (p.innerReal)
        g.sets->byInner[p.innerKey].insert(m.order);
}

void PartnerIndex::leave(TailMergeMember &m)
{
    if (m.group == nullptr)
        return;
    TailMergeGroup &g = *m.group;
    m.group = nullptr;
    if (!g.large) {
        auto at = std::lower_bound(g.members.begin(), g.members.end(), m.order,
                                   [](const BasicBlock *b, MergeOrder o) { return b->mergeOrder < o; });
        if (at != g.members.end() && *at == m.block)
            g.members.erase(at);
        tellEarlier(g, m);
        return;
    }
    g.sets->byOrder.erase(m.order);
    g.sets->specialA.erase(m.order);
    g.sets->specialB.erase(m.order);
    const BlockProfile &p = m.profile;
    if (p.stopReal)
        g.sets->byStop[p.stopKey].erase(m.order);
    if (p.innerReal)
        g.sets->byInner[p.innerKey].erase(m.order);
    // The members whose search stopped at it look past it.
    std::vector<MergeOrder> told;
    for (auto it = g.sets->stopped.lower_bound({m.order, INT64_MIN}); it != g.sets->stopped.end() && it->first == m.order; ++it)
        told.push_back(it->second);
    for (MergeOrder order : told) {
        if (BasicBlock *block = g.at(order))
            tell(*block->mergeMember, m.order);
    }
}

// In a small group: the members before m whose search went as far as m.
void PartnerIndex::tellEarlier(TailMergeGroup &g, const TailMergeMember &m)
{
    for (BasicBlock *block : g.members) {
        if (block->mergeOrder >= m.order)
            break;
        if (block->mergeMember->stop >= m.order)
            tell(*block->mergeMember, m.order);
    }
}

void PartnerIndex::registerWants(TailMergeMember &m)
{
    unregisterWants(m);
    if (m.group == nullptr || !m.group->large)
        return;
    TailMergeGroup &g = *m.group;
    m.wantGroup = &g;
    m.wantStop = m.stop;
    switch (m.kind) {
    case SearchKind::Plain:
        m.wants = {{WANT_ALL, 0}};
        break;
    case SearchKind::DonorSpecials:
        m.wants = {{WANT_SPECIAL_A, 0}};
        break;
    case SearchKind::DonorKey:
        m.wants = {{WANT_SPECIAL_A, 0}, {WANT_STOP, m.profile.stopKey}};
        break;
    case SearchKind::DonorFixed:
        m.wants = {{m.fixedNext ? WANT_SPECIAL_A : WANT_ALL, 0}};
        break;
    case SearchKind::KeeperKey:
        m.wants = {{WANT_SPECIAL_B, 0}, {WANT_INNER, m.profile.stopKey}};
        break;
    case SearchKind::KeeperSpecials:
        m.wants = {{WANT_SPECIAL_B, 0}};
        break;
    }
    for (const auto &want : m.wants)
        g.sets->wants[want].insert({m.stop, m.order});
    if (m.stop != kToTheEnd)
        g.sets->stopped.insert({m.stop, m.order});
}

void PartnerIndex::unregisterWants(TailMergeMember &m)
{
    if (m.wantGroup == nullptr)
        return;
    TailMergeGroup &g = *m.wantGroup;
    for (const auto &want : m.wants) {
        auto set = g.sets->wants.find(want);
        if (set != g.sets->wants.end())
            set->second.erase({m.wantStop, m.order});
    }
    g.sets->stopped.erase({m.wantStop, m.order});
    m.wants.clear();
    m.wantGroup = nullptr;
}

void PartnerIndex::markDirty(TailMergeMember &m, bool full)
{
    if (full) {
        m.full = true;
        m.pending.clear();
    }
    if (!m.dirty) {
        m.dirty = true;
        if (batching_)
            batch_.push_back({m.order, m.block});
        else
            queue({m.order, m.block});
    }
}

void PartnerIndex::queue(const std::pair<MergeOrder, BasicBlock *> &entry)
{
    // Into near_ when its place is at most this many from its end.
    constexpr std::size_t kNearReach = 8;
    std::size_t at = near_.size();
    while (at > 0 && near_.size() - at < kNearReach && near_[at - 1] < entry)
        --at;
    if (at > 0 && near_[at - 1] < entry) {
        dirty_.push(entry);
        return;
    }
    near_.insert(near_.begin() + static_cast<std::ptrdiff_t>(at), entry);
}

void PartnerIndex::tell(TailMergeMember &m, MergeOrder partner)
{
    if (!m.full)
        m.pending.push_back(partner);
    markDirty(m, false);
}

void PartnerIndex::changed(BasicBlock *block)
{
    try {
        TailMergeMember &m = member(block);
        unregisterWants(m);
        if (m.group != nullptr && !m.group->large && hasSingleSuccessor(block) &&
            block->succ->node->mergeGroup == m.group) {
            // It stays in its small group, in its place (its order is the
            // same): leaving and joining again would tell the members
            // before it twice of the same change.
            m.kind = SearchKind::Plain;
            m.fixedNext = false;
            markDirty(m, true);
            tellEarlier(*m.group, m);
            return;
        }
        leave(m);
        join(m);
        markDirty(m, true);
        if (m.group == nullptr)
            return;
        TailMergeGroup &g = *m.group;
        if (!g.large) {
            tellEarlier(g, m);
            return;
        }
        // The members before it whose search went past it and must hear of
        // a partner like it.
        std::vector<MergeOrder> told;
        for (const auto &offer : offersOf(m.profile)) {
            auto set = g.sets->wants.find(offer);
            if (set == g.sets->wants.end())
                continue;
            for (auto it = set->second.lower_bound({m.order + 1, INT64_MIN}); it != set->second.end(); ++it) {
                if (it->second < m.order)
                    told.push_back(it->second);
            }
        }
        std::sort(told.begin(), told.end());
        told.erase(std::unique(told.begin(), told.end()), told.end());
        for (MergeOrder order : told)
            tell(*g.at(order)->mergeMember, m.order);
    } catch (const std::bad_alloc &) {
        raiseOutOfMemory();
    }
}

BasicBlock *PartnerIndex::nextDirty()
{
    for (;;) {
        // The lowest of the sorted batch's next, near_'s last and the heap's
        // top.
        int from = -1;
        const std::pair<MergeOrder, BasicBlock *> *lowest = nullptr;
        if (batchAt_ < batch_.size()) {
            from = 0;
            lowest = &batch_[batchAt_];
        }
        if (!near_.empty() && (lowest == nullptr || near_.back() < *lowest)) {
            from = 1;
            lowest = &near_.back();
        }
        if (!dirty_.empty() && (lowest == nullptr || dirty_.top() < *lowest)) {
            from = 2;
            lowest = &dirty_.top();
        }
        if (lowest == nullptr)
            break;
        const std::pair<MergeOrder, BasicBlock *> top = *lowest;
        if (from == 0)
            ++batchAt_;
        else if (from == 1)
            near_.pop_back();
        else
            dirty_.pop();
        TailMergeMember &m = *top.second->mergeMember;
        if (!m.dirty || m.order != top.first)
            continue;
        m.dirty = false;
        return top.second;
    }
    return nullptr;
}

bool PartnerIndex::searchFrom(TailMergeMember &m, TailMergeGroup &g, MergeOrder from, MergeDone *done)
{
    // 1 after a merge, -1 when the partner ends the search, 0 to go on.
    auto attempt = [&m, done](BasicBlock *partner) {
        const MergeOutcome outcome = mergePair(m.block, partner, done);
        if (outcome == MergeOutcome::Merged)
            return 1;
        if (outcome == MergeOutcome::NextBlock) {
            m.stop = partner->mergeOrder;
            return -1;
        }
        return 0;
    };
    if (!g.large) {
        auto it = std::lower_bound(g.members.begin(), g.members.end(), from,
                                   [](const BasicBlock *b, MergeOrder o) { return b->mergeOrder < o; });
        for (; it != g.members.end(); ++it) {
            const int result = attempt(*it);
            if (result != 0)
                return result > 0;
        }
        return false;
    }
    auto among = [&attempt, &g](const std::set<MergeOrder> *a, const std::set<MergeOrder> *b, MergeOrder at) {
        for (MergeOrder order = firstFrom(a, b, at); order != kToTheEnd; order = firstFrom(a, b, order + 1)) {
            const int result = attempt(g.sets->byOrder.at(order));
            if (result != 0)
                return result > 0;
        }
        return false;
    };
    auto keyed = [](std::unordered_map<uint64_t, std::set<MergeOrder>> &sets, uint64_t key) {
        auto it = sets.find(key);
        return it != sets.end() ? &it->second : nullptr;
    };
    switch (m.kind) {
    case SearchKind::DonorSpecials:
        return among(&g.sets->specialA, nullptr, from);
    case SearchKind::DonorKey:
        return among(&g.sets->specialA, keyed(g.sets->byStop, m.profile.stopKey), from);
    case SearchKind::KeeperKey:
        return among(&g.sets->specialB, keyed(g.sets->byInner, m.profile.stopKey), from);
    case SearchKind::KeeperSpecials:
        return among(&g.sets->specialB, nullptr, from);
    case SearchKind::DonorFixed:
        if (!m.fixedNext) {
            // Up to the first partner that answers as all the others do.
            for (auto it = g.sets->byOrder.lower_bound(from); it != g.sets->byOrder.end(); ++it) {
                const int result = attempt(it->second);
                if (result != 0)
                    return result > 0;
                if (!isSpecialA(it->second->mergeMember->profile)) {
                    m.fixedNext = true;
                    from = it->first + 1;
                    break;
                }
            }
            if (!m.fixedNext)
                return false;
        }
        return among(&g.sets->specialA, nullptr, from);
    case SearchKind::Plain:
        break;
    }
    for (auto it = g.sets->byOrder.lower_bound(from); it != g.sets->byOrder.end(); ++it) {
        const int result = attempt(it->second);
        if (result != 0)
            return result > 0;
    }
    return false;
}

bool PartnerIndex::search(BasicBlock *block, MergeDone *done)
{
    try {
        TailMergeMember &m = member(block);
        if (m.group == nullptr)
            return false;
        TailMergeGroup &g = *m.group;
        PendingOrders changedPartners = std::move(m.pending);
        m.pending.clear();
        MergeOrder from = m.order + 1;
        if (!m.full) {
            // Only the partners that changed since its search, then on from
            // where it stopped if that partner changed.
            std::sort(changedPartners.begin(), changedPartners.end());
            const MergeOrder stop = m.stop;
            bool stopChanged = false;
            for (MergeOrder order : changedPartners) {
                if (order == stop)
                    stopChanged = true;
                if (order >= stop)
                    break;
                BasicBlock *partner = g.at(order);
                if (partner == nullptr)
                    continue;
                const MergeOutcome outcome = mergePair(block, partner, done);
                if (outcome == MergeOutcome::Merged)
                    return true;
                if (outcome == MergeOutcome::NextBlock) {
                    m.stop = order;
                    registerWants(m);
                    return false;
                }
            }
            if (stop == kToTheEnd || !stopChanged)
                return false;
            from = stop;
        }
        m.full = false;
        m.stop = kToTheEnd;
        if (searchFrom(m, g, from, done))
            return true;
        registerWants(m);
        return false;
    } catch (const std::bad_alloc &) {
        raiseOutOfMemory();
    }
}
