// Collecting the program-memory image of a COFF executable.
#include "coff2hex.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>

#include "convertnames.h"
#include "programfit.h"
#include "textutil.h"
#include "toolmsg.h"

namespace {

constexpr std::uint64_t HEX_ADDRESS_LIMIT = 0x100000000ull;  // first address past 32 bits

// One program-memory section with data.
struct ProgramSection {
    // Both pointers are borrowed from the program image entry; the struct owns neither the name
    // nor the bytes.
    const std::string *name;
    std::uint32_t address;  // s_paddr, in program-memory locations
    const Data *data;
};

// The HEX addresses that sections' data occupy, for the question whether an
// address belongs to some section.
class OccupiedAddresses {
public:
    void add(std::uint64_t start, std::uint64_t end) { cSpans.emplace_back(start, end); }
    // Call once after the last add and before the first holds, which needs sorted spans and a
    // filled cReach.
    void seal()
    {
        std::sort(cSpans.begin(), cSpans.end());
        cReach.resize(cSpans.size());
        std::uint64_t reach = 0;
        for (std::size_t k = 0; k < cSpans.size(); ++k) {
            // A running maximum, because an early long span can outreach later ones: with [0,100)
            // and [10,20), address 50 is held although the nearest span ends at 20.
            reach = std::max(reach, cSpans[k].second);
            cReach[k] = reach;
        }
    }
    // True when a span [start, end) holds the address.
    bool holds(std::uint64_t address) const
    {
        // Finds the first span that starts past the address; the spans before it all start at or
        // below it.
        const auto after = std::upper_bound(
            cSpans.begin(), cSpans.end(), address,
            [](std::uint64_t a, const std::pair<std::uint64_t, std::uint64_t> &span) {
                return a < span.first;
            });
        const std::size_t count = static_cast<std::size_t>(after - cSpans.begin());
        return count > 0 && cReach[count - 1] > address;
    }

private:
    std::vector<std::pair<std::uint64_t, std::uint64_t>> cSpans;  // sorted by start
    std::vector<std::uint64_t> cReach;  // the furthest end among the first k + 1 spans
};

} // namespace

coff2hex *coff2hex::make(const Coff &coff, const std::vector<AddrRange> &ranges)
{
    static const char *const where = "coff2hex::make()";
    // Rounds the width up to whole bytes: 8 bits give 1, 14 or 16 give 2. The 64-bit type also
    // keeps the address products below from wrapping.
    const std::uint64_t perAddress = (static_cast<std::uint64_t>(coff.cOptHdr.rom_width_bits) + 7) / 8;
    if (perAddress == 0) {
        report(MSG_ERROR, where,
               "Coff file '" + coff.inputName() + "' does not give a program memory width.", false);
        return nullptr;
    }

    // Every section is registered before any is padded, since the byte after one section may
    // belong to a section later in the list.
    std::vector<ProgramSection> sections;
    OccupiedAddresses occupied;
    for (const ProgramImage &image : programImages(coff)) {
        sections.push_back({image.name, image.header->s_paddr, image.bytes});
        const std::uint64_t start = perAddress * image.header->s_paddr;
        occupied.add(start, start + image.bytes->size());
    }
    occupied.seal();

    cRanges.clear();
    auto addRun = [&](const std::string &name, std::uint64_t start, const Data &bytes) {
        // The end is exclusive, so a run may finish exactly at the limit. The check comes before
        // the start is narrowed to 32 bits.
        if (start + bytes.size() > HEX_ADDRESS_LIMIT) {
            report(MSG_ERROR, where,
                   "Coff file '" + coff.inputName() + "', section '" + name +
                       "' lies beyond the 32-bit hex address space.",
                   false);
            return false;
        }
        cRanges.emplace_back(static_cast<std::uint32_t>(start), bytes);
        return true;
    };

    for (const ProgramSection &section : sections) {
        const std::uint64_t start = perAddress * section.address;
        const std::uint32_t size = section.data->size();
        // An odd-sized section gets a zero byte to complete its last word,
        // unless another section's data lies at that address: the file must
        // not say two things about one address.
        Data bytes = *section.data;
        // With 2 bytes per address, a section at 0x100 holding 5 bytes starts at 0x200 and would
        // be padded at 0x205.
        const std::uint64_t padAddress = start + size;
        if (size % 2 != 0 && padAddress < HEX_ADDRESS_LIMIT && !occupied.holds(padAddress))
            bytes.append(Data(1));

        if (ranges.empty()) {
            if (!addRun(*section.name, start, bytes))
                return nullptr;
            continue;
        }

        const unsigned char *p = bytes.ptr();
        bool open = false;
        std::uint32_t runOffset = 0;
        std::vector<unsigned char> run;
        // Ends the current stretch and stores it at its own HEX address; false means addRun has
        // already reported the error.
        auto closeRun = [&]() {
            open = false;
            return addRun(*section.name, start + runOffset,
                          Data(static_cast<std::uint32_t>(run.size()), run.data()));
        };
        // Runs over the unpadded size, so 5 bytes give t = 0, 2, 4, and the pad byte, if appended,
        // joins the last word. The address of a word's first byte decides for both bytes, even
        // where each byte has its own address.
        for (std::uint64_t t = 0; t < size; t += 2) {
            const std::uint64_t address = section.address + t / perAddress;
            if (inAnyRange(address, ranges)) {
                if (!open) {
                    open = true;
                    runOffset = static_cast<std::uint32_t>(t);
                    run.clear();
                }
                run.push_back(p[t]);
                if (t + 1 < bytes.size())
                    run.push_back(p[t + 1]);
            } else if (open && !closeRun()) {
                return nullptr;
            }
        }
        // A stretch that reaches the end of the section meets no word outside the ranges, so it is
        // closed here.
        if (open && !closeRun())
            return nullptr;
    }

    // cRanges was cleared above, so empty means no word matched. Without ranges, an image with no
    // runs is accepted.
    if (!ranges.empty() && cRanges.empty()) {
        report(MSG_ERROR, where,
               "No program memory data of Coff file '" + coff.inputName() + "' lies inside the /r ranges.",
               false);
        return nullptr;
    }
    // Set only on success. Hex::checkOutputs later uses the COFF and source names to refuse
    // outputs that would replace an input.
    cFileBaseName = hexBaseName(coff.cFileName);
    cCoffFile = coff.cFileName;
    cSourceFiles = coff.sourceFileNames();
    return this;
}
