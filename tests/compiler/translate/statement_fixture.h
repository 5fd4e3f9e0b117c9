// A fixture for the translation of statements and expressions: the
// translation fixture with the statement translation reset, variables of
// chosen types, and a one-line rendering of p-code trees that names labels,
// symbols and constants.
#ifndef STATEMENT_FIXTURE_H
#define STATEMENT_FIXTURE_H

#include <cstdio>
#include <string>
#include <vector>

#include "trncategory.h"
#include "trnexpr.h"
#include "trnfuncstate.h"
#include "trnlabels.h"
#include "trnpragma.h"
#include "trnstmt.h"
#include "translation_fixture.h"

class StatementTest : public TranslationTest {
protected:
    void SetUp() override
    {
        TranslationTest::SetUp();
        resetStatementTranslation();
        // Diagnostics show the current position, which the tree grammar's
        // scanner sets from each node.
        currentLine = 7;
        std::snprintf(currentFileName, kFileNameSize, "%s", "unit.c");
    }

    void TearDown() override
    {
        closeFunction();
        resetStatementTranslation();
        TranslationTest::TearDown();
    }

    // Types placed in memory.
    static Type *placed(Type *type, uint8_t location, uint8_t range)
    {
        type->location = location;
        type->range = range;
        return type;
    }
    static Type *nearChar(bool isSigned = true)
    {
        return placed(intOfSize(1, isSigned), RAM_LOC, NEAR_RANGE);
    }
    static Type *volatileOf(Type *type)
    {
        type->qualifiers |= Q_VOLATILE;
        return type;
    }
    static Type *arrayOf(Type *element, uint32_t count)
    {
        Type *array = newType();
        array->type = ARRAY_TYPE;
        array->data.array.count = count;
        array->next = element;
        array->location = element->location;
        array->range = element->range;
        return array;
    }
    // A function type in program memory returning `result`.
    static Type *functionReturning(Type *result)
    {
        Type *function = newType();
        function->type = FUNCTION_TYPE;
        function->location = ROM_LOC;
        function->range = NEAR_RANGE;
        function->qualifiers = Q_CONST;
        function->data.func.flags = FF_PROTOTYPE;
        function->next = result;
        return function;
    }

    // A variable of the current scope.
    static SymtblEntry *variable(const char *name, Type *type, uint8_t storage = STORAGE_STATIC)
    {
        return insertVariable(name, type, INTERNAL, storage, 0);
    }

    // A function definition opened as the tree grammar opens it.
    SymtblEntry *openFunction(const char *name, Type *result)
    {
        SymtblEntry *function = insertVariable(name, functionReturning(result), EXTERNAL,
                                               STORAGE_EXTERN, 1);
        enterFunctionScope();
        translateFunctionBegin(name, here());
        translateParamsEnd();
        enterBlockScope();
        return function;
    }

    // Leaves the scopes of an open function as the tree grammar does at its end.
    static void closeFunction()
    {
        if (!isInFunction())
            return;
        leaveBlockScope();
        leaveFunctionScope();
    }

    static PcodellNode *lvalue(const char *name) { return translateIdentifier(name, 0, here()); }
    static PcodellNode *read(const char *name) { return translateRvalue(lvalue(name), here()); }
    static PcodellNode *cnst(uint8_t code, uint32_t word)
    {
        return makeConstant(makeConstValue(code, word), here());
    }

    // One tree on one line: NAME detail(left, right).
    static std::string render(const PcodellNode *node)
    {
        if (node == nullptr)
            return "-";
        const char *name = lookupOpcodeName(node->opcode);
        std::string text = name != nullptr ? name : "?";
        const SymtblEntry *sym = renderedSymbol(node);
        if (node->opcode == I_BFUNCT || node->opcode == I_EFUNCT)
            sym = node->data.funct.sym;
        if (sym != nullptr)
            text += std::string(" ") + sym->name;
        if (isPcodellConstant(node))
            text += renderedConstant(node);
        if (node->opcode >= I_PREINC8RAM && node->opcode <= I_PSTDECFROM)
            text += " step " + std::to_string(node->data.expr.step);
        if (node->left != nullptr || node->right != nullptr) {
            text += "(" + render(node->left);
            if (node->right != nullptr)
                text += ", " + render(node->right);
            text += ")";
        }
        return text;
    }

    // Renders and frees a tree.
    static std::string take(PcodellNode *node)
    {
        std::string text = render(node);
        freePcodellTree(node);
        return text;
    }

    // Renders and frees a list, one line per tree.
    static std::vector<std::string> lines(PcodellList *list)
    {
        std::vector<std::string> result;
        for (PcodellList *item = list; item != nullptr; item = item->next)
            result.push_back(render(item->tree));
        freePcodellList(list);
        return result;
    }

    static PcodellList *one(PcodellNode *tree) { return newPcodellListItem(tree); }

    // The type of a node, shortly: "char", "uchar", "int", "uint", "slong",
    // "uslong", "long", "ulong", "float", "ptr", "void" or "other".
    static std::string kind(const Type *type)
    {
        if (type == nullptr)
            return "none";
        if (type->type == POINTER_TYPE)
            return "ptr";
        if (type->type != BASIC_TYPE)
            return "other";
        const bool isSigned = (type->data.basic.flags & BF_SIGNED) != 0;
        switch (type->data.basic.base) {
        case BT_CHAR:
            return isSigned ? "char" : "uchar";
        case BT_INT:
            if (!(type->data.basic.flags & BF_LONG))
                return isSigned ? "int" : "uint";
            if (type->data.basic.flags & BF_SHORT)
                return isSigned ? "slong" : "uslong";
            return isSigned ? "long" : "ulong";
        case BT_FLOAT:
        case BT_DOUBLE:
            return "float";
        case BT_VOID:
            return "void";
        default:
            return "other";
        }
    }

    static uint32_t errors() { return getErrorCount(); }
    static uint32_t warnings() { return getWarningCount(); }
};

#endif
