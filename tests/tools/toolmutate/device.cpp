// The limits of the example project's device, from the processor table.
#include "device.h"

#include "ltcore.h"
#include "ltproc.h"

namespace toolmutate {

bool deviceOf(const std::string &object, DeviceLimits &limits)
{
    // proc_type: the optional header's third field, at offset 24.
    if (object.size() < 26)
        return false;
    const std::uint16_t id = static_cast<std::uint16_t>(static_cast<unsigned char>(object[24]) |
                                                        (static_cast<unsigned char>(object[25]) << 8));
    const std::uint8_t code = ltprocCodeFromId(id);
    if (code == 0)
        return false;
    limits.programSize = ltprocProgramSize(code);
    limits.pcReach = ltprocMaxProgramAddress(code);
    limits.imageEnd = ltprocMaxImageAddress(code);
    limits.dataSize = ltprocDataSize(code);
    limits.dataEnd = ltprocMaxDataAddress(code);
    limits.bytesPerLoc = (ltprocProgramWidth(code) + 7) / 8;
    limits.sfrBank = ltprocFamily(code) == CORE_DALVO;
    return true;
}

bool pastProgramMemory(const DeviceLimits &d, std::uint32_t first, std::uint32_t last)
{
    // Above the program counter's reach lie the configuration,
    // identification and EEPROM locations; a device without program memory
    // of its own runs from external memory.
    return d.programSize > 0 && last >= d.programSize && first <= d.pcReach;
}

bool pastDataMemory(const DeviceLimits &d, std::uint32_t first, std::uint32_t last)
{
    if (last < d.dataSize)
        return false;
    return !(d.sfrBank && first >= 0xF00 && last <= d.dataEnd);
}

} // namespace toolmutate
