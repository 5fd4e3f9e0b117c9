// Actions of the compound assignments on program-memory bytes (actrom8.h).
#include "actrom8.h"

#include "gendalvo.h"
#include "gendalvo16.h"
#include "ltinstop.h"
#include "targetsymbols.h"

namespace {

// The file-register instruction of an operator done in TABLAT (SUBWF gives
// TABLAT - W).
uint8_t opcodeOf(RomOp8 op)
{
    // Only the operators that one file-register instruction performs have an opcode here.
    // Multiplication, division and shifts need longer sequences, so operate must never send them
    // this way.
    switch (op) {
    case RomOp8::Add:
        return ADDWF;
    case RomOp8::Sub:
        return SUBWF;
    case RomOp8::And:
        return ANDWF;
    case RomOp8::Or:
        return IORWF;
    case RomOp8::Xor:
        return XORWF;
    default:
        break;
    }
    TQ_ASSERT(!"an operator done with W on TABLAT");
    return 0;
}

// Holds for a RAM operand only; a constant operand is read through operandConstant instead.
SymOffset operandValue(PcodellNode *p)
{
    return kid(p, Kid::R)->result;
}

int32_t operandConstant(PcodellNode *p)
{
    return constInt8(carried(kid(p, Kid::R)));
}

// The count of a shift into W.
void countIntoW(PcodellNode *p, RomOperand8 operand)
{
    // MOVFF carries full addresses, so the banked count reaches W without a MOVLB. The access-bank
    // count needs no bank either and takes the shorter MOVF.
    switch (operand) {
    case RomOperand8::Access:
        emitMovf(operandValue(p), ACCESS_BANK, p->pos);
        return;
    case RomOperand8::Banked:
        emitMovff(operandValue(p), reg(tsWREG), p->pos);
        return;
    case RomOperand8::Constant:
        emitMovlw(operandConstant(p), p->pos);
        return;
    case RomOperand8::Barg:
        break;
    }
    TQ_ASSERT(!"a shift count");
}

// TBLPTR must already address the byte, because the sequences are given the operand but no
// address.
void operate(PcodellNode *p, RomOp8 op, RomOperand8 operand)
{
    const bool constant = operand == RomOperand8::Constant;
    switch (op) {
    case RomOp8::Add:
    case RomOp8::Sub:
    case RomOp8::And:
    case RomOp8::Or:
    case RomOp8::Xor:
        if (constant)
            gen8RomOpAssignLiteral(opcodeOf(op), operandConstant(p), p->pos);
        else
            gen8RomOpAssign(opcodeOf(op), operandValue(p), p->pos);
        return;
    case RomOp8::Mul:
        if (constant)
            gen8RomMulAssignLiteral(operandConstant(p), p->pos);
        else
            gen8RomMulAssign(operandValue(p), p->pos);
        return;
    case RomOp8::DivU:
    case RomOp8::DivS:
    case RomOp8::ModU:
    case RomOp8::ModS:
        // The division sequences receive no operand argument: they rely on the divisor already
        // being in BARGB0, so any other operand kind would be silently ignored.
        TQ_ASSERT(operand == RomOperand8::Barg);
        if (op == RomOp8::DivU)
            gen8RomDivAssignU(p->pos);
        else if (op == RomOp8::DivS)
            gen8RomDivAssignS(p->pos);
        else if (op == RomOp8::ModU)
            gen8RomModAssignU(p->pos);
        else
            gen8RomModAssignS(p->pos);
        return;
    case RomOp8::Shl:
    case RomOp8::Shr:
        // The count goes into W only now, after the table pointer is loaded, since that loading
        // goes through W and would destroy it.
        countIntoW(p, operand);
        if (op == RomOp8::Shl)
            gen8RomShlAssign(p->pos);
        else
            gen8RomShrAssign(p->pos);
        return;
    }
    TQ_ASSERT(!"an operator on a program-memory byte");
}

}  // namespace

void act8RomOp(PcodellNode *p, RomAddr addr, RomOp8 op, RomOperand8 operand, Result8 result)
{
    const bool shift = op == RomOp8::Shl || op == RomOp8::Shr;
    // A shift leaves its value in program memory for the parent to read through TBLPTR, while the
    // other operators either drop it or hand it over in W.
    TQ_ASSERT(shift ? result == Result8::Value : result == Result8::Stmt || result == Result8::W);
    loadTablePointer(p, addr);
    operate(p, op, operand);
    // TABLAT still holds the changed byte after the write, so the new value is taken from there
    // without another table read.
    if (result == Result8::W)
        emitMovf(reg(tsTABLAT), ACCESS_BANK, p->pos);
}
