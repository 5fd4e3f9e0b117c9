// What every rule-action file shares: the nodes of a rule's pattern, data
// locations, bank selection, constant readers, re-checked rule conditions
// and the math library's register blocks. compiler/actions/README.md tells
// how actions are held.
//
// Conventions of every family function:
// - It takes the node the rule covers first (`p`), then the constants its
//   grammar slot passes (widths, access bits, kid paths).
// - A width n of 1 to 4 is a byte count; kSizeX stands for "the node's
//   operand size" (the X-sized rules).
// - The access bit a is ACCESS_BANK for an access-bank operand (nonterminals
//   ending in ram8, every register) and BANKED for one in any bank (ram16):
//   the action emits MOVLB of that operand's own location right before the
//   operand's first use by a file-register instruction (selectBank), and
//   keeps no knowledge of the current bank across actions.
// - Every instruction carries the covered node's source position.
#ifndef ACTSUPPORT_H
#define ACTSUPPORT_H

#include <cstdint>

#include "const.h"
#include "gendalvo.h"
#include "gendalvo16.h"
#include "pcodell.h"
#include "sourcepos.h"
#include "symoffset.h"
#include "tqassert.h"

// ---------------------------------------------------------------------------
// Nodes of the pattern.

// A path from the covered node down its pattern, one letter per step (L the
// left kid, R the right kid): Kid::LR is the left kid's right kid. Kid::Self
// is the covered node itself (the one kid of a chain rule).
enum class Kid : uint8_t { Self, L, R, LL, LR, RL, RR, LLL, LLR, LRL, LRR, RLL, RLR, RRL, RRR };

// The node at the path; every node on the way must exist (TQ_ASSERT).
PcodellNode *kid(PcodellNode *p, Kid path);

// Whether the node stands for a volatile object (its C type carries the
// qualifier): each read and write of it that C asks for happens once.
bool isVolatileNode(const PcodellNode *p);
// Whether the node reads a volatile object (the lvalue it was read from is
// volatile; a value converted to a volatile type for an assignment is not).
bool isVolatileRead(const PcodellNode *p);

// A byte of a volatile object that a sequence would read or write more than
// once: read once into a one-byte temporary of p's (MOVFF, which keeps W,
// the flags and BSR), which the sequence then works on as an access-bank
// byte; volatileWriteBack writes the temporary back into x once.
SymOffset volatileShadow(PcodellNode *p, SymOffset x);
void volatileWriteBack(PcodellNode *p, SymOffset x);

// ---------------------------------------------------------------------------
// Locations.

// Byte i of a location: x + i is symPlus(x, i).
inline SymOffset operator+(SymOffset x, int32_t i)
{
    return symPlus(x, i);
}

inline bool operator==(SymOffset x, SymOffset y)
{
    return x.sym == y.sym && x.offset == y.offset;
}

inline bool operator!=(SymOffset x, SymOffset y)
{
    return !(x == y);
}

// A register as a location: reg(tsTABLAT).
inline SymOffset reg(SymtblEntry *r)
{
    return symAt(r, 0);
}

// The width a slot names: n itself, or for kSizeX the node's operand size.
constexpr int32_t kSizeX = 0;
int32_t widthOf(const PcodellNode *p, int32_t n);

// ---------------------------------------------------------------------------
// Banks.

// MOVLB of x's own bank when a is BANKED; nothing for ACCESS_BANK. Call it
// right before the first file-register instruction on x of one action.
void selectBank(SymOffset x, int32_t a, SourcePos pos);

// ---------------------------------------------------------------------------
// Constants.
//
// A rule whose pattern names a bare I_CNSTn reads the node's own constant
// (ownConst); one that names a cnst nonterminal reads the constant that the
// kid carries up (carried). The views read the value bytes without looking
// at the type code; they are signed.

inline const ConstValue &ownConst(const PcodellNode *p)
{
    return p->data.expr.cnst.value;
}

inline const ConstValue &carried(const PcodellNode *p)
{
    return p->operand;
}

inline int32_t constInt8(const ConstValue &c)
{
    return c.value.int8;
}

inline int32_t constInt16(const ConstValue &c)
{
    return c.value.int16;
}

inline int32_t constInt24(const ConstValue &c)
{
    return c.value.int24;
}

inline int32_t constInt32(const ConstValue &c)
{
    return c.value.int32;
}

// The low 16 bits taken unsigned (0 to 65535): a constant added to an
// address.
inline uint32_t constU16(const ConstValue &c)
{
    return static_cast<uint16_t>(c.value.int16);
}

// The value of a constant of width n (1 to 4 bytes) as the store and push
// sequences take it: the low byte, the low 16 bits, or the 32-bit word (a
// 24-bit store writes its low three bytes).
int32_t constOfWidth(const ConstValue &c, int32_t n);

// By the type code: const_uint_value and const_int_value (const.h).

// ---------------------------------------------------------------------------
// Stores by width, for the families whose rules differ only in it.

// x := the low n bytes (1 to 4) of the constant, low byte first, each by
// CLRF (0), SETF (0xFF) or MOVLW and MOVWF with access bit a. The caller has
// selected x's bank.
void storeConstant(SymOffset x, int32_t a, int32_t n, const ConstValue &k, SourcePos pos);
// The n bytes (1 to 4) at src into the frame slot at offset f.
void storeToFrame(int32_t f, SymOffset src, int32_t n, SourcePos pos);

// ---------------------------------------------------------------------------
// Rule conditions. A rule that applies only to some constants is refused by
// its cost for the others; its action checks the condition again with
// TQ_ASSERT, so a wrong cover stops the compiler instead of emitting wrong
// code:
//     TQ_ASSERT(constInt8(carried(kid(p, Kid::R))) == 2);
// A power of two is checked and turned into its bit number by bitOf.

// The bit number of k when k is a power of two (log2); asserts that it is.
int bitOf(uint32_t k);

// ---------------------------------------------------------------------------
// The math library's register blocks. An n-byte operand lies little-endian
// from AARGB(n-1) (its low byte) up to AARGB0 (its high byte); likewise the
// second operand from BARGB(n-1) and a remainder from REMB(n-1). The low n
// bytes of a product lie from AARGB(2n-1).

SymOffset aargOf(int32_t n);   // n 1 to 8
SymOffset bargOf(int32_t n);   // n 1 to 4
SymOffset rembOf(int32_t n);   // n 1 to 4

#endif
