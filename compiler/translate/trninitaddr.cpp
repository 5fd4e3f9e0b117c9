// Address constants: the trees of a static initializer that name an address
// known at link time.
#include <cstdint>

#include "cerror.h"
#include "pcodell.h"
#include "pcodellvtbl.h"
#include "symtbl.h"
#include "tqassert.h"
#include "trninit.h"

namespace {

bool isMemberNode(const PcodellNode *node)
{
    return node->opcode >= I_MEMBERRAM8 && node->opcode <= I_MEMBERROM24;
}

// An identifier whose object has a fixed address (not one on the stack).
bool isStaticIdentifier(const PcodellNode *node)
{
    return node != nullptr && isPcodellIdentifier(node) && node->opcode != I_IDSTK;
}

// Moves an address offset by `delta`, wrapping around as addresses do: a
// long chain of additions must not overflow the 32-bit offset.
void moveOffset(int32_t *offset, int64_t delta)
{
    *offset = static_cast<int32_t>(static_cast<uint32_t>(*offset) + static_cast<uint32_t>(delta));
}

} // namespace

// Both walks follow one operand at each step (the address under an added or
// subtracted constant, the object under a member selection), so they are
// loops: a chain of additions can be as long as the expression.

int isAddressConstant(const PcodellNode *node)
{
    while (node != nullptr) {
        if (isPcodellIdentifier(node))
            return isStaticIdentifier(node) ? 1 : 0;
        switch (node->opcode) {
        case I_ADD16:
        case I_ADD24:
            // A constant and an address: two constants name no address.
            if (isPcodellConstant(node->left) == isPcodellConstant(node->right))
                return 0;
            node = isPcodellConstant(node->left) ? node->right : node->left;
            continue;
        case I_SUB16:
        case I_SUB24:
            if (!isPcodellConstant(node->right))
                return 0;
            node = node->left;
            continue;
        default:
            break;
        }
        if (!isMemberNode(node))
            return 0;
        // A member of an object read through its address, or of a named object.
        const PcodellNode *operand = node->left;
        if (operand == nullptr || operand->left == nullptr)
            return 0;
        if (!isPcodellIndirection(operand))
            return isStaticIdentifier(operand->left) ? 1 : 0;
        node = operand->left;
    }
    return 0;
}

void evalAddressConstant(const PcodellNode *node, SymtblEntry **sym, int32_t *offset)
{
    TQ_ASSERT(node != NULL);
    // The offsets met on the way to the symbol, added to its own (0).
    int32_t moved = 0;
    for (;;) {
        if (isPcodellIdentifier(node)) {
            *sym = node->data.expr.sym;
            *offset = 0;
            break;
        }
        if (node->opcode == I_ADD16 || node->opcode == I_ADD24) {
            const bool constantLeft = isPcodellConstant(node->left);
            const PcodellNode *constant = constantLeft ? node->left : node->right;
            moveOffset(&moved, const_int_value(constant->data.expr.cnst.value));
            node = constantLeft ? node->right : node->left;
            continue;
        }
        if (node->opcode == I_SUB16 || node->opcode == I_SUB24) {
            TQ_ASSERT(isPcodellConstant(node->right));
            moveOffset(&moved, -static_cast<int64_t>(const_int_value(node->right->data.expr.cnst.value)));
            node = node->left;
            continue;
        }
        TQ_ASSERT(isMemberNode(node));
        const PcodellNode *operand = node->left;
        if (operand != nullptr && operand->left != nullptr &&
            (isPcodellIndirection(operand) || isPcodellIdentifier(operand->left))) {
            moveOffset(&moved, node->data.expr.member.offset);
            node = operand->left;
            continue;
        }
        cerror(1219);
        break;
    }
    moveOffset(offset, moved);
}
