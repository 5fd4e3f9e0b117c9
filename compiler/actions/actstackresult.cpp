// Actions of the structure results taken from the stack (actstackresult.h).
#include "actstackresult.h"

#include <algorithm>

#include "actvalue.h"
#include "genblockcopy.h"
#include "genframe.h"
#include "genstackresult.h"

namespace {

// The node that holds what a structure value on the stack is: the call
// that left it, or an assignment that put it there alone. An assignment that
// copied a value on the stack into its target and kept it (rule "sXstk:
// I_MOVX(objXramn,sXstk)" and the like) passes its value's node on; one that
// pushed its source whole (rules "sXstk: I_MOVX(...,pushX)") or moved an
// element of a call's result down onto the call's area (rule "sXstk:
// I_MOVX(objXramn,sXelem)", its saves read back then) holds it itself.
PcodellNode *stackValueNode(PcodellNode *c)
{
    while (c->opcode == I_MOVX && c->data.expr.move.pushed == 0) {
        PcodellNode *value = kid(c, Kid::R);
        if (value->opcode == I_INDXRAM8 || value->opcode == I_INDXRAM16)
            return c;
        c = value;
    }
    return c;
}

// What the node c left on the stack; the node gives up its saved runs.
StackResult takeResult(PcodellNode *c)
{
    c = stackValueNode(c);
    if (c->opcode == I_MOVX)
        return {c->size, c->size, nullptr};
    StackResult r;
    r.size = c->size;
    TQ_ASSERT(r.size > 2);
    r.area = std::max(c->data.expr.call.argBytes, r.size);
    r.saved = c->savedTemps;
    c->savedTemps = nullptr;
    return r;
}

}  // namespace

void actStackResultArgument(PcodellNode *p)
{
    StackResult r = takeResult(kid(p, Kid::R));
    genStackResultAsArgument(r, p->pos);
}

void actStackResultToFrame(PcodellNode *p)
{
    StackResult r = takeResult(kid(p, Kid::R));
    genStackResultToFrame(r, kid(p, Kid::L)->loc.offset, p->pos);
}

void actStackResultThroughPointer(PcodellNode *p)
{
    StackResult r = takeResult(kid(p, Kid::R));
    genStackResultThroughPointer(r, kid(p, Kid::LL)->result, p->pos);
}

void actStackResultToObject(PcodellNode *p)
{
    StackResult r = takeResult(kid(p, Kid::R));
    genStackResultToObject(r, kid(p, Kid::L)->loc, p->pos);
}

void actStackResultPart(PcodellNode *p)
{
    StackResult r = takeResult(kid(p, Kid::LL));
    genStackResultPart(r, kid(p, Kid::L)->data.expr.member.offset, widthOf(p, kSizeX), p->dest, p->pos);
    p->result = p->dest;
}

void actStackResultPartToDest(PcodellNode *p)
{
    actStackResultPart(p);
}

void actStackResultPartToFrame(PcodellNode *p)
{
    StackResult r = takeResult(kid(p, Kid::RLL));
    genStackResultPartToFrame(r, kid(p, Kid::RL)->data.expr.member.offset, widthOf(p, kSizeX), kid(p, Kid::L)->loc.offset,
                              p->pos);
}

void actStackResultPartThroughPointer(PcodellNode *p)
{
    StackResult r = takeResult(kid(p, Kid::RLL));
    genStackResultPartThroughPointer(r, kid(p, Kid::RL)->data.expr.member.offset, widthOf(p, kSizeX),
                                     kid(p, Kid::LL)->result, p->pos);
}

void actStackResultPartArgument(PcodellNode *p)
{
    StackResult r = takeResult(kid(p, Kid::RLL));
    genStackResultPartAsArgument(r, kid(p, Kid::RL)->data.expr.member.offset, widthOf(p, kSizeX), p->pos);
}

void actStackResultArgumentAfterComma(PcodellNode *p)
{
    StackResult r = takeResult(kid(p, Kid::RR));
    genStackResultAsArgument(r, p->pos);
}

void actStackResultElement(PcodellNode *p, int32_t n)
{
    StackResult r = takeResult(kid(p, Kid::LLL));
    genStackResultElement(r, kid(p, Kid::LL)->data.expr.member.offset, kid(p, Kid::LR)->result, n, p->dest, p->pos);
    p->result = p->dest;
}

void actStackResultElementToDest(PcodellNode *p)
{
    actStackResultElement(p, widthOf(p, kSizeX));
}

namespace {

// What the value R of an assignment left on the stack, its saved runs kept
// for the consumer of the assignment's value.
StackResult keptResult(PcodellNode *p)
{
    PcodellNode *value = stackValueNode(kid(p, Kid::R));
    StackResult r;
    r.size = value->size;
    r.area = value->opcode == I_MOVX ? r.size : std::max(value->data.expr.call.argBytes, r.size);
    r.saved = nullptr;
    return r;
}

// The pieces of an element at a variable index of a call's result, from its
// designator x: I_INDXRAMn(I_ADD16(I_MEMBERRAMn(call), index)).
struct ElementOf {
    StackResult r;
    int32_t offset;
    SymOffset index;
};

ElementOf elementOf(PcodellNode *x)
{
    return {takeResult(kid(x, Kid::LLL)), kid(x, Kid::LL)->data.expr.member.offset, kid(x, Kid::LR)->result};
}

}  // namespace

void actStackResultElementArgument(PcodellNode *p)
{
    ElementOf e = elementOf(kid(p, Kid::R));
    genStackResultElementAsArgument(e.r, e.offset, e.index, widthOf(p, kSizeX), p->pos);
}

void actStackResultElementToFrame(PcodellNode *p)
{
    ElementOf e = elementOf(kid(p, Kid::R));
    genStackResultElementToFrame(e.r, e.offset, e.index, widthOf(p, kSizeX), kid(p, Kid::L)->loc.offset, p->pos);
}

void actStackResultElementThroughPointer(PcodellNode *p)
{
    ElementOf e = elementOf(kid(p, Kid::R));
    genStackResultElementThroughPointer(e.r, e.offset, e.index, widthOf(p, kSizeX), kid(p, Kid::LL)->result, p->pos);
}

void actStackResultElementReturn(PcodellNode *p)
{
    ElementOf e = elementOf(kid(p, Kid::L));
    TQ_ASSERT(p->data.stmt.label != nullptr && p->data.stmt.retSize > 0);
    genStackResultElementReturn(e.r, e.offset, e.index, p->data.stmt.retSize, p->data.stmt.label, p->pos);
}

void actStackResultKeptCopy(PcodellNode *p)
{
    genStackResultCopyKept(keptResult(p), kid(p, Kid::L)->loc, p->pos);
}

void actStackResultKeptCopyToFrame(PcodellNode *p)
{
    genStackResultCopyKeptToFrame(keptResult(p), kid(p, Kid::L)->loc.offset, p->pos);
}

void actStackResultKeptCopyThroughPointer(PcodellNode *p)
{
    PcodellNode *value = stackValueNode(kid(p, Kid::R));
    StackResult r = takeResult(value);
    genStackResultCopyKeptThroughPointer(r, kid(p, Kid::LL)->result, p->pos);
    // The consumer takes the result through this node: a call's area now
    // holds the saves too (a value an assignment holds has none).
    if (value->opcode != I_MOVX)
        value->data.expr.call.argBytes = r.area;
}

void actPushedCopyKeptThroughPointer(PcodellNode *p)
{
    genPushedCopyKept(copyThroughPointer(kid(p, Kid::LL)->result), widthOf(p, kSizeX), p->pos);
}

void actPushedCopyKept(PcodellNode *p)
{
    genPushedCopyKept(copyIntoObject(kid(p, Kid::L)->loc), widthOf(p, kSizeX), p->pos);
}

void actPushedCopyKeptToFrame(PcodellNode *p)
{
    genPushedCopyKept(copyIntoFrame(kid(p, Kid::L)->loc.offset), widthOf(p, kSizeX), p->pos);
}

void actStackResultElementKeptCopy(PcodellNode *p)
{
    ElementOf e = elementOf(kid(p, Kid::R));
    genStackResultElementCopyKept(e.r, e.offset, e.index, widthOf(p, kSizeX), kid(p, Kid::L)->loc, p->pos);
}

void actStackResultElementKeptCopyToFrame(PcodellNode *p)
{
    ElementOf e = elementOf(kid(p, Kid::R));
    genStackResultElementCopyKeptToFrame(e.r, e.offset, e.index, widthOf(p, kSizeX), kid(p, Kid::L)->loc.offset,
                                         p->pos);
}

void actStackResultReturn(PcodellNode *p)
{
    StackResult r = takeResult(kid(p, Kid::L));
    TQ_ASSERT(p->data.stmt.label != nullptr && p->data.stmt.retSize == r.size);
    genStackResultReturn(r, p->data.stmt.label, p->pos);
}

void actReturnFrameObject(PcodellNode *p)
{
    TQ_ASSERT(p->data.stmt.label != nullptr && p->data.stmt.retSize > 0);
    genReturnFrameObject(kid(p, Kid::L)->loc.offset, p->data.stmt.retSize, p->data.stmt.label, p->pos);
}

void actDiscardedStructure(PcodellNode *p)
{
    actDiscardedRead(p, widthOf(p, kSizeX));
}

void actPushFrameObject(PcodellNode *p)
{
    genPushFrameObject(kid(p, Kid::R)->loc.offset, widthOf(p, kSizeX), p->pos);
}

void actPushAtFsr0(PcodellNode *p)
{
    genPushAtFsr0(widthOf(p, kSizeX), p->pos);
}

void actPushedValue(PcodellNode *p) { genPushVarN(p->result, widthOf(p, kSizeX), p->pos); }

void actPushedFrameObject(PcodellNode *p) { genPushFrameObject(p->loc.offset, widthOf(p, kSizeX), p->pos); }

void actPushedAtFsr0(PcodellNode *p) { genPushAtFsr0(widthOf(p, kSizeX), p->pos); }

void actPushedFromTable(PcodellNode *p) { genPushFromTable(widthOf(p, kSizeX), p->pos); }

void actPushedStackResult(PcodellNode *p)
{
    StackResult r = takeResult(p);
    genStackResultAsArgument(r, p->pos);
}

void actPushedStackResultPart(PcodellNode *p)
{
    StackResult r = takeResult(kid(p, Kid::LL));
    genStackResultPartAsArgument(r, kid(p, Kid::L)->data.expr.member.offset, widthOf(p, kSizeX), p->pos);
}

void actPushedStackResultElement(PcodellNode *p)
{
    ElementOf e = elementOf(p);
    genStackResultElementAsArgument(e.r, e.offset, e.index, widthOf(p, kSizeX), p->pos);
}

void actPushedStackResultAfterComma(PcodellNode *p)
{
    StackResult r = takeResult(kid(p, Kid::R));
    genStackResultAsArgument(r, p->pos);
}

void actPushedStackResultPartAfterComma(PcodellNode *p)
{
    PcodellNode *part = kid(p, Kid::R);
    StackResult r = takeResult(kid(part, Kid::LL));
    genStackResultPartAsArgument(r, kid(part, Kid::L)->data.expr.member.offset, widthOf(p, kSizeX), p->pos);
}

void actPushedStackResultElementAfterComma(PcodellNode *p)
{
    ElementOf e = elementOf(kid(p, Kid::R));
    genStackResultElementAsArgument(e.r, e.offset, e.index, widthOf(p, kSizeX), p->pos);
}

void actStackResultElementArgumentAfterComma(PcodellNode *p)
{
    ElementOf e = elementOf(kid(p, Kid::RR));
    genStackResultElementAsArgument(e.r, e.offset, e.index, widthOf(p, kSizeX), p->pos);
}

void actStackResultPartArgumentAfterComma(PcodellNode *p)
{
    PcodellNode *part = kid(p, Kid::RR);
    StackResult r = takeResult(kid(part, Kid::LL));
    genStackResultPartAsArgument(r, kid(part, Kid::L)->data.expr.member.offset, widthOf(p, kSizeX), p->pos);
}

void actCopyWithinFrame(PcodellNode *p)
{
    genCopyWithinFrame(kid(p, Kid::R)->loc.offset, kid(p, Kid::L)->loc.offset, widthOf(p, kSizeX), p->pos);
}
