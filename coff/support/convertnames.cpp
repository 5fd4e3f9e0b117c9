// The names of the converters' outputs.
#include "convertnames.h"

#include "fileinfo.h"

// Turns variant names into codes and an executable's name into output names, split through
// FileInfo; a code from here selects the list of HEX names at the end.
int hexFormatCode(const std::string &name)
{
    if (name == "INHX8M")
        return HEX_INHX8M;
    if (name == "INHX8S")
        return HEX_INHX8S;
    if (name == "INHX32")
        return HEX_INHX32;
    return -1;
}

std::string codFileName(const std::string &coffName)
{
    return FileInfo(coffName).baseName() + ".cod";
}

std::string listFileName(const std::string &coffName)
{
    // For "build/app.cof" path() is "build/" with its slash, so the parts join without adding one.
    const FileInfo info(coffName);
    return info.path() + info.baseName() + ".lst";
}

std::string hexBaseName(const std::string &coffName)
{
    return FileInfo(coffName).baseName();
}

std::vector<std::string> hexFileNames(const std::string &baseName, int format)
{
    switch (format) {
    case HEX_INHX8M:
    case HEX_INHX32:
        return {baseName + ".hex"};
    case HEX_INHX8S:
        return {baseName + ".hxl", baseName + ".hxh"};
    // The -1 of an unknown variant name ends here.
    default:
        return {};
    }
}
