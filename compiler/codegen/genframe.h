// Function frames: prologue and epilogue (with the context save of interrupt
// functions), returns, argument pushes, copies into the frame and the
// initialisation of automatic variables.
//
// The software stack grows upward and FSR1 addresses its first free byte;
// FSR2 is the frame pointer. With k = 1 (2 with the large stack), a
// function's frame is, from the bottom up: the parameters (pushed by the
// caller, low byte first, parameter 1 just below the saved frame pointer),
// the caller's frame pointer at FSR2 - k (FSR2L, then FSR2H with the large
// stack), the automatic variables from FSR2 up, and FSR1 above them. A result
// wider than 2 bytes is stored in the n bytes below the saved frame pointer
// and FSR0 is left on its first byte; 1- and 2-byte results go to PRODL and
// PRODH.
//
// The conventions of gendalvo16.h hold: x is a symbol with a byte offset and
// the statement's position comes last.
#ifndef GENFRAME_H
#define GENFRAME_H

#include <cstdint>

#include "sourcepos.h"
#include "symoffset.h"

struct IData;
struct SymtblEntry;

// The begin record, the interrupt context save and save list, the frame
// pointer and the room for the locals. A frame of 128 or more local bytes
// (beyond the signed byte that carries a local's offset to PLUSW2; the
// translation stops at 120), or negative counts, are the fatal internal
// diagnostic 100.
void genFunctionPrologue(SymtblEntry *function, int32_t paramBytes, int32_t localBytes, SourcePos pos);
// The mirror of the prologue, the return (RETURN 0, or RETFIE with the
// priority for an interrupt function), the end record, and the function's
// temporaries: an interrupt function's block is declared in its own section,
// an ordinary function's high-water mark joins the file-wide block; then the
// map and the mark start again.
void genFunctionEpilogue(SymtblEntry *function, int32_t paramBytes, int32_t localBytes, int32_t returnSize,
                         SourcePos pos);

// Returns: the value to PRODL / PRODH or to the return slot, then a branch
// to the function's exit label.
void genReturnW(SymtblEntry *label, SourcePos pos);
void genReturnLiteral8(int32_t k, SymtblEntry *label, SourcePos pos);
void genReturnVar16(SymOffset x, SymtblEntry *label, SourcePos pos);
void genReturnLiteral16(int32_t k, SymtblEntry *label, SourcePos pos);
void genReturnVar24(SymOffset x, SymtblEntry *label, SourcePos pos);
void genReturnLiteral24(int32_t k, SymtblEntry *label, SourcePos pos);
void genReturnVar32(SymOffset x, SymtblEntry *label, SourcePos pos);
void genReturnLiteral32(int32_t k, SymtblEntry *label, SourcePos pos);
void genReturnVarN(SymOffset x, int32_t n, SymtblEntry *label, SourcePos pos);
// The size bytes of the frame object at offset n from FSR2 into the return
// slot, high byte first (MOVFF INDF2 or PLUSW2 to POSTDEC0), then the branch.
void genReturnFrameObject(int32_t n, int32_t size, SymtblEntry *label, SourcePos pos);
// FSR0 := FSR2 - (1 + k): the last byte of the return slot.
void genLoadReturnSlot(SourcePos pos);

// Argument pushes through POSTINC1, low byte first.
void genPushW(SourcePos pos);
void genPushLiteral8(int32_t k, SourcePos pos);
void genPushLiteral16(int32_t k, SourcePos pos);
void genPushLiteral24(int32_t k, SourcePos pos);
void genPushLiteral32(int32_t k, SourcePos pos);
void genPushVar8(SymOffset x, SourcePos pos);
void genPushVar16(SymOffset x, SourcePos pos);
void genPushVar24(SymOffset x, SourcePos pos);
void genPushVar32(SymOffset x, SourcePos pos);
void genPushVarN(SymOffset x, int32_t n, SourcePos pos);
// The count bytes of the frame object at offset n from FSR2, and the count
// bytes from FSR0 on, pushed without a temporary.
void genPushFrameObject(int32_t n, int32_t count, SourcePos pos);
void genPushAtFsr0(int32_t count, SourcePos pos);
// frame(to + i) := frame(from + i) for i = 0 to count - 1, through FSR0; a
// destination that overlaps the source in part (members of a union) ends as
// a copy of the source's old contents.
void genCopyWithinFrame(int32_t from, int32_t to, int32_t count, SourcePos pos);

// frame(n + i) := x + i for i = 0 to count - 1: byte by byte for fewer than 4
// bytes at offset 0 or fewer than 8 elsewhere, else through FSR0.
void genCopyToFrame(int32_t n, SymOffset x, int32_t count, SourcePos pos);
// The automatic variable at frame offset n from its initial-value list
// (value bytes and bytes of addresses). Other item kinds are the fatal
// internal diagnostic 100.
void genInitAutoVariable(int32_t n, const IData *init, SourcePos pos);

#endif
