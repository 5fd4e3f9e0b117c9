// The temporary map, the temporary-data blocks and the saves of live
// temporaries around calls.
#include "gendalvotmp.h"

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
// Every entry from here on is free: the end of the highest run allocated
// since the map was last cleared. The scans of the map stop here.
uint32_t sMapTop = 0;
uint32_t sHighWater = 0;        // the current function's
uint32_t sFileHighWater = 0;    // the file-wide block's size so far
SymtblEntry *sFileBlock = nullptr;
SymtblEntry *sInterruptBlock = nullptr;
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

void deleteRun(SavedTemp *run)
{
    sLiveRuns.erase(run);
    delete run;
}

} // namespace

void createTempDataSymbol()
{
    sFileBlock = newTemporary(0);
    sInterruptBlock = nullptr;
    tempReset();
    sHighWater = 0;
    sFileHighWater = 0;
}

SymtblEntry *getTempDataSymbol()
{
    return sInterruptBlock != nullptr ? sInterruptBlock : sFileBlock;
}

void tempSetInterruptBlock(SymtblEntry *block)
{
    sInterruptBlock = block;
}

void genTempDataSection()
{
    if (sFileHighWater == 0 || sFileBlock == nullptr)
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
        // A statement's temporaries are held until it ends: an expression
        // can need more than the block holds. Its code cannot be made, and
        // the code generation ends.
        cerrorEnd(1304);
    }
    std::memset(sTempMap + offset, 1, n);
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
        TQ_ASSERT(sTempMap[offset + i] != 0);
        sTempMap[offset + i] = 0;
    }
}

void tempReset()
{
    std::memset(sTempMap, 0, sMapTop);
    sMapTop = 0;
}

int tempInUse(uint32_t offset)
{
    return offset < kTempMapSize && sTempMap[offset] != 0;
}

void tempSetHighWater(uint32_t value) { sHighWater = value; }
uint32_t tempGetHighWater() { return sHighWater; }
uint32_t tempGetFileHighWater() { return sFileHighWater; }

void tempEndFunction()
{
    if (sFileHighWater < sHighWater)
        sFileHighWater = sHighWater;
}

SavedTemp *tempSaveLive(SourcePos pos, int32_t resultOffset, uint32_t resultSize)
{
    SymtblEntry *block = getTempDataSymbol();
    SavedTemp *list = nullptr;
    const int64_t result = resultOffset;
    uint32_t index = 0;
    // Beyond the top every entry is free: nothing there to save.
    while (index < sMapTop) {
        uint32_t run = 0;
        while (index + run < sMapTop && sTempMap[index + run] != 0 && index + run != result)
            ++run;
        if (run > 0) {
            list = newSavedTemp(block, index, list);
            for (uint32_t i = 0; i < run; ++i) {
                movff(block, static_cast<int32_t>(index + i), tsPOSTINC1, 0, pos);
                ++list->count;
            }
        }
        // The call's own result temporary receives the result: skipped.
        if (index + run == result)
            index += run + (resultSize > 0 ? resultSize : 1);
        else
            index += run + 1;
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
}

int isTempSymbolName(const char *name)
{
    return name != nullptr && std::strncmp(name, "tmp_", 4) == 0;
}
