// Declarations: types from specifier lists, storage classes, the predefined
// types, and the layout of structures, bit-fields, unions and enumerations.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "translation_fixture.h"

namespace {

// Runs small hand-built declarations through the compiler's type code and compares the resulting
// records, sizes and messages with expected ones. Specifier lists go through typeFromSpecifiers,
// member lists through layoutAggregate, enumerators through layoutEnum, and array lengths and
// other constants through translateConstExpr. Inside the fixture, typeOf adds what was printed to
// output and printed searches that text, so a test with several cases clears output and resets the
// diagnostics before each one. Parameter records are linked by raw pointers, so params must own
// them for as long as the types under test may read them.
class TypesTest : public TranslationTest {
protected:
    // The type of a list, with the diagnostics it printed.
    Type *typeOf(typehl *specifiers)
    {
        Type *type = nullptr;
        // The text is appended, not assigned, so messages from several calls in one test gather in
        // output. The type comes back through the lambda's reference capture, because captured
        // itself returns the printed text.
        output += captured([&] { type = typeFromSpecifiers(specifiers); });
        return type;
    }
    // Searches everything gathered since output was last cleared or assigned. A check that a
    // message is absent therefore has to come before any call that is expected to print it.
    bool printed(const char *number) const { return output.find(number) != std::string::npos; }

    // The count is wrapped as an unsigned char constant, so it suits only lengths up to 255; the
    // tests here pass 2, 3 and 4. Larger or signed lengths are built by hand with a fitting type
    // code.
    TypehlSpec *arrayOf(uint32_t count)
    {
        TypehlSpec *s = spec(D_ARRAY);
        s->data.array.size = hlConst(UCHAR_TYPE, count);
        return s;
    }

    std::string output;
    // Owns the parameter records until the fixture goes away; the function specifiers and the next
    // links only borrow them.
    std::vector<std::unique_ptr<HlParam>> params;
};

// Compares only the signedness and length flags, so other bits in flags do not make the match
// fail. A null or non-basic type gives false before the basic part of the union is read.
bool isBasic(const Type *t, uint8_t base, uint32_t flags)
{
    return t != nullptr && t->type == BASIC_TYPE && t->data.basic.base == base &&
           (t->data.basic.flags & (BF_SIGNED | BF_SHORT | BF_LONG)) == flags;
}

// A null name becomes an empty string, so an unnamed member still takes its place in the result.
// The layout has to be a structure or union, since data.su is read without looking at the type.
std::vector<std::string> memberNames(const TagLayout *layout)
{
    std::vector<std::string> names;
    for (const TagMember *m = layout->data.su.members; m != nullptr; m = m->next)
        names.push_back(m->name != nullptr ? m->name : "");
    return names;
}

// Unsigned shows as the absence of BF_SIGNED, and short long as BF_SHORT and BF_LONG together. So
// "unsigned short long" expects BF_SHORT | BF_LONG, while a plain int expects BF_SIGNED alone.
TEST_F(TypesTest, BasicTypesSignednessAndImplicitInt)
{
    struct Case {
        const char *what;
        std::initializer_list<int> codes;
        uint8_t base;
        uint32_t flags;
        // True where the list holds neither a base type nor a word such as unsigned or short.
        // "unsigned x" means int without a warning, while "const x" and "static x" draw 2068.
        bool warns2068;
    };
    const Case cases[] = {
        {"int", {D_INT}, BT_INT, BF_SIGNED, false},
        {"unsigned x", {D_UNSIGNED}, BT_INT, 0, false},
        {"short x", {D_SHORT}, BT_INT, BF_SIGNED | BF_SHORT, false},
        {"unsigned short long", {D_UNSIGNED, D_SHORT, D_LONG}, BT_INT, BF_SHORT | BF_LONG, false},
        {"long int", {D_LONG, D_INT}, BT_INT, BF_SIGNED | BF_LONG, false},
        {"const x", {D_CONST}, BT_INT, BF_SIGNED, true},
        {"static x", {D_STATIC}, BT_INT, BF_SIGNED, true},
        {"char (signed by default)", {D_CHAR}, BT_CHAR, BF_SIGNED, false},
        {"unsigned char", {D_UNSIGNED, D_CHAR}, BT_CHAR, 0, false},
        {"double", {D_DOUBLE}, BT_FLOAT, 0, false},
        {"void", {D_VOID}, BT_VOID, 0, false},
    };
    for (const Case &c : cases) {
        // The error count and the text are both checked per case, so both must start empty or one
        // case would answer for another.
        resetDiagnostics();
        output.clear();
        Type *t = typeOf(codes(c.codes));
        EXPECT_TRUE(isBasic(t, c.base, c.flags)) << c.what;
        EXPECT_EQ(t->location, RAM_LOC) << c.what;
        EXPECT_EQ(t->range, FAR_RANGE) << c.what;
        EXPECT_EQ(printed("[2068] obsolete use of implicit 'int' detected."), c.warns2068) << c.what;
        EXPECT_EQ(getErrorCount(), 0u) << c.what;
    }
    // The setting changes plain char only: the same D_CHAR that gave BF_SIGNED above now gives no
    // flag, while an explicit signed char keeps it.
    setPlainCharSigned(0);
    EXPECT_TRUE(isBasic(typeOf(codes({D_CHAR})), BT_CHAR, 0));
    EXPECT_TRUE(isBasic(typeOf(codes({D_SIGNED, D_CHAR})), BT_CHAR, BF_SIGNED));
}

// Each faulty list must give exactly one error. Signed and unsigned conflict in either order, and
// a derivation such as an array has to stand before the base type, which is why {D_INT, D_ARRAY}
// is refused.
TEST_F(TypesTest, SpecifierErrors)
{
    struct Case {
        const char *what;
        std::initializer_list<int> codes;
        const char *number;
    };
    const Case cases[] = {
        {"char int", {D_CHAR, D_INT}, "[1161] conflicting base types specified"},
        {"unsigned signed", {D_UNSIGNED, D_SIGNED}, "[1162]"},
        {"signed unsigned", {D_SIGNED, D_UNSIGNED}, "[1162]"},
        {"an array after the base type", {D_INT, D_ARRAY}, "[1166] invalid type specification"},
        {"a ram function", {D_FUNCTION, D_RAM, D_INT}, "[1163]"},
    };
    for (const Case &c : cases) {
        resetDiagnostics();
        output.clear();
        typeOf(codes(c.codes));
        EXPECT_TRUE(printed(c.number)) << c.what << ": " << output;
        EXPECT_EQ(getErrorCount(), 1u) << c.what;
    }
}

// A list reads from the declared name towards the base type. Qualifiers and memory words written
// before a pointer belong to that pointer, and those after it belong to what it points to:
// {D_POINTER, D_ROM, D_CHAR} puts rom on the char, {D_CONST, D_NEAR, D_POINTER, D_CHAR} puts const
// and near on the pointer.
TEST_F(TypesTest, DerivationsPlaceTheirQualifiersAndMemory)
{
    // rom char *p: a pointer in data memory to a char in program memory.
    Type *p = typeOf(codes({D_POINTER, D_ROM, D_CHAR}));
    ASSERT_EQ(p->type, POINTER_TYPE);
    EXPECT_EQ(p->location, RAM_LOC);
    EXPECT_EQ(p->range, FAR_RANGE);
    ASSERT_NE(p->next, nullptr);
    EXPECT_EQ(p->next->location, ROM_LOC);
    // No range was given, and the rom char comes out near while the pointer in data memory comes
    // out far, so the default range differs between the two memories.
    EXPECT_EQ(p->next->range, NEAR_RANGE);
    EXPECT_EQ(sizeofType(p), 2u);

    // char * const near q: the const pointer itself.
    Type *q = typeOf(codes({D_CONST, D_NEAR, D_POINTER, D_CHAR}));
    EXPECT_EQ(q->qualifiers & Q_CONST, Q_CONST);
    EXPECT_EQ(q->range, NEAR_RANGE);
    // The char behind the pointer must stay unqualified, which shows that the const did not pass
    // through to it.
    EXPECT_EQ(q->next->qualifiers, 0u);

    // far rom int a[3][2]: arrays take their element's place and are const.
    typehl *l = list({arrayOf(3), arrayOf(2), spec(D_FAR), spec(D_ROM), spec(D_VOLATILE), spec(D_INT)});
    // The first array in the list is the outermost, so the counts read 3 and then 2. The size is 3
    // * 2 elements of 2 bytes, which makes 12.
    Type *a = typeOf(l);
    ASSERT_EQ(a->type, ARRAY_TYPE);
    EXPECT_EQ(a->data.array.count, 3u);
    EXPECT_EQ(a->next->data.array.count, 2u);
    EXPECT_EQ(a->location, ROM_LOC);
    EXPECT_EQ(a->range, FAR_RANGE);
    EXPECT_EQ(a->qualifiers, static_cast<uint32_t>(Q_CONST));
    // The volatile stays on the int element and does not appear on the array, whose qualifiers are
    // exactly Q_CONST.
    EXPECT_EQ(a->next->next->qualifiers, static_cast<uint32_t>(Q_VOLATILE));
    EXPECT_EQ(sizeofType(a), 12u);

    // char *f(void) is a function record in program memory.
    TypehlSpec *f = spec(D_FUNCTION);
    // A prototype without parameters stands for (void), so the flag has to be set by hand; the
    // parameter list alone would not tell it from empty parentheses.
    f->data.function.prototype = 1;
    Type *function = typeOf(list({f, spec(D_POINTER), spec(D_CHAR)}));
    ASSERT_EQ(function->type, FUNCTION_TYPE);
    EXPECT_EQ(function->location, ROM_LOC);
    EXPECT_EQ(function->range, NEAR_RANGE);
    EXPECT_EQ(function->data.func.flags & FF_PROTOTYPE, FF_PROTOTYPE);
    ASSERT_EQ(function->next->type, POINTER_TYPE);
    EXPECT_TRUE(isBasic(function->next->next, BT_CHAR, BF_SIGNED));
    // Nothing was reset since the start, so this covers all the declarations above, and output
    // shows the messages if the count is not zero.
    EXPECT_EQ(getWarningCount() + getErrorCount(), 0u) << output;
}

TEST_F(TypesTest, ParametersOfFunctionTypes)
{
    // int f(int a, char b[], extern long c, int g(void), ...)
    auto param = [&](typehl *l, HlParam *next) {
        // Each record takes its successor as an argument, so the list is built from its end: the
        // ellipsis first, then g, c, b and a.
        auto *p = new HlParam();
        params.emplace_back(p);
        p->typehl = l;
        p->next = next;
        return p;
    };
    // The ellipsis is a record of its own without specifiers. It must end up as FF_VARIADIC in the
    // function's flags and not as a parameter, so five records give four declared parameters.
    HlParam *ellipsis = param(nullptr, nullptr);
    ellipsis->isEllipsis = 1;
    TypehlSpec *inner = spec(D_FUNCTION);
    inner->data.function.prototype = 1;
    HlParam *g = param(list({inner, spec(D_INT)}), ellipsis);
    HlParam *c = param(codes({D_EXTERN, D_LONG}), g);
    TypehlSpec *unsized = spec(D_ARRAY);
    HlParam *b = param(list({unsized, spec(D_CHAR)}), c);
    HlParam *a = param(codes({D_INT}), b);
    TypehlSpec *f = spec(D_FUNCTION);
    f->data.function.params = a;
    f->data.function.prototype = 1;
    Type *function = typeOf(list({f, spec(D_INT)}));

    EXPECT_EQ(function->data.func.flags, static_cast<uint32_t>(FF_PROTOTYPE | FF_VARIADIC));
    std::vector<const TypeParam *> declared;
    for (const TypeParam *p = function->data.func.params; p != nullptr; p = p->next)
        declared.push_back(p);
    // The size has to be asserted before the fixed indexes below are used, as a shorter list would
    // be read past its end.
    ASSERT_EQ(declared.size(), 4u);
    EXPECT_TRUE(isBasic(declared[0]->type, BT_INT, BF_SIGNED));
    EXPECT_EQ(declared[0]->storage, STORAGE_AUTO);
    ASSERT_EQ(declared[1]->type->type, POINTER_TYPE);  // char b[] is a pointer
    // An array type carries const, as the derivations test shows, but the pointer that replaces an
    // array parameter must not, or the parameter could not be assigned.
    EXPECT_EQ(declared[1]->type->qualifiers & Q_CONST, 0u);
    EXPECT_TRUE(isBasic(declared[1]->type->next, BT_CHAR, BF_SIGNED));
    // The extern on a parameter draws message 1164, yet the storage recorded for it is still
    // extern.
    EXPECT_EQ(declared[2]->storage, STORAGE_EXTERN);
    EXPECT_TRUE(printed("[1164]")) << output;
    ASSERT_EQ(declared[3]->type->type, POINTER_TYPE);  // a function parameter is a pointer
    EXPECT_EQ(declared[3]->type->location, RAM_LOC);
    EXPECT_EQ(declared[3]->type->next->type, FUNCTION_TYPE);

    // Parameters take the default local storage; a static parameter of a
    // pointed-to function becomes auto after error 1175.
    setDefaultLocalStorage(STORAGE_STATIC);
    // The same function specifier is translated twice, first as the declared function and then
    // behind a pointer, so only the position differs between the two results.
    TypehlSpec *h = spec(D_FUNCTION);
    h->data.function.params = param(codes({D_INT}), nullptr);
    Type *direct = typeOf(list({h, spec(D_VOID)}));
    EXPECT_EQ(direct->data.func.params->storage, STORAGE_STATIC);
    // Has to stand before the pointer case, because output keeps growing and the 1175 expected
    // there would make this check fail.
    EXPECT_FALSE(printed("[1175]"));
    Type *pointer = typeOf(list({spec(D_POINTER), h, spec(D_VOID)}));
    EXPECT_EQ(pointer->next->data.func.params->storage, STORAGE_AUTO);
    EXPECT_TRUE(printed("[1175]")) << output;
}

// Storage and linkage are two separate readings of one list. A register request is kept as auto
// storage, and a list without a storage word gives STORAGE_NONE with linkage 0, leaving the choice
// to the caller.
TEST_F(TypesTest, StorageClassesOfSpecifierLists)
{
    struct Case {
        std::initializer_list<int> codes;
        uint8_t storage;
        uint8_t linkage;
        uint32_t errors;
    };
    const Case cases[] = {
        {{D_INT}, STORAGE_NONE, 0, 0},
        {{D_EXTERN, D_INT}, STORAGE_EXTERN, EXTERNAL, 0},
        {{D_STATIC, D_INT}, STORAGE_STATIC, INTERNAL, 0},
        {{D_REGISTER, D_INT}, STORAGE_AUTO, INTERNAL, 0},
        {{D_AUTO, D_INT}, STORAGE_AUTO, INTERNAL, 0},
        // One fault, one error: the linkage is read from the same list.
        {{D_STATIC, D_EXTERN, D_INT}, STORAGE_EXTERN, EXTERNAL, 1},
    };
    for (const Case &c : cases) {
        resetDiagnostics();
        typehl *l = codes(c.codes);
        // Both functions read the same list within one count, so the conflicting case would show
        // two errors if each of them reported it.
        output += captured([&] {
            EXPECT_EQ(specifierStorage(l), c.storage);
            EXPECT_EQ(specifierLinkage(l), c.linkage);
        });
        EXPECT_EQ(getErrorCount(), c.errors);
    }
    EXPECT_TRUE(printed("[1160] conflicting storage classes specified")) << output;
    typehl *typedefList = codes({D_TYPEDEF, D_INT});
    // The throw is expected inside the lambda, so it is caught there and captured can still return
    // the message that was printed before the jump.
    output += captured([&] { EXPECT_THROW(specifierStorage(typedefList), ErrorJump); });
    EXPECT_TRUE(printed("unhandled typedef declaration")) << output;
}

// A field that does not fit in the rest of the current byte starts the next one. With a:5, a
// following b:4 would need 9 bits and moves to byte 1, while b:3 fills exactly 8 and stays at bit
// 5 of byte 0.
TEST_F(TypesTest, StructuresWithBitFieldsNeverCrossAByte)
{
    struct Expected {
        const char *name;
        int32_t offset;
        int32_t bitOffset;
        // Zero marks an ordinary member; the loop derives the expected isBitfield from it.
        int32_t bitWidth;
    };
    struct Case {
        const char *what;
        typehl *members;
        uint32_t size;
        std::vector<Expected> expected;
    };
    // In the last case a takes bits 0 to 1 of byte 1 and the unnamed field bits 2 to 4. The 4 bits
    // of b no longer fit after bit 5, so b opens byte 2. The long follows at offset 3 without
    // padding, giving 3 + 4 = 7 bytes.
    const Case cases[] = {
        {"unsigned a:3; char b; char c;",
         list({member("a", codes({D_UNSIGNED}), 3), member("b", codes({D_CHAR})),
               member("c", codes({D_CHAR}))}),
         3,
         {{"a", 0, 0, 3}, {"b", 1, 0, 0}, {"c", 2, 0, 0}}},
        {"int a:5; int b:4;", list({member("a", codes({D_INT}), 5), member("b", codes({D_INT}), 4)}), 2,
         {{"a", 0, 0, 5}, {"b", 1, 0, 4}}},
        {"int a:5; int b:3;", list({member("a", codes({D_INT}), 5), member("b", codes({D_INT}), 3)}), 1,
         {{"a", 0, 0, 5}, {"b", 0, 5, 3}}},
        {"char c; int a:2; unsigned :3; int b:4; long l;",
         list({member("c", codes({D_CHAR})), member("a", codes({D_INT}), 2),
               member(nullptr, codes({D_UNSIGNED}), 3), member("b", codes({D_INT}), 4),
               member("l", codes({D_LONG}))}),
         7,
         {{"c", 0, 0, 0}, {"a", 1, 0, 2}, {"", 1, 2, 3}, {"b", 2, 0, 4}, {"l", 3, 0, 0}}},
    };
    for (const Case &c : cases) {
        TagLayout *layout = layoutAggregate(STRUCT_TAG, c.members);
        EXPECT_EQ(layout->type, STRUCT_TAG);
        EXPECT_EQ(layout->size, c.size) << c.what;
        size_t i = 0;
        for (const TagMember *m = layout->data.su.members; m != nullptr; m = m->next, ++i) {
            // Stops before expected is read out of range when the layout has too many members; the
            // comparison of i after the loop catches too few.
            ASSERT_LT(i, c.expected.size()) << c.what;
            const Expected &e = c.expected[i];
            EXPECT_EQ(std::string(m->name != nullptr ? m->name : ""), e.name) << c.what;
            EXPECT_EQ(m->offset, e.offset) << c.what << " " << e.name;
            EXPECT_EQ(m->bitOffset, e.bitOffset) << c.what << " " << e.name;
            EXPECT_EQ(m->bitWidth, e.bitWidth) << c.what << " " << e.name;
            EXPECT_EQ(m->isBitfield, e.bitWidth != 0 ? 1u : 0u) << c.what << " " << e.name;
            if (m->isBitfield) {
                // An unnamed bit-field is named by the empty text.
                EXPECT_NE(m->name, nullptr) << c.what << " " << e.name;
                // The member's type is a char bit-field that keeps its signedness.
                EXPECT_EQ(m->type->data.basic.base, BT_CHAR);
                EXPECT_EQ(m->type->data.basic.isBitfield, 1u);
                EXPECT_EQ(static_cast<int32_t>(m->type->data.basic.bitOffset), e.bitOffset);
                EXPECT_EQ(sizeofType(m->type), 1u);
            }
        }
        EXPECT_EQ(i, c.expected.size()) << c.what;
    }
    EXPECT_EQ(getErrorCount() + getWarningCount(), 0u);
}

// Members of the largest size a type may take, 257 of them: the offsets pass
// 31 bits and the size 32. They stay at the largest offset and size instead of
// wrapping round to small ones, and the structure is error 1306 once.
TEST_F(TypesTest, OversizedStructuresKeepTheLargestOffsetsInsteadOfWrapping)
{
    // The sum is 257 * 16777215 = 4311744255 bytes, and the closing char makes it 4311744256, just
    // above the 4294967296 that 32 bits can count.
    std::vector<TypehlSpec *> members;
    for (int i = 0; i < 257; ++i) {
        TypehlSpec *array = spec(D_ARRAY);
        // The length needs 24 bits, so the constant is an unsigned long, unlike the byte constants
        // that arrayOf makes.
        array->data.array.size = hlConst(ULONG_TYPE, 0xFFFFFFu);
        members.push_back(member(("m" + std::to_string(i)).c_str(), list({array, spec(D_CHAR)})));
    }
    members.push_back(member("c", codes({D_CHAR})));
    TagLayout *layout = nullptr;
    const typehl *memberList = list(members);
    output = captured([&] { layout = layoutAggregate(STRUCT_TAG, memberList); });
    std::vector<int32_t> offsets;
    for (const TagMember *m = layout->data.su.members; m != nullptr; m = m->next)
        offsets.push_back(m->offset);
    ASSERT_EQ(offsets.size(), 258u);
    EXPECT_EQ(offsets[1], 0xFFFFFF);
    // 128 * 16777215 is 2147483520, the last offset that still fits in a signed 32-bit number. One
    // more member would give 2164260735, so from index 129 on the offset stays at INT32_MAX.
    EXPECT_EQ(offsets[128], 128 * 0xFFFFFF);
    EXPECT_EQ(offsets[129], INT32_MAX);
    EXPECT_EQ(offsets[257], INT32_MAX);
    EXPECT_EQ(layout->size, 0xFFFFFFFFu);
    EXPECT_EQ(getErrorCount(), 1u);
    // The message gives the true sum although the size field is held at its maximum, so the total
    // must be kept in more than 32 bits.
    EXPECT_NE(output.find("Error [1306] structure of 4311744256 bytes too large"), std::string::npos) << output;
}

// A member that cannot be laid out is reported once and dropped, and the rest of the structure
// stays usable: only a remains, and the size is its single byte.
TEST_F(TypesTest, MembersThatAreLeftOut)
{
    struct Case {
        const char *what;
        TypehlSpec *bad;
        const char *number;
    };
    // Names a tag that this test never defines, so the member's size cannot be known.
    TypehlSpec *incomplete = spec(D_STRUCT);
    incomplete->data.sue.tag = text("later");
    const Case cases[] = {
        {"a float bit-field", member("f", codes({D_FLOAT}), 3), "[1170] non-integral type bitfield detected"},
        {"an unnamed member", member(nullptr, codes({D_INT})), "[1169] anonymous members allowed in unions only"},
        {"an incomplete structure", member("s", list({incomplete})), "[1165] reference to incomplete tag 'later'"},
    };
    for (const Case &c : cases) {
        resetDiagnostics();
        output.clear();
        TagLayout *layout = nullptr;
        output = captured([&] {
            layout = layoutAggregate(STRUCT_TAG, list({member("a", codes({D_CHAR})), c.bad}));
        });
        EXPECT_TRUE(printed(c.number)) << c.what << ": " << output;
        EXPECT_EQ(getErrorCount(), 1u) << c.what;
        EXPECT_EQ(memberNames(layout), (std::vector<std::string>{"a"})) << c.what;
        EXPECT_EQ(layout->size, 1u) << c.what;
    }
}

// The field x shows how much room w really took. A width cut to 8 fills byte 0, so x lands at
// offset 1, bit 0; a width taken as 1 leaves x at bit 1 of the same byte.
TEST_F(TypesTest, BitFieldWidthsOutOfRangeKeepTheMember)
{
    // A width above 8 is cut to 8, a negative one taken as 1: the member stays
    // (its uses draw no further error) and the next one follows it.
    struct Case {
        const char *what;
        uint8_t code;
        // The raw bits of the width, read according to code. As an int, 0xFED4 is 65236 - 65536 =
        // -300, while 0xFFFF as an unsigned int is 65535 and therefore too wide, not negative.
        uint32_t word;
        const char *message;
        int32_t width;
        int32_t nextOffset;
        int32_t nextBitOffset;
    };
    const Case cases[] = {
        {"int w:9", UCHAR_TYPE, 9, "Error [1171] bitfield width greater than 8 detected", 8, 1, 0},
        {"int w:0xFFFF", UINT_TYPE, 0xFFFF, "Error [1171] bitfield width greater than 8 detected", 8, 1, 0},
        {"int w:-1", CHAR_TYPE, 0xFF, "Error [1177] negative bitfield width detected", 1, 0, 1},
        {"int w:-300", INT_TYPE, 0xFED4, "Error [1177] negative bitfield width detected", 1, 0, 1},
        {"int w:-1 of 24 bits", SHORTLONG_TYPE, 0xFFFFFFFF, "Error [1177] negative bitfield width detected", 1, 0, 1},
        {"int w:-1L", LONG_TYPE, 0xFFFFFFFF, "Error [1177] negative bitfield width detected", 1, 0, 1},
    };
    for (const Case &c : cases) {
        resetDiagnostics();
        TypehlSpec *wide = member("w", codes({D_INT}), 0);
        // Replaces the width that member set, because the case needs its own type code and bits.
        wide->data.member.width = hlConst(c.code, c.word);
        TagLayout *layout = nullptr;
        output = captured([&] {
            layout = layoutAggregate(STRUCT_TAG, list({wide, member("x", codes({D_INT}), 1)}));
        });
        EXPECT_TRUE(printed(c.message)) << c.what << ": " << output;
        EXPECT_EQ(getErrorCount(), 1u) << c.what;
        // Asserted and not just expected, since the lines below follow next to the second member.
        ASSERT_EQ(memberNames(layout), (std::vector<std::string>{"w", "x"})) << c.what;
        EXPECT_EQ(layout->data.su.members->bitWidth, c.width) << c.what;
        EXPECT_EQ(layout->data.su.members->next->offset, c.nextOffset) << c.what;
        EXPECT_EQ(layout->data.su.members->next->bitOffset, c.nextBitOffset) << c.what;
        // The structure ends with the byte that holds x, so its size is one more than the offset
        // of x.
        EXPECT_EQ(layout->size, static_cast<uint32_t>(c.nextOffset + 1)) << c.what;
    }
}

// Both unions are written against alphabetical order and with the larger member first, so sorting
// by name or by rising size would show. The size is that of the largest member: 4 for the long, 2
// for the int.
TEST_F(TypesTest, UnionsKeepTheirMembersInDeclarationOrder)
{
    TagLayout *longFirst = layoutAggregate(UNION_TAG, list({member("l", codes({D_LONG})), member("c", codes({D_CHAR}))}));
    EXPECT_EQ(longFirst->type, UNION_TAG);
    EXPECT_EQ(longFirst->size, 4u);
    // The first declared member is the one an initializer sets.
    EXPECT_EQ(memberNames(longFirst), (std::vector<std::string>{"l", "c"}));
    TagLayout *zFirst = layoutAggregate(UNION_TAG, list({member("z", codes({D_INT})), member("a", codes({D_CHAR}))}));
    EXPECT_EQ(zFirst->size, 2u);
    EXPECT_EQ(memberNames(zFirst), (std::vector<std::string>{"z", "a"}));
    for (const TagMember *m = zFirst->data.su.members; m != nullptr; m = m->next)
        EXPECT_EQ(m->offset, 0);
}

TEST_F(TypesTest, UnionBitFieldsTakeTheLowBitsOfTheFirstByteAndAreCheckedAsInStructures)
{
    TagLayout *layout = layoutAggregate(
        UNION_TAG, list({member("a", codes({D_UNSIGNED, D_CHAR})), member("b", codes({D_UNSIGNED}), 4),
                         member("s", codes({D_INT}), 3)}));
    EXPECT_EQ(layout->size, 1u);
    EXPECT_EQ(memberNames(layout), (std::vector<std::string>{"a", "b", "s"}));
    // Starts at the second member because the first is an ordinary unsigned char and would fail
    // the bit-field checks.
    const TagMember *b = layout->data.su.members->next;
    for (const TagMember *m = b; m != nullptr; m = m->next) {
        EXPECT_EQ(m->isBitfield, 1u) << m->name;
        EXPECT_EQ(m->offset, 0) << m->name;
        EXPECT_EQ(m->bitOffset, 0) << m->name;
        EXPECT_EQ(m->type->data.basic.isBitfield, 1u) << m->name;
        EXPECT_EQ(m->type->data.basic.base, BT_CHAR) << m->name;
        EXPECT_EQ(sizeofType(m->type), 1u) << m->name;
    }
    EXPECT_EQ(b->bitWidth, 4);
    EXPECT_EQ(b->next->bitWidth, 3);
    EXPECT_EQ(getErrorCount() + getWarningCount(), 0u);

    struct Case {
        const char *what;
        TypehlSpec *field;
        const char *message;
        std::vector<std::string> names;
        // Zero means that the field was dropped and only c is left, so there is no second member
        // whose width could be read.
        int32_t width;  // of the last member kept
    };
    TypehlSpec *wide = member("w", codes({D_UNSIGNED}), 0);
    wide->data.member.width = hlConst(UCHAR_TYPE, 20);
    // A width that is too large is cut to 8 and the field kept, but a non-integral type or a zero
    // width removes the field. The size is one byte in each case, because c alone already needs
    // it.
    const Case cases[] = {
        {"unsigned w:20", wide, "Error [1171] bitfield width greater than 8 detected", {"c", "w"}, 8},
        {"float f:2", member("f", codes({D_FLOAT}), 2), "Error [1170] non-integral type bitfield detected", {"c"}, 0},
        {"int z:0", member("z", codes({D_INT}), 0), "Error [1176] bitfield 'z' of zero width detected", {"c"}, 0},
    };
    for (const Case &c : cases) {
        resetDiagnostics();
        output = captured([&] { layout = layoutAggregate(UNION_TAG, list({member("c", codes({D_CHAR})), c.field})); });
        EXPECT_TRUE(printed(c.message)) << c.what << ": " << output;
        EXPECT_EQ(getErrorCount(), 1u) << c.what;
        EXPECT_EQ(memberNames(layout), c.names) << c.what;
        EXPECT_EQ(layout->size, 1u) << c.what;
        if (c.width != 0) {
            EXPECT_EQ(layout->data.su.members->next->bitWidth, c.width) << c.what;
        }
    }
}

// One type has to hold every value, and signed is preferred where both would do: 100 gives char
// although its constant is unsigned. For -1 and 200, char is too small and unsigned char has no
// -1, so int is taken; -1 and 40000 pass the 32767 of int and need the 24-bit type.
TEST_F(TypesTest, EnumerationsTakeTheSmallestIntegerThatHoldsTheirValues)
{
    struct Case {
        const char *what;
        std::vector<std::pair<uint8_t, uint32_t>> values;  // code and word of each "= value"
        uint8_t code;
        bool warns2069;
    };
    const Case cases[] = {
        {"A = -1, B = 200", {{CHAR_TYPE, 0xFF}, {UCHAR_TYPE, 200}}, INT_TYPE, false},
        {"A = -1", {{CHAR_TYPE, 0xFF}}, CHAR_TYPE, false},
        {"A = 40000", {{UINT_TYPE, 40000}}, UINT_TYPE, false},
        {"A = -1, B = 0xFFFFFFFF", {{CHAR_TYPE, 0xFF}, {ULONG_TYPE, 0xFFFFFFFF}}, ULONG_TYPE, true},
        {"A = -1000", {{INT_TYPE, 0xFC18}}, INT_TYPE, false},
        {"A = 100", {{UCHAR_TYPE, 100}}, CHAR_TYPE, false},
        {"A = -1, B = 40000", {{CHAR_TYPE, 0xFF}, {UINT_TYPE, 40000}}, SHORTLONG_TYPE, false},
        {"A = 0x1000000", {{LONG_TYPE, 0x1000000}}, LONG_TYPE, false},
    };
    // Counts on across the cases so that each enumerator gets a new name. Enumerators are entered
    // as symbols, and a repeated name with another value would be error 1172.
    int serial = 0;
    for (const Case &c : cases) {
        resetDiagnostics();
        HlEnumerator *first = nullptr;
        // Points at the link to fill next, so the records are chained in declaration order without
        // a special case for the first.
        HlEnumerator **last = &first;
        for (const auto &v : c.values) {
            enumeratorRecords.emplace_back();
            // The address is linked into the chain and used after later records are added, so
            // enumeratorRecords must be a container that does not move its elements when it grows.
            HlEnumerator *e = &enumeratorRecords.back();
            e->name = text(("E" + std::to_string(serial++)).c_str());
            e->value = hlConst(v.first, v.second);
            *last = e;
            last = &e->next;
        }
        TagLayout *layout = nullptr;
        output = captured([&] { layout = layoutEnum(first); });
        EXPECT_EQ(layout->type, ENUM_TAG);
        ASSERT_NE(layout->data.en.intType, nullptr);
        // Only the type code of this constant matters; its value 0 is a filler for turning the
        // expected code into a type to compare with.
        ConstValue probe = makeConstValue(c.code, 0);
        EXPECT_TRUE(typesCompatible(layout->data.en.intType, typeFromConstCode(probe), 0)) << c.what;
        EXPECT_EQ(layout->size, static_cast<uint32_t>(constTypeBits(c.code) / 8)) << c.what;
        EXPECT_EQ(printed("[2069] enumeration value exceeds maximum range"), c.warns2069) << c.what;
        for (const TagEnumerator *e = layout->data.en.list; e != nullptr; e = e->next) {
            // Enumerators are converted to the common type and do not keep the type of their own
            // constant: in the first case both become int, though they were written as char and
            // unsigned char.
            EXPECT_EQ(e->sym->enumValue.type, c.code) << c.what;
            EXPECT_TRUE(typesCompatible(e->sym->data.var.type, typeFromConstCode(probe), 0)) << c.what;
        }
    }
}

// An enumerator without a value takes the previous one plus one, and the first starts at 0, so X,
// Y = 5, Z gives 0, 5, 6.
TEST_F(TypesTest, EnumeratorsCountOnFromTheLastValue)
{
    // enum { X, Y = 5, Z }
    TagLayout *layout = layoutEnum(enumerators({{"X", nullptr}, {"Y", hlConst(UCHAR_TYPE, 5)}, {"Z", nullptr}}));
    std::vector<int32_t> values;
    for (const TagEnumerator *e = layout->data.en.list; e != nullptr; e = e->next) {
        EXPECT_EQ(e->sym->isEnumConst & 1, 1u);
        // Layout also enters the enumerators in the current scope, and the lookup must return the
        // very symbol that the tag's list holds.
        EXPECT_EQ(lookupSymbol(e->sym->name, LOOKUP_CURRENT), e->sym);
        values.push_back(const_int_value(e->sym->enumValue));
    }
    EXPECT_EQ(values, (std::vector<int32_t>{0, 5, 6}));

    // The same enumerator again must keep its value: 1172 otherwise.
    output = captured([&] { layoutEnum(enumerators({{"Y", hlConst(UCHAR_TYPE, 6)}})); });
    EXPECT_TRUE(printed("[1172] enumeration value of 'Y' does not match previous")) << output;
    // Clears the 1172 just counted, so that the zero below speaks only for the repeated Y with its
    // old value 5.
    resetDiagnostics();
    output = captured([&] { layoutEnum(enumerators({{"Y", hlConst(UCHAR_TYPE, 5)}})); });
    EXPECT_EQ(getErrorCount(), 0u) << output;
}

// The clash must be reported without touching the variable: the name still finds the same entry,
// with the same type pointer and no mark of an enumeration constant.
TEST_F(TypesTest, AnEnumeratorCannotRedeclareAVariable)
{
    // int A; enum E { A };
    SymtblEntry *variable = insertVariable("A", getPredefinedType(PREDEF_INT), EXTERNAL, STORAGE_NONE, 0);
    Type *before = variable->data.var.type;
    TypehlSpec *e = enumeration("E", enumerators({{"A", nullptr}}));
    typeOf(list({e}));
    EXPECT_TRUE(printed("Error [1109] type mismatch in redeclaration of 'A'")) << output;
    EXPECT_EQ(lookupSymbol("A", LOOKUP_ALL), variable);
    EXPECT_EQ(variable->data.var.type, before);
    EXPECT_EQ(variable->isEnumConst, 0u);
}

TEST_F(TypesTest, TagsAreDeclaredCompletedAndReferenced)
{
    // struct s { int a; struct s *next; } and a later reference to it.
    TypehlSpec *self = aggregate(D_STRUCT, "s", nullptr);
    typehl *members = list({member("a", codes({D_INT})), member("next", list({spec(D_POINTER), self}))});
    Type *defined = typeOf(list({aggregate(D_STRUCT, "s", members)}));
    ASSERT_EQ(defined->type, SUE_TYPE);
    SymtblEntry *tag = lookupTag("s", 1);
    ASSERT_NE(tag, nullptr);
    EXPECT_EQ(defined->data.sue.tag, tag);
    EXPECT_EQ(defined->data.sue.type, tag->data.tag.layout);
    // An int of 2 bytes and a data pointer of 2 bytes.
    EXPECT_EQ(sizeofType(defined), 4u);
    const TagMember *next = defined->data.sue.type->data.su.members->next;
    EXPECT_EQ(sizeofType(next->type->next), 4u);  // through the tag's layout

    Type *reference = typeOf(list({aggregate(D_STRUCT, "s", nullptr)}));
    // A reference shares the layout held by the tag instead of getting a copy, so pointers to it
    // can be compared.
    EXPECT_EQ(reference->data.sue.type, tag->data.tag.layout);

    // A forward declaration is completed in its scope.
    Type *forward = typeOf(list({aggregate(D_UNION, "u", nullptr)}));
    // Before completion the type has a tag but no layout; the same holds for the tag entry checked
    // below.
    EXPECT_EQ(forward->data.sue.type, nullptr);
    SymtblEntry *u = lookupTag("u", 1);
    ASSERT_NE(u, nullptr);
    EXPECT_EQ(u->data.tag.layout, nullptr);
    typeOf(list({aggregate(D_UNION, "u", list({member("x", codes({D_LONG}))}))}));
    ASSERT_NE(u->data.tag.layout, nullptr);
    // This type was made before the union had members, yet it now gives the size of the long, so
    // completing the tag also serves types that already refer to it.
    EXPECT_EQ(sizeofType(forward), 4u);

    // An untagged structure has its layout and no tag.
    Type *anonymous = typeOf(list({aggregate(D_STRUCT, nullptr, list({member("c", codes({D_CHAR}))}))}));
    EXPECT_EQ(anonymous->data.sue.tag, nullptr);
    EXPECT_EQ(sizeofType(anonymous), 1u);
    EXPECT_EQ(getErrorCount() + getWarningCount(), 0u) << output;
}

TEST_F(TypesTest, EnumerationTypesDeclareAsTheirIntegerType)
{
    // enum E { A = 200 } x; rom enum E y;
    TypehlSpec *definition = enumeration("E", enumerators({{"A", hlConst(UCHAR_TYPE, 200)}}));
    Type *x = typeOf(list({definition}));
    // 200 is above the 127 of a signed char, so the enumeration becomes unsigned char, which has
    // no BF_SIGNED.
    EXPECT_TRUE(isBasic(x, BT_CHAR, 0));
    EXPECT_EQ(x->location, RAM_LOC);
    Type *y = typeOf(list({spec(D_ROM), enumeration("E", nullptr)}));
    EXPECT_TRUE(isBasic(y, BT_CHAR, 0));
    EXPECT_EQ(y->location, ROM_LOC);
    // Checked a second time because y was made from the same enumeration: the rom of y must go
    // into a type of its own and not into the record that x uses.
    EXPECT_EQ(x->location, RAM_LOC);

    typeOf(list({enumeration("Unknown", nullptr)}));
    EXPECT_TRUE(printed("[1168] reference to undefined enumeration tag 'Unknown'")) << output;
}

TEST_F(TypesTest, ArrayLengthsAreConstantExpressions)
{
    Type *a = typeOf(list({arrayOf(4), spec(D_CHAR)}));
    EXPECT_EQ(a->data.array.count, 4u);
    EXPECT_EQ(sizeofType(a), 4u);
    // The result is a tree that the caller has to release. A null expression gives a null result,
    // as checked below, so an absent length needs no test before the call.
    PcodellNode *n = translateConstExpr(hlConst(INT_TYPE, 300));
    EXPECT_EQ(n->opcode, I_CNST16);
    EXPECT_EQ(const_uint_value(n->data.expr.cnst.value), 300u);
    freePcodellTree(n);
    EXPECT_EQ(translateConstExpr(nullptr), nullptr);
    // ?: translates only the branch that its constant condition selects.
    HlNode *choice = hl(H_COND, hlConst(CHAR_TYPE, 0), hl(H_CONDSEP, hlIdent("never"), hlConst(CHAR_TYPE, 9)));
    PcodellNode *chosen = translateConstExpr(choice);
    EXPECT_EQ(const_int_value(chosen->data.expr.cnst.value), 9);
    freePcodellTree(chosen);
    // && of constants folds; an increment is no constant expression, and
    // the operands translated before it are released.
    PcodellNode *both = translateConstExpr(hl(H_LAND, hlConst(CHAR_TYPE, 1), hlConst(CHAR_TYPE, 2)));
    EXPECT_EQ(const_int_value(both->data.expr.cnst.value), 1);
    freePcodellTree(both);
    output = captured([&] {
        // The fault sits at the innermost operand of 1 + (2 * ++1), so the constants 1 and 2
        // already have nodes when it is found. Both enclosing operators have to give up without a
        // second error, and the count of live nodes at the end shows whether their operands were
        // released.
        PcodellNode *bad = translateConstExpr(
            hl(H_ADD, hlConst(CHAR_TYPE, 1), hl(H_MUL, hlConst(CHAR_TYPE, 2), hl(H_PREINC, hlConst(CHAR_TYPE, 1)))));
        freePcodellTree(bad);
    });
    EXPECT_TRUE(printed("Error [1219] integer constant expected")) << output;
    EXPECT_EQ(getErrorCount(), 1u);
    EXPECT_EQ(countLivePcodellNodes(), 0u);
}

// The type code decides how the bits are read: 0xFF as a char is -1 and refused, while 255 as an
// unsigned char stays. As an int, 0xFF38 is 65336 - 65536 = -200.
TEST_F(TypesTest, ArraySizesBelowOneAreRefused)
{
    // Zero would read as an array of unknown size ([]); a negative size as a
    // large unsigned one. Both are error 1178 and give one element; a size
    // that only reads large (an unsigned 255 or 0xFFFF) stays.
    struct Case {
        const char *what;
        uint8_t code;
        uint32_t word;
        uint32_t count;
    };
    const Case cases[] = {
        {"[0]", UCHAR_TYPE, 0, 1},
        {"[-1]", CHAR_TYPE, 0xFF, 1},
        {"[-200]", INT_TYPE, 0xFF38, 1},
        {"[-1] of 24 bits", SHORTLONG_TYPE, 0xFFFFFFFF, 1},
        {"[-1L]", LONG_TYPE, 0xFFFFFFFF, 1},
        {"[0L]", LONG_TYPE, 0, 1},
        {"[255]", UCHAR_TYPE, 255, 255},
        {"[0xFFFF]", UINT_TYPE, 0xFFFF, 0xFFFF},
        {"[127]", CHAR_TYPE, 127, 127},
    };
    for (const Case &c : cases) {
        resetDiagnostics();
        output.clear();
        TypehlSpec *array = spec(D_ARRAY);
        array->data.array.size = hlConst(c.code, c.word);
        Type *type = typeOf(list({array, spec(D_CHAR)}));
        EXPECT_EQ(type->data.array.count, c.count) << c.what;
        // Works only as long as no accepted case has the length 1, because that is also the count
        // a refused array gets.
        const bool refused = c.count == 1;
        EXPECT_EQ(printed("Error [1178] zero or negative array size detected"), refused) << c.what << ": " << output;
        EXPECT_EQ(getErrorCount(), refused ? 1u : 0u) << c.what;
    }
}

TEST_F(TypesTest, LongConstantChainsAreTranslatedWithoutDeepRecursion)
{
    // 1+1+...+1 nests as deep as it has terms (on the left); so do a chain
    // of commas (no part of a constant expression: one error for the chain)
    // and the branch a constant ?: selects.
    const uint32_t terms = 200000;
    struct Case {
        int opcode;
        bool inCondition;
        int32_t expected;
    };
    for (const Case &c : {Case{H_ADD, false, 200000}, Case{H_SUB, false, 1 - 199999},
                          Case{H_COMMA, false, 1}, Case{H_ADD, true, 200000}}) {
        resetDiagnostics();
        // The terms are long because the sum 200000 does not fit in 16 bits.
        HlNode *chain = hlConst(LONG_TYPE, 1);
        // Starts at 1 because the chain already holds one term, so 199999 operators are added.
        // Subtraction therefore ends at 1 - 199999 = -199998.
        for (uint32_t i = 1; i < terms; ++i)
            chain = hl(c.opcode, chain, hlConst(LONG_TYPE, 1));
        if (c.inCondition)
            chain = hl(H_COND, hl(H_ADD, hlConst(CHAR_TYPE, 1), hlConst(CHAR_TYPE, 1)),
                       hl(H_CONDSEP, chain, hlIdent("never")));
        PcodellNode *value = nullptr;
        const std::string out = captured([&] { value = translateConstExpr(chain); });
        ASSERT_TRUE(isPcodellConstant(value)) << c.opcode;
        EXPECT_EQ(const_int_value(value->data.expr.cnst.value), c.expected) << c.opcode;
        // Compares the whole text, so one error per comma, or any message for the other chains,
        // would fail here.
        EXPECT_EQ(out, c.opcode == H_COMMA ? "Error [1219] integer constant expected\n" : "") << c.opcode;
        freePcodellTree(value);
    }
    EXPECT_EQ(countLivePcodellNodes(), 0u);
}

TEST_F(TypesTest, PredefinedTypesAndVoidSym)
{
    struct Case {
        PredefinedType which;
        uint32_t size;
    };
    // The three floating types share one size of 4 bytes, and void has size 0.
    const Case cases[] = {
        {PREDEF_LONG_DOUBLE, 4}, {PREDEF_DOUBLE, 4}, {PREDEF_FLOAT, 4}, {PREDEF_LONG, 4},
        {PREDEF_SHORT_LONG, 3},  {PREDEF_SHORT, 2},  {PREDEF_INT, 2},   {PREDEF_PLAIN_CHAR, 1},
        {PREDEF_UNSIGNED_CHAR, 1}, {PREDEF_VOID, 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(sizeofType(getPredefinedType(c.which)), c.size) << c.which;
    const Type *implicit = getPredefinedType(PREDEF_IMPLICIT_FUNCTION);
    ASSERT_EQ(implicit->type, FUNCTION_TYPE);
    EXPECT_EQ(implicit->location, ROM_LOC);
    // The implicit function type carries no qualifier, unlike the interrupt function type below,
    // which is const.
    EXPECT_EQ(implicit->qualifiers, 0u);
    EXPECT_TRUE(isBasic(implicit->next, BT_INT, BF_SIGNED));
    EXPECT_EQ(implicit->next->location, RAM_LOC);
    const Type *interrupt = getPredefinedType(PREDEF_INTERRUPT_FUNCTION);
    EXPECT_EQ(interrupt->qualifiers, static_cast<uint32_t>(Q_CONST));
    EXPECT_TRUE(isBasic(interrupt->next, BT_VOID, 0));

    // The test does not declare this symbol itself; it has to be there already when the lookup
    // runs.
    SymtblEntry *voidSym = lookupSymbol("__VoidSym", LOOKUP_ALL);
    ASSERT_NE(voidSym, nullptr);
    EXPECT_EQ(voidSym->data.var.linkage, EXTERNAL);
    EXPECT_EQ(voidSym->storage, STORAGE_EXTERN);
    EXPECT_EQ(voidSym->data.var.type->location, RAM_LOC);
    EXPECT_EQ(voidSym->data.var.type->range, FAR_RANGE);

    struct Signed {
        uint32_t size;
        uint8_t base;
        uint32_t flags;
    };
    // Sizes 1 to 4 each have a signed type of exactly that size. A size without one, such as 7,
    // gives long.
    const Signed sizes[] = {{1, BT_CHAR, BF_SIGNED}, {2, BT_INT, BF_SIGNED}, {3, BT_INT, BF_SIGNED | BF_SHORT | BF_LONG},
                            {4, BT_INT, BF_SIGNED | BF_LONG}, {7, BT_INT, BF_SIGNED | BF_LONG}};
    for (const Signed &s : sizes) {
        Type *t = signedTypeOfSize(s.size);
        EXPECT_TRUE(isBasic(t, s.base, s.flags)) << s.size;
        // The result must be a separate record even for size 2, where it equals the predefined int
        // in content, so changing it cannot alter the shared type.
        EXPECT_NE(t, getPredefinedType(PREDEF_INT));
    }
}

} // namespace
