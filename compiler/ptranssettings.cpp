// Settings of the translation driver (see ptrans.h).
#include "ptrans.h"

#include "tqassert.h"
#include "type.h"

namespace {

// Keeps the translation settings as file-local values that last for the whole run: each setter
// overwrites its value, and the matching getter returns the latest one.
int32_t sParseTreeDump = 0;
uint8_t sDefaultDataRange = FAR_RANGE;
uint8_t sDefaultProgramRange = NEAR_RANGE;

} // namespace

void setParseTreeDump(int32_t flag) { sParseTreeDump = flag; }
int32_t isParseTreeDump() { return sParseTreeDump; }

void setDefaultRange(uint8_t location, uint8_t range)
{
    // A location other than these two leaves both defaults as they were.
    if (location == RAM_LOC)
        sDefaultDataRange = range;
    else if (location == ROM_LOC)
        sDefaultProgramRange = range;
    else
        TQ_ASSERT(0);
}

uint8_t getDefaultRange(uint8_t location)
{
    if (location == RAM_LOC)
        return sDefaultDataRange;
    if (location == ROM_LOC)
        return sDefaultProgramRange;
    TQ_ASSERT(0);
    return NO_RANGE;
}
