// A fixture for the tests of declared objects, initialisers, assignments,
// member access and calls: variables of given types, lvalue trees of them,
// initializer items, dumps of trees and of initial-value lists, and captured
// diagnostics.
#ifndef OBJECTS_FIXTURE_H
#define OBJECTS_FIXTURE_H

#include <initializer_list>
#include <string>
#include <vector>

#include "stdout_capture.h"
#include "translation_fixture.h"
#include "trncall.h"
#include "trncategory.h"
#include "trndecl.h"
#include "trnfuncstate.h"
#include "trninit.h"

class ObjectsTest : public TranslationTest {
protected:
    void SetUp() override
    {
        TranslationTest::SetUp();
        resetFunctionState();
        resetNameDeclarations();
        resetStringLiterals();
    }

    void TearDown() override
    {
        resetFunctionState();
        resetNameDeclarations();
        resetStringLiterals();
        setStringMerging(1);
        TranslationTest::TearDown();
    }

    // Types.
    static Type *intType() { return intOfSize(2, true); }
    static Type *charType() { return intOfSize(1, true); }
    static Type *ucharType() { return intOfSize(1, false); }
    static Type *placed(Type *type, uint8_t location, uint8_t range)
    {
        type->location = location;
        type->range = range;
        return type;
    }
    static Type *arrayOf(Type *element, uint32_t count)
    {
        Type *a = newType();
        a->type = ARRAY_TYPE;
        a->data.array.count = count;
        a->next = element;
        a->location = element->location;
        a->range = element->range;
        a->qualifiers = Q_CONST;
        return a;
    }
    static Type *qualified(Type *type, uint32_t qualifiers)
    {
        type->qualifiers |= qualifiers;
        return type;
    }
    // A (modifiable) pointer in data memory to `target`.
    static Type *ptr(Type *target)
    {
        Type *p = pointerTo(target);
        p->qualifiers &= ~Q_CONST;
        return p;
    }

    // A struct or union type declared from members: (name or null, type
    // codes, bit-field width or -1).
    struct MemberSpec {
        const char *name;
        std::initializer_list<int> codes;
        long width;
    };
    Type *aggregateType(int code, const char *tag, std::initializer_list<MemberSpec> members)
    {
        lists.emplace_back();
        typehl *memberList = &lists.back();
        TypehlSpec *prev = nullptr;
        for (const MemberSpec &m : members) {
            TypehlSpec *item = member(m.name, codes(m.codes), m.width);
            item->prev = prev;
            if (prev == nullptr)
                memberList->head = item;
            else
                prev->next = item;
            prev = item;
        }
        memberList->tail = prev;
        // Each call defines a type of its own: its tag lives in a scope of
        // its own, so a tag name may serve again (a second definition in one
        // scope is an error).
        pushTagScope();
        Type *type = run([&] { return typeFromSpecifiers(list({aggregate(code, tag, memberList)})); });
        popTagScope();
        return type;
    }

    // Symbols.
    static SymtblEntry *fileVariable(const char *name, Type *type, uint8_t storage = STORAGE_NONE)
    {
        return insertVariable(name, type, storage == STORAGE_STATIC ? INTERNAL : EXTERNAL, storage, 1);
    }
    // The object a symbol names, as an lvalue tree.
    static PcodellNode *lvalue(SymtblEntry *sym)
    {
        Type *type = copyType(sym->data.var.type);
        PcodellNode *id = trnIdentifier(sym, here());
        id->type = newPointerType(type);
        PcodellNode *node = trnIndirect(id, static_cast<int32_t>(sizeofType(type)), type->location,
                                        type->range, here());
        node->type = copyType(type);
        return node;
    }
    // Its value, as the tree grammar reads it.
    static PcodellNode *rvalue(SymtblEntry *sym)
    {
        PcodellNode *node = lvalue(sym);
        node->fromLvalue = 1;
        node->lvalueType = copyType(node->type);
        return node;
    }
    static PcodellNode *intConstant(int32_t value) { return trnSignedConstant(value, here()); }

    // Initializer items.
    static InitItem *item(PcodellNode *tree) { return newExprInitItem(tree); }
    static InitItem *items(std::initializer_list<InitItem *> parts, bool braced = true)
    {
        InitItem *all = nullptr;
        for (InitItem *part : parts)
            all = joinInitItems(all, part, 0);
        return joinInitItems(all, nullptr, braced ? 1 : 0);
    }
    static InitItem *ints(std::initializer_list<int32_t> values)
    {
        InitItem *all = nullptr;
        for (int32_t v : values)
            all = joinInitItems(all, item(intConstant(v)), 0);
        return joinInitItems(all, nullptr, 1);
    }

    // An initial-value list as text: "%02x" per constant byte, "sym+off.sel"
    // per address byte, "expr" per tree; separated by blanks.
    static std::string bytesOf(const IData *list)
    {
        std::string text;
        for (const IData *d = list; d != nullptr; d = d->next) {
            char piece[128];
            switch (d->type) {
            case VALUE_INITIALIZER:
                std::snprintf(piece, sizeof piece, "%02x", d->value);
                break;
            case ADDRESS_INITIALIZER:
                std::snprintf(piece, sizeof piece, "%s%+d.%d", d->sym != nullptr ? d->sym->name : "?",
                              static_cast<int>(d->offset), static_cast<int>(d->selector));
                break;
            default:
                std::snprintf(piece, sizeof piece, "expr");
                break;
            }
            if (!text.empty())
                text += ' ';
            text += piece;
        }
        return text;
    }

    // The -x dump of a tree, and of every tree of a list.
    static std::string dumpOf(const PcodellNode *tree)
    {
        return captured([&] { dumpPcodellTree(tree); });
    }
    static std::string dumpOf(const PcodellList *list)
    {
        return captured([&] {
            for (const PcodellList *i = list; i != nullptr; i = i->next)
                dumpPcodellTree(i->tree);
        });
    }

    // Runs an action with its diagnostics captured in `output`.
    template <class Action>
    auto run(Action action) -> decltype(action())
    {
        captureStdout();
        struct Restore {
            std::string &out;
            ~Restore() { out += capturedStdout(); }
        } restore{output};
        return action();
    }

    // Declares a file-scope object with initial values as the tree grammar
    // does; returns its symbol (null when refused) and keeps the trees.
    SymtblEntry *declare(const char *name, Type *type, InitItem *init, uint8_t storage = STORAGE_NONE)
    {
        SymtblEntry *sym = run([&] { return translateDeclaration(name, type, 0, storage, here()); });
        if (sym == nullptr)
            return nullptr;
        PcodellList *declared = run([&] { return translateDeclarationNode(sym, here()); });
        PcodellNode *first = declared->tree;
        declared->tree = nullptr;
        PcodellList *rest = declared->next;
        if (rest != nullptr)
            rest->prev = nullptr;
        declared->next = nullptr;
        freePcodellList(declared);
        PcodellList *result = run([&] { return translateDeclarationInit(first, init); });
        if (rest != nullptr)
            appendPcodellList(result, rest);
        freePcodellList(trees);
        trees = result;
        return sym;
    }

    bool printed(const char *text) const { return output.find(text) != std::string::npos; }
    int count(const char *text) const
    {
        int n = 0;
        for (size_t at = output.find(text); at != std::string::npos; at = output.find(text, at + 1))
            ++n;
        return n;
    }

    std::string output;
    PcodellList *trees = nullptr;
};

#endif
