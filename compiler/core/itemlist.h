// ItemList: a singly linked list whose nodes carry a zero-filled payload of a
// size fixed per list. Every function takes and returns payload pointers; the
// node of a payload sits directly in front of it.
#ifndef ITEMLIST_H
#define ITEMLIST_H

#include <cstdint>

struct ItemListNode;

struct ItemList {
    uint32_t count;         // number of nodes
    uint32_t elementSize;   // payload size of every node, in bytes
    ItemListNode *first;    // first node or null
    ItemListNode *last;     // last node or null
};

// Called with a node's payload before the node is freed.
typedef void (*ItemCallback)(void *payload);
// Returns 0 when the payload matches the key.
typedef int (*ItemCompare)(const void *payload, const void *key);

// A new empty list, or null when memory is exhausted.
ItemList *listCreate(uint32_t elementSize);
// listClear, then frees the head. A null list is ignored.
void listDestroy(ItemList *list, ItemCallback callback);
// Frees every node (calling the callback with its payload first, when given);
// the list is left empty.
void listClear(ItemList *list, ItemCallback callback);

// Add a zero-filled node at the end / the front and return its payload. Nodes
// come from pools (sizedpools.h); exhausted memory raises the fatal
// diagnostic 101.
void *listAppend(ItemList *list);
void *listPrepend(ItemList *list);
// With a null payload the same as listPrepend; otherwise adds a node directly
// after the node of the payload. Null when the payload is not in the list.
void *listInsertAfter(ItemList *list, void *payload);

void *listFirst(const ItemList *list);
void *listLast(const ItemList *list);
// Payload of the following node, or null after the last.
void *listNext(const void *payload);
// First payload for which compare(payload, key) is 0, or null.
void *listFind(const ItemList *list, const void *key, ItemCompare compare);

// Unlinks and frees the first node; an empty list stays as it is.
void listRemoveFirst(ItemList *list);
// Unlinks and frees the node of the payload; nothing when it is not in the list.
void listRemove(ItemList *list, void *payload);

#endif
