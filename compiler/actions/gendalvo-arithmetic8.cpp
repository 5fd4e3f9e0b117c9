// Actions of the byte arithmetic rules (gendalvo-arithmetic8.h).
#include "gendalvo-arithmetic8.h"

#include "gen8arith.h"
#include "gendalvobitfields.h"
#include "gendalvo.h"
#include "gendalvo16.h"
#include "instdalvo.h"
#include "ltinstop.h"
#include "olayer.h"
#include "targetsymbols.h"

namespace {

void add(Instruction *ins, SourcePos pos)
{
    ocAddInst(ins, pos);
}

void fileOp(uint8_t opcode, SymOffset x, int32_t d, int32_t a, SourcePos pos)
{
    add(instFileOp(opcode, x.sym, x.offset, d, a), pos);
}

void setCarry(SourcePos pos)
{
    add(instBsf(tsSTATUS, 0, 0, ACCESS_BANK), pos);
}

void clearCarry(SourcePos pos)
{
    add(instBcf(tsSTATUS, 0, 0, ACCESS_BANK), pos);
}

// The file-register instruction of an operation: W op f (SUB: f - W).
uint8_t fileOpcode(Op8 op)
{
    switch (op) {
    case Op8::Add:
        return ADDWF;
    case Op8::Sub:
        return SUBWF;
    case Op8::And:
        return ANDWF;
    case Op8::Or:
        return IORWF;
    case Op8::Xor:
        return XORWF;
    }
    TQ_ASSERT(!"an operation of Op8");
    return 0;
}

// Whether the path leads into the left operand of the covered node.
bool onTheLeft(Kid path)
{
    switch (path) {
    case Kid::L:
    case Kid::LL:
    case Kid::LR:
    case Kid::LLL:
    case Kid::LLR:
    case Kid::LRL:
    case Kid::LRR:
        return true;
    default:
        return false;
    }
}

// The location of an operand (gendalvo-arithmetic8.h's At); a pointer is
// copied into FSR0 here and the operand is INDF0.
SymOffset reach(PcodellNode *p, Kid path, At at)
{
    switch (at) {
    case At::W:
        return reg(tsWREG);
    case At::Value:
        return kid(p, path)->result;
    case At::Object:
        return kid(p, path)->loc;
    case At::Pointer:
        genCopyBytes(kid(p, path)->result, reg(tsFSR0L), 2, p->pos);
        return reg(tsINDF0);
    }
    TQ_ASSERT(!"a place of At");
    return reg(tsWREG);
}

SymOffset libResult(Lib r)
{
    switch (r) {
    case Lib::Prodl:
        return reg(tsPRODL);
    case Lib::Quotient:
        return aargOf(1);
    case Lib::Remainder:
        return rembOf(1);
    }
    TQ_ASSERT(!"a result register of Lib");
    return reg(tsPRODL);
}

// The divisor or multiplier a rule's cnst8 kid carries, as a whole signed
// value (the sequences decide by it, not by its low byte).
int32_t wholeConstant(PcodellNode *p, Kid path)
{
    return const_int_value(carried(kid(p, path)));
}

// The low byte of a bare I_CNST8 kid, unsigned.
uint32_t ownByte(PcodellNode *p, Kid path)
{
    return static_cast<uint8_t>(constInt8(ownConst(kid(p, path))));
}

}  // namespace

// ---------------------------------------------------------------------------
// + - & | ^ on bytes.

void act8WLit(PcodellNode *p, Kid constant, Op8 op)
{
    const int32_t k = constInt8(carried(kid(p, constant)));
    switch (op) {
    case Op8::Add:
        emitAddlw(k, p->pos);
        return;
    case Op8::Sub:
        // SUBLW computes k - W; W - k adds the negated constant.
        if (onTheLeft(constant))
            emitSublw(k, p->pos);
        else
            emitAddlw(-k, p->pos);
        return;
    case Op8::And:
        emitAndlw(k, p->pos);
        return;
    case Op8::Or:
        emitIorlw(k, p->pos);
        return;
    case Op8::Xor:
        emitXorlw(k, p->pos);
        return;
    }
}

void act8WVar(PcodellNode *p, Kid var, At at, Op8 op, int32_t a)
{
    const SymOffset v = reach(p, var, at);
    selectBank(v, a, p->pos);
    if (op == Op8::Sub && !onTheLeft(var)) {
        // W - v: SUBFWB subtracts v and the borrow, so the carry (no
        // borrow) is set first.
        setCarry(p->pos);
        fileOp(SUBFWB, v, DEST_W, a, p->pos);
        return;
    }
    fileOp(fileOpcode(op), v, DEST_W, a, p->pos);
}

void act8OpInPlace(PcodellNode *p, Op8 op, int32_t a)
{
    const SymOffset x = kid(p, Kid::L)->loc;
    p->result = x;
    selectBank(x, a, p->pos);
    fileOp(fileOpcode(op), x, DEST_F, a, p->pos);
}

void act8IndOp(PcodellNode *p, Op8 op, Form form)
{
    const SymOffset x = reach(p, Kid::LL, At::Pointer);
    if (form == Form::W) {
        fileOp(fileOpcode(op), x, DEST_W, ACCESS_BANK, p->pos);
        emitMovwf(x, ACCESS_BANK, p->pos);
        return;
    }
    TQ_ASSERT(form == Form::Stmt || form == Form::Indf0);
    fileOp(fileOpcode(op), x, DEST_F, ACCESS_BANK, p->pos);
}

void act8PointerToFsr0(PcodellNode *p, Kid pointer)
{
    kid(p, pointer)->dest = reg(tsFSR0L);
}

void act8IndOpLit(PcodellNode *p, Op8 op)
{
    emitMovlw(constInt8(ownConst(kid(p, Kid::R))), p->pos);
    fileOp(fileOpcode(op), reg(tsINDF0), DEST_F, ACCESS_BANK, p->pos);
}

void act8FrameAdd(PcodellNode *p, int32_t a, Form form)
{
    const int32_t o = kid(p, Kid::L)->loc.offset;
    const SymOffset v = kid(p, Kid::R)->result;
    selectBank(v, a, p->pos);
    gen8FrameAddAssign(o, v, a, p->pos);
    if (form == Form::Dest) {
        // Away from offset 0 the sequence ends with W holding the offset,
        // so PLUSW2 addresses the frame byte again.
        emitMovff(reg((o & 0xFF) == 0 ? tsINDF2 : tsPLUSW2), p->dest, p->pos);
        return;
    }
    TQ_ASSERT(form == Form::Stmt);
}

void act8FrameAddLit(PcodellNode *p, int32_t sign)
{
    TQ_ASSERT(sign == 1 || sign == -1);
    gen8FrameAddAssignLiteral(kid(p, Kid::L)->loc.offset, sign * wholeConstant(p, Kid::R), p->pos);
}

void act8BitConst(PcodellNode *p, Bit op, int32_t a)
{
    const SymOffset x = kid(p, Kid::L)->loc;
    const uint32_t k = ownByte(p, Kid::R);
    // The rule is chosen only when one bit changes: the bit of k, or for &=
    // the one bit k clears.
    const int b = bitOf(op == Bit::Clear ? ~k & 0xFFu : k);
    selectBank(x, a, p->pos);
    switch (op) {
    case Bit::Set:
        add(instBsf(x.sym, x.offset, b, a), p->pos);
        return;
    case Bit::Toggle:
        add(instBtg(x.sym, x.offset, b, a), p->pos);
        return;
    case Bit::Clear:
        add(instBcf(x.sym, x.offset, b, a), p->pos);
        return;
    }
}

// ---------------------------------------------------------------------------
// ~ and zero tests.

void act8Com(PcodellNode *p, At at, int32_t a)
{
    const SymOffset x = reach(p, Kid::L, at);
    selectBank(x, a, p->pos);
    emitComf(x, DEST_W, a, p->pos);
}

void act8ComCom(PcodellNode *p, At at, int32_t a)
{
    if (at == At::W)
        return;
    const SymOffset x = reach(p, Kid::LL, at);
    selectBank(x, a, p->pos);
    emitMovf(x, a, p->pos);
}

namespace {

// The object tested by I_IF(I_TST8(I_LNOT(I_TST8(x)))) (sense 0) or by
// I_IF(I_TST8(I_LNOT(I_TST8(I_LNOT(I_TST8(x)))))) (sense 1).
PcodellNode *testedObject(PcodellNode *p, int32_t sense)
{
    TQ_ASSERT(p->opcode == I_IF);
    const int negations = sense ? 2 : 1;
    PcodellNode *n = kid(p, Kid::L);
    for (int i = 0; i < negations; ++i) {
        TQ_ASSERT(n->opcode == I_TST8 && kid(n, Kid::L)->opcode == I_LNOT);
        n = kid(n, Kid::LL);
    }
    TQ_ASSERT(n->opcode == I_TST8);
    return kid(n, Kid::L);
}

}  // namespace

void act8ZeroTest(PcodellNode *p, int32_t sense, int32_t a)
{
    const SymOffset x = testedObject(p, sense)->loc;
    selectBank(x, a, p->pos);
    gen8TestBranch(x, p->data.stmt.label, sense, a, p->pos);
}

void act8FrameZeroTest(PcodellNode *p, int32_t sense)
{
    gen8FrameTestBranch(testedObject(p, sense)->loc.offset, p->data.stmt.label, sense, p->pos);
}

// ---------------------------------------------------------------------------
// Products.

void act8MulW(PcodellNode *p, int32_t a)
{
    const SymOffset v = kid(p, Kid::L)->result;
    selectBank(v, a, p->pos);
    emitMulwf(v, a, p->pos);
}

void act8MulBy2(PcodellNode *p, Kid constant, Kid var, At at, int32_t a)
{
    TQ_ASSERT(constInt8(ownConst(kid(p, constant))) == 2);
    const SymOffset x = reach(p, var, at);
    selectBank(x, a, p->pos);
    clearCarry(p->pos);
    fileOp(RLCF, x, DEST_W, a, p->pos);
}

void act8MulInPlace(PcodellNode *p, int32_t a)
{
    const SymOffset x = kid(p, Kid::L)->loc;
    p->result = x;
    selectBank(x, a, p->pos);
    emitMulwf(x, a, p->pos);
    emitMovff(reg(tsPRODL), x, p->pos);
}

void act8NegInPlace(PcodellNode *p, int32_t a)
{
    TQ_ASSERT(ownByte(p, Kid::R) == 0xFF);
    const SymOffset x = kid(p, Kid::L)->loc;
    p->result = x;
    selectBank(x, a, p->pos);
    emitNegf(x, a, p->pos);
}

void act8IndMul(PcodellNode *p)
{
    const SymOffset x = reach(p, Kid::LL, At::Pointer);
    emitMulwf(x, ACCESS_BANK, p->pos);
    emitMovff(reg(tsPRODL), x, p->pos);
}

void act8MulLit(PcodellNode *p, int32_t a)
{
    gen8MulLiteral(p->dest, kid(p, Kid::L)->result, wholeConstant(p, Kid::R), a, p->pos);
}

// ---------------------------------------------------------------------------
// Library results and division.

void act8IntoAarg(PcodellNode *p)
{
    p->dest = aargOf(1);
}

void act8IntoBarg(PcodellNode *p)
{
    p->dest = bargOf(1);
}

void act8LibToW(PcodellNode *p, Lib r)
{
    emitMovf(libResult(r), ACCESS_BANK, p->pos);
}

void act8LibToDest(PcodellNode *p, Lib r)
{
    emitMovff(libResult(r), p->dest, p->pos);
}

void act8Divide(PcodellNode *p, At at, int32_t isSigned, Lib r)
{
    TQ_ASSERT(r == Lib::Quotient || r == Lib::Remainder);
    const SymOffset x = reach(p, at == At::Pointer ? Kid::LL : Kid::L, at);
    emitMovff(x, aargOf(1), p->pos);
    genCall(isSigned ? tsFXD0808S : tsFXD0808U, p->pos);
    if (at != At::Value)
        emitMovff(libResult(r), x, p->pos);
}

void act8DivLit(PcodellNode *p, At at, int32_t isSigned, int32_t a)
{
    const int32_t k = wholeConstant(p, Kid::R);
    if (at == At::Value) {
        gen8DivLiteral(p->dest, kid(p, Kid::L)->result, k, isSigned, a, p->pos);
        return;
    }
    if (at == At::Object) {
        const SymOffset x = kid(p, Kid::L)->loc;
        p->result = x;
        gen8DivLiteral(x, x, k, isSigned, a, p->pos);
        return;
    }
    TQ_ASSERT(at == At::Pointer);
    // A divisor of 0 is error 1104 and no code at all, not even the
    // pointer's copy.
    const SymOffset x = k == 0 ? reg(tsINDF0) : reach(p, Kid::LL, at);
    // The rule's result is AARGB0: the shifts and the negation form the
    // quotient in the object alone, so it is copied there too.
    if (!gen8DivLiteral(x, x, k, isSigned, ACCESS_BANK, p->pos) && k != 0)
        emitMovff(x, aargOf(1), p->pos);
}

void act8BitfieldDivide(PcodellNode *p, Lib r, int32_t a, Form form)
{
    TQ_ASSERT(r == Lib::Quotient || r == Lib::Remainder);
    TQ_ASSERT(form == Form::Stmt || form == Form::W);
    const PcodellNode *field = kid(p, Kid::LL);
    const int32_t copy = form == Form::W ? 1 : 0;
    // A volatile byte is read once and written once: the sequence reads it
    // for the dividend and again for the merge, so it works on a copy.
    const bool shadow = isVolatileNode(kid(p, Kid::L));
    const SymOffset x = shadow ? volatileShadow(p, field->loc) : field->loc;
    if (shadow)
        a = ACCESS_BANK;
    if (r == Lib::Quotient)
        gen8BitfieldDivAssign(x, field->bits.start, field->bits.width, field->bits.isSigned, a, copy, p->pos);
    else
        gen8BitfieldModAssign(x, field->bits.start, field->bits.width, field->bits.isSigned, a, copy, p->pos);
    if (shadow)
        volatileWriteBack(p, field->loc);
}

void act8FrameBitfieldDivLit(PcodellNode *p, Lib r)
{
    TQ_ASSERT(r == Lib::Quotient || r == Lib::Remainder);
    const PcodellNode *field = kid(p, Kid::LL);
    gen8FrameBitfieldDivModLiteral(field->loc.offset, constInt8(carried(kid(p, Kid::R))), field->bits.isSigned,
                                   field->bits.width, field->bits.start, 0, r == Lib::Quotient ? 1 : 0, p->pos);
}
