// Byte sequences: frame bytes, the byte at FSR0, program-memory bytes,
// compares with W and mask tests.
#include "gendalvo16.h"

#include "cerror.h"
#include "instdalvo.h"
#include "ltinstop.h"
#include "olayer.h"
#include "targetsymbols.h"

namespace {

// Builds multi-instruction byte operations from the one-instruction emitters and appends them in
// call order, so the order of the calls here is the order of execution on the chip. The frame,
// FSR0 and program-memory families share small step functions that take the opcode as a parameter.
// W is both the index for PLUSW2 and the working register, and much of the ordering follows from
// that. Program-memory operations work on TABLAT between a table read and a table write at the
// same TBLPTR. Compares and mask tests leave their outcome in the carry or as a skip for the
// caller to act on.
void add(Instruction *ins, SourcePos pos) { ocAddInst(ins, pos); }

SymOffset reg(SymtblEntry *sym) { return symAt(sym); }

// Only the symbol is compared; an offset on x is ignored.
bool isReg(SymOffset x, SymtblEntry *sym) { return x.sym == sym; }

// The access bank is fixed, so x has to be a register reachable there, not a banked variable. The
// result goes back to x and W is kept, which leaves a PLUSW2 index valid for the next instruction.
void fileOpF(uint8_t opcode, SymOffset x, SourcePos pos)
{
    add(instFileOp(opcode, x.sym, x.offset, DEST_F, ACCESS_BANK), pos);
}

// INCF or DECF frame(n),F and the new value to y.
void framePreStep(uint8_t opcode, int32_t n, SymOffset y, SourcePos pos)
{
    // INCF and DECF to F leave W alone, so an n loaded here still indexes PLUSW2 when the new
    // value is read back.
    SymOffset f = genFrameSelect(n, pos);
    fileOpF(opcode, f, pos);
    if (isReg(y, tsWREG))
        emitMovf(f, ACCESS_BANK, pos);
    else
        emitMovff(f, y, pos);
}

// The old value of frame(n) to y, then INCF or DECF frame(n),F.
void framePostStep(uint8_t opcode, int32_t n, SymOffset y, SourcePos pos)
{
    // A copy to WREG would overwrite the index before the step, so only other destinations can use
    // this plain copy-then-step order.
    if (!isReg(y, tsWREG)) {
        SymOffset f = genFrameSelect(n, pos);
        emitMovff(f, y, pos);
        fileOpF(opcode, f, pos);
        return;
    }
    // INDF2 needs no index, so W can take the old value at once and keeps it through the step.
    if ((n & 0xFF) == 0) {
        emitMovf(reg(tsINDF2), ACCESS_BANK, pos);
        fileOpF(opcode, reg(tsINDF2), pos);
        return;
    }
    // W must hold n while PLUSW2 is used, so FSR0L keeps the old value.
    emitMovlw(n, pos);
    emitMovff(reg(tsPLUSW2), reg(tsFSR0L), pos);
    fileOpF(opcode, reg(tsPLUSW2), pos);
    // The frame byte is already stepped, so W can give up the index now.
    emitMovf(reg(tsFSR0L), ACCESS_BANK, pos);
}

void indPostStep(uint8_t opcode, SymOffset y, SourcePos pos)
{
    if (!isReg(y, tsFSR0L)) {
        emitMovff(reg(tsINDF0), y, pos);
        fileOpF(opcode, reg(tsINDF0), pos);
        return;
    }
    // The pointer itself receives the old value: overwrite it last.
    emitMovf(reg(tsINDF0), ACCESS_BANK, pos);
    // INDF0 still depends on FSR0L here, so W carries the old value across the step.
    fileOpF(opcode, reg(tsINDF0), pos);
    emitMovff(reg(tsWREG), reg(tsFSR0L), pos);
}

void tableRead(SourcePos pos) { add(instTblrd(), pos); }
void tableWrite(SourcePos pos) { add(instTblwt(), pos); }

// TBLRD*; MOVFF TABLAT,AARGB0; CALL routine; MOVFF result,TABLAT; TBLWT*.
void romDivide(SymtblEntry *routine, SymtblEntry *result, SourcePos pos)
{
    // The divisor must be in BARGB0 before this sequence runs. Signedness comes from the routine,
    // and the result register makes it a quotient (AARGB0) or a remainder (REMB0).
    tableRead(pos);
    emitMovff(reg(tsTABLAT), reg(tsAARGB0), pos);
    genCall(routine, pos);
    emitMovff(reg(result), reg(tsTABLAT), pos);
    tableWrite(pos);
}

void romStep(uint8_t opcode, bool pre, int32_t copy, SourcePos pos)
{
    tableRead(pos);
    // Post forms fetch TABLAT before the step, pre forms after it: with 5 stored, a post-increment
    // leaves 5 in W and a pre-increment 6, while 6 is written back in both cases.
    if (!pre && copy)
        emitMovf(reg(tsTABLAT), ACCESS_BANK, pos);
    fileOpF(opcode, reg(tsTABLAT), pos);
    if (pre && copy)
        emitMovf(reg(tsTABLAT), ACCESS_BANK, pos);
    tableWrite(pos);
}

// Shift TABLAT by the count in W: rotate, then clear the bit that came round.
void romShift(uint8_t rotate, int32_t clearedBit, SourcePos pos)
{
    // XORLW 0 keeps the count but sets Z from it, which the branch below needs.
    emitXorlw(0, pos);
    // Counted from the branch itself, 7 lands just past the table write, so a count of 0 neither
    // reads nor writes program memory. Adding an instruction to the sequence means changing this
    // number.
    ocAddBzOffset(7, pos);
    tableRead(pos);
    fileOpF(rotate, reg(tsTABLAT), pos);
    add(instBcf(tsTABLAT, 0, clearedBit, ACCESS_BANK), pos);
    emitDecfsz(reg(tsWREG), ACCESS_BANK, pos);
    // Goes back to the rotate, not to the table read, which would reload the unshifted byte.
    // Example: 0x81 shifted left by 2 rotates to 0x03, is cleared to 0x02 and then becomes 0x04.
    ocAddBranchOffset(-3, pos);
    tableWrite(pos);
}

// The single-bit masks the mask tests recognise.
const int32_t sBitMasks[8] = {1, 2, 4, 8, 16, 32, 64, 128};

// The whole mask is compared, not its low byte: -128 finds no entry and falls back to ANDLW 0x80,
// which tests the same bit. A mask of 0 or with several bits set also gives -1.
int bitOfMask(int32_t mask)
{
    for (int i = 0; i < 8; ++i) {
        if (sBitMasks[i] == mask)
            return i;
    }
    return -1;
}

// ANDLW mask, then skip the next instruction by the sense.
void maskSkip(int32_t mask, int32_t sense, SourcePos pos)
{
    // ANDLW sets Z from the masked bits and overwrites W. The offset of 2, counted from the
    // branch, passes over one instruction, as BTFSC or BTFSS would.
    emitAndlw(mask, pos);
    if (sense)
        ocAddBzOffset(2, pos);
    else
        ocAddBnzOffset(2, pos);
}

} // namespace

void gen8FrameStoreLiteral(int32_t n, int32_t k, SourcePos pos)
{
    // Only the low byte counts, so k = -1 becomes 0xFF and takes the SETF form.
    const int32_t byte = k & 0xFF;
    if (byte == 0 || byte == 0xFF) {
        gen8FrameClearOrSet(n, byte, pos);
    } else if ((n & 0xFF) == 0) {
        emitMovlw(byte, pos);
        emitMovwf(reg(tsINDF2), ACCESS_BANK, pos);
    } else {
        // W must hold n for PLUSW2: the free byte at the stack pointer holds k.
        emitMovlw(byte, pos);
        emitMovwf(reg(tsINDF1), ACCESS_BANK, pos);
        emitMovlw(n, pos);
        emitMovff(reg(tsINDF1), reg(tsPLUSW2), pos);
    }
}

void gen8FrameClearOrSet(int32_t n, int32_t k, SourcePos pos)
{
    SymOffset f = genFrameSelect(n, pos);
    switch (k & 0xFF) {
    case 0:
        add(instClrf(f.sym, f.offset, ACCESS_BANK), pos);
        break;
    case 0xFF:
        add(instSetf(f.sym, f.offset, ACCESS_BANK), pos);
        break;
    default:
        cerror(100, "moving a non-CLRF non-SETF literal to stack directly");
        break;
    }
}

void gen8StoreFrame(int32_t n, SymOffset src, SourcePos pos)
{
    // With a non-zero offset W receives n before src is read, so src must not be WREG there.
    SymOffset f = genFrameSelect(n, pos);
    emitMovff(src, f, pos);
}

void gen8FrameInc(int32_t n, SourcePos pos) { fileOpF(INCF, genFrameSelect(n, pos), pos); }
void gen8FrameDec(int32_t n, SourcePos pos) { fileOpF(DECF, genFrameSelect(n, pos), pos); }
void gen8FramePreInc(int32_t n, SymOffset y, SourcePos pos) { framePreStep(INCF, n, y, pos); }
void gen8FramePreDec(int32_t n, SymOffset y, SourcePos pos) { framePreStep(DECF, n, y, pos); }
void gen8FramePostInc(int32_t n, SymOffset y, SourcePos pos) { framePostStep(INCF, n, y, pos); }
void gen8FramePostDec(int32_t n, SymOffset y, SourcePos pos) { framePostStep(DECF, n, y, pos); }

// The sum is built in PRODL because W serves as index, then as addend, then as index again. For a
// non-zero offset x is read after W and PRODL have been overwritten, so it can be neither of them.
void gen8FrameAddAssign(int32_t n, SymOffset x, int32_t a, SourcePos pos)
{
    if ((n & 0xFF) == 0) {
        emitMovf(x, a, pos);
        emitAddwf(reg(tsINDF2), DEST_F, ACCESS_BANK, pos);
        return;
    }
    emitMovlw(n, pos);
    emitMovff(reg(tsPLUSW2), reg(tsPRODL), pos);
    emitMovf(x, a, pos);
    emitAddwf(reg(tsPRODL), DEST_F, ACCESS_BANK, pos);
    // W holds the addend now and PLUSW2 needs n again. MOVLW and MOVFF change no flags, so the
    // carry of the addition outlasts the sequence.
    emitMovlw(n, pos);
    emitMovff(reg(tsPRODL), reg(tsPLUSW2), pos);
}

// ADDLW forms the sum in W, so PRODL only keeps it while W is reloaded with n. At offset 0, adding
// 0xFF equals subtracting 1 modulo 256, hence the DECF.
void gen8FrameAddAssignLiteral(int32_t n, int32_t k, SourcePos pos)
{
    const int32_t byte = k & 0xFF;
    if ((n & 0xFF) != 0) {
        emitMovlw(n, pos);
        emitMovf(reg(tsPLUSW2), ACCESS_BANK, pos);
        emitAddlw(byte, pos);
        emitMovwf(reg(tsPRODL), ACCESS_BANK, pos);
        emitMovlw(n, pos);
        emitMovff(reg(tsPRODL), reg(tsPLUSW2), pos);
    } else if (byte == 1) {
        emitIncf(reg(tsINDF2), ACCESS_BANK, pos);
    } else if (byte == 0xFF) {
        emitDecf(reg(tsINDF2), ACCESS_BANK, pos);
    } else {
        emitMovlw(byte, pos);
        emitAddwf(reg(tsINDF2), DEST_F, ACCESS_BANK, pos);
    }
}

void gen8FrameTestBranch(int32_t n, SymtblEntry *label, int32_t sense, SourcePos pos)
{
    // MOVF sets Z for the branch and also leaves the byte in W.
    emitMovf(genFrameSelect(n, pos), ACCESS_BANK, pos);
    if (sense)
        ocAddBnzTo(label, pos);
    else
        ocAddBzTo(label, pos);
}

void gen8TestBranch(SymOffset x, SymtblEntry *label, int32_t sense, int32_t a, SourcePos pos)
{
    emitMovf(x, a, pos);
    if (sense)
        ocAddBnzTo(label, pos);
    else
        ocAddBzTo(label, pos);
}

void gen8IndPostInc(SymOffset y, SourcePos pos) { indPostStep(INCF, y, pos); }
void gen8IndPostDec(SymOffset y, SourcePos pos) { indPostStep(DECF, y, pos); }

void gen8RomOpAssign(uint8_t opcode, SymOffset x, SourcePos pos)
{
    // MOVFF carries a full address, so x needs no access bit or bank. With SUBWF the step computes
    // TABLAT - W: a byte of 10 and x = 3 give 7.
    emitMovff(x, reg(tsWREG), pos);
    tableRead(pos);
    fileOpF(opcode, reg(tsTABLAT), pos);
    tableWrite(pos);
}

void gen8RomOpAssignLiteral(uint8_t opcode, int32_t k, SourcePos pos)
{
    emitMovlw(k, pos);
    tableRead(pos);
    fileOpF(opcode, reg(tsTABLAT), pos);
    tableWrite(pos);
}

void gen8RomMulAssign(SymOffset x, SourcePos pos)
{
    emitMovff(x, reg(tsWREG), pos);
    tableRead(pos);
    // The product is 16 bits wide and only PRODL is kept, which is the same for signed and
    // unsigned operands: 20 * 20 = 0x190 stores 0x90.
    emitMulwf(reg(tsTABLAT), ACCESS_BANK, pos);
    emitMovff(reg(tsPRODL), reg(tsTABLAT), pos);
    tableWrite(pos);
}

void gen8RomMulAssignLiteral(int32_t k, SourcePos pos)
{
    emitMovlw(k, pos);
    tableRead(pos);
    emitMulwf(reg(tsTABLAT), ACCESS_BANK, pos);
    emitMovff(reg(tsPRODL), reg(tsTABLAT), pos);
    tableWrite(pos);
}

void gen8RomDivAssignU(SourcePos pos) { romDivide(tsFXD0808U, tsAARGB0, pos); }
void gen8RomDivAssignS(SourcePos pos) { romDivide(tsFXD0808S, tsAARGB0, pos); }
void gen8RomModAssignU(SourcePos pos) { romDivide(tsFXD0808U, tsREMB0, pos); }
void gen8RomModAssignS(SourcePos pos) { romDivide(tsFXD0808S, tsREMB0, pos); }
void gen8RomPreInc(int32_t copy, SourcePos pos) { romStep(INCF, true, copy, pos); }
void gen8RomPostInc(int32_t copy, SourcePos pos) { romStep(INCF, false, copy, pos); }
void gen8RomPreDec(int32_t copy, SourcePos pos) { romStep(DECF, true, copy, pos); }
void gen8RomPostDec(int32_t copy, SourcePos pos) { romStep(DECF, false, copy, pos); }
void gen8RomShlAssign(SourcePos pos) { romShift(RLNCF, 0, pos); }
void gen8RomShrAssign(SourcePos pos) { romShift(RRNCF, 7, pos); }

// With kind 3 the bytes go to AARGB2, AARGB1 and AARGB0 in turn; the last copy uses INDF0, so FSR0
// stays on the final byte. The table holds the addresses of the symbol pointers, so their values
// are read at the time of the call.
void genMathCallIndirect(int32_t kind, SymOffset y, int32_t n, SymtblEntry *routine, SourcePos pos)
{
    // Operand A from FSR0, lowest byte first: AARGB(kind-1) up to AARGB0.
    static SymtblEntry **const sOperandA[] = {&tsAARGB0, &tsAARGB1, &tsAARGB2, &tsAARGB3};
    if (kind < 0 || kind > 4)
        cerror(100, "genMathCallIndirect() - invalid operand kind");
    for (int32_t i = kind - 1; i >= 0; --i)
        emitMovff(reg(i > 0 ? tsPOSTINC0 : tsINDF0), reg(*sOperandA[i]), pos);
    // For n = 2, y+1 goes to BARGB0 and y+0 to the address just below it.
    for (int32_t i = 0; i < n; ++i)
        emitMovff(symPlus(y, n - 1 - i), symAt(tsBARGB0, -i), pos);
    genCall(routine, pos);
}

void gen8CmpLtU(SymOffset x, int32_t a, SourcePos pos) { emitSubwf(x, DEST_W, a, pos); }

void gen8CmpGtU(SymOffset x, int32_t a, SourcePos pos)
{
    // SUBFWB also subtracts the inverted carry, so the carry must be set first to get a plain W -
    // x.
    add(instBsf(tsSTATUS, 0, 0, ACCESS_BANK), pos);
    emitSubfwb(x, DEST_W, a, pos);
}

void gen8CmpLtS(SymOffset x, SourcePos pos)
{
    // With both sign bits toggled the unsigned subtraction orders signed values.
    emitMovff(x, reg(tsINDF1), pos);
    // Toggling bit 7 maps -128..127 onto 0..255 in order: x = -1 and W = 1 become 0x7F and 0x81,
    // the subtraction borrows and the carry ends clear.
    add(instBtg(tsINDF1, 0, 7, ACCESS_BANK), pos);
    add(instBtg(tsWREG, 0, 7, ACCESS_BANK), pos);
    emitSubwf(reg(tsINDF1), DEST_W, ACCESS_BANK, pos);
}

void gen8CmpGtS(SymOffset x, SourcePos pos)
{
    emitMovff(x, reg(tsINDF1), pos);
    add(instBtg(tsINDF1, 0, 7, ACCESS_BANK), pos);
    add(instBtg(tsWREG, 0, 7, ACCESS_BANK), pos);
    add(instBsf(tsSTATUS, 0, 0, ACCESS_BANK), pos);
    emitSubfwb(reg(tsINDF1), DEST_W, ACCESS_BANK, pos);
}

void gen8CmpLiteral(int32_t k, SourcePos pos) { emitSublw(k, pos); }
void gen8CmpEq(SymOffset x, int32_t a, SourcePos pos) { add(instCpfseq(x.sym, x.offset, a), pos); }

// A single-bit mask is tested in place and keeps W; another mask goes through ANDLW, which
// overwrites it.
void gen8TestMaskW(int32_t mask, int32_t sense, SourcePos pos)
{
    const int bit = bitOfMask(mask);
    if (bit < 0)
        maskSkip(mask, sense, pos);
    else if (sense)
        add(instBtfsc(tsWREG, 0, bit, ACCESS_BANK), pos);
    else
        add(instBtfss(tsWREG, 0, bit, ACCESS_BANK), pos);
}

void gen8TestMask(SymOffset x, int32_t a, int32_t mask, int32_t sense, SourcePos pos)
{
    const int bit = bitOfMask(mask);
    // BTFSC and BTFSS read x directly, so W survives here but not on the path below.
    if (bit >= 0) {
        add(sense ? instBtfsc(x.sym, x.offset, bit, a) : instBtfss(x.sym, x.offset, bit, a), pos);
        return;
    }
    emitMovf(x, a, pos);
    maskSkip(mask, sense, pos);
}
