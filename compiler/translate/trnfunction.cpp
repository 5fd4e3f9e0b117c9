// Function definitions, returns, inline assembly and the end of the unit,
// with the translation state of the function being translated and the
// forward references of its labels.
#include <cstdint>
#include <cstdio>
#include <new>
#include <string>
#include <unordered_map>
#include <vector>

#include "cerror.h"
#include "trnlist.h"
#include "driver.h"
#include "interhl.h"
#include "lifepool.h"
#include "pcodell.h"
#include "pcodellvtbl.h"
#include "symtbl.h"
#include "tqassert.h"
#include "trnentry.h"
#include "trnexpr.h"
#include "trnexprtypes.h"
#include "trninit.h"
#include "trninternal.h"
#include "trnlabels.h"
#include "trnpragma.h"
#include "trncategory.h"
#include "trndecl.h"
#include "trnfuncstate.h"
#include "trnhold.h"
#include "trnreentry.h"
#include "trnstmt.h"
#include "trnvolatile.h"
#include "type.h"

namespace {

// The function being translated, beside the state that the declarations of
// its parameters and locals share (trnfuncstate.h).
SymtblEntry *sReturnLabel = nullptr;
Type *sReturnType = nullptr;
SourcePos sFunctionPos{};   // where its definition begins

// Labels used (by goto or inline assembly) before their definition, oldest
// first; the list order of the checks is newest first. A label defined since
// leaves a null in its place, and the places are found by the labels' names:
// a function of many labels and gotos removes each in constant time.
std::vector<SymtblEntry *> sLabelForwardReferences;
std::unordered_map<std::string, std::size_t> sForwardReferencePlace;

void clearLabelForwardReferences()
{
    sLabelForwardReferences.clear();
    sForwardReferencePlace.clear();
}

// The operands of inline-assembly items: the grammar's records live with the
// high-level tree, which goes after the translation, so each item gets copies
// that last until the next compilation starts (the code generator reads them).
LifePool<AsmOperand> sAsmOperands;
TextPool sAsmOperandNames;

AsmOperand *keepAsmOperands(const AsmOperand *operands)
{
    AsmOperand *first = nullptr;
    AsmOperand **tail = &first;
    for (const AsmOperand *operand = operands; operand != nullptr; operand = operand->next) {
        AsmOperand *copy = sAsmOperands.make();
        copy->name = sAsmOperandNames.copy(operand->name);
        copy->symbol = operand->symbol;
        copy->value = operand->value;
        *tail = copy;
        tail = &copy->next;
    }
    return first;
}

using trn::join;
using trn::single;

SourcePos currentPosition()
{
    return makeSourcePos(currentLine, currentFileName);
}

} // namespace

SymtblEntry *functionLabel(const char *name)
{
    if (SymtblEntry *label = findLabel(name))
        return label;
    return insertLabel(name);
}

void addLabelForwardReference(SymtblEntry *label)
{
    try {
        // A label is referred to before its definition once at most: the
        // next reference finds it.
        sForwardReferencePlace[label->name] = sLabelForwardReferences.size();
        sLabelForwardReferences.push_back(label);
    } catch (const std::bad_alloc &) {
        raiseOutOfMemory();
    }
}

void removeLabelForwardReference(const char *name)
{
    auto place = sForwardReferencePlace.find(name);
    if (place == sForwardReferencePlace.end())
        return;
    sLabelForwardReferences[place->second] = nullptr;
    sForwardReferencePlace.erase(place);
}

void defineLabel(SymtblEntry *label)
{
    if (label->defFlags & SYM_DEFINED) {
        const SymtblEntry *function = sCurrentFunctionSym;
        std::string text = "label '";
        text += label->name;
        text += "' defined more than once in '";
        text += function != nullptr && function->name != nullptr ? function->name : "";
        text += "'";
        cerror(1000, text.c_str());
    }
    label->defFlags |= SYM_DEFINED;
    removeLabelForwardReference(label->name);
}

void translateFunctionBegin(const char *name, SourcePos pos)
{
    TQ_ASSERT(!sInFunction);
    TQ_ASSERT(sLabelForwardReferences.empty());
    sParamIndex = 0;
    sLocalBytes = 0;
    sParamBytes = 0;
    sInFunction = 1;
    sInBody = 0;
    sFunctionPos = pos;
    sReturnLabel = makeLabel("return");
    SymtblEntry *function = lookupSymbol(name, LOOKUP_ALL);
    if (function == nullptr) {
        // A definition declared 'typedef' named a type, not the function:
        // refused, the body is translated for a function returning int.
        std::string text = "function '";
        text += name;
        text += "' defined with storage class 'typedef'";
        DiagnosticPosition at(pos);
        cerror(1000, text.c_str());
        function = insertVariable(name, getPredefinedType(PREDEF_IMPLICIT_FUNCTION), EXTERNAL,
                                  STORAGE_EXTERN, 1);
    }
    sCurrentFunctionSym = function;
    function->defFlags |= SYM_DEFINED;
    checkInterruptDefinition(function, pos);
    const Type *type = function->type == VARIABLE ? function->data.var.type : nullptr;
    if (isTypeFunction(type) && type->next != nullptr) {
        sReturnType = functionReturnType(type);
        // A definition returns a complete type (or void); a structure
        // completed since the function was declared has its layout now.
        Type *returned = sReturnType;
        if (returned->type == SUE_TYPE && returned->data.sue.type == nullptr && returned->data.sue.tag != nullptr) {
            returned->data.sue.type = layoutOf(returned);
            if (returned->data.sue.type == nullptr) {
                DiagnosticPosition at(pos);
                cerror(1165, returned->data.sue.tag->name);
            }
        }
    } else {
        // A name whose declaration as a function was refused (error 1109).
        sReturnType = copyType(getPredefinedType(PREDEF_INT));
    }
}

void translateParamsEnd()
{
    const Type *returnType = sReturnType;
    if (returnType != nullptr && !isVoidType(returnType)) {
        // The parameter area also holds a return value larger than 2 bytes,
        // and is bounded as the parameters are.
        const int64_t size = sizeofType(returnType);
        if (size > sParamBytes && size > 2) {
            // Parameters past the limit were refused already.
            const bool withinLimit = sParamBytes <= kMaxFrameBytes;
            sParamBytes = static_cast<int32_t>(size > INT32_MAX ? INT32_MAX : size);
            if (withinLimit && sParamBytes > kMaxFrameBytes) {
                DiagnosticPosition at(sFunctionPos);
                cerror(1301);
            }
        }
    }
    sInBody = 1;
    sLocalBytes = 0;
}

PcodellList *translateFunctionEnd(SymtblEntry *function, PcodellList *params, PcodellList *body,
                                  SourcePos pos, SourcePos endPos)
{
    // Before the frame's size is taken: the rewrites may add temporaries.
    holdStructureValues(body);
    lowerVolatileSteps(body);
    PcodellList *list =
        single(trnBeginFunction(function, sParamBytes, sLocalBytes, pos));
    list = join(list, params);
    list = join(list, body);
    list = join(list, single(trnLabel(sReturnLabel, endPos)));
    list = join(list, single(trnEndFunction(function, sParamBytes, sLocalBytes,
                                            endPos)));
    sInFunction = 0;
    sInBody = 0;
    const char *functionName =
        function != nullptr && function->name != nullptr ? function->name : "";
    for (auto it = sLabelForwardReferences.rbegin(); it != sLabelForwardReferences.rend(); ++it) {
        if (*it != nullptr)
            cerror(1111, (*it)->name, functionName);
    }
    clearLabelForwardReferences();
    sCurrentFunctionSym = nullptr;
    return list;
}

PcodellList *translateUnitEnd(PcodellList *list)
{
    completeLinkedTypes();
    attachInterruptInfo();
    checkStaticFunctions();
    externStaticParamAliases();
    checkStaticObjectsReentered();
    if (PcodellList *strings = makeStringTable())
        list = join(list, strings);
    return list;
}

PcodellList *translateReturn(PcodellNode *value, SourcePos pos)
{
    DiagnosticPosition at(pos);
    const Type *result = sReturnType;
    SymtblEntry *exit = sReturnLabel;
    if (value == nullptr) {
        if (result != nullptr && !isVoidType(result))
            cerror(2053);
        return single(trnJump(exit, pos));
    }
    if (isAfterError(value)) {
        // An error refused the value already.
        freePcodellTree(value);
        return single(trnJump(exit, pos));
    }
    if (result == nullptr || isVoidType(result)) {
        cerror(2052);
        freePcodellTree(value);
        return single(trnJump(exit, pos));
    }
    plainEnumValue(value);
    switch (assignmentConversion(result, value)) {
    case Conversion::Accepted:
        break;
    case Conversion::QualifiersLost:
        cerror(2066);
        break;
    case Conversion::Suspicious:
        cerror(2054);
        break;
    default:
        cerror(1116);
        freePcodellTree(value);
        return single(trnJump(exit, pos));
    }
    if (isTypeScalar(result))
        value = translateCast(value, copyType(result), pos);
    return single(trnReturn(value, exit, pos));
}

PcodellList *translateInlineAsm(HInst *list)
{
    if (sCurrentFunctionSym != nullptr)
        sCurrentFunctionSym->defFlags |= SYM_HAS_INLINE_ASM;
    for (HInst *item = list; item != nullptr; item = item->next) {
        if (item->type == LABEL_HINST) {
            item->label = functionLabel(item->name);
            defineLabel(item->label);
            continue;
        }
        TQ_ASSERT(item->type == INST_HINST);
        item->operands = keepAsmOperands(item->operands);
        for (AsmOperand *operand = item->operands; operand != nullptr; operand = operand->next) {
            if (operand->name == nullptr)
                continue;
            SymtblEntry *sym = lookupSymbol(operand->name, LOOKUP_ALL);
            if (sym != nullptr && sym->type == VARIABLE) {
                // A local or parameter lives in the frame, at no address an
                // instruction could name: its name would be taken as an
                // address in the access bank.
                if (sym->storage == STORAGE_AUTO) {
                    DiagnosticPosition at(item->pos);
                    cerror(1255, operand->name);
                }
                ++sym->refCount;
                operand->symbol = sym;
                continue;
            }
            if (SymtblEntry *label = findLabel(operand->name)) {
                operand->symbol = label;
                continue;
            }
            SymtblEntry *label = insertLabel(operand->name);
            addLabelForwardReference(label);
            operand->symbol = label;
        }
    }
    if (list == nullptr)
        return single(trnNop(currentPosition()));
    return single(trnAsm(list));
}

PcodellNode *makeNop(SourcePos pos)
{
    return trnNop(pos);
}

void resetStatementTranslation()
{
    resetFunctionState();
    sReturnLabel = nullptr;
    sReturnType = nullptr;
    sFunctionPos = SourcePos{};
    clearLabelForwardReferences();
    sAsmOperands.clear();
    sAsmOperandNames.clear();
    resetLabelsAndTargets();
    resetPragmaRecords();
    resetReentryChecks();
    resetSwitchRecords();
}
