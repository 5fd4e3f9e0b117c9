// Actions of the argument pushes and the returns (actcall.h).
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

// The generators by width in bytes (1 to 4).
void (*const kPushVar[])(SymOffset, SourcePos) = {nullptr, genPushVar8, genPushVar16, genPushVar24, genPushVar32};
void (*const kPushLiteral[])(int32_t, SourcePos) = {nullptr, genPushLiteral8, genPushLiteral16, genPushLiteral24,
                                                    genPushLiteral32};
void (*const kReturnLiteral[])(int32_t, SymtblEntry *, SourcePos) = {
    nullptr, genReturnLiteral8, genReturnLiteral16, genReturnLiteral24, genReturnLiteral32};
void (*const kReturnVar[])(SymOffset, SymtblEntry *, SourcePos) = {nullptr, nullptr, genReturnVar16, genReturnVar24,
                                                                   genReturnVar32};

bool isWidth(int32_t n)
{
    return n >= 1 && n <= 4;
}

}  // namespace

void actPushValue(PcodellNode *p, int32_t n)
{
    const SymOffset x = kid(p, Kid::R)->result;
    if (isWidth(n))
        kPushVar[n](x, p->pos);
    else
        // The argument node's own size: the chain node always carries it,
        // and it is the size of the value pushed.
        genPushVarN(x, widthOf(p, n), p->pos);
}

void actPushW(PcodellNode *p)
{
    genPushW(p->pos);
}

void actPushConst(PcodellNode *p, int32_t n)
{
    TQ_ASSERT(isWidth(n));
    kPushLiteral[n](constOfWidth(carried(kid(p, Kid::R)), n), p->pos);
}

void actPushAddress(PcodellNode *p, int32_t bytes)
{
    TQ_ASSERT(bytes == 2 || bytes == 3);
    SymtblEntry *sym = kid(p, Kid::R)->data.expr.sym;
    TQ_ASSERT(sym != nullptr);
    Instruction *const parts[] = {instMovlwLow(sym, 0), instMovlwHigh(sym, 0),
                                  bytes == 3 ? instMovlwUpper(sym, 0) : nullptr};
    for (Instruction *part : parts) {
        if (part == nullptr)
            continue;
        ocAddInst(part, p->pos);
        ocAddInst(instMovwf(tsPOSTINC1, 0, ACCESS_BANK), p->pos);
    }
}

void actReturnConst(PcodellNode *p, int32_t n)
{
    TQ_ASSERT(isWidth(n));
    kReturnLiteral[n](constOfWidth(carried(kid(p, Kid::L)), n), exitLabel(p), p->pos);
}

void actReturnValue(PcodellNode *p, int32_t n)
{
    const SymOffset x = kid(p, Kid::L)->result;
    if (n >= 2 && n <= 4) {
        kReturnVar[n](x, exitLabel(p), p->pos);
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
