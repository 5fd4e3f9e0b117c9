// Opcode identifiers of the instruction-set table by mnemonic. 1 to 96 number
// the mnemonics of all four core families in ASCII order of their texts; 97
// and 98 are the bank- and page-selection directives, which no word encodes;
// 0 means no instruction.
//
// The names are bare mnemonics, so this header is kept apart from ltinst.h:
// a module whose own names could clash (a parser's GOTO or RETURN token, say)
// includes ltinst.h alone and uses the numbers.
#ifndef LTINSTOP_H
#define LTINSTOP_H

enum LtinstOpcode {
    ADDLW = 1, ADDWF, ADDWFC, ANDLW, ANDWF, BC, BCF, BN, BNC, BNN,
    BNOV, BNZ, BOV, BRA, BSF, BTFSC, BTFSS, BTG, BZ, CALL,
    CLRF, CLRW, CLRWDT, COMF, CPFSEQ, CPFSGT, CPFSLT, DAW, DCFSNZ, DECF,
    DECFSZ, GOTO, HALT, INCF, INCFSZ, INFSNZ, IORLW, IORWF, LCALL, LFSR,
    LOG, MOVF, MOVFF, MOVFP, MOVLB, MOVLR, MOVLW, MOVPF, MOVWF, MULLW,
    MULWF, NEGF, NEGW, NOP, OPTION, PAUSE, POP, PUSH, RCALL, RESET,
    RETFIE, RETLW, RETURN, RLCF, RLF, RLNCF, RRCF, RRF, RRNCF, SETF,
    SLEEP, STOP, SUBFWB, SUBLW, SUBWF, SUBWFB, SWAPF, TABLRD, TABLWT, TBLRD,
    TBLRDPOSTDEC, TBLRDPOSTINC, TBLRDPREINC, TBLWT, TBLWTPOSTDEC, TBLWTPOSTINC, TBLWTPREINC, TLRD, TLWT, TRAP,
    TRET, TRIS, TSTFSZ, WORD2, XORLW, XORWF, BANKSEL, PAGESEL
};

static_assert(XORWF == 96 && WORD2 == 94 && BANKSEL == 97 && PAGESEL == 98,
              "opcode identifiers are fixed numbers shared by every program");

// The classes of opcodes that every reader of code flow asks about (the
// compiler's optimizer and vector checks, the linker's vector walk).

// A conditional branch of the Dalvo core (BC to BZ).
constexpr bool ltopIsConditionalBranch(int opcode)
{
    switch (opcode) {
    case BC:
    case BN:
    case BNC:
    case BNN:
    case BNOV:
    case BNZ:
    case BOV:
    case BZ:
        return true;
    default:
        return false;
    }
}

// A jump: GOTO, BRA or a conditional branch.
constexpr bool ltopIsJump(int opcode)
{
    return opcode == GOTO || opcode == BRA || ltopIsConditionalBranch(opcode);
}

// A call that returns to the next instruction: CALL or RCALL.
constexpr bool ltopIsCall(int opcode)
{
    return opcode == CALL || opcode == RCALL;
}

// An instruction that may skip the next one.
constexpr bool ltopIsSkip(int opcode)
{
    switch (opcode) {
    case BTFSC:
    case BTFSS:
    case CPFSEQ:
    case CPFSGT:
    case CPFSLT:
    case DECFSZ:
    case DCFSNZ:
    case INCFSZ:
    case INFSNZ:
    case TSTFSZ:
        return true;
    default:
        return false;
    }
}

#endif
