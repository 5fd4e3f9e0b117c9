// Float constants and the float increments and decrements by 1.0 through the
// float library.
#include "genfstep.h"

#include <cstring>

#include "gen16util.h"
#include "gen32seq.h"
#include "genwideseq.h"
#include "gendalvo.h"
#include "gendalvo16.h"
#include "targetfloat.h"
#include "targetsymbols.h"

using namespace gen16util;

namespace {

// Byte i of float operand A: AARGB2, AARGB1, AARGB0, then AEXP reached as
// AARGB0 + 1.
SymOffset operandA(int i)
{
    static SymtblEntry **const sBytes[4] = {&tsAARGB2, &tsAARGB1, &tsAARGB0, &tsAARGB0};
    return symAt(*sBytes[i], i == 3 ? 1 : 0);
}

// The registers that walk a float: the value at FSR0, or frame byte 0.
struct Walk {
    SymtblEntry *postinc;
    SymtblEntry *indf;
    SymtblEntry *postdec;
};

Walk fsr0Walk() { return {tsPOSTINC0, tsINDF0, tsPOSTDEC0}; }
Walk frameWalk() { return {tsPOSTINC2, tsINDF2, tsPOSTDEC2}; }

// Loads operand A from the four bytes the walk reaches, leaving the pointer
// on byte 3; with an old-value location each byte goes there first.
void loadA(const Walk &w, SymOffset old, SourcePos pos)
{
    for (int i = 0; i < 4; ++i) {
        if (old.sym != nullptr)
            emitMovff(reg(w.indf), symPlus(old, i), pos);
        emitMovff(reg(i < 3 ? w.postinc : w.indf), operandA(i), pos);
    }
}

// Stores operand A back from byte 3 down, leaving the pointer on byte 0;
// with a result location each stored byte is copied there too.
void storeA(const Walk &w, SymOffset result, SourcePos pos)
{
    for (int i = 3; i >= 0; --i) {
        if (result.sym == nullptr) {
            emitMovff(operandA(i), reg(i > 0 ? w.postdec : w.indf), pos);
        } else {
            emitMovff(operandA(i), reg(w.indf), pos);
            emitMovff(reg(i > 0 ? w.postdec : w.indf), symPlus(result, i), pos);
        }
    }
}

// A := the float at the walk, plus or minus 1.0, stored back; old and result
// receive the value before and after the step when given.
void floatStep(const Walk &w, bool decrement, SymOffset old, SymOffset result, SourcePos pos)
{
    loadA(w, old, pos);
    genFStoreLiteral(symAt(tsBARGB2), ACCESS_BANK, 1.0f, pos);
    genCall(decrement ? tsFPS32 : tsFPA32, pos);
    storeA(w, result, pos);
}

// The step on the float at frame offset n: FSR2 is moved onto it and back.
void frameStep(int32_t n, bool decrement, SymOffset old, SymOffset result, SourcePos pos)
{
    // The result is already in A when A is where it is wanted.
    if (result.sym == tsAARGB2 && result.offset == 0)
        result = SymOffset{};
    genFrameAdvance(n, pos);
    floatStep(frameWalk(), decrement, old, result, pos);
    genFrameRetreat(n, pos);
}

void ramStep(SymOffset x, float step, SourcePos pos)
{
    genCopyBytes(x, operandA(0), 4, pos);
    genFStoreLiteral(symAt(tsBARGB2), ACCESS_BANK, step, pos);
    genCall(tsFPA32, pos);
    genCopyBytes(operandA(0), x, 4, pos);
}

} // namespace

void genFStoreLiteral(SymOffset x, int32_t a, float value, SourcePos pos)
{
    uint32_t ieee = 0;
    std::memcpy(&ieee, &value, sizeof ieee);
    wideStoreLiteral(4, x, a, ieeeToTargetFloat(ieee), pos);
}

void genFInc(SymOffset x, SourcePos pos) { ramStep(x, 1.0f, pos); }
void genFDec(SymOffset x, SourcePos pos) { ramStep(x, -1.0f, pos); }
void genFIndPreInc(SourcePos pos) { floatStep(fsr0Walk(), false, SymOffset{}, SymOffset{}, pos); }
void genFIndPreDec(SourcePos pos) { floatStep(fsr0Walk(), true, SymOffset{}, SymOffset{}, pos); }
void genFIndPostInc(SymOffset y, SourcePos pos) { floatStep(fsr0Walk(), false, y, SymOffset{}, pos); }
void genFIndPostDec(SymOffset y, SourcePos pos) { floatStep(fsr0Walk(), true, y, SymOffset{}, pos); }
void genFFrameInc(int32_t n, SourcePos pos) { frameStep(n, false, SymOffset{}, SymOffset{}, pos); }
void genFFrameDec(int32_t n, SourcePos pos) { frameStep(n, true, SymOffset{}, SymOffset{}, pos); }
void genFFramePreInc(int32_t n, SymOffset y, SourcePos pos) { frameStep(n, false, SymOffset{}, y, pos); }
void genFFramePreDec(int32_t n, SymOffset y, SourcePos pos) { frameStep(n, true, SymOffset{}, y, pos); }
void genFFramePostInc(int32_t n, SymOffset y, SourcePos pos) { frameStep(n, false, y, SymOffset{}, pos); }
void genFFramePostDec(int32_t n, SymOffset y, SourcePos pos) { frameStep(n, true, y, SymOffset{}, pos); }
