// The scope cases of compatgen: declarations of one name at file scope, in
// a function's block, in a block inside it and in sibling functions, in any
// order, each followed by uses of the name whose verdict hangs on the type
// the name has just there. A declaration's composite type holds in its own
// scope only; a declaration hidden by a local of the same name takes no
// part in it; two declarations of one object or function that are not
// compatible are an error wherever they stand.
//
// A case declares one object or function (x_N) two to four times: the first
// type mostly an array or a function, each other one saying more or less at
// one place (a size or a parameter list given or left out; what one
// declaration gave the others mostly give alike, so that most cases stay
// compatible) or, in a case in five, changed as the declaration cases change
// theirs. The declarations stand at file scope (extern, a tentative
// definition, a function's definition), in the block of one of one to three
// functions, in a block inside it (after which the function's block goes
// on), or in a block under a local `int x_N;` that hides every other
// declaration; in any order, mostly with the declarations that say least at
// file scope.
//
// After each declaration and each function come uses of the name in that
// scope: sizeof, &x_N (or the function) assigned to a pointer (in the block,
// or a file-scope pointer's initialiser) whose type is a declaration's, a
// composite's, a type changed at one place or one that the type in scope
// takes but the composite of every declaration refuses (another size, a
// parameter list where the scope has none), and calls with the arguments of
// each prototype (objects of the parameters' types), one more, one less, or
// a few constants (no call at file scope, nor of a function not declared
// where the call stands: C89 would declare it).
//
// The uses are chosen by the tool's own model (composite.h): mostly uses
// that C allows where they stand, preferring those that a type taken from
// another scope would refuse; at times one that C refuses, preferring one
// that such a type would allow (a sizeof of an array that has a size only in
// another block, a use of a name declared only in another block), after
// which the uses end; in a case whose declarations conflict, none after the
// conflict. The model's expectation is in the case's heading ("C allows it"
// or "C refuses line N, ..."). A call through a declaration without a
// prototype draws tqcc's warning 2058, which C has no counterpart for: in a
// case that calls, that warning is no part of tqcc's answer
// (Case::dialectWarnings). A scope case's kind comes from a random sequence
// of its own, so the other kinds' cases are the same as before scope cases
// came.
#ifndef COMPATGEN_SCOPES_H
#define COMPATGEN_SCOPES_H

#include "cases.h"
#include "generator.h"

namespace compatgen {

// The case `c` (its number set) built from the generator's choices.
Case scopesCase(Generator &gen, Random &random, Case c);

} // namespace compatgen

#endif
