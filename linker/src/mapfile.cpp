// The map file of a complete link.
#include "mapfile.h"

#include <algorithm>
#include <cstdio>
#include <iostream>
#include <vector>

#include "banners.h"
#include "ltproc.h"
#include "outputfile.h"
#include "textutil.h"
#include "timestamp.h"
#include "toolmsg.h"

namespace {

// printf into a string, whatever the length of the texts.
template <class... Args>
std::string format(const char *pattern, Args... args)
{
    // The first call only measures: with a null buffer snprintf returns the length without the
    // closing zero, hence the extra byte in the buffer. Arguments go through C varargs, so texts
    // must be passed as c_str() and numbers in the exact type the pattern names. An error or an
    // empty result gives an empty string.
    const int n = std::snprintf(nullptr, 0, pattern, args...);
    if (n <= 0)
        return std::string();
    std::vector<char> buffer(static_cast<std::size_t>(n) + 1);
    std::snprintf(buffer.data(), buffer.size(), pattern, args...);
    return std::string(buffer.data(), static_cast<std::size_t>(n));
}

// Six hexadecimal digits, or eight for a value that six cannot show, so
// that no address or size is cut.
std::string mapHex(std::uint32_t value) { return hexString(value, value > 0xFFFFFFu ? 4 : 3); }

const char *const kDashes = "---------";

} // namespace

std::string MapFile::sectionTypeName(int type)
{
    switch (type) {
    case SCN_UNKNOWN:
        return "unknown";
    case SCN_CODE:
        return "code";
    case SCN_IDATA:
        return "idata";
    case SCN_UDATA:
        return "udata";
    case SCN_ROMDATA:
        return "romdata";
    default:
        return "";
    }
}

std::string MapFile::locationName(int location)
{
    return location == 0 ? "program" : location == 1 ? "data" : "";
}

std::string MapFile::storageName(int storage)
{
    return storage == 0 ? "extern" : storage == 1 ? "static" : "";
}

std::string MapFile::kindName(int kind)
{
    return kind == 0 ? "function" : kind == 1 ? "variable" : "";
}

void SectionInfo::print(std::ostream &out) const
{
    // Trace text only. Out-of-range codes show as "error!" here, while the name functions used for
    // the map itself give an empty column.
    out << "SectionInfo:" << '\n'
        << "cName=" << cName << '\n'
        << "cAddress=" << hexString(cAddress, 4) << '\n'
        << "cSize=" << hexString(cSize, 4) << '\n'
        << "cLocation=" << (cLocation == 0 ? "progMem" : cLocation == 1 ? "dataMem" : "error!") << '\n'
        << "cType=" << (cType <= SCN_ROMDATA ? MapFile::sectionTypeName(cType) : "error!") << '\n'
        << "cAbs=" << (cAbs ? "absolute" : "relocated") << '\n'
        << "cShared=" << (cShared ? "shared" : "not shared") << '\n'
        << "cAccess=" << (cAccess ? "access" : "not access") << '\n'
        << '\n';
}

void SymbolInfo::print(std::ostream &out) const
{
    out << "SymbolInfo: " << '\n'
        << "cName=" << cName << '\n'
        << "cAddress=" << hexString(cAddress, 4) << '\n'
        << "cLocation=" << (cLocation == 0 ? "progMem" : cLocation == 1 ? "dataMem" : "error!") << '\n'
        << "cStorageClass=" << (cStorageClass == 0 ? "ext" : cStorageClass == 1 ? "stat" : "error!") << '\n'
        << "cKind=" << (cKind == 0 ? "function" : cKind == 1 ? "variable" : "error!") << '\n'
        << "cFile=" << cFile << '\n'
        << '\n';
}

void MapFile::writeText(std::ostream &out, const Coff &output, std::uint64_t totalProgramLocations)
{
    // The name must match the entry in the list of turnOnTraces() in main.cpp. The trace goes to
    // std::cout, not into the map.
    DebugSwitch trace("MapFile::write");
    const std::uint8_t code = ltprocCodeFromId(static_cast<std::uint16_t>(output.cOptHdr.proc_type));
    // Bytes per program address, rounded up: a width of 8 bits gives 1, 14 or 16 bits give 2. A
    // width of 0 is raised to 1 because the section sizes are divided by this value below.
    std::uint32_t perLoc = (ltprocProgramWidth(code) + 7) / 8;
    if (perLoc == 0)
        perLoc = 1;

    // Sections, program and data apart, each by address.
    std::vector<SectionInfo> programScns, dataScns;
    // Section number to kind, filled along with the rows, so that the symbol pass can tell program
    // from data memory by n_scnum.
    std::map<int, int> kindOfNumber;
    for (const auto &number : output.cScnNum) {
        const auto header = output.cScnHdr.find(number.second);
        if (header == output.cScnHdr.end())
            continue;
        const scnhdr &h = header->second;
        SectionInfo info;
        info.cName = number.second;
        info.cAddress = h.s_paddr;
        info.cSize = h.s_size;
        info.cType = static_cast<std::uint8_t>(scnKind(h));
        // Everything that is not idata or udata is listed under program memory, a section of
        // unknown kind included, and so also counts in the usage figures.
        info.cLocation = (info.cType == SCN_IDATA || info.cType == SCN_UDATA) ? 1 : 0;
        info.cAbs = isAbsScn(h) ? 1 : 0;
        info.cShared = isSharedScn(h) ? 1 : 0;
        info.cAccess = isAccessScn(h) ? 1 : 0;
        kindOfNumber[number.first] = info.cType;
        (info.cLocation ? dataScns : programScns).push_back(info);
    }
    // Sorted by address through SectionInfo::operator<. The usage table below relies on this
    // order, as it compares each section only with the range before it.
    std::stable_sort(programScns.begin(), programScns.end());
    std::stable_sort(dataScns.begin(), dataScns.end());
    if (trace) {
        for (const SectionInfo &info : programScns)
            info.print(std::cout);
        for (const SectionInfo &info : dataScns)
            info.print(std::cout);
    }

    // Symbols with their source files.
    std::vector<SymbolInfo> programSyms, dataSyms;
    // A stack of the source files open at this point of the symbol table: ".file" pushes and
    // ".eof" pops. For .file main.c, .file inc.h, .eof, a symbol that follows belongs to main.c
    // again.
    std::vector<std::string> files;
    const std::vector<SymEntry> &table = output.cSymbolTbl;
    for (std::size_t at = 0; at < table.size(); at += 1 + static_cast<std::size_t>(table[at].sym().n_numaux)) {
        const syment sym = table[at].sym();
        const std::string name = Coff::getName(sym, output.cStringTbl);
        // The file name is held in the aux entry right after the symbol, so that entry must exist
        // before it is read.
        if (name == ".file" && sym.n_numaux != 0 && at + 1 < table.size())
            files.push_back(Coff::getName(table[at + 1].get<aux_file>(), output.cStringTbl));
        else if (name == ".eof" && !files.empty())
            files.pop_back();
        // Keeps symbols that lie in a section; undefined references and special section numbers (0
        // and below) have no place in the map. Labels pass too and are shown as static by the
        // storage class set below.
        if (sym.n_scnum <= 0 || (sym.n_sclass != C_EXT && sym.n_sclass != C_STAT && sym.n_sclass != C_LABEL))
            continue;
        SymbolInfo info;
        info.cName = name;
        info.cAddress = sym.n_value;
        // count() comes first because operator[] would add an entry for a number that has no
        // section header.
        const int kind = kindOfNumber.count(sym.n_scnum) ? kindOfNumber[sym.n_scnum] : SCN_UNKNOWN;
        info.cLocation = (kind == SCN_IDATA || kind == SCN_UDATA) ? 1 : 0;
        info.cStorageClass = sym.n_sclass == C_EXT ? 0 : 1;
        info.cKind = isFunctionSym(sym) ? 0 : 1;
        info.cFile = files.empty() ? std::string() : files.back();
        (info.cLocation ? dataSyms : programSyms).push_back(info);
    }

    out << linkerBanner() << "\nLinker Map File - Created " << calendarText(currentTime()) << "\n";

    out << "\n                                 Section Info\n";
    out << format("%25s %10s %10s %10s %10s\n", "Section", "Type", "Address", "Location", "Size(Bytes)");
    out << format("%25s %10s %10s %10s %10s\n", kDashes, kDashes, kDashes, kDashes, kDashes);
    for (const std::vector<SectionInfo> *list : {&programScns, &dataScns}) {
        for (const SectionInfo &info : *list) {
            out << format("%25s %10s %10s %10s %10s\n", info.cName.c_str(), sectionTypeName(info.cType).c_str(),
                          mapHex(info.cAddress).c_str(), locationName(info.cLocation).c_str(),
                          mapHex(info.cSize).c_str());
        }
    }

    out << "\n\n";
    out << "\n                              Program Memory Usage \n";
    out << format("                          %10s  %10s      \n", "Start", "End");
    out << format("                          %10s  %10s      \n", kDashes, kDashes);
    std::uint64_t used = 0;
    bool open = false;
    std::uint64_t rangeStart = 0, rangeEnd = 0;
    // Captures by reference, so it prints the range as it stands at the call; it has to run before
    // rangeStart and rangeEnd are overwritten.
    auto printRange = [&]() {
        out << format("                          %10s  %10s      \n",
                      mapHex(static_cast<std::uint32_t>(rangeStart)).c_str(),
                      mapHex(static_cast<std::uint32_t>(rangeEnd)).c_str());
    };
    for (const SectionInfo &info : programScns) {
        // Size in program addresses, rounded up: 5 bytes at 2 bytes per address take (5 + 1) / 2 =
        // 3. Empty sections are passed over, as their last address would lie before their first.
        const std::uint64_t n = (static_cast<std::uint64_t>(info.cSize) + perLoc - 1) / perLoc;
        if (n == 0)
            continue;
        used += n;
        // A section that begins right behind the open range extends it. At one byte per address,
        // 0x20 bytes at 0x00 give 0x00 to 0x1F; 0x10 bytes at 0x20 stretch that to 0x2F; a section
        // at 0x40 prints it and opens a new one.
        if (open && info.cAddress == rangeEnd + 1) {
            rangeEnd += n;
            continue;
        }
        if (open)
            printRange();
        open = true;
        rangeStart = info.cAddress;
        rangeEnd = info.cAddress + n - 1;
    }
    // The loop prints a range only when the next one begins, so the last is still pending here.
    if (open)
        printRange();
    // Rounded down: 5000 of 16384 gives 500000 / 16384 = 30. A total of 0 must not reach the
    // division and shows as 100, as does a use that equals or exceeds the total.
    const unsigned utilization =
        (totalProgramLocations != 0 && used < totalProgramLocations)
            ? static_cast<unsigned>(used * 100 / totalProgramLocations)
            : 100u;
    out << format("            %lu out of %lu program addresses used, program memory utilization is %u%%\n",
                  static_cast<unsigned long>(used), static_cast<unsigned long>(totalProgramLocations), utilization);
    out << "\n\n";

    // Prints the two lists in their present order, program symbols first, so each call must follow
    // the sort that its title announces.
    auto symbolRows = [&](const char *title) {
        out << title;
        out << format("%25s %10s %10s %10s %-25s\n", "Name", "Address", "Location", "Storage", "File");
        out << format("%25s %10s %10s %10s %-25s\n", kDashes, kDashes, kDashes, kDashes, kDashes);
        for (const std::vector<SymbolInfo> *list : {&programSyms, &dataSyms}) {
            for (const SymbolInfo &info : *list) {
                out << format("%25s %10s %10s %10s %-25s\n", info.cName.c_str(), mapHex(info.cAddress).c_str(),
                              locationName(info.cLocation).c_str(), storageName(info.cStorageClass).c_str(),
                              info.cFile.c_str());
            }
        }
        out << "\n\n";
    };
    // Compares character codes, so upper-case names come before lower-case ones.
    auto byName = [](const SymbolInfo &a, const SymbolInfo &b) { return a.cName < b.cName; };
    auto byAddress = [](const SymbolInfo &a, const SymbolInfo &b) { return a.cAddress < b.cAddress; };
    for (std::vector<SymbolInfo> *list : {&programSyms, &dataSyms}) {
        std::stable_sort(list->begin(), list->end(), byName);
        if (trace) {
            for (const SymbolInfo &info : *list)
                info.print(std::cout);
        }
    }
    symbolRows("\n                              Symbols - Sorted by Name\n");
    for (std::vector<SymbolInfo> *list : {&programSyms, &dataSyms}) {
        // The lists are still in name order from the first table, and the stable sort keeps that
        // order among symbols at the same address. Swapping the two tables would lose it.
        std::stable_sort(list->begin(), list->end(), byAddress);
        if (trace) {
            for (const SymbolInfo &info : *list)
                info.print(std::cout);
        }
    }
    symbolRows("\n                              Symbols - Sorted by Address\n");
}

// Opens, writes and finishes the file but leaves the commit to the caller. Both failures are
// reported here, so a caller that gets 0 needs no message of its own.
int MapFile::write(OutputFile &file, const Coff &output, std::uint64_t totalProgramLocations)
{
    const std::string &name = file.target();
    if (!file.open()) {
        report(MSG_ERROR, "MapFile::write()", "Could not open map file '" + name + "' for writing." + file.failureNote(),
               false);
        return 0;
    }
    writeText(file.stream(), output, totalProgramLocations);
    // writeText() returns nothing, so this result is what decides whether the text was written.
    if (!file.finish()) {
        report(MSG_ERROR, "MapFile::write()", "Could not write map file '" + name + "'." + file.failureNote(),
               false);
        return 0;
    }
    return 1;
}
