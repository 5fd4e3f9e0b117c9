// The generated tree matcher as the selector's driver sees it: one record of
// entry points and tables, filled by the matcher that the build generates
// from compiler/select/gendalvoscript (kMatcherTables). Tests hand the driver
// a record of their own for a small grammar.
#ifndef MATCHERTABLES_H
#define MATCHERTABLES_H

#include <cstdint>
#include <string>

struct MatcherState;
struct PcodellNode;

// The matcher's costs. A rule term of kMatcherPenaltyCost or more is a
// penalty (a condition of the rule failed, or a term that grows with a size):
// a derivation that bears one is dropped once its cost reaches
// kMatcherCostLimit, so a rule whose condition failed several times is never
// chosen. A derivation without a penalty is never dropped for its cost, so
// an expression is covered however large it grows.
constexpr int32_t kMatcherPenaltyCost = 10000;
constexpr int32_t kMatcherCostLimit = 0x7fff;

// A rule's pre-, in- or post-action: runs on the node that the rule covers.
typedef void (*RuleAction)(PcodellNode *node);

struct MatcherTables {
    int ntCount;        // nonterminals 1 .. ntCount; the goal of a statement tree is 1
    int ruleCount;      // rules 1 .. ruleCount; the tables below have ruleCount + 1 entries

    // Labels a tree bottom-up; every node gets a new MatcherState.
    void (*label)(PcodellNode *tree);
    // The rule deriving a node with this state to the goal, 0 for none (also
    // for a null state); a goal outside 1 .. ntCount is fatal.
    int (*rule)(const MatcherState *state, int goal);
    // The nodes at the nonterminal leaves of the rule's pattern, in the order
    // of ruleKidNts[rule] (at most 3 entries written).
    void (*kids)(PcodellNode *node, int rule, PcodellNode **kids);

    const int16_t *const *ruleKidNts;   // per rule: the kids' nonterminals, zero-terminated
    const char *const *ruleTexts;       // per rule: "lhs: pattern"; entry 0 null
    const char *const *ntNames;         // per nonterminal; entry 0 null

    const RuleAction *preActions;       // per rule, null where the rule has none
    const RuleAction *inActions;
    const RuleAction *postActions;

    // Per operation code (index: code - PCODELL_FIRST_OPCODE) the words that
    // name an operation on it in error 1190; null for the codes without a case.
    const char *const *opDescriptions;
    // For a labelled tree whose root derives no `stmt`: what the grammar
    // cannot cover, for error 1190 "operation not supported: %s", such as
    // "'--' on a 16-bit object in program memory". Empty when the root does
    // derive `stmt`.
    std::string (*describeUncovered)(const PcodellNode *tree);
};

// The matcher of the Dalvo selection grammar.
extern const MatcherTables kMatcherTables;

#endif
