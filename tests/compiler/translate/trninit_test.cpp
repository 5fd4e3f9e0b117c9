// Initial values of static objects: one item per byte, little-endian, with
// brace elision, padding, bit-fields packed into their byte, address
// constants, strings, and the diagnostics of malformed initializers.
#include <cstring>

#include "interhl.h"
#include "objects_fixture.h"
#include "targetfloat.h"

namespace {

// A string literal's identifier node for the characters, NULs included.
PcodellNode *literalOf(const std::string &text)
{
    std::string copy = text;
    return translateStringLiteral(HlString{&copy[0], static_cast<uint32_t>(copy.size()), false},
                                  makeSourcePos(1, "t.c"));
}

class InitTest : public ObjectsTest {
protected:
    // The initial values a file-scope object gets from the items.
    std::string initialBytes(Type *type, InitItem *init, const char *name = "x")
    {
        SymtblEntry *sym = declare(name, type, init);
        return sym != nullptr ? bytesOf(sym->idata) : "(refused)";
    }

    Type *bitfieldStruct()
    {
        // struct S { unsigned a:3; unsigned b:5; char c; }
        return aggregateType(D_STRUCT, "S",
                             {{"a", {D_UNSIGNED}, 3}, {"b", {D_UNSIGNED}, 5}, {"c", {D_CHAR}, -1}});
    }
};

TEST_F(InitTest, ScalarsAndArraysAreLittleEndianBytes)
{
    struct Case {
        const char *what;
        Type *type;
        InitItem *init;
        const char *bytes;
    };
    const Case cases[] = {
        {"int 0x1234", intType(), item(intConstant(0x1234)), "34 12"},
        {"long -2", intOfSize(4, true), item(intConstant(-2)), "fe ff ff ff"},
        {"short long 0x010203", intOfSize(3, true), item(intConstant(0x010203)), "03 02 01"},
        {"char from int (narrowed)", charType(), item(intConstant(0x1FF)), "ff"},
        {"a scalar in braces", intType(), items({item(intConstant(7))}), "07 00"},
        {"int[4] = {1, 2}", arrayOf(intType(), 4), ints({1, 2}), "01 00 02 00 00 00 00 00"},
        {"int[2][2] = {1, 2, 3}", arrayOf(arrayOf(intType(), 2), 2), ints({1, 2, 3}),
         "01 00 02 00 03 00 00 00"},
        {"int[2][2] = {{1}, {3}}", arrayOf(arrayOf(intType(), 2), 2),
         items({ints({1}), ints({3})}), "01 00 00 00 03 00 00 00"},
        {"char[3] = {9}", arrayOf(charType(), 3), ints({9}), "09 00 00"},
    };
    int n = 0;
    for (const Case &c : cases) {
        output.clear();
        std::string name = "x" + std::to_string(n++);
        EXPECT_EQ(initialBytes(c.type, c.init, name.c_str()), c.bytes) << c.what;
        EXPECT_EQ(getErrorCount(), 0u) << c.what << ": " << output;
        resetDiagnostics();
    }
}

TEST_F(InitTest, FloatsAreStoredInTheTargetLayout)
{
    // 1.5 is 0x3FC00000: exponent 0x7F to the top byte, sign to bit 23.
    EXPECT_EQ(ieeeToTargetFloat(0x3FC00000u), 0x7F400000u);
    EXPECT_EQ(ieeeToTargetFloat(0xBF800000u), 0x7F800000u);  // -1.0
    EXPECT_EQ(ieeeToTargetFloat(0x00000000u), 0x00000000u);
    EXPECT_EQ(ieeeToTargetFloat(0x80000000u), 0x00800000u);  // -0.0 keeps its sign
    EXPECT_EQ(ieeeToTargetFloat(0x7F7FFFFFu), 0xFE7FFFFFu);  // the largest finite

    EXPECT_EQ(initialBytes(floatType(), item(floatConstant(1.5f)), "f"), "00 00 40 7f");
    // An integer value is converted to the float first.
    EXPECT_EQ(initialBytes(floatType(), item(intConstant(-1)), "g"), "00 00 80 7f");
}

TEST_F(InitTest, StructuresPackBitfieldsAndPadLeftOverMembers)
{
    EXPECT_EQ(initialBytes(bitfieldStruct(), ints({1, 2, 3}), "s"), "11 03");
    // Values wider than a bit-field are cut to its width.
    EXPECT_EQ(initialBytes(bitfieldStruct(), ints({0xF, 0xFF, 1}), "t"), "ff 01");
    EXPECT_EQ(initialBytes(bitfieldStruct(), ints({5}), "u"), "05 00");

    // struct P { char a; int b; } p[2] = {1, 2, 3}: braces left out.
    Type *pair = aggregateType(D_STRUCT, "P", {{"a", {D_CHAR}, -1}, {"b", {D_INT}, -1}});
    EXPECT_EQ(initialBytes(arrayOf(pair, 2), ints({1, 2, 3}), "p"), "01 02 00 03 00 00");
    EXPECT_EQ(initialBytes(arrayOf(pair, 2), items({ints({1}), ints({3, 4})}), "q"),
              "01 00 00 03 04 00");
    EXPECT_EQ(getErrorCount(), 0u) << output;
}

TEST_F(InitTest, UnnamedBitfieldsTakeNoValue)
{
    // struct { unsigned a:2; unsigned :3; unsigned b:3; } = {1, 7}
    Type *type = aggregateType(D_STRUCT, "U",
                               {{"a", {D_UNSIGNED}, 2}, {nullptr, {D_UNSIGNED}, 3}, {"b", {D_UNSIGNED}, 3}});
    EXPECT_EQ(initialBytes(type, ints({1, 7})), "e1");
    EXPECT_EQ(getErrorCount(), 0u) << output;
}

TEST_F(InitTest, UnionsInitialiseTheirFirstMemberAndFillTheRest)
{
    // Whichever of the two the layout puts first, the value fills its
    // lowest byte and zeros fill the union up to its size.
    Type *type = aggregateType(D_UNION, "V", {{"l", {D_LONG}, -1}, {"c", {D_CHAR}, -1}});
    EXPECT_EQ(initialBytes(type, ints({5}), "v"), "05 00 00 00");
    EXPECT_EQ(initialBytes(type, item(intConstant(5)), "w"), "05 00 00 00");
    EXPECT_EQ(getErrorCount(), 0u) << output;
}

TEST_F(InitTest, StringsInitialiseCharacterArrays)
{
    struct Case {
        const char *what;
        std::string text;
        uint32_t count;
        bool braced;
        const char *bytes;
        uint32_t countAfter;
    };
    const std::string nul("a\0b", 3);
    const Case cases[] = {
        {"char s[] = \"ab\"", "ab", 0, false, "61 62 00", 3},
        {"char s[] = {\"ab\"}", "ab", 0, true, "61 62 00", 3},
        {"char s[2] = \"ab\": no room for the zero", "ab", 2, false, "61 62", 2},
        {"char s[5] = \"ab\"", "ab", 5, false, "61 62 00 00 00", 5},
        // Characters after a NUL are the literal's as much as any other.
        {"char s[] = \"a\\0b\"", nul, 0, false, "61 00 62 00", 4},
        {"char s[3] = \"a\\0b\"", nul, 3, false, "61 00 62", 3},
        {"char s[6] = \"a\\0b\"", nul, 6, true, "61 00 62 00 00 00", 6},
    };
    int n = 0;
    for (const Case &c : cases) {
        PcodellNode *literal = literalOf(c.text);
        SymtblEntry *string = literal->data.expr.sym;
        InitItem *init = c.braced ? items({item(literal)}) : item(literal);
        std::string name = "s" + std::to_string(n++);
        Type *type = arrayOf(charType(), c.count);
        SymtblEntry *sym = declare(name.c_str(), type, init);
        ASSERT_NE(sym, nullptr);
        EXPECT_EQ(bytesOf(sym->idata), c.bytes) << c.what;
        EXPECT_EQ(sym->data.var.type->data.array.count, c.countAfter) << c.what;
        // The characters are copied; the literal is no longer used.
        EXPECT_EQ(string->refCount, 0u) << c.what;
    }
    EXPECT_EQ(getErrorCount(), 0u) << output;
    // No literal is used, so the string table declares none.
    PcodellList *table = makeStringTable();
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->next, nullptr);
    freePcodellList(table);
}

TEST_F(InitTest, AddressConstants)
{
    // char buf[10]; char *p = &buf[2]: two bytes of buf's address plus 2.
    SymtblEntry *buf = fileVariable("buf", arrayOf(charType(), 10));
    auto elementAddress = [&](SymtblEntry *array, int32_t index, Type *pointer) {
        PcodellNode *base = addressOfArray(lvalue(array));
        PcodellNode *sum = trnAdd(base, intConstant(index), here());
        sum->type = pointer;
        return sum;
    };
    Type *nearPointer = ptr(charType());
    EXPECT_EQ(initialBytes(ptr(charType()), item(elementAddress(buf, 2, nearPointer)), "p"),
              "buf+2.0 buf+2.1");

    // A far program-memory pointer: three bytes. The near address is widened
    // by a conversion, which the address constant looks through.
    SymtblEntry *table = fileVariable("table", arrayOf(placed(charType(), ROM_LOC, NEAR_RANGE), 4));
    Type *farPointer = ptr(placed(charType(), ROM_LOC, FAR_RANGE));
    EXPECT_EQ(sizeofType(farPointer), 3u);
    PcodellNode *address = elementAddress(table, 1, ptr(placed(charType(), ROM_LOC, NEAR_RANGE)));
    address = trnConvert(address, farPointer, here());
    ASSERT_EQ(address->opcode, I_C16TO24U);
    EXPECT_EQ(initialBytes(copyType(farPointer), item(address), "rp"), "table+1.0 table+1.1 table+1.2");

    // The address of a member of a named structure; minus a constant.
    Type *pair = aggregateType(D_STRUCT, "P", {{"a", {D_CHAR}, -1}, {"b", {D_INT}, -1}});
    SymtblEntry *s = fileVariable("s", pair);
    const TagMember *b = layoutOf(pair)->data.su.members->next;
    PcodellNode *member = addressOfObject(memberAccess(lvalue(s), b, here()));
    EXPECT_EQ(initialBytes(ptr(intType()), item(member), "pb"), "s+1.0 s+1.1");
    PcodellNode *diff = trnSub(addressOfArray(lvalue(buf)), intConstant(3), here());
    diff->type = ptr(charType());
    EXPECT_EQ(initialBytes(ptr(charType()), item(diff), "pm"), "buf-3.0 buf-3.1");
    EXPECT_EQ(getErrorCount(), 0u) << output;
}

TEST_F(InitTest, ValuesThatAreNotConstantsAreRefused)
{
    SymtblEntry *other = fileVariable("other", intType());
    EXPECT_EQ(initialBytes(intType(), item(rvalue(other)), "i"), "");
    EXPECT_TRUE(printed("Error [1214] constant expression expected in initializer")) << output;

    // The address of an automatic object is not known at link time.
    resetDiagnostics();
    output.clear();
    SymtblEntry *local = insertVariable("local", intType(), INTERNAL, STORAGE_AUTO, 0);
    PcodellNode *address = trnIdentifier(local, here());
    address->type = ptr(intType());
    EXPECT_EQ(initialBytes(ptr(intType()), item(address), "q"), "");
    EXPECT_TRUE(printed("[1214]")) << output;
}

TEST_F(InitTest, MalformedInitializers)
{
    struct Case {
        const char *what;
        Type *type;
        InitItem *init;
        const char *message;
        const char *bytes;
    };
    Type *pair = aggregateType(D_STRUCT, "P", {{"a", {D_CHAR}, -1}, {"b", {D_CHAR}, -1}});
    const Case cases[] = {
        {"int i = {1, 2}", intType(), ints({1, 2}), "Error [1218] extraneous intializer values", "01 00"},
        {"int i = {{1}}", intType(), items({ints({1})}), "Error [1218]", ""},
        {"int i = {{{1}}}", intType(), items({items({ints({1})})}), "Error [1218]", ""},
        {"int a[2] = {1, 2, 3}", arrayOf(intType(), 2), ints({1, 2, 3}), "Error [1218]",
         "01 00 02 00"},
        {"struct P p = {1, 2, 3}", pair, ints({1, 2, 3}), "Error [1218]", "01 02"},
        {"struct P p = 1", pair, item(intConstant(1)), "Error [1213] initializer list expected", ""},
        {"int a[2] = 1", arrayOf(intType(), 2), item(intConstant(1)), "Error [1213]", ""},
        {"int a[1] = \"ab\"", arrayOf(intType(), 1), item(literalOf("ab")),
         "Error [1216] string initializer used for non-character array object", ""},
        {"char s[1] = \"ab\"", arrayOf(charType(), 1), item(literalOf("ab")),
         "Error [1217] initializer string too long", ""},
    };
    int n = 0;
    for (const Case &c : cases) {
        resetDiagnostics();
        output.clear();
        std::string name = "m" + std::to_string(n++);
        EXPECT_EQ(initialBytes(c.type, c.init, name.c_str()), c.bytes) << c.what;
        EXPECT_TRUE(printed(c.message)) << c.what << ": " << output;
        EXPECT_EQ(getErrorCount(), 1u) << c.what << ": " << output;
    }
}

TEST_F(InitTest, StringLiteralsShareOneSymbolWhileMerging)
{
    PcodellNode *a = literalOf("hello");
    PcodellNode *b = literalOf("hello");
    PcodellNode *c = literalOf("other");
    EXPECT_EQ(a->data.expr.sym, b->data.expr.sym);
    EXPECT_NE(a->data.expr.sym, c->data.expr.sym);
    EXPECT_EQ(a->data.expr.sym->refCount, 2u);
    EXPECT_EQ(a->opcode, I_IDROM16);
    ASSERT_EQ(a->type->type, ARRAY_TYPE);
    EXPECT_EQ(a->type->data.array.count, 6u);
    EXPECT_EQ(a->type->location, ROM_LOC);

    // Literals that differ only after a NUL are two literals.
    PcodellNode *nulB = literalOf(std::string("x\0b", 3));
    PcodellNode *nulC = literalOf(std::string("x\0c", 3));
    PcodellNode *x = literalOf("x");
    EXPECT_NE(nulB->data.expr.sym, nulC->data.expr.sym);
    EXPECT_NE(nulB->data.expr.sym, x->data.expr.sym);
    EXPECT_EQ(nulB->type->data.array.count, 4u);

    setStringMerging(0);
    PcodellNode *d = literalOf("hello");
    PcodellNode *e = literalOf("hello");
    EXPECT_NE(d->data.expr.sym, e->data.expr.sym);
    EXPECT_NE(d->data.expr.sym, a->data.expr.sym);
    EXPECT_EQ(d->data.expr.sym->refCount, 1u);
}

TEST_F(InitTest, TheStringTableDeclaresTheLiteralsInUseNewestFirst)
{
    EXPECT_EQ(makeStringTable(), nullptr);

    PcodellNode *first = literalOf("one");
    PcodellNode *unused = literalOf("two");
    PcodellNode *last = literalOf("three");
    --unused->data.expr.sym->refCount;
    PcodellList *table = makeStringTable();
    ASSERT_NE(table, nullptr);
    const PcodellNode *pragma = table->tree;
    ASSERT_EQ(pragma->opcode, I_PRAGMA);
    EXPECT_EQ(pragma->data.pragma.kind, PRAGMA_SECTION);
    EXPECT_EQ(pragma->data.pragma.section.type, SECTION_ROMDATA);
    EXPECT_STREQ(pragma->data.pragma.section.name, ".stringtable");
    EXPECT_EQ(pragma->data.pragma.section.shared + pragma->data.pragma.section.overlay +
                  pragma->data.pragma.section.access + pragma->data.pragma.section.addressGiven,
              0);

    std::vector<const SymtblEntry *> declared;
    for (const PcodellList *i = table->next; i != nullptr; i = i->next) {
        ASSERT_EQ(i->tree->opcode, I_DECL);
        declared.push_back(i->tree->data.decl.sym);
    }
    EXPECT_EQ(declared, (std::vector<const SymtblEntry *>{last->data.expr.sym, first->data.expr.sym}));
    // A literal's declaration gives it its characters and the closing zero.
    EXPECT_EQ(bytesOf(last->data.expr.sym->idata), "74 68 72 65 65 00");
    freePcodellList(table);
}

TEST_F(InitTest, InitializerItemsNestAsTheBracesDo)
{
    // { 1, { 2, 3 } } from the grammar's left-deep joins.
    InitItem *inner = joinInitItems(joinInitItems(item(intConstant(2)), nullptr, 0), item(intConstant(3)), 1);
    InitItem *outer = joinInitItems(joinInitItems(item(intConstant(1)), nullptr, 0), inner, 1);
    std::string shape;
    for (const InitItem *i = outer; i != nullptr; i = i->next)
        shape += i->type == INIT_OPEN_BRACE ? "{" : i->type == INIT_CLOSE_BRACE ? "}" : "v";
    EXPECT_EQ(shape, "{v{vv}}");
    EXPECT_EQ(joinInitItems(nullptr, nullptr, 0), nullptr);
    dropInitItems(outer);
}

} // namespace

namespace {

// Initial values of automatic objects: assignments and I_INITX copies that
// run where the object is declared.
class AutoInitTest : public InitTest {
protected:
    void SetUp() override
    {
        InitTest::SetUp();
        enterFunctionScope();
        sInFunction = 1;
        sInBody = 1;
    }

    // The operation codes of the trees after the declaration, with the byte
    // count of each I_INITX as "INITX:n".
    std::vector<std::string> runs() const
    {
        std::vector<std::string> result;
        EXPECT_NE(trees, nullptr);
        if (trees == nullptr)
            return result;
        EXPECT_EQ(trees->tree->opcode, I_DECL);
        for (const PcodellList *i = trees->next; i != nullptr; i = i->next) {
            const PcodellNode *tree = i->tree;
            if (tree->opcode == I_INITX) {
                int n = 0;
                for (const IData *d = tree->data.expr.init; d != nullptr; d = d->next)
                    ++n;
                result.push_back("INITX:" + std::to_string(n));
            } else {
                result.push_back(lookupOpcodeName(tree->opcode));
            }
        }
        return result;
    }
    typedef std::vector<std::string> Runs;
};

TEST_F(AutoInitTest, ArraysAssignTheirValuesAndZeroTheRest)
{
    // int a[3] = {1}: one assignment, then four zero bytes from a[1].
    SymtblEntry *a = declare("a", arrayOf(intType(), 3), ints({1}));
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(runs(), (Runs{"I_MOV16", "INITX:4"}));
    const PcodellNode *initx = trees->next->next->tree;
    ASSERT_NE(initx->left, nullptr);
    EXPECT_EQ(initx->left->opcode, I_ADD16);  // the address of a[1]
    EXPECT_EQ(initx->left->right->opcode, I_CNST16);
    EXPECT_EQ(const_uint_value(initx->left->right->data.expr.cnst.value), 2u);
    // The automatic object takes its place in the frame after its values.
    EXPECT_EQ(a->frameOffset, 0);
    EXPECT_EQ(sLocalBytes, 6);

    // All values given: no copy. An unsized array counts its values.
    SymtblEntry *b = declare("b", arrayOf(charType(), 0), ints({1, 2, 3}));
    EXPECT_EQ(runs(), (Runs{"I_MOV8", "I_MOV8", "I_MOV8"}));
    EXPECT_EQ(b->data.var.type->data.array.count, 3u);
    EXPECT_EQ(b->frameOffset, 6);
    EXPECT_EQ(getErrorCount() + getWarningCount(), 0u) << output;
}

TEST_F(AutoInitTest, StringsAreCopied)
{
    PcodellNode *literal = literalOf("hi");
    SymtblEntry *string = literal->data.expr.sym;
    declare("s", arrayOf(charType(), 6), item(literal));
    EXPECT_EQ(runs(), (Runs{"INITX:6"}));
    EXPECT_EQ(bytesOf(trees->next->tree->data.expr.init), "68 69 00 00 00 00");
    EXPECT_EQ(string->refCount, 0u);
    EXPECT_EQ(getErrorCount() + getWarningCount(), 0u) << output;
}

TEST_F(AutoInitTest, StructuresAssignEachMember)
{
    Type *pair = aggregateType(D_STRUCT, "P", {{"a", {D_CHAR}, -1}, {"b", {D_INT}, -1}, {"c", {D_LONG}, -1}});
    declare("p", pair, ints({1, 2, 3}));
    EXPECT_EQ(runs(), (Runs{"I_MOV8", "I_MOV16", "I_MOV32"}));
    // Members left out are zeroed from the first of them on.
    declare("q", copyType(pair), ints({1}));
    EXPECT_EQ(runs(), (Runs{"I_MOV8", "INITX:6"}));
    EXPECT_EQ(getErrorCount() + getWarningCount(), 0u) << output;
}

TEST_F(AutoInitTest, BitfieldsAreAssignedOneByOne)
{
    // struct S { unsigned a:3; unsigned b:5; char c; } s = {1, 2, 3};
    declare("s", bitfieldStruct(), ints({1, 2, 3}));
    EXPECT_EQ(runs(), (Runs{"I_MOV8", "I_MOV8", "I_MOV8"}));
    const PcodellNode *b = trees->next->next->tree;
    ASSERT_TRUE(isPcodellIndirection(b->left));
    EXPECT_EQ(b->left->left->opcode, I_BITFRAM16);
    EXPECT_EQ(b->left->left->data.expr.member.bitOffset, 3);

    // {1}: b shares a's byte and is zeroed on its own; c's byte is copied.
    declare("t", bitfieldStruct(), ints({1}));
    EXPECT_EQ(runs(), (Runs{"I_MOV8", "I_MOV8", "INITX:1"}));
    // {}-less leftovers that start a byte are copied whole.
    Type *flags = aggregateType(D_STRUCT, "F", {{"x", {D_CHAR}, -1}, {"y", {D_UNSIGNED}, 2}, {"z", {D_UNSIGNED}, 2}});
    declare("f", flags, ints({7}));
    EXPECT_EQ(runs(), (Runs{"I_MOV8", "INITX:1"}));
    EXPECT_EQ(getErrorCount() + getWarningCount(), 0u) << output;
}

TEST_F(AutoInitTest, ConstObjectsAndMismatchedValues)
{
    declare("k", qualified(intType(), Q_CONST), item(intConstant(5)));
    EXPECT_EQ(runs(), (Runs{"I_MOV16"}));
    EXPECT_EQ(getErrorCount(), 0u) << output;

    // A pointer value for a float: the assignment reports it.
    SymtblEntry *p = fileVariable("p", ptr(intType()));
    declare("f", floatType(), item(rvalue(p)));
    EXPECT_TRUE(printed("Error [1131] type mismatch in assignment")) << output;
    // int i = {{1}}: a diagnostic, no assignment.
    resetDiagnostics();
    output.clear();
    declare("i", intType(), items({ints({1})}));
    EXPECT_EQ(runs(), Runs{});
    EXPECT_EQ(count("[1218]"), 1) << output;
}

TEST_F(AutoInitTest, StaticLocalsKeepTheirBytes)
{
    SymtblEntry *s = declare("s", arrayOf(intType(), 2), ints({1}), STORAGE_STATIC);
    EXPECT_EQ(runs(), Runs{});
    EXPECT_EQ(bytesOf(s->idata), "01 00 00 00");
    EXPECT_EQ(sLocalBytes, 0);
}

} // namespace
