// The Dalvo translation table: statement, declaration, access and call
// builders, and the selection of the table by core family.
#include "trndalvo.h"

#include <cstring>

#include "cerror.h"
#include "driver.h"
#include "gensettings.h"
#include "idata.h"
#include "ltproc.h"
#include "pcodell.h"
#include "pcodellvtbl.h"
#include "symtbl.h"
#include "tqassert.h"
#include "trndalvobuilders.h"
#include "trndalvoutil.h"
#include "trnentry.h"
#include "trninit.h"
#include "type.h"

// ---------------------------------------------------------------------------
// Helpers shared by the Dalvo builders.

bool dalvoIsSigned(const Type *type)
{
    // A null type, a pointer or an aggregate counts as unsigned. For a basic type the flag alone
    // decides and the base is not looked at.
    return type != nullptr && type->type == BASIC_TYPE && (type->data.basic.flags & BF_SIGNED) != 0;
}

// The base has to be char or int; a null type, a pointer, void and the floating bases give false.
bool dalvoIsIntegral(const Type *type)
{
    return type != nullptr && type->type == BASIC_TYPE &&
           (type->data.basic.base == BT_CHAR || type->data.basic.base == BT_INT);
}

bool dalvoIsFloat(const Type *type)
{
    return type != nullptr && type->type == BASIC_TYPE &&
           (type->data.basic.base == BT_FLOAT || type->data.basic.base == BT_DOUBLE);
}

bool dalvoIsArithmetic(const Type *type)
{
    return dalvoIsIntegral(type) || dalvoIsFloat(type);
}

// Size in bytes of the node's value. The node must already have its type, so this can't be asked
// of a node that was just built and not yet typed.
uint32_t dalvoSizeClass(const PcodellNode *node)
{
    TQ_ASSERT(node != NULL && node->type != NULL);
    return dalvoSizeofType(node->type);
}

// Sizes 1 to 4 become 0 to 3, the distance from the 8-bit opcode of a group: a 3-byte move is
// I_MOV8 + 2. The 8-, 16-, 24- and 32-bit opcodes of such a group must therefore stay consecutive.
// Size 0 and sizes above 4 give -1, which callers turn into the X form or refuse.
int dalvoSizeIndex(uint32_t size)
{
    return size >= 1 && size <= 4 ? static_cast<int>(size) - 1 : -1;
}

// For operations that have no X form: a size outside 1 to 4 stops at the assertion instead of
// selecting a neighbouring opcode.
int dalvoRequireSizeIndex(uint32_t size)
{
    int index = dalvoSizeIndex(size);
    TQ_ASSERT(index >= 0);
    return index;
}

// Numbers the four address spaces: near RAM 0, far RAM 1, near ROM 2, far ROM 3. The opcode tables
// below are indexed by this number, and the member and indirection opcodes are computed from it,
// so the order here and the order of those opcodes must change together.
int dalvoAddressWidth(uint8_t location, uint8_t range)
{
    TQ_ASSERT(location == RAM_LOC || location == ROM_LOC);
    TQ_ASSERT(range == NEAR_RANGE || range == FAR_RANGE);
    if (location == RAM_LOC)
        return range == NEAR_RANGE ? 0 : 1;
    return range == NEAR_RANGE ? 2 : 3;
}

namespace {

// The size class of a type with the forms 0 (none), 1 .. 4 and X (5).
int formBySize(uint32_t size)
{
    // Zero has a form of its own here, whereas dalvoSizeIndex gives -1 for it as for an oversized
    // value. A call that returns nothing thus becomes I_CALL and not I_CALLX.
    if (size == 0)
        return 0;
    if (size <= 4)
        return static_cast<int>(size);
    return 5;
}

// ---------------------------------------------------------------------------
// Pairs, declarations, functions and statements.

PcodellNode *buildRight(PcodellNode *left, PcodellNode *right, SourcePos pos)
{
    return newPcodellNode(I_RIGHT, left, right, pos);
}

PcodellNode *buildLeft(PcodellNode *left, PcodellNode *right, SourcePos pos)
{
    return newPcodellNode(I_LEFT, left, right, pos);
}

// Besides making the node, this fills in the initializer list of a string literal's symbol, so the
// symbol is changed by declaring it.
PcodellNode *buildDecl(SymtblEntry *sym, SourcePos pos)
{
    TQ_ASSERT(sym != NULL);
    PcodellNode *node = newPcodellNode(I_DECL, nullptr, nullptr, pos);
    node->data.decl.sym = sym;
    if (sym->literal != nullptr) {
        // A string literal's symbol holds its characters and the closing
        // zero, one character wide.
        IData *head = nullptr;
        // The tail points at the link to fill next, first the head and then each item's next
        // field, so the items stay in text order and the first needs no special case.
        IData **tail = &head;
        // Read as unsigned, so that a character code above 127 does not become negative where the
        // host's char is signed: the byte 0xE9 is stored as 233.
        const unsigned char *text = reinterpret_cast<const unsigned char *>(sym->literal);
        // The stored length leaves out the closing zero, and the element size adds it: two
        // characters with one-byte elements give three items, the last of them 0. Since the length
        // is stored and not searched for, a zero inside the literal does not cut it short.
        const size_t size = sym->literalLength + sizeofType(sym->data.var.type->next);
        for (size_t i = 0; i < size; ++i) {
            IData *item = newIData();
            item->type = VALUE_INITIALIZER;
            item->value = i < sym->literalLength ? text[i] : 0;
            *tail = item;
            tail = &item->next;
        }
        sym->idata = head;
    }
    if (sym->storage == STORAGE_EXTERN)
        node->data.decl.flags |= DECL_EXTERN;
    return node;
}

// Shared by the begin and end nodes, so that both describe the function with the same fields and
// differ in the opcode alone.
PcodellNode *buildFunctionNode(int opcode, SymtblEntry *function, int32_t paramBytes,
                               int32_t localBytes, SourcePos pos)
{
    TQ_ASSERT(function != NULL);
    PcodellNode *node = newPcodellNode(opcode, nullptr, nullptr, pos);
    node->data.funct.sym = function;
    node->data.funct.paramBytes = paramBytes;
    node->data.funct.localBytes = localBytes;
    // The symbol's type is the function type, and its next link is the return type. If either is
    // absent the return size is 0.
    const Type *type = function->data.var.type;
    node->data.funct.retSize =
        type != nullptr && type->next != nullptr ? static_cast<int32_t>(dalvoSizeofType(type->next)) : 0;
    return node;
}

PcodellNode *buildBeginFunction(SymtblEntry *function, int32_t paramBytes, int32_t localBytes,
                                SourcePos pos)
{
    return buildFunctionNode(I_BFUNCT, function, paramBytes, localBytes, pos);
}

PcodellNode *buildEndFunction(SymtblEntry *function, int32_t paramBytes, int32_t localBytes,
                              SourcePos pos)
{
    return buildFunctionNode(I_EFUNCT, function, paramBytes, localBytes, pos);
}

// The operand's size selects the opcode: a 2-byte value gives I_RET16 and a 6-byte structure
// I_RETX, with the exact byte count kept in retSize. The exit label is recorded with or without a
// value.
PcodellNode *buildReturn(PcodellNode *value, SymtblEntry *exitLabel, SourcePos pos)
{
    PcodellNode *node;
    int form = 0;
    if (value != nullptr) {
        form = formBySize(dalvoSizeClass(value));
        static const int16_t codes[] = {I_RET, I_RET8, I_RET16, I_RET24, I_RET32, I_RETX};
        node = newPcodellNode(codes[form], value, nullptr, pos);
        node->data.stmt.retSize = static_cast<int32_t>(dalvoSizeClass(value));
    } else {
        // The I_NOP fills the place of the missing value, so a return node has a left operand in
        // both cases.
        node = newPcodellNode(I_RET, newPcodellNode(I_NOP, nullptr, nullptr, pos), nullptr, pos);
        node->data.stmt.retSize = 0;
    }
    node->data.stmt.label = exitLabel;
    return node;
}

// The list must hold at least one instruction, as the node takes its position from the first. The
// node refers to the list itself and makes no copy.
PcodellNode *buildAsm(HInst *list)
{
    TQ_ASSERT(list != NULL);
    PcodellNode *node = newPcodellNode(I_ASM, nullptr, nullptr, list->pos);
    node->data.inlineAsm.list = list;
    return node;
}

PcodellNode *buildJump(SymtblEntry *label, SourcePos pos)
{
    PcodellNode *node = newPcodellNode(I_JMP, nullptr, nullptr, pos);
    node->data.stmt.label = label;
    return node;
}

PcodellNode *buildLabel(SymtblEntry *label, SourcePos pos)
{
    PcodellNode *node = newPcodellNode(I_LABEL, nullptr, nullptr, pos);
    node->data.label.sym = label;
    return node;
}

PcodellNode *buildBeginBlock(SourcePos pos)
{
    return newPcodellNode(I_BBLOCK, nullptr, nullptr, pos);
}

PcodellNode *buildEndBlock(SourcePos pos)
{
    return newPcodellNode(I_EBLOCK, nullptr, nullptr, pos);
}

PcodellNode *buildNop(SourcePos pos)
{
    return newPcodellNode(I_NOP, nullptr, nullptr, pos);
}

PcodellNode *buildIf(PcodellNode *condition, SymtblEntry *label, SourcePos pos)
{
    PcodellNode *node = newPcodellNode(I_IF, condition, nullptr, pos);
    node->data.stmt.label = label;
    return node;
}

PcodellNode *buildSwitch(PcodellNode *value, SwitchRecord *table, SourcePos pos)
{
    // There is no X form of a switch, so the value must be 1 to 4 bytes wide; a 2-byte value has
    // index 1 and gives I_SWITCH8 + 1.
    int index = dalvoRequireSizeIndex(dalvoSizeClass(value));
    PcodellNode *node = newPcodellNode(I_SWITCH8 + index, value, nullptr, pos);
    node->data.sw.table = table;
    return node;
}

// ---------------------------------------------------------------------------
// Accesses.

PcodellNode *buildMember(PcodellNode *operand, const TagMember *member, SourcePos pos)
{
    TQ_ASSERT(operand != NULL && operand->type != NULL && member != NULL);
    // The address space is that of the structure or union operand, not of the member's own type:
    // the member lies wherever the whole object lies.
    int width = dalvoAddressWidth(operand->type->location, operand->type->range);
    int opcode;
    if (member->isBitfield) {
        static const int16_t codes[] = {I_BITFRAM8, I_BITFRAM16, I_BITFROM16, I_BITFROM24};
        opcode = codes[width];
    } else {
        // Relies on the four member opcodes standing in the order of dalvoAddressWidth: a member
        // of an object in far ROM is I_MEMBERRAM8 + 3.
        opcode = I_MEMBERRAM8 + width;
    }
    PcodellNode *node = newPcodellNode(opcode, operand, nullptr, pos);
    node->data.expr.member.offset = member->offset;
    node->data.expr.member.bitOffset = member->bitOffset;
    node->data.expr.member.bitWidth = member->bitWidth;
    // The signedness is taken from the member's declared type and kept in the node beside the bit
    // position and width.
    node->data.expr.member.isSigned = dalvoIsSigned(member->type) ? 1 : 0;
    return node;
}

// Builds the tree condition, LEFT(CONDSEP(whenTrue, RIGHT(false label, whenFalse)), end label).
// From left to right this gives the true branch, the false label, the false branch and the end
// label. The opcode is chosen from whenTrue alone, so both branches must have been brought to a
// common type before the call.
PcodellNode *buildCond(PcodellNode *condition, PcodellNode *whenTrue, PcodellNode *whenFalse,
                       SymtblEntry *falseLabel, SymtblEntry *endLabel, SourcePos pos)
{
    TQ_ASSERT(whenTrue != NULL && whenTrue->type != NULL);
    PcodellNode *falsePart = newPcodellNode(I_RIGHT, buildLabel(falseLabel, pos), whenFalse, pos);
    PcodellNode *separator = newPcodellNode(I_CONDSEP, whenTrue, falsePart, pos);
    // Both labels are repeated here, although their label nodes are in the tree too, so they can
    // be read from the separator without searching below it.
    separator->data.expr.cond.falseLabel = falseLabel;
    separator->data.expr.cond.endLabel = endLabel;
    PcodellNode *pair = newPcodellNode(I_LEFT, separator, buildLabel(endLabel, pos), pos);
    int opcode;
    const Type *type = whenTrue->type;
    // Void is recognised by its base and not by its size, because an emptied aggregate also has
    // size 0 but must take the X form below.
    if (type->type == BASIC_TYPE && type->data.basic.base == BT_VOID) {
        opcode = I_COND;
    } else {
        // Sizes without an 8- to 32-bit form (an aggregate whose members were
        // all refused has none) take the X form.
        int form = formBySize(dalvoSizeofType(type));
        // Forms 1 to 4 map to the consecutive opcodes from I_COND8 on: a 3-byte result has form 3
        // and gives I_COND8 + 2.
        opcode = form == 0 || form == 5 ? I_CONDX : I_COND8 + form - 1;
    }
    PcodellNode *node = newPcodellNode(opcode, condition, pair, pos);
    // The X form copies a structure or union of any size: the node carries
    // it, as a move of one does.
    if (opcode == I_CONDX)
        node->size = static_cast<int32_t>(dalvoSizeofType(type));
    return node;
}

PcodellNode *buildIdentifier(SymtblEntry *sym, SourcePos pos)
{
    TQ_ASSERT(sym != NULL);
    int opcode;
    if (sym->storage == STORAGE_AUTO) {
        // An automatic variable lies in the frame whatever its type says, so its type's location
        // and range are not consulted.
        opcode = I_IDSTK;
    } else {
        const Type *type = sym->data.var.type;
        TQ_ASSERT(type != NULL);
        static const int16_t codes[] = {I_IDRAM8, I_IDRAM16, I_IDROM16, I_IDROM24};
        // For other storage classes the address space of the type decides. Symbols in program
        // memory get I_IDROM16 or I_IDROM24, the two opcodes that calleeSymbolOf recognises.
        opcode = codes[dalvoAddressWidth(type->location, type->range)];
    }
    PcodellNode *node = newPcodellNode(opcode, nullptr, nullptr, pos);
    node->data.expr.sym = sym;
    return node;
}

// The label is attached to the node and no label node is built for it here, unlike in buildCond,
// which places its own.
PcodellNode *buildLogical(int opcode, PcodellNode *left, PcodellNode *right, SymtblEntry *label,
                          SourcePos pos)
{
    PcodellNode *node = newPcodellNode(opcode, left, right, pos);
    node->data.expr.logic.label = label;
    return node;
}

PcodellNode *buildLogicalOr(PcodellNode *left, PcodellNode *right, SymtblEntry *label, SourcePos pos)
{
    return buildLogical(I_LOR, left, right, label, pos);
}

PcodellNode *buildLogicalAnd(PcodellNode *left, PcodellNode *right, SymtblEntry *label,
                             SourcePos pos)
{
    return buildLogical(I_LAND, left, right, label, pos);
}

PcodellNode *buildAddressOf(PcodellNode *lvalue, uint8_t location, uint8_t range, SourcePos pos)
{
    (void)pos;
    // Location and range are checked but do not influence the result.
    TQ_ASSERT(location == RAM_LOC || location == ROM_LOC);
    TQ_ASSERT(range == NEAR_RANGE || range == FAR_RANGE);
    TQ_ASSERT(lvalue != NULL);
    if (isPcodellIndirection(lvalue)) {
        // The address of *p is p: the indirection itself goes away.
        PcodellNode *address = lvalue->left;
        // Detached first, because freeing the indirection frees what still hangs below it, and
        // that would include the address about to be returned.
        lvalue->left = nullptr;
        freePcodellTree(lvalue);
        return address;
    }
    // Any other lvalue is handed back as the same tree, with no node added for taking the address.
    return lvalue;
}

// Sizes 1 to 4 take the fixed-width moves. Any other size, 0 included, takes I_MOVX, which depends
// on the byte count stored in the node.
PcodellNode *buildMove(PcodellNode *destination, PcodellNode *source, int32_t size, SourcePos pos)
{
    int index = dalvoSizeIndex(static_cast<uint32_t>(size));
    PcodellNode *node = newPcodellNode(index < 0 ? I_MOVX : I_MOV8 + index, destination, source, pos);
    node->data.expr.size = size;
    node->size = size;
    return node;
}

PcodellNode *buildIndirect(PcodellNode *pointer, int32_t size, uint8_t location, uint8_t range,
                           SourcePos pos)
{
    (void)pos;
    TQ_ASSERT(pointer != NULL);
    int width = dalvoAddressWidth(location, range);
    int index = dalvoSizeIndex(static_cast<uint32_t>(size));
    int form = index < 0 ? 4 : index;
    // The opcodes form a grid of four address spaces with five sizes each (1 to 4 bytes, then X),
    // so all twenty must stay consecutive. Reading 2 bytes through a far ROM pointer has width 3
    // and form 1, which gives I_IND8RAM8 + 16. The node takes the pointer's position, not the one
    // passed in.
    PcodellNode *node = newPcodellNode(I_IND8RAM8 + width * 5 + form, pointer, nullptr, pointer->pos);
    node->data.expr.size = size;
    node->size = size;
    return node;
}

// ---------------------------------------------------------------------------
// Calls.

PcodellNode *buildCall(PcodellNode *callee, PcodellNode *arguments, SourcePos pos)
{
    TQ_ASSERT(callee != NULL && callee->type != NULL);
    // The callee is a pointer to the function (or the function itself).
    const Type *function = callee->type;
    // One pointer level is removed and no more; a callee that is still no function after that
    // fails the assertion.
    if (function->type == POINTER_TYPE)
        function = function->next;
    TQ_ASSERT(isTypeFunction(function));
    const Type *returned = function->next;
    uint32_t size = returned != nullptr ? dalvoSizeofType(returned) : 0;
    // The form follows the size of the returned value: 0 gives I_CALL, 4 gives I_CALL32 and
    // anything larger I_CALLX.
    int form = formBySize(size);
    static const int16_t codes[] = {I_CALL, I_CALL8, I_CALL16, I_CALL24, I_CALL32, I_CALLX};
    PcodellNode *node = newPcodellNode(codes[form], callee, arguments, pos);
    int32_t argBytes = 0;
    // The arguments are chained through their left links, each with its value on the right, and
    // the chain ends at a null link or an I_NOP. Only pushed values are added up: with a 2-byte
    // and a 4-byte value pushed and a 1-byte one passed as I_ARGNOP between them, argBytes is 6.
    for (const PcodellNode *arg = arguments; arg != nullptr && arg->opcode != I_NOP; arg = arg->left) {
        if (arg->opcode != I_ARGNOP && arg->right != nullptr)
            argBytes += static_cast<int32_t>(dalvoSizeClass(arg->right));
    }
    node->data.expr.call.argBytes = argBytes;
    node->size = static_cast<int32_t>(size);
    return node;
}

PcodellNode *buildArgument(PcodellNode *value, int noArgument, SourcePos pos)
{
    TQ_ASSERT(value != NULL);
    uint32_t size;
    int opcode;
    if (noArgument) {
        // Passed through a static parameter: nothing is pushed, but the node
        // still tells the size of the value.
        size = value->type != nullptr ? dalvoSizeofType(value->type) : 0;
        // This opcode is what makes buildCall leave the value out of argBytes, although the node's
        // size is set. A value without a type is accepted here and has size 0.
        opcode = I_ARGNOP;
    } else {
        size = dalvoSizeClass(value);
        // A value without a size (void) cannot be passed. A structure whose
        // members were all refused has size 0 too; it goes like any other
        // aggregate, after the errors that emptied it.
        TQ_ASSERT(size != 0 || value->type->type == SUE_TYPE);
        int index = dalvoSizeIndex(size);
        // Both an emptied aggregate and one above 4 bytes have index -1 and go as I_ARGX.
        opcode = index < 0 ? I_ARGX : I_ARG8 + index;
    }
    // The left operand stays null: it is the link by which the caller chains the arguments
    // together, in the form that buildCall walks.
    PcodellNode *node = newPcodellNode(opcode, nullptr, value, pos);
    node->size = static_cast<int32_t>(size);
    return node;
}

// ---------------------------------------------------------------------------
// Queries.

ConstValue *getConstValueOf(const PcodellNode *node, ConstValue *buffer)
{
    // The value is copied into the caller's buffer, so later changes to the buffer leave the tree
    // alone. The node has to be a constant; its opcode is not checked here.
    TQ_ASSERT(node != NULL && buffer != NULL);
    *buffer = node->data.expr.cnst.value;
    return buffer;
}

// Bytes the frame link takes: 2 with the large stack, otherwise 1.
int32_t frameLinkSizeOf()
{
    return isLargeStack() ? 2 : 1;
}

// Gives the symbol when a function is named directly. A call through a pointer variable or a
// computed address gives null, as does a null node. The opcodes tell only that the symbol is in
// program memory, not that it is a function, so the question makes sense for a callee alone.
SymtblEntry *calleeSymbolOf(const PcodellNode *node)
{
    if (node != nullptr && (node->opcode == I_IDROM16 || node->opcode == I_IDROM24))
        return node->data.expr.sym;
    return nullptr;
}

SymtblEntry *declSymbolOf(const PcodellNode *node)
{
    // Unlike calleeSymbolOf, this accepts nothing but a declaration node; null or another opcode
    // fails the assertion.
    TQ_ASSERT(node != NULL && node->opcode == I_DECL);
    return node->data.decl.sym;
}

PcodellNode *buildPragma(Pragma pragma, SourcePos pos)
{
    PcodellNode *node = newPcodellNode(I_PRAGMA, nullptr, nullptr, pos);
    node->data.pragma = pragma;
    return node;
}

} // namespace

TranslationTable *initTranslationTable()
{
    TranslationTable *table = getTranslationTable();
    // Cleared before filling, so that a slot not assigned below is null and does not keep an entry
    // from an earlier selection.
    std::memset(table, 0, sizeof *table);
    table->right = buildRight;
    table->left = buildLeft;
    table->decl = buildDecl;
    table->beginFunction = buildBeginFunction;
    table->endFunction = buildEndFunction;
    table->ret = buildReturn;
    table->inlineAsm = buildAsm;
    table->jump = buildJump;
    table->label = buildLabel;
    table->beginBlock = buildBeginBlock;
    table->endBlock = buildEndBlock;
    table->nop = buildNop;
    table->ifBranch = buildIf;
    table->switchNode = buildSwitch;
    table->member = buildMember;
    table->cond = buildCond;
    table->identifier = buildIdentifier;
    table->constant = dalvoConstant;
    table->logicalOr = buildLogicalOr;
    table->logicalAnd = buildLogicalAnd;
    table->less = dalvoLess;
    table->greater = dalvoGreater;
    table->preIncrement = dalvoPreIncrement;
    table->postIncrement = dalvoPostIncrement;
    table->preDecrement = dalvoPreDecrement;
    table->postDecrement = dalvoPostDecrement;
    table->shiftLeft = dalvoShiftLeft;
    table->shiftRight = dalvoShiftRight;
    table->bitAnd = dalvoBitAnd;
    table->bitOr = dalvoBitOr;
    table->bitXor = dalvoBitXor;
    table->logicalNot = dalvoLogicalNot;
    table->complement = dalvoComplement;
    table->test = dalvoTest;
    table->equal = dalvoEqual;
    table->addressOf = buildAddressOf;
    table->move = buildMove;
    table->addAssign = dalvoAddAssign;
    table->subAssign = dalvoSubAssign;
    table->mulAssign = dalvoMulAssign;
    table->divAssign = dalvoDivAssign;
    table->modAssign = dalvoModAssign;
    table->shiftLeftAssign = dalvoShiftLeftAssign;
    table->shiftRightAssign = dalvoShiftRightAssign;
    table->bitAndAssign = dalvoBitAndAssign;
    table->bitOrAssign = dalvoBitOrAssign;
    table->bitXorAssign = dalvoBitXorAssign;
    table->add = dalvoAdd;
    table->sub = dalvoSub;
    table->mul = dalvoMul;
    table->div = dalvoDiv;
    table->mod = dalvoMod;
    table->call = buildCall;
    table->argument = buildArgument;
    table->convert = dalvoConvert;
    table->indirect = buildIndirect;
    table->unsignedConstant = dalvoUnsignedConstant;
    table->signedConstant = dalvoSignedConstant;
    table->floatConstant = dalvoFloatConstant;
    table->getConstValue = getConstValueOf;
    table->typeFromConstCode = dalvoTypeFromConstCode;
    table->sizeofType = dalvoSizeofType;
    table->frameLinkSize = frameLinkSizeOf;
    table->initializer = dalvoInitializer;
    table->calleeSymbol = calleeSymbolOf;
    table->declSymbol = declSymbolOf;
    table->pragma = buildPragma;
    table->lessEqual = dalvoLessEqual;
    table->greaterEqual = dalvoGreaterEqual;
    return table;
}

// The processor must have been set before this is called, as its family decides which builders are
// installed. For a family other than Dalvo an error is reported and no slot is filled.
TranslationTable *selectTranslationTable()
{
    switch (ltprocFamily(getProcessor())) {
    case CORE_DALVO:
        return initTranslationTable();
    case CORE_BEXA:
        cerror(1900, "Bexa");
        break;
    case CORE_CORRA:
        cerror(1900, "Corra");
        break;
    case CORE_AVREL:
        cerror(1900, "Avrel");
        break;
    default:
        cerror(100, "what kind of processor is this???");
        break;
    }
    // Reached after an error, if cerror returns: the caller gets the table in whatever state it
    // was, so the pointer alone does not show that builders are installed.
    return getTranslationTable();
}
