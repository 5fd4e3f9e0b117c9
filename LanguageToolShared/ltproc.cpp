// The public operations of the processor table over the device set the
// library is built with: the compiler's set with LTPROC_COMPILER_SET defined,
// otherwise the tools' set.
#include "ltproc.h"

#include "ltprocset.h"

namespace {

#ifdef LTPROC_COMPILER_SET
// Binds the public processor-table functions to a single device set chosen at compile time. Each
// function passes its arguments on with sSet in front, and the ltproc functions do the checks and
// the arithmetic, so no state is kept here. LTPROC_COMPILER_SET must be set alike for this code
// and for the table that defines the set, or the reference has no definition to link to.
const ltproc::DeviceSet &sSet = ltproc::kCompilerSet;
#else
const ltproc::DeviceSet &sSet = ltproc::kToolsSet;
#endif

} // namespace

uint8_t ltprocFamily(uint8_t code) { return ltproc::family(sSet, code); }
const char *ltprocName(uint8_t code) { return ltproc::name(sSet, code); }
uint16_t ltprocId(uint8_t code) { return ltproc::id(sSet, code); }
uint8_t ltprocCodeFromId(uint16_t id) { return ltproc::codeFromId(sSet, id); }
int ltprocIdKnown(uint16_t id) { return ltproc::idKnown(sSet, id); }
int ltprocLookup(const char *name, uint8_t *code) { return ltproc::lookup(sSet, name, code); }

uint32_t ltprocBank(uint8_t code, uint32_t address) { return ltproc::bank(sSet, code, address); }

// Complements ltprocBank(): on Bexa, with banks of 128 bytes, address 0x1A5 is offset 0x25 in bank
// 3.
uint16_t ltprocBankOffset(uint8_t code, uint32_t address)
{
    return ltproc::bankOffset(sSet, code, address);
}

int ltprocIsGpr(uint8_t code, uint32_t address) { return ltproc::isGpr(sSet, code, address); }

uint32_t ltprocProgramWidth(uint8_t code) { return ltproc::programWidth(sSet, code); }
uint32_t ltprocDataWidth(uint8_t code) { return ltproc::dataWidth(sSet, code); }
// A partly filled page counts as a whole one: 2049 address units on Bexa, with pages of 2048,
// would give 2.
uint32_t ltprocPageCount(uint8_t code) { return ltproc::pageCount(sSet, code); }
uint32_t ltprocProgramSize(uint8_t code) { return ltproc::programSize(sSet, code); }
uint32_t ltprocPageSize(uint8_t code) { return ltproc::pageSize(sSet, code); }
uint32_t ltprocBankCount(uint8_t code) { return ltproc::bankCount(sSet, code); }
uint32_t ltprocDataSize(uint8_t code) { return ltproc::dataSize(sSet, code); }
uint32_t ltprocBankSize(uint8_t code) { return ltproc::bankSize(sSet, code); }
uint32_t ltprocMaxProgramAddress(uint8_t code) { return ltproc::maxProgramAddress(sSet, code); }
uint32_t ltprocMaxDataAddress(uint8_t code) { return ltproc::maxDataAddress(sSet, code); }
uint32_t ltprocMaxImageAddress(uint8_t code) { return ltproc::maxImageAddress(sSet, code); }
uint32_t ltprocAccessSplit(uint8_t code) { return ltproc::accessSplit(sSet, code); }
