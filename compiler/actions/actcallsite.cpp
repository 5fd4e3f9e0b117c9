// Actions of the calls (actcallsite.h).
#include "actcallsite.h"

#include "gencalls.h"
#include "gendalvotmp.h"

namespace {

int32_t resultSize(const PcodellNode *p, int32_t n)
{
    if (n == kNoResult)
        return 0;
    const int32_t size = widthOf(p, n);
    TQ_ASSERT(size > 0);
    return size;
}

// The destination of the result: the node's own, or none.
SymOffset resultDest(const PcodellNode *p, int32_t n, int32_t result)
{
    if (n == kNoResult || result == RESULT_IN_PROD || result == RESULT_ON_STACK)
        return symAt(nullptr);
    TQ_ASSERT(result == RESULT_TO_DEST && p->dest.sym != nullptr);
    return p->dest;
}

// The temporaries saved by the in-action back, after the call's own code.
void restoreTemps(PcodellNode *p)
{
    tempRestoreSaved(p->savedTemps, p->pos);
    p->savedTemps = nullptr;
}

}  // namespace

void actCallBegin(PcodellNode *p, int32_t n)
{
    genCallBegin(p, resultSize(p, n));
}

void actCallDirect(PcodellNode *p, int32_t n, int32_t result)
{
    const SymOffset f = kid(p, Kid::L)->loc;
    TQ_ASSERT(f.sym != nullptr);
    const bool keep = result == RESULT_ON_STACK;
    genCallDirect(f, p->data.expr.call.argBytes, resultDest(p, n, result), resultSize(p, n), p->pos, keep);
    if (!keep)
        restoreTemps(p);
}

void actCallIndirect(PcodellNode *p, int32_t bytes, int32_t n, int32_t result)
{
    TQ_ASSERT(bytes == 2 || bytes == 3);
    const SymOffset pointer = kid(p, Kid::L)->result;
    TQ_ASSERT(pointer.sym != nullptr);
    const bool keep = result == RESULT_ON_STACK;
    genCallIndirect(pointer, bytes == 2 ? 1 : 0, p->data.expr.call.argBytes, resultDest(p, n, result),
                    resultSize(p, n), p->pos, keep);
    if (!keep)
        restoreTemps(p);
}
