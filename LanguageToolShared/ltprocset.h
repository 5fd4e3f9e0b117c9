// A device set of the processor table and the operations over one set. The
// public operations of ltproc.h apply these to the set a program is built
// with; the tests apply them to both sets.
#ifndef LTPROCSET_H
#define LTPROCSET_H

#include <cstddef>
#include <cstdint>

namespace ltproc {

struct Device {
    const char *name;
    uint8_t family;        // core family code
    uint16_t id;           // processor identifier
    uint32_t programSize;  // program address units
    uint32_t dataSize;     // bytes
    uint16_t firstGpr;     // offset in a bank where general-purpose registers begin
};

struct DeviceSet {
    const Device *devices;  // in device-code order: code c is devices[c - 1]
    std::size_t count;
};

// The two sets; each library of the processor table defines one of them.
extern const DeviceSet kToolsSet;
extern const DeviceSet kCompilerSet;

// The device of a code, or nullptr for a code that names no device.
const Device *device(const DeviceSet &set, uint8_t code);

uint8_t family(const DeviceSet &set, uint8_t code);
const char *name(const DeviceSet &set, uint8_t code);
uint16_t id(const DeviceSet &set, uint8_t code);
uint8_t codeFromId(const DeviceSet &set, uint16_t id);
int idKnown(const DeviceSet &set, uint16_t id);
int lookup(const DeviceSet &set, const char *name, uint8_t *code);
uint32_t bank(const DeviceSet &set, uint8_t code, uint32_t address);
uint16_t bankOffset(const DeviceSet &set, uint8_t code, uint32_t address);
int isGpr(const DeviceSet &set, uint8_t code, uint32_t address);
uint32_t programWidth(const DeviceSet &set, uint8_t code);
uint32_t dataWidth(const DeviceSet &set, uint8_t code);
uint32_t pageCount(const DeviceSet &set, uint8_t code);
uint32_t programSize(const DeviceSet &set, uint8_t code);
uint32_t pageSize(const DeviceSet &set, uint8_t code);
uint32_t bankCount(const DeviceSet &set, uint8_t code);
uint32_t dataSize(const DeviceSet &set, uint8_t code);
uint32_t bankSize(const DeviceSet &set, uint8_t code);
uint32_t maxProgramAddress(const DeviceSet &set, uint8_t code);
uint32_t maxDataAddress(const DeviceSet &set, uint8_t code);
uint32_t maxImageAddress(const DeviceSet &set, uint8_t code);
uint32_t accessSplit(const DeviceSet &set, uint8_t code);

} // namespace ltproc

#endif
