// The host compiler's view of a mutant: what a C89 compiler makes of the
// same program, so that a mutant tqcc accepts while the host refuses it is
// listed for a look (the dialect differs from C89, so it is no failure).
#ifndef TQCCMUTATE_HOSTCHECK_H
#define TQCCMUTATE_HOSTCHECK_H

#include <string>

namespace tqccmutate {

// The source as the host reads it: the memory keywords rom, ram, near and
// far defined away and "short long" read as long (also with other
// specifiers between the two words). Empty when the source
// cannot be put in C89 terms (an inline-assembly block).
std::string hostText(const std::string &source);

// The arguments that make the host compiler check a file as C89 only:
// -std=c89 -pedantic-errors -fsyntax-only.
extern const char *const kHostOptions[3];

// The first line of the host's diagnostics that names an error, or the
// first line when none does.
std::string firstHostError(const std::string &diagnostics);

} // namespace tqccmutate

#endif
