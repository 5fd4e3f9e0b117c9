// The limits of the example project's device: where its program and data
// memory end, and where its core's addresses end. Read from the processor
// identifier of an object of the project.
#ifndef TOOLMUTATE_DEVICE_H
#define TOOLMUTATE_DEVICE_H

#include <cstdint>
#include <string>

namespace toolmutate {

struct DeviceLimits {
    std::uint32_t programSize = 0;  // program locations of the device
    std::uint32_t pcReach = 0;      // the last location the program counter reaches
    std::uint32_t imageEnd = 0;     // the last program location an executable may hold
    std::uint32_t dataSize = 0;     // data bytes of the device
    std::uint32_t dataEnd = 0;      // the last data address of the core
    std::uint32_t bytesPerLoc = 1;  // bytes per program location
    bool sfrBank = false;           // the core's last bank (0xF00 on) holds registers on every device
};

// The limits of the processor an object image names; false when the image
// is too short or names no known processor.
bool deviceOf(const std::string &object, DeviceLimits &limits);

// Whether a placed run of locations lies where the device has no memory.
bool pastProgramMemory(const DeviceLimits &d, std::uint32_t first, std::uint32_t last);
bool pastDataMemory(const DeviceLimits &d, std::uint32_t first, std::uint32_t last);

} // namespace toolmutate

#endif
