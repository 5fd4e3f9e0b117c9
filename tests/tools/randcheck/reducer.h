// The reducer: makes a program that disagrees smaller while it keeps
// disagreeing the same way (the same verdict under the same options; for
// wrong values, some global still wrong). It drops statements, functions'
// bodies, declarations and parameters, replaces statements by their bodies
// and expressions by their operands or by constants, keeping every
// candidate within the generator's rules and free of what C leaves
// undefined (by the model).
//
// A failure that is no wrong value keeps the same first error line of tqcc
// or the linker. The edits go round until nothing changes; constants and
// initial values are simplified too.
#ifndef RANDCHECK_REDUCER_H
#define RANDCHECK_REDUCER_H

#include <string>
#include <vector>

#include "checker.h"
#include "program.h"

namespace randcheck {

Program reduceProgram(const Toolchain &tools, const Program &p, Mode mode, const std::vector<std::string> &options,
                      const Verdict &failure, const std::string &dir);

} // namespace randcheck

#endif
