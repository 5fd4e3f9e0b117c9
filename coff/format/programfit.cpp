// Sections against the device's program memory.
#include "programfit.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "coff.h"
#include "ltproc.h"
#include "textutil.h"
#include "toolmsg.h"

namespace {

// An address as the tools show it; one past 32 bits (a converter's section
// at the top of the format's addresses) keeps every digit.
std::string address(std::uint64_t value)
{
    if (value <= 0xFFFFFFFFu)
        return hexString(static_cast<std::uint32_t>(value), 4);
    char text[24];
    std::snprintf(text, sizeof text, "0x%09llx", static_cast<unsigned long long>(value));
    return text;
}

} // namespace

std::string programSpanFault(std::uint8_t device, const std::string &section, std::uint64_t first,
                             std::uint64_t last)
{
    const char *name = ltprocName(device);
    if (name == nullptr)
        return std::string();
    const std::uint64_t programSize = ltprocProgramSize(device);
    const std::uint64_t pcReach = ltprocMaxProgramAddress(device);
    const std::uint64_t imageEnd = ltprocMaxImageAddress(device);
    const std::string where = "section '" + section + "' at " + address(first) + " to " + address(last);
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

std::vector<ProgramImage> programImages(const Coff &executable)
{
    std::vector<ProgramImage> images;
    for (const auto &entry : executable.cScnHdr) {
        const int kind = scnKind(entry.second);
        if (kind != SCN_CODE && kind != SCN_ROMDATA)
            continue;
        const auto data = executable.cRawData.find(entry.first);
        if (data != executable.cRawData.end() && data->second.size() != 0)
            images.push_back({&entry.first, &entry.second, &data->second});
    }
    return images;
}

int checkProgramSections(const Coff &executable)
{
    const std::uint8_t device =
        ltprocCodeFromId(static_cast<std::uint16_t>(executable.cOptHdr.proc_type & 0xFFFF));
    if (ltprocName(device) == nullptr)
        return 1;
    const std::uint64_t perLocation = (ltprocProgramWidth(device) + 7) / 8;
    for (const ProgramImage &image : programImages(executable)) {
        const std::uint64_t first = image.header->s_paddr;
        const std::uint64_t last = first + (image.bytes->size() + perLocation - 1) / perLocation - 1;
        const std::string fault = programSpanFault(device, *image.name, first, last);
        if (!fault.empty()) {
            report(MSG_ERROR, "checkProgramSections()",
                   "Coff file '" + executable.inputName() + "', " + fault, false);
            return 0;
        }
    }
    return 1;
}

namespace {

// A program-memory section with bytes: its name and the locations it takes.
struct Span {
    const std::string *name;
    std::uint64_t first;
    std::uint64_t last;
};

// A section the linker makes of a FILL= pattern (".fill_N", a name it
// refuses for an input's section): it begins where its hole begins, at an
// odd address after an odd-sized romdata section too.
bool isFillSection(const std::string &name)
{
    const std::string prefix = ".fill_";
    if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0)
        return false;
    return name.find_first_not_of("0123456789", prefix.size()) == std::string::npos;
}

bool fault(const Coff &executable, const std::string &text)
{
    report(MSG_ERROR, "checkExecutable()", "Coff file '" + executable.inputName() + "'" + text, false);
    return false;
}

} // namespace

int checkExecutable(const Coff &executable)
{
    const std::uint16_t id = static_cast<std::uint16_t>(executable.cOptHdr.proc_type & 0xFFFF);
    if (!ltprocIdKnown(id))
        return fault(executable, " names an unknown processor (identifier " + hexString(id, 2) + ").");
    const std::uint8_t device = ltprocCodeFromId(id);
    const char *name = ltprocName(device);
    const std::uint32_t width = ltprocProgramWidth(device);
    // The converters count program addresses in locations of this width.
    if (executable.cOptHdr.rom_width_bits == 0)
        return fault(executable, " does not give a program memory width.");
    if (executable.cOptHdr.rom_width_bits != width)
        return fault(executable, " gives a program memory width of " +
                                     std::to_string(executable.cOptHdr.rom_width_bits) + " bits, where processor " +
                                     name + " has " + std::to_string(width) + ".");
    // A section without a type is neither converted nor listed: the linker
    // gives every section one.
    for (const auto &number : executable.cScnNum) {
        const auto header = executable.cScnHdr.find(number.second);
        if (header != executable.cScnHdr.end() && scnKind(header->second) == SCN_UNKNOWN)
            return fault(executable, ", section '" + number.second + "' has no type: its flags " +
                                         hexString(header->second.s_flags, 4) +
                                         " name none of code, idata, udata and romdata.");
    }
    if (!checkProgramSections(executable))
        return 0;
    const std::uint64_t perLocation = (width + 7) / 8;
    std::vector<Span> spans;
    for (const ProgramImage &image : programImages(executable)) {
        const std::uint64_t first = image.header->s_paddr;
        // Romdata may start at any byte, a fill pattern where its hole
        // starts; an instruction only at an even one.
        if (scnKind(*image.header) == SCN_CODE && perLocation == 1 && first % 2 != 0 && !isFillSection(*image.name))
            return fault(executable, ", code section '" + *image.name + "' starts at " +
                                         hexString(static_cast<std::uint32_t>(first), 4) +
                                         ", which is not word-aligned: the instructions of processor " + name +
                                         " start at even addresses.");
        spans.push_back({image.name, first, first + (image.bytes->size() + perLocation - 1) / perLocation - 1});
    }
    std::sort(spans.begin(), spans.end(), [](const Span &a, const Span &b) {
        return a.first != b.first ? a.first < b.first : *a.name < *b.name;
    });
    // Sorted by start, a section overlaps another exactly when it starts at
    // or before the furthest end of those before it.
    std::size_t furthest = 0;
    for (std::size_t k = 1; k < spans.size(); ++k) {
        const Span &earlier = spans[furthest];
        if (spans[k].first <= earlier.last)
            return fault(executable, ", section '" + *spans[k].name + "' at " + address(spans[k].first) + " to " +
                                         address(spans[k].last) + " overlaps section '" + *earlier.name + "' at " +
                                         address(earlier.first) + " to " + address(earlier.last) + ".");
        if (spans[k].last > earlier.last)
            furthest = k;
    }
    return 1;
}
