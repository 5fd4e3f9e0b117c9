// P-code nodes: construction, the tree dump, the classification table, deep
// copy and release (matcher states included), tree lists, operation names
// and inline-assembly items.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "const.h"
#include "ltcore.h"
#include "matcherstates.h"
#include "pcodell.h"
#include "pcodellvtbl.h"
#include "symtbl.h"
#include "type.h"

namespace {

// Line numbers of freed nodes in the order recordingFree saw them. They sit outside the fixture
// because the free hook is a plain function pointer and cannot carry an object. A test must clear
// the list before it records, since nothing else does.
std::vector<int> sReleaseOrder;
// The free function that was in the table before the hook went in. It must be set before
// recordingFree is installed, because the hook calls it without a null check.
void (*sOriginalFree)(PcodellNode *);

// Stands in for the table's freeNode entry: it notes the node's line, then passes the node on, so
// the tree is really released while its order is watched.
void recordingFree(PcodellNode *n)
{
    // The line has to be read before the next call, after which the node may no longer be touched.
    sReleaseOrder.push_back(n->pos.line);
    sOriginalFree(n);
}

// Gives each test its own types and symbol table, plus short builders for nodes. Trees are not
// tracked here: a test frees what it builds, normally through the root, which takes the children
// with it.
class PcodellTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The operation table comes first because nodes are freed through it, and a test may have
        // left other entries there.
        selectPcodellVtblForFamily(CORE_DALVO);
        charType = basicType(BT_CHAR, BF_SIGNED);
        intType = basicType(BT_INT, BF_SIGNED);
        floatType = basicType(BT_FLOAT, 0);
        doubleType = basicType(BT_DOUBLE, 0);
        initSymbolTable();
    }
    void TearDown() override
    {
        // Symbols go before the types, since the variables were inserted with types made in SetUp.
        releaseSymbolTable();
        releaseTypes();
        releasePcodellRecords();
    }
    // Builds a near RAM type by hand. Each call makes a new object, so two calls with the same
    // arguments give different pointers; tests that compare types by address use the fixture's
    // fields.
    static Type *basicType(uint8_t base, uint32_t flags)
    {
        Type *t = newType();
        t->type = BASIC_TYPE;
        t->data.basic.base = base;
        t->data.basic.flags = flags;
        t->location = RAM_LOC;
        t->range = NEAR_RANGE;
        return t;
    }
    // Line and file are fixed by default, so a test passes a line only where it wants to tell
    // nodes apart in a dump or in a recorded order.
    static PcodellNode *node(int opcode, PcodellNode *left = nullptr, PcodellNode *right = nullptr,
                             int line = 1)
    {
        return newPcodellNode(opcode, left, right, makeSourcePos(line, "t.c"));
    }
    // The node's type and the kind held inside the value are set independently. This lets a test
    // pair a float value with a double type, or leave the type null.
    PcodellNode *constant(int opcode, Type *type, ConstValue value, int line = 1)
    {
        PcodellNode *n = node(opcode, nullptr, nullptr, line);
        n->type = type;
        n->data.expr.cnst.value = value;
        return n;
    }
    // Looks the name up before inserting it, so two nodes with the same name share one symbol. A
    // name not yet known becomes a char variable.
    PcodellNode *identifier(const char *name, int line)
    {
        PcodellNode *n = node(I_IDRAM8, nullptr, nullptr, line);
        n->data.expr.sym = lookupSymbol(name, LOOKUP_ALL);
        if (n->data.expr.sym == nullptr)
            n->data.expr.sym = insertVariable(name, charType, 0, 0, 0);
        return n;
    }
    // Returns the printed tree as text. Google Test permits one stdout capture at a time, so this
    // must not be called while another capture is open.
    static std::string dump(const PcodellNode *tree)
    {
        testing::internal::CaptureStdout();
        dumpPcodellTree(tree);
        return testing::internal::GetCapturedStdout();
    }

    // Set by SetUp and invalid once TearDown has released the types, so a node must not outlive
    // its test.
    Type *charType = nullptr;
    Type *intType = nullptr;
    Type *floatType = nullptr;
    Type *doubleType = nullptr;
};

TEST_F(PcodellTest, NewNodeIsZeroFilledButForItsFourFields)
{
    PcodellNode *kid = node(I_NOP);
    // The second child is left null on purpose, so a given child and an absent one are both
    // checked, through the fields and through the accessors.
    PcodellNode *n = newPcodellNode(I_ADD8, kid, nullptr, makeSourcePos(42, "a.c"));
    EXPECT_EQ(n->opcode, I_ADD8);
    EXPECT_EQ(n->left, kid);
    EXPECT_EQ(LEFT_CHILD(n), kid);
    EXPECT_EQ(n->right, nullptr);
    EXPECT_EQ(pcodellRight(n), nullptr);
    EXPECT_EQ(n->pos.line, 42);
    EXPECT_STREQ(n->pos.file, "a.c");
    EXPECT_EQ(n->type, nullptr);
    EXPECT_EQ(n->state, nullptr);
    EXPECT_EQ(n->result.sym, nullptr);
    EXPECT_EQ(n->dest.offset, 0);
    EXPECT_EQ(n->data.expr.step, 0u);
    EXPECT_EQ(n->savedTemps, nullptr);
    // Frees kid as well, because it hangs below n.
    freePcodellTree(n);
}

TEST_F(PcodellTest, NodeKeepsItsFileNameAfterTheCallersBufferChanges)
{
    char buffer[32];
    std::strcpy(buffer, "first.c");
    PcodellNode *n = newPcodellNode(I_NOP, nullptr, nullptr, makeSourcePos(1, buffer));
    std::strcpy(buffer, "second.c");
    PcodellNode *m = newPcodellNode(I_NOP, nullptr, nullptr, makeSourcePos(2, buffer));
    EXPECT_STREQ(n->pos.file, "first.c");
    EXPECT_STREQ(m->pos.file, "second.c");
    // Equal names share one kept copy.
    PcodellNode *k = newPcodellNode(I_NOP, nullptr, nullptr, makeSourcePos(3, "first.c"));
    // This compares the two addresses, not the text: the second request for "first.c" must give
    // the very same string, even though another name was kept in between.
    EXPECT_EQ(k->pos.file, n->pos.file);
    // A position without a file stays without one; null is not turned into an empty name.
    PcodellNode *unnamed = newPcodellNode(I_NOP, nullptr, nullptr, makeSourcePos(0, nullptr));
    EXPECT_EQ(unnamed->pos.file, nullptr);
    freePcodellTree(unnamed);
    freePcodellTree(n);
    freePcodellTree(m);
    freePcodellTree(k);
}

TEST_F(PcodellTest, DumpOfAnAssignment)
{
    // y = x; on line 7 with x and y near RAM chars: a variable is read and
    // written through an indirection of its identifier.
    PcodellNode *tree = node(I_MOV8, node(I_IND8RAM8, identifier("y", 7), nullptr, 7),
                             node(I_IND8RAM8, identifier("x", 7), nullptr, 7), 7);
    // A line is the source line right-aligned in four columns, a colon and a blank, the indent,
    // and the operation name. An identifier adds its symbol's name in brackets. A node comes
    // before its children, and the left child before the right.
    EXPECT_EQ(dump(tree), "   7: I_MOV8\n"
                          "   7:     I_IND8RAM8\n"
                          "   7:         I_IDRAM8(y)\n"
                          "   7:     I_IND8RAM8\n"
                          "   7:         I_IDRAM8(x)\n");
    freePcodellTree(tree);
}

TEST_F(PcodellTest, DumpDetails)
{
    struct Case {
        const char *what;
        PcodellNode *tree;
        const char *expected;
    };
    PcodellNode *decl = node(I_DECL, nullptr, nullptr, 12);
    decl->data.decl.sym = insertVariable("counter", intType, 0, 0, 0);
    PcodellNode *unknown = node(I_NOP, nullptr, nullptr, 3);
    // The code is overwritten after construction. 99 lies just below I_NOP at 100 and has no name,
    // which leads the dump to its error text.
    unknown->opcode = 99;
    // Integer constants are printed sign-extended to 32 bits: 0xFFFF as a signed int is -1 and
    // prints as 0xffffffff, as does 0xFF as a signed char, while 300 prints as 0x12c. The value is
    // left out when the type is double or missing. A line number wider than four columns is
    // printed whole.
    const Case cases[] = {
        {"negative int", constant(I_CNST16, intType, makeConstValue(INT_TYPE, 0xFFFF), 5),
         "   5: I_CNST16(0xffffffff)\n"},
        {"negative char", constant(I_CNST8, charType, makeConstValue(CHAR_TYPE, 0xFF), 5),
         "   5: I_CNST8(0xffffffff)\n"},
        {"positive int", constant(I_CNST16, intType, makeConstValue(INT_TYPE, 300), 5),
         "   5: I_CNST16(0x12c)\n"},
        {"float", constant(I_CNSTF, floatType, makeFloatConstValue(1.5f), 5), "   5: I_CNSTF(1.500000)\n"},
        {"double has no detail", constant(I_CNSTF, doubleType, makeFloatConstValue(1.5f), 5),
         "   5: I_CNSTF\n"},
        {"constant without a type", constant(I_CNST8, nullptr, makeConstValue(CHAR_TYPE, 1), 5),
         "   5: I_CNST8\n"},
        {"declaration", decl, "  12: I_DECL(counter)\n"},
        {"unknown code", unknown, "   3: --ERROR--\n"},
        {"wide line number", node(I_NOP, nullptr, nullptr, 123456), "123456: I_NOP\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(dump(c.tree), c.expected);
        freePcodellTree(c.tree);
    }
    // An empty tree is valid input and prints nothing, not even a newline.
    testing::internal::CaptureStdout();
    dumpPcodellTree(nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

TEST_F(PcodellTest, DumpIndentsFourBlanksPerLevel)
{
    // I_TST8 and I_LNOT have a left child only; the missing right child leaves no blank line in
    // the output.
    PcodellNode *tree = node(I_LAND, node(I_TST8, node(I_LNOT, node(I_NOP))), node(I_NOP));
    EXPECT_EQ(dump(tree), "   1: I_LAND\n"
                          "   1:     I_TST8\n"
                          "   1:         I_LNOT\n"
                          "   1:             I_NOP\n"
                          "   1:     I_NOP\n");
    // A second dump starts at depth 0 again.
    EXPECT_EQ(dump(tree->right), "   1: I_NOP\n");
    freePcodellTree(tree);
}

TEST_F(PcodellTest, ConstantZero)
{
    struct Case {
        const char *what;
        int opcode;
        Type *type;
        ConstValue value;
        int zero;
    };
    // The width follows the constant, not the node's type. 0xABCD0000 as an int keeps 16 zero bits
    // and counts as zero, while 0x10000 as a long does not, although its node is typed int.
    // Negative zero counts because it compares equal to 0.0. An answer of 0 does not prove a
    // nonzero value: double and untyped constants give 0 even when they hold zero.
    const Case cases[] = {
        {"char 0", I_CNST8, charType, makeConstValue(CHAR_TYPE, 0), 1},
        {"char 1", I_CNST8, charType, makeConstValue(CHAR_TYPE, 1), 0},
        {"int 0", I_CNST16, intType, makeConstValue(INT_TYPE, 0), 1},
        {"int 0 with bytes beyond its width", I_CNST16, intType, makeConstValue(INT_TYPE, 0xABCD0000), 1},
        {"short long 0", I_CNST24, intType, makeConstValue(SHORTLONG_TYPE, 0), 1},
        {"long 0", I_CNST32, intType, makeConstValue(LONG_TYPE, 0), 1},
        {"long 0x10000", I_CNST32, intType, makeConstValue(LONG_TYPE, 0x10000), 0},
        {"float 0.0", I_CNSTF, floatType, makeFloatConstValue(0.0f), 1},
        {"float -0.0", I_CNSTF, floatType, makeFloatConstValue(-0.0f), 1},
        {"float 0.5", I_CNSTF, floatType, makeFloatConstValue(0.5f), 0},
        {"double 0.0", I_CNSTF, doubleType, makeFloatConstValue(0.0f), 0},
        {"untyped 0", I_CNST8, nullptr, makeConstValue(CHAR_TYPE, 0), 0},
        {"not a constant", I_IND8RAM8, charType, makeConstValue(CHAR_TYPE, 0), 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        PcodellNode *n = constant(c.opcode, c.type, c.value);
        EXPECT_EQ(isPcodellConstantZero(n), c.zero);
        freePcodellTree(n);
    }
}

TEST_F(PcodellTest, ClassificationByCodeRange)
{
    typedef int (*Classifier)(const PcodellNode *);
    struct Case {
        const char *what;
        Classifier classify;
        int first;
        int last;
    };
    // Bounds are inclusive. A new operation placed inside one of these ranges joins that class, so
    // the order of the codes is part of what the classifiers rely on.
    const Case cases[] = {
        {"bit-field", isPcodellBitfield, I_BITFROM16, I_BITFRAM16},
        {"constant", isPcodellConstant, I_CNST8, I_CNSTF},
        {"identifier", isPcodellIdentifier, I_IDROM16, I_IDSTK},
        {"move", isPcodellMove, I_MOV8, I_MOVX},
        {"nop", isPcodellNop, I_NOP, I_NOP},
        {"indirection", isPcodellIndirection, I_IND8RAM8, I_INDXROM24},
    };
    PcodellNode *n = node(I_NOP);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // The sweep starts below the first named code, 100, and ends above the last, 428, so codes
        // outside the table must be refused too.
        for (int code = 90; code <= 440; ++code) {
            n->opcode = static_cast<int16_t>(code);
            // The comparison is with 0 or 1, so a classifier that returned some other nonzero
            // number for a match would fail.
            ASSERT_EQ(c.classify(n), code >= c.first && code <= c.last) << code;
        }
    }
    freePcodellTree(n);
    // The table above takes its bounds from the same constants, so it would not notice a range
    // that grew. These differences fix the sizes: 4 bit-field codes and 20 indirections.
    EXPECT_EQ(I_BITFRAM16 - I_BITFROM16, 3);
    EXPECT_EQ(I_INDXROM24 - I_IND8RAM8, 19);

    // Conversions are classified from a bare code, without a node. The literals are I_C8TO16S at
    // 373 and I_C32TO24 at 402, so renumbering shows up here.
    for (int code = 90; code <= 440; ++code)
        ASSERT_EQ(isPcodellConversion(code), code >= 373 && code <= 402) << code;
}

TEST_F(PcodellTest, OperationNames)
{
    std::set<std::string> names;
    for (int code = PCODELL_FIRST_OPCODE; code <= PCODELL_LAST_OPCODE; ++code) {
        const char *name = pcodellOpcodeName(code);
        ASSERT_NE(name, nullptr) << code;
        EXPECT_EQ(std::strncmp(name, "I_", 2), 0) << name;
        names.insert(name);
    }
    // Codes 100 to 428 make 329 names. Because a set drops repeats, two codes sharing one name
    // would lower the count.
    EXPECT_EQ(names.size(), 329u);

    struct Case {
        int code;
        const char *name;
    };
    // Codes are written as numbers to pin the numbering itself; with the named constants a shift
    // of the whole list would pass unseen.
    const Case cases[] = {
        {100, "I_NOP"},      {141, "I_ADD8"},     {213, "I_MOV8"},    {227, "I_IDRAM8"},
        {230, "I_IND8RAM8"}, {373, "I_C8TO16S"},  {402, "I_C32TO24"}, {403, "I_CNST8"},
        {407, "I_CNSTF"},    {415, "I_PRAGMA"},   {426, "I_DECL"},    {428, "I_EFUNCT"},
    };
    for (const Case &c : cases)
        EXPECT_STREQ(pcodellOpcodeName(c.code), c.name) << c.code;
    // Includes the nearest codes outside both ends, 99 and 429, and a negative one: the lookup
    // must check its range and answer null.
    for (int code : {0, 99, 429, -1, 1000})
        EXPECT_EQ(pcodellOpcodeName(code), nullptr) << code;
}

TEST_F(PcodellTest, CopyIsDeepAndSharesWhatNodesReferTo)
{
    PcodellNode *tree = node(I_MOV8, node(I_IND8RAM8, identifier("y", 4), nullptr, 4),
                             constant(I_CNST8, charType, makeConstValue(CHAR_TYPE, 9), 4), 4);
    // Fields that the constructor leaves at zero are filled here, so the copy is shown to carry
    // more than the code and the children.
    tree->data.expr.size = 1;
    tree->size = 1;
    tree->type = charType;

    PcodellNode *copy = copyPcodellTree(tree);
    ASSERT_NE(copy, tree);
    EXPECT_EQ(copy->opcode, I_MOV8);
    EXPECT_EQ(copy->size, 1);
    EXPECT_EQ(copy->data.expr.size, 1);
    EXPECT_EQ(copy->type, charType);
    EXPECT_STREQ(copy->pos.file, tree->pos.file);
    ASSERT_NE(copy->left, tree->left);
    ASSERT_NE(copy->left->left, tree->left->left);
    // The symbol pointer is copied, not the symbol.
    EXPECT_EQ(copy->left->left->data.expr.sym, tree->left->left->data.expr.sym);
    EXPECT_EQ(copy->right->data.expr.cnst.value.value.int8, 9);
    EXPECT_EQ(dump(copy), dump(tree));

    // Changing or freeing one leaves the other whole.
    copy->right->data.expr.cnst.value = makeConstValue(CHAR_TYPE, 1);
    EXPECT_EQ(tree->right->data.expr.cnst.value.value.int8, 9);
    // The original goes first and the copy is read afterwards. If any child were shared, that read
    // and the second free would touch released memory.
    freePcodellTree(tree);
    EXPECT_EQ(copy->left->left->opcode, I_IDRAM8);
    freePcodellTree(copy);
    EXPECT_EQ(copyPcodellTree(nullptr), nullptr);
}

TEST_F(PcodellTest, NodesOwnTheirMatcherStates)
{
    // The labeller gives each node a state of its own; releasing the tree
    // gives every one of them back.
    const size_t statesBefore = countLiveMatcherStates();
    PcodellNode *tree = node(I_ADD8, node(I_NOP), node(I_SUB8, node(I_NOP), node(I_NOP)));
    std::vector<PcodellNode *> stack = {tree};
    while (!stack.empty()) {
        PcodellNode *n = stack.back();
        stack.pop_back();
        // 300 is the state's size in bytes. The node takes ownership of it: the test never frees a
        // state directly.
        n->state = newMatcherState(300);
        ASSERT_NE(n->state, nullptr);
        if (n->left)
            stack.push_back(n->left);
        if (n->right)
            stack.push_back(n->right);
    }
    // A copy does not share them: each would be freed twice otherwise.
    PcodellNode *copy = copyPcodellTree(tree);
    EXPECT_EQ(copy->state, nullptr);
    EXPECT_EQ(copy->right->left->state, nullptr);
    // The tree has five nodes and so five states. The count is taken while the copy is alive, to
    // show that copying made no further ones.
    EXPECT_EQ(countLiveMatcherStates(), statesBefore + 5);
    freePcodellTree(copy);
    freePcodellTree(tree);
    EXPECT_EQ(countLiveMatcherStates(), statesBefore);
}

// Every node of the tree gets a matcher state, as the matcher gives it.
void giveStates(PcodellNode *tree)
{
    // Walks with its own stack rather than by recursion. The tree must not be null, as the first
    // entry is used unchecked.
    std::vector<PcodellNode *> stack = {tree};
    while (!stack.empty()) {
        PcodellNode *n = stack.back();
        stack.pop_back();
        // Overwrites whatever was there, so this must run once per tree; a second run would lose
        // the earlier states.
        n->state = newMatcherState(300);
        if (n->left)
            stack.push_back(n->left);
        if (n->right)
            stack.push_back(n->right);
    }
}

TEST_F(PcodellTest, TheUnitsNodesAndItemsGoAsAWhole)
{
    // Both counts cover the whole process, so later checks are made relative to these starting
    // values.
    const size_t before = countLivePcodellNodes();
    const size_t statesBefore = countLiveMatcherStates();
    // More nodes than one block of the pool holds, each with a state, some
    // freed on their own before the rest go together.
    PcodellList *list = nullptr;
    for (int i = 0; i < 400; ++i) {
        PcodellNode *tree = node(I_ADD8, node(I_NOP), node(I_SUB8, node(I_NOP), node(I_NOP)));
        giveStates(tree);
        PcodellList *item = newPcodellListItem(tree);
        // Appending returns the head of the list, so the variable keeps pointing at the first
        // item; the first round has no list to append to.
        list = list == nullptr ? item : appendPcodellList(list, item);
    }
    PcodellNode *alone = node(I_ADD8, node(I_NOP), node(I_NOP));
    giveStates(alone);
    // 400 trees of five nodes are 2000, and the lone tree adds three.
    EXPECT_EQ(countLivePcodellNodes(), before + 400 * 5 + 3);
    freePcodellTree(alone);
    EXPECT_EQ(countLivePcodellNodes(), before + 400 * 5);
    // The states go with the pools.
    releaseLivePcodell();
    // Zero, not the starting count: the release takes all live nodes, whoever made them. From here
    // on the list and its trees are dangling, which is why they are not freed again.
    EXPECT_EQ(countLivePcodellNodes(), 0u);
    EXPECT_EQ(countLiveMatcherStates(), statesBefore);
    // The pools serve again afterwards.
    PcodellNode *again = node(I_NOP);
    // A null state shows that a node made after the release does not inherit old contents.
    EXPECT_EQ(again->state, nullptr);
    EXPECT_EQ(countLivePcodellNodes(), 1u);
    freePcodellTree(again);
    EXPECT_EQ(countLivePcodellNodes(), 0u);
}

TEST_F(PcodellTest, MatcherStatesGoWhileTheTreeStays)
{
    PcodellNode *tree = node(I_ADD8, node(I_NOP), node(I_SUB8, node(I_NOP), node(I_NOP)));
    giveStates(tree);
    const size_t live = countLivePcodellNodes();
    const size_t states = countLiveMatcherStates();
    // Takes the states off all five nodes and clears the pointers. Without the clearing, freeing
    // the tree at the end would release the states a second time.
    releaseMatcherStates(tree);
    releaseMatcherStates(nullptr);
    EXPECT_EQ(countLivePcodellNodes(), live);
    EXPECT_EQ(countLiveMatcherStates(), states - 5);
    for (const PcodellNode *n : {tree, tree->left, tree->right, tree->right->left, tree->right->right})
        EXPECT_EQ(n->state, nullptr);
    EXPECT_EQ(tree->right->right->opcode, I_NOP);
    freePcodellTree(tree);
}

TEST_F(PcodellTest, ReleaseOrderIsLeftRightNode)
{
    sReleaseOrder.clear();
    // The whole table is saved, and the original function is stored before the hook is installed,
    // so the hook has somewhere to pass nodes on to.
    PcodellVtbl saved = sPcodellVtbl;
    sOriginalFree = saved.freeNode;
    sPcodellVtbl.freeNode = recordingFree;
    // 1(2(3, 4), 5(6, 7))
    PcodellNode *tree =
        node(I_ADD8, node(I_ADD8, node(I_NOP, nullptr, nullptr, 3), node(I_NOP, nullptr, nullptr, 4), 2),
             node(I_ADD8, node(I_NOP, nullptr, nullptr, 6), node(I_NOP, nullptr, nullptr, 7), 5), 1);
    freePcodellTree(tree);
    // The table is global, so the hook is removed as soon as the tree is gone.
    sPcodellVtbl = saved;
    // Children go before their parent: 3 and 4, then 2; 6 and 7, then 5; the root last. A parent
    // freed earlier would take the pointers to its children with it.
    EXPECT_EQ(sReleaseOrder, (std::vector<int>{3, 4, 2, 6, 7, 5, 1}));
}

TEST_F(PcodellTest, LargeTreesAreBuiltCopiedAndFreedWithoutRecursionLimits)
{
    // A left-nested chain as deep as a long argument list or a long sum.
    const int depth = 200000;
    PcodellNode *chain = node(I_NOP);
    // The chain grows at the root: each round puts the old chain on the left and a constant on the
    // right. The mask keeps values within 0 to 127, which a signed char can hold.
    for (int i = 0; i < depth; ++i)
        chain = node(I_ARG8, chain, constant(I_CNST8, charType, makeConstValue(CHAR_TYPE, i & 0x7F)));
    PcodellNode *copy = copyPcodellTree(chain);
    int length = 0;
    // Follows left children down to the first I_NOP, the one node without any, so the steps
    // counted equal the rounds that built the chain.
    for (PcodellNode *n = copy; n->left != nullptr; n = n->left)
        ++length;
    EXPECT_EQ(length, depth);
    freePcodellTree(chain);
    freePcodellTree(copy);

    // A full binary tree.
    std::vector<PcodellNode *> level;
    // 32768 leaves. A power of two halves evenly down to 1, so the pairing below never reads past
    // the end of a level; the finished tree has 65535 nodes.
    for (int i = 0; i < (1 << 15); ++i)
        level.push_back(node(I_NOP));
    while (level.size() > 1) {
        std::vector<PcodellNode *> up;
        for (size_t i = 0; i < level.size(); i += 2)
            up.push_back(node(I_ADD16, level[i], level[i + 1]));
        level.swap(up);
    }
    PcodellNode *wide = copyPcodellTree(level[0]);
    freePcodellTree(level[0]);
    freePcodellTree(wide);
}

TEST_F(PcodellTest, AppendingListsKeepsTheirOrder)
{
    PcodellList *one = newPcodellListItem(node(I_NOP, nullptr, nullptr, 1));
    PcodellList *three = newPcodellListItem(node(I_NOP, nullptr, nullptr, 2));
    appendPcodellList(three, newPcodellListItem(node(I_NOP, nullptr, nullptr, 3)));
    appendPcodellList(three, newPcodellListItem(node(I_NOP, nullptr, nullptr, 4)));

    // Joins two whole lists. The result is the head of the first, and the second must not be freed
    // on its own afterwards.
    EXPECT_EQ(appendPcodellList(one, three), one);
    std::vector<int> forward;
    PcodellList *last = nullptr;
    for (PcodellList *item = one; item != nullptr; item = item->next) {
        forward.push_back(item->tree->pos.line);
        last = item;
    }
    EXPECT_EQ(forward, (std::vector<int>{1, 2, 3, 4}));
    // Walking back from the last item checks the prev links, which the forward walk does not use;
    // the join has to set both directions.
    std::vector<int> backward;
    for (PcodellList *item = last; item != nullptr; item = item->prev)
        backward.push_back(item->tree->pos.line);
    EXPECT_EQ(backward, (std::vector<int>{4, 3, 2, 1}));
    EXPECT_EQ(one->prev, nullptr);

    // Appending to an item inside a list, or after an item was linked by
    // hand behind the last (as the translation's grammar joins lists), goes
    // at the very end all the same.
    appendPcodellList(three, newPcodellListItem(node(I_NOP, nullptr, nullptr, 5)));
    PcodellList *six = newPcodellListItem(node(I_NOP, nullptr, nullptr, 6));
    PcodellList *end = one;
    while (end->next != nullptr)
        end = end->next;
    // Linked without the append function, so any end position remembered from an earlier append is
    // now out of date. The next calls start at the head, in the middle and at this item, and must
    // still find the true end.
    end->next = six;
    six->prev = end;
    appendPcodellList(one, newPcodellListItem(node(I_NOP, nullptr, nullptr, 7)));
    appendPcodellList(three, newPcodellListItem(node(I_NOP, nullptr, nullptr, 8)));
    appendPcodellList(six, newPcodellListItem(node(I_NOP, nullptr, nullptr, 9)));
    forward.clear();
    for (PcodellList *item = one; item != nullptr; item = item->next) {
        forward.push_back(item->tree->pos.line);
        // The last item has no successor whose back link could be checked.
        if (item->next != nullptr) {
            EXPECT_EQ(item->next->prev, item);
        }
    }
    EXPECT_EQ(forward, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9}));
    // One call for the joined list: the other variables point inside it.
    freePcodellList(one);
    freePcodellList(nullptr);
}

TEST_F(PcodellTest, InlineAssemblyItems)
{
    // Name and file are passed in local buffers that are overwritten right after the call, so the
    // checks pass only if the item kept its own text.
    char mnemonic[16];
    std::strcpy(mnemonic, "movlw");
    char file[16];
    std::strcpy(file, "asm.c");
    HInst *inst = newAsmInst(mnemonic, nullptr, makeSourcePos(9, file));
    std::strcpy(mnemonic, "xxxxx");
    std::strcpy(file, "other");
    EXPECT_EQ(inst->type, INST_HINST);
    EXPECT_STREQ(inst->name, "movlw");
    EXPECT_EQ(inst->pos.line, 9);
    EXPECT_STREQ(inst->pos.file, "asm.c");
    EXPECT_EQ(inst->label, nullptr);
    EXPECT_EQ(inst->next, nullptr);

    HInst *label = newAsmLabel("loop", makeSourcePos(10, "asm.c"));
    EXPECT_EQ(label->type, LABEL_HINST);
    EXPECT_STREQ(label->name, "loop");
    EXPECT_EQ(label->pos.line, 0);
    EXPECT_EQ(label->pos.file, nullptr);
    EXPECT_EQ(label->operands, nullptr);

    // An I_ASM node refers to its block; releasing the node leaves it alone.
    inst->next = label;
    PcodellNode *n = node(I_ASM);
    n->data.inlineAsm.list = inst;
    freePcodellTree(n);
    // Read after the node is gone, to show that both items of the block are still there.
    EXPECT_STREQ(inst->next->name, "loop");
}

TEST(PcodellVtblTest, SelectionByCoreFamily)
{
    // A local table is filled directly, which leaves the global one untouched.
    PcodellVtbl table = {};
    fillPcodellVtbl(&table);
    EXPECT_NE(table.freeNode, nullptr);
    EXPECT_NE(table.opcodeName, nullptr);
    EXPECT_STREQ(table.opcodeName(I_LABEL), "I_LABEL");

    // A family code of no core leaves the table as it is.
    PcodellVtbl saved = sPcodellVtbl;
    // Emptied first, so that an unknown family leaving the entries alone can be told from one that
    // fills them. The saved table goes back before the exit checks below.
    sPcodellVtbl = PcodellVtbl();
    selectPcodellVtblForFamily(0);
    EXPECT_EQ(sPcodellVtbl.freeNode, nullptr);
    selectPcodellVtblForFamily(CORE_DALVO);
    EXPECT_NE(sPcodellVtbl.isConstantZero, nullptr);
    sPcodellVtbl = saved;

    // These families must end the program with code 1 and the message. EXPECT_EXIT runs the call
    // in a child process, so the test itself carries on to the next family.
    for (int family : {CORE_BEXA, CORE_CORRA, CORE_AVREL}) {
        EXPECT_EXIT(selectPcodellVtblForFamily(family), testing::ExitedWithCode(1),
                    "Assertion failed: 0, module pcodellvtbl.cpp")
            << family;
    }
}

} // namespace
