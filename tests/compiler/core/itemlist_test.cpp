// ItemList: node links, first/last bookkeeping and payload zero-fill.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "itemlist.h"

namespace {

// Checks a linked list that allocates zeroed payloads and hands out pointers to them, which later
// serve to name a position for insertion, removal or stepping. The helpers append numbered items
// and collect the numbers in list order, so a test can compare the whole chain at once. The
// padding gives the zero-fill more to cover than the number. The fixture owns one list per test,
// and a test that destroys it early must set the pointer to null.
struct Item {
    int value;
    char padding[20];
};

std::vector<int> values(const ItemList *list)
{
    std::vector<int> out;
    // The walk ends at the null that listNext gives after the last payload, and an empty list
    // yields an empty vector.
    for (void *p = listFirst(list); p; p = listNext(p))
        out.push_back(static_cast<Item *>(p)->value);
    return out;
}

Item *append(ItemList *list, int value)
{
    Item *item = static_cast<Item *>(listAppend(list));
    item->value = value;
    return item;
}

int compareValue(const void *payload, const void *key)
{
    // The result is 0 for a match and 1 otherwise, as with strcmp. The payload comes first and the
    // key second.
    return static_cast<const Item *>(payload)->value != *static_cast<const int *>(key);
}

int sCallbackSum;
void sumCallback(void *payload) { sCallbackSum += static_cast<Item *>(payload)->value; }

class ItemListTest : public ::testing::Test {
protected:
    void SetUp() override { list = listCreate(sizeof(Item)); ASSERT_NE(list, nullptr); }
    void TearDown() override { listDestroy(list, nullptr); }
    ItemList *list = nullptr;
};

TEST_F(ItemListTest, AppendPrependAndInsertKeepOrderAndEnds)
{
    append(list, 2);
    static_cast<Item *>(listPrepend(list))->value = 1;
    Item *three = append(list, 3);
    // Inserting after the last item has to move the list's end as well, or a later append would go
    // to the wrong place.
    static_cast<Item *>(listInsertAfter(list, three))->value = 4;  // after the last: becomes last
    Item *first = static_cast<Item *>(listFirst(list));
    static_cast<Item *>(listInsertAfter(list, first))->value = 15;
    // At this point the list is 1 15 2 3 4, so a null position puts 0 in front of the 1.
    static_cast<Item *>(listInsertAfter(list, nullptr))->value = 0;  // null: prepend

    EXPECT_EQ(values(list), (std::vector<int>{0, 1, 15, 2, 3, 4}));
    EXPECT_EQ(list->count, 6u);
    EXPECT_EQ(static_cast<Item *>(listLast(list))->value, 4);
    EXPECT_EQ(listNext(listLast(list)), nullptr);
}

TEST_F(ItemListTest, NewPayloadsAreZeroFilled)
{
    Item *item = static_cast<Item *>(listAppend(list));
    Item zero{};
    EXPECT_EQ(std::memcmp(item, &zero, sizeof zero), 0);
    Item *front = static_cast<Item *>(listPrepend(list));
    EXPECT_EQ(std::memcmp(front, &zero, sizeof zero), 0);
}

TEST_F(ItemListTest, InsertAfterForeignPayloadFails)
{
    append(list, 1);
    ItemList *other = listCreate(sizeof(Item));
    Item *stranger = append(other, 9);
    // The payload belongs to another list, so the call must return null and link nothing into
    // either list.
    EXPECT_EQ(listInsertAfter(list, stranger), nullptr);
    EXPECT_EQ(list->count, 1u);
    listDestroy(other, nullptr);
}

TEST_F(ItemListTest, RemoveFirstDownToEmptyThenAppend)
{
    listRemoveFirst(list);  // empty: nothing happens
    EXPECT_EQ(list->count, 0u);
    append(list, 7);
    listRemoveFirst(list);
    // Both ends must be null after the last removal. An end still pointing at the removed node
    // would make the next append link onto freed memory.
    EXPECT_EQ(listFirst(list), nullptr);
    EXPECT_EQ(listLast(list), nullptr);
    EXPECT_EQ(list->count, 0u);
    Item *item = append(list, 8);
    EXPECT_EQ(listFirst(list), item);
    EXPECT_EQ(listLast(list), item);
}

TEST_F(ItemListTest, RemoveFirstMiddleLastAndAbsent)
{
    Item *a = append(list, 1);
    Item *b = append(list, 2);
    Item *c = append(list, 3);
    Item *d = append(list, 4);

    // Removing the last item needs its predecessor, which becomes the new end and must have no
    // successor.
    listRemove(list, d);  // last: previous becomes last
    EXPECT_EQ(listLast(list), c);
    EXPECT_EQ(listNext(c), nullptr);
    listRemove(list, b);  // middle
    EXPECT_EQ(values(list), (std::vector<int>{1, 3}));
    listRemove(list, a);  // first
    EXPECT_EQ(listFirst(list), c);
    EXPECT_EQ(listLast(list), c);

    ItemList *other = listCreate(sizeof(Item));
    Item *stranger = append(other, 5);
    // The stranger stays in its own list, which destroys it below.
    listRemove(list, stranger);  // not in the list: nothing
    EXPECT_EQ(list->count, 1u);
    listDestroy(other, nullptr);

    // The one item left is first and last at once, so this removal has to reset both ends.
    listRemove(list, c);
    EXPECT_EQ(list->count, 0u);
    EXPECT_EQ(listFirst(list), nullptr);
    EXPECT_EQ(listLast(list), nullptr);
}

TEST_F(ItemListTest, FindReturnsFirstMatch)
{
    append(list, 5);
    Item *six = append(list, 6);
    append(list, 6);
    int key = 6;
    // Two items hold 6, and comparing pointers shows that the earlier one is returned.
    EXPECT_EQ(listFind(list, &key, compareValue), six);
    key = 7;
    EXPECT_EQ(listFind(list, &key, compareValue), nullptr);
}

TEST_F(ItemListTest, ClearCallsCallbackForEveryPayloadAndEmpties)
{
    for (int i = 1; i <= 4; i++)
        append(list, i);
    sCallbackSum = 0;
    listClear(list, sumCallback);
    // The sum 1 + 2 + 3 + 4 = 10 shows that no payload was skipped or visited twice.
    EXPECT_EQ(sCallbackSum, 10);
    EXPECT_EQ(list->count, 0u);
    EXPECT_EQ(listFirst(list), nullptr);
    append(list, 3);
    // The sum is reset so that destroying the list is measured alone, with the single item 3 added
    // after the clear.
    sCallbackSum = 0;
    listDestroy(list, sumCallback);
    list = nullptr;
    EXPECT_EQ(sCallbackSum, 3);
}

} // namespace
