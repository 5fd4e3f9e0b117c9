// Actions of the rules that take a structure or union returned by a call
// from the software stack, where the callee stored it: into a frame object,
// through a pointer, as the next argument of an enclosing call, or as the
// current function's own result. The temporary-data block holds none of it.
//
// Kept copies: where the frame has no room for an assignment's used value,
// the translation leaves it on the stack (trnhold.h). A call's structure
// assigned to a volatile object, or through a computed address that cannot
// be designated again, is copied into the target and stays on the stack as
// the value; an element at a variable index of such a call is first moved
// down onto the call's area, a result of its own size. Any other source of
// such an assignment is marked pushed (data.expr.move.pushed, isPushedCopy):
// the pushX rule pushes it whole, as an argument's arm is pushed, and the
// assignment copies it into the target and keeps it. The rules that would
// give such a value a temporary (69, 94, 103, 104, 1951, 1974, 3160) bear a
// penalty for it, so the translation's decision holds at any size. A kept
// value assigned to a named object, its own value thrown away, is copied
// from the stack, each byte once (actStackResultToObject). stackValueNode
// finds the node that holds what a value on the stack is (the call, or an
// assignment that put it there alone) through any chain of kept assignments.
#ifndef ACTSTACKRESULT_H
#define ACTSTACKRESULT_H

#include <cstdint>

#include "actsupport.h"

// "args: I_ARGX(args,sXstk)": the result becomes the pushed argument.
void actStackResultArgument(PcodellNode *p);
// "stmt: I_MOVX(objXstk,sXstk)": the result into the frame object L.
void actStackResultToFrame(PcodellNode *p);
// "stmt: I_MOVX(I_INDXRAMn(v16ram16),sXstk)": through the pointer LL.
// "stmt: I_MOVX(objXramn,sXstk)": an assignment's value kept on the stack
// into the named object L.
void actStackResultThroughPointer(PcodellNode *p);
void actStackResultToObject(PcodellNode *p);
// "tmpX: I_INDXRAMn(I_MEMBERRAMn(sXstk))": the part of the result that the
// member designates (its offset, the node's size) into the node's
// temporary (p.dest, which the pre-action set).
void actStackResultPart(PcodellNode *p);
// "rvXram16: I_INDXRAMn(I_MEMBERRAMn(sXstk))": that part into p.dest;
// "stmt: I_MOVX(objXstk,I_INDXRAM16(I_MEMBERRAM16(sXstk)))": into the
// frame object L; "stmt: I_MOVX(I_INDXRAMn(v16ram16),I_INDXRAM16(...))":
// through the pointer LL.
void actStackResultPartToDest(PcodellNode *p);
void actStackResultPartToFrame(PcodellNode *p);
void actStackResultPartThroughPointer(PcodellNode *p);
// "args: I_ARGX(args,I_INDXRAMn(I_MEMBERRAMn(sXstk)))": that part as the
// pushed argument; "args: I_ARGX(args,I_RIGHT(stmt,sXstk))": a comma's
// call, its left operand done, as the pushed argument.
void actStackResultPartArgument(PcodellNode *p);
void actStackResultArgumentAfterComma(PcodellNode *p);
// "tmpN: I_INDNRAMn(I_ADD16(I_MEMBERRAMn(sXstk),v16ram8))": the n bytes
// at the member's offset plus the index (LR's value) into the node's
// temporary.
void actStackResultElement(PcodellNode *p, int32_t n);
// "rvXram16: I_INDXRAMn(I_ADD16(I_MEMBERRAMn(sXstk),v16ram8))": the
// structure at the member's offset plus the index into p.dest.
void actStackResultElementToDest(PcodellNode *p);
// "args: I_ARGX(args,I_INDXRAMn(I_ADD16(I_MEMBERRAMn(sXstk),v16ram8)))":
// that structure as the pushed argument.
void actStackResultElementArgument(PcodellNode *p);
// "stmt: I_MOVX(objXstk,I_INDXRAMn(I_ADD16(I_MEMBERRAMn(sXstk),v16ram8)))":
// that structure into the frame object L; "stmt: I_MOVX(I_INDXRAMn(v16ram16),
// I_INDXRAMn(...))": through the pointer LL; "stmt: I_RETX(I_INDXRAMn(...))":
// returned.
void actStackResultElementToFrame(PcodellNode *p);
void actStackResultElementThroughPointer(PcodellNode *p);
void actStackResultElementReturn(PcodellNode *p);
// "sXstk: I_MOVX(objXramn,sXstk)": the result copied into the volatile
// object L and kept on the stack as the assignment's value (the object is
// not read back); the consumer takes the call's result through this node.
void actStackResultKeptCopy(PcodellNode *p);
// "sXstk: I_MOVX(objXstk,sXstk)": the same into a volatile frame object.
void actStackResultKeptCopyToFrame(PcodellNode *p);
// "sXstk: I_MOVX(I_INDXRAMn(v16ram16),sXstk)": the same through the pointer
// LL, a target that cannot be designated again; the saves of the call,
// read back first, are left for the consumer to drop with the area.
void actStackResultKeptCopyThroughPointer(PcodellNode *p);
// "sXstk: I_MOVX(I_INDXRAMn(v16ram16),pushX)", "sXstk: I_MOVX(objXramn,pushX)"
// and "sXstk: I_MOVX(objXstk,pushX)": an assignment whose value goes on the
// stack (I_MOVX marked pushed): the source, just pushed whole by the pushX
// rule, copied through the pointer LL, into the object L or into the frame
// object L, and kept there as the value, a result of its own size.
void actPushedCopyKeptThroughPointer(PcodellNode *p);
void actPushedCopyKept(PcodellNode *p);
void actPushedCopyKeptToFrame(PcodellNode *p);
// "sXstk: I_MOVX(objXramn,sXelem)" and "sXstk: I_MOVX(objXstk,sXelem)": the
// element at a variable index of a call's result moved down onto the call's
// area, copied into the volatile object L and kept there as the assignment's
// value, a result of the element's size.
void actStackResultElementKeptCopy(PcodellNode *p);
void actStackResultElementKeptCopyToFrame(PcodellNode *p);
// "stmt: I_RETX(sXstk)": the result returned as it is.
void actStackResultReturn(PcodellNode *p);
// "stmt: I_RETX(objXstk)": a frame object returned without a temporary.
void actReturnFrameObject(PcodellNode *p);
// "args: I_ARGX(args,objXstk)" and "args: I_ARGX(args,vXindf0)": a frame
// object or the structure at FSR0 pushed as it lies.
void actPushFrameObject(PcodellNode *p);
void actPushAtFsr0(PcodellNode *p);
// The arms of '?:' as an argument ("pushX: vXram16", "pushX: objXstk",
// "pushX: vXindf0", "pushX: vXrom", "pushX: sXstk"): the node's own value
// pushed, as the rules of I_ARGX push it.
void actPushedValue(PcodellNode *p);
void actPushedFrameObject(PcodellNode *p);
void actPushedAtFsr0(PcodellNode *p);
void actPushedFromTable(PcodellNode *p);
void actPushedStackResult(PcodellNode *p);
// "pushX: I_INDXRAMn(I_MEMBERRAMn(sXstk))" and "pushX: I_INDXRAMn(I_ADD16(
// I_MEMBERRAMn(sXstk),v16ram8))": an arm that is a part of a call's result
// at a constant or a variable offset, pushed from the stack as rules 3177
// and 3184 push it.
void actPushedStackResultPart(PcodellNode *p);
void actPushedStackResultElement(PcodellNode *p);
// "args: I_ARGX(args,I_RIGHT(stmt,I_INDXRAMn(I_ADD16(I_MEMBERRAMn(sXstk),
// v16ram8))))" and the same of a part at a constant offset: a comma's
// element of a call's result, its left operand done, as the pushed argument.
void actStackResultElementArgumentAfterComma(PcodellNode *p);
// "pushX: I_RIGHT(stmt,sXstk)" and its part and element forms: an arm of a
// '?:' argument that is a comma ending in a call's structure or a part of
// it, its left operand done, pushed from the stack.
void actPushedStackResultAfterComma(PcodellNode *p);
void actPushedStackResultPartAfterComma(PcodellNode *p);
void actPushedStackResultElementAfterComma(PcodellNode *p);
void actStackResultPartArgumentAfterComma(PcodellNode *p);
// "stmt: I_MOVX(objXstk,objXstk)": one frame object into another.
void actCopyWithinFrame(PcodellNode *p);
// "stmt: vXram16": an assignment's structure value, not used further; a
// volatile object read for its effect is read byte by byte.
void actDiscardedStructure(PcodellNode *p);

#endif
