// Actions of the addressing rules (actobject.h).
#include "actobject.h"

#include "gendalvo.h"
#include "gen16seq.h"
#include "gen24seq.h"
#include "gen32seq.h"
#include "gendalvo16.h"
#include "gendalvoptr.h"
#include "selector.h"
#include "symtbl.h"
#include "targetsymbols.h"

namespace {

SymOffset plus(SymOffset x, int64_t k)
{
    return symAt(x.sym, static_cast<int32_t>(x.offset + k));
}

// The constant added to an address as the address's width takes it: the low
// 16 bits of a 16-bit one, the 24 bits of a 24-bit one with their sign, so
// that an offset past 64 KB into a far object keeps its upper byte.
int64_t addressStep(const PcodellNode *p, const ConstValue &k)
{
    if (p->opcode != I_ADD24)
        return constU16(k);
    return static_cast<int32_t>(static_cast<uint32_t>(constInt24(k)) << 8) >> 8;
}

}  // namespace

void actAddressOf(PcodellNode *p)
{
    TQ_ASSERT(p->data.expr.sym != nullptr);
    p->loc = symAt(p->data.expr.sym, 0);
}

void actAddressPlus(PcodellNode *p)
{
    p->loc = plus(kid(p, Kid::L)->loc, addressStep(p, carried(kid(p, Kid::R))));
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
    if (from == Kid::Self && p->readOnce) {
        // A wide volatile object that its consumer might read unevenly:
        // read once, each byte, into a temporary that the consumer reads.
        allocTempForNode(p, p->size);
        genCopyBytes(p->loc, p->temp, p->size, p->pos);
        p->result = p->temp;
        return;
    }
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

void actFrameToDest(PcodellNode *p, int32_t n)
{
    switch (n) {
    case 2:
        gen16LoadFrame(p->dest, p->pos);
        return;
    case 3:
        gen24LoadFrame(p->dest, p->pos);
        return;
    case 4:
        gen32LoadFrame(p->loc.offset, p->dest, p->pos);
        return;
    }
    TQ_ASSERT(n == kSizeX);
    genCopyFromFrame(p->loc.offset, p->dest, widthOf(p, kSizeX), p->pos);
}

void actLoadTablePointer(PcodellNode *p, int32_t bytes)
{
    TQ_ASSERT(bytes == 2 || bytes == 3);
    genLoadAddress(reg(tsTBLPTRL), p->loc.sym, p->loc.offset, bytes, ACCESS_BANK, p->pos);
}

void actTableByteToW(PcodellNode *p)
{
    emitTblrd(p->pos);
    emitMovf(reg(tsTABLAT), ACCESS_BANK, p->pos);
}

void actTableToDest(PcodellNode *p, int32_t n)
{
    genTableReadBytes(p->dest, widthOf(p, n), p->pos);
}
