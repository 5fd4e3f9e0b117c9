/*
 * Turns modelled C types into declaration text and answers questions about what a type is.
 * Printing starts from the name and wraps it one level at a time, outermost type first, until a
 * base type puts its specifiers in front; parameter lists are printed by the same route, so the
 * printing functions call each other. The predicates look through typedef names first, so a
 * typedef of an array counts as an array. Type nodes are shared, so adding qualifiers makes a copy
 * and leaves the original as it was.
 */
#include "typemodel.h"

namespace compatgen {

namespace {

std::string qualifierText(const CType &type)
{
    const bool c = (type.qualifiers & CONST) != 0;
    const bool v = (type.qualifiers & VOLATILE) != 0;
    if (c && v)
        return type.volatileFirst ? "volatile const" : "const volatile";
    return c ? "const" : v ? "volatile" : "";
}

std::string joined(const std::string &a, const std::string &b)
{
    if (a.empty())
        return b;
    if (b.empty())
        return a;
    return a + " " + b;
}

// An empty list prints as "(void)" when there is a prototype, because "()" in C says nothing about
// the parameters.
std::string parameterList(const CType &function, bool named)
{
    if (!function.prototype)
        return "()";
    if (function.params.empty())
        return "(void)";
    std::string text = "(";
    for (size_t i = 0; i < function.params.size(); ++i) {
        if (i > 0)
            text += ", ";
        text += declaration(function.params[i], named ? "a" + std::to_string(i + 1) : "");
    }
    if (function.ellipsis)
        text += ", ...";
    return text + ")";
}

// The declarator built so far (`inner`) wrapped by one level of `type`.
std::string declare(const TypeRef &type, std::string inner, bool paramNames)
{
    switch (type->kind) {
    case Kind::Basic:
    case Kind::Tag:
    case Kind::Typedef: {
        const std::string &base = type->kind == Kind::Basic ? type->spelling : type->name;
        return joined(joined(joined(type->memory, qualifierText(*type)), base), inner);
    }
    case Kind::Pointer: {
        std::string pointer = joined("*" + qualifierText(*type), inner);
        if (type->qualifiers == 0)
            pointer = "*" + inner;
        // "[]" and "()" bind tighter than "*", so a pointer to int[3] named x must print as "int
        // (*x)[3]"; without the parentheses it would be an array of pointers.
        const Kind next = type->next->kind;
        if (next == Kind::Array || next == Kind::Function)
            pointer = "(" + pointer + ")";
        return declare(type->next, pointer, false);
    }
    case Kind::Array:
        return declare(type->next, inner + "[" + (type->count ? std::to_string(type->count) : "") + "]", false);
    case Kind::Function:
        return declare(type->next, inner + parameterList(*type, paramNames), false);
    }
    return inner;
}

// The type with qualifiers added: to the elements of an array type, at
// whatever depth of arrays.
TypeRef qualified(const TypeRef &type, unsigned qualifiers)
{
    auto copy = std::make_shared<CType>(*resolved(type));
    if (copy->kind == Kind::Array)
        copy->next = qualified(copy->next, qualifiers);
    else
        copy->qualifiers |= qualifiers;
    return copy;
}

} // namespace

TypeRef resolved(const TypeRef &type)
{
    // A null type comes back as null.
    if (type == nullptr || type->kind != Kind::Typedef)
        return type;
    TypeRef named = resolved(type->next);
    if (type->qualifiers == 0)
        return named;
    // The inner typedefs are resolved first, so the qualifiers of several typedef levels add up.
    return qualified(named, type->qualifiers);
}

bool isVoid(const TypeRef &type)
{
    const TypeRef t = resolved(type);
    return t->kind == Kind::Basic && t->name == "void";
}

bool isFunction(const TypeRef &type)
{
    return resolved(type)->kind == Kind::Function;
}

bool isArray(const TypeRef &type)
{
    return resolved(type)->kind == Kind::Array;
}

bool isCompleteObject(const TypeRef &type)
{
    const TypeRef t = resolved(type);
    switch (t->kind) {
    case Kind::Basic:
        return t->name != "void";
    case Kind::Tag:
        return t->complete;
    case Kind::Pointer:
        return true;
    case Kind::Array:
        // The element must be complete too, so an array of unknown-size arrays is refused.
        return t->count != 0 && isCompleteObject(t->next);
    default:
        return false;
    }
}

std::string declaration(const TypeRef &type, const std::string &name, bool paramNames)
{
    return declare(type, name, paramNames);
}

} // namespace compatgen
