// The translation driver and the tree grammar: prefix order, the token
// scanner, syntax errors, the stack limit, declarations without names, and
// the release of unfinished trees.
#include <string>
#include <vector>

#include "ptrans_grammar.hpp"
#include "translation_fixture.h"

namespace {

class TreeGrammarTest : public TranslationTest {
protected:
    // Translates the tree; `abandoned` tells whether a fatal diagnostic ended
    // it (translation functions this build lacks end it that way).
    PcodellList *translate(HlNode *root)
    {
        PcodellList *list = nullptr;
        abandoned = false;
        // The translation starts the symbol table and the types itself.
        releaseSymbolTable();
        releaseTypes();
        output = captured([&] {
            try {
                list = translateProgram(root);
            } catch (const ErrorJump &) {
                abandoned = true;
            }
        });
        return list;
    }

    // A unit of `count` declarations without declarators (";" at file level).
    HlNode *emptyDeclarations(int count)
    {
        HlNode *root = hl(H_DECL, hl(H_NOP));
        for (int i = 1; i < count; ++i)
            root = hl(H_DEFLST, root, hl(H_DECL, hl(H_NOP)));
        return root;
    }

    bool printed(const char *text) const { return output.find(text) != std::string::npos; }

    std::string output;
    bool abandoned = false;
};

TEST_F(TreeGrammarTest, PrefixOrderIsNodeLeftRight)
{
    HlNode *d = hl(H_NOP);
    HlNode *e = hl(H_CNST);
    HlNode *b = hl(H_ADD, d, e);
    HlNode *c = hl(H_IDENT);
    HlNode *a = hl(H_SUB, b, c);
    linkPrefixOrder(a);
    std::vector<HlNode *> order;
    for (HlNode *n = a; n != nullptr; n = n->prefixNext)
        order.push_back(n);
    EXPECT_EQ(order, (std::vector<HlNode *>{a, b, d, e, c}));
}

TEST_F(TreeGrammarTest, TheScannerHandsOutTheNodesAndTheirPositions)
{
    HlNode *leaf = hl(H_CNST);
    leaf->pos = makeSourcePos(12, "inner.h");
    HlNode *root = hl(H_MINUS, leaf);
    root->pos = makeSourcePos(3, "outer.c");
    linkPrefixOrder(root);
    EXPECT_EQ(zzlex(), H_MINUS);
    EXPECT_EQ(currentLine, 3);
    EXPECT_STREQ(currentFileName, "outer.c");
    EXPECT_EQ(zzlex(), H_CNST);
    EXPECT_EQ(currentLine, 12);
    EXPECT_STREQ(currentFileName, "inner.h");
    EXPECT_EQ(zzlex(), -1);
    EXPECT_EQ(zzlex(), -1);
}

TEST_F(TreeGrammarTest, AnEmptyUnitIsAnEmptyList)
{
    EXPECT_EQ(translate(nullptr), nullptr);
    EXPECT_FALSE(abandoned);
    EXPECT_EQ(output, "");
    EXPECT_EQ(getErrorCount(), 0u);
}

TEST_F(TreeGrammarTest, DeclarationsWithoutNamesDeclareTheirTagsAndEnumerators)
{
    // struct s { int a; }; enum E { A, B }; ;
    HlNode *structure = hl(H_DECL, hl(H_NOP));
    structure->data.decl.list = list({aggregate(D_STRUCT, "s", list({member("a", codes({D_INT}))}))});
    HlNode *enumerated = hl(H_DECL, hl(H_NOP));
    enumerated->data.decl.list = list({enumeration("E", enumerators({{"A", nullptr}, {"B", nullptr}}))});
    HlNode *root = hl(H_DEFLST, hl(H_DEFLST, structure, enumerated), hl(H_DECL, hl(H_NOP)));
    PcodellList *list = translate(root);
    EXPECT_FALSE(printed("syntax error")) << output;
    SymtblEntry *tag = lookupTag("s", 0);
    ASSERT_NE(tag, nullptr);
    ASSERT_NE(tag->data.tag.layout, nullptr);
    EXPECT_EQ(tag->data.tag.layout->size, 2u);
    SymtblEntry *b = lookupSymbol("B", LOOKUP_ALL);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(const_int_value(b->enumValue), 1);
    if (!abandoned) {
        // Each declaration without a name stands as an I_NOP.
        int count = 0;
        for (PcodellList *item = list; item != nullptr; item = item->next)
            count += item->tree->opcode == I_NOP;
        EXPECT_GE(count, 3);
        freePcodellList(list);
    }
}

TEST_F(TreeGrammarTest, AnUnexpectedTreeIsASyntaxError)
{
    // An expression cannot stand at file level.
    HlNode *bad = hl(H_ADD, hl(H_NOP), hl(H_NOP));
    bad->pos = makeSourcePos(33, "bad.c");
    bad->left->pos = makeSourcePos(34, "bad.c");
    EXPECT_EQ(translate(bad), nullptr);
    EXPECT_FALSE(abandoned);
    // Reported at the token the grammar could not take: the first one.
    EXPECT_TRUE(printed("bad.c:33:Error: syntax error")) << output;
    EXPECT_EQ(getErrorCount(), 1u);

    // What was built before the error is released.
    resetDiagnostics();
    HlNode *late = hl(H_DEFLST, emptyDeclarations(3), hl(H_BREAK));
    EXPECT_EQ(translate(late), nullptr);
    EXPECT_TRUE(printed("syntax error")) << output;
    EXPECT_EQ(countLivePcodellNodes(), 0u);
}

TEST_F(TreeGrammarTest, AListComesAsItsFirstNodeItsItemsAndItsEnd)
{
    // The chain L1(L2(L3(a, b), c), d) of one kind is one list of four items;
    // a braced initializer list inside another is one item of it.
    HlNode *a = hl(H_NOP), *b = hl(H_NOP), *c = hl(H_NOP), *d = hl(H_NOP);
    HlNode *l3 = hl(H_STMTLST, a, b);
    HlNode *l1 = hl(H_STMTLST, hl(H_STMTLST, l3, c), d);
    linkPrefixOrder(l1);
    std::vector<int> order;
    std::vector<HlNode *> nodes;
    for (HlNode *n = l1; n != nullptr; n = n->prefixNext) {
        order.push_back(n->opcode);
        nodes.push_back(n);
    }
    EXPECT_EQ(order, (std::vector<int>{H_STMTLST, H_NOP, H_NOP, H_NOP, H_NOP, T_LISTEND}));
    EXPECT_EQ(nodes[1], a);
    EXPECT_EQ(nodes[4], d);

    resetTranslationDriver();
    HlNode *inner = hl(H_ILIST, hl(H_CNST), hl(H_NOP));
    inner->data.ilist = 1;
    HlNode *outer = hl(H_ILIST, hl(H_ILIST, inner, hl(H_NOP)), hl(H_CNST));
    outer->data.ilist = 1;
    linkPrefixOrder(outer);
    order.clear();
    for (HlNode *n = outer; n != nullptr; n = n->prefixNext)
        order.push_back(n->opcode);
    EXPECT_EQ(order, (std::vector<int>{H_ILIST, H_ILIST, H_CNST, H_NOP, T_LISTEND, H_NOP, H_CNST, T_LISTEND}));
}

TEST_F(TreeGrammarTest, ALongListTranslates)
{
    // Fifty thousand file-level items (once beyond the stacks' 10000 entries).
    PcodellList *list = translate(emptyDeclarations(50000));
    EXPECT_FALSE(abandoned);
    EXPECT_EQ(output, "");
    EXPECT_EQ(getErrorCount(), 0u);
    freePcodellList(list);
}

TEST_F(TreeGrammarTest, AnAbandonedTranslationLeavesNoTrees)
{
    // Whatever ends the translation early, no node stays behind: here a
    // typedef reaching the translation, a fatal diagnostic.
    HlNode *typedefDecl = hl(H_DECL, hlIdent("t"), hl(H_NOP));
    typedefDecl->data.decl.list = codes({D_TYPEDEF, D_INT});
    HlNode *root = hl(H_DEFLST, emptyDeclarations(20), typedefDecl);
    translate(root);
    EXPECT_TRUE(abandoned);
    EXPECT_EQ(countLivePcodellNodes(), 0u);
}

TEST_F(TreeGrammarTest, DefaultRangesByLocation)
{
    EXPECT_EQ(getDefaultRange(RAM_LOC), FAR_RANGE);
    EXPECT_EQ(getDefaultRange(ROM_LOC), NEAR_RANGE);
    setDefaultRange(RAM_LOC, NEAR_RANGE);
    setDefaultRange(ROM_LOC, FAR_RANGE);
    EXPECT_EQ(getDefaultRange(RAM_LOC), NEAR_RANGE);
    EXPECT_EQ(getDefaultRange(ROM_LOC), FAR_RANGE);
    // New records take them.
    Type *pointer = typeFromSpecifiers(list({spec(D_POINTER), spec(D_ROM), spec(D_CHAR)}));
    EXPECT_EQ(pointer->range, NEAR_RANGE);
    EXPECT_EQ(pointer->next->range, FAR_RANGE);
    EXPECT_EQ(sizeofType(pointer), 3u);
}

} // namespace
