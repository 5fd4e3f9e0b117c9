// Actions of the 24-bit arithmetic rules: the chain rules into and out of the
// math library's registers, two-operand values (+ - & | ^), a zero-extended
// byte in W or a program-memory address added to a value, the complement;
// compound assignments on named objects, through FSR0, on the frame and in
// program memory; products, quotients and remainders through the library
// (a signed product by a constant inline where it allows); increments and
// decrements; shifts by a count in W.
//
// Shared conventions (actsupport.h): p is the covered node, a the access bit
// of the operand the function names (BANKED: MOVLB of it right before its
// first use), opcodes are those of ltinstop.h. A 24-bit value lies low byte
// first; "in place" means the destination is the operand itself (same symbol
// and offset).
//
// The library chains point a computed operand at AARGB2.. or BARGB2..
// (pre-action act24LibDest) and copy a quotient, remainder or product out;
// two values go through W with only the file operand's bank selected;
// compound assignments work in place on named objects, through FSR0
// (pointer copied in after every kid; a 3-byte pointer value goes through a
// temporary, act24WidePointer, so its third byte never lands after FSR0H),
// on the frame and in program memory (TBLPTR loaded by loadTablePointer, so
// a 2-byte address clears TBLPTRU on large devices). * / % call FXM2424U/S
// and FXD2424U/S; a signed product by a constant goes through
// gen24MulLiteral with the constant's low 24 bits sign-extended. ++ -- step
// named objects by the three bytes of the step (a pointer to a far
// structure past 64 KB steps by more than 16 bits), program memory by all
// 32, and through FSR0 or on the frame by one or, for wider steps, by the
// compound-assignment sequences; x = x + c with the destination x is done in
// place.
#ifndef GENDALVO_ARITHMETIC24_H
#define GENDALVO_ARITHMETIC24_H

#include <cstdint>

#include "actbyte8.h"
#include "actsupport.h"
#include "ltinstop.h"

// A 3-byte block of the math library: the first operand (AARGB2..AARGB0),
// the second (BARGB2..), a remainder (REMB2..) or the low three bytes of a
// product (AARGB5..AARGB3).
enum class Lib24 : uint8_t { Aarg, Barg, Rem, Product };

// A library operation: the routine it calls and where its result lies.
enum class LibOp24 : uint8_t { MulU, MulS, DivU, DivS, ModU, ModS };

// The right operand of a compound assignment through FSR0.
enum class Operand24 : uint8_t {
    Access,     // a value in the access bank
    Banked,     // a value in any bank (its bank selected before it is read)
    Cnst,       // a cnst24 kid: its carried constant, low three bytes
};

// What a rule leaves for its parent.
enum class Yield24 : uint8_t {
    Stmt,       // nothing
    Object,     // the object itself: p.result := its loc
    Dest,       // a copy at p.dest (for ++/-- after the value: the old value)
};

// How the pointer of a compound assignment through FSR0 gets there.
enum class Ptr24 : uint8_t {
    Copy,       // a v16ram16 value at the LL kid's result, copied into FSR0
    Wide,       // an rv24ram8 kid computed into a 3-byte temporary by the
                // pre-action act24WidePointer; its low two bytes are copied
};

// Where an incremented or decremented 24-bit object lies.
enum class Place24 : uint8_t {
    Named,      // a named RAM object at the left kid's loc
    Pointer,    // at FSR0, the pointer kid computed there (act8PointerToFsr0)
    Frame,      // a frame variable at the pstk kid's offset
    Rom16,      // program memory, a 2-byte pointer computed into TBLPTR
    Rom24,      // program memory, a 3-byte pointer computed into TBLPTR
};

// Where a shift by W works.
enum class ShiftAt24 : uint8_t {
    Value,      // the left kid's value copied to p.dest, shifted there
    Object,     // the named object at the left kid's loc, in place
    Pointer,    // the object a v16ram16 pointer addresses, through FSR0
};

// ---------------------------------------------------------------------------
// Pre-actions.

// The node's own destination is the library block (the kid deriving rv24ram8
// on the same node stores its value there).
void act24LibDest(PcodellNode *p, Lib24 block);
// The rv24ram8 pointer kid (LL) computes into a 3-byte temporary of p: its
// third byte must not land on the register after FSR0H.
void act24WidePointer(PcodellNode *p);

// ---------------------------------------------------------------------------
// Values.

// p.dest := the three bytes of the library block.
void act24CopyOut(PcodellNode *p, Lib24 block);
// p.dest := f op w byte by byte (lowOp on byte 0, carryOp with the carry on
// bytes 1 and 2), f the value at the kid path `f` (addressed with a), w the
// one at `w` (read into W by MOVFF).
void act24BinOp(PcodellNode *p, uint8_t lowOp, uint8_t carryOp, Kid f, Kid w, int32_t a);
// p.dest := x + W zero-extended, x the left kid's value (xA its access bit)
// or, with address 1, the address at the left kid's loc; dA the access bit
// of p.dest. With p.dest = x the addition is done in place.
void act24WByte(PcodellNode *p, int32_t address, int32_t xA, int32_t dA);
// p.dest (computed there by the other kid) += the program-memory address at
// the kid `address`.
void act24AddAddress(PcodellNode *p, Kid address, int32_t a);
// p.dest := ~p.dest, after copying the left kid's value there with copy 1.
void act24Com(PcodellNode *p, int32_t copy, int32_t a);

// ---------------------------------------------------------------------------
// Compound assignments.

// The named object at the left kid's loc op= the right kid's value, in
// place; p.result := the object.
void act24AssignOp(PcodellNode *p, uint8_t lowOp, uint8_t carryOp, int32_t a);
// The object at the pointer += or -= the right operand; with Yield24::Dest
// the new value is copied to p.dest (FSR0 back on byte 0).
void act24IndAddSub(PcodellNode *p, int32_t subtract, Ptr24 pointer, Operand24 operand, Yield24 yield);
// The object at the v16ram16 pointer op= the right operand (ANDWF, IORWF or
// XORWF on every byte); with Yield24::Dest each new byte is copied to p.dest.
void act24IndBitOp(PcodellNode *p, uint8_t op, Operand24 operand, Yield24 yield);
// The frame variable at the LL kid's offset += or -= the right kid's
// constant; with Yield24::Dest the new value is copied to p.dest.
void act24FrameAddSub(PcodellNode *p, int32_t subtract, Yield24 yield);
// The program-memory object (left kid: a named object, p.loc := it; or
// the object at a pointer, Pointer16 or Pointer24, TBLPTR left on its byte
// 0, the node's value the object at TBLPTR) op= the right kid's value (a
// its access bit).
void act24RomOp(PcodellNode *p, uint8_t lowOp, uint8_t carryOp, RomAddr addr, int32_t a);
// The program-memory object (left kid, as for act24RomOp) *=, /= or %= the
// operand in BARGB.
void act24RomLib(PcodellNode *p, LibOp24 op, RomAddr addr);
// The program-memory object (left kid, as for act24RomOp) <<= or >>= the
// byte count (right kid).
void act24RomShift(PcodellNode *p, ShiftDir dir, RomAddr addr);

// ---------------------------------------------------------------------------
// Products, quotients, remainders.

// The left kid's value into the library block `into` (the other operand is
// already in place), then the routine; the result stays in the library.
void act24LibValue(PcodellNode *p, LibOp24 op, Lib24 into);
// The named object at the left kid's loc op= the operand in BARGB: the
// object into AARGB, the routine, the result back; p.result := the object.
void act24LibAssign(PcodellNode *p, LibOp24 op);
// The same through a v16ram16 pointer in FSR0; the result stays in the
// library's registers too.
void act24IndLibAssign(PcodellNode *p, LibOp24 op);
// p.dest := the left kid's value times the bare constant (right kid).
void act24MulConst(PcodellNode *p);
// The named object at the left kid's loc *= the bare constant, in place.
void act24MulConstAssign(PcodellNode *p);

// ---------------------------------------------------------------------------
// Increments and decrements.

// ++ (inc kInc) or -- (kDec), before (prefix kPrefix) or after (kPostfix) the value.
// a is the named object's access bit; the other places ignore it. Named
// objects change by the low 16 bits of the step, program memory by all 32;
// through FSR0 and on the frame a step of 1 takes the increment sequences
// and any other step adds or subtracts its three bytes.
void act24IncDec(PcodellNode *p, int32_t inc, int32_t prefix, Place24 place, Yield24 yield, int32_t a);

// ---------------------------------------------------------------------------
// Shifts by the count in W (logical, zeros shifted in at either end).

// a is the access bit of p.dest (Value) or of the object (Object).
void act24ShiftW(PcodellNode *p, ShiftDir dir, ShiftAt24 at, Yield24 yield, int32_t a);

#endif
