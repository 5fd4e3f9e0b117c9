// Coff2Cod: the conversion steps that fill the COD tables from a COFF
// executable (line map, first directory, code blocks and memory maps, source
// names, symbols).
#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <unistd.h>

#include "banners.h"
#include "coff2cod.h"
#include "convertnames.h"
#include "fileinfo.h"
#include "ltproc.h"
#include "outputfile.h"
#include "programfit.h"
#include "scnaddr.h"
#include "sourcename.h"
#include "textutil.h"
#include "toolmsg.h"

namespace {

constexpr std::uint64_t kPageBytes = 65536;
// Directories take blocks 0 to D-1 and at least one more block follows.
constexpr std::uint64_t kMaxPages = COD_MAX_BLOCKS - 1;
constexpr std::size_t kMaxSourceName = SourceName::MAX_LENGTH - 1;
const char kCodExtension[] = ".cod";

} // namespace

bool operator==(const LstLine &a, const LstLine &b)
{
    return a.cScnName == b.cScnName && a.cLineNo.l_paddr == b.cLineNo.l_paddr;
}

std::string Coff2Cod::codStoredName(const std::string &coffName)
{
    const std::size_t room = Directory::SOURCE_WIDTH - (sizeof kCodExtension - 1);
    return FileInfo(coffName).baseName().substr(0, room) + kCodExtension;
}

Coff2Cod *Coff2Cod::convert(const Coff &coff, int pageLength, bool noListing)
{
    cPageLength = pageLength;
    cLineCount = 0;
    // An executable as the linker writes one (a processor of the table,
    // typed sections that fit its program memory without overlapping),
    // as tq2hex takes it.
    if (!checkExecutable(coff) || !selectProcessor(coff))
        return nullptr;
    if (!checkOutputNames(coff, noListing))
        return nullptr;
    if (!buildLineMap(coff))
        return nullptr;
    createDirectory(coff);
    if (!createRawDataAndMemoryMap(coff))
        return nullptr;
    if (!createSourceFileInfo(coff))
        return nullptr;
    createSymbolTables(coff);
    if (!noListing && !createListFile(coff))
        return nullptr;
    return this;
}

int Coff2Cod::checkOutputNames(const Coff &coff, bool noListing)
{
    // The outputs are made here, their names resolved once: what is checked
    // is what is written later, whatever the names come to lead to.
    cCodFile = std::make_unique<OutputFile>(codFileName(coff.cFileName), "Cod file");
    cListFile.reset();
    if (!noListing)
        cListFile = std::make_unique<OutputFile>(listFileName(coff.cFileName), "list file");
    // Both must be names a file can be written under, checked before the
    // conversion does its work.
    const std::string codReason = cCodFile->unwritableReason();
    if (!codReason.empty()) {
        report(MSG_ERROR, "Cod::write()", "Could not open Cod file '" + cCodFile->target() + "' for writing. " + codReason,
               false);
        return 0;
    }
    const std::string listReason = cListFile ? cListFile->unwritableReason() : std::string();
    if (!listReason.empty()) {
        report(MSG_ERROR, "Coff2Cod::createListFile()",
               "Could not open list file '" + cListFile->target() + "' for writing. " + listReason, false);
        return 0;
    }
    // Neither may replace the executable, a source file it was made from
    // (which the listing reads, under each name it tries) or the other.
    std::vector<InputFile> inputs = {inputFile("Coff file", coff.cFileName)};
    for (const std::string &source : coff.sourceFileNames()) {
        for (const std::string &opened : sourceNamesTried(source))
            inputs.push_back(inputFile("source file", opened, "Coff file '" + coff.cFileName + "'"));
    }
    std::vector<const OutputFile *> outputs = {cCodFile.get()};
    if (cListFile)
        outputs.push_back(cListFile.get());
    const std::string refusal = outputsRefusal(outputs, inputs);
    if (!refusal.empty()) {
        report(MSG_ERROR, "Coff2Cod::checkOutputNames()", refusal, false);
        return 0;
    }
    return 1;
}

int Coff2Cod::selectProcessor(const Coff &coff)
{
    // The processor decides the address unit and the instruction set; an
    // identifier the processor table lacks cannot be converted.
    const std::uint16_t id = static_cast<std::uint16_t>(coff.cOptHdr.proc_type & 0xFFFF);
    if (!ltprocIdKnown(id)) {
        report(MSG_ERROR, "Coff2Cod::selectProcessor()",
               "Coff file '" + coff.cFileName + "' names an unknown processor (identifier " + hexString(id, 2) +
                   ").",
               false);
        return 0;
    }
    cDevice = ltprocCodeFromId(id);
    cFamily = ltprocFamily(cDevice);
    cBytesPerAddr = (ltprocProgramWidth(cDevice) + 7) / 8;
    return 1;
}

int Coff2Cod::buildLineMap(const Coff &coff)
{
    // The listing shows the instruction word at each entry's address.
    if (!coff.checkLineNumbers(cBytesPerAddr))
        return 0;
    for (const auto &scn : coff.cScnHdr) {
        if (scnKind(scn.second) != SCN_CODE)
            continue;
        const auto lines = coff.cLineInfo.find(scn.first);
        if (lines == coff.cLineInfo.end())
            continue;
        for (const coff_lineno &line : lines->second)
            cLine[static_cast<int>(line.l_srcndx)][line.l_lnno].emplace_back(scn.first, line);
    }

    if (DebugSwitch("Coff2Cod::buildLineMap")) {
        std::cout << "Coff2Cod::buildLineMap() - Dumping contents of cLine: " << std::endl;
        for (const auto &file : cLine) {
            for (const auto &line : file.second) {
                for (const LstLine &entry : line.second)
                    std::cout << "   srcndx=" << file.first << ",  linenum=" << line.first
                              << ",  paddr=" << entry.cLineNo.l_paddr << ",  secName=" << entry.cScnName
                              << std::endl;
            }
        }
    }
    return 1;
}

void Coff2Cod::createDirectory(const Coff &coff)
{
    Directory dir;
    // The file keeps the whole name; only the name stored inside is cut.
    cFileName = codFileName(coff.cFileName);
    const std::string stored = codStoredName(coff.cFileName);
    if (stored != cFileName)
        report(MSG_WARNING, "Coff2Cod::createDirectory()",
               "Cod file '" + cFileName + "' names itself '" + stored + "', its base name cut to fit the file format.",
               false);
    dir.setSource(stored);
    dir.setVersion(codShortBanner());
    dir.setNotice(copyrightBanner());
    const char *device = ltprocName(cDevice);
    dir.setProcessor(device != nullptr ? device : "");
    cDirectory.push_back(dir);
}

int Coff2Cod::createRawDataAndMemoryMap(const Coff &coff)
{
    const std::uint64_t bpa = cBytesPerAddr;
    if (cDirectory.empty())
        cDirectory.emplace_back();
    cMemoryMapList.assign(1, {});
    cRawDataMap.assign(1, {});
    cLineInfoTable.assign(1, {});
    cDirectory.resize(1);

    std::vector<ScnAddr> sections;
    for (const ProgramImage &image : programImages(coff))
        sections.emplace_back(*image.name, image.header->s_paddr);
    std::stable_sort(sections.begin(), sections.end());

    if (DebugSwitch("Coff2Cod::createRawDataAndMemoryMap")) {
        std::cout << "Coff2Cod::createRawDataAndMemoryMap: " << std::endl;
        for (const ScnAddr &scn : sections)
            std::cout << "  scnName=" << scn.cName << ", addr=" << hexString(scn.cAddr, 4) << std::endl;
    }

    if (sections.empty()) {
        report(MSG_ERROR, "Coff2Cod::createRawDataAndMemoryMap()",
               "Coff file '" + coff.cFileName + "' must contain at least one 'code' or 'romdata' section.", false);
        return 0;
    }

    for (const ScnAddr &scn : sections) {
        const Data &raw = coff.cRawData.at(scn.cName);
        const std::uint64_t start = bpa * scn.cAddr;
        const std::uint64_t last = start + raw.size() - 1;
        const std::uint64_t firstPage = start / kPageBytes;
        const std::uint64_t lastPage = last / kPageBytes;
        if (lastPage >= kMaxPages) {
            report(MSG_ERROR, "Coff2Cod::createRawDataAndMemoryMap()",
                   "Coff file '" + coff.cFileName + "' section '" + scn.cName +
                       "' lies beyond the program memory a Cod file can describe.",
                   false);
            return 0;
        }
        while (lastPage >= cDirectory.size()) {
            Directory dir;
            dir.HighAddr = static_cast<std::uint16_t>(cDirectory.size());
            cDirectory.push_back(dir);
            cMemoryMapList.emplace_back();
            cRawDataMap.emplace_back();
            cLineInfoTable.emplace_back();
        }
        for (std::uint64_t page = firstPage; page <= lastPage; ++page) {
            const std::uint64_t from = page == firstPage ? start % kPageBytes : 0;
            const std::uint64_t to = page == lastPage ? last % kPageBytes : kPageBytes - 1;
            // With 2-byte locations a range that would end on an even byte
            // takes the rest of its last location.
            cMemoryMapList[page].emplace_back(static_cast<std::uint16_t>(from),
                                              static_cast<std::uint16_t>(to + ((to + 1) % bpa)));
            for (std::uint64_t slot = from / COD_BLOCK_SIZE; slot <= to / COD_BLOCK_SIZE; ++slot) {
                const std::uint64_t lo = slot == from / COD_BLOCK_SIZE ? from % COD_BLOCK_SIZE : 0;
                const std::uint64_t hi = slot == to / COD_BLOCK_SIZE ? to % COD_BLOCK_SIZE : COD_BLOCK_SIZE - 1;
                Block &block = cRawDataMap[page][static_cast<int>(slot)];
                const std::uint64_t address = page * kPageBytes + slot * COD_BLOCK_SIZE + lo;
                std::copy_n(raw.ptr() + (address - start), hi - lo + 1, block.bytes.data() + lo);
            }
        }
    }
    return 1;
}

int Coff2Cod::createSourceFileInfo(const Coff &coff)
{
    if (!coff.checkFileSymbols())
        return 0;
    // The COD file is written to the current folder.
    std::string folder;
    if (char *current = getcwd(nullptr, 0)) {
        folder = current;
        std::free(current);
    }
    const std::size_t count = coff.cSymbolTbl.size();
    for (std::size_t i = 0; i < count; ++i) {
        if (coff.cAuxType[i] != AUX_NONE)
            continue;
        const syment sym = coff.cSymbolTbl[i].sym();
        if (sym.n_sclass != C_FILE)
            continue;
        const std::string name =
            Coff::getName(coff.cSymbolTbl[i + 1].get<aux_file>(), coff.cStringTbl, coff.inputName());
        // A path too long for the name field does not stop the conversion:
        // the COD file keeps the part of it that a debugger finds from the
        // project's folder, and the listing still reads the whole path.
        const std::string kept = codSourceName(name, folder, kMaxSourceName);
        if (kept != name) {
            report(MSG_WARNING, "Coff2Cod::createSourceFileInfo()",
                   "Source file '" + name + "' name exceeds file format maximum of " +
                       std::to_string(kMaxSourceName) + " characters; the Cod file names it '" + kept + "'.",
                   false);
        }
        cFileNumber[static_cast<int>(i)] = static_cast<int>(cSourceName.size());
        cSourceName.emplace_back(kept);
    }
    return 1;
}

void Coff2Cod::createSymbolTables(const Coff &coff)
{
    const std::size_t count = coff.cSymbolTbl.size();
    for (std::size_t i = 0; i < count; ++i) {
        if (coff.cAuxType[i] != AUX_NONE)
            continue;
        const syment sym = coff.cSymbolTbl[i].sym();
        if (sym.n_sclass != C_EXT && sym.n_sclass != C_STAT && sym.n_sclass != C_LABEL)
            continue;
        if (sym.n_scnum <= 0)
            continue;
        int kind = SCN_UNKNOWN;
        const auto number = coff.cScnNum.find(sym.n_scnum);
        if (number != coff.cScnNum.end()) {
            const auto hdr = coff.cScnHdr.find(number->second);
            if (hdr != coff.cScnHdr.end())
                kind = scnKind(hdr->second);
        }
        const std::uint8_t type =
            (kind == SCN_CODE || kind == SCN_ROMDATA) ? COD_TYPE_ADDRESS : COD_TYPE_CONSTANT;
        const std::string name = Coff::getName(sym, coff.cStringTbl, coff.inputName());
        cSymbol.emplace_back(name.substr(0, Symbol::MAX_LENGTH), type,
                             static_cast<std::uint16_t>(sym.n_value & 0xFFFF));
        cLongSymbol.emplace_back(name, type, sym.n_value);
    }
}
