// The switch on a byte value: compare-and-branch through W.
#include "gen8switch.h"

#include <cstdint>

#include "gendalvo16.h"
#include "olayer.h"
#include "trnswitch.h"

void gen8Switch(const SwitchRecord *table, SourcePos pos)
{
    // W holds the switch value XOR the previous case value.
    uint32_t previous = 0;
    for (const CaseEntry *c = table->cases; c != nullptr; c = c->next) {
        emitXorlw(static_cast<int32_t>((previous ^ c->value) & 0xFF), pos);
        ocAddBzTo(c->label, pos);
        previous = c->value;
    }
    ocAddBranchTo(table->defaultLabel != nullptr ? table->defaultLabel : table->exitLabel, pos);
}
