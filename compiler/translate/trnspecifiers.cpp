// From a declaration's specifier list to a Type chain.
//
// The list names the type from the outside in: pointer, array and function
// markers first, the base type last. Each marker becomes one record appended
// at the chain's tail; qualifiers and the memory and range keywords apply to
// the next record placed.
#include "cerror.h"
#include "interhl.h"
#include "pcodell.h"
#include "pcodellvtbl.h"
#include "ptrans.h"
#include "symtbl.h"
#include "tqassert.h"
#include "trnentry.h"
#include "trnlayer.h"
#include "trntypes.h"
#include "type.h"

namespace {

enum SpecifierState {
    START = 0,      // at the start or after a pointer
    IN_BASIC = 1,   // inside a basic type
    AFTER_SUE = 2,  // after a structure, union or enumeration
    AFTER_FUNCTION = 3,
};

// Keyword codes of the location and range keywords.
constexpr uint8_t kRomKeyword = ROM_LOC;
constexpr uint8_t kRamKeyword = RAM_LOC;

class TypeBuilder {
public:
    Type *build(const typehl *specifiers);

private:
    int state_ = START;
    Type *head_ = nullptr;
    Type *tail_ = nullptr;
    Type *function_ = nullptr;  // the function record while it is open
    uint8_t location_ = 0;
    uint8_t range_ = 0;
    bool const_ = false;
    bool volatile_ = false;
    bool unsignedSeen_ = false;
    bool namesBase_ = false;

    bool accepts(uint8_t code) const;
    void append(Type *record);
    void place(Type *record) const;
    void resetKeywords();
    void closeFunction();
    void baseSpecifier(uint8_t code);
    void applyBasicSpecifier(uint8_t code);
    void pointer();
    void array(const TypehlSpec *spec);
    void function(const TypehlSpec *spec);
    void tagged(const TypehlSpec *spec);
    void finish();
};

bool TypeBuilder::accepts(uint8_t code) const
{
    if (code <= D_LONG)
        return state_ == START || state_ == IN_BASIC || state_ == AFTER_FUNCTION;
    if (code == D_POINTER || code == D_STRUCT || code == D_UNION || code == D_ENUM)
        return state_ == START || state_ == AFTER_FUNCTION;
    if (code >= D_CONST && code <= D_AUTO)
        return true;
    if (code == D_ARRAY || code == D_FUNCTION)
        return state_ == START;
    TQ_ASSERT(code <= D_ENUM);
    return false;
}

void TypeBuilder::append(Type *record)
{
    if (tail_ == nullptr)
        head_ = record;
    else
        tail_->next = record;
    tail_ = record;
}

void TypeBuilder::place(Type *record) const
{
    record->location = location_ != 0 ? location_ : static_cast<uint8_t>(RAM_LOC);
    record->range = range_ != 0 ? range_ : getDefaultRange(record->location);
    record->qualifiers = (const_ ? static_cast<uint32_t>(Q_CONST) : 0u) |
                        (volatile_ ? static_cast<uint32_t>(Q_VOLATILE) : 0u);
}

void TypeBuilder::resetKeywords()
{
    location_ = 0;
    range_ = 0;
    const_ = false;
    volatile_ = false;
}

void TypeBuilder::closeFunction()
{
    if (function_ == nullptr)
        return;
    function_->range = range_ != 0 ? range_ : getDefaultRange(ROM_LOC);
    function_ = nullptr;
}

void TypeBuilder::applyBasicSpecifier(uint8_t code)
{
    Type *record = tail_;
    uint8_t base = BT_NONE;
    switch (code) {
    case D_CHAR:
        base = BT_CHAR;
        break;
    case D_INT:
        base = BT_INT;
        break;
    case D_FLOAT:
    case D_DOUBLE:
        base = BT_FLOAT;
        break;
    case D_VOID:
        base = BT_VOID;
        break;
    case D_UNSIGNED:
        if (record->data.basic.flags & BF_SIGNED)
            cerror(1162);
        return;
    case D_SIGNED:
        record->data.basic.flags |= BF_SIGNED;
        return;
    case D_SHORT:
        record->data.basic.flags |= BF_SHORT;
        return;
    case D_LONG:
        record->data.basic.flags |= BF_LONG;
        return;
    default:
        TQ_ASSERT(0);
    }
    if (record->data.basic.base != BT_NONE)
        cerror(1161);
    record->data.basic.base = base;
}

void TypeBuilder::baseSpecifier(uint8_t code)
{
    if (code == D_SIGNED && unsignedSeen_)
        cerror(1162);
    if (code == D_UNSIGNED)
        unsignedSeen_ = true;
    namesBase_ = true;
    if (state_ == AFTER_FUNCTION) {
        const bool inRam = location_ == kRamKeyword;
        closeFunction();
        if (inRam)
            cerror(1163);
        location_ = 0;
        range_ = 0;
    }
    if (state_ != IN_BASIC) {
        Type *record = newType();
        record->type = BASIC_TYPE;
        append(record);
        state_ = IN_BASIC;
    }
    applyBasicSpecifier(code);
}

void TypeBuilder::pointer()
{
    if (state_ == AFTER_FUNCTION) {
        closeFunction();
        resetKeywords();
    }
    Type *record = newType();
    record->type = POINTER_TYPE;
    append(record);
    place(record);
    resetKeywords();
    state_ = START;
}

void TypeBuilder::array(const TypehlSpec *spec)
{
    Type *record = newType();
    record->type = ARRAY_TYPE;
    append(record);
    if (spec->data.array.size == nullptr) {
        record->data.array.count = 0;
        return;
    }
    PcodellNode *count = translateIntegerConstExpr(spec->data.array.size);
    const ConstValue size = count->data.expr.cnst.value;
    freePcodellTree(count);
    // A count of 0 would read as an array of unknown size ([]); like a
    // negative size it is refused, and the array gets one element.
    if (constIsNegative(size) || const_uint_value(size) == 0) {
        cerror(1178);
        record->data.array.count = 1;
        return;
    }
    record->data.array.count = const_uint_value(size);
}

void TypeBuilder::function(const TypehlSpec *spec)
{
    const bool pointedTo = tail_ != nullptr && tail_->type == POINTER_TYPE;
    Type *record = newType();
    record->type = FUNCTION_TYPE;
    record->location = ROM_LOC;
    record->qualifiers = Q_CONST;
    if (spec->data.function.prototype)
        record->data.func.flags |= FF_PROTOTYPE;
    append(record);
    function_ = record;
    state_ = AFTER_FUNCTION;

    if (spec->data.function.params == nullptr)
        return;
    pushScopes();
    TypeParam **last = &record->data.func.params;
    for (const HlParam *param = spec->data.function.params; param != nullptr; param = param->next) {
        if (param->isEllipsis) {
            record->data.func.flags |= FF_VARIADIC;
            break;
        }
        TypeParam *entry = newTypeParam();
        Type *type = typeFromSpecifiers(param->typehl);
        uint8_t storage;
        if (isTypedefSpecifier(param->typehl)) {
            // 'typedef' is no storage class of a parameter: refused as
            // 'extern' is, and the parameter keeps the default storage.
            cerror(1164);
            storage = getDefaultLocalStorage();
        } else {
            storage = specifierStorage(param->typehl);
            if (storage == STORAGE_EXTERN)
                cerror(1164);
            else if (storage == STORAGE_NONE)
                storage = getDefaultLocalStorage();
        }
        if (pointedTo && storage != STORAGE_AUTO) {
            cerror(1175);
            storage = STORAGE_AUTO;
        }
        if (type != nullptr && type->type == ARRAY_TYPE) {
            // An array parameter is a pointer to its first element.
            Type *element = copyType(type->next);
            Type *decayed = newPointerType(element);
            decayed->location = element->location;
            decayed->range = element->range;
            decayed->qualifiers &= ~Q_CONST;
            type = decayed;
        } else if (type != nullptr && type->type == FUNCTION_TYPE) {
            Type *decayed = newPointerType(type);
            decayed->location = RAM_LOC;
            decayed->range = FAR_RANGE;
            type = decayed;
        }
        entry->type = type;
        entry->storage = storage;
        *last = entry;
        last = &entry->next;
    }
    popScopes();
}

// A structure, union or enumeration: its tag, its layout and its record.
void TypeBuilder::tagged(const TypehlSpec *spec)
{
    namesBase_ = true;
    if (state_ == AFTER_FUNCTION) {
        closeFunction();
        resetKeywords();
    }
    state_ = AFTER_SUE;
    Type *record = newType();
    record->type = SUE_TYPE;

    if (spec->code == D_ENUM) {
        const char *name = spec->data.enumeration.tag;
        const HlEnumerator *list = spec->data.enumeration.list;
        TagLayout *layout = nullptr;
        if (list != nullptr && (name == nullptr || lookupTag(name, 1) == nullptr)) {
            layout = layoutEnum(list);
            if (name != nullptr) {
                SymtblEntry *tag = insertTag(name, ENUM_TAG);
                tag->data.tag.layout = layout;
            }
        } else {
            SymtblEntry *tag = name != nullptr ? lookupTag(name, 0) : nullptr;
            if (tag == nullptr)
                cerror(1168, name != nullptr ? name : "");
            else
                layout = tag->data.tag.layout;
        }
        // An enumeration declares as its integer type.
        const Type *intType = layout != nullptr && layout->type == ENUM_TAG && layout->data.en.intType
                                  ? layout->data.en.intType
                                  : getPredefinedType(PREDEF_INT);
        record = copyType(intType);
        if (!(record->data.basic.flags & BF_SIGNED))
            unsignedSeen_ = true;
        append(record);
        place(record);
        return;
    }

    const uint8_t kind = spec->code == D_UNION ? UNION_TAG : STRUCT_TAG;
    const char *name = spec->data.sue.tag;
    const typehl *members = spec->data.sue.mlist;
    if (name != nullptr && members != nullptr) {
        if (spec->data.sue.base != nullptr)
            cerror(100, "inheritence not implemented yet");
        SymtblEntry *tag = lookupTag(name, 1);
        if (tag == nullptr)
            tag = insertTag(name, kind);
        // The tag exists while its members are laid out, so that they can
        // point to their own structure.
        TagLayout *layout = layoutAggregate(kind, members);
        tag->data.tag.layout = layout;
        record->data.sue.tag = tag;
        record->data.sue.type = layout;
    } else if (name != nullptr) {
        SymtblEntry *tag = lookupTag(name, 0);
        if (tag == nullptr)
            tag = insertTag(name, kind);
        record->data.sue.tag = tag;
        record->data.sue.type = tag->data.tag.layout;
    } else {
        TQ_ASSERT(members != NULL);
        if (spec->data.sue.base != nullptr)
            cerror(100, "### inheritence not implemented yet");
        record->data.sue.type = layoutAggregate(kind, members);
    }
    append(record);
    place(record);
}

void TypeBuilder::finish()
{
    if (state_ == START || state_ == AFTER_FUNCTION) {
        closeFunction();
        Type *record = newType();
        record->type = BASIC_TYPE;
        append(record);
    }
    if (tail_->type == BASIC_TYPE) {
        if (tail_->data.basic.base == BT_NONE) {
            if (!namesBase_)
                cerror(2068);
            tail_->data.basic.base = BT_INT;
        }
        const uint8_t base = tail_->data.basic.base;
        if ((base == BT_INT || base == BT_CHAR) && !(tail_->data.basic.flags & BF_SIGNED) &&
            !unsignedSeen_) {
            if (base == BT_INT || getPlainCharSigned())
                tail_->data.basic.flags |= BF_SIGNED;
        }
    }
    place(tail_);
    for (Type *record = head_; record != nullptr; record = record->next) {
        if (record->type != ARRAY_TYPE)
            continue;
        const Type *element = record->next;
        while (element != nullptr && element->type == ARRAY_TYPE)
            element = element->next;
        if (element != nullptr) {
            record->location = element->location;
            record->range = element->range;
        }
        record->qualifiers = (record->qualifiers | Q_CONST) & ~Q_VOLATILE;
    }
}

Type *TypeBuilder::build(const typehl *specifiers)
{
    if (specifiers != nullptr) {
        for (const TypehlSpec *spec = specifiers->head; spec != nullptr; spec = spec->next) {
            const uint8_t code = spec->code;
            if (!accepts(code)) {
                // The chain built so far stands, completed as the end of a
                // list completes it: a function still open gets its range
                // and a return type, so that no later use of the type meets
                // a record without a place. A missing base is no implicit
                // int to warn about after this error.
                cerror(1166);
                namesBase_ = true;
                finish();
                return head_;
            }
            if (code <= D_LONG) {
                baseSpecifier(code);
            } else if (code == D_CONST) {
                const_ = true;
            } else if (code == D_VOLATILE) {
                volatile_ = true;
            } else if (code == D_ROM) {
                location_ = kRomKeyword;
            } else if (code == D_RAM) {
                location_ = kRamKeyword;
            } else if (code == D_NEAR) {
                range_ = NEAR_RANGE;
            } else if (code == D_FAR) {
                range_ = FAR_RANGE;
            } else if (code >= D_EXTERN && code <= D_AUTO) {
                // Storage classes are read by specifierStorage.
            } else if (code == D_POINTER) {
                pointer();
            } else if (code == D_ARRAY) {
                array(spec);
            } else if (code == D_FUNCTION) {
                function(spec);
            } else {
                tagged(spec);
            }
        }
    }
    finish();
    return head_;
}

} // namespace

Type *typeFromSpecifiers(const typehl *specifiers)
{
    if (isParseTreeDump() && specifiers != nullptr)
        printTypehl(specifiers);
    TypeBuilder builder;
    return builder.build(specifiers);
}
