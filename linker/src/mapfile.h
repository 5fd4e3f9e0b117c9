// The map file of a complete link: the output's sections, the used ranges of
// program memory, and the symbols sorted by name and by address. Addresses
// and sizes in six hexadecimal digits, in eight when six cannot show them.
// A complete link puts it in place; a link that fails after placement puts
// the error map (linkerrmap.cpp) there instead.
#ifndef MAPFILE_H
#define MAPFILE_H

#include <cstdint>
#include <ostream>
#include <string>

#include "coff.h"
#include "outputfile.h"

// One row of the section table.
struct SectionInfo {
    std::string cName;
    std::uint32_t cAddress = 0;   // s_paddr
    std::uint32_t cSize = 0;      // bytes
    std::uint8_t cLocation = 0;   // 0 program memory, 1 data memory
    std::uint8_t cType = 0;       // section kind 0 to 4
    std::uint32_t cAbs = 0;
    std::uint32_t cShared = 0;
    std::uint32_t cAccess = 0;

    bool operator<(const SectionInfo &other) const { return cAddress < other.cAddress; }
    void print(std::ostream &out) const;
};

// One row of the symbol tables.
struct SymbolInfo {
    std::string cName;
    std::uint32_t cAddress = 0;
    std::uint8_t cLocation = 0;      // 0 program memory, 1 data memory
    std::uint8_t cStorageClass = 0;  // 0 extern, 1 static
    std::uint8_t cKind = 0;          // 0 function, 1 variable
    std::string cFile;               // the source file, "" when none

    void print(std::ostream &out) const;
};

class MapFile {
public:
    // Writes the map file of the (laid out) output into an output file that
    // the caller made and puts in place (OutputFile::commit) together with
    // the executable; 1, or 0 after an error report (nothing is then left
    // behind).
    static int write(OutputFile &file, const Coff &output, std::uint64_t totalProgramLocations);
    // The text of the map file.
    static void writeText(std::ostream &out, const Coff &output, std::uint64_t totalProgramLocations);

    static std::string sectionTypeName(int type);
    static std::string locationName(int location);
    static std::string storageName(int storage);
    static std::string kindName(int kind);
};

#endif
