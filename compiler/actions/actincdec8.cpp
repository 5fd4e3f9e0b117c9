// Actions of the byte increments and decrements (actincdec8.h).
#include "actincdec8.h"

#include "gendalvo.h"
#include "gendalvoptr.h"
#include "targetsymbols.h"

namespace {

bool isPrefix(Step8 step)
{
    return step == Step8::PreInc || step == Step8::PreDec;
}

bool isIncrement(Step8 step)
{
    return step == Step8::PreInc || step == Step8::PostInc;
}

// INCF or DECF x,F.
void change(Step8 step, SymOffset x, int32_t a, SourcePos pos)
{
    if (isIncrement(step))
        emitIncf(x, a, pos);
    else
        emitDecf(x, a, pos);
}

// A named byte: W takes the old value before the change (the only W form is
// postfix); a prefix Value result is the object itself.
void named(PcodellNode *p, Step8 step, int32_t a, Result8 result)
{
    const SymOffset x = kid(p, Kid::L)->loc;
    // One bank selection serves both the MOVF and the step, as both address x with the same access
    // bit.
    selectBank(x, a, p->pos);
    if (result == Result8::W) {
        TQ_ASSERT(!isPrefix(step));
        // INCF and DECF with destination F leave W alone, so the old value read here survives the
        // step below.
        emitMovf(x, a, p->pos);
    }
    change(step, x, a, p->pos);
    if (result == Result8::Value) {
        TQ_ASSERT(isPrefix(step));
        // The consumer reads x after the step, so only the new value can be delivered this way; a
        // postfix form would need the old one, which is gone by then.
        p->result = x;
    }
}

void programMemory(PcodellNode *p, Step8 step, Place8 place, Result8 result)
{
    TQ_ASSERT(result == Result8::Stmt || result == Result8::W);
    // A near pointer fills only the low 16 bits of the table pointer; TBLPTRU must be zero before
    // the byte is accessed. A far pointer has set all three bytes itself.
    if (place == Place8::Rom16)
        genClearTblptrUpper(p->pos);
    const int32_t copy = result == Result8::W ? 1 : 0;
    switch (step) {
    case Step8::PreInc:
        gen8RomPreInc(copy, p->pos);
        return;
    case Step8::PostInc:
        gen8RomPostInc(copy, p->pos);
        return;
    case Step8::PreDec:
        gen8RomPreDec(copy, p->pos);
        return;
    case Step8::PostDec:
        gen8RomPostDec(copy, p->pos);
        return;
    }
}

void throughFsr0(PcodellNode *p, Step8 step, Result8 result)
{
    // INDF0 reaches the byte without moving FSR0, so the read and the step below hit the same
    // address in either order.
    const SymOffset indf0 = reg(tsINDF0);
    switch (result) {
    case Result8::Stmt:
        change(step, indf0, ACCESS_BANK, p->pos);
        return;
    case Result8::W:
        // Just one of the two MOVFs is emitted. For a byte holding 5, a postfix increment leaves 5
        // in W and a prefix one 6; the byte becomes 6 both times.
        if (!isPrefix(step))
            emitMovf(indf0, ACCESS_BANK, p->pos);
        change(step, indf0, ACCESS_BANK, p->pos);
        if (isPrefix(step))
            emitMovf(indf0, ACCESS_BANK, p->pos);
        return;
    case Result8::Dest:
        if (isPrefix(step)) {
            change(step, indf0, ACCESS_BANK, p->pos);
            emitMovff(indf0, p->dest, p->pos);
        } else if (isIncrement(step)) {
            gen8IndPostInc(p->dest, p->pos);
        } else {
            gen8IndPostDec(p->dest, p->pos);
        }
        return;
    case Result8::Value:
        break;
    }
    TQ_ASSERT(!"a result of a step through FSR0");
}

void frame(PcodellNode *p, Step8 step, Result8 result)
{
    const int32_t offset = kid(p, Kid::LL)->loc.offset;
    // With no value wanted, prefix and postfix have the same effect, so only the direction
    // matters.
    if (result == Result8::Stmt) {
        if (isIncrement(step))
            gen8FrameInc(offset, p->pos);
        else
            gen8FrameDec(offset, p->pos);
        return;
    }
    TQ_ASSERT(result == Result8::W || result == Result8::Dest);
    // W is passed as an ordinary destination through its register WREG, so the same four sequences
    // serve both results.
    const SymOffset y = result == Result8::W ? reg(tsWREG) : p->dest;
    switch (step) {
    case Step8::PreInc:
        gen8FramePreInc(offset, y, p->pos);
        return;
    case Step8::PostInc:
        gen8FramePostInc(offset, y, p->pos);
        return;
    case Step8::PreDec:
        gen8FramePreDec(offset, y, p->pos);
        return;
    case Step8::PostDec:
        gen8FramePostDec(offset, y, p->pos);
        return;
    }
}

}  // namespace

// Dispatches on where the byte lives. For the program-memory and FSR0 places the pointer register
// must already be loaded, as nothing here loads it.
void act8IncDec(PcodellNode *p, Step8 step, Place8 place, Result8 result)
{
    // A byte is never a pointer: it steps by 1.
    TQ_ASSERT(p->data.expr.step == 1);
    switch (place) {
    case Place8::Access:
    case Place8::Banked:
        named(p, step, accessOf(place), result);
        return;
    case Place8::Rom16:
    case Place8::Rom24:
        programMemory(p, step, place, result);
        return;
    case Place8::Fsr0:
        throughFsr0(p, step, result);
        return;
    case Place8::Frame:
        frame(p, step, result);
        return;
    // A value in W has no memory byte to step in place, so this place ends in the assertion.
    case Place8::W:
        break;
    }
    TQ_ASSERT(!"a place of a byte step");
}
