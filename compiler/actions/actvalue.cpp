// Actions of the value rules (actvalue.h).
#include "actvalue.h"

#include "gendalvo.h"
#include "genfstep.h"
#include "gendalvo16.h"
#include "targetsymbols.h"

// Moves values between the places where rules leave them: some actions only repoint p->result or
// fill p->operand, others emit code into W or p->dest. The field an action reads must therefore be
// set before it runs. The discard actions emit a read only for a volatile object that is still
// unread.
void actValueOf(PcodellNode *p, Kid from)
{
    p->result = kid(p, from)->result;
}

namespace {

// A read of a volatile object in data memory that left its value in place.
bool isUnreadVolatileObject(const PcodellNode *p)
{
    // The range test needs these opcodes to be consecutive.
    return p->opcode >= I_IND8RAM8 && p->opcode <= I_INDXRAM16 && (isVolatileNode(p) || isVolatileRead(p));
}

} // namespace

void actDiscardedRead(PcodellNode *p, int32_t n)
{
    if (!isUnreadVolatileObject(p) || !(p->result == p->loc))
        return;
    // This split needs the RAM8 opcodes to come before the RAM16 ones.
    const int32_t a = p->opcode <= I_INDXRAM8 ? ACCESS_BANK : BANKED;
    selectBank(p->loc, a, p->pos);
    for (int32_t i = 0; i < n; ++i)
        emitMovf(p->loc + i, a, p->pos);
}

void actDiscardedReadAtFsr0(PcodellNode *p, int32_t n)
{
    if (!isUnreadVolatileObject(p) || p->readOnce)
        return;
    // For n = 2 this reads POSTINC0, then INDF0, so FSR0 ends on the last byte and not past it.
    for (int32_t i = 0; i < n; ++i)
        emitMovf(reg(i + 1 < n ? tsPOSTINC0 : tsINDF0), ACCESS_BANK, p->pos);
}

void actValueInTemp(PcodellNode *p)
{
    TQ_ASSERT(p->temp.sym != nullptr);
    p->result = p->temp;
}

void actConstant(PcodellNode *p)
{
    p->operand = ownConst(p);
}

void actConstToW(PcodellNode *p)
{
    emitMovlw(constInt8(carried(p)), p->pos);
}

void actConstToDest(PcodellNode *p, int32_t n, int32_t a)
{
    selectBank(p->dest, a, p->pos);
    storeConstant(p->dest, a, n, carried(p), p->pos);
}

void actFloatToDest(PcodellNode *p, int32_t a)
{
    TQ_ASSERT(carried(p).type == FLOAT_TYPE);
    selectBank(p->dest, a, p->pos);
    genFStoreLiteral(p->dest, a, carried(p).value.flt, p->pos);
}

void actCopyToDest(PcodellNode *p, int32_t n)
{
    genCopyBytes(p->result, p->dest, widthOf(p, n), p->pos);
}

void actValueToW(PcodellNode *p, int32_t a)
{
    selectBank(p->result, a, p->pos);
    emitMovf(p->result, a, p->pos);
}

void actWToDest(PcodellNode *p, int32_t a)
{
    if (a == BANKED)
        emitMovff(reg(tsWREG), p->dest, p->pos);
    else
        emitMovwf(p->dest, ACCESS_BANK, p->pos);
}
