/*
 * Singly linked list of 16-bit values; its length comes from following next to null, so an empty
 * list gives 0.
 */
#ifndef UTIL_LIST_H
#define UTIL_LIST_H

#include <util/types.h>

struct node {
    struct node *next;
    u16 value;
};

#define LIST_FOR_EACH(it, head) \
    for ((it) = (head); (it) != 0; \
         (it) = (it)->next)

static int list_length(struct node *head)
{
    struct node *it;
    int n = 0;
    LIST_FOR_EACH(it, head)
        n++;
    return n;
}

#endif
