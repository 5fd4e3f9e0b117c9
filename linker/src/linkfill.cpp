// Fill sections: every free range of a CODEPAGE with FILL= becomes a code
// section ".fill_N" of the fill pattern.
#include "linker.h"

#include <iostream>

#include "textutil.h"
#include "toolmsg.h"
#include "tqassert.h"

namespace {

void buildOutputHoleCallback(Linker &linker, const Memory &memory, std::uint32_t first, std::uint32_t last,
                             const std::string &fill)
{
    linker.buildOutputHole(memory, first, last, fill);
}

int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// The pattern of a fill text as bytes, each 16-bit value low byte first: a
// hexadecimal text gives one value per group of four digits (reading stops
// at a character that is no digit, as numbers do), any other text one value
// read as a decimal number.
std::vector<unsigned char> fillPattern(const std::string &fill)
{
    std::vector<std::uint16_t> values;
    if (fill.size() > 2 && (fill[1] == 'x' || fill[1] == 'X')) {
        TQ_ASSERT(((fill.length () - 2) % 4) == 0);
        for (std::size_t at = 2; at < fill.size(); at += 4) {
            std::uint32_t value = 0;
            for (std::size_t k = at; k < at + 4; ++k) {
                const int digit = hexDigit(fill[k]);
                if (digit < 0)
                    break;
                value = value * 16 + static_cast<std::uint32_t>(digit);
            }
            values.push_back(static_cast<std::uint16_t>(value));
        }
    } else {
        values.push_back(static_cast<std::uint16_t>(parseNumber(fill)));
    }
    std::vector<unsigned char> bytes;
    for (std::uint16_t v : values) {
        bytes.push_back(static_cast<unsigned char>(v));
        bytes.push_back(static_cast<unsigned char>(v >> 8));
    }
    return bytes;
}

} // namespace

void Linker::buildOutputHoles()
{
    for (const Memory &m : cCodePage)
        m.forEachFreeRange(buildOutputHoleCallback, *this);
}

void Linker::buildOutputHole(const Memory &memory, std::uint32_t first, std::uint32_t last,
                             const std::string &fill)
{
    if (cFillFailed)
        return;
    const std::uint64_t perLoc = bytesPerLoc(rom);
    const std::uint64_t size = (static_cast<std::uint64_t>(last) - first + 1) * perLoc;
    if (size > 0xFFFFFFFFu) {
        report(MSG_ERROR, "Linker::buildOutputHole()",
               withPlace("Fill section for memory '" + memory.name() + "' would be larger than 4294967295 bytes.",
                         memory.definedAt()),
               false);
        cFillFailed = 1;
        return;
    }

    ++cFillCount;
    const std::string name = ".fill_" + std::to_string(cFillCount);
    // An input section of that name would be taken both ways.
    if (cOutput.cScnHdr.count(name) != 0) {
        report(MSG_ERROR, "Linker::buildOutputHole()",
               "section '" + name + "' in file '" + firstInputWith(name) +
                   "' has the name of a section that the linker makes itself.",
               false);
        cFillFailed = 1;
        return;
    }
    cOutput.cScnNum[static_cast<int>(cOutput.cScnNum.size()) + 1] = name;

    // The pattern runs from a word boundary: where a location holds one byte,
    // a hole that starts at an odd address begins with the second byte of
    // the pattern, so every word of the program holds a whole value.
    const std::vector<unsigned char> pattern = fillPattern(fill);
    const std::size_t phase = (perLoc == 1 && (first & 1) != 0) ? 1 : 0;
    Data data(static_cast<std::uint32_t>(size));
    unsigned char *bytes = data.ptr();
    for (std::uint64_t i = 0; i < size; ++i)
        bytes[i] = pattern[(i + phase) % pattern.size()];
    if (phase != 0 || size % pattern.size() != 0) {
        report(MSG_WARNING, "Linker::BuildOutputHole()",
               withPlace("Fill pattern for memory '" + memory.name() + "' doesn't divide evenly into\n" +
                             "          unused program locations.  Last value was truncated.",
                         memory.definedAt()),
               false);
    }
    cOutput.cRawData[name] = std::move(data);

    // A name too long for the header goes to the string table, so there is
    // no limit to the number of fill sections.
    scnhdr h;
    if (name.size() > 8)
        addOutputString(name);
    setOutputName(h, name);
    h.s_paddr = first;
    h.s_vaddr = 0;
    setScnFlags(h, SCN_CODE, false, false, false);
    cOutput.cScnHdr[name] = h;

    if (DebugSwitch("Linker::buildOutputHole")) {
        std::cout << "Linker::buildOutputHole() - start=" << hexString(first, 4) << " end=" << hexString(last, 4)
                  << " fill=" << fill << std::endl;
    }
}
