// The switch costs the tree matcher adds to the switch rules: per case of
// the table, at every width, held at their limit for very long case lists.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "switchcost.h"
#include "trnswitch.h"

namespace {

// A switch table over these case values (newest first, as the translation
// builds it); the labels play no part in the costs.
class Table {
public:
    explicit Table(const std::vector<uint32_t> &values) : entries(values.size())
    {
        for (size_t i = 0; i < values.size(); ++i) {
            entries[i].value = values[i];
            entries[i].next = i + 1 < values.size() ? &entries[i + 1] : nullptr;
        }
        record.cases = entries.empty() ? nullptr : &entries[0];
    }
    const SwitchRecord *get() const { return &record; }

private:
    std::vector<CaseEntry> entries;
    SwitchRecord record{};
};

TEST(SwitchCostTest, CostsPerCase)
{
    struct Case {
        const char *what;
        std::vector<uint32_t> values;
        int cost8, cost16, cost24, cost32;
    };
    const Case cases[] = {
        {"no case", {}, 0, 0, 0, 0},
        {"one case", {7}, 3, 4, 8, 10},
        {"five cases", {1, 2, 3, 4, 5}, 15, 20, 40, 50},
        // 16 bits: 5 for a case with a bit among bits 8 to 15; bits 16 to 31 play no part.
        {"cases 1, 2, 0x100", {1, 2, 0x100}, 9, 13, 24, 30},
        {"cases 3, 0x0105", {3, 0x0105}, 6, 9, 16, 20},
        {"bit 15 and bit 16", {0x8000, 0x10000}, 6, 9, 16, 20},
        {"0xFFFFFFFF", {0xFFFFFFFFu}, 3, 5, 8, 10},
    };
    for (const Case &c : cases) {
        Table t(c.values);
        EXPECT_EQ(gen8SwitchCost(t.get()), c.cost8) << c.what;
        EXPECT_EQ(gen16SwitchCost(t.get()), c.cost16) << c.what;
        EXPECT_EQ(gen24SwitchCost(t.get()), c.cost24) << c.what;
        EXPECT_EQ(gen32SwitchCost(t.get()), c.cost32) << c.what;
    }
}

// A long case list costs at most the limit, so that the switch rule's sum
// stays below the matcher's no-derivation cost 0x7fff (3277 cases of 32
// bits would cost 32770).
TEST(SwitchCostTest, LongListsAreHeldAtTheLimit)
{
    struct Case {
        size_t count;
        uint32_t value;
        int cost8, cost16, cost24, cost32;
    };
    const Case cases[] = {
        {1599, 0x100, 4797, 7995, 12792, 15990},
        {1600, 0x100, 4800, 8000, 12800, kSwitchCostLimit},
        {1601, 1, 4803, 6404, 12808, kSwitchCostLimit},
        {2000, 1, 6000, 8000, kSwitchCostLimit, kSwitchCostLimit},
        {3277, 0x100, 9831, kSwitchCostLimit, kSwitchCostLimit, kSwitchCostLimit},
        {100000, 1, kSwitchCostLimit, kSwitchCostLimit, kSwitchCostLimit, kSwitchCostLimit},
    };
    for (const Case &c : cases) {
        Table t(std::vector<uint32_t>(c.count, c.value));
        EXPECT_EQ(gen8SwitchCost(t.get()), c.cost8) << c.count;
        EXPECT_EQ(gen16SwitchCost(t.get()), c.cost16) << c.count;
        EXPECT_EQ(gen24SwitchCost(t.get()), c.cost24) << c.count;
        EXPECT_EQ(gen32SwitchCost(t.get()), c.cost32) << c.count;
    }
    EXPECT_EQ(kSwitchCostLimit, 16000);
}

}  // namespace
