// Calls, result copies, stack moves and branches.
#include "gencalls.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "cerror.h"
#include "gendalvoptr.h"
#include "gendalvotmp.h"
#include "gensettings.h"
#include "instdalvo.h"
#include "ltinstop.h"
#include "olayer.h"
#include "pcodell.h"
#include "selector.h"
#include "targetsymbols.h"
#include "templife.h"
#include "tqassert.h"

namespace {

void add(Instruction *ins, SourcePos pos) { ocAddInst(ins, pos); }

void movff(SymOffset src, SymOffset dst, SourcePos pos)
{
    add(instMovff(src.sym, src.offset, dst.sym, dst.offset), pos);
    add(instMovffWord2(src.sym, src.offset, dst.sym, dst.offset), pos);
}

// MOVF reg,d,0 of a stack register.
void movf(SymtblEntry *reg, int32_t d, SourcePos pos) { add(instFileOp(MOVF, reg, 0, d, ACCESS_BANK), pos); }

// The stack moves by a byte literal: a wider step would be cut. The frames
// of locals and parameters hold 120 bytes (errors 1300 and 1301 at their
// declarations), so only a call's arguments can pass 255 bytes, when no
// prototype bounds them: error 1301 at the call.
void checkStackStep(int32_t n)
{
    if (n > 0xFF) {
        cerror(1301);
        return;
    }
    if (n < 0) {
        char text[64];
        std::snprintf(text, sizeof text, "stack adjustment of %ld bytes", static_cast<long>(n));
        cerror(100, text);
    }
}

} // namespace

void genStackAdvance(int32_t n, SourcePos pos)
{
    checkStackStep(n);
    add(instMovlw(n & 0xFF), pos);
    if (!isLargeStack()) {
        add(instFileOp(ADDWF, tsFSR1L, 0, DEST_F, ACCESS_BANK), pos);
        return;
    }
    // On a carry FSR1L goes to 0xFF and one post-increment carries into
    // FSR1H; then the low byte is written.
    add(instFileOp(ADDWF, tsFSR1L, 0, DEST_W, ACCESS_BANK), pos);
    ocAddBncOffset(3, pos);
    add(instSetf(tsFSR1L, 0, ACCESS_BANK), pos);
    movf(tsPOSTINC1, DEST_F, pos);
    add(instMovwf(tsFSR1L, 0, ACCESS_BANK), pos);
}

void genStackRetreat(int32_t n, SourcePos pos)
{
    checkStackStep(n);
    add(instMovlw(n & 0xFF), pos);
    if (!isLargeStack()) {
        add(instFileOp(SUBWF, tsFSR1L, 0, DEST_F, ACCESS_BANK), pos);
        return;
    }
    // On a borrow FSR1L goes to 0 and one post-decrement borrows from
    // FSR1H; then the low byte is written.
    add(instFileOp(SUBWF, tsFSR1L, 0, DEST_W, ACCESS_BANK), pos);
    ocAddBcOffset(3, pos);
    add(instClrf(tsFSR1L, 0, ACCESS_BANK), pos);
    movf(tsPOSTDEC1, DEST_F, pos);
    add(instMovwf(tsFSR1L, 0, ACCESS_BANK), pos);
}

void genCallBegin(PcodellNode *call, int32_t resultSize)
{
    // Only what the statement still reads after the call is kept: the places
    // of the rule applications under way. A temporary an outer application
    // has only reserved for a value to come holds nothing yet.
    std::vector<SymOffset> wanted;
    selectorPendingPlaces(call, wanted);
    // And the values read through an address computed into them.
    tempLifeAddressedPlaces(wanted);
    sGenCallBegin(call, resultSize, wanted);
}

void sGenCallBegin(PcodellNode *call, int32_t resultSize, const std::vector<SymOffset> &wanted)
{
    TQ_ASSERT(call->savedTemps == nullptr);
    // The result temporary is known by its block, not by its name: a user
    // variable may be called "tmp_x".
    const bool toTemporary = call->dest.sym != nullptr && call->dest.sym == getTempDataSymbol();
    const int32_t resultOffset = toTemporary ? call->dest.offset : -1;
    call->savedTemps =
        tempSaveLive(call->pos, resultOffset, resultSize > 0 ? static_cast<uint32_t>(resultSize) : 0, wanted);
    sReserveResultSpace(call->data.expr.call.argBytes, resultSize, call->pos);
}

void sReserveResultSpace(int32_t argBytes, int32_t resultSize, SourcePos pos)
{
    if (argBytes >= resultSize || resultSize <= 2)
        return;
    const int32_t extra = resultSize - argBytes;
    if (extra <= 3) {
        for (int32_t i = 0; i < extra; ++i)
            movf(tsPOSTINC1, DEST_W, pos);
        return;
    }
    genStackAdvance(extra, pos);
}

void genCallDirect(SymOffset function, int32_t argBytes, SymOffset dest, int32_t resultSize, SourcePos pos,
                   bool keepOnStack)
{
    add(instCall(function.sym, function.offset, 0), pos);
    add(instCallWord2(function.sym, function.offset, 0), pos);
    if (!keepOnStack)
        sGenCallEnd(argBytes, dest, resultSize, pos);
}

void genCallIndirect(SymOffset x, int32_t near, int32_t argBytes, SymOffset dest, int32_t resultSize,
                     SourcePos pos, bool keepOnStack)
{
    // Stub words: MOVFF PCLATH, MOVFF WREG (two each), MOVWF PCL, and the
    // upper byte: MOVFF PCLATU (two) from a far pointer, CLRF PCLATU (one)
    // for a near one on a device above 64 KB.
    const bool clearUpper = near != 0 && isLargeProgramMemory() != 0;
    const int32_t stub = 5 + (near == 0 ? 2 : 0) + (clearUpper ? 1 : 0);
    ocEnterAsm();
    genBranchOffset(stub + 1, pos);
    if (near == 0)
        movff(symPlus(x, 2), symAt(tsPCLATU), pos);
    else if (clearUpper)
        add(instClrf(tsPCLATU, 0, ACCESS_BANK), pos);
    movff(symPlus(x, 1), symAt(tsPCLATH), pos);
    movff(x, symAt(tsWREG), pos);
    add(instMovwf(tsPCL, 0, ACCESS_BANK), pos);
    // Back to the stub's first word; the return address is the next word.
    add(instRcall(-(stub + 1)), pos);
    if (!keepOnStack)
        sGenCallEnd(argBytes, dest, resultSize, pos);
    ocLeaveAsm();
}

void sGenCallEnd(int32_t argBytes, SymOffset dest, int32_t resultSize, SourcePos pos)
{
    if (dest.sym != nullptr) {
        if (resultSize == 1) {
            movff(symAt(tsPRODL), dest, pos);
        } else if (resultSize == 2) {
            movff(symAt(tsPRODL, 1), symPlus(dest, 1), pos);
            movff(symAt(tsPRODL), dest, pos);
        } else {
            for (int32_t i = 0; i < resultSize; ++i)
                movff(symAt(tsPOSTINC0), symPlus(dest, i), pos);
        }
    }
    const int32_t popped = std::max(argBytes, resultSize > 2 ? resultSize : 0);
    if (popped <= 0)
        return;
    if (popped <= 3) {
        for (int32_t i = 0; i < popped; ++i)
            movf(tsPOSTDEC1, DEST_W, pos);
        return;
    }
    genStackRetreat(popped, pos);
}

void genBranchOffset(int32_t n, SourcePos pos) { ocAddBranchOffset(n, pos); }

void genJump(SymtblEntry *label, SourcePos pos) { ocAddBranchTo(label, pos); }
