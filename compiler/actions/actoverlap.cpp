// Values that read their target's bytes in part (actoverlap.h).
#include "actoverlap.h"

#include <vector>

#include "pcodellwalk.h"
#include "symtbl.h"
#include "type.h"

namespace {

bool isDataRead(int op)
{
    return op >= I_IND8RAM8 && op <= I_INDXRAM16;
}

bool isIdentifierOf(const PcodellNode *node, const SymtblEntry *sym)
{
    return (node->opcode == I_IDRAM8 || node->opcode == I_IDRAM16) && node->data.expr.sym == sym;
}

bool mentions(const PcodellNode *tree, const SymtblEntry *sym)
{
    return anyPcodellNode(tree, [sym](const PcodellNode *node) { return isIdentifierOf(node, sym); });
}

// A union anywhere in the type: a member, an element, a member's member.
bool holdsUnion(const Type *type)
{
    std::vector<const Type *> pending{type};
    while (!pending.empty()) {
        const Type *t = pending.back();
        pending.pop_back();
        while (t != nullptr && t->type == ARRAY_TYPE)
            t = t->next;
        if (t == nullptr || t->type != SUE_TYPE || t->data.sue.type == nullptr)
            continue;
        const TagLayout *layout = t->data.sue.type;
        if (layout->type == UNION_TAG)
            return true;
        if (layout->type != STRUCT_TAG)
            continue;
        for (const TagMember *m = layout->data.su.members; m != nullptr; m = m->next)
            pending.push_back(m->type);
    }
    return false;
}

enum class Span { Elsewhere, Known, Unknown };

// The bytes of sym an address computes: a chain of the variable, member
// offsets and constants (Known, from `first`); no part of sym (Elsewhere);
// or a part that cannot be told (Unknown).
Span addressSpan(const PcodellNode *address, const SymtblEntry *sym, int64_t &first)
{
    int64_t offset = 0;
    for (const PcodellNode *a = address; a != nullptr;) {
        if (a->opcode == I_IDRAM8 || a->opcode == I_IDRAM16) {
            first = offset;
            return a->data.expr.sym == sym ? Span::Known : Span::Elsewhere;
        }
        if ((a->opcode == I_MEMBERRAM8 || a->opcode == I_MEMBERRAM16) && a->left != nullptr &&
            isDataRead(a->left->opcode)) {
            offset += a->data.expr.member.offset;
            a = a->left->left;
            continue;
        }
        if (a->opcode == I_ADD16 && a->right != nullptr && a->right->opcode == I_CNST16) {
            offset += static_cast<uint16_t>(a->right->data.expr.cnst.value.value.int16);
            a = a->left;
            continue;
        }
        return mentions(a, sym) ? Span::Unknown : Span::Elsewhere;
    }
    return Span::Elsewhere;
}

} // namespace

bool valueReadsAcrossTarget(const PcodellNode *value, SymOffset target, int32_t size)
{
    // A structure, or a value read whole from another object: C asks such
    // an object to overlap the target exactly or not at all. A call's
    // arguments are read before its result is stored.
    if (isDataRead(value->opcode) || (value->opcode >= I_CALL && value->opcode <= I_CALLX) || size > 4)
        return false;
    const SymtblEntry *sym = target.sym;
    if (sym == nullptr || sym->type != VARIABLE || !holdsUnion(sym->data.var.type) || !mentions(value, sym))
        return false;
    const int64_t from = target.offset;
    const int64_t to = from + size;
    std::vector<const PcodellNode *> pending{value};
    while (!pending.empty()) {
        const PcodellNode *node = pending.back();
        pending.pop_back();
        if (node == nullptr)
            continue;
        if (isDataRead(node->opcode)) {
            int64_t first = 0;
            switch (addressSpan(node->left, sym, first)) {
            case Span::Unknown:
                return true;
            case Span::Known: {
                const int64_t last = first + node->size;
                if (first < to && from < last && (first != from || last != to))
                    return true;
                continue;
            }
            case Span::Elsewhere:
                continue;
            }
        }
        // The variable's address used otherwise than to read it.
        if (isIdentifierOf(node, sym))
            return true;
        pending.push_back(node->left);
        pending.push_back(node->right);
    }
    return false;
}
