// Temporaries: the bytes of a temporary-data block that the code generator
// hands out to intermediate results, one statement at a time.
//
// A temporary is a byte range of a temporary-data symbol (a "tmp_" array of
// bytes in near RAM). The file-wide block serves every ordinary function of
// the unit and is declared at the end in the udata section ".tmpdata"
// (overlay, access); an interrupt function has a block of its own, which its
// prologue opens and its epilogue declares. The map below tells which bytes
// of the current block are in use; the selector frees a node's temporary
// once its reader has run (templife.h), empties the map after every
// statement tree, and the epilogue after every function.
//
// Around a call the temporaries that hold a value the statement still needs
// are pushed on the software stack (tempSaveLive) and popped back afterwards
// (tempRestoreSaved). The called function shares the block, so such a value
// would not survive the call otherwise. A temporary holds a value once code
// appended to the list refers to it (tempNoteReferences): until then it is
// only the place where a value will go, and there is nothing to keep.
//
// A call saves a temporary only when it holds a value, a rule application
// under way may still read it (one of the places selectorPendingPlaces gives
// lies in it), and no enclosing call keeps it on the stack already; the
// call's own result is left out. So calls nested n deep save O(n) bytes, not
// O(n^2): an outer call's result temporary holds nothing while its
// arguments' calls run. A value live across many calls (one at every level
// of t1 + (g() + (t2 + (g() + ...)))) is still saved by each of them.
#ifndef GENDALVOTMP_H
#define GENDALVOTMP_H

#include <cstdint>
#include <vector>

#include "sourcepos.h"
#include "symoffset.h"

struct OCode;
struct SymtblEntry;

// Entries of the temporary map: one per byte offset of the current block. An
// allocation must end below the last entry.
constexpr uint32_t kTempMapSize = 4096;

// One run of temporary bytes saved on the software stack around a call. The
// list is built newest first; the call node owns it until tempRestoreSaved.
struct SavedTemp {
    SymtblEntry *symbol;    // the block the run belongs to
    uint32_t offset;        // its first byte
    uint32_t count;         // its bytes
    SavedTemp *next;        // the run saved before it, or null
};

// Makes the file-wide temporary-data symbol and starts a unit: the map is
// empty and both high-water marks are 0.
void createTempDataSymbol();
// The block of the interrupt function being compiled, else the file-wide one.
SymtblEntry *getTempDataSymbol();
// Appends ".tmpdata" (shared 0, overlay 1, access 1) with the declaration of
// the file-wide block sized to the largest function's high-water mark, and
// brings back the udata section in force. Nothing when no function used
// temporaries, unless an interrupt function refers to the section
// (tempReferFileSection): then it is declared all the same, the block at
// its smallest, so that the link has the section even where no unit uses
// temporaries.
void genTempDataSection();
void tempReferFileSection();

// An interrupt function's own block: opened by its prologue, closed (null) by
// its epilogue; while open, getTempDataSymbol returns it.
void tempSetInterruptBlock(SymtblEntry *block);

// n consecutive free bytes, first fit; marks them used (one allocation, which
// holds no value yet), raises the high-water mark and returns the first
// offset. A run that would reach the last entry of
// the map is error 1304 (the values waiting at once in the statement's
// expression need too much), and the compilation is abandoned (ErrorJump);
// nothing is marked then.
uint32_t tempAlloc(uint32_t n);
// Marks n bytes from offset free; each must be in use and not kept on the
// stack by a call under way.
void tempFree(uint32_t offset, uint32_t n);
// Marks every byte free; the high-water mark stays.
void tempReset();
// How many times tempReset has run: a temporary taken before the last reset
// is free already.
uint32_t tempResetCount();
// 1 when the byte at offset is in use.
int tempInUse(uint32_t offset);

// Notes the temporaries of the current block that the instructions appended
// after `mark` (from the list's head when null) refer to: each allocation so
// referred to holds a value from then on. The selector calls it after every
// rule action with the list's tail from before the action.
void tempNoteReferences(const OCode *mark);
// 1 when the byte at offset is in use and its allocation holds a value.
int tempHoldsValue(uint32_t offset);

// The current function's high-water mark: the largest end offset handed out
// since it was last set to 0.
void tempSetHighWater(uint32_t value);
uint32_t tempGetHighWater();
// The file-wide block's size so far: the largest high-water mark of the
// ordinary functions ended so far.
uint32_t tempGetFileHighWater();
// Ends an ordinary function's use of the file-wide block: its high-water mark
// joins the file-wide one.
void tempEndFunction();

// Saves the temporaries a call must keep: every allocation of the current
// block that one of `wanted` lies in (the places the rule applications under
// way may still read), that holds a value and that no call under way has
// saved already (tempRestoreSaved has not brought it back yet: the value
// waits on the stack, and nothing until that call's end reads it). The
// resultSize bytes at resultOffset (pass -1 for none), the call's own result,
// are left out. The bytes are pushed in runs of consecutive offsets
// (MOVFF tmp+i,POSTINC1, runs in ascending order, each from its lowest byte);
// returns the runs, newest first.
SavedTemp *tempSaveLive(SourcePos pos, int32_t resultOffset, uint32_t resultSize,
                        const std::vector<SymOffset> &wanted);
// Pops the runs back (MOVF POSTDEC1,W, then the bytes newest first, the very
// first byte pushed through INDF1 so that FSR1 ends where the saves began)
// and frees the list; the bytes count as saved no more. Destroys W. Nothing
// for an empty list.
void tempRestoreSaved(SavedTemp *list, SourcePos pos);
// Frees a list without emitting anything; the bytes count as saved no more.
void tempFreeSaved(SavedTemp *list);
// Frees every run still saved: the lists of calls that a fatal diagnostic
// abandoned. Their nodes must not be used afterwards.
void tempReleaseSaved();

// 1 when the name begins with "tmp_", the names of temporary-data symbols.
int isTempSymbolName(const char *name);

#endif
