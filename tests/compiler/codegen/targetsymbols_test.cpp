// The target symbols: names and order, the type each is declared with, and
// the optimizer's registers among them.
#include "sequence_fixture.h"

#include <string>
#include <vector>

#include "gendalvo16.h"
#include "genlayer.h"
#include "instruction.h"
#include "optdalvo.h"
#include "ptrans.h"
#include "symtbl.h"
#include "trnlayer.h"
#include "type.h"

namespace {

class TargetSymbolsTest : public SequenceTest {};

// Reads the variable part of the entry. This holds for the math routines too, since they are
// declared as VARIABLE entries with a function type.
const Type *typeOf(const SymtblEntry *sym) { return sym->data.var.type; }

bool isSignedChar(const Type *t)
{
    return t->type == BASIC_TYPE && t->data.basic.base == BT_CHAR && (t->data.basic.flags & BF_SIGNED);
}

bool isUnsignedChar(const Type *t)
{
    return t->type == BASIC_TYPE && t->data.basic.base == BT_CHAR && !(t->data.basic.flags & BF_SIGNED);
}

} // namespace

TEST_F(TargetSymbolsTest, AllDeclaredInOrderUnderTheirNamesInTheFileScope)
{
    // One string holds the names in index order, so a missing, extra, renamed or moved symbol
    // shows up in a single comparison.
    const std::string expected =
        "BSR STATUS WREG FSR0L FSR0H INDF0 PREINC0 POSTINC0 POSTDEC0 FSR1L FSR1H INDF1 PREINC1 "
        "POSTDEC1 POSTINC1 PLUSW1 FSR2L FSR2H INDF2 PREINC2 POSTINC2 POSTDEC2 PLUSW2 PRODL PRODH TBLPTRL "
        "TBLPTRH TBLPTRU TABLAT PCL PCLATH PCLATU KnownZero _stack AEXP AARGB0 AARGB1 AARGB2 "
        "AARGB3 AARGB4 AARGB5 AARGB6 AARGB7 BEXP BARGB0 BARGB1 BARGB2 BARGB3 REMB0 REMB1 REMB2 "
        "REMB3 FXD0808U FXD0808S FXD1616U FXD1616S FXD2424U FXD2424S FXD3232U FXD3232S FXM0808U "
        "FXM0808S FXM1616U FXM1616S FXM2424U FXM2424S FXM3232 FPA32 FPS32 FPM32 FPD32 INT3232 "
        "INT3224 INT3216 INT3208 FLO3232S FLO2432S FLO1632S FLO0832S FLO3232U FLO2432U FLO1632U "
        "FLO0832U TALTB32 TALEB32 TAGTB32 TAGEB32 TAEQB32 pow2x16 pow2x8";
    std::string names;
    for (int i = 0; i < kTargetSymbolCount; ++i) {
        SymtblEntry *sym = targetSymbol(i);
        // This must be an ASSERT, because the lines below dereference the symbol.
        ASSERT_NE(sym, nullptr) << i;
        EXPECT_STREQ(sym->name, targetSymbolName(i));
        // Comparing the pointer, not just the name, shows that the file scope finds this very
        // entry.
        EXPECT_EQ(lookupSymbol(sym->name, LOOKUP_FILE), sym) << sym->name;
        EXPECT_EQ(sym->type, VARIABLE) << sym->name;
        EXPECT_EQ(sym->data.var.linkage, EXTERNAL) << sym->name;
        EXPECT_EQ(sym->storage, STORAGE_EXTERN) << sym->name;
        names += (i ? " " : "") + std::string(sym->name);
    }
    EXPECT_EQ(names, expected);
    EXPECT_EQ(kTargetSymbolCount, 90);
}

TEST_F(TargetSymbolsTest, DeclaringReturnsTheLastSymbolAndGivesEachItsOwnType)
{
    // The fixture declared them once; a fresh symbol table gets them afresh.
    SymtblEntry *wreg = tsWREG;
    // Only the symbol table is remade here; the types stay, so the predefined plain char compared
    // below is still valid. The old wreg pointer is from now on good for comparing, not for
    // dereferencing.
    releaseSymbolTable();
    initSymbolTable();
    SymtblEntry *last = declareTargetSymbols();
    EXPECT_EQ(last, tspow2x8);
    EXPECT_STREQ(last->name, "pow2x8");
    EXPECT_NE(tsWREG, wreg);
    // STATUS and WREG have equal properties but must not share one Type object, or a change to the
    // type of one would also reach the other.
    EXPECT_NE(typeOf(tsWREG), typeOf(tsSTATUS));
    EXPECT_NE(typeOf(tsFPA32), typeOf(tsFPS32));
    // AEXP is a plain char, yet it must have a type of its own: setting its location or range on
    // the predefined type would alter every other user of that type.
    EXPECT_NE(typeOf(tsAEXP), getPredefinedType(PREDEF_PLAIN_CHAR));
}

TEST_F(TargetSymbolsTest, RegistersAreUnsignedCharInTheAccessBankVolatileWhereReadingMoves)
{
    for (SymtblEntry *sym : {tsBSR, tsSTATUS, tsWREG, tsINDF0, tsPRODL, tsAARGB0, tsBARGB3, tsREMB3,
                             tsPREINC0, tsPOSTDEC1, tsPLUSW2, tsTABLAT, tsPCLATU}) {
        const Type *t = typeOf(sym);
        EXPECT_TRUE(isUnsignedChar(t)) << sym->name;
        EXPECT_EQ(t->location, RAM_LOC) << sym->name;
        EXPECT_EQ(t->range, NEAR_RANGE) << sym->name;
    }
    // The whole qualifier word is compared, so these registers must be volatile and nothing else,
    // such as const.
    for (SymtblEntry *sym : {tsPREINC0, tsPOSTINC0, tsPOSTDEC0, tsPREINC1, tsPOSTDEC1, tsPOSTINC1,
                             tsPREINC2, tsPOSTINC2, tsPOSTDEC2, tsPLUSW2, tsTBLPTRL, tsTBLPTRH,
                             tsTBLPTRU, tsTABLAT, tsPCL, tsPCLATH, tsPCLATU})
        EXPECT_EQ(typeOf(sym)->qualifiers, static_cast<uint32_t>(Q_VOLATILE)) << sym->name;
    // Zero excludes every qualifier. INDF0, INDF1 and INDF2 belong here, although the forms that
    // step the same pointers are in the volatile list above.
    for (SymtblEntry *sym : {tsBSR, tsSTATUS, tsWREG, tsFSR0L, tsINDF0, tsINDF1, tsINDF2, tsPRODL,
                             tsPRODH, tsAARGB7, tsREMB0})
        EXPECT_EQ(typeOf(sym)->qualifiers, 0u) << sym->name;
}

TEST_F(TargetSymbolsTest, PseudoRegistersFollowPlainChar)
{
    const Type *zero = typeOf(tsKnownZero);
    EXPECT_TRUE(isSignedChar(zero));
    EXPECT_EQ(zero->location, RAM_LOC);
    EXPECT_EQ(zero->range, NEAR_RANGE);
    const Type *stack = typeOf(ts_stack);
    EXPECT_TRUE(isSignedChar(stack));
    EXPECT_EQ(stack->location, RAM_LOC);
    // Unlike the other pseudo registers, _stack is far, so it is not addressed through the access
    // bank.
    EXPECT_EQ(stack->range, FAR_RANGE);
    // The exponent bytes lie in the access bank beside the other math
    // registers: a C function may read them like AARGB0.
    for (SymtblEntry *sym : {tsAEXP, tsBEXP}) {
        EXPECT_TRUE(isSignedChar(typeOf(sym))) << sym->name;
        EXPECT_EQ(typeOf(sym)->location, RAM_LOC) << sym->name;
        EXPECT_EQ(typeOf(sym)->range, NEAR_RANGE) << sym->name;
    }

    // -k: plain char is unsigned, and so are these four; registers stay unsigned.
    setPlainCharSigned(0);
    // The symbols took their signedness when they were declared, so the new setting shows only
    // after they are made again. WREG is in the list as a control: it is unsigned under either
    // setting.
    restart();
    for (SymtblEntry *sym : {tsKnownZero, ts_stack, tsAEXP, tsBEXP, tsWREG})
        EXPECT_TRUE(isUnsignedChar(typeOf(sym))) << sym->name;
}

TEST_F(TargetSymbolsTest, RoutinesAreConstPrototypedFunctionsInProgramMemoryReturningVoid)
{
    for (SymtblEntry *sym : {tsFXD0808U, tsFXM3232, tsFPA32, tsINT3208, tsFLO0832U, tsTAEQB32,
                             tspow2x16, tspow2x8}) {
        // A routine's Type describes the function itself, and next leads to its return type.
        const Type *t = typeOf(sym);
        EXPECT_EQ(t->type, FUNCTION_TYPE) << sym->name;
        EXPECT_EQ(t->location, ROM_LOC) << sym->name;
        EXPECT_EQ(t->range, NEAR_RANGE) << sym->name;
        EXPECT_EQ(t->qualifiers, static_cast<uint32_t>(Q_CONST)) << sym->name;
        EXPECT_TRUE(t->data.func.flags & FF_PROTOTYPE) << sym->name;
        // The checks below go through next, so a null must end the test here.
        ASSERT_NE(t->next, nullptr) << sym->name;
        EXPECT_EQ(t->next->type, BASIC_TYPE) << sym->name;
        EXPECT_EQ(t->next->data.basic.base, BT_VOID) << sym->name;
        // The void return type has a location and range of its own, separate from those of the
        // function, which lies in program memory.
        EXPECT_EQ(t->next->location, RAM_LOC) << sym->name;
        EXPECT_EQ(t->next->range, FAR_RANGE) << sym->name;
    }

    // The large memory model makes program memory far by default.
    setDefaultRange(RAM_LOC, FAR_RANGE);
    // Both defaults become far, but only the routines follow. WREG stays near even though the
    // default for RAM changed, so its range does not come from the default.
    setDefaultRange(ROM_LOC, FAR_RANGE);
    restart();
    EXPECT_EQ(typeOf(tsFXD0808U)->range, FAR_RANGE);
    EXPECT_EQ(typeOf(tspow2x8)->range, FAR_RANGE);
    EXPECT_EQ(typeOf(tsWREG)->range, NEAR_RANGE);
}

namespace {

// The optimizer's peepholes find WREG, POSTDEC1, PREINC1 and INDF1 among the
// symbols declared here, until the code generator is released.
TEST_F(TargetSymbolsTest, TheOptimizerRewritesWithTheDeclaredRegisters)
{
    const SymOffset x = var("x");
    SymtblEntry *f = label("f");
    // The function record is added before the capture begins, so the first captured record is the
    // first instruction.
    ocAddBFunct(f, pos());
    const Capture moves = runSequence([&] {
        // The sequence loads x into WREG, pushes it through POSTDEC1, pops it through PREINC1 and
        // stores it back to x. Each MOVFF takes two records, so the four calls append six.
        emitMovff(x, symAt(tsWREG, 0), pos());
        emitMovwf(symAt(tsPOSTDEC1, 0), ACCESS_BANK, pos());
        emitMovf(symAt(tsPREINC1, 0), ACCESS_BANK, pos());
        emitMovff(symAt(tsWREG, 0), x, pos());
    });
    ocAddEFunct(f, pos());
    // The function is ended and the list closed before the optimizer runs over it from the head.
    ocClose();
    optimizeOCode(ocListHead());
    std::vector<std::string> optimized;
    // The walk starts at the first captured record, so it relies on the optimizer keeping that
    // record in the list. It has no null check and ends at the first record that is not an
    // instruction, which the end of the function supplies.
    for (const OCode *r = moves.records.front(); r->type == OC_INST; r = r->next)
        optimized.push_back(instructionText(r->data.inst.ins));
    // The decrement and the increment of the stack pointer cancel out, so the push becomes a plain
    // store to INDF1 and the pop disappears. WREG still holds the value, so one-word moves replace
    // both MOVFFs: six records become three.
    EXPECT_EQ(optimized, (std::vector<std::string>{"movf x, 0, 0", "movwf INDF1, 0", "movwf x, 0"}));
    // Released here by hand to see the effect on the registers. TearDown calls the same function
    // again through closeList, so it has to stand a second call.
    releaseCodeGenerator();
    // The optimizer must drop its register pointers on release, because the symbols they point to
    // are freed with the symbol table.
    EXPECT_EQ(getOptRegisters().wreg, nullptr);
}

} // namespace
