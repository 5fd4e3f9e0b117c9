// Pragmas of the tree, the records of interrupt functions, and the checks run
// once the whole unit has been translated.
#include <cstring>
#include <string>
#include <vector>

#include "cerror.h"
#include "driver.h"
#include "lifepool.h"
#include "pcodell.h"
#include "ptrans.h"
#include "symtbl.h"
#include "tqassert.h"
#include "trndecl.h"
#include "trnentry.h"
#include "trnexprtypes.h"
#include "trninterrupt.h"
#include "trninternal.h"
#include "trnpragma.h"
#include "trnfuncstate.h"
#include "type.h"

namespace {

// Interrupt records stay attached to their function symbols until the code
// generator has read them; they go when the next compilation starts. So do
// the section names of section pragmas' nodes.
LifePool<InterruptInfo> sInterruptPool;
LifePool<InterruptSaveItem> sSaveItemPool;
TextPool sSectionNames;

std::vector<InterruptInfo *> sInterrupts;     // oldest first

bool isVoid(const Type *type)
{
    return type != nullptr && type->type == BASIC_TYPE && type->data.basic.base == BT_VOID;
}

void pushFront(InterruptInfo *record, InterruptSaveItem *item)
{
    item->next = record->saved;
    if (record->saved != nullptr)
        record->saved->prev = item;
    record->saved = item;
}

// Whether two records of one function say the same: priority, section and
// save list.
bool sameRecord(const InterruptInfo *a, const InterruptInfo *b)
{
    if (a->highPriority != b->highPriority || std::strcmp(a->sectionName, b->sectionName) != 0)
        return false;
    const InterruptSaveItem *x = a->saved, *y = b->saved;
    for (; x != nullptr && y != nullptr; x = x->next, y = y->next)
        if (x->kind != y->kind || x->sym != y->sym)
            return false;
    return x == nullptr && y == nullptr;
}

// A function keeps the first pragma that names it (attachInterruptInfo):
// a later one that says otherwise would be ignored in silence, its save
// list never saved. Error 1235 at the later pragma.
void checkNamedAgain(const InterruptInfo *record)
{
    for (const InterruptInfo *earlier : sInterrupts) {
        if (earlier == record || earlier->function != record->function)
            continue;
        if (!sameRecord(earlier, record))
            cerror(1235, record->function->name != nullptr ? record->function->name : "",
                   static_cast<long>(earlier->pos.line));
        return;
    }
}

} // namespace

SymtblEntry *saveSectionSymbol(const char *section)
{
    std::string name = ".";
    name += section;
    // A section saved by several interrupt functions is one symbol.
    if (SymtblEntry *existing = lookupSymbol(name.c_str(), LOOKUP_ALL)) {
        if (existing->type == VARIABLE && existing->storage == STORAGE_EXTERN)
            return existing;
    }
    Type *type = copyType(getPredefinedType(PREDEF_VOID));
    type->location = RAM_LOC;
    type->range = FAR_RANGE;
    return insertVariable(name.c_str(), type, EXTERNAL, STORAGE_EXTERN, 1);
}

PcodellNode *translatePragma(Pragma pragma, SourcePos pos)
{
    if (pragma.kind != PRAGMA_INTERRUPT) {
        // The scanner's text lives with the high-level tree, which goes after
        // the translation; the code generator reads the node's own copy.
        if (pragma.kind == PRAGMA_SECTION && pragma.section.name != nullptr)
            pragma.section.name = sSectionNames.copy(pragma.section.name);
        return trnPragma(pragma, pos);
    }

    const char *name = pragma.interrupt.function != nullptr ? pragma.interrupt.function : "";
    if (sInFunction) {
        cerror(1208);
        return trnNop(pos);
    }
    SymtblEntry *function = lookupSymbol(name, LOOKUP_ALL);
    if (function == nullptr) {
        // An interrupt function not declared yet: a void function without
        // parameters in program memory. Its return type is placed as a
        // declaration places it, so that the definition that follows
        // ("void isr(void)") declares the same function.
        Type *type = copyType(getPredefinedType(PREDEF_INTERRUPT_FUNCTION));
        type->next->location = RAM_LOC;
        type->next->range = getDefaultRange(RAM_LOC);
        function = insertVariable(name, type, EXTERNAL, STORAGE_EXTERN, 1);
    }
    const Type *type = function->type == VARIABLE ? function->data.var.type : nullptr;
    if (!isTypeFunction(type)) {
        cerror(1106, name);
        return trnNop(pos);
    }
    bool accepted = true;
    if (!isVoid(type->next)) {
        cerror(1108);
        accepted = false;
    }
    if (type->data.func.params != nullptr) {
        cerror(1107);
        accepted = false;
    }
    if (accepted) {
        InterruptInfo *record = addInterruptSaveList(function, pragma.interrupt.section, pragma.interrupt.saveList,
                                                     pragma.interrupt.highPriority);
        record->pos = makeSourcePos(pos.line, sSectionNames.copy(pos.file != nullptr ? pos.file : ""));
        checkNamedAgain(record);
    }
    return trnNop(pos);
}

void checkInterruptDefinition(const SymtblEntry *function, SourcePos pos)
{
    // A pragma before the declarations that give the function its
    // parameters found none to refuse.
    const Type *type = function->type == VARIABLE ? function->data.var.type : nullptr;
    if (!isTypeFunction(type) || type->data.func.params == nullptr)
        return;
    for (const InterruptInfo *record : sInterrupts) {
        if (record->function == function) {
            DiagnosticPosition at(pos);
            cerror(1107);
            return;
        }
    }
}

InterruptInfo *addInterruptSaveList(SymtblEntry *function, const char *section,
                                    const PragmaSaveItem *saveList, int32_t highPriority)
{
    TQ_ASSERT(function != NULL);
    InterruptInfo *record = sInterruptPool.make();
    record->function = function;
    if (section != nullptr) {
        record->sectionName = sSectionNames.copy(section);
    } else {
        std::string name = function->name != nullptr ? function->name : "";
        name += "_tmp";
        record->sectionName = sSectionNames.copy(name.c_str());
    }
    record->highPriority = highPriority;

    // The pragma's list holds the items in the reverse order of the line;
    // putting each at the front restores the order of the line.
    for (const PragmaSaveItem *item = saveList; item != nullptr; item = item->next) {
        const char *itemName = item->name != nullptr ? item->name : "";
        if (item->kind == SAVE_SECTION) {
            InterruptSaveItem *saved = sSaveItemPool.make();
            saved->kind = SAVED_SECTION;
            saved->sym = saveSectionSymbol(itemName);
            saved->size = 0;
            pushFront(record, saved);
            continue;
        }
        SymtblEntry *variable = lookupSymbol(itemName, LOOKUP_ALL);
        if (variable == nullptr || variable->type != VARIABLE || (variable->isEnumConst & 1) != 0) {
            cerror(1210, itemName);
            continue;
        }
        // The bytes go through FSR0 and MOVFF: data memory only.
        const Type *type = variable->data.var.type;
        if (isTypeFunction(type)) {
            cerror(1224, itemName, "a function");
            continue;
        }
        if (type != nullptr && typeLocation(type) == ROM_LOC) {
            cerror(1224, itemName, "in program memory");
            continue;
        }
        InterruptSaveItem *saved = sSaveItemPool.make();
        saved->kind = SAVED_VARIABLE;
        saved->sym = variable;
        saved->size = variable->data.var.type != nullptr ? sizeofType(variable->data.var.type) : 0;
        pushFront(record, saved);
    }
    sInterrupts.push_back(record);
    return record;
}

void attachInterruptInfo()
{
    // Newest first, so that of two pragmas for one function the older record
    // is attached last and stays.
    for (auto it = sInterrupts.rbegin(); it != sInterrupts.rend(); ++it) {
        InterruptInfo *record = *it;
        SymtblEntry *function = record->function;
        // A variable's size as the unit completed its type ("extern char
        // buf[];" before the pragma, its definition after); a variable that
        // has none would be saved as no bytes at all.
        for (InterruptSaveItem *item = record->saved; item != nullptr; item = item->next) {
            if (item->kind != SAVED_VARIABLE)
                continue;
            const Type *type = item->sym->data.var.type;
            item->size = type != nullptr ? sizeofType(type) : 0;
            const bool unknownLength = type != nullptr && type->type == ARRAY_TYPE && type->data.array.count == 0;
            if (item->size == 0 || unknownLength || incompleteTagOf(type) != nullptr ||
                incompleteElementTagOf(type) != nullptr) {
                DiagnosticPosition at(record->pos);
                cerror(1224, item->sym->name, "an object of unknown size");
            }
        }
        if (function->defFlags & SYM_DEFINED)
            function->interrupt = record;
        else
            cerror(1211, function->name);
    }
}

void checkStaticFunctions()
{
    for (SymtblEntry *function : staticFunctions()) {
        const bool referenced = function->refCount != 0;
        const bool defined = (function->defFlags & SYM_DEFINED) != 0;
        if (referenced && !defined)
            cerror(1212, function->name);
        else if (defined && !referenced)
            cerror(2065, function->name);
        else if (!defined && !referenced)
            cerror(2064, function->name);
    }
}

void externStaticParamAliases()
{
    for (SymtblEntry *function : otherFunctions()) {
        if (function->defFlags & SYM_DEFINED)
            continue;
        const Type *type = function->data.var.type;
        if (!isTypeFunction(type))
            continue;
        for (const TypeParam *param = type->data.func.params; param != nullptr;
             param = param->next) {
            if (param->storage != STORAGE_STATIC)
                continue;
            TQ_ASSERT(param->alias != NULL);
            param->alias->storage = STORAGE_EXTERN;
        }
    }
}

void resetPragmaRecords()
{
    sInterrupts.clear();
    sInterruptPool.clear();
    sSaveItemPool.clear();
    sSectionNames.clear();
}
