// Relocation types of COFF relocation entries (the r_type field), shared by
// the instruction-set table, the COFF library, the compiler's object writer
// and the linker's patchers. The same numbering in every program.
#ifndef RELOCT_H
#define RELOCT_H

enum {
    RELOCT_CALL = 1,           // target address of a CALL (first word on Dalvo)
    RELOCT_GOTO = 2,           // target address of a GOTO (first word)
    RELOCT_HIGH = 3,           // bits 8-15 of the value
    RELOCT_LOW = 4,            // bits 0-7 of the value
    RELOCT_P = 5,              // program-memory operand (Corra)
    RELOCT_BANKSEL = 6,        // data-bank selection for the value's address
    RELOCT_PAGESEL = 7,        // program-page selection (not Dalvo)
    RELOCT_ALL = 8,            // the whole 16-bit value
    RELOCT_IBANKSEL = 9,       // indirect-bank selection
    RELOCT_F = 10,             // file-register address operand
    RELOCT_TRIS = 11,          // TRIS operand (Avrel)
    RELOCT_MOVLR = 12,         // MOVLR bank operand (Corra)
    RELOCT_MOVLB = 13,         // MOVLB bank operand
    RELOCT_CALL2 = 14,         // second word of a two-word CALL or GOTO (Dalvo)
    RELOCT_FF1 = 15,           // MOVFF source operand, first word (Dalvo)
    RELOCT_FF2 = 16,           // MOVFF destination operand, second word (Dalvo)
    RELOCT_LFSR1 = 17,         // LFSR first word, high part of the address (Dalvo)
    RELOCT_LFSR2 = 18,         // LFSR second word, low byte of the address (Dalvo)
    RELOCT_BRA = 19,           // 11-bit relative branch (Dalvo)
    RELOCT_CONDBRA = 20,       // 8-bit relative conditional branch (Dalvo)
    RELOCT_UPPER = 21,         // bits 16-23 of the value
    RELOCT_ACCESS = 22,        // access-bank bit (Dalvo)
    RELOCT_PAGESEL_WREG = 23,  // page selection through W (Corra, Bexa)
    RELOCT_PAGESEL_BITS = 24,  // page selection through status bits (Avrel, Bexa)
    RELOCT_SCNSZ_LOW = 25,     // bits 0-7 of a section's size
    RELOCT_SCNSZ_HIGH = 26,    // bits 8-15 of a section's size
    RELOCT_SCNSZ_UPPER = 27,   // bits 16-23 of a section's size
    RELOCT_SCNEND_LOW = 28,    // bits 0-7 of a section's end address
    RELOCT_SCNEND_HIGH = 29,   // bits 8-15 of a section's end address
    RELOCT_SCNEND_UPPER = 30,  // bits 16-23 of a section's end address
    RELOCT_SCNEND_LFSR1 = 31,  // LFSR first word with a section's end address
    RELOCT_SCNEND_LFSR2 = 32   // LFSR second word with a section's end address
};

#endif
