// The instruction-set table: opcode identifiers, decoding, validity, operand
// fields and encoding of the instruction words of the four core families,
// operand properties with the relocation type of a symbolic operand, the
// disassembler and the mnemonic lookup.
//
// Every operation but ltinstMnemonic takes the core family code (ltcore.h)
// last. A family code other than 1 to 4, an identifier that is not an
// instruction of the family, an operand index other than 0 to 2 and a word
// that holds no instruction of the family are programming errors: the
// operation stops the program through TQ_ASSERT. Test a word with
// ltinstIsValid before decoding it, and set the opcode of a word before its
// operands (an operand setter finds its field by decoding the word).
//
// An instruction word is a 16-bit program-memory word of which the family's
// width (Bexa 14, Corra 16, Avrel 12, Dalvo 16 bits) counts from bit 0;
// decoding ignores the bits above it and the setters keep them.
#ifndef LTINST_H
#define LTINST_H

#include <cstdint>

#include "ltcore.h"

// Text of an opcode identifier (1 to 98), a constant upper-case string.
const char *ltinstMnemonic(uint8_t id);

// Identifier of the instruction the word holds (the word must be valid).
uint8_t ltinstDecode(uint16_t word, uint8_t family);

// 1 when the word holds an instruction of the family, else 0. Never stops.
int ltinstIsValid(uint16_t word, uint8_t family);

// Raw value of operand 0, 1 or 2 of the instruction the word holds, without
// sign extension; 0 when the instruction has no such field in this word.
uint32_t ltinstOperand0(uint16_t word, uint8_t family);
uint32_t ltinstOperand1(uint16_t word, uint8_t family);
uint32_t ltinstOperand2(uint16_t word, uint8_t family);
uint32_t ltinstOperand(uint16_t word, uint8_t family, int index);

// Writes the identifier's opcode bits; operand fields, ignored bits and the
// bits above the family's width keep their values.
void ltinstSetOpcode(uint16_t *word, uint8_t id, uint8_t family);

// Writes the low bits of the value into operand 0, 1 or 2 of the instruction
// the word holds; leaves the word alone when it has no such field.
void ltinstSetOperand0(uint16_t *word, uint32_t value, uint8_t family);
void ltinstSetOperand1(uint16_t *word, uint32_t value, uint8_t family);
void ltinstSetOperand2(uint16_t *word, uint32_t value, uint8_t family);

// The word of the instruction with operand i's value (the low bits of
// values[i]) in its field for each bit i set in `given`, the other fields
// zero: what ltinstSetOpcode on a zero word and then the setters of the given
// operands in order make, found with one look at the table when the bare
// opcode decodes as the instruction itself (the setters decode the word
// again at each operand).
uint16_t ltinstEncode(uint8_t id, uint8_t family, const uint32_t values[3], unsigned given);

// 1 when the instruction takes operand 0, 1 or 2, else 0.
int ltinstHasOperand0(uint8_t id, uint8_t family);
int ltinstHasOperand1(uint8_t id, uint8_t family);
int ltinstHasOperand2(uint8_t id, uint8_t family);
int ltinstHasOperand(uint8_t id, uint8_t family, int index);

// Width in bits of the field of operand 0, 1 or 2 in the instruction's first
// word; 0 for an operand the instruction does not take and for one that lies
// wholly in the second word (Dalvo MOVFF's destination).
int ltinstOperandWidth(uint8_t id, uint8_t family, int index);

// 1 for an instruction that occupies two words (Dalvo CALL, GOTO, LFSR, MOVFF).
int ltinstIsTwoWord(uint8_t id, uint8_t family);

// Relocation type (RELOCT_*, reloct.h) for a symbolic value of operand 0, 1
// or 2, or -1 when the operand takes literals only.
int ltinstOperand0Reloc(uint8_t id, uint8_t family);
int ltinstOperand1Reloc(uint8_t id, uint8_t family);
int ltinstOperand2Reloc(uint8_t id, uint8_t family);
int ltinstOperandReloc(uint8_t id, uint8_t family, int index);

// Relocation type of the second word of a two-word instruction, or -1.
int ltinstWord2Reloc(uint8_t id, uint8_t family);

// Operand of the first word (counted from 1) that the second word continues:
// 1 for CALL and GOTO, 2 for LFSR and MOVFF; 0 for Dalvo RCALL, TRAP and
// TRET; -1 for everything else.
int ltinstWord2Operand(uint8_t id, uint8_t family);

// One line of assembly text for the word at the address (a byte address on
// Dalvo), with the next word for Dalvo's two-word instructions; *used becomes
// 1 or 2. The word must be valid; the next word may be anything. The text
// lives in a buffer of the family that the next call for the family reuses.
const char *ltinstDisassemble(uint32_t address, uint16_t word, uint16_t next,
                              uint8_t *used, uint8_t family);

// 1 with *id set when the text (compared without regard to the case of A-Z)
// is the mnemonic of an instruction of the family; else 0, *id unchanged.
int ltinstLookup(const char *text, uint8_t *id, uint8_t family);

#endif
