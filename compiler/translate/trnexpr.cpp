// Operands of expressions: identifiers, values of lvalues, promotions and the
// usual arithmetic conversions, constants, casts and sizeof.
#include "trnexpr.h"

#include "cerror.h"
#include "pcodell.h"
#include "pcodellvtbl.h"
#include "symtbl.h"
#include "tqassert.h"
#include "trndecl.h"
#include "trnentry.h"
#include "trnexprtypes.h"
#include "trnlayer.h"
#include "trnsizelimits.h"
#include "trntypes.h"
#include "type.h"

namespace {

// The identifier of "__VoidSym", which stands for an undefined name.
PcodellNode *voidSymIdentifier(SourcePos pos)
{
    SymtblEntry *voidSym = lookupSymbol("__VoidSym", LOOKUP_ALL);
    TQ_ASSERT(voidSym != NULL);
    PcodellNode *node = trnIdentifier(voidSym, pos);
    node->type = copyType(voidSym->data.var.type);
    return node;
}

// A copy of a variable's type as its reads see it: an enumeration is its
// integer type, kept where the variable lives.
Type *objectType(const Type *declared)
{
    const Type *underlying = underlyingType(declared);
    Type *type = copyType(underlying);
    if (underlying != declared) {
        type->location = declared->location;
        type->range = declared->range;
        type->qualifiers = declared->qualifiers;
    }
    return type;
}

// What sizeof cannot measure: the words of error 1185, or null.
const char *unmeasurable(const Type *type)
{
    if (isTypeFunction(type))
        return "a function";
    if (isVoidType(type))
        return "'void'";
    if (type->type == BASIC_TYPE && type->data.basic.isBitfield)
        return "a bitfield";
    if (isArrayType(type) && type->data.array.count == 0)
        return "an array of unknown size";
    return nullptr;
}

// The size of sizeof's operand; 1 after an error, so that the size makes no
// further one (an array of no elements). A type past the largest size (a
// structure of members too large together, an array of a structure completed
// after the array was declared) is 1306.
uint32_t sizeOfOperand(const Type *type)
{
    if (const SymtblEntry *tag = incompleteTagOf(type)) {
        cerror(1165, tag->name != nullptr ? tag->name : "");
        return 1;
    }
    if (const char *what = unmeasurable(type)) {
        cerror(1185, what);
        return 1;
    }
    return typeFits(type) ? sizeofType(type) : 1;
}

// sizeof's value, typed by the size as the dialect types constants: an
// unsigned char up to 255 where `charSized` (the dialect's size of an
// expression), an unsigned int up to 65535, and beyond an unsigned short
// long, which holds the size of every type.
PcodellNode *sizeConstant(uint32_t size, bool charSized, SourcePos pos)
{
    uint8_t code = USHORTLONG_TYPE;
    if (charSized && size <= 255)
        code = UCHAR_TYPE;
    else if (size <= 0xFFFF)
        code = UINT_TYPE;
    return makeConstant(makeConstValue(code, size), pos);
}

} // namespace

PcodellNode *translateIdentifier(const char *name, int isCalled, SourcePos pos)
{
    SymtblEntry *sym = lookupSymbol(name, LOOKUP_ALL);
    if (sym == nullptr && isCalled) {
        // A function called without a declaration in scope returns int: the
        // one a block declared before, when there is one.
        sym = declareImplicitFunction(name);
        PcodellNode *node = trnIdentifier(sym, pos);
        node->type = copyType(getPredefinedType(PREDEF_IMPLICIT_FUNCTION));
        return node;
    }
    if (sym == nullptr) {
        cerror(1105, name);
        return voidSymIdentifier(pos);
    }
    if (sym->type == VARIABLE && sym->isEnumConst) {
        // An enumeration constant is its value.
        PcodellNode *constant = makeConstant(sym->enumValue, pos);
        const Type *declared = sym->data.var.type;
        if (declared != nullptr && declared->type == BASIC_TYPE) {
            // The constant's type record is shared: the changed one is another.
            Type model = *constant->type;
            model.data.basic.base = declared->data.basic.base;
            constant->type = shareType(&model);
        }
        return constant;
    }
    if (sym->type != VARIABLE || sym->data.var.type == nullptr) {
        yywarning("-internal- non-variable identifier");
        return voidSymIdentifier(pos);
    }

    return translateVariable(sym, pos);
}

namespace {

// 1 when `type` still holds what objectType(declared) would make now: the
// declaration's type may have changed since (an array's size completed by
// its initialiser, a composite type at a redeclaration).
bool holdsObjectType(const Type *type, const Type *declared)
{
    const Type *underlying = underlyingType(declared);
    if (underlying == declared)
        return typeChainEquals(type, declared) != 0;
    Type first = *underlying;
    first.location = declared->location;
    first.range = declared->range;
    first.qualifiers = declared->qualifiers;
    first.next = underlying->next;
    return type != nullptr && typeChainEquals(type, &first) != 0;
}

// 1 when `pointer` holds what newPointerType(target) would.
bool holdsPointerTo(const Type *pointer, const Type *target)
{
    if (pointer == nullptr || pointer->next != target)
        return false;
    Type expected{};
    expected.type = POINTER_TYPE;
    expected.location = RAM_LOC;
    expected.range = FAR_RANGE;
    expected.qualifiers = Q_CONST;
    expected.next = const_cast<Type *>(target);
    return typeChainEquals(pointer, &expected) != 0;
}

} // namespace

PcodellNode *translateVariable(SymtblEntry *sym, SourcePos pos)
{
    // A variable or function: read (or written) through its address.
    ++sym->refCount;
    // The reads of a variable share their type records (the object's and
    // the address's): the translation writes only into type records it has
    // just made (or into those of declarations), never into one a node
    // holds, so a copy made for each read would stay equal to the first.
    // A unit reads its variables by the thousand.
    if (!holdsObjectType(sym->readType, sym->data.var.type)) {
        sym->readType = objectType(sym->data.var.type);
        sym->readAddressType = nullptr;
    }
    Type *type = sym->readType;
    if (!holdsPointerTo(sym->readAddressType, type))
        sym->readAddressType = newPointerType(type);
    PcodellNode *address = trnIdentifier(sym, pos);
    address->type = sym->readAddressType;
    PcodellNode *object = trnIndirect(address, static_cast<int32_t>(sizeofType(type)),
                                      type->location, type->range, pos);
    object->type = type;
    return object;
}

PcodellNode *translateRvalue(PcodellNode *x, SourcePos pos)
{
    if (x == nullptr || x->type == nullptr || isPcodellConstant(x))
        return x;
    Type *before = x->type;
    if (isTypeFunction(before))
        x = addressOfObject(x);
    else if (isArrayType(before))
        x = addressOfArray(x);
    else
        x = promoteChar(x, pos);
    x->fromLvalue = 1;
    // The lvalue's own type record: no node's type is written after the node
    // is built (see translateIdentifier), so it keeps what a copy would.
    x->lvalueType = before;
    return x;
}

PcodellNode *promoteChar(PcodellNode *x, SourcePos pos)
{
    if (isNoIntegerPromotion() || x == nullptr)
        return x;
    const Type *type = x->type;
    if (type == nullptr || type->type != BASIC_TYPE || type->data.basic.base != BT_CHAR)
        return x;
    return trnConvert(x, getPredefinedType(PREDEF_INT), pos);
}

void usualArithmeticConversions(PcodellNode **a, PcodellNode **b, SourcePos pos)
{
    const Type *ta = underlyingType((*a)->type);
    const Type *tb = underlyingType((*b)->type);
    const bool longDouble = (ta->data.basic.base == BT_DOUBLE && (ta->data.basic.flags & BF_LONG)) ||
                            (tb->data.basic.base == BT_DOUBLE && (tb->data.basic.flags & BF_LONG));
    const bool isDouble = ta->data.basic.base == BT_DOUBLE || tb->data.basic.base == BT_DOUBLE;
    const bool isFloat = ta->data.basic.base == BT_FLOAT || tb->data.basic.base == BT_FLOAT;
    if (longDouble || isDouble || isFloat) {
        const Type *target = getPredefinedType(longDouble ? PREDEF_LONG_DOUBLE
                                               : isDouble ? PREDEF_DOUBLE : PREDEF_FLOAT);
        *a = trnConvert(*a, target, pos);
        *b = trnConvert(*b, target, pos);
        return;
    }

    *a = promoteChar(*a, pos);
    *b = promoteChar(*b, pos);
    ta = underlyingType((*a)->type);
    tb = underlyingType((*b)->type);
    if (sameArithmeticType(ta, tb))
        return;
    const uint32_t sa = sizeofType(ta);
    const uint32_t sb = sizeofType(tb);
    const bool signedA = (ta->data.basic.flags & BF_SIGNED) != 0;
    const bool signedB = (tb->data.basic.flags & BF_SIGNED) != 0;
    if (signedA == signedB) {
        if (sa < sb || sa == sb)
            *a = trnConvert(*a, tb, pos);
        else
            *b = trnConvert(*b, ta, pos);
        return;
    }
    // Mixed signedness: a smaller unsigned operand fits the signed type;
    // otherwise the signed operand becomes unsigned.
    PcodellNode **unsignedOperand = signedA ? b : a;
    PcodellNode **signedOperand = signedA ? a : b;
    const Type *unsignedType = signedA ? tb : ta;
    const Type *signedType = signedA ? ta : tb;
    if (sizeofType(unsignedType) < sizeofType(signedType))
        *unsignedOperand = trnConvert(*unsignedOperand, signedType, pos);
    else
        *signedOperand = trnConvert(*signedOperand, unsignedType, pos);
}

PcodellNode *makeConstant(ConstValue value, SourcePos pos)
{
    PcodellNode *node = trnConstant(value, pos);
    node->type = typeFromConstCode(value);
    return node;
}

PcodellNode *translateLiteral(const LiteralConst &literal, SourcePos pos)
{
    if (isNoIntegerPromotion())
        return makeConstant(literal.value, pos);
    // C's character constant is a plain char converted to int.
    ConstValue standard = literal.standard;
    if (literal.isPlainChar && getPlainCharSigned())
        standard = makeConstValue(INT_TYPE, static_cast<uint32_t>(static_cast<int8_t>(standard.value.bytes[0])));
    return makeConstant(standard, pos);
}

PcodellNode *translateCast(PcodellNode *x, Type *type, SourcePos pos)
{
    const Type *target = underlyingType(type);
    if (x == nullptr || x->type == nullptr || target == nullptr)
        return x;
    if (isVoidType(target)) {
        x->type = copyType(target);
        return x;
    }
    const Type *source = underlyingType(x->type);
    // A pointer and a floating value have no conversion between them.
    const bool pointerAndFloat = (isPointerType(source) && isFloatType(target)) ||
                                 (isFloatType(source) && isPointerType(target));
    if (!isTypeScalar(source) || !isTypeScalar(target) || pointerAndFloat) {
        cerror(1152);
        return x;
    }
    if (source != x->type)
        x->type = copyType(source);
    x = trnConvert(x, target, pos);
    x->type = copyType(target);
    return x;
}

PcodellNode *translateSizeofExpr(PcodellNode *x, SourcePos pos)
{
    uint32_t size = 0;
    if (x != nullptr) {
        const Type *measured = x->fromLvalue && x->lvalueType != nullptr ? x->lvalueType : x->type;
        size = measured != nullptr ? sizeOfOperand(measured) : 0;
    }
    // The operand is not evaluated. The dialect types a small size as an
    // unsigned char; C's size is an unsigned int.
    freePcodellTree(x);
    return sizeConstant(size, isNoIntegerPromotion() != 0, pos);
}

PcodellNode *translateSizeofType(const typehl *specifiers, SourcePos pos)
{
    Type *type = typeFromSpecifiers(specifiers);
    uint32_t size = type != nullptr ? sizeOfOperand(type) : 0;
    return sizeConstant(size, false, pos);
}

int checkModifiable(PcodellNode *x)
{
    if (x != nullptr && isPcodellConstant(x)) {
        cerror(1102);
        return 0;
    }
    return 1;
}

PcodellNode *makeRightPair(PcodellNode *a, PcodellNode *b, SourcePos pos)
{
    Type *type = copyType(b->type);
    PcodellNode *pair = trnRight(a, b, pos);
    pair->type = type;
    // The value of a structure or union is copied by its size, which the
    // pair carries as the conditional operator's node does.
    if (isStructOrUnion(type))
        pair->size = static_cast<int32_t>(sizeofType(type));
    return pair;
}
