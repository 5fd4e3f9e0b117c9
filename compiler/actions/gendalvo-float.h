// Actions of the float rules: placing operands in the float library's two
// blocks, + - * / of two floats, the compound assignments on named objects,
// through data and program-memory pointers and in program memory, ++ and
// -- by 1.0, the conversions between floats and integers and the ordering
// comparisons.
//
// The conventions of actsupport.h hold. A float is 4 bytes in the target's
// layout (mantissa bits 0-22, sign in bit 23, exponent in the high byte).
// Every operation is a CALL of a library routine: the accumulator A is the
// 4 bytes from AARGB2 up (AARGB2, AARGB1, AARGB0, AEXP), the second
// operand B the 4 bytes from BARGB2 up; the result comes back in A. The
// routines are passed from the grammar slots as their target symbols
// (tsFPA32, tsINT3216, ...).
//
// The chain rules compute a float straight into A or B (pre-action
// actFIntoBlock); a two-operand rule copies its left value only after the
// right operand's code ran, so a library call there cannot overwrite it.
// Compound assignments load A from the object, call, and store A back
// (through FSR0 exponent first; in program memory through
// genFRomCallAssign); ++/-- step by 1.0 through the float step generators,
// an old value wanted in A or B waiting in a temporary. A program-memory
// pointer under a compound assignment is computed into a temporary, since
// the right operand's code may use the table pointer; a near table-pointer
// load clears TBLPTRU on devices above 64 KB. Conversions are only their
// CALL; the comparisons copy the left value into the block the right one
// left free and take the routine by operator and block.
#ifndef GENDALVO_FLOAT_H
#define GENDALVO_FLOAT_H

#include <cstdint>

#include "actsupport.h"
#include "targetsymbols.h"

// The two float blocks of the library.
enum class FBlock : uint8_t { A, B };

// Where a two-operand rule finds its remaining operand: the left value
// copied into A (the right one is in B) or into B (the right one is in A),
// or the right constant stored into B (the left one is in A).
enum class FPlace : uint8_t { LeftToA, LeftToB, ConstToB };

// What an increment or decrement rule yields: nothing (stmt), the object
// itself (the prefix forms on named objects), the value at FSR0 (the prefix
// forms through a data pointer) or a copy at p.dest (the new value for the
// prefix forms, the old one for the postfix forms).
enum class FYield : uint8_t { Stmt, Object, AtFsr0, Dest };

// Where a float lies in program memory: a named object at a 2- or 3-byte
// address, or behind a near or far program-memory pointer.
enum class FRom : uint8_t { Object16, Object24, Pointer16, Pointer24 };

// The relations (the four orderings and equality) and where a comparison
// leaves its truth value: the zero flag (clear when true), W, or a 16-bit
// 0/1 at p.dest in the access bank or in any bank.
enum class FRel : uint8_t { Lt, Le, Gt, Ge, Eq };
enum class FTruth : uint8_t { Flag, W, Access16, Banked16 };

// Pre-action: the value under the chain rule is computed straight into the
// block (p.dest := AARGB2 or BARGB2).
void actFIntoBlock(PcodellNode *p, FBlock block);
// The result in A copied to p.dest (nothing when p.dest is A itself).
void actFResultToDest(PcodellNode *p);
// + - * / of two floats: the remaining operand placed, then the CALL.
void actFBinary(PcodellNode *p, SymtblEntry *routine, FPlace place);

// x op= y on the float at the constant address of the left kid's kid: A
// loaded from it, the CALL, A stored back; the value is the object (its
// location in p.result) and also in A.
void actFAssignNamed(PcodellNode *p, SymtblEntry *routine);
// The same through the data pointer held in the variable under the left
// kid: FSR0 loaded from it, A read upward, stored back downward.
void actFAssignIndirect(PcodellNode *p, SymtblEntry *routine);
// The same on a float in program memory; the value stays in A. For the
// pointer forms the pre-action actFRomPointerToTemp has kept the pointer in
// a temporary while the right operand was computed.
void actFAssignRom(PcodellNode *p, SymtblEntry *routine, FRom where);
// Pre-action of the compound assignments through a program-memory pointer:
// the pointer (the left kid's kid) is computed into a temporary of the
// node, since the right operand's code may use the table pointer itself.
void actFRomPointerToTemp(PcodellNode *p, FRom where);

// ++ (inc kInc) or -- (kDec), prefix (kPrefix) or postfix (kPostfix), by 1.0 on a named
// RAM float (the left kid's object).
void actFStepNamed(PcodellNode *p, int32_t inc, int32_t prefix, FYield yield);
// Pre-action: the data pointer under the left kid is computed into FSR0.
void actFPointerToFsr0(PcodellNode *p);
// The same on the float at FSR0 (FSR0 ends on its byte 0).
void actFStepIndirect(PcodellNode *p, int32_t inc, int32_t prefix, FYield yield);
// The same on the frame float at the offset of the pstk node under the
// left kid.
void actFStepFrame(PcodellNode *p, int32_t inc, int32_t prefix, FYield yield);
// Pre-action: the program-memory pointer under the left kid is computed
// straight into TBLPTR.
void actFPointerToTblptr(PcodellNode *p);
// The same on a float in program memory.
void actFStepRom(PcodellNode *p, int32_t inc, int32_t prefix, FYield yield, FRom where);

// A conversion between a float and an integer: the operand already is in
// its block, the result stays in the routine's block; only the CALL.
void actFConvert(PcodellNode *p, SymtblEntry *routine);
// x rel y with x the left value and y already in B (yInA 0) or in A
// (yInA 1): x copied into the other block, the test routine called, the
// truth value delivered as the left side asks. Equality calls the library's
// equality test, which is only known to set bit 0 of W: ANDLW 1 keeps that
// bit (and sets Z from it).
void actFCompare(PcodellNode *p, FRel rel, int32_t yInA, FTruth truth);

#endif
