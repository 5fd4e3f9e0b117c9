// The checks every grammar passes before code is generated from it, and the
// tables derived from it: rules per nonterminal and per operator, chain rules,
// the packing of the rule fields, kid lists and kid shapes.
//
// The checks hold for any grammar the matcher can be built from: rules
// numbered without gaps, patterns that fit the declared operators, at most
// three kids a rule (what the reducer walks), an action mark on every rule
// (so that no rule is silently without code), claims that do not overlap,
// each family's rules in one block below its claim (so that a reader finds
// them together), cost expressions that name nodes of their pattern, the
// volatile contract (matchvolatile.cpp: every rule that works in place on an
// object in data memory says how it keeps it), and every nonterminal
// reachable from the goal (a nonterminal that is not would be dead weight).
#include <algorithm>
#include <cctype>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "matchgrammar.h"

namespace matchgen {
namespace {

// Checks a grammar that has already been read in and, if it passes, fills in the lookup tables
// derived from it. The work goes in stages: rules are sorted and numbered, their texts are parsed
// into pattern trees, the trees and claims are checked, and the tables are built last. Each stage
// relies on the one before, so run() stops between stages once a fault is counted, while faults
// within a stage are mostly collected together. The stages share the caller's grammar, which they
// change in place, the error list and the fault counter.
class Checker {
public:
    Checker(Grammar &g, std::vector<std::string> &errors) : grammar(g), errs(errors) {}

    bool run()
    {
        if (grammar.nonterminals.empty())
            fail(0, "no nonterminal is declared (nonterm lines)");
        // This comes first because later steps use a rule's number as an index into vectors of
        // ruleCount + 1 entries, which needs the numbers to be exactly 1 to ruleCount.
        if (!numberRules())
            return false;
        // Reading goes on after a bad rule, so one run reports every rule whose text cannot be
        // read.
        for (Rule &r : grammar.rules)
            readRuleText(r);
        // A rule that failed to parse may have no left side and only half a pattern tree, which
        // the checks below would walk as if it were complete.
        if (faults != 0)
            return false;
        checkOperatorUse();
        checkKidsAndMarks();
        // checkFamilies uses the claimed numbers as vector indices and expects one owner for each
        // rule, so it runs only after the claims are known to stay within ruleCount and not to
        // overlap.
        if (checkClaims())
            checkFamilies();
        checkReachable();
        for (const Rule &r : grammar.rules)
            checkCostExpression(r);
        // This check writes its messages straight into errs and not through fail(), so its result
        // has to be added to the counter here. However many messages it wrote, it counts as one
        // fault.
        if (!checkVolatileContract(grammar, errs))
            ++faults;
        if (faults != 0)
            return false;
        derive();
        return faults == 0;
    }

private:
    void fail(int line, const std::string &message)
    {
        errs.push_back(grammar.fileName + ":" + std::to_string(line) + ": " + message);
        ++faults;
    }

    static std::string ruleName(const Rule &r) { return "rule " + std::to_string(r.number); }

    // Rules 1 .. highest, each once; the vector ends in number order.
    bool numberRules()
    {
        std::vector<Rule> &rules = grammar.rules;
        // The sort is stable, so rules with the same number keep their incoming order and the
        // message below is placed on the later of the two. Sorting also makes duplicates
        // neighbours, so comparing each rule with the one before it finds them all.
        std::stable_sort(rules.begin(), rules.end(),
                         [](const Rule &a, const Rule &b) { return a.number < b.number; });
        for (size_t i = 1; i < rules.size(); ++i) {
            if (rules[i].number == rules[i - 1].number) {
                fail(rules[i].line, ruleName(rules[i]) + " is given twice (also on line " +
                                        std::to_string(rules[i - 1].line) + ")");
            }
        }
        // The counter is shared with run(), so a grammar without nonterminals also ends here, even
        // when its rule numbers are in order.
        if (faults != 0)
            return false;
        if (rules.empty()) {
            fail(0, "the grammar has no rule");
            return false;
        }
        for (size_t i = 0; i < rules.size(); ++i) {
            // With duplicates ruled out, the first mismatch marks the gap: for rules 1, 2, 4 the
            // entry at index 2 holds 4, and rule 3 is reported missing. Every later rule would
            // mismatch too, so the loop stops at the first.
            if (rules[i].number != static_cast<int>(i) + 1) {
                fail(rules[i].line, ruleName(rules[i]) + ": rule " + std::to_string(i + 1) +
                                        " is missing (rules are numbered 1, 2, ... without gaps)");
                return false;
            }
        }
        grammar.ruleCount = static_cast<int>(rules.size());
        return true;
    }

    // "lhs: pattern" into the rule's left side and pattern tree.
    void readRuleText(Rule &r)
    {
        const std::string &t = r.text;
        // The separator is a colon and exactly one space, which is why the pattern starts at colon
        // + 2.
        size_t colon = t.find(": ");
        if (colon == std::string::npos) {
            fail(r.line, ruleName(r) + ": the text \"" + t + "\" is not \"lhs: pattern\"");
            return;
        }
        std::string lhs = t.substr(0, colon);
        auto nt = grammar.ntByName.find(lhs);
        if (nt == grammar.ntByName.end()) {
            fail(r.line, ruleName(r) + ": unknown nonterminal '" + lhs + "' on the left side");
            return;
        }
        r.lhs = nt->second;
        size_t pos = colon + 2;
        if (!readPattern(r, t, pos, r.pattern, ""))
            return;
        // readPattern stops right behind the root node, so a surplus such as the second ')' in "x:
        // A(y))" is still unread and is reported here.
        if (pos != t.size()) {
            fail(r.line, ruleName(r) + ": unexpected '" + t.substr(pos) + "' after the pattern");
            return;
        }
        // A pattern that is a bare nonterminal makes a chain rule. Nonterminals are numbered from
        // 1, so 0 means that the root is an operator.
        r.chain = r.pattern.nt != 0;
        collectKids(r, r.pattern);
    }

    // Recursive descent over name or name(kid,kid). On success pos stands just behind the node. No
    // blanks are skipped, so "A(x, y)" fails at the blank before y. The path spells the way from
    // the root: it is empty for the root itself, and "LR" is the right kid of the left kid.
    bool readPattern(Rule &r, const std::string &t, size_t &pos, PatternNode &node, const std::string &path)
    {
        size_t start = pos;
        while (pos < t.size() && (std::isalnum(static_cast<unsigned char>(t[pos])) || t[pos] == '_'))
            ++pos;
        node.name = t.substr(start, pos - start);
        node.path = path;
        if (node.name.empty()) {
            fail(r.line, ruleName(r) + ": a name expected at \"" + t.substr(start) + "\"");
            return false;
        }
        // Operators are looked up first, so a name declared both as an operator and as a
        // nonterminal is read as the operator.
        auto op = grammar.opByName.find(node.name);
        if (op != grammar.opByName.end()) {
            node.op = op->second;
        } else {
            auto nt = grammar.ntByName.find(node.name);
            if (nt == grammar.ntByName.end()) {
                fail(r.line, ruleName(r) + ": '" + node.name + "' is neither an operator nor a nonterminal");
                return false;
            }
            node.nt = nt->second;
        }
        if (pos < t.size() && t[pos] == '(') {
            if (node.nt != 0) {
                fail(r.line, ruleName(r) + ": the nonterminal '" + node.name + "' cannot have kids");
                return false;
            }
            // Each round begins on the '(' or the ',' before a kid, and the increment steps over
            // it. Empty parentheses are therefore an error, as a name is expected after the '('.
            do {
                ++pos;
                // Tested before the new kid is added, so two kids pass and the ',' before a third
                // one is rejected.
                if (node.kids.size() == 2) {
                    fail(r.line, ruleName(r) + ": '" + node.name + "' has more than two kids");
                    return false;
                }
                node.kids.emplace_back();
                // The kid is already in the vector when its path is formed, so a size of 1 means
                // the left kid and 2 the right one. The recursion adds only to the kid's own
                // vector, so the reference to it stays valid.
                if (!readPattern(r, t, pos, node.kids.back(), path + (node.kids.size() == 1 ? "L" : "R")))
                    return false;
            } while (pos < t.size() && t[pos] == ',');
            if (pos >= t.size() || t[pos] != ')') {
                fail(r.line, ruleName(r) + ": ')' expected after the kids of '" + node.name + "'");
                return false;
            }
            ++pos;
        }
        if (node.op >= 0) {
            const Operator &o = grammar.operators[node.op];
            if (o.kind != OperatorKind::WithRules) {
                fail(r.line, ruleName(r) + ": '" + o.name + "' is declared " +
                                 (o.kind == OperatorKind::NoRules ? "norules" : "nocase") +
                                 " but used by the rule");
                return false;
            }
            // Compared after the kids are read, and also for a name without parentheses: such an
            // operator has 0 kids and passes only with arity 0.
            if (static_cast<int>(node.kids.size()) != o.arity) {
                fail(r.line, ruleName(r) + ": '" + o.name + "' has " + std::to_string(node.kids.size()) +
                                 " kids here but arity " + std::to_string(o.arity) + " (line " +
                                 std::to_string(o.line) + ")");
                return false;
            }
        }
        return true;
    }

    // Walks the tree from left to right and keeps kidNts and kidPaths in step: "A(B(x),y)" gives
    // the nonterminals x, y with the paths "LL", "R". A chain rule gets one kid with the empty
    // path. The entries are appended, so this must run only once for a rule.
    void collectKids(Rule &r, const PatternNode &node)
    {
        if (node.nt != 0) {
            r.kidNts.push_back(node.nt);
            r.kidPaths.push_back(node.path);
        }
        for (const PatternNode &kid : node.kids)
            collectKids(r, kid);
    }

    static void usedOperators(const PatternNode &node, std::set<int> &ops)
    {
        if (node.op >= 0)
            ops.insert(node.op);
        for (const PatternNode &kid : node.kids)
            usedOperators(kid, ops);
    }

    void checkOperatorUse()
    {
        std::set<int> used;
        for (const Rule &r : grammar.rules)
            usedOperators(r.pattern, used);
        for (size_t i = 0; i < grammar.operators.size(); ++i) {
            const Operator &o = grammar.operators[i];
            // The opposite case, a rule that uses an operator declared norules or nocase, was
            // already refused in readPattern.
            if (o.kind == OperatorKind::WithRules && used.count(static_cast<int>(i)) == 0)
                fail(o.line, "op " + o.name + " has no rule: declare it norules");
        }
    }

    // The reducer takes at most three kids of a rule (MatcherTables::kids).
    void checkKidsAndMarks()
    {
        for (const Rule &r : grammar.rules) {
            if (r.kidNts.size() > 3) {
                fail(r.line, ruleName(r) + " has " + std::to_string(r.kidNts.size()) +
                                 " nonterminal leaves; a rule has at most three");
            }
            if (!r.marked)
                fail(r.line, ruleName(r) + " has no action mark: give its slots (pre=, in=, post=) or 'none'");
        }
    }

    // Every nonterminal can be reached from the goal (nonterminal 1) through
    // the kids of the rules of reached nonterminals.
    void checkReachable()
    {
        if (grammar.nonterminals.empty())
            return;
        // Indexed by nonterminal number, so entry 0 stays unused.
        std::vector<bool> reached(grammar.nonterminals.size() + 1, false);
        std::vector<int> todo = {1};
        reached[1] = true;
        std::vector<std::vector<int>> kidsOf(grammar.nonterminals.size() + 1);
        for (const Rule &r : grammar.rules)
            kidsOf[r.lhs].insert(kidsOf[r.lhs].end(), r.kidNts.begin(), r.kidNts.end());
        while (!todo.empty()) {
            int nt = todo.back();
            todo.pop_back();
            for (int kid : kidsOf[nt]) {
                if (!reached[kid]) {
                    // Marked when it is queued, not when it is taken out, so a nonterminal enters
                    // the list at most once and rules that lead back to themselves cannot keep the
                    // loop running.
                    reached[kid] = true;
                    todo.push_back(kid);
                }
            }
        }
        for (const Nonterminal &nt : grammar.nonterminals) {
            if (!reached[nt.number])
                fail(nt.line, "nonterm " + nt.name + ": no rule leads to it from " + grammar.nonterminals[0].name);
        }
    }

    // Claims name existing rules and do not overlap.
    bool checkClaims()
    {
        // Maps each rule number to the claim that took it first. The pointers lead into
        // grammar.claims, which must not grow or be reordered while they are in use.
        std::map<int, const Claim *> owner;
        for (const Claim &c : grammar.claims) {
            for (const auto &range : c.ranges) {
                if (range.second > grammar.ruleCount) {
                    fail(c.line, "claim " + c.owner + ": rule " + std::to_string(range.second) + " does not exist");
                    return false;
                }
                for (int n = range.first; n <= range.second; ++n) {
                    auto seen = owner.find(n);
                    if (seen != owner.end()) {
                        if (seen->second != &c) {
                            fail(c.line, "claim " + c.owner + ": rule " + std::to_string(n) +
                                             " is already claimed by " + seen->second->owner + " (line " +
                                             std::to_string(seen->second->line) + ")");
                        } else {
                            fail(c.line, "claim " + c.owner + ": rule " + std::to_string(n) + " is claimed twice");
                        }
                        // Stopping at the first clash keeps two claims that share a long range
                        // from producing a message for every rule in it.
                        return false;
                    }
                    owner[n] = &c;
                }
            }
        }
        return true;
    }

    // In a grammar with claims, every rule belongs to a family (the owner of
    // a claim), and each family's rules stand together: one claim line per
    // family, and below it, up to the next claim line, that family's rules
    // in ascending number. The numbers, not the places, order the rules; the
    // blocks are for the reader, and this keeps a rule added later from
    // landing away from its family.
    void checkFamilies()
    {
        const std::vector<Claim> &claims = grammar.claims;
        if (claims.empty())
            return;
        std::map<std::string, const Claim *> byOwner;
        for (const Claim &c : claims) {
            auto seen = byOwner.emplace(c.owner, &c);
            if (!seen.second) {
                fail(c.line, "claim " + c.owner + ": the family is claimed on line " +
                                 std::to_string(seen.first->second->line) +
                                 " already: give a family one claim line, its rules in one block below it");
            }
        }
        // The counter also holds faults from the checks that ran earlier, so the blocks are
        // compared only when nothing has failed so far.
        if (faults != 0)
            return;
        // Indexed by rule number; a null entry is a rule that no claim covers.
        std::vector<const Claim *> family(grammar.ruleCount + 1, nullptr);
        for (const Claim &c : claims) {
            for (const auto &range : c.ranges) {
                for (int n = range.first; n <= range.second; ++n)
                    family[n] = &c;
            }
        }
        // The claim whose block holds a line: the last claim above it (the
        // claims are in the order of their lines).
        auto blockOf = [&claims](int line) -> const Claim * {
            auto below = std::upper_bound(claims.begin(), claims.end(), line,
                                          [](int l, const Claim &c) { return l < c.line; });
            return below == claims.begin() ? nullptr : &*(below - 1);
        };
        std::vector<const Rule *> byLine;
        for (const Rule &r : grammar.rules) {
            const Claim *owner = family[r.number];
            const Claim *block = blockOf(r.line);
            std::string where = block == nullptr ? "above the first claim"
                                                 : "in the block of " + block->owner + " (claim on line " +
                                                       std::to_string(block->line) + ")";
            if (owner == nullptr) {
                fail(r.line, ruleName(r) + " belongs to no family: it stands " + where +
                                 "; add it to its family's claim and block");
            } else if (owner != block) {
                fail(r.line, ruleName(r) + " of the family " + owner->owner + " stands " + where +
                                 ": move it into its family's block, below the claim on line " +
                                 std::to_string(owner->line));
            } else {
                // Only rules that stand in their own block take part in the order check, so a
                // misplaced rule is reported once and not a second time for its number.
                byLine.push_back(&r);
            }
        }
        // grammar.rules is in number order by now, so the order in the file has to be restored
        // from the line numbers.
        std::sort(byLine.begin(), byLine.end(), [](const Rule *a, const Rule *b) { return a->line < b->line; });
        for (size_t i = 1; i < byLine.size(); ++i) {
            const Rule &before = *byLine[i - 1], &r = *byLine[i];
            // Neighbours from different families are not compared, as numbers may drop from one
            // block to the next. Within a block, 12, 15, 14 reports rule 14 as standing below rule
            // 15.
            if (family[before.number] == family[r.number] && before.number > r.number) {
                fail(r.line, ruleName(r) + " stands below rule " + std::to_string(before.number) +
                                 " in the block of " + family[r.number]->owner +
                                 ": keep a family's rules in ascending number");
            }
        }
    }

    static void paths(const PatternNode &node, std::set<std::string> &out)
    {
        out.insert(node.path);
        for (const PatternNode &kid : node.kids)
            paths(kid, out);
    }

    void checkCostExpression(const Rule &r)
    {
        // A chain rule's pattern is a lone nonterminal, so a cost of any other kind is refused
        // before its text is looked at.
        if (r.chain && r.cost.kind != CostKind::Constant) {
            fail(r.line, ruleName(r) + ": a chain rule costs a constant");
            return;
        }
        if (r.cost.kind != CostKind::Expression)
            return;
        std::set<std::string> have;
        paths(r.pattern, have);
        for (const std::string &name : expressionNodeNames(r.cost.text)) {
            // An expression calls the root "node", while the tree stores it under the empty path;
            // the other names are the paths themselves. For "A(x,y)" the names node, L and R are
            // accepted and LR is reported.
            std::string path = name == "node" ? "" : name;
            if (have.count(path) == 0) {
                fail(r.line, ruleName(r) + ": the cost names '" + name + "', which is no node of the pattern " +
                                 r.pattern.name + "(...)");
            }
        }
    }

    // Builds the tables from a grammar that has passed every check, so the indices taken from
    // rules need no further tests. Rules are visited in number order, which leaves the lists of
    // each nonterminal and operator ascending.
    void derive()
    {
        size_t nts = grammar.nonterminals.size();
        grammar.rulesOfNt.assign(nts + 1, {});
        grammar.rulesOfOp.assign(grammar.operators.size(), {});
        grammar.chainsFrom.assign(nts + 1, {});
        for (Rule &r : grammar.rules) {
            grammar.rulesOfNt[r.lhs].push_back(r.number);
            // Taken after the push, so a nonterminal's rules count from 1 and the value 0 is left
            // free in the packed field.
            r.localIndex = static_cast<int>(grammar.rulesOfNt[r.lhs].size());
            if (r.chain)
                grammar.chainsFrom[r.pattern.nt].push_back(r.number);
            else
                grammar.rulesOfOp[r.pattern.op].push_back(r.number);
        }
        // The lists were filled in ascending order, so chain rules 3, 8, 12 from one nonterminal
        // end up as 12, 8, 3.
        for (auto &chains : grammar.chainsFrom)
            std::reverse(chains.begin(), chains.end());

        grammar.fields.assign(nts + 1, Field());
        int word = 0, bit = 0;
        for (size_t nt = 1; nt <= nts; ++nt) {
            size_t count = grammar.rulesOfNt[nt].size();
            int width = 1;
            // Finds the smallest width that holds 0 to count: 3 rules fit in 2 bits, while 4 rules
            // need 3. A nonterminal without rules still gets 1 bit.
            while ((count >> width) != 0)
                ++width;
            // A field never spans two words, so it can be read with one shift and mask. With 30
            // bits used, a field of 3 bits starts at bit 0 of the next word and the last 2 bits
            // stay empty.
            if (bit + width > 32) {
                ++word;
                bit = 0;
            }
            grammar.fields[nt] = Field{word, bit, width};
            bit += width;
        }
        // word is the index of the last word in use, so the count is one more.
        grammar.stateWords = word + 1;

        std::map<std::vector<int>, int> listIndex;
        grammar.kidLists.assign(1, {});
        // List 0 is the empty list, entered beforehand so that rules without nonterminal leaves
        // share it.
        listIndex[{}] = 0;
        std::map<std::vector<std::string>, int> shapeIndex;
        grammar.kidListOfRule.assign(grammar.ruleCount + 1, 0);
        grammar.kidShapeOfRule.assign(grammar.ruleCount + 1, 0);
        for (const Rule &r : grammar.rules) {
            // emplace adds an entry only for a list not seen before, with the next free index as
            // its number; otherwise it returns the existing one. Rules with the same kids thus
            // share a list.
            auto l = listIndex.emplace(r.kidNts, static_cast<int>(grammar.kidLists.size()));
            if (l.second)
                grammar.kidLists.push_back(r.kidNts);
            grammar.kidListOfRule[r.number] = l.first->second;
            // Shapes are shared separately from lists, since the same nonterminals can sit at
            // different places: "A(x,y)" and "A(B(x),y)" have one kid list but the shapes "L", "R"
            // and "LL", "R".
            auto s = shapeIndex.emplace(r.kidPaths, static_cast<int>(grammar.kidShapes.size()));
            if (s.second)
                grammar.kidShapes.push_back(r.kidPaths);
            grammar.kidShapeOfRule[r.number] = s.first->second;
        }
    }

    Grammar &grammar;
    std::vector<std::string> &errs;
    // Counts only what this checker found, so messages already in the caller's list do not make
    // the grammar fail.
    int faults = 0;
};

}  // namespace

// Scans the cost text without parsing it and returns the node names in order of first appearance,
// each once. For "costIf(isVolatileObject(L), 2) + node->size" the result is L, node.
std::vector<std::string> expressionNodeNames(const std::string &expression)
{
    std::vector<std::string> names;
    size_t i = 0;
    while (i < expression.size()) {
        char c = expression[i];
        // Literals are skipped whole, so an L inside quotes is not taken for a node. A backslash
        // also skips the character after it, which keeps an escaped quote from ending the literal
        // early.
        if (c == '"' || c == '\'') {
            for (++i; i < expression.size() && expression[i] != c; ++i) {
                if (expression[i] == '\\')
                    ++i;
            }
            ++i;
            continue;
        }
        if (std::isalpha(static_cast<unsigned char>(c)) || c == '_') {
            size_t start = i;
            while (i < expression.size() &&
                   (std::isalnum(static_cast<unsigned char>(expression[i])) || expression[i] == '_'))
                ++i;
            std::string word = expression.substr(start, i - start);
            // Members (a.L, p->L) and qualified names (ns::L) are no node names.
            size_t before = expression.find_last_not_of(" \t", start == 0 ? std::string::npos : start - 1);
            // Looks at the last character before the word that is no blank or tab, so "p -> L"
            // counts as a member too. The test on start comes first because a word at the
            // beginning has nothing before it.
            bool member = start > 0 && before != std::string::npos &&
                          (expression[before] == '.' ||
                           (before > 0 && expression[before] == '>' && expression[before - 1] == '-') ||
                           (before > 0 && expression[before] == ':' && expression[before - 1] == ':'));
            // Words made only of the letters L and R count as paths, whatever their length;
            // whether the pattern has such a node is for the caller to check.
            bool path = word == "node" || word.find_first_not_of("LR") == std::string::npos;
            if (path && !member && std::find(names.begin(), names.end(), word) == names.end())
                names.push_back(word);
            continue;
        }
        // A number is consumed together with its suffix, since otherwise the L of "5L" would be
        // read as the left kid.
        if (std::isdigit(static_cast<unsigned char>(c))) {
            while (i < expression.size() &&
                   (std::isalnum(static_cast<unsigned char>(expression[i])) || expression[i] == '_'))
                ++i;
            continue;
        }
        ++i;
    }
    return names;
}

// Call it once for a freshly read grammar, because parsing appends kids to the rules. A true
// result means that the derived tables are filled. After false the errors are in the list, and the
// grammar may already be sorted and partly parsed.
bool checkGrammar(Grammar &grammar, std::vector<std::string> &errors)
{
    Checker checker(grammar, errors);
    return checker.run();
}

}  // namespace matchgen
