// Actions of the conversions (actconvert.h).
#include "actconvert.h"

#include "gen24seq.h"
#include "genwideseq.h"
#include "gen16seq.h"
#include "gendalvo.h"
#include "gendalvo16.h"
#include "selector.h"

void actNarrowObject(PcodellNode *p)
{
    PcodellNode *object = kid(p, Kid::L);
    if (object->readOnce) {
        // A wide volatile object is read whole, once, though only its low
        // bytes are wanted.
        allocTempForNode(p, object->size);
        genCopyBytes(object->loc, p->temp, object->size, p->pos);
        p->loc = p->temp;
        return;
    }
    p->loc = object->loc;
}

void actNarrowValue(PcodellNode *p)
{
    p->result = kid(p, Kid::L)->result;
}

void actWidenIntoDest(PcodellNode *p)
{
    // Has to run before the kid emits its code, because the kid computes into dest; actWiden with
    // WidenFrom::Computed then finds the low bytes in place and copies nothing.
    kid(p, Kid::L)->dest = p->dest;
}

void actWiden(PcodellNode *p, WidenFrom from, int32_t s, int32_t d, int32_t isSigned, int32_t a)
{
    TQ_ASSERT(s >= 1 && s < d && d <= 4);
    const SymOffset dest = p->dest;
    selectBank(dest, a, p->pos);
    if (from == WidenFrom::Value)
        genCopyBytes(kid(p, Kid::L)->result, dest, s, p->pos);
    if (isSigned != 0) {
        // The sign comes from the destination's own byte s - 1, so the low bytes must be there
        // already: widening 1 byte to 4 tests dest+0 and fills dest+1 to dest+3.
        genSignExtend(dest, a, s - 1, d - s, p->pos);
        return;
    }
    // The assertion above keeps d - s within 1 to 3, so these cases cover every unsigned widening.
    switch (d - s) {
    case 1:
        gen8StoreLiteral(dest + s, a, 0, p->pos);
        return;
    case 2:
        gen16StoreLiteral(dest + s, a, 0, p->pos);
        return;
    case 3:
        wideStoreLiteral(3, dest + s, a, 0, p->pos);
        return;
    }
}

void actFoldConstant(PcodellNode *p)
{
    p->operand = convertConstant(carried(kid(p, Kid::L)), pcodellType(p));
}
