// Singly linked list of fixed-size payloads (see itemlist.h).
#include "itemlist.h"

#include <cstddef>
#include <cstdlib>

#include "sizedpools.h"
#include "tqassert.h"

// Links run forwards only, so inserting after or removing a given node has to walk from the first
// one.
struct ItemListNode {
    ItemListNode *next;
};

namespace {

// The payload starts right after the next link, rounded up so that any type
// can be stored in it.
constexpr std::size_t kPayloadOffset =
    (sizeof(ItemListNode) + alignof(std::max_align_t) - 1) / alignof(std::max_align_t) *
    alignof(std::max_align_t);

// Null passes through, so the first, last and next lookups give null at the end of a list or on an
// empty one.
void *payloadOf(ItemListNode *node)
{
    return node ? reinterpret_cast<unsigned char *>(node) + kPayloadOffset : nullptr;
}

// Inverse of payloadOf. The argument must be the exact non-null pointer a list function returned,
// not an address inside the payload.
ItemListNode *nodeOf(const void *payload)
{
    return reinterpret_cast<ItemListNode *>(
        const_cast<unsigned char *>(static_cast<const unsigned char *>(payload)) - kPayloadOffset);
}

// The nodes of every list: made and freed by the thousand (a scope's
// symbols), so they come from pools.
SizedPools sNodes;

ItemListNode *newNode(const ItemList *list)
{
    return static_cast<ItemListNode *>(sNodes.make(kPayloadOffset + list->elementSize));
}

} // namespace

ItemList *listCreate(uint32_t elementSize)
{
    // Zeroed memory is already a valid empty list: count 0 and both ends null.
    ItemList *list = static_cast<ItemList *>(std::calloc(1, sizeof(ItemList)));
    if (list)
        list->elementSize = elementSize;
    return list;
}

void listDestroy(ItemList *list, ItemCallback callback)
{
    if (!list)
        return;
    listClear(list, callback);
    std::free(list);
}

void listClear(ItemList *list, ItemCallback callback)
{
    TQ_ASSERT(list != nullptr);
    ItemListNode *node = list->first;
    while (node) {
        // Read before the node is freed.
        ItemListNode *next = node->next;
        if (callback)
            callback(payloadOf(node));
        SizedPools::free(node);
        node = next;
    }
    list->first = nullptr;
    list->last = nullptr;
    list->count = 0;
}

void *listAppend(ItemList *list)
{
    TQ_ASSERT(list != nullptr);
    ItemListNode *node = newNode(list);
    if (!node)
        return nullptr;
    // A null last means the list is empty, so the new node becomes the first as well.
    if (list->last)
        list->last->next = node;
    else
        list->first = node;
    list->last = node;
    list->count++;
    return payloadOf(node);
}

void *listPrepend(ItemList *list)
{
    TQ_ASSERT(list != nullptr);
    ItemListNode *node = newNode(list);
    if (!node)
        return nullptr;
    node->next = list->first;
    list->first = node;
    // Only an empty list has no last node; the new node is then both ends.
    if (!list->last)
        list->last = node;
    list->count++;
    return payloadOf(node);
}

void *listInsertAfter(ItemList *list, void *payload)
{
    TQ_ASSERT(list != nullptr);
    if (!payload)
        return listPrepend(list);
    ItemListNode *target = nodeOf(payload);
    ItemListNode *node = list->first;
    // The walk compares addresses only, so a payload from another list is rejected without its
    // node being read or changed.
    while (node && node != target)
        node = node->next;
    if (!node)
        return nullptr;
    ItemListNode *added = newNode(list);
    if (!added)
        return nullptr;
    added->next = node->next;
    node->next = added;
    // Without this, the next listAppend would hang its node on the old tail and cut off the one
    // just added.
    if (list->last == node)
        list->last = added;
    list->count++;
    return payloadOf(added);
}

void *listFirst(const ItemList *list)
{
    TQ_ASSERT(list != nullptr);
    return payloadOf(list->first);
}

void *listLast(const ItemList *list)
{
    TQ_ASSERT(list != nullptr);
    return payloadOf(list->last);
}

// Needs no list, only a live node: a loop that removes items must fetch the next payload before it
// removes the current one.
void *listNext(const void *payload)
{
    if (!payload)
        return nullptr;
    return payloadOf(nodeOf(payload)->next);
}

void *listFind(const ItemList *list, const void *key, ItemCompare compare)
{
    TQ_ASSERT(list != nullptr && compare != nullptr);
    for (ItemListNode *node = list->first; node; node = node->next) {
        void *payload = payloadOf(node);
        // The payload comes first and the key second, the reverse of a hash table's compare
        // function.
        if (compare(payload, key) == 0)
            return payload;
    }
    return nullptr;
}

void listRemoveFirst(ItemList *list)
{
    TQ_ASSERT(list != nullptr);
    ItemListNode *node = list->first;
    if (!node)
        return;
    list->first = node->next;
    // When the only node goes, last must be cleared too, or listAppend would write into the freed
    // node.
    if (!list->first)
        list->last = nullptr;
    list->count--;
    SizedPools::free(node);
}

void listRemove(ItemList *list, void *payload)
{
    TQ_ASSERT(list != nullptr);
    if (!payload)
        return;
    ItemListNode *target = nodeOf(payload);
    ItemListNode *previous = nullptr;
    ItemListNode *node = list->first;
    while (node && node != target) {
        previous = node;
        node = node->next;
    }
    if (!node)
        return;
    if (previous)
        previous->next = node->next;
    else
        list->first = node->next;
    // Removing C from A, B, C moves last back to B. Removing a sole node finds previous null, so
    // both ends become null.
    if (list->last == node)
        list->last = previous;
    list->count--;
    SizedPools::free(node);
}
