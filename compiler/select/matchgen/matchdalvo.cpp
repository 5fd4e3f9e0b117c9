// The known numbers of the Dalvo selection grammar. The rules added from
// kFirstAddedRule on are left out of every count, so the file can grow while
// the rules it was written from stay checked.
#include <map>
#include <set>
#include <string>
#include <vector>

#include "matchgrammar.h"

namespace matchgen {
namespace {

// Holds the Dalvo grammar to counts, names and positions written into the code and reports each
// difference as an error. run() first makes sure that there are enough rules and exactly 143
// nonterminals, because the later checks index by rule and nonterminal number without testing
// ranges. Those later checks do not depend on each other and go on after a failure, so one pass
// reports the differences of them all. Messages gather in the caller's error list, while a count
// of this object's own faults decides the result.
constexpr int kRules = kFirstAddedRule - 1;

class DalvoNumbers {
public:
    // Both references are kept, so the grammar and the error list must outlive this object.
    DalvoNumbers(const Grammar &g, std::vector<std::string> &errors) : grammar(g), errs(errors) {}

    bool run()
    {
        // eachRule() reads up to rule kRules, so a shorter grammar has to stop here. A longer one
        // passes, which lets added rules follow the counted ones.
        if (grammar.ruleCount < kRules) {
            fail("the grammar has " + std::to_string(grammar.ruleCount) + " rules, not " + std::to_string(kRules));
            return false;
        }
        expect("nonterminals", static_cast<long>(grammar.nonterminals.size()), 143);
        // expect() reports but does not stop anything, hence the separate return. From here on
        // ntName(143) and the arrays of 144 entries in packing() rely on the count.
        if (grammar.nonterminals.size() != 143)
            return false;
        nonterminalPlaces();
        chainRules();
        operators();
        packing();
        kidLists();
        kidShapes();
        return faults == 0;
    }

private:
    void fail(const std::string &message)
    {
        errs.push_back(grammar.fileName + ": " + message);
        ++faults;
    }

    void expect(const std::string &what, long got, long want)
    {
        if (got != want)
            fail(what + ": " + std::to_string(got) + ", not " + std::to_string(want));
    }

    // Nonterminals are numbered from 1 and stored from 0, so number 143 is at index 142.
    const std::string &ntName(int nt) const { return grammar.nonterminals[nt - 1].name; }

    // The rules below kFirstAddedRule, in number order.
    template <typename F>
    void eachRule(F f) const
    {
        for (int n = 1; n <= kRules; ++n)
            f(grammar.rules[n - 1]);
    }

    void nonterminalPlaces()
    {
        // The count alone would miss a reordering; a nonterminal moved across one of these places
        // changes the name found there.
        const std::map<int, std::string> places = {
            {1, "stmt"}, {3, "wreg"}, {6, "v16ram16"}, {121, "v8stk"}, {135, "bitfrom"}, {143, "tmpX"}};
        for (const auto &p : places) {
            if (ntName(p.first) != p.second)
                fail("nonterminal " + std::to_string(p.first) + " is " + ntName(p.first) + ", not " + p.second);
        }
    }

    void chainRules()
    {
        int chains = 0;
        std::set<int> closures;
        eachRule([&](const Rule &r) {
            if (!r.chain)
                return;
            ++chains;
            // Several chain rules can start from the same nonterminal, so the set stays smaller
            // than the count: 208 rules, 107 starting points.
            closures.insert(r.pattern.nt);
        });
        expect("chain rules", chains, 208);
        // Rules 10-42: a value of nonterminal 3 .. 35 computed for its effect.
        for (int nt = 3; nt <= 35; ++nt) {
            // Rule nt + 7 sits one index lower: nonterminal 3 gives rule 10 at index 9,
            // nonterminal 35 gives rule 42 at index 41.
            const Rule &r = grammar.rules[nt + 7 - 1];
            if (!r.chain || r.lhs != 1 || r.pattern.nt != nt)
                fail("rule " + std::to_string(nt + 7) + " is \"" + r.text + "\", not \"stmt: " + ntName(nt) + "\"");
        }
        expect("nonterminals with a closure", static_cast<long>(closures.size()), 107);
        // These 36 names are the complement of the 107 above, 143 in all; a chain rule added or
        // dropped among the counted ones may move a name in or out.
        const std::set<std::string> without = {
            "stmt", "aarg8", "barg8", "aarg16", "barg16", "i_v16c8to16ram8", "i_v16wreg", "i_v16c8to16ram16",
            "aarg24", "barg24", "aarg32", "barg32", "aargF", "bargF", "cond8", "rcond8", "rcond16", "rcond24",
            "rcond32", "rcondX", "rcond", "vbitfram8", "vbitfram16", "bitfram8_one", "bitfram16_one", "vbitfstk",
            "v8stk", "v32stk", "vXstk", "vbitfrom16", "vbitfrom24", "bitfaddr", "bitfromp", "bitfrom", "args",
            "vmembram16"};
        for (const Nonterminal &nt : grammar.nonterminals) {
            bool has = closures.count(nt.number) != 0;
            // Equality means disagreement here: the nonterminal has a closure though it is listed,
            // or has none though it is not.
            if (has == (without.count(nt.name) != 0))
                fail("nonterminal " + nt.name + (has ? " has" : " has no") + " closure");
        }
    }

    // Operators by what the rules below kFirstAddedRule make of them: rooted
    // there (by arity), used by none of them, or without a case.
    void operators()
    {
        long byArity[3] = {0, 0, 0};
        long unused = 0, noCase = 0;
        std::set<int> rooted;
        eachRule([&](const Rule &r) {
            if (!r.chain)
                rooted.insert(r.pattern.op);
        });
        for (size_t i = 0; i < grammar.operators.size(); ++i) {
            const Operator &o = grammar.operators[i];
            // NoCase is tested first, so such an operator is not counted as unused as well. Each
            // operator lands in one group, and the expected numbers add up: 20 + 110 + 164 + 31 +
            // 4 = 329. The arity must be 0, 1 or 2 to index byArity.
            if (o.kind == OperatorKind::NoCase)
                ++noCase;
            else if (rooted.count(static_cast<int>(i)) != 0)
                ++byArity[o.arity];
            else
                ++unused;
        }
        expect("operators with rules and no kid", byArity[0], 20);
        expect("operators with rules and one kid", byArity[1], 110);
        expect("operators with rules and two kids", byArity[2], 164);
        // I_EQF (== on floats) has no case among the specified rules; the
        // added rules give it one, so it counts as an operator they leave
        // without rules.
        const long casesAdded = 1;
        expect("operators without rules", unused, 30 + casesAdded);
        expect("operators without a case", noCase, 5 - casesAdded);
        expect("operators", static_cast<long>(grammar.operators.size()), 329);
    }

    // The packing that the counts of the rules below kFirstAddedRule give.
    void packing()
    {
        std::vector<int> counts(144, 0);
        eachRule([&](const Rule &r) { ++counts[r.lhs]; });
        int word = 0, bit = 0, used = 0;
        std::vector<Field> f(144);
        for (int nt = 1; nt <= 143; ++nt) {
            // The narrowest width that holds 0 to the rule count, 0 being kept for "no rule": 3
            // rules take 2 bits, 4 rules take 3. A nonterminal without rules still gets one bit.
            int width = 1;
            while ((counts[nt] >> width) != 0)
                ++width;
            // A field never straddles two words; the bits left over in the old word stay unused.
            if (bit + width > 32) {
                ++word;
                bit = 0;
            }
            f[nt] = Field{word, bit, width};
            bit += width;
            used += width;
        }
        expect("words of rule fields", word + 1, 16);
        // 16 words have 512 bits, so 49 are lost at the ends of words.
        expect("bits of rule fields", used, 463);
        auto at = [&](int nt, int w, int first, int last) {
            if (f[nt].word != w || f[nt].shift != first || f[nt].shift + f[nt].width - 1 != last) {
                fail(ntName(nt) + "'s field lies in word " + std::to_string(f[nt].word) + " bits " +
                     std::to_string(f[nt].shift) + "-" + std::to_string(f[nt].shift + f[nt].width - 1) +
                     ", not word " + std::to_string(w) + " bits " + std::to_string(first) + "-" +
                     std::to_string(last));
            }
        };
        at(1, 0, 0, 8);     // stmt
        at(5, 0, 26, 30);   // v8ram16
        // The field before it ends at bit 30 and this one needs 6 bits, so bit 31 of word 0 is
        // left empty and word 1 begins here.
        at(6, 1, 0, 5);     // v16ram16
        at(143, 15, 0, 1);  // tmpX
        if (f[142].word != 14)
            fail("tmpX does not have the last word to itself");
        long decode = kRules + 143;
        // One leading 0 per nonterminal plus the rules: 2722 + 143. This also pins kRules, so
        // moving kFirstAddedRule shows up here.
        expect("decode entries", decode, 2865);
    }

    void kidLists()
    {
        std::set<std::vector<int>> lists;
        lists.insert({});
        eachRule([&](const Rule &r) {
            lists.insert(r.kidNts);
            // Three is also the length of the longest shape in kidShapes(), "L, RL, RR".
            if (r.kidNts.size() > 3)
                fail("rule " + std::to_string(r.number) + " has more than three kids");
        });
        expect("distinct kid lists", static_cast<long>(lists.size()), 435);
    }

    void kidShapes()
    {
        // Kid paths -> number of rules with that shape.
        const std::map<std::vector<std::string>, long> shapes = {
            {{}, 22},
            {{""}, 208},
            {{"L"}, 633},
            {{"R"}, 13},
            {{"LL"}, 358},
            {{"LR"}, 9},
            {{"RL"}, 2},
            {{"LLL"}, 4},
            {{"LLLL"}, 3},
            {{"LLLLLL"}, 3},
            {{"L", "R"}, 770},
            {{"L", "RL"}, 86},
            {{"LL", "R"}, 554},
            {{"LL", "LR"}, 7},
            {{"LL", "RL"}, 19},
            {{"LL", "RLL"}, 7},
            {{"LL", "RLLL"}, 4},
            {{"LLL", "RL"}, 6},
            {{"L", "RL", "RR"}, 14},
        };
        std::map<std::vector<std::string>, long> got;
        // Each rule adds to one shape, so the expected numbers sum to 2722. The shape with the
        // single empty path has 208 rules, as many as there are chain rules.
        eachRule([&](const Rule &r) { ++got[r.kidPaths]; });
        for (const auto &s : got) {
            // Looked up with find() because a shape outside the table is an error of its own, with
            // no number to compare against.
            auto want = shapes.find(s.first);
            std::string name;
            for (const std::string &p : s.first)
                name += (name.empty() ? "" : ", ") + (p.empty() ? std::string("node") : p);
            if (want == shapes.end())
                fail("kid shape (" + name + ") of " + std::to_string(s.second) + " rules is not a known shape");
            else
                expect("rules with the kid shape (" + name + ")", s.second, want->second);
        }
        // The loop visits the shapes that occur, so a known shape that no rule has any more is
        // noticed through this count.
        expect("kid shapes", static_cast<long>(got.size()), static_cast<long>(shapes.size()));
    }

    const Grammar &grammar;
    std::vector<std::string> &errs;
    // Counted apart from `errs`, which may already hold messages from elsewhere when the checks
    // start.
    int faults = 0;
};

}  // namespace

// A false result comes with at least one message appended to `errors`; entries already there are
// left alone.
bool checkDalvoNumbers(const Grammar &grammar, std::vector<std::string> &errors)
{
    DalvoNumbers numbers(grammar, errors);
    return numbers.run();
}

}  // namespace matchgen
