// Hidden-name sets: extension, sharing, membership along long lists and among
// many sets adding one name, intersection, union, and release of long lists.
#include "hidden.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace {

std::vector<std::string> sorted(std::set<std::string> names) { return {names.begin(), names.end()}; }

TEST(HiddenNames, ExtendingSharesAndKeepsTheOriginal)
{
    hidden_names none;
    hidden_names a = none.with("A");
    hidden_names ab = a.with("B");
    EXPECT_TRUE(none.empty());
    EXPECT_FALSE(none.contains("A"));
    EXPECT_EQ(a.names(), (std::vector<std::string>{"A"}));
    EXPECT_EQ(ab.names(), (std::vector<std::string>{"A", "B"}));
    EXPECT_FALSE(a.contains("B"));
    EXPECT_TRUE(ab.contains("A"));
    EXPECT_FALSE(ab.contains("C"));
    // A name already held adds nothing.
    EXPECT_TRUE(ab.with("A").same_as(ab));
    EXPECT_EQ(ab.size(), 2u);
}

TEST(HiddenNames, CommonNames)
{
    hidden_names base = hidden_names().with("X").with("Y");
    hidden_names left = base.with("A").with("S").with("B");
    hidden_names right = base.with("S").with("C");
    // One set extends the other: the smaller is shared as it is.
    EXPECT_TRUE(common_names(base, left).same_as(base));
    EXPECT_TRUE(common_names(left, base).same_as(base));
    EXPECT_TRUE(common_names(left, left).same_as(left));
    EXPECT_TRUE(common_names(hidden_names(), left).empty());
    // Two branches: the base and what both add above it.
    EXPECT_EQ(common_names(left, right).names(), (std::vector<std::string>{"S", "X", "Y"}));
    EXPECT_EQ(common_names(right, left).names(), (std::vector<std::string>{"S", "X", "Y"}));
    EXPECT_EQ(common_names(hidden_names().with("P"), hidden_names().with("Q")).names(), std::vector<std::string>{});
}

TEST(HiddenNames, AllNames)
{
    hidden_names base = hidden_names().with("X").with("Y");
    hidden_names left = base.with("A").with("S");
    hidden_names right = base.with("S").with("C");
    // One set extends the other: the larger is shared as it is.
    EXPECT_TRUE(all_names(base, left).same_as(left));
    EXPECT_TRUE(all_names(left, base).same_as(left));
    EXPECT_TRUE(all_names(hidden_names(), left).same_as(left));
    EXPECT_TRUE(all_names(left, hidden_names()).same_as(left));
    // Two branches: the first set with what the second adds to it.
    hidden_names both = all_names(left, right);
    EXPECT_EQ(both.names(), (std::vector<std::string>{"A", "C", "S", "X", "Y"}));
    EXPECT_EQ(both.size(), 5u);
    EXPECT_TRUE(common_names(left, both).same_as(left));
    EXPECT_EQ(all_names(right, left).names(), both.names());
}

TEST(HiddenNames, LongListsAndManySetsOfOneName)
{
    // A chain as deep as nested expansions make it, a name held near its root
    // and by many short sets besides: both ways of testing membership.
    const int depth = 50000;
    hidden_names chain;
    std::vector<hidden_names> levels;
    for (int i = 0; i < depth; ++i) {
        chain = chain.with("M" + std::to_string(i));
        if (i % 10000 == 0)
            levels.push_back(chain);
    }
    std::vector<hidden_names> shorts;
    for (int i = 0; i < 2000; ++i)
        shorts.push_back(hidden_names().with("M1").with("I"));
    hidden_names with_i = levels[2].with("I");
    EXPECT_EQ(chain.size(), static_cast<size_t>(depth));
    for (int i : {0, 1, 9999, 25000, depth - 1})
        EXPECT_TRUE(chain.contains("M" + std::to_string(i))) << i;
    EXPECT_FALSE(chain.contains("M" + std::to_string(depth)));
    EXPECT_FALSE(chain.contains("I"));
    EXPECT_TRUE(with_i.contains("I"));
    EXPECT_TRUE(with_i.contains("M20000"));
    EXPECT_FALSE(with_i.contains("M20001"));
    EXPECT_FALSE(levels[1].contains("M10001"));
    EXPECT_TRUE(levels[1].contains("M10000"));
    EXPECT_TRUE(shorts.back().contains("I"));
    EXPECT_FALSE(shorts.back().contains("M0"));
    EXPECT_TRUE(common_names(levels[3], chain).same_as(levels[3]));
    EXPECT_EQ(common_names(with_i, shorts[0]).names(), (std::vector<std::string>{"I", "M1"}));
    // Releasing the chain (last reference first from its far end) must not
    // recurse through it.
    levels.clear();
    chain = hidden_names();
    EXPECT_EQ(with_i.size(), 20002u);
}

TEST(HiddenNames, AgreeWithPlainSets)
{
    // Random extensions, intersections and unions of a pool of sets against a
    // model.
    std::mt19937 random(21);
    std::vector<hidden_names> pool(1);
    std::vector<std::set<std::string>> model(1);
    for (int step = 0; step < 4000; ++step) {
        size_t i = random() % pool.size();
        if (random() % 4 != 0) {
            std::string name = "N" + std::to_string(random() % 100);
            pool.push_back(pool[i].with(name));
            model.push_back(model[i]);
            model.back().insert(name);
        } else if (random() % 2 == 0) {
            size_t j = random() % pool.size();
            pool.push_back(common_names(pool[i], pool[j]));
            std::set<std::string> both;
            std::set_intersection(model[i].begin(), model[i].end(), model[j].begin(), model[j].end(),
                                  std::inserter(both, both.end()));
            model.push_back(both);
        } else {
            size_t j = random() % pool.size();
            pool.push_back(all_names(pool[i], pool[j]));
            std::set<std::string> either = model[i];
            either.insert(model[j].begin(), model[j].end());
            model.push_back(either);
        }
        ASSERT_EQ(pool.back().names(), sorted(model.back())) << step;
        ASSERT_EQ(pool.back().size(), model.back().size()) << step;
        for (int k = 0; k < 100; k += 3) {
            std::string name = "N" + std::to_string(k);
            ASSERT_EQ(pool.back().contains(name), model.back().count(name) == 1) << step << " " << name;
        }
        if (pool.size() > 300) {
            // Dropping sets releases nodes others still share.
            size_t drop = random() % pool.size();
            pool.erase(pool.begin() + static_cast<long>(drop));
            model.erase(model.begin() + static_cast<long>(drop));
        }
    }
}

} // namespace
