// The family functions and cost helpers that the test grammar's rules name.
#ifndef TGFAMILIES_H
#define TGFAMILIES_H

struct PcodellNode;

// Records the call: the rule and the slot (1 pre, 2 in, 3 post).
void tgLog(PcodellNode *node, int rule, int slot);
// 0 when the node's size is 1, else the penalty 10000.
int tgPenalty(const PcodellNode *node);
// The byte of a constant node, unsigned.
int tgByte(const PcodellNode *node);

#endif
