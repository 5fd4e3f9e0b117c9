// 16-bit multiplication and division: by constants, of two variables with
// the hardware multiplier, and the compound assignments on program-memory
// objects through the math library.
#include "gen16muldiv.h"
#include "gen16shift.h"

#include "cerror.h"
#include "gen16util.h"
#include "gendalvo.h"
#include "gendalvo16.h"
#include "ltinstop.h"
#include "seqhelpers.h"
#include "targetsymbols.h"

using namespace gen16util;
using namespace seqhelpers;

namespace {

void clearByte(SymOffset x, int32_t a, SourcePos pos) { add(instClrf(x.sym, x.offset, a), pos); }

// How a constant byte reaches a math register.
enum class ByteLoad {
    Store,          // gen8StoreLiteral: CLRF, SETF or MOVLW; MOVWF
    ClearOrMove,    // CLRF for 0, else MOVLW; MOVWF
    Move,           // always MOVLW; MOVWF
};

void loadByte(SymtblEntry *reg8, int32_t k, ByteLoad how, SourcePos pos)
{
    const SymOffset x = reg(reg8);
    if (how == ByteLoad::Store) {
        gen8StoreLiteral(x, ACCESS_BANK, k, pos);
    } else if (how == ByteLoad::ClearOrMove && (k & 0xFF) == 0) {
        clearByte(x, ACCESS_BANK, pos);
    } else {
        emitMovlw(k, pos);
        emitMovwf(x, ACCESS_BANK, pos);
    }
}

uint32_t magnitude(int32_t k) { return k < 0 ? 0u - static_cast<uint32_t>(k) : static_cast<uint32_t>(k); }

// dst := -src: NEGF of the low byte leaves the carry set exactly when the
// low byte was 0, which the high byte's complement then takes in.
void negateInto(SymOffset dst, SymOffset src, int32_t a, SourcePos pos)
{
    copyUnlessSame(src, dst, 2, pos);
    selectBank(dst, a, pos);
    emitNegf(dst, a, pos);
    emitComf(hiByte(dst), DEST_F, a, pos);
    emitMovlw(0, pos);
    fileOp(ADDWFC, hiByte(dst), DEST_F, a, pos);
}

void clearBoth(SymOffset dst, int32_t a, SourcePos pos)
{
    selectBank(dst, a, pos);
    clearByte(hiByte(dst), a, pos);
    clearByte(dst, a, pos);
}

// dst := src / k through FXD1616S or FXD1616U.
void libraryDivide(SymOffset dst, SymOffset src, int32_t k, bool isSigned, ByteLoad how, SourcePos pos)
{
    genCopyBytes(src, reg(tsAARGB1), 2, pos);
    loadByte(tsBARGB0, hi(k), how, pos);
    loadByte(tsBARGB1, lo(k), how, pos);
    genCall(isSigned ? tsFXD1616S : tsFXD1616U, pos);
    genCopyBytes(reg(tsAARGB1), dst, 2, pos);
}

// The program-memory object op= the value in BARGB through the library;
// the result bytes go back low byte first.
void romLibrary(SymtblEntry *routine, bool nop, SymtblEntry *resultLow, SymtblEntry *resultHigh, SourcePos pos)
{
    const SymOffset tablat = reg(tsTABLAT);
    add(instTblrdPostinc(), pos);
    if (nop)
        add(instNop(), pos);
    emitMovff(tablat, reg(tsAARGB1), pos);
    add(instTblrdPostdec(), pos);
    emitMovff(tablat, reg(tsAARGB0), pos);
    genCall(routine, pos);
    emitMovff(reg(resultLow), tablat, pos);
    add(instTblwtPostinc(), pos);
    emitMovff(reg(resultHigh), tablat, pos);
    add(instTblwtPostdec(), pos);
}

// The ADDWF of a partial product (in W) to the high byte: into INDF1 when
// the product is gathered there, else into dst.hi, selecting its bank.
void addToHigh(SymOffset dst, int32_t a, bool onStack, SourcePos pos)
{
    if (onStack) {
        emitAddwf(reg(tsINDF1), DEST_F, ACCESS_BANK, pos);
        return;
    }
    selectBank(hiByte(dst), a, pos);
    emitAddwf(hiByte(dst), DEST_F, a, pos);
}

// Whether a 16-bit operand lies in the product register PRODL:PRODH, which
// every multiplication overwrites whole.
bool inProduct(SymOffset x) { return x.sym == tsPRODL || x.sym == tsPRODH; }

// The second factor of a product formed in PROD: a 16-bit constant or a
// 16-bit value in data memory.
struct Factor {
    bool isConstant;
    int32_t k;
    SymOffset at;
};

Factor constantFactor(int32_t k) { return {true, k, symAt(nullptr)}; }
Factor valueFactor(SymOffset at) { return {false, 0, at}; }

// PROD := W * byte i of the factor; W keeps its value.
void multiplyW(const Factor &f, int i, SourcePos pos)
{
    if (f.isConstant) {
        emitMullw(i == 0 ? lo(f.k) : hi(f.k), pos);
        return;
    }
    const SymOffset b = symPlus(f.at, i);
    selectBank(b, BANKED, pos);
    emitMulwf(b, BANKED, pos);
}

// After the high partial product's low byte was kept at INDF1 and the last
// multiplication left the low bytes' product in PROD: PRODH += INDF1.
void addKeptHigh(SourcePos pos)
{
    emitMovf(reg(tsINDF1), ACCESS_BANK, pos);
    emitAddwf(reg(tsPRODH), DEST_F, ACCESS_BANK, pos);
}

// PROD := low 16 bits of PROD * f, for a factor outside PROD. Every
// multiplication overwrites both product bytes: the operand's low byte is
// put aside at INDF1 (the free stack byte at FSR1, which an interrupt's
// context save leaves alone) before its high byte is multiplied; then W
// takes the low byte back and INDF1 the partial products that land in the
// high byte. The last multiplication, of the low bytes, leaves the product
// in PROD but for those, which are added to PRODH.
void productInPlace(const Factor &f, SourcePos pos)
{
    const SymOffset prodl = reg(tsPRODL);
    const SymOffset prodh = reg(tsPRODH);
    const SymOffset scratch = reg(tsINDF1);
    emitMovff(prodl, scratch, pos);
    if (f.isConstant)
        emitMovlw(lo(f.k), pos);
    else
        emitMovff(f.at, reg(tsWREG), pos);
    emitMulwf(prodh, ACCESS_BANK, pos);
    emitMovf(scratch, ACCESS_BANK, pos);
    emitMovff(prodl, scratch, pos);
    if (!f.isConstant || (f.k & 0xFFFF) >= 256) {
        multiplyW(f, 1, pos);
        emitMovwf(prodh, ACCESS_BANK, pos);
        emitMovf(prodl, ACCESS_BANK, pos);
        emitAddwf(scratch, DEST_F, ACCESS_BANK, pos);
        emitMovf(prodh, ACCESS_BANK, pos);
    }
    multiplyW(f, 0, pos);
    addKeptHigh(pos);
}

// PROD := low 16 bits of PROD * PROD: twice the low byte of the cross
// product goes to the high byte, the low byte waiting at INDF1 meanwhile.
void squareInPlace(SourcePos pos)
{
    const SymOffset prodl = reg(tsPRODL);
    const SymOffset prodh = reg(tsPRODH);
    const SymOffset scratch = reg(tsINDF1);
    emitMovff(prodl, scratch, pos);
    emitMovf(prodl, ACCESS_BANK, pos);
    emitMulwf(prodh, ACCESS_BANK, pos);
    emitMovf(prodl, ACCESS_BANK, pos);
    emitAddwf(prodl, DEST_W, ACCESS_BANK, pos);
    emitMovwf(prodh, ACCESS_BANK, pos);
    emitMovf(scratch, ACCESS_BANK, pos);
    emitMovff(prodh, scratch, pos);
    emitMovwf(prodl, ACCESS_BANK, pos);
    emitMulwf(prodl, ACCESS_BANK, pos);
    addKeptHigh(pos);
}

// PROD := low 16 bits of PROD * the unsigned byte in W: the operand's low
// byte waits at INDF1, then W's byte waits in PRODL while INDF1 takes the
// high partial product.
void byteProductInPlace(SourcePos pos)
{
    const SymOffset prodl = reg(tsPRODL);
    const SymOffset prodh = reg(tsPRODH);
    const SymOffset scratch = reg(tsINDF1);
    emitMovff(prodl, scratch, pos);
    emitMulwf(prodh, ACCESS_BANK, pos);
    emitMovff(prodl, prodh, pos);
    emitMovwf(prodl, ACCESS_BANK, pos);
    emitMovf(scratch, ACCESS_BANK, pos);
    emitMovff(prodh, scratch, pos);
    emitMulwf(prodl, ACCESS_BANK, pos);
    addKeptHigh(pos);
}

// dst := src1 * src2 with dst distinct from both; for dst = PRODL the
// product is gathered in the free stack bytes at FSR1.
void mulApart(SymOffset dst, int32_t a, SymOffset src1, SymOffset src2, SourcePos pos)
{
    const bool onStack = dst.sym == tsPRODL;
    emitMovff(src2, reg(tsWREG), pos);
    emitMulwf(src1, BANKED, pos);
    if (onStack) {
        emitMovff(reg(tsPRODL), reg(tsPOSTINC1), pos);
        emitMovff(reg(tsPRODH), reg(tsINDF1), pos);
    } else {
        emitMovff(reg(tsPRODL), dst, pos);
        emitMovff(reg(tsPRODH), hiByte(dst), pos);
    }
    emitMulwf(hiByte(src1), BANKED, pos);
    emitMovf(reg(tsPRODL), ACCESS_BANK, pos);
    addToHigh(dst, a, onStack, pos);
    emitMovff(hiByte(src2), reg(tsWREG), pos);
    if (!onStack)
        selectBank(src1, a, pos);
    emitMulwf(src1, BANKED, pos);
    emitMovf(reg(tsPRODL), ACCESS_BANK, pos);
    addToHigh(dst, a, onStack, pos);
    if (onStack) {
        emitMovff(reg(tsPOSTDEC1), reg(tsPRODH), pos);
        emitMovff(reg(tsINDF1), reg(tsPRODL), pos);
    }
}

} // namespace

void gen16RomMulAssignS(SourcePos pos) { romLibrary(tsFXM1616S, true, tsAARGB3, tsAARGB2, pos); }
void gen16RomMulAssignU(SourcePos pos) { romLibrary(tsFXM1616U, false, tsAARGB3, tsAARGB2, pos); }
void gen16RomDivAssignS(SourcePos pos) { romLibrary(tsFXD1616S, false, tsAARGB1, tsAARGB0, pos); }
void gen16RomDivAssignU(SourcePos pos) { romLibrary(tsFXD1616U, false, tsAARGB1, tsAARGB0, pos); }
void gen16RomModAssignS(SourcePos pos) { romLibrary(tsFXD1616S, false, tsREMB1, tsREMB0, pos); }
void gen16RomModAssignU(SourcePos pos) { romLibrary(tsFXD1616U, false, tsREMB1, tsREMB0, pos); }

void gen16DivLiteral(SymOffset dst, SymOffset src, int32_t k, int32_t isSigned, int32_t a, SourcePos pos)
{
    if (k == 0) {
        cerror(1104);
        return;
    }
    if (k == -1) {
        negateInto(dst, src, a, pos);
        return;
    }
    const int b = log2(magnitude(k));
    if (b < 0 || isSigned) {
        libraryDivide(dst, src, k, isSigned != 0, ByteLoad::Store, pos);
        return;
    }
    const SymOffset dstHi = hiByte(dst);
    if (b <= 3) {
        copyUnlessSame(src, dst, 2, pos);
        if (b > 0)
            selectBank(dst, a, pos);
        shiftRounds(RRCF, b, dstHi, dst, a, pos);
    } else if (b == 4) {
        // Swap both nibble pairs, then move the high byte's low nibble down.
        copyUnlessSame(src, dst, 2, pos);
        selectBank(dst, a, pos);
        fileOp(SWAPF, dst, DEST_F, a, pos);
        fileOp(SWAPF, dstHi, DEST_F, a, pos);
        emitMovlw(0x0F, pos);
        emitAndwf(dst, DEST_F, a, pos);
        emitMovf(dstHi, a, pos);
        emitAndlw(0xF0, pos);
        emitIorwf(dst, DEST_F, a, pos);
        emitMovf(dstHi, a, pos);
        emitAndlw(0x0F, pos);
        emitMovwf(dstHi, a, pos);
    } else if (b == 8) {
        selectBank(dst, a, pos);
        emitMovff(hiByte(src), dst, pos);
        clearByte(dstHi, a, pos);
    } else if (b >= 16) {
        clearBoth(dst, a, pos);
    } else {
        libraryDivide(dst, src, k, false, ByteLoad::Move, pos);
        return;
    }
    if (k < 0) {
        // The quotient by |k|, negated.
        selectBank(dst, a, pos);
        emitComf(dstHi, DEST_F, a, pos);
        emitComf(dst, DEST_F, a, pos);
        emitInfsnz(dst, a, pos);
        emitIncf(dstHi, a, pos);
    }
}

void gen16MulLiteral(SymOffset dst, SymOffset src, int32_t k, int32_t a, SourcePos pos)
{
    if (k == 0) {
        clearBoth(dst, a, pos);
        return;
    }
    const int b = log2(magnitude(k));
    const SymOffset dstHi = hiByte(dst);
    if (b < 0 || (b > 4 && b != 8 && b < 16)) {
        sGen16MulLiteralParts(dst, src, k, a, pos);
        return;
    }
    if (b <= 3) {
        copyUnlessSame(src, dst, 2, pos);
        if (b > 0)
            selectBank(dst, a, pos);
        shiftRounds(RLCF, b, dst, dstHi, a, pos);
    } else if (b == 4) {
        // The high byte takes its own low nibble and the low byte's high
        // nibble; the low byte keeps its low nibble, moved up.
        copyUnlessSame(src, dst, 2, pos);
        selectBank(dst, a, pos);
        fileOp(SWAPF, dstHi, DEST_F, a, pos);
        emitMovlw(0xF0, pos);
        emitAndwf(dstHi, DEST_F, a, pos);
        emitAndwf(dst, DEST_W, a, pos);
        fileOp(SWAPF, reg(tsWREG), DEST_W, ACCESS_BANK, pos);
        emitIorwf(dstHi, DEST_F, a, pos);
        emitMovlw(0x0F, pos);
        emitAndwf(dst, DEST_F, a, pos);
        fileOp(SWAPF, dst, DEST_F, a, pos);
    } else if (b == 8) {
        emitMovff(src, dstHi, pos);
        selectBank(dst, a, pos);
        clearByte(dst, a, pos);
    } else {
        clearBoth(dst, a, pos);
    }
    if (k < 0)
        negateInto(dst, dst, a, pos);
}

void sGen16MulLiteralParts(SymOffset dst, SymOffset src, int32_t k, int32_t a, SourcePos pos)
{
    if (static_cast<int16_t>(k & 0xFFFF) == -1) {
        negateInto(dst, src, a, pos);
        return;
    }
    const bool highPart = (k & 0xFFFF) >= 256;
    const SymOffset wreg = reg(tsWREG);
    const SymOffset prodl = reg(tsPRODL);
    if (inProduct(src)) {
        // The first multiplication would overwrite the operand: in place
        // in PROD, or copied to dst and multiplied there.
        if (inProduct(dst)) {
            copyUnlessSame(src, dst, 2, pos);
            productInPlace(constantFactor(k), pos);
            return;
        }
        genCopyBytes(src, dst, 2, pos);
        src = dst;
    }
    if (dst.sym == tsPRODL || !sameLocation(dst, src)) {
        // A product wanted in PROD is gathered in the free stack bytes at
        // FSR1 (the multiplier overwrites PROD), as gen16Mul does.
        const bool onStack = dst.sym == tsPRODL;
        auto addToHighByte = [&] {
            if (onStack) {
                emitAddwf(reg(tsINDF1), DEST_F, ACCESS_BANK, pos);
                return;
            }
            selectBank(dst, a, pos);
            emitAddwf(hiByte(dst), DEST_F, a, pos);
        };
        emitMovff(src, wreg, pos);
        emitMullw(lo(k), pos);
        if (onStack) {
            emitMovff(prodl, reg(tsPOSTINC1), pos);
            emitMovff(reg(tsPRODH), reg(tsINDF1), pos);
        } else {
            genCopyBytes(prodl, dst, 2, pos);
        }
        if (highPart) {
            // W still holds src.lo.
            emitMullw(hi(k), pos);
            emitMovf(prodl, ACCESS_BANK, pos);
            addToHighByte();
        }
        emitMovff(hiByte(src), wreg, pos);
        emitMullw(lo(k), pos);
        emitMovf(prodl, ACCESS_BANK, pos);
        addToHighByte();
        if (onStack) {
            emitMovff(reg(tsPOSTDEC1), reg(tsPRODH), pos);
            emitMovff(reg(tsINDF1), prodl, pos);
        }
        return;
    }
    if ((k & 0xFFFF) == 0) {
        selectBank(dst, a, pos);
        clearByte(dst, a, pos);
        clearByte(hiByte(dst), a, pos);
        return;
    }
    // In place: the high byte's partial products first, then the low byte's.
    const SymOffset dstHi = hiByte(dst);
    emitMovlw(lo(k), pos);
    selectBank(dst, a, pos);
    emitMulwf(dstHi, a, pos);
    emitMovff(prodl, dstHi, pos);
    if (highPart) {
        emitMovlw(hi(k), pos);
        emitMulwf(dst, a, pos);
        emitMovf(prodl, ACCESS_BANK, pos);
        emitAddwf(dstHi, DEST_F, a, pos);
    }
    emitMovlw(lo(k), pos);
    emitMulwf(dst, a, pos);
    emitMovff(prodl, dst, pos);
    emitMovf(reg(tsPRODH), ACCESS_BANK, pos);
    selectBank(dst, a, pos);
    emitAddwf(dstHi, DEST_F, a, pos);
}

void gen16IndMulAssignLiteral(int32_t k, int32_t isSigned, SourcePos pos)
{
    const SymOffset postinc = reg(tsPOSTINC0);
    const SymOffset postdec = reg(tsPOSTDEC0);
    const SymOffset indf = reg(tsINDF0);
    if (k == 0) {
        clearByte(postinc, ACCESS_BANK, pos);
        clearByte(postdec, ACCESS_BANK, pos);
        return;
    }
    const int b = log2(magnitude(k));
    if (b < 0 || (b > 4 && b != 8 && b < 16)) {
        emitMovff(postinc, reg(tsAARGB1), pos);
        emitMovff(indf, reg(tsAARGB0), pos);
        loadByte(tsBARGB0, hi(k), ByteLoad::ClearOrMove, pos);
        loadByte(tsBARGB1, lo(k), ByteLoad::ClearOrMove, pos);
        genCall(isSigned ? tsFXM1616S : tsFXM1616U, pos);
        emitMovff(reg(tsAARGB2), postdec, pos);
        emitMovff(reg(tsAARGB3), indf, pos);
        return;
    }
    if (b >= 1 && b <= 3) {
        shiftRounds(RLCF, b, postinc, postdec, ACCESS_BANK, pos);
    } else if (b == 4) {
        fileOp(SWAPF, postinc, DEST_F, ACCESS_BANK, pos);
        fileOp(SWAPF, indf, DEST_W, ACCESS_BANK, pos);
        emitAndlw(0xF0, pos);
        emitMovwf(postdec, ACCESS_BANK, pos);
        emitMovf(postinc, ACCESS_BANK, pos);
        emitAndlw(0x0F, pos);
        emitIorwf(postdec, DEST_F, ACCESS_BANK, pos);
        emitMovf(indf, ACCESS_BANK, pos);
        emitAndlw(0xF0, pos);
        emitMovwf(indf, ACCESS_BANK, pos);
    } else if (b == 8) {
        emitMovf(postinc, ACCESS_BANK, pos);
        emitMovwf(postdec, ACCESS_BANK, pos);
        clearByte(indf, ACCESS_BANK, pos);
    } else if (b >= 16) {
        clearByte(postinc, ACCESS_BANK, pos);
        clearByte(postdec, ACCESS_BANK, pos);
    }
    if (k < 0) {
        emitComf(postinc, DEST_F, ACCESS_BANK, pos);
        emitComf(postdec, DEST_F, ACCESS_BANK, pos);
        emitInfsnz(postinc, ACCESS_BANK, pos);
        emitIncf(indf, ACCESS_BANK, pos);
        fileOp(MOVF, postdec, DEST_F, ACCESS_BANK, pos);
    }
}

void gen16FrameMulAssignLiteral(int32_t off, int32_t k, int32_t isSigned, SourcePos pos)
{
    const uint32_t ku = static_cast<uint32_t>(k) & 0xFFFF;
    const bool atZero = atFrameZero(off);
    const SymOffset plusw2 = reg(tsPLUSW2);
    const SymOffset postinc = reg(tsPOSTINC2);
    const SymOffset postdec = reg(tsPOSTDEC2);
    if (ku == 0) {
        if (atZero) {
            clearByte(postinc, ACCESS_BANK, pos);
            clearByte(postdec, ACCESS_BANK, pos);
        } else {
            emitMovlw(off, pos);
            clearByte(plusw2, ACCESS_BANK, pos);
            emitMovlw(off + 1, pos);
            clearByte(plusw2, ACCESS_BANK, pos);
        }
        return;
    }
    int b = log2(ku);
    const bool negated = b < 0 && log2((0u - ku) & 0xFFFF) >= 0;
    if (negated)
        b = log2((0u - ku) & 0xFFFF);
    if (b >= 0) {
        if (ku == 1)
            return;
        genFrameAdvance(off, pos);
        gen16FrameShlLiteral(0, b, pos);
        if (negated) {
            emitNegf(postinc, ACCESS_BANK, pos);
            emitComf(reg(tsINDF2), DEST_F, ACCESS_BANK, pos);
            emitMovlw(0, pos);
            fileOp(ADDWFC, postdec, DEST_F, ACCESS_BANK, pos);
        }
        genFrameRetreat(off, pos);
        return;
    }
    if (atZero) {
        emitMovff(postinc, reg(tsAARGB1), pos);
        emitMovff(postdec, reg(tsAARGB0), pos);
    } else {
        emitMovlw(off, pos);
        emitMovff(plusw2, reg(tsAARGB1), pos);
        emitMovlw(off + 1, pos);
        emitMovff(plusw2, reg(tsAARGB0), pos);
    }
    loadByte(tsBARGB1, lo(k), ByteLoad::ClearOrMove, pos);
    loadByte(tsBARGB0, hi(k), ByteLoad::ClearOrMove, pos);
    genCall((isSigned & 0xFF) != 0 ? tsFXM1616S : tsFXM1616U, pos);
    if (atZero) {
        emitMovff(reg(tsAARGB3), postinc, pos);
        emitMovff(reg(tsAARGB2), postdec, pos);
    } else {
        emitMovlw(off, pos);
        emitMovff(reg(tsAARGB3), plusw2, pos);
        emitMovlw(off + 1, pos);
        emitMovff(reg(tsAARGB2), plusw2, pos);
    }
}

void gen16Mul(SymOffset dst, int32_t a, SymOffset src1, SymOffset src2, SourcePos pos)
{
    if (inProduct(src1) || inProduct(src2)) {
        // The first multiplication would overwrite a factor: the product is
        // formed in place in PROD, then copied.
        const SymOffset y = inProduct(src1) ? src2 : src1;
        if (inProduct(y))
            squareInPlace(pos);
        else
            productInPlace(valueFactor(y), pos);
        copyUnlessSame(reg(tsPRODL), dst, 2, pos);
        return;
    }
    const bool isSrc1 = sameLocation(dst, src1);
    const bool isSrc2 = sameLocation(dst, src2);
    if (isSrc1 && isSrc2) {
        // x = x * x: every byte of x is still to be read after the first
        // store, so the product is formed in PROD and then copied.
        mulApart(reg(tsPRODL), ACCESS_BANK, src1, src2, pos);
        genCopyBytes(reg(tsPRODL), dst, 2, pos);
        return;
    }
    if (!isSrc1 && !isSrc2) {
        mulApart(dst, a, src1, src2, pos);
        return;
    }
    // In place in dst, y the other factor: dst.hi takes its partial product
    // first, while dst.lo is still whole.
    const SymOffset y = isSrc1 ? src2 : src1;
    const SymOffset dstHi = hiByte(dst);
    const SymOffset wreg = reg(tsWREG);
    if (!isSrc1)
        selectBank(dst, a, pos);
    emitMovff(y, wreg, pos);
    emitMulwf(dstHi, a, pos);
    emitMovff(reg(tsPRODL), dstHi, pos);
    emitMovff(hiByte(y), wreg, pos);
    emitMulwf(dst, a, pos);
    emitMovf(reg(tsPRODL), ACCESS_BANK, pos);
    emitAddwf(dstHi, DEST_F, a, pos);
    emitMovff(y, wreg, pos);
    emitMulwf(dst, a, pos);
    emitMovff(reg(tsPRODL), dst, pos);
    emitMovf(reg(tsPRODH), ACCESS_BANK, pos);
    emitAddwf(dstHi, DEST_F, a, pos);
}

void gen16MulW(SymOffset dst, int32_t a, SymOffset src, int32_t sa, SourcePos pos)
{
    if (inProduct(src)) {
        byteProductInPlace(pos);
        copyUnlessSame(reg(tsPRODL), dst, 2, pos);
        return;
    }
    if (inProduct(dst)) {
        // The high partial product waits at INDF1 while the low one is
        // formed in PROD.
        emitMulwf(hiByte(src), sa, pos);
        emitMovff(reg(tsPRODL), reg(tsINDF1), pos);
        emitMulwf(src, sa, pos);
        addKeptHigh(pos);
        return;
    }
    const SymOffset dstHi = hiByte(dst);
    if (sameLocation(dst, src)) {
        // In place the high partial product comes first, so each byte of the
        // source is read before it is overwritten.
        emitMulwf(hiByte(src), sa, pos);
        emitMovff(reg(tsPRODL), dstHi, pos);
        emitMulwf(src, sa, pos);
        emitMovff(reg(tsPRODL), dst, pos);
        emitMovf(reg(tsPRODH), ACCESS_BANK, pos);
    } else {
        emitMulwf(src, sa, pos);
        emitMovff(reg(tsPRODL), dst, pos);
        emitMovff(reg(tsPRODH), dstHi, pos);
        emitMulwf(hiByte(src), sa, pos);
        emitMovf(reg(tsPRODL), ACCESS_BANK, pos);
    }
    selectBank(dstHi, a, pos);
    emitAddwf(dstHi, DEST_F, a, pos);
}

void gen16MulWLiteral(SymOffset dst, int32_t a, int32_t k, SourcePos pos)
{
    if (inProduct(dst) && (k & 0xFFFF) >= 256) {
        // The high partial product waits at INDF1 while the low one is
        // formed in PROD.
        emitMullw(hi(k), pos);
        emitMovff(reg(tsPRODL), reg(tsINDF1), pos);
        emitMullw(lo(k), pos);
        addKeptHigh(pos);
        return;
    }
    if (lo(k) != 0) {
        emitMullw(lo(k), pos);
        genCopyBytes(reg(tsPRODL), dst, 2, pos);
    } else {
        clearByte(dst, a, pos);
        clearByte(hiByte(dst), a, pos);
    }
    if ((k & 0xFFFF) >= 256) {
        emitMullw(hi(k), pos);
        emitMovf(reg(tsPRODL), ACCESS_BANK, pos);
        emitAddwf(hiByte(dst), DEST_F, a, pos);
    }
}
