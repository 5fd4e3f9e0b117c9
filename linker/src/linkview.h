// What the checks of files that disagree (linkagree.cpp) share, once the
// symbols have their final values and every external definition is known:
// each input's compile record and symbol entries, the definition that each
// symbol stands for, and what the instruction word a relocation patches
// does with its symbol.
#ifndef LINKVIEW_H
#define LINKVIEW_H

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "coff.h"
#include "compilerecordread.h"

class Linker;

// A symbol entry of one input.
struct SymbolAt {
    std::size_t input = 0;
    std::uint32_t index = 0;

    bool operator==(const SymbolAt &other) const { return input == other.input && index == other.index; }
    bool operator!=(const SymbolAt &other) const { return !(*this == other); }
};

// What a Dalvo instruction word does with the symbol of its relocation.
enum class WordReach {
    Other,        // anything else (a literal, an address, a call, MOVFF ...)
    AccessBank,   // a file-register operand with the access bit 0: no bank select
    Banked,       // a file-register operand with the access bit 1: the bank in BSR
    BankSelect,   // MOVLB of the symbol's bank
};

// What the word at the relocation does; sameWordAccess tells that another
// relocation of the word sets its access bit (RELOCT_ACCESS), so the bit in
// the data means nothing yet. A word outside the data is Other: patching
// reports it.
WordReach wordReach(const Data &data, const reloc &rel, bool sameWordAccess);

class LinkView {
public:
    explicit LinkView(const Linker &linker);

    std::size_t inputs() const { return cInputs.size(); }
    const Coff &input(std::size_t i) const { return *cInputs[i].coff; }
    const CompileRecord &record(std::size_t i) const { return cInputs[i].record; }
    // The input's name in messages: its file, or library(member).
    std::string fileName(std::size_t i) const { return input(i).inputName(); }
    // 1 when the index names a symbol entry of the input (not an aux entry).
    bool isSymbol(std::size_t i, std::uint32_t index) const;
    syment symbol(const SymbolAt &at) const { return input(at.input).cSymbolTbl[at.index].sym(); }
    std::string symbolName(const SymbolAt &at) const;
    // The entry that defines what the symbol stands for: the symbol itself
    // when its input defines it, else the external definition of its name;
    // false for a reference that no input defines (unresolved, a section
    // reference or one of the linker's own symbols).
    bool definition(const SymbolAt &at, SymbolAt &def) const;
    // The kind (SCN_*) of the section that holds a defined symbol.
    int sectionKind(const SymbolAt &def) const;
    // definition(), kept only when the symbol lies in a data section
    // (udata or idata): a variable of data memory.
    bool dataDefinition(const SymbolAt &at, SymbolAt &def) const;
    // The external definitions of all inputs, by name.
    const std::map<std::string, SymbolAt> &externals() const { return cExternals; }
    // The code sections of an input with their relocations, in its order.
    std::vector<std::string> codeSections(std::size_t i) const;
    // What the word of each relocation of a code section does with its
    // symbol (wordReach), in the relocations' order: made once per section
    // of an input that carries a record, empty for any other.
    const std::vector<WordReach> &reaches(std::size_t i, const std::string &section) const;

private:
    struct Input {
        const Coff *coff = nullptr;
        CompileRecord record;
        std::vector<char> isSymbol;
        // Per external reference (by index): its definition, when one was
        // found (definedBy[index] set).
        std::vector<SymbolAt> definedAt;
        std::vector<char> definedBy;
        // Section number -> its kind (SCN_*).
        std::vector<int> kindOf;
        std::map<std::string, std::vector<WordReach>> reaches;
    };
    static const std::vector<WordReach> kNoReaches;
    std::vector<Input> cInputs;
    std::map<std::string, SymbolAt> cExternals;
};

#endif
