// The phases from relocation patching on are not part of this build yet: the
// link stops before patching and says so.
#include "linker.h"

namespace {

int notYet(std::string &error)
{
    error = "relocation patching is not available in this build of the linker.";
    return 0;
}

} // namespace

int Linker::verifyRelocations(std::string &error) { return notYet(error); }
int Linker::patchSections(std::string &error) { return notYet(error); }
int Linker::buildOutputScnNum(std::string &error) { return notYet(error); }
int Linker::buildOutputSymbolTbl(std::string &error) { return notYet(error); }
int Linker::buildOutputRawData(std::string &error) { return notYet(error); }
int Linker::buildOutputLineInfo(std::string &error) { return notYet(error); }
int Linker::addRomInitSectionNames(std::string &error) { return notYet(error); }
int Linker::buildOutputScnHdrs(std::string &error) { return notYet(error); }
int Linker::buildOutputHeaders(std::string &error) { return notYet(error); }
void Linker::buildOutputHoles() {}
int Linker::writeMapFile(std::string &error) { return notYet(error); }
