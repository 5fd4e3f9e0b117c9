// The predefined types of a compilation, "__VoidSym", and the storage class
// of a specifier list.
#include "cerror.h"
#include "interhl.h"
#include "pcodellvtbl.h"
#include "ptrans.h"
#include "symtbl.h"
#include "trnentry.h"
#include "trnlayer.h"
#include "trnonce.h"
#include "trntypes.h"
#include "type.h"

namespace {

Type *basicType(uint8_t base, uint32_t flags)
{
    Type *type = newType();
    type->type = BASIC_TYPE;
    type->data.basic.base = base;
    type->data.basic.flags = flags;
    return type;
}

// The place is set on a copy, so the predefined type passed in keeps its own location and range.
Type *placedCopy(const Type *type, uint8_t location, uint8_t range)
{
    Type *copy = copyType(type);
    copy->location = location;
    copy->range = range;
    return copy;
}

// The returned type is linked in as it is, not copied, so callers hand over a copy of their own
// rather than a shared predefined type.
Type *functionType(uint32_t qualifiers, Type *returned)
{
    Type *type = newType();
    type->type = FUNCTION_TYPE;
    type->location = ROM_LOC;
    type->range = getDefaultRange(ROM_LOC);
    type->qualifiers = qualifiers;
    type->next = returned;
    return type;
}

} // namespace

void makePredefinedTypes()
{
    selectPcodellVtbl();
    setPredefinedType(PREDEF_LONG_DOUBLE, basicType(BT_FLOAT, BF_DOUBLE));
    setPredefinedType(PREDEF_DOUBLE, basicType(BT_FLOAT, BF_DOUBLE));
    setPredefinedType(PREDEF_FLOAT, basicType(BT_FLOAT, 0));
    setPredefinedType(PREDEF_LONG, basicType(BT_INT, BF_LONG | BF_SIGNED));
    setPredefinedType(PREDEF_SHORT_LONG, basicType(BT_INT, BF_LONG | BF_SHORT | BF_SIGNED));
    setPredefinedType(PREDEF_SHORT, basicType(BT_INT, BF_SHORT | BF_SIGNED));
    setPredefinedType(PREDEF_INT, basicType(BT_INT, BF_SIGNED));
    setPredefinedType(PREDEF_PLAIN_CHAR, basicType(BT_CHAR, BF_PLAIN | (getPlainCharSigned() ? static_cast<uint32_t>(BF_SIGNED) : 0u)));
    setPredefinedType(PREDEF_UNSIGNED_CHAR, basicType(BT_CHAR, 0));
    setPredefinedType(PREDEF_VOID, basicType(BT_VOID, 0));
    // Built from PREDEF_INT, which therefore has to be set above.
    setPredefinedType(PREDEF_IMPLICIT_FUNCTION,
                      functionType(0, placedCopy(getPredefinedType(PREDEF_INT), RAM_LOC,
                                                 getDefaultRange(RAM_LOC))));
    setPredefinedType(PREDEF_INTERRUPT_FUNCTION,
                      functionType(Q_CONST, copyType(getPredefinedType(PREDEF_VOID))));

    Type *voidSymType = placedCopy(getPredefinedType(PREDEF_PLAIN_CHAR), RAM_LOC, FAR_RANGE);
    insertVariable("__VoidSym", voidSymType, EXTERNAL, STORAGE_EXTERN, 1);
}

// Tries the candidates in order and takes the first whose size matches, so of two types of equal
// size the earlier is chosen; a size that none of them has gives long, without a diagnostic.
Type *signedTypeOfSize(uint32_t size)
{
    static const PredefinedType order[] = {PREDEF_PLAIN_CHAR, PREDEF_INT, PREDEF_SHORT,
                                           PREDEF_SHORT_LONG};
    PredefinedType chosen = PREDEF_LONG;
    for (PredefinedType candidate : order) {
        if (sizeofType(getPredefinedType(candidate)) == size) {
            chosen = candidate;
            break;
        }
    }
    Type *type = copyType(getPredefinedType(chosen));
    // Plain char may be unsigned, so the sign is forced on and the plain mark removed; this
    // changes the copy only, not the predefined type.
    type->data.basic.flags = (type->data.basic.flags | BF_SIGNED) & ~static_cast<uint32_t>(BF_PLAIN);
    return type;
}

// Of several storage classes the last one stands: for "static extern" the loop reports 1160 at
// extern and returns STORAGE_EXTERN. A null or empty list gives STORAGE_NONE.
uint8_t specifierStorage(const typehl *specifiers)
{
    uint8_t storage = STORAGE_NONE;
    bool seen = false;
    if (specifiers == nullptr)
        return storage;
    for (const TypehlSpec *spec = specifiers->head; spec != nullptr; spec = spec->next) {
        uint8_t found;
        switch (spec->code) {
        case D_EXTERN:
            found = STORAGE_EXTERN;
            break;
        case D_STATIC:
            found = STORAGE_STATIC;
            break;
        case D_REGISTER:
        case D_AUTO:
            found = STORAGE_AUTO;
            break;
        case D_TYPEDEF:
            cerror(100, "unhandled typedef declaration");
            // Skips the lines after the switch, so a typedef never counts as one of two storage
            // classes.
            continue;
        default:
            continue;
        }
        // Keyed by the specifier as written, so copies of one list made for several declarators
        // give one report.
        if (seen)
            cerrorOnce(writtenPlace(spec), 1160);
        seen = true;
        storage = found;
    }
    return storage;
}
