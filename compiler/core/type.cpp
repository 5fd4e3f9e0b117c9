#include "type.h"

#include <cstddef>
#include <cstring>
#include <new>
#include <vector>

#include "lifepool.h"
#include "phasepool.h"
#include "symtbl.h"
#include "tqassert.h"

namespace {

// Types are made in great numbers (the translation copies one for nearly
// every use of a name) and all live until releaseTypes: they come from chunks
// released as a whole, not one allocation each.
PhasePool<Type> sTypes;
LifePool<TagLayout> sLayouts;
LifePool<TagMember> sMembers;
LifePool<TypeParam> sParams;
LifePool<TagEnumerator> sEnumerators;
TextPool sMemberNames;
Type *sPredefined[PREDEF_COUNT];
// The records shareType hands out, one per distinct content; few in a unit
// (the basic types in their memories and qualifiers).
std::vector<Type *> sShared;
constexpr std::size_t kSharedLimit = 256;

bool hasName(const char *name)
{
    return name != nullptr && name[0] != '\0';
}

// The tag kind of a struct, union or enum type: from its tag entry when it
// has one, else from its layout; -1 when neither tells.
int sueKind(const Type *type)
{
    if (type->data.sue.tag != nullptr)
        return type->data.sue.tag->data.tag.kind;
    if (type->data.sue.type != nullptr)
        return type->data.sue.type->type;
    return -1;
}

bool isStructOrUnion(const Type *type)
{
    if (type == nullptr || type->type != SUE_TYPE)
        return false;
    int kind = sueKind(type);
    return kind == STRUCT_TAG || kind == UNION_TAG;
}

const uint32_t kQualifiers = Q_CONST | Q_VOLATILE;

// The flags that make two basic types of one base different types. (A
// double is a float; BF_DOUBLE only tells the promotions how it was written.)
const uint32_t kTypeFlags = BF_SIGNED | BF_SHORT | BF_LONG | BF_PLAIN;

bool samePlace(const Type *a, const Type *b)
{
    return a->location == b->location && a->range == b->range;
}

bool sameQualifiers(const Type *a, const Type *b)
{
    return (a->qualifiers & kQualifiers) == (b->qualifiers & kQualifiers);
}

// What of two top-level records must agree besides their types.
enum class Top {
    Free,        // nothing: the types alone
    Strict,      // location, range and qualifiers
    Qualifiers,  // qualifiers alone (a function's return type)
};

// The default argument promotions leave the type as it is (its qualifiers
// aside): no char, short or float, which become int or double. A short long
// ranks above int; pointers, structures and unions are not promoted.
bool survivesArgumentPromotion(const Type *type)
{
    if (type == nullptr || type->type != BASIC_TYPE)
        return true;
    const uint32_t flags = type->data.basic.flags;
    switch (type->data.basic.base) {
    case BT_CHAR:
        return false;
    case BT_INT:
        return !(flags & BF_SHORT) || (flags & BF_LONG);
    case BT_FLOAT:
        return (flags & BF_DOUBLE) != 0;
    default:
        return true;
    }
}

// Structures, unions and enumerations: each definition is a type of its
// own, whatever its members. Tagged types are one type through their tag
// (which also joins an incomplete type to its completion); untagged ones
// through their one definition, which every use of a typedef name shares.
int sueCompatible(const Type *a, const Type *b)
{
    const SymtblEntry *ta = a->data.sue.tag;
    const SymtblEntry *tb = b->data.sue.tag;
    if (ta != nullptr || tb != nullptr)
        return ta == tb;
    return a->data.sue.type != nullptr && a->data.sue.type == b->data.sue.type;
}

// Two basic records as enumerations: each enumeration is a type of its own,
// compatible with its integer type (a record no enumeration declared).
bool enumerationsAgree(const Type *a, const Type *b)
{
    const TagLayout *ea = a->data.sue.type;
    const TagLayout *eb = b->data.sue.type;
    return ea == nullptr || eb == nullptr || ea == eb;
}

// The comparison of two types is the conjunction of the comparisons of
// their parts (targets, elements, return types, parameters): the parts wait
// on a stack of their own, since a type can nest deeper than the call stack
// goes. Structures and unions are compared by their definitions, not by
// their members, so nothing beneath them is visited.
class TypeComparison {
public:
    bool run(const Type *a, const Type *b, Top top)
    {
        pending_.push_back({a, b, top});
        while (!pending_.empty()) {
            const Pair pair = pending_.back();
            pending_.pop_back();
            if (!compare(pair))
                return false;
        }
        return true;
    }

private:
    struct Pair {
        const Type *a;
        const Type *b;
        Top top;
    };
    std::vector<Pair> pending_;

    // What must agree at the top of a pair besides the kinds of type.
    static bool topAgrees(const Type *a, const Type *b, Top top)
    {
        switch (top) {
        case Top::Free:
            return true;
        case Top::Qualifiers:
            return sameQualifiers(a, b);
        case Top::Strict:
            // A function's const bit marks nothing: a function type has no
            // qualifiers, and the compiler's own declarations leave it clear.
            return samePlace(a, b) && (a->type == FUNCTION_TYPE || sameQualifiers(a, b));
        }
        return false;
    }

    bool compare(const Pair &pair)
    {
        const Type *a = pair.a;
        const Type *b = pair.b;
        if (a == nullptr || b == nullptr)
            return a == b;
        if (a->type != b->type || !topAgrees(a, b, pair.top))
            return false;
        switch (a->type) {
        case BASIC_TYPE:
            return sameArithmeticType(a, b) && enumerationsAgree(a, b);
        case SUE_TYPE:
            return sueCompatible(a, b) != 0;
        case POINTER_TYPE:
            pending_.push_back({a->next, b->next, Top::Strict});
            return true;
        case ARRAY_TYPE: {
            // An array of unknown size (0) is compatible with one of any size.
            const uint32_t ca = a->data.array.count;
            const uint32_t cb = b->data.array.count;
            pending_.push_back({a->next, b->next, Top::Strict});
            return ca == 0 || cb == 0 || ca == cb;
        }
        case FUNCTION_TYPE:
            return functions(a, b);
        default:
            TQ_ASSERT(0);
            return false;
        }
    }

    // Two function types: compatible return types (qualified alike, wherever
    // the compiler placed them); when both have prototypes, parameters that
    // agree in number, ellipsis, storage class and type (each parameter's own
    // qualifiers and memory aside, as they concern only the parameter
    // object); when one has a prototype and the other an empty list, a
    // prototype without ellipsis whose parameters the promotions leave as
    // they are.
    bool functions(const Type *a, const Type *b)
    {
        pending_.push_back({a->next, b->next, Top::Qualifiers});
        const bool prototypeA = (a->data.func.flags & FF_PROTOTYPE) != 0;
        const bool prototypeB = (b->data.func.flags & FF_PROTOTYPE) != 0;
        if (!prototypeA && !prototypeB)
            return true;
        if (prototypeA != prototypeB) {
            const Type *prototype = prototypeA ? a : b;
            if (prototype->data.func.flags & FF_VARIADIC)
                return false;
            for (const TypeParam *p = prototype->data.func.params; p != nullptr; p = p->next) {
                if (!survivesArgumentPromotion(p->type))
                    return false;
            }
            return true;
        }
        const TypeParam *pa = a->data.func.params;
        const TypeParam *pb = b->data.func.params;
        for (; pa != nullptr && pb != nullptr; pa = pa->next, pb = pb->next) {
            if (pa->storage != pb->storage)
                return false;
            pending_.push_back({pa->type, pb->type, Top::Free});
        }
        if (pa != nullptr || pb != nullptr)
            return false;
        return (a->data.func.flags & FF_VARIADIC) == (b->data.func.flags & FF_VARIADIC);
    }
};

int compatibleAt(const Type *a, const Type *b, Top top)
{
    TypeComparison comparison;
    return comparison.run(a, b, top) ? 1 : 0;
}

} // namespace

Type *newType()
{
    return sTypes.make();
}

Type *copyType(const Type *type)
{
    Type *head = nullptr;
    Type *tail = nullptr;
    for (; type != nullptr; type = type->next) {
        Type *copy = newType();
        *copy = *type;
        copy->next = nullptr;
        if (tail == nullptr)
            head = copy;
        else
            tail->next = copy;
        tail = copy;
    }
    return head;
}

// The bytes of a record before its link (the link is its last member).
constexpr std::size_t kTypeBytesBeforeLink = offsetof(Type, next);
static_assert(kTypeBytesBeforeLink + sizeof(Type *) == sizeof(Type), "the link ends the record");

int typeChainEquals(const Type *copy, const Type *source)
{
    for (; copy != nullptr && source != nullptr; copy = copy->next, source = source->next) {
        if (copy != source && std::memcmp(copy, source, kTypeBytesBeforeLink) != 0)
            return 0;
    }
    return copy == source ? 1 : 0;
}

Type *shareType(const Type *type)
{
    if (type == nullptr || type->next != nullptr)
        return copyType(type);
    for (Type *shared : sShared) {
        // The kind, the basic type and the qualifiers tell most apart.
        if (shared == type)
            return shared;
        if (shared->type == type->type && shared->data.basic.base == type->data.basic.base &&
            shared->data.basic.flags == type->data.basic.flags && shared->qualifiers == type->qualifiers &&
            std::memcmp(shared, type, sizeof(Type)) == 0)
            return shared;
    }
    Type *copy = copyType(type);
    if (sShared.size() < kSharedLimit) {
        try {
            sShared.push_back(copy);
        } catch (const std::bad_alloc &) {
            raiseOutOfMemory();
        }
    }
    return copy;
}

Type *newPointerType(Type *target)
{
    Type *pointer = newType();
    pointer->type = POINTER_TYPE;
    pointer->location = RAM_LOC;
    pointer->range = FAR_RANGE;
    pointer->qualifiers = Q_CONST;
    pointer->next = target;
    return pointer;
}

TagLayout *newTagLayout()
{
    return sLayouts.make();
}

TagMember *newTagMember(const char *name)
{
    TagMember *member = sMembers.make();
    member->name = sMemberNames.copy(name);
    return member;
}

TypeParam *newTypeParam()
{
    return sParams.make();
}

TagEnumerator *newTagEnumerator()
{
    return sEnumerators.make();
}

namespace {

// The member of that name in the layout or, recursively, in its anonymous
// struct and union members. The parents are not searched here: an anonymous
// member's parent is the layout that holds it, which its caller is walking
// already (following it would go round that pair for ever).
TagMember *findOwnMember(const TagLayout *layout, const char *name)
{
    for (TagMember *member = layout->data.su.members; member != nullptr;
         member = member->next) {
        if (hasName(member->name)) {
            if (std::strcmp(member->name, name) == 0)
                return member;
        } else if (isStructOrUnion(member->type) && member->type->data.sue.type != nullptr) {
            TagMember *found = findOwnMember(member->type->data.sue.type, name);
            if (found != nullptr)
                return found;
        }
    }
    return nullptr;
}

} // namespace

TagMember *findMember(const TagLayout *layout, const char *name)
{
    // The layout with its anonymous members first, then each parent in turn.
    while (layout != nullptr && name != nullptr) {
        if (TagMember *found = findOwnMember(layout, name))
            return found;
        const Type *parent = layout->data.su.parent;
        if (!isStructOrUnion(parent))
            return nullptr;
        layout = parent->data.sue.type;
    }
    return nullptr;
}

int sameArithmeticType(const Type *a, const Type *b)
{
    return a != nullptr && b != nullptr && a->type == BASIC_TYPE && b->type == BASIC_TYPE &&
           a->data.basic.base == b->data.basic.base &&
           (a->data.basic.flags & kTypeFlags) == (b->data.basic.flags & kTypeFlags);
}

int typesCompatible(const Type *a, const Type *b, int strict)
{
    return compatibleAt(a, b, strict ? Top::Strict : Top::Free);
}

int pointerTargetsCompatible(const Type *a, const Type *b)
{
    if (a == nullptr || b == nullptr || a->type != POINTER_TYPE || b->type != POINTER_TYPE ||
        a->next == nullptr || b->next == nullptr)
        return 0;
    return compatibleAt(a->next, b->next, Top::Free) && samePlace(a->next, b->next);
}

namespace {

// The parameters of the composite of two function types: those of the one
// with a prototype; of two prototypes, the composites of the parameters in
// pairs (a's storage classes and aliases).
TypeParam *compositeParams(const Type *a, const Type *b)
{
    const bool prototypeA = (a->data.func.flags & FF_PROTOTYPE) != 0;
    const bool prototypeB = (b->data.func.flags & FF_PROTOTYPE) != 0;
    if (!prototypeA)
        return prototypeB ? b->data.func.params : a->data.func.params;
    if (!prototypeB)
        return a->data.func.params;
    TypeParam *first = nullptr;
    TypeParam **tail = &first;
    const TypeParam *pb = b->data.func.params;
    for (const TypeParam *pa = a->data.func.params; pa != nullptr; pa = pa->next) {
        TypeParam *param = newTypeParam();
        *param = *pa;
        param->next = nullptr;
        if (pb != nullptr) {
            param->type = compositeType(pa->type, pb->type);
            pb = pb->next;
        }
        *tail = param;
        tail = &param->next;
    }
    return first;
}

} // namespace

// The composite is built along the chain of records in a loop; only the
// parameters of a function type are composed by a call of their own (as
// deep as parameter lists nest, which the parser bounds).
Type *compositeType(const Type *a, const Type *b)
{
    Type *head = nullptr;
    Type **link = &head;
    for (; a != nullptr; a = a->next, b = b->next) {
        Type *result = newType();
        *result = *a;
        result->next = nullptr;
        *link = result;
        link = &result->next;
        if (b == nullptr || a->type != b->type) {
            result->next = copyType(a->next);
            break;
        }
        switch (a->type) {
        case ARRAY_TYPE:
            if (result->data.array.count == 0)
                result->data.array.count = b->data.array.count;
            break;
        case FUNCTION_TYPE:
            result->data.func.params = compositeParams(a, b);
            if (!(a->data.func.flags & FF_PROTOTYPE) && (b->data.func.flags & FF_PROTOTYPE))
                result->data.func.flags = (a->data.func.flags & ~static_cast<uint32_t>(FF_VARIADIC)) |
                                          (b->data.func.flags & (FF_PROTOTYPE | FF_VARIADIC));
            break;
        case SUE_TYPE:
            if (result->data.sue.type == nullptr)
                result->data.sue.type = b->data.sue.type;
            break;
        default:
            break;
        }
    }
    return head;
}

uint32_t objectQualifiers(const Type *type)
{
    while (type != nullptr && type->type == ARRAY_TYPE && type->next != nullptr)
        type = type->next;
    return type != nullptr ? type->qualifiers & kQualifiers : 0;
}

int isTypeScalar(const Type *type)
{
    if (type == nullptr)
        return 0;
    if (type->type == POINTER_TYPE)
        return 1;
    if (type->type != BASIC_TYPE)
        return 0;
    switch (type->data.basic.base) {
    case BT_CHAR:
    case BT_INT:
    case BT_FLOAT:
    case BT_DOUBLE:
        return 1;
    default:
        return 0;
    }
}

Type *functionReturnType(const Type *ftype)
{
    TQ_ASSERT(isTypeFunction (ftype));
    TQ_ASSERT(ftype->next != NULL);
    return copyType(ftype->next);
}

uint8_t typeLocation(const Type *type)
{
    return type->location;
}

int isTypeFunction(const Type *type)
{
    return type != nullptr && type->type == FUNCTION_TYPE;
}

int isTypePointer(const Type *type)
{
    return type != nullptr && type->type == POINTER_TYPE;
}

void setPredefinedType(PredefinedType which, Type *type)
{
    TQ_ASSERT(which >= 0 && which < PREDEF_COUNT);
    sPredefined[which] = type;
}

Type *getPredefinedType(PredefinedType which)
{
    TQ_ASSERT(which >= 0 && which < PREDEF_COUNT);
    return sPredefined[which];
}

void releaseTypes()
{
    for (Type *&type : sPredefined)
        type = nullptr;
    sShared.clear();
    sTypes.release();
    sLayouts.clear();
    sMembers.clear();
    sParams.clear();
    sEnumerators.clear();
    sMemberNames.clear();
}

namespace {

// The default ranges that the driver sets from its memory-model options.
uint8_t sDefaultDataRange = FAR_RANGE;
uint8_t sDefaultProgramRange = NEAR_RANGE;

} // namespace

void setDefaultRange(uint8_t location, uint8_t range)
{
    if (location == RAM_LOC)
        sDefaultDataRange = range;
    else if (location == ROM_LOC)
        sDefaultProgramRange = range;
    else
        TQ_ASSERT(0);
}

uint8_t getDefaultRange(uint8_t location)
{
    if (location == RAM_LOC)
        return sDefaultDataRange;
    if (location == ROM_LOC)
        return sDefaultProgramRange;
    TQ_ASSERT(0);
    return NO_RANGE;
}
