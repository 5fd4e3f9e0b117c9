// The generated labellers (one per operator with rules, its rules tried in
// ascending number) and closures (one per nonterminal that chain rules start
// from, its chain rules tried in descending number).
//
// labelOp_<op> tests the nested operators outermost first and reads a cost
// only after they matched; the sum is formed in int64_t; a rule records when
// strictly cheaper (and, bearing a penalty, below kMatcherCostLimit) and then
// runs the closure of its left side. closure_<nt> runs the chain rules X: nt,
// each record followed by the closure of X. Before that walk, a quick way:
// the generator runs the walk once on a state that holds nothing and keeps,
// for every nonterminal the closure reaches, the cost above the closure's and
// the rule recorded last. When every reached nonterminal through which that
// walk records another costs more than that (checked nearest first), and no
// penalty is on the way, the walk would leave exactly those costs and rules
// (the visits that end at the lowest costs come in the same order whatever
// the state held above them), so they are written at once; any other reached
// nonterminal takes its entry only when cheaper. Otherwise the walk runs.
// closures_test.cpp compares every closure with the plain walk.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "matchemit.h"

namespace matchgen {
namespace emit {
namespace {

// The nested operators of a pattern below its root, parents first.
void nestedOperators(const Grammar &g, const PatternNode &node, bool root,
                     std::vector<std::pair<std::string, std::string>> &out)
{
    if (!root && node.op >= 0)
        out.emplace_back(node.path, g.operators[node.op].name);
    for (const PatternNode &kid : node.kids)
        nestedOperators(g, kid, false, out);
}

std::string includes(const Grammar &g, const EmitOptions &o)
{
    std::string t = "#include <cstdint>\n\n#include \"" + o.prefix + "matcher.h\"\n#include \"tqassert.h\"\n";
    for (const std::string &h : g.includes)
        t += "#include \"" + h + "\"\n";
    return t + "\n";
}

std::string ruleCode(const Grammar &g, const Rule &r, const std::vector<int> &layout)
{
    std::string t = "    // " + std::to_string(r.number) + " " + r.text + "\n";
    std::vector<std::pair<std::string, std::string>> tests;
    nestedOperators(g, r.pattern, true, tests);
    std::string indent = "    ";
    if (!tests.empty()) {
        t += "    if (";
        for (size_t i = 0; i < tests.size(); ++i) {
            t += (i == 0 ? "" : " &&\n        ") + nodeAt(tests[i].first) + "->opcode == " + tests[i].second;
        }
        t += ") {\n";
    } else {
        t += "    {\n";
    }
    indent = "        ";
    // The sum in 64 bits: a kid without a derivation costs kNoCost.
    std::string sum = "int64_t{0}";
    std::string penalized;
    for (size_t i = 0; i < r.kidNts.size(); ++i) {
        const std::string kid = nodeAt(r.kidPaths[i]) + ", " + ntName(g, r.kidNts[i]);
        sum += " + kidCost(" + kid + ")";
        penalized += (penalized.empty() ? "" : " || ") + std::string("kidPenalized(") + kid + ")";
    }
    std::string own;
    if (r.cost.kind == CostKind::Constant) {
        own = std::to_string(r.cost.value);
        penalized = own + " >= kMatcherPenaltyCost" + (penalized.empty() ? "" : " || " + penalized);
    } else {
        for (const std::string &name : expressionNodeNames(r.cost.text)) {
            t += indent + "const PcodellNode *const " + name + " = " + nodeAt(name == "node" ? "" : name) + ";\n";
        }
        t += indent + "const int32_t own = static_cast<int32_t>(" + r.cost.text + ");\n";
        t += indent + "TQ_ASSERT(own >= 0);\n";
        own = "own";
        penalized = "own >= kMatcherPenaltyCost" + (penalized.empty() ? "" : " || " + penalized);
    }
    t += indent + "const int64_t c = " + sum + " + " + own + ";\n";
    t += indent + "const bool penalized = " + penalized + ";\n";
    // The left side's slot in the layout of the operator's nodes.
    t += record(g, r, std::to_string(slotIn(layout, r.lhs)), "c", "penalized", indent);
    t += "    }\n";
    return t;
}


// What a closure from `from` gives every nonterminal it reaches when none of
// them already costs as little as the closure offers: the cost above the
// closure's own and the chain rule that records it last. Found by running
// the closure itself on a state where nothing is derived yet.
struct Reached {
    int64_t cost = 0;
    int rule = 0;
};

void runChains(const Grammar &g, int nt, int64_t cost, std::map<int, Reached> &reached, int64_t &highestChainCost)
{
    for (int n : g.chainsFrom[static_cast<size_t>(nt)]) {
        const Rule &r = g.rules[static_cast<size_t>(n - 1)];
        highestChainCost = std::max<int64_t>(highestChainCost, r.cost.value);
        const int64_t d = cost + r.cost.value;
        auto found = reached.find(r.lhs);
        if (found != reached.end() && d >= found->second.cost)
            continue;
        reached[r.lhs] = Reached{d, n};
        runChains(g, r.lhs, d, reached, highestChainCost);
    }
}

// The closure's quick way: when every nonterminal it reaches would be
// improved, the closure run on the state records for each exactly what it
// records when run on a state that holds nothing yet (a visit at a cost
// above a target's lowest never leads to another target's lowest, so the
// visits that end at the lowest costs come in the same order whatever the
// state held above them); that is written at once. A nonterminal through
// which those visits record no other need not improve: it keeps a cost as
// low as the closure's or takes the closure's. Only without penalties on
// the way (a penalized derivation may be dropped at the limit).
std::string quickClosure(const Grammar &g, int nt)
{
    std::map<int, Reached> reached;
    reached[nt] = Reached{0, 0};
    int64_t highestChainCost = 0;
    runChains(g, nt, 0, reached, highestChainCost);
    reached.erase(nt);
    int64_t highest = 0;
    for (const auto &entry : reached)
        highest = std::max(highest, entry.second.cost);
    std::string t = "    int32_t *const costs = matcherCosts(s);\n";
    t += "    if (" + std::to_string(highestChainCost) + " < kMatcherPenaltyCost && (!penalized || int64_t{c} + " +
         std::to_string(highest) + " < kMatcherCostLimit)";
    // A nonterminal through which the walk records no other at its lowest
    // cost (one that no chain rule starts from, or whose chain rules only
    // find the others dearer than by another way): when it already costs as
    // little, it only keeps what it has, and the others' outcome is the same.
    std::set<int> parents;
    for (const auto &entry : reached)
        parents.insert(g.rules[static_cast<size_t>(entry.second.rule - 1)].pattern.nt);
    auto leadsOn = [&](int target) { return parents.count(target) != 0; };
    // The nearest first: a labeller's other rules record those, so they are
    // the ones most often already cheaper.
    std::vector<std::pair<int64_t, int>> checks;
    for (const auto &entry : reached) {
        if (leadsOn(entry.first))
            checks.emplace_back(entry.second.cost, entry.first);
    }
    std::stable_sort(checks.begin(), checks.end(),
                     [](const auto &a, const auto &b) { return a.first < b.first; });
    for (const auto &check : checks)
        t += " &&\n        int64_t{c} + " + std::to_string(check.first) + " < costs[s->slots[" +
             ntName(g, check.second) + "]]";
    t += ") {\n";
    for (const auto &entry : reached) {
        const Rule &r = g.rules[static_cast<size_t>(entry.second.rule - 1)];
        std::string indent = "        ";
        if (!leadsOn(entry.first)) {
            t += "        if (int64_t{c} + " + std::to_string(entry.second.cost) + " < costs[s->slots[" +
                 ntName(g, entry.first) + "]]) {\n";
            indent += "    ";
        }
        const Field &f = g.fields[static_cast<size_t>(r.lhs)];
        const std::string word = "s->rule[" + std::to_string(f.word) + "]";
        char maskText[16];
        std::snprintf(maskText, sizeof maskText, "0x%08lxu", ((1ul << f.width) - 1ul) << f.shift);
        t += indent + "// " + std::to_string(r.number) + " " + r.text + "\n";
        t += indent + "costs[s->slots[" + ntName(g, r.lhs) + "]] = static_cast<int32_t>(int64_t{c} + " +
             std::to_string(entry.second.cost) + ");\n";
        t += indent + "setMatcherPenalized(s, " + ntName(g, r.lhs) + ", penalized);\n";
        t += indent + word + " = (" + word + " & ~" + maskText + ") | (" + std::to_string(r.localIndex) + "u << " +
             std::to_string(f.shift) + ");\n";
        if (!leadsOn(entry.first))
            t += "        }\n";
    }
    t += "        return;\n    }\n";
    return t;
}

}  // namespace

std::string labellers(const Grammar &g, const EmitOptions &o, const std::vector<int> &ops)
{
    std::string t = banner(g) + includes(g, o) + openNamespace(o);
    t += "namespace {\n\ninline int32_t kidCost(const PcodellNode *node, int nt)\n{\n"
         "    return matcherCost(matcherState(node), nt);\n}\n\n"
         "inline bool kidPenalized(const PcodellNode *node, int nt)\n{\n"
         "    return matcherPenalized(matcherState(node), nt);\n}\n\n}  // namespace\n";
    const Layouts layouts = costLayouts(g);
    for (int op : ops) {
        const Operator &oper = g.operators[op];
        const std::vector<int> &layout = layouts.lists[static_cast<size_t>(layouts.ofOperator[static_cast<size_t>(op)])];
        t += "\nvoid labelOp_" + oper.name + "(PcodellNode *p)\n{\n";
        // An operator that only stands inside patterns records nothing itself.
        t += g.rulesOfOp[op].empty() ? "    (void)p;\n" : "    MatcherState *s = matcherState(p);\n";
        for (int n : g.rulesOfOp[op])
            t += ruleCode(g, g.rules[n - 1], layout);
        t += "}\n";
    }
    t += closeNamespace(o);
    return t;
}

std::string closures(const Grammar &g, const EmitOptions &o)
{
    std::string t = banner(g) + "#include <cstdint>\n\n#include \"" + o.prefix + "matcher.h\"\n\n" + openNamespace(o);
    for (size_t nt = 1; nt <= g.nonterminals.size(); ++nt) {
        const std::vector<int> &chains = g.chainsFrom[nt];
        if (chains.empty())
            continue;
        t += "void closure_" + g.nonterminals[nt - 1].name + "(PcodellNode *p, int32_t c, bool penalized)\n{\n";
        t += "    MatcherState *s = matcherState(p);\n";
        t += quickClosure(g, static_cast<int>(nt));
        for (int n : chains) {
            const Rule &r = g.rules[n - 1];
            t += "    // " + std::to_string(n) + " " + r.text + "\n";
            t += "    {\n        const int64_t d = int64_t{c} + " + std::to_string(r.cost.value) + ";\n";
            t += "        const bool chainPenalized = " + std::to_string(r.cost.value) +
                 " >= kMatcherPenaltyCost || penalized;\n";
            t += record(g, r, "s->slots[" + ntName(g, r.lhs) + "]", "d", "chainPenalized", "        ");
            t += "    }\n";
        }
        t += "}\n\n";
    }
    t += "const MatcherClosure sClosures[" + std::to_string(g.nonterminals.size() + 1) + "] = {\n    nullptr,\n";
    for (size_t nt = 1; nt <= g.nonterminals.size(); ++nt)
        t += g.chainsFrom[nt].empty() ? "    nullptr,\n" : "    closure_" + g.nonterminals[nt - 1].name + ",\n";
    t += "};\n";
    t += closeNamespace(o);
    return t;
}

}  // namespace emit
}  // namespace matchgen
