// Hidden-name sets as shared persistent lists (see hidden.h).
//
// The sets alive form a tree: each node adds one name to the set of its
// parent, and a set holds no name twice, so a node's depth is the number of
// names in its set. Every node also keeps a jump pointer to an ancestor,
// chosen so that any ancestor is reached in logarithmically many steps; the
// depth a jump leads to depends only on the depth it starts from, so two
// nodes of equal depth jump in step (used to find where two sets part).
// Each name keeps the list of the nodes alive that add it: a name hidden
// nowhere is answered at once, and a name added by few nodes is tested by
// asking whether one of them lies on the set's path to the root.
#include "hidden.h"

#include "tqassert.h"

#include <algorithm>
#include <unordered_map>
#include <utility>

namespace {

struct name_entry {
    const std::string *name = nullptr; // the key of the entry
    hidden_names::node *live = nullptr; // the nodes alive that add the name
    size_t live_count = 0;
};

// Names added by some node alive; an entry goes with its last node.
std::unordered_map<std::string, name_entry> s_names;

} // namespace

struct hidden_names::node {
    size_t refs = 1;
    size_t depth = 0;
    name_entry *name = nullptr;
    node *parent = nullptr; // holds a reference
    node *jump = nullptr;   // an ancestor (or null, the empty set); no reference
    node *prev_same = nullptr;
    node *next_same = nullptr;
};

namespace {

using node = hidden_names::node;

size_t depth_of(const node *n) { return n ? n->depth : 0; }

// The ancestor-or-self of n with the given depth (null for depth 0).
node *ancestor_at(node *n, size_t depth)
{
    TQ_ASSERT(depth <= depth_of(n));
    while (n && n->depth > depth)
        n = depth_of(n->jump) >= depth ? n->jump : n->parent;
    return n;
}

bool is_ancestor_or_self(node *a, node *n) { return a->depth <= depth_of(n) && ancestor_at(n, a->depth) == a; }

size_t log2_ceil(size_t n)
{
    size_t bits = 0;
    while ((size_t{1} << bits) < n && bits < 63)
        ++bits;
    return bits;
}

bool set_holds(node *set, const name_entry *e)
{
    if (!set || e->live_count == 0)
        return false;
    // A test of one node costs about log2(depth) jumps.
    if (e->live_count * (log2_ceil(set->depth) + 1) < set->depth) {
        for (node *u = e->live; u; u = u->next_same)
            if (is_ancestor_or_self(u, set))
                return true;
        return false;
    }
    for (node *u = set; u; u = u->parent)
        if (u->name == e)
            return true;
    return false;
}

// A new node adding e to parent (which must not hold it); the caller owns
// the reference returned.
node *make_node(node *parent, name_entry *e)
{
    node *n = new node;
    n->depth = depth_of(parent) + 1;
    n->name = e;
    n->parent = parent;
    if (parent) {
        ++parent->refs;
        node *j = parent->jump;
        node *jj = j ? j->jump : nullptr;
        n->jump = parent->depth - depth_of(j) == depth_of(j) - depth_of(jj) ? jj : parent;
    }
    n->next_same = e->live;
    if (e->live)
        e->live->prev_same = n;
    e->live = n;
    ++e->live_count;
    return n;
}

// Drops one reference; releases the nodes no set needs any more, without
// recursion (a list may be tens of thousands of nodes long).
void release(node *n)
{
    while (n && --n->refs == 0) {
        name_entry *e = n->name;
        if (n->prev_same)
            n->prev_same->next_same = n->next_same;
        else
            e->live = n->next_same;
        if (n->next_same)
            n->next_same->prev_same = n->prev_same;
        if (--e->live_count == 0) {
            TQ_ASSERT(e->live == nullptr);
            std::string key = *e->name; // the entry's own key goes with it
            s_names.erase(key);
        }
        node *parent = n->parent;
        delete n;
        n = parent;
    }
}

name_entry &entry_for(const std::string &name)
{
    auto it = s_names.try_emplace(name).first;
    it->second.name = &it->first;
    return it->second;
}

} // namespace

hidden_names::hidden_names(node *n) : m_node(n)
{
    if (n)
        ++n->refs;
}

hidden_names::hidden_names(const hidden_names &other) : hidden_names(other.m_node) {}

hidden_names::hidden_names(hidden_names &&other) noexcept : m_node(other.m_node) { other.m_node = nullptr; }

hidden_names &hidden_names::operator=(const hidden_names &other)
{
    if (other.m_node)
        ++other.m_node->refs;
    release(m_node);
    m_node = other.m_node;
    return *this;
}

hidden_names &hidden_names::operator=(hidden_names &&other) noexcept
{
    if (this != &other) {
        release(m_node);
        m_node = other.m_node;
        other.m_node = nullptr;
    }
    return *this;
}

hidden_names::~hidden_names() { release(m_node); }

size_t hidden_names::size() const { return depth_of(m_node); }

bool hidden_names::contains(const std::string &name) const
{
    if (!m_node)
        return false;
    auto it = s_names.find(name);
    return it != s_names.end() && set_holds(m_node, &it->second);
}

hidden_names hidden_names::with(const std::string &name) const
{
    name_entry &e = entry_for(name);
    if (set_holds(m_node, &e))
        return *this;
    hidden_names result;
    result.m_node = make_node(m_node, &e);
    return result;
}

std::vector<std::string> hidden_names::names() const
{
    std::vector<std::string> names;
    for (node *u = m_node; u; u = u->parent)
        names.push_back(*u->name->name);
    std::sort(names.begin(), names.end());
    return names;
}

hidden_names common_names(const hidden_names &a, const hidden_names &b)
{
    node *x = a.m_node;
    node *y = b.m_node;
    if (!x || !y)
        return hidden_names();
    if (x == y)
        return a;
    // Bring both to the same depth: when they meet, one set extends the
    // other, and the smaller is the intersection.
    node *xs = x->depth > y->depth ? ancestor_at(x, y->depth) : x;
    node *ys = y->depth > x->depth ? ancestor_at(y, x->depth) : y;
    if (xs == ys)
        return x->depth <= y->depth ? a : b;
    // Otherwise climb to the set both extend, then add the names that both
    // branches above it add.
    while (xs != ys) {
        if (xs->jump != ys->jump) {
            xs = xs->jump;
            ys = ys->jump;
        } else {
            xs = xs->parent;
            ys = ys->parent;
        }
    }
    node *base = xs;
    hidden_names result(base);
    for (node *u = x; u != base; u = u->parent) {
        if (!set_holds(y, u->name))
            continue;
        // The names along one list are distinct and none is in the common
        // part, so the result holds no name twice.
        node *n = make_node(result.m_node, u->name);
        release(result.m_node);
        result.m_node = n;
    }
    return result;
}

hidden_names all_names(const hidden_names &a, const hidden_names &b)
{
    hidden_names common = common_names(a, b);
    if (common.same_as(b))
        return a;
    if (common.same_as(a))
        return b;
    hidden_names result = a;
    for (node *u = b.m_node; u; u = u->parent)
        result = result.with(*u->name->name);
    return result;
}
