// Actions of the 16-bit increments and decrements (gendalvo-incdec16.h).
#include "gendalvo-incdec16.h"

#include "gen16incdec.h"
#include "gen16seq.h"
#include "gen16util.h"
#include "gendalvo.h"
#include "gendalvo16.h"
#include "gendalvoptr.h"
#include "instdalvo.h"
#include "ltinstop.h"
#include "olayer.h"
#include "targetsymbols.h"

namespace {

// The step of the operator node as the sequences take it: its low 16 bits.
int32_t stepOf(const PcodellNode *p)
{
    return static_cast<int32_t>(p->data.expr.step & 0xFFFFu);
}

// No destination: the statement forms of the pointer and ROM sequences.
SymOffset noDest()
{
    return symAt(nullptr, 0);
}

void named(PcodellNode *p, bool inc, bool prefix, Yield16 yield, int32_t a)
{
    const SymOffset x = kid(p, Kid::L)->loc;
    const int32_t s = stepOf(p);
    if (yield == Yield16::Object) {
        TQ_ASSERT(prefix);
        p->result = x;
    } else if (yield == Yield16::Dest) {
        // The old value is copied before the MOVLB; MOVFF reaches every bank.
        TQ_ASSERT(!prefix);
        genCopyBytes(x, p->dest, 2, p->pos);
    }
    selectBank(x, a, p->pos);
    if (s == 1 && inc)
        gen16Inc(x, a, p->pos);
    else if (s == 1)
        gen16Dec(x, a, p->pos);
    else if (inc)
        gen16BinaryOpLiteral(ADDWF, ADDWFC, x, x, s, a, p->pos);
    else
        gen16BinaryOpLiteral(SUBWF, SUBWFB, x, x, s, a, p->pos);
}

void pointer(PcodellNode *p, bool inc, bool prefix, Yield16 yield)
{
    const int32_t s = stepOf(p);
    if (yield == Yield16::Stmt) {
        if (inc)
            gen16IndIncBy(s, p->pos);
        else
            gen16IndDecBy(s, p->pos);
        return;
    }
    TQ_ASSERT(yield == Yield16::Dest);
    if (inc && prefix)
        gen16IndPreInc(p->dest, s, p->pos);
    else if (inc)
        gen16IndPostInc(p->dest, s, p->pos);
    else if (prefix)
        gen16IndPreDec(p->dest, s, p->pos);
    else
        gen16IndPostDec(p->dest, s, p->pos);
}

void frame(PcodellNode *p, bool inc, bool prefix, Yield16 yield)
{
    const int32_t off = kid(p, Kid::LL)->loc.offset;
    const int32_t s = stepOf(p);
    if (yield == Yield16::Stmt) {
        if (inc)
            gen16FrameIncBy(off, s, p->pos);
        else
            gen16FrameDecBy(off, s, p->pos);
        return;
    }
    TQ_ASSERT(yield == Yield16::Dest);
    if (inc && prefix)
        gen16FramePreInc(off, p->dest, s, p->pos);
    else if (inc)
        gen16FramePostInc(off, p->dest, s, p->pos);
    else if (prefix)
        gen16FramePreDec(off, p->dest, s, p->pos);
    else
        gen16FramePostDec(off, p->dest, s, p->pos);
}

void rom(PcodellNode *p, bool inc, bool prefix, Yield16 yield)
{
    TQ_ASSERT(yield != Yield16::Object);
    const SymOffset d = yield == Yield16::Dest ? p->dest : noDest();
    const int32_t s = stepOf(p);
    // A near pointer was computed into TBLPTRL and TBLPTRH only: clear
    // TBLPTRU on devices whose program memory reaches above 64 KB.
    if (kid(p, Kid::L)->opcode == I_IND16ROM16)
        genClearTblptrUpper(p->pos);
    if (inc && prefix)
        gen16RomPreInc(d, s, p->pos);
    else if (inc)
        gen16RomPostInc(d, s, p->pos);
    else if (prefix)
        gen16RomPreDec(d, s, p->pos);
    else
        gen16RomPostDec(d, s, p->pos);
}

} // namespace

void act16IncDec(PcodellNode *p, int32_t inc, int32_t prefix, Place16 place, Yield16 yield, int32_t a)
{
    switch (place) {
    case Place16::Named:
        named(p, inc != 0, prefix != 0, yield, a);
        return;
    case Place16::Pointer:
        pointer(p, inc != 0, prefix != 0, yield);
        return;
    case Place16::Frame:
        frame(p, inc != 0, prefix != 0, yield);
        return;
    case Place16::Rom:
        rom(p, inc != 0, prefix != 0, yield);
        return;
    }
    TQ_ASSERT(false);
}

void act16DecTest(PcodellNode *p, int32_t a)
{
    PcodellNode *dec = kid(p, Kid::L);
    TQ_ASSERT(dec->data.expr.step == 1);
    const SymOffset x = kid(p, Kid::LL)->loc;
    selectBank(x, a, p->pos);
    gen16Dec(x, a, p->pos);
    // The new low byte 0xFF sets Z on INCF; only then does the high byte
    // decide (0xFF after the decrement: the value was 0).
    gen16util::fileOp(INCF, x, DEST_W, a, p->pos);
    ocAddBnzOffset(2, p->pos);
    gen16util::fileOp(INCF, x + 1, DEST_W, a, p->pos);
}

void act16PointerToTblptr(PcodellNode *p, Kid pointer)
{
    kid(p, pointer)->dest = reg(tsTBLPTRL);
}
