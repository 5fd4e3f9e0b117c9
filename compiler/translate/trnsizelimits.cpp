// The largest types and objects (see trnsizelimits.h).
#include "trnsizelimits.h"

#include <string>

#include "cerror.h"
#include "ltproc.h"
#include "symtbl.h"
#include "trnentry.h"
#include "trnonce.h"
#include "type.h"

namespace {

// The largest program memory (in bytes: address units times their bytes)
// and data memory of the device set, found once.
struct Largest {
    // With no named device both stay 0, and then only an object of size 0 fits.
    uint32_t program = 0;
    uint32_t data = 0;
};

Largest findLargest()
{
    Largest largest;
    // The counter is wider than the device code: a uint8_t would wrap from 255 to 0 and the loop
    // would not end.
    for (unsigned code = 1; code <= UINT8_MAX; ++code) {
        if (ltprocName(static_cast<uint8_t>(code)) == nullptr)
            continue;
        const uint8_t device = static_cast<uint8_t>(code);
        // Rounds the width in bits up to whole bytes: 14 bits give (14 + 7) / 8 = 2.
        const uint64_t unitBytes = (ltprocProgramWidth(device) + 7) / 8;
        const uint64_t program = ltprocProgramSize(device) * unitBytes;
        if (program > largest.program)
            largest.program = static_cast<uint32_t>(program);
        if (ltprocDataSize(device) > largest.data)
            largest.data = ltprocDataSize(device);
    }
    return largest;
}

const Largest &largest()
{
    // The scan of the codes runs on the first call; later calls reuse its result.
    static const Largest sLargest = findLargest();
    return sLargest;
}

} // namespace

uint32_t largestMemory(uint8_t location)
{
    return location == ROM_LOC ? largest().program : largest().data;
}

bool typeSizeFits(const char *what, uint64_t size)
{
    // The limit itself fits: 16777215 passes, 16777216 is error 1306.
    if (size <= kLargestTypeSize)
        return true;
    cerror(1306, what, std::to_string(size).c_str(), std::to_string(kLargestTypeSize).c_str());
    return false;
}

bool typeFits(const Type *type)
{
    const uint32_t size = sizeofType(type);
    if (size <= kLargestTypeSize)
        return true;
    // Steps through all array dimensions to the element, since a structure too large makes every
    // array of it too large as well.
    const Type *element = type;
    while (element->type == ARRAY_TYPE && element->next != nullptr)
        element = element->next;
    const void *place = type;
    if (element->type == SUE_TYPE && sizeofType(element) > kLargestTypeSize) {
        // Keying the report on the layout lets separate type records of one structure share a
        // single error. A record without a layout of its own takes the one its tag has by now.
        place = element->data.sue.type;
        if (place == nullptr && element->data.sue.tag != nullptr)
            place = element->data.sue.tag->data.tag.layout;
    }
    // The message gives the size of the whole type, not of the element that may have caused it.
    if (firstAtPlace(place, 1306))
        typeSizeFits("type", size);
    return false;
}

bool objectSizeFits(uint8_t location, uint64_t size)
{
    return size <= largestMemory(location);
}

bool checkObjectSize(const char *name, uint8_t location, uint64_t size, bool atLeast)
{
    if (objectSizeFits(location, size))
        return true;
    const std::string what = name != nullptr ? "object '" + std::string(name) + "'" : "string literal";
    // With atLeast, a size of 70000 reads "at least 70000".
    const std::string bytes = (atLeast ? "at least " : "") + std::to_string(size);
    cerror(1307, what.c_str(), bytes.c_str(), location == ROM_LOC ? "program" : "data",
           std::to_string(largestMemory(location)).c_str());
    return false;
}
