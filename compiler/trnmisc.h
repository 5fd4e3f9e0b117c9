// Labels, pragmas and the end-of-unit checks of the translation layer.
#ifndef TRNMISC_H
#define TRNMISC_H

#include "cpp.h"
#include "sourcepos.h"

struct PcodellNode;

PcodellNode *translatePragma(Pragma pragma, SourcePos pos);

#endif
