// The tree grammar's declarations of names, and the linkage of a specifier list.
#include "cerror.h"
#include "interhl.h"
#include "pcodell.h"
#include "ptrans.h"
#include "ptransinternal.h"
#include "symtbl.h"
#include "trndecl.h"
#include "trnstmt.h"
#include "trntypes.h"
#include "type.h"

namespace {

// A structure or union whose tag has no member list yet.
const SymtblEntry *incompleteTag(const Type *type)
{
    if (type == nullptr || type->type != SUE_TYPE || type->data.sue.type != nullptr)
        return nullptr;
    const SymtblEntry *tag = type->data.sue.tag;
    if (tag == nullptr || tag->data.tag.kind == ENUM_TAG || tag->data.tag.layout != nullptr)
        return nullptr;
    return tag;
}

} // namespace

uint8_t specifierLinkage(const typehl *specifiers)
{
    uint8_t linkage = 0;
    bool seen = false;
    if (specifiers == nullptr)
        return 0;
    for (const TypehlSpec *spec = specifiers->head; spec != nullptr; spec = spec->next) {
        uint8_t found;
        switch (spec->code) {
        case D_EXTERN:
            found = EXTERNAL;
            break;
        case D_STATIC:
        case D_REGISTER:
        case D_AUTO:
            found = INTERNAL;
            break;
        case D_TYPEDEF:
            cerror(100, "unhandled typedef declaration");
            continue;
        default:
            continue;
        }
        if (seen)
            cerror(1160);
        seen = true;
        linkage = found;
    }
    return linkage;
}

PcodellList *declareName(HlNode *decl, HlNode *name)
{
    const typehl *specifiers = decl->data.decl.list;
    Type *type = typeFromSpecifiers(specifiers);
    uint8_t storage = specifierStorage(specifiers);
    if (const SymtblEntry *tag = incompleteTag(type)) {
        if (storage != STORAGE_EXTERN) {
            cerror(1165, tag->name != nullptr ? tag->name : "");
            return newPcodellListItem(makeNop(decl->pos));
        }
    }
    uint8_t linkage = specifierLinkage(specifiers);
    SymtblEntry *sym = translateDeclaration(name->data.ident.name, type, linkage, storage, decl->pos);
    if (sym == nullptr)
        return newPcodellListItem(makeNop(decl->pos));
    return translateDeclarationNode(sym, decl->pos);
}

PcodellList *declareTagsOnly(HlNode *decl)
{
    const typehl *specifiers = decl->data.decl.list;
    if (specifiers != nullptr && specifiers->head != nullptr)
        typeFromSpecifiers(specifiers);
    return newPcodellListItem(makeNop(decl->pos));
}
