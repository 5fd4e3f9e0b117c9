// Watched bytes of data memory (see dalvowatch.h).
#include "dalvowatch.h"

#include <cstdio>

#include "dalvocpu.h"
#include "tqassert.h"

namespace dalvo {

// Keeps one mode byte and one name per data address, filled in by watch() and indexed by read()
// and wrote(). The tables stay empty until the first watch() call, so no read or write may be
// passed in before it. Repeated watches of a byte add up their modes, while the last name given
// replaces the earlier one.
void AccessWatch::watch(std::uint16_t address, std::uint32_t size, const std::string &name, std::uint64_t offset,
                        std::uint8_t modes)
{
    TQ_ASSERT(address + size <= kDataSize);
    if (cModes.empty()) {
        cModes.assign(kDataSize, 0);
        cNames.assign(kDataSize, std::string());
    }
    for (std::uint32_t i = 0; i < size; ++i) {
        const std::uint64_t past = offset + i;
        cModes[address + i] |= modes;
        cNames[address + i] = past == 0 ? name : name + "+" + std::to_string(past);
    }
}

std::uint8_t AccessWatch::read(std::uint16_t address, std::uint8_t &byte, std::uint32_t pc)
{
    // Taken before the step, so the log and the instruction both see the old value: a stepping
    // byte at 0xFF reads as 0xFF and wraps to 0x00.
    const std::uint8_t value = byte;
    ++cReads;
    if (cModes[address] & kLog)
        logLine("read", address, value, pc);
    if (cModes[address] & kStep)
        byte = static_cast<std::uint8_t>(value + 1);
    return value;
}

void AccessWatch::wrote(std::uint16_t address, std::uint8_t value, std::uint32_t pc)
{
    ++cWrites;
    if (cModes[address] & kLog)
        logLine("write", address, value, pc);
}

void AccessWatch::logLine(const char *what, std::uint16_t address, std::uint8_t value, std::uint32_t pc) const
{
    if (cLog == nullptr)
        return;
    char text[48];
    std::snprintf(text, sizeof text, " 0x%02X at 0x%06X\n", static_cast<unsigned>(value), static_cast<unsigned>(pc));
    *cLog << what << ' ' << cNames[address] << text;
}

} // namespace dalvo
