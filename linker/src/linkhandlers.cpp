// The handlers through which the parser hands the Linker its definitions,
// with the checks that refuse a definition at once.
#include "linker.h"

#include <initializer_list>

namespace {

// Hands the caller its message and returns the 0 that means refusal, so a handler can check and
// leave in one statement. On success the handlers here leave the error text as it was.
int refuse(std::string &error, const std::string &text)
{
    error = text;
    return 0;
}

// Only the yes or no of the search matters here; the position it finds is dropped.
bool hasMemory(const std::list<Memory> &memories, const std::string &name)
{
    std::list<Memory>::const_iterator pos;
    return findMemory(memories, pos, name) != 0;
}

// The first memory of that name among the lists; null when none has it.
const Memory *memoryNamed(std::initializer_list<const std::list<Memory> *> lists, const std::string &name)
{
    // The lists come by address, so the result points into the Linker's own list rather than a
    // copy. A std::list keeps that element in place when later memories are appended.
    for (const std::list<Memory> *list : lists) {
        std::list<Memory>::const_iterator pos;
        if (findMemory(*list, pos, name))
            return &*pos;
    }
    return nullptr;
}

// The memory being added comes first and the one already accepted second, in the text as well as
// in the two places.
std::string overlapMessage(const Memory &memory, const Memory &other)
{
    return withPlace("memory '" + memory.name() + "' overlaps memory '" + other.name() + "' ", memory.definedAt(),
                     other.definedAt());
}

} // namespace

int Linker::setMinHeapSize(std::uint32_t size, std::string &error)
{
    // The flag decides, not the size, so a declared size of 0 counts too: 0 followed by 512 is
    // refused with '0', '512'.
    if (cHasMinHeapSize) {
        return refuse(error, "multiple min heap sizes declared: '" + std::to_string(cMinHeapSize) + "', '" +
                                 std::to_string(size) + "'");
    }
    cMinHeapSize = size;
    cHasMinHeapSize = 1;
    return 1;
}

int Linker::setMapFile(const std::string &name, std::string &error)
{
    // The stored name doubles as the mark that a map file was declared, so an empty name leaves
    // the setting open for a later call.
    if (!cMapFile.empty())
        return refuse(error, "multiple map files declared: '" + cMapFile + "', '" + name + "'");
    cMapFile = name;
    return 1;
}

int Linker::setOutputFile(const std::string &name, std::string &error)
{
    if (!cOutputFile.empty())
        return refuse(error, "multiple output files declared: '" + cOutputFile + "', '" + name + "'");
    cOutputFile = name;
    return 1;
}

int Linker::addObjectFile(const std::string &name, std::string &error)
{
    // The set finds repeats and the list keeps the order of the inputs. Names compare as written:
    // "a.o" and "./a.o" count as two files. loadObjectFiles later replaces the list's entries with
    // the paths it found, while the set keeps the given names.
    if (!cObjectNames.insert(name).second)
        return refuse(error, "mutliple inclusion of object file '" + name + "' ");
    cObjectFile.push_back(name);
    return 1;
}

int Linker::addLibraryFile(const std::string &name, std::string &error)
{
    // Libraries have a set of their own, so a name already given as an object file is not a repeat
    // here.
    if (!cLibraryNames.insert(name).second)
        return refuse(error, "mutliple inclusion of library file '" + name + "' ");
    cLibraryFile.push_back(name);
    return 1;
}

int Linker::checkDuplicateMemory(const Memory &memory, int sharebank, std::string &error) const
{
    const std::string &name = memory.name();
    const Memory *other = memoryNamed({&cCodePage, &cDataBanks, &cAccessBanks}, name);
    // Share banks may repeat a name among themselves, so this list is searched only when the new
    // memory is not one. A share bank still may not take the name of a code page, data bank or
    // access bank.
    if (other == nullptr && !sharebank)
        other = memoryNamed({&cShareBanks}, name);
    if (other != nullptr)
        return refuse(error, withPlace("duplicate definition of memory '" + name + "' ", memory.definedAt(),
                                       other->definedAt()));
    return 1;
}

int Linker::checkCodePageOverlap(const Memory &memory, std::string &error) const
{
    for (const Memory &other : cCodePage) {
        if (memory.overlaps(other))
            return refuse(error, overlapMessage(memory, other));
    }
    return 1;
}

int Linker::checkBankOverlap(const Memory &memory, std::string &error) const
{
    // The three kinds of bank are checked against one another, but not against code pages: a bank
    // and a code page may cover the same address numbers.
    for (const std::list<Memory> *list : {&cDataBanks, &cShareBanks, &cAccessBanks}) {
        for (const Memory &other : *list) {
            if (memory.overlaps(other))
                return refuse(error, overlapMessage(memory, other));
        }
    }
    return 1;
}

int Linker::addCodePage(const Memory &memory, std::string &error)
{
    // The first check that fails writes the message and skips the second. The page is stored only
    // after both pass, so a refusal leaves the list unchanged.
    if (!checkDuplicateMemory(memory, 0, error) || !checkCodePageOverlap(memory, error))
        return 0;
    cCodePage.push_back(memory);
    return 1;
}

int Linker::addDataBank(const Memory &memory, std::string &error)
{
    if (!checkDuplicateMemory(memory, 0, error) || !checkBankOverlap(memory, error))
        return 0;
    cDataBanks.push_back(memory);
    return 1;
}

int Linker::addShareBank(const Memory &memory, std::string &error)
{
    if (!checkDuplicateMemory(memory, 1, error) || !checkBankOverlap(memory, error))
        return 0;
    // Share banks of one name must agree in length: after one of length 16, another of 16 passes
    // this check and one of 32 is refused.
    for (const Memory &other : cShareBanks) {
        if (other.name() == memory.name() && other.length() != memory.length())
            return refuse(error, withPlace("inconsistent length definitions of SHAREBANK '" + memory.name() + "' ",
                                           memory.definedAt(), other.definedAt()));
    }
    cShareBanks.push_back(memory);
    return 1;
}

int Linker::addAccessBank(const Memory &memory, std::string &error)
{
    if (!checkDuplicateMemory(memory, 0, error) || !checkBankOverlap(memory, error))
        return 0;
    cAccessBanks.push_back(memory);
    return 1;
}

int Linker::addSectionDesc(const SectionDesc &desc, std::string &error)
{
    std::vector<SectionDesc>::const_iterator pos;
    if (findSectionDesc(cSectionDesc, pos, desc.name()))
        return refuse(error, withPlace("duplicate definitions of SECTION '" + desc.name() + "' ", desc.definedAt(),
                                       pos->definedAt()));
    // The lists are searched as they stand now, so a memory must be added before the section that
    // names it. An empty name means that none was given and passes.
    if (!desc.loadMemory().empty() && !hasMemory(cCodePage, desc.loadMemory())) {
        return refuse(error, withPlace("undefined CODEPAGE '" + desc.loadMemory() + "' for SECTION '" +
                                           desc.name() + "' ",
                                       desc.definedAt()));
    }
    // Run memory may be any of the three kinds of bank, though the message names only two.
    if (!desc.runMemory().empty() && !hasMemory(cDataBanks, desc.runMemory()) &&
        !hasMemory(cShareBanks, desc.runMemory()) && !hasMemory(cAccessBanks, desc.runMemory())) {
        return refuse(error, withPlace("undefined DATABANK/SHAREBANK '" + desc.runMemory() + "' for SECTION '" +
                                           desc.name() + "' ",
                                       desc.definedAt()));
    }
    cSectionDesc.push_back(desc);
    return 1;
}

int Linker::setStackDesc(const StackDesc &desc, std::string &error)
{
    // The flag guards the descriptor: cStackDesc holds a definition only once it is set, and
    // assignedAt and buildSectionTable test it before they treat the stack section as the linker's
    // own.
    if (cHasStackDesc)
        return refuse(error, withPlace("multiple STACK definitions ", desc.definedAt(), cStackDesc.definedAt()));
    if (!desc.runMemory().empty() && !hasMemory(cDataBanks, desc.runMemory()) &&
        !hasMemory(cShareBanks, desc.runMemory()) && !hasMemory(cAccessBanks, desc.runMemory()))
        return refuse(error, withPlace("undefined DATABANK/SHAREBANK '" + desc.runMemory() + "' for STACK. ",
                                       desc.definedAt()));
    cStackDesc = desc;
    cHasStackDesc = 1;
    return 1;
}

int Linker::addLibPath(const std::string &dir, std::string &error)
{
    (void)error;
    // Order matters: loadObjectFiles searches the current directory first, then these directories
    // as they were added, and takes the first match.
    cLibPath.push_back(dir);
    return 1;
}

int Linker::setStrip(int value, std::string &error)
{
    (void)error;
    // Unlike the other settings this one may be repeated, and the last value stands.
    cStrip = static_cast<std::uint32_t>(value);
    return 1;
}

std::string Linker::namedAt(const std::string &name) const
{
    // A name without a recorded place gives an empty string; the lookup adds no entry.
    const auto found = cNamedAt.find(name);
    return found == cNamedAt.end() ? std::string() : found->second;
}

std::string Linker::assignedAt(const std::string &scnName) const
{
    // With a STACK directive the stack section's place is that directive's, even if a SECTION
    // directive has the same name. Other names, or any name without a STACK directive, go to the
    // section descriptions, and one not found there gives an empty string.
    if (cHasStackDesc && scnName == cStackScnName)
        return cStackDesc.definedAt();
    std::vector<SectionDesc>::const_iterator desc;
    return findSectionDesc(cSectionDesc, desc, scnName) ? desc->definedAt() : std::string();
}
