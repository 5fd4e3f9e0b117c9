// Actions of the 32-bit multiplications, divisions and remainders and of the
// library chain rules (gendalvo-muldiv32.h).
#include "gendalvo-muldiv32.h"

#include "gen32seq.h"
#include "genwideseq.h"
#include "gendalvo.h"
#include "gendalvo16.h"
#include "gendalvoptr.h"
#include "genmulconst.h"
#include "targetsymbols.h"

namespace {

// Quotient and remainder share a routine, so the caller pairs this choice with a matching Lib32 to
// say which result it wants.
SymtblEntry *routineOf(Fn32 f)
{
    switch (f) {
    case Fn32::Mul:
        return tsFXM3232;
    case Fn32::DivU:
        return tsFXD3232U;
    case Fn32::DivS:
        return tsFXD3232S;
    }
    TQ_ASSERT(false);
    return nullptr;
}

// Byte 0 of the library's result.
SymOffset resultOf(Lib32 from)
{
    switch (from) {
    case Lib32::Product:
        // The full product has eight bytes, so its byte 0 lies at AARGB7, while a quotient
        // replaces operand A at AARGB3.
        return aargOf(8);
    case Lib32::Quotient:
        return aargOf(4);
    case Lib32::Remainder:
        return rembOf(4);
    }
    TQ_ASSERT(false);
    return aargOf(4);
}

// The constant of a constant-operand kid: its own (a bare I_CNST32) or the
// one it carries up (a cnst32), as a 32-bit word.
int32_t constantOf(const PcodellNode *k, int32_t own)
{
    return constInt32(own != 0 ? ownConst(k) : carried(k));
}

} // namespace

// Only sets dest and emits nothing; the kid's own code then builds the value directly in the
// library's operand.
void act32IntoLibrary(PcodellNode *p, int32_t aarg)
{
    p->dest = aarg != 0 ? aargOf(4) : bargOf(4);
}

void act32FromLibrary(PcodellNode *p, Lib32 from)
{
    genCopyBytes(resultOf(from), p->dest, 4, p->pos);
}

void act32LibCall(PcodellNode *p, Fn32 routine, int32_t aarg)
{
    // Placing the left value in operand B swaps the operands, which only multiplication allows.
    // For x * (y / z) the quotient stays in AARGB3 as operand A and x goes to B.
    TQ_ASSERT(aarg != 0 || routine == Fn32::Mul);
    genCopyBytes(kid(p, Kid::L)->result, aarg != 0 ? aargOf(4) : bargOf(4), 4, p->pos);
    genCall(routineOf(routine), p->pos);
}

// The constant can only go to operand A, so operand B must already be filled by the right kid.
// This order also suits a division, with the constant as dividend.
void act32LibCallConstLeft(PcodellNode *p, Fn32 routine)
{
    wideStoreLiteral(4, aargOf(4), ACCESS_BANK, static_cast<uint32_t>(constInt32(ownConst(kid(p, Kid::L)))), p->pos);
    genCall(routineOf(routine), p->pos);
}

void act32MulLit(PcodellNode *p, Src32 src, int32_t own, int32_t a)
{
    const int32_t k = constantOf(kid(p, Kid::R), own);
    switch (src) {
    case Src32::Value:
        gen32MulLiteral(p->dest, kid(p, Kid::L)->result, k, a, p->pos);
        return;
    case Src32::Quotient:
        gen32MulLiteral(p->dest, aargOf(4), k, a, p->pos);
        return;
    case Src32::QuotientInPlace:
        // Source and target are both AARGB3 and p->dest is ignored, so the product lies where a
        // quotient would.
        gen32MulLiteral(aargOf(4), aargOf(4), k, a, p->pos);
        return;
    case Src32::Frame:
        gen32FrameMulLiteral(p->dest, kid(p, Kid::L)->loc.offset, k, a, p->pos);
        return;
    }
    TQ_ASSERT(false);
}

// Signedness goes to the sequence because it changes the quotient: 0xFFFFFFFE / 2 is 0xFFFFFFFF
// when signed and 0x7FFFFFFF when unsigned.
void act32DivLit(PcodellNode *p, int32_t isSigned, int32_t a)
{
    gen32DivLiteral(p->dest, kid(p, Kid::L)->result, constInt32(ownConst(kid(p, Kid::R))), a, isSigned, p->pos);
}

void act32LibAssign(PcodellNode *p, Fn32 routine, Lib32 from)
{
    const SymOffset o = kid(p, Kid::L)->loc;
    p->result = o;
    // Operand B must be in place by now. The object is read only after the kids' code, so a
    // library call in the right operand cannot destroy this copy.
    genCopyBytes(o, aargOf(4), 4, p->pos);
    genCall(routineOf(routine), p->pos);
    genCopyBytes(resultOf(from), o, 4, p->pos);
}

void act32LitAssign(PcodellNode *p, int32_t mul, int32_t isSigned, int32_t a)
{
    const SymOffset o = kid(p, Kid::L)->loc;
    p->result = o;
    // The two branches look for the constant in different places: the product takes the kid's own,
    // the division the carried one. Swapping the flags would read the wrong constant.
    if (mul != 0)
        gen32MulLiteral(o, o, constantOf(kid(p, Kid::R), 1), a, p->pos);
    else
        gen32DivLiteral(o, o, constantOf(kid(p, Kid::R), 0), a, isSigned, p->pos);
}

// Reads the object through FSR0, calls the routine and writes back without reloading the pointer.
// This relies on the load leaving FSR0 on byte 3 and on the routine leaving FSR0 alone.
void act32IndLibAssign(PcodellNode *p, Fn32 routine, Lib32 from)
{
    genCopyBytes(kid(p, Kid::LL)->result, reg(tsFSR0L), 2, p->pos);
    genLoadIndirect(aargOf(4), 4, p->pos);
    genCall(routineOf(routine), p->pos);
    // Back from byte 3 down, so FSR0 ends on byte 0 of the object.
    const SymOffset r = resultOf(from);
    // Bytes 3, 2 and 1 go out through POSTDEC0, each stepping FSR0 down; byte 0 uses INDF0, so the
    // pointer does not move below the object.
    for (int i = 3; i > 0; --i)
        emitMovff(r + i, reg(tsPOSTDEC0), p->pos);
    emitMovff(r, reg(tsINDF0), p->pos);
}
