// The temporary map, the temporary-data blocks and the saves of live
// temporaries around calls.
#include "gendalvotmp.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <unordered_set>

#include "cerror.h"
#include "coffwriter.h"
#include "driver.h"
#include "instdalvo.h"
#include "ltinstop.h"
#include "olayer.h"
#include "symtbl.h"
#include "targetsymbols.h"
#include "tqassert.h"
#include "type.h"

namespace {

// One byte per offset of the current block: 0 free, 1 in use.
unsigned char sTempMap[kTempMapSize];
// Per byte in use: the first offset of the allocation it belongs to.
uint16_t sAllocStart[kTempMapSize];
// At an allocation's first offset: its length, and 1 once code refers to it
// (it holds a value from then on).
uint16_t sAllocLength[kTempMapSize];
unsigned char sHolds[kTempMapSize];
// Per byte: 1 while a call under way keeps it saved on the stack.
unsigned char sSaved[kTempMapSize];
// Every entry from here on is free: the end of the highest run allocated
// since the map was last cleared. The scans of the map stop here.
uint32_t sMapTop = 0;
// Incremented by every tempReset: what was taken before it is gone.
uint32_t sResets = 0;
uint32_t sHighWater = 0;        // the current function's
uint32_t sFileHighWater = 0;    // the file-wide block's size so far
SymtblEntry *sFileBlock = nullptr;
SymtblEntry *sInterruptBlock = nullptr;
bool sFileSectionReferred = false;  // an interrupt function saves ".tmpdata"
// Every SavedTemp record not freed yet: a fatal diagnostic between a call's
// saves and its restore leaves its list behind.
std::unordered_set<SavedTemp *> sLiveRuns;

void add(Instruction *ins, SourcePos pos) { ocAddInst(ins, pos); }

void movff(SymtblEntry *src, int32_t srcOffset, SymtblEntry *dst, int32_t dstOffset, SourcePos pos)
{
    add(instMovff(src, srcOffset, dst, dstOffset), pos);
    add(instMovffWord2(src, srcOffset, dst, dstOffset), pos);
}

SavedTemp *newSavedTemp(SymtblEntry *symbol, uint32_t offset, SavedTemp *next)
{
    SavedTemp *run = new (std::nothrow) SavedTemp{symbol, offset, 0, next};
    try {
        if (run != nullptr)
            sLiveRuns.insert(run);
    } catch (const std::bad_alloc &) {
        delete run;
        run = nullptr;
    }
    if (run == nullptr) {
        tempFreeSaved(next);
        cerror(101);
    }
    return run;
}

// A run leaves the stack (restored or dropped): its bytes are not saved any
// more.
void deleteRun(SavedTemp *run)
{
    if (run->symbol == getTempDataSymbol()) {
        for (uint32_t i = 0; i < run->count && run->offset + i < kTempMapSize; ++i)
            sSaved[run->offset + i] = 0;
    }
    sLiveRuns.erase(run);
    delete run;
}

// The allocation the byte at offset belongs to, as its first offset; -1 for
// a free byte or one outside the map.
int32_t allocationOf(int64_t offset)
{
    if (offset < 0 || offset >= sMapTop || sTempMap[offset] == 0)
        return -1;
    return sAllocStart[offset];
}

} // namespace

void createTempDataSymbol()
{
    sFileBlock = newTemporary(0);
    sInterruptBlock = nullptr;
    tempReset();
    sHighWater = 0;
    sFileHighWater = 0;
    sFileSectionReferred = false;
}

SymtblEntry *getTempDataSymbol()
{
    return sInterruptBlock != nullptr ? sInterruptBlock : sFileBlock;
}

void tempSetInterruptBlock(SymtblEntry *block)
{
    sInterruptBlock = block;
}

void tempReferFileSection() { sFileSectionReferred = true; }

void genTempDataSection()
{
    if ((sFileHighWater == 0 && !sFileSectionReferred) || sFileBlock == nullptr)
        return;
    sFileBlock->data.var.type->data.array.count = sFileHighWater;
    const SourcePos none = makeSourcePos(0, "");
    ocSaveSection(OC_SECTION_UDATA);
    ocAddSection(OC_SECTION_UDATA, ".tmpdata", 0, 1, 1, 0, 0, none);
    ocAddDecl(sFileBlock, nullptr, none);
    ocRestoreSection(OC_SECTION_UDATA);
}

uint32_t tempAlloc(uint32_t n)
{
    // First fit: a run of n free entries; the run must end below the last
    // entry of the map.
    uint32_t offset = 0;
    uint32_t run = 0;
    while (offset + run < kTempMapSize && run < n) {
        if (sTempMap[offset + run] != 0) {
            offset += run + 1;
            run = 0;
        } else {
            ++run;
        }
    }
    if (run < n || static_cast<uint64_t>(offset) + n >= kTempMapSize) {
        // The values an expression keeps waiting at once can need more than
        // the block holds. Its code cannot be made, and the code generation
        // ends.
        cerrorEnd(1304);
    }
    std::memset(sTempMap + offset, 1, n);
    for (uint32_t i = 0; i < n; ++i)
        sAllocStart[offset + i] = static_cast<uint16_t>(offset);
    sAllocLength[offset] = static_cast<uint16_t>(n);
    sHolds[offset] = 0;
    if (sMapTop < offset + n)
        sMapTop = offset + n;
    if (sHighWater < offset + n)
        sHighWater = offset + n;
    return offset;
}

void tempFree(uint32_t offset, uint32_t n)
{
    TQ_ASSERT(static_cast<uint64_t>(offset) + n <= kTempMapSize);
    for (uint32_t i = 0; i < n; ++i) {
        // A byte a call under way keeps on the stack is still to be read.
        TQ_ASSERT(sTempMap[offset + i] != 0 && sSaved[offset + i] == 0);
        sTempMap[offset + i] = 0;
    }
}

void tempReset()
{
    std::memset(sTempMap, 0, sMapTop);
    std::memset(sHolds, 0, sMapTop);
    std::memset(sSaved, 0, sMapTop);
    sMapTop = 0;
    ++sResets;
}

uint32_t tempResetCount() { return sResets; }

int tempInUse(uint32_t offset)
{
    return offset < kTempMapSize && sTempMap[offset] != 0;
}

void tempNoteReferences(const OCode *mark)
{
    if (!ocIsOpen())
        return;
    SymtblEntry *block = getTempDataSymbol();
    for (const OCode *r = mark != nullptr ? mark->next : ocListHead(); r != nullptr; r = r->next) {
        if (r->type != OC_INST || r->data.inst.ins == nullptr)
            continue;
        for (const Operand &op : r->data.inst.ins->operand) {
            if (op.type != SYMBOL_OP || op.symbol != block)
                continue;
            const int32_t start = allocationOf(op.offset);
            if (start >= 0)
                sHolds[start] = 1;
        }
    }
}

int tempHoldsValue(uint32_t offset)
{
    const int32_t start = allocationOf(offset);
    return start >= 0 && sHolds[start] != 0 ? 1 : 0;
}

void tempSetHighWater(uint32_t value) { sHighWater = value; }
uint32_t tempGetHighWater() { return sHighWater; }
uint32_t tempGetFileHighWater() { return sFileHighWater; }

void tempEndFunction()
{
    if (sFileHighWater < sHighWater)
        sFileHighWater = sHighWater;
}

SavedTemp *tempSaveLive(SourcePos pos, int32_t resultOffset, uint32_t resultSize,
                        const std::vector<SymOffset> &wanted)
{
    SymtblEntry *block = getTempDataSymbol();
    // The allocations asked for that hold a value, each once, in ascending
    // order.
    std::vector<uint32_t> starts;
    for (const SymOffset &place : wanted) {
        if (place.sym != block)
            continue;
        const int32_t start = allocationOf(place.offset);
        if (start >= 0 && sHolds[start] != 0)
            starts.push_back(static_cast<uint32_t>(start));
    }
    std::sort(starts.begin(), starts.end());
    starts.erase(std::unique(starts.begin(), starts.end()), starts.end());

    const int64_t resultBegin = resultOffset;
    const int64_t resultEnd = resultOffset < 0 ? resultOffset : resultBegin + (resultSize > 0 ? resultSize : 1);
    SavedTemp *list = nullptr;
    int64_t runEnd = -1;    // the byte after the last one pushed into list's head
    for (uint32_t start : starts) {
        for (uint32_t i = start; i < start + sAllocLength[start]; ++i) {
            // A byte freed since, the call's own result and the bytes a call
            // under way keeps are left out.
            if (sTempMap[i] == 0 || sAllocStart[i] != start || sSaved[i] != 0)
                continue;
            if (static_cast<int64_t>(i) >= resultBegin && static_cast<int64_t>(i) < resultEnd)
                continue;
            if (list == nullptr || static_cast<int64_t>(i) != runEnd)
                list = newSavedTemp(block, i, list);
            movff(block, static_cast<int32_t>(i), tsPOSTINC1, 0, pos);
            ++list->count;
            sSaved[i] = 1;
            runEnd = static_cast<int64_t>(i) + 1;
        }
    }
    return list;
}

void tempRestoreSaved(SavedTemp *list, SourcePos pos)
{
    if (list == nullptr)
        return;
    // FSR1 to the last byte pushed; the first byte pushed comes from INDF1,
    // which leaves FSR1 where it was before the saves.
    add(instFileOp(MOVF, tsPOSTDEC1, 0, 0, 0), pos);
    while (list != nullptr) {
        SavedTemp *next = list->next;
        for (uint32_t m = list->count; m >= 1; --m) {
            SymtblEntry *source = next == nullptr && m == 1 ? tsINDF1 : tsPOSTDEC1;
            movff(source, 0, list->symbol, static_cast<int32_t>(list->offset + m - 1), pos);
        }
        deleteRun(list);
        list = next;
    }
}

void tempFreeSaved(SavedTemp *list)
{
    while (list != nullptr) {
        SavedTemp *next = list->next;
        deleteRun(list);
        list = next;
    }
}

void tempReleaseSaved()
{
    for (SavedTemp *run : sLiveRuns)
        delete run;
    sLiveRuns.clear();
    std::memset(sSaved, 0, sizeof sSaved);
}

int isTempSymbolName(const char *name)
{
    return name != nullptr && std::strncmp(name, "tmp_", 4) == 0;
}
