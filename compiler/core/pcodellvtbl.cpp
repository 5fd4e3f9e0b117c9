/*
 * Classifies, frees and prints p-code nodes through a global table of function pointers. A select
 * call maps the processor's core family to a set of operations and stores them in sPcodellVtbl;
 * the public functions at the end then forward to its slots, so selection has to come first. The
 * tests compare a node's opcode with inclusive opcode ranges, and the zero test and the tree dump
 * build on them to decide which part of the node's data may be read.
 */
#include "pcodellvtbl.h"

#include <cstdio>
#include <cstring>
#include <new>
#include <utility>
#include <vector>

#include "driver.h"
#include "lifepool.h"
#include "ltcore.h"
#include "ltproc.h"
#include "matcherstates.h"
#include "tqassert.h"
#include "type.h"
#include "symtbl.h"

// Static storage starts zeroed, so every slot is null until a select call fills it; the
// dispatchers' assertions rely on that.
PcodellVtbl sPcodellVtbl;

namespace {

// Both ends count, and null yields false, so the tests built on this accept a null node. The
// result depends on the numeric order of the opcodes: one inserted between first and last joins
// the class.
bool inRange(const PcodellNode *node, int first, int last)
{
    return node != nullptr && node->opcode >= first && node->opcode <= last;
}

// The basic base of the node's type, or BT_NONE when it is not basic.
uint8_t basicBase(const PcodellNode *node)
{
    const Type *type = node->type;
    if (type == nullptr || type->type != BASIC_TYPE)
        return BT_NONE;
    return type->data.basic.base;
}

// The four value bytes of a constant read as an IEEE single.
float constantFloat(const ConstValue &value)
{
    float result;
    static_assert(sizeof result == sizeof value.value, "four value bytes");
    // Copying the bytes keeps the bit pattern and avoids reading an integer object through a float
    // pointer, which the aliasing rules forbid.
    std::memcpy(&result, &value.value, sizeof result);
    return result;
}

void dalvoFreeNode(PcodellNode *node)
{
    // The state pointer is read from the node, so this must precede giving the node back. The left
    // and right kids are not touched here.
    freeMatcherState(node->state);
    giveBackPcodellNode(node);
}

int dalvoIsBitfield(const PcodellNode *node)
{
    return inRange(node, I_BITFROM16, I_BITFRAM16);
}

int dalvoIsConstant(const PcodellNode *node)
{
    return inRange(node, I_CNST8, I_CNSTF);
}

int dalvoIsIdentifier(const PcodellNode *node)
{
    return inRange(node, I_IDROM16, I_IDSTK);
}

int dalvoIsMove(const PcodellNode *node)
{
    return inRange(node, I_MOV8, I_MOVX);
}

int dalvoIsConstantZero(const PcodellNode *node)
{
    // The opcode test comes first because data.expr.cnst is meaningful only for a constant; it
    // also turns away null before basicBase dereferences the node.
    if (!dalvoIsConstant(node))
        return 0;
    switch (basicBase(node)) {
    case BT_CHAR:
    case BT_INT:
        return const_uint_value(node->data.expr.cnst.value) == 0;
    case BT_FLOAT:
        // Compared as a float, not as bits: the bytes 0x80000000 are -0.0 and count as zero here,
        // though as an unsigned integer they would not.
        return constantFloat(node->data.expr.cnst.value) == 0.0f;
    default:
        return 0;
    }
}

int dalvoIsNop(const PcodellNode *node)
{
    return inRange(node, I_NOP, I_NOP);
}

int dalvoIsIndirection(const PcodellNode *node)
{
    return inRange(node, I_IND8RAM8, I_INDXROM24);
}

const char *symbolName(const SymtblEntry *sym)
{
    // Keeps a null pointer away from printf's %s; a nameless symbol shows as ((null)) once
    // dumpNode adds its parentheses.
    return sym != nullptr && sym->name != nullptr ? sym->name : "(null)";
}

void dumpNode(const PcodellNode *node, int depth)
{
    std::printf("%4d: ", static_cast<int>(node->pos.line));
    // Width and precision are both 4 * depth: depth 2 pads the single blank to 8 columns, while
    // depth 0 prints nothing, since precision 0 drops even that blank.
    std::printf("%*.*s", 4 * depth, 4 * depth, " ");
    const char *name = lookupOpcodeName(node->opcode);
    std::printf("%s", name != nullptr ? name : "--ERROR--");
    if (dalvoIsConstant(node)) {
        switch (basicBase(node)) {
        case BT_CHAR:
        case BT_INT:
            std::printf("(0x%x)\n",
                        static_cast<unsigned>(const_int_value(node->data.expr.cnst.value)));
            return;
        case BT_FLOAT:
            std::printf("(%f)\n", static_cast<double>(constantFloat(node->data.expr.cnst.value)));
            return;
        default:
            break;
        }
    } else if (dalvoIsIdentifier(node)) {
        std::printf("(%s)\n", symbolName(node->data.expr.sym));
        return;
    } else if (node->opcode == I_DECL) {
        std::printf("(%s)\n", symbolName(node->data.decl.sym));
        return;
    }
    // Reached by nodes without a detail, including constants of another base; the branches above
    // end their own line and return.
    std::printf("\n");
}

void dalvoDumpTree(const PcodellNode *node)
{
    if (node == nullptr)
        return;
    // Pre-order without recursion: each node, then its left and right kids
    // one level deeper.
    std::vector<std::pair<const PcodellNode *, int>> stack;
    try {
        stack.emplace_back(node, 0);
        while (!stack.empty()) {
            // Both values are copied out before pop_back destroys the entry they come from.
            const PcodellNode *current = stack.back().first;
            int depth = stack.back().second;
            stack.pop_back();
            dumpNode(current, depth);
            // The right kid is pushed first so that the left one is popped next, and its whole
            // subtree is printed before the right kid.
            if (current->right != nullptr)
                stack.emplace_back(current->right, depth + 1);
            if (current->left != nullptr)
                stack.emplace_back(current->left, depth + 1);
        }
    } catch (const std::bad_alloc &) {
        raiseOutOfMemory();
    }
    std::fflush(stdout);
}

} // namespace

void fillPcodellVtbl(PcodellVtbl *table)
{
    table->freeNode = dalvoFreeNode;
    table->isBitfield = dalvoIsBitfield;
    table->isConstant = dalvoIsConstant;
    table->isIdentifier = dalvoIsIdentifier;
    table->isMove = dalvoIsMove;
    table->isConstantZero = dalvoIsConstantZero;
    table->isNop = dalvoIsNop;
    table->isIndirection = dalvoIsIndirection;
    table->dumpTree = dalvoDumpTree;
    table->opcodeName = lookupOpcodeName;
}

// Only CORE_DALVO writes to the table; the other cases leave sPcodellVtbl as it was, including
// anything an earlier call stored.
void selectPcodellVtblForFamily(int family)
{
    switch (family) {
    case CORE_DALVO:
        fillPcodellVtbl(&sPcodellVtbl);
        break;
    case CORE_BEXA:
    case CORE_CORRA:
    case CORE_AVREL:
        // No p-code classification exists for these families.
        TQ_ASSERT(0);
        break;
    default:
        break;
    }
}

void selectPcodellVtbl()
{
    selectPcodellVtblForFamily(ltprocFamily(getProcessor()));
}

int isPcodellBitfield(const PcodellNode *node)
{
    TQ_ASSERT(sPcodellVtbl.isBitfield != NULL);
    return sPcodellVtbl.isBitfield(node);
}

int isPcodellConstant(const PcodellNode *node)
{
    TQ_ASSERT(sPcodellVtbl.isConstant != NULL);
    return sPcodellVtbl.isConstant(node);
}

int isPcodellIdentifier(const PcodellNode *node)
{
    TQ_ASSERT(sPcodellVtbl.isIdentifier != NULL);
    return sPcodellVtbl.isIdentifier(node);
}

int isPcodellMove(const PcodellNode *node)
{
    TQ_ASSERT(sPcodellVtbl.isMove != NULL);
    return sPcodellVtbl.isMove(node);
}

int isPcodellConstantZero(const PcodellNode *node)
{
    TQ_ASSERT(sPcodellVtbl.isConstantZero != NULL);
    return sPcodellVtbl.isConstantZero(node);
}

int isPcodellNop(const PcodellNode *node)
{
    TQ_ASSERT(sPcodellVtbl.isNop != NULL);
    return sPcodellVtbl.isNop(node);
}

int isPcodellIndirection(const PcodellNode *node)
{
    TQ_ASSERT(sPcodellVtbl.isIndirection != NULL);
    return sPcodellVtbl.isIndirection(node);
}

void dumpPcodellTree(const PcodellNode *node)
{
    TQ_ASSERT(sPcodellVtbl.dumpTree != NULL);
    sPcodellVtbl.dumpTree(node);
}

// The result can be null for an unknown code, a case dumpNode handles for the same lookup.
const char *pcodellOpcodeName(int code)
{
    TQ_ASSERT(sPcodellVtbl.opcodeName != NULL);
    return sPcodellVtbl.opcodeName(code);
}
