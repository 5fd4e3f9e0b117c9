// The compile record of a COFF image (the run of ".tqcc", ".romptr", ".isr",
// ".bank", ".fn", ".call", ".keep" and ".save" entries that closes an
// object's symbol table), found in the bytes as a reader finds it, with the
// symbols its entries may name sorted by what they are: the damage kinds of
// records take their targets from it and judge by its rules whether a
// changed record is one the tools must refuse.
#ifndef TOOLMUTATE_RECORDMAP_H
#define TOOLMUTATE_RECORDMAP_H

#include <cstdint>
#include <string>
#include <vector>

namespace toolmutate {

// What a symbol entry is, as the compiler writes them.
enum class SymbolKind {
    function,        // an external function of the file (a code section, a function type)
    staticFunction,  // a static one
    functionRef,     // a referenced function
    variable,        // an external variable of the file (udata or idata)
    staticVariable,  // a static one
    variableRef,     // a referenced variable: a register, another file's variable
    sectionRef,      // a section reference ".NAME"
    externalOther,   // another external symbol of a section: romdata, code without a function type
    other            // labels, locals, debug entries, a symbol of a section, ...
};

struct RecordSymbol {
    std::uint32_t index = 0;
    SymbolKind kind = SymbolKind::other;
};

struct RecordEntry {
    std::uint32_t index = 0;
    std::string tag;           // ".tqcc", ".call", ...
    std::uint32_t value = 0;   // n_value: the options or the index named
    std::uint16_t type = 0;    // n_type
};

struct ImageRecord {
    std::size_t symbols = 0;             // byte offset of the symbol table in the file
    std::size_t count = 0;               // its entries (f_nsyms)
    std::size_t start = 0;               // the record's first entry (count when none)
    std::vector<RecordSymbol> named;     // the symbol entries before the record
    std::vector<std::uint32_t> aux;      // the aux entries before the record
    std::vector<RecordEntry> entries;    // the record, in order
};

// The record tags, ".tqcc" first.
const std::vector<std::string> &recordTags();

// The record of the image at base: false when the symbol table does not lie
// whole in the bytes. An image without a record has start == count.
bool mapRecord(const std::string &bytes, std::size_t base, ImageRecord &record);

// The file-position of entry index of the table.
inline std::size_t entryAt(const ImageRecord &r, std::uint32_t index) { return r.symbols + 18 * std::size_t(index); }

// Whether an entry of the tag may name a symbol of that kind (".tqcc" names
// none), and whether it may carry that n_type.
bool tagNames(const std::string &tag, SymbolKind kind);
bool tagHasType(const std::string &tag, std::uint16_t type);

// The 18 bytes of a record entry (an inline name, N_DEBUG, C_NULL, no aux).
std::string recordEntryBytes(const std::string &tag, std::uint32_t value, std::uint16_t type);

// Appends the entries (their bytes, back to back) to the symbol table of an
// image at the start of the file, whose string table follows the table:
// f_nsyms grows by their number.
void appendEntries(std::string &bytes, const ImageRecord &record, const std::string &entries);

} // namespace toolmutate

#endif
