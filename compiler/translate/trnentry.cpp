// The translation layer's entry functions: one per slot of the translation
// table, each passing its arguments to the slot's builder.
#include "trnentry.h"

#include "pcodell.h"
#include "tqassert.h"
#include "trndalvo.h"
#include "type.h"

namespace {

// The one table behind the entry functions below. Code that needs a node, a size or a constant's
// value calls an entry, which checks that its slot is filled and forwards the arguments unchanged.
// The slots are filled from outside through getTranslationTable(), and that has to happen before
// the first entry is used. The last two functions have no slot: they build on trnAddressOf and
// then replace the type of the node it returns.
TranslationTable sTranslationTable;

} // namespace

// Hands out the table itself, not a copy, for its slots to be filled. An entry reads its slot anew
// at every call, so a slot changed through this pointer takes effect from the next call on. The
// table has static storage, so the pointer stays valid for the whole run.
TranslationTable *getTranslationTable()
{
    return &sTranslationTable;
}

PcodellNode * trnRight(PcodellNode *left, PcodellNode *right, SourcePos pos)
{
    // The check comes before the call because calling through an empty slot is undefined
    // behaviour. The other slot entries keep the same order, and a new one should too.
    TQ_ASSERT(sTranslationTable.right != NULL);
    return sTranslationTable.right(left, right, pos);
}

// Its slot is called with the same argument types as the one in trnRight. The compiler therefore
// cannot notice if the two are exchanged, here or where the table is filled; the same goes for the
// other binary operators.
PcodellNode * trnLeft(PcodellNode *left, PcodellNode *right, SourcePos pos)
{
    TQ_ASSERT(sTranslationTable.left != NULL);
    return sTranslationTable.left(left, right, pos);
}

// translateDeclarationNode calls this for a declared symbol and, for a static parameter that has
// no alias yet, first for the new alias symbol, so one parameter can yield two nodes.
PcodellNode * trnDecl(SymtblEntry *sym, SourcePos pos)
{
    TQ_ASSERT(sTranslationTable.decl != NULL);
    return sTranslationTable.decl(sym, pos);
}

// The two byte counts have the same type and go on in the order parameters, locals. Exchanged
// arguments would compile without a diagnostic and describe a wrong frame.
PcodellNode * trnBeginFunction(SymtblEntry *function, int32_t paramBytes, int32_t localBytes, SourcePos pos)
{
    TQ_ASSERT(sTranslationTable.beginFunction != NULL);
    return sTranslationTable.beginFunction(function, paramBytes, localBytes, pos);
}

PcodellNode * trnEndFunction(SymtblEntry *function, int32_t paramBytes, int32_t localBytes, SourcePos pos)
{
    TQ_ASSERT(sTranslationTable.endFunction != NULL);
    return sTranslationTable.endFunction(function, paramBytes, localBytes, pos);
}

// The slot is named ret because return is a keyword and cannot name a member; the slots ifBranch
// and switchNode likewise stand clear of if and switch.
PcodellNode * trnReturn(PcodellNode *value, SymtblEntry *exitLabel, SourcePos pos)
{
    TQ_ASSERT(sTranslationTable.ret != NULL);
    return sTranslationTable.ret(value, exitLabel, pos);
}

// Takes no source position, unlike the other statement entries: the builder gets nothing but the
// instruction list.
PcodellNode * trnAsm(HInst *list)
{
    TQ_ASSERT(sTranslationTable.inlineAsm != NULL);
    return sTranslationTable.inlineAsm(list);
}

PcodellNode * trnJump(SymtblEntry *label, SourcePos pos)
{
    TQ_ASSERT(sTranslationTable.jump != NULL);
    return sTranslationTable.jump(label, pos);
}

PcodellNode * trnLabel(SymtblEntry *label, SourcePos pos)
{
    TQ_ASSERT(sTranslationTable.label != NULL);
    return sTranslationTable.label(label, pos);
}

PcodellNode * trnBeginBlock(SourcePos pos)
{
    TQ_ASSERT(sTranslationTable.beginBlock != NULL);
    return sTranslationTable.beginBlock(pos);
}

PcodellNode * trnEndBlock(SourcePos pos)
{
    TQ_ASSERT(sTranslationTable.endBlock != NULL);
    return sTranslationTable.endBlock(pos);
}

PcodellNode * trnNop(SourcePos pos)
{
    TQ_ASSERT(sTranslationTable.nop != NULL);
    return sTranslationTable.nop(pos);
}

PcodellNode * trnIf(PcodellNode *condition, SymtblEntry *label, SourcePos pos)
{
    TQ_ASSERT(sTranslationTable.ifBranch != NULL);
    return sTranslationTable.ifBranch(condition, label, pos);
}

PcodellNode * trnSwitch(PcodellNode *value, SwitchRecord *table, SourcePos pos)
{
    TQ_ASSERT(sTranslationTable.switchNode != NULL);
    return sTranslationTable.switchNode(value, table, pos);
}

PcodellNode * trnMember(PcodellNode *operand, const TagMember *member, SourcePos pos)
{
    TQ_ASSERT(sTranslationTable.member != NULL);
    return sTranslationTable.member(operand, member, pos);
}

// Both labels have the same type, so their order matters: the false label comes first, then the
// end label. The caller supplies them; none is made here.
PcodellNode * trnCond(PcodellNode *condition, PcodellNode *whenTrue, PcodellNode *whenFalse, SymtblEntry *falseLabel, SymtblEntry *endLabel, SourcePos pos)
{
    TQ_ASSERT(sTranslationTable.cond != NULL);
    return sTranslationTable.cond(condition, whenTrue, whenFalse, falseLabel, endLabel, pos);
}

PcodellNode * trnIdentifier(SymtblEntry *sym, SourcePos pos)
{
    TQ_ASSERT(sTranslationTable.identifier != NULL);
    return sTranslationTable.identifier(sym, pos);
}

PcodellNode * trnConstant(ConstValue value, SourcePos pos)
{
    TQ_ASSERT(sTranslationTable.constant != NULL);
    return sTranslationTable.constant(value, pos);
}

PcodellNode * trnLogicalOr(PcodellNode *left, PcodellNode *right, SymtblEntry *label, SourcePos pos)
{
    TQ_ASSERT(sTranslationTable.logicalOr != NULL);
    return sTranslationTable.logicalOr(left, right, label, pos);
}

PcodellNode * trnLogicalAnd(PcodellNode *left, PcodellNode *right, SymtblEntry *label, SourcePos pos)
{
    TQ_ASSERT(sTranslationTable.logicalAnd != NULL);
    return sTranslationTable.logicalAnd(left, right, label, pos);
}

PcodellNode * trnLess(PcodellNode *left, PcodellNode *right, SourcePos pos)
{
    TQ_ASSERT(sTranslationTable.less != NULL);
    return sTranslationTable.less(left, right, pos);
}

PcodellNode * trnGreater(PcodellNode *left, PcodellNode *right, SourcePos pos)
{
    TQ_ASSERT(sTranslationTable.greater != NULL);
    return sTranslationTable.greater(left, right, pos);
}

// The step is unsigned, and the direction lies in the choice of slot. To count down, call a
// decrement entry: a step of -1 would arrive here as 4294967295.
PcodellNode * trnPreIncrement(PcodellNode *lvalue, uint32_t step, SourcePos pos)
{
    TQ_ASSERT(sTranslationTable.preIncrement != NULL);
    return sTranslationTable.preIncrement(lvalue, step, pos);
}

// Takes the same arguments as trnPreIncrement. Only the slot chosen tells the builder which of the
// two forms is wanted, so the calls must not be merged.
PcodellNode * trnPostIncrement(PcodellNode *lvalue, uint32_t step, SourcePos pos)
{
    TQ_ASSERT(sTranslationTable.postIncrement != NULL);
    return sTranslationTable.postIncrement(lvalue, step, pos);
}

PcodellNode * trnPreDecrement(PcodellNode *lvalue, uint32_t step, SourcePos pos)
{
    TQ_ASSERT(sTranslationTable.preDecrement != NULL);
    return sTranslationTable.preDecrement(lvalue, step, pos);
}

PcodellNode * trnPostDecrement(PcodellNode *lvalue, uint32_t step, SourcePos pos)
{
    TQ_ASSERT(sTranslationTable.postDecrement != NULL);
    return sTranslationTable.postDecrement(lvalue, step, pos);
}

PcodellNode * trnShiftLeft(PcodellNode *left, PcodellNode *count, SourcePos pos)
{
    TQ_ASSERT(sTranslationTable.shiftLeft != NULL);
    return sTranslationTable.shiftLeft(left, count, pos);
}

PcodellNode * trnShiftRight(PcodellNode *left, PcodellNode *count, SourcePos pos)
{
    TQ_ASSERT(sTranslationTable.shiftRight != NULL);
    return sTranslationTable.shiftRight(left, count, pos);
}

PcodellNode * trnBitAnd(PcodellNode *left, PcodellNode *right, SourcePos pos)
{
    TQ_ASSERT(sTranslationTable.bitAnd != NULL);
    return sTranslationTable.bitAnd(left, right, pos);
}

PcodellNode * trnBitOr(PcodellNode *left, PcodellNode *right, SourcePos pos)
{
    TQ_ASSERT(sTranslationTable.bitOr != NULL);
    return sTranslationTable.bitOr(left, right, pos);
}

PcodellNode * trnBitXor(PcodellNode *left, PcodellNode *right, SourcePos pos)
{
    TQ_ASSERT(sTranslationTable.bitXor != NULL);
    return sTranslationTable.bitXor(left, right, pos);
}

PcodellNode * trnLogicalNot(PcodellNode *operand, SourcePos pos)
{
    TQ_ASSERT(sTranslationTable.logicalNot != NULL);
    return sTranslationTable.logicalNot(operand, pos);
}

PcodellNode * trnComplement(PcodellNode *operand, SourcePos pos)
{
    TQ_ASSERT(sTranslationTable.complement != NULL);
    return sTranslationTable.complement(operand, pos);
}

PcodellNode * trnTest(PcodellNode *operand, SourcePos pos)
{
    TQ_ASSERT(sTranslationTable.test != NULL);
    return sTranslationTable.test(operand, pos);
}

PcodellNode * trnEqual(PcodellNode *left, PcodellNode *right, SourcePos pos)
{
    TQ_ASSERT(sTranslationTable.equal != NULL);
    return sTranslationTable.equal(left, right, pos);
}

// Location and range are both uint8_t and are easily exchanged unnoticed. The type the builder
// gives the node need not be final: addressOfArray and addressOfObject overwrite it.
PcodellNode * trnAddressOf(PcodellNode *lvalue, uint8_t location, uint8_t range, SourcePos pos)
{
    TQ_ASSERT(sTranslationTable.addressOf != NULL);
    return sTranslationTable.addressOf(lvalue, location, range, pos);
}

// The size is signed here, while sizeofType returns an unsigned one. A size above 2147483647
// passed straight on would arrive negative, for example 4294967295 as -1. The same holds for
// trnIndirect.
PcodellNode * trnMove(PcodellNode *destination, PcodellNode *source, int32_t size, SourcePos pos)
{
    TQ_ASSERT(sTranslationTable.move != NULL);
    return sTranslationTable.move(destination, source, size, pos);
}

// The compound assignments get the target and the value as two separate operands, with the target
// first. Nothing is expanded into an operation and a move here; that is left to the slot's
// builder.
PcodellNode * trnAddAssign(PcodellNode *lvalue, PcodellNode *value, SourcePos pos)
{
    TQ_ASSERT(sTranslationTable.addAssign != NULL);
    return sTranslationTable.addAssign(lvalue, value, pos);
}

PcodellNode * trnSubAssign(PcodellNode *lvalue, PcodellNode *value, SourcePos pos)
{
    TQ_ASSERT(sTranslationTable.subAssign != NULL);
    return sTranslationTable.subAssign(lvalue, value, pos);
}

PcodellNode * trnMulAssign(PcodellNode *lvalue, PcodellNode *value, SourcePos pos)
{
    TQ_ASSERT(sTranslationTable.mulAssign != NULL);
    return sTranslationTable.mulAssign(lvalue, value, pos);
}

PcodellNode * trnDivAssign(PcodellNode *lvalue, PcodellNode *value, SourcePos pos)
{
    TQ_ASSERT(sTranslationTable.divAssign != NULL);
    return sTranslationTable.divAssign(lvalue, value, pos);
}

PcodellNode * trnModAssign(PcodellNode *lvalue, PcodellNode *value, SourcePos pos)
{
    TQ_ASSERT(sTranslationTable.modAssign != NULL);
    return sTranslationTable.modAssign(lvalue, value, pos);
}

PcodellNode * trnShiftLeftAssign(PcodellNode *lvalue, PcodellNode *count, SourcePos pos)
{
    TQ_ASSERT(sTranslationTable.shiftLeftAssign != NULL);
    return sTranslationTable.shiftLeftAssign(lvalue, count, pos);
}

PcodellNode * trnShiftRightAssign(PcodellNode *lvalue, PcodellNode *count, SourcePos pos)
{
    TQ_ASSERT(sTranslationTable.shiftRightAssign != NULL);
    return sTranslationTable.shiftRightAssign(lvalue, count, pos);
}

PcodellNode * trnBitAndAssign(PcodellNode *lvalue, PcodellNode *value, SourcePos pos)
{
    TQ_ASSERT(sTranslationTable.bitAndAssign != NULL);
    return sTranslationTable.bitAndAssign(lvalue, value, pos);
}

PcodellNode * trnBitOrAssign(PcodellNode *lvalue, PcodellNode *value, SourcePos pos)
{
    TQ_ASSERT(sTranslationTable.bitOrAssign != NULL);
    return sTranslationTable.bitOrAssign(lvalue, value, pos);
}

PcodellNode * trnBitXorAssign(PcodellNode *lvalue, PcodellNode *value, SourcePos pos)
{
    TQ_ASSERT(sTranslationTable.bitXorAssign != NULL);
    return sTranslationTable.bitXorAssign(lvalue, value, pos);
}

PcodellNode * trnAdd(PcodellNode *left, PcodellNode *right, SourcePos pos)
{
    TQ_ASSERT(sTranslationTable.add != NULL);
    return sTranslationTable.add(left, right, pos);
}

PcodellNode * trnSub(PcodellNode *left, PcodellNode *right, SourcePos pos)
{
    TQ_ASSERT(sTranslationTable.sub != NULL);
    return sTranslationTable.sub(left, right, pos);
}

PcodellNode * trnMul(PcodellNode *left, PcodellNode *right, SourcePos pos)
{
    TQ_ASSERT(sTranslationTable.mul != NULL);
    return sTranslationTable.mul(left, right, pos);
}

PcodellNode * trnDiv(PcodellNode *left, PcodellNode *right, SourcePos pos)
{
    TQ_ASSERT(sTranslationTable.div != NULL);
    return sTranslationTable.div(left, right, pos);
}

PcodellNode * trnMod(PcodellNode *left, PcodellNode *right, SourcePos pos)
{
    TQ_ASSERT(sTranslationTable.mod != NULL);
    return sTranslationTable.mod(left, right, pos);
}

PcodellNode * trnCall(PcodellNode *callee, PcodellNode *arguments, SourcePos pos)
{
    TQ_ASSERT(sTranslationTable.call != NULL);
    return sTranslationTable.call(callee, arguments, pos);
}

PcodellNode * trnArgument(PcodellNode *value, int noArgument, SourcePos pos)
{
    TQ_ASSERT(sTranslationTable.argument != NULL);
    return sTranslationTable.argument(value, noArgument, pos);
}

// The target type is const, so the caller's type is handed over for reading only.
PcodellNode * trnConvert(PcodellNode *expression, const Type *target, SourcePos pos)
{
    TQ_ASSERT(sTranslationTable.convert != NULL);
    return sTranslationTable.convert(expression, target, pos);
}

PcodellNode * trnIndirect(PcodellNode *pointer, int32_t size, uint8_t location, uint8_t range, SourcePos pos)
{
    TQ_ASSERT(sTranslationTable.indirect != NULL);
    return sTranslationTable.indirect(pointer, size, location, range, pos);
}

// Signedness is carried by the choice of entry: 4294967295 here and -1 in trnSignedConstant have
// the same 32 bits but reach different builders.
PcodellNode * trnUnsignedConstant(uint32_t value, SourcePos pos)
{
    TQ_ASSERT(sTranslationTable.unsignedConstant != NULL);
    return sTranslationTable.unsignedConstant(value, pos);
}

PcodellNode * trnSignedConstant(int32_t value, SourcePos pos)
{
    TQ_ASSERT(sTranslationTable.signedConstant != NULL);
    return sTranslationTable.signedConstant(value, pos);
}

PcodellNode * trnFloatConstant(float value, SourcePos pos)
{
    TQ_ASSERT(sTranslationTable.floatConstant != NULL);
    return sTranslationTable.floatConstant(value, pos);
}

// Returns the pointer the slot gives. Callers should use that result and not assume that it equals
// the buffer they passed in.
ConstValue * getConstValue(const PcodellNode *node, ConstValue *buffer)
{
    TQ_ASSERT(sTranslationTable.getConstValue != NULL);
    return sTranslationTable.getConstValue(node, buffer);
}

Type * typeFromConstCode(ConstValue value)
{
    TQ_ASSERT(sTranslationTable.typeFromConstCode != NULL);
    return sTranslationTable.typeFromConstCode(value);
}

// The declaration code sizes parameters, locals and temporaries with this, so the slot must be
// filled before the first declaration is laid out, not just before the first node is built. The
// result can exceed INT32_MAX, which is why grownFrame adds it in 64 bits.
uint32_t sizeofType(const Type *type)
{
    TQ_ASSERT(sTranslationTable.sizeofType != NULL);
    return sTranslationTable.sizeofType(type);
}

// Enters the offset of every automatic parameter, which is minus the parameter bytes so far minus
// this size. With a link size of 2, a first parameter of 2 bytes gets -2 - 2 = -4, and a second of
// 1 byte gets -3 - 2 = -5. The value must therefore not change between the parameters of a
// function.
int32_t trnFrameLinkSize()
{
    TQ_ASSERT(sTranslationTable.frameLinkSize != NULL);
    return sTranslationTable.frameLinkSize();
}

// The items may be null: translateDeclarationInit passes null for an object without an initialiser
// and for an automatic one too large for any frame. For an automatic local of a body it calls this
// before it sets frameOffset, so the builder must not read the offset yet.
PcodellList * trnInitializer(PcodellNode *decl, InitItem *items)
{
    TQ_ASSERT(sTranslationTable.initializer != NULL);
    return sTranslationTable.initializer(decl, items);
}

SymtblEntry * trnCalleeSymbol(const PcodellNode *node)
{
    TQ_ASSERT(sTranslationTable.calleeSymbol != NULL);
    return sTranslationTable.calleeSymbol(node);
}

// translateDeclarationInit uses the result without a null check, so the slot must give a symbol
// for every declaration node passed there.
SymtblEntry * trnDeclSymbol(const PcodellNode *node)
{
    TQ_ASSERT(sTranslationTable.declSymbol != NULL);
    return sTranslationTable.declSymbol(node);
}

PcodellNode * trnPragma(Pragma pragma, SourcePos pos)
{
    TQ_ASSERT(sTranslationTable.pragma != NULL);
    return sTranslationTable.pragma(pragma, pos);
}

PcodellNode * trnLessEqual(PcodellNode *left, PcodellNode *right, SourcePos pos)
{
    TQ_ASSERT(sTranslationTable.lessEqual != NULL);
    return sTranslationTable.lessEqual(left, right, pos);
}

PcodellNode * trnGreaterEqual(PcodellNode *left, PcodellNode *right, SourcePos pos)
{
    TQ_ASSERT(sTranslationTable.greaterEqual != NULL);
    return sTranslationTable.greaterEqual(left, right, pos);
}

// Turns an array expression into the address of its first element. Only the outermost dimension is
// dropped: int a[3] gives a pointer to int, and int a[2][3] a pointer to int[3]. Anything but an
// array with an element type fails the assertions.
PcodellNode *addressOfArray(PcodellNode *expression)
{
    TQ_ASSERT(expression != NULL && expression->type != NULL);
    const Type *array = expression->type;
    TQ_ASSERT(array->type == ARRAY_TYPE && array->next != NULL);
    // The pointer type gets a copy of the element type, so that it does not share that node with
    // the array's own type.
    Type *element = copyType(array->next);
    // The address is taken with the array's location and range, since the array is the object
    // being addressed; the pointer type below takes those of the element.
    PcodellNode *address = trnAddressOf(expression, array->location, array->range, expression->pos);
    Type *pointer = newPointerType(element);
    pointer->location = element->location;
    pointer->range = element->range;
    // Replaces whatever type the builder set. Without this the node would not be sure to have the
    // element pointer type that callers expect.
    address->type = pointer;
    return address;
}

// Gives the address of the whole object, with no array conversion: for int a[3] the result points
// to int[3], where addressOfArray yields a pointer to int.
PcodellNode *addressOfObject(PcodellNode *expression)
{
    TQ_ASSERT(expression != NULL && expression->type != NULL);
    Type *type = expression->type;
    PcodellNode *address = trnAddressOf(expression, type->location, type->range, expression->pos);
    // The expression's own type is passed on here, not a copy as in addressOfArray, so take care
    // before changing that type in place afterwards. The pointer type also keeps the location and
    // range that newPointerType gave it.
    address->type = newPointerType(type);
    return address;
}
