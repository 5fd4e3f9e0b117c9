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
// Every index names a symbol entry before the record, of the kind its entry
// needs: the function entries (".isr", ".fn", ".call") a symbol of function
// type (n_type's first derived type DT_FCN), the data entries (".bank",
// ".keep") one of another type, ".save" a section reference. An entry's
// n_type is the one its kind gives: a priority, an interface code whose low
// 15 bits are not all 0, a bank or group, and 0 for the others. No symbol
// has two entries of one kind (two ".call" entries of one group name two
// functions). The tools refuse an object that breaks one of these rules
// (compilerecordread.h).
#ifndef COMPILERECORD_H
#define COMPILERECORD_H

#include <cstdint>

namespace compilerecord {

constexpr const char kOptionsName[] = ".tqcc";
constexpr const char kInterfaceName[] = ".romptr";
constexpr const char kBankName[] = ".bank";
constexpr const char kIsrName[] = ".isr";
constexpr const char kFunctionName[] = ".fn";
constexpr const char kCallName[] = ".call";
constexpr const char kKeepName[] = ".keep";
constexpr const char kSaveName[] = ".save";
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

} // namespace compilerecord

#endif
