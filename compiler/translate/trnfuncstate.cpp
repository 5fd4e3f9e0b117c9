/*
 * Keeps the translation state of one function at a time in shared globals.
 */
#include "trnfuncstate.h"

SymtblEntry *sCurrentFunctionSym = nullptr;
int32_t sParamIndex = 0;
int32_t sParamBytes = 0;
int32_t sLocalBytes = 0;
int sInFunction = 0;
int sInBody = 0;

void resetFunctionState()
{
    sCurrentFunctionSym = nullptr;
    sParamIndex = 0;
    sParamBytes = 0;
    sLocalBytes = 0;
    // Left at 1, this would trip translateFunctionBegin's assertion.
    sInFunction = 0;
    sInBody = 0;
}
