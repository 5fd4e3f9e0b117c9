// The C types of compatgen: a small model of a type as written (base
// specifiers, tags, typedef names, pointers, arrays, functions, qualifiers
// and the dialect's memory keywords at each level) with a printer that puts
// a type around a name as a C declarator.
#ifndef COMPATGEN_TYPEMODEL_H
#define COMPATGEN_TYPEMODEL_H

#include <memory>
#include <string>
#include <vector>

namespace compatgen {

enum class Kind { Basic, Tag, Typedef, Pointer, Array, Function };

enum : unsigned {
    CONST = 1,
    VOLATILE = 2,
};

struct CType;
using TypeRef = std::shared_ptr<const CType>;

struct CType {
    Kind kind = Kind::Basic;
    // Basic: the type's canonical name ("unsigned short") and how it is
    // written ("short unsigned int"); Tag: "struct S1_4" or the name of a
    // typedef of an untagged structure; Typedef: the typedef's name.
    std::string name;
    std::string spelling;
    unsigned qualifiers = 0;     // CONST, VOLATILE (no array or function level)
    bool volatileFirst = false;  // "volatile const" rather than "const volatile"
    std::string memory;          // the dialect's keywords before a base ("rom", "far rom")
    bool complete = true;        // Tag: a structure with members
    bool enumeration = false;    // Tag: an enumeration (an arithmetic type)
    unsigned long count = 0;     // Array: elements, 0 for an unknown size
    bool prototype = false;      // Function: a parameter list is given
    bool ellipsis = false;
    std::vector<TypeRef> params;
    TypeRef next;  // Pointer: pointed-to type; Array: element; Function: return; Typedef: the type named
};

// The type a typedef name stands for, through any number of typedefs, with
// the qualifiers of its uses added (as C adds them).
TypeRef resolved(const TypeRef &type);

bool isVoid(const TypeRef &type);
bool isFunction(const TypeRef &type);
bool isArray(const TypeRef &type);
// A complete object type: no void, no incomplete structure, no array of
// unknown size, no function.
bool isCompleteObject(const TypeRef &type);

// `type` declared around `name` (empty for an abstract declarator). With
// `paramNames` the parameters of the outermost function are named a1, a2...
std::string declaration(const TypeRef &type, const std::string &name, bool paramNames = false);

} // namespace compatgen

#endif
