// Reading the compile record of an object (compilerecord.h) and checking it
// before any tool trusts it. The linker and the librarian both take objects
// through checkCompileRecord, and the linker's checks read the record
// through readCompileRecord: one reading, one set of rules. makeExecutable
// runs checkCompileRecord on an executable that carries one.
//
// A record is refused ("Error - Coff file 'x.o' has a damaged compile record:
// entry N ('.isr') ...") for entries out of their run, a second .tqcc,
// unknown option bits, an index past the entries before the record, at an
// aux entry or at a symbol of the wrong kind (by its type as the compiler
// writes it: a .call, .fn or .isr of a symbol of function type, a .bank or
// .keep of one of another, a .save of a section reference), an n_type the
// entry's kind does not have (a priority, an interface code whose low 15 bits
// are 0, any on the entries that have none), or one symbol recorded twice or
// two ways.
#ifndef COMPILERECORDREAD_H
#define COMPILERECORDREAD_H

#include <cstddef>
#include <cstdint>
#include <string>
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
    // A function of the file and what the ".fn" group tells of it: the
    // functions it calls or jumps to, the data objects it keeps in static
    // storage for its calls (static parameters, locals under -Ol+), and,
    // for an interrupt routine, the section references of its save= list.
    struct Function {
        std::uint32_t index = 0;
        std::vector<std::uint32_t> calls;
        std::vector<std::uint32_t> keeps;
        std::vector<std::uint32_t> saves;
    };
    std::vector<Function> functions;

    bool has(std::uint32_t option) const { return present && (options & option) != 0; }
    // The interface code of the symbol at that index (compilerecord.h).
    std::uint16_t interfaceOf(std::uint32_t index) const;
};

// Where the record's run of entries begins in the symbol table: the index of
// its ".tqcc" entry, or the table's size when the table ends without a
// record. The run is the table's tail: a ".tqcc" entry followed by nothing
// but entries of the record's other kinds, every one a symbol entry (not an
// aux entry) of the record's shape.
std::size_t compileRecordStart(const Coff &input);

// The input's record. False, with the reason in `fault` ("entry 63 ('.isr')
// names entry 4294967295, past the symbol table's 64 entries"), for a
// record that breaks a rule of compilerecord.h: an entry of the record's
// shape out of its run (before a ".tqcc", or without one), a second
// ".tqcc", an entry after the run, unknown option bits, an index past the
// entries before the record or at an aux entry, a symbol of another kind
// than the entry's (a ".call" of a variable, a register or a section, a
// ".bank" of a function), an n_type the entry's kind does not have (a
// priority that is none, an interface code of 0, any but 0 on the other
// entries but ".bank"), an entry of a function's group outside a group, a
// ".save" of a function that is no routine, and one symbol recorded twice
// or two ways. An input without a record reads
// as one without (present false), and true.
bool readCompileRecord(const Coff &input, CompileRecord &record, std::string &fault);

// The record of an input that checkCompileRecord passed.
CompileRecord readCompileRecord(const Coff &input);

// For the tools that take objects in (the linker and the librarian, beside
// Coff::verify) and the converters (Coff::makeExecutable): 1, or 0 after an
// error report naming the file and the entry.
int checkCompileRecord(const Coff &input);

#endif
