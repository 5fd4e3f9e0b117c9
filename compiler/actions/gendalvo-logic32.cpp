// Actions of the 32-bit complement, constant masks, widened operands and
// bitwise assignment through a pointer (gendalvo-logic32.h).
#include "gendalvo-logic32.h"

#include "gen16util.h"
#include "gen32seq.h"
#include "genwideseq.h"
#include "gendalvo.h"
#include "gendalvo16.h"
#include "instdalvo.h"
#include "ltinstop.h"
#include "targetsymbols.h"

namespace {

using gen16util::add;
using gen16util::fileOp;

// What one byte of a bitwise operation with a constant needs. The same
// byte class means "nothing" in place and "a plain copy" from a variable.
enum class ByteWork : uint8_t { Keep, Clear, Set, Complement, Literal };

// Sorts one constant byte by what it does to the operand. An op other than ANDWF and IORWF is
// taken as XORWF. k must already be cut to 0..255, since a negative -1 would not match 0xFF. For
// ANDWF with 0x00FF12FF, the bytes from the lowest up give Keep, Literal, Keep and Clear.
ByteWork workOf(uint8_t op, int32_t k)
{
    if (k == 0xFF)
        return op == ANDWF ? ByteWork::Keep : op == IORWF ? ByteWork::Set : ByteWork::Complement;
    if (k == 0)
        return op == ANDWF ? ByteWork::Clear : ByteWork::Keep;
    return ByteWork::Literal;
}

void clearByte(SymOffset x, int32_t a, SourcePos pos)
{
    add(instClrf(x.sym, x.offset, a), pos);
}

void setByte(SymOffset x, int32_t a, SourcePos pos)
{
    add(instSetf(x.sym, x.offset, a), pos);
}

// Emits the operation on one byte that is both source and destination. No bank is selected here,
// so a caller with a banked d must have done that first. Only the Literal case loads W; the others
// work on the file register alone.
void inPlaceByte(ByteWork work, uint8_t op, SymOffset d, int32_t k, int32_t a, SourcePos pos)
{
    switch (work) {
    case ByteWork::Keep:
        return;
    case ByteWork::Clear:
        clearByte(d, a, pos);
        return;
    case ByteWork::Set:
        setByte(d, a, pos);
        return;
    case ByteWork::Complement:
        emitComf(d, DEST_F, a, pos);
        return;
    case ByteWork::Literal:
        // The constant goes into W and the result back into the file register, so W still holds k
        // afterwards, not the new value.
        emitMovlw(k, pos);
        fileOp(op, d, DEST_F, a, pos);
        return;
    }
}

// d+i := L+i op k(i), L banked and left unchanged. An access destination
// selects L's bank at the head of every byte; a banked one selects each
// operand's bank right before its banked instruction.
void fromVariableByte(ByteWork work, uint8_t op, SymOffset l, SymOffset d, SymOffset dBase, int32_t k, int32_t a,
                      SourcePos pos)
{
    const bool banked = a == BANKED;
    if (!banked)
        emitMovlb(l, pos);
    switch (work) {
    case ByteWork::Keep:
        // MOVFF carries both full addresses, so the plain copy needs no bank for either operand
        // and leaves W alone.
        emitMovff(l, d, pos);
        return;
    case ByteWork::Clear:
    case ByteWork::Set:
        // The bank comes from byte 0 of the destination although the instruction addresses byte i,
        // so all four destination bytes must lie in one bank.
        if (banked)
            emitMovlb(dBase, pos);
        if (work == ByteWork::Clear)
            clearByte(d, a, pos);
        else
            setByte(d, a, pos);
        return;
    case ByteWork::Complement:
    case ByteWork::Literal:
        if (banked)
            emitMovlb(l, pos);
        if (work == ByteWork::Complement) {
            // The complement goes to W and not back to the file, which is what leaves L unchanged.
            emitComf(l, DEST_W, BANKED, pos);
        } else {
            emitMovlw(k, pos);
            fileOp(op, l, DEST_W, BANKED, pos);
        }
        // MOVLB does not touch W, so the byte just computed survives the switch from L's bank to
        // the destination's.
        if (banked)
            emitMovlb(dBase, pos);
        emitMovwf(d, a, pos);
        return;
    }
}

} // namespace

// Complements in place at p->dest, whichever way the value got there. The bank is selected before
// the copy and is still needed by the complement, so the copy must not change it. With copy 0 the
// kid must have computed into exactly this dest, or the complement would work on stale bytes.
void act32Com(PcodellNode *p, int32_t copy, int32_t a)
{
    const SymOffset d = p->dest;
    selectBank(d, a, p->pos);
    if (copy != 0)
        genCopyBytes(kid(p, Kid::L)->result, d, 4, p->pos);
    else
        TQ_ASSERT(kid(p, Kid::L)->dest == d);
    wideCom(4, d, a, p->pos);
}

// Splits the constant into four bytes and treats each alone, which is possible because bitwise
// operations pass nothing between bytes. In place, x & 0x0000FF0F becomes MOVLW 0x0F and ANDWF on
// byte 0, nothing on byte 1, and CLRF on bytes 2 and 3.
void act32BitOpLit(PcodellNode *p, uint8_t op, From32 from, int32_t a)
{
    TQ_ASSERT(op == ANDWF || op == IORWF || op == XORWF);
    // The unsigned type makes the shifts below bring in zeros, and the mask keeps each byte in the
    // 0..255 range that workOf compares against. A constant of -1 thus gives four bytes of 0xFF.
    const uint32_t c = static_cast<uint32_t>(constInt32(ownConst(kid(p, Kid::R))));
    const SymOffset d = p->dest;
    if (from == From32::InPlace) {
        TQ_ASSERT(kid(p, Kid::L)->dest == d);
        // One bank selection serves all four bytes, because in place only the destination is
        // addressed.
        selectBank(d, a, p->pos);
        for (int i = 0; i < 4; ++i) {
            const int32_t k = static_cast<int32_t>((c >> (8 * i)) & 0xFF);
            inPlaceByte(workOf(op, k), op, d + i, k, a, p->pos);
        }
        return;
    }
    const SymOffset l = kid(p, Kid::L)->result;
    for (int i = 0; i < 4; ++i) {
        const int32_t k = static_cast<int32_t>((c >> (8 * i)) & 0xFF);
        // l and d advance with i, while the unshifted d goes along as the base from which the
        // destination's bank is selected.
        fromVariableByte(workOf(op, k), op, l + i, d + i, d, k, a, p->pos);
    }
}

// Works in two parts: the operand's own bytes are combined with the low bytes of the object, then
// the upper bytes are finished as if the operand had zeros there. Through a pointer, every access
// to POSTINC0 moves FSR0 on, so each object byte must be touched exactly once and in rising order.
// IORWF and XORWF stop after the operand's bytes, leaving FSR0 inside the object.
void act32WidenedAssign(PcodellNode *p, uint8_t op, int32_t width, int32_t pointer, int32_t objA, int32_t xA)
{
    TQ_ASSERT(width >= 0 && width <= 2);
    TQ_ASSERT(width != 0 || (op == SUBWF && pointer != 0));
    const SourcePos pos = p->pos;
    const SymOffset x = width != 0 ? kid(p, Kid::RL)->result : reg(tsWREG);
    SymOffset o = reg(tsPOSTINC0);
    // Only a named object and an operand both banked switch banks per byte;
    // otherwise one MOVLB (of whichever is banked) comes first.
    bool bothBanked = false;
    if (pointer != 0) {
        // With width 0 the operand is already in W at this point, so the pointer copy must leave W
        // alone.
        genCopyBytes(kid(p, Kid::LL)->result, reg(tsFSR0L), 2, pos);
        // The object is now reached through POSTINC0, a special function register in the access
        // bank, so the caller's access bit no longer applies.
        objA = ACCESS_BANK;
        if (xA == BANKED)
            emitMovlb(x, pos);
    } else {
        o = kid(p, Kid::L)->loc;
        p->result = o;
        bothBanked = objA == BANKED && xA == BANKED;
        if (!bothBanked && objA == BANKED)
            emitMovlb(o, pos);
        if (!bothBanked && xA == BANKED && width != 0)
            emitMovlb(x, pos);
    }
    // Byte i of the object: O+i, or the next byte at FSR0.
    auto object = [&](int i) { return pointer != 0 ? o : o + i; };
    const bool carries = op == ADDWF || op == SUBWF;
    // Bytes above the first need the carry or borrow of the byte below; the bitwise operations
    // have none and keep the same op.
    const uint8_t carryOp = op == ADDWF ? uint8_t{ADDWFC} : op == SUBWF ? uint8_t{SUBWFB} : op;
    const int narrow = width == 0 ? 1 : width;
    for (int i = 0; i < narrow; ++i) {
        if (width != 0) {
            if (bothBanked)
                emitMovlb(x, pos);
            // MOVF and MOVLB leave the carry flag alone, so the carry from the previous byte is
            // still valid at the ADDWFC or SUBWFB that follows.
            emitMovf(x + i, xA, pos);
            if (bothBanked)
                emitMovlb(o, pos);
        }
        fileOp(i == 0 ? op : carryOp, object(i), DEST_F, objA, pos);
    }
    if (carries) {
        // MOVLW changes no flags, and the results go to the file, so one zero in W serves all
        // upper bytes. Adding the byte 0x01 to 0x000000FF gives 0x00 with carry in byte 0, then 0
        // + 0 + 1 = 1 in byte 1, so 0x00000100.
        emitMovlw(0, pos);
        for (int i = narrow; i < 4; ++i)
            fileOp(carryOp, object(i), DEST_F, objA, pos);
    } else if (op == ANDWF) {
        // An AND with the operand's zero upper bytes always gives 0. For IORWF and XORWF a zero
        // byte changes nothing, so they have no branch here.
        for (int i = narrow; i < 4; ++i)
            clearByte(object(i), objA, pos);
    }
}

// Loads FSR0 first, then hands over to a sequence chosen by where the right operand lies. p->dest
// is read only for Result::Copy; otherwise a symbol-less place is passed in its stead.
void act32IndBitOp(PcodellNode *p, uint8_t op, Rhs operand, Result result)
{
    genCopyBytes(kid(p, Kid::LL)->result, reg(tsFSR0L), 2, p->pos);
    const SymOffset d = result == Result::Copy ? p->dest : symAt(nullptr, 0);
    const PcodellNode *right = kid(p, Kid::R);
    switch (operand) {
    case Rhs::Access:
    case Rhs::Banked:
        // The sequence selects a banked operand's bank itself.
        wideIndBitOpAssign(4, op, op, d, right->result, operand == Rhs::Banked ? BANKED : ACCESS_BANK, p->pos);
        return;
    case Rhs::Carried:
    // Both constant forms share one sequence and differ only in whether the kid holds the constant
    // itself or carries it up from below.
    case Rhs::Own:
        gen32IndBitOpAssignLiteral(op, op, d,
                                   static_cast<uint32_t>(constInt32(operand == Rhs::Own ? ownConst(right)
                                                                                        : carried(right))),
                                   p->pos);
        return;
    }
    TQ_ASSERT(false);
}
