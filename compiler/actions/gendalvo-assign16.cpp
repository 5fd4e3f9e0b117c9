// Actions of the 16-bit compound assignments through the table pointer and
// through the library (gendalvo-assign16.h).
#include "gendalvo-assign16.h"

#include "gen16muldiv.h"
#include "gen16seq.h"
#include "gendalvo.h"
#include "gendalvo16.h"
#include "targetsymbols.h"

namespace {

// TBLPTR at the object; a named object's address becomes the node's loc.
void pointTable(PcodellNode *p, RomAddr addr)
{
    TQ_ASSERT(addr == RomAddr::Object16 || addr == RomAddr::Object24 || addr == RomAddr::Pointer16 ||
              addr == RomAddr::Pointer24);
    loadTablePointer(p, addr);
    if (addr == RomAddr::Object16 || addr == RomAddr::Object24)
        p->loc = kid(p, Kid::L)->loc;
}

// The routine of a library operation and the registers where it leaves
// the 16-bit result: the product's low 16 bits in AARGB3 (low) and AARGB2,
// the quotient in AARGB1 and AARGB0, the remainder in REMB1 and REMB0.
struct LibCall {
    SymtblEntry *routine;
    SymtblEntry *low;
    SymtblEntry *high;
};

LibCall libCall(Lib16 op)
{
    switch (op) {
    case Lib16::MulS:
        return {tsFXM1616S, tsAARGB3, tsAARGB2};
    case Lib16::MulU:
        return {tsFXM1616U, tsAARGB3, tsAARGB2};
    case Lib16::DivS:
        return {tsFXD1616S, tsAARGB1, tsAARGB0};
    case Lib16::DivU:
        return {tsFXD1616U, tsAARGB1, tsAARGB0};
    case Lib16::ModS:
        return {tsFXD1616S, tsREMB1, tsREMB0};
    case Lib16::ModU:
        return {tsFXD1616U, tsREMB1, tsREMB0};
    }
    TQ_ASSERT(!"a library operation");
    return {};
}

} // namespace

void act16RomOp(PcodellNode *p, uint8_t lowOp, uint8_t highOp, RomAddr addr, int32_t a)
{
    const SymOffset v = kid(p, Kid::R)->result;
    pointTable(p, addr);
    selectBank(v, a, p->pos);
    gen16RomOpAssign(lowOp, highOp, v, a, p->pos);
}

void act16RomLibrary(PcodellNode *p, Lib16 op, RomAddr addr)
{
    pointTable(p, addr);
    switch (op) {
    case Lib16::MulS:
        gen16RomMulAssignS(p->pos);
        return;
    case Lib16::MulU:
        gen16RomMulAssignU(p->pos);
        return;
    case Lib16::DivS:
        gen16RomDivAssignS(p->pos);
        return;
    case Lib16::DivU:
        gen16RomDivAssignU(p->pos);
        return;
    case Lib16::ModS:
        gen16RomModAssignS(p->pos);
        return;
    case Lib16::ModU:
        gen16RomModAssignU(p->pos);
        return;
    }
}

void act16IndLibrary(PcodellNode *p, Lib16 op)
{
    genCopyBytes(kid(p, Kid::LL)->result, reg(tsFSR0L), 2, p->pos);
    emitMovff(reg(tsPOSTINC0), reg(tsAARGB1), p->pos);
    emitMovff(reg(tsINDF0), reg(tsAARGB0), p->pos);
    const LibCall call = libCall(op);
    genCall(call.routine, p->pos);
    // High byte first: FSR0 steps back onto the low byte.
    emitMovff(reg(call.high), reg(tsPOSTDEC0), p->pos);
    emitMovff(reg(call.low), reg(tsINDF0), p->pos);
}

void act16IndMulLit(PcodellNode *p, int32_t isSigned, Pointer pointer, Rhs constant)
{
    TQ_ASSERT(constant == Rhs::Carried || constant == Rhs::Own);
    if (pointer == Pointer::Copy)
        genCopyBytes(kid(p, Kid::LL)->result, reg(tsFSR0L), 2, p->pos);
    else
        TQ_ASSERT(kid(p, Kid::LL)->dest == reg(tsFSR0L));
    const PcodellNode *right = kid(p, Kid::R);
    const int32_t k = const_int_value(constant == Rhs::Own ? ownConst(right) : carried(right));
    gen16IndMulAssignLiteral(k, isSigned, p->pos);
}

void act16FrameMulLit(PcodellNode *p, int32_t isSigned)
{
    const int32_t k = static_cast<int32_t>(const_uint_value(ownConst(kid(p, Kid::R))) & 0xFFFFu);
    gen16FrameMulAssignLiteral(kid(p, Kid::LL)->loc.offset, k, isSigned, p->pos);
}
