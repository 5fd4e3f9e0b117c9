// Actions of the 32-bit increments and decrements (gendalvo-incdec32.h).
#include "gendalvo-incdec32.h"

#include "gen32seq.h"
#include "genwideseq.h"
#include "gendalvo.h"
#include "gendalvo16.h"
#include "gendalvoptr.h"
#include "genromassign.h"
#include "ltinstop.h"
#include "targetsymbols.h"

namespace {

// The step of the operator node as the named-object sequences take it: its
// low 16 bits.
uint32_t stepOf(const PcodellNode *p)
{
    return p->data.expr.step & 0xFFFFu;
}

// No destination: the statement forms of the program-memory sequences.
SymOffset noDest()
{
    return symAt(nullptr, 0);
}

void named(PcodellNode *p, bool inc, bool prefix, Yield32 yield, int32_t a)
{
    const SymOffset x = kid(p, Kid::L)->loc;
    const uint32_t s = stepOf(p);
    if (yield == Yield32::Object) {
        TQ_ASSERT(prefix);
        p->result = x;
    } else if (yield == Yield32::Dest) {
        // The old value is copied before the MOVLB; MOVFF reaches every bank.
        TQ_ASSERT(!prefix);
        genCopyBytes(x, p->dest, 4, p->pos);
    }
    selectBank(x, a, p->pos);
    if (s == 1 && inc)
        gen32Inc(x, a, p->pos);
    else if (s == 1)
        gen32Dec(x, a, p->pos);
    else if (inc)
        wideBinaryOpLiteral(4, ADDWF, ADDWFC, x, x, s, a, p->pos);
    else
        wideBinaryOpLiteral(4, SUBWF, SUBWFB, x, x, s, a, p->pos);
}

void pointer(PcodellNode *p, bool inc, bool prefix, Yield32 yield)
{
    TQ_ASSERT(p->data.expr.step == 1);
    const SourcePos pos = p->pos;
    if (yield == Yield32::Dest && !prefix) {
        // The old value, FSR0 back on byte 0 for the sequence (the two MOVF
        // only step FSR0; W is not used).
        for (int i = 0; i < 3; ++i)
            emitMovff(reg(tsPOSTINC0), p->dest + i, pos);
        emitMovff(reg(tsPOSTDEC0), p->dest + 3, pos);
        emitMovf(reg(tsPOSTDEC0), ACCESS_BANK, pos);
        emitMovf(reg(tsPOSTDEC0), ACCESS_BANK, pos);
    }
    if (inc)
        gen32IndIncBy(pos);
    else
        gen32IndDecBy(pos);
    if (yield == Yield32::Dest && prefix) {
        // The sequence leaves FSR0 on byte 3: the new value walks back down.
        for (int i = 3; i > 0; --i)
            emitMovff(reg(tsPOSTDEC0), p->dest + i, pos);
        emitMovff(reg(tsINDF0), p->dest, pos);
    }
    TQ_ASSERT(yield != Yield32::Object);
}

void frame(PcodellNode *p, bool inc, bool prefix, Yield32 yield)
{
    TQ_ASSERT(p->data.expr.step == 1);
    const int32_t off = kid(p, Kid::LL)->loc.offset;
    if (yield == Yield32::Stmt) {
        if (inc)
            gen32FrameIncBy(off, p->pos);
        else
            gen32FrameDecBy(off, p->pos);
        return;
    }
    TQ_ASSERT(yield == Yield32::Dest);
    if (inc && prefix)
        gen32FramePreInc(off, p->dest, p->pos);
    else if (inc)
        gen32FramePostInc(off, p->dest, p->pos);
    else if (prefix)
        gen32FramePreDec(off, p->dest, p->pos);
    else
        gen32FramePostDec(off, p->dest, p->pos);
}

void rom(PcodellNode *p, bool inc, bool prefix, Yield32 yield, Place32 place)
{
    TQ_ASSERT(yield != Yield32::Object);
    if (place == Place32::RomWide) {
        TQ_ASSERT(kid(p, Kid::LL)->dest == p->temp);
        genCopyBytes(p->temp, reg(tsTBLPTRL), 3, p->pos);
    } else if (place == Place32::Rom24) {
        // The far pointer's code loaded all three bytes of TBLPTR.
    } else {
        // The pointer's code loaded TBLPTRL/H only.
        genClearTblptrUpper(p->pos);
    }
    const SymOffset d = yield == Yield32::Dest ? p->dest : noDest();
    const uint32_t s = p->data.expr.step;
    if (inc && prefix)
        gen32RomPreInc(d, s, p->pos);
    else if (inc)
        gen32RomPostInc(d, s, p->pos);
    else if (prefix)
        gen32RomPreDec(d, s, p->pos);
    else
        gen32RomPostDec(d, s, p->pos);
}

} // namespace

void act32IncDec(PcodellNode *p, int32_t inc, int32_t prefix, Place32 place, Yield32 yield, int32_t a)
{
    switch (place) {
    case Place32::Named:
        named(p, inc != 0, prefix != 0, yield, a);
        return;
    case Place32::Pointer:
        pointer(p, inc != 0, prefix != 0, yield);
        return;
    case Place32::Frame:
        frame(p, inc != 0, prefix != 0, yield);
        return;
    case Place32::Rom:
    case Place32::RomWide:
    case Place32::Rom24:
        rom(p, inc != 0, prefix != 0, yield, place);
        return;
    }
    TQ_ASSERT(false);
}
