// The instruction-selection grammar as the generator reads it: nonterminals,
// operators, rules with their costs and action slots, claims and includes;
// and the facts derived from it that the generated matcher is built from.
#ifndef MATCHGRAMMAR_H
#define MATCHGRAMMAR_H

#include <map>
#include <string>
#include <vector>

namespace matchgen {

struct Nonterminal {
    int number = 0;
    std::string name;
    int line = 0;
};

enum class OperatorKind { WithRules, NoRules, NoCase };

struct Operator {
    std::string name;           // the opcode's enumerator in pcodell.h
    OperatorKind kind = OperatorKind::WithRules;
    int arity = 0;              // kids that the matcher labels (0, 1 or 2); NoCase: 0
    std::string description;    // error 1190's words for a node of the operator
    int line = 0;
};

// A node of a rule's pattern. Its path names it from the rule's root: "" the
// root itself, "L" its left kid, "LR" the left kid's right kid ...
struct PatternNode {
    std::string name;
    int nt = 0;                 // a nonterminal leaf: its number; else 0
    int op = -1;                // an operator: its index in Grammar::operators
    std::string path;
    std::vector<PatternNode> kids;
};

enum class CostKind { Constant, Expression };

struct Cost {
    CostKind kind = CostKind::Constant;
    long value = 0;             // Constant
    std::string text;           // Expression: the C++ expression
};

// How a rule that works in place on an object in data memory keeps the
// volatile contract (the mark volatile=...; see the grammar's head).
enum class VolatileMark { None, Once, Refused, Rebuilt, Value };

// One action slot: the family function and the text of its constant arguments.
struct ActionCall {
    bool present = false;
    std::string function;
    std::string arguments;
};

struct Rule {
    int number = 0;
    std::string text;           // "lhs: pattern", as the reducer's trace prints it
    int line = 0;
    int lhs = 0;
    PatternNode pattern;
    Cost cost;
    bool marked = false;        // "none" or at least one slot
    ActionCall pre, in, post;
    VolatileMark volatileMark = VolatileMark::None;

    // Derived by checkGrammar.
    bool chain = false;                 // the pattern is one nonterminal
    std::vector<int> kidNts;            // nonterminal leaves, depth first, left to right
    std::vector<std::string> kidPaths;  // their paths ("" for a chain rule)
    int localIndex = 0;                 // k-th rule of its left side, counted from 1
};

// A claim line: the rules of a family. Its owner (an action file) names the
// family; the family's rules stand below the line, up to the next claim.
struct Claim {
    std::vector<std::pair<int, int>> ranges;
    std::string owner;
    int line = 0;
};

// A "volatile <role> <name> ..." line: the operators that work in place,
// kept in place on a volatile object by the translation (kept) or rebuilt by
// it (rebuilt), and those that store, in place on a bit-field (store); the
// objects in program memory (rom) and in the frame (frame), which the
// contract leaves out; the nonterminals of bit-fields (field); the cost
// helper that tells a volatile object (test).
struct VolatileLine {
    std::string role;
    std::vector<std::string> names;
    int line = 0;
};

// Where a nonterminal's rule field lies in MatcherState::rule.
struct Field {
    int word = 0;
    int shift = 0;
    int width = 0;
};

struct Grammar {
    std::string fileName;
    std::vector<Nonterminal> nonterminals;      // index = number - 1
    std::vector<Operator> operators;            // in the file's order
    std::vector<Rule> rules;                    // index = number - 1 once checked
    std::vector<Claim> claims;                  // in the file's order
    std::vector<std::string> includes;
    std::vector<VolatileLine> volatileLines;    // in the file's order
    std::map<std::string, int> ntByName;        // name -> number
    std::map<std::string, int> opByName;        // name -> index

    // Derived by checkGrammar.
    int ruleCount = 0;                          // highest rule number
    std::vector<std::vector<int>> rulesOfNt;    // [nt] -> rule numbers, ascending
    std::vector<std::vector<int>> rulesOfOp;    // [op] -> rules rooted there, ascending
    std::vector<std::vector<int>> chainsFrom;   // [nt] -> chain rules n: nt, descending
    std::vector<Field> fields;                  // [nt]
    int stateWords = 0;
    std::vector<std::vector<int>> kidLists;     // distinct kid lists, first the empty one
    std::vector<int> kidListOfRule;             // [rule] -> index in kidLists
    std::vector<std::vector<std::string>> kidShapes;  // distinct lists of kid paths
    std::vector<int> kidShapeOfRule;            // [rule] -> index in kidShapes
};

// Reads the grammar text; appends "file:line: message" for every fault found.
// Returns false when there was one.
bool parseGrammar(const std::string &text, const std::string &fileName, Grammar &grammar,
                  std::vector<std::string> &errors);

// The checks every grammar must pass (numbering, patterns against the
// declared operators and arities, at most three kids a rule, an action mark
// on every rule, claims, each family's rules in one block below its claim,
// cost expressions, the volatile contract, every nonterminal reachable from
// the goal), and the derived tables. Returns false when a check failed.
bool checkGrammar(Grammar &grammar, std::vector<std::string> &errors);

// The volatile contract (matchvolatile.cpp): every rule that works in place
// on an object in data memory carries a volatile mark that fits it. Run on
// rules whose patterns are read; appends "file:line: message" per fault and
// returns false when there was one.
bool checkVolatileContract(const Grammar &grammar, std::vector<std::string> &errors);

// Names of the nodes of a cost expression: "node" and paths such as "LR".
std::vector<std::string> expressionNodeNames(const std::string &expression);

}  // namespace matchgen

#endif
