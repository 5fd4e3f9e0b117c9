// Specifier lists, tree builders, typedef-name scopes and dumps.
#include "frontend_fixture.h"

namespace {

// Calls the list, node and typedef-scope functions directly instead of reaching them through the
// grammar, and compares the results as renderSpecs and renderTree strings or by following the
// links. Specifier lists are doubly linked with a head and a tail, so the checks look at both
// directions and both ends. The tests free nothing themselves; that is left to the fixture's
// TearDown, which calls hlReleaseAll. The typedef test calls feed first, so that parserInit has
// run before a scope is used.
class InterhlTest : public FrontEndTest {};

TEST_F(InterhlTest, AppendPrependAndCopy)
{
    typehl *list = newTypehl();
    EXPECT_EQ(appendTypehl(list, nullptr), nullptr);
    EXPECT_EQ(list->head, nullptr);
    appendTypehl(list, newTypehlSpec(D_INT));
    prependTypehl(list, newTypehlSpec(D_POINTER));
    // A chain of two is spliced in whole. The tail has to move to its last link, D_FAR, and not to
    // D_CONST, the link that was passed.
    TypehlSpec *chain = newTypehlSpec(D_CONST);
    chain->next = newTypehlSpec(D_FAR);
    chain->next->prev = chain;
    appendTypehl(list, chain);
    EXPECT_EQ(renderSpecs(list), "D_POINTER D_INT D_CONST D_FAR");
    EXPECT_EQ(list->tail->code, D_FAR);
    // Two steps back from D_FAR cross the splice, so this fails if append sets next but forgets
    // prev.
    EXPECT_EQ(list->tail->prev->prev->code, D_INT);

    TypehlSpec *front = newTypehlSpec(D_STATIC);
    front->next = newTypehlSpec(D_VOLATILE);
    front->next->prev = front;
    prependTypehl(list, front);
    EXPECT_EQ(renderSpecs(list), "D_STATIC D_VOLATILE D_POINTER D_INT D_CONST D_FAR");
    EXPECT_EQ(list->head->next->next->prev->code, D_VOLATILE);

    // The node serves as a recognisable pointer. The copy has specifiers of its own but the same
    // size node, so a change made to that node through one list shows in the other.
    list->head->data.array.size = newHlNode(H_NOP, nullptr, nullptr, makeSourcePos(1, "f.c"));
    typehl *copy = copyTypehl(list);
    EXPECT_EQ(renderSpecs(copy), renderSpecs(list));
    EXPECT_NE(copy->head, list->head);
    EXPECT_EQ(copy->head->data.array.size, list->head->data.array.size);  // data is shared
    EXPECT_EQ(copy->tail->prev->next, copy->tail);
    EXPECT_EQ(copyTypehl(nullptr), nullptr);

    // The first link put into an empty list has to become both its head and its tail.
    typehl *empty = newTypehl();
    prependTypehl(empty, newTypehlSpec(D_CHAR));
    EXPECT_EQ(empty->head, empty->tail);
}

TEST_F(InterhlTest, AppendToABrokenListIsAnInvariant)
{
    // A tail without a head is the broken state. EXPECT_EXIT runs the call in a child process, so
    // its exit does not end the test run, and matches the pattern against the standard error.
    typehl *list = newTypehl();
    list->tail = newTypehlSpec(D_INT);
    EXPECT_EXIT(appendTypehl(list, newTypehlSpec(D_CHAR)), testing::ExitedWithCode(1),
                "tail == nullptr.*pcodehl");
}

TEST_F(InterhlTest, BuilderGivenAnUnknownOperatorIsAnInvariant)
{
    HlNode *a = newHlNode(H_NOP, nullptr, nullptr, makeSourcePos(1, "f.c"));
    EXPECT_EXIT(newHlUnary(a, '/', makeSourcePos(1, "f.c")), testing::ExitedWithCode(1), "interhl");
    EXPECT_EXIT(newHlAssign(a, a, '+', makeSourcePos(1, "f.c")), testing::ExitedWithCode(1), "interhl");
}

TEST_F(InterhlTest, NodesKeepTheirOwnFileName)
{
    char name[16] = "a.c";
    HlNode *n = newHlNode(H_NOP, nullptr, nullptr, makeSourcePos(7, name));
    std::strcpy(name, "b.c");
    EXPECT_STREQ(n->pos.file, "a.c");
    EXPECT_EQ(n->pos.line, 7);
}

TEST_F(InterhlTest, OpcodeNames)
{
    EXPECT_STREQ(hlOpcodeName(H_NOP), "H_NOP");
    EXPECT_STREQ(hlOpcodeName(H_SIZEOFTYPE), "H_SIZEOFTYPE");
    EXPECT_STREQ(hlOpcodeName(H_DEF), "H_DEF");
    EXPECT_STREQ(hlOpcodeName(H_PRAGMA), "H_PRAGMA");
    EXPECT_EQ(hlOpcodeName(999), nullptr);
    EXPECT_EQ(hlOpcodeName(1080), nullptr);

    // The inner opcode has no name, so the printer writes a placeholder at its depth. The null
    // right child and the null root print nothing.
    HlNode *odd = newHlNode(H_ADD, newHlNode(1234, nullptr, nullptr, makeSourcePos(1, "f")),
                            nullptr, makeSourcePos(1, "f"));
    StdoutCapture capture;
    printHlTree(odd);
    printHlTree(nullptr);
    EXPECT_EQ(capture.finish(), "H_ADD\n    --ERRROR--\n");
}

TEST_F(InterhlTest, PrintedSpecifierList)
{
    typehl *list = newTypehl();
    // Relies on the codes from D_CHAR to D_MEMBER being consecutive. The last four print as xxxx.
    for (int code = D_CHAR; code <= D_MEMBER; ++code)
        appendTypehl(list, newTypehlSpec(code));
    StdoutCapture capture;
    printTypehl(list);
    printTypehl(newTypehl());
    EXPECT_EQ(capture.finish(),
              "char int float double void unsigned signed short long const volatile rom ram "
              "near far extern static register typedef auto * [] () xxxx xxxx xxxx xxxx \n\n");
}

TEST_F(InterhlTest, TagDeclarationStartsAtTheTag)
{
    typehl *list = newTypehl();
    appendTypehl(list, newTypehlSpec(D_STATIC));
    appendTypehl(list, newTypehlSpec(D_ENUM));
    appendTypehl(list, newTypehlSpec(D_CONST));
    HlNode *d = newTagDecl(list, makeSourcePos(3, "f.c"));
    EXPECT_EQ(renderTree(d), "H_DECL(H_NOP,null)");
    EXPECT_EQ(d->pos.line, 3);
    EXPECT_EQ(list->head->code, D_ENUM);
    // The tail moves back to the tag although D_CONST still hangs behind it, so a walk along next
    // goes past the tail.
    EXPECT_EQ(list->tail, list->head);
    EXPECT_EQ(list->head->next->code, D_CONST);  // written after it: still linked behind

    typehl *none = newTypehl();
    appendTypehl(none, newTypehlSpec(D_INT));
    EXPECT_EQ(renderTree(newTagDecl(none, makeSourcePos(1, "f.c"))), "H_NOP");
}

TEST_F(InterhlTest, TypedefScopes)
{
    feed("");
    const int outer = typedefScopeDepth();
    auto typedefList = [](int code) {
        typehl *l = newTypehl();
        appendTypehl(l, newTypehlSpec(D_TYPEDEF));
        appendTypehl(l, newTypehlSpec(code));
        return l;
    };
    addTypedefName(hlStrdup("A"), typedefList(D_CHAR));
    pushTypedefScope();
    addTypedefName(hlStrdup("A"), typedefList(D_LONG));
    addTypedefName(hlStrdup("B"), typedefList(D_FLOAT));
    EXPECT_EQ(renderSpecs(findTypedefName("A")->typehl), "D_LONG");
    EXPECT_NE(findTypedefName("B"), nullptr);
    // Popping drops B and uncovers the outer A again.
    popTypedefScope();
    EXPECT_EQ(typedefScopeDepth(), outer);
    EXPECT_EQ(renderSpecs(findTypedefName("A")->typehl), "D_CHAR");
    EXPECT_EQ(findTypedefName("B"), nullptr);

    // The list without D_TYPEDEF, wherever it stands; empty gives int.
    typehl *mixed = newTypehl();
    appendTypehl(mixed, newTypehlSpec(D_POINTER));
    appendTypehl(mixed, newTypehlSpec(D_TYPEDEF));
    appendTypehl(mixed, newTypehlSpec(D_UNSIGNED));
    addTypedefName(hlStrdup("P"), mixed);
    EXPECT_EQ(renderSpecs(findTypedefName("P")->typehl), "D_POINTER D_UNSIGNED");
    EXPECT_EQ(findTypedefName("P")->typehl->tail->code, D_UNSIGNED);
    EXPECT_EQ(renderSpecs(mixed), "D_POINTER D_TYPEDEF D_UNSIGNED");  // the original stays
    typehl *bare = newTypehl();
    appendTypehl(bare, newTypehlSpec(D_TYPEDEF));
    addTypedefName(hlStrdup("I"), bare);
    EXPECT_EQ(renderSpecs(findTypedefName("I")->typehl), "D_INT");
}

TEST_F(InterhlTest, ArgumentChainsAndCompoundStatements)
{
    SourcePos p = makeSourcePos(1, "f.c");
    auto id = [&](const char *n) { return newHlIdent(hlStrdup(n), p); };
    HlNode *chain = appendHlArg(nullptr, id("a"), p);
    chain = appendHlArg(chain, id("b"), p);
    chain = appendHlArg(chain, id("c"), p);
    EXPECT_EQ(renderTree(chain), "H_ARG(H_IDENT a,H_ARG(H_IDENT b,H_ARG(H_IDENT c,H_NOP)))");

    // The two positions differ in line and file, so a swap would show: the first goes to pos, the
    // second to data.block.
    HlNode *block = newHlCompound(nullptr, nullptr, makeSourcePos(9, "f.c"), makeSourcePos(4, "g.c"));
    EXPECT_EQ(renderTree(block), "H_CSTMT(H_NOP,H_NOP)");
    EXPECT_EQ(block->pos.line, 9);
    EXPECT_EQ(block->data.block.line, 4);
    EXPECT_STREQ(block->data.block.file, "g.c");

    // Missing parts stay null here, while a missing declaration list or body of a compound
    // statement becomes H_NOP.
    HlNode *f = newHlFor(nullptr, nullptr, nullptr, id("s"), p);
    EXPECT_EQ(renderTree(f), "H_FORPRE(null,H_FORCOND(null,H_FORPOST(null,H_IDENT s)))");
}

}  // namespace
