// The type generator of compatgen's cases: random types that fit where they
// stand, the same type written otherwise, a type changed in one place, and
// the ways one declaration of a name is written. Every choice comes from
// the case's random sequence, so a case follows from its seed and number.
//
// The types: basic types in several spellings (the three character types,
// short and int apart), tags (two structures of the same members, a union, an
// incomplete structure, two untagged structures behind typedef names, two
// enumerations of the same enumerator and an untagged one behind a typedef
// name), typedef names, pointers, arrays with and without sizes, functions
// with prototypes, empty lists and ellipses, qualifiers at every level, and
// at times the memory keywords on a pointed-to object; the second type is the
// first written otherwise or changed in one place.
#ifndef COMPATGEN_GENERATOR_H
#define COMPATGEN_GENERATOR_H

#include <string>
#include <vector>

#include "mutator.h"
#include "typemodel.h"

namespace compatgen {

using tqccmutate::Random;

// The dialect's own answers that a case may meet (docs/dialect.md).
extern const char kFloatDouble[];
extern const char kMemory[];

// Where a type stands, which decides what it may be.
enum class Role {
    Object,   // a declared object or function
    Pointee,  // behind a pointer: anything
    Element,  // of an array: a complete object type
    Return,   // of a function: no array or function; void
    Param,    // of a prototype: no void, no incomplete structure
};

bool chance(Random &random, int percent);

// Whether a type is well formed where it stands.
bool fits(const TypeRef &type, Role role);

TypeRef pointerTo(const TypeRef &type);

class Generator {
public:
    Generator(Random &random, long number) : random_(random), suffix_("_" + std::to_string(number)) {}

    TypeRef type(Role role, int depth);
    // A parameter: mostly a basic type, which meets the promotions when the
    // other declaration has an empty list.
    TypeRef paramType(int depth);
    // The same type written otherwise (at times a compatible one: an
    // array's size left out, a parameter's own qualifier changed).
    TypeRef respelled(const TypeRef &type, Role role);
    // The type changed at one place; `how` names the change, `dialect` the
    // dialect's difference it may meet.
    TypeRef mutated(const TypeRef &type, Role role, std::string &how, std::string &dialect);
    // The memory keyword put on the object that a pointer reaches first
    // (through pointers and arrays only); the type as it is when none.
    TypeRef withMemory(const TypeRef &type, const std::string &memory);
    // The tags and the typedefs the types use, one declaration a line.
    std::string prelude() const;
    const std::string &suffix() const { return suffix_; }

private:
    Random &random_;
    std::string suffix_;
    std::vector<std::string> typedefs_;

    unsigned qualifiers();
    TypeRef basic(Role role);
    TypeRef tag(Role role);
    TypeRef typedefOf(const TypeRef &type);
    TypeRef mutatedAt(const TypeRef &type, Role role, int &site, std::string &how, std::string &dialect);
    TypeRef changedHere(const TypeRef &type, Role role, std::string &how, std::string &dialect);
};

// The second type of a pair: the first written otherwise, or changed.
TypeRef partner(Generator &gen, Random &random, const TypeRef &first, Role role, std::string &how,
                std::string &dialect);

// How one declaration of the name stands in the program.
enum class Form {
    Extern,       // extern T x;          at file scope
    Plain,        // T x;                 at file scope (an object's tentative definition)
    Definition,   // T x(a1, ...) { }     a function's definition
    BlockExtern,  // void uK(void) { extern T x; }
};

// Whether the type may be declared in that form.
bool formFits(Form form, const TypeRef &type);

// The declaration's line (`suffix` and `index` name a block's function).
std::string declared(Form form, const TypeRef &type, const std::string &name, const std::string &suffix, int index);

} // namespace compatgen

#endif
