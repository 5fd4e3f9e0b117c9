// The sections that interrupt routines' save lists name, against the
// sections of the unit: a routine copies a listed section's bytes through
// FSR0, so a code or romdata section of this unit is error 1225 at the
// routine's pragma. A section that another file defines is the linker's to
// check. Then the errors 1230 that waited for the placement of the
// objects: a routine's call of a function of this file whose static
// objects it shares with the rest of the file stands unless a section of
// its save list holds every one of them, and one of another file's unless
// the list names a section that this unit does not define (trnreentry.h).
#ifndef GENSAVEDSECTIONS_H
#define GENSAVEDSECTIONS_H

struct OCode;

// Over the unit's whole output-code list (every section record is in it
// once the trees are generated, the default sections included).
void checkSavedSections(const OCode *head);

#endif
