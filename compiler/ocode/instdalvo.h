// Instruction constructors of the Dalvo core.
//
// Each constructor makes a new Instruction record (newInstruction), fills its
// opcode and operands and returns it; the caller owns it until it hands it to
// the output-code list (ocAddInst, or an insertion operation). Nothing is
// appended here.
//
// Operands are filled from operand 0 upward; those an instruction does not
// take stay EMPTY_OP. A symbolic operand is a symbol, a signed byte offset and
// the relocation type the object writer records; every letter operand (d, a,
// bit, n, s, k) is a literal, stored unmasked (the emitters mask byte
// literals). File-register instructions carry the register in operand 0, the
// destination bit d (0 W, 1 the register) or the bit number in operand 1 and
// the access bit a (0 access bank, 1 the bank BSR selects) last.
//
// A two-word instruction (CALL, GOTO, LFSR, MOVFF) takes two constructors,
// the first word and its WORD2; the caller appends the WORD2 record directly
// after the first.
//
// The section forms (Scnend, Scnsz) take a symbol that stands for a section,
// whose name begins with "."; any other symbol is internal error 100.
#ifndef INSTDALVO_H
#define INSTDALVO_H

#include <cstdint>

#include "instruction.h"

struct SymtblEntry;

// opcode symbol+offset, d, a (RELOCT_F): ADDWF, ADDWFC, ANDWF, COMF, DCFSNZ,
// DECF, DECFSZ, INCF, INCFSZ, INFSNZ, IORWF, MOVF, RLCF, RLNCF, RRCF, RRNCF,
// SUBFWB, SUBWF, SUBWFB, SWAPF, XORWF.
Instruction *instFileOp(uint8_t opcode, SymtblEntry *sym, int32_t offset, int32_t d, int32_t a);
// opcode k: any instruction with one literal operand.
Instruction *instLiteralOp(uint8_t opcode, int32_t k);

Instruction *instRcall(int32_t n);
Instruction *instTblrd();
Instruction *instTblrdPostinc();
Instruction *instTblrdPostdec();
Instruction *instTblwt();
Instruction *instTblwtPostinc();
Instruction *instTblwtPostdec();

// f, a with RELOCT_LOW.
Instruction *instSetf(SymtblEntry *sym, int32_t offset, int32_t a);
Instruction *instClrf(SymtblEntry *sym, int32_t offset, int32_t a);
Instruction *instNegf(SymtblEntry *sym, int32_t offset, int32_t a);
// f, bit, a: BCF, BSF, BTG with RELOCT_LOW; BTFSC, BTFSS with RELOCT_F.
Instruction *instBcf(SymtblEntry *sym, int32_t offset, int32_t bit, int32_t a);
Instruction *instBsf(SymtblEntry *sym, int32_t offset, int32_t bit, int32_t a);
Instruction *instBtg(SymtblEntry *sym, int32_t offset, int32_t bit, int32_t a);
Instruction *instBtfsc(SymtblEntry *sym, int32_t offset, int32_t bit, int32_t a);
Instruction *instBtfss(SymtblEntry *sym, int32_t offset, int32_t bit, int32_t a);
// f, a with RELOCT_F.
Instruction *instMovwf(SymtblEntry *sym, int32_t offset, int32_t a);
Instruction *instMulwf(SymtblEntry *sym, int32_t offset, int32_t a);
Instruction *instTstfsz(SymtblEntry *sym, int32_t offset, int32_t a);
Instruction *instCpfseq(SymtblEntry *sym, int32_t offset, int32_t a);
Instruction *instCpfsgt(SymtblEntry *sym, int32_t offset, int32_t a);
Instruction *instCpfslt(SymtblEntry *sym, int32_t offset, int32_t a);

// LFSR n, address: the first word carries n and the address, the WORD2 the
// address again.
Instruction *instLfsr(SymtblEntry *sym, int32_t offset, int32_t n);
Instruction *instLfsrWord2(SymtblEntry *sym, int32_t offset);
Instruction *instLfsrScnend(SymtblEntry *section, int32_t offset, int32_t n);
Instruction *instLfsrScnendWord2(SymtblEntry *section, int32_t offset);
// MOVFF source, destination: the first word carries the source, the WORD2 the
// destination. Pass the same four arguments to both.
Instruction *instMovff(SymtblEntry *src, int32_t srcOffset, SymtblEntry *dst, int32_t dstOffset);
Instruction *instMovffWord2(SymtblEntry *src, int32_t srcOffset, SymtblEntry *dst, int32_t dstOffset);
Instruction *instGoto(SymtblEntry *sym, int32_t offset);
Instruction *instGotoWord2(SymtblEntry *sym, int32_t offset);
// CALL target, s: the WORD2 never carries s.
Instruction *instCall(SymtblEntry *sym, int32_t offset, int32_t s);
Instruction *instCallWord2(SymtblEntry *sym, int32_t offset, int32_t s);

Instruction *instReturn(int32_t s);
Instruction *instRetfie(int32_t s);
// Relative branches with a literal word displacement.
Instruction *instBra(int32_t n);
Instruction *instBz(int32_t n);
Instruction *instBnz(int32_t n);
Instruction *instBc(int32_t n);
Instruction *instBnc(int32_t n);
Instruction *instBov(int32_t n);
Instruction *instBnov(int32_t n);

// MOVLW k, and MOVLW of a byte of an address, a section's end or its size.
Instruction *instMovlw(int32_t k);
Instruction *instMovlwLow(SymtblEntry *sym, int32_t offset);
Instruction *instMovlwHigh(SymtblEntry *sym, int32_t offset);
Instruction *instMovlwUpper(SymtblEntry *sym, int32_t offset);
Instruction *instMovlwScnendLow(SymtblEntry *section, int32_t offset);
Instruction *instMovlwScnendHigh(SymtblEntry *section, int32_t offset);
Instruction *instMovlwScnendUpper(SymtblEntry *section, int32_t offset);
Instruction *instMovlwScnszLow(SymtblEntry *section, int32_t offset);
Instruction *instMovlwScnszHigh(SymtblEntry *section, int32_t offset);
Instruction *instMovlwScnszUpper(SymtblEntry *section, int32_t offset);
Instruction *instAddlw(int32_t k);
Instruction *instAddlwLow(SymtblEntry *sym, int32_t offset);
Instruction *instAddlwHigh(SymtblEntry *sym, int32_t offset);
Instruction *instAddlwUpper(SymtblEntry *sym, int32_t offset);
Instruction *instSublw(int32_t k);
Instruction *instSublwLow(SymtblEntry *sym, int32_t offset);
Instruction *instSublwHigh(SymtblEntry *sym, int32_t offset);
Instruction *instSublwUpper(SymtblEntry *sym, int32_t offset);
Instruction *instAndlw(int32_t k);
Instruction *instIorlw(int32_t k);
Instruction *instXorlw(int32_t k);
Instruction *instMullw(int32_t k);
Instruction *instRetlw(int32_t k);
Instruction *instMovlb(int32_t k);
// MOVLB of the bank of symbol+offset (RELOCT_HIGH).
Instruction *instMovlbHigh(SymtblEntry *sym, int32_t offset);
Instruction *instNop();

#endif
