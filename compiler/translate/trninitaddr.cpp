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

int isAddressConstant(const PcodellNode *node)
{
    if (node == nullptr)
        return 0;
    if (isPcodellIdentifier(node))
        return isStaticIdentifier(node) ? 1 : 0;
    switch (node->opcode) {
    case I_ADD16:
    case I_ADD24:
        return (isPcodellConstant(node->left) && isAddressConstant(node->right)) ||
               (isPcodellConstant(node->right) && isAddressConstant(node->left));
    case I_SUB16:
    case I_SUB24:
        return isPcodellConstant(node->right) && isAddressConstant(node->left);
    default:
        break;
    }
    if (!isMemberNode(node))
        return 0;
    // A member of an object read through its address, or of a named object.
    const PcodellNode *operand = node->left;
    if (operand == nullptr || operand->left == nullptr)
        return 0;
    if (isPcodellIndirection(operand))
        return isAddressConstant(operand->left);
    return isStaticIdentifier(operand->left) ? 1 : 0;
}

void evalAddressConstant(const PcodellNode *node, SymtblEntry **sym, int32_t *offset)
{
    TQ_ASSERT(node != NULL);
    if (isPcodellIdentifier(node)) {
        *sym = node->data.expr.sym;
        *offset = 0;
        return;
    }
    switch (node->opcode) {
    case I_ADD16:
    case I_ADD24: {
        const bool constantLeft = isPcodellConstant(node->left);
        const PcodellNode *constant = constantLeft ? node->left : node->right;
        evalAddressConstant(constantLeft ? node->right : node->left, sym, offset);
        moveOffset(offset, const_int_value(constant->data.expr.cnst.value));
        return;
    }
    case I_SUB16:
    case I_SUB24:
        TQ_ASSERT(isPcodellConstant(node->right));
        evalAddressConstant(node->left, sym, offset);
        moveOffset(offset, -static_cast<int64_t>(const_int_value(node->right->data.expr.cnst.value)));
        return;
    default:
        break;
    }
    TQ_ASSERT(isMemberNode(node));
    const PcodellNode *operand = node->left;
    if (operand != nullptr && operand->left != nullptr &&
        (isPcodellIndirection(operand) || isPcodellIdentifier(operand->left))) {
        evalAddressConstant(operand->left, sym, offset);
        moveOffset(offset, node->data.expr.member.offset);
        return;
    }
    cerror(1219);
}
