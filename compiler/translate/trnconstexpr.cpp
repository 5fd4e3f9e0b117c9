// The constant expressions of declarations: array lengths, bit-field widths
// and enumerator values, translated through the expression translation and
// folded by the translation table's builders.
#include <vector>

#include "cerror.h"
#include "interhl.h"
#include "pcodell.h"
#include "pcodellvtbl.h"
#include "tqassert.h"
#include "trncategory.h"
#include "trnentry.h"
#include "trnexpr.h"
#include "trnexprtypes.h"
#include "trntypes.h"

namespace {

PcodellNode *charConstant(int32_t value, SourcePos pos)
{
    ConstValue constant = makeConstValue(CHAR_TYPE, static_cast<uint32_t>(value));
    PcodellNode *node = trnConstant(constant, pos);
    node->type = typeFromConstCode(constant);
    return node;
}

// '&&' and '||' of constants fold to the truth value. Other operands have
// already been reported (an identifier that is not a constant); under
// sizeof only the truth type matters.
PcodellNode *logicalConstant(bool isOr, PcodellNode *left, PcodellNode *right, bool inSizeof,
                             SourcePos pos)
{
    if (isPcodellConstant(left) && isPcodellConstant(right))
        return isOr ? translateLogicalOr(left, right, pos) : translateLogicalAnd(left, right, pos);
    freePcodellTree(left);
    freePcodellTree(right);
    return inSizeof ? truthConstant(0, pos) : nullptr;
}

// The value of one node from the values of its operands (either may be
// null when the node has no such operand).
PcodellNode *combineConstNode(const HlNode *node, PcodellNode *left, PcodellNode *right,
                              bool inSizeof)
{
    const SourcePos pos = node->pos;
    switch (node->opcode) {
    case H_ADD:
        return translateAdd(left, right, 0, pos);
    case H_SUB:
        return translateSubtract(left, right, pos);
    case H_MUL:
        return translateMultiply(left, right, pos);
    case H_DIV:
        return translateDivide(left, right, pos);
    case H_MOD:
        return translateModulus(left, right, pos);
    case H_MINUS:
        return translateUnaryMinus(left, pos);
    case H_PLUS:
        return left;
    case H_EQ:
        return translateEqual(left, right, pos);
    case H_NE:
        return translateNotEqual(left, right, pos);
    case H_LT:
        return translateLess(left, right, pos);
    case H_GT:
        return translateGreater(left, right, pos);
    case H_LTE:
        return translateLessEqual(left, right, pos);
    case H_GTE:
        return translateGreaterEqual(left, right, pos);
    case H_LNOT:
        return translateLogicalNot(left, pos);
    case H_BNOT:
        return translateComplement(left, pos);
    case H_BAND:
        return translateBitAnd(left, right, pos);
    case H_BOR:
        return translateBitOr(left, right, pos);
    case H_BXOR:
        return translateBitXor(left, right, pos);
    case H_SHR:
        return translateShiftRight(left, right, pos);
    case H_SHL:
        return translateShiftLeft(left, right, pos);
    case H_COMMA:
        freePcodellTree(left);
        return right;
    case H_IDENT: {
        PcodellNode *value =
            translateIdentifier(node->data.ident.name, node->data.ident.isCalled, pos);
        // Only a constant, such as an enumeration constant, may stand here;
        // the operand of sizeof is not evaluated.
        if (!inSizeof && !isPcodellConstant(value))
            cerror(1219);
        return value;
    }
    case H_CNST:
        return translateLiteral(node->data.cnst, pos);
    case H_SIZEOFEXPR:
        return translateSizeofExpr(left, pos);
    case H_SIZEOFTYPE:
        return translateSizeofType(node->data.typeName, pos);
    case H_CAST:
        return translateCast(left, typeFromSpecifiers(node->data.typeName), pos);
    case H_LAND:
    case H_LOR:
        return logicalConstant(node->opcode == H_LOR, left, right, inSizeof, pos);
    default:
        // Assignments, increments, calls, addresses, indirections, members,
        // subscripts and strings are no part of a constant expression.
        freePcodellTree(left);
        freePcodellTree(right);
        return nullptr;
    }
}


// One node on the way through the expression: its operands are translated
// first (both, or for ?: the condition and then the branch it selects).
struct ConstFrame {
    const HlNode *node;
    bool inSizeof;
    int stage;
    PcodellNode *left;
};

// Walks the expression with a stack of its own: a long chain such as
// 1+1+...+1 nests as deep as it has terms, too deep for the call stack.
PcodellNode *translateConstNode(const HlNode *root)
{
    std::vector<ConstFrame> stack;
    stack.push_back({root, false, 0, nullptr});
    PcodellNode *result = nullptr;  // the value of the node last completed
    while (!stack.empty()) {
        const size_t top = stack.size() - 1;
        const HlNode *node = stack[top].node;
        const bool inSizeof = stack[top].inSizeof;
        const int stage = stack[top].stage++;
        if (node->opcode == H_COND) {
            // Only the branch that the condition selects is translated.
            if (stage == 0) {
                stack.push_back({node->left, inSizeof, 0, nullptr});
            } else if (stage == 1) {
                const HlNode *branches = node->right;
                TQ_ASSERT(branches != NULL && branches->opcode == H_CONDSEP);
                const bool zero = isPcodellConstantZero(result) != 0;
                freePcodellTree(result);
                result = nullptr;
                stack.push_back({zero ? branches->right : branches->left, inSizeof, 0, nullptr});
            } else {
                stack.pop_back();  // the value is the selected branch's
            }
            continue;
        }
        const bool sizeofOperand = inSizeof || node->opcode == H_SIZEOFEXPR;
        if (stage == 0) {
            result = nullptr;
            if (node->left != nullptr) {
                stack.push_back({node->left, sizeofOperand, 0, nullptr});
                continue;
            }
            stack[top].stage++;
        }
        if (stage <= 1) {
            stack[top].left = result;
            result = nullptr;
            if (node->right != nullptr) {
                stack.push_back({node->right, sizeofOperand, 0, nullptr});
                continue;
            }
        }
        PcodellNode *left = stack[top].left;
        stack.pop_back();
        result = combineConstNode(node, left, result, inSizeof);
        if (result == nullptr) {
            // Not a constant expression: the operands still held are dropped.
            for (const ConstFrame &frame : stack)
                freePcodellTree(frame.left);
            return nullptr;
        }
    }
    return result;
}

} // namespace

PcodellNode *translateConstExpr(const HlNode *expression)
{
    if (expression == nullptr)
        return nullptr;
    PcodellNode *result = translateConstNode(expression);
    if (result == nullptr || !isPcodellConstant(result)) {
        cerror(1219);
        SourcePos pos = result != nullptr ? result->pos : expression->pos;
        freePcodellTree(result);
        return charConstant(1, pos);
    }
    return result;
}

PcodellNode *translateIntegerConstExpr(const HlNode *expression)
{
    PcodellNode *result = translateConstExpr(expression);
    if (result != nullptr && !isIntegerType(underlyingType(result->type))) {
        cerror(1219);
        const SourcePos pos = result->pos;
        freePcodellTree(result);
        return charConstant(1, pos);
    }
    return result;
}
