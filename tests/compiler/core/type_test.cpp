// Type records: copying, pointer construction, compatibility, member lookup
// through anonymous members, the scalar test and function return types.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "symtbl.h"
#include "type.h"

namespace {

class TypeTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        releaseSymbolTable();
        releaseTypes();
    }

    static Type *basic(uint8_t base, uint32_t flags = 0, uint8_t location = RAM_LOC,
                       uint8_t range = FAR_RANGE)
    {
        Type *t = newType();
        t->type = BASIC_TYPE;
        t->data.basic.base = base;
        t->data.basic.flags = flags;
        t->location = location;
        t->range = range;
        return t;
    }
    static Type *pointerTo(Type *target)
    {
        return newPointerType(target);
    }
    static Type *arrayOf(Type *element, uint32_t count)
    {
        Type *t = newType();
        t->type = ARRAY_TYPE;
        t->data.array.count = count;
        t->location = element->location;
        t->range = element->range;
        t->next = element;
        return t;
    }
    static Type *function(Type *returns, uint32_t flags, std::vector<std::pair<Type *, uint8_t>> params)
    {
        Type *t = newType();
        t->type = FUNCTION_TYPE;
        t->location = ROM_LOC;
        t->range = NEAR_RANGE;
        t->data.func.flags = flags;
        t->next = returns;
        TypeParam **tail = &t->data.func.params;
        for (auto &p : params) {
            TypeParam *param = newTypeParam();
            param->type = p.first;
            param->storage = p.second;
            *tail = param;
            tail = &param->next;
        }
        return t;
    }
    // A layout of the given kind with members (name or nullptr, type).
    static TagLayout *layout(uint8_t kind, std::vector<std::pair<const char *, Type *>> members)
    {
        TagLayout *l = newTagLayout();
        l->type = kind;
        TagMember **tail = &l->data.su.members;
        int32_t offset = 0;
        for (auto &m : members) {
            TagMember *member = newTagMember(m.first);
            member->type = m.second;
            member->offset = kind == STRUCT_TAG ? offset++ : 0;
            *tail = member;
            tail = &member->next;
        }
        return l;
    }
    static Type *sue(SymtblEntry *tag, TagLayout *l)
    {
        Type *t = newType();
        t->type = SUE_TYPE;
        t->location = RAM_LOC;
        t->range = FAR_RANGE;
        t->data.sue.tag = tag;
        t->data.sue.type = l;
        return t;
    }
};

TEST_F(TypeTest, CopyTypeCopiesTheChainAndSharesLayouts)
{
    initSymbolTable();
    SymtblEntry *tag = insertTag("s", STRUCT_TAG);
    TagLayout *l = layout(STRUCT_TAG, {{"a", basic(BT_CHAR)}});
    tag->data.tag.layout = l;
    Type *structType = sue(tag, l);
    Type *pointer = pointerTo(structType);

    Type *copy = copyType(pointer);
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, pointer);
    ASSERT_NE(copy->next, nullptr);
    EXPECT_NE(copy->next, structType);
    EXPECT_EQ(copy->next->next, nullptr);
    EXPECT_EQ(copy->type, POINTER_TYPE);
    EXPECT_EQ(copy->next->data.sue.type, l);
    EXPECT_EQ(copy->next->data.sue.tag, tag);

    // The copy is independent of the original.
    copy->location = ROM_LOC;
    EXPECT_EQ(pointer->location, RAM_LOC);
    EXPECT_EQ(copyType(nullptr), nullptr);
}

TEST_F(TypeTest, FunctionCopiesShareTheirParameterList)
{
    Type *f = function(basic(BT_INT), FF_PROTOTYPE, {{basic(BT_CHAR), STORAGE_AUTO}});
    Type *copy = copyType(f);
    EXPECT_EQ(copy->data.func.params, f->data.func.params);
    EXPECT_NE(copy->next, f->next);
}

TEST_F(TypeTest, NewPointerTypeIsAConstFarRamPointerToTheTargetItself)
{
    Type *target = basic(BT_INT, BF_SIGNED, ROM_LOC, NEAR_RANGE);
    Type *p = newPointerType(target);
    EXPECT_EQ(p->type, POINTER_TYPE);
    EXPECT_EQ(p->next, target);
    EXPECT_EQ(p->location, RAM_LOC);
    EXPECT_EQ(p->range, FAR_RANGE);
    EXPECT_EQ(p->qualifiers, Q_CONST);
}

TEST_F(TypeTest, BasicCompatibilityComparesBaseAndFlags)
{
    struct Case {
        uint8_t baseA;
        uint32_t flagsA;
        uint8_t baseB;
        uint32_t flagsB;
        int compatible;
    };
    const Case cases[] = {
        {BT_INT, BF_SIGNED, BT_INT, BF_SIGNED, 1},
        {BT_INT, BF_SIGNED, BT_INT, 0, 0},
        {BT_INT, BF_SIGNED, BT_INT, BF_SIGNED | BF_SHORT, 0},
        {BT_INT, BF_SIGNED | BF_LONG, BT_INT, BF_SIGNED, 0},
        {BT_INT, BF_SHORT | BF_LONG, BT_INT, BF_SHORT | BF_LONG, 1},
        {BT_CHAR, BF_SIGNED, BT_INT, BF_SIGNED, 0},
        {BT_FLOAT, 0, BT_FLOAT, 0, 1},
        {BT_FLOAT, 0, BT_DOUBLE, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.baseA) << "/" << c.flagsA << " vs " << int(c.baseB)
                                        << "/" << c.flagsB);
        EXPECT_EQ(typesCompatible(basic(c.baseA, c.flagsA), basic(c.baseB, c.flagsB), 0), c.compatible);
        EXPECT_EQ(typesCompatible(basic(c.baseA, c.flagsA), basic(c.baseB, c.flagsB), 1), c.compatible);
    }
    // A bit-field's own fields do not enter the comparison.
    Type *field = basic(BT_CHAR, BF_SIGNED);
    field->data.basic.isBitfield = 1;
    field->data.basic.bitWidth = 3;
    EXPECT_EQ(typesCompatible(field, basic(BT_CHAR, BF_SIGNED), 1), 1);
}

TEST_F(TypeTest, DifferentKindsAreIncompatible)
{
    Type *i = basic(BT_INT, BF_SIGNED);
    EXPECT_EQ(typesCompatible(i, pointerTo(basic(BT_INT, BF_SIGNED)), 0), 0);
    EXPECT_EQ(typesCompatible(arrayOf(i, 2), pointerTo(i), 0), 0);
}

TEST_F(TypeTest, StrictComparesTopLevelPlaceAndQualifiers)
{
    Type *a = basic(BT_INT, BF_SIGNED);
    Type *b = basic(BT_INT, BF_SIGNED);
    EXPECT_EQ(typesCompatible(a, b, 1), 1);

    struct Change {
        const char *what;
        void (*apply)(Type *);
    };
    const Change changes[] = {
        {"location", [](Type *t) { t->location = ROM_LOC; }},
        {"range", [](Type *t) { t->range = NEAR_RANGE; }},
        {"const", [](Type *t) { t->qualifiers |= Q_CONST; }},
        {"volatile", [](Type *t) { t->qualifiers |= Q_VOLATILE; }},
    };
    for (const Change &c : changes) {
        SCOPED_TRACE(c.what);
        Type *changed = copyType(b);
        c.apply(changed);
        EXPECT_EQ(typesCompatible(a, changed, 0), 1);
        EXPECT_EQ(typesCompatible(a, changed, 1), 0);
    }
}

TEST_F(TypeTest, PointersCompareTheirTargetsStrictly)
{
    Type *ramInt = basic(BT_INT, BF_SIGNED, RAM_LOC, FAR_RANGE);
    Type *romInt = basic(BT_INT, BF_SIGNED, ROM_LOC, FAR_RANGE);
    EXPECT_EQ(typesCompatible(pointerTo(ramInt), pointerTo(copyType(ramInt)), 0), 1);
    // Pointed-to types in different memories: incompatible even when not strict.
    EXPECT_EQ(typesCompatible(pointerTo(ramInt), pointerTo(romInt), 0), 0);
    Type *constInt = copyType(ramInt);
    constInt->qualifiers = Q_CONST;
    EXPECT_EQ(typesCompatible(pointerTo(ramInt), pointerTo(constInt), 0), 0);
}

TEST_F(TypeTest, ArraysIgnoreTheirElementCounts)
{
    Type *c = basic(BT_CHAR, BF_SIGNED);
    EXPECT_EQ(typesCompatible(arrayOf(c, 3), arrayOf(copyType(c), 10), 0), 1);
    EXPECT_EQ(typesCompatible(arrayOf(c, 3), arrayOf(basic(BT_INT, BF_SIGNED), 3), 0), 0);
}

TEST_F(TypeTest, StructCompatibility)
{
    initSymbolTable();
    SymtblEntry *tagA = insertTag("a", STRUCT_TAG);
    SymtblEntry *tagB = insertTag("b", STRUCT_TAG);
    Type *c = basic(BT_CHAR, BF_SIGNED);
    Type *i = basic(BT_INT, BF_SIGNED);

    // Incomplete types: compatible only through the same tag entry.
    EXPECT_EQ(typesCompatible(sue(tagA, nullptr), sue(tagA, nullptr), 0), 1);
    EXPECT_EQ(typesCompatible(sue(tagA, nullptr), sue(tagB, nullptr), 0), 0);
    // A complete and an incomplete one of the same tag.
    TagLayout *la = layout(STRUCT_TAG, {{"x", c}});
    EXPECT_EQ(typesCompatible(sue(tagA, la), sue(tagA, nullptr), 0), 1);
    EXPECT_EQ(typesCompatible(sue(tagA, la), sue(tagB, nullptr), 0), 0);

    struct Case {
        const char *what;
        TagLayout *a;
        TagLayout *b;
        int compatible;
    };
    const Case cases[] = {
        {"same members", layout(STRUCT_TAG, {{"x", c}, {"y", i}}),
         layout(STRUCT_TAG, {{"x", copyType(c)}, {"y", copyType(i)}}), 1},
        {"different name", layout(STRUCT_TAG, {{"x", c}}), layout(STRUCT_TAG, {{"z", c}}), 0},
        {"different member type", layout(STRUCT_TAG, {{"x", c}}), layout(STRUCT_TAG, {{"x", i}}), 0},
        {"unnamed and empty name", layout(STRUCT_TAG, {{nullptr, c}}), layout(STRUCT_TAG, {{"", c}}), 1},
        {"struct against union", layout(STRUCT_TAG, {{"x", c}}), layout(UNION_TAG, {{"x", c}}), 0},
        // A structure with more members has another size: not compatible.
        {"extra member", layout(STRUCT_TAG, {{"x", c}}), layout(STRUCT_TAG, {{"x", c}, {"y", c}}), 0},
        {"extra member first", layout(STRUCT_TAG, {{"x", c}, {"y", c}}), layout(STRUCT_TAG, {{"x", c}}), 0},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.what);
        EXPECT_EQ(typesCompatible(sue(nullptr, k.a), sue(nullptr, k.b), 0), k.compatible);
    }

    // Member types are compared strictly.
    Type *romChar = basic(BT_CHAR, BF_SIGNED, ROM_LOC, FAR_RANGE);
    EXPECT_EQ(typesCompatible(sue(nullptr, layout(STRUCT_TAG, {{"x", c}})),
                              sue(nullptr, layout(STRUCT_TAG, {{"x", romChar}})), 0),
              0);
}

TEST_F(TypeTest, DeepTypesCompareWithoutExhaustingTheStack)
{
    // Types nest deeper than the call stack goes: pointers to pointers, and
    // untagged structures each holding the one before (two distinct chains,
    // so every level is compared), with a difference at the bottom.
    const int depth = 200000;
    Type *a = basic(BT_INT, BF_SIGNED);
    Type *b = basic(BT_INT, BF_SIGNED);
    Type *c = basic(BT_CHAR, BF_SIGNED);
    for (int i = 0; i < depth; ++i) {
        a = pointerTo(a);
        b = pointerTo(b);
        c = pointerTo(c);
    }
    EXPECT_EQ(typesCompatible(a, b, 1), 1);
    EXPECT_EQ(typesCompatible(a, c, 1), 0);

    Type *x = basic(BT_CHAR, BF_SIGNED);
    Type *y = basic(BT_CHAR, BF_SIGNED);
    Type *z = basic(BT_INT, BF_SIGNED);
    for (int i = 0; i < depth; ++i) {
        x = sue(nullptr, layout(STRUCT_TAG, {{"m", x}}));
        y = sue(nullptr, layout(STRUCT_TAG, {{"m", y}}));
        z = sue(nullptr, layout(STRUCT_TAG, {{"m", z}}));
    }
    EXPECT_EQ(typesCompatible(x, y, 0), 1);
    EXPECT_EQ(typesCompatible(x, z, 0), 0);
}

TEST_F(TypeTest, AStructureHeldManyTimesIsComparedOnce)
{
    // Each level holds the one below twice: compared member by member every
    // time it is met, 64 levels would take 2^64 comparisons.
    Type *x = basic(BT_CHAR, BF_SIGNED);
    Type *y = basic(BT_CHAR, BF_SIGNED);
    for (int i = 0; i < 64; ++i) {
        x = sue(nullptr, layout(STRUCT_TAG, {{"l", x}, {"r", x}}));
        y = sue(nullptr, layout(STRUCT_TAG, {{"l", y}, {"r", y}}));
    }
    EXPECT_EQ(typesCompatible(x, y, 0), 1);
    // The same tagged layout on both sides.
    initSymbolTable();
    SymtblEntry *tag = insertTag("s", STRUCT_TAG);
    TagLayout *shared = x->data.sue.type;
    EXPECT_EQ(typesCompatible(sue(tag, shared), sue(tag, shared), 0), 1);
}

TEST_F(TypeTest, BitFieldMembersCompareOffsetAndWidth)
{
    auto bitLayout = [](int32_t offset, int32_t width) {
        TagLayout *l = layout(STRUCT_TAG, {{"f", basic(BT_CHAR)}});
        l->data.su.members->isBitfield = 1;
        l->data.su.members->bitOffset = offset;
        l->data.su.members->bitWidth = width;
        return l;
    };
    EXPECT_EQ(typesCompatible(sue(nullptr, bitLayout(0, 3)), sue(nullptr, bitLayout(0, 3)), 0), 1);
    EXPECT_EQ(typesCompatible(sue(nullptr, bitLayout(0, 3)), sue(nullptr, bitLayout(1, 3)), 0), 0);
    EXPECT_EQ(typesCompatible(sue(nullptr, bitLayout(0, 3)), sue(nullptr, bitLayout(0, 4)), 0), 0);
    EXPECT_EQ(typesCompatible(sue(nullptr, bitLayout(0, 3)),
                              sue(nullptr, layout(STRUCT_TAG, {{"f", basic(BT_CHAR)}})), 0),
              0);
}

TEST_F(TypeTest, EnumerationsCompareTheirIntegerTypes)
{
    auto enumLayout = [](Type *intType) {
        TagLayout *l = newTagLayout();
        l->type = ENUM_TAG;
        l->data.en.intType = intType;
        return l;
    };
    Type *ramChar = basic(BT_CHAR, BF_SIGNED, RAM_LOC, FAR_RANGE);
    Type *romChar = basic(BT_CHAR, BF_SIGNED, ROM_LOC, FAR_RANGE);
    // The integer types are compared without strictness.
    EXPECT_EQ(typesCompatible(sue(nullptr, enumLayout(ramChar)), sue(nullptr, enumLayout(romChar)), 0), 1);
    EXPECT_EQ(typesCompatible(sue(nullptr, enumLayout(ramChar)),
                              sue(nullptr, enumLayout(basic(BT_INT, BF_SIGNED))), 0),
              0);
}

TEST_F(TypeTest, ParentsMustMatch)
{
    Type *c = basic(BT_CHAR);
    TagLayout *withParent = layout(STRUCT_TAG, {{"x", c}});
    withParent->data.su.parent = sue(nullptr, layout(STRUCT_TAG, {{"p", c}}));
    TagLayout *otherParent = layout(STRUCT_TAG, {{"x", c}});
    otherParent->data.su.parent = sue(nullptr, layout(STRUCT_TAG, {{"q", c}}));
    TagLayout *noParent = layout(STRUCT_TAG, {{"x", c}});
    TagLayout *sameParent = layout(STRUCT_TAG, {{"x", c}});
    sameParent->data.su.parent = sue(nullptr, layout(STRUCT_TAG, {{"p", c}}));

    EXPECT_EQ(typesCompatible(sue(nullptr, withParent), sue(nullptr, noParent), 0), 0);
    EXPECT_EQ(typesCompatible(sue(nullptr, withParent), sue(nullptr, otherParent), 0), 0);
    EXPECT_EQ(typesCompatible(sue(nullptr, withParent), sue(nullptr, sameParent), 0), 1);
}

TEST_F(TypeTest, FunctionCompatibility)
{
    Type *i = basic(BT_INT, BF_SIGNED);
    Type *c = basic(BT_CHAR, BF_SIGNED);
    Type *noProto = function(i, 0, {});
    struct Case {
        const char *what;
        Type *a;
        Type *b;
        int compatible;
    };
    const Case cases[] = {
        {"no prototype against a prototype", noProto,
         function(copyType(i), FF_PROTOTYPE, {{c, STORAGE_AUTO}}), 1},
        {"no prototype, other return type", noProto, function(c, FF_PROTOTYPE, {}), 0},
        {"equal prototypes", function(i, FF_PROTOTYPE, {{c, STORAGE_AUTO}}),
         function(i, FF_PROTOTYPE, {{copyType(c), STORAGE_AUTO}}), 1},
        {"parameter types differ", function(i, FF_PROTOTYPE, {{c, STORAGE_AUTO}}),
         function(i, FF_PROTOTYPE, {{i, STORAGE_AUTO}}), 0},
        {"storage differs", function(i, FF_PROTOTYPE, {{c, STORAGE_AUTO}}),
         function(i, FF_PROTOTYPE, {{c, STORAGE_STATIC}}), 0},
        {"one more parameter", function(i, FF_PROTOTYPE, {{c, STORAGE_AUTO}}),
         function(i, FF_PROTOTYPE, {{c, STORAGE_AUTO}, {c, STORAGE_AUTO}}), 0},
        {"ellipsis differs", function(i, FF_PROTOTYPE, {{c, STORAGE_AUTO}}),
         function(i, FF_PROTOTYPE | FF_VARIADIC, {{c, STORAGE_AUTO}}), 0},
        {"return types compared strictly", function(i, 0, {}),
         function(basic(BT_INT, BF_SIGNED, ROM_LOC, FAR_RANGE), 0, {}), 0},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.what);
        EXPECT_EQ(typesCompatible(k.a, k.b, 0), k.compatible);
        EXPECT_EQ(typesCompatible(k.b, k.a, 0), k.compatible);
    }
}

TEST_F(TypeTest, FindMemberLooksThroughAnonymousMembersAndParents)
{
    initSymbolTable();
    Type *c = basic(BT_CHAR);
    // struct { char a; union { char u1; char u2; }; char b; }
    TagLayout *inner = layout(UNION_TAG, {{"u1", c}, {"u2", c}});
    TagLayout *outer = layout(STRUCT_TAG, {{"a", c}, {nullptr, sue(nullptr, inner)}, {"b", c}});
    TagMember *u2 = inner->data.su.members->next;
    EXPECT_EQ(findMember(outer, "u2"), u2);
    EXPECT_EQ(findMember(outer, "b"), outer->data.su.members->next->next);
    EXPECT_EQ(findMember(outer, "missing"), nullptr);

    // A tagged anonymous member takes its kind from the tag entry.
    SymtblEntry *tag = insertTag("t", STRUCT_TAG);
    TagLayout *tagged = layout(STRUCT_TAG, {{"deep", c}});
    TagLayout *holder = layout(STRUCT_TAG, {{"", sue(tag, tagged)}});
    EXPECT_EQ(findMember(holder, "deep"), tagged->data.su.members);

    // An unnamed member that is not a struct or union (an unnamed bit-field) is skipped.
    TagLayout *withGap = layout(STRUCT_TAG, {{nullptr, c}, {"z", c}});
    EXPECT_EQ(findMember(withGap, "z"), withGap->data.su.members->next);

    // The search goes on in the parent's layout.
    TagLayout *base = layout(STRUCT_TAG, {{"inherited", c}});
    TagLayout *derived = layout(STRUCT_TAG, {{"own", c}});
    derived->data.su.parent = sue(nullptr, base);
    EXPECT_EQ(findMember(derived, "inherited"), base->data.su.members);
    EXPECT_EQ(findMember(derived, "nowhere"), nullptr);

    // An anonymous member's layout names the struct that holds it as its
    // parent: a search that starts in the member's layout goes on in the
    // holder (whose members lead back to the anonymous one) and ends.
    TagLayout *anon = layout(UNION_TAG, {{"v1", c}});
    TagLayout *holderOfAnon = layout(STRUCT_TAG, {{nullptr, sue(nullptr, anon)}, {"after", c}});
    anon->data.su.parent = sue(nullptr, holderOfAnon);
    EXPECT_EQ(findMember(anon, "after"), holderOfAnon->data.su.members->next);
    EXPECT_EQ(findMember(anon, "v1"), anon->data.su.members);
    EXPECT_EQ(findMember(holderOfAnon, "v1"), anon->data.su.members);
    EXPECT_EQ(findMember(anon, "missing"), nullptr);
}

TEST_F(TypeTest, ScalarTypes)
{
    initSymbolTable();
    struct Case {
        const char *what;
        Type *type;
        int scalar;
    };
    const Case cases[] = {
        {"char", basic(BT_CHAR), 1},
        {"int", basic(BT_INT), 1},
        {"float", basic(BT_FLOAT), 1},
        {"double", basic(BT_DOUBLE), 1},
        {"void", basic(BT_VOID), 0},
        {"no base yet", basic(BT_NONE), 0},
        {"pointer", pointerTo(basic(BT_VOID)), 1},
        {"array", arrayOf(basic(BT_CHAR), 2), 0},
        {"function", function(basic(BT_INT), 0, {}), 0},
        {"struct", sue(insertTag("s", STRUCT_TAG), nullptr), 0},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.what);
        EXPECT_EQ(isTypeScalar(k.type), k.scalar);
    }
}

TEST_F(TypeTest, FunctionReturnTypeIsACopy)
{
    Type *returns = basic(BT_INT, BF_SIGNED);
    Type *f = function(returns, FF_PROTOTYPE, {});
    Type *r = functionReturnType(f);
    EXPECT_NE(r, returns);
    EXPECT_EQ(typesCompatible(r, returns, 1), 1);
    EXPECT_EQ(isTypeFunction(f), 1);
    EXPECT_EQ(isTypeFunction(returns), 0);
    EXPECT_EQ(isTypePointer(pointerTo(returns)), 1);
    EXPECT_EQ(isTypePointer(returns), 0);
    EXPECT_EQ(typeLocation(f), ROM_LOC);
}

TEST_F(TypeTest, FunctionReturnTypeOfANonFunctionIsAnInternalError)
{
    EXPECT_EXIT(functionReturnType(basic(BT_INT)), testing::ExitedWithCode(1),
                "Assertion failed: isTypeFunction \\(ftype\\), module type.cpp");
    Type *f = function(nullptr, 0, {});
    EXPECT_EXIT(functionReturnType(f), testing::ExitedWithCode(1),
                "Assertion failed: ftype->next != NULL, module type.cpp");
}

TEST_F(TypeTest, PredefinedTypesAreForgottenOnRelease)
{
    Type *c = basic(BT_CHAR, BF_SIGNED);
    setPredefinedType(PREDEF_PLAIN_CHAR, c);
    EXPECT_EQ(getPredefinedType(PREDEF_PLAIN_CHAR), c);
    EXPECT_EQ(getPredefinedType(PREDEF_INT), nullptr);
    releaseTypes();
    EXPECT_EQ(getPredefinedType(PREDEF_PLAIN_CHAR), nullptr);
}

} // namespace
