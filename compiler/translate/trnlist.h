// Building the p-code tree lists of the translation: a one-item list, and
// the join of two lists (or of a list and one more tree) in order.
#ifndef TRNLIST_H
#define TRNLIST_H

#include "pcodell.h"

namespace trn {

// A one-item list holding the tree.
inline PcodellList *single(PcodellNode *tree)
{
    return newPcodellListItem(tree);
}

// Both lists in order; either may be null.
inline PcodellList *join(PcodellList *first, PcodellList *second)
{
    if (first == nullptr)
        return second;
    if (second != nullptr)
        appendPcodellList(first, second);
    return first;
}

// The list followed by one more tree.
inline PcodellList *join(PcodellList *first, PcodellNode *tree)
{
    return join(first, single(tree));
}

} // namespace trn

#endif
