// The operands an integer constant expression may hold. Where C requires
// one (an array size, a bit-field width, an enumerator value, a case label)
// a floating constant may stand only as the immediate operand of a cast, and
// a cast only converts to an integer type: `2.5 > 1` and `(int)(float)2`
// are no integer constant expressions, `(int)2.5` is one. The operand of
// sizeof is not evaluated and may hold anything.
#include <utility>
#include <vector>

#include "cerror.h"
#include "driver.h"
#include "interhl.h"
#include "trntypes.h"

namespace {

// The cast's type name is an integer type: no pointer, array or function
// marker and no base type other than an integer or an enumeration.
bool castsToInteger(const HlNode *cast)
{
    const typehl *name = cast->data.typeName;
    for (const TypehlSpec *spec = name != nullptr ? name->head : nullptr; spec != nullptr; spec = spec->next) {
        switch (spec->code) {
        case D_POINTER:
        case D_ARRAY:
        case D_FUNCTION:
        case D_FLOAT:
        case D_DOUBLE:
        case D_VOID:
        case D_STRUCT:
        case D_UNION:
            return false;
        default:
            break;
        }
    }
    return true;
}

bool isFloatingConstant(const HlNode *node)
{
    return node->opcode == H_CNST && node->data.cnst.value.type == FLOAT_TYPE;
}

} // namespace

bool reportFloatingOperand(const HlNode *expression, uint32_t number)
{
    if (expression == nullptr)
        return false;
    // The whole expression's own type is its user's to judge; below it,
    // each node with the node it is an operand of.
    std::vector<std::pair<const HlNode *, const HlNode *>> pending;
    pending.emplace_back(expression, nullptr);
    while (!pending.empty()) {
        const HlNode *node = pending.back().first;
        const HlNode *parent = pending.back().second;
        pending.pop_back();
        if (node == nullptr || node->opcode == H_SIZEOFEXPR)
            continue;
        if (parent != nullptr) {
            const bool floating = isFloatingConstant(node) && parent->opcode != H_CAST;
            const bool castElsewhere = node->opcode == H_CAST && !castsToInteger(node);
            if (floating || castElsewhere) {
                DiagnosticPosition at(node->pos);
                cerror(number);
                return true;
            }
        }
        pending.emplace_back(node->right, node);
        pending.emplace_back(node->left, node);
    }
    return false;
}
