// The target's registers, math-library work registers and library routines
// as symbols of the symbol table.
//
// Every operand the code generator writes is a symbol with a byte offset, so
// the registers it names are ordinary external symbols that the linker
// resolves against the device's register definitions and the math library.
// declareTargetSymbols enters all of them once per compilation and sets the
// reference of each below; sequences use these references directly and never
// look a register up by name. They stay valid until the symbol table is
// released.
//
// The math registers are numbered from the most significant byte: an n-byte
// operand A lies in AARGB(n-1) (its low byte, lowest address) up to AARGB0,
// so sequences may address the bytes as AARGB(n-1) plus 0 to n-1, and AEXP is
// AARGB0 plus 1.
#ifndef TARGETSYMBOLS_H
#define TARGETSYMBOLS_H

struct SymtblEntry;

// Special-function registers, in declaration order.
extern SymtblEntry *tsBSR;
extern SymtblEntry *tsSTATUS;
extern SymtblEntry *tsWREG;
extern SymtblEntry *tsFSR0L;
extern SymtblEntry *tsFSR0H;
extern SymtblEntry *tsINDF0;
extern SymtblEntry *tsPREINC0;
extern SymtblEntry *tsPOSTINC0;
extern SymtblEntry *tsPOSTDEC0;
extern SymtblEntry *tsFSR1L;
extern SymtblEntry *tsFSR1H;
extern SymtblEntry *tsINDF1;
extern SymtblEntry *tsPREINC1;
extern SymtblEntry *tsPOSTDEC1;
extern SymtblEntry *tsPOSTINC1;
extern SymtblEntry *tsPLUSW1;
extern SymtblEntry *tsFSR2L;
extern SymtblEntry *tsFSR2H;
extern SymtblEntry *tsINDF2;
extern SymtblEntry *tsPREINC2;
extern SymtblEntry *tsPOSTINC2;
extern SymtblEntry *tsPOSTDEC2;
extern SymtblEntry *tsPLUSW2;
extern SymtblEntry *tsPRODL;
extern SymtblEntry *tsPRODH;
extern SymtblEntry *tsTBLPTRL;
extern SymtblEntry *tsTBLPTRH;
extern SymtblEntry *tsTBLPTRU;
extern SymtblEntry *tsTABLAT;
extern SymtblEntry *tsPCL;
extern SymtblEntry *tsPCLATH;
extern SymtblEntry *tsPCLATU;

// Declared for the linker; the code generator does not refer to these two.
extern SymtblEntry *tsKnownZero;
extern SymtblEntry *ts_stack;

// Math-library work registers.
extern SymtblEntry *tsAEXP;
extern SymtblEntry *tsAARGB0;
extern SymtblEntry *tsAARGB1;
extern SymtblEntry *tsAARGB2;
extern SymtblEntry *tsAARGB3;
extern SymtblEntry *tsAARGB4;
extern SymtblEntry *tsAARGB5;
extern SymtblEntry *tsAARGB6;
extern SymtblEntry *tsAARGB7;
extern SymtblEntry *tsBEXP;
extern SymtblEntry *tsBARGB0;
extern SymtblEntry *tsBARGB1;
extern SymtblEntry *tsBARGB2;
extern SymtblEntry *tsBARGB3;
extern SymtblEntry *tsREMB0;
extern SymtblEntry *tsREMB1;
extern SymtblEntry *tsREMB2;
extern SymtblEntry *tsREMB3;

// Library routines: division and remainder, multiplication, float
// arithmetic, conversions, float comparisons, powers of two.
extern SymtblEntry *tsFXD0808U;
extern SymtblEntry *tsFXD0808S;
extern SymtblEntry *tsFXD1616U;
extern SymtblEntry *tsFXD1616S;
extern SymtblEntry *tsFXD2424U;
extern SymtblEntry *tsFXD2424S;
extern SymtblEntry *tsFXD3232U;
extern SymtblEntry *tsFXD3232S;
extern SymtblEntry *tsFXM0808U;
extern SymtblEntry *tsFXM0808S;
extern SymtblEntry *tsFXM1616U;
extern SymtblEntry *tsFXM1616S;
extern SymtblEntry *tsFXM2424U;
extern SymtblEntry *tsFXM2424S;
extern SymtblEntry *tsFXM3232;
extern SymtblEntry *tsFPA32;
extern SymtblEntry *tsFPS32;
extern SymtblEntry *tsFPM32;
extern SymtblEntry *tsFPD32;
extern SymtblEntry *tsINT3232;
extern SymtblEntry *tsINT3224;
extern SymtblEntry *tsINT3216;
extern SymtblEntry *tsINT3208;
extern SymtblEntry *tsFLO3232S;
extern SymtblEntry *tsFLO2432S;
extern SymtblEntry *tsFLO1632S;
extern SymtblEntry *tsFLO0832S;
extern SymtblEntry *tsFLO3232U;
extern SymtblEntry *tsFLO2432U;
extern SymtblEntry *tsFLO1632U;
extern SymtblEntry *tsFLO0832U;
extern SymtblEntry *tsTALTB32;
extern SymtblEntry *tsTALEB32;
extern SymtblEntry *tsTAGTB32;
extern SymtblEntry *tsTAGEB32;
extern SymtblEntry *tsTAEQB32;
extern SymtblEntry *tspow2x16;
extern SymtblEntry *tspow2x8;

// Number of target symbols.
constexpr int kTargetSymbolCount = 90;

// Enters the target symbols into the file scope (external linkage and
// storage), each with its own type: registers and math registers unsigned
// char in near RAM (the volatile ones qualified so), KnownZero, AEXP and BEXP
// plain char in near RAM (the exponent bytes lie in the access bank beside
// the other math registers), _stack plain char in far RAM, the
// routines a prototyped const function in program memory returning void.
// Needs the symbol table and the predefined types. Sets every reference above
// and the optimizer's registers (setOptRegisters: WREG, POSTDEC1, PREINC1,
// INDF1) and returns the last symbol declared (pow2x8).
SymtblEntry *declareTargetSymbols();

// A math register's group, named by the register at its lowest address
// (AARGB7, BARGB3 or REMB3), and its place in it, by the layout the library
// keeps: AARGB7 .. AARGB0, AEXP; BARGB3 .. BARGB0, BEXP; REMB3 .. REMB0 at
// rising addresses. False for any other symbol.
bool mathRegisterPlace(const SymtblEntry *sym, const SymtblEntry *&group, int &place);

// A routine of the math library: a target symbol of function type.
bool isMathRoutine(const SymtblEntry *sym);

// The name of target symbol `index` (0 to kTargetSymbolCount - 1) in
// declaration order and the reference it sets; for tests and traces.
const char *targetSymbolName(int index);
SymtblEntry *targetSymbol(int index);

#endif
