// The error map file: the memories and what placement put into them,
// sections sorted by address (ScnAddr, include/scnaddr.h). It is prepared
// right after placement, whether placement succeeded or not, and put in
// place under the map file's name only when the link then fails: a link
// that succeeds puts its full map there instead, so the map file is
// replaced once, at the end, and a signal finds it old or whole.
#include "linker.h"

#include <sstream>

#include "banners.h"
#include "outputfile.h"
#include "timestamp.h"
#include "toolmsg.h"

int Linker::prepareErrorMap()
{
    cErrorMap.clear();
    if (!cMapOutput)
        return 1;
    // The map file's temporary is made now: a map file that cannot be
    // written fails the link here, before the rest of its work.
    if (!cMapOutput->reserve()) {
        report(MSG_ERROR, "Linker::writeErrorMapFile()",
               "Could not open map file '" + cMapFile + "' for writing." + cMapOutput->failureNote(), false);
        return 0;
    }
    std::ostringstream out;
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
    cErrorMap = out.str();
    return 1;
}

void Linker::writeErrorMapFile()
{
    if (!cMapOutput || cErrorMap.empty())
        return;
    const std::string text = std::move(cErrorMap);
    cErrorMap.clear();
    if (!cMapOutput->open()) {
        report(MSG_ERROR, "Linker::writeErrorMapFile()",
               "Could not open map file '" + cMapFile + "' for writing." + cMapOutput->failureNote(), false);
        return;
    }
    cMapOutput->stream() << text;
    if (!cMapOutput->commit())
        report(MSG_ERROR, "Linker::writeErrorMapFile()",
               "Could not write map file '" + cMapFile + "'." + cMapOutput->failureNote(), false);
}
