// The generated header: nonterminal numbers, MatcherState with its field
// layout, the tables and the matcher's functions.
//
// A state holds a cost only for the nonterminals its node's operator can
// derive (the left sides of the operator's rules and what chain rules reach
// from them; a small share of all of them): the costs follow the state's
// record, in the slots of the operator's layout (sCostLayouts, the distinct
// sets; makeMatcherState), and `slots` sends every other nonterminal to a
// last slot that stays kNoCost. The labellers write their own node's slots by
// number, the closures and kidCost look them up; makeMatcherState(0) gives a
// slot to every nonterminal (for the tests). Bit nt of `penalized` marks a
// derivation that bears a penalty.
#include <cctype>
#include <string>

#include "matchemit.h"

namespace matchgen {
namespace emit {

// Builds the text of the generated header in one string, appended from top to bottom in the order
// the C++ compiler needs: constants, then the state record, then the tables and functions that use
// them. Array sizes and enum values come from the grammar, while the inline accessors are fixed
// text that works through those tables. The tables and most functions are declared here without a
// definition, so their sizes and signatures must agree with what the other emitters write. The
// prefix changes the guard, the namespace and how a node's state is reached.
std::string header(const Grammar &g, const EmitOptions &o)
{
    std::string guard;
    // The cast to unsigned char keeps toupper() defined for negative char values. The prefix is
    // otherwise used as it stands, so it has to consist of characters that an identifier may
    // contain.
    for (char c : o.prefix + "matcher_h")
        guard += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    size_t nts = g.nonterminals.size();
    // Tables indexed by nonterminal or rule number get one entry more than there are numbers,
    // because numbering starts at 1 and entry 0 exists too.
    std::string ntTable = std::to_string(nts + 1);
    std::string ruleTable = std::to_string(g.ruleCount + 1);
    // Each nonterminal's run in the decode table opens with a 0, which adds one entry per
    // nonterminal to the rules.
    std::string decodeEntries = std::to_string(g.ruleCount + nts);

    std::string h = banner(g);
    h += "// The tree matcher of the instruction selector: nonterminals, the per-node\n"
         "// MatcherState, the grammar's tables, the labellers and the closures.\n";
    h += "#ifndef " + guard + "\n#define " + guard + "\n\n";
    // The includes come before the namespace opens, so that what they declare stays outside it.
    h += "#include <cstdint>\n\n#include \"matchertables.h\"\n#include \"pcodell.h\"\n\n";
    h += openNamespace(o);

    // The first nonterminal is the goal, so the grammar must have at least one.
    h += "// Nonterminals by number; the goal of every statement tree is NT_" + g.nonterminals[0].name + ".\n";
    h += "enum : int {\n";
    for (const Nonterminal &nt : g.nonterminals)
        h += "    NT_" + nt.name + " = " + std::to_string(nt.number) + ",\n";
    h += "};\n\n";
    h += "constexpr int kNtCount = " + std::to_string(nts) + ";\n";
    h += "constexpr int kRuleCount = " + std::to_string(g.ruleCount) + ";      // rules 1 .. kRuleCount\n";
    h += "constexpr int kStateWords = " + std::to_string(g.stateWords) + ";\n";
    // The largest int32_t, so a real cost compares lower. Adding a positive amount to it
    // overflows, so generated code has to test for it before summing costs.
    h += "constexpr int32_t kNoCost = 0x7fffffff;    // no derivation known\n\n";

    // Bits are addressed by nonterminal number, so bits 0 to nts are needed, rounded up to whole
    // words. With 143 nonterminals that is 175 / 32 = 5 words; with 32 it is 2, where leaving out
    // the + 1 would give 1 and lose bit 32.
    const std::string penaltyWords = std::to_string((nts + 1 + 31) / 32);
    h += "// A labelled node's record: the lowest cost of each nonterminal that the\n"
         "// node's operator can derive, whether the derivation of that cost bears a\n"
         "// penalty (bit nt of `penalized`) and, packed in `rule`, the local index of\n"
         "// the rule that reached it (k: the k-th rule of that left side in\n"
         "// ascending number; 0: none). The costs follow the record, one slot per\n"
         "// nonterminal of the operator's layout and a last one that stays kNoCost:\n"
         "// `slots` gives each nonterminal its slot, that last one for a nonterminal\n"
         "// the operator never derives (a large statement's nodes are labelled by\n"
         "// the ten thousand, most operators derive a few nonterminals of all).\n"
         "// Made by _label with newMatcherState, freed with the node by\n"
         "// freeMatcherState (matcherstates.h).\n";
    h += "struct MatcherState {\n";
    // Slot numbers are bytes, so a layout can have at most 256 slots, the last one that stays
    // kNoCost included.
    h += "    const uint8_t *slots;\n";
    // Must be long enough for the highest `word` in sNtFields, since the accessors index it
    // unchecked.
    h += "    uint32_t rule[" + std::to_string(g.stateWords) + "];\n";
    h += "    uint32_t penalized[" + penaltyWords + "];\n";
    h += "};\n\n";
    // The costs begin right behind the record, which the pointer member aligns well enough for
    // int32_t. A MatcherState declared as a plain variable or copied by value therefore has no
    // costs behind it; the allocation must include room for them.
    h += "inline int32_t *matcherCosts(MatcherState *state)\n{\n"
         "    return reinterpret_cast<int32_t *>(state + 1);\n}\n\n";
    h += "inline const int32_t *matcherCosts(const MatcherState *state)\n{\n"
         "    return reinterpret_cast<const int32_t *>(state + 1);\n}\n\n";
    h += "// The cost of the nonterminal at the state; kNoCost for none.\n";
    // No branch is needed for a nonterminal the operator cannot derive: its slot entry leads to
    // the shared last slot. Writing a cost through that entry would give it to all the other
    // underivable nonterminals too.
    h += "inline int32_t matcherCost(const MatcherState *state, int nt)\n{\n"
         "    return matcherCosts(state)[state->slots[nt]];\n}\n\n";
    h += "// Where a nonterminal's field lies: word of `rule`, first bit, width.\n";
    h += "struct MatcherField {\n    uint8_t word;\n    uint8_t shift;\n    uint8_t width;\n};\n\n";
    h += "extern const MatcherField sNtFields[" + ntTable + "];\n";
    h += "// Entry 0 and the entry after the last nonterminal are null.\n";
    h += "extern const char *const sNtNames[" + std::to_string(nts + 2) + "];\n";
    h += "extern const char *const sRuleTexts[" + ruleTable + "];\n";
    h += "// Per rule the nonterminals of its kids, zero-terminated; equal lists shared.\n";
    h += "extern const int16_t *const sRuleKidNts[" + ruleTable + "];\n";
    h += "// Per nonterminal n, from sNtRuleDecodeStart[n]: 0, then its rules ascending.\n";
    // The local index k in a state's rule field leads to the rule number at sNtRuleDecodeStart[n]
    // + k, and k = 0 lands on the leading 0, meaning no rule. Rule numbers and start positions
    // must fit in int16_t.
    h += "extern const int16_t sNtRuleDecode[" + decodeEntries + "];\n";
    h += "extern const int16_t sNtRuleDecodeStart[" + std::to_string(nts + 2) + "];\n";
    h += "// Error 1190's words per operation code (index: code - PCODELL_FIRST_OPCODE).\n";
    h += "extern const char *const *const sOpDescriptions;\n";
    // Entry 0 is null, as is the entry of a rule whose slot is empty, so a caller must test before
    // calling.
    h += "extern const RuleAction sPreActions[" + ruleTable + "];\n";
    h += "extern const RuleAction sInActions[" + ruleTable + "];\n";
    h += "extern const RuleAction sPostActions[" + ruleTable + "];\n";
    if (!o.prefix.empty())
        h += "extern const MatcherTables kMatcherTables;\n";
    h += "\n";

    h += "// The rule that derives the node with this state to the goal nonterminal, or\n"
         "// 0; a goal outside 1 .. kNtCount is fatal.\n";
    h += "int _rule(const MatcherState *state, int goal);\n";
    h += "// Labels the tree bottom-up: every node gets a new MatcherState.\n";
    h += "void _label(PcodellNode *tree);\n";
    h += "// A new state for a node of the operation code, every cost kNoCost; for\n"
         "// the code 0 a state with a slot for every nonterminal (for the tests).\n";
    h += "MatcherState *makeMatcherState(int opcode);\n";
    h += "// The nodes at the nonterminal leaves of the rule's pattern, in kid order.\n";
    // No length is passed for `kids`; the caller must provide room for as many nodes as the rule
    // has kids.
    h += "void _kids(PcodellNode *node, int rule, PcodellNode **kids);\n\n";

    h += "inline MatcherState *matcherState(const PcodellNode *node)\n{\n";
    // With a prefix, MatcherState is a type of its own inside the namespace and differs from the
    // one the node's member points to, hence the cast. It holds only for nodes labelled by this
    // same matcher.
    if (o.prefix.empty())
        h += "    return node->state;\n}\n\n";
    else
        h += "    return reinterpret_cast<MatcherState *>(node->state);\n}\n\n";
    // Shifts the field down and masks off its neighbours: shift 26 and width 5 give (word >> 26) &
    // 31. The width must stay below 32, as shifting 1u by 32 is undefined.
    h += "inline unsigned matcherField(const MatcherState *state, int nt)\n{\n"
         "    const MatcherField &f = sNtFields[nt];\n"
         "    return (state->rule[f.word] >> f.shift) & ((1u << f.width) - 1u);\n}\n\n";
    // Nonterminal 40 is bit 8 of word 1. The shift binds tighter than the &, so the bit is moved
    // down before it is masked.
    h += "inline bool matcherPenalized(const MatcherState *state, int nt)\n{\n"
         "    return (state->penalized[nt / 32] >> (nt % 32) & 1u) != 0;\n}\n\n";
    // Clearing matters as much as setting: a cheaper derivation without a penalty may replace one
    // that had it.
    h += "inline void setMatcherPenalized(MatcherState *state, int nt, bool penalized)\n{\n"
         "    const uint32_t bit = 1u << (nt % 32);\n"
         "    state->penalized[nt / 32] = penalized ? state->penalized[nt / 32] | bit\n"
         "                                          : state->penalized[nt / 32] & ~bit;\n}\n\n";
    // The old index is cleared before the new one is put in. Masking k keeps an oversized value
    // out of the neighbouring fields but cuts it short: 5 in a 2-bit field is stored as 1.
    h += "inline void setMatcherField(MatcherState *state, int nt, unsigned k)\n{\n"
         "    const MatcherField &f = sNtFields[nt];\n"
         "    uint32_t mask = ((1u << f.width) - 1u) << f.shift;\n"
         "    state->rule[f.word] = (state->rule[f.word] & ~mask) | ((k << f.shift) & mask);\n}\n\n";

    h += "// Labellers, one per operator; _label calls them after the kids.\n";
    // An operator that has a case but no rules is declared as well, so its labeller needs a
    // definition too.
    for (const Operator &op : g.operators) {
        if (op.kind != OperatorKind::NoCase)
            h += "void labelOp_" + op.name + "(PcodellNode *node);\n";
    }
    h += "\n// Closures: the chain rules from a nonterminal just recorded at `cost`,\n"
         "// its derivation bearing a penalty or not.\n";
    // chainsFrom is indexed by nonterminal number and the nonterminals by number - 1, so the loop
    // runs from 1 to nts inclusive.
    for (size_t nt = 1; nt <= nts; ++nt) {
        if (!g.chainsFrom[nt].empty())
            h += "void closure_" + g.nonterminals[nt - 1].name + "(PcodellNode *node, int32_t cost, bool penalized);\n";
    }
    // The function type has to match the closure declarations above, or their addresses could not
    // fill sClosures. Callers must test for null before calling an entry.
    h += "\nusing MatcherClosure = void (*)(PcodellNode *, int32_t, bool);\n"
         "// Per nonterminal its closure, or null for one that no chain rule starts\n"
         "// from (entry 0 is null).\n"
         "extern const MatcherClosure sClosures[" + std::to_string(nts + 1) + "];\n";
    h += closeNamespace(o);
    h += "\n#endif\n";
    return h;
}

}  // namespace emit
}  // namespace matchgen
