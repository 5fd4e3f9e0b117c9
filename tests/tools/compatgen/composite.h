// C's type compatibility, composite types and assignments over the type
// model: what the scope cases (scopes.cpp) expect of a declaration or a use,
// so that they can pick uses whose verdict tells one scope's type from
// another's. The host compiler still judges every case; these only steer.
#ifndef COMPATGEN_COMPOSITE_H
#define COMPATGEN_COMPOSITE_H

#include <vector>

#include "typemodel.h"

namespace compatgen {

// Whether two types are compatible; with `floatIsDouble` as the dialect
// sees them (float and double one type).
bool compatible(const TypeRef &a, const TypeRef &b, bool floatIsDouble);

// The composite of two compatible types: array sizes and parameter lists
// taken from whichever gives them, typedef names written out.
TypeRef composite(const TypeRef &a, const TypeRef &b);

// A parameter's type as the function's type sees it: an array a pointer to
// its element, a function a pointer to it, its own qualifiers left out.
TypeRef adjusted(const TypeRef &param);

// Whether a parameter of this type agrees with an empty parameter list:
// the default argument promotions leave it as it is (no char, short or
// float).
bool promotionProof(const TypeRef &param);

// Whether a value of the object or function `from` (an array or a function
// stands for a pointer to its first element or to itself) may be assigned
// to an object of type `to`, as in an assignment or an argument.
bool assignable(const TypeRef &to, const TypeRef &from, bool floatIsDouble);

// Whether a call of a function of type `function` may pass arguments of
// these types (an empty entry: an int constant).
bool callable(const TypeRef &function, const std::vector<TypeRef> &arguments, bool floatIsDouble);

} // namespace compatgen

#endif
