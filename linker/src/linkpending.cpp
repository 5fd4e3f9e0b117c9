// The phases after the memory-attribute check. Placement, the initialised-
// data table, symbol resolution, patching and the output are not part of
// this build yet: the link stops at placement and says so.
#include "linker.h"

namespace {

int notYet(std::string &error)
{
    error = "section placement is not available in this build of the linker.";
    return 0;
}

} // namespace

int Linker::mapSections(std::string &error) { return notYet(error); }
void Linker::writeErrorMapFile() {}
int Linker::loadSections(std::string &error) { return notYet(error); }
int Linker::buildCinitTable(std::string &error) { return notYet(error); }
int Linker::relocateSymbols(std::string &error) { return notYet(error); }
int Linker::relocateLineInfo(std::string &error) { return notYet(error); }
void Linker::mergeStringTbls() {}
int Linker::buildExtSymDef(std::string &error) { return notYet(error); }
int Linker::resolveExternals(std::string &error) { return notYet(error); }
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
