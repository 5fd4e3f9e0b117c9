// The kind of every expression of a generated program in a mode, from the
// rules of dialect.h: what the generator plans with and what the model
// converts to where a value's kind does not follow from the values alone
// (the two arms of ?:).
#ifndef RANDCHECK_TYPING_H
#define RANDCHECK_TYPING_H

#include "program.h"

namespace randcheck {

IntKind placeKind(const Program &p, const Function &fn, const Place &place);
IntKind exprKind(const Program &p, const Function &fn, const Expr &e, Mode mode);

} // namespace randcheck

#endif
