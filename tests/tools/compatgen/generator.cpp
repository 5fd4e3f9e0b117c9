/*
 * Draws random C types, rewrites or changes them, and writes them out as declarations. type()
 * builds a candidate from the top down and keeps it only when fits() accepts it; partner() then
 * derives the second type of a pair through respelled(), mutated() or both, and declared() turns a
 * type into a line of the program. Typedefs made on the way are collected in the generator, so
 * prelude() gives the full list only after the last type has been made. The choices share one
 * random sequence, so adding, removing or moving a single draw changes the cases that a seed
 * gives.
 */
#include "generator.h"

#include <utility>

namespace compatgen {

// The extern declarations in the header give these constants external linkage; a const at
// namespace scope would otherwise be local to this source file.
const char kFloatDouble[] = "float and double are one type";
const char kMemory[] = "rom, near and far place the pointed-to object in another memory";

namespace {

enum class Family { Char, Integer, Floating, Void };

// The name identifies the type in comparisons; the spellings are only ways to write it, and one of
// them is picked at random for the output.
struct Basic {
    const char *name;
    Family family;
    std::vector<const char *> spellings;
};

// The basic types with ways of writing each; their sizes never decide a
// case (short and int are distinct types, whatever their sizes).
const std::vector<Basic> kBasics = {
    {"char", Family::Char, {"char"}},
    {"signed char", Family::Char, {"signed char", "char signed"}},
    {"unsigned char", Family::Char, {"unsigned char", "char unsigned"}},
    {"short", Family::Integer, {"short", "short int", "signed short", "int short signed"}},
    {"unsigned short", Family::Integer, {"unsigned short", "unsigned short int", "short unsigned"}},
    {"int", Family::Integer, {"int", "signed int", "signed"}},
    {"unsigned int", Family::Integer, {"unsigned int", "unsigned"}},
    {"long", Family::Integer, {"long", "long int", "signed long", "long signed int"}},
    {"unsigned long", Family::Integer, {"unsigned long", "unsigned long int", "long unsigned"}},
    {"float", Family::Floating, {"float"}},
    {"double", Family::Floating, {"double"}},
    {"long double", Family::Floating, {"long double", "double long"}},
    {"void", Family::Void, {"void"}},
};

// A name that is not in the table gets the first entry, char.
const Basic &basicNamed(const std::string &name)
{
    for (const Basic &basic : kBasics) {
        if (name == basic.name)
            return basic;
    }
    return kBasics.front();
}

std::shared_ptr<CType> copyOf(const TypeRef &type)
{
    return std::make_shared<CType>(*type);
}

// Works in turn with fits(): this function checks the node's own structure and hands the types
// below it to fits() with the role each has there, which comes back here for the next level.
bool wellFormed(const TypeRef &type)
{
    switch (type->kind) {
    case Kind::Basic:
    case Kind::Tag:
        return true;
    case Kind::Typedef: {
        // A typedef of a function type may not be qualified, since a function has no qualifiers of
        // its own.
        if (!wellFormed(type->next) || (isFunction(type->next) && type->qualifiers != 0))
            return false;
        // A qualifier given twice, once through the typedef, is no type.
        TypeRef named = resolved(type->next);
        // A qualifier on an array typedef falls on the element, so the search goes down to it:
        // with T naming an array of const int, 'const T' has const twice and is refused.
        while (named->kind == Kind::Array)
            named = resolved(named->next);
        return (named->qualifiers & type->qualifiers) == 0;
    }
    case Kind::Pointer:
        return fits(type->next, Role::Pointee);
    case Kind::Array:
        return fits(type->next, Role::Element);
    case Kind::Function:
        if (!fits(type->next, Role::Return))
            return false;
        // An empty list carries neither parameters nor an ellipsis; '(void)' is instead a
        // prototype with no parameters.
        if (!type->prototype && (!type->params.empty() || type->ellipsis))
            return false;
        // An ellipsis needs a named parameter before it.
        if (type->ellipsis && type->params.empty())
            return false;
        for (const TypeRef &param : type->params) {
            if (!fits(param, Role::Param))
                return false;
        }
        return true;
    }
    return false;
}

} // namespace

// The draw is one of 0 to 99, so 30 holds for 30 of the 100 values. Behind a false && operand the
// call does not happen and uses up nothing from the sequence.
bool chance(Random &random, int percent)
{
    return random.below(100) < static_cast<size_t>(percent);
}

bool fits(const TypeRef &type, Role role)
{
    if (!wellFormed(type))
        return false;
    // The role is judged on the type behind typedef names, so a name for void is treated as void.
    const TypeRef t = resolved(type);
    switch (role) {
    case Role::Object:
        // Incomplete arrays and structures pass, as an extern declaration may have them;
        // formFits() is stricter for the forms that need a complete type.
        return !isVoid(t);
    case Role::Pointee:
        return true;
    case Role::Element:
        return isCompleteObject(t);
    case Role::Return:
        // (No qualified void: a definition may not return it.)
        return t->kind != Kind::Array && t->kind != Kind::Function &&
               (isVoid(t) ? t->qualifiers == 0 : isCompleteObject(t));
    case Role::Param:
        // An array parameter becomes a pointer, so its own size may be missing, but its element
        // must be complete.
        return isFunction(t) || (isArray(t) && isCompleteObject(t->next)) || isCompleteObject(t);
    }
    return false;
}

TypeRef pointerTo(const TypeRef &type)
{
    auto pointer = std::make_shared<CType>();
    pointer->kind = Kind::Pointer;
    pointer->next = type;
    return pointer;
}

// Two independent draws: both qualifiers come together in about 2 of 100 types, none in about 72.
unsigned Generator::qualifiers()
{
    unsigned q = 0;
    if (chance(random_, 20))
        q |= CONST;
    if (chance(random_, 10))
        q |= VOLATILE;
    return q;
}

// Void is drawn again where the role forbids it, before the spelling and the qualifiers take their
// draws.
TypeRef Generator::basic(Role role)
{
    const bool voidAllowed = role == Role::Pointee || role == Role::Return;
    for (;;) {
        const Basic &b = kBasics[random_.below(kBasics.size())];
        if (b.family == Family::Void && !voidAllowed)
            continue;
        auto type = std::make_shared<CType>();
        type->kind = Kind::Basic;
        type->name = b.name;
        type->spelling = b.spellings[random_.below(b.spellings.size())];
        type->qualifiers = qualifiers();
        type->volatileFirst = chance(random_, 50);
        return type;
    }
}

// The structures and enumerations of the prelude: two tagged structures
// alike, a union, two untagged structures alike behind typedef names, two
// tagged enumerations alike and an untagged one behind a typedef name, and
// an incomplete structure (last: only behind a pointer or as an object).
TypeRef Generator::tag(Role role)
{
    static const char *const kTags[] = {"struct S1", "struct S2", "union U1", "TS1",     "TS2",
                                        "enum E1",   "enum E2",   "TE1",      "struct I"};
    const size_t count = sizeof kTags / sizeof kTags[0];
    // Leaving out the last entry is what keeps the incomplete structure from elements, returns and
    // parameters, so a new tag must go in before it.
    const size_t choices = role == Role::Pointee || role == Role::Object ? count : count - 1;
    const std::string name = kTags[random_.below(choices)];
    auto type = std::make_shared<CType>();
    type->kind = Kind::Tag;
    // The suffix makes the name match the one that prelude() declares. The flags below compare the
    // local name, which has no suffix. TS1, TS2 and TE1 are Tag nodes too, although the program
    // writes them as typedef names, because each stands for a type of its own.
    type->name = name + suffix_;
    type->complete = name != "struct I";
    type->enumeration = name == "enum E1" || name == "enum E2" || name == "TE1";
    type->qualifiers = qualifiers();
    return type;
}

// Names count up from the lines already collected: the first in case 7 is T1_7. Any typedef inside
// the named type was added earlier, so the prelude declares each name before its use. A line stays
// in the list even when the type that wanted it is later turned down.
TypeRef Generator::typedefOf(const TypeRef &named)
{
    const std::string name = "T" + std::to_string(typedefs_.size() + 1) + suffix_;
    typedefs_.push_back("typedef " + declaration(named, name) + ";");
    auto type = std::make_shared<CType>();
    type->kind = Kind::Typedef;
    type->name = name;
    type->next = named;
    if (!isFunction(named))
        type->qualifiers = qualifiers();
    // If the drawn qualifiers repeat one that the named type has, all of them are dropped rather
    // than drawn again.
    if (!wellFormed(type))
        type->qualifiers = 0;
    return type;
}

// A parameter: mostly a basic type, which meets the promotions when the
// other declaration has an empty list.
TypeRef Generator::paramType(int depth)
{
    if (chance(random_, 55))
        return basic(Role::Param);
    return type(Role::Param, depth);
}

// Each turn of the loop draws a whole candidate, and one that does not fit its role is thrown
// away. At depth 0 only basic types and tags can be picked, which ends the recursion. Above that,
// the nine picks are two basic types, one tag, one typedef, two pointers, one array and two
// functions.
TypeRef Generator::type(Role role, int depth)
{
    for (;;) {
        TypeRef result;
        const size_t pick = depth <= 0 ? random_.below(3) : random_.below(9);
        switch (pick) {
        case 0:
        case 1:
            result = basic(role);
            break;
        case 2:
            result = tag(role);
            break;
        // For an object the named type is drawn as for a pointee, which also allows void; the
        // check at the end of the loop refuses a name for plain void.
        case 3: {
            // A typedef of a type that fits here, used with qualifiers at times.
            TypeRef named = type(role == Role::Object ? Role::Pointee : role, depth - 1);
            result = typedefOf(named);
            break;
        }
        case 4:
        case 5: {
            auto pointer = std::make_shared<CType>();
            pointer->kind = Kind::Pointer;
            pointer->next = type(Role::Pointee, depth - 1);
            pointer->qualifiers = qualifiers();
            result = pointer;
            break;
        }
        case 6: {
            auto array = std::make_shared<CType>();
            array->kind = Kind::Array;
            // An array's element must be complete, so an inner dimension always gets a size.
            const bool unknown = role != Role::Element && chance(random_, 35);
            // 0 means an unknown size, so the sizes given run from 1 to 4.
            array->count = unknown ? 0 : 1 + random_.below(4);
            array->next = type(Role::Element, depth - 1);
            result = array;
            break;
        }
        default: {
            // An element or a return type can never be a function; continue goes on to the next
            // turn of the for loop and picks again.
            if (role == Role::Element || role == Role::Return)
                continue;
            auto function = std::make_shared<CType>();
            function->kind = Kind::Function;
            function->next = type(Role::Return, depth - 1);
            function->prototype = chance(random_, 80);
            if (function->prototype) {
                // None to three parameters; a prototype with none is '(void)'. Without a prototype
                // the list stays empty, as wellFormed() demands.
                const size_t count = random_.below(4);
                for (size_t i = 0; i < count; ++i)
                    function->params.push_back(paramType(depth - 1));
                function->ellipsis = count > 0 && chance(random_, 20);
            }
            result = function;
            break;
        }
        }
        if (fits(result, role))
            return result;
    }
}

// Rebuilds the type from the top, giving each inner type the role it has there. Basic names and
// tags are kept, and what may differ is limited to spelling, typedef names, an array size left out
// and the form of a parameter, so the result stays compatible with the original.
TypeRef Generator::respelled(const TypeRef &type, Role role)
{
    auto copy = copyOf(type);
    switch (type->kind) {
    case Kind::Basic: {
        const Basic &b = basicNamed(type->name);
        copy->spelling = b.spellings[random_.below(b.spellings.size())];
        copy->volatileFirst = chance(random_, 50);
        break;
    }
    case Kind::Tag:
        break;
    case Kind::Typedef:
        // Written out in full, qualifiers and all.
        if (chance(random_, 40))
            return resolved(type);
        break;
    case Kind::Pointer:
        copy->next = respelled(type->next, Role::Pointee);
        break;
    case Kind::Array:
        copy->next = respelled(type->next, Role::Element);
        // Of an object or behind a pointer, an array may leave its size out.
        if (role != Role::Element && chance(random_, 25))
            copy->count = 0;
        break;
    case Kind::Function:
        copy->next = respelled(type->next, Role::Return);
        for (TypeRef &param : copy->params) {
            TypeRef p = respelled(param, Role::Param);
            const TypeRef r = resolved(p);
            if (chance(random_, 25) && r->kind != Kind::Function && r->kind != Kind::Array) {
                // A parameter's own qualifiers are no part of the function's type.
                auto q = copyOf(r);
                // The exclusive or adds the qualifier or takes it away. It works on the resolved
                // copy, because a const that comes from inside a typedef could not be removed at
                // the typedef's own node.
                q->qualifiers ^= chance(random_, 70) ? CONST : VOLATILE;
                p = q;
            } else if (chance(random_, 25) && (r->kind == Kind::Array || r->kind == Kind::Function)) {
                // An array parameter is a pointer to its element, a function
                // parameter a pointer to the function.
                auto pointer = std::make_shared<CType>();
                pointer->kind = Kind::Pointer;
                pointer->next = r->kind == Kind::Array ? r->next : r;
                p = pointer;
            }
            param = p;
        }
        break;
    }
    // Now and then a part of the type gets a typedef name of its own.
    if (type->kind != Kind::Typedef && chance(random_, 8)) {
        // typedefOf() may draw qualifiers for the new name, which would make this another type, so
        // they are cleared on a copy. If the name does not fit here, the type is returned without
        // it.
        auto named = typedefOf(copy);
        auto plain = copyOf(named);
        plain->qualifiers = 0;
        if (fits(plain, role))
            return plain;
    }
    return copy;
}

// Goes down through pointers and arrays, copying each node on the way, and marks the basic type or
// tag at the end: for 'int **' that is the int, not the inner pointer. A type with no pointer at
// all gets the keyword on itself.
TypeRef Generator::withMemory(const TypeRef &type, const std::string &memory)
{
    switch (type->kind) {
    case Kind::Basic:
    case Kind::Tag: {
        auto copy = copyOf(type);
        copy->memory = memory;
        return copy;
    }
    case Kind::Pointer:
    case Kind::Array: {
        auto copy = copyOf(type);
        copy->next = withMemory(type->next, memory);
        return copy;
    }
    case Kind::Typedef:
        // The keyword belongs inside the named type, so the typedef is written out in full; a
        // typedef of a function is left as it is.
        return isFunction(type) ? type : withMemory(resolved(type), memory);
    default:
        return type;
    }
}

namespace {

// Whether two types are the same type once float and double are taken as
// one (`floatIsDouble`), the outermost qualifiers left out where `top` (a
// parameter's own qualifiers do not take part in a function's type).
bool sameType(const TypeRef &a, const TypeRef &b, bool top, bool floatIsDouble)
{
    const TypeRef x = resolved(a);
    const TypeRef y = resolved(b);
    if (x == nullptr || y == nullptr)
        return x == y;
    if (x->kind != y->kind || x->memory != y->memory || (!top && x->qualifiers != y->qualifiers))
        return false;
    switch (x->kind) {
    case Kind::Basic:
        return x->name == y->name ||
               (floatIsDouble && (x->name == "float" || x->name == "double") &&
                (y->name == "float" || y->name == "double"));
    case Kind::Tag:
        return x->name == y->name;
    case Kind::Pointer:
        return sameType(x->next, y->next, false, floatIsDouble);
    case Kind::Array:
        // Stricter than compatible(): an array without a size is not the same type as one with a
        // size.
        return x->count == y->count && sameType(x->next, y->next, false, floatIsDouble);
    case Kind::Function:
        if (x->prototype != y->prototype || x->ellipsis != y->ellipsis || x->params.size() != y->params.size())
            return false;
        for (size_t i = 0; i < x->params.size(); ++i)
            if (!sameType(x->params[i], y->params[i], true, floatIsDouble))
                return false;
        return sameType(x->next, y->next, false, floatIsDouble);
    case Kind::Typedef:
        break;
    }
    return false;
}

} // namespace

// One change at the node `type` itself.
TypeRef Generator::changedHere(const TypeRef &type, Role role, std::string &how, std::string &dialect)
{
    // An empty result means that the drawn change is not possible at this node, and mutated() then
    // tries again. On success how must not be empty, since mutatedAt() takes it as the sign that
    // the change has been made.
    auto copy = copyOf(type);
    const bool qualifiable = type->kind != Kind::Array && type->kind != Kind::Function &&
                             !(type->kind == Kind::Typedef && isFunction(type));
    if (qualifiable && chance(random_, 25)) {
        const unsigned q = chance(random_, 65) ? CONST : VOLATILE;
        // The bit is flipped, and its new state picks the word: 'const int' with CONST flipped
        // becomes 'int' and reads "dropped const".
        copy->qualifiers ^= q;
        how = std::string(copy->qualifiers & q ? "added " : "dropped ") + (q == CONST ? "const" : "volatile");
        return copy;
    }
    switch (type->kind) {
    case Kind::Basic: {
        const Basic &from = basicNamed(type->name);
        // Mostly a type of the same family: the three character types, the
        // integers, the floating types.
        for (;;) {
            const Basic &to = kBasics[random_.below(kBasics.size())];
            if (to.name == type->name || (to.family == Family::Void && role != Role::Pointee && role != Role::Return))
                continue;
            // A type of another family is turned down in 70 of 100 draws, so changes between
            // families happen but are the rarer ones.
            if (to.family != from.family && chance(random_, 70))
                continue;
            copy->name = to.name;
            // The spelling must change along with the name, as it belongs to the old type.
            copy->spelling = to.spellings[random_.below(to.spellings.size())];
            how = "'" + type->name + "' became '" + to.name + "'";
            const std::string pair = type->name + "," + to.name;
            // Only this pair is one type in the dialect; long double stays apart from both.
            if (pair == "float,double" || pair == "double,float")
                dialect = kFloatDouble;
            return copy;
        }
    }
    case Kind::Tag: {
        TypeRef other = tag(role);
        // The same tag was drawn again, which would be no change.
        if (other->name == type->name)
            return TypeRef();
        auto changed = copyOf(other);
        // The old qualifiers are kept so that the tag is the only difference.
        changed->qualifiers = type->qualifiers;
        how = "'" + type->name + "' became '" + other->name + "'";
        return changed;
    }
    // mutatedAt() does not look inside a typedef, so its inner type is changed from here by a
    // mutation of its own.
    case Kind::Typedef: {
        // The typedef's type changed, under a new typedef name.
        std::string inner;
        TypeRef named = mutated(type->next, role == Role::Object ? Role::Pointee : role, inner, dialect);
        if (named == nullptr)
            return TypeRef();
        auto changed = copyOf(typedefOf(named));
        // Replaces the qualifiers that typedefOf() drew, so that only the named type differs.
        // Should they repeat one of the new inner type, fits() refuses the result in mutated().
        changed->qualifiers = type->qualifiers;
        how = "a typedef of another type (" + inner + ")";
        return changed;
    }
    // Half the time the pointer is removed along with its own qualifiers; otherwise control leaves
    // the switch and a level is added at the end of the function.
    case Kind::Pointer:
        if (chance(random_, 50)) {
            how = "a pointer level dropped";
            return type->next;
        }
        break;
    case Kind::Array:
        if (type->count != 0 && chance(random_, 60)) {
            // One more than the old size can be neither the same size nor 0, the mark of an
            // unknown one: 4 becomes 5.
            copy->count = type->count + 1;
            how = "another array size";
        } else if (type->count != 0) {
            copy->count = 0;
            how = "the array size left out";
        } else {
            copy->count = 1 + random_.below(4);
            how = "an array size given";
        }
        return copy;
    case Kind::Function:
        switch (random_.below(5)) {
        case 0:
            // A prototype against an empty list, either way.
            if (type->prototype) {
                // The three fields change together, because wellFormed() refuses an empty list
                // that still has parameters or an ellipsis.
                copy->prototype = false;
                copy->params.clear();
                copy->ellipsis = false;
                how = "the parameters left out";
            } else {
                copy->prototype = true;
                // At least one parameter is given, since a prototype without any would agree with
                // the empty list whenever the return types do.
                const size_t count = 1 + random_.below(2);
                for (size_t i = 0; i < count; ++i)
                    copy->params.push_back(paramType(1));
                how = "a prototype given";
            }
            return copy;
        case 1:
            // An empty list cannot take a parameter without becoming a prototype, which is the
            // change of case 0.
            if (!type->prototype)
                return TypeRef();
            copy->params.push_back(paramType(1));
            how = "a parameter added";
            return copy;
        case 2:
            if (copy->params.empty())
                return TypeRef();
            copy->params.pop_back();
            // An ellipsis cannot stand alone, so it goes with the last parameter.
            if (copy->params.empty())
                copy->ellipsis = false;
            how = "a parameter dropped";
            return copy;
        case 3:
            // This also keeps an ellipsis off an empty list, which has no parameters either.
            if (copy->params.empty())
                return TypeRef();
            copy->ellipsis = !copy->ellipsis;
            how = copy->ellipsis ? "an ellipsis added" : "the ellipsis dropped";
            return copy;
        default:
            if (copy->params.size() < 2)
                return TypeRef();
            std::swap(copy->params[0], copy->params[1]);
            how = "two parameters swapped";
            // Parameters that differ only as float and double.
            if (!sameType(copy->params[0], copy->params[1], true, false) &&
                sameType(copy->params[0], copy->params[1], true, true))
                dialect = kFloatDouble;
            return copy;
        }
    }
    // Another pointer level above this one.
    auto pointer = std::make_shared<CType>();
    pointer->kind = Kind::Pointer;
    pointer->next = type;
    how = "a pointer level added";
    return pointer;
}

// Walks the type in a fixed order and changes the node whose turn comes
// when `site` runs out.
TypeRef Generator::mutatedAt(const TypeRef &type, Role role, int &site, std::string &how, std::string &dialect)
{
    // The count runs down over the node itself, then its next type, then the parameters from left
    // to right. For a pointer to a function that takes char and returns int, the pointer is 0, the
    // function 1, the int 2 and the char 3.
    if (site-- == 0)
        return changedHere(type, role, how, dialect);
    auto copy = copyOf(type);
    switch (type->kind) {
    case Kind::Pointer:
    case Kind::Array:
    case Kind::Function: {
        const Role inner = type->kind == Kind::Pointer ? Role::Pointee
                           : type->kind == Kind::Array ? Role::Element
                                                       : Role::Return;
        TypeRef next = mutatedAt(type->next, inner, site, how, dialect);
        // A filled how means the change was made further down, so this level only links in the new
        // part and the rest of the walk is skipped.
        if (!how.empty() || next == nullptr) {
            if (next == nullptr)
                return TypeRef();
            copy->next = next;
            return copy;
        }
        for (TypeRef &param : copy->params) {
            TypeRef changed = mutatedAt(param, Role::Param, site, how, dialect);
            if (changed == nullptr)
                return TypeRef();
            if (!how.empty()) {
                param = changed;
                return copy;
            }
        }
        return copy;
    }
    // Basic types, tags and typedefs have no further places, so the type goes back unchanged and
    // the count runs on in the caller.
    default:
        return type;
    }
}

namespace {

// Must count exactly the nodes that mutatedAt() visits, a typedef as one; with a higher count some
// draws would run past the last node and change nothing.
int sitesOf(const TypeRef &type)
{
    int sites = 1;
    if (type->kind == Kind::Pointer || type->kind == Kind::Array || type->kind == Kind::Function)
        sites += sitesOf(type->next);
    for (const TypeRef &param : type->params)
        sites += sitesOf(param);
    return sites;
}

} // namespace

TypeRef Generator::mutated(const TypeRef &type, Role role, std::string &how, std::string &dialect)
{
    // Each attempt starts with an empty how and draws a new place. The dialect's note goes to
    // touched first and reaches the caller only with an accepted change, so a failed attempt
    // leaves no trace of it.
    for (int attempt = 0; attempt < 20; ++attempt) {
        how.clear();
        std::string touched;
        int site = static_cast<int>(random_.below(static_cast<size_t>(sitesOf(type))));
        TypeRef changed = mutatedAt(type, role, site, how, touched);
        if (changed != nullptr && !how.empty() && fits(changed, role)) {
            if (!touched.empty())
                dialect = touched;
            return changed;
        }
    }
    // After 20 failures the type itself comes back, so the caller gets a usable pair in any case.
    how = "unchanged";
    return type;
}

// The tags come first because the typedef lines may use them, and the typedefs follow in the order
// they were made, since a later one may name an earlier one.
std::string Generator::prelude() const
{
    const std::string &s = suffix_;
    std::string text = "struct S1" + s + " { int m; };\n" + "struct S2" + s + " { int m; };\n" + "union U1" + s +
                       " { int m; };\n" + "struct I" + s + ";\n" + "typedef struct { int m; } TS1" + s + ";\n" +
                       "typedef struct { int m; } TS2" + s + ";\n" +
                       // An enumerator beyond 0xFFFFFF: tqcc's enumeration is then a long,
                       // the host's an unsigned int, and the promotions leave either
                       // as it is (against an empty parameter list they agree).
                       "enum E1" + s + " { E1a" + s + " = 0x1000000 };\n" + "enum E2" + s + " { E2a" + s +
                       " = 0x1000000 };\n" + "typedef enum { TE1" + s + "a = 0x1000000 } TE1" + s + ";\n";
    for (const std::string &line : typedefs_)
        text += line + "\n";
    return text;
}

// The second type of a pair: the first written otherwise, or changed.
TypeRef partner(Generator &gen, Random &random, const TypeRef &first, Role role, std::string &how,
                std::string &dialect)
{
    // Of 100 pairs about 30 are only written otherwise, 49 only changed, and 21 changed and then
    // also written otherwise; in the last group how tells of the change alone.
    if (chance(random, 30)) {
        how = "written otherwise";
        return gen.respelled(first, role);
    }
    TypeRef changed = gen.mutated(first, role, how, dialect);
    return chance(random, 30) ? gen.respelled(changed, role) : changed;
}

bool formFits(Form form, const TypeRef &type)
{
    switch (form) {
    case Form::Extern:
    case Form::BlockExtern:
        return true;
    case Form::Plain:
        // A plain declaration of an object is a tentative definition, so its type must be
        // complete, unlike that of an extern one.
        return isFunction(type) || isCompleteObject(type);
    case Form::Definition: {
        const TypeRef t = resolved(type);
        // A definition is written with named parameters, so it needs a prototype; a typedef name
        // for a function type passes here because declared() writes it out.
        if (t->kind != Kind::Function || !t->prototype || t->next == nullptr)
            return false;
        for (const TypeRef &param : t->params) {
            if (!fits(param, Role::Param))
                return false;
        }
        return true;
    }
    }
    return false;
}

std::string declared(Form form, const TypeRef &type, const std::string &name, const std::string &suffix, int index)
{
    switch (form) {
    case Form::Extern:
        return "extern " + declaration(type, name) + ";";
    case Form::Plain:
        return declaration(type, name) + ";";
    case Form::Definition:
        // C does not let a function definition take its parameter list from a typedef name, hence
        // the resolved type. The empty body is valid even when a value is to be returned, as long
        // as no caller uses that value.
        return declaration(resolved(type), name, true) + " { }";
    case Form::BlockExtern:
        // The index keeps the enclosing functions of one case apart and the suffix those of
        // different cases: index 2 in case 7 gives u2_7.
        return "void u" + std::to_string(index) + suffix + "(void) { extern " + declaration(type, name) + "; }";
    }
    return "";
}

} // namespace compatgen
