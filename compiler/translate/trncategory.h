// Categories of types that the checks of assignments, conditionals, member
// access, calls and initialisers use.
#ifndef TRNCATEGORY_H
#define TRNCATEGORY_H

#include "pcodell.h"
#include "symtbl.h"
#include "type.h"

inline bool isBasicOf(const Type *type, uint8_t base)
{
    return type != nullptr && type->type == BASIC_TYPE && type->data.basic.base == base;
}

// A basic char or int type of any size and signedness.
inline bool isIntegerType(const Type *type)
{
    return isBasicOf(type, BT_CHAR) || isBasicOf(type, BT_INT);
}

inline bool isFloatType(const Type *type)
{
    return isBasicOf(type, BT_FLOAT) || isBasicOf(type, BT_DOUBLE);
}

inline bool isArithmeticType(const Type *type)
{
    return isIntegerType(type) || isFloatType(type);
}

inline bool isVoidType(const Type *type)
{
    return isBasicOf(type, BT_VOID);
}

inline bool isPointerType(const Type *type)
{
    return type != nullptr && type->type == POINTER_TYPE;
}

inline bool isArrayType(const Type *type)
{
    return type != nullptr && type->type == ARRAY_TYPE;
}

// The layout of a struct, union or enum type: its own, or its tag's when the
// type was made before the tag was completed; null while incomplete.
inline TagLayout *layoutOf(const Type *type)
{
    if (type == nullptr || type->type != SUE_TYPE)
        return nullptr;
    if (type->data.sue.type != nullptr)
        return type->data.sue.type;
    return type->data.sue.tag != nullptr ? type->data.sue.tag->data.tag.layout : nullptr;
}

// STRUCT_TAG, UNION_TAG or ENUM_TAG of a struct, union or enum type, else -1.
inline int sueKind(const Type *type)
{
    if (type == nullptr || type->type != SUE_TYPE)
        return -1;
    if (const TagLayout *layout = layoutOf(type))
        return layout->type;
    if (type->data.sue.tag != nullptr)
        return type->data.sue.tag->data.tag.kind;
    return -1;
}

inline bool isStructOrUnion(const Type *type)
{
    int kind = sueKind(type);
    return kind == STRUCT_TAG || kind == UNION_TAG;
}

inline bool isEnumType(const Type *type)
{
    return sueKind(type) == ENUM_TAG;
}

// The tag's name of a struct, union or enum type ("" when untagged).
inline const char *tagNameOf(const Type *type)
{
    if (type == nullptr || type->type != SUE_TYPE || type->data.sue.tag == nullptr ||
        type->data.sue.tag->name == nullptr)
        return "";
    return type->data.sue.tag->name;
}

// An enum-typed value takes its underlying integer type (placed and
// qualified as the enum was); other values are left alone.
inline void plainEnumValue(PcodellNode *node)
{
    if (node == nullptr || !isEnumType(node->type))
        return;
    const TagLayout *layout = layoutOf(node->type);
    const Type *base = layout != nullptr ? layout->data.en.intType : nullptr;
    if (base == nullptr)
        base = getPredefinedType(PREDEF_INT);
    Type *plain = copyType(base);
    plain->location = node->type->location;
    plain->range = node->type->range;
    plain->qualifiers = node->type->qualifiers;
    node->type = plain;
}

// An object that no assignment, increment or decrement may change: a const
// one, or a structure or union with a const member at any depth.
bool isConstObject(const Type *type);

// How a value meets the type of the object it is stored into: an
// assignment's target, an initialised object, a parameter or a function's
// return type (C's rules of assignment).
enum class Conversion {
    Accepted,
    // Pointers whose pointed-to types differ only in qualifiers or memory,
    // where the target's pointed-to type lacks a qualifier of the value's or
    // lies in the other memory (data or program): a warning (2066, 2067 for
    // an argument).
    QualifiersLost,
    // Other scalars (an integer and a pointer, pointers to incompatible
    // types): refused by an assignment or initialiser, warning 2054 for an
    // argument or a returned value.
    Suspicious,
    Refused,
};

Conversion assignmentConversion(const Type *to, const PcodellNode *value);
// The check of an assignment's or an initialiser's value: warning 2066 when
// qualifiers are lost; error 1131 and false when the value is refused.
bool checkAssignedValue(const Type *to, const PcodellNode *value);

#endif
