/* Inline assembly with operands at the ends of their ranges. */
unsigned char v;

void ends(void)
{
    _asm
    movlw 255
    movlw -128
    bra -1024
    bra 2047
    bc 127
    lfsr 2, 4095
    movff 4095, 0
    call 0x1ffffe, 1
    goto 0
    movwf 0xff, 1
    bsf 0x80, 7, 0
    addlw 1
    _endasm
    v = 1;
}
