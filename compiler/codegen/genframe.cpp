// Prologue and epilogue, the interrupt context, returns, pushes, copies into
// the frame and automatic initialisers.
#include "genframe.h"

#include <cstdio>

#include "cerror.h"
#include "driver.h"
#include "gen16seq.h"
#include "gencalls.h"
#include "gendalvo.h"
#include "gendalvo16.h"
#include "gendalvoptr.h"
#include "gendalvotmp.h"
#include "genisrcontext.h"
#include "genisrstack.h"
#include "gensettings.h"
#include "idata.h"
#include "instdalvo.h"
#include "ltinstop.h"
#include "olayer.h"
#include "symtbl.h"
#include "targetsymbols.h"
#include "tqassert.h"
#include "trnfuncstate.h"
#include "trninterrupt.h"
#include "type.h"

namespace {

// W carries a local's offset to PLUSW2 as a signed byte (the parameters
// below FSR2 take the negative ones), so the prologue and the epilogue take
// no frame of this many bytes of locals or more. The translation stops
// frames at kMaxFrameBytes (errors 1300 and 1301), below it: a larger frame
// here is an internal fault.
constexpr int32_t kFrameOffsetSpan = 128;
static_assert(kMaxFrameBytes < kFrameOffsetSpan, "the translation lets through a frame the prologue refuses");

// A frame of locals that the prologue and the epilogue can address.
bool isAddressableFrame(int32_t localBytes) { return localBytes >= 0 && localBytes < kFrameOffsetSpan; }

// The function between its prologue and its epilogue: the record after its
// begin and, for an interrupt function, the last record of its context save,
// the last record of its prologue and its own temporary-data block.
SymtblEntry *sFunction = nullptr;
OCode *sMarkBegin = nullptr;
OCode *sMarkContext = nullptr;
OCode *sMarkBody = nullptr;
SymtblEntry *sInterruptBlock = nullptr;

void add(Instruction *ins, SourcePos pos) { ocAddInst(ins, pos); }

SymOffset reg(SymtblEntry *sym) { return symAt(sym); }

void movff(SymOffset src, SymOffset dst, SourcePos pos) { emitMovff(src, dst, pos); }

void fileOp(uint8_t opcode, SymtblEntry *sym, int32_t d, SourcePos pos)
{
    add(instFileOp(opcode, sym, 0, d, ACCESS_BANK), pos);
}

// Large stack: k = 2 (FSR2H saved with FSR2L), else 1.
int32_t frameK() { return isLargeStack() ? 2 : 1; }

void internalError(const char *format, long value)
{
    char text[160];
    std::snprintf(text, sizeof text, format, value);
    cerror(100, text);
}

// A routine of the math library may change only what its contract names,
// and code generated for C uses the frame, temporaries, FSR0 and the
// product as it needs: its definition holds inline assembly only (the
// return the epilogue appends aside). Else error 1228 at the definition.
void checkMathRoutineBody(const SymtblEntry *function, const OCode *begin)
{
    if (!isMathRoutine(function))
        return;
    for (const OCode *r = begin; r != nullptr; r = r->next) {
        const bool code = r->type == OC_INST || (r->type >= OC_BRANCH && r->type <= OC_BNOV) || r->type == OC_DECL;
        if (code && r->asmLevel == 0) {
            DiagnosticPosition at(begin->pos);
            cerror(1228, function->name);
            return;
        }
    }
}

void checkSaveItem(const InterruptSaveItem *item)
{
    if (item->kind != SAVED_VARIABLE && item->kind != SAVED_SECTION)
        internalError("interrupt save item of kind %ld", item->kind);
}

void genSaveList(const InterruptInfo *info, SourcePos pos)
{
    for (const InterruptSaveItem *item = info->saved; item != nullptr; item = item->next) {
        checkSaveItem(item);
        if (item->kind == SAVED_SECTION) {
            genSectionLoop(item->sym, true, pos);
            continue;
        }
        for (uint32_t i = 0; i < item->size; ++i)
            movff(symAt(item->sym, static_cast<int32_t>(i)), reg(tsPOSTINC1), pos);
    }
}

void genRestoreList(const InterruptInfo *info, SourcePos pos)
{
    const InterruptSaveItem *last = info->saved;
    while (last != nullptr && last->next != nullptr)
        last = last->next;
    for (const InterruptSaveItem *item = last; item != nullptr; item = item->prev) {
        checkSaveItem(item);
        if (item->kind == SAVED_SECTION) {
            genSectionLoop(item->sym, false, pos);
            continue;
        }
        for (uint32_t i = item->size; i >= 1; --i)
            movff(reg(tsPOSTDEC1), symAt(item->sym, static_cast<int32_t>(i - 1)), pos);
    }
}

// FSR0 := FSR2 - (1 + k), the last byte of the return slot.
void loadReturnSlot(SourcePos pos)
{
    emitMovlw(1 + frameK(), pos);
    fileOp(SUBWF, tsFSR2L, DEST_W, pos);
    emitMovwf(reg(tsFSR0L), ACCESS_BANK, pos);
    emitMovlw(0, pos);
    fileOp(SUBWFB, tsFSR2H, DEST_W, pos);
    emitMovwf(reg(tsFSR0H), ACCESS_BANK, pos);
}

// Byte i of a constant, i from 0 (low).
int32_t byteOf(int32_t k, int32_t i) { return static_cast<int32_t>((static_cast<uint32_t>(k) >> (8 * i)) & 0xFF); }

// The n bytes of a variable, high byte first, down from the return slot's
// top; FSR0 ends on byte 0.
void returnVariable(SymOffset x, int32_t n, SymtblEntry *label, SourcePos pos)
{
    loadReturnSlot(pos);
    for (int32_t i = n - 1; i >= 1; --i)
        movff(symPlus(x, i), reg(tsPOSTDEC0), pos);
    movff(x, reg(tsINDF0), pos);
    genJump(label, pos);
}

void returnLiteral(int32_t k, int32_t n, SymtblEntry *label, SourcePos pos)
{
    loadReturnSlot(pos);
    for (int32_t i = n - 1; i >= 0; --i) {
        emitMovlw(byteOf(k, i), pos);
        emitMovwf(reg(i == 0 ? tsINDF0 : tsPOSTDEC0), ACCESS_BANK, pos);
    }
    genJump(label, pos);
}

// The pushing form of gen8StoreLiteral: CLRF or SETF for 0 and 0xFF.
void pushByte(int32_t byte, SourcePos pos) { gen8StoreLiteral(reg(tsPOSTINC1), ACCESS_BANK, byte, pos); }

void pushLiteral(int32_t k, int32_t n, SourcePos pos)
{
    for (int32_t i = 0; i < n; ++i)
        pushByte(byteOf(k, i), pos);
}

void pushVariable(SymOffset x, int32_t n, SourcePos pos)
{
    for (int32_t i = 0; i < n; ++i)
        movff(symPlus(x, i), reg(tsPOSTINC1), pos);
}

// MOVLW of a byte of an address by the item's selector; the bytes of a
// 24-bit address share splitFarAddress's offset, the upper byte its carry.
void movlwAddressByte(const IData *item, SourcePos pos)
{
    const FarAddress address = splitFarAddress(item->sym, item->offset);
    switch (item->selector) {
    case IDATA_LOW:
        add(instMovlwLow(item->sym, address.offset), pos);
        break;
    case IDATA_HIGH:
        add(instMovlwHigh(item->sym, address.offset), pos);
        break;
    case IDATA_UPPER:
        genMovlwUpper(item->sym, address, pos);
        break;
    default:
        internalError("address initializer with selector %ld", item->selector);
    }
}

void checkInitItem(const IData *item)
{
    if (item->type != VALUE_INITIALIZER && item->type != ADDRESS_INITIALIZER)
        internalError("automatic initializer item of kind %ld", item->type);
}

} // namespace

void genFunctionPrologue(SymtblEntry *function, int32_t paramBytes, int32_t localBytes, SourcePos pos)
{
    if (!isAddressableFrame(localBytes))
        internalError("stack frame of %ld bytes", localBytes);
    if (paramBytes < 0)
        internalError("parameter frame of %ld bytes", paramBytes);
    sFunction = function;
    sMarkBegin = ocAddBFunct(function, pos);
    sMarkContext = nullptr;
    sInterruptBlock = nullptr;
    const bool large = isLargeStack() != 0;
    const InterruptInfo *info = function->interrupt;
    if (info != nullptr) {
        // Pre-increments leave the byte at the entry FSR1 alone; the final
        // post-increment makes FSR1 address the next free byte again.
        if (!info->highPriority) {
            movff(reg(tsSTATUS), reg(tsPREINC1), pos);
            movff(reg(tsBSR), reg(tsPREINC1), pos);
            movff(reg(tsWREG), reg(tsPREINC1), pos);
        }
        if (!large)
            movff(reg(tsFSR2H), reg(tsPREINC1), pos);
        fileOp(MOVF, tsPOSTINC1, DEST_F, pos);
        sMarkContext = ocListTail();
        // The function's own temporaries; the loops of the save list count
        // in them already.
        sInterruptBlock = newTemporary(0);
        tempSetInterruptBlock(sInterruptBlock);
        genSaveList(info, pos);
    }
    if (paramBytes != 0 || localBytes != 0) {
        movff(reg(tsFSR2L), reg(tsPOSTINC1), pos);
        if (large)
            movff(reg(tsFSR2H), reg(tsPOSTINC1), pos);
        movff(reg(tsFSR1L), reg(tsFSR2L), pos);
        if (large)
            movff(reg(tsFSR1H), reg(tsFSR2H), pos);
    }
    if (localBytes != 0)
        genStackAdvance(localBytes, pos);
    sMarkBody = ocListTail();
}

void genFunctionEpilogue(SymtblEntry *function, int32_t paramBytes, int32_t localBytes, int32_t returnSize,
                         SourcePos pos)
{
    (void)returnSize;
    if (!isAddressableFrame(localBytes))
        internalError("stack frame of %ld bytes", localBytes);
    const InterruptInfo *info = function->interrupt;
    if (function != sFunction || (info != nullptr && (sMarkContext == nullptr || sMarkBody == nullptr || sInterruptBlock == nullptr)))
        cerror(100, "function epilogue without its prologue");
    checkMathRoutineBody(function, sMarkBegin);
    const bool large = isLargeStack() != 0;
    OCode *bodyLast = ocListTail();
    const bool highPriority = info != nullptr && info->highPriority != 0;
    const bool emptyList = info == nullptr || info->saved == nullptr;

    // FSR1 to the last byte of the saved frame pointer (or of what lies
    // below it).
    if (localBytes != 0)
        genStackRetreat(localBytes + 1, pos);
    else if (paramBytes != 0 || (info != nullptr && (!emptyList || !highPriority)))
        fileOp(MOVF, tsPOSTDEC1, DEST_F, pos);
    if (localBytes != 0 || paramBytes != 0) {
        if (large)
            movff(reg(tsPOSTDEC1), reg(tsFSR2H), pos);
        movff(reg(info != nullptr ? tsPOSTDEC1 : tsINDF1), reg(tsFSR2L), pos);
    }
    if (info != nullptr) {
        genRestoreList(info, pos);
        // Only when nothing above moved FSR1 yet: with parameters the frame
        // pointer's restore already did.
        if (emptyList && localBytes == 0 && paramBytes == 0 && highPriority)
            fileOp(MOVF, tsPOSTDEC1, DEST_W, pos);
        const InterruptBodySaves body = genInterruptBodySaves(info, sMarkContext, sMarkBody, bodyLast, pos);
        const bool fsr0 = sPreserveFsr0(sMarkBegin, sMarkContext, ocListTail());
        // The byte at the entry's FSR1, the context, the body's saves, the
        // frame pointer, the locals (the prologue's order) and the free byte
        // above them, which the body's code and the epilogue write.
        const uint32_t frame = localBytes != 0 || paramBytes != 0 ? static_cast<uint32_t>(frameK()) : 0;
        const uint32_t fixed = 1 + (highPriority ? 0 : 3) + (large ? 0 : 1) + body.registerBytes + (fsr0 ? 2 : 0) +
                               frame + static_cast<uint32_t>(localBytes) + 1;
        noteInterruptEntry(info, fixed, body.tmpdata);
        if (!large)
            movff(reg(tsPOSTDEC1), reg(tsFSR2H), pos);
        if (!highPriority) {
            movff(reg(tsPOSTDEC1), reg(tsWREG), pos);
            movff(reg(tsPOSTDEC1), reg(tsBSR), pos);
            movff(reg(tsPOSTDEC1), reg(tsSTATUS), pos);
        }
        add(instRetfie(highPriority ? 1 : 0), pos);
    } else {
        add(instReturn(0), pos);
    }
    ocAddEFunct(function, pos);

    if (info != nullptr) {
        sInterruptBlock->data.var.type->data.array.count = tempGetHighWater();
        ocSaveSection(OC_SECTION_UDATA);
        ocAddSection(OC_SECTION_UDATA, info->sectionName, 0, 0, 1, 0, 0, pos);
        ocAddDecl(sInterruptBlock, nullptr, pos);
        ocRestoreSection(OC_SECTION_UDATA);
    } else {
        tempEndFunction();
    }
    tempSetInterruptBlock(nullptr);
    tempReset();
    tempSetHighWater(0);
    sFunction = nullptr;
    sMarkBegin = nullptr;
    sMarkContext = nullptr;
    sMarkBody = nullptr;
    sInterruptBlock = nullptr;
}

void genReturnW(SymtblEntry *label, SourcePos pos)
{
    emitMovwf(reg(tsPRODL), ACCESS_BANK, pos);
    genJump(label, pos);
}

void genReturnLiteral8(int32_t k, SymtblEntry *label, SourcePos pos)
{
    gen8StoreLiteral(reg(tsPRODL), ACCESS_BANK, k, pos);
    genJump(label, pos);
}

void genReturnVar16(SymOffset x, SymtblEntry *label, SourcePos pos)
{
    genCopyBytes(x, reg(tsPRODL), 2, pos);
    genJump(label, pos);
}

void genReturnLiteral16(int32_t k, SymtblEntry *label, SourcePos pos)
{
    gen16StoreLiteral(reg(tsPRODL), ACCESS_BANK, k, pos);
    genJump(label, pos);
}

void genReturnVar24(SymOffset x, SymtblEntry *label, SourcePos pos) { returnVariable(x, 3, label, pos); }
void genReturnLiteral24(int32_t k, SymtblEntry *label, SourcePos pos) { returnLiteral(k, 3, label, pos); }
void genReturnVar32(SymOffset x, SymtblEntry *label, SourcePos pos) { returnVariable(x, 4, label, pos); }
void genReturnLiteral32(int32_t k, SymtblEntry *label, SourcePos pos) { returnLiteral(k, 4, label, pos); }

void genReturnVarN(SymOffset x, int32_t n, SymtblEntry *label, SourcePos pos)
{
    TQ_ASSERT(n >= 1);
    returnVariable(x, n, label, pos);
}

void genPushW(SourcePos pos) { emitMovwf(reg(tsPOSTINC1), ACCESS_BANK, pos); }
void genPushLiteral8(int32_t k, SourcePos pos) { pushLiteral(k, 1, pos); }
void genPushLiteral16(int32_t k, SourcePos pos) { pushLiteral(k, 2, pos); }
void genPushLiteral24(int32_t k, SourcePos pos) { pushLiteral(k, 3, pos); }
void genPushLiteral32(int32_t k, SourcePos pos) { pushLiteral(k, 4, pos); }
void genPushVar8(SymOffset x, SourcePos pos) { pushVariable(x, 1, pos); }
void genPushVar16(SymOffset x, SourcePos pos) { pushVariable(x, 2, pos); }
void genPushVar24(SymOffset x, SourcePos pos) { pushVariable(x, 3, pos); }
void genPushVar32(SymOffset x, SourcePos pos) { pushVariable(x, 4, pos); }
void genPushVarN(SymOffset x, int32_t n, SourcePos pos) { pushVariable(x, n, pos); }

void genCopyToFrame(int32_t n, SymOffset x, int32_t count, SourcePos pos)
{
    if (count < (n == 0 ? 4 : 8)) {
        for (int32_t i = 0; i < count; ++i)
            movff(symPlus(x, i), genFrameSelect(n + i, pos), pos);
        return;
    }
    genCopyBytes(reg(tsFSR2L), reg(tsFSR0L), 2, pos);
    if (n != 0)
        gen16BinaryOpLiteral(ADDWF, ADDWFC, reg(tsFSR0L), reg(tsFSR0L), n, ACCESS_BANK, pos);
    for (int32_t i = 0; i < count; ++i)
        movff(symPlus(x, i), reg(tsPOSTINC0), pos);
}

void genInitAutoVariable(int32_t n, const IData *init, SourcePos pos)
{
    if (init == nullptr)
        return;
    if (init->next != nullptr) {
        genFrameAddress(n, reg(tsFSR0L), ACCESS_BANK, pos);
        for (const IData *item = init; item != nullptr; item = item->next) {
            checkInitItem(item);
            if (item->type == VALUE_INITIALIZER) {
                gen8StoreLiteral(reg(tsPOSTINC0), ACCESS_BANK, item->value, pos);
            } else {
                movlwAddressByte(item, pos);
                emitMovwf(reg(tsPOSTINC0), ACCESS_BANK, pos);
            }
        }
        return;
    }
    checkInitItem(init);
    if (init->type == VALUE_INITIALIZER) {
        const int32_t b = init->value;
        if (b == 0 || b == 0xFF) {
            gen8FrameClearOrSet(n, b, pos);
            return;
        }
        emitMovlw(b, pos);
        emitMovwf(reg(tsFSR0L), ACCESS_BANK, pos);
        emitMovlw(n, pos);
        movff(reg(tsFSR0L), reg(tsPLUSW2), pos);
        return;
    }
    movlwAddressByte(init, pos);
    emitMovwf(reg(tsFSR0L), ACCESS_BANK, pos);
    movff(reg(tsFSR0L), genFrameSelect(n, pos), pos);
}

void genLoadReturnSlot(SourcePos pos) { loadReturnSlot(pos); }

void genReturnFrameObject(int32_t n, int32_t size, SymtblEntry *label, SourcePos pos)
{
    TQ_ASSERT(size >= 1);
    loadReturnSlot(pos);
    for (int32_t i = size - 1; i >= 0; --i)
        movff(genFrameSelect(n + i, pos), reg(i == 0 ? tsINDF0 : tsPOSTDEC0), pos);
    genJump(label, pos);
}

void genPushFrameObject(int32_t n, int32_t count, SourcePos pos)
{
    for (int32_t i = 0; i < count; ++i)
        movff(genFrameSelect(n + i, pos), reg(tsPOSTINC1), pos);
}

void genPushAtFsr0(int32_t count, SourcePos pos)
{
    for (int32_t i = 0; i < count; ++i)
        movff(reg(tsPOSTINC0), reg(tsPOSTINC1), pos);
}

void genCopyWithinFrame(int32_t from, int32_t to, int32_t count, SourcePos pos)
{
    if (to > from && to < from + count) {
        // Into bytes above the source's first (a frame union's members
        // overlapping in part): the highest byte first, so that no byte is
        // read after it was written.
        genFrameAddress(to + count - 1, reg(tsFSR0L), ACCESS_BANK, pos);
        for (int32_t i = count; i-- > 0;)
            movff(genFrameSelect(from + i, pos), reg(tsPOSTDEC0), pos);
        return;
    }
    genFrameAddress(to, reg(tsFSR0L), ACCESS_BANK, pos);
    for (int32_t i = 0; i < count; ++i)
        movff(genFrameSelect(from + i, pos), reg(tsPOSTINC0), pos);
}
