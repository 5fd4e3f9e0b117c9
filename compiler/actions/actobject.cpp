// Actions of the addressing rules (actobject.h).
#include "actobject.h"

#include "gendalvo.h"
#include "gendalvo16.h"
#include "symtbl.h"

namespace {

SymOffset plus(SymOffset x, int64_t k)
{
    return symAt(x.sym, static_cast<int32_t>(x.offset + k));
}

}  // namespace

void actAddressOf(PcodellNode *p)
{
    TQ_ASSERT(p->data.expr.sym != nullptr);
    p->loc = symAt(p->data.expr.sym, 0);
}

void actAddressPlus(PcodellNode *p)
{
    p->loc = plus(kid(p, Kid::L)->loc, constU16(carried(kid(p, Kid::R))));
}

void actObjectOf(PcodellNode *p, Kid from)
{
    p->loc = kid(p, from)->loc;
}

void actMemberOf(PcodellNode *p)
{
    p->loc = plus(kid(p, Kid::L)->loc, p->data.expr.member.offset);
}

void actMemberOfValue(PcodellNode *p)
{
    p->loc = plus(kid(p, Kid::L)->result, p->data.expr.member.offset);
}

void actValueAtObject(PcodellNode *p, Kid from)
{
    p->result = kid(p, from)->loc;
}

void actFrameSlot(PcodellNode *p)
{
    TQ_ASSERT(p->data.expr.sym != nullptr);
    p->loc = symAt(nullptr, p->data.expr.sym->frameOffset);
}

void actMemberOfTemp(PcodellNode *p)
{
    PcodellNode *member = kid(p, Kid::L);
    p->temp = plus(kid(p, Kid::LL)->temp, member->data.expr.member.offset);
}

void actFrameOffsetToW(PcodellNode *p)
{
    emitMovlw(p->loc.offset, p->pos);
}

void actFrameByteToW(PcodellNode *p)
{
    genMovfFrame(p->loc.offset, p->pos);
}

void actFrameByteToDest(PcodellNode *p)
{
    // The destination keeps its whole offset: byte 300 of an object is
    // written at +300, not at +44.
    genCopyFrameByte(p->loc.offset, p->dest, p->pos);
}

void actFrameCopyToDest(PcodellNode *p)
{
    genCopyFromFrame(p->loc.offset, p->dest, widthOf(p, kSizeX), p->pos);
}
