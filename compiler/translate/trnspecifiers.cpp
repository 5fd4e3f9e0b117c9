// From a declaration's specifier list to a Type chain.
//
// The list names the type from the outside in: pointer, array and function
// markers first, the base type last. Each marker becomes one record appended
// at the chain's tail; qualifiers and the memory and range keywords apply to
// the next record placed.
#include <cstring>
#include <set>
#include <unordered_map>
#include <utility>
#include <vector>

#include "cerror.h"
#include "interhl.h"
#include "nesting.h"
#include "pcodell.h"
#include "pcodellvtbl.h"
#include "ptrans.h"
#include "symtbl.h"
#include "tqassert.h"
#include "trnentry.h"
#include "trnlayer.h"
#include "trnonce.h"
#include "trnsizelimits.h"
#include "trntypes.h"
#include "type.h"

namespace {

enum SpecifierState {
    START = 0,      // at the start or after a pointer
    IN_BASIC = 1,   // inside a basic type
    AFTER_SUE = 2,  // after a structure, union or enumeration
    AFTER_FUNCTION = 3,
};

// The types being built, one inside another (a member's inside its
// structure's, a parameter's inside its function's).
uint32_t sDeclarationLevel = 0;

// The element counts of the array sizes met in the unit.
std::unordered_map<const HlNode *, uint32_t> sArrayCounts;

// The arrays cut to one element for their size (1306) so far.
uint32_t sArraysCut = 0;

uint32_t arrayCount(const HlNode *size);

// A structure, union or enumeration defined by a list: its tag (null for an
// untagged one) and its layout.
struct Definition {
    SymtblEntry *tag;
    TagLayout *layout;
};

// The definitions met in the unit by their member or enumerator lists: each
// declarator of a declaration, and each use of a typedef name, copies the
// list it defines, and the definition is made (and its faults reported) once.
std::unordered_map<const void *, Definition> sDefinitions;

// The tags whose member or enumerator lists are being laid out.
std::set<const SymtblEntry *> sTagsBeingDefined;

// Marks a tag as being defined while its list is laid out.
class DefinitionInProgress {
public:
    explicit DefinitionInProgress(const SymtblEntry *tag) : tag_(tag)
    {
        if (tag_ != nullptr)
            sTagsBeingDefined.insert(tag_);
    }
    ~DefinitionInProgress()
    {
        if (tag_ != nullptr)
            sTagsBeingDefined.erase(tag_);
    }
    DefinitionInProgress(const DefinitionInProgress &) = delete;
    DefinitionInProgress &operator=(const DefinitionInProgress &) = delete;

private:
    const SymtblEntry *tag_;
};

// The tag a definition of that kind declares in the current scope: a new one,
// or one that names the kind and has no definition yet. A tag of the scope
// that names another kind is error 1109, one that is defined already error
// 1181 or 1167; either way the new definition stands from here on. A tag
// defined again inside its own definition (in a member's type, in an array
// size or enumerator value there) is 1181 or 1167 too: that inner
// definition gets no tag (null), and the outer one keeps it.
SymtblEntry *tagToDefine(const char *name, uint8_t kind)
{
    SymtblEntry *tag = lookupTag(name, 1);
    if (tag != nullptr && tag->data.tag.kind != kind) {
        cerror(1109, name);
        tag = nullptr;
    } else if (tag != nullptr && sTagsBeingDefined.count(tag) != 0) {
        cerror(kind == ENUM_TAG ? 1167 : 1181, name);
        return nullptr;
    } else if (tag != nullptr && tag->data.tag.layout != nullptr) {
        cerror(kind == ENUM_TAG ? 1167 : 1181, name);
    }
    return tag != nullptr ? tag : insertTag(name, kind);
}

Definition aggregateDefinition(const TypehlSpec *spec, uint8_t kind)
{
    const typehl *members = spec->data.sue.mlist;
    auto made = sDefinitions.find(members);
    if (made != sDefinitions.end())
        return made->second;
    const char *name = spec->data.sue.tag;
    if (spec->data.sue.base != nullptr)
        cerror(100, name != nullptr ? "inheritence not implemented yet" : "### inheritence not implemented yet");
    // The tag exists while its members are laid out, so that they can
    // point to their own structure.
    SymtblEntry *tag = name != nullptr ? tagToDefine(name, kind) : nullptr;
    TagLayout *layout;
    {
        DefinitionInProgress inProgress(tag);
        layout = layoutAggregate(kind, members);
    }
    if (tag != nullptr)
        tag->data.tag.layout = layout;
    const Definition definition = {tag, layout};
    sDefinitions[members] = definition;
    return definition;
}

// The tag that each written reference to a tag (one without a member or
// enumerator list) names: the one in scope where it is written. The key is
// the tag's name as the scanner kept it, which every copy of the written
// specifier shares: each use of a typedef name copies the typedef's
// specifiers, and a use in a scope that declares the tag again still means
// the typedef's type (typedef struct s S; then { struct s { char c; } x;
// S y; } gives y the outer structure).
std::unordered_map<const char *, SymtblEntry *> sReferencedTags;

// The tag a written reference names, looked up the first time the reference
// is translated (null when there is none).
SymtblEntry *referencedTag(const char *name)
{
    auto found = sReferencedTags.find(name);
    if (found != sReferencedTags.end())
        return found->second;
    SymtblEntry *tag = lookupTag(name, 0);
    sReferencedTags[name] = tag;
    return tag;
}

// The layout of an enumeration: defined by its list, or the one its tag
// names (error 1168 when there is none).
const TagLayout *enumLayout(const TypehlSpec *spec)
{
    const char *name = spec->data.enumeration.tag;
    const HlEnumerator *list = spec->data.enumeration.list;
    if (list != nullptr) {
        auto made = sDefinitions.find(list);
        if (made != sDefinitions.end())
            return made->second.layout;
        SymtblEntry *tag = name != nullptr ? tagToDefine(name, ENUM_TAG) : nullptr;
        TagLayout *layout;
        {
            DefinitionInProgress inProgress(tag);
            layout = layoutEnum(list);
        }
        if (tag != nullptr)
            tag->data.tag.layout = layout;
        sDefinitions[list] = {tag, layout};
        return layout;
    }
    const SymtblEntry *tag = name != nullptr ? referencedTag(name) : nullptr;
    if (tag == nullptr) {
        cerrorOnce(writtenPlace(spec), 1168, name != nullptr ? name : "");
        return nullptr;
    }
    if (tag->data.tag.kind != ENUM_TAG) {
        cerrorOnce(writtenPlace(spec), 1109, name);
        return nullptr;
    }
    return tag->data.tag.layout;
}

// The name a parameter declares, or null.
const char *paramName(const HlParam *param)
{
    return param->decl != nullptr ? param->decl->data.ident.name : nullptr;
}

// Keyword codes of the location and range keywords.
constexpr uint8_t kRomKeyword = ROM_LOC;
constexpr uint8_t kRamKeyword = RAM_LOC;

// The type keywords of a basic type (char ... long), counted.
struct BasicKeywords {
    int count[D_LONG + 1] = {};
    const TypehlSpec *first = nullptr;  // the run's first one, where a fault is reported

    int bases() const
    {
        return count[D_CHAR] + count[D_INT] + count[D_FLOAT] + count[D_DOUBLE] + count[D_VOID];
    }
    // 1162 for 'signed' with 'unsigned', 1161 for any other set of keywords
    // that names no type of C (besides C's sets the dialect takes 'short
    // long' of 24 bits and 'long long' as long), else 0.
    uint32_t fault() const;
};

uint32_t BasicKeywords::fault() const
{
    const int sign = count[D_SIGNED] + count[D_UNSIGNED];
    if (count[D_SIGNED] > 0 && count[D_UNSIGNED] > 0)
        return 1162;
    const int shorts = count[D_SHORT];
    const int longs = count[D_LONG];
    if (bases() > 1 || sign > 1 || shorts > 1 || longs > 2 || (shorts > 0 && longs > 1))
        return 1161;
    if (count[D_VOID] > 0 || count[D_FLOAT] > 0)
        return sign + shorts + longs > 0 ? 1161 : 0;
    if (count[D_DOUBLE] > 0)
        return sign + shorts > 0 || longs > 1 ? 1161 : 0;
    if (count[D_CHAR] > 0)
        return shorts + longs > 0 ? 1161 : 0;
    return 0;
}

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
    BasicKeywords keywords_;            // of the basic record being built
    const TypehlSpec *last_ = nullptr;  // the list's last specifier
    const TypehlSpec *marker_ = nullptr;  // the last pointer, array or function marker
    std::vector<std::pair<Type *, const TypehlSpec *>> arrays_;  // array records and their markers

    bool accepts(uint8_t code) const;
    void append(Type *record);
    void place(Type *record) const;
    void resetKeywords();
    void closeFunction();
    void baseSpecifier(const TypehlSpec *spec);
    void applyBasicSpecifier(uint8_t code);
    void pointer();
    void array(const TypehlSpec *spec);
    void function(const TypehlSpec *spec);
    void parameter(const HlParam *param, bool pointedTo, TypeParam *entry);
    void tagged(const TypehlSpec *spec);
    void limitArraySizes();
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
        base = BT_FLOAT;
        break;
    case D_DOUBLE:
        // One 32-bit type with float; the flag keeps how it was written
        // for the default argument promotions.
        base = BT_FLOAT;
        record->data.basic.flags |= BF_DOUBLE;
        break;
    case D_VOID:
        base = BT_VOID;
        break;
    case D_UNSIGNED:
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
    // Of two base types the later one counts (the fault is reported at the
    // end of the run).
    record->data.basic.base = base;
}

void TypeBuilder::baseSpecifier(const TypehlSpec *spec)
{
    const uint8_t code = spec->code;
    if (keywords_.first == nullptr)
        keywords_.first = spec;
    ++keywords_.count[code];
    if (code == D_UNSIGNED)
        unsignedSeen_ = true;
    namesBase_ = true;
    if (state_ == AFTER_FUNCTION) {
        const bool inRam = location_ == kRamKeyword;
        closeFunction();
        if (inRam)
            cerrorOnce(writtenPlace(spec), 1163);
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
        // A returned pointer: the memory and range keywords so far were
        // the function's, const and volatile qualify the pointer.
        closeFunction();
        location_ = 0;
        range_ = 0;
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
    arrays_.emplace_back(record, spec);
    if (spec->data.array.size == nullptr) {
        record->data.array.count = 0;
        return;
    }
    // Each declarator's copy of a typedef's array shares the size: it is
    // evaluated (and a fault in it reported) once.
    auto counted = sArrayCounts.find(spec->data.array.size);
    if (counted != sArrayCounts.end()) {
        record->data.array.count = counted->second;
        return;
    }
    record->data.array.count = arrayCount(spec->data.array.size);
    sArrayCounts[spec->data.array.size] = record->data.array.count;
}


uint32_t arrayCount(const HlNode *expression)
{
    PcodellNode *count = translateIntegerConstExpr(expression);
    const ConstValue size = count->data.expr.cnst.value;
    freePcodellTree(count);
    // A count of 0 would read as an array of unknown size ([]); like a
    // negative size it is refused, and the array gets one element.
    if (constIsNegative(size) || const_uint_value(size) == 0) {
        cerror(1178);
        return 1;
    }
    return const_uint_value(size);
}

void TypeBuilder::function(const TypehlSpec *spec)
{
    // No array of functions: the grammar refuses one written out, while a
    // typedef name of a function type with an array declarator makes one.
    // It is the fault of the array declarator, reported once for it; the
    // type stays as written, and a use of an element steps a pointer to a
    // function (1186) as before.
    if (tail_ != nullptr && tail_->type == ARRAY_TYPE)
        cerrorOnce(writtenPlace(marker_), 1166);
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
    const HlParam *first = spec->data.function.params;
    for (const HlParam *param = first; param != nullptr; param = param->next) {
        if (param->isEllipsis) {
            record->data.func.flags |= FF_VARIADIC;
            break;
        }
        TypeParam *entry = newTypeParam();
        parameter(param, pointedTo, entry);
        // A name is declared once in a parameter list.
        const char *name = paramName(param);
        for (const HlParam *before = first; name != nullptr && before != param; before = before->next) {
            const char *other = paramName(before);
            if (other != nullptr && std::strcmp(other, name) == 0) {
                cerrorOnce(param, 1179, name);
                break;
            }
        }
        *last = entry;
        last = &entry->next;
    }
    popScopes();
}

// One parameter of a function type: its type and storage class. The faults
// are the parameter's (reported once however often the function's type is
// built).
void TypeBuilder::parameter(const HlParam *param, bool pointedTo, TypeParam *entry)
{
    Type *type = typeFromSpecifiers(param->typehl, "parameter declarations");
    uint8_t storage;
    if (isTypedefSpecifier(param->typehl)) {
        // 'typedef' is no storage class of a parameter: refused as
        // 'extern' is, and the parameter keeps the default storage.
        cerrorOnce(param, 1164);
        storage = getDefaultLocalStorage();
    } else {
        storage = specifierStorage(param->typehl);
        if (storage == STORAGE_EXTERN)
            cerrorOnce(param, 1164);
        else if (storage == STORAGE_NONE)
            storage = getDefaultLocalStorage();
    }
    if (pointedTo && storage != STORAGE_AUTO) {
        cerrorOnce(param, 1175);
        storage = STORAGE_AUTO;
    }
    if (type != nullptr && type->type == BASIC_TYPE && type->data.basic.base == BT_VOID) {
        // 'void' stands alone and unnamed for no parameters.
        if (const char *name = paramName(param))
            cerrorOnce(param, 1182, name);
        else
            cerrorOnce(param, 1166);
    }
    entry->type = adjustedParameterType(type);
    entry->storage = storage;
}

// A structure, union or enumeration: its tag, its layout and its record.
void TypeBuilder::tagged(const TypehlSpec *spec)
{
    namesBase_ = true;
    if (state_ == AFTER_FUNCTION) {
        // The memory and range keywords so far were the function's; const
        // and volatile qualify the returned structure, as they qualify a
        // returned basic type.
        closeFunction();
        location_ = 0;
        range_ = 0;
    }
    state_ = AFTER_SUE;
    Type *record = newType();
    record->type = SUE_TYPE;

    if (spec->code == D_ENUM) {
        const TagLayout *layout = enumLayout(spec);
        // An enumeration declares as its integer type, a record that keeps
        // the enumeration's layout to be told from other enumerations.
        const bool enumeration = layout != nullptr && layout->type == ENUM_TAG && layout->data.en.intType != nullptr;
        record = copyType(enumeration ? layout->data.en.intType : getPredefinedType(PREDEF_INT));
        if (enumeration)
            record->data.sue.type = const_cast<TagLayout *>(layout);
        if (!(record->data.basic.flags & BF_SIGNED))
            unsignedSeen_ = true;
        append(record);
        place(record);
        return;
    }

    const uint8_t kind = spec->code == D_UNION ? UNION_TAG : STRUCT_TAG;
    const char *name = spec->data.sue.tag;
    const typehl *members = spec->data.sue.mlist;
    if (members != nullptr) {
        const Definition definition = aggregateDefinition(spec, kind);
        record->data.sue.tag = definition.tag;
        record->data.sue.type = definition.layout;
    } else {
        SymtblEntry *tag = referencedTag(name);
        if (tag == nullptr) {
            tag = insertTag(name, kind);
            sReferencedTags[name] = tag;
        } else if (tag->data.tag.kind != kind)
            cerrorOnce(writtenPlace(spec), 1109, name);
        record->data.sue.tag = tag;
        record->data.sue.type = tag->data.tag.layout;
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
    if (state_ == IN_BASIC) {
        if (const uint32_t fault = keywords_.fault())
            cerrorOnce(writtenPlace(keywords_.first), fault);
    }
    if (tail_->type == BASIC_TYPE) {
        if (tail_->data.basic.base == BT_NONE) {
            if (!namesBase_)
                cerrorOnce(writtenPlace(last_), 2068);
            tail_->data.basic.base = BT_INT;
        }
        const uint8_t base = tail_->data.basic.base;
        if ((base == BT_INT || base == BT_CHAR) && !(tail_->data.basic.flags & BF_SIGNED) &&
            !unsignedSeen_) {
            if (base == BT_INT || getPlainCharSigned())
                tail_->data.basic.flags |= BF_SIGNED;
        }
        // Plain char is a type of its own beside signed and unsigned char.
        if (base == BT_CHAR && state_ == IN_BASIC && keywords_.count[D_CHAR] > 0 &&
            keywords_.count[D_SIGNED] == 0 && !unsignedSeen_)
            tail_->data.basic.flags |= BF_PLAIN;
    }
    place(tail_);
    // The elements of an array are objects: never void.
    for (const auto &array : arrays_) {
        const Type *element = array.first->next;
        if (element != nullptr && element->type == BASIC_TYPE && element->data.basic.base == BT_VOID)
            cerrorOnce(writtenPlace(array.second), 1166);
    }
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
    limitArraySizes();
}

// An array larger than any type may be is error 1306, once for the size as
// written, and gets one element, so that no later measure, initializer or
// object meets its size. Inner arrays come first: an outer one measures its
// elements as they stand.
void TypeBuilder::limitArraySizes()
{
    for (auto array = arrays_.rbegin(); array != arrays_.rend(); ++array) {
        Type *record = array->first;
        if (record->data.array.count == 0 || record->next == nullptr)
            continue;
        // Elements too large themselves (a structure, reported as it was
        // laid out) make no second fault of the array.
        const uint32_t elementSize = sizeofType(record->next);
        const uint64_t size = static_cast<uint64_t>(record->data.array.count) * elementSize;
        if (size <= kLargestTypeSize || elementSize > kLargestTypeSize)
            continue;
        if (firstAtPlace(writtenPlace(array->second), 1306))
            typeSizeFits("array", size);
        record->data.array.count = 1;
        ++sArraysCut;
    }
}

Type *TypeBuilder::build(const typehl *specifiers)
{
    if (specifiers != nullptr) {
        for (const TypehlSpec *spec = specifiers->head; spec != nullptr; spec = spec->next) {
            const uint8_t code = spec->code;
            last_ = spec;
            if (!accepts(code)) {
                // The chain built so far stands, completed as the end of a
                // list completes it: a function still open gets its range
                // and a return type, so that no later use of the type meets
                // a record without a place. A missing base is no implicit
                // int to warn about after this error. An array or function
                // that may not follow the marker before it (a typedef name
                // of an array or function type used with a function
                // declarator) is the fault of that marker, the declarator's
                // own: reported once per declarator.
                const bool misplacedMarker = (code == D_ARRAY || code == D_FUNCTION) && marker_ != nullptr;
                cerrorOnce(writtenPlace(misplacedMarker ? marker_ : spec), 1166);
                namesBase_ = true;
                finish();
                return head_;
            }
            if (code <= D_LONG) {
                baseSpecifier(spec);
            } else if (code == D_CONST || code == D_VOLATILE) {
                // A qualifier given twice in one list is no type (C89 6.5.3).
                bool &seen = code == D_CONST ? const_ : volatile_;
                if (seen)
                    cerrorOnce(writtenPlace(spec), 1166);
                seen = true;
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
                marker_ = spec;
            } else if (code == D_ARRAY) {
                array(spec);
                marker_ = spec;
            } else if (code == D_FUNCTION) {
                function(spec);
                marker_ = spec;
            } else {
                tagged(spec);
            }
        }
    }
    finish();
    return head_;
}

} // namespace

Type *adjustedParameterType(Type *type)
{
    if (type == nullptr || (type->type != ARRAY_TYPE && type->type != FUNCTION_TYPE))
        return type;
    Type *pointer;
    if (type->type == ARRAY_TYPE) {
        Type *element = copyType(type->next);
        pointer = newPointerType(element);
        if (element->location == ROM_LOC) {
            pointer->location = RAM_LOC;
            pointer->range = getDefaultRange(RAM_LOC);
        } else {
            pointer->location = element->location;
            pointer->range = element->range;
        }
    } else {
        pointer = newPointerType(type);
        pointer->location = RAM_LOC;
        pointer->range = FAR_RANGE;
    }
    pointer->qualifiers &= ~Q_CONST;
    return pointer;
}

void declareTag(const TypehlSpec *spec)
{
    const uint8_t kind = spec->code == D_UNION ? UNION_TAG : STRUCT_TAG;
    const char *name = spec->data.sue.tag;
    const SymtblEntry *tag = lookupTag(name, 1);
    if (tag == nullptr)
        insertTag(name, kind);
    else if (tag->data.tag.kind != kind)
        cerrorOnce(writtenPlace(spec), 1109, name);
}

uint32_t arraysCutToFit()
{
    return sArraysCut;
}

void resetSpecifierTranslation()
{
    sArrayCounts.clear();
    sDefinitions.clear();
    sReferencedTags.clear();
    sTagsBeingDefined.clear();
    resetOnceReports();
}

Type *typeFromSpecifiers(const typehl *specifiers, const char *nested)
{
    DeclarationLevel level(sDeclarationLevel, nested);
    if (isParseTreeDump() && specifiers != nullptr)
        printTypehl(specifiers);
    TypeBuilder builder;
    return builder.build(specifiers);
}
