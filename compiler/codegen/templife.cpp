// The lifetimes of the temporaries owned by nodes (templife.h).
#include "templife.h"

#include "gendalvotmp.h"
#include "tqassert.h"

namespace {

struct Owned {
    const PcodellNode *owner;   // null: kept until the statement ends
    SymtblEntry *block;         // the temporary-data block it lies in
    uint32_t offset;
    uint32_t n;
    uint32_t resets;            // tempResetCount when it was taken
    bool postponed;             // set aside: its bytes are free until tempLifePlace
};

// The owned temporaries of the statement, in the order taken; an ending
// rule application drops those it frees from the end of the list.
std::vector<Owned> sOwned;

// Set-aside temporaries, the latest last: a kid's are placed again before
// its parent's. Each is an index into sOwned, below the marks of every
// application that ends before it is placed again.
struct Postponed {
    const PcodellNode *node;
    std::size_t index;
};
std::vector<Postponed> sPostponed;

bool lies(SymOffset place, const Owned &t)
{
    return place.sym == t.block && place.offset >= 0 && static_cast<uint32_t>(place.offset) >= t.offset &&
           static_cast<uint32_t>(place.offset) < t.offset + t.n;
}

bool nodeReaches(const PcodellNode *node, const Owned &t)
{
    return lies(node->result, t) || lies(node->dest, t) || lies(node->loc, t) || lies(node->temp, t);
}

// The map still holds it as it was taken: no reset since, in the block in
// use.
bool current(const Owned &t)
{
    return t.resets == tempResetCount() && t.block == getTempDataSymbol();
}

bool isKid(const PcodellNode *node, PcodellNode *const *kids, int count)
{
    for (int k = 0; k < count; ++k) {
        if (kids[k] == node)
            return true;
    }
    return false;
}

// 1 when a node of the rule's pattern below node, down to its kids (kids
// included, not what lies under them), points into t; also when the pattern
// is larger than any rule's, so that nothing is set aside on a guess.
bool patternReaches(const PcodellNode *node, PcodellNode *const *kids, int count, const Owned &t)
{
    constexpr int kMost = 32;
    const PcodellNode *stack[kMost];
    int depth = 0;
    int visited = 0;
    for (const PcodellNode *below : {node->left, node->right}) {
        if (below != nullptr)
            stack[depth++] = below;
    }
    while (depth > 0) {
        const PcodellNode *n = stack[--depth];
        if (++visited > kMost || nodeReaches(n, t))
            return true;
        if (isKid(n, kids, count))
            continue;
        for (const PcodellNode *below : {n->left, n->right}) {
            if (below == nullptr)
                continue;
            if (depth == kMost)
                return true;
            stack[depth++] = below;
        }
    }
    return false;
}

} // namespace

void tempLifeReset()
{
    sOwned.clear();
    sPostponed.clear();
}

std::size_t tempLifeMark() { return sOwned.size(); }

void tempLifeOwn(const PcodellNode *node, uint32_t offset, uint32_t n)
{
    if (n == 0)
        return;
    sOwned.push_back(Owned{node, getTempDataSymbol(), offset, n, tempResetCount(), false});
}

void tempLifeEnd(const PcodellNode *node, PcodellNode *const *kids, int count, std::size_t mark, SymOffset dest)
{
    std::size_t kept = mark;
    for (std::size_t i = mark; i < sOwned.size(); ++i) {
        Owned t = sOwned[i];
        if (t.owner != nullptr && t.owner != node && !t.postponed) {
            if (!isKid(t.owner, kids, count)) {
                // Not a kid of this rule: its reader is unknown here, so it
                // stays until the statement ends.
                t.owner = nullptr;
            } else if (nodeReaches(node, t) || lies(dest, t)) {
                t.owner = node;
            } else {
                if (current(t))
                    tempFree(t.offset, t.n);
                continue;
            }
        }
        sOwned[kept++] = t;
    }
    sOwned.resize(kept);
}

int tempLifePostpone(const PcodellNode *node, PcodellNode *const *kids, int count, std::size_t from)
{
    int any = 0;
    // Only the pre-actions of the node's rules ran since its first one
    // began: what was taken since is the node's.
    for (std::size_t i = from; i < sOwned.size(); ++i) {
        Owned &t = sOwned[i];
        if (t.owner != node || t.postponed || !current(t) || tempHoldsValue(t.offset) != 0 ||
            patternReaches(node, kids, count, t))
            continue;
        tempFree(t.offset, t.n);
        t.postponed = true;
        sPostponed.push_back(Postponed{node, i});
        any = 1;
    }
    return any;
}

void tempLifePlace(PcodellNode *node, std::vector<TempMove> &moves)
{
    const std::size_t first = moves.size();
    while (!sPostponed.empty() && sPostponed.back().node == node) {
        Owned &t = sOwned[sPostponed.back().index];
        sPostponed.pop_back();
        TQ_ASSERT(t.postponed && t.owner == node);
        const uint32_t to = tempAlloc(t.n);
        moves.push_back(TempMove{static_cast<int32_t>(t.offset), static_cast<int32_t>(to), t.n});
        t.offset = to;
        t.postponed = false;
    }
    const std::vector<TempMove> mine(moves.begin() + static_cast<std::ptrdiff_t>(first), moves.end());
    for (SymOffset *place : {&node->result, &node->dest, &node->loc, &node->temp})
        tempMovePlace(*place, mine);
}

void tempMovePlace(SymOffset &place, const std::vector<TempMove> &moves)
{
    if (place.sym != getTempDataSymbol())
        return;
    for (const TempMove &m : moves) {
        if (place.offset >= m.from && place.offset < m.from + static_cast<int32_t>(m.n)) {
            place.offset += m.to - m.from;
            return;
        }
    }
}
