// Function calls and their arguments.
#include "cerror.h"
#include "driver.h"
#include "pcodell.h"
#include "pcodellvtbl.h"
#include "ptrans.h"
#include "symtbl.h"
#include "trncall.h"
#include "trncategory.h"
#include "trnentry.h"
#include "trnexpr.h"
#include "trnexprtypes.h"
#include "trnfuncstate.h"
#include "trnlabels.h"
#include "trnlayer.h"
#include "trnreentry.h"
#include "type.h"

namespace {

// The argument that a static parameter receives: assigned to the
// parameter's alias, pushing nothing.
PcodellNode *staticArgument(SymtblEntry *alias, PcodellNode *value, SourcePos pos)
{
    PcodellNode *target = translateIdentifier(alias->name, 0, pos);
    return trnArgument(translateAssign(target, value, 0, pos), 1, pos);
}

// The function's type ends its parameter list with '...'.
bool takesVariableArguments(const SymtblEntry *function)
{
    const Type *type = function->data.var.type;
    return type != nullptr && isTypeFunction(type) && (type->data.func.flags & FF_VARIADIC) != 0;
}

} // namespace

PcodellNode *translateCall(PcodellNode *function, PcodellNode *firstArgument, SourcePos pos)
{
    const Type *type = function->type;
    if (!isPointerType(type) || !isTypeFunction(type->next)) {
        cerror(1202);
        freePcodellTree(firstArgument);
        return function;
    }
    const Type *called = type->next;
    if (!(called->data.func.flags & FF_PROTOTYPE))
        cerror(2058);
    Type *returned = functionReturnType(called);
    // A call's value is an object of the returned type, which must be
    // complete where the call stands (declaring such a function is fine).
    if (const SymtblEntry *tag = incompleteTagOf(returned))
        cerror(1165, tag->name != nullptr ? tag->name : "");
    if (sInFunction) {
        callsBeforeStaticParameters(firstArgument, pos);
        noteCall(sCurrentFunctionSym, trnCalleeSymbol(function), pos);
    }
    PcodellNode *node = trnCall(function, firstArgument, pos);
    node->type = returned;
    return node;
}

PcodellNode *translateArgument(PcodellNode *value, TypeParam *parameter, PcodellNode *callee,
                               int32_t number, int unchecked, SourcePos pos)
{
    plainEnumValue(value);
    bool refused = false;
    if (parameter != nullptr) {
        const Type *type = parameter->type;
        switch (assignmentConversion(type, value)) {
        case Conversion::Accepted:
            break;
        case Conversion::QualifiersLost:
            cerror(2067, number);
            break;
        case Conversion::Suspicious:
            cerror(2054);
            break;
        default:
            cerror(1146, number);
            refused = true;
            break;
        }
        if (!refused && isTypeScalar(type))
            value = trnConvert(value, type, pos);
    } else if (unchecked) {
        value = promoteChar(value, pos);
    } else {
        cerror(1204);
        freePcodellTree(value);
        return trnNop(pos);
    }
    // Nothing of no size can be passed.
    if (isVoidType(value->type)) {
        if (!refused)
            cerror(1146, number);
        freePcodellTree(value);
        return trnNop(pos);
    }

    if (parameter != nullptr && parameter->storage == STORAGE_STATIC) {
        if (parameter->alias == nullptr) {
            // Only a function symbol has the aliases of its static
            // parameters. A function reached through a pointer that did not
            // say so (a parameter or an array element of function type)
            // has none: refused as such a pointer's declaration is, and
            // passed as an automatic parameter.
            cerror(1175);
            return trnArgument(value, 0, pos);
        }
        if (callee != nullptr)
            noteStaticArgument(trnCalleeSymbol(callee), number);
        return staticArgument(parameter->alias, value, pos);
    }
    if (parameter == nullptr && getDefaultLocalStorage() == STORAGE_STATIC) {
        SymtblEntry *calleeSym = callee != nullptr ? trnCalleeSymbol(callee) : nullptr;
        if (calleeSym != nullptr && takesVariableArguments(calleeSym)) {
            // An argument through '...' has no parameter, so no static
            // parameter object to go to: the call cannot pass it.
            cerror(1223, number);
            return trnArgument(value, 0, pos);
        }
        if (calleeSym != nullptr) {
            Type *type = copyType(value->type);
            type->location = RAM_LOC;
            type->range = getDefaultRange(RAM_LOC);
            noteStaticArgument(calleeSym, number);
            return staticArgument(makeAliasSymbol(calleeSym, type, number - 1), value, pos);
        }
    }
    return trnArgument(value, 0, pos);
}

void checkConstantThroughEllipsis(const PcodellNode *value, int32_t number, SourcePos pos)
{
    if (!isNoIntegerPromotion() || value == nullptr || value->opcode != I_CNST8)
        return;
    DiagnosticPosition at(pos);
    cerror(2098, number);
}
