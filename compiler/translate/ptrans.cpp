// The translation driver: prepares the translation, threads the high-level
// tree into prefix order, runs the tree grammar and dumps the result.
#include "ptrans.h"

#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

#include "codegen.h"
#include "driver.h"
#include "gensettings.h"
#include "hlalloc.h"
#include "interhl.h"
#include "lifepool.h"
#include "pcodell.h"
#include "pcodellvtbl.h"
#include "ptrans_grammar.hpp"
#include "ptransinternal.h"
#include "symtbl.h"
#include "trndalvo.h"
#include "tqassert.h"
#include "trndecl.h"
#include "trnfuncstate.h"
#include "trnexpr.h"
#include "trninit.h"
#include "trnstmt.h"
#include "trntypes.h"
#include "type.h"

namespace {

PcodellList *sUnitList = nullptr;

// The token cursor: the next node to hand out, the end flag and the last node
// linked into the prefix chain.
HlNode *sCursor = nullptr;
bool sCursorEnd = false;
bool sCursorStarted = false;
HlNode *sRoot = nullptr;
HlNode *sLastLinked = nullptr;

void setCurrentPosition(const SourcePos &pos)
{
    currentLine = pos.line;
    // The name changes rarely (at included files); copy it only then.
    if (pos.file != nullptr && pos.file != currentFileName &&
        std::strncmp(pos.file, currentFileName, sizeof currentFileName - 1) != 0)
        std::snprintf(currentFileName, sizeof currentFileName, "%s", pos.file);
}

} // namespace

void setUnitList(PcodellList *list)
{
    sUnitList = list;
}

namespace {

// A list node: declarations, statements, file items or the values of an
// initializer.
bool isListNode(const HlNode *node)
{
    switch (node->opcode) {
    case H_DECLLST:
    case H_STMTLST:
    case H_DEFLST:
    case H_ILIST:
        return true;
    default:
        return false;
    }
}

// Whether the left kid of a list node continues its chain: a list node of
// the same kind, for an initializer one not in braces of its own (a braced
// list is one value of the enclosing list).
bool continuesList(const HlNode *list, const HlNode *left)
{
    return left != nullptr && left->opcode == list->opcode &&
           (list->opcode != H_ILIST || (left->data.ilist & 1) == 0);
}

void linkNode(HlNode *node)
{
    node->prefixNext = nullptr;
    if (sLastLinked == nullptr)
        sRoot = node;
    else
        sLastLinked->prefixNext = node;
    sLastLinked = node;
}

} // namespace

void linkPrefixOrder(HlNode *node)
{
    if (node == nullptr)
        return;
    // Depth first without recursion. A chain of list nodes is left-deep, as
    // deep as the source is long; it is linked as its first node, its items
    // in source order and a T_LISTEND mark (null on the stack here), which
    // the tree grammar takes without growing its stacks per item.
    std::vector<HlNode *> pending;
    try {
        pending.push_back(node);
        while (!pending.empty()) {
            HlNode *current = pending.back();
            pending.pop_back();
            if (current == nullptr) {
                HlNode *end = hlNew<HlNode>();
                end->opcode = T_LISTEND;
                // The position stays that of the list's last node.
                end->pos = sLastLinked->pos;
                linkNode(end);
                continue;
            }
            linkNode(current);
            if (isListNode(current)) {
                pending.push_back(nullptr);
                HlNode *link = current;
                for (; continuesList(link, link->left); link = link->left) {
                    if (link->right != nullptr)
                        pending.push_back(link->right);
                }
                if (link->right != nullptr)
                    pending.push_back(link->right);
                if (link->left != nullptr)
                    pending.push_back(link->left);
                continue;
            }
            if (current->right != nullptr)
                pending.push_back(current->right);
            if (current->left != nullptr)
                pending.push_back(current->left);
        }
    } catch (const std::bad_alloc &) {
        raiseOutOfMemory();
    }
}

int zzlex()
{
    if (!sCursorStarted) {
        sCursorStarted = true;
        sCursor = sRoot;
        sCursorEnd = sCursor == nullptr;
    }
    if (sCursorEnd)
        return -1;
    HlNode *node = sCursor;
    setCurrentPosition(node->pos);
    zzlval.node = node;
    sCursor = node->prefixNext;
    if (sCursor == nullptr)
        sCursorEnd = true;
    return node->opcode;
}

void resetTranslationDriver()
{
    resetFunctionState();
    resetNameDeclarations();
    resetStringLiterals();
    resetSpecifierTranslation();
    setConstantContext(ConstantContext::None);
    setUnevaluated(false);
    sUnitList = nullptr;
    sCursor = nullptr;
    sCursorEnd = false;
    sCursorStarted = false;
    sRoot = nullptr;
    sLastLinked = nullptr;
}

PcodellList *translateProgram(HlNode *root)
{
    resetTranslationDriver();
    resetStatementTranslation();
    initSymbolTable();
    selectTranslationTable();
    makePredefinedTypes();
    initCodeGenerator();
    if (isParseTreeDump())
        printHlTree(root);
    linkPrefixOrder(root);
    if (root == nullptr)
        return sUnitList;

    int result;
    try {
        result = zzparse();
    } catch (...) {
        // A fatal diagnostic abandons the unit: its unfinished trees go.
        releaseParserStacks();
        resetTranslationDriver();
        releaseLivePcodell();
        throw;
    }
    releaseParserStacks();
    if (result != 0 && sUnitList == nullptr) {
        // The parser gave up with the unit's trees still on its stack.
        releaseLivePcodell();
    }

    if (getTreeTrace()) {
        for (PcodellList *item = sUnitList; item != nullptr; item = item->next)
            dumpPcodellTree(item->tree);
    }
    PcodellList *list = sUnitList;
    resetTranslationDriver();
    return list;
}

namespace {

// The settings that the driver sets from its options.
int32_t sParseTreeDump = 0;

} // namespace

void setParseTreeDump(int32_t flag) { sParseTreeDump = flag; }
int32_t isParseTreeDump() { return sParseTreeDump; }
