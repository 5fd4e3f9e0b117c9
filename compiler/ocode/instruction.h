// The instruction record: one target instruction word of a Dalvo device, as
// the code generator builds it, the output-code list holds it, the optimizer
// rewrites it and the emitter encodes it. A two-word instruction is two
// records, the second with the opcode WORD2.
#ifndef INSTRUCTION_H
#define INSTRUCTION_H

#include <cstdint>

struct SymtblEntry;

// Operand kinds (`Operand::type`).
enum : uint8_t {
    EMPTY_OP = 0,    // no operand
    SYMBOL_OP = 1,   // a symbol's address plus a byte offset
    LITERAL_OP = 2,  // a literal value
};

// One operand. A symbol and a literal are two fields here (the unused one
// stays 0), so code that compares "the symbol or the value" of two operands
// compares both fields.
// The widest fields come first, so that the record has no padding but its
// tail (24 bytes; the output code of a unit holds hundreds of thousands).
struct Operand {
    SymtblEntry *symbol;    // SYMBOL_OP: the symbol (not owned), or null
    int32_t value;          // LITERAL_OP: the literal
    int32_t offset;         // SYMBOL_OP: bytes added to the symbol's address
    int16_t relocType;      // SYMBOL_OP: RELOCT_* the emitter writes; -1 none; 0 for literals
    uint8_t type;           // EMPTY_OP, SYMBOL_OP or LITERAL_OP
};

// No instruction of the set takes more than three operands.
constexpr int kInstructionOperands = 3;

// One instruction word: an opcode identifier of the instruction-set table
// (0 only in a record just made) and its operands in the order of the
// table's operand fields.
struct Instruction {
    Operand operand[kInstructionOperands];
    uint8_t opcode;         // after the operands: it shares their tail's padding
};

// A new zero-filled record (opcode 0, four empty operands). Exhausted memory
// is the fatal diagnostic 101.
Instruction *newInstruction();
// A new record equal to `source` field by field; symbols are shared.
Instruction *copyInstruction(const Instruction *source);
// Frees a record made by newInstruction or copyInstruction; null is ignored.
void freeInstruction(Instruction *instruction);
// Frees an instruction whose chunk may go back to the pool blocks once none
// of its instructions lives (see ocDisposeEmitted); null is ignored.
void disposeInstruction(Instruction *instruction);

// The record as assembly text ("movf x + 1, 0, 1", "movlw high( tbl )"). The
// text lives in one buffer of this module, which grows with the text and is
// overwritten by the next call.
const char *instructionText(const Instruction *instruction);

#endif
