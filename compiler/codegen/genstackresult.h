// A structure or union that a call returns, taken from the software stack
// where the callee stored it, without a copy in the temporary-data block.
//
// After such a call (genCallDirect or genCallIndirect keeping the result)
// the stack holds, from where the call began upward: the temporaries the
// call saved (`saved`, newest run first), the call's own area (`area`
// bytes: the larger of the arguments and the result), whose top `size`
// bytes are the result, and FSR1 right above. FSR0 is on the result's
// first byte. Every byte is read below FSR1, so an interrupt that pushes
// onto the stack meanwhile overwrites nothing the statement still needs.
//
// A consumer first reads the saved temporaries back (genStackResultTemps),
// then takes the result, and last moves FSR1 down past what is left.
//
// The result goes where it is used (the frame, through a pointer, the next
// argument, the return slot), or only a part of it: the part a member
// designates, or the element a variable index reads (FSR0 from FSR1, the
// offset and the index), moved down onto the area's first byte where it
// goes on through a pointer or into the return slot, when the frame has no
// room to hold the whole. An assignment of the result to a volatile object
// copies it there and leaves it on the stack, FSR0 back on its first byte
// (genStackResultCopyKept), for its consumer to take as the assignment's
// value; one through a computed address reads the saves back first, the
// pointer among them, and leaves them below the area for the consumer to
// drop (genStackResultCopyKeptThroughPointer). An assignment whose value
// goes on the stack from a source of any other kind pushes the source whole,
// copies it into the target and keeps it, a result of its own size with
// nothing saved below it (genPushedCopyKept): such a value may pass 128
// bytes, and its consumers take it in parts (a part or an element pushed
// again on top where PLUSW1 cannot reach its place).
#ifndef GENSTACKRESULT_H
#define GENSTACKRESULT_H

#include <cstdint>

#include "genblockcopy.h"
#include "sourcepos.h"
#include "symoffset.h"

struct SavedTemp;
struct SymtblEntry;

struct StackResult {
    int32_t size;       // bytes of the result
    int32_t area;       // bytes of the call's area, at least size
    SavedTemp *saved;   // the temporaries saved below the area, or null
};

// The bytes of a saved-run list.
int32_t savedTempBytes(const SavedTemp *list);

// Reads the saved temporaries back from where they lie (MOVFF PLUSW1 with
// W the distance from FSR1; FSR1 stays) and frees the list. Destroys W. A
// distance past 128 bytes is error 1304 (nothing emitted).
void genStackResultTemps(StackResult &r, SourcePos pos);
// The result into the frame at offset n from FSR2 (MOVFF POSTINC0 to INDF2
// or PLUSW2), then FSR1 down past the saves and the area.
void genStackResultToFrame(StackResult &r, int32_t n, SourcePos pos);
// The result into the named object x (MOVFF POSTINC0, each byte written
// once), then FSR1 down past the saves and the area.
void genStackResultToObject(StackResult &r, SymOffset x, SourcePos pos);
// The result through the 2-byte pointer p (FSR0 loaded from it), then FSR1
// down past the saves and the area.
void genStackResultThroughPointer(StackResult &r, SymOffset p, SourcePos pos);
// The result as the next argument of the call being built: moved down onto
// the first byte of the saves (nothing to move when there are no saves and
// the area is the result), and FSR1 right above it.
void genStackResultAsArgument(StackResult &r, SourcePos pos);
// The part of the result `offset` bytes on, `size` bytes of it, into x,
// then FSR1 down past the saves and the area: a member read from the
// result, copied without the rest.
void genStackResultPart(StackResult &r, int32_t offset, int32_t size, SymOffset x, SourcePos pos);
// The same part into the frame at offset n from FSR2, or through the
// 2-byte pointer p.
void genStackResultPartToFrame(StackResult &r, int32_t offset, int32_t size, int32_t n, SourcePos pos);
void genStackResultPartThroughPointer(StackResult &r, int32_t offset, int32_t size, SymOffset p, SourcePos pos);
// The same part as the next argument of the call being built: moved down
// onto the first byte of the saves, FSR1 right above it.
void genStackResultPartAsArgument(StackResult &r, int32_t offset, int32_t size, SourcePos pos);
// The `size` bytes at `offset` + the 2-byte index (a value in the access
// bank) into x, FSR1 then down past the saves and the area: an element read
// at a variable index.
void genStackResultElement(StackResult &r, int32_t offset, SymOffset index, int32_t size, SymOffset x,
                           SourcePos pos);
// The result copied into x (MOVFF POSTINC0, each byte written once) and
// left where it lies, FSR0 back on its first byte: an assignment to a
// volatile object whose value the statement goes on to take from the stack.
void genStackResultCopyKept(const StackResult &r, SymOffset x, SourcePos pos);
// The same into the frame at offset n from FSR2.
void genStackResultCopyKeptToFrame(const StackResult &r, int32_t n, SourcePos pos);
// The saved temporaries read back (the 2-byte pointer p among them, r.area
// grown by their bytes, which stay below the area for the consumer to
// drop), the result copied through p and left where it lies, FSR0 on its
// first byte: an assignment through a computed address whose value the
// statement goes on to take from the stack.
void genStackResultCopyKeptThroughPointer(StackResult &r, SymOffset p, SourcePos pos);
// A structure just pushed whole (the top `size` bytes below FSR1, nothing
// saved below it) copied into the target (genCopyBelowFsr1) and left where
// it lies, FSR0 on its first byte: an assignment whose value the statement
// goes on to take from the stack, a result of its own size.
void genPushedCopyKept(const CopyTarget &to, int32_t size, SourcePos pos);

// The element of `size` bytes at byte `offset` + the 2-byte index of the
// result moved down onto the first byte of the saves (FSR1 right above it),
// copied into x (into frame bytes n..) and kept: FSR0 on its first byte, a
// result of its own size that the consumer takes and drops. A distance past
// 128 bytes is error 1304.
void genStackResultElementCopyKept(StackResult &r, int32_t offset, SymOffset index, int32_t size, SymOffset x,
                                   SourcePos pos);
void genStackResultElementCopyKeptToFrame(StackResult &r, int32_t offset, SymOffset index, int32_t size, int32_t n,
                                          SourcePos pos);
// The same element as the next argument of the call being built: moved
// down onto the first byte of the saves, FSR1 right above it.
void genStackResultElementAsArgument(StackResult &r, int32_t offset, SymOffset index, int32_t size, SourcePos pos);
// The same element into the frame at offset n from FSR2, through the 2-byte
// pointer p (moved down onto the first byte of the saves first), or into
// the current function's return slot (so too), then FSR1 down past it all.
void genStackResultElementToFrame(StackResult &r, int32_t offset, SymOffset index, int32_t size, int32_t n,
                                  SourcePos pos);
void genStackResultElementThroughPointer(StackResult &r, int32_t offset, SymOffset index, int32_t size, SymOffset p,
                                         SourcePos pos);
void genStackResultElementReturn(StackResult &r, int32_t offset, SymOffset index, int32_t size, SymtblEntry *label,
                                 SourcePos pos);
// The result into the current function's return slot (FSR0 ends on its
// first byte), FSR1 down past the saves and the area, then a branch to the
// function's exit label.
void genStackResultReturn(StackResult &r, SymtblEntry *label, SourcePos pos);

#endif
