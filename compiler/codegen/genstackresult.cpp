// Structure results taken from the software stack (genstackresult.h).
#include "genstackresult.h"

#include <vector>

#include "cerror.h"
#include "genblockcopy.h"
#include "gencalls.h"
#include "gendalvo16.h"
#include "gendalvotmp.h"
#include "genframe.h"
#include "instdalvo.h"
#include "ltinstop.h"
#include "olayer.h"
#include "targetsymbols.h"
#include "tqassert.h"

namespace {

void movff(SymOffset src, SymOffset dst, SourcePos pos)
{
    ocAddInst(instMovff(src.sym, src.offset, dst.sym, dst.offset), pos);
    ocAddInst(instMovffWord2(src.sym, src.offset, dst.sym, dst.offset), pos);
}

// PLUSW reaches 128 bytes below its FSR.
constexpr int32_t kReach = 128;

// FSR1 down past the saves and the area (a value pushed whole may pass the
// 255 bytes one step moves).
void dropAll(const StackResult &r, SourcePos pos)
{
    int32_t n = savedTempBytes(r.saved) + r.area;
    if (n <= 3) {
        for (int32_t i = 0; i < n; ++i)
            ocAddInst(instFileOp(MOVF, tsPOSTDEC1, 0, DEST_W, ACCESS_BANK), pos);
        return;
    }
    for (; n > 0xFF; n -= 0xFF)
        genStackRetreat(0xFF, pos);
    genStackRetreat(n, pos);
}

}  // namespace

int32_t savedTempBytes(const SavedTemp *list)
{
    int32_t n = 0;
    for (const SavedTemp *run = list; run != nullptr; run = run->next)
        n += static_cast<int32_t>(run->count);
    return n;
}

void genStackResultTemps(StackResult &r, SourcePos pos)
{
    if (r.saved == nullptr)
        return;
    const int32_t saved = savedTempBytes(r.saved);
    if (saved + r.area > kReach) {
        cerror(1304);
        tempFreeSaved(r.saved);
        r.saved = nullptr;
        return;
    }
    // The runs were pushed oldest first, each from its lowest byte.
    std::vector<const SavedTemp *> runs;
    for (const SavedTemp *run = r.saved; run != nullptr; run = run->next)
        runs.insert(runs.begin(), run);
    int32_t distance = saved + r.area;
    for (const SavedTemp *run : runs) {
        for (uint32_t i = 0; i < run->count; ++i, --distance) {
            emitMovlw(-distance, pos);
            movff(symAt(tsPLUSW1), symAt(run->symbol, static_cast<int32_t>(run->offset + i)), pos);
        }
    }
    // The bytes stay on the stack until the consumer drops them; the list
    // is done with.
    tempFreeSaved(r.saved);
    r.saved = nullptr;
    r.area += saved;
}

void genStackResultToFrame(StackResult &r, int32_t n, SourcePos pos)
{
    genStackResultTemps(r, pos);
    for (int32_t i = 0; i < r.size; ++i)
        movff(symAt(tsPOSTINC0), genFrameSelect(n + i, pos), pos);
    dropAll(r, pos);
}

void genStackResultToObject(StackResult &r, SymOffset x, SourcePos pos)
{
    genStackResultTemps(r, pos);
    for (int32_t i = 0; i < r.size; ++i)
        movff(symAt(tsPOSTINC0), symPlus(x, i), pos);
    dropAll(r, pos);
}

namespace {

// The saved temporaries back, then FSR0 on byte `offset` of the result.
void startPart(StackResult &r, int32_t offset, int32_t size, SourcePos pos)
{
    TQ_ASSERT(offset >= 0 && size >= 1 && offset + size <= r.size);
    genStackResultTemps(r, pos);
    if (offset > 0) {
        emitMovlw(offset, pos);
        ocAddInst(instFileOp(ADDWF, tsFSR0L, 0, DEST_F, ACCESS_BANK), pos);
        emitMovlw(0, pos);
        ocAddInst(instFileOp(ADDWFC, tsFSR0H, 0, DEST_F, ACCESS_BANK), pos);
    }
}

}  // namespace

void genStackResultPart(StackResult &r, int32_t offset, int32_t size, SymOffset x, SourcePos pos)
{
    startPart(r, offset, size, pos);
    for (int32_t i = 0; i < size; ++i)
        movff(symAt(tsPOSTINC0), symPlus(x, i), pos);
    dropAll(r, pos);
}

void genStackResultPartToFrame(StackResult &r, int32_t offset, int32_t size, int32_t n, SourcePos pos)
{
    startPart(r, offset, size, pos);
    for (int32_t i = 0; i < size; ++i)
        movff(symAt(tsPOSTINC0), genFrameSelect(n + i, pos), pos);
    dropAll(r, pos);
}

namespace {

// The saved temporaries back, then FSR0 on byte `offset` + the 2-byte index
// of the result.
void startElement(StackResult &r, int32_t offset, SymOffset index, SourcePos pos)
{
    genStackResultTemps(r, pos);
    // FSR0 := FSR1 - result + offset + index: the result's top lies right
    // below FSR1.
    const int32_t distance = offset - r.size;
    genFsr0FromFsr1(distance, pos);
    ocAddInst(instFileOp(MOVF, index.sym, index.offset, DEST_W, ACCESS_BANK), pos);
    ocAddInst(instFileOp(ADDWF, tsFSR0L, 0, DEST_F, ACCESS_BANK), pos);
    ocAddInst(instFileOp(MOVF, index.sym, index.offset + 1, DEST_W, ACCESS_BANK), pos);
    ocAddInst(instFileOp(ADDWFC, tsFSR0H, 0, DEST_F, ACCESS_BANK), pos);
}

// The `size` bytes at FSR0, which lie in the call's area, moved down onto
// its first byte as the next argument, FSR1 right above them.
void partDownAsArgument(StackResult &r, int32_t size, SourcePos pos)
{
    if (r.area > kReach) {
        // The area's first byte is out of reach below FSR1: the part pushed
        // again on top, then read back from there (within reach) onto that
        // first byte through FSR0, and FSR1 down past the rest. Every byte
        // is read below FSR1.
        if (size > kReach) {
            cerror(1304);
            return;
        }
        for (int32_t i = 0; i < size; ++i)
            movff(symAt(tsPOSTINC0), symAt(tsPOSTINC1), pos);
        genFsr0FromFsr1(-(r.area + size), pos);
        genCopyBelowFsr1(copyAtFsr0(), size, pos);
        for (int32_t n = r.area; n > 0; n -= 0xFF)
            genStackRetreat(n > 0xFF ? 0xFF : n, pos);
        return;
    }
    // Downward, lowest byte first: the part lies above its place, so a
    // byte is read before the move reaches it.
    for (int32_t i = 0; i < size; ++i) {
        emitMovlw(i - r.area, pos);
        movff(symAt(tsPOSTINC0), symAt(tsPLUSW1), pos);
    }
    const int32_t above = r.area - size;  // bytes past the part, dropped
    if (above <= 3) {
        for (int32_t i = 0; i < above; ++i)
            ocAddInst(instFileOp(MOVF, tsPOSTDEC1, 0, DEST_W, ACCESS_BANK), pos);
        return;
    }
    genStackRetreat(above, pos);
}

}  // namespace

void genStackResultElement(StackResult &r, int32_t offset, SymOffset index, int32_t size, SymOffset x,
                           SourcePos pos)
{
    startElement(r, offset, index, pos);
    for (int32_t i = 0; i < size; ++i)
        movff(symAt(tsPOSTINC0), symPlus(x, i), pos);
    dropAll(r, pos);
}

void genStackResultElementAsArgument(StackResult &r, int32_t offset, SymOffset index, int32_t size, SourcePos pos)
{
    startElement(r, offset, index, pos);
    partDownAsArgument(r, size, pos);
}

void genStackResultElementToFrame(StackResult &r, int32_t offset, SymOffset index, int32_t size, int32_t n,
                                  SourcePos pos)
{
    startElement(r, offset, index, pos);
    for (int32_t i = 0; i < size; ++i)
        movff(symAt(tsPOSTINC0), genFrameSelect(n + i, pos), pos);
    dropAll(r, pos);
}

namespace {

// The element moved down onto the first byte of the saves, FSR1 right above
// it: then it is a result of its own size, read below FSR1 at constant
// distances. False (error 1304 given) when the area is out of reach.
bool elementDown(StackResult &r, int32_t offset, SymOffset index, int32_t size, StackResult &element,
                 SourcePos pos)
{
    startElement(r, offset, index, pos);
    element.size = size;
    element.saved = nullptr;
    if (r.area > kReach) {
        // Out of reach below FSR1: the element pushed again on top, a result
        // whose area takes the rest too, dropped with it.
        if (size > kReach) {
            cerror(1304);
            return false;
        }
        for (int32_t i = 0; i < size; ++i)
            movff(symAt(tsPOSTINC0), symAt(tsPOSTINC1), pos);
        element.area = r.area + size;
        return true;
    }
    partDownAsArgument(r, size, pos);
    element.area = size;
    return true;
}

}  // namespace

void genStackResultElementThroughPointer(StackResult &r, int32_t offset, SymOffset index, int32_t size, SymOffset p,
                                         SourcePos pos)
{
    StackResult element;
    if (elementDown(r, offset, index, size, element, pos))
        genStackResultThroughPointer(element, p, pos);
}

void genStackResultElementReturn(StackResult &r, int32_t offset, SymOffset index, int32_t size, SymtblEntry *label,
                                 SourcePos pos)
{
    StackResult element;
    if (elementDown(r, offset, index, size, element, pos))
        genStackResultReturn(element, label, pos);
}

void genStackResultPartThroughPointer(StackResult &r, int32_t offset, int32_t size, SymOffset p, SourcePos pos)
{
    TQ_ASSERT(offset >= 0 && size >= 1 && offset + size <= r.size);
    genStackResultTemps(r, pos);
    if (r.size > kReach) {
        // Only a value pushed whole is so large (a call's is at most 120
        // bytes): the part pushed again on top and read from there.
        genCopyBelowFsr1(copyThroughPointer(p), size, r.size - offset, pos);
        dropAll(r, pos);
        return;
    }
    movff(p, symAt(tsFSR0L), pos);
    movff(symPlus(p, 1), symAt(tsFSR0H), pos);
    for (int32_t i = 0; i < size; ++i) {
        emitMovlw(offset + i - r.size, pos);
        movff(symAt(tsPLUSW1), symAt(tsPOSTINC0), pos);
    }
    dropAll(r, pos);
}

void genStackResultThroughPointer(StackResult &r, SymOffset p, SourcePos pos)
{
    genStackResultTemps(r, pos);
    if (r.size > kReach) {
        // Only a value pushed whole is so large (a call's is at most 120
        // bytes): its parts in reach one after the other.
        genCopyBelowFsr1(copyThroughPointer(p), r.size, pos);
        dropAll(r, pos);
        return;
    }
    movff(p, symAt(tsFSR0L), pos);
    movff(symPlus(p, 1), symAt(tsFSR0H), pos);
    for (int32_t i = 0; i < r.size; ++i) {
        emitMovlw(i - r.size, pos);
        movff(symAt(tsPLUSW1), symAt(tsPOSTINC0), pos);
    }
    dropAll(r, pos);
}

void genStackResultPartAsArgument(StackResult &r, int32_t offset, int32_t size, SourcePos pos)
{
    startPart(r, offset, size, pos);
    partDownAsArgument(r, size, pos);
}

void genStackResultAsArgument(StackResult &r, SourcePos pos)
{
    genStackResultTemps(r, pos);
    const int32_t below = r.area - r.size;  // bytes between the result and its place
    if (below == 0)
        return;
    if (r.area > kReach) {
        cerror(1304);
        return;
    }
    // Downward, lowest byte first: a byte is read before the move reaches it.
    for (int32_t i = 0; i < r.size; ++i) {
        emitMovlw(i - r.area, pos);
        movff(symAt(tsPOSTINC0), symAt(tsPLUSW1), pos);
    }
    if (below <= 3) {
        for (int32_t i = 0; i < below; ++i)
            ocAddInst(instFileOp(MOVF, tsPOSTDEC1, 0, DEST_W, ACCESS_BANK), pos);
        return;
    }
    genStackRetreat(below, pos);
}

namespace {

// FSR0 back on the first byte of the result it has just been read past.
void backToResult(const StackResult &r, SourcePos pos)
{
    const int32_t back = -r.size;
    emitMovlw(back & 0xFF, pos);
    ocAddInst(instFileOp(ADDWF, tsFSR0L, 0, DEST_F, ACCESS_BANK), pos);
    emitMovlw((back >> 8) & 0xFF, pos);
    ocAddInst(instFileOp(ADDWFC, tsFSR0H, 0, DEST_F, ACCESS_BANK), pos);
}

}  // namespace

void genStackResultCopyKept(const StackResult &r, SymOffset x, SourcePos pos)
{
    for (int32_t i = 0; i < r.size; ++i)
        movff(symAt(tsPOSTINC0), symPlus(x, i), pos);
    backToResult(r, pos);
}

void genStackResultCopyKeptToFrame(const StackResult &r, int32_t n, SourcePos pos)
{
    for (int32_t i = 0; i < r.size; ++i)
        movff(symAt(tsPOSTINC0), genFrameSelect(n + i, pos), pos);
    backToResult(r, pos);
}

void genStackResultCopyKeptThroughPointer(StackResult &r, SymOffset p, SourcePos pos)
{
    genStackResultTemps(r, pos);
    if (r.size > kReach) {
        genPushedCopyKept(copyThroughPointer(p), r.size, pos);
        return;
    }
    movff(p, symAt(tsFSR0L), pos);
    movff(symPlus(p, 1), symAt(tsFSR0H), pos);
    for (int32_t i = 0; i < r.size; ++i) {
        emitMovlw(i - r.size, pos);
        movff(symAt(tsPLUSW1), symAt(tsPOSTINC0), pos);
    }
    genFsr0FromFsr1(-r.size, pos);
}

void genPushedCopyKept(const CopyTarget &to, int32_t size, SourcePos pos)
{
    genCopyBelowFsr1(to, size, pos);
    genFsr0FromFsr1(-size, pos);
}

namespace {

// The element moved down and FSR0 on its first byte, right below FSR1.
bool elementDownAtFsr0(StackResult &r, int32_t offset, SymOffset index, int32_t size, StackResult &element,
                       SourcePos pos)
{
    if (!elementDown(r, offset, index, size, element, pos))
        return false;
    genFsr0FromFsr1(-size, pos);
    return true;
}

}  // namespace

void genStackResultElementCopyKept(StackResult &r, int32_t offset, SymOffset index, int32_t size, SymOffset x,
                                   SourcePos pos)
{
    StackResult element;
    if (elementDownAtFsr0(r, offset, index, size, element, pos))
        genStackResultCopyKept(element, x, pos);
}

void genStackResultElementCopyKeptToFrame(StackResult &r, int32_t offset, SymOffset index, int32_t size, int32_t n,
                                          SourcePos pos)
{
    StackResult element;
    if (elementDownAtFsr0(r, offset, index, size, element, pos))
        genStackResultCopyKeptToFrame(element, n, pos);
}

void genStackResultReturn(StackResult &r, SymtblEntry *label, SourcePos pos)
{
    genStackResultTemps(r, pos);
    genLoadReturnSlot(pos);
    for (int32_t i = r.size - 1; i >= 0; --i) {
        emitMovlw(i - r.size, pos);
        movff(symAt(tsPLUSW1), symAt(i == 0 ? tsINDF0 : tsPOSTDEC0), pos);
    }
    dropAll(r, pos);
    genJump(label, pos);
}
