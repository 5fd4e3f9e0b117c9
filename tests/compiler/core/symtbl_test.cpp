// Symbol table: scope lifetimes, shadowing, lookup modes, labels, tags,
// temporaries, string symbols and the types that symbols own.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "symtbl.h"
#include "type.h"

namespace {

// Drives the symbol table through a fixture that registers a plain char type, makes one shared int
// type, and starts and releases the table around each test. Most tests insert entries and then
// compare the returned pointers with what lookups give, so it is the identity of an entry that
// counts, not its name. The current scope is global state: a function scope goes around block
// scopes, each enter call is paired with a leave call, and the table must be initialised once
// before anything is inserted. The death tests at the end check those order rules.
Type *basicType(uint8_t base, uint32_t flags, uint8_t location = NO_LOC, uint8_t range = NO_RANGE)
{
    Type *t = newType();
    t->type = BASIC_TYPE;
    t->data.basic.base = base;
    t->data.basic.flags = flags;
    t->location = location;
    t->range = range;
    return t;
}

class SymtblTest : public ::testing::Test {
protected:
    // The int type is given far RAM outright, while plain char is left with NO_LOC and NO_RANGE.
    // The temporary's test relies on that: it shows the placement of a temporary's elements was
    // written to a copy and not to the predefined type.
    void SetUp() override
    {
        plainChar = basicType(BT_CHAR, BF_SIGNED);
        setPredefinedType(PREDEF_PLAIN_CHAR, plainChar);
        intType = basicType(BT_INT, BF_SIGNED, RAM_LOC, FAR_RANGE);
        initSymbolTable();
    }
    void TearDown() override
    {
        releaseSymbolTable();
        releaseTypes();
        // Default ranges are not part of the table that was just released. The string symbol test
        // ends with the ROM default set to FAR_RANGE, so without these two calls the tests after
        // it in the same process would start from that value.
        setDefaultRange(RAM_LOC, FAR_RANGE);
        setDefaultRange(ROM_LOC, NEAR_RANGE);
    }
    // Passes 0 for linkage and storage, which asks for the defaults of the place of declaration:
    // EXTERNAL and STORAGE_NONE at file level, INTERNAL and STORAGE_AUTO in a function. A nonzero
    // toFile puts the entry in the file scope even from a nested block.
    SymtblEntry *declare(const char *name, int toFile = 0)
    {
        return insertVariable(name, intType, 0, 0, toFile);
    }
    Type *plainChar = nullptr;
    Type *intType = nullptr;
};

TEST_F(SymtblTest, InnerDeclarationsHideOuterOnesUntilTheirScopeEnds)
{
    SymtblEntry *fileX = declare("x");
    enterFunctionScope();
    enterBlockScope();               // the body shares the parameters' scope
    SymtblEntry *bodyX = declare("x");
    enterBlockScope();               // a nested block
    SymtblEntry *innerX = declare("x");

    EXPECT_EQ(lookupSymbol("x", LOOKUP_ALL), innerX);
    EXPECT_EQ(lookupSymbol("x", LOOKUP_CURRENT), innerX);

    // The scopes are undone from the inside out. This call ends the nested block, so bodyX shows
    // again; the next two end the body and the function, which brings back fileX. The body's block
    // needs its leave call although it opened no scope of its own.
    leaveBlockScope();
    EXPECT_EQ(lookupSymbol("x", LOOKUP_ALL), bodyX);
    leaveBlockScope();
    leaveFunctionScope();
    EXPECT_EQ(lookupSymbol("x", LOOKUP_ALL), fileX);
    // Entries of popped scopes stay valid for whoever keeps them.
    EXPECT_STREQ(innerX->name, "x");
    EXPECT_STREQ(bodyX->name, "x");
}

TEST_F(SymtblTest, LookupModes)
{
    SymtblEntry *fileOnly = declare("f");
    enterFunctionScope();
    enterBlockScope();
    SymtblEntry *middleOnly = declare("m");
    enterBlockScope();
    SymtblEntry *innerOnly = declare("i");

    struct Case {
        const char *name;
        int mode;
        SymtblEntry *expected;
    };
    // Tells the three modes apart from inside the nested block. LOOKUP_CURRENT_FILE tries the
    // innermost scope and the file scope but skips those between them, so "m" gives null there
    // although LOOKUP_ALL finds it.
    const Case cases[] = {
        {"f", LOOKUP_ALL, fileOnly},          {"m", LOOKUP_ALL, middleOnly},
        {"i", LOOKUP_ALL, innerOnly},         {"f", LOOKUP_CURRENT, nullptr},
        {"m", LOOKUP_CURRENT, nullptr},       {"i", LOOKUP_CURRENT, innerOnly},
        {"f", LOOKUP_CURRENT_FILE, fileOnly}, {"m", LOOKUP_CURRENT_FILE, nullptr},
        {"i", LOOKUP_CURRENT_FILE, innerOnly}, {"nothing", LOOKUP_ALL, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.name << " mode " << c.mode);
        EXPECT_EQ(lookupSymbol(c.name, c.mode), c.expected);
    }
    leaveBlockScope();
    leaveBlockScope();
    leaveFunctionScope();
}

TEST_F(SymtblTest, ParametersAndTheBodysFirstDeclarationsShareAScope)
{
    enterFunctionScope();
    SymtblEntry *param = declare("p");
    enterBlockScope();
    EXPECT_EQ(lookupSymbol("p", LOOKUP_CURRENT), param);
    // A second "p" in the body's first block lands in the scope that holds the parameter, so a
    // lookup in the current scope now gives the new entry. After the function ends neither of the
    // two may be left behind.
    SymtblEntry *redeclared = declare("p");
    EXPECT_EQ(lookupSymbol("p", LOOKUP_CURRENT), redeclared);
    leaveBlockScope();
    leaveFunctionScope();
    EXPECT_EQ(lookupSymbol("p", LOOKUP_ALL), nullptr);

    // The next function starts with a pending first block again.
    enterFunctionScope();
    // Checks that the sharing is set up anew for each function: "q" is still in the current scope
    // after the first block is entered, and out of it after the second. Had the first function
    // used up the pending block for good, the first check would fail.
    declare("q");
    enterBlockScope();
    EXPECT_NE(lookupSymbol("q", LOOKUP_CURRENT), nullptr);
    enterBlockScope();
    EXPECT_EQ(lookupSymbol("q", LOOKUP_CURRENT), nullptr);
    leaveBlockScope();
    leaveBlockScope();
    leaveFunctionScope();
}

TEST_F(SymtblTest, TheLaterOfTwoEqualNamesInOneScopeIsVisible)
{
    SymtblEntry *first = declare("twice");
    // Inserting neither refuses nor reuses a name that is already there: it makes a second entry
    // that hides the first. Code that wants to notice a redeclaration has to look the name up
    // before it inserts.
    SymtblEntry *second = declare("twice");
    EXPECT_NE(first, second);
    EXPECT_EQ(lookupSymbol("twice", LOOKUP_CURRENT), second);
}

TEST_F(SymtblTest, InsertToFileScopeFromInsideAFunction)
{
    enterFunctionScope();
    enterBlockScope();
    // Two blocks are entered because the first one shares the parameters' scope; the second gives
    // a scope that is clearly neither the function's nor the file's.
    enterBlockScope();
    SymtblEntry *global = insertVariable("g", intType, 0, 0, 1);
    EXPECT_EQ(lookupSymbol("g", LOOKUP_CURRENT), nullptr);
    EXPECT_EQ(lookupSymbol("g", LOOKUP_CURRENT_FILE), global);
    // Defaults come from where the declaration is made, not from the scope.
    EXPECT_EQ(global->data.var.linkage, INTERNAL);
    EXPECT_EQ(global->storage, STORAGE_AUTO);
    leaveBlockScope();
    leaveBlockScope();
    leaveFunctionScope();
    // Back at file level the current scope is the file scope, so the mode that missed "g" inside
    // the function now finds it.
    EXPECT_EQ(lookupSymbol("g", LOOKUP_CURRENT), global);
}

TEST_F(SymtblTest, LinkageAndStorageDefaults)
{
    struct Case {
        bool inFunction;
        uint8_t linkage;
        uint8_t storage;
        uint8_t expectedLinkage;
        uint8_t expectedStorage;
    };
    // A 0 for linkage or storage means "not given" and is replaced by the default; other values
    // are kept. The last two rows show that EXTERNAL cannot itself be 0, since in a function 0
    // turns into INTERNAL while EXTERNAL stays.
    const Case cases[] = {
        {false, 0, 0, EXTERNAL, STORAGE_NONE},
        {false, INTERNAL, STORAGE_STATIC, INTERNAL, STORAGE_STATIC},
        {true, 0, 0, INTERNAL, STORAGE_AUTO},
        {true, EXTERNAL, STORAGE_EXTERN, EXTERNAL, STORAGE_EXTERN},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "in function " << c.inFunction);
        if (c.inFunction)
            enterFunctionScope();
        EXPECT_EQ(defaultLinkage(), c.inFunction ? INTERNAL : EXTERNAL);
        EXPECT_EQ(defaultStorage(), c.inFunction ? STORAGE_AUTO : STORAGE_NONE);
        SymtblEntry *s = insertVariable("v", intType, c.linkage, c.storage, 0);
        EXPECT_EQ(s->type, VARIABLE);
        EXPECT_EQ(s->data.var.linkage, c.expectedLinkage);
        EXPECT_EQ(s->storage, c.expectedStorage);
        if (c.inFunction)
            leaveFunctionScope();
    }
}

TEST_F(SymtblTest, AutoVariablesLiveInFarRam)
{
    enterFunctionScope();
    Type *given = basicType(BT_INT, BF_SIGNED);   // says nothing of its memory
    // With storage 0 inside a function the variable becomes auto, and the missing location and
    // range are filled in as far RAM on the symbol's own type.
    SymtblEntry *local = insertVariable("local", given, 0, 0, 0);
    ASSERT_NE(local->data.var.type, nullptr);
    EXPECT_EQ(local->data.var.type->location, RAM_LOC);
    EXPECT_EQ(local->data.var.type->range, FAR_RANGE);
    leaveFunctionScope();

    // A static variable keeps the memory its type says.
    Type *near = basicType(BT_INT, BF_SIGNED, RAM_LOC, NEAR_RANGE);
    SymtblEntry *fileVar = insertVariable("n", near, 0, STORAGE_STATIC, 0);
    EXPECT_EQ(fileVar->data.var.type->range, NEAR_RANGE);
}

TEST_F(SymtblTest, SymbolsOwnACopyOfTheirType)
{
    // One type shared by several declarations, as a typedef or a predefined
    // type is: making one of them auto must not move the others.
    Type *shared = basicType(BT_INT, BF_SIGNED, RAM_LOC, NEAR_RANGE);
    // newPointerType links its target without copying it, so pointer->next is the shared record
    // itself. That is what makes the later check on localPointer meaningful: a different next
    // proves that the copy went down the chain.
    Type *pointer = newPointerType(shared);
    SymtblEntry *fileVar = insertVariable("a", shared, 0, STORAGE_STATIC, 0);
    enterFunctionScope();
    SymtblEntry *local = insertVariable("b", shared, 0, 0, 0);
    SymtblEntry *localPointer = insertVariable("p", pointer, 0, 0, 0);
    leaveFunctionScope();

    EXPECT_EQ(shared->location, RAM_LOC);
    EXPECT_EQ(shared->range, NEAR_RANGE);
    EXPECT_NE(fileVar->data.var.type, shared);
    EXPECT_NE(local->data.var.type, shared);
    EXPECT_EQ(local->data.var.type->range, FAR_RANGE);
    EXPECT_EQ(fileVar->data.var.type->range, NEAR_RANGE);
    // The whole chain is the symbol's own.
    ASSERT_NE(localPointer->data.var.type->next, nullptr);
    EXPECT_NE(localPointer->data.var.type->next, shared);
    // Making the pointer auto places the pointer, not what it points to. The target keeps
    // NEAR_RANGE, because moving it would change which memory the pointer refers to.
    EXPECT_EQ(localPointer->data.var.type->next->range, NEAR_RANGE);

    // A type changed through the symbol later stays the symbol's business.
    fileVar->data.var.type->qualifiers |= Q_VOLATILE;
    EXPECT_EQ(shared->qualifiers, 0u);
    // A null type is accepted and stays null, so code that reads a symbol's type must allow for an
    // entry without one.
    EXPECT_EQ(insertVariable("untyped", nullptr, 0, 0, 0)->data.var.type, nullptr);
}

TEST_F(SymtblTest, LabelsLiveInTheFunctionsLabelScope)
{
    enterFunctionScope();
    SymtblEntry *done = insertLabel("done");
    EXPECT_EQ(done->type, LABEL_SYM);
    EXPECT_EQ(findLabel("done"), done);
    EXPECT_EQ(findLabel("other"), nullptr);
    // Labels are not identifiers.
    EXPECT_EQ(lookupSymbol("done", LOOKUP_ALL), nullptr);
    // Two blocks are entered so that at least one real nested scope is open. The label is still
    // found, since labels belong to the whole function and not to a block.
    enterBlockScope();
    enterBlockScope();
    EXPECT_EQ(findLabel("done"), done);
    leaveBlockScope();
    leaveBlockScope();
    leaveFunctionScope();
    EXPECT_EQ(findLabel("done"), nullptr);
    // The label has gone from lookup, but its entry is still readable through a pointer kept from
    // before.
    EXPECT_STREQ(done->name, "done");

    // Each function has labels of its own.
    enterFunctionScope();
    EXPECT_EQ(findLabel("done"), nullptr);
    SymtblEntry *again = insertLabel("done");
    EXPECT_NE(again, done);
    leaveFunctionScope();
}

TEST_F(SymtblTest, LabelsOutsideAFunctionLastForTheRun)
{
    // A conditional expression in a file-level initialiser makes labels
    // before any function exists.
    SymtblEntry *label = insertLabel("#?:_lbl00000");
    // Outside a function the label still gets an entry, but no scope records it, so both lookups
    // give null. The caller has to keep the returned pointer, as nothing finds the label again by
    // name.
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->type, LABEL_SYM);
    EXPECT_EQ(findLabel("#?:_lbl00000"), nullptr);
    EXPECT_EQ(lookupSymbol("#?:_lbl00000", LOOKUP_ALL), nullptr);
}

TEST_F(SymtblTest, TagsHaveScopesOfTheirOwn)
{
    SymtblEntry *outer = insertTag("s", STRUCT_TAG);
    EXPECT_EQ(outer->data.tag.kind, STRUCT_TAG);
    EXPECT_STREQ(outer->name, "s");
    // A tag and a variable of one name do not meet.
    SymtblEntry *variable = declare("s");
    EXPECT_EQ(lookupSymbol("s", LOOKUP_ALL), variable);
    EXPECT_EQ(lookupTag("s", 0), outer);

    // pushScopes opens an identifier scope and a tag scope together. In lookupTag a second
    // argument of 1 stays in the current tag scope, while 0 also searches outwards, so the outer
    // "s" is found with 0 and not with 1 until the inner one is inserted.
    pushScopes();
    EXPECT_EQ(lookupTag("s", 1), nullptr);
    EXPECT_EQ(lookupTag("s", 0), outer);
    SymtblEntry *inner = insertTag("s", UNION_TAG);
    EXPECT_EQ(lookupTag("s", 1), inner);
    EXPECT_EQ(lookupTag("s", 0), inner);
    popScopes();
    EXPECT_EQ(lookupTag("s", 1), outer);

    // Identifier and tag scopes can be pushed and popped one at a time.
    pushTagScope();
    insertTag("e", ENUM_TAG);
    // Opening an identifier scope alone must not change which tag scope is current, so "e" is
    // still found with 1.
    pushScope();
    EXPECT_NE(lookupTag("e", 1), nullptr);
    popScope();
    popTagScope();
    EXPECT_EQ(lookupTag("e", 0), nullptr);
}

TEST_F(SymtblTest, TemporariesAreNumberedFromZeroEachWithItsOwnCount)
{
    // The three kinds are made in mixed order on purpose. With one common counter the first string
    // would be #string_1 and not #string_0.
    SymtblEntry *t0 = newTemporary(4);
    SymtblEntry *s0 = newStringSymbol(3);
    SymtblEntry *l0 = newTemporaryLabel(nullptr);
    SymtblEntry *t1 = newTemporary(1);
    SymtblEntry *l1 = newTemporaryLabel(nullptr);
    SymtblEntry *s1 = newStringSymbol(0);
    EXPECT_STREQ(t0->name, "tmp_0");
    EXPECT_STREQ(t1->name, "tmp_1");
    EXPECT_STREQ(s0->name, "#string_0");
    EXPECT_STREQ(s1->name, "#string_1");
    EXPECT_STREQ(l0->name, "tmplbl_0");
    EXPECT_STREQ(l1->name, "tmplbl_1");
    // The label numbers in decimal, digit for digit.
    std::map<unsigned, std::string> names;
    // Labels 0 and 1 were taken above, so the label made in round n carries the number n. The
    // numbers sampled below include those where a digit is added, such as 9 to 10 and 99 to 100.
    for (unsigned n = 2; n <= 1000; ++n)
        names[n] = newTemporaryLabel(nullptr)->name;
    for (unsigned n : {9u, 10u, 99u, 100u, 123u, 1000u})
        EXPECT_EQ(names[n], "tmplbl_" + std::to_string(n));
    // They are not identifiers of the program.
    EXPECT_EQ(lookupSymbol("tmp_0", LOOKUP_ALL), nullptr);
    EXPECT_EQ(lookupSymbol("#string_0", LOOKUP_ALL), nullptr);
}

TEST_F(SymtblTest, TemporaryIsANearRamArrayOfPlainChar)
{
    SymtblEntry *t = newTemporary(5);
    EXPECT_EQ(t->type, VARIABLE);
    EXPECT_EQ(t->data.var.linkage, INTERNAL);
    EXPECT_EQ(t->storage, STORAGE_STATIC);
    const Type *array = t->data.var.type;
    ASSERT_NE(array, nullptr);
    EXPECT_EQ(array->type, ARRAY_TYPE);
    EXPECT_EQ(array->data.array.count, 5u);
    EXPECT_EQ(array->location, RAM_LOC);
    EXPECT_EQ(array->range, NEAR_RANGE);
    const Type *element = array->next;
    ASSERT_NE(element, nullptr);
    EXPECT_NE(element, plainChar);
    EXPECT_EQ(element->data.basic.base, BT_CHAR);
    EXPECT_EQ(element->data.basic.flags, BF_SIGNED);
    EXPECT_EQ(element->location, RAM_LOC);
    EXPECT_EQ(element->range, NEAR_RANGE);
    // The predefined type itself is left as it was.
    EXPECT_EQ(plainChar->location, NO_LOC);

    // The code generator sizes its temporary block through the symbol's type.
    t->data.var.type->data.array.count = 12;
    EXPECT_EQ(t->data.var.type->data.array.count, 12u);
}

TEST_F(SymtblTest, StringSymbolHasRoomForTheTerminatingZero)
{
    for (uint8_t range : {NEAR_RANGE, FAR_RANGE}) {
        SCOPED_TRACE(int(range));
        // The string's range is read from the ROM default when the symbol is made, so the default
        // has to be set first. Array and element must agree on location, range and const.
        setDefaultRange(ROM_LOC, range);
        SymtblEntry *s = newStringSymbol(5);   // a literal of 5 characters
        EXPECT_EQ(s->data.var.linkage, INTERNAL);
        EXPECT_EQ(s->storage, STORAGE_STATIC);
        const Type *array = s->data.var.type;
        EXPECT_EQ(array->type, ARRAY_TYPE);
        EXPECT_EQ(array->data.array.count, 6u);
        EXPECT_EQ(array->location, ROM_LOC);
        EXPECT_EQ(array->range, range);
        EXPECT_EQ(array->qualifiers, Q_CONST);
        const Type *element = array->next;
        ASSERT_NE(element, nullptr);
        EXPECT_EQ(element->data.basic.base, BT_CHAR);
        EXPECT_EQ(element->location, ROM_LOC);
        EXPECT_EQ(element->range, range);
        EXPECT_EQ(element->qualifiers, Q_CONST);
    }
}

TEST_F(SymtblTest, TemporaryLabelIsDefinedAndBound)
{
    OCode *record = reinterpret_cast<OCode *>(&plainChar);   // any address: never read
    SymtblEntry *l = newTemporaryLabel(record);
    EXPECT_EQ(l->type, LABEL_SYM);
    EXPECT_EQ(l->labelFlags & LABEL_DEFINED, LABEL_DEFINED);
    EXPECT_EQ(l->ocLabel, record);
}

TEST_F(SymtblTest, FlagWordsKeepTheirBitsApart)
{
    // The inline-assembly mark and the "bank known" placement bit are both
    // bit 1, of two different words.
    SymtblEntry *f = declare("f");
    f->defFlags |= SYM_DEFINED | SYM_HAS_INLINE_ASM;
    // Each mark is visible only through its own word. If the two were mixed up, v with its known
    // bank would be reported as holding inline assembly.
    EXPECT_EQ(hasInlineAsm(f), 1);
    EXPECT_EQ(f->flags, 0u);
    SymtblEntry *v = declare("v");
    v->flags |= PLACE_BANK_KNOWN;
    v->bank = 3;
    EXPECT_EQ(hasInlineAsm(v), 0);
}

TEST_F(SymtblTest, ReleaseStartsAnotherRun)
{
    newTemporary(1);
    newStringSymbol(1);
    declare("x");
    // The release has to come before the second initSymbolTable, which otherwise stops on its
    // first_time assertion. It also sets the counters back, so the names start from tmp_0 and
    // #string_0 again.
    releaseSymbolTable();
    initSymbolTable();
    EXPECT_EQ(lookupSymbol("x", LOOKUP_ALL), nullptr);
    EXPECT_STREQ(newTemporary(1)->name, "tmp_0");
    EXPECT_STREQ(newStringSymbol(1)->name, "#string_0");
}

TEST_F(SymtblTest, ManySymbolsInOneScope)
{
    // Many more entries than the first buckets (the table grows several
    // times): every one is still found, and of two equal names declared
    // before the growth the later one.
    declare("twice");
    SymtblEntry *later = declare("twice");
    std::vector<SymtblEntry *> entries;
    for (int i = 0; i < 20000; ++i)
        entries.push_back(declare(("v" + std::to_string(i)).c_str()));
    for (int i = 0; i < 20000; ++i)
        ASSERT_EQ(lookupSymbol(("v" + std::to_string(i)).c_str(), LOOKUP_CURRENT), entries[i]);
    // Growth must keep the order of equal names: if moving entries to new buckets reversed it, the
    // earlier "twice" would come up here.
    EXPECT_EQ(lookupSymbol("twice", LOOKUP_CURRENT), later);
}

using SymtblDeathTest = SymtblTest;

TEST_F(SymtblDeathTest, CallOrderIsGuarded)
{
    // The run functions are plain function pointers, so the lambdas capture nothing and cannot use
    // the fixture's types. Each runs in a child process through EXPECT_EXIT, so a function scope
    // opened before the failing call does not leak into the next case.
    struct Case {
        const char *what;
        void (*run)();
        const char *message;
    };
    const Case cases[] = {
        {"second initialisation", [] { initSymbolTable(); }, "Assertion failed: first_time, module symtbl.cpp"},
        {"function inside a function",
         [] {
             enterFunctionScope();
             enterFunctionScope();
         },
         "Assertion failed: !isInFunction \\(\\), module symtbl.cpp"},
        {"block outside a function", [] { enterBlockScope(); },
         "Assertion failed: isInFunction \\(\\), module symtbl.cpp"},
        {"function end outside a function", [] { leaveFunctionScope(); },
         "Assertion failed: isInFunction \\(\\), module symtbl.cpp"},
        {"auto object in program memory",
         [] {
             Type *rom = newType();
             rom->location = ROM_LOC;
             // STORAGE_AUTO is passed outright because this runs at file level, where a 0 would
             // become STORAGE_NONE.
             insertVariable("r", rom, 0, STORAGE_AUTO, 0);
         },
         "Assertion failed: type->location != ROM_LOC, module symtbl.cpp"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EXIT(c.run(), testing::ExitedWithCode(1), c.message);
    }
}

TEST(SymtblNoInitDeathTest, NoScopeBeforeInitialisation)
{
    // Uses no fixture, so no table is initialised here. Inserting then ends the process with an
    // assertion, while the three lookups just give null.
    EXPECT_EXIT(insertVariable("x", nullptr, 0, 0, 0), testing::ExitedWithCode(1),
                "Assertion failed: scope, module symtbl.cpp");
    EXPECT_EQ(lookupSymbol("x", LOOKUP_ALL), nullptr);
    EXPECT_EQ(lookupTag("x", 0), nullptr);
    EXPECT_EQ(findLabel("x"), nullptr);
}

} // namespace
