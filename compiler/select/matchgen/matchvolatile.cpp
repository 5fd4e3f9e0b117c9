// The volatile contract of the grammar: C reads a volatile object once and
// writes it once in x++, --x and x op= v, and the translation leaves such an
// operation on a volatile object in data memory to the rules only where a
// rule can do so (the grammar's head tells which). So every rule whose
// pattern works in place on an object in data memory says, by its mark
// volatile=, why a volatile object there is read and written once:
//
//   once     its code reads and writes each byte of the object once;
//   refused  its cost refuses a volatile object: it calls the grammar's test
//            on the object, as in (costIf(!isVolatileObject(L), 4));
//   rebuilt  the translation rebuilds its operation on a volatile object, so
//            that none reaches the rule: an operator of "volatile rebuilt",
//            on no bit-field (the translation leaves a bit-field's
//            operations and stores to the code generator);
//   value    it reads the object again for the value it yields, which the
//            translation never asks of a volatile object. Its left side is
//            not the goal; where it reaches the goal by chain rules (a value
//            thrown away: an expression statement, the left operand of a
//            comma), a rule of the same pattern marked once derives the goal
//            at a constant cost below the value rule's own plus the cheapest
//            chain, so that it takes every such node, a volatile object's
//            too. Without one a statement x += v on a volatile *p would read
//            *p again for a value nobody uses: the build asks for that rule,
//            or for the mark refused where another rule covers the statement.
//
// A rule works in place when its pattern holds an operator of "volatile
// kept" or "volatile rebuilt" (a step or a compound assignment), or one of
// "volatile store" (an assignment) whose object is a bit-field: the store
// reads the field's byte and writes it back. The object is the operator's
// left kid; it is left out when it, or what it is read through, is named in
// "volatile rom" (program memory) or "volatile frame" (an automatic object),
// and it is a bit-field when so named in "volatile field". A grammar without
// volatile lines has no such rule.
#include <map>
#include <string>
#include <vector>

#include "matchgrammar.h"

namespace matchgen {
namespace {

// An in-place operator of a pattern and its object (the left kid).
struct InPlace {
    const PatternNode *op = nullptr;
    const PatternNode *object = nullptr;
};

class VolatileChecker {
public:
    VolatileChecker(const Grammar &g, std::vector<std::string> &errors) : grammar(g), errs(errors) {}

    bool run()
    {
        readLines();
        if (faults != 0)
            return false;
        for (const Rule &r : grammar.rules)
            ruleByNumber.emplace(r.number, &r);
        findChainsToGoal();
        for (const Rule &r : grammar.rules)
            checkRule(r);
        return faults == 0;
    }

private:
    void fail(int line, const std::string &message)
    {
        errs.push_back(grammar.fileName + ":" + std::to_string(line) + ": " + message);
        ++faults;
    }

    // Each name once in its role, of the kind the role takes; an operator
    // kept or rebuilt, not both.
    void readLines()
    {
        std::map<std::string, int> inPlaceLine;
        for (const VolatileLine &v : grammar.volatileLines) {
            if (first == 0)
                first = v.line;
            if (v.role == "test") {
                if (testLine != 0)
                    fail(v.line, "volatile test: the test is named on line " + std::to_string(testLine) + " already");
                test = v.names[0];
                testLine = v.line;
                continue;
            }
            for (const std::string &name : v.names) {
                const bool isOp = grammar.opByName.count(name) != 0, isNt = grammar.ntByName.count(name) != 0;
                if ((v.role == "kept" || v.role == "rebuilt" || v.role == "store") && !isOp) {
                    fail(v.line, "volatile " + v.role + ": '" + name + "' is no operator");
                    continue;
                }
                if (v.role == "field" && !isNt) {
                    fail(v.line, "volatile field: '" + name + "' is no nonterminal");
                    continue;
                }
                if (!isOp && !isNt) {
                    fail(v.line, "volatile " + v.role + ": '" + name + "' is neither an operator nor a nonterminal");
                    continue;
                }
                std::map<std::string, int> &seen = v.role == "field" ? fieldLine
                                                   : v.role == "rom" || v.role == "frame" ? outsideLine
                                                                                          : inPlaceLine;
                auto known = seen.emplace(name, v.line);
                if (!known.second) {
                    fail(v.line, "volatile " + v.role + ": '" + name + "' is named on line " +
                                     std::to_string(known.first->second) + " already");
                    continue;
                }
                if (v.role == "kept")
                    kept.emplace(grammar.opByName.at(name), v.line);
                else if (v.role == "rebuilt")
                    rebuilt.emplace(grammar.opByName.at(name), v.line);
                else if (v.role == "store")
                    stores.emplace(grammar.opByName.at(name), v.line);
            }
        }
        if ((!kept.empty() || !rebuilt.empty() || !stores.empty()) && testLine == 0)
            fail(first, "volatile: the test of a volatile object is not named (volatile test <helper>)");
    }

    // The line that names the object, or what it is read through, in the
    // names; 0 for none.
    static int namedAt(const PatternNode &object, const std::map<std::string, int> &names)
    {
        auto named = names.find(object.name);
        for (size_t i = 0; named == names.end() && i < object.kids.size(); ++i)
            named = names.find(object.kids[i].name);
        return named == names.end() ? 0 : named->second;
    }

    void collect(const PatternNode &node, std::vector<InPlace> &out) const
    {
        if (node.op >= 0 && !node.kids.empty() && namedAt(node.kids[0], outsideLine) == 0) {
            const bool stepOrCompound = kept.count(node.op) != 0 || rebuilt.count(node.op) != 0;
            const bool fieldStore = stores.count(node.op) != 0 && namedAt(node.kids[0], fieldLine) != 0;
            if (stepOrCompound || fieldStore)
                out.push_back(InPlace{&node, &node.kids[0]});
        }
        for (const PatternNode &kid : node.kids)
            collect(kid, out);
    }

    static std::string ruleName(const Rule &r) { return "rule " + std::to_string(r.number) + " (\"" + r.text + "\")"; }

    void checkRule(const Rule &r)
    {
        std::vector<InPlace> found;
        collect(r.pattern, found);
        if (found.empty()) {
            if (r.volatileMark != VolatileMark::None)
                fail(r.line, ruleName(r) + " works in place on no object in data memory: drop its volatile mark");
            return;
        }
        switch (r.volatileMark) {
        case VolatileMark::None:
            fail(r.line, ruleName(r) + " works in place on an object in data memory (" + found[0].op->name + " on " +
                             found[0].object->name + ") and carries no volatile mark: mark it volatile=once, "
                             "refused, rebuilt or value (the volatile contract, line " + std::to_string(first) + ")");
            return;
        case VolatileMark::Once:
            return;
        case VolatileMark::Refused:
            for (const InPlace &each : found) {
                const std::string call = test + "(" + (each.object->path.empty() ? "node" : each.object->path) + ")";
                if (r.cost.kind != CostKind::Expression || r.cost.text.find(call) == std::string::npos) {
                    fail(r.line, ruleName(r) + " is marked volatile=refused, but its cost does not call " + call +
                                     ": refuse a volatile object there, as in (costIf(!" + call + ", 4))");
                    return;
                }
            }
            return;
        case VolatileMark::Rebuilt:
            for (const InPlace &each : found) {
                auto keeps = kept.find(each.op->op);
                if (keeps != kept.end()) {
                    fail(r.line, ruleName(r) + " is marked volatile=rebuilt, but the translation keeps " +
                                     each.op->name + " in place on a volatile object (volatile kept, line " +
                                     std::to_string(keeps->second) + "): mark it once or refused");
                    return;
                }
                if (int field = namedAt(*each.object, fieldLine)) {
                    fail(r.line, ruleName(r) + " is marked volatile=rebuilt, but its object is a bit-field, whose "
                                               "operations the translation leaves in place (volatile field, line " +
                                     std::to_string(field) + "): mark it once or refused");
                    return;
                }
            }
            return;
        case VolatileMark::Value:
            if (r.lhs == 1) {
                fail(r.line, ruleName(r) + " is marked volatile=value, but it yields no value (its left side is " +
                                 grammar.nonterminals[0].name + "): mark it once, refused or rebuilt");
                return;
            }
            checkValueShadowed(r, found[0]);
            return;
        }
    }

    // The cheapest cost of deriving the goal from each nonterminal by chain
    // rules alone (an expression's cost counted as 0), and the first chain
    // rule of that way; kNoWay where there is none.
    static constexpr long kNoWay = -1;
    void findChainsToGoal()
    {
        toGoal.assign(grammar.nonterminals.size() + 1, kNoWay);
        firstChain.assign(grammar.nonterminals.size() + 1, 0);
        toGoal[1] = 0;
        for (bool changed = true; changed;) {
            changed = false;
            for (const Rule &r : grammar.rules) {
                if (!r.chain || toGoal[r.lhs] == kNoWay)
                    continue;
                const long via = toGoal[r.lhs] + (r.cost.kind == CostKind::Constant ? r.cost.value : 0);
                long &best = toGoal[r.pattern.nt];
                if (best == kNoWay || via < best) {
                    best = via;
                    firstChain[r.pattern.nt] = r.number;
                    changed = true;
                }
            }
        }
    }

    // The chain rules from nt to the goal, "2714, 2719, 13".
    std::string chainWay(int nt) const
    {
        std::string way;
        for (int at = nt; at != 1 && firstChain[at] != 0;) {
            const Rule &chain = *ruleByNumber.at(firstChain[at]);
            way += (way.empty() ? "" : ", ") + std::to_string(chain.number);
            at = chain.lhs;
        }
        return way;
    }

    // A value rule whose left side reaches the goal by chain rules: a rule of
    // its pattern marked once must derive the goal for less.
    void checkValueShadowed(const Rule &r, const InPlace &first)
    {
        const long chain = toGoal[r.lhs];
        if (chain == kNoWay)
            return;
        const std::string pattern = r.text.substr(r.text.find(": ") + 2);
        if (r.cost.kind == CostKind::Constant) {
            for (const Rule &s : grammar.rules) {
                if (s.lhs == 1 && s.volatileMark == VolatileMark::Once && s.cost.kind == CostKind::Constant &&
                    s.cost.value < r.cost.value + chain && s.text.substr(s.text.find(": ") + 2) == pattern)
                    return;
            }
        }
        const std::string call = test + "(" + (first.object->path.empty() ? "node" : first.object->path) + ")";
        const std::string cost = r.cost.kind == CostKind::Constant ? std::to_string(r.cost.value) : "4";
        fail(r.line, ruleName(r) + " is marked volatile=value, but " + grammar.nonterminals[r.lhs - 1].name +
                         " derives " + grammar.nonterminals[0].name + " by chain rules (" + chainWay(r.lhs) +
                         ") and no cheaper rule of its pattern marked once does, so a statement on a volatile "
                         "object would take it and read the object again: add that rule, or mark this one "
                         "volatile=refused, as in (costIf(!" +
                         call + ", " + cost + ")), where another rule covers the statement");
    }

    const Grammar &grammar;
    std::vector<std::string> &errs;
    std::map<int, const Rule *> ruleByNumber;
    std::vector<long> toGoal;
    std::vector<int> firstChain;
    int faults = 0;
    int first = 0;                      // the first volatile line
    std::string test;
    int testLine = 0;
    std::map<int, int> kept, rebuilt, stores;   // operator -> its line
    std::map<std::string, int> outsideLine, fieldLine;
};

}  // namespace

bool checkVolatileContract(const Grammar &grammar, std::vector<std::string> &errors)
{
    VolatileChecker checker(grammar, errors);
    return checker.run();
}

}  // namespace matchgen
