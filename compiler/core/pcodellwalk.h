// A walk over a p-code tree that keeps a stack of its own: an expression can
// nest deeper than the call stack goes, so the walks that only ask a question
// of every node use this instead of recursion.
#ifndef PCODELLWALK_H
#define PCODELLWALK_H

#include <vector>

#include "pcodell.h"

// Whether `test` holds for some node of the tree under `root` (none when
// `root` is null). Nodes are visited parent first, then the left subtree,
// then the right; the walk stops at the first node that passes.
template <class Test>
bool anyPcodellNode(const PcodellNode *root, Test test)
{
    std::vector<const PcodellNode *> pending;
    if (root != nullptr)
        pending.push_back(root);
    while (!pending.empty()) {
        const PcodellNode *node = pending.back();
        pending.pop_back();
        if (test(node))
            return true;
        if (node->right != nullptr)
            pending.push_back(node->right);
        if (node->left != nullptr)
            pending.push_back(node->left);
    }
    return false;
}

#endif
