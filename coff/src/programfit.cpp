// Sections against the device's program memory.
#include "programfit.h"

#include <cstdio>

#include "coff.h"
#include "ltproc.h"
#include "textutil.h"
#include "toolmsg.h"

namespace {

// An address as the tools show it; one past 32 bits (a converter's section
// at the top of the format's addresses) keeps every digit.
std::string address(std::uint64_t value)
{
    // The limit is the largest value hexString can take, so 0xFFFFFFFF still prints as eight
    // digits and 0x100000000 goes on to the wider form.
    if (value <= 0xFFFFFFFFu)
        return hexString(static_cast<std::uint32_t>(value), 4);
    // The longest result is "0x", 16 digits and the closing zero, 19 characters in all.
    char text[24];
    std::snprintf(text, sizeof text, "0x%09llx", static_cast<unsigned long long>(value));
    return text;
}

} // namespace

std::string programSpanFault(std::uint8_t device, const std::string &section, std::uint64_t first,
                             std::uint64_t last)
{
    const char *name = ltprocName(device);
    // A device the table lacks has no limits to compare with, so the empty result means no
    // objection.
    if (name == nullptr)
        return std::string();
    const std::uint64_t programSize = ltprocProgramSize(device);
    const std::uint64_t pcReach = ltprocMaxProgramAddress(device);
    const std::uint64_t imageEnd = ltprocMaxImageAddress(device);
    const std::string where = "section '" + section + "' at " + address(first) + " to " + address(last);
    // Only a span that begins within the program counter's reach is held to the device's own
    // memory; one that begins above it goes on to the core's limit. Addresses count from 0, so
    // with a size of 0x8000 a last address of 0x7FFF passes and 0x8000 does not. A size of 0 skips
    // the test, which also keeps programSize - 1 from wrapping.
    if (programSize > 0 && last >= programSize && first <= pcReach) {
        return where + " does not fit the program memory of processor " + name + ", whose last address is " +
               address(programSize - 1) + ".";
    }
    if (last > imageEnd) {
        return where + " lies past the last program-memory address " + address(imageEnd) +
               " of the core of processor " + name + ".";
    }
    return std::string();
}

int checkProgramSections(const Coff &executable)
{
    const std::uint8_t device =
        ltprocCodeFromId(static_cast<std::uint16_t>(executable.cOptHdr.proc_type & 0xFFFF));
    if (ltprocName(device) == nullptr)
        return 1;
    // Bits round up to whole bytes: 8 give 1, while 12, 14 and 16 give 2.
    const std::uint64_t perLocation = (ltprocProgramWidth(device) + 7) / 8;
    for (const auto &entry : executable.cScnHdr) {
        const int kind = scnKind(entry.second);
        if (kind != SCN_CODE && kind != SCN_ROMDATA)
            continue;
        const auto data = executable.cRawData.find(entry.first);
        // A section without bytes takes no location; the formula below would put its last address
        // before its first.
        if (data == executable.cRawData.end() || data->second.size() == 0)
            continue;
        const std::uint64_t first = entry.second.s_paddr;
        // The byte count rounds up to whole locations: 5 bytes at 0x100 with 2 per location take
        // 3, so last is 0x102.
        const std::uint64_t last = first + (data->second.size() + perLocation - 1) / perLocation - 1;
        const std::string fault = programSpanFault(device, entry.first, first, last);
        if (!fault.empty()) {
            report(MSG_ERROR, "checkProgramSections()",
                   "Coff file '" + executable.inputName() + "', " + fault, false);
            return 0;
        }
    }
    return 1;
}
