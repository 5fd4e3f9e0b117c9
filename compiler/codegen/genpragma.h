// Listing and section pragmas become output-code records.
#ifndef GENPRAGMA_H
#define GENPRAGMA_H

#include "cpp.h"
#include "sourcepos.h"

// "list" and "nolist" append OC_LIST and OC_NOLIST; a section pragma
// appends its section (the default section of the type when it names none;
// a nameless udata or idata section is an access section exactly when data
// defaults to the access bank). Interrupt pragmas never come here.
void genPragma(const Pragma *pragma, SourcePos pos);

#endif
