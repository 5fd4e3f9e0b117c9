// Actions of the argument pushes, the returns and the call statements
// (actcall.h).
#include "actcall.h"

#include "gencalls.h"
#include "genframe.h"
#include "instdalvo.h"
#include "olayer.h"
#include "targetsymbols.h"

namespace {

SymtblEntry *exitLabel(const PcodellNode *p)
{
    TQ_ASSERT(p->data.stmt.label != nullptr);
    return p->data.stmt.label;
}

}  // namespace

void actPushValue(PcodellNode *p, int32_t n)
{
    const SymOffset x = kid(p, Kid::R)->result;
    switch (n) {
    case 1:
        genPushVar8(x, p->pos);
        return;
    case 2:
        genPushVar16(x, p->pos);
        return;
    case 3:
        genPushVar24(x, p->pos);
        return;
    case 4:
        genPushVar32(x, p->pos);
        return;
    }
    // The argument node's own size: the chain node always carries it, and
    // it is the size of the value pushed.
    genPushVarN(x, widthOf(p, n), p->pos);
}

void actPushW(PcodellNode *p)
{
    genPushW(p->pos);
}

void actPushConst(PcodellNode *p, int32_t n)
{
    const int32_t k = constOfWidth(carried(kid(p, Kid::R)), n);
    switch (n) {
    case 1:
        genPushLiteral8(k, p->pos);
        return;
    case 2:
        genPushLiteral16(k, p->pos);
        return;
    case 3:
        genPushLiteral24(k, p->pos);
        return;
    case 4:
        genPushLiteral32(k, p->pos);
        return;
    }
    TQ_ASSERT(n >= 1 && n <= 4);
}

void actPushAddress(PcodellNode *p, int32_t bytes)
{
    TQ_ASSERT(bytes == 2 || bytes == 3);
    SymtblEntry *sym = kid(p, Kid::R)->data.expr.sym;
    TQ_ASSERT(sym != nullptr);
    ocAddInst(instMovlwLow(sym, 0), p->pos);
    ocAddInst(instMovwf(tsPOSTINC1, 0, ACCESS_BANK), p->pos);
    ocAddInst(instMovlwHigh(sym, 0), p->pos);
    ocAddInst(instMovwf(tsPOSTINC1, 0, ACCESS_BANK), p->pos);
    if (bytes == 3) {
        ocAddInst(instMovlwUpper(sym, 0), p->pos);
        ocAddInst(instMovwf(tsPOSTINC1, 0, ACCESS_BANK), p->pos);
    }
}

void actReturnConst(PcodellNode *p, int32_t n)
{
    const int32_t k = constOfWidth(carried(kid(p, Kid::L)), n);
    switch (n) {
    case 1:
        genReturnLiteral8(k, exitLabel(p), p->pos);
        return;
    case 2:
        genReturnLiteral16(k, exitLabel(p), p->pos);
        return;
    case 3:
        genReturnLiteral24(k, exitLabel(p), p->pos);
        return;
    case 4:
        genReturnLiteral32(k, exitLabel(p), p->pos);
        return;
    }
    TQ_ASSERT(n >= 1 && n <= 4);
}

void actReturnValue(PcodellNode *p, int32_t n)
{
    const SymOffset x = kid(p, Kid::L)->result;
    switch (n) {
    case 2:
        genReturnVar16(x, exitLabel(p), p->pos);
        return;
    case 3:
        genReturnVar24(x, exitLabel(p), p->pos);
        return;
    case 4:
        genReturnVar32(x, exitLabel(p), p->pos);
        return;
    }
    TQ_ASSERT(n == kSizeX && p->data.stmt.retSize > 0);
    genReturnVarN(x, p->data.stmt.retSize, exitLabel(p), p->pos);
}

void actReturnW(PcodellNode *p)
{
    genReturnW(exitLabel(p), p->pos);
}

void actReturnInProd(PcodellNode *p)
{
    kid(p, Kid::L)->dest = reg(tsPRODL);
}

void actReturnJump(PcodellNode *p)
{
    genJump(exitLabel(p), p->pos);
}

void actReturnNothing(PcodellNode *)
{
    TQ_ASSERT(!"I_RET(I_NOP))");
}

void actCallStatement(PcodellNode *p)
{
    genCallDirect(kid(p, Kid::L)->loc, p->data.expr.call.argBytes, symAt(nullptr), 0, p->pos);
}
