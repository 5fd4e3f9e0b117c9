// Device lookup for coffgen through the tools' processor table.
#include "coffgen_device.h"

#include "ltproc.h"

bool lookupDevice(const std::string &name, DeviceInfo &device)
{
    std::uint8_t code = 0;
    if (!ltprocLookup(name.c_str(), &code))
        return false;
    device.id = ltprocId(code);
    device.romWidth = ltprocProgramWidth(code);
    device.ramWidth = ltprocDataWidth(code);
    return true;
}
