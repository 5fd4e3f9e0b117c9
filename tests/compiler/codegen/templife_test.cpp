// The lifetimes of the temporaries nodes own, on built nodes: what a rule
// application's end frees and what passes up, what is set aside before the
// kids and what is not, and what stays to the statement's end.
#include "sequence_fixture.h"

#include "gendalvo16.h"
#include "gendalvotmp.h"
#include "selector.h"
#include "templife.h"

namespace {

class TempLifeTest : public SequenceTest {
protected:
    void SetUp() override
    {
        SequenceTest::SetUp();
        createTempDataSymbol();
        tempLifeReset();
    }
    void TearDown() override
    {
        for (PcodellNode *n : nodes)
            freePcodellTree(n);
        tempLifeReset();
        SequenceTest::TearDown();
    }
    // A node of its own (freed at the end), with n bytes of temporary when n
    // is not 0.
    PcodellNode *node(int32_t n = 0)
    {
        PcodellNode *p = newPcodellNode(I_ADD8, nullptr, nullptr, pos());
        nodes.push_back(p);
        if (n > 0)
            allocTempForNode(p, n);
        return p;
    }
    // Code that writes the node's temporary: it holds a value.
    void write(const PcodellNode *p)
    {
        const OCode *mark = ocListTail();
        emitMovwf(p->temp, ACCESS_BANK, pos());
        tempNoteReferences(mark);
    }
    static bool held(const PcodellNode *p) { return tempInUse(static_cast<uint32_t>(p->temp.offset)) != 0; }

    std::vector<PcodellNode *> nodes;
};

} // namespace

TEST_F(TempLifeTest, AnApplicationsEndFreesItsKidsTemporariesButThoseItHandsUp)
{
    PcodellNode *parent = node();
    const std::size_t mark = tempLifeMark();
    PcodellNode *left = node(2), *right = node(2), *kept = node(1);
    PcodellNode *kids[3] = {left, right, kept};
    // The parent's value is its left kid's, one byte on.
    parent->result = symPlus(left->temp, 1);
    tempLifeEnd(parent, kids, 3, mark, SymOffset{});
    EXPECT_TRUE(held(left));
    EXPECT_FALSE(held(right));
    EXPECT_FALSE(held(kept));
    // The left kid's bytes are the parent's now: its parent's end frees them.
    PcodellNode *top = node();
    PcodellNode *topKids[1] = {parent};
    tempLifeEnd(top, topKids, 1, 0, SymOffset{});
    EXPECT_FALSE(held(left));
    // A kid's temporary that the destination its parent asked for lies in
    // passes up too.
    PcodellNode *asked = node(4);
    PcodellNode *askedKids[1] = {asked};
    tempLifeEnd(top, askedKids, 1, tempLifeMark() - 1, asked->temp);
    EXPECT_TRUE(held(asked));
}

TEST_F(TempLifeTest, ATemporaryOfNoKidStaysUntilTheStatementEnds)
{
    PcodellNode *parent = node();
    const std::size_t mark = tempLifeMark();
    PcodellNode *stranger = node(2);
    PcodellNode *kid = node();
    PcodellNode *kids[1] = {kid};
    tempLifeEnd(parent, kids, 1, mark, SymOffset{});
    EXPECT_TRUE(held(stranger));
    tempLifeEnd(node(), &parent, 1, 0, SymOffset{});
    EXPECT_TRUE(held(stranger));
    // Taken before the map was reset: its bytes, taken again since, are not
    // freed.
    tempReset();
    PcodellNode *before = node(2);
    tempReset();
    PcodellNode *after = node(2);
    EXPECT_EQ(after->temp.offset, before->temp.offset);
    tempLifeEnd(parent, &before, 1, 0, SymOffset{});
    EXPECT_TRUE(held(after));
}

TEST_F(TempLifeTest, ATemporaryHoldingNothingIsSetAsideAndPlacedAgainWithTheNodesPlaces)
{
    PcodellNode *kid = node();
    PcodellNode *parent = node();
    parent->left = kid;
    const std::size_t from = tempLifeMark();
    allocTempForNode(parent, 4);
    parent->dest = symPlus(parent->temp, 2);
    PcodellNode *kids[1] = {kid};
    ASSERT_EQ(tempLifePostpone(parent, kids, 1, from), 1);
    EXPECT_FALSE(held(parent));
    // The kid takes the bytes (0-1), and keeps them until the parent ends.
    allocTempForNode(kid, 2);
    EXPECT_EQ(kid->temp.offset, 0);
    std::vector<TempMove> moves;
    std::vector<PcodellNode *> holders;
    tempLifePlace(parent, moves, holders);
    ASSERT_EQ(moves.size(), 1u);
    EXPECT_EQ(holders, std::vector<PcodellNode *>{parent});
    EXPECT_EQ(moves[0].from, 0);
    EXPECT_EQ(moves[0].to, 2);
    EXPECT_EQ(parent->temp.offset, 2);
    EXPECT_EQ(parent->dest.offset, 4);
    EXPECT_TRUE(held(parent));
    SymOffset elsewhere = symAt(getTempDataSymbol(), 9);
    tempMovePlace(elsewhere, moves);
    EXPECT_EQ(elsewhere.offset, 9);
    parent->left = nullptr;
}

TEST_F(TempLifeTest, ATemporaryTheFirstKidComputesIntoIsHandedDownToIt)
{
    // parent (4 bytes, its first kid computes into the low byte) over kid
    // over grandkid.
    PcodellNode *grandkid = node();
    PcodellNode *kid = node();
    kid->left = grandkid;
    PcodellNode *parent = node();
    parent->left = kid;
    const std::size_t from = tempLifeMark();
    allocTempForNode(parent, 4);
    parent->dest = parent->temp;
    kid->dest = parent->temp;
    PcodellNode *parentKids[1] = {kid};
    EXPECT_EQ(tempLifePostpone(parent, parentKids, 1, from), 0);
    EXPECT_TRUE(held(parent));
    // The kid's rule: nothing below it points there, so it is set aside
    // while the grandkid takes the bytes.
    PcodellNode *kidKids[1] = {grandkid};
    ASSERT_EQ(tempLifePostpone(kid, kidKids, 1, tempLifeMark()), 1);
    allocTempForNode(grandkid, 4);
    EXPECT_EQ(grandkid->temp.offset, 0);
    std::vector<TempMove> moves;
    std::vector<PcodellNode *> holders;
    tempLifePlace(kid, moves, holders);
    EXPECT_EQ(holders, (std::vector<PcodellNode *>{parent, kid}));
    EXPECT_EQ(parent->temp.offset, 4);
    EXPECT_EQ(parent->dest.offset, 4);
    EXPECT_EQ(kid->dest.offset, 4);
    EXPECT_TRUE(held(parent));
    // Handed down to a kid whose rule has no kids: it stays where it is.
    PcodellNode *leaf = node();
    PcodellNode *other = node();
    other->left = leaf;
    const std::size_t mark = tempLifeMark();
    allocTempForNode(other, 2);
    leaf->dest = other->temp;
    PcodellNode *otherKids[1] = {leaf};
    EXPECT_EQ(tempLifePostpone(other, otherKids, 1, mark), 0);
    tempLifeEnd(leaf, nullptr, 0, tempLifeMark(), SymOffset{});
    EXPECT_TRUE(held(other));
    parent->left = kid->left = other->left = nullptr;
}

TEST_F(TempLifeTest, ATemporaryAKidWasPointedAtOrThatHoldsAValueStays)
{
    struct Row {
        const char *what;
        void (*prepare)(PcodellNode *parent, PcodellNode *second, PcodellNode *between);
    };
    const Row rows[] = {
        {"the second kid computes into it", [](PcodellNode *p, PcodellNode *k, PcodellNode *) { k->dest = p->temp; }},
        {"a node of the pattern above the first kid points into it",
         [](PcodellNode *p, PcodellNode *, PcodellNode *b) { b->loc = symPlus(p->temp, 1); }},
    };
    for (const Row &row : rows) {
        PcodellNode *first = node();
        PcodellNode *between = node();
        between->left = first;
        PcodellNode *second = node();
        PcodellNode *parent = node();
        parent->left = between;
        parent->right = second;
        const std::size_t from = tempLifeMark();
        allocTempForNode(parent, 2);
        row.prepare(parent, second, between);
        PcodellNode *kids[2] = {first, second};
        EXPECT_EQ(tempLifePostpone(parent, kids, 2, from), 0) << row.what;
        EXPECT_TRUE(held(parent)) << row.what;
        tempLifeEnd(first, nullptr, 0, tempLifeMark(), SymOffset{});
        EXPECT_TRUE(held(parent)) << row.what;
        parent->left = parent->right = between->left = nullptr;
    }
    PcodellNode *kid = node();
    PcodellNode *parent = node();
    const std::size_t from = tempLifeMark();
    allocTempForNode(parent, 2);
    write(parent);
    PcodellNode *kids[1] = {kid};
    EXPECT_EQ(tempLifePostpone(parent, kids, 1, from), 0);
    EXPECT_TRUE(held(parent));
}

// f().s[1].raw[k]: the address of a member of a value held in a temporary
// is computed, and the read through it lies further up. The temporary stays
// through the ends of the applications between (which do not hold the
// address in a place of theirs), every call until then saves it, and it
// belongs to the reader once the reader's application ends: its parent's
// end frees it. Without a reader it stays until the statement ends.
TEST_F(TempLifeTest, ATemporaryReadThroughAnAddressStaysUntilTheReadEnds)
{
    PcodellNode *reader = node();
    const std::size_t readerMark = tempLifeMark();
    PcodellNode *member = node();
    const std::size_t memberMark = tempLifeMark();
    PcodellNode *value = node(2);
    write(value);
    PcodellNode *valueKids[1] = {value};
    member->loc = symPlus(value->temp, 1);
    tempLifeEnd(member, valueKids, 1, memberMark, SymOffset{});
    EXPECT_TRUE(held(value));
    tempLifeKeepAddressed(member->loc, reader);
    std::vector<SymOffset> saved;
    tempLifeAddressedPlaces(saved);
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(saved[0].sym, value->temp.sym);
    EXPECT_EQ(saved[0].offset, value->temp.offset);
    // An application between them ends, its places elsewhere.
    PcodellNode *add = node();
    PcodellNode *addKids[1] = {member};
    tempLifeEnd(add, addKids, 1, memberMark, SymOffset{});
    EXPECT_TRUE(held(value));
    // The reader's application ends: the temporary is the reader's, a call
    // no longer saves it, and the reader's parent frees it.
    PcodellNode *readerKids[1] = {add};
    tempLifeEnd(reader, readerKids, 1, readerMark, SymOffset{});
    EXPECT_TRUE(held(value));
    saved.clear();
    tempLifeAddressedPlaces(saved);
    EXPECT_TRUE(saved.empty());
    PcodellNode *top = node();
    PcodellNode *topKids[1] = {reader};
    tempLifeEnd(top, topKids, 1, readerMark, SymOffset{});
    EXPECT_FALSE(held(value));

    // No reader: to the statement's end.
    PcodellNode *lone = node(2);
    write(lone);
    const std::size_t loneMark = tempLifeMark() - 1;
    tempLifeKeepAddressed(lone->temp, nullptr);
    PcodellNode *loneKids[1] = {lone};
    tempLifeEnd(top, loneKids, 1, loneMark, SymOffset{});
    EXPECT_TRUE(held(lone));
}
