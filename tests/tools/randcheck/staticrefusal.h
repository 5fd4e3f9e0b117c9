// The definitions that static parameters rule out (randcheck with -Ol+):
// a function with '...' whose named parameter is static (error 1226 at the
// definition) and a function of static parameters or locals that calls
// itself, directly or through functions of its file (error 1227 at the
// call that starts the cycle, for each such function on it) or that an
// interrupt routine calls beside the rest of the file (error 1230). One of them,
// chosen by the seed, is appended to a generated program's text; tqcc must
// refuse the program with exactly the expected diagnostics.
#ifndef RANDCHECK_STATICREFUSAL_H
#define RANDCHECK_STATICREFUSAL_H

#include <cstdint>
#include <string>
#include <vector>

#include "checker.h"

namespace randcheck {

struct StaticRefusal {
    std::string what;               // "a definition with '...'", ...
    std::string text;               // the program's text with the definitions appended
    std::vector<std::string> lines; // the diagnostics tqcc must print, whole lines
};

StaticRefusal staticRefusal(const std::string &programText, std::uint64_t seed);

// Compiles the text as prog.c in dir with the options (-Ol+ among them):
// Agree when tqcc refuses it with exactly the expected lines, else Refused
// (another answer) or Disagree (accepted).
Verdict checkStaticRefusal(const Toolchain &tools, const StaticRefusal &r, const std::vector<std::string> &options,
                           const std::string &dir);

} // namespace randcheck

#endif
