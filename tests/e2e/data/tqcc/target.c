/* The compiler's own extensions: memory and range qualifiers, pragmas and
   inline assembly. */
#define SECTION mydata
#pragma udata overlay shared SECTION = 0x100
#pragma romdata tables
#pragma list

rom const char table[4] = { 1, 2, 3, 4 };
near unsigned char fast;
far ram int slow;
int rom * near pointer;
unsigned char counter;

#pragma code isr_section = 0x08
#pragma interrupt isr save = counter, section("mydata")
void isr(void)
{
    counter++;
}

#pragma code
void delay(unsigned char n)
{
    while (n--) {
        _asm
            NOP
        again:
            MOVLW 5
            ADDWF fast + 1, 1, 0
            BRA again
        _endasm
    }
#pragma nolist
}
