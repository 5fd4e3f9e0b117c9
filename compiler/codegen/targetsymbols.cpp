// The target symbols: one row per symbol, in declaration order.
#include "targetsymbols.h"

#include "optdalvo.h"
#include "ptrans.h"
#include "symtbl.h"
#include "tqassert.h"
#include "type.h"

// Enters the device registers, math work registers and library routines into the symbol table and
// keeps one global pointer to each. A constant table ties a name to a kind of type and to the
// pointer it fills; declareTargetSymbols walks it once, builds one type per kind and stores each
// new symbol through its row. The lookups at the end read the same table or the same pointers,
// comparing symbols by identity, not by name. The pointers start out null, so declaration has to
// come before any query that should find a symbol.
SymtblEntry *tsBSR, *tsSTATUS, *tsWREG, *tsFSR0L, *tsFSR0H, *tsINDF0, *tsPREINC0, *tsPOSTINC0,
    *tsPOSTDEC0, *tsFSR1L, *tsFSR1H, *tsINDF1, *tsPREINC1, *tsPOSTDEC1, *tsPOSTINC1, *tsPLUSW1, *tsFSR2L,
    *tsFSR2H, *tsINDF2, *tsPREINC2, *tsPOSTINC2, *tsPOSTDEC2, *tsPLUSW2, *tsPRODL, *tsPRODH,
    *tsTBLPTRL, *tsTBLPTRH, *tsTBLPTRU, *tsTABLAT, *tsPCL, *tsPCLATH, *tsPCLATU;
SymtblEntry *tsKnownZero, *ts_stack;
SymtblEntry *tsAEXP, *tsAARGB0, *tsAARGB1, *tsAARGB2, *tsAARGB3, *tsAARGB4, *tsAARGB5, *tsAARGB6,
    *tsAARGB7, *tsBEXP, *tsBARGB0, *tsBARGB1, *tsBARGB2, *tsBARGB3, *tsREMB0, *tsREMB1, *tsREMB2,
    *tsREMB3;
SymtblEntry *tsFXD0808U, *tsFXD0808S, *tsFXD1616U, *tsFXD1616S, *tsFXD2424U, *tsFXD2424S,
    *tsFXD3232U, *tsFXD3232S, *tsFXM0808U, *tsFXM0808S, *tsFXM1616U, *tsFXM1616S, *tsFXM2424U,
    *tsFXM2424S, *tsFXM3232, *tsFPA32, *tsFPS32, *tsFPM32, *tsFPD32, *tsINT3232, *tsINT3224,
    *tsINT3216, *tsINT3208, *tsFLO3232S, *tsFLO2432S, *tsFLO1632S, *tsFLO0832S, *tsFLO3232U,
    *tsFLO2432U, *tsFLO1632U, *tsFLO0832U, *tsTALTB32, *tsTALEB32, *tsTAGTB32, *tsTAGEB32,
    *tsTAEQB32, *tspow2x16, *tspow2x8;

namespace {

// The type each row is declared with.
enum Kind {
    REGISTER,           // unsigned char, near RAM
    VOLATILE_REGISTER,  // the same, volatile
    NEAR_CHAR,          // plain char, near RAM
    FAR_CHAR,           // plain char, far RAM
    ROUTINE,            // const prototyped function in program memory returning void
};

// ref is the address of the global pointer, not its value, so the table can be constant while the
// pointers are still unset.
struct Row {
    const char *name;
    Kind kind;
    SymtblEntry **ref;
};

// A row's position is the index targetSymbolName and targetSymbol take: BSR is 0, KnownZero 32,
// pow2x8 89. The last row also decides what declareTargetSymbols returns.
const Row sRows[] = {
    {"BSR", REGISTER, &tsBSR},
    {"STATUS", REGISTER, &tsSTATUS},
    {"WREG", REGISTER, &tsWREG},
    {"FSR0L", REGISTER, &tsFSR0L},
    {"FSR0H", REGISTER, &tsFSR0H},
    {"INDF0", REGISTER, &tsINDF0},
    {"PREINC0", VOLATILE_REGISTER, &tsPREINC0},
    {"POSTINC0", VOLATILE_REGISTER, &tsPOSTINC0},
    {"POSTDEC0", VOLATILE_REGISTER, &tsPOSTDEC0},
    {"FSR1L", REGISTER, &tsFSR1L},
    {"FSR1H", REGISTER, &tsFSR1H},
    {"INDF1", REGISTER, &tsINDF1},
    {"PREINC1", VOLATILE_REGISTER, &tsPREINC1},
    {"POSTDEC1", VOLATILE_REGISTER, &tsPOSTDEC1},
    {"POSTINC1", VOLATILE_REGISTER, &tsPOSTINC1},
    {"PLUSW1", VOLATILE_REGISTER, &tsPLUSW1},
    {"FSR2L", REGISTER, &tsFSR2L},
    {"FSR2H", REGISTER, &tsFSR2H},
    {"INDF2", REGISTER, &tsINDF2},
    {"PREINC2", VOLATILE_REGISTER, &tsPREINC2},
    {"POSTINC2", VOLATILE_REGISTER, &tsPOSTINC2},
    {"POSTDEC2", VOLATILE_REGISTER, &tsPOSTDEC2},
    {"PLUSW2", VOLATILE_REGISTER, &tsPLUSW2},
    {"PRODL", REGISTER, &tsPRODL},
    {"PRODH", REGISTER, &tsPRODH},
    {"TBLPTRL", VOLATILE_REGISTER, &tsTBLPTRL},
    {"TBLPTRH", VOLATILE_REGISTER, &tsTBLPTRH},
    {"TBLPTRU", VOLATILE_REGISTER, &tsTBLPTRU},
    {"TABLAT", VOLATILE_REGISTER, &tsTABLAT},
    {"PCL", VOLATILE_REGISTER, &tsPCL},
    {"PCLATH", VOLATILE_REGISTER, &tsPCLATH},
    {"PCLATU", VOLATILE_REGISTER, &tsPCLATU},
    {"KnownZero", NEAR_CHAR, &tsKnownZero},
    {"_stack", FAR_CHAR, &ts_stack},
    {"AEXP", NEAR_CHAR, &tsAEXP},
    {"AARGB0", REGISTER, &tsAARGB0},
    {"AARGB1", REGISTER, &tsAARGB1},
    {"AARGB2", REGISTER, &tsAARGB2},
    {"AARGB3", REGISTER, &tsAARGB3},
    {"AARGB4", REGISTER, &tsAARGB4},
    {"AARGB5", REGISTER, &tsAARGB5},
    {"AARGB6", REGISTER, &tsAARGB6},
    {"AARGB7", REGISTER, &tsAARGB7},
    {"BEXP", NEAR_CHAR, &tsBEXP},
    {"BARGB0", REGISTER, &tsBARGB0},
    {"BARGB1", REGISTER, &tsBARGB1},
    {"BARGB2", REGISTER, &tsBARGB2},
    {"BARGB3", REGISTER, &tsBARGB3},
    {"REMB0", REGISTER, &tsREMB0},
    {"REMB1", REGISTER, &tsREMB1},
    {"REMB2", REGISTER, &tsREMB2},
    {"REMB3", REGISTER, &tsREMB3},
    {"FXD0808U", ROUTINE, &tsFXD0808U},
    {"FXD0808S", ROUTINE, &tsFXD0808S},
    {"FXD1616U", ROUTINE, &tsFXD1616U},
    {"FXD1616S", ROUTINE, &tsFXD1616S},
    {"FXD2424U", ROUTINE, &tsFXD2424U},
    {"FXD2424S", ROUTINE, &tsFXD2424S},
    {"FXD3232U", ROUTINE, &tsFXD3232U},
    {"FXD3232S", ROUTINE, &tsFXD3232S},
    {"FXM0808U", ROUTINE, &tsFXM0808U},
    {"FXM0808S", ROUTINE, &tsFXM0808S},
    {"FXM1616U", ROUTINE, &tsFXM1616U},
    {"FXM1616S", ROUTINE, &tsFXM1616S},
    {"FXM2424U", ROUTINE, &tsFXM2424U},
    {"FXM2424S", ROUTINE, &tsFXM2424S},
    {"FXM3232", ROUTINE, &tsFXM3232},
    {"FPA32", ROUTINE, &tsFPA32},
    {"FPS32", ROUTINE, &tsFPS32},
    {"FPM32", ROUTINE, &tsFPM32},
    {"FPD32", ROUTINE, &tsFPD32},
    {"INT3232", ROUTINE, &tsINT3232},
    {"INT3224", ROUTINE, &tsINT3224},
    {"INT3216", ROUTINE, &tsINT3216},
    {"INT3208", ROUTINE, &tsINT3208},
    {"FLO3232S", ROUTINE, &tsFLO3232S},
    {"FLO2432S", ROUTINE, &tsFLO2432S},
    {"FLO1632S", ROUTINE, &tsFLO1632S},
    {"FLO0832S", ROUTINE, &tsFLO0832S},
    {"FLO3232U", ROUTINE, &tsFLO3232U},
    {"FLO2432U", ROUTINE, &tsFLO2432U},
    {"FLO1632U", ROUTINE, &tsFLO1632U},
    {"FLO0832U", ROUTINE, &tsFLO0832U},
    {"TALTB32", ROUTINE, &tsTALTB32},
    {"TALEB32", ROUTINE, &tsTALEB32},
    {"TAGTB32", ROUTINE, &tsTAGTB32},
    {"TAGEB32", ROUTINE, &tsTAGEB32},
    {"TAEQB32", ROUTINE, &tsTAEQB32},
    {"pow2x16", ROUTINE, &tspow2x16},
    {"pow2x8", ROUTINE, &tspow2x8},
};

// The accessors check their index against kTargetSymbolCount and isMathRoutine loops up to it, so
// a row added without raising the constant must not compile.
static_assert(sizeof sRows / sizeof sRows[0] == kTargetSymbolCount, "one row per target symbol");

// A copy of plain char placed in data memory.
Type *charIn(uint8_t range)
{
    // Works on a copy because the predefined type is shared: setting the location and range on it
    // directly would change plain char everywhere.
    Type *type = copyType(getPredefinedType(PREDEF_PLAIN_CHAR));
    type->location = RAM_LOC;
    type->range = range;
    return type;
}

// Builds the type in two linked parts: the function node, placed in program memory, and through
// next the type it returns, a private copy of void.
Type *routineType()
{
    Type *returned = copyType(getPredefinedType(PREDEF_VOID));
    returned->location = RAM_LOC;
    returned->range = getDefaultRange(RAM_LOC);
    Type *type = newType();
    type->type = FUNCTION_TYPE;
    type->location = ROM_LOC;
    type->range = getDefaultRange(ROM_LOC);
    type->qualifiers = Q_CONST;
    type->data.func.flags = FF_PROTOTYPE;
    type->next = returned;
    return type;
}

} // namespace

SymtblEntry *declareTargetSymbols()
{
    // Both charIn and reg start from predefined plain char, so the predefined types must be set up
    // before this runs.
    TQ_ASSERT(getPredefinedType(PREDEF_PLAIN_CHAR) != nullptr);
    Type *reg = charIn(NEAR_RANGE);
    // Clearing both flags turns the copied plain char into unsigned char. This has to precede the
    // copyType below, so that the volatile variant inherits it along with the near range.
    reg->data.basic.flags &= ~static_cast<uint32_t>(BF_SIGNED | BF_PLAIN);
    Type *volatileReg = copyType(reg);
    volatileReg->qualifiers |= Q_VOLATILE;
    // Indexed by Kind, so the entries must stand in the order of its enumerators: a ROUTINE row
    // has kind 4 and takes the fifth entry, routineType().
    Type *types[] = {reg, volatileReg, charIn(NEAR_RANGE), charIn(FAR_RANGE), routineType()};

    // insertVariable gives every symbol its own copy of the row's type.
    SymtblEntry *last = nullptr;
    for (const Row &row : sRows) {
        last = insertVariable(row.name, types[row.kind], EXTERNAL, STORAGE_EXTERN, 1);
        *row.ref = last;
    }
    // The optimizer's peepholes name four of them.
    OptRegisters regs;
    // Read from the globals, so this must follow the loop that sets them.
    regs.wreg = tsWREG;
    regs.postdec1 = tsPOSTDEC1;
    regs.preinc1 = tsPREINC1;
    regs.indf1 = tsINDF1;
    setOptRegisters(regs);
    return last;
}

// Searches the three groups for the symbol itself. AARGB0 gives group AARGB7 and place 7, AEXP
// place 8, BEXP group BARGB3 and place 4. When it returns false, group and place are left as the
// caller had them.
bool mathRegisterPlace(const SymtblEntry *sym, const SymtblEntry *&group, int &place)
{
    // Not static: the array is filled from the globals on each call, so it follows a new
    // declaration of the symbols. A static one would keep the pointers of the first call.
    const SymtblEntry *const groups[][9] = {
        {tsAARGB7, tsAARGB6, tsAARGB5, tsAARGB4, tsAARGB3, tsAARGB2, tsAARGB1, tsAARGB0, tsAEXP},
        {tsBARGB3, tsBARGB2, tsBARGB1, tsBARGB0, tsBEXP},
        {tsREMB3, tsREMB2, tsREMB1, tsREMB0},
    };
    for (const auto &g : groups) {
        // The shorter groups are padded with null, which ends their scan; the A group fills all
        // nine entries and is ended by the bound. Before declaration every entry is null and
        // nothing matches.
        for (int i = 0; i < 9 && g[i] != nullptr; ++i) {
            if (sym != nullptr && sym == g[i]) {
                group = g[0];
                place = i;
                return true;
            }
        }
    }
    return false;
}

bool isMathRoutine(const SymtblEntry *sym)
{
    // A symbol without a type, or with one that is not a function, is turned away here, which also
    // excludes the registers in the table.
    if (sym == nullptr || sym->data.var.type == nullptr || sym->data.var.type->type != FUNCTION_TYPE)
        return false;
    // A function type alone is not enough, since the program's own functions have one too: the
    // symbol must be one the table's pointers refer to.
    for (int i = 0; i < kTargetSymbolCount; ++i)
        if (targetSymbol(i) == sym)
            return true;
    return false;
}

const char *targetSymbolName(int index)
{
    TQ_ASSERT(index >= 0 && index < kTargetSymbolCount);
    // Comes from the constant table, so names can be read even before the symbols are declared.
    return sRows[index].name;
}

SymtblEntry *targetSymbol(int index)
{
    TQ_ASSERT(index >= 0 && index < kTargetSymbolCount);
    // Reads the global at the time of the call: null before declareTargetSymbols has run,
    // afterwards the symbol it stored last.
    return *sRows[index].ref;
}
