// Layout of structures, unions and enumerations.
//
// Aggregates have no alignment and no padding: members follow each other
// byte by byte. Bit-fields are at most 8 bits wide and never cross a byte: a
// bit-field that does not fit in the rest of the current byte starts the next
// one, and a member that is not a bit-field closes a partly used byte.
#include <cstdint>
#include <set>
#include <string>

#include "cerror.h"
#include "driver.h"
#include "interhl.h"
#include "nesting.h"
#include "pcodell.h"
#include "pcodellvtbl.h"
#include "symtbl.h"
#include "tqassert.h"
#include "trnentry.h"
#include "trnexprtypes.h"
#include "trnonce.h"
#include "trnsizelimits.h"
#include "trntypes.h"
#include "type.h"

namespace {

// The type of a member, or null when the member is to be left out: an
// incomplete structure or union (error 1165), void (1182). A function is
// error 1166 and an array of unknown size 1182 (C89 has no flexible array
// member); both stay, the array with one element, so that their uses draw
// no further error.
Type *memberType(const TypehlSpec *member)
{
    TQ_ASSERT(member->code == D_MEMBER);
    TQ_ASSERT(member->data.member.list != NULL);
    Type *type = typeFromSpecifiers(member->data.member.list, "structures and unions");
    TQ_ASSERT(type != NULL);
    const char *name = member->data.member.name != nullptr ? member->data.member.name : "";
    const SymtblEntry *tag = incompleteTagOf(type);
    if (tag == nullptr)
        tag = incompleteElementTagOf(type);
    if (tag != nullptr) {
        cerror(1165, tag->name != nullptr ? tag->name : "");
        return nullptr;
    }
    if (type->type == BASIC_TYPE && type->data.basic.base == BT_VOID) {
        cerror(1182, name);
        return nullptr;
    }
    if (type->type == FUNCTION_TYPE)
        cerror(1166);
    if (type->type == ARRAY_TYPE && type->data.array.count == 0) {
        cerror(1182, name);
        type->data.array.count = 1;
    }
    return type;
}

// The names of a structure's or union's members so far, those of its
// anonymous members included (they are reached as its own): a name met
// twice is error 1180, and the second member is left out.
class MemberNames {
public:
    // False (after error 1180) when a name of the member is taken.
    bool add(const char *name, const Type *type)
    {
        if (name != nullptr && name[0] != '\0')
            return addName(name);
        if (type == nullptr || type->type != SUE_TYPE || type->data.sue.type == nullptr ||
            type->data.sue.type->type == ENUM_TAG)
            return true;
        for (const TagMember *m = type->data.sue.type->data.su.members; m != nullptr; m = m->next) {
            if (!add(m->name, m->type))
                return false;
        }
        return true;
    }

private:
    std::set<std::string> names_;

    bool addName(const char *name)
    {
        if (names_.insert(name).second)
            return true;
        cerror(1180, name);
        return false;
    }
};

bool isIntegralBasic(const Type *type)
{
    return type != nullptr && type->type == BASIC_TYPE &&
           (type->data.basic.base == BT_CHAR || type->data.basic.base == BT_INT);
}

// The width of a bit-field, or -1 when the member is to be left out.
long bitFieldWidth(const HlNode *expression)
{
    DiagnosticPosition position(expression->pos);
    // A constant that is not an integer (0.5, 1e-308) is refused like any
    // other width of another type.
    const uint32_t errors = getErrorCount();
    PcodellNode *value = translateConstExpr(expression);
    if (!isIntegralBasic(value->type)) {
        if (getErrorCount() == errors)
            cerror(1170);
        freePcodellTree(value);
        return -1;
    }
    const ConstValue constant = value->data.expr.cnst.value;
    freePcodellTree(value);
    // A negative width keeps the member, one bit wide, so that its uses
    // draw no further errors.
    if (constIsNegative(constant)) {
        cerror(1177);
        return 1;
    }
    uint32_t width = const_uint_value(constant);
    if (width > 8) {
        cerror(1171);
        width = 8;
    }
    return static_cast<long>(width);
}

// The width of a bit-field member of the type: -1 when the member is to be
// left out (a type that is no integer, a width that is none, a named field of
// width 0), else 0 to 8 (0 for an unnamed field of width 0).
long checkedBitFieldWidth(const Type *type, const char *name, const HlNode *widthExpression)
{
    if (!isIntegralBasic(type)) {
        DiagnosticPosition position(widthExpression->pos);
        cerror(1170);
        return -1;
    }
    const long width = bitFieldWidth(widthExpression);
    if (width == 0 && name != nullptr) {
        // A named bit-field of width 0 could hold nothing.
        DiagnosticPosition position(widthExpression->pos);
        cerror(1176, name);
        return -1;
    }
    return width;
}

// A bit-field member of `width` bits from bit `bitOffset` of the byte at
// `offset`. Its type, a char of the member's signedness, carries the place
// too; an unnamed bit-field's name is the empty text.
TagMember *bitFieldMember(const char *name, Type *type, int32_t offset, int32_t bitOffset, long width)
{
    TagMember *member = newTagMember(name != nullptr ? name : "");
    member->type = type;
    member->offset = offset;
    member->isBitfield = 1;
    member->bitOffset = bitOffset;
    member->bitWidth = static_cast<int32_t>(width);
    type->data.basic.isBitfield = 1;
    type->data.basic.bitOffset = static_cast<uint32_t>(bitOffset);
    type->data.basic.bitWidth = static_cast<uint32_t>(width);
    type->data.basic.base = BT_CHAR;
    type->data.basic.flags &= ~BF_LONG;
    return member;
}

class MemberList {
public:
    void add(TagMember *member)
    {
        if (last_ == nullptr)
            first_ = member;
        else
            last_->next = member;
        last_ = member;
    }
    TagMember *first() const { return first_; }

private:
    TagMember *first_ = nullptr;
    TagMember *last_ = nullptr;
};

// The levels a member of the type nests inside its structure or union: its
// array dimensions and the depth of the structure or union it is (or its
// elements are), defined inside or named.
uint32_t memberDepth(const Type *type)
{
    uint32_t depth = 0;
    for (; type != nullptr && type->type == ARRAY_TYPE; type = type->next)
        ++depth;
    if (type != nullptr && type->type == SUE_TYPE && type->data.sue.type != nullptr &&
        type->data.sue.type->type != ENUM_TAG)
        depth += type->data.sue.type->depth;
    return depth;
}

// The depth of a structure or union with these members. The initializers,
// the member lookups and the checks of constant members walk structures with
// recursion: one that nests past kDeclarationNestingLimit is error 1313,
// whether its inner structures are defined inside it or named.
uint32_t aggregateDepth(const TagMember *members)
{
    uint32_t deepest = 0;
    for (const TagMember *member = members; member != nullptr; member = member->next) {
        const uint32_t depth = memberDepth(member->type);
        if (depth > deepest)
            deepest = depth;
    }
    if (deepest >= kDeclarationNestingLimit)
        refuseNesting("structures and unions", kDeclarationNestingLimit);
    return deepest + 1;
}

// A byte offset as a member records it. Offsets are counted in 64 bits and
// stay at the largest 32-bit one beyond it: an oversized structure must not
// wrap round to small offsets.
int32_t memberOffset(int64_t offset)
{
    return static_cast<int32_t>(offset > INT32_MAX ? INT32_MAX : offset);
}

TagLayout *layoutStruct(const typehl *members)
{
    TagLayout *layout = newTagLayout();
    layout->type = STRUCT_TAG;
    MemberList list;
    MemberNames names;
    int64_t offset = 0;
    int32_t bitPosition = 0;
    for (const TypehlSpec *spec = members != nullptr ? members->head : nullptr; spec != nullptr;
         spec = spec->next) {
        Type *type = memberType(spec);
        if (type == nullptr)
            continue;
        const char *name = spec->data.member.name;
        const HlNode *widthExpression = spec->data.member.width;
        if (name == nullptr && widthExpression == nullptr) {
            cerror(1169);
            continue;
        }
        if (!names.add(name, type))
            continue;
        if (widthExpression == nullptr) {
            // A partly used byte is closed before an ordinary member.
            if (bitPosition != 0) {
                ++offset;
                bitPosition = 0;
            }
            TagMember *member = newTagMember(name);
            member->type = type;
            member->offset = memberOffset(offset);
            list.add(member);
            offset += sizeofType(type);
            continue;
        }
        const long width = checkedBitFieldWidth(type, name, widthExpression);
        if (width < 0)
            continue;
        if (width == 0) {
            // An unnamed bit-field of width 0 closes a partly used byte.
            if (bitPosition != 0) {
                ++offset;
                bitPosition = 0;
            }
            continue;
        }
        TagMember *member;
        if (bitPosition + width > 8) {
            // The bit-field does not fit in this byte: it starts the next one.
            ++offset;
            member = bitFieldMember(name, type, memberOffset(offset), 0, width);
            bitPosition = static_cast<int32_t>(width);
        } else {
            member = bitFieldMember(name, type, memberOffset(offset), bitPosition, width);
            bitPosition += static_cast<int32_t>(width);
        }
        list.add(member);
    }
    const int64_t size = offset + (bitPosition != 0 ? 1 : 0);
    // Its members fit a type each (arrays are cut to one element past that),
    // the structure may still not: it keeps its size, and an object of it is
    // refused as too large for any memory.
    if (size > kLargestTypeSize && firstAtPlace(layout, 1306))
        typeSizeFits("structure", static_cast<uint64_t>(size));
    layout->size = static_cast<uint32_t>(size > UINT32_MAX ? UINT32_MAX : size);
    layout->data.su.members = list.first();
    layout->depth = aggregateDepth(layout->data.su.members);
    return layout;
}

// The members of a union all start at offset 0 and stay in declaration
// order: the first declared member is the one an initializer sets. A
// bit-field takes the low bits of the first byte, as it would as the first
// member of a structure.
TagLayout *layoutUnion(const typehl *members)
{
    TagLayout *layout = newTagLayout();
    layout->type = UNION_TAG;
    MemberList list;
    MemberNames names;
    uint32_t size = 0;
    for (const TypehlSpec *spec = members != nullptr ? members->head : nullptr; spec != nullptr;
         spec = spec->next) {
        Type *type = memberType(spec);
        if (type == nullptr)
            continue;
        const char *name = spec->data.member.name;
        if (!names.add(name, type))
            continue;
        TagMember *member;
        if (const HlNode *widthExpression = spec->data.member.width) {
            const long width = checkedBitFieldWidth(type, name, widthExpression);
            if (width <= 0)
                continue;
            member = bitFieldMember(name, type, 0, 0, width);
        } else {
            member = newTagMember(name);
            member->type = type;
            member->offset = 0;
        }
        list.add(member);
        uint32_t memberSize = sizeofType(type);
        if (memberSize > size)
            size = memberSize;
    }
    layout->size = size;
    layout->data.su.members = list.first();
    layout->depth = aggregateDepth(layout->data.su.members);
    return layout;
}

bool isSignedCode(uint8_t code)
{
    return code == CHAR_TYPE || code == INT_TYPE || code == SHORTLONG_TYPE || code == LONG_TYPE;
}

// The integer type of an enumeration from its values.
uint8_t enumerationCode(const TagEnumerator *list)
{
    bool negative = false;
    int32_t minimum = 0;
    uint32_t maximum = 0;
    for (const TagEnumerator *item = list; item != nullptr; item = item->next) {
        const ConstValue value = item->sym->enumValue;
        if (isSignedCode(value.type) && const_int_value(value) < 0) {
            negative = true;
            if (const_int_value(value) < minimum)
                minimum = const_int_value(value);
        } else if (const_uint_value(value) > maximum) {
            maximum = const_uint_value(value);
        }
    }
    uint8_t maxCode;
    if (maximum > 0x7FFFFFFFu)
        maxCode = ULONG_TYPE;
    else if (maximum > 0xFFFFFFu)
        maxCode = LONG_TYPE;
    else if (maximum > 0x7FFFFFu)
        maxCode = USHORTLONG_TYPE;
    else if (maximum > 0xFFFFu)
        maxCode = SHORTLONG_TYPE;
    else if (maximum > 0x7FFFu)
        maxCode = UINT_TYPE;
    else if (maximum > 0xFFu)
        maxCode = INT_TYPE;
    else if (maximum > 0x7Fu)
        maxCode = UCHAR_TYPE;
    else
        maxCode = CHAR_TYPE;
    if (!negative)
        return maxCode;
    if (maxCode == ULONG_TYPE) {
        cerror(2069);
        return ULONG_TYPE;
    }
    uint8_t minCode;
    if (minimum < -0x800000)
        minCode = LONG_TYPE;
    else if (minimum < -0x8000)
        minCode = SHORTLONG_TYPE;
    else if (minimum < -0x80)
        minCode = INT_TYPE;
    else
        minCode = CHAR_TYPE;
    uint8_t code = maxCode > minCode ? maxCode : minCode;
    // A negative value needs a signed type: the next wider one.
    if (code == UCHAR_TYPE || code == UINT_TYPE || code == USHORTLONG_TYPE)
        ++code;
    return code;
}

} // namespace

TagLayout *layoutAggregate(int kind, const typehl *members)
{
    if (kind == STRUCT_TAG)
        return layoutStruct(members);
    TQ_ASSERT(kind == UNION_TAG);
    return layoutUnion(members);
}

TagLayout *layoutEnum(const HlEnumerator *list)
{
    TagLayout *layout = newTagLayout();
    layout->type = ENUM_TAG;
    TagEnumerator *first = nullptr;
    TagEnumerator **last = &first;
    ConstValue running = makeConstValue(CHAR_TYPE, 0);
    // The value after the widest type's largest has no type: it would wrap to 0.
    bool pastRange = false;
    for (const HlEnumerator *item = list; item != nullptr; item = item->next) {
        ConstValue value = running;
        if (item->value == nullptr && pastRange)
            cerror(1187, item->name);
        if (item->value != nullptr) {
            PcodellNode *node = translateIntegerConstExpr(item->value);
            value = node->data.expr.cnst.value;
            freePcodellTree(node);
        }
        SymtblEntry *sym = lookupSymbol(item->name, LOOKUP_CURRENT);
        if ((item->redeclared & 1) != 0) {
            // A typedef name of the scope has the name (the reverse order
            // is the declaration's to refuse).
            cerror(1179, item->name);
            sym = nullptr;
            running = value;
        } else if (sym != nullptr && (sym->isEnumConst & 1)) {
            if (const_int_value(value) != const_int_value(sym->enumValue))
                cerror(1172, item->name);
            running = sym->enumValue;
        } else if (sym != nullptr) {
            cerror(1109, item->name);
            sym = nullptr;
        } else {
            sym = insertVariable(item->name, nullptr, INTERNAL, STORAGE_STATIC, 0);
            sym->isEnumConst = 1;
            sym->enumValue = value;
            running = value;
        }
        if (sym != nullptr) {
            TagEnumerator *entry = newTagEnumerator();
            entry->sym = sym;
            *last = entry;
            last = &entry->next;
        }
        pastRange = running.type == ULONG_TYPE && const_uint_value(running) == 0xFFFFFFFFu;
        const_increment(running);
    }

    const uint8_t code = enumerationCode(first);
    for (TagEnumerator *item = first; item != nullptr; item = item->next) {
        const_convert(item->sym->enumValue, code);
        item->sym->data.var.type = typeFromConstCode(item->sym->enumValue);
    }
    layout->data.en.list = first;
    layout->data.en.intType = first != nullptr ? typeFromConstCode(first->sym->enumValue)
                                               : getPredefinedType(PREDEF_INT);
    layout->size = sizeofType(layout->data.en.intType);
    return layout;
}
