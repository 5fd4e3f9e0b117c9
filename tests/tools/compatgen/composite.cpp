/*
 * Models C's rules for compatible types, composite types, assignments and calls as plain recursion
 * over the type tree. The public functions first pass their types through resolved(), so that the
 * comparisons meet no typedef node. compatible() is the core: assignable() strips and checks the
 * outer qualifiers itself and then asks it, and callable() asks assignable() once for each
 * parameter. composite() does no checking and relies on the caller having found the two types
 * compatible. No function changes its input; a new type is built on copied nodes.
 */
#include "composite.h"

namespace compatgen {

namespace {

// Copies this one node; the types below it stay shared with the original, so a caller may change
// the copy's own fields but not what its next points to.
std::shared_ptr<CType> copyOf(const TypeRef &type)
{
    return std::make_shared<CType>(*type);
}

TypeRef unqualified(const TypeRef &type)
{
    const TypeRef t = resolved(type);
    if (t->qualifiers == 0)
        return t;
    auto copy = copyOf(t);
    copy->qualifiers = 0;
    return copy;
}

bool isFloating(const std::string &name)
{
    return name == "float" || name == "double";
}

// An enumeration is a Tag node, so its flag decides; void is the one Basic type left out.
bool isArithmetic(const TypeRef &t)
{
    return (t->kind == Kind::Basic && t->name != "void") || (t->kind == Kind::Tag && t->enumeration);
}

// An array or a function as a value: a pointer to the first element or to
// the function.
TypeRef decayed(const TypeRef &type)
{
    const TypeRef t = resolved(type);
    if (t->kind == Kind::Array) {
        auto pointer = std::make_shared<CType>();
        pointer->kind = Kind::Pointer;
        pointer->next = t->next;
        return pointer;
    }
    if (t->kind == Kind::Function) {
        auto pointer = std::make_shared<CType>();
        pointer->kind = Kind::Pointer;
        pointer->next = t;
        return pointer;
    }
    return t;
}

} // namespace

// Only the pointer's own qualifiers go: 'int *const' gives 'int *', while an array of const int
// gives 'const int *' with the element's const kept.
TypeRef adjusted(const TypeRef &param)
{
    return unqualified(decayed(param));
}

// There is no dialect flag here: float fails even where compatible() takes it for double.
// Pointers, structures and enumerations pass at once.
bool promotionProof(const TypeRef &param)
{
    const TypeRef t = resolved(param);
    if (t->kind != Kind::Basic)
        return true;
    static const char *const kPromoted[] = {"char", "signed char", "unsigned char", "short", "unsigned short",
                                            "float"};
    for (const char *name : kPromoted) {
        if (t->name == name)
            return false;
    }
    return true;
}

// Qualifiers must be equal at every level, so a caller that wants the outermost ones ignored
// strips them first, as the parameter loop does through adjusted().
bool compatible(const TypeRef &a, const TypeRef &b, bool floatIsDouble)
{
    const TypeRef x = resolved(a);
    const TypeRef y = resolved(b);
    if (x->kind != y->kind || x->qualifiers != y->qualifiers || x->memory != y->memory)
        return false;
    switch (x->kind) {
    case Kind::Basic:
        return x->name == y->name || (floatIsDouble && isFloating(x->name) && isFloating(y->name));
    case Kind::Tag:
        return x->name == y->name;
    case Kind::Pointer:
        return compatible(x->next, y->next, floatIsDouble);
    case Kind::Array:
        // A count of 0 is an unknown size and goes with any other: int[] agrees with int[3] and
        // with int[4], though these two disagree.
        return (x->count == 0 || y->count == 0 || x->count == y->count) &&
               compatible(x->next, y->next, floatIsDouble);
    case Kind::Function: {
        if (!compatible(x->next, y->next, floatIsDouble))
            return false;
        if (x->prototype && y->prototype) {
            if (x->params.size() != y->params.size() || x->ellipsis != y->ellipsis)
                return false;
            for (size_t i = 0; i < x->params.size(); ++i) {
                if (!compatible(adjusted(x->params[i]), adjusted(y->params[i]), floatIsDouble))
                    return false;
            }
            return true;
        }
        // At least one side has an empty list here. If neither has a prototype, list is y and the
        // matching return types are enough.
        const TypeRef &list = x->prototype ? x : y;
        if (!list->prototype)
            return true;
        if (list->ellipsis)
            return false;
        for (const TypeRef &param : list->params) {
            if (!promotionProof(adjusted(param)))
                return false;
        }
        return true;
    }
    case Kind::Typedef:
        break;
    }
    return false;
}

TypeRef composite(const TypeRef &a, const TypeRef &b)
{
    const TypeRef x = resolved(a);
    const TypeRef y = resolved(b);
    // Whatever the switch leaves alone comes from x: qualifiers, spelling, and the name where
    // float met double.
    auto result = copyOf(x);
    switch (x->kind) {
    case Kind::Pointer:
        result->next = composite(x->next, y->next);
        break;
    case Kind::Array:
        result->count = x->count != 0 ? x->count : y->count;
        result->next = composite(x->next, y->next);
        break;
    case Kind::Function:
        result->next = composite(x->next, y->next);
        if (x->prototype && y->prototype) {
            // Indexes y's parameters by x's count, which holds only because compatible types have
            // equally many.
            for (size_t i = 0; i < x->params.size(); ++i)
                result->params[i] = composite(adjusted(x->params[i]), adjusted(y->params[i]));
        } else if (y->prototype) {
            // When only x has a prototype, the copy already carries its parameters.
            result->prototype = true;
            result->ellipsis = y->ellipsis;
            result->params = y->params;
        }
        break;
    default:
        break;
    }
    return result;
}

bool assignable(const TypeRef &to, const TypeRef &from, bool floatIsDouble)
{
    const TypeRef target = unqualified(to);
    const TypeRef value = decayed(from);
    if (isArithmetic(target))
        return isArithmetic(value);
    if (target->kind == Kind::Tag)
        return value->kind == Kind::Tag && value->name == target->name;
    if (target->kind != Kind::Pointer || value->kind != Kind::Pointer)
        return false;
    // The pointed-to types: the target's keeps every qualifier of the
    // value's; void goes with any object type.
    const TypeRef p = resolved(target->next);
    const TypeRef q = resolved(value->next);
    // The bits that q has and p lacks: 'const int *' to 'int *' leaves CONST and fails, the other
    // way leaves 0 and passes.
    if ((q->qualifiers & ~p->qualifiers) != 0)
        return false;
    if (isVoid(p) || isVoid(q))
        return p->kind != Kind::Function && q->kind != Kind::Function;
    // Only the first pointed-to level is stripped; below it qualifiers must match, so 'int **'
    // does not go to 'const int **'.
    return compatible(unqualified(p), unqualified(q), floatIsDouble);
}

bool callable(const TypeRef &function, const std::vector<TypeRef> &arguments, bool floatIsDouble)
{
    const TypeRef f = resolved(function);
    if (!f->prototype)
        return true;
    if (arguments.size() < f->params.size() || (arguments.size() > f->params.size() && !f->ellipsis))
        return false;
    // Arguments beyond the parameters, which only an ellipsis lets through, are not looked at.
    for (size_t i = 0; i < f->params.size(); ++i) {
        // A constant goes to an arithmetic parameter only.
        if (arguments[i] == nullptr ? !isArithmetic(adjusted(f->params[i]))
                                    : !assignable(adjusted(f->params[i]), arguments[i], floatIsDouble))
            return false;
    }
    return true;
}

} // namespace compatgen
