// Call sequences: the live temporaries saved around a call, room for a
// result wider than the arguments, the call itself (direct, or through a
// function pointer by a stub) and the copy of the result; branches by count
// and to labels; moves of the software stack pointer.
//
// The call rules use them in this order: genCallBegin as the in-action
// (after the called address is reduced, before the arguments are pushed),
// the argument pushes (genframe.h), then genCallDirect or genCallIndirect and
// tempRestoreSaved in the post-action.
//
// A result of 1 byte comes back in PRODL, of 2 bytes in PRODL (low) and
// PRODH; a wider one in the stack bytes below the callee's frame, with FSR0
// on its first byte.
#ifndef GENCALLS_H
#define GENCALLS_H

#include <cstdint>
#include <vector>

#include "sourcepos.h"
#include "symoffset.h"

struct PcodellNode;
struct SymtblEntry;

// Saves the temporaries that hold a value the statement reads after the call
// (tempSaveLive over the places of the rule applications under way,
// selectorPendingPlaces), except the call's own result temporary (its
// destination when that lies in the current temporary-data block), into the
// node's saved-run list; then reserves the result's room. Outside the
// selector's reduction nothing is under way and nothing is saved.
void genCallBegin(PcodellNode *call, int32_t resultSize);
// genCallBegin with the places to keep given.
void sGenCallBegin(PcodellNode *call, int32_t resultSize, const std::vector<SymOffset> &wanted);
// For a result wider than 2 bytes and the arguments: the missing bytes on
// the stack (MOVF POSTINC1,W up to 3 times, else genStackAdvance).
void sReserveResultSpace(int32_t argBytes, int32_t resultSize, SourcePos pos);
// CALL f,0, then sGenCallEnd. A null destination symbol means none.
// keepOnStack leaves the arguments and a result wider than 2 bytes on the
// stack for the consumer (genstackresult.h): no copy, no pop.
void genCallDirect(SymOffset function, int32_t argBytes, SymOffset dest, int32_t resultSize, SourcePos pos,
                   bool keepOnStack = false);
// A call through the function pointer x (2 bytes when near is not 0, else 3)
// by a stub that writes PCL, reached with RCALL; all of it at the inline-
// assembly level so that the optimizer leaves it alone. A near pointer on a
// device above 64 KB also clears PCLATU.
void genCallIndirect(SymOffset x, int32_t near, int32_t argBytes, SymOffset dest, int32_t resultSize,
                     SourcePos pos, bool keepOnStack = false);
// The result into the destination (1 byte from PRODL, 2 bytes high byte
// first, wider through POSTINC0), then the call's stack bytes popped: the
// larger of the arguments and a result wider than 2 bytes.
void sGenCallEnd(int32_t argBytes, SymOffset dest, int32_t resultSize, SourcePos pos);

// An unconditional branch over n instructions (literal count) and one to a
// label.
void genBranchOffset(int32_t n, SourcePos pos);
void genJump(SymtblEntry *label, SourcePos pos);

// FSR1 += n and FSR1 -= n through W (MOVLW n; ADDWF or SUBWF FSR1L); with the
// large stack the carry or borrow reaches FSR1H. n is a byte.
void genStackAdvance(int32_t n, SourcePos pos);
void genStackRetreat(int32_t n, SourcePos pos);

#endif
