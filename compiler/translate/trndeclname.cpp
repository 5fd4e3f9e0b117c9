// Declarations of names: entering a declared name into the symbol table,
// reconciling it with an earlier declaration, its declaration node, and the
// frame offsets of parameters and automatic locals.
#include <cstdint>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "cerror.h"
#include "pcodell.h"
#include "ptrans.h"
#include "symtbl.h"
#include "trncall.h"
#include "trndecl.h"
#include "trnentry.h"
#include "trnfuncstate.h"
#include "trninternal.h"
#include "trnlabels.h"
#include "trnlayer.h"
#include "trnreentry.h"
#include "trntypes.h"
#include "type.h"

namespace {

std::vector<SymtblEntry *> sStaticFunctions;
std::vector<SymtblEntry *> sOtherFunctions;
// Frame temporaries made in the unit so far (their names' numbers), and
// those of the function being translated.
uint32_t sTemporaries = 0;
const SymtblEntry *sTemporaryFunction = nullptr;
std::vector<SymtblEntry *> sTemporaryPool;
// The composite of every declaration met so far of a name with linkage,
// visible where the translation stands or not, for the names a block has
// declared: their type in a scope is the composite of the declarations in
// scope only, but a later declaration must be compatible with them all.
// The names in the order they came, and each one's place in that list.
std::vector<std::pair<SymtblEntry *, Type *>> sEveryDeclaration;
std::unordered_map<const SymtblEntry *, size_t> sEveryDeclarationIndex;

// A frame grown by an object: the sizes add up to the largest 32-bit size at
// most. A frame that large has long been reported as too large; it must not
// wrap round to a small or negative size.
int32_t grownFrame(int32_t bytes, uint32_t size)
{
    const int64_t grown = static_cast<int64_t>(bytes) + size;
    return static_cast<int32_t>(grown > INT32_MAX ? INT32_MAX : grown);
}

bool inParameterList()
{
    return sInFunction && !sInBody;
}

bool isFunction(const Type *type)
{
    return type != nullptr && type->type == FUNCTION_TYPE;
}

bool isArray(const Type *type)
{
    return type != nullptr && type->type == ARRAY_TYPE;
}

// Gives every static parameter of a function's type its alias symbol.
void makeParameterAliases(SymtblEntry *function, const Type *type)
{
    if (!isFunction(type))
        return;
    int number = 0;
    for (TypeParam *param = type->data.func.params; param != nullptr; param = param->next) {
        param->alias = param->storage == STORAGE_STATIC ? makeAliasSymbol(function, param->type, number)
                                                        : nullptr;
        ++number;
    }
}

// A call through a declaration without a prototype passes each argument
// as a parameter of the default storage: on the stack, or with -Ol+ into the
// callee's static parameter objects. A prototype that stores a parameter
// otherwise cannot be called so, and cannot meet an empty list.
bool unprototypedCallsFit(const Type *a, const Type *b)
{
    if (!isFunction(a) || !isFunction(b))
        return true;
    const bool prototypeA = (a->data.func.flags & FF_PROTOTYPE) != 0;
    const bool prototypeB = (b->data.func.flags & FF_PROTOTYPE) != 0;
    if (prototypeA == prototypeB)
        return true;
    for (const TypeParam *p = (prototypeA ? a : b)->data.func.params; p != nullptr; p = p->next) {
        if (p->storage != getDefaultLocalStorage())
            return false;
    }
    return true;
}

Type *everyDeclaration(const SymtblEntry *sym)
{
    const auto every = sEveryDeclarationIndex.find(sym);
    return every != sEveryDeclarationIndex.end() ? sEveryDeclaration[every->second].second : sym->data.var.type;
}

// Whether a declaration of `type` may refer to what a declaration of `old`
// does.
bool redeclarationFits(const Type *old, const Type *type)
{
    return old != nullptr && typesCompatible(old, type, 1) && unprototypedCallsFit(old, type);
}

// Where a redeclaration stands: in scope of the symbol or not, and the
// scope it belongs to.
enum class Redeclared {
    InScope,        // the two declarations compose
    OutOfScope,     // the new one alone gives the type in its scope
    OutOfScopeFile, // so, and it declares the name at file scope
};

// Reconciles an existing symbol with a new declaration of the same name,
// which must fit every declaration met before, in scope or not.
SymtblEntry *redeclare(SymtblEntry *sym, Type *type, uint8_t storage, Redeclared where)
{
    const bool visible = where == Redeclared::InScope;
    Type *old = sym->data.var.type;
    Type *every = everyDeclaration(sym);
    if (sym->type != VARIABLE || (sym->isEnumConst & 1) || !redeclarationFits(old, type) ||
        (every != old && !redeclarationFits(every, type))) {
        cerror(1109, sym->name);
        return sym;
    }
    const bool function = isFunction(old);
    switch (storage) {
    case STORAGE_EXTERN:
        if (sym->data.var.linkage == 0) {
            sym->data.var.linkage = EXTERNAL;
            sym->storage = STORAGE_EXTERN;
        }
        break;
    case STORAGE_STATIC:
        if (sym->storage != STORAGE_STATIC) {
            cerror(2051, sym->name);
            sym->data.var.linkage = INTERNAL;
            sym->storage = STORAGE_STATIC;
        }
        break;
    case STORAGE_NONE:
        if (function) {
            if (sym->storage == STORAGE_STATIC) {
                cerror(2051, sym->name);
            } else {
                sym->data.var.linkage = EXTERNAL;
                sym->storage = STORAGE_EXTERN;
            }
        } else if (!sInFunction) {
            if (sym->storage == STORAGE_STATIC) {
                cerror(2051, sym->name);
            } else {
                sym->data.var.linkage = EXTERNAL;
                sym->storage = STORAGE_NONE;
            }
        }
        break;
    default:
        break;
    }
    // To the end of the declaration's scope the name has the composite of
    // its type and the one in scope: an array learns its size, a function
    // without a prototype its parameters, at every level.
    Type *scoped = visible ? compositeType(old, type) : copyType(type);
    if (every != old || sInFunction || !visible) {
        Type *composite = compositeType(every, type);
        makeParameterAliases(sym, composite);
        const auto known = sEveryDeclarationIndex.emplace(sym, sEveryDeclaration.size());
        if (known.second)
            sEveryDeclaration.emplace_back(sym, composite);
        else
            sEveryDeclaration[known.first->second].second = composite;
    }
    setScopedType(sym, scoped, where == Redeclared::OutOfScopeFile);
    makeParameterAliases(sym, scoped);
    return sym;
}

// Records a function symbol made here for the unit-end checks.
void noteFunction(SymtblEntry *sym)
{
    if (sym->data.var.linkage == INTERNAL)
        sStaticFunctions.push_back(sym);
    else
        sOtherFunctions.push_back(sym);
    makeParameterAliases(sym, sym->data.var.type);
}

// A block's 'extern' declaration (a function declared in a block is one
// too): the name refers to the object or function of file scope, or to the
// one a block declared so before, whatever locals of the name hide them;
// failing both, it makes an external reference, which a later declaration at
// file scope will name too. The block sees that symbol under the name, with
// the composite of its type and the one in scope there (none when a local
// hides it) until the block ends. A name of the block without linkage makes
// the declaration error 1179.
SymtblEntry *declareBlockExtern(const char *name, Type *type)
{
    SymtblEntry *linked = lookupLinked(name);
    SymtblEntry *current = lookupSymbol(name, LOOKUP_CURRENT);
    if (current != nullptr && current != linked) {
        cerror(1179, name);
        return nullptr;
    }
    if (linked == nullptr) {
        SymtblEntry *sym = insertLinkedVariable(name, type, EXTERNAL, STORAGE_EXTERN);
        if (isFunction(type))
            noteFunction(sym);
        return sym;
    }
    redeclare(linked, type, STORAGE_EXTERN,
              lookupSymbol(name, LOOKUP_ALL) == linked ? Redeclared::InScope : Redeclared::OutOfScope);
    if (current == nullptr)
        bindSymbol(linked, 0);
    return linked;
}

// A local that -Ol+ made static and whose value calls may change: its
// initialiser sets it once, at start-up, where C sets an automatic local at
// each entry. An object no code may write (const, or in program memory)
// holds the same value either way, and so does a local of main, which the
// start-up code enters once.
bool setOnceByDefault(const SymtblEntry *sym)
{
    if ((sym->defFlags & SYM_STATIC_BY_DEFAULT) == 0 || sym->type != VARIABLE)
        return false;
    if (sCurrentFunctionSym != nullptr && sCurrentFunctionSym->name != nullptr &&
        std::strcmp(sCurrentFunctionSym->name, "main") == 0)
        return false;
    const Type *type = sym->data.var.type;
    return type != nullptr && typeLocation(type) != ROM_LOC && (objectQualifiers(type) & Q_CONST) == 0;
}

PcodellList *append(PcodellList *list, PcodellNode *tree)
{
    PcodellList *item = newPcodellListItem(tree);
    return list == nullptr ? item : appendPcodellList(list, item);
}

} // namespace

SymtblEntry *translateDeclaration(const char *name, Type *type, uint8_t linkage, uint8_t storage,
                                  SourcePos pos)
{
    if (inParameterList())
        type = adjustedParameterType(type);
    if (isFunction(type)) {
        // A function is 'extern' or, at file scope only, 'static'.
        if (storage == STORAGE_AUTO || (storage == STORAGE_STATIC && sInFunction))
            cerror(1183, name);
        if (storage != STORAGE_STATIC || sInFunction) {
            linkage = EXTERNAL;
            storage = STORAGE_EXTERN;
        }
    }
    if (storage == STORAGE_EXTERN && inParameterList()) {
        // Refused with the function's type (1164); the parameter is one of
        // the default storage.
        storage = STORAGE_NONE;
    }
    if (storage == STORAGE_EXTERN && sInFunction)
        return declareBlockExtern(name, type);

    SymtblEntry *sym = lookupSymbol(name, LOOKUP_CURRENT);
    if (sym != nullptr && sInFunction) {
        // Parameters and locals have no linkage: one declaration of a name
        // in a scope. (A parameter list was checked with its function's
        // type.)
        if (!inParameterList())
            cerror(1179, name);
        return nullptr;
    }
    const Redeclared where = sym != nullptr ? Redeclared::InScope : Redeclared::OutOfScope;
    if (sym == nullptr && !sInFunction) {
        // A name that only blocks declared 'extern' so far.
        sym = lookupLinked(name);
        if (sym != nullptr)
            bindSymbol(sym, 1);
    }
    if (sym != nullptr)
        return redeclare(sym, type, storage, where);

    // A local left to the default storage (static under -Ol+).
    const bool byDefault = sInFunction && !inParameterList() && storage == STORAGE_NONE;
    if (sInFunction && storage == STORAGE_NONE)
        storage = getDefaultLocalStorage();
    const bool object = !isFunction(type);
    if (object && type != nullptr && type->location == ROM_LOC) {
        if (inParameterList()) {
            cerror(1173, name);
            return nullptr;
        }
        // An automatic object lives on the stack; static and external ones
        // may be placed in program memory.
        if (sInFunction && storage == STORAGE_AUTO) {
            cerror(1174, name);
            return nullptr;
        }
        // Outside functions an automatic object has no stack to live on,
        // let alone one in program memory.
        if (!sInFunction && storage == STORAGE_AUTO) {
            cerror(1110, name);
            return nullptr;
        }
    }
    if (!object)
        linkage = storage == STORAGE_STATIC ? INTERNAL : EXTERNAL;
    sym = insertVariable(name, type, linkage, storage, 0);
    if (!object) {
        noteFunction(sym);
    } else if (byDefault && storage == STORAGE_STATIC) {
        sym->defFlags |= SYM_STATIC_BY_DEFAULT;
        noteStaticObject(sCurrentFunctionSym, sym, false, pos);
    }
    return sym;
}

PcodellList *translateDeclarationNode(SymtblEntry *sym, SourcePos pos)
{
    PcodellList *list = nullptr;
    if (inParameterList()) {
        Type *type = sym->data.var.type;
        if (isArray(type))
            sym->data.var.type = type = adjustedParameterType(type);
        if (sym->storage == STORAGE_AUTO) {
            sParamBytes = grownFrame(sParamBytes, sizeofType(type));
            const int64_t offset = -static_cast<int64_t>(sParamBytes) - trnFrameLinkSize();
            sym->frameOffset = static_cast<int32_t>(offset < INT32_MIN ? INT32_MIN : offset);
            if (sParamBytes > kMaxFrameBytes)
                cerror(1301);
        } else if (sym->storage == STORAGE_STATIC) {
            noteStaticObject(sCurrentFunctionSym, sym, true, pos);
            if (sym->alias == nullptr) {
                sym->alias = makeAliasSymbol(sCurrentFunctionSym, type, sParamIndex);
                list = append(list, trnDecl(sym->alias, pos));
            }
        }
        ++sParamIndex;
    } else if (!sInFunction && sym->storage == STORAGE_AUTO) {
        cerror(1110, sym->name);
    }
    return append(list, trnDecl(sym, pos));
}

PcodellList *translateDeclarationInit(PcodellNode *declTree, InitItem *items)
{
    SymtblEntry *sym = trnDeclSymbol(declTree);
    if (items != nullptr && setOnceByDefault(sym)) {
        DiagnosticPosition at(declTree->pos);
        cerror(2099, sym->name);
    }
    // A static or external object takes its initial values once: a second
    // initialised definition would silently replace the first one's values.
    if (items != nullptr && sym->storage != STORAGE_AUTO) {
        if (sym->defFlags & SYM_DEFINED) {
            DiagnosticPosition at(declTree->pos);
            cerror(152, sym->name);
        }
        sym->defFlags |= SYM_DEFINED;
    }
    // An automatic object larger than any frame is refused below (1300):
    // its initial values, which could be megabytes of zeros, are not built.
    if (items != nullptr && sInBody && sym->storage == STORAGE_AUTO &&
        sizeofType(sym->data.var.type) > static_cast<uint32_t>(kMaxFrameBytes)) {
        dropInitItems(items);
        items = nullptr;
    }
    PcodellList *list = trnInitializer(declTree, items);
    if (sInBody && sym->storage == STORAGE_AUTO) {
        sym->frameOffset = sLocalBytes;
        sLocalBytes = grownFrame(sLocalBytes, sizeofType(sym->data.var.type));
        if (sLocalBytes > kMaxFrameBytes)
            cerror(1300);
    }
    return list;
}

namespace {

// A temporary of the function's pool with the size wanted that inUse does
// not refuse, or null; the pool starts anew with each function.
SymtblEntry *reusableTemporary(uint32_t size, const std::function<bool(const SymtblEntry *)> &inUse)
{
    if (sTemporaryFunction != sCurrentFunctionSym) {
        sTemporaryFunction = sCurrentFunctionSym;
        sTemporaryPool.clear();
    }
    for (SymtblEntry *sym : sTemporaryPool) {
        if (sizeofType(sym->data.var.type) == size && !inUse(sym))
            return sym;
    }
    return nullptr;
}

} // namespace

bool frameTemporaryFits(const Type *wanted, const std::function<bool(const SymtblEntry *)> &inUse)
{
    const uint32_t size = sizeofType(wanted);
    return reusableTemporary(size, inUse) != nullptr || grownFrame(sLocalBytes, size) <= kMaxFrameBytes;
}

SymtblEntry *frameTemporary(const Type *wanted, const std::function<bool(const SymtblEntry *)> &inUse)
{
    const uint32_t size = sizeofType(wanted);
    if (SymtblEntry *reused = reusableTemporary(size, inUse))
        return reused;
    Type *type = copyType(wanted);
    if (type->type == BASIC_TYPE)
        type->data.basic.isBitfield = 0;
    type->location = RAM_LOC;
    type->range = getDefaultRange(RAM_LOC);
    type->qualifiers = 0;
    const std::string name = "#temp" + std::to_string(sTemporaries++);
    SymtblEntry *sym = insertVariable(name.c_str(), type, INTERNAL, STORAGE_AUTO, 0);
    sym->frameOffset = sLocalBytes;
    sLocalBytes = grownFrame(sLocalBytes, sizeofType(type));
    if (sLocalBytes > kMaxFrameBytes)
        cerror(1300);
    sTemporaryPool.push_back(sym);
    return sym;
}

SymtblEntry *declareImplicitFunction(const char *name)
{
    Type *implicit = copyType(getPredefinedType(PREDEF_IMPLICIT_FUNCTION));
    if (SymtblEntry *linked = lookupLinked(name)) {
        bindSymbol(linked, 1);
        return redeclare(linked, implicit, STORAGE_EXTERN, Redeclared::OutOfScopeFile);
    }
    return insertVariable(name, implicit, EXTERNAL, STORAGE_EXTERN, 1);
}

void completeLinkedTypes()
{
    for (const auto &[sym, every] : sEveryDeclaration) {
        Type *type = sym->data.var.type;
        if (type == nullptr || !typesCompatible(type, every, 1))
            continue;
        sym->data.var.type = compositeType(type, every);
        makeParameterAliases(sym, sym->data.var.type);
    }
}

const std::vector<SymtblEntry *> &staticFunctions()
{
    return sStaticFunctions;
}

const std::vector<SymtblEntry *> &otherFunctions()
{
    return sOtherFunctions;
}

void resetNameDeclarations()
{
    sStaticFunctions.clear();
    sOtherFunctions.clear();
    sTemporaries = 0;
    sTemporaryFunction = nullptr;
    sTemporaryPool.clear();
    sEveryDeclaration.clear();
    sEveryDeclarationIndex.clear();
}
