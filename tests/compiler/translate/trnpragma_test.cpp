// Pragmas in the tree, interrupt records with their save lists and the
// unit-end attachment, and the aliases of static parameters.
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "statement_fixture.h"
#include "trninterrupt.h"

namespace {

class InterruptPragmaTest : public StatementTest {
protected:
    // A function symbol returning `result`, with one int parameter when asked.
    SymtblEntry *function(const char *name, Type *result, bool withParameter = false,
                          bool defined = true)
    {
        Type *type = functionReturning(result);
        if (withParameter) {
            TypeParam *param = newTypeParam();
            param->type = intOfSize(2, true);
            param->storage = STORAGE_AUTO;
            type->data.func.params = param;
        }
        SymtblEntry *sym = insertVariable(name, type, EXTERNAL, STORAGE_EXTERN, 1);
        // A symbol without this flag stands for a function that is declared only. The unit-end
        // attachment asks for a definition and reports 1211 where there is none, so the default is
        // a defined function.
        if (defined)
            sym->defFlags |= SYM_DEFINED;
        return sym;
    }

    // An interrupt pragma; the save items are given in the order of the
    // line, and kept in reverse as the pragma reader keeps them.
    Pragma interrupt(const char *name, const char *section,
                     std::vector<std::pair<int, const char *>> saved = {}, int high = 1)
    {
        // The empty braces zero the whole record, so saveList starts as null and the first item
        // linked in ends the list.
        Pragma pragma{};
        pragma.kind = PRAGMA_INTERRUPT;
        pragma.interrupt.function = text(name);
        pragma.interrupt.section = section != nullptr ? text(section) : nullptr;
        pragma.interrupt.highPriority = high;
        for (const auto &item : saved) {
            items.emplace_back();
            PragmaSaveItem *saveItem = &items.back();
            saveItem->kind = static_cast<uint8_t>(item.first);
            saveItem->name = text(item.second);
            // Each item goes in front of the earlier ones: {counter, mydata} becomes mydata ->
            // counter -> null. The translation has to turn this round again to give the order of
            // the line.
            saveItem->next = pragma.interrupt.saveList;
            pragma.interrupt.saveList = saveItem;
        }
        return pragma;
    }

    // The return value is the captured diagnostic text, empty when nothing was reported. The tree
    // is a separate result, handed out through rendered only when the caller passes a string for
    // it.
    std::string translate(Pragma pragma, std::string *rendered = nullptr)
    {
        return captured([&] {
            std::string text = take(translatePragma(pragma, here()));
            if (rendered != nullptr)
                *rendered = text;
        });
    }

    std::deque<PragmaSaveItem> items;
};

TEST_F(InterruptPragmaTest, OtherPragmasTravelInTheTree)
{
    Pragma pragma{};
    pragma.kind = PRAGMA_SECTION;
    pragma.section.type = SECTION_UDATA;
    pragma.section.name = text(".mine");
    PcodellNode *node = translatePragma(pragma, here());
    EXPECT_EQ(render(node), "I_PRAGMA");
    EXPECT_EQ(node->data.pragma.kind, PRAGMA_SECTION);
    EXPECT_STREQ(node->data.pragma.section.name, ".mine");
    // The node's own copy: the scanner's text goes with the high-level tree.
    EXPECT_NE(node->data.pragma.section.name, pragma.section.name);
    freePcodellTree(node);
}

TEST_F(InterruptPragmaTest, AnInterruptRecordKeepsTheOrderOfTheLine)
{
    SymtblEntry *isr = function("isr", basic(BT_VOID, 0));
    variable("counter", intOfSize(2, true));
    std::string rendered;
    EXPECT_EQ(translate(interrupt("isr", nullptr, {{SAVE_SYMBOL, "counter"}, {SAVE_SECTION, "mydata"}}),
                        &rendered),
              "");
    EXPECT_EQ(rendered, "I_NOP");
    attachInterruptInfo();
    InterruptInfo *record = isr->interrupt;
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->function, isr);
    // No section was given, so the name is the function's followed by "_tmp".
    EXPECT_STREQ(record->sectionName, "isr_tmp");
    EXPECT_EQ(record->highPriority, 1);
    InterruptSaveItem *first = record->saved;
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->kind, SAVED_VARIABLE);
    EXPECT_STREQ(first->sym->name, "counter");
    EXPECT_EQ(first->size, 2u);
    EXPECT_EQ(first->prev, nullptr);
    InterruptSaveItem *second = first->next;
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->kind, SAVED_SECTION);
    EXPECT_STREQ(second->sym->name, ".mydata");
    // Only the section's name is known here, so its size is 0, unlike the 2 bytes of counter.
    EXPECT_EQ(second->size, 0u);
    EXPECT_EQ(second->prev, first);
    EXPECT_EQ(second->next, nullptr);
    EXPECT_EQ(second->sym->storage, STORAGE_EXTERN);
    EXPECT_EQ(second->sym->data.var.type->location, RAM_LOC);
}

TEST_F(InterruptPragmaTest, ANamedSectionAndLowPriority)
{
    SymtblEntry *low = function("low", basic(BT_VOID, 0));
    translate(interrupt("low", "lowsave", {}, 0));
    attachInterruptInfo();
    ASSERT_NE(low->interrupt, nullptr);
    EXPECT_STREQ(low->interrupt->sectionName, "lowsave");
    EXPECT_EQ(low->interrupt->highPriority, 0);
    EXPECT_EQ(low->interrupt->saved, nullptr);
}

TEST_F(InterruptPragmaTest, TheOlderOfTwoRecordsStays)
{
    SymtblEntry *isr = function("isr", basic(BT_VOID, 0));
    translate(interrupt("isr", "first"));
    translate(interrupt("isr", "second"));
    attachInterruptInfo();
    ASSERT_NE(isr->interrupt, nullptr);
    EXPECT_STREQ(isr->interrupt->sectionName, "first");
}

TEST_F(InterruptPragmaTest, AnUndeclaredFunctionMustBeDefinedLater)
{
    EXPECT_EQ(translate(interrupt("ghost", nullptr)), "");
    SymtblEntry *ghost = lookupSymbol("ghost", LOOKUP_ALL);
    ASSERT_NE(ghost, nullptr);
    EXPECT_EQ(ghost->storage, STORAGE_EXTERN);
    EXPECT_EQ(ghost->data.var.linkage, EXTERNAL);
    ASSERT_TRUE(isTypeFunction(ghost->data.var.type));
    EXPECT_EQ(ghost->data.var.type->location, ROM_LOC);
    EXPECT_EQ(kind(ghost->data.var.type->next), "void");
    // The definition that follows, void ghost(void), declares the same function.
    TypehlSpec *prototype = spec(D_FUNCTION);
    prototype->data.function.prototype = 1;
    Type *defined = typeFromSpecifiers(list({prototype, spec(D_VOID)}));
    EXPECT_TRUE(typesCompatible(ghost->data.var.type, defined, 1));
    std::string out = captured([] { attachInterruptInfo(); });
    EXPECT_EQ(out, "unit.c:7:Error [1211] missing definition for interrupt function 'ghost'\n");
    EXPECT_EQ(ghost->interrupt, nullptr);
}

TEST_F(InterruptPragmaTest, RefusedInterruptPragmas)
{
    function("answer", intOfSize(2, true));
    function("withParameter", basic(BT_VOID, 0), true);
    function("both", intOfSize(2, true), true);
    variable("data", intOfSize(2, true));
    struct Case {
        const char *name;
        std::function<std::string()> translate;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"a function returning int", [&] { return translate(interrupt("answer", nullptr)); },
         "unit.c:7:Error [1108] interrupt functions must not return a value\n"},
        {"a function with a parameter", [&] { return translate(interrupt("withParameter", nullptr)); },
         "unit.c:7:Error [1107] interrupt functions must not take parameters\n"},
        {"both faults", [&] { return translate(interrupt("both", nullptr)); },
         "unit.c:7:Error [1108] interrupt functions must not return a value\n"
         "unit.c:7:Error [1107] interrupt functions must not take parameters\n"},
        {"a variable", [&] { return translate(interrupt("data", nullptr)); },
         "unit.c:7:Error [1106] 'data' is not a function\n"},
        {"inside a function body",
         [&] {
             // The flag is raised for this one call and lowered again, because the later
             // attachment must run outside a function. Since isr is undeclared, a record made here
             // would show up there as a missing definition.
             sInFunction = 1;
             std::string out = translate(interrupt("isr", nullptr));
             sInFunction = 0;
             return out;
         },
         "unit.c:7:Error [1208] \"#pragma interrupt\" detected inside function body\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.translate(), c.expected);
    }
    // No record was made: nothing to attach and nothing missing.
    EXPECT_EQ(captured([] { attachInterruptInfo(); }), "");
}

TEST_F(InterruptPragmaTest, AnUnknownSaveItemIsDropped)
{
    SymtblEntry *isr = function("isr", basic(BT_VOID, 0));
    variable("kept", intOfSize(4, true));
    // The unknown item comes first on the line, so dropping it must still leave a well-formed list
    // whose head is "kept".
    std::string out = translate(interrupt("isr", nullptr, {{SAVE_SYMBOL, "lost"}, {SAVE_SYMBOL, "kept"}}));
    EXPECT_EQ(out, "unit.c:7:Error [1210] unknown symbol 'lost' in interrupt save list\n");
    attachInterruptInfo();
    ASSERT_NE(isr->interrupt, nullptr);
    ASSERT_NE(isr->interrupt->saved, nullptr);
    EXPECT_STREQ(isr->interrupt->saved->sym->name, "kept");
    EXPECT_EQ(isr->interrupt->saved->size, 4u);
    EXPECT_EQ(isr->interrupt->saved->next, nullptr);
}

TEST_F(InterruptPragmaTest, ASavedVariableTakesTheSizeTheUnitCompletesItTo)
{
    // "extern char buf[];" before the pragma, "char buf[10];" after it: the
    // ten bytes are saved. An array whose length the unit never gives has
    // no bytes to save, nor has a function or an object in program memory.
    SymtblEntry *isr = function("isr", basic(BT_VOID, 0));
    // Length 0 stands for an array whose length is not yet known.
    SymtblEntry *buf = variable("buf", arrayOf(intOfSize(1, true), 0));
    variable("open", arrayOf(intOfSize(1, true), 0));
    function("helper", basic(BT_VOID, 0));
    Type *table = arrayOf(intOfSize(1, true), 4);
    table->location = ROM_LOC;
    variable("table", table);
    // A function or an object in program memory can be refused at once, and table comes before
    // helper because the reversed list is walked from the end of the line. Nothing is said of buf
    // and open yet, since either may still be completed.
    EXPECT_EQ(translate(interrupt("isr", nullptr,
                                  {{SAVE_SYMBOL, "buf"}, {SAVE_SYMBOL, "open"}, {SAVE_SYMBOL, "helper"},
                                   {SAVE_SYMBOL, "table"}})),
              "unit.c:7:Error [1224] 'table' in interrupt save list is in program memory: save= takes objects and "
              "sections of data memory\n"
              "unit.c:7:Error [1224] 'helper' in interrupt save list is a function: save= takes objects and sections "
              "of data memory\n");
    // Replacing the symbol's type plays the part of the later declaration. The size is read at the
    // attachment, so 10 elements of 1 byte give 10; open keeps length 0 and is reported there.
    buf->data.var.type = arrayOf(intOfSize(1, true), 10);
    EXPECT_EQ(captured([] { attachInterruptInfo(); }),
              "unit.c:7:Error [1224] 'open' in interrupt save list is an object of unknown size: save= takes "
              "objects and sections of data memory\n");
    ASSERT_NE(isr->interrupt, nullptr);
    ASSERT_NE(isr->interrupt->saved, nullptr);
    EXPECT_EQ(isr->interrupt->saved->sym, buf);
    EXPECT_EQ(isr->interrupt->saved->size, 10u);
}

TEST_F(InterruptPragmaTest, ASectionSavedTwiceIsOneSymbol)
{
    function("a", basic(BT_VOID, 0));
    function("b", basic(BT_VOID, 0));
    translate(interrupt("a", nullptr, {{SAVE_SECTION, "shared"}}));
    translate(interrupt("b", nullptr, {{SAVE_SECTION, "shared"}}));
    attachInterruptInfo();
    SymtblEntry *a = lookupSymbol("a", LOOKUP_ALL);
    SymtblEntry *b = lookupSymbol("b", LOOKUP_ALL);
    EXPECT_EQ(a->interrupt->saved->sym, b->interrupt->saved->sym);
}

TEST_F(InterruptPragmaTest, AliasesOfStaticParameters)
{
    SymtblEntry *g = insertVariable("g", functionReturning(basic(BT_VOID, 0)), INTERNAL,
                                    STORAGE_STATIC, 1);
    SymtblEntry *h = insertVariable("h", functionReturning(basic(BT_VOID, 0)), EXTERNAL,
                                    STORAGE_EXTERN, 1);
    SymtblEntry *second = makeAliasSymbol(g, intOfSize(2, true), 1);
    // The alias name joins the function's name and the parameter's index, here 1. The '#' cannot
    // occur in a C identifier, so no declared name can clash with it.
    EXPECT_STREQ(second->name, "#g:1");
    EXPECT_EQ(second->isAlias, 1u);
    EXPECT_EQ(second->storage, STORAGE_STATIC);
    EXPECT_EQ(second->data.var.linkage, INTERNAL);
    EXPECT_EQ(kind(second->data.var.type), "int");
    // Asking again for the same function and index returns the existing symbol, while another
    // index gives another one.
    EXPECT_EQ(makeAliasSymbol(g, intOfSize(2, true), 1), second);
    EXPECT_NE(makeAliasSymbol(g, intOfSize(2, true), 0), second);
    // Seen from any scope, and in the file scope whatever scope made it.
    enterFunctionScope();
    EXPECT_EQ(makeAliasSymbol(g, intOfSize(2, true), 1), second);
    SymtblEntry *external = makeAliasSymbol(h, intOfSize(1, true), 0);
    closeFunction();
    // The lookup has to come after the function scope is closed: an alias entered in that scope
    // would no longer be found.
    EXPECT_EQ(lookupSymbol("#h:0", LOOKUP_ALL), external);
    // The alias takes its linkage from the function. For the external h it has no storage class,
    // where the alias of the static g is static.
    EXPECT_EQ(external->storage, STORAGE_NONE);
    EXPECT_EQ(external->data.var.linkage, EXTERNAL);
}

} // namespace
