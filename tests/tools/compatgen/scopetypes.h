// The types of compatgen's scope cases (scopes.cpp): the first declaration's
// type, the other declarations' (saying more or less in one place, mostly
// compatible), and a type that the name's type in one scope takes and its
// composite with every declaration refuses.
#ifndef COMPATGEN_SCOPETYPES_H
#define COMPATGEN_SCOPETYPES_H

#include <string>
#include <vector>

#include "generator.h"

namespace compatgen {

// What the declarations so far gave where another left it out: mostly given
// alike again, so that most declarations stay compatible.
struct Given {
    unsigned long size = 0;
    bool prototype = false;
    std::vector<TypeRef> params;
};


// The first type: mostly an array or a function, whose size or parameter
// list another declaration may give or leave out.
TypeRef firstType(Generator &gen, Random &random);

// Another declaration's type that says more or less at one place (mostly
// a compatible one), written otherwise at times; `how` names the change.
TypeRef toggled(Generator &gen, Random &random, const TypeRef &type, Given &given, std::string &how);

// How much a type says that another may leave out: array sizes and
// parameter lists.
int detail(const TypeRef &type);

// A type compatible with `here` but not with `everywhere`, a composite
// that says more: another array size, another parameter list where `here`
// says none. None when there is no such place.
TypeRef contrary(const TypeRef &here, const TypeRef &everywhere);

} // namespace compatgen

#endif
