// Program-memory sizes and the names of the image sections.
#include "linker.h"

#include "tqassert.h"

std::uint32_t Linker::romDataSize(std::uint32_t n) const
{
    // 12- and 14-bit program words hold one data byte each (a RETLW).
    // The size saturates instead of wrapping, so that a section too large
    // for any memory is never taken for a small one.
    if (cRomWidthBits % 8 != 0)
        return n > 0x7FFFFFFFu ? 0xFFFFFFFFu : 2 * n;
    return n;
}

std::string Linker::romInitSectionName(const std::string &scnName)
{
    return scnName + "_i";
}

std::string Linker::initDataSectionName(const std::string &imageName)
{
    if (imageName.size() > 2 && imageName.compare(imageName.size() - 2, 2, "_i") == 0)
        return imageName.substr(0, imageName.size() - 2);
    return imageName;
}

bool Linker::isInitDataImageName(const std::string &name) const
{
    const std::string data = initDataSectionName(name);
    const auto type = cScnType.find(data);
    return data != name && type != cScnType.end() && type->second == SCN_IDATA;
}

std::uint32_t Linker::bytesPerLoc(std::uint8_t memType) const
{
    TQ_ASSERT((memType == rom) || (memType == ram));
    if (memType == rom) {
        TQ_ASSERT(cRomWidthBits);
        return (static_cast<std::uint32_t>(cRomWidthBits) + 7) / 8;
    }
    TQ_ASSERT(cRamWidthBits);
    return (static_cast<std::uint32_t>(cRamWidthBits) + 7) / 8;
}

std::uint64_t Linker::totalProgramLocations() const
{
    std::uint64_t total = 0;
    for (const Memory &m : cCodePage)
        total += m.length();
    return total;
}
