// The costs of the switch sequences that the tree matcher adds to the switch
// rules while it labels a tree: program words per case of the switch table,
// one less than the instructions each case emits.
#ifndef SWITCHCOST_H
#define SWITCHCOST_H

struct SwitchRecord;

// Every cost is held at this limit, so that a switch rule's sum (the limit,
// the value's cost, 1 for a banked value and one failed condition below)
// stays under the matcher's no-derivation cost and a switch of thousands of
// cases is still covered. It changes no choice between the switch rules of
// one width: they all add the same function of the same table.
constexpr int kSwitchCostLimit = 16000;

// Switch on a byte in W: 3 per case.
int gen8SwitchCost(const SwitchRecord *table);

// Switch on a 16-bit value: 4 per case, 5 for a case whose value has a bit
// set among bits 8 to 15.
int gen16SwitchCost(const SwitchRecord *table);

// Switch on a 24-bit value: 8 per case.
int gen24SwitchCost(const SwitchRecord *table);

// Switch on a 32-bit value: 10 per case.
int gen32SwitchCost(const SwitchRecord *table);

#endif
