// The scope cases of compatgen: declarations of one name at file scope, in
// a function's block, in a block inside it and in sibling functions, in any
// order, each followed by uses of the name whose verdict hangs on the type
// the name has just there. A declaration's composite type holds in its own
// scope only; a declaration hidden by a local of the same name takes no
// part in it; two declarations of one object or function that are not
// compatible are an error wherever they stand.
#ifndef COMPATGEN_SCOPES_H
#define COMPATGEN_SCOPES_H

#include "cases.h"
#include "generator.h"

namespace compatgen {

// The case `c` (its number set) built from the generator's choices.
Case scopesCase(Generator &gen, Random &random, Case c);

} // namespace compatgen

#endif
