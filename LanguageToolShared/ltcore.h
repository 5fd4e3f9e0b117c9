// Core family codes shared by the instruction-set table (ltinst.h) and the
// processor table (ltproc.h). The same codes in every program.
#ifndef LTCORE_H
#define LTCORE_H

enum {
    CORE_BEXA = 1,   // 14-bit instruction words
    CORE_CORRA = 2,  // 16-bit instruction words
    CORE_AVREL = 3,  // 12-bit instruction words
    CORE_DALVO = 4   // enhanced core, 16-bit words, byte-addressed program memory
};

#endif
