// Byte copies, frame access and constant helpers (see gendalvo.h).
#include "gendalvo.h"

#include "cerror.h"
#include "gendalvo16.h"
#include "gensettings.h"
#include "instdalvo.h"
#include "ltinstop.h"
#include "olayer.h"
#include "targetsymbols.h"
#include "tqassert.h"
#include "trndalvoutil.h"
#include "trnentry.h"

namespace {

void add(Instruction *ins, SourcePos pos) { ocAddInst(ins, pos); }

SymOffset reg(SymtblEntry *sym) { return symAt(sym); }

// FSR2 op= n: MOVF POSTINC2/POSTDEC2,F for 1, else the low byte by the first
// opcode and, with the large stack, the high byte by the second with carry.
void moveFrame(int32_t n, SymtblEntry *step, uint8_t lowOp, uint8_t highOp, SourcePos pos)
{
    if (n == 0)
        return;
    if (n == 1) {
        add(instFileOp(MOVF, step, 0, DEST_F, ACCESS_BANK), pos);
        return;
    }
    emitMovlw(n & 0xFF, pos);
    add(instFileOp(lowOp, tsFSR2L, 0, DEST_F, ACCESS_BANK), pos);
    if (isLargeStack()) {
        // The offset's high byte as unsigned, so a negative offset carries its sign.
        emitMovlw(static_cast<int32_t>(static_cast<uint32_t>(n) >> 8 & 0xFF), pos);
        add(instFileOp(highOp, tsFSR2H, 0, DEST_F, ACCESS_BANK), pos);
    }
}

} // namespace

void genCopyBytes(SymOffset x, SymOffset y, int32_t n, SourcePos pos)
{
    // Into bytes of the same object above the source's first (a union's
    // members overlapping in part): the highest byte first, so that no byte
    // is read after it was written.
    if (x.sym != nullptr && x.sym == y.sym && y.offset > x.offset && y.offset < x.offset + n) {
        for (int32_t i = n; i-- > 0;)
            emitMovff(symPlus(x, i), symPlus(y, i), pos);
        return;
    }
    for (int32_t i = 0; i < n; ++i)
        emitMovff(symPlus(x, i), symPlus(y, i), pos);
}

void genCopyFrameByte(int32_t n, SymOffset y, SourcePos pos)
{
    SymOffset f = genFrameSelect(n, pos);
    emitMovff(f, y, pos);
}

void genMovfFrame(int32_t n, SourcePos pos)
{
    emitMovf(genFrameSelect(n, pos), ACCESS_BANK, pos);
}

void genCopyFromFrame(int32_t n, SymOffset y, int32_t count, SourcePos pos)
{
    for (int32_t i = 0; i < count; ++i)
        genCopyFrameByte(n + i, symPlus(y, i), pos);
}

void genStoreIndirect(SymOffset x, int32_t n, SourcePos pos)
{
    if (x.sym == tsFSR0L) {
        TQ_ASSERT(n == 2 && x.offset == 0);
        emitMovf(reg(tsFSR0H), ACCESS_BANK, pos);
        emitMovff(reg(tsFSR0L), reg(tsPOSTINC0), pos);
        emitMovwf(reg(tsPOSTDEC0), ACCESS_BANK, pos);
        return;
    }
    for (int32_t i = 0; i < n; ++i)
        emitMovff(symPlus(x, i), reg(i < n - 1 ? tsPOSTINC0 : tsINDF0), pos);
}

void genLoadIndirect(SymOffset y, int32_t n, SourcePos pos)
{
    if (y.sym == tsFSR0L) {
        TQ_ASSERT(n == 2 && y.offset == 0);
        emitMovf(reg(tsPOSTINC0), ACCESS_BANK, pos);
        emitMovff(reg(tsPOSTDEC0), reg(tsFSR0H), pos);
        emitMovwf(reg(tsFSR0L), ACCESS_BANK, pos);
        return;
    }
    for (int32_t i = 0; i < n; ++i)
        emitMovff(reg(i < n - 1 ? tsPOSTINC0 : tsINDF0), symPlus(y, i), pos);
}

void genTableWriteBytes(SymOffset x, int32_t n, SourcePos pos)
{
    for (int32_t i = 0; i < n; ++i) {
        emitMovff(symPlus(x, i), reg(tsTABLAT), pos);
        add(instTblwtPostinc(), pos);
    }
}

void genSignExtend(SymOffset x, int32_t a, int32_t e, int32_t count, SourcePos pos)
{
    const SymOffset sign = symPlus(x, e);
    if (count <= 0)
        return;
    if (count == 1) {
        add(instClrf(sign.sym, sign.offset + 1, a), pos);
        add(instBtfsc(sign.sym, sign.offset, 7, a), pos);
        add(instSetf(sign.sym, sign.offset + 1, a), pos);
        return;
    }
    emitMovlw(0, pos);
    add(instBtfsc(sign.sym, sign.offset, 7, a), pos);
    emitMovlw(0xFF, pos);
    for (int32_t i = count; i >= 1; --i)
        emitMovwf(symPlus(sign, i), a, pos);
}

void genFrameAdvance(int32_t n, SourcePos pos) { moveFrame(n, tsPOSTINC2, ADDWF, ADDWFC, pos); }
void genFrameRetreat(int32_t n, SourcePos pos) { moveFrame(n, tsPOSTDEC2, SUBWF, SUBWFB, pos); }

ConstValue convertConstant(ConstValue constant, const Type *type)
{
    if (dalvoIsFloat(type)) {
        const_convert(constant, FLOAT_TYPE);
        return constant;
    }
    static const uint8_t sCodes[4][2] = {{UCHAR_TYPE, CHAR_TYPE},
                                         {UINT_TYPE, INT_TYPE},
                                         {USHORTLONG_TYPE, SHORTLONG_TYPE},
                                         {ULONG_TYPE, LONG_TYPE}};
    const uint32_t size = sizeofType(type);
    if (size < 1 || size > 4)
        cerror(100, "convertConstant() - constant of an unexpected size");
    // A pointer is not signed.
    const bool isSigned = dalvoIsSigned(type);
    const uint8_t code = sCodes[size - 1][isSigned ? 1 : 0];
    // const_convert reads the value by the constant's own code and cuts a
    // 24-bit result; the result's word is then extended from its width, so
    // every byte of the constant is defined.
    const_convert(constant, code);
    const uint32_t word = isSigned ? static_cast<uint32_t>(const_int_value(constant)) : const_uint_value(constant);
    return makeConstValue(code, word);
}

int log2(uint32_t value)
{
    static const uint32_t sPowers[32] = {
        1u << 0,  1u << 1,  1u << 2,  1u << 3,  1u << 4,  1u << 5,  1u << 6,  1u << 7,
        1u << 8,  1u << 9,  1u << 10, 1u << 11, 1u << 12, 1u << 13, 1u << 14, 1u << 15,
        1u << 16, 1u << 17, 1u << 18, 1u << 19, 1u << 20, 1u << 21, 1u << 22, 1u << 23,
        1u << 24, 1u << 25, 1u << 26, 1u << 27, 1u << 28, 1u << 29, 1u << 30, 1u << 31};
    for (int i = 0; i < 32; ++i) {
        if (sPowers[i] == value)
            return i;
    }
    return -1;
}

int log2(int32_t value) { return log2(static_cast<uint32_t>(value)); }
