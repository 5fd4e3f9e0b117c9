// Actions of the 16-bit multiplication, division and modulo
// (gendalvo-muldiv16.h).
#include "gendalvo-muldiv16.h"

#include "gen16muldiv.h"
#include "gendalvo.h"
#include "gendalvo16.h"
#include "targetsymbols.h"

namespace {

// The constant k of a product or quotient at the operator's signedness, cut
// to 16 bits: -32768..32767 signed, 0..65535 unsigned.
int32_t constant16(const ConstValue &c, int32_t isSigned)
{
    // The cut comes before the sign is applied: 0xFFFF reads as -1 here but as 65535 in the
    // unsigned branch.
    if (isSigned)
        return static_cast<int16_t>(const_int_value(c) & 0xFFFF);
    return static_cast<int32_t>(const_uint_value(c) & 0xFFFFu);
}

// The low byte of a library result.
SymOffset resultOf(LibResult16 r)
{
    switch (r) {
    case LibResult16::Quotient:
        return aargOf(2);
    case LibResult16::Remainder:
        return rembOf(2);
    case LibResult16::Product:
        break;
    }
    // The argument of aargOf is the operand's size in bytes, and the low byte has the highest
    // register number: aargOf(4) is AARGB3, aargOf(2) is AARGB1.
    return aargOf(4);
}

// The library result copied to x. The product's pair AARGB3/AARGB2 is moved
// with two MOVFF naming each register.
void libResultTo(LibResult16 r, SymOffset x, SourcePos pos)
{
    if (r == LibResult16::Product) {
        emitMovff(reg(tsAARGB3), x, pos);
        emitMovff(reg(tsAARGB2), x + 1, pos);
        return;
    }
    genCopyBytes(resultOf(r), x, 2, pos);
}

// One routine yields both quotient and remainder, so only signedness matters here; callers choose
// the result register after the call.
SymtblEntry *divider(int32_t isSigned)
{
    return isSigned ? tsFXD1616S : tsFXD1616U;
}

// Where an operation by a constant finds its operand.
SymOffset operandOf(PcodellNode *p, Kid var, Operand16 from)
{
    PcodellNode *v = kid(p, var);
    if (from == Operand16::Result)
        return v->result;
    // The kid must have computed into this very dest. Returning it makes source and destination
    // the same, so the operation runs in place.
    TQ_ASSERT(v->dest == p->dest);
    return p->dest;
}

} // namespace

// Emits no code. It only redirects dest, so that the kid reduced next leaves its value in the
// library's register without a further copy.
void act16IntoLibArg(PcodellNode *p, int32_t second)
{
    p->dest = second ? bargOf(2) : aargOf(2);
}

void act16LibToDest(PcodellNode *p, LibResult16 r)
{
    libResultTo(r, p->dest, p->pos);
}

// Reads just AARGB1, for a use that needs only the low byte; the quotient itself stays in the
// library's registers.
void act16QuotientLowToW(PcodellNode *p)
{
    emitMovf(aargOf(2), ACCESS_BANK, p->pos);
}

// Expects the divisor in BARGB1/BARGB0 already. The result is not moved here: act16LibToDest or
// act16QuotientLowToW fetches it, and that must happen before another library call overwrites it.
void act16Divide(PcodellNode *p, int32_t isSigned)
{
    genCopyBytes(kid(p, Kid::L)->result, aargOf(2), 2, p->pos);
    genCall(divider(isSigned), p->pos);
}

void act16DivLit(PcodellNode *p, Operand16 from, int32_t isSigned, int32_t a)
{
    const int32_t k = constant16(carried(kid(p, Kid::R)), isSigned);
    gen16DivLiteral(p->dest, operandOf(p, Kid::L, from), k, isSigned, a, p->pos);
}

// Signedness affects only how the constant is read and is not passed on, because the low 16 bits
// of a product are the same either way: 3 * 65535 = 0x2FFFD and 3 * -1 both end in 0xFFFD.
void act16MulLit(PcodellNode *p, Kid var, Operand16 from, Kid k, int32_t isSigned, int32_t a)
{
    const int32_t factor = constant16(carried(kid(p, k)), isSigned);
    gen16MulLiteral(p->dest, operandOf(p, var, from), factor, a, p->pos);
}

void act16Mul(PcodellNode *p, int32_t a)
{
    const SymOffset x = kid(p, Kid::L)->result;
    selectBank(x, BANKED, p->pos);
    gen16Mul(p->dest, a, x, kid(p, Kid::R)->result, p->pos);
}

// The right factor waits in W, so nothing emitted before the multiplication may change W; the
// MOVLB of a bank selection does not.
void act16MulW(PcodellNode *p, int32_t sa, int32_t a)
{
    const SymOffset x = kid(p, Kid::L)->result;
    selectBank(x, sa, p->pos);
    gen16MulW(p->dest, a, x, sa, p->pos);
}

// The operand is in W, so the destination's bank is the only one to select. The constant is the
// kid's own, unlike the carried one in act16MulLit.
void act16MulWLit(PcodellNode *p, int32_t isSigned, int32_t a)
{
    selectBank(p->dest, a, p->pos);
    gen16MulWLiteral(p->dest, a, constant16(ownConst(kid(p, Kid::R)), isSigned), p->pos);
}

// MULWF leaves its 16-bit product in PRODH:PRODL, where the next multiplication would overwrite
// it, so act16ProductToDest has to copy it before then.
void act16ByteProduct(PcodellNode *p, int32_t a)
{
    const SymOffset x = kid(p, Kid::L)->result;
    selectBank(x, a, p->pos);
    emitMulwf(x, a, p->pos);
}

// Emits no code and makes no copy: the result names the kid's single byte. A parent must supply
// the zero high byte itself and not read a second byte there.
void act16ZeroExtendedByte(PcodellNode *p)
{
    p->result = kid(p, Kid::L)->result;
}

void act16ProductToDest(PcodellNode *p)
{
    genCopyBytes(reg(tsPRODL), p->dest, 2, p->pos);
}

void act16LibAssign(PcodellNode *p, LibResult16 r, int32_t isSigned)
{
    const SymOffset o = kid(p, Kid::L)->loc;
    p->result = o;
    // Operand B must be in BARGB1 before this point. The object is copied only now, after the
    // kids' code, and is written back only after the routine has finished.
    genCopyBytes(o, aargOf(2), 2, p->pos);
    if (r == LibResult16::Product)
        genCall(isSigned ? tsFXM1616S : tsFXM1616U, p->pos);
    else
        genCall(divider(isSigned), p->pos);
    libResultTo(r, o, p->pos);
}

// Passing the object as both source and destination makes the sequence work in place;
// act16DivAssignLit does the same.
void act16MulAssignLit(PcodellNode *p, int32_t isSigned, int32_t a)
{
    const SymOffset o = kid(p, Kid::L)->loc;
    p->result = o;
    gen16MulLiteral(o, o, constant16(carried(kid(p, Kid::R)), isSigned), a, p->pos);
}

// The divisor is read at the operator's signedness, and the sequence is told it as well, since
// unlike a product the quotient's bits depend on it.
void act16DivAssignLit(PcodellNode *p, int32_t isSigned, int32_t a)
{
    const SymOffset o = kid(p, Kid::L)->loc;
    p->result = o;
    gen16DivLiteral(o, o, constant16(carried(kid(p, Kid::R)), isSigned), isSigned, a, p->pos);
}
