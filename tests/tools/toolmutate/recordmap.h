// The compile record of a COFF image (compilerecord.h: the run of entries
// that closes an object's symbol table), found in the bytes as a reader
// finds it, with the symbols its entries may name sorted by class
// (compilerecord::symbolClass). The damage kinds of records take their
// targets from it, and breaksRules judges a changed record by the rules of
// the record's table (compilerecord::kKinds): whether the tools must refuse
// it. Tags, classes, types and field offsets all come from the codec.
#ifndef TOOLMUTATE_RECORDMAP_H
#define TOOLMUTATE_RECORDMAP_H

#include <cstdint>
#include <string>
#include <vector>

#include "compilerecord.h"

namespace toolmutate {

using compilerecord::KindInfo;
using compilerecord::SymbolClass;

// An entry of the symbol table as the reader types it.
struct TableEntry {
    bool aux = false;
    const KindInfo *kind = nullptr;  // a symbol entry of the record's shape: its kind
    SymbolClass symbolClass = SymbolClass::other;
    std::uint32_t value = 0;  // n_value
    std::uint16_t type = 0;   // n_type
};

struct RecordSymbol {
    std::uint32_t index = 0;
    SymbolClass symbolClass = SymbolClass::other;
};

struct RecordEntry {
    std::uint32_t index = 0;
    const KindInfo *kind = nullptr;
    std::uint32_t value = 0;  // n_value: the options or the index named
    std::uint16_t type = 0;   // n_type
};

struct ImageRecord {
    std::size_t symbols = 0;             // byte offset of the symbol table in the file
    std::size_t count = 0;               // its entries (f_nsyms)
    std::size_t start = 0;               // the record's first entry (count when none)
    std::vector<TableEntry> table;       // every entry
    std::vector<RecordSymbol> named;     // the symbol entries before the record
    std::vector<std::uint32_t> aux;      // the aux entries before the record
    std::vector<RecordEntry> entries;    // the record, in order
};

// The record of the image at base: false when the symbol table does not lie
// whole in the bytes. An image without a record has start == count.
bool mapRecord(const std::string &bytes, std::size_t base, ImageRecord &record);

// Whether the tools must refuse the image's record: an entry of the
// record's shape before its head or a second head, an entry after the head
// of none of the record's kinds, unknown option bits, an n_type its kind
// does not have, an index that names no symbol before the record or one of
// a class its kind may not name, a group's entry outside a group, a symbol
// recorded twice by one kind (in one group), a routine's entry in the group
// of no routine.
bool breaksRules(const ImageRecord &record);

// The file position of entry index of the table.
inline std::size_t entryAt(const ImageRecord &r, std::uint32_t index)
{
    return r.symbols + SYMESZ * std::size_t(index);
}

// The 18 bytes of a record entry of the kind.
std::string recordEntryBytes(const KindInfo &kind, std::uint32_t value, std::uint16_t type);

// Reads the symbol entry at a file position, changes it, writes it back.
template <class Change>
void changeEntry(std::string &bytes, std::size_t at, Change change)
{
    unsigned char *entry = reinterpret_cast<unsigned char *>(&bytes[at]);
    syment sym;
    decodeRecord(entry, sym);
    change(sym);
    encodeRecord(sym, entry);
}

// Appends the entries (their bytes, back to back) to the symbol table of an
// image at the start of the file, whose string table follows the table:
// f_nsyms grows by their number.
void appendEntries(std::string &bytes, const ImageRecord &record, const std::string &entries);

} // namespace toolmutate

#endif
