// Words for what the selection grammar cannot cover in a labelled tree: the
// text of error 1190 "operation not supported: %s".
#ifndef DESCRIBEUNCOVERED_H
#define DESCRIBEUNCOVERED_H

#include <string>

#include "matchertables.h"

struct PcodellNode;

// For a labelled tree whose root derives no `stmt` (goal 1): the lowest
// labelled node that derives nothing, described by its operator's words with
// the place of the object it works on ("'--' on a 16-bit object in program
// memory"; a bit-field is named as such, where its object lies: "'|=' on a
// bit-field on the stack"); when a kid of that node derives only `stmt`,
// that kid's description after "value of ". Empty when the root derives
// `stmt`.
std::string describeUncoveredWith(const MatcherTables &tables, const PcodellNode *tree);

// The same with the Dalvo selection grammar.
std::string describeUncovered(const PcodellNode *tree);

#endif
