// Coff2Cod: the converter from a COFF executable to a COD file and a listing.
//
// It is a Cod extended by the state of the conversion and of the listing.
// convert() fills the COD tables from the executable and writes the listing
// (beside the executable, named after it with ".lst": listFileName of
// convertnames.h) aside; the caller then numbers the COD file (Cod::preWrite)
// and writes it and puts both in place (writeOutputs), so a failed run
// changes neither file.
//
// The COD file is written under the executable's whole base name
// (codFileName of convertnames.h), so executables of different names never
// share one; only the name it stores for itself (codStoredName, the
// 63-character Source field) is cut to 59 characters and ".cod", with a
// warning. checkOutputNames makes both outputs (their names resolved once)
// before the conversion, checks them (OutputFile::unwritableReason: a folder
// or a missing folder is an error with the reason) and refuses one that
// would replace the executable, a source file it names or the other output,
// through a symbolic or a hard link too, naming both (outputsRefusal).
// convert runs checkExecutable (coff/format/programfit.h) first, and refuses
// too what the COD pages cannot describe.
#ifndef COFF2COD_H
#define COFF2COD_H

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "cod.h"
#include "coff.h"
#include "outputfile.h"

// One entry of the line map: a code section's name and one of its line
// number entries.
struct LstLine {
    std::string cScnName;
    coff_lineno cLineNo;

    LstLine() = default;
    LstLine(const std::string &scnName, const coff_lineno &line) : cScnName(scnName), cLineNo(line) {}
};

bool operator==(const LstLine &a, const LstLine &b);
inline bool operator!=(const LstLine &a, const LstLine &b) { return !(a == b); }

class Coff2Cod : public Cod {
public:
    // Source lines longer than this keep only their first characters in the
    // listing; they still count as one line.
    static constexpr std::size_t MAX_SOURCE_TEXT = 1023;
    // Included files nest at most this deep in the listing.
    static constexpr int MAX_INCLUDE_DEPTH = 200;

    int cListing = 1;
    int cPageLength = 0;
    int cLineCount = 0;
    std::string cSourceLine;
    std::string cListLine;
    std::unique_ptr<OutputFile> cListFile;
    // The COD file, made when the names are checked.
    std::unique_ptr<OutputFile> cCodFile;
    std::map<int, int> cFileNumber;
    std::map<int, std::map<int, std::vector<LstLine>>> cLine;

    Coff2Cod() = default;

    // Fills the COD tables from the executable and, unless noListing, writes
    // the listing; this converter, or nothing when a step failed (after its
    // report).
    Coff2Cod *convert(const Coff &coff, int pageLength, bool noListing);

    // The steps of convert, in order, after checkExecutable
    // (programfit.h). selectProcessor takes the device of the optional
    // header (1, or 0 after a report when the processor table lacks it);
    // the other steps use its address unit and core family.
    int selectProcessor(const Coff &coff);
    // Makes the COD file's and (unless noListing) the listing's output
    // (cCodFile, cListFile), which the conversion later writes through, and
    // checks them: 1, or 0 after a report when a name takes no file or an
    // output would replace the executable, a source file it names or the
    // other output.
    int checkOutputNames(const Coff &coff, bool noListing);
    int buildLineMap(const Coff &coff);
    void createDirectory(const Coff &coff);
    int createRawDataAndMemoryMap(const Coff &coff);
    int createSourceFileInfo(const Coff &coff);
    void createSymbolTables(const Coff &coff);
    int createListFile(const Coff &coff);

    // Puts the listing written by createListFile in place; 1 when there is
    // none or it was written, 0 after a report.
    int commitListFile();
    // After preWrite: writes the COD file through cCodFile, then puts it and
    // the listing in place; 1, or 0 after a report (neither is then new).
    int writeOutputs();

    // The listing's parts.
    void writePageHeader(bool firstPage);
    void countListLine();
    int doNextFile(const Coff &coff, std::size_t &index);
    int nextFileSymbol(const Coff &coff, std::size_t &index);
    void skipToEof(const Coff &coff, std::size_t &index);
    void checkListDirective(const Coff &coff, std::size_t index, int line);
    int hasInclude(const Coff &coff, std::size_t index, int line);

    // The name the COD file stores for itself (the first directory's Source
    // field): the file's name, the base name cut so that the whole fits the
    // field.
    static std::string codStoredName(const std::string &coffName);

private:
    // What the listing's scans look for in the symbol table.
    enum EntryKind { ENTRY_AUX, ENTRY_OTHER, ENTRY_FILE, ENTRY_EOF, ENTRY_LIST, ENTRY_NOLIST };

    void classifyEntries(const Coff &coff);
    void listSourceLine(const Coff &coff, int srcIndex, int fileNumber, int line, const std::string &fileName,
                        int &wordsToCome);
    void writeListLine(const std::string &address, const std::string &value, const std::string &disassembly,
                       const std::string &source, const std::string &file);
    void addLineInfo(std::size_t directory, const LineInfo &info);
    bool readSourceLine(std::istream &in);

    std::uint8_t cDevice = 0;
    std::uint32_t cBytesPerAddr = 2;
    std::uint8_t cFamily = 0;
    std::int64_t cListTime = 0;
    int cIncludeDepth = 0;
    std::string cListFileName;
    std::vector<EntryKind> cEntryKind;      // per symbol-table entry
    std::vector<std::string> cEntryFile;    // source name of each ".file" entry
    std::vector<std::size_t> cNextMark;     // next ".file", ".eof", ".list" or ".nolist" at or after
    std::size_t mark(std::size_t index) const
    {
        return index < cNextMark.size() ? cNextMark[index] : cNextMark.empty() ? 0 : cNextMark.back();
    }
};

#endif
