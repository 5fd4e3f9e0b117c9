// The checks of files that disagree on how they call and address each
// other (Linker::checkAgreement, linkagree.cpp), one module each. Each looks
// only at the code of inputs that carry a compile record (compilerecord.h),
// but for the references to the interrupt routines that records list: an
// object of another tool is otherwise linked as before. Each returns 1, or 0
// with a message that names both files.
#ifndef LINKAGREE_H
#define LINKAGREE_H

#include <cstdint>
#include <string>

#include "compilerecordread.h"

class Linker;
class LinkView;

// A function of one file called from another with its arguments passed
// another way: on the stack, or in the function's static parameter objects
// "#f:N" (-Ol+) (linkparams.cpp).
int checkParameterPassing(const LinkView &view, std::string &error);
// A symbol whose type holds program-memory pointers, seen by two files of
// different memory models (-ml) with pointers of other sizes
// (linkmodels.cpp).
int checkMemoryModels(const LinkView &view, std::string &error);
// A stack across a bank's end with code compiled without -ls that keeps
// FSR1 and FSR2 inside one bank (linkstack.cpp).
int checkStackBanks(const LinkView &view, const Linker &linker, std::string &error);
// A reference without a bank select (the access bank) to a symbol that
// lies outside the access bank (linkaccess.cpp).
int checkAccessReferences(const LinkView &view, const Linker &linker, std::string &error);
// An object that lies across a bank's end, reached by a file as one bank:
// its bank selected once for bytes in two banks (linkspans.cpp).
int checkBankReach(const LinkView &view, std::string &error);
// An interrupt routine called as a function, a high-priority one that the
// low-priority vector leads to, and one of another file that code no vector
// leads through jumps to or whose address any code or data takes; the
// references of every input count, one without a record too
// (linkinterrupts.cpp).
int checkInterruptRoutines(const LinkView &view, const Linker &linker, std::string &error);
// An interrupt routine that calls a function keeping static objects, which
// other code calls too, without saving the sections that hold them
// (linkroutineshares.cpp).
int checkRoutineShares(const LinkView &view, std::string &error);
// The interrupt routines that no code of the link leads to: a warning each
// (linkinterrupts.cpp).
void warnUnreachedRoutines(const LinkView &view);
// A variable that a file's varlocate pragma puts in a bank, or in one bank
// with others, placed elsewhere (linkvarlocate.cpp).
int checkVarlocateBanks(const LinkView &view, std::string &error);

// "compiled with OPTION", "compiled without OPTION", or "" for an input
// without a compile record.
std::string compiledText(const CompileRecord &record, std::uint32_t option, const char *text);

#endif
