// The items of a declaration's initializer as the tree grammar collects them.
#include "lifepool.h"
#include "pcodell.h"
#include "trncall.h"

namespace {

LifePool<InitItem> sItems;

InitItem *newItem(uint8_t type, PcodellNode *tree, SourcePos pos)
{
    InitItem *item = sItems.make();
    item->type = type;
    item->tree = tree;
    item->pos = pos;
    return item;
}

// The last item of a chain: joins keep it on the chain's first item, so
// long lists are joined in constant time.
InitItem *lastOf(InitItem *items)
{
    InitItem *last = items->last != nullptr ? items->last : items;
    while (last->next != nullptr)
        last = last->next;
    return last;
}

} // namespace

InitItem *newExprInitItem(PcodellNode *tree)
{
    return newItem(INIT_EXPRESSION, tree, tree != nullptr ? tree->pos : SourcePos{});
}

InitItem *joinInitItems(InitItem *first, InitItem *rest, int braced)
{
    InitItem *items = first;
    if (items == nullptr) {
        items = rest;
    } else if (rest != nullptr) {
        InitItem *end = lastOf(rest);
        lastOf(items)->next = rest;
        items->last = end;
    }
    if (!braced)
        return items;
    SourcePos pos = items != nullptr ? items->pos : SourcePos{};
    InitItem *open = newItem(INIT_OPEN_BRACE, nullptr, pos);
    InitItem *close = newItem(INIT_CLOSE_BRACE, nullptr, pos);
    if (items != nullptr) {
        lastOf(items)->next = close;
        open->next = items;
    } else {
        open->next = close;
    }
    open->last = close;
    return open;
}

void dropInitItems(InitItem *items)
{
    for (InitItem *item = items; item != nullptr; item = item->next) {
        freePcodellTree(item->tree);
        item->tree = nullptr;
    }
}
