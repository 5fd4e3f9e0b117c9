// Actions of the switch statements (actswitch.h).
#include "actswitch.h"

#include "gen16seq.h"
#include "gen24seq.h"
#include "genwideseq.h"
#include "gen32seq.h"
#include "gen8switch.h"
#include "trnswitch.h"

namespace {

// Hands a switch node's case table to the dispatch sequence for its controlling value, taken from
// W or from the left kid's result. Both actions get the table through one asserting helper.
const SwitchRecord *table(const PcodellNode *p)
{
    TQ_ASSERT(p->data.sw.table != nullptr);
    return p->data.sw.table;
}

}  // namespace

void actSwitchW(PcodellNode *p)
{
    gen8Switch(table(p), p->pos);
}

void actSwitchValue(PcodellNode *p, int32_t n, int32_t a)
{
    const SymOffset x = kid(p, Kid::L)->result;
    selectBank(x, a, p->pos);
    switch (n) {
    case 2:
        gen16Switch(x, a, table(p), p->pos);
        return;
    case 3:
    case 4:
        wideSwitch(n, x, a, table(p), p->pos);
        return;
    }
    // Width 1 fails here, since a byte switch goes through actSwitchW.
    TQ_ASSERT(n >= 2 && n <= 4);
}
