// The emitter's state and the start of an object.
#include "emitterstate.h"

#include <new>

#include "cerror.h"
#include "coffwriter.h"
#include "lifepool.h"
#include "ltproc.h"

namespace {

EmitterState *sState = nullptr;

} // namespace

EmitterState *emitterState()
{
    return sState;
}

int objInit(const char *name, uint8_t family, uint8_t device, int generic)
{
    // The driver passes names of any length it accepts (an absolute path);
    // only a missing name is refused.
    if (name == nullptr || name[0] == '\0')
        return 0;
    objFinish();
    CoffFile *coff = coffFileNew();
    if (coff == nullptr)
        raiseOutOfMemory();
    EmitterState *state = new (std::nothrow) EmitterState();
    if (state == nullptr) {
        coffFileFree(coff);
        raiseOutOfMemory();
    }
    sState = state;
    state->sCoff = coff;
    try {
        state->sObjectFileName = name;
        coff->name = name;
    } catch (const std::bad_alloc &) {
        raiseOutOfMemory();
    }
    state->sFamily = family;
    state->sDevice = device;
    coff->optHeader.proc_type = ltprocId(device);
    coff->optHeader.rom_width_bits = ltprocProgramWidth(device);
    coff->optHeader.ram_width_bits = ltprocDataWidth(device);
    if (generic)
        coff->fileHeader.f_flags = F_GENERIC;
    state->sStringTableSize = 4;
    return 1;
}

void objFinish()
{
    if (sState == nullptr)
        return;
    coffFileFree(sState->sCoff);
    delete sState;
    sState = nullptr;
}
