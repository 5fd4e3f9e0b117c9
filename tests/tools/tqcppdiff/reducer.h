// Reduces a program that the judge finds different to a small one with the
// same kind of difference: lines, then blank-separated pieces of lines, are
// taken out while the verdict stays.
#ifndef TQCPPDIFF_REDUCER_H
#define TQCPPDIFF_REDUCER_H

#include "judge.h"

pp_program reduce_program(const judge_setup &setup, const pp_program &program, const std::string &signature);

#endif
