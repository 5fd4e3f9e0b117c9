// Steps and compound assignments on volatile objects (see trnvolatile.h).
#include "trnvolatile.h"

#include <cstdint>
#include <utility>
#include <vector>

#include "pcodell.h"
#include "pcodellvtbl.h"
#include "trncompound.h"
#include "trnentry.h"
#include "trnexpr.h"
#include "trncategory.h"
#include "trntypes.h"
#include "type.h"

namespace {

// What a step or compound-assignment node does.
struct Operation {
    CompoundOp op = CompoundOp::Add;
    bool isStep = false;  // ++ or --
    bool post = false;    // x++ or x--
};

bool operationOf(int code, Operation &o)
{
    if (code >= I_PREINC8RAM && code <= I_PSTDECFRAM) {
        // Five codes (8, 16, 24, 32 bits, float) per form: ++x, x++, --x, x--.
        const int form = (code - I_PREINC8RAM) / 5;
        o.isStep = true;
        o.post = form == 1 || form == 3;
        o.op = form < 2 ? CompoundOp::Add : CompoundOp::Sub;
        return true;
    }
    if (code >= I_ADD8A && code <= I_MOD32AU) {
        // Eight codes per width: + - *s *u /s /u %s %u.
        static const CompoundOp kByKind[8] = {CompoundOp::Add, CompoundOp::Sub, CompoundOp::Mul, CompoundOp::Mul,
                                              CompoundOp::Div, CompoundOp::Div, CompoundOp::Mod, CompoundOp::Mod};
        o.op = kByKind[(code - I_ADD8A) % 8];
        return true;
    }
    static const std::pair<int, CompoundOp> kRanges[] = {
        {I_BAND8A, CompoundOp::And},       {I_BOR8A, CompoundOp::Or},         {I_BXOR8A, CompoundOp::Xor},
        {I_SHR8A, CompoundOp::ShiftRight}, {I_SHL8A, CompoundOp::ShiftLeft},
    };
    for (const auto &range : kRanges) {
        if (code >= range.first && code < range.first + 4) {
            o.op = range.second;
            return true;
        }
    }
    static const std::pair<int, CompoundOp> kFloat[] = {
        {I_ADDFA, CompoundOp::Add}, {I_SUBFA, CompoundOp::Sub}, {I_MULFA, CompoundOp::Mul}, {I_DIVFA, CompoundOp::Div}};
    for (const auto &form : kFloat) {
        if (code == form.first) {
            o.op = form.second;
            return true;
        }
    }
    return false;
}

// A volatile object in data memory, not a bit-field.
bool isVolatileObject(const PcodellNode *x)
{
    return x != nullptr && isPcodellIndirection(x) && x->type != nullptr &&
           (x->type->qualifiers & Q_VOLATILE) != 0 && x->type->location == RAM_LOC &&
           !(x->left != nullptr && isPcodellBitfield(x->left));
}

// The forms that touch each byte of the object once when their value is
// thrown away (trnvolatile.h).
bool staysInPlace(const Operation &o, uint32_t size, bool isFloat)
{
    if (isFloat)
        return false;
    if (o.isStep)
        return size == 1;
    switch (o.op) {
    case CompoundOp::Add:
    case CompoundOp::Sub:
    case CompoundOp::Or:
    case CompoundOp::Xor:
        return true;
    case CompoundOp::And:
        return size == 1;
    default:
        return false;
    }
}

// a op b at the type of a, as the compound node did it.
PcodellNode *operation(CompoundOp op, PcodellNode *a, PcodellNode *b, SourcePos pos)
{
    switch (op) {
    case CompoundOp::Add: return trnAdd(a, b, pos);
    case CompoundOp::Sub: return trnSub(a, b, pos);
    case CompoundOp::Mul: return trnMul(a, b, pos);
    case CompoundOp::Div: return trnDiv(a, b, pos);
    case CompoundOp::Mod: return trnMod(a, b, pos);
    case CompoundOp::ShiftLeft: return trnShiftLeft(a, b, pos);
    case CompoundOp::ShiftRight: return trnShiftRight(a, b, pos);
    case CompoundOp::And: return trnBitAnd(a, b, pos);
    case CompoundOp::Or: return trnBitOr(a, b, pos);
    case CompoundOp::Xor: return trnBitXor(a, b, pos);
    }
    return a;
}

PcodellNode *typed(PcodellNode *node, const Type *type)
{
    node->type = copyType(type);
    return node;
}

// The value at the type of x without its qualifiers.
PcodellNode *valueTyped(PcodellNode *node, const Type *type)
{
    typed(node, type)->type->qualifiers = 0;
    return node;
}

// A read of the object x (a copy of its tree).
PcodellNode *readOf(const PcodellNode *x)
{
    PcodellNode *read = copyPcodellTree(x);
    read->fromLvalue = 1;
    read->lvalueType = x->type;
    return read;
}

// The step s at x's type: an integer of x's type, a float 1, or for a
// pointer the signed integer of its size (as a pointer's += adds).
PcodellNode *stepConstant(const Type *type, uint32_t step, SourcePos pos)
{
    if (isFloatType(type))
        return trnFloatConstant(1.0f, pos);
    PcodellNode *k = trnUnsignedConstant(step, pos);
    const Type *at = isPointerType(type) ? signedTypeOfSize(sizeofType(type)) : type;
    return valueTyped(trnConvert(k, at, pos), at);
}

PcodellNode *assignment(PcodellNode *x, PcodellNode *value, SourcePos pos)
{
    return typed(trnMove(x, value, static_cast<int32_t>(sizeofType(x->type)), pos), x->type);
}

// The node rebuilt so that it reads x once and writes it once; the node
// itself is freed, its kids taken over.
PcodellNode *rebuilt(PcodellNode *node, const Operation &o, bool discarded)
{
    const SourcePos pos = node->pos;
    PcodellNode *x = node->left;
    const Type *type = x->type;
    const bool isFloat = isFloatType(type);
    PcodellNode *value = o.isStep ? nullptr : node->right;
    const uint32_t step = o.isStep ? node->data.expr.step : 0;
    node->left = nullptr;
    node->right = nullptr;
    freePcodellTree(node);
    if (o.isStep && o.post && !discarded && isFloat)
        return postStepKeepingOld(x, o.op == CompoundOp::Add, pos);
    if (o.isStep) {
        value = stepConstant(type, step, pos);
        if (discarded && !isFloat) {
            // A wider ++ or -- as += s or -= s, which stays in place.
            PcodellNode *compound = o.op == CompoundOp::Add ? trnAddAssign(x, value, pos) : trnSubAssign(x, value, pos);
            return typed(compound, type);
        }
    }
    PcodellNode *saveAddress = addressForTwoUses(x, value, pos);
    PcodellNode *newValue = valueTyped(operation(o.op, readOf(x), value, pos), type);
    PcodellNode *result = assignment(x, newValue, pos);
    if (o.isStep && o.post && !discarded) {
        // The value written, stepped back: the old value, read once.
        const CompoundOp back = o.op == CompoundOp::Add ? CompoundOp::Sub : CompoundOp::Add;
        result = valueTyped(operation(back, result, stepConstant(type, step, pos), pos), type);
    }
    return saveAddress != nullptr ? makeRightPair(saveAddress, result, pos) : result;
}

bool within(int code, int first, int last)
{
    return code >= first && code <= last;
}

// Whether the operation reads each byte of its kid's value exactly once
// (rightKid: the kid is the right one): a move's source, an argument, a
// returned value, a widening conversion, a sum or difference, a 16-bit
// ordering. Tests, equality, wider orderings (from the high byte down, as
// far as they must), products, narrowing conversions, masks and shifts by
// bytes may read a byte twice or skip one.
bool readsEachByteOnce(int parent, bool rightKid)
{
    if (within(parent, I_MOV8, I_MOVX))
        return rightKid;
    return within(parent, I_ARG8, I_ARGX) || within(parent, I_RET8, I_RETX) ||
           within(parent, I_C16TO24S, I_C24TO32U) || within(parent, I_C16UTOF, I_C32STOF) ||
           within(parent, I_ADD16, I_SUB16) || within(parent, I_ADD24, I_SUB24) ||
           within(parent, I_ADD32, I_SUB32) || parent == I_GT16S || parent == I_GT16U || parent == I_LT16S ||
           parent == I_LT16U || parent == I_LTE16S || parent == I_LTE16U || parent == I_GTE16S ||
           parent == I_GTE16U;
}

// A read of a volatile scalar wider than a byte (the lvalue read is
// volatile: a value converted to a volatile type for an assignment is not).
bool isWideVolatileRead(const PcodellNode *node)
{
    const Type *object = node->lvalueType;
    return node->fromLvalue && object != nullptr && (object->qualifiers & Q_VOLATILE) != 0 &&
           object->location == RAM_LOC && isPcodellIndirection(node) &&
           !(node->left != nullptr && isPcodellBitfield(node->left)) && !isStructOrUnion(object) &&
           sizeofType(object) > 1;
}

// A volatile object read and converted (a char promoted with -Oi+) for a
// value that is thrown away: the read alone, which the code generator makes
// one MOVF a byte, as it does without the conversion.
PcodellNode *withoutPromotion(PcodellNode *node)
{
    PcodellNode *read = node->left;
    if (!isPcodellConversion(node->opcode) || read == nullptr || !isPcodellIndirection(read) || !node->fromLvalue ||
        node->lvalueType == nullptr || (node->lvalueType->qualifiers & Q_VOLATILE) == 0)
        return node;
    read->fromLvalue = 1;
    read->lvalueType = node->lvalueType;
    node->left = nullptr;
    freePcodellTree(node);
    return read;
}

// One node of the walk: its link, whether its value is thrown away, and
// where it hangs (the parent's code, 0 for the root; the right kid or not).
struct Place {
    PcodellNode **link;
    bool discarded;
    int parent;
    bool rightKid;
};

// Walks a tree (with a stack of its own: expressions nest deeper than the
// call stack goes) and rebuilds its steps and compound assignments on
// volatile objects. The root's value is thrown away, and so is the left
// operand's of every comma and the right operand's of a comma whose own is.
// A wide volatile object read by an operation that might not read each of
// its bytes once is marked to be read once into a temporary.
void lowerTree(PcodellNode **root)
{
    std::vector<Place> pending{{root, true, 0, false}};
    while (!pending.empty()) {
        const Place at = pending.back();
        pending.pop_back();
        PcodellNode *node = *at.link;
        if (node == nullptr)
            continue;
        if (at.discarded)
            node = *at.link = withoutPromotion(node);
        Operation o;
        if (operationOf(node->opcode, o) && isVolatileObject(node->left) &&
            !(at.discarded && staysInPlace(o, sizeofType(node->left->type), isFloatType(node->left->type))))
            node = *at.link = rebuilt(node, o, at.discarded);
        if (at.parent != 0 && isWideVolatileRead(node) && !readsEachByteOnce(at.parent, at.rightKid))
            node->readOnce = 1;
        const bool comma = node->opcode == I_RIGHT;
        pending.push_back({&node->right, comma && at.discarded, node->opcode, true});
        pending.push_back({&node->left, comma, node->opcode, false});
    }
}

} // namespace

void lowerVolatileSteps(PcodellList *body)
{
    for (PcodellList *item = body; item != nullptr; item = item->next)
        lowerTree(&item->tree);
}
