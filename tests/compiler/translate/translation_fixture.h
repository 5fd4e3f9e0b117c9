// A fixture for the tree translation's tests: a Dalvo device, a filled
// translation table with the predefined types, captured diagnostics, and
// builders of high-level nodes and specifier lists that the test owns.
#ifndef TRANSLATION_FIXTURE_H
#define TRANSLATION_FIXTURE_H

#include <gtest/gtest.h>

#include <cstdio>
#include <deque>
#include <initializer_list>
#include <string>

#include "cerror.h"
#include "driver.h"
#include "gensettings.h"
#include "idata.h"
#include "interhl.h"
#include "ltproc.h"
#include "pcodell.h"
#include "pcodellvtbl.h"
#include "ptrans.h"
#include "stdout_capture.h"
#include "symtbl.h"
#include "trndalvo.h"
#include "trnentry.h"
#include "trnlayer.h"
#include "trntypes.h"
#include "type.h"

// Each test gets a freshly initialised translator for a Dalvo device, and the global state is
// released and reset afterwards. Types and p-code nodes come from the translator's own allocators,
// while high-level nodes, specifiers, lists and names live in the fixture's deques, which keep
// element addresses valid as they grow, so trees may hold plain pointers into them. A derived
// fixture calls SetUp here before its own setup and TearDown here after its own cleanup.
class TranslationTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        resetDiagnostics();
        resetDriverState();
        setProcessor(dalvoDevice());
        initSymbolTable();
        selectTranslationTable();
        makePredefinedTypes();
    }

    void TearDown() override
    {
        // Nodes go first because they point to symbols and types released below. Trees that a test
        // leaves unfreed are collected here too.
        releaseLivePcodell();
        resetTranslationDriver();
        releaseSymbolTable();
        releaseTypes();
        releaseIData();
        // These settings are global and would leak into the next test. A derived fixture that
        // changes a setting not listed here restores it itself, as ObjectsTest does with string
        // merging.
        setParseTreeDump(0);
        setTreeTrace(0);
        setLargeStack(0);
        setPlainCharSigned(1);
        setDefaultLocalStorage(STORAGE_AUTO);
        setDefaultRange(RAM_LOC, FAR_RANGE);
        setDefaultRange(ROM_LOC, NEAR_RANGE);
        resetDiagnostics();
        resetDriverState();
    }

    static uint8_t dalvoDevice()
    {
        // The counter is an int because a uint8_t would wrap from 255 to 0 and the loop could run
        // forever. The first code of the family wins, and 0 means that none was found.
        for (int code = 1; code < 256; ++code) {
            if (ltprocFamily(static_cast<uint8_t>(code)) == CORE_DALVO)
                return static_cast<uint8_t>(code);
        }
        return 0;
    }

    static SourcePos here() { return makeSourcePos(7, "unit.c"); }

    // Types.
    static Type *basic(uint8_t base, uint32_t flags, uint8_t location = RAM_LOC,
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
    // Sizes 1, 3 and 4 are told apart and every other size gives a plain int, so callers pass 2
    // for that. For example, intOfSize(3, true) sets BF_SIGNED, BF_SHORT and BF_LONG together,
    // while size 4 has BF_LONG without BF_SHORT.
    static Type *intOfSize(uint32_t size, bool isSigned)
    {
        uint32_t flags = isSigned ? BF_SIGNED : 0u;
        if (size == 1)
            return basic(BT_CHAR, flags);
        if (size == 3)
            flags |= BF_SHORT | BF_LONG;
        else if (size == 4)
            flags |= BF_LONG;
        return basic(BT_INT, flags);
    }
    static Type *floatType() { return basic(BT_FLOAT, 0); }
    // A pointer as a declaration makes one: not const itself.
    static Type *pointerTo(Type *target)
    {
        Type *p = newPointerType(target);
        // Only the const bit is cleared; other qualifiers that the new pointer has are kept.
        p->qualifiers &= ~static_cast<uint32_t>(Q_CONST);
        return p;
    }

    // Nodes.
    static PcodellNode *constant(uint8_t code, uint32_t word)
    {
        ConstValue v = makeConstValue(code, word);
        PcodellNode *n = trnConstant(v, here());
        // The type is derived from the constant's own code, so the node's type and its value
        // agree.
        n->type = typeFromConstCode(v);
        return n;
    }
    static PcodellNode *floatConstant(float value) { return trnFloatConstant(value, here()); }
    // A value of the type that is not a constant.
    static PcodellNode *value(Type *type)
    {
        PcodellNode *n = newPcodellNode(I_NOP, nullptr, nullptr, here());
        // The node refers to the caller's type record itself, so a later change to that record
        // shows in the node.
        n->type = type;
        return n;
    }

    // High-level nodes and specifier lists, owned by the test.
    HlNode *hl(int opcode, HlNode *left = nullptr, HlNode *right = nullptr)
    {
        hlNodes.emplace_back();
        HlNode *n = &hlNodes.back();
        n->opcode = static_cast<uint16_t>(opcode);
        n->left = left;
        n->right = right;
        // The position follows the `line` member, so a test can change it between calls to give
        // nodes different lines.
        n->pos = makeSourcePos(line, "unit.c");
        return n;
    }
    HlNode *hlConst(uint8_t code, uint32_t word)
    {
        HlNode *n = hl(H_CNST);
        n->data.cnst.value = makeConstValue(code, word);
        n->data.cnst.standard = n->data.cnst.value;
        return n;
    }
    HlNode *hlIdent(const char *name)
    {
        HlNode *n = hl(H_IDENT);
        n->data.ident.name = text(name);
        return n;
    }
    char *text(const char *s)
    {
        texts.emplace_back(s);
        // The pointer is writable and stays valid until the fixture is destroyed, even for short
        // strings kept inside the string object, because the deque does not move them.
        return &texts.back()[0];
    }
    TypehlSpec *spec(int code)
    {
        specs.emplace_back();
        TypehlSpec *s = &specs.back();
        s->code = static_cast<uint8_t>(code);
        return s;
    }
    // The explicit vector selects the overload below; passing the initializer list on would call
    // this function again.
    typehl *list(std::initializer_list<TypehlSpec *> items) { return list(std::vector<TypehlSpec *>(items)); }
    typehl *list(const std::vector<TypehlSpec *> &items)
    {
        lists.emplace_back();
        typehl *l = &lists.back();
        TypehlSpec *prev = nullptr;
        for (TypehlSpec *item : items) {
            // Both links are overwritten, so an item can be in one list at a time. For items a and
            // b, head is a, a->next is b, b->prev is a and tail is b; with no items tail is null.
            item->prev = prev;
            item->next = nullptr;
            if (prev == nullptr)
                l->head = item;
            else
                prev->next = item;
            prev = item;
        }
        l->tail = prev;
        return l;
    }
    typehl *codes(std::initializer_list<int> items)
    {
        lists.emplace_back();
        typehl *l = &lists.back();
        TypehlSpec *prev = nullptr;
        for (int code : items) {
            TypehlSpec *item = spec(code);
            item->prev = prev;
            if (prev == nullptr)
                l->head = item;
            else
                prev->next = item;
            prev = item;
        }
        l->tail = prev;
        return l;
    }
    // A struct member: name (or null), its list, and a bit-field width (or -1).
    TypehlSpec *member(const char *name, typehl *memberList, long width = -1)
    {
        TypehlSpec *m = spec(D_MEMBER);
        // A null name stays null for an unnamed member, since text() cannot build a string from a
        // null pointer.
        m->data.member.name = name != nullptr ? text(name) : nullptr;
        m->data.member.list = memberList;
        // Zero counts as a given width and gets a constant node; only a negative width means that
        // the member is no bit-field.
        m->data.member.width = width >= 0 ? hlConst(UCHAR_TYPE, static_cast<uint32_t>(width)) : nullptr;
        return m;
    }
    TypehlSpec *aggregate(int code, const char *tag, typehl *members)
    {
        TypehlSpec *s = spec(code);
        s->data.sue.tag = tag != nullptr ? text(tag) : nullptr;
        s->data.sue.mlist = members;
        return s;
    }
    HlEnumerator *enumerators(std::initializer_list<std::pair<const char *, HlNode *>> items)
    {
        HlEnumerator *first = nullptr;
        // `last` points to the link to fill next, first the head and then each record's `next`, so
        // the order is kept without a special case for the first. A null value leaves the
        // numbering to the translation: A and B without values make B equal 1.
        HlEnumerator **last = &first;
        for (const auto &item : items) {
            enumeratorRecords.emplace_back();
            HlEnumerator *e = &enumeratorRecords.back();
            e->name = text(item.first);
            e->value = item.second;
            *last = e;
            last = &e->next;
        }
        return first;
    }
    TypehlSpec *enumeration(const char *tag, HlEnumerator *items)
    {
        TypehlSpec *s = spec(D_ENUM);
        s->data.enumeration.tag = tag != nullptr ? text(tag) : nullptr;
        s->data.enumeration.list = items;
        return s;
    }

    // The symbol a p-code node names when trees are rendered on one line:
    // an identifier's object, a label, a jump or return target, the label of
    // a logical operator, a declared object.
    static const SymtblEntry *renderedSymbol(const PcodellNode *node)
    {
        if (isPcodellIdentifier(node))
            return node->data.expr.sym;
        if (node->opcode == I_LABEL)
            return node->data.label.sym;
        // The return test is a range check, so it depends on the opcodes from I_RET to I_RETX
        // being numbered together.
        if (node->opcode == I_JMP || node->opcode == I_IF || (node->opcode >= I_RET && node->opcode <= I_RETX))
            return node->data.stmt.label;
        if (node->opcode == I_LOR || node->opcode == I_LAND)
            return node->data.expr.logic.label;
        if (node->opcode == I_DECL)
            return node->data.decl.sym;
        // Null tells the renderers to print no name. Function begin and end nodes also arrive
        // here, and the fixtures that render them read their symbol themselves.
        return nullptr;
    }

    // A constant node's value as " N" (signed types), " Nu" (unsigned) or
    // " %g" (float).
    static std::string renderedConstant(const PcodellNode *node)
    {
        const ConstValue v = node->data.expr.cnst.value;
        // The last format prints the number and then a literal u: an unsigned 5 gives " 5u", a
        // signed -1 gives " -1".
        char buffer[32];
        if (v.type == FLOAT_TYPE)
            std::snprintf(buffer, sizeof buffer, " %g", static_cast<double>(v.value.flt));
        else if (v.type == CHAR_TYPE || v.type == INT_TYPE || v.type == SHORTLONG_TYPE || v.type == LONG_TYPE)
            std::snprintf(buffer, sizeof buffer, " %d", const_int_value(v));
        else
            std::snprintf(buffer, sizeof buffer, " %uu", const_uint_value(v));
        return buffer;
    }

    // Runs `action` with the standard output captured and returns the output.
    template <class Action>
    static std::string captured(Action action)
    {
        // The capture ends only after the action returns, so an action that may throw catches the
        // exception inside, as TreeGrammarTest does with ErrorJump.
        captureStdout();
        action();
        return capturedStdout();
    }

    // It starts at the same line that here() reports, but changing it affects only high-level
    // nodes built afterwards.
    int32_t line = 7;
    std::deque<HlNode> hlNodes;
    std::deque<TypehlSpec> specs;
    std::deque<typehl> lists;
    std::deque<HlEnumerator> enumeratorRecords;
    std::deque<std::string> texts;
};

#endif
