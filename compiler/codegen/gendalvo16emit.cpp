// One-instruction emitters, byte constants, frame addressing and library calls.
#include "gendalvo16.h"

#include "instdalvo.h"
#include "ltinstop.h"
#include "olayer.h"
#include "targetsymbols.h"

namespace {

// Wraps the instruction constructors: an operand is split into symbol and offset, a record is
// built and appended with its source position, and the output order is the call order.
// Instructions with a destination bit pass through one shared builder. The byte store and the
// frame addressing at the end choose their instructions by the value of the constant.
void add(Instruction *ins, SourcePos pos) { ocAddInst(ins, pos); }

// opcode x,d,a.
void fileOp(uint8_t opcode, SymOffset x, int32_t d, int32_t a, SourcePos pos)
{
    add(instFileOp(opcode, x.sym, x.offset, d, a), pos);
}

int32_t lowByte(int32_t k) { return k & 0xFF; }

} // namespace

void emitMovff(SymOffset src, SymOffset dst, SourcePos pos)
{
    // MOVFF takes two program words, each a record of its own, and nothing may come between them.
    // A skip that passes only the first word is harmless, because the processor executes the
    // second word alone as a no-op.
    add(instMovff(src.sym, src.offset, dst.sym, dst.offset), pos);
    add(instMovffWord2(src.sym, src.offset, dst.sym, dst.offset), pos);
}

void emitMovf(SymOffset x, int32_t a, SourcePos pos) { fileOp(MOVF, x, DEST_W, a, pos); }
void emitMovwf(SymOffset x, int32_t a, SourcePos pos) { add(instMovwf(x.sym, x.offset, a), pos); }
void emitMovlw(int32_t k, SourcePos pos) { add(instMovlw(lowByte(k)), pos); }
void emitMovlb(SymOffset x, SourcePos pos) { add(instMovlbHigh(x.sym, x.offset), pos); }
void emitMovlwLow(SymOffset x, SourcePos pos) { add(instMovlwLow(x.sym, x.offset), pos); }
void emitMovlwHigh(SymOffset x, SourcePos pos) { add(instMovlwHigh(x.sym, x.offset), pos); }
void emitIncf(SymOffset x, int32_t a, SourcePos pos) { fileOp(INCF, x, DEST_F, a, pos); }
void emitDecf(SymOffset x, int32_t a, SourcePos pos) { fileOp(DECF, x, DEST_F, a, pos); }
// The four counting skips write the result back to x, so W is kept unless x is WREG itself.
void emitIncfsz(SymOffset x, int32_t a, SourcePos pos) { fileOp(INCFSZ, x, DEST_F, a, pos); }
void emitDecfsz(SymOffset x, int32_t a, SourcePos pos) { fileOp(DECFSZ, x, DEST_F, a, pos); }
void emitInfsnz(SymOffset x, int32_t a, SourcePos pos) { fileOp(INFSNZ, x, DEST_F, a, pos); }
void emitDcfsnz(SymOffset x, int32_t a, SourcePos pos) { fileOp(DCFSNZ, x, DEST_F, a, pos); }
void emitAddwf(SymOffset x, int32_t d, int32_t a, SourcePos pos) { fileOp(ADDWF, x, d, a, pos); }
void emitSubwf(SymOffset x, int32_t d, int32_t a, SourcePos pos) { fileOp(SUBWF, x, d, a, pos); }
void emitSubfwb(SymOffset x, int32_t d, int32_t a, SourcePos pos) { fileOp(SUBFWB, x, d, a, pos); }
void emitAndwf(SymOffset x, int32_t d, int32_t a, SourcePos pos) { fileOp(ANDWF, x, d, a, pos); }
void emitIorwf(SymOffset x, int32_t d, int32_t a, SourcePos pos) { fileOp(IORWF, x, d, a, pos); }
void emitXorwf(SymOffset x, int32_t d, int32_t a, SourcePos pos) { fileOp(XORWF, x, d, a, pos); }
void emitComf(SymOffset x, int32_t d, int32_t a, SourcePos pos) { fileOp(COMF, x, d, a, pos); }
void emitAddlw(int32_t k, SourcePos pos) { add(instAddlw(lowByte(k)), pos); }
void emitSublw(int32_t k, SourcePos pos) { add(instSublw(lowByte(k)), pos); }
void emitAndlw(int32_t k, SourcePos pos) { add(instAndlw(lowByte(k)), pos); }
void emitIorlw(int32_t k, SourcePos pos) { add(instIorlw(lowByte(k)), pos); }
void emitXorlw(int32_t k, SourcePos pos) { add(instXorlw(lowByte(k)), pos); }
// The literal goes through unmasked: 0x102 is passed on as 0x102, where emitMovlw would pass 0x02.
void emitMullw(int32_t k, SourcePos pos) { add(instMullw(k), pos); }
void emitMulwf(SymOffset x, int32_t a, SourcePos pos) { add(instMulwf(x.sym, x.offset, a), pos); }
void emitNegf(SymOffset x, int32_t a, SourcePos pos) { add(instNegf(x.sym, x.offset, a), pos); }
void emitNegw(SourcePos pos) { add(instNegf(tsWREG, 0, ACCESS_BANK), pos); }
void emitTstfsz(SymOffset x, int32_t a, SourcePos pos) { add(instTstfsz(x.sym, x.offset, a), pos); }

void gen8StoreLiteral(SymOffset x, int32_t a, int32_t k, SourcePos pos)
{
    // Only the last form uses W, so a caller that does not know k must assume W is lost. Flags
    // differ too: CLRF sets Z, while SETF, MOVLW and MOVWF leave the flags alone.
    switch (lowByte(k)) {
    case 0:
        add(instClrf(x.sym, x.offset, a), pos);
        break;
    case 0xFF:
        add(instSetf(x.sym, x.offset, a), pos);
        break;
    default:
        emitMovlw(k, pos);
        emitMovwf(x, a, pos);
        break;
    }
}

SymOffset genFrameSelect(int32_t n, SourcePos pos)
{
    // This tests the same low byte that MOVLW would load, so n = 256 also counts as offset 0.
    if (lowByte(n) == 0)
        return symAt(tsINDF2);
    // The processor adds W to FSR2 as a signed byte: n = -2 loads 0xFE and addresses FSR2 - 2. The
    // returned operand is valid only while W keeps this value.
    emitMovlw(n, pos);
    return symAt(tsPLUSW2);
}

void genCall(SymtblEntry *routine, SourcePos pos)
{
    // Like MOVFF, CALL needs its two words side by side.
    add(instCall(routine, 0, 0), pos);
    add(instCallWord2(routine, 0, 0), pos);
}
