// Readers and small helpers for the cost expressions of the selection
// grammar (gendalvoscript includes this header into every labeller file).
// A rule's expression names the pattern's nodes (`node`, `L`, `R`, `LR` ...)
// and is read only once the pattern's operators matched, so the node a
// helper is given always has the operator the rule names there.
#ifndef COSTHELPERS_H
#define COSTHELPERS_H

#include <cstdint>

#include "genblockcopy.h"
#include "gendalvo.h"
#include "matchertables.h"
#include "pcodell.h"
#include "pcodellwalk.h"
#include "switchcost.h"
#include "type.h"

// What a rule adds when its condition fails: a penalty, not an exclusion
// (the matcher drops a derivation only when its penalties add up past the
// cost limit).
constexpr int kCostPenalty = kMatcherPenaltyCost;

// k when the condition holds, else the penalty.
inline int costIf(bool holds, int k)
{
    return holds ? k : kCostPenalty;
}

// The largest term that grows with a size in bytes, the limit of the switch
// costs: with the leaves' costs and one penalty the sum stays below the
// matcher's cost limit 0x7fff, so a large aggregate is still covered.
constexpr int kCostTermLimit = kSwitchCostLimit;

// A term that grows with a size, held within 0..kCostTermLimit.
inline int boundedTerm(int64_t term)
{
    return term < 0 ? 0 : term > kCostTermLimit ? kCostTermLimit : static_cast<int>(term);
}

// What the copy of a structure value into the temporary block costs (rule
// 2722, "tmpX: rvXram8"), whatever its size: a way that any value in data
// memory may take before it is pushed or copied on.
constexpr int kTemporaryCopyCost = 200;

// A push or copy priced by its size that makes no temporary: the term held
// below the copy into the temporary block that it saves, so that a large
// structure does not take the block only because the way without it is
// priced by bytes and the block's copy is not.
inline int belowTemporaryCopy(int64_t term)
{
    return boundedTerm(term < kTemporaryCopyCost - 1 ? term : kTemporaryCopyCost - 1);
}

// A value of a structure or union: the pair of ',' carries its size only
// then, as '?:' does.
inline bool isStructureValue(const PcodellNode *node)
{
    return node->size > 0;
}

// The pair of ',' gives a structure reached through an address (not one in
// the frame, such as a held value: the frame's own forms read that).
inline bool isAddressedStructureValue(const PcodellNode *pair)
{
    const PcodellNode *value = pair->right;
    const bool inFrame = value != nullptr && value->left != nullptr && value->left->opcode == I_IDSTK;
    return isStructureValue(pair) && !inFrame;
}

// An object whose type is volatile-qualified: the test of the grammar's
// volatile contract ("volatile test"), which a rule marked volatile=refused
// calls on its object, and of the structure assignments to a volatile target.
inline bool isVolatileObject(const PcodellNode *object)
{
    return object->type != nullptr && (object->type->qualifiers & Q_VOLATILE) != 0;
}

// An assignment whose value the translation sends onto the stack: its
// source pushed whole, copied into the target and kept there as the value.
inline bool isPushedCopy(const PcodellNode *move)
{
    return move->opcode == I_MOVX && move->data.expr.move.pushed != 0;
}

// An element at a variable index of a call's structure (I_INDXRAMn(I_ADD16(
// I_MEMBERRAMn(call), index))) whose call's area lies within the 128 bytes
// that PLUSW reaches below FSR1, so that the element can be moved down over
// the area. The expression is read before the operand is known to be such
// an element: any other node is none.
inline bool isElementWithinReach(const PcodellNode *element)
{
    const PcodellNode *address = element->left;
    if ((element->opcode != I_INDXRAM8 && element->opcode != I_INDXRAM16) || address == nullptr ||
        address->opcode != I_ADD16 || address->left == nullptr ||
        (address->left->opcode != I_MEMBERRAM8 && address->left->opcode != I_MEMBERRAM16))
        return false;
    const PcodellNode *call = address->left->left;
    return call != nullptr && call->opcode == I_CALLX && call->data.expr.call.argBytes <= 128 && call->size <= 128;
}

// A constant node's value read unsigned: its low byte, its low 16 bits and
// its whole 32-bit word (an 8-bit -1 is 255 here).
inline uint8_t cnstU8(const PcodellNode *cnst)
{
    return static_cast<uint8_t>(cnst->data.expr.cnst.value.value.int8);
}

inline uint16_t cnstU16(const PcodellNode *cnst)
{
    return static_cast<uint16_t>(cnst->data.expr.cnst.value.value.int16);
}

inline uint32_t cnstU32(const PcodellNode *cnst)
{
    return static_cast<uint32_t>(cnst->data.expr.cnst.value.value.int32);
}

// The amount an increment or decrement node adds or subtracts (1, or the
// size of what a pointer points to), unsigned.
inline uint32_t incrementAmount(const PcodellNode *node)
{
    return node->data.expr.step;
}

// The width in bits of the field that a bit-field node selects.
inline int32_t bitFieldWidth(const PcodellNode *bitField)
{
    return bitField->data.expr.member.bitWidth;
}

// The bit number i (0 to 31) for which the value is 2 to the power i; -1
// for any other value, 0 included: the code generator's log2.
inline int bitNumber(uint32_t value)
{
    return log2(value);
}

// True when exactly one bit of the value is set.
inline bool singleBit(uint32_t value)
{
    return bitNumber(value) >= 0;
}

// True when the object node reads a named data-memory object: an
// indirection whose address is the name of a variable in RAM (not in the
// frame), or a member or a constant offset of one. The value that the chain
// rules derive from such an object is the object itself; any other target
// would reach a value nonterminal only as a copy in a temporary.
inline bool isNamedRamObject(const PcodellNode *object)
{
    if (object->opcode < I_IND8RAM8 || object->opcode > I_INDXRAM16)
        return false;
    for (const PcodellNode *address = object->left; address != nullptr;) {
        switch (address->opcode) {
        case I_IDRAM8:
        case I_IDRAM16:
            return true;
        case I_ADD16:
            if (address->right == nullptr || address->right->opcode != I_CNST16)
                return false;
            address = address->left;
            break;
        case I_MEMBERRAM8:
        case I_MEMBERRAM16:
            if (address->left == nullptr || address->left->opcode < I_IND8RAM8 ||
                address->left->opcode > I_INDXRAM16)
                return false;
            address = address->left->left;
            break;
        default:
            return false;
        }
    }
    return false;
}

// True when the code of the subtree leaves PRODH:PRODL alone: constants,
// named data-memory objects, their members and what RAM pointers point to,
// combined by additions, subtractions and bitwise operations of bytes and
// words. Calls, multiplications, the math routines and accesses to the frame
// or to program memory may use PROD, so a value waiting there while such a
// subtree runs would be lost.
inline bool leavesProdAlone(const PcodellNode *root)
{
    return !anyPcodellNode(root, [](const PcodellNode *node) {
        switch (node->opcode) {
        case I_CNST8:
        case I_CNST16:
        case I_CNST24:
        case I_CNST32:
        case I_IDRAM8:
        case I_IDRAM16:
        case I_IND8RAM8:
        case I_IND8RAM16:
        case I_IND16RAM8:
        case I_IND16RAM16:
        case I_MEMBERRAM8:
        case I_MEMBERRAM16:
        case I_COM8:
        case I_C16TO8:
        case I_ADD8:
        case I_SUB8:
        case I_BAND8:
        case I_BOR8:
        case I_BXOR8:
        case I_ADD16:
        case I_SUB16:
            return false;
        default:
            return true;
        }
    });
}

#endif
