// The emitter's state: one set per compilation, made by objInit when the
// output-code list is opened and freed by objFinish once the object file is
// written (or the compilation is abandoned).
#ifndef EMITTERSTATE_H
#define EMITTERSTATE_H

#include <cstdint>
#include <string>
#include <vector>

struct CoffFile;

struct EmitterState {
    CoffFile *sCoff = nullptr;               // the object under construction
    std::string sObjectFileName;             // the emitter's copy of the object file name
    uint8_t sFamily = 0;                     // core family given to objInit
    uint8_t sDevice = 0;                     // device code given to objInit
    std::vector<std::string> sStringList;    // the string table's texts, in order
    uint32_t sStringTableSize = 4;           // its size, length word included
};

// The state while an object is under construction, else null.
EmitterState *emitterState();
// Frees the object under construction and every table of the state; safe
// when there is none.
void objFinish();

#endif
