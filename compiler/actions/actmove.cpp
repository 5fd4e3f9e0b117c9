// Actions of the assignments (actmove.h).
#include "actmove.h"

#include "actoverlap.h"
#include "gendalvo.h"
#include "gendalvo16.h"
#include "gendalvoptr.h"
#include "genframe.h"
#include "selector.h"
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

// A volatile object that takes a computed value through a temporary: a
// sequence computing in place may write its destination more than once, or
// read it. A structure a call returns is copied into it once, byte by byte,
// and goes there straight (the translation holds the call's value in the
// frame where the assignment's value is used: it is not read back).
// So does a value that reads bytes of a union the target covers in part
// (actoverlap.h).
bool computesThroughTemp(PcodellNode *p)
{
    if (isVolatileNode(kid(p, Kid::L)) && kid(p, Kid::R)->opcode != I_CALLX)
        return true;
    return valueReadsAcrossTarget(kid(p, Kid::R), object(p), p->size);
}

}  // namespace

void actStoreConst(PcodellNode *p, int32_t n, int32_t a)
{
    p->operand = carried(kid(p, Kid::R));
    selectBank(object(p), a, p->pos);
    storeConstant(object(p), a, n, p->operand, p->pos);
}

void actStoreW(PcodellNode *p, int32_t a)
{
    selectBank(object(p), a, p->pos);
    emitMovwf(object(p), a, p->pos);
}

void actCopyToObject(PcodellNode *p, int32_t n)
{
    // The value of an assignment to a volatile object is the value written,
    // not the object read again (unless the value is a volatile object too:
    // then one of the two is read again).
    const bool readsBack = !isVolatileNode(kid(p, Kid::L)) || isVolatileRead(kid(p, Kid::R));
    p->result = readsBack ? object(p) : source(p);
    genCopyBytes(source(p), object(p), widthOf(p, n), p->pos);
}

void actComputeIntoObject(PcodellNode *p)
{
    if (computesThroughTemp(p)) {
        allocTempForNode(p, p->size);
        kid(p, Kid::R)->dest = p->temp;
        return;
    }
    kid(p, Kid::R)->dest = object(p);
}

void actComputeStraightIntoObject(PcodellNode *p)
{
    kid(p, Kid::R)->dest = object(p);
}

void actStoreComputed(PcodellNode *p)
{
    if (!computesThroughTemp(p)) {
        p->result = object(p);
        return;
    }
    genCopyBytes(p->temp, object(p), p->size, p->pos);
    p->result = p->temp;
}

namespace {

// TBLWT*+ after every byte but the last, TBLWT* after the last.
void tableWrite(int32_t i, int32_t n, SourcePos pos)
{
    if (i < n - 1)
        emitTblwtPostinc(pos);
    else
        emitTblwt(pos);
}

}  // namespace

void actStoreRom(PcodellNode *p, int32_t n, int32_t bytes)
{
    const SymOffset obj = object(p);
    p->result = source(p);
    genLoadAddress(reg(tsTBLPTRL), obj.sym, obj.offset, bytes, ACCESS_BANK, p->pos);
    for (int32_t i = 0; i < n; ++i) {
        emitMovff(source(p) + i, reg(tsTABLAT), p->pos);
        tableWrite(i, n, p->pos);
    }
}

void actStoreRomConst(PcodellNode *p, int32_t n)
{
    p->operand = carried(kid(p, Kid::R));
    const uint32_t k = static_cast<uint32_t>(constOfWidth(p->operand, n));
    for (int32_t i = 0; i < n; ++i) {
        gen8StoreLiteral(reg(tsTABLAT), ACCESS_BANK, static_cast<int32_t>(k >> (8 * i) & 0xFF), p->pos);
        tableWrite(i, n, p->pos);
    }
}

void actFrameStoreConst(PcodellNode *p, int32_t keep)
{
    const ConstValue &k = carried(kid(p, Kid::R));
    if (keep != 0)
        p->operand = k;
    gen8FrameStoreLiteral(frameOffset(p), constInt8(k), p->pos);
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

void actFrameStore(PcodellNode *p, int32_t n, int32_t toDest)
{
    const int32_t count = widthOf(p, n);
    SymOffset from = source(p);
    if (toDest != 0) {
        genCopyBytes(from, p->dest, count, p->pos);
        if (n != kSizeX)
            from = p->dest;
    }
    if (n == kSizeX)
        genCopyToFrame(frameOffset(p), from, count, p->pos);
    else
        storeToFrame(frameOffset(p), from, count, p->pos);
}

void actInitAuto(PcodellNode *p)
{
    genInitAutoVariable(frameOffset(p), p->data.expr.init, p->pos);
}
