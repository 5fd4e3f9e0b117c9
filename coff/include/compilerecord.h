// The record of what the compiler compiled an object with: the options that
// change how files call and address each other, and, per external symbol,
// the sizes of the program-memory pointers its type holds. The linker reads
// it to refuse files that disagree.
//
// The record is a run of entries at the end of the object's symbol table,
// each an ordinary symbol entry that every reader of the format passes by:
// section number N_DEBUG, storage class C_NULL, no aux entry, an inline name
// (so the string table is the same as without it). The linker leaves the run
// out of the executable it writes; an object without the run (written by
// another tool) is linked as any object is.
//
//   ".tqcc"     n_value: the option bits below; n_type 0. Only ".romptr",
//               ".isr" and ".bank" entries follow it, to the end of the
//               table.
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
#ifndef COMPILERECORD_H
#define COMPILERECORD_H

#include <cstdint>

namespace compilerecord {

constexpr const char kOptionsName[] = ".tqcc";
constexpr const char kInterfaceName[] = ".romptr";
constexpr const char kBankName[] = ".bank";
constexpr const char kIsrName[] = ".isr";
constexpr std::uint8_t kStorageClass = 0;  // C_NULL
constexpr std::int16_t kSection = -2;     // N_DEBUG

// Option bits of the ".tqcc" entry.
constexpr std::uint32_t kLargeModel = 0x1;    // -ml: program-memory pointers of 3 bytes by default
constexpr std::uint32_t kStaticLocals = 0x2;  // -Ol+: parameters and locals static by default
constexpr std::uint32_t kAccessData = 0x4;    // -Oa+: data in the access bank by default
constexpr std::uint32_t kLargeStack = 0x8;    // -ls: FSR1 and FSR2 carried across a bank's end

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
