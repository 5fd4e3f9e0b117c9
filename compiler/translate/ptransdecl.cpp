// The tree grammar's declarations of names, and the linkage of a specifier list.
#include "cerror.h"
#include "interhl.h"
#include "pcodell.h"
#include "ptrans.h"
#include "ptransinternal.h"
#include "symtbl.h"
#include "trndecl.h"
#include "trnentry.h"
#include "trnexprtypes.h"
#include "trnfuncstate.h"
#include "trnsizelimits.h"
#include "trnstmt.h"
#include "trntypes.h"
#include "type.h"

namespace {

bool declaredRegister(const typehl *specifiers)
{
    for (const TypehlSpec *spec = specifiers->head; spec != nullptr; spec = spec->next) {
        if (spec->code == D_REGISTER)
            return true;
    }
    return false;
}

// 'struct T;' (qualifiers may follow): the declaration of a tag alone.
bool declaresTagAlone(const typehl *specifiers)
{
    const TypehlSpec *head = specifiers->head;
    if ((head->code != D_STRUCT && head->code != D_UNION) || head->data.sue.tag == nullptr ||
        head->data.sue.mlist != nullptr)
        return false;
    for (const TypehlSpec *spec = head->next; spec != nullptr; spec = spec->next) {
        if (spec->code < D_CONST || spec->code > D_FAR)
            return false;
    }
    return true;
}

// 'struct { int a; };': no tag, no declarator.
bool declaresNothing(const typehl *specifiers)
{
    const TypehlSpec *head = specifiers->head;
    return (head->code == D_STRUCT || head->code == D_UNION) && head->data.sue.tag == nullptr;
}

bool hasInitializer(const HlNode *decl)
{
    return decl->right != nullptr && decl->right->opcode != H_NOP;
}

// A block's 'extern' declaration refers to an object defined elsewhere: it
// takes no initial values.
bool refusesInitializer(const HlNode *decl)
{
    return sInBody && specifierStorage(decl->data.decl.list) == STORAGE_EXTERN;
}

// An object of this declaration needs a complete type and has none: void,
// or an array of unknown size that no initializer sizes in a block or as a
// static object of the file. Declarations 'extern' refer to objects whose
// type another declaration may complete; parameters are checked with their
// function's type, and decay.
bool incompleteObject(const Type *type, uint8_t storage, bool initialized)
{
    if (type == nullptr || storage == STORAGE_EXTERN || (sInFunction && !sInBody))
        return false;
    if (type->type == BASIC_TYPE)
        return type->data.basic.base == BT_VOID;
    if (type->type != ARRAY_TYPE || type->data.array.count != 0 || initialized)
        return false;
    return sInFunction || storage == STORAGE_STATIC;
}

// The declaration whose initial values are dropped unbuilt: its type held an
// array too large for a type (1306), or it declares an object too large for
// any memory (1307). Null when the latest declaration keeps them.
const HlNode *sSizeRefused = nullptr;

// A static or external object that no device's memory holds is error 1307
// at its declaration; false then. An automatic one is measured against its
// frame (1300), an array whose size its initializer gives as the initializer
// is read.
bool objectFitsMemory(const SymtblEntry *sym)
{
    const Type *type = sym->data.var.type;
    if (sym->type != VARIABLE || type == nullptr || isTypeFunction(type) || sym->storage == STORAGE_AUTO)
        return true;
    if (type->type == ARRAY_TYPE && type->data.array.count == 0)
        return true;
    return typeFits(type) && checkObjectSize(sym->name, type->location, sizeofType(type));
}

} // namespace

uint8_t specifierLinkage(const typehl *specifiers)
{
    switch (specifierStorage(specifiers)) {
    case STORAGE_EXTERN:
        return EXTERNAL;
    case STORAGE_STATIC:
    case STORAGE_AUTO:
        return INTERNAL;
    default:
        return 0;
    }
}

PcodellList *declareName(HlNode *decl, HlNode *name)
{
    if (decl->data.decl.redeclared != nullptr) {
        // An object of the name of a typedef of its scope.
        cerror(1179, decl->data.decl.redeclared);
        return newPcodellListItem(makeNop(decl->pos));
    }
    const typehl *specifiers = decl->data.decl.list;
    const uint32_t arraysCut = arraysCutToFit();
    Type *type = typeFromSpecifiers(specifiers);
    sSizeRefused = arraysCutToFit() != arraysCut ? decl : nullptr;
    uint8_t storage = specifierStorage(specifiers);
    const SymtblEntry *tag = incompleteElementTagOf(type);
    if (tag == nullptr && storage != STORAGE_EXTERN)
        tag = incompleteTagOf(type);
    if (tag != nullptr) {
        cerror(1165, tag->name != nullptr ? tag->name : "");
        return newPcodellListItem(makeNop(decl->pos));
    }
    const char *text = name->data.ident.name;
    if (incompleteObject(type, storage, hasInitializer(decl))) {
        // Declared all the same, so that its uses draw no further error:
        // an array of one element, an int for void.
        cerror(1182, text);
        if (type->type == ARRAY_TYPE) {
            type->data.array.count = 1;
        } else {
            type = copyType(getPredefinedType(PREDEF_INT));
            type->location = RAM_LOC;
            type->range = getDefaultRange(RAM_LOC);
        }
    }
    if (hasInitializer(decl) && refusesInitializer(decl))
        cerror(1184, text);
    uint8_t linkage = specifierLinkage(specifiers);
    SymtblEntry *sym = translateDeclaration(text, type, linkage, storage, decl->pos);
    if (sym == nullptr)
        return newPcodellListItem(makeNop(decl->pos));
    // An object whose type was cut is measured no more: it was never meant
    // as the size it now has.
    if (sSizeRefused == nullptr && !objectFitsMemory(sym))
        sSizeRefused = decl;
    if (declaredRegister(specifiers))
        sym->defFlags |= SYM_REGISTER;
    return translateDeclarationNode(sym, decl->pos);
}

bool dropsInitializer(const HlNode *decl)
{
    return refusesInitializer(decl) || decl == sSizeRefused;
}

PcodellList *declareTagsOnly(HlNode *decl)
{
    // A typedef of a name its scope declares already.
    if (decl->data.decl.redeclared != nullptr)
        cerror(1179, decl->data.decl.redeclared);
    const typehl *specifiers = decl->data.decl.list;
    if (specifiers != nullptr && specifiers->head != nullptr) {
        // A structure or union without a tag and without a declarator can
        // never be named: the declaration declares nothing (its members
        // are still checked).
        if (declaresNothing(specifiers))
            cerror(2096);
        if (declaresTagAlone(specifiers))
            declareTag(specifiers->head);
        else
            typeFromSpecifiers(specifiers);
    }
    return newPcodellListItem(makeNop(decl->pos));
}
