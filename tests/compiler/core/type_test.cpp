// Type records: copying, pointer construction, compatibility, member lookup
// through anonymous members, the scalar test and function return types.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "symtbl.h"
#include "type.h"

namespace {

// Builds type records by hand and checks how they are copied, compared, merged and searched for
// members. A type is a chain: next leads from a pointer to its target, from an array to its
// element and from a function to its return type, while structures, unions and enumerations point
// to a layout. The builders link the records they are given without copying them, so tests that
// need separate operands call copyType first. Tests that insert tags initialise the symbol table
// themselves, and the teardown releases both the table and the types.
class TypeTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        // Runs after each test, also after those that did not call initSymbolTable, so releasing a
        // table that was not started has to work.
        releaseSymbolTable();
        releaseTypes();
    }

    // Location and range default to far RAM, so two records with the same base and flags also pass
    // a strict comparison. The flags default to 0, which is not the same as BF_SIGNED:
    // basic(BT_INT) and basic(BT_INT, BF_SIGNED) are incompatible.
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
    // The pointer refers to the given target itself, so two pointers made from one record share
    // it. The pointer comes out const, which matters where a test compares qualifiers.
    static Type *pointerTo(Type *target)
    {
        return newPointerType(target);
    }
    // The array takes its place from its element, so the two agree as long as neither is changed
    // afterwards. A count of 0 stands for an unknown size.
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
    // The flags and the list are independent: an empty list with FF_PROTOTYPE is a function taking
    // no parameters, and an empty list without it is a function that says nothing of them. The
    // function's own place is near ROM whatever it returns.
    static Type *function(Type *returns, uint32_t flags, std::vector<std::pair<Type *, uint8_t>> params)
    {
        Type *t = newType();
        t->type = FUNCTION_TYPE;
        t->location = ROM_LOC;
        t->range = NEAR_RANGE;
        t->data.func.flags = flags;
        t->next = returns;
        // tail points to the link to be filled next: first the function's params field, then the
        // next field of the parameter just added. This keeps the given order without a special
        // case for the first one.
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
            // Members of a structure are numbered 0, 1, 2 and so on, not placed by their sizes; in
            // other kinds each gets 0. That is enough here because findMember is checked by which
            // record it returns.
            member->offset = kind == STRUCT_TAG ? offset++ : 0;
            *tail = member;
            tail = &member->next;
        }
        return l;
    }
    // A null tag makes an untagged type and a null layout an incomplete one. The comparison tests
    // combine the two.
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

    // Both records of the chain are new, but the layout and the tag entry are the same objects as
    // before. Type identity depends on that sharing: a copied layout would make an untagged
    // structure incompatible with its own copy.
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
    // Only the return type is copied here. Code that changes a parameter through a copied function
    // type therefore changes the original as well.
    EXPECT_EQ(copy->data.func.params, f->data.func.params);
    EXPECT_NE(copy->next, f->next);
}

TEST_F(TypeTest, NewPointerTypeIsAConstFarRamPointerToTheTargetItself)
{
    // The target is in near ROM, so the far RAM result below shows that a pointer's place is not
    // taken from what it points to.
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
    // Flags are compared as a whole, with one exception: BF_DOUBLE is ignored, so a float and a
    // double written as BT_FLOAT are one type. BF_PLAIN does count and keeps plain char apart from
    // both signed and unsigned char.
    const Case cases[] = {
        {BT_INT, BF_SIGNED, BT_INT, BF_SIGNED, 1},
        {BT_INT, BF_SIGNED, BT_INT, 0, 0},
        {BT_INT, BF_SIGNED, BT_INT, BF_SIGNED | BF_SHORT, 0},
        {BT_INT, BF_SIGNED | BF_LONG, BT_INT, BF_SIGNED, 0},
        {BT_INT, BF_SHORT | BF_LONG, BT_INT, BF_SHORT | BF_LONG, 1},
        {BT_CHAR, BF_SIGNED, BT_INT, BF_SIGNED, 0},
        {BT_FLOAT, 0, BT_FLOAT, 0, 1},
        {BT_FLOAT, 0, BT_DOUBLE, 0, 0},
        // Plain char is a type of its own, whichever sign it reads with.
        {BT_CHAR, BF_SIGNED | BF_PLAIN, BT_CHAR, BF_SIGNED, 0},
        {BT_CHAR, BF_PLAIN, BT_CHAR, 0, 0},
        {BT_CHAR, BF_SIGNED | BF_PLAIN, BT_CHAR, BF_SIGNED | BF_PLAIN, 1},
        // double is float, however it was written.
        {BT_FLOAT, BF_DOUBLE, BT_FLOAT, 0, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.baseA) << "/" << c.flagsA << " vs " << int(c.baseB)
                                        << "/" << c.flagsB);
        // The two operands differ neither in place nor in qualifiers, so the strict comparison
        // must give the same answer as the other.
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
    // No array-to-pointer conversion happens inside the comparison, even when the elements match.
    // A caller that wants an array to count as a pointer has to convert it first.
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
        // Each change is made to a fresh copy, so the changes do not add up and a failure points
        // to the one property named in the trace.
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
    // The 0 loosens the comparison for the pointers only; their targets are still compared with
    // place and qualifiers. The target is copied so that the match cannot come from both pointers
    // holding the same record.
    EXPECT_EQ(typesCompatible(pointerTo(ramInt), pointerTo(copyType(ramInt)), 0), 1);
    // Pointed-to types in different memories: incompatible even when not strict.
    EXPECT_EQ(typesCompatible(pointerTo(ramInt), pointerTo(romInt), 0), 0);
    Type *constInt = copyType(ramInt);
    constInt->qualifiers = Q_CONST;
    EXPECT_EQ(typesCompatible(pointerTo(ramInt), pointerTo(constInt), 0), 0);
}

TEST_F(TypeTest, ArraysOfTwoKnownSizesMustAgree)
{
    Type *c = basic(BT_CHAR, BF_SIGNED);
    struct Case {
        const char *what;
        Type *a;
        Type *b;
        int compatible;
    };
    // A count of 0 agrees with a known size, also behind a pointer. Compatibility is therefore not
    // transitive: 3 agrees with 0 and 0 with 10, but 3 does not agree with 10.
    const Case cases[] = {
        {"equal sizes", arrayOf(c, 3), arrayOf(copyType(c), 3), 1},
        {"other sizes", arrayOf(c, 3), arrayOf(copyType(c), 10), 0},
        {"an unknown size", arrayOf(c, 0), arrayOf(copyType(c), 10), 1},
        {"other elements", arrayOf(c, 3), arrayOf(basic(BT_INT, BF_SIGNED), 3), 0},
        // Behind a pointer as well.
        {"pointers to other sizes", pointerTo(arrayOf(c, 3)), pointerTo(arrayOf(c, 4)), 0},
        {"pointers to an unknown size", pointerTo(arrayOf(c, 0)), pointerTo(arrayOf(c, 4)), 1},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.what);
        // Each pair is tried in both orders, since compatibility must not depend on which type
        // comes first.
        EXPECT_EQ(typesCompatible(k.a, k.b, 0), k.compatible);
        EXPECT_EQ(typesCompatible(k.b, k.a, 0), k.compatible);
    }
}

TEST_F(TypeTest, EachStructureDefinitionIsATypeOfItsOwn)
{
    initSymbolTable();
    SymtblEntry *tagA = insertTag("a", STRUCT_TAG);
    SymtblEntry *tagB = insertTag("b", STRUCT_TAG);
    Type *c = basic(BT_CHAR, BF_SIGNED);
    TagLayout *la = layout(STRUCT_TAG, {{"x", c}});
    // The two layouts have the same member name and equal member types, so they differ in identity
    // alone. A comparison that went by members would wrongly accept the pairs built from la and
    // lb.
    TagLayout *lb = layout(STRUCT_TAG, {{"x", copyType(c)}});
    TagLayout *withBits = layout(STRUCT_TAG, {{"f", basic(BT_CHAR)}});
    withBits->data.su.members->isBitfield = 1;
    withBits->data.su.members->bitWidth = 3;
    TagLayout *enumeration = newTagLayout();
    enumeration->type = ENUM_TAG;
    enumeration->data.en.intType = basic(BT_CHAR, BF_SIGNED);

    struct Case {
        const char *what;
        Type *a;
        Type *b;
        int compatible;
    };
    // Where a tag is present it decides, and the layout does not: one tag matches itself with a
    // layout on one side and null on the other, yet a tagged and an untagged type that share la do
    // not match. Without tags on either side the layout pointer decides.
    const Case cases[] = {
        // Tagged: one type through the tag, complete or not.
        {"one incomplete tag", sue(tagA, nullptr), sue(tagA, nullptr), 1},
        {"two incomplete tags", sue(tagA, nullptr), sue(tagB, nullptr), 0},
        {"a tag and its completion", sue(tagA, la), sue(tagA, nullptr), 1},
        {"two tags of the same members", sue(tagA, la), sue(tagB, lb), 0},
        {"a tag and an untagged definition", sue(tagA, la), sue(nullptr, la), 0},
        // Untagged: one type through the one definition (which every use
        // of a typedef name shares).
        {"one definition", sue(nullptr, la), sue(nullptr, la), 1},
        {"two definitions of the same members", sue(nullptr, la), sue(nullptr, lb), 0},
        {"one definition with bit-fields", sue(nullptr, withBits), sue(nullptr, withBits), 1},
        {"a structure and an enumeration", sue(nullptr, la), sue(nullptr, enumeration), 0},
        {"one enumeration", sue(nullptr, enumeration), sue(nullptr, enumeration), 1},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.what);
        EXPECT_EQ(typesCompatible(k.a, k.b, 0), k.compatible);
        EXPECT_EQ(typesCompatible(k.b, k.a, 0), k.compatible);
    }
}

TEST_F(TypeTest, DeepTypesCompareAndComposeWithoutExhaustingTheStack)
{
    // Types nest deeper than the call stack goes: pointers to pointers and
    // functions taking pointers to functions, with a difference at the
    // bottom; and the composite of two long chains.
    const int depth = 200000;
    Type *a = basic(BT_INT, BF_SIGNED);
    Type *b = basic(BT_INT, BF_SIGNED);
    Type *c = basic(BT_CHAR, BF_SIGNED);
    // The chains are built separately, and a and c differ only in the record at the bottom. The
    // comparison has to walk all 200000 levels to tell them apart, and one that recursed at each
    // level could run out of stack.
    for (int i = 0; i < depth; ++i) {
        a = pointerTo(a);
        b = pointerTo(b);
        c = pointerTo(c);
    }
    EXPECT_EQ(typesCompatible(a, b, 1), 1);
    EXPECT_EQ(typesCompatible(a, c, 1), 0);

    Type *f = basic(BT_INT, BF_SIGNED);
    Type *g = basic(BT_INT, BF_SIGNED);
    Type *h = basic(BT_INT, BF_SIGNED | BF_LONG);
    for (int i = 0; i < depth; ++i) {
        // Here each level sits in a parameter of the next function, not on the chain through next.
        // The pending parameter types need the same care as the chain, and the BF_LONG that sets h
        // apart again lies at the very bottom.
        f = pointerTo(function(basic(BT_CHAR), FF_PROTOTYPE, {{f, STORAGE_AUTO}}));
        g = pointerTo(function(basic(BT_CHAR), FF_PROTOTYPE, {{g, STORAGE_AUTO}}));
        h = pointerTo(function(basic(BT_CHAR), FF_PROTOTYPE, {{h, STORAGE_AUTO}}));
    }
    EXPECT_EQ(typesCompatible(f, g, 1), 1);
    EXPECT_EQ(typesCompatible(f, h, 1), 0);

    Type *unknown = arrayOf(basic(BT_INT, BF_SIGNED), 0);
    Type *sized = arrayOf(basic(BT_INT, BF_SIGNED), 3);
    for (int i = 0; i < depth; ++i) {
        unknown = pointerTo(unknown);
        sized = pointerTo(sized);
    }
    const Type *composite = compositeType(unknown, sized);
    int levels = 0;
    // Walks down the pointers and stops at the first record that is not one. That should be the
    // array after exactly 200000 steps, with its unknown size replaced by 3.
    for (; composite != nullptr && composite->type == POINTER_TYPE; composite = composite->next)
        ++levels;
    EXPECT_EQ(levels, depth);
    ASSERT_NE(composite, nullptr);
    EXPECT_EQ(composite->data.array.count, 3u);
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
    Type *constInt = basic(BT_INT, BF_SIGNED);
    constInt->qualifiers = Q_CONST;
    Type *romInt = basic(BT_INT, BF_SIGNED, ROM_LOC, NEAR_RANGE);
    Type *constIntPointer = pointerTo(copyType(constInt));
    Type *intPointer = pointerTo(copyType(i));
    // Removes the const that the builder puts on pointers, so the two pointers also differ in
    // their own qualifier. That difference does not count in a parameter; the expected mismatch
    // comes from the const int that one of them points to.
    intPointer->qualifiers = 0;
    // Without a prototype char and short arguments are passed as int and float as double, so a
    // prototype naming one of the narrow types cannot match an empty list. The comparison has to
    // look at BF_DOUBLE here, although elsewhere float and double count as the same type.
    const Case cases[] = {
        // An empty list meets a prototype whose parameters the default
        // argument promotions leave as they are, without an ellipsis.
        {"no prototype against int", noProto, function(copyType(i), FF_PROTOTYPE, {{i, STORAGE_AUTO}}), 1},
        {"no prototype against (void)", noProto, function(copyType(i), FF_PROTOTYPE, {}), 1},
        {"no prototype against char", noProto, function(copyType(i), FF_PROTOTYPE, {{c, STORAGE_AUTO}}), 0},
        {"no prototype against short", noProto,
         function(copyType(i), FF_PROTOTYPE, {{basic(BT_INT, BF_SIGNED | BF_SHORT), STORAGE_AUTO}}), 0},
        {"no prototype against short long", noProto,
         function(copyType(i), FF_PROTOTYPE, {{basic(BT_INT, BF_SHORT | BF_LONG), STORAGE_AUTO}}), 1},
        {"no prototype against float", noProto,
         function(copyType(i), FF_PROTOTYPE, {{basic(BT_FLOAT), STORAGE_AUTO}}), 0},
        {"no prototype against double", noProto,
         function(copyType(i), FF_PROTOTYPE, {{basic(BT_FLOAT, BF_DOUBLE), STORAGE_AUTO}}), 1},
        {"no prototype against a pointer to char", noProto,
         function(copyType(i), FF_PROTOTYPE, {{pointerTo(c), STORAGE_AUTO}}), 1},
        {"no prototype against an ellipsis", noProto,
         function(copyType(i), FF_PROTOTYPE | FF_VARIADIC, {{i, STORAGE_AUTO}}), 0},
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
        // A parameter counts as its unqualified type; what it points to
        // keeps its qualifiers.
        {"a parameter's own qualifier", function(i, FF_PROTOTYPE, {{i, STORAGE_AUTO}}),
         function(i, FF_PROTOTYPE, {{constInt, STORAGE_AUTO}}), 1},
        {"a parameter's own memory", function(i, FF_PROTOTYPE, {{i, STORAGE_AUTO}}),
         function(i, FF_PROTOTYPE, {{romInt, STORAGE_AUTO}}), 1},
        {"a parameter's pointed-to qualifier", function(i, FF_PROTOTYPE, {{intPointer, STORAGE_AUTO}}),
         function(i, FF_PROTOTYPE, {{constIntPointer, STORAGE_AUTO}}), 0},
        // Return types: qualified alike; the compiler places its own.
        {"return types of other qualifiers", function(i, 0, {}), function(constInt, 0, {}), 0},
        {"return types placed otherwise", function(i, 0, {}), function(romInt, 0, {}), 1},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.what);
        EXPECT_EQ(typesCompatible(k.a, k.b, 0), k.compatible);
        EXPECT_EQ(typesCompatible(k.b, k.a, 0), k.compatible);
    }
}

TEST_F(TypeTest, PointerTargetsCompatibleApartFromTheirQualifiers)
{
    Type *i = basic(BT_INT, BF_SIGNED);
    Type *constInt = basic(BT_INT, BF_SIGNED);
    constInt->qualifiers = Q_CONST;
    Type *nearInt = basic(BT_INT, BF_SIGNED, RAM_LOC, NEAR_RANGE);
    Type *romInt = basic(BT_INT, BF_SIGNED, ROM_LOC, FAR_RANGE);
    // Both are pointers to int that differ in the const of the int. Wrapped in one more pointer
    // below, they put that difference a level under the direct targets, where it is no longer
    // ignored.
    Type *toConstInt = pointerTo(copyType(constInt));
    Type *toInt = pointerTo(copyType(i));
    struct Case {
        const char *what;
        Type *a;
        Type *b;
        int compatible;
    };
    // Only the qualifiers of the direct targets are set aside; their location, range and base type
    // must still agree. Two types that are not pointers give 0 even when they equal each other, so
    // a 0 does not always mean that targets differ.
    const Case cases[] = {
        {"same targets", pointerTo(i), pointerTo(copyType(i)), 1},
        {"targets of other qualifiers", pointerTo(i), pointerTo(constInt), 1},
        {"targets in another range", pointerTo(i), pointerTo(nearInt), 0},
        {"targets in another memory", pointerTo(i), pointerTo(romInt), 0},
        {"targets of another type", pointerTo(i), pointerTo(basic(BT_CHAR, BF_SIGNED)), 0},
        // Below the targets the qualifiers count.
        {"pointers to pointers of other qualifiers", pointerTo(toConstInt), pointerTo(toInt), 0},
        {"not pointers", i, copyType(i), 0},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.what);
        EXPECT_EQ(pointerTargetsCompatible(k.a, k.b), k.compatible);
        EXPECT_EQ(pointerTargetsCompatible(k.b, k.a), k.compatible);
    }
}

TEST_F(TypeTest, CompositeTypesTakeWhatEitherTypeTells)
{
    Type *i = basic(BT_INT, BF_SIGNED);

    // An array of unknown size takes the other's size, at every level; the
    // records are new.
    Type *unknown = pointerTo(arrayOf(i, 0));
    Type *sized = pointerTo(arrayOf(copyType(i), 3));
    Type *composite = compositeType(unknown, sized);
    ASSERT_NE(composite, nullptr);
    EXPECT_NE(composite, unknown);
    EXPECT_NE(composite->next, unknown->next);
    EXPECT_EQ(composite->next->data.array.count, 3u);
    // The inputs must stay as they were, since a declaration's type may be in use elsewhere. The
    // merged size goes into the new records only.
    EXPECT_EQ(unknown->next->data.array.count, 0u);
    EXPECT_EQ(compositeType(sized, unknown)->next->data.array.count, 3u);

    // A function without a prototype takes the other's parameters and
    // flags; two prototypes give the composites of their parameters, the
    // first one's storage classes kept.
    Type *noProto = function(copyType(i), 0, {});
    Type *proto = function(copyType(i), FF_PROTOTYPE, {{copyType(i), STORAGE_AUTO}});
    // With a prototype on one side only there is nothing to merge, so the result points to that
    // side's parameter list itself. A later change to the list would show in both types.
    Type *learned = compositeType(noProto, proto);
    EXPECT_EQ(learned->data.func.flags, static_cast<uint32_t>(FF_PROTOTYPE));
    EXPECT_EQ(learned->data.func.params, proto->data.func.params);
    EXPECT_EQ(compositeType(proto, noProto)->data.func.params, proto->data.func.params);
    Type *first = function(copyType(i), FF_PROTOTYPE, {{pointerTo(arrayOf(copyType(i), 0)), STORAGE_STATIC}});
    Type *second = function(copyType(i), FF_PROTOTYPE, {{pointerTo(arrayOf(copyType(i), 5)), STORAGE_STATIC}});
    // Two prototypes do get a new list. The parameter is a pointer to an array of size 0 in the
    // first and 5 in the second, so the merged one has 5 while the first keeps its 0.
    Type *both = compositeType(first, second);
    ASSERT_NE(both->data.func.params, nullptr);
    EXPECT_NE(both->data.func.params, first->data.func.params);
    EXPECT_EQ(both->data.func.params->type->next->data.array.count, 5u);
    EXPECT_EQ(both->data.func.params->storage, STORAGE_STATIC);
    EXPECT_EQ(first->data.func.params->type->next->data.array.count, 0u);
    // The return type's composite too.
    Type *returnsUnknown = function(pointerTo(arrayOf(copyType(i), 0)), FF_PROTOTYPE, {});
    Type *returnsSized = function(pointerTo(arrayOf(copyType(i), 4)), FF_PROTOTYPE, {});
    // The first next leads from the function to the returned pointer, the second from the pointer
    // to the array, where the 4 has replaced the unknown size.
    EXPECT_EQ(compositeType(returnsUnknown, returnsSized)->next->next->data.array.count, 4u);

    // An incomplete structure takes the completion's layout.
    initSymbolTable();
    SymtblEntry *tag = insertTag("s", STRUCT_TAG);
    TagLayout *l = layout(STRUCT_TAG, {{"x", copyType(i)}});
    EXPECT_EQ(compositeType(sue(tag, nullptr), sue(tag, l))->data.sue.type, l);
    // A null operand gives null, so there is no falling back to the type that is present.
    EXPECT_EQ(compositeType(nullptr, i), nullptr);
}

TEST_F(TypeTest, FindMemberLooksThroughAnonymousMembersAndParents)
{
    initSymbolTable();
    Type *c = basic(BT_CHAR);
    // struct { char a; union { char u1; char u2; }; char b; }
    TagLayout *inner = layout(UNION_TAG, {{"u1", c}, {"u2", c}});
    TagLayout *outer = layout(STRUCT_TAG, {{"a", c}, {nullptr, sue(nullptr, inner)}, {"b", c}});
    TagMember *u2 = inner->data.su.members->next;
    // The result is the member record of the union's own layout. Its offset is therefore the 0
    // given within the union, while the union itself sits at 1 in the outer structure; the two are
    // not added up in the record.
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
    // The parent is given as a type and not as a layout, so the search goes through that type to
    // reach the base members.
    derived->data.su.parent = sue(nullptr, base);
    EXPECT_EQ(findMember(derived, "inherited"), base->data.su.members);
    EXPECT_EQ(findMember(derived, "nowhere"), nullptr);

    // An anonymous member's layout names the struct that holds it as its
    // parent: a search that starts in the member's layout goes on in the
    // holder (whose members lead back to the anonymous one) and ends.
    TagLayout *anon = layout(UNION_TAG, {{"v1", c}});
    TagLayout *holderOfAnon = layout(STRUCT_TAG, {{nullptr, sue(nullptr, anon)}, {"after", c}});
    // This closes a ring: anon leads to its holder as the parent, and the holder leads back to
    // anon through its unnamed member. The lookup of "missing" below is the hardest case, as no
    // match ends it early and a search that followed both links freely would go round for ever.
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
    // For basic types the base decides, and neither void nor a type without a base is scalar. A
    // pointer is scalar whatever it points to, so a pointer to void gives 1. The structure has no
    // layout, so the answer for it must not depend on one.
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
    // The caller gets a record of its own and may change its place or qualifiers without altering
    // the function's type. The strict comparison below shows that the copy starts out with the
    // same place and qualifiers.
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
    // The two assertions cover separate preconditions: the argument must be a function type, and
    // it must already have a return type. Each call runs in a child process, so its exit does not
    // end the test.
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
    // A slot that was not set gives null, not an error, so setting one predefined type leaves the
    // others empty.
    EXPECT_EQ(getPredefinedType(PREDEF_INT), nullptr);
    // After this call c must no longer be used, so the check below asks only for null. The
    // teardown releases the types once more, which means a repeated release has to work.
    releaseTypes();
    EXPECT_EQ(getPredefinedType(PREDEF_PLAIN_CHAR), nullptr);
}

} // namespace
