// Writes a generated program as C source for the compiler.
#ifndef RANDCHECK_PRINTER_H
#define RANDCHECK_PRINTER_H

#include <string>

#include "program.h"

namespace randcheck {

// The whole translation unit; header is put first as a comment. The
// functions of the other file are declared only.
std::string printProgram(const Program &p, const std::string &header);
// The second file: the definitions of the functions of the other file
// (empty when there are none). They name no global and no structure.
std::string printOtherFile(const Program &p, const std::string &header);

// One expression of function fn (for messages and tests).
std::string printExpr(const Program &p, const Function &fn, const Expr &e);

} // namespace randcheck

#endif
