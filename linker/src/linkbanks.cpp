// The banks of the byte-addressed family's data sections. Its compiler
// selects the bank of a section that fits a bank once for all of it (and
// of an object once for all its bytes); only for a section larger than a
// bank does it select the bank of each address. So every input's part of a
// relocatable data section that fits a bank must lie in one bank: a part
// that a DATABANK of several banks, or the parts of other inputs before it,
// put across a bank's end would be read and written in the wrong bank.
#include "linker.h"

#include <cstdio>

#include "ltcore.h"

namespace {

constexpr std::uint32_t kBankSize = 256;

} // namespace

int Linker::checkBankParts(std::string &error)
{
    if (cFamily != CORE_DALVO)
        return 1;
    for (std::size_t i = 0; i < cCoff.size(); ++i) {
        const Coff &input = *cCoff[i];
        for (const auto &number : input.cScnNum) {
            const std::string &name = number.second;
            const auto header = input.cScnHdr.find(name);
            if (header == input.cScnHdr.end())
                continue;
            const scnhdr &h = header->second;
            if ((!isUdataScn(h) && !isIdataScn(h)) || isAbsScn(h) || isAccessScn(h) || h.s_size < 2 ||
                h.s_size > kBankSize)
                continue;
            const auto memory = cScnMem.find(name);
            if (memory == cScnMem.end() || memory->second == nullptr)
                continue;
            const std::uint32_t first = memory->second->loadStart(inputKey(i), name);
            const std::uint32_t last = first + h.s_size - 1;
            if (first / kBankSize == last / kBankSize)
                continue;
            char where[80];
            std::snprintf(where, sizeof where, "' lies across the bank boundary at 0x%04x, and a part of ",
                          (last / kBankSize) * kBankSize);
            char size[80];
            std::snprintf(size, sizeof size, " (0x%08x bytes) must lie in one bank.", h.s_size);
            error = "section '" + name + "' in file '" + input.inputName() + where + "a data section that fits a bank" +
                    size;
            return 0;
        }
    }
    return 1;
}
