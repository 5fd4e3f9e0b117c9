// The translation state of the function being translated.
//
// Shared by the translation of functions and statements, which opens and
// closes a function, and the declaration of names, which gives parameters and
// automatic locals their frame offsets. A function is translated whole before
// the next one starts.
#ifndef TRNFUNCSTATE_H
#define TRNFUNCSTATE_H

#include <cstdint>

struct SymtblEntry;

// Each frame, of parameters (error 1301) and of locals (1300), is addressed
// with small offsets and holds at most so many bytes.
constexpr int32_t kMaxFrameBytes = 120;

extern SymtblEntry *sCurrentFunctionSym;   // the function's symbol, null outside a function
extern int32_t sParamIndex;                // index of the next parameter, from 0
extern int32_t sParamBytes;                // size of the parameter frame so far
extern int32_t sLocalBytes;                // size of the local frame so far
extern int sInFunction;                    // inside a function definition
extern int sInBody;                        // past the parameter list

// Clears the state (outside any function) for another compilation.
void resetFunctionState();

#endif
