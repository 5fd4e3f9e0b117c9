// The compile record of an input (compilerecord.h): the options the compiler
// compiled it with and the interface codes of its external symbols. An
// input that another tool wrote has none.
#ifndef LINKRECORD_H
#define LINKRECORD_H

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <utility>
#include <vector>

#include "coff.h"

struct CompileRecord {
    bool present = false;
    std::uint32_t options = 0;
    // Symbol index -> interface code of the symbols that have one.
    std::unordered_map<std::uint32_t, std::uint16_t> interfaces;
    // Symbol index -> the bank its code takes a variable to lie in, or
    // kBankGroup and its group (the ".bank" entries, in their order).
    std::vector<std::pair<std::uint32_t, std::uint16_t>> banks;
    // Symbol index -> the priority of an interrupt routine (kIsrHigh, kIsrLow).
    std::unordered_map<std::uint32_t, std::uint16_t> routines;

    bool has(std::uint32_t option) const { return present && (options & option) != 0; }
    // The interface code of the symbol at that index (compilerecord.h).
    std::uint16_t interfaceOf(std::uint32_t index) const;
};

// Where the record's run of entries begins in the symbol table: the index of
// its ".tqcc" entry, or the table's size when the table ends without a
// record. The run is the table's tail: a ".tqcc" entry followed by nothing
// but ".romptr", ".isr" and ".bank" entries, every one a symbol entry (not
// an aux entry) of the record's kind.
std::size_t compileRecordStart(const Coff &input);

CompileRecord readCompileRecord(const Coff &input);

#endif
