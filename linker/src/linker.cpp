// The Linker's construction, the link sequence and the state dump.
#include "linker.h"

#include <iostream>

#include "mapfile.h"
#include "outputfile.h"
#include "textutil.h"
#include "toolmsg.h"
#include "tqassert.h"

Linker::Linker()
    : cHasMinHeapSize(0), cHasStackDesc(0), cMinHeapSize(32), cStackScnName(".stack"), cStrip(0),
      cRomWidthBits(0), cRamWidthBits(0), cProcessor(0), cFamily(0), cCinitScnName(".cinit"),
      cFillCount(0)
{
    cOutput.preWrite();
}

Linker::~Linker() = default;

void Linker::addInput(std::unique_ptr<Coff> input)
{
    // Two inputs may carry one file name (members of two libraries, say);
    // every input still needs a name of its own inside the memories and the
    // symbol-index bases.
    std::string key = input->cFileName;
    for (int n = 2; cUsedInputKeys.count(key) != 0; ++n)
        key = input->cFileName + "#" + std::to_string(n);
    cUsedInputKeys.insert(key);
    cInputKey.push_back(key);
    cCoff.push_back(std::move(input));
}

int Linker::link(std::string &error)
{
    return loadAndCheck(error) && linkLoaded(error);
}

int Linker::loadAndCheck(std::string &error)
{
    if (cOutputFile.empty())
        cOutputFile = "a.out";
    return loadObjectFiles(error) && loadLibraryFiles(error) && checkOutputNames(error);
}

int Linker::linkLoaded(std::string &error)
{
    if (!importLibraryMembers(error) || !checkProcessor(error))
        return 0;
    warnVectorMembersLeftOut();
    if (!checkMemoryLimits(error) || !buildSectionTable(error) || !checkMemoryAttributes(error))
        return 0;

    const int placed = mapSections(error);
    const int prepared = prepareErrorMap();
    if (!prepared) {
        // The map file cannot be written: the link could not end with one.
        if (placed)
            error.clear();
        return 0;
    }
    if (placed && linkPlaced(error))
        return 1;
    // A link that fails from here on leaves the error map as its map file.
    writeErrorMapFile();
    return 0;
}

int Linker::linkPlaced(std::string &error)
{
    if (!checkDeviceSize(error) || !loadSections(error) || !checkBankParts(error) || !buildCinitTable(error) || !relocateSymbols(error) ||
        !relocateLineInfo(error))
        return 0;
    mergeStringTbls();
    if (!buildExtSymDef(error) || !checkParameterAgreement(error) || !resolveExternals(error) ||
        !verifyRelocations(error) || !checkAgreement(error) || !patchSections(error) ||
        !buildOutputScnNum(error) || !buildOutputSymbolTbl(error) || !buildOutputRawData(error) || !buildOutputLineInfo(error) || !addRomInitSectionNames(error) ||
        !buildOutputScnHdrs(error) || !buildOutputHeaders(error))
        return 0;
    buildOutputHoles();
    if (cFillFailed) {
        error.clear();
        return 0;
    }

    cOutput.preWrite();
    if (!cOutput.verify()) {
        error = "Internal Coff output file is corrupt.";
        return 0;
    }
    return writeOutputs(error);
}

int Linker::writeOutputs(std::string &error)
{
    error.clear();
    // Made when the names were checked, before the link's work.
    TQ_ASSERT(cExecutableFile != nullptr);
    OutputFile &executable = *cExecutableFile;
    if (!cOutput.writeStaged(executable))
        return 0;
    if (cMapOutput) {
        // The map file's turn: whatever comes of it, the error map is no
        // longer what the map file gets (a map file that cannot be written
        // takes neither).
        cErrorMap.clear();
        if (!MapFile::write(*cMapOutput, cOutput, totalProgramLocations())) {
            executable.discard();
            return 0;
        }
    }
    // Both are complete. The map file goes in place first, so that a link
    // that fails there leaves no new executable.
    if (cMapOutput && !cMapOutput->commit()) {
        report(MSG_ERROR, "MapFile::write()", "Could not write map file '" + cMapFile + "'." + cMapOutput->failureNote(),
               false);
        executable.discard();
        return 0;
    }
    if (!executable.commit()) {
        report(MSG_ERROR, "Coff::write()", "Coff file '" + cOutput.cFileName + "' could not be written." + executable.failureNote(),
               false);
        return 0;
    }
    return 1;
}

void Linker::print(std::ostream &out) const
{
    out << "Linker:" << '\n';
    out << "  cMinHeapSize=" << hexString(cMinHeapSize, 4) << '\n';
    out << "  cStackDesc=";
    cStackDesc.print(out);
    out << "  cMapFile=" << cMapFile << '\n';
    out << "  cOutputFile=" << cOutputFile << '\n';
    std::size_t index = 0;
    for (const std::string &name : cObjectFile)
        out << "  cObjectFile[" << index++ << "]=" << name << '\n';
    for (const std::string &name : cLibraryFile)
        out << "  cLibraryFile[" << index++ << "]=" << name << '\n';
    auto memories = [&out](const char *label, const std::list<Memory> &list) {
        std::size_t i = 0;
        for (const Memory &m : list) {
            out << "  " << label << "[" << i++ << "]=";
            m.print(out);
        }
    };
    memories("cCodePage", cCodePage);
    memories("cDataBanks", cDataBanks);
    memories("cShareBanks", cShareBanks);
    memories("cAccessBanks", cAccessBanks);
    index = 0;
    for (const SectionDesc &desc : cSectionDesc) {
        out << "  cSectionDesc[" << index++ << "]=";
        desc.print(out);
    }
    index = 0;
    for (const std::string &dir : cLibPath)
        out << "  cLibPath[" << index++ << "]=" << dir << '\n';
    out << "  cStrip=" << cStrip << '\n';
    if (DebugSwitch("Linker::print")) {
        for (const auto &input : cCoff) {
            out << "  cCoff[" << input->cFileName << "]=";
            input->print(out);
        }
        out << "  cOutput=";
        cOutput.print(out);
    }
    out << "------- Linker Internals: " << '\n';
    for (const auto &entry : cScnSize) {
        const std::string &name = entry.first;
        auto value = [](const std::map<std::string, std::uint32_t> &map, const std::string &key) {
            const auto found = map.find(key);
            return found == map.end() ? 0u : found->second;
        };
        const auto type = cScnType.find(name);
        out << "cScnSize[" << name << "]=" << entry.second << '\n';
        out << "cScnType[" << name << "]=" << (type == cScnType.end() ? 0 : type->second) << '\n';
        out << "cScnAbs[" << name << "]=" << value(cScnAbs, name) << '\n';
        out << "cScnShare[" << name << "]=" << value(cScnShare, name) << '\n';
        out << "cScnAccess[" << name << "]=" << value(cScnAccess, name) << '\n';
        if (value(cScnAbs, name)) {
            out << "cScnAbsStart[" << name << "]=" << hexString(value(cScnAbsStart, name), 4) << '\n';
            out << "cScnAbsSize[" << name << "]=" << hexString(value(cScnAbsSize, name), 4) << '\n';
        }
        const auto mem = cScnMem.find(name);
        if (mem != cScnMem.end())
            out << "cScnMem[" << name << "]=" << mem->second->name() << '\n';
    }
}
