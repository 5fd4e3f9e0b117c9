// Internal-invariant checks shared by every program of the toolchain.
//
// A failed check prints the expression, the source module and the line on the
// standard error and ends the program with status 1. Unlike <cassert> it is
// never compiled away and never aborts with a signal.
#ifndef TQASSERT_H
#define TQASSERT_H

#include <cstdio>
#include <cstdlib>
#include <cstring>

[[noreturn]] inline void tqAssertFail(const char *expr, const char *file, int line)
{
    const char *base = std::strrchr(file, '/');
    base = base ? base + 1 : file;
    std::fflush(stdout);
    std::fprintf(stderr, "Assertion failed: %s, module %s, line %d\n", expr, base, line);
    std::fflush(stderr);
    std::exit(1);
}

#define TQ_ASSERT(expr) ((expr) ? (void)0 : tqAssertFail(#expr, __FILE__, __LINE__))

#endif
