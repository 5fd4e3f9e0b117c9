// The lifetimes of the temporaries owned by nodes (templife.h).
#include "templife.h"

#include <algorithm>

#include "gendalvotmp.h"
#include "tqassert.h"

namespace {

struct Owned {
    PcodellNode *owner;         // null: kept until the statement ends
    SymtblEntry *block;         // the temporary-data block it lies in
    uint32_t offset;
    uint32_t n;
    uint32_t resets;            // tempResetCount when it was taken
    bool postponed;             // set aside: its bytes are free until tempLifePlace
    bool handed;                // a first kid computes into it: that kid's rule decides
    bool addressed;             // its address was handed on as a value (tempLifeKeepAddressed)
    PcodellNode *reader;        // addressed: the node that reads through the address, or null
    // The first kids it was handed down to, in turn: with the owner, the
    // nodes whose places lie in it while it is handed down or set aside.
    std::vector<PcodellNode *> handedTo;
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

// Temporaries handed down to a first kid (node), the latest last: the kid's
// rule decides whether they are set aside before its own kids.
std::vector<Postponed> sHanded;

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

// Which nodes of the rule's pattern below node, down to its kids (kids
// included, not what lies under them), point into t.
enum class Reach { None, FirstKid, Other };

Reach patternReaches(const PcodellNode *node, PcodellNode *const *kids, int count, const Owned &t)
{
    // A pattern larger than any rule's: nothing is set aside on a guess.
    constexpr int kMost = 32;
    const PcodellNode *stack[kMost];
    int depth = 0;
    int visited = 0;
    Reach reach = Reach::None;
    for (const PcodellNode *below : {node->left, node->right}) {
        if (below != nullptr)
            stack[depth++] = below;
    }
    while (depth > 0) {
        const PcodellNode *n = stack[--depth];
        if (++visited > kMost)
            return Reach::Other;
        if (nodeReaches(n, t)) {
            if (count == 0 || n != kids[0])
                return Reach::Other;
            reach = Reach::FirstKid;
        }
        if (isKid(n, kids, count))
            continue;
        for (const PcodellNode *below : {n->left, n->right}) {
            if (below == nullptr)
                continue;
            if (depth == kMost)
                return Reach::Other;
            stack[depth++] = below;
        }
    }
    return reach;
}

// Decides for a temporary of node (its own, or handed down to it) before
// node's first kid: set aside when no node below points into it, handed
// down when only the first kid does (the kid computes into it: the kid's
// own kids may use its bytes until the kid needs it), else kept.
int postponeOrHand(std::size_t index, const PcodellNode *node, PcodellNode *const *kids, int count)
{
    Owned &t = sOwned[index];
    t.handed = false;
    if (t.postponed || !current(t) || tempHoldsValue(t.offset) != 0)
        return 0;
    switch (patternReaches(node, kids, count, t)) {
    case Reach::None:
        tempFree(t.offset, t.n);
        t.postponed = true;
        sPostponed.push_back(Postponed{node, index});
        return 1;
    case Reach::FirstKid:
        t.handed = true;
        t.handedTo.push_back(kids[0]);
        sHanded.push_back(Postponed{kids[0], index});
        return 0;
    case Reach::Other:
        break;
    }
    return 0;
}

} // namespace

void tempLifeReset()
{
    sOwned.clear();
    sPostponed.clear();
    sHanded.clear();
}

std::size_t tempLifeMark() { return sOwned.size(); }

void tempLifeOwn(PcodellNode *node, uint32_t offset, uint32_t n)
{
    if (n == 0)
        return;
    sOwned.push_back(Owned{node, getTempDataSymbol(), offset, n, tempResetCount(), false, false, false, nullptr, {}});
}

void tempLifeEnd(PcodellNode *node, PcodellNode *const *kids, int count, std::size_t mark, SymOffset dest)
{
    // What was handed down to the node and not decided (its rule has no
    // kids) keeps its bytes.
    while (!sHanded.empty() && sHanded.back().node == node) {
        sOwned[sHanded.back().index].handed = false;
        sHanded.pop_back();
    }
    std::size_t kept = mark;
    for (std::size_t i = mark; i < sOwned.size(); ++i) {
        Owned &t = sOwned[i];
        if (t.addressed && t.reader != nullptr) {
            // Read through its address until the reader's application
            // ends; the reader owns it from then on.
            if (t.reader == node) {
                t.owner = node;
                t.addressed = false;
                t.reader = nullptr;
            }
        } else if (t.owner != nullptr && t.owner != node && !t.postponed) {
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
        if (kept != i)
            sOwned[kept] = std::move(t);
        ++kept;
    }
    sOwned.resize(kept);
}

int tempLifePostpone(const PcodellNode *node, PcodellNode *const *kids, int count, std::size_t from)
{
    int any = 0;
    // What the node's parent handed down to it: only the node's pre-actions
    // ran since, so it is on top.
    while (!sHanded.empty() && sHanded.back().node == node) {
        const std::size_t index = sHanded.back().index;
        sHanded.pop_back();
        any |= postponeOrHand(index, node, kids, count);
    }
    // Only the pre-actions of the node's rules ran since its first one
    // began: what was taken since is the node's.
    const std::size_t end = sOwned.size();
    for (std::size_t i = from; i < end; ++i) {
        if (sOwned[i].owner == node && !sOwned[i].handed)
            any |= postponeOrHand(i, node, kids, count);
    }
    return any;
}

void tempLifeKeepAddressed(SymOffset place, PcodellNode *reader)
{
    for (Owned &t : sOwned) {
        if (current(t) && !t.postponed && lies(place, t)) {
            t.owner = nullptr;
            t.addressed = true;
            t.reader = reader;
            return;
        }
    }
}

void tempLifeAddressedPlaces(std::vector<SymOffset> &out)
{
    for (const Owned &t : sOwned) {
        if (t.addressed && current(t))
            out.push_back(symAt(t.block, static_cast<int32_t>(t.offset)));
    }
}

void tempLifePlace(const PcodellNode *node, std::vector<TempMove> &moves, std::vector<PcodellNode *> &holders)
{
    while (!sPostponed.empty() && sPostponed.back().node == node) {
        Owned &t = sOwned[sPostponed.back().index];
        sPostponed.pop_back();
        TQ_ASSERT(t.postponed && (t.handedTo.empty() ? t.owner : t.handedTo.back()) == node);
        const uint32_t to = tempAlloc(t.n);
        moves.push_back(TempMove{static_cast<int32_t>(t.offset), static_cast<int32_t>(to), t.n});
        t.offset = to;
        t.postponed = false;
        t.handedTo.insert(t.handedTo.begin(), t.owner);
        for (PcodellNode *holder : t.handedTo) {
            if (std::find(holders.begin(), holders.end(), holder) == holders.end())
                holders.push_back(holder);
        }
        t.handedTo.clear();
    }
    // The holders are the nodes of the applications under way from each
    // owner's down to node's: their places move, each at most once (a new
    // place may lie where another temporary was).
    for (PcodellNode *holder : holders) {
        for (SymOffset *place : {&holder->result, &holder->dest, &holder->loc, &holder->temp})
            tempMovePlace(*place, moves);
    }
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
