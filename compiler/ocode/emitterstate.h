// The emitter's state: one set per compilation, made by objInit when the
// output-code list is opened and freed by objFinish once the object file is
// written (or the compilation is abandoned).
#ifndef EMITTERSTATE_H
#define EMITTERSTATE_H

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "coffwriter.h"
#include "pointermap.h"
#include "sourcepos.h"

struct SymtblEntry;

// One section under construction. cCtr and the header's s_paddr count
// program-memory address units in program memory and bytes in data memory.
struct EmitterSection {
    std::string cName;
    std::size_t number = 0;            // its place in sSections, from 1
    uint32_t cCtr = 0;                 // address of the next item
    scnhdr header;                     // name, s_paddr and s_flags set when made
    PoolArray<reloc> relocs;           // in the order made
    PoolArray<coff_lineno> lines;      // code sections only
    std::vector<uint16_t> rawData;     // code: one word per item; data: one byte per item
};

// A relocation whose symbol has no table index yet.
struct WaitingReloc {
    EmitterSection *section;
    uint32_t index;                    // in the section's relocs
    uint32_t next;                     // the symbol's next one in cWaiting, or kNoWaiting
};

constexpr uint32_t kNoWaiting = 0xFFFFFFFFu;

// A relocation whose offset from its symbol does not fit the entry's signed
// 16 bits (emitterwide.cpp): the entry holds the offset cut to 16 bits until
// the object is assembled.
struct WideReloc {
    EmitterSection *section;
    uint32_t index;                    // in the section's relocs
    SymtblEntry *sym;
    int32_t offset;                    // the whole offset
    std::string file;                  // where it was made, for a diagnostic
    int32_t line;
};

struct EmitterState {
    EmitterState();
    ~EmitterState();
    EmitterState(const EmitterState &) = delete;
    EmitterState &operator=(const EmitterState &) = delete;

    CoffFile *sCoff = nullptr;               // the object under construction
    std::string sObjectFileName;             // the emitter's copy of the object file name
    uint8_t sFamily = 0;                     // core family given to objInit
    uint8_t sDevice = 0;                     // device code given to objInit
    // Sections in creation order; a section's number is its place, from 1.
    std::vector<std::unique_ptr<EmitterSection>> sSections;
    EmitterSection *sCodeSection = nullptr;  // the current section of each type
    EmitterSection *sIdataSection = nullptr;
    EmitterSection *sUdataSection = nullptr;
    EmitterSection *sRomdataSection = nullptr;
    bool sInFunction = false;
    bool sLineLimitReported = false;         // error 1312 was raised
    int32_t sFunctionIndex = 0;              // table index of the open function's entry
    int32_t sBlockDepth = 0;                 // open ".bb" blocks
    std::vector<CoffSymbolEntry> sSymbolList;    // the symbol table, aux entries in place
    // The string table's texts, in order, each with its NUL: sStringsUsed
    // bytes of a buffer of sStringsCapacity (a buffer of its own: a name
    // appended costs a copy, not a general append's checks).
    std::unique_ptr<char[]> sStrings;
    std::size_t sStringsUsed = 0;
    std::size_t sStringsCapacity = 0;
    uint32_t sStringTableSize = 4;           // its size, length word included
    std::vector<std::string> sFileNames;     // the open source files, innermost last
    std::vector<int32_t> sFileIndexes;       // their ".file" entries
    std::vector<uint32_t> sPendingAux;       // entries of the open aux_bobf records
    // How many of them, on top of the stack, have no line number yet: the
    // records opened since the last instruction with a line.
    std::size_t sPendingUnlined = 0;
    // Symbols with waiting relocations, in the order of their first
    // reference (a symbol resolved since is null), and per symbol the chain
    // of its waiting relocations through cWaiting, in the order made, with
    // the symbol's place in that list.
    // The maps are keyed by the symbol reference and grow with the unit, so
    // a lookup costs the same in a unit of ten functions or ten thousand.
    struct WaitingList {
        std::size_t listed;                  // place in cReferenceList
        uint32_t first;                      // in cWaiting
        uint32_t last;
    };
    PoolArray<WaitingReloc> cWaiting;
    std::vector<SymtblEntry *> cReferenceList;
    PointerMap<WaitingList> cReferenceHash;
    PointerMap<int32_t> sSymbolIndexMap;   // symbol -> table index
    PointerMap<int32_t> sTypedefIndexMap;  // typedef name -> table index
    SourcePos sRecordPos{0, nullptr};        // the record being emitted
    std::vector<WideReloc> sWideRelocs;      // in the order made
    // The external entries (definitions and references) with their symbols,
    // in table order, for the compile record (emitterrecord.cpp).
    std::vector<std::pair<uint32_t, SymtblEntry *>> sExternalEntries;
    // The entries of the variables this file places (external or static).
    std::vector<std::pair<uint32_t, SymtblEntry *>> sVariableEntries;
    // The functions this file defines with their entries, in table order,
    // and, alongside, the functions each one's code calls or jumps to, in
    // the order met (once each), for the compile record.
    std::vector<std::pair<uint32_t, SymtblEntry *>> sFunctionEntries;
    std::vector<std::vector<SymtblEntry *>> sFunctionCalls;
    std::unordered_set<const SymtblEntry *> sCallsMet;   // of the open function
};

// The state while an object is under construction, else null.
EmitterState *emitterState();

#endif
