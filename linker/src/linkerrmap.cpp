// The error map file: the memories and what placement put into them, written
// after placement whether it succeeded or not, sections sorted by address
// (ScnAddr, include/scnaddr.h). When it cannot be written the link stops.
#include "linker.h"

#include "banners.h"
#include "outputfile.h"
#include "timestamp.h"
#include "toolmsg.h"

int Linker::writeErrorMapFile()
{
    if (cMapFile.empty())
        return 1;
    OutputFile file(cMapFile);
    if (!file.open()) {
        report(MSG_ERROR, "Linker::writeErrorMapFile()", "Could not open map file '" + cMapFile + "' for writing." + file.failureNote(), false);
        return 0;
    }
    std::ostream &out = file.stream();
    out << linkerBanner() << "\nLinker Error Map File - Created " << calendarText(currentTime()) << "\n"
        << "\n*Warning* - This is only a partial map file due to a link time error.\n"
        << "   Only sections which were allocated prior to the error are shown below.\n\n";
    const std::pair<const char *, const std::list<Memory> *> groups[] = {
        {"CODEPAGES:", &cCodePage},
        {"SHAREBANKS:", &cShareBanks},
        {"DATABANKS:", &cDataBanks},
        {"ACCESSBANKS:", &cAccessBanks},
    };
    for (const auto &group : groups) {
        out << group.first << "\n";
        bool first = true;
        for (const Memory &m : *group.second) {
            m.writeErrorMap(out, first);
            first = false;
        }
        out << "\n";
    }
    if (!file.commit()) {
        report(MSG_ERROR, "Linker::writeErrorMapFile()", "Could not write map file '" + cMapFile + "'." + file.failureNote(),
               false);
        return 0;
    }
    return 1;
}
