// Edits of a program that keep its references whole: the reducer's tools.
#ifndef RANDCHECK_EDIT_H
#define RANDCHECK_EDIT_H

#include <functional>
#include <vector>

#include "program.h"

namespace randcheck {

// Calls visit on every variable reference of the function: places,
// pointer targets (initial ones too), loop counters.
void forEachVarRef(Function &fn, const std::function<void(VarRef &)> &visit);

bool globalUsed(Program &p, int g);
bool localUsed(Function &fn, int i);
bool functionUsed(const Program &p, int f);

// Removes an unused variable or function; references behind it move down.
// Removing a parameter also removes its argument from every call.
void removeGlobal(Program &p, int g);
void removeLocal(Program &p, int f, int i);
void removeFunction(Program &p, int f);

// A statement by its number in pre-order over every function (the
// statements of a case, a branch and a loop after their owner), with the
// list that holds it; nullptr past the last one.
struct StmtSite {
    std::vector<Stmt> *list = nullptr;
    std::size_t index = 0;
    int function = 0;
};
StmtSite stmtAt(Program &p, int n);

} // namespace randcheck

#endif
