#include "type.h"

#include <cstring>
#include <set>
#include <utility>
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

bool sameQualifiedPlace(const Type *a, const Type *b)
{
    const uint32_t q = Q_CONST | Q_VOLATILE;
    return a->location == b->location && a->range == b->range &&
           (a->qualifiers & q) == (b->qualifiers & q);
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

namespace {

// One pair of types still to compare, and whether their qualifiers and
// places must agree.
struct TypePair {
    const Type *a;
    const Type *b;
    int strict;
};

// The comparison of two types is the conjunction of the comparisons of
// their parts (targets, elements, members, return values, parameters): the
// parts wait on a stack of their own, since a type can nest deeper than the
// call stack goes. A pair of layouts met again is not compared twice, so a
// structure that holds another several times costs its size, not more.
class TypeComparison {
public:
    int run(const Type *a, const Type *b, int strict)
    {
        TypePair pair = {a, b, strict};
        for (;;) {
            hasNext_ = false;
            if (!compare(pair))
                return 0;
            if (hasNext_) {
                pair = next_;
            } else if (!pending_.empty()) {
                pair = pending_.back();
                pending_.pop_back();
            } else {
                return 1;
            }
        }
    }

private:
    // The target of a pointer or the element of an array is compared next,
    // without the stack.
    TypePair next_ = {};
    bool hasNext_ = false;
    std::vector<TypePair> pending_;
    std::set<std::pair<const TagLayout *, const TagLayout *>> layouts_;

    bool compare(const TypePair &pair)
    {
        const Type *a = pair.a;
        const Type *b = pair.b;
        if (a == nullptr || b == nullptr)
            return a == b;
        if (a->type != b->type)
            return false;
        if (pair.strict && !sameQualifiedPlace(a, b))
            return false;
        switch (a->type) {
        case BASIC_TYPE: {
            const uint32_t f = BF_SIGNED | BF_SHORT | BF_LONG;
            return a->data.basic.base == b->data.basic.base &&
                   (a->data.basic.flags & f) == (b->data.basic.flags & f);
        }
        case SUE_TYPE: {
            const TagLayout *la = a->data.sue.type;
            const TagLayout *lb = b->data.sue.type;
            const SymtblEntry *ta = a->data.sue.tag;
            const SymtblEntry *tb = b->data.sue.tag;
            if (la == nullptr || lb == nullptr)
                return ta == tb;
            if (ta != nullptr && tb != nullptr && ta != tb)
                return false;  // each tag declares a type of its own, whatever its members
            // A layout is compatible with itself.
            return la == lb || layouts(la, lb);
        }
        case POINTER_TYPE:
        case ARRAY_TYPE:
            next_ = {a->next, b->next, 1};
            hasNext_ = true;
            return true;
        case FUNCTION_TYPE:
            return functions(a, b);
        default:
            TQ_ASSERT(0);
            return false;
        }
    }

    bool layouts(const TagLayout *a, const TagLayout *b)
    {
        if (!layouts_.insert({a, b}).second)
            return true;  // compared already, or being compared
        if (a->type != b->type)
            return false;
        if (a->type == ENUM_TAG) {
            pending_.push_back({a->data.en.intType, b->data.en.intType, 0});
            return true;
        }
        const Type *pa = a->data.su.parent;
        const Type *pb = b->data.su.parent;
        if ((pa == nullptr) != (pb == nullptr))
            return false;
        if (pa != nullptr)
            pending_.push_back({pa, pb, 0});
        const TagMember *ma = a->data.su.members;
        const TagMember *mb = b->data.su.members;
        for (; ma != nullptr && mb != nullptr; ma = ma->next, mb = mb->next) {
            const char *na = ma->name ? ma->name : "";
            const char *nb = mb->name ? mb->name : "";
            if (std::strcmp(na, nb) != 0)
                return false;
            if (ma->isBitfield != mb->isBitfield)
                return false;
            if (ma->isBitfield && (ma->bitOffset != mb->bitOffset || ma->bitWidth != mb->bitWidth))
                return false;
            pending_.push_back({ma->type, mb->type, 1});
        }
        // Both member lists must end together: a structure with members beyond
        // the other's has another size and layout.
        return ma == nullptr && mb == nullptr;
    }

    bool functions(const Type *a, const Type *b)
    {
        pending_.push_back({a->next, b->next, 1});
        if (!(a->data.func.flags & FF_PROTOTYPE) || !(b->data.func.flags & FF_PROTOTYPE))
            return true;
        const TypeParam *pa = a->data.func.params;
        const TypeParam *pb = b->data.func.params;
        for (; pa != nullptr && pb != nullptr; pa = pa->next, pb = pb->next) {
            if (pa->storage != pb->storage)
                return false;
            pending_.push_back({pa->type, pb->type, 1});
        }
        if (pa != nullptr || pb != nullptr)
            return false;
        return (a->data.func.flags & FF_VARIADIC) == (b->data.func.flags & FF_VARIADIC);
    }
};

} // namespace

int typesCompatible(const Type *a, const Type *b, int strict)
{
    TypeComparison comparison;
    return comparison.run(a, b, strict);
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
