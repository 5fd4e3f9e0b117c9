// Actions of the byte compound assignments on program memory: += -= &= |=
// ^= *= /= %= <<= >>= on a byte reached through the table pointer. One
// template: TBLPTR loaded with the byte's address, the byte read into
// TABLAT, changed there and written back (TBLWT*, which fills the device's
// table-write holding register).
//
// Loading TBLPTR goes through W, so the operand is never W: a RAM value
// (MOVFF into W, or MOVF from the access bank for a shift count), a
// constant (MOVLW), or a divisor its own chain rule placed in BARGB0.
#ifndef ACTROM8_H
#define ACTROM8_H

#include <cstdint>

#include "actbyte8.h"

enum class RomOp8 : int32_t { Add, Sub, And, Or, Xor, Mul, DivU, DivS, ModU, ModS, Shl, Shr };

// Where the right operand is.
enum class RomOperand8 : int32_t {
    Access,     // a value in the access bank (v8ram8)
    Banked,     // a value anywhere (v8ram16)
    Constant,   // the carried constant of a cnst8 kid
    Barg,       // the divisor in BARGB0 (barg8)
};

// The program-memory byte at `addr` op= the right operand. Result Stmt
// leaves nothing, W the new value in W (MOVF TABLAT,W), Value (the shifts:
// v8rom) the byte's address in TBLPTR.
void act8RomOp(PcodellNode *p, RomAddr addr, RomOp8 op, RomOperand8 operand, Result8 result);

#endif
