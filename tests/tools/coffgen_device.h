// Device lookup for coffgen's "processor" directive.
#ifndef COFFGEN_DEVICE_H
#define COFFGEN_DEVICE_H

#include <cstdint>
#include <string>

struct DeviceInfo {
    std::uint32_t id = 0;        // processor identifier (proc_type)
    std::uint32_t romWidth = 0;  // bits per program-memory location
    std::uint32_t ramWidth = 0;  // bits per data-memory location
};

// Finds a device by name (letters in any case); false when none has it.
bool lookupDevice(const std::string &name, DeviceInfo &device);

#endif
