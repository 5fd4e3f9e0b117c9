// Actions of the float rules (gendalvo-float.h).
#include "gendalvo-float.h"

#include "gen16util.h"
#include "gendalvo.h"
#include "gendalvo16.h"
#include "gendalvoptr.h"
#include "genfstep.h"
#include "genromassign.h"
#include "instdalvo.h"
#include "selector.h"

namespace {

constexpr int32_t kFloatBytes = 4;

SymOffset blockA()
{
    return reg(tsAARGB2);
}

SymOffset blockB()
{
    return reg(tsBARGB2);
}

SymOffset blockOf(FBlock block)
{
    return block == FBlock::A ? blockA() : blockB();
}

// The library's blocks are scratch of the increment sequences: an old value
// wanted in one of them waits in a temporary (only the symbol is compared,
// as a block is only ever wanted at its byte 0).
bool isBlock(SymOffset x)
{
    return x.sym == tsAARGB2 || x.sym == tsBARGB2;
}

// Where a postfix step puts the old value: p.dest, or a 4-byte temporary of
// the node when p.dest is a library block; finishOldValue then copies the
// temporary there.
SymOffset oldValuePlace(PcodellNode *p)
{
    if (!isBlock(p->dest))
        return p->dest;
    allocTempForNode(p, kFloatBytes);
    return p->temp;
}

void finishOldValue(PcodellNode *p)
{
    if (isBlock(p->dest))
        genCopyBytes(p->temp, p->dest, kFloatBytes, p->pos);
}

// The new value, in A after a library step, copied to p.dest.
void resultToDest(PcodellNode *p)
{
    if (p->dest != blockA())
        genCopyBytes(blockA(), p->dest, kFloatBytes, p->pos);
}

SymtblEntry *stepRoutine(bool inc)
{
    return inc ? tsFPA32 : tsFPS32;
}

// TBLPTR := the address of the float in program memory. A 2-byte address
// also clears TBLPTRU on devices above 64 KB (genLoadAddress for objects,
// genClearTblptrUpper after a pointer written into TBLPTRL and TBLPTRH).
void pointTableAt(PcodellNode *p, FRom where, bool pointerInTemp)
{
    const SymOffset tblptr = reg(tsTBLPTRL);
    switch (where) {
    case FRom::Object16:
    case FRom::Object24: {
        const SymOffset x = kid(p, Kid::L)->loc;
        p->loc = x;
        genLoadAddress(tblptr, x.sym, x.offset, where == FRom::Object16 ? 2 : 3, ACCESS_BANK, p->pos);
        return;
    }
    case FRom::Pointer16:
    case FRom::Pointer24: {
        const int32_t n = where == FRom::Pointer16 ? 2 : 3;
        if (pointerInTemp) {
            TQ_ASSERT(p->tempSize == n);
            genCopyBytes(p->temp, tblptr, n, p->pos);
        }
        if (n == 2)
            genClearTblptrUpper(p->pos);
        return;
    }
    }
    TQ_ASSERT(!"a program-memory float place");
}

// The comparison routine that tests x rel y, with A = x and B = y, or,
// when y is in A, with the operands exchanged (x < y is then A > B).
SymtblEntry *testRoutine(FRel rel, bool yInA)
{
    switch (rel) {
    case FRel::Lt:
        return yInA ? tsTAGTB32 : tsTALTB32;
    case FRel::Le:
        return yInA ? tsTAGEB32 : tsTALEB32;
    case FRel::Gt:
        return yInA ? tsTALTB32 : tsTAGTB32;
    case FRel::Ge:
        return yInA ? tsTALEB32 : tsTAGEB32;
    case FRel::Eq:
        return tsTAEQB32;
    }
    TQ_ASSERT(!"a float relation");
    return nullptr;
}

} // namespace

// ---------------------------------------------------------------------------
// Operands and the four operations.

void actFIntoBlock(PcodellNode *p, FBlock block)
{
    p->dest = blockOf(block);
}

void actFResultToDest(PcodellNode *p)
{
    resultToDest(p);
}

void actFBinary(PcodellNode *p, SymtblEntry *routine, FPlace place)
{
    // The left value is copied only now, after the right operand's code: a
    // library call in it cannot overwrite the copy.
    switch (place) {
    case FPlace::LeftToA:
        genCopyBytes(kid(p, Kid::L)->result, blockA(), kFloatBytes, p->pos);
        break;
    case FPlace::LeftToB:
        genCopyBytes(kid(p, Kid::L)->result, blockB(), kFloatBytes, p->pos);
        break;
    case FPlace::ConstToB: {
        const ConstValue &k = carried(kid(p, Kid::R));
        TQ_ASSERT(k.type == FLOAT_TYPE);
        genFStoreLiteral(blockB(), ACCESS_BANK, const_float_value(k), p->pos);
        break;
    }
    }
    genCall(routine, p->pos);
}

// ---------------------------------------------------------------------------
// Compound assignments.

void actFAssignNamed(PcodellNode *p, SymtblEntry *routine)
{
    p->result = kid(p, Kid::LL)->loc;
    genCopyBytes(p->result, blockA(), kFloatBytes, p->pos);
    genCall(routine, p->pos);
    genCopyBytes(blockA(), p->result, kFloatBytes, p->pos);
}

void actFAssignIndirect(PcodellNode *p, SymtblEntry *routine)
{
    genCopyBytes(kid(p, Kid::LL)->result, reg(tsFSR0L), 2, p->pos);
    genLoadIndirect(blockA(), kFloatBytes, p->pos);
    genCall(routine, p->pos);
    // Back from the exponent down, so that FSR0 ends on byte 0.
    emitMovff(reg(tsAARGB0) + 1, reg(tsPOSTDEC0), p->pos);
    emitMovff(reg(tsAARGB0), reg(tsPOSTDEC0), p->pos);
    emitMovff(reg(tsAARGB1), reg(tsPOSTDEC0), p->pos);
    emitMovff(reg(tsAARGB2), reg(tsINDF0), p->pos);
}

void actFRomPointerToTemp(PcodellNode *p, FRom where)
{
    TQ_ASSERT(where == FRom::Pointer16 || where == FRom::Pointer24);
    allocTempForNode(p, where == FRom::Pointer16 ? 2 : 3);
    kid(p, Kid::LL)->dest = p->temp;
}

void actFAssignRom(PcodellNode *p, SymtblEntry *routine, FRom where)
{
    pointTableAt(p, where, true);
    genFRomCallAssign(routine, 1, p->pos);
}

// ---------------------------------------------------------------------------
// Increments and decrements by 1.0.

void actFStepNamed(PcodellNode *p, int32_t inc, int32_t prefix, FYield yield)
{
    const SymOffset x = kid(p, Kid::L)->loc;
    SymOffset old{};
    if (yield == FYield::Object) {
        TQ_ASSERT(prefix);
        p->result = x;
    } else if (yield == FYield::Dest) {
        TQ_ASSERT(!prefix);
        old = oldValuePlace(p);
        genCopyBytes(x, old, kFloatBytes, p->pos);
    } else {
        TQ_ASSERT(yield == FYield::Stmt);
    }
    // A RAM float adds 1.0 or -1.0 with FPA32.
    if (inc)
        genFInc(x, p->pos);
    else
        genFDec(x, p->pos);
    if (yield == FYield::Dest)
        finishOldValue(p);
}

void actFPointerToFsr0(PcodellNode *p)
{
    kid(p, Kid::LL)->dest = reg(tsFSR0L);
}

void actFStepIndirect(PcodellNode *p, int32_t inc, int32_t prefix, FYield yield)
{
    if (prefix) {
        TQ_ASSERT(yield == FYield::AtFsr0);
        if (inc)
            genFIndPreInc(p->pos);
        else
            genFIndPreDec(p->pos);
        return;
    }
    TQ_ASSERT(yield == FYield::Dest);
    const SymOffset old = oldValuePlace(p);
    if (inc)
        genFIndPostInc(old, p->pos);
    else
        genFIndPostDec(old, p->pos);
    finishOldValue(p);
}

void actFStepFrame(PcodellNode *p, int32_t inc, int32_t prefix, FYield yield)
{
    const int32_t f = kid(p, Kid::LL)->loc.offset;
    if (yield == FYield::Stmt) {
        if (inc)
            genFFrameInc(f, p->pos);
        else
            genFFrameDec(f, p->pos);
        return;
    }
    TQ_ASSERT(yield == FYield::Dest);
    if (prefix) {
        if (inc)
            genFFramePreInc(f, p->dest, p->pos);
        else
            genFFramePreDec(f, p->dest, p->pos);
        return;
    }
    const SymOffset old = oldValuePlace(p);
    if (inc)
        genFFramePostInc(f, old, p->pos);
    else
        genFFramePostDec(f, old, p->pos);
    finishOldValue(p);
}

void actFPointerToTblptr(PcodellNode *p)
{
    kid(p, Kid::LL)->dest = reg(tsTBLPTRL);
}

void actFStepRom(PcodellNode *p, int32_t inc, int32_t prefix, FYield yield, FRom where)
{
    pointTableAt(p, where, false);
    TQ_ASSERT(yield == FYield::Stmt || yield == FYield::Dest);
    const bool copy = yield == FYield::Dest;
    if (copy && !prefix) {
        // The old bytes first; TBLPTR then steps back from byte 3 to byte 0.
        genTableReadBytes(oldValuePlace(p), kFloatBytes, p->pos);
        for (int32_t i = 1; i < kFloatBytes; ++i)
            gen16util::add(instTblrdPostdec(), p->pos);
    }
    genFStoreLiteral(blockB(), ACCESS_BANK, 1.0f, p->pos);
    genFRomCallAssign(stepRoutine(inc != 0), 1, p->pos);
    if (copy && prefix)
        resultToDest(p);
    else if (copy)
        finishOldValue(p);
}

// ---------------------------------------------------------------------------
// Conversions and comparisons.

void actFConvert(PcodellNode *p, SymtblEntry *routine)
{
    genCall(routine, p->pos);
}

void actFCompare(PcodellNode *p, FRel rel, int32_t yInA, FTruth truth)
{
    genCopyBytes(kid(p, Kid::L)->result, yInA ? blockB() : blockA(), kFloatBytes, p->pos);
    genCall(testRoutine(rel, yInA != 0), p->pos);
    if (rel == FRel::Eq)
        emitAndlw(1, p->pos);
    const SymOffset d = p->dest;
    switch (truth) {
    case FTruth::Flag:
        // Z follows W: the consumer branches when it is clear (ANDLW has
        // set it already).
        if (rel != FRel::Eq)
            emitMovf(reg(tsWREG), ACCESS_BANK, p->pos);
        return;
    case FTruth::W:
        return;
    case FTruth::Access16:
        emitMovwf(d, ACCESS_BANK, p->pos);
        gen16util::add(instClrf(d.sym, d.offset + 1, ACCESS_BANK), p->pos);
        return;
    case FTruth::Banked16:
        emitMovlb(d, p->pos);
        emitMovwf(d, BANKED, p->pos);
        gen16util::add(instClrf(d.sym, d.offset + 1, BANKED), p->pos);
        return;
    }
    TQ_ASSERT(!"a place of a truth value");
}
