// The translation layer's entry functions to the translation table.
//
// Each passes its arguments unchanged to its slot of the table that
// selectTranslationTable (trndalvo.h) filled, and returns the builder's
// result. The table must be filled before any of them is called.
#ifndef TRNENTRY_H
#define TRNENTRY_H

#include <cstdint>

#include "const.h"
#include "cpp.h"
#include "sourcepos.h"

struct HInst;
struct InitItem;
struct PcodellList;
struct PcodellNode;
struct SwitchRecord;
struct SymtblEntry;
struct TagMember;
struct TranslationTable;
struct Type;

// The one translation table of the run.
TranslationTable *getTranslationTable();

PcodellNode *trnRight(PcodellNode *left, PcodellNode *right, SourcePos pos);
PcodellNode *trnLeft(PcodellNode *left, PcodellNode *right, SourcePos pos);
PcodellNode *trnDecl(SymtblEntry *sym, SourcePos pos);
PcodellNode *trnBeginFunction(SymtblEntry *function, int32_t paramBytes, int32_t localBytes,
                              SourcePos pos);
PcodellNode *trnEndFunction(SymtblEntry *function, int32_t paramBytes, int32_t localBytes,
                            SourcePos pos);
// Without a value (null), a plain return whose kid is a new I_NOP.
PcodellNode *trnReturn(PcodellNode *value, SymtblEntry *exitLabel, SourcePos pos);
PcodellNode *trnAsm(HInst *list);
PcodellNode *trnJump(SymtblEntry *label, SourcePos pos);
PcodellNode *trnLabel(SymtblEntry *label, SourcePos pos);
PcodellNode *trnBeginBlock(SourcePos pos);
PcodellNode *trnEndBlock(SourcePos pos);
PcodellNode *trnNop(SourcePos pos);
PcodellNode *trnIf(PcodellNode *condition, SymtblEntry *label, SourcePos pos);
PcodellNode *trnSwitch(PcodellNode *value, SwitchRecord *table, SourcePos pos);
PcodellNode *trnMember(PcodellNode *operand, const TagMember *member, SourcePos pos);
PcodellNode *trnCond(PcodellNode *condition, PcodellNode *whenTrue, PcodellNode *whenFalse,
                     SymtblEntry *falseLabel, SymtblEntry *endLabel, SourcePos pos);
PcodellNode *trnIdentifier(SymtblEntry *sym, SourcePos pos);
PcodellNode *trnConstant(ConstValue value, SourcePos pos);
PcodellNode *trnLogicalOr(PcodellNode *left, PcodellNode *right, SymtblEntry *label, SourcePos pos);
PcodellNode *trnLogicalAnd(PcodellNode *left, PcodellNode *right, SymtblEntry *label,
                           SourcePos pos);
PcodellNode *trnLess(PcodellNode *left, PcodellNode *right, SourcePos pos);
PcodellNode *trnGreater(PcodellNode *left, PcodellNode *right, SourcePos pos);
PcodellNode *trnPreIncrement(PcodellNode *lvalue, uint32_t step, SourcePos pos);
PcodellNode *trnPostIncrement(PcodellNode *lvalue, uint32_t step, SourcePos pos);
PcodellNode *trnPreDecrement(PcodellNode *lvalue, uint32_t step, SourcePos pos);
PcodellNode *trnPostDecrement(PcodellNode *lvalue, uint32_t step, SourcePos pos);
PcodellNode *trnShiftLeft(PcodellNode *left, PcodellNode *count, SourcePos pos);
PcodellNode *trnShiftRight(PcodellNode *left, PcodellNode *count, SourcePos pos);
PcodellNode *trnBitAnd(PcodellNode *left, PcodellNode *right, SourcePos pos);
PcodellNode *trnBitOr(PcodellNode *left, PcodellNode *right, SourcePos pos);
PcodellNode *trnBitXor(PcodellNode *left, PcodellNode *right, SourcePos pos);
PcodellNode *trnLogicalNot(PcodellNode *operand, SourcePos pos);
PcodellNode *trnComplement(PcodellNode *operand, SourcePos pos);
PcodellNode *trnTest(PcodellNode *operand, SourcePos pos);
PcodellNode *trnEqual(PcodellNode *left, PcodellNode *right, SourcePos pos);
PcodellNode *trnAddressOf(PcodellNode *lvalue, uint8_t location, uint8_t range, SourcePos pos);
PcodellNode *trnMove(PcodellNode *destination, PcodellNode *source, int32_t size, SourcePos pos);
PcodellNode *trnAddAssign(PcodellNode *lvalue, PcodellNode *value, SourcePos pos);
PcodellNode *trnSubAssign(PcodellNode *lvalue, PcodellNode *value, SourcePos pos);
PcodellNode *trnMulAssign(PcodellNode *lvalue, PcodellNode *value, SourcePos pos);
PcodellNode *trnDivAssign(PcodellNode *lvalue, PcodellNode *value, SourcePos pos);
PcodellNode *trnModAssign(PcodellNode *lvalue, PcodellNode *value, SourcePos pos);
PcodellNode *trnShiftLeftAssign(PcodellNode *lvalue, PcodellNode *count, SourcePos pos);
PcodellNode *trnShiftRightAssign(PcodellNode *lvalue, PcodellNode *count, SourcePos pos);
PcodellNode *trnBitAndAssign(PcodellNode *lvalue, PcodellNode *value, SourcePos pos);
PcodellNode *trnBitOrAssign(PcodellNode *lvalue, PcodellNode *value, SourcePos pos);
PcodellNode *trnBitXorAssign(PcodellNode *lvalue, PcodellNode *value, SourcePos pos);
PcodellNode *trnAdd(PcodellNode *left, PcodellNode *right, SourcePos pos);
PcodellNode *trnSub(PcodellNode *left, PcodellNode *right, SourcePos pos);
PcodellNode *trnMul(PcodellNode *left, PcodellNode *right, SourcePos pos);
PcodellNode *trnDiv(PcodellNode *left, PcodellNode *right, SourcePos pos);
PcodellNode *trnMod(PcodellNode *left, PcodellNode *right, SourcePos pos);
PcodellNode *trnCall(PcodellNode *callee, PcodellNode *arguments, SourcePos pos);
PcodellNode *trnArgument(PcodellNode *value, int noArgument, SourcePos pos);
PcodellNode *trnConvert(PcodellNode *expression, const Type *target, SourcePos pos);
PcodellNode *trnIndirect(PcodellNode *pointer, int32_t size, uint8_t location, uint8_t range,
                         SourcePos pos);
PcodellNode *trnUnsignedConstant(uint32_t value, SourcePos pos);
PcodellNode *trnSignedConstant(int32_t value, SourcePos pos);
PcodellNode *trnFloatConstant(float value, SourcePos pos);
ConstValue *getConstValue(const PcodellNode *node, ConstValue *buffer);
Type *typeFromConstCode(ConstValue value);
// The size in bytes of a type; the code generator and the object writer use
// it too, once the table is filled.
uint32_t sizeofType(const Type *type);
int32_t trnFrameLinkSize();
PcodellList *trnInitializer(PcodellNode *decl, InitItem *items);
SymtblEntry *trnCalleeSymbol(const PcodellNode *node);
SymtblEntry *trnDeclSymbol(const PcodellNode *node);
PcodellNode *trnPragma(Pragma pragma, SourcePos pos);
// <= and >= on two float operands (integers and pointers use the negation of
// trnGreater and trnLess).
PcodellNode *trnLessEqual(PcodellNode *left, PcodellNode *right, SourcePos pos);
PcodellNode *trnGreaterEqual(PcodellNode *left, PcodellNode *right, SourcePos pos);

// The address of an array-typed expression as a pointer to its first
// element, and the address of any lvalue as a pointer to its type.
PcodellNode *addressOfArray(PcodellNode *expression);
PcodellNode *addressOfObject(PcodellNode *expression);

#endif
