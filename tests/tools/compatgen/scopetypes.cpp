#include "scopetypes.h"

#include <memory>

#include "composite.h"

namespace compatgen {

// The first type: mostly an array or a function, whose size or parameter
// list another declaration may give or leave out.
TypeRef firstType(Generator &gen, Random &random)
{
    for (;;) {
        const size_t pick = random.below(100);
        TypeRef type;
        if (pick < 40) {
            auto array = std::make_shared<CType>();
            array->kind = Kind::Array;
            array->count = chance(random, 50) ? 0 : 1 + random.below(4);
            array->next = gen.type(Role::Element, 1);
            type = array;
        } else if (pick < 80) {
            auto function = std::make_shared<CType>();
            function->kind = Kind::Function;
            function->next = gen.type(Role::Return, 1);
            function->prototype = chance(random, 75);
            if (function->prototype) {
                const size_t count = random.below(4);
                for (size_t i = 0; i < count; ++i) {
                    // Mostly parameters that agree with an empty list.
                    TypeRef param = gen.paramType(1);
                    for (int attempt = 0; attempt < 3 && !promotionProof(param) && chance(random, 70); ++attempt)
                        param = gen.paramType(1);
                    function->params.push_back(param);
                }
                function->ellipsis = count > 0 && chance(random, 15);
            }
            type = function;
        } else {
            type = gen.type(Role::Object, 3);
        }
        if (fits(type, Role::Object))
            return type;
    }
}

// How much a type says that another may leave out: array sizes and
// parameter lists.
int detail(const TypeRef &type)
{
    const TypeRef t = resolved(type);
    switch (t->kind) {
    case Kind::Pointer:
        return detail(t->next);
    case Kind::Array:
        return (t->count != 0 ? 1 : 0) + detail(t->next);
    case Kind::Function: {
        int known = (t->prototype ? 1 : 0) + detail(t->next);
        for (const TypeRef &param : t->params)
            known += detail(param);
        return known;
    }
    default:
        return 0;
    }
}

namespace {

// The places in a type where another declaration may say more or less and
// stay compatible: arrays that may leave their size out, functions.
int toggleSites(const TypeRef &type, Role role)
{
    const TypeRef t = resolved(type);
    switch (t->kind) {
    case Kind::Pointer:
        return toggleSites(t->next, Role::Pointee);
    case Kind::Array:
        return (role != Role::Element ? 1 : 0) + toggleSites(t->next, Role::Element);
    case Kind::Function: {
        int sites = 1 + toggleSites(t->next, Role::Return);
        for (const TypeRef &param : t->params)
            sites += toggleSites(param, Role::Param);
        return sites;
    }
    default:
        return 0;
    }
}

// Changes the site whose turn comes when `site` runs out, walking the type
// in a fixed order.
TypeRef toggledAt(Generator &gen, Random &random, const TypeRef &type, Role role, int &site, Given &given,
                  std::string &how)
{
    const int sites = toggleSites(type, role);
    if (site < 0 || site >= sites) {
        site -= sites;
        return type;
    }
    const TypeRef t = resolved(type);
    auto copy = std::make_shared<CType>(*t);
    switch (t->kind) {
    case Kind::Pointer:
        copy->next = toggledAt(gen, random, t->next, Role::Pointee, site, given, how);
        break;
    case Kind::Array:
        if (role != Role::Element && site-- == 0) {
            if (t->count != 0 && given.size == 0)
                given.size = t->count;
            if (t->count == 0 && (given.size == 0 || chance(random, 15)))
                given.size = 1 + random.below(4);
            copy->count = t->count != 0 ? 0 : given.size;
            how = t->count != 0 ? "the array size left out" : "an array size given";
            break;
        }
        copy->next = toggledAt(gen, random, t->next, Role::Element, site, given, how);
        break;
    case Kind::Function:
        if (site-- == 0) {
            copy->params.clear();
            copy->ellipsis = false;
            copy->prototype = !t->prototype;
            how = t->prototype ? "the parameters left out" : "a prototype given";
            if (t->prototype && !given.prototype) {
                given.prototype = true;
                given.params = t->params;
            }
            if (t->prototype)
                break;
            if (!given.prototype || chance(random, 15)) {
                // Parameters that agree with the empty list, mostly.
                given.prototype = true;
                given.params.clear();
                const size_t count = random.below(3);
                for (size_t i = 0; i < count; ++i) {
                    TypeRef param = gen.paramType(1);
                    for (int attempt = 0; attempt < 4 && !promotionProof(param); ++attempt)
                        param = gen.paramType(1);
                    given.params.push_back(param);
                }
            }
            copy->params = given.params;
            break;
        }
        copy->next = toggledAt(gen, random, t->next, Role::Return, site, given, how);
        for (TypeRef &param : copy->params)
            param = toggledAt(gen, random, param, Role::Param, site, given, how);
        break;
    default:
        break;
    }
    return copy;
}

} // namespace

// Another declaration's type that says more or less at one place (mostly
// a compatible one), written otherwise at times.
TypeRef toggled(Generator &gen, Random &random, const TypeRef &type, Given &given, std::string &how)
{
    const int sites = toggleSites(type, Role::Object);
    TypeRef result = type;
    how = "written otherwise";
    if (sites > 0) {
        int site = static_cast<int>(random.below(static_cast<size_t>(sites)));
        result = toggledAt(gen, random, type, Role::Object, site, given, how);
    }
    if (sites == 0 || chance(random, 30)) {
        result = gen.respelled(result, Role::Object);
        if (sites > 0)
            how += ", written otherwise";
    }
    return result;
}

// A type compatible with `here` but not with `everywhere`, a composite
// that says more: another array size, another parameter list where `here`
// says none. None when there is no such place.
TypeRef contrary(const TypeRef &here, const TypeRef &everywhere)
{
    const TypeRef h = resolved(here);
    const TypeRef e = resolved(everywhere);
    if (h->kind != e->kind)
        return TypeRef();
    auto copy = std::make_shared<CType>(*h);
    switch (h->kind) {
    case Kind::Pointer:
    case Kind::Array:
        if (h->kind == Kind::Array && h->count == 0 && e->count != 0) {
            copy->count = e->count + 1;
            return copy;
        }
        copy->next = contrary(h->next, e->next);
        return copy->next != nullptr ? copy : TypeRef();
    case Kind::Function:
        if (!h->prototype && e->prototype) {
            // One parameter of long, or none.
            copy->prototype = true;
            if (e->params.empty()) {
                auto param = std::make_shared<CType>();
                param->name = param->spelling = "long";
                copy->params.push_back(param);
            }
            return copy;
        }
        copy->next = contrary(h->next, e->next);
        if (copy->next != nullptr)
            return copy;
        copy->next = h->next;
        for (size_t i = 0; i < h->params.size() && h->prototype && e->prototype && i < e->params.size(); ++i) {
            TypeRef param = contrary(adjusted(h->params[i]), adjusted(e->params[i]));
            if (param != nullptr) {
                copy->params[i] = param;
                return copy;
            }
        }
        return TypeRef();
    default:
        return TypeRef();
    }
}

} // namespace compatgen
