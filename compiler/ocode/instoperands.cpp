// The operand shapes of the Dalvo file-register instructions.
#include "instoperands.h"

#include "ltinstop.h"

// Opcodes not listed, WORD2 among them, count as having no destination bit.
bool hasDestinationBit(uint8_t opcode)
{
    switch (opcode) {
    case ADDWF: case ADDWFC: case ANDWF: case COMF: case DCFSNZ: case DECF: case DECFSZ:
    case INCF: case INCFSZ: case INFSNZ: case IORWF: case MOVF: case RLCF: case RLNCF:
    case RRCF: case RRNCF: case SUBFWB: case SUBWF: case SUBWFB: case SWAPF: case XORWF:
        return true;
    default:
        return false;
    }
}

int accessBitIndex(uint8_t opcode)
{
    // Asking here keeps the f, d, a opcodes in one list.
    if (hasDestinationBit(opcode))
        return 2;
    switch (opcode) {
    case BCF: case BSF: case BTG: case BTFSC: case BTFSS:
        return 2;
    case SETF: case CLRF: case NEGF: case MOVWF: case MULWF: case TSTFSZ: case CPFSEQ: case CPFSGT: case CPFSLT:
        return 1;
    default:
        // MOVFF and LFSR end here; test for -1 before indexing operand[] with the result.
        return -1;
    }
}
