// The constant expressions of declarations: array lengths, bit-field widths
// and enumerator values, translated through the expression translation and
// folded by the translation table's builders. The operand of sizeof is not
// evaluated: it is translated as a statement's expression is, for its type
// alone, so that increments, assignments, calls and the like may stand there.
#include <memory>
#include <utility>
#include <vector>

#include "cerror.h"
#include "interhl.h"
#include "pcodell.h"
#include "pcodellvtbl.h"
#include "tqassert.h"
#include "trncall.h"
#include "trncategory.h"
#include "trnentry.h"
#include "trnexpr.h"
#include "trnexprtypes.h"
#include "trninit.h"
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

// The forms that translate to an lvalue: read as a value wherever an
// expression takes them as an operand.
bool isLvalueForm(const HlNode *node)
{
    switch (node->opcode) {
    case H_IDENT:
    case H_INDIR:
    case H_INDEX:
    case H_MEMBER:
    case H_STRING:
        return true;
    default:
        return false;
    }
}

bool isAssignment(int opcode)
{
    switch (opcode) {
    case H_ASSIGN:
    case H_ADDA:
    case H_SUBA:
    case H_MULA:
    case H_DIVA:
    case H_MODA:
    case H_SHLA:
    case H_SHRA:
    case H_ANDA:
    case H_ORA:
    case H_XORA:
        return true;
    default:
        return false;
    }
}

bool isStep(int opcode)
{
    return opcode == H_PREINC || opcode == H_PSTINC || opcode == H_PREDEC || opcode == H_PSTDEC;
}

// The operations whose left operand is an object to write, or whose
// address is taken: it stays an lvalue.
bool takesObject(int opcode)
{
    return isAssignment(opcode) || isStep(opcode) || opcode == H_REF;
}

// An operand of a node under sizeof, as the statements' translation reads
// it: an lvalue taken as a value becomes one.
PcodellNode *sizeofOperandValue(const HlNode *operand, PcodellNode *tree)
{
    return tree != nullptr && isLvalueForm(operand) ? translateRvalue(tree, tree->pos) : tree;
}

// An assignment under sizeof: only its type counts.
PcodellNode *assignmentForType(int opcode, PcodellNode *target, PcodellNode *value, SourcePos pos)
{
    if (!checkModifiable(target)) {
        freePcodellTree(target);
        return value;
    }
    switch (opcode) {
    case H_ASSIGN:
        return translateAssign(target, value, 1, pos);
    case H_ADDA:
        return translateAddAssign(target, value, pos);
    case H_SUBA:
        return translateSubAssign(target, value, pos);
    case H_MULA:
        return translateMulAssign(target, value, pos);
    case H_DIVA:
        return translateDivAssign(target, value, pos);
    case H_MODA:
        return translateModAssign(target, value, pos);
    case H_SHLA:
        return translateShiftLeftAssign(target, value, pos);
    case H_SHRA:
        return translateShiftRightAssign(target, value, pos);
    case H_ANDA:
        return translateBitAndAssign(target, value, pos);
    case H_ORA:
        return translateBitOrAssign(target, value, pos);
    default:
        return translateBitXorAssign(target, value, pos);
    }
}

// An increment or decrement under sizeof, for its type.
PcodellNode *stepForType(int opcode, PcodellNode *object, SourcePos pos)
{
    if (!checkModifiable(object))
        return object;
    switch (opcode) {
    case H_PREINC:
        return translatePreIncrement(object, pos);
    case H_PSTINC:
        return translatePostIncrement(object, pos);
    case H_PREDEC:
        return translatePreDecrement(object, pos);
    default:
        return translatePostDecrement(object, pos);
    }
}

PcodellNode *translateConstNode(const HlNode *root, bool inSizeof);

// A call under sizeof: its arguments are matched with the parameters one
// after the other, as a call's are, for their errors; the call's type is
// what the function returns.
struct CallForType {
    PcodellNode *callee = nullptr;
    const HlNode *arg = nullptr;      // the H_ARG whose value is translated next
    TypeParam *params = nullptr;      // the parameters left to match
    int unchecked = 1;
    int32_t number = 0;

    CallForType(const HlNode *call, PcodellNode *called) : callee(called), arg(call->right)
    {
        const Type *type = called->type;
        const Type *function = isPointerType(type) && isTypeFunction(type->next) ? type->next : nullptr;
        params = function != nullptr ? function->data.func.params : nullptr;
        unchecked = function == nullptr || !(function->data.func.flags & FF_PROTOTYPE) ||
                    (function->data.func.flags & FF_VARIADIC);
    }
    const HlNode *nextArgument() const { return arg != nullptr && arg->opcode == H_ARG ? arg->left : nullptr; }
    // The value of the argument that nextArgument named.
    void match(PcodellNode *value)
    {
        ConstantContextGuard context(ConstantContext::None);
        freePcodellTree(translateArgument(value, params, callee, ++number, unchecked, arg->pos));
        if (params != nullptr)
            params = params->next;
        arg = arg->right;
    }
    PcodellNode *finish(SourcePos pos)
    {
        ConstantContextGuard context(ConstantContext::None);
        if (params != nullptr)
            cerror(1203);
        return translateCall(callee, nullptr, pos);
    }
};

// The operations that only the operand of sizeof may hold, translated for
// their type; null for what no expression holds.
PcodellNode *combineSizeofOnly(const HlNode *node, PcodellNode *left, PcodellNode *right)
{
    const SourcePos pos = node->pos;
    if (takesObject(node->opcode) && !isLvalueForm(node->left)) {
        // Only an object can be written or have its address taken.
        cerror(1101);
        if (right == nullptr)
            return left;
        freePcodellTree(left);
        return right;
    }
    if (isAssignment(node->opcode))
        return assignmentForType(node->opcode, left, right, pos);
    if (isStep(node->opcode))
        return stepForType(node->opcode, left, pos);
    switch (node->opcode) {
    case H_REF:
        return checkModifiable(left) ? translateAddressOf(left, pos) : left;
    case H_INDIR:
        return translateIndirection(left, pos);
    case H_INDEX:
        return translateSubscript(left, right, pos);
    case H_MEMBER:
        return translateMember(left, node->data.member.name, node->data.member.isDot, pos);
    case H_STRING:
        return translateStringLiteral(node->data.string, pos);
    default:
        freePcodellTree(left);
        freePcodellTree(right);
        return nullptr;
    }
}

// The value of one node from the values of its operands (either may be
// null when the node has no such operand).
PcodellNode *combineConstNode(const HlNode *node, PcodellNode *left, PcodellNode *right,
                              bool inSizeof)
{
    if (inSizeof || node->opcode == H_SIZEOFEXPR) {
        // The operands are those of an expression that is not evaluated.
        if (node->left != nullptr && !takesObject(node->opcode))
            left = sizeofOperandValue(node->left, left);
        if (node->right != nullptr)
            right = sizeofOperandValue(node->right, right);
    }
    const SourcePos pos = node->pos;
    // The operand of sizeof is not evaluated: there an expression need not be constant.
    ConstantContextGuard context(inSizeof ? ConstantContext::None : ConstantContext::Declaration);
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
        return inSizeof ? translateUnaryPlus(left, pos) : left;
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
        return translateComma(left, right, pos);
    case H_IDENT: {
        PcodellNode *value =
            translateIdentifier(node->data.ident.name, node->data.ident.isCalled, pos);
        // Only a constant, such as an enumeration constant, may stand here
        // (the whole expression is then no constant one); the operand of
        // sizeof is not evaluated.
        if (!inSizeof && !isPcodellConstant(value)) {
            freePcodellTree(value);
            return nullptr;
        }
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
        // subscripts and strings are no part of a constant expression; in
        // the operand of sizeof they stand for their type.
        if (inSizeof)
            return combineSizeofOnly(node, left, right);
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
    PcodellNode *middle;  // under sizeof, the first branch of a ?:
    // Not evaluated: under sizeof, or the right operand of && or || that a
    // constant left one decides without it.
    bool unevaluated;
    std::unique_ptr<CallForType> call = nullptr;  // under sizeof, a call being matched
};

// The right operand of || after a constant other than zero, and of && after
// a constant zero, is not evaluated.
bool skipsRightOperand(int opcode, const PcodellNode *left)
{
    if ((opcode != H_LOR && opcode != H_LAND) || left == nullptr || !isPcodellConstant(left))
        return false;
    const bool zero = isPcodellConstantZero(left) != 0;
    return opcode == H_LOR ? !zero : zero;
}

// Not a constant expression: the operands still held are dropped.
PcodellNode *abandon(const std::vector<ConstFrame> &stack)
{
    for (const ConstFrame &frame : stack) {
        freePcodellTree(frame.left);
        freePcodellTree(frame.middle);
        if (frame.call != nullptr)
            freePcodellTree(frame.call->callee);
    }
    return nullptr;
}

// Walks the expression with a stack of its own: a long chain such as
// 1+1+...+1 nests as deep as it has terms, too deep for the call stack.
PcodellNode *translateConstNode(const HlNode *root, bool inSizeof)
{
    std::vector<ConstFrame> stack;
    stack.push_back({root, inSizeof, 0, nullptr, nullptr, inSizeof});
    PcodellNode *result = nullptr;  // the value of the node last completed
    while (!stack.empty()) {
        const size_t top = stack.size() - 1;
        const HlNode *node = stack[top].node;
        const bool inSizeof = stack[top].inSizeof;
        const bool unevaluated = stack[top].unevaluated;
        const int stage = stack[top].stage++;
        if (node->opcode == H_COND && inSizeof) {
            // Not evaluated: both branches are translated for the type of
            // the whole.
            const HlNode *branches = node->right;
            TQ_ASSERT(branches != NULL && branches->opcode == H_CONDSEP);
            if (stage == 0) {
                stack.push_back({node->left, true, 0, nullptr, nullptr, true});
            } else if (stage == 1) {
                stack[top].left = sizeofOperandValue(node->left, result);
                stack.push_back({branches->left, true, 0, nullptr, nullptr, true});
            } else if (stage == 2) {
                stack[top].middle = sizeofOperandValue(branches->left, result);
                stack.push_back({branches->right, true, 0, nullptr, nullptr, true});
            } else {
                PcodellNode *condition = stack[top].left;
                PcodellNode *whenTrue = stack[top].middle;
                stack.pop_back();
                result = translateConditional(condition, whenTrue, sizeofOperandValue(branches->right, result),
                                              node->pos);
                if (result == nullptr)
                    return abandon(stack);
            }
            continue;
        }
        if (node->opcode == H_CALL && inSizeof) {
            if (stage == 0) {
                stack.push_back({node->left, true, 0, nullptr, nullptr, true});
                continue;
            }
            if (stage == 1) {
                stack[top].call = std::make_unique<CallForType>(node, sizeofOperandValue(node->left, result));
            } else {
                CallForType &call = *stack[top].call;
                PcodellNode *value = sizeofOperandValue(call.nextArgument(), result);
                if (value == nullptr)
                    return abandon(stack);
                call.match(value);
            }
            result = nullptr;
            if (const HlNode *argument = stack[top].call->nextArgument()) {
                stack.push_back({argument, true, 0, nullptr, nullptr, true});
                continue;
            }
            const std::unique_ptr<CallForType> call = std::move(stack[top].call);
            stack.pop_back();
            result = call->finish(node->pos);
            if (result == nullptr)
                return abandon(stack);
            continue;
        }
        if (node->opcode == H_COND) {
            // Only the branch that the condition selects is translated.
            if (stage == 0) {
                stack.push_back({node->left, inSizeof, 0, nullptr, nullptr, unevaluated});
            } else if (stage == 1) {
                const HlNode *branches = node->right;
                TQ_ASSERT(branches != NULL && branches->opcode == H_CONDSEP);
                const bool zero = isPcodellConstantZero(result) != 0;
                freePcodellTree(result);
                result = nullptr;
                stack.push_back({zero ? branches->right : branches->left, inSizeof, 0, nullptr, nullptr, unevaluated});
            } else {
                stack.pop_back();  // the value is the selected branch's
            }
            continue;
        }
        const bool sizeofOperand = inSizeof || node->opcode == H_SIZEOFEXPR;
        if (stage == 0) {
            result = nullptr;
            if (node->left != nullptr) {
                stack.push_back({node->left, sizeofOperand, 0, nullptr, nullptr, unevaluated || sizeofOperand});
                continue;
            }
            stack[top].stage++;
        }
        if (stage <= 1) {
            stack[top].left = result;
            result = nullptr;
            if (node->right != nullptr) {
                const bool skipped = skipsRightOperand(node->opcode, stack[top].left);
                stack.push_back(
                    {node->right, sizeofOperand, 0, nullptr, nullptr, unevaluated || sizeofOperand || skipped});
                continue;
            }
        }
        PcodellNode *left = stack[top].left;
        stack.pop_back();
        const bool wasUnevaluated = setUnevaluated(unevaluated || sizeofOperand);
        result = combineConstNode(node, left, result, inSizeof);
        setUnevaluated(wasUnevaluated);
        if (result == nullptr)
            return abandon(stack);
    }
    return result;
}

} // namespace

PcodellNode *translateConstExpr(const HlNode *expression)
{
    if (expression == nullptr)
        return nullptr;
    // A fault the expression's translation reported (an undefined name, an
    // argument too many under sizeof) makes it no constant too: one error.
    // Every caller needs an integer constant expression: a floating operand
    // inside it is its fault (the value still counts).
    const uint32_t errors = getErrorCount();
    reportFloatingOperand(expression, 1219);
    PcodellNode *result = translateConstNode(expression, false);
    if (result == nullptr || !isPcodellConstant(result)) {
        if (getErrorCount() == errors)
            cerror(1219);
        SourcePos pos = result != nullptr ? result->pos : expression->pos;
        freePcodellTree(result);
        return charConstant(1, pos);
    }
    return result;
}

PcodellNode *translateIntegerConstExpr(const HlNode *expression)
{
    const uint32_t errors = getErrorCount();
    PcodellNode *result = translateConstExpr(expression);
    if (result != nullptr && !isIntegerType(underlyingType(result->type))) {
        if (getErrorCount() == errors)
            cerror(1219);
        const SourcePos pos = result->pos;
        freePcodellTree(result);
        return charConstant(1, pos);
    }
    return result;
}
