// Actions of the condition rules: branches on conditions, the forms a
// condition takes, compares and tests, short-circuit operators, conditions
// as values and the conditional operator.
//
// A condition is code already emitted that leaves its truth in the machine
// state for the one record its consumer appends next:
//   bcarry / bncarry   the condition holds when C is 1 / 0;
//   bzero / bnzero     the condition holds when Z is 1 / 0;
//   bool / nbool       the code ends in a skip of the next record, taken
//                      when the condition holds / does not hold (a skip
//                      instruction, or a literal branch over one record);
//   bool_one, nbool_one  the same, the whole code being that one skip.
// Nothing may come between a condition's last record and its consumer's
// first: no action of these rules emits a MOVLB or a label there.
//
// l and r are the left and right kids' values (result), an object kid's
// location is its loc. Constants are read from the node at their place in
// the pattern: a bare I_CNSTn holds its own, a cnst kid carries one up.
//
// A ?: of structures as an argument where the frame had no room to hold it
// pushes in each arm ("args: I_ARGX(args,pushcondX)", rule 3148), also
// after a comma ("pushcondX: I_RIGHT(stmt,pushcondX)", rule 3212: the left
// operand's code, then the arms').
#ifndef GENDALVO_CONDITIONAL_H
#define GENDALVO_CONDITIONAL_H

#include <cstdint>

#include "actsupport.h"

// The branch a family function appends: always, or on a flag of STATUS.
enum class BranchOn : uint8_t { Always, C, NC, Z, NZ };
// The relation of an ordered compare: l < r or l > r, unsigned or signed.
enum class Order : uint8_t { LtU, GtU, LtS, GtS };
// A skip on a value: which instruction changes and tests it.
enum class StepSkip : uint8_t { Decfsz, Dcfsnz, Incfsz, Infsnz };
// The registers a zero test reads instead of a value in RAM.
enum class TestRegs : uint8_t { W, Prod, Aarg, Indf0 };

// ---------------------------------------------------------------------------
// Branches on conditions and the forms of a condition.

// I_IF: to the statement's label when the condition holds (Always after an
// nbool, whose skip passes over the branch when it does not hold).
void actIfBranch(PcodellNode *p, BranchOn on);
// The literal branch over the next record: BRA +2 turns a skip around, BC,
// BNC, BZ or BNZ +2 turns a flag into a skip.
void actSkipNext(PcodellNode *p, BranchOn on);
// BTG STATUS,bit: the opposite flag (bit 0 C, bit 2 Z).
void actToggleStatus(PcodellNode *p, int32_t bit);

// ---------------------------------------------------------------------------
// Byte compares; the right operand is in W unless a constant or an object.

// The byte compare of l (a RAM value, access bit a; or PRODL when fromProd)
// with W: SUBWF (LtU), BSF C and SUBFWB (GtU), through INDF1 with both sign
// bits flipped (LtS, GtS; a banked l still gets its MOVLB). bncarry.
void actCompareByte(PcodellNode *p, Order order, int32_t a, int32_t fromProd);
// W against the constant at path k: SUBLW k (subtract 1, W <= k when it
// leaves C set), or ADDLW 256-k (subtract 0: W >= k leaves C set; for k = 0
// BSF C, since nothing is below 0). bncarry.
void actCompareWConst(PcodellNode *p, Kid k, int32_t subtract);
// W < the right kid's object: BSF C; SUBFWB o,W. bncarry.
void actCompareWObject(PcodellNode *p, int32_t a);
// CPFSEQ l: bool, skip when l == W.
void actEqualByteSkip(PcodellNode *p, int32_t a);
// XORLW of the constant at path k: bzero, Z when W == k.
void actEqualWConst(PcodellNode *p, Kid k);
// SUBWF o,W of the right kid's object: bzero.
void actEqualWObject(PcodellNode *p, int32_t a);

// ---------------------------------------------------------------------------
// 16-bit compares (bncarry). a is the access bit of the operand the sequence
// addresses directly: l for LtU and LtS, r for GtU and GtS.

void actCompare16(PcodellNode *p, Order order, int32_t a);
// l against the right kid's constant; GtS reads l by MOVFF and selects no
// bank.
void actCompare16Const(PcodellNode *p, Order order, int32_t a);
// l < the address the right kid (pram16) stands for.
void actCompare16Address(PcodellNode *p, int32_t a);
// A zero-extended byte x (LL, access bit ax) against the 16-bit r (R, ar):
// x > r (GtU) or x < r (LtU).
void actCompareWidened16(PcodellNode *p, Order order, int32_t ax, int32_t ar);

// ---------------------------------------------------------------------------
// Equality of n-byte values (2 or 4): bzero. Bytes from low to high, the
// first unequal one branching over the rest with Z clear.

void actEqual(PcodellNode *p, int32_t n, int32_t al, int32_t ar);
// l against the right kid's constant; a byte of the constant is loaded only
// where W does not already hold it (0 after an equal byte).
void actEqualConst(PcodellNode *p, int32_t n, int32_t a);

// ---------------------------------------------------------------------------
// Sign tests and 24- and 32-bit compares (bool).

// l < 0 for n bytes (1, 3, 4; the constant must be 0): BTFSS of the sign.
void actNegative(PcodellNode *p, int32_t n, int32_t a);
// l < k for 16 bits, any constant k.
void actLess16Skip(PcodellNode *p, int32_t a);
// n-byte (3 or 4) compares; a belongs to the operand the sequence addresses
// directly: l, or r for the 32-bit GtU.
void actCompareWide(PcodellNode *p, int32_t n, Order order, int32_t a);
// 24-bit l against the right kid's constant.
void actCompare24Const(PcodellNode *p, Order order, int32_t a);
// 24-bit l == r.
void actEqual24Skip(PcodellNode *p, int32_t a);

// ---------------------------------------------------------------------------
// Tests against zero.

// ++o or --o tested in one instruction: the object under the increment.
void actStepAndSkip(PcodellNode *p, StepSkip op, int32_t a);
// bnzero of the n-byte value l: MOVF of each byte into W, BNZ +2 between.
void actTestValue(PcodellNode *p, int32_t n, int32_t a);
// The same over registers: W, PRODL.., AARGB0.., or the value at FSR0.
void actTestRegs(PcodellNode *p, int32_t n, TestRegs regs);
// nbool of the n-byte value l: TSTFSZ, or the 16-, 24-, 32-bit tests.
void actTestSkip(PcodellNode *p, int32_t n, int32_t a);
// nbool_one: TSTFSZ of the left kid's object itself; nbool: TSTFSZ WREG.
void actTestObjectSkip(PcodellNode *p);
void actTestWSkip(PcodellNode *p);
// nbool of a float: the library's equality with 0.0 (TAEQB32), then BTFSS
// WREG,0.
void actTestFloatSkip(PcodellNode *p);

// ---------------------------------------------------------------------------
// One bit of a byte: I_TST8(I_BAND8(x, m)).

// ANDLW of the mask at path m: bnzero for any mask.
void actMaskW(PcodellNode *p, Kid m);
// BTFSS (skipWhenSet, bool) or BTFSC (nbool) of the mask's bit in W, or in
// the value at path x (access bit a).
void actBitOfW(PcodellNode *p, Kid m, int32_t skipWhenSet);
void actBitOfValue(PcodellNode *p, Kid x, Kid m, int32_t a, int32_t skipWhenSet);

// ---------------------------------------------------------------------------
// Short-circuit operators: the left operand decided, the branch to the label
// after the right operand (in-action); the label placed (post-action).

void actShortCircuit(PcodellNode *p, BranchOn on);
void actShortCircuitLabel(PcodellNode *p);

// ---------------------------------------------------------------------------
// A condition as a value: 1 when it holds, 0 when not. skipWhenHolds tells
// the form (1 bool, 0 nbool).

// Into W.
void actConditionToW(PcodellNode *p, int32_t skipWhenHolds);
// Into the 16-bit destination (access bit a), high byte cleared.
void actConditionToDest(PcodellNode *p, int32_t skipWhenHolds, int32_t a);

// ---------------------------------------------------------------------------
// The conditional operator c ? x : y: the condition, BRA e, x, BRA f, e: y,
// f:, both arms computing into the same place.

// I_LEFT(arm, label): the arm computes into the node's destination (pre).
void actArmIntoDest(PcodellNode *p);
// After the condition: the I_CONDSEP node computes into the node's
// destination (in).
void actSeparatorIntoDest(PcodellNode *p);
// I_CONDSEP pre-action: BRA to the second arm's label; with bothArms, both
// arms compute into the node's destination first.
void actFirstArm(PcodellNode *p, int32_t bothArms);
// I_CONDSEP in-action: after the first arm, BRA to the end label.
void actSecondArm(PcodellNode *p);

#endif
