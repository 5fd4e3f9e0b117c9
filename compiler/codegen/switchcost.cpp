// The matcher's switch costs: counts over the case list of a switch table.
#include "switchcost.h"

#include <cstdint>

#include "tqassert.h"
#include "trnswitch.h"

namespace {

// The sum over the cases of what `perCase` charges for a case value, held at
// kSwitchCostLimit (the walk stops there).
template <typename PerCase>
int casesCost(const SwitchRecord *table, PerCase perCase)
{
    TQ_ASSERT(table != nullptr);
    int cost = 0;
    for (const CaseEntry *entry = table->cases; entry != nullptr; entry = entry->next) {
        cost += perCase(entry->value);
        if (cost >= kSwitchCostLimit)
            return kSwitchCostLimit;
    }
    return cost;
}

}  // namespace

int gen8SwitchCost(const SwitchRecord *table)
{
    return casesCost(table, [](uint32_t) { return 3; });
}

int gen16SwitchCost(const SwitchRecord *table)
{
    return casesCost(table, [](uint32_t value) { return (value & 0xFF00u) != 0 ? 5 : 4; });
}

int gen24SwitchCost(const SwitchRecord *table)
{
    return casesCost(table, [](uint32_t) { return 8; });
}

int gen32SwitchCost(const SwitchRecord *table)
{
    return casesCost(table, [](uint32_t) { return 10; });
}
