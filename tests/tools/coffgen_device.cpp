// Device lookup for coffgen. The processor table is not part of the build
// yet, so only identifiers can be given.
#include "coffgen_device.h"

bool lookupDevice(const std::string &name, DeviceInfo &device)
{
    (void)name;
    (void)device;
    return false;
}
