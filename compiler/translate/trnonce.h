// Faults of declarations reported once.
//
// The specifiers of a declaration are translated once for each of its
// declarators, and a typedef name's type once for each use of the name: each
// declarator's list holds copies of the specifiers as written. A fault of the
// specifiers is the writer's once, so it is reported at its first meeting
// only: by the specifier as written, or by what the copies share (an array
// size, a parameter, a member list).
#ifndef TRNONCE_H
#define TRNONCE_H

#include <cstdint>

struct TypehlSpec;

// The specifier as written that `spec` copies (itself when it is no copy).
const void *writtenPlace(const TypehlSpec *spec);
// Raises the diagnostic (with the name for its text's placeholder, if any)
// unless it was raised for the same place before; a null place is always
// new.
void cerrorOnce(const void *place, uint32_t number, const char *name = nullptr);
// Whether the diagnostic is met at the place for the first time (and notes
// it), for a caller that raises it with arguments of its own.
bool firstAtPlace(const void *place, uint32_t number);
// Forgets every place (at the start of a unit's translation).
void resetOnceReports();

#endif
