// Actions of the temporary rules (acttemp.h).
#include "acttemp.h"

#include "selector.h"

void actIntoTemp(PcodellNode *p, int32_t n)
{
    allocTempForNode(p, widthOf(p, n));
    p->dest = p->temp;
}
