// The Linker: every definition and every intermediate table of one link, the
// handlers through which the command-line and command-file parser hands it
// the definitions, and the link phases in their fixed order.
//
// Each phase takes an error text and returns 1, or 0 with the text set (left
// empty when the failure was already reported through report()).
#ifndef LINKER_H
#define LINKER_H

#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <ostream>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "coff.h"
#include "data.h"
#include "linkdefs.h"
#include "memtarg.h"

class Archive;
class LinkView;
class OutputFile;
struct InputFile;

// Deletes a library read for the link (defined beside the library phases).
struct ArchiveDelete {
    void operator()(Archive *archive) const;
};

// Sets bit bitPos of the data (counted from bit 0 of byte 0) when value is
// not 0, clears it otherwise.
void setBit(Data &d, std::uint32_t bitPos, std::uint32_t value);
// Writes bits srcBegin.. of value into bits dstBegin.. of the 16-bit word at
// byte rawOffset of the data: width bits, no other bit changes.
void insertBits(Data &d, std::uint32_t rawOffset, std::uint32_t value, std::uint16_t srcBegin,
                std::uint16_t dstBegin, std::uint16_t width);

class Linker {
public:
    Linker();
    virtual ~Linker();
    Linker(const Linker &) = delete;
    Linker &operator=(const Linker &) = delete;

    // ---- handlers of the parser, in slot order ----
    virtual int setMinHeapSize(std::uint32_t size, std::string &error);
    virtual int setMapFile(const std::string &name, std::string &error);
    virtual int setOutputFile(const std::string &name, std::string &error);
    virtual int addObjectFile(const std::string &name, std::string &error);
    virtual int addLibraryFile(const std::string &name, std::string &error);
    virtual int addCodePage(const Memory &memory, std::string &error);
    virtual int addDataBank(const Memory &memory, std::string &error);
    virtual int addShareBank(const Memory &memory, std::string &error);
    virtual int addAccessBank(const Memory &memory, std::string &error);
    virtual int addSectionDesc(const SectionDesc &desc, std::string &error);
    virtual int setStackDesc(const StackDesc &desc, std::string &error);
    virtual int addLibPath(const std::string &dir, std::string &error);
    virtual int setStrip(int value, std::string &error);

    // Runs the phases in order; 1 when the output (and the map file, when one
    // is named) was written. The two parts, in this order:
    int link(std::string &error);
    // Reads the objects and the libraries and makes and checks the outputs
    // (checkOutputNames): their names resolved once, here.
    int loadAndCheck(std::string &error);
    // The rest of the link, up to the outputs put in place through what
    // loadAndCheck made.
    int linkLoaded(std::string &error);
    // The state dump.
    void print(std::ostream &out) const;

    // Checks of the memory handlers.
    int checkDuplicateMemory(const Memory &memory, int sharebank, std::string &error) const;
    int checkCodePageOverlap(const Memory &memory, std::string &error) const;
    int checkBankOverlap(const Memory &memory, std::string &error) const;

    // ---- inputs and section table ----
    int loadObjectFiles(std::string &error);
    int loadLibraryFiles(std::string &error);
    int importLibraryMembers(std::string &error);
    // Warns of each library member left out of the link that holds code at
    // an interrupt or reset vector no input of the link puts code at
    // (linkvectormembers.cpp); Dalvo links only, after the processor check.
    void warnVectorMembersLeftOut() const;
    // Makes the executable's and the map file's outputs (cExecutableFile,
    // cMapOutput) and refuses a name no file can be written under, or one
    // of them or of cConverterOutputs that would replace an input (object,
    // library, command file, a source file an input object or library
    // member names) or another of them (linkoutnames.cpp).
    int checkOutputNames(std::string &error);
    int checkProcessor(std::string &error);
    // Every memory of the command files lies inside the address space of the
    // link's core (linklimits.cpp).
    int checkMemoryLimits(std::string &error) const;
    int buildSectionTable(std::string &error);
    int checkMemoryAttributes(std::string &error);

    // ---- placement ----
    int mapSections(std::string &error);
    // The partial map of placement, prepared right after it (cErrorMap) with
    // the map file's temporary made; 0 when that cannot be made (reported),
    // which ends the link (linkerrmap.cpp).
    int prepareErrorMap();
    // Puts the prepared error map in place as the map file: what a link that
    // fails after placement leaves (not when the map file itself could not
    // be written). Failures are reported.
    void writeErrorMapFile();
    int loadSections(std::string &error);
    // Refuses a part of a data section that fits a bank but was placed
    // across a bank's end (byte-addressed family; linkbanks.cpp).
    int checkBankParts(std::string &error);
    // Every placed section lies inside the device's program and data memory
    // (linklimits.cpp); an absolute section past it is named first.
    int checkDeviceSize(std::string &error) const;
    // The locations of the memory that lie past the device's own memory,
    // which relocatable sections stay out of while anything else holds them
    // (linklimits.cpp); empty when the memory lies inside the device.
    Span pastDevice(const Memory &memory) const;
    int allocateRelAssigned(std::list<Memory> &memories, const std::string &memName,
                            const std::string &scnName, std::uint32_t length, bool isOverlay,
                            std::string &error);
    int allocateRelUnassigned(std::list<Memory> &memories, const std::string &scnName,
                              std::uint32_t length, bool isOverlay, std::string &error);
    int allocateAbsAssigned(std::list<Memory> &memories, const std::string &memName,
                            const std::string &scnName, std::uint32_t start, std::uint32_t length,
                            bool isOverlay, std::string &error);
    int allocateAbsUnassigned(std::list<Memory> &memories, const std::string &scnName,
                              std::uint32_t start, std::uint32_t length, bool isOverlay,
                              std::string &error);
    int allocateRomInitSection(const std::string &imageName, std::string &error);
    bool stackHasRunMemory() const;
    int allocateStack(std::string &error);
    bool hasCinitSectionDesc() const;
    std::uint32_t cinitSize() const;
    int allocateCinit(std::string &error);

    // Program-memory sizes and names of the linker's own sections.
    std::uint32_t romDataSize(std::uint32_t n) const;
    static std::string romInitSectionName(const std::string &scnName);
    static std::string initDataSectionName(const std::string &imageName);
    // True when NAME is "X_i" and X an initialised-data section of the link:
    // the name of the program-memory image the linker makes of X.
    bool isInitDataImageName(const std::string &name) const;
    std::uint32_t bytesPerLoc(std::uint8_t memType) const;
    std::uint64_t totalProgramLocations() const;

    // ---- initialised data, symbols, resolution ----
    int buildCinitTable(std::string &error);
    int relocateSymbols(std::string &error);
    int relocateLineInfo(std::string &error);
    void mergeStringTbls();
    void replaceStringTbl(Coff &input, const StringTable &table,
                          const std::map<std::string, std::uint32_t> &offsetOf);
    int buildExtSymDef(std::string &error);
    // Refuses files compiled to disagree on how they call and address each
    // other (linkagree.cpp): before the references are resolved, calls
    // that pass their arguments another way than the function takes them
    // (-Ol+); once the relocations are verified, the memory models, the
    // large stack, references through the access bank, objects across a
    // bank's end reached as one bank, the banks of varlocate pragmas and
    // interrupt routines reached as functions or from the other vector.
    int checkParameterAgreement(std::string &error);
    int checkAgreement(std::string &error);
    int resolveExternals(std::string &error);

    // ---- relocation patching ----
    int verifyRelocations(std::string &error);
    // Dalvo devices above 64 KB: refuses a 16-bit program-memory address of
    // a symbol that reaches past 0xFFFF (linknear.cpp).
    int verifyNearProgramAddresses(std::string &error);
    int patchSections(std::string &error);
    int doPatch(std::uint32_t loadStart, Data &data, const reloc &rel, const std::vector<SymEntry> &symbols,
                const StringTable &strings, std::string &error);
    int doPatchDalvo(std::uint32_t loadStart, Data &data, const reloc &rel,
                     const std::vector<SymEntry> &symbols, const StringTable &strings, std::string &error);
    int doPatchCorra(Data &data, const reloc &rel, const std::vector<SymEntry> &symbols, std::string &error);
    int doPatchAvrel(Data &data, const reloc &rel, const std::vector<SymEntry> &symbols, std::string &error);
    int doPatchBexa(Data &data, const reloc &rel, const std::vector<SymEntry> &symbols, std::string &error);

    // ---- output executable ----
    int buildOutputScnNum(std::string &error);
    int buildOutputSymbolTbl(std::string &error);
    int buildOutputRawData(std::string &error);
    int buildOutputLineInfo(std::string &error);
    int addRomInitSectionNames(std::string &error);
    int buildOutputScnHdrs(std::string &error);
    int buildOutputHeaders(std::string &error);
    void buildOutputHoles();
    // Writes the executable and, when one is named, the map file through the
    // outputs checkOutputNames made; each is put in place only when both are
    // complete, so a failed link leaves no new executable. 0 when one could
    // not be written (reported).
    int writeOutputs(std::string &error);
    void buildOutputHole(const Memory &memory, std::uint32_t first, std::uint32_t last,
                         const std::string &fill);

    // Where a FILES directive named the object or library ("" when only the
    // command line did).
    std::string namedAt(const std::string &name) const;
    // The place of the SECTION directive that names the section, or of the
    // STACK directive for the stack; "" when none does.
    std::string assignedAt(const std::string &scnName) const;
    // The name of the first input that holds the section ("" when none).
    std::string firstInputWith(const std::string &scnName) const;

    // Appends an input and gives it its unique key.
    void addInput(std::unique_ptr<Coff> input);

    // The key that names an input inside the memories and the symbol-index
    // bases: its file name, made unique when two inputs share one.
    const std::string &inputKey(std::size_t index) const { return cInputKey[index]; }

    // ---- members, in declaration order ----
    std::uint32_t cHasMinHeapSize;
    std::uint32_t cHasStackDesc;
    std::uint32_t cMinHeapSize;
    StackDesc cStackDesc;
    std::string cStackScnName;
    std::string cMapFile;
    std::string cOutputFile;
    std::vector<std::string> cObjectFile;
    std::vector<std::string> cLibraryFile;
    // Where a FILES directive named an object or library, by the name as
    // written ("'./app.lkr:3'"), for the messages about it.
    std::map<std::string, std::string> cNamedAt;
    // The command files read, as found (set by the command-line parser).
    std::vector<std::string> cCommandFile;
    // The files the converters will make of the executable after the link
    // (kind and name; set when tqlink runs the link): checked with the
    // link's own outputs, never written here.
    std::vector<std::pair<std::string, std::string>> cConverterOutputs;
    std::list<Memory> cCodePage;
    std::list<Memory> cDataBanks;
    std::list<Memory> cShareBanks;
    std::list<Memory> cAccessBanks;
    std::vector<SectionDesc> cSectionDesc;
    std::vector<std::string> cLibPath;
    std::uint32_t cStrip;
    std::vector<std::unique_ptr<Archive, ArchiveDelete>> cArchives;
    // The members of cArchives that the link imported (copies of them are
    // among the inputs).
    std::set<const Coff *> cImportedMembers;
    std::vector<std::unique_ptr<Coff>> cCoff;
    Coff cOutput;
    std::uint16_t cRomWidthBits;
    std::uint16_t cRamWidthBits;
    std::uint8_t cProcessor;
    std::uint8_t cFamily;
    std::map<std::string, std::uint32_t> cScnSize;
    std::map<std::string, std::uint8_t> cScnType;
    std::map<std::string, std::uint32_t> cScnAbs;
    std::map<std::string, std::uint32_t> cScnShare;
    std::map<std::string, std::uint32_t> cScnOverlay;
    std::map<std::string, std::uint32_t> cScnAccess;
    std::map<std::string, std::uint32_t> cScnAbsStart;
    std::map<std::string, std::uint32_t> cScnAbsSize;
    std::map<std::string, Memory *> cScnMem;
    std::map<std::string, const SymEntry *> cExtSymDef;
    std::map<std::string, std::uint32_t> cSymIndexBase;
    std::string cCinitScnName;
    Data cCinitData;
    SymEntry cCinitSym;
    SymEntry cStackSym;
    SymEntry cStkSizeSym;
    std::uint32_t cFillCount;
    // A fill section could not be made (reported); the link fails.
    std::uint32_t cFillFailed = 0;
    // The outputs, made when their names are checked and written through
    // at the end; no map output without a map file.
    std::unique_ptr<OutputFile> cExecutableFile;
    std::unique_ptr<OutputFile> cMapOutput;
    // The error map prepared after placement, until it is put in place or
    // the full map's turn has come (then empty).
    std::string cErrorMap;
    // What the checks of files that disagree share, made by the first of
    // them when an input carries a compile record (linkagree.cpp).
    std::shared_ptr<const LinkView> cAgreementView;

private:
    // Names a section header of the output: inline when short, else by the
    // first offset of the name in the output's string table (as
    // Coff::setName does, without searching the table for every name).
    void setOutputName(scnhdr &header, const std::string &name);
    // Appends a string to the output's string table and remembers it.
    void addOutputString(const std::string &text);

    // Appends the source files the inputs name (their ".file" entries) to
    // the inputs the outputs are checked against, when any output replaces
    // an existing file.
    void addSourceInputs(const std::vector<const OutputFile *> &outputs, std::vector<InputFile> &inputs) const;
    // The phases after placement, up to the outputs put in place.
    int linkPlaced(std::string &error);

    // Finds a file as the load phases do; the found path, or "" when none.
    static std::string findFile(const std::string &name, const std::vector<std::string> &dirs);
    // The data-memory list of an idata or udata section.
    std::list<Memory> &dataMemoryList(const std::string &scnName);
    // Why a SECTION directive's memory, which the section's list of memories
    // lacks, does not take it: the memory is of another kind (an access
    // section must go to an ACCESSBANK ...), else it is not defined. Names
    // the directive's line.
    std::string memoryNotInListText(std::list<Memory> &memories, const std::string &memName,
                                    const std::string &scnName);
    std::uint16_t alignmentOf(const std::string &scnName) const;

    std::vector<std::string> cInputKey;
    std::set<std::string> cUsedInputKeys;
    // The names given to addObjectFile and addLibraryFile, for their
    // duplicate checks.
    std::set<std::string> cObjectNames;
    std::set<std::string> cLibraryNames;
    // First offset of each string of the output's string table, once built.
    std::unordered_map<std::string, std::uint32_t> cOutputNameOffset;
    bool cOutputNamesKnown = false;
};

#endif
