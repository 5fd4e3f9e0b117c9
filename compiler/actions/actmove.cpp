// Actions of the assignments (actmove.h).
#include "actmove.h"

#include "actobject.h"
#include "gendalvo.h"
#include "gendalvo16.h"
#include "targetsymbols.h"

namespace {

SymOffset object(PcodellNode *p)
{
    return kid(p, Kid::L)->loc;
}

int32_t frameOffset(PcodellNode *p)
{
    return kid(p, Kid::L)->loc.offset;
}

SymOffset source(PcodellNode *p)
{
    return kid(p, Kid::R)->result;
}

}  // namespace

void actStoreW(PcodellNode *p, int32_t a)
{
    selectBank(object(p), a, p->pos);
    emitMovwf(object(p), a, p->pos);
}

void actCopyToObject(PcodellNode *p, int32_t n)
{
    p->result = object(p);
    genCopyBytes(source(p), object(p), widthOf(p, n), p->pos);
}

void actComputeIntoObject(PcodellNode *p)
{
    kid(p, Kid::R)->dest = object(p);
}

void actFrameStoreConst(PcodellNode *p, int32_t keep)
{
    const ConstValue &k = carried(kid(p, Kid::R));
    if (keep != 0)
        p->operand = k;
    gen8FrameStoreLiteral(frameOffset(p), constInt8(k), p->pos);
}

void actFrameStoreByte(PcodellNode *p)
{
    gen8StoreFrame(frameOffset(p), source(p), p->pos);
}

void actFrameStoreByteToW(PcodellNode *p)
{
    emitMovlw(frameOffset(p), p->pos);
    emitMovff(source(p), reg(tsPLUSW2), p->pos);
    emitMovf(reg(tsPLUSW2), ACCESS_BANK, p->pos);
}

void actFrameStoreByteToDest(PcodellNode *p)
{
    emitMovlw(frameOffset(p), p->pos);
    emitMovff(source(p), reg(tsPLUSW2), p->pos);
    emitMovff(reg(tsPLUSW2), p->dest, p->pos);
}
