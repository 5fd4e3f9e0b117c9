// The limits of the target: the memories of the command files against the
// address space of the link's core, and the placed sections against the
// device's own program and data memory.
//
// A memory may not end past the core's addresses: a CODEPAGE past
// ltprocMaxImageAddress (0xFFF on Avrel, 0x3FFF on Bexa, 0xFFFF on Corra,
// 0xFFFFFF on Dalvo), a bank past ltprocMaxDataAddress; an ACCESSBANK may not
// reach data the core's access bank does not (below the split
// ltprocAccessSplit gives, 0x60 on Dalvo, in the first bank, and from it in
// the last). Each refusal names its command-file line.
//
// After placement every placed section with bytes must lie in the device (an
// error, not a warning: such a program cannot run). In program memory below
// the device's size, or above the program counter's reach
// (ltprocMaxProgramAddress), where the configuration, identification and
// EEPROM locations lie; a device without program memory of its own (size 0)
// runs from external memory and is not checked. The rule and its message are
// programSpanFault of coff/format/programfit.h, which the converters apply
// too. In data memory below the device's data size, or on Dalvo in the
// register bank 0xF00 to 0xFFF that every device has. The error names the
// section, its first and last location and the device's last address; an
// absolute section is named before any relocatable one. Fill sections are not
// checked (they cover only the CODEPAGEs' free ranges); a section of no bytes
// fits every memory, a full one too (Memory::allocateEmpty), and is never
// past the device.
#include "linker.h"

#include "ltcore.h"
#include "ltproc.h"
#include "programfit.h"
#include "textutil.h"

namespace {

std::string hex(std::uint32_t value) { return hexString(value, 4); }

int fail(std::string &error, const std::string &text)
{
    error = text;
    return 0;
}

// The first special-function register of the Dalvo family's last bank: its
// registers lie there on every device, whatever the device's data size.
constexpr std::uint32_t kDalvoSfrStart = 0xF00;

} // namespace

int Linker::checkMemoryLimits(std::string &error) const
{
    const std::string device = ltprocName(cProcessor) ? ltprocName(cProcessor) : "";
    const std::uint32_t lastProgram = ltprocMaxImageAddress(cProcessor);
    const std::uint32_t lastData = ltprocMaxDataAddress(cProcessor);
    for (const Memory &m : cCodePage) {
        if (m.end() > lastProgram) {
            return fail(error, "memory '" + m.name() + "' in " + m.definedAt() + " ends at " + hex(m.end()) +
                                   ", past the last program-memory address " + hex(lastProgram) +
                                   " of the core of processor " + device + ".");
        }
    }
    for (const std::list<Memory> *list : {&cDataBanks, &cShareBanks, &cAccessBanks}) {
        for (const Memory &m : *list) {
            if (m.end() > lastData) {
                return fail(error, "memory '" + m.name() + "' in " + m.definedAt() + " ends at " + hex(m.end()) +
                                       ", past the last data-memory address " + hex(lastData) +
                                       " of the core of processor " + device + ".");
            }
        }
    }
    // An instruction's access bank reaches the low part of bank 0 and the
    // high part of the last bank, split where the processor table says: an
    // ACCESSBANK memory anywhere else would have the link take references
    // through the access bank to addresses the core reaches otherwise.
    const std::uint32_t split = ltprocAccessSplit(cProcessor);
    if (split != 0) {
        const std::uint32_t highStart = lastData + 1 - ltprocBankSize(cProcessor) + split;
        for (const Memory &m : cAccessBanks) {
            if (m.end() < split || m.start() >= highStart)
                continue;
            const std::uint32_t first = m.start() < split ? split : m.start();
            const std::uint32_t last = m.end() >= highStart ? highStart - 1 : m.end();
            return fail(error, "memory '" + m.name() + "' in " + m.definedAt() + " reaches " + hex(first) +
                                   " to " + hex(last) + ", outside the access bank of the core of processor " +
                                   device + " (" + hex(0) + " to " + hex(split - 1) + " and " + hex(highStart) +
                                   " to " + hex(lastData) + ").");
        }
    }
    return 1;
}

Span Linker::pastDevice(const Memory &memory) const
{
    Span past;
    if (memory.type() == rom) {
        // A device without program memory of its own runs from external
        // memory of any size.
        const std::uint32_t programSize = ltprocProgramSize(cProcessor);
        if (programSize > 0) {
            past.first = programSize;
            past.last = ltprocMaxProgramAddress(cProcessor);
        }
    } else {
        past.first = ltprocDataSize(cProcessor);
        past.last = ltprocFamily(cProcessor) == CORE_DALVO ? kDalvoSfrStart - 1 : 0xFFFFFFFFu;
    }
    if (past.empty() || past.last < memory.start() || past.first > memory.end())
        return Span();
    return past;
}

int Linker::checkDeviceSize(std::string &error) const
{
    const std::string device = ltprocName(cProcessor) ? ltprocName(cProcessor) : "";

    // Program memory: the device's own locations, then up to the program
    // counter's reach nothing; above it the configuration, identification
    // and data-EEPROM locations. A device without program memory of its own
    // runs from external memory of any size. The converters hold the
    // executable's sections to the same rule (programfit.h).
    // Data memory: the device's bytes from 0; on Dalvo also the special-
    // function registers of the last bank.
    const std::uint32_t dataSize = ltprocDataSize(cProcessor);
    const std::uint32_t dataEnd = ltprocMaxDataAddress(cProcessor);
    const bool sfrBank = ltprocFamily(cProcessor) == CORE_DALVO;

    auto isAbsolute = [this](const std::string &name) {
        const auto found = cScnAbs.find(name);
        return found != cScnAbs.end() && found->second != 0;
    };
    // Relocatable sections go past the device only when it has no room left
    // for them, so an absolute section placed there is the one to blame: it
    // is named first.
    for (const bool absoluteOnly : {true, false}) {
        for (const Memory &m : cCodePage) {
            for (const auto &entry : m.allocatedRanges()) {
                const Range &r = entry.second;
                if (r.getLength() == 0 || (absoluteOnly && !isAbsolute(entry.first)))
                    continue;
                const std::string fault = programSpanFault(cProcessor, entry.first, r.getStart(), r.getEnd());
                if (!fault.empty())
                    return fail(error, fault);
            }
        }
        for (const std::list<Memory> *list : {&cDataBanks, &cShareBanks, &cAccessBanks}) {
            for (const Memory &m : *list) {
                for (const auto &entry : m.allocatedRanges()) {
                    const Range &r = entry.second;
                    if (r.getLength() == 0 || r.getEnd() < dataSize || (absoluteOnly && !isAbsolute(entry.first)))
                        continue;
                    if (sfrBank && r.getStart() >= kDalvoSfrStart && r.getEnd() <= dataEnd)
                        continue;
                    return fail(error, "section '" + entry.first + "' at " + hex(r.getStart()) + " to " +
                                           hex(r.getEnd()) + " does not fit the data memory of processor " + device +
                                           ", whose last address is " + hex(dataSize - 1) + ".");
                }
            }
        }
    }
    return 1;
}
