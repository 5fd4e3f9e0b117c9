// Instruction constructors of the Dalvo core (see instdalvo.h).
#include "instdalvo.h"

#include <string>

#include "cerror.h"
#include "ltinstop.h"
#include "reloct.h"
#include "symtbl.h"

namespace {

// The record comes zero-filled from the pool, so operands that a constructor does not touch stay
// EMPTY_OP, whose value is 0.
Instruction *make(uint8_t opcode)
{
    Instruction *ins = newInstruction();
    ins->opcode = opcode;
    return ins;
}

// Sets the fields that a symbol operand uses and leaves value at 0; code that compares two
// operands looks at both symbol and value, so a leftover value would make equal operands differ.
// The offset keeps its full 32 bits here.
void setSymbol(Operand &op, SymtblEntry *sym, int32_t offset, int16_t relocType)
{
    op.type = SYMBOL_OP;
    op.symbol = sym;
    op.offset = offset;
    op.relocType = relocType;
}

// Relies on a fresh operand: symbol stays null and relocType stays 0, the state the header
// promises for literals.
void setLiteral(Operand &op, int32_t value)
{
    op.type = LITERAL_OP;
    op.value = value;
}

// opcode sym+offset with the relocation type, then the literals that follow.
Instruction *symbolic(uint8_t opcode, SymtblEntry *sym, int32_t offset, int16_t relocType)
{
    Instruction *ins = make(opcode);
    setSymbol(ins->operand[0], sym, offset, relocType);
    return ins;
}

// Each longer overload calls the shorter one and adds one operand, so operands fill from the left
// without a gap. With opcode MOVF, symbol x, offset 1 and literals 0 and 1, the record reads "movf
// x + 1, 0, 1".
Instruction *symbolic(uint8_t opcode, SymtblEntry *sym, int32_t offset, int16_t relocType, int32_t lit1)
{
    Instruction *ins = symbolic(opcode, sym, offset, relocType);
    setLiteral(ins->operand[1], lit1);
    return ins;
}

Instruction *symbolic(uint8_t opcode, SymtblEntry *sym, int32_t offset, int16_t relocType, int32_t lit1,
                      int32_t lit2)
{
    Instruction *ins = symbolic(opcode, sym, offset, relocType, lit1);
    setLiteral(ins->operand[2], lit2);
    return ins;
}

// The section forms take a symbol that stands for a section (".name"); the
// check comes before any record is made, since the diagnostic does not return.
SymtblEntry *requireSection(SymtblEntry *sym, const char *constructor)
{
    // The tests run from left to right, so name[0] is read only when the symbol and its name
    // exist; an empty name fails on its terminator. The message repeats the null tests because it
    // is also built for a null symbol.
    if (sym == nullptr || sym->name == nullptr || sym->name[0] != '.')
        cerror(100, (std::string(constructor) + "() - symbol '" + (sym && sym->name ? sym->name : "") +
                     "' does not name a section")
                        .c_str());
    // Returning the symbol lets callers put the check inside an argument list.
    return sym;
}

} // namespace

// The opcode is taken as given: pass one for which hasDestinationBit is true, or the passes will
// look for its operands in other places.
Instruction *instFileOp(uint8_t opcode, SymtblEntry *sym, int32_t offset, int32_t d, int32_t a)
{
    return symbolic(opcode, sym, offset, RELOCT_F, d, a);
}

// The literal is neither masked nor range-checked: 0x1FF stays 511 in the record.
Instruction *instLiteralOp(uint8_t opcode, int32_t k)
{
    Instruction *ins = make(opcode);
    setLiteral(ins->operand[0], k);
    return ins;
}

// The displacement is a plain number tied to no label, so whoever adds or removes words between
// the call and its target must adjust it.
Instruction *instRcall(int32_t n) { return instLiteralOp(RCALL, n); }
Instruction *instTblrd() { return make(TBLRD); }
Instruction *instTblrdPostinc() { return make(TBLRDPOSTINC); }
Instruction *instTblrdPostdec() { return make(TBLRDPOSTDEC); }
Instruction *instTblwt() { return make(TBLWT); }
Instruction *instTblwtPostinc() { return make(TBLWTPOSTINC); }
Instruction *instTblwtPostdec() { return make(TBLWTPOSTDEC); }

// The access bit lands in operand 1, the index accessBitIndex gives for these opcodes.
Instruction *instSetf(SymtblEntry *sym, int32_t offset, int32_t a) { return symbolic(SETF, sym, offset, RELOCT_LOW, a); }
Instruction *instClrf(SymtblEntry *sym, int32_t offset, int32_t a) { return symbolic(CLRF, sym, offset, RELOCT_LOW, a); }
Instruction *instNegf(SymtblEntry *sym, int32_t offset, int32_t a) { return symbolic(NEGF, sym, offset, RELOCT_LOW, a); }

// The bit number takes operand 1 and pushes the access bit to operand 2, again as accessBitIndex
// reports.
Instruction *instBcf(SymtblEntry *sym, int32_t offset, int32_t bit, int32_t a)
{
    return symbolic(BCF, sym, offset, RELOCT_LOW, bit, a);
}
Instruction *instBsf(SymtblEntry *sym, int32_t offset, int32_t bit, int32_t a)
{
    return symbolic(BSF, sym, offset, RELOCT_LOW, bit, a);
}
Instruction *instBtg(SymtblEntry *sym, int32_t offset, int32_t bit, int32_t a)
{
    return symbolic(BTG, sym, offset, RELOCT_LOW, bit, a);
}
// The skip tests carry RELOCT_F where BCF, BSF and BTG carry RELOCT_LOW, so a rewrite from one
// group to the other must change the relocation type along with the opcode.
Instruction *instBtfsc(SymtblEntry *sym, int32_t offset, int32_t bit, int32_t a)
{
    return symbolic(BTFSC, sym, offset, RELOCT_F, bit, a);
}
Instruction *instBtfss(SymtblEntry *sym, int32_t offset, int32_t bit, int32_t a)
{
    return symbolic(BTFSS, sym, offset, RELOCT_F, bit, a);
}

Instruction *instMovwf(SymtblEntry *sym, int32_t offset, int32_t a) { return symbolic(MOVWF, sym, offset, RELOCT_F, a); }
Instruction *instMulwf(SymtblEntry *sym, int32_t offset, int32_t a) { return symbolic(MULWF, sym, offset, RELOCT_F, a); }
Instruction *instTstfsz(SymtblEntry *sym, int32_t offset, int32_t a) { return symbolic(TSTFSZ, sym, offset, RELOCT_F, a); }
Instruction *instCpfseq(SymtblEntry *sym, int32_t offset, int32_t a) { return symbolic(CPFSEQ, sym, offset, RELOCT_F, a); }
Instruction *instCpfsgt(SymtblEntry *sym, int32_t offset, int32_t a) { return symbolic(CPFSGT, sym, offset, RELOCT_F, a); }
Instruction *instCpfslt(SymtblEntry *sym, int32_t offset, int32_t a) { return symbolic(CPFSLT, sym, offset, RELOCT_F, a); }

// Operands run the other way round from the file-register forms: n is operand 0 and the address
// operand 1. symbolic() puts the symbol first, so it cannot build this record.
Instruction *instLfsr(SymtblEntry *sym, int32_t offset, int32_t n)
{
    Instruction *ins = make(LFSR);
    setLiteral(ins->operand[0], n);
    setSymbol(ins->operand[1], sym, offset, RELOCT_LFSR1);
    return ins;
}
// Here the address is operand 0, since n is only in the first word. Give it the same symbol and
// offset as instLfsr, or the two words hold parts of different addresses.
Instruction *instLfsrWord2(SymtblEntry *sym, int32_t offset) { return symbolic(WORD2, sym, offset, RELOCT_LFSR2); }

Instruction *instLfsrScnend(SymtblEntry *section, int32_t offset, int32_t n)
{
    requireSection(section, "instLfsrScnend");
    Instruction *ins = make(LFSR);
    setLiteral(ins->operand[0], n);
    setSymbol(ins->operand[1], section, offset, RELOCT_SCNEND_LFSR1);
    return ins;
}
Instruction *instLfsrScnendWord2(SymtblEntry *section, int32_t offset)
{
    // The section check is an argument, so it has finished before symbolic() takes a record from
    // the pool.
    return symbolic(WORD2, requireSection(section, "instLfsrScnendWord2"), offset, RELOCT_SCNEND_LFSR2);
}

// The destination is ignored here, so this record alone does not tell which register is written; a
// pass must read the WORD2 record after it.
Instruction *instMovff(SymtblEntry *src, int32_t srcOffset, SymtblEntry *, int32_t)
{
    return symbolic(MOVFF, src, srcOffset, RELOCT_FF1);
}
Instruction *instMovffWord2(SymtblEntry *, int32_t, SymtblEntry *dst, int32_t dstOffset)
{
    return symbolic(WORD2, dst, dstOffset, RELOCT_FF2);
}
Instruction *instGoto(SymtblEntry *sym, int32_t offset) { return symbolic(GOTO, sym, offset, RELOCT_GOTO); }
// Shares RELOCT_CALL2 with the second word of CALL; patchesUpperBits counts that type among those
// that take bits from 16 up.
Instruction *instGotoWord2(SymtblEntry *sym, int32_t offset) { return symbolic(WORD2, sym, offset, RELOCT_CALL2); }
// Operand 0 is the target and operand 1 is s.
Instruction *instCall(SymtblEntry *sym, int32_t offset, int32_t s) { return symbolic(CALL, sym, offset, RELOCT_CALL, s); }
Instruction *instCallWord2(SymtblEntry *sym, int32_t offset, int32_t)
{
    return symbolic(WORD2, sym, offset, RELOCT_CALL2);
}

Instruction *instReturn(int32_t s) { return instLiteralOp(RETURN, s); }
Instruction *instRetfie(int32_t s) { return instLiteralOp(RETFIE, s); }
// For a branch to a label use the ocNewBranchTo family instead, whose records keep the target
// rather than a distance.
Instruction *instBra(int32_t n) { return instLiteralOp(BRA, n); }
Instruction *instBz(int32_t n) { return instLiteralOp(BZ, n); }
Instruction *instBnz(int32_t n) { return instLiteralOp(BNZ, n); }
Instruction *instBc(int32_t n) { return instLiteralOp(BC, n); }
Instruction *instBnc(int32_t n) { return instLiteralOp(BNC, n); }
Instruction *instBov(int32_t n) { return instLiteralOp(BOV, n); }
Instruction *instBnov(int32_t n) { return instLiteralOp(BNOV, n); }

Instruction *instMovlw(int32_t k) { return instLiteralOp(MOVLW, k); }
// Pass the same symbol and the whole offset to the low, high and upper forms; each relocation
// picks its byte from the finished sum. For a symbol at 0x00FF and offset 1 the address is 0x0100,
// so the high byte is 1, a carry that adding byte by byte would lose.
Instruction *instMovlwLow(SymtblEntry *sym, int32_t offset) { return symbolic(MOVLW, sym, offset, RELOCT_LOW); }
Instruction *instMovlwHigh(SymtblEntry *sym, int32_t offset) { return symbolic(MOVLW, sym, offset, RELOCT_HIGH); }
Instruction *instMovlwUpper(SymtblEntry *sym, int32_t offset) { return symbolic(MOVLW, sym, offset, RELOCT_UPPER); }
Instruction *instMovlwScnendLow(SymtblEntry *section, int32_t offset)
{
    return symbolic(MOVLW, requireSection(section, "instMovlwScnendLow"), offset, RELOCT_SCNEND_LOW);
}
Instruction *instMovlwScnendHigh(SymtblEntry *section, int32_t offset)
{
    return symbolic(MOVLW, requireSection(section, "instMovlwScnendHigh"), offset, RELOCT_SCNEND_HIGH);
}
Instruction *instMovlwScnendUpper(SymtblEntry *section, int32_t offset)
{
    return symbolic(MOVLW, requireSection(section, "instMovlwScnendUpper"), offset, RELOCT_SCNEND_UPPER);
}
Instruction *instMovlwScnszLow(SymtblEntry *section, int32_t offset)
{
    return symbolic(MOVLW, requireSection(section, "instMovlwScnszLow"), offset, RELOCT_SCNSZ_LOW);
}
Instruction *instMovlwScnszHigh(SymtblEntry *section, int32_t offset)
{
    return symbolic(MOVLW, requireSection(section, "instMovlwScnszHigh"), offset, RELOCT_SCNSZ_HIGH);
}
Instruction *instMovlwScnszUpper(SymtblEntry *section, int32_t offset)
{
    return symbolic(MOVLW, requireSection(section, "instMovlwScnszUpper"), offset, RELOCT_SCNSZ_UPPER);
}
Instruction *instAddlw(int32_t k) { return instLiteralOp(ADDLW, k); }
Instruction *instAddlwLow(SymtblEntry *sym, int32_t offset) { return symbolic(ADDLW, sym, offset, RELOCT_LOW); }
Instruction *instAddlwHigh(SymtblEntry *sym, int32_t offset) { return symbolic(ADDLW, sym, offset, RELOCT_HIGH); }
Instruction *instAddlwUpper(SymtblEntry *sym, int32_t offset) { return symbolic(ADDLW, sym, offset, RELOCT_UPPER); }
Instruction *instSublw(int32_t k) { return instLiteralOp(SUBLW, k); }
Instruction *instSublwLow(SymtblEntry *sym, int32_t offset) { return symbolic(SUBLW, sym, offset, RELOCT_LOW); }
Instruction *instSublwHigh(SymtblEntry *sym, int32_t offset) { return symbolic(SUBLW, sym, offset, RELOCT_HIGH); }
Instruction *instSublwUpper(SymtblEntry *sym, int32_t offset) { return symbolic(SUBLW, sym, offset, RELOCT_UPPER); }
Instruction *instAndlw(int32_t k) { return instLiteralOp(ANDLW, k); }
Instruction *instIorlw(int32_t k) { return instLiteralOp(IORLW, k); }
Instruction *instXorlw(int32_t k) { return instLiteralOp(XORLW, k); }
Instruction *instMullw(int32_t k) { return instLiteralOp(MULLW, k); }
Instruction *instRetlw(int32_t k) { return instLiteralOp(RETLW, k); }
Instruction *instMovlb(int32_t k) { return instLiteralOp(MOVLB, k); }
// The bank is the high byte of the sum: a symbol at 0x02FF with offset 1 gives 0x0300, bank 3,
// although the symbol itself starts in bank 2.
Instruction *instMovlbHigh(SymtblEntry *sym, int32_t offset) { return symbolic(MOVLB, sym, offset, RELOCT_HIGH); }
Instruction *instNop() { return make(NOP); }
