// Section placement: absolute sections, the sections that SECTION directives
// assign, the stack, the initialised-data table, then the remaining sections
// largest first, each into the best-fitting free range; then the loading of
// every input's part of every section.
//
// A data section goes to the list of its kind (dataMemoryList): an access
// section to the ACCESSBANKs, a shared one to the SHAREBANKs, any other to
// the DATABANKs; a SECTION directive that names a memory of another list is
// refused saying which kind the section must go to and which the memory is,
// naming the line (memoryNotInListText). The rest go, largest first, into
// the unprotected memory whose largest hole is the smallest that holds them,
// best fit inside it too; code of the byte-addressed family on even
// locations. A relocatable section goes inside the device's own memory while
// it has room (pastDevice, linklimits.cpp: the part past the device is kept
// out of every hole through Memory::allocate's Span) and past it only when
// the device has none left.
#include "linker.h"

#include <algorithm>
#include <iostream>

#include "ltproc.h"
#include "textutil.h"
#include "toolmsg.h"

namespace {

int fail(std::string &error, const std::string &text)
{
    error = text;
    return 0;
}

std::string hex(std::uint32_t value) { return hexString(value, 4); }

bool inProgramMemory(int type) { return type == SCN_CODE || type == SCN_ROMDATA; }
bool inDataMemory(int type) { return type == SCN_IDATA || type == SCN_UDATA; }

// Byte-addressed code runs from even locations only.
std::string oddCodeStart(const std::string &name, const std::string &file)
{
    const std::string text = "Absolute code section '" + name + "' must start at a word-aligned address.";
    return file.empty() ? text : text + " File '" + file + "'.";
}

std::string unknownType(const std::string &name)
{
    return "unknown section type for section '" + name + "'.";
}

} // namespace

std::string Linker::memoryNotInListText(std::list<Memory> &memories, const std::string &memName,
                                        const std::string &scnName)
{
    struct Kind {
        std::list<Memory> *list;
        const char *directive;
        const char *section; // what a section of this list is
        const char *memory;  // the memory it must go to
    };
    const Kind kinds[] = {
        {&cCodePage, "CODEPAGE", "a code or romdata section", "a code page (CODEPAGE)"},
        {&cDataBanks, "DATABANK", "neither a shared nor an access section", "a data bank (DATABANK)"},
        {&cShareBanks, "SHAREBANK", "a shared section", "a share bank (SHAREBANK)"},
        {&cAccessBanks, "ACCESSBANK", "an access section", "an access bank (ACCESSBANK)"},
    };
    const Kind *wanted = nullptr;
    const Kind *found = nullptr;
    for (const Kind &kind : kinds) {
        std::list<Memory>::iterator pos;
        if (kind.list == &memories)
            wanted = &kind;
        else if (!found && findMemory(*kind.list, pos, memName))
            found = &kind;
    }
    if (!wanted || !found)
        return withPlace("section '" + scnName + "' has a memory '" + memName +
                             "' which is not defined in the linker command file.",
                         assignedAt(scnName));
    const std::string article = found->directive[0] == 'A' ? "an " : "a ";
    return withPlace("section '" + scnName + "' is " + wanted->section + " and must go to " + wanted->memory +
                         ", but memory '" + memName + "' is " + article + found->directive + ".",
                     assignedAt(scnName));
}

std::list<Memory> &Linker::dataMemoryList(const std::string &scnName)
{
    if (cScnShare[scnName])
        return cShareBanks;
    if (cScnAccess[scnName])
        return cAccessBanks;
    return cDataBanks;
}

std::uint16_t Linker::alignmentOf(const std::string &scnName) const
{
    const auto type = cScnType.find(scnName);
    if (cRomWidthBits == 8 && type != cScnType.end() && type->second == SCN_CODE)
        return 2;
    return 1;
}

int Linker::allocateRelAssigned(std::list<Memory> &memories, const std::string &memName,
                                const std::string &scnName, std::uint32_t length, bool isOverlay,
                                std::string &error)
{
    std::list<Memory>::iterator pos;
    if (!findMemory(memories, pos, memName)) {
        return fail(error, memoryNotInListText(memories, memName, scnName));
    }
    // Inside the device while it has room, else anywhere in the memory (a
    // section past the device is refused once all are placed).
    const std::uint16_t alignment = alignmentOf(scnName);
    const Span past = pastDevice(*pos);
    if (!past.empty() && pos->canFit(length, alignment, past)) {
        pos->allocate(scnName, length, isOverlay, alignment, past);
        cScnMem[scnName] = &*pos;
        return 1;
    }
    if (pos->canFit(length, alignment)) {
        pos->allocate(scnName, length, isOverlay, alignment);
        cScnMem[scnName] = &*pos;
        return 1;
    }
    if (length == 0) {
        // A section of no bytes fits its memory even when that is full.
        pos->allocateEmpty(scnName, pos->start(), isOverlay);
        cScnMem[scnName] = &*pos;
        return 1;
    }
    return fail(error, withPlace("section '" + scnName + "' has a memory '" + memName +
                                     "' which can not fit the section. " + "Section '" + scnName +
                                     "' length=" + hex(length) + ".",
                                 assignedAt(scnName)));
}

int Linker::allocateRelUnassigned(std::list<Memory> &memories, const std::string &scnName,
                                  std::uint32_t length, bool isOverlay, std::string &error)
{
    const std::uint16_t alignment = alignmentOf(scnName);
    // First inside the device (a memory that reaches past it offers only
    // its part inside), then, when the device has no room left, anywhere:
    // a section past the device is refused once all are placed.
    bool reachesPast = false;
    for (const bool inside : {true, false}) {
        if (!inside && !reachesPast)
            break;
        std::vector<MemSize> order;
        for (Memory &m : memories) {
            if (m.isProtected())
                continue;
            const Span past = inside ? pastDevice(m) : Span();
            reachesPast = reachesPast || !past.empty();
            order.emplace_back(m, m.largestFreeRange(past));
        }
        std::stable_sort(order.begin(), order.end());
        for (const MemSize &entry : order) {
            const Span past = inside ? pastDevice(*entry.memory) : Span();
            if (entry.memory->canFit(length, alignment, past)) {
                entry.memory->allocate(scnName, length, isOverlay, alignment, past);
                cScnMem[scnName] = entry.memory;
                return 1;
            }
        }
    }
    // Every memory is full: a section of no bytes still fits the first.
    for (Memory &m : memories) {
        if (length != 0 || m.isProtected())
            continue;
        m.allocateEmpty(scnName, m.start(), isOverlay);
        cScnMem[scnName] = &m;
        return 1;
    }
    return fail(error, "section '" + scnName + "' can not fit the section. " + "Section '" + scnName +
                           "' length=" + hex(length));
}

int Linker::allocateAbsAssigned(std::list<Memory> &memories, const std::string &memName,
                                const std::string &scnName, std::uint32_t start, std::uint32_t length,
                                bool isOverlay, std::string &error)
{
    if (cRomWidthBits == 8 && cScnType[scnName] == SCN_CODE && (start & 1) != 0)
        return fail(error, oddCodeStart(scnName, firstInputWith(scnName)));
    std::list<Memory>::iterator pos;
    if (!findMemory(memories, pos, memName)) {
        return fail(error, memoryNotInListText(memories, memName, scnName));
    }
    if (pos->canFit(start, length)) {
        pos->allocateAbs(scnName, start, length, isOverlay);
        cScnMem[scnName] = &*pos;
        return 1;
    }
    if (length == 0) {
        pos->allocateEmpty(scnName, start, isOverlay);
        cScnMem[scnName] = &*pos;
        return 1;
    }
    return fail(error, withPlace("section '" + scnName + "' has a memory '" + memName +
                                     "' which can not fit the absolute section. " + "Section '" + scnName +
                                     "' start=" + hex(start) + ", length=" + hex(length) + ".",
                                 assignedAt(scnName)));
}

int Linker::allocateAbsUnassigned(std::list<Memory> &memories, const std::string &scnName,
                                  std::uint32_t start, std::uint32_t length, bool isOverlay,
                                  std::string &error)
{
    if (cRomWidthBits == 8 && cScnType[scnName] == SCN_CODE && (start & 1) != 0)
        return fail(error, oddCodeStart(scnName, firstInputWith(scnName)));
    for (Memory &m : memories) {
        if (m.canFit(start, length)) {
            m.allocateAbs(scnName, start, length, isOverlay);
            cScnMem[scnName] = &m;
            return 1;
        }
    }
    if (length == 0 && !memories.empty()) {
        // Every memory is full: a section of no bytes goes to the one that
        // holds its address, else to the first.
        Memory *memory = &memories.front();
        for (Memory &m : memories) {
            if (m.start() <= start && start <= m.end()) {
                memory = &m;
                break;
            }
        }
        memory->allocateEmpty(scnName, start, isOverlay);
        cScnMem[scnName] = memory;
        return 1;
    }
    return fail(error, "section '" + scnName + "' can not fit the absolute section. " + "Section '" + scnName +
                           "' start=" + hex(start) + ", length=" + hex(length));
}

int Linker::allocateRomInitSection(const std::string &imageName, std::string &error)
{
    const std::string dataName = initDataSectionName(imageName);
    const std::uint32_t length = romDataSize(cScnSize[dataName]);
    const std::string name = romInitSectionName(dataName);
    std::vector<SectionDesc>::const_iterator desc;
    if (findSectionDesc(cSectionDesc, desc, name)) {
        if (!desc->runMemory().empty()) {
            return fail(error, withPlace("section '" + imageName +
                                             "' can not have a 'RAM' memory attribute specified in the linker "
                                             "command file.",
                                         desc->definedAt()));
        }
        return allocateRelAssigned(cCodePage, desc->loadMemory(), imageName, length, false, error);
    }
    return allocateRelUnassigned(cCodePage, imageName, length, false, error);
}

bool Linker::stackHasRunMemory() const
{
    return cHasStackDesc && !cStackDesc.runMemory().empty();
}

int Linker::allocateStack(std::string &error)
{
    if (!cHasStackDesc)
        return 1;
    const std::string memName = cStackDesc.runMemory();
    if (!memName.empty()) {
        for (std::list<Memory> *list : {&cDataBanks, &cShareBanks, &cAccessBanks}) {
            std::list<Memory>::iterator pos;
            if (findMemory(*list, pos, memName))
                return allocateRelAssigned(*list, memName, cStackScnName, cStackDesc.size(), false, error);
        }
        return fail(error, withPlace("undefined DATABANK/SHAREBANK '" + memName + "' for STACK. ",
                                     cStackDesc.definedAt()));
    }
    return allocateRelUnassigned(cDataBanks, cStackScnName, cStackDesc.size(), false, error);
}

bool Linker::hasCinitSectionDesc() const
{
    std::vector<SectionDesc>::const_iterator desc;
    return findSectionDesc(cSectionDesc, desc, cCinitScnName) != 0;
}

std::uint32_t Linker::cinitSize() const
{
    std::uint32_t count = 0;
    for (const auto &entry : cScnType) {
        if (entry.second == SCN_IDATA)
            ++count;
    }
    const std::uint32_t entrySize =
        (ltprocMaxProgramAddress(cProcessor) > 0xFFFF || ltprocMaxDataAddress(cProcessor) > 0xFFFF) ? 12 : 6;
    return romDataSize(2 + count * entrySize);
}

int Linker::allocateCinit(std::string &error)
{
    syment sym;
    Coff::setName(sym, cOutput.cStringTbl, "_cinit");
    sym.n_scnum = N_UNDEF;
    sym.n_type = 0;
    sym.n_sclass = C_EXT;
    sym.n_numaux = 0;

    const std::uint32_t length = cinitSize();
    std::vector<SectionDesc>::const_iterator desc;
    if (findSectionDesc(cSectionDesc, desc, cCinitScnName)) {
        if (!desc->runMemory().empty()) {
            return fail(error, withPlace("section '" + cCinitScnName +
                                             "' contains initialized rom data and can not have a 'RAM' memory "
                                             "attribute specified in the linker command file.",
                                         desc->definedAt()));
        }
        if (!allocateRelAssigned(cCodePage, desc->loadMemory(), cCinitScnName, length, false, error))
            return 0;
    } else if (!allocateRelUnassigned(cCodePage, cCinitScnName, length, false, error)) {
        return 0;
    }
    sym.n_value = cScnMem[cCinitScnName]->sectionStart(cCinitScnName);
    cCinitSym.set(sym);
    return 1;
}

int Linker::mapSections(std::string &error)
{
    DebugSwitch trace("Linker::mapSections");
    auto described = [this](const std::string &name, std::vector<SectionDesc>::const_iterator &desc) {
        return findSectionDesc(cSectionDesc, desc, name) != 0;
    };

    // 1. Absolute sections, in name order.
    for (const auto &entry : cScnAbs) {
        if (!entry.second)
            continue;
        const std::string &name = entry.first;
        const int type = cScnType[name];
        const std::uint32_t start = cScnAbsStart[name];
        const std::uint32_t length = cScnAbsSize[name];
        const bool overlay = cScnOverlay[name] != 0;
        if (trace)
            std::cout << "    section '" << name << "', size=" << length << std::endl;
        std::vector<SectionDesc>::const_iterator desc;
        int ok = 0;
        if (inProgramMemory(type)) {
            ok = described(name, desc)
                     ? allocateAbsAssigned(cCodePage, desc->loadMemory(), name, start, length, overlay, error)
                     : allocateAbsUnassigned(cCodePage, name, start, length, overlay, error);
        } else if (inDataMemory(type)) {
            std::list<Memory> &list = dataMemoryList(name);
            ok = described(name, desc)
                     ? allocateAbsAssigned(list, desc->runMemory(), name, start, length, overlay, error)
                     : allocateAbsUnassigned(list, name, start, length, overlay, error);
        } else {
            return fail(error, unknownType(name));
        }
        if (!ok)
            return 0;
    }

    // 2. The stack in its named memory, .cinit in its named code page.
    if (stackHasRunMemory() && !allocateStack(error))
        return 0;
    if (hasCinitSectionDesc() && !allocateCinit(error))
        return 0;

    // 3. Relocatable sections and images that SECTION directives assign.
    auto isImageOfIdata = [this](const std::string &name) {
        const std::string data = initDataSectionName(name);
        const auto type = cScnType.find(data);
        return data != name && type != cScnType.end() && type->second == SCN_IDATA;
    };
    for (const SectionDesc &desc : cSectionDesc) {
        const std::string name = desc.name();
        const auto type = cScnType.find(name);
        if (type != cScnType.end() && !cScnAbs[name]) {
            const bool overlay = cScnOverlay[name] != 0;
            int ok = 0;
            if (inProgramMemory(type->second))
                ok = allocateRelAssigned(cCodePage, desc.loadMemory(), name, cScnSize[name], overlay, error);
            else if (inDataMemory(type->second))
                ok = allocateRelAssigned(dataMemoryList(name), desc.runMemory(), name, cScnSize[name], overlay,
                                         error);
            else
                return fail(error, unknownType(name));
            if (!ok)
                return 0;
        } else if (type == cScnType.end() && isImageOfIdata(name)) {
            if (!allocateRomInitSection(name, error))
                return 0;
        }
    }

    // 4. The stack and .cinit where no directive placed them.
    if (!stackHasRunMemory() && !allocateStack(error))
        return 0;
    if (!hasCinitSectionDesc() && !allocateCinit(error))
        return 0;

    // 5. Everything else, largest first; equal sizes in the order collected
    // (name order, a section before its own image).
    struct Candidate {
        std::string name;
        std::uint32_t size;
        bool image;
    };
    std::vector<Candidate> candidates;
    for (const auto &entry : cScnType) {
        const std::string &name = entry.first;
        std::vector<SectionDesc>::const_iterator desc;
        if (!cScnAbs[name] && !described(name, desc))
            candidates.push_back({name, cScnSize[name], false});
        if (entry.second == SCN_IDATA) {
            const std::string image = romInitSectionName(name);
            if (!described(image, desc))
                candidates.push_back({image, romDataSize(cScnSize[name]), true});
        }
    }
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const Candidate &a, const Candidate &b) { return a.size > b.size; });
    for (const Candidate &c : candidates) {
        if (trace)
            std::cout << "    section '" << c.name << "', size=" << c.size << std::endl;
        if (c.image) {
            if (!allocateRomInitSection(c.name, error))
                return 0;
            continue;
        }
        const int type = cScnType[c.name];
        const bool overlay = cScnOverlay[c.name] != 0;
        int ok = 0;
        if (inProgramMemory(type))
            ok = allocateRelUnassigned(cCodePage, c.name, c.size, overlay, error);
        else if (inDataMemory(type))
            ok = allocateRelUnassigned(dataMemoryList(c.name), c.name, c.size, overlay, error);
        else
            return fail(error, unknownType(c.name));
        if (!ok)
            return 0;
    }
    return 1;
}

int Linker::loadSections(std::string &error)
{
    (void)error;
    for (std::size_t i = 0; i < cCoff.size(); ++i) {
        const Coff &input = *cCoff[i];
        const std::string &key = inputKey(i);
        for (const auto &number : input.cScnNum) {
            const std::string &name = number.second;
            const scnhdr &h = input.cScnHdr.find(name)->second;
            Memory *memory = cScnMem[name];
            if (isAbsScn(h))
                memory->loadAbs(key, name, h.s_paddr, h.s_size);
            else
                memory->load(key, name, h.s_size);
        }
    }
    return 1;
}
