// Writing the tree matcher's C++ sources from a checked grammar.
#ifndef MATCHEMIT_H
#define MATCHEMIT_H

#include <string>
#include <vector>

#include "matchgrammar.h"

namespace matchgen {

struct EmitOptions {
    // Names the files (<prefix>matcher.h ...) and, when not empty, the
    // namespace of everything generated, so a second grammar can be linked
    // beside the real one.
    std::string prefix;
    // The grammar is the Dalvo selection grammar: every operation code of
    // pcodell.h has its operator line (checked when the tables compile).
    bool dalvo = true;
    int labelFiles = 6;         // the labellers are spread over this many files
};

struct OutputFile {
    std::string name;
    std::string text;
};

// The names of the files that emitMatcher writes, in its order.
std::vector<std::string> outputNames(const EmitOptions &options);

std::vector<OutputFile> emitMatcher(const Grammar &grammar, const EmitOptions &options);

// Pieces the emitters share.
namespace emit {

std::string banner(const Grammar &grammar);
std::string openNamespace(const EmitOptions &options);
std::string closeNamespace(const EmitOptions &options);
// "p->left->right" for the path "LR" from the node p.
std::string nodeAt(const std::string &path);
std::string ntName(const Grammar &grammar, int nt);   // "NT_wreg"
std::string cString(const std::string &text);          // a C string literal
// The statements that record cost `cost` (an expression) for the rule at the
// node p with state s, in the cost slot `slot` (an expression) of its left
// side, the derivation bearing a penalty when `penalized` (an expression)
// holds, and run the closure of its left side.
std::string record(const Grammar &grammar, const Rule &rule, const std::string &slot, const std::string &cost,
                   const std::string &penalized, const std::string &indent);

// The cost layouts of the states: each a list of the nonterminals that have
// a cost slot, in ascending number (slot i holds the i-th). Layout 0 holds
// every nonterminal; the others are the distinct sets that the nodes of one
// operator can derive (the left sides of its rules and what chain rules
// reach from them: all a labeller and the closures it runs can record).
struct Layouts {
    std::vector<std::vector<int>> lists;
    std::vector<int> ofOperator;    // [operator index] -> layout
    int maxSlots = 0;               // the most slots of a layout but layout 0
};
Layouts costLayouts(const Grammar &grammar);
// The slot of a nonterminal in a layout, or -1.
int slotIn(const std::vector<int> &layout, int nt);

std::string header(const Grammar &grammar, const EmitOptions &options);
std::string tables(const Grammar &grammar, const EmitOptions &options);
std::string closures(const Grammar &grammar, const EmitOptions &options);
// The labellers of the operators `ops` (indexes into grammar.operators).
std::string labellers(const Grammar &grammar, const EmitOptions &options, const std::vector<int> &ops);
std::string actions(const Grammar &grammar, const EmitOptions &options);

}  // namespace emit

}  // namespace matchgen

#endif
