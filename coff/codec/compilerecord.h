// The record of what the compiler compiled an object with: the options that
// change how files call and address each other, per external symbol the
// sizes of the program-memory pointers its type holds, the interrupt
// routines, the banks of varlocate pragmas, and the calls, static objects
// and saved sections of the file's functions. The linker reads it to refuse
// files that disagree.
//
// The record is a run of entries at the end of the object's symbol table,
// each an ordinary symbol entry that every reader of the format passes by:
// section number N_DEBUG, storage class C_NULL, no aux entry, an inline name
// (so the string table is the same as without it). The linker leaves the run
// out of the executable it writes; an object without the run (written by
// another tool) is linked as any object is.
//
//   ".tqcc"     n_value: the option bits below; n_type 0. Only entries
//               of the kinds below follow it, to the end of the table; an
//               object has one ".tqcc" or none.
//   ".romptr"   one per external symbol (defined or referenced) whose type
//               holds a pointer to program memory or a function without a
//               prototype or with "...": n_value the index of the symbol's
//               entry, n_type its interface code (below). A symbol without
//               one has the code kInterfacePlain.
//   ".isr"      one per interrupt routine the file defines: n_value the
//               index of its entry, n_type kIsrHigh or kIsrLow.
//   ".bank"     one per variable whose bank the file's code takes from a
//               "#pragma varlocate" (and, for a varlocate of a section, per
//               variable of the file's own in that section): n_value the
//               index of the variable's entry, n_type the bank its code
//               takes it to lie in, or kBankGroup and a group number: the
//               variables of one group lie in one bank.
//   ".fn"       n_value: the index of a function the file defines (its
//               symbol entry, external or static) that may run, and opens
//               its group: the ".call", ".keep" and ".save" entries after
//               it, up to the next ".fn" or the table's end, tell of it.
//               One per function at most, and only for a function with
//               something to tell; the groups come last.
//   ".call"     n_value: the index of a function (defined here or
//               referenced) that the group's function calls or jumps to.
//   ".keep"     n_value: the index of a data object that the group's
//               function keeps in static storage for its calls and that no
//               other function shares: a parameter's object (static, or
//               under -Ol+: "#f:0" ...) or a local that -Ol+ made static.
//   ".save"     n_value: the index of the section reference (".NAME" for
//               the section NAME) of a section that the save= list of the
//               group's function, an interrupt routine, names.
// Every index names a symbol entry before the record, of a class (below)
// its kind may name; an entry's n_type lies in its kind's range; no symbol
// has two entries of one kind (two ".call" entries of one group name two
// functions). kKinds holds all of it, one row per kind: the reader
// (compilerecordread.h) checks by it, the compiler writes each entry
// through it, and the tools' mutation test draws and judges its damaged
// records by it. A new kind is a row there.
#ifndef COMPILERECORD_H
#define COMPILERECORD_H

#include <cstddef>
#include <cstdint>
#include <string>

#include "coffrecords.h"

namespace compilerecord {

constexpr std::uint8_t kStorageClass = 0;  // C_NULL
constexpr std::int16_t kSection = -2;     // N_DEBUG

// Option bits of the ".tqcc" entry.
constexpr std::uint32_t kLargeModel = 0x1;    // -ml: program-memory pointers of 3 bytes by default
constexpr std::uint32_t kStaticLocals = 0x2;  // -Ol+: parameters and locals static by default
constexpr std::uint32_t kAccessData = 0x4;    // -Oa+: data in the access bank by default
constexpr std::uint32_t kLargeStack = 0x8;    // -ls: FSR1 and FSR2 carried across a bank's end
constexpr std::uint32_t kKnownOptions = kLargeModel | kStaticLocals | kAccessData | kLargeStack;

// Interface code of a ".romptr" entry. The low 15 bits tell the sizes of
// the program-memory pointers the type holds, in the order a walk of the
// type meets them: for n of them (n up to 13) the bit 1 << n followed by n
// bits, 1 for a pointer of 3 bytes and 0 for one of 2; for more, 0x4000
// and a hash of the sizes. Two files that see one symbol with equal codes
// lay out its pointers alike. The top bit marks a function type without a
// prototype or with "...", whose arguments' sizes the type does not fix.
constexpr std::uint16_t kInterfacePlain = 1;  // no program-memory pointer
constexpr std::uint16_t kInterfaceOpen = 0x8000;

// The n_type of an ".isr" entry: the routine's priority.
constexpr std::uint16_t kIsrHigh = 1;
constexpr std::uint16_t kIsrLow = 2;

// The n_type of a ".bank" entry of a group.
constexpr std::uint16_t kBankGroup = 0x8000;

// The kinds of entries, in the order of kKinds.
enum class Kind : std::uint8_t { options, interface, isr, bank, function, call, keep, save };

// What a symbol entry is, as the compiler writes them: the classes of
// symbols that an entry may name (symbolClass).
enum class SymbolClass : std::uint8_t {
    function,        // an external function of the file: in a code section, of function type
    staticFunction,  // a static one
    functionRef,     // a referenced function
    variable,        // an external variable of the file: in udata or idata, of another type
    staticVariable,  // a static one
    variableRef,     // a referenced symbol of another type: a register, another file's variable
    sectionRef,      // a section reference ".NAME" (referenced, of no function type)
    externalOther,   // any other external symbol of a section or referenced: romdata, a label
    other            // locals, labels, debug entries, a section's symbol, ...
};

constexpr std::uint16_t classBit(SymbolClass c) { return static_cast<std::uint16_t>(1u << static_cast<unsigned>(c)); }

// What an entry's n_type holds; a refusal words each its own way.
enum class TypeMeaning : std::uint8_t {
    none,           // nothing: 0
    interfaceCode,  // an interface code (kInterfacePlain ...)
    priority,       // kIsrHigh or kIsrLow
    bank            // a bank, or kBankGroup and a group number
};

// Where an entry stands in the record and what its n_value holds.
enum class Place : std::uint8_t {
    head,       // the record's first entry, one per object; n_value the option bits
    record,     // any entry after the head; n_value a symbol's index, each symbol once
    groupHead,  // opens a function's group; n_value the function's index, each function once
    group       // in the group of the last groupHead before it; each symbol once per group
};

struct KindInfo {
    Kind kind;
    const char *tag;        // the entry's inline name
    Place place;
    std::uint16_t targets;  // the classBit of every class n_value may name (0: it names none)
    const char *target;     // that class as a refusal names it ("... which is no function")
    TypeMeaning type;
    // The n_types the kind has: those whose bits under typeMask lie in
    // [typeLow, typeHigh] (a mask of 0: every n_type).
    std::uint16_t typeMask, typeLow, typeHigh;
    // A group entry that only a routine's group (of a function an ".isr"
    // entry names) may hold: what it does, as its refusal words it; null
    // for the others.
    const char *routineOnly;
};

// The classes the kinds name, in sets.
constexpr std::uint16_t kExternalFunction = classBit(SymbolClass::function);
constexpr std::uint16_t kFunctions = kExternalFunction | classBit(SymbolClass::staticFunction);
constexpr std::uint16_t kFunctionRef = classBit(SymbolClass::functionRef);
constexpr std::uint16_t kVariables = classBit(SymbolClass::variable) | classBit(SymbolClass::staticVariable);
constexpr std::uint16_t kVariableRef = classBit(SymbolClass::variableRef);
constexpr std::uint16_t kSectionRef = classBit(SymbolClass::sectionRef);
constexpr std::uint16_t kExternals = kExternalFunction | kFunctionRef | classBit(SymbolClass::variable) |
                                     kVariableRef | kSectionRef | classBit(SymbolClass::externalOther);

// The n_type bits of an interface code that tell the pointers' sizes.
constexpr std::uint16_t kInterfaceSizes = static_cast<std::uint16_t>(~kInterfaceOpen);

// The kinds, one row each, in the order of Kind (and of the entries the
// compiler writes). A row: the kind, its tag, its place, the classes its
// n_value may name and their name in a refusal; then its n_type's meaning,
// mask, lowest and highest value, and routineOnly.
inline constexpr KindInfo kKinds[] = {
    {Kind::options, ".tqcc", Place::head, 0, "",
     TypeMeaning::none, 0xFFFF, 0, 0, nullptr},
    {Kind::interface, ".romptr", Place::record, kExternals, "external symbol",
     TypeMeaning::interfaceCode, kInterfaceSizes, 1, kInterfaceSizes, nullptr},
    {Kind::isr, ".isr", Place::record, kExternalFunction, "external function of the file",
     TypeMeaning::priority, 0xFFFF, kIsrHigh, kIsrLow, nullptr},
    {Kind::bank, ".bank", Place::record, kVariables | kVariableRef, "variable",
     TypeMeaning::bank, 0, 0, 0, nullptr},
    {Kind::function, ".fn", Place::groupHead, kFunctions, "function of the file",
     TypeMeaning::none, 0xFFFF, 0, 0, nullptr},
    {Kind::call, ".call", Place::group, kFunctions | kFunctionRef, "function",
     TypeMeaning::none, 0xFFFF, 0, 0, nullptr},
    {Kind::keep, ".keep", Place::group, kVariables, "data object of the file",
     TypeMeaning::none, 0xFFFF, 0, 0, nullptr},
    {Kind::save, ".save", Place::group, kSectionRef, "section reference",
     TypeMeaning::none, 0xFFFF, 0, 0, "lists a section saved by"},
};
constexpr std::size_t kKindCount = sizeof kKinds / sizeof kKinds[0];

constexpr const KindInfo &kindInfo(Kind kind) { return kKinds[static_cast<std::size_t>(kind)]; }

// The table's shape: every kind at its place in Kind, one head, first,
// every tag an inline name (1 to 8 characters), routineOnly on group
// entries alone.
constexpr bool wellFormed()
{
    for (std::size_t i = 0; i < kKindCount; ++i) {
        std::size_t length = 0;
        while (kKinds[i].tag[length] != '\0')
            ++length;
        if (static_cast<std::size_t>(kKinds[i].kind) != i || (kKinds[i].place == Place::head) != (i == 0) ||
            length == 0 || length > 8 || (kKinds[i].routineOnly != nullptr && kKinds[i].place != Place::group))
            return false;
    }
    return true;
}
static_assert(wellFormed(), "kKinds: one row per Kind in its order, the head first, inline tags");

// Whether an entry of the kind may name a symbol of that class, and may
// have that n_type.
constexpr bool mayName(const KindInfo &kind, SymbolClass c) { return (kind.targets & classBit(c)) != 0; }
constexpr bool typeFits(const KindInfo &kind, std::uint16_t type)
{
    return (type & kind.typeMask) >= kind.typeLow && (type & kind.typeMask) <= kind.typeHigh;
}

// The kind of an entry of the record's shape (an inline name of a kind,
// section N_DEBUG, storage class C_NULL, no aux entry), null for any other.
// The caller knows whether the entry is an aux entry.
const KindInfo *kindOfEntry(const syment &sym);
// The kind of that tag, null for a name no kind has.
const KindInfo *kindTagged(const std::string &tag);

// The symbol entry of a record entry of the kind.
syment recordEntry(const KindInfo &kind, std::uint32_t value, std::uint16_t type);

// The class of a symbol entry: sectionKind is scnKind of the section that
// holds it (SCN_UNKNOWN for none, or for a number no section has), name its
// name (which tells a section reference).
SymbolClass symbolClass(const syment &sym, int sectionKind, const std::string &name);

} // namespace compilerecord

#endif
