// The generated tables and the matcher's entries: nonterminal names and
// fields, rule texts, kid lists, decode tables, operator descriptions,
// _rule, _kids, _label with its dispatch, and the MatcherTables record.
//
// _label(tree) gives every node a new MatcherState (from the pools of
// core/matcherstates.h, a large statement's states made by the ten thousand;
// a state left from an earlier labelling is given back first), labels the
// kids that the operator's op line names (left, then right; without
// recursion), then runs labelOp_<op>. Operators declared norules label no kid
// and derive nothing; nocase operators and codes outside 100-428 end in "Bad
// terminal". The tables: sNtNames, sRuleTexts, sRuleKidNts, sNtRuleDecode
// (with sNtRuleDecodeStart), sNtFields (word, shift and width of each rule
// field), sPreActions/sInActions/sPostActions, sClosures (the closures by
// nonterminal).
#include <map>
#include <string>
#include <vector>

#include "matchemit.h"

namespace matchgen {
namespace emit {
namespace {

// Each path's position in the list becomes its index in the kids array. An empty list gives an
// empty string, which ruleAndKids tests so that it can emit a bare break.
std::string kidsCode(const std::vector<std::string> &paths)
{
    std::string code;
    for (size_t i = 0; i < paths.size(); ++i)
        code += "kids[" + std::to_string(i) + "] = " + nodeAt(paths[i]) + "; ";
    return code;
}

// Text for the comment beside a case in _kids. An empty path means the root itself and prints as
// "node", so that it doesn't vanish from the list.
std::string shapeComment(const std::vector<std::string> &paths)
{
    if (paths.empty())
        return "no kid";
    std::string text;
    for (const std::string &p : paths)
        text += (text.empty() ? "" : ", ") + (p.empty() ? std::string("node") : p);
    return text;
}

// Nonterminals are numbered from 1, so both tables open with a filler entry for index 0. The field
// entries tell where in a state's rule words the chosen rule of a nonterminal is kept.
std::string fieldsAndNames(const Grammar &g)
{
    size_t nts = g.nonterminals.size();
    std::string t = "const MatcherField sNtFields[" + std::to_string(nts + 1) + "] = {\n    {0, 0, 0},\n";
    for (size_t nt = 1; nt <= nts; ++nt) {
        const Field &f = g.fields[nt];
        t += "    {" + std::to_string(f.word) + ", " + std::to_string(f.shift) + ", " + std::to_string(f.width) +
             "},  // " + g.nonterminals[nt - 1].name + "\n";
    }
    t += "};\n\n";
    // Two entries more than there are nonterminals: the null for index 0 and a closing null, which
    // lets a reader walk the names from 1 without knowing their count.
    t += "const char *const sNtNames[" + std::to_string(nts + 2) + "] = {\n    nullptr,\n";
    for (const Nonterminal &nt : g.nonterminals)
        t += "    " + cString(nt.name) + ",\n";
    t += "    nullptr,\n};\n\n";
    return t;
}

// The tables by rule number rely on g.rules standing in ascending number without gaps, because the
// entries are written by position after one filler for rule 0.
std::string ruleTables(const Grammar &g)
{
    std::string ruleTable = std::to_string(g.ruleCount + 1);
    std::string t = "const char *const sRuleTexts[" + ruleTable + "] = {\n    nullptr,\n";
    for (const Rule &r : g.rules)
        t += "    " + cString(r.text) + ",\n";
    t += "};\n\n";

    t += "namespace {\n\n";
    // A list ends with 0, which can't be mistaken for a kid because nonterminals start at 1. Rules
    // refer to a list by index, so those with equal kids can share one array.
    for (size_t i = 0; i < g.kidLists.size(); ++i) {
        t += "const int16_t sKids" + std::to_string(i) + "[] = {";
        for (int nt : g.kidLists[i])
            t += ntName(g, nt) + ", ";
        t += "0};\n";
    }
    t += "\n// The shape of each rule's kids (an index of the switch in _kids).\n";
    // The entries are bytes, so shape indexes must stay below 256; a larger constant inside the
    // braces is a narrowing error when the generated source is compiled.
    t += "const uint8_t sRuleKidShape[" + ruleTable + "] = {\n    0,";
    for (const Rule &r : g.rules)
        t += (r.number % 16 == 0 ? "\n    " : " ") + std::to_string(g.kidShapeOfRule[r.number]) + ",";
    t += "\n};\n\n}  // namespace\n\n";

    t += "const int16_t *const sRuleKidNts[" + ruleTable + "] = {\n    nullptr,\n";
    for (const Rule &r : g.rules)
        t += "    sKids" + std::to_string(g.kidListOfRule[r.number]) + ",\n";
    t += "};\n\n";

    size_t nts = g.nonterminals.size();
    // One run per nonterminal: a 0 for "no rule", then its rules. That makes one entry per rule
    // plus one per nonterminal, provided each rule stands in exactly one rulesOfNt list. With 2, 0
    // and 3 rules the runs begin at 0, 3 and 4, and the table has 5 + 3 = 8 entries.
    t += "const int16_t sNtRuleDecode[" + std::to_string(g.ruleCount + nts) + "] = {\n";
    std::string starts = "const int16_t sNtRuleDecodeStart[" + std::to_string(nts + 2) + "] = {\n    0,";
    int at = 0;
    for (size_t nt = 1; nt <= nts; ++nt) {
        starts += (nt % 16 == 0 ? "\n    " : " ") + std::to_string(at) + ",";
        t += "    0,";
        // A rule's place in its run is the number that the state's field holds, so this order must
        // agree with the localIndex that the labellers and closures store. Reordering one without
        // the other makes _rule return a wrong rule.
        for (int r : g.rulesOfNt[nt])
            t += " " + std::to_string(r) + ",";
        t += "  // " + g.nonterminals[nt - 1].name + "\n";
        // The extra 1 is the run's leading 0, so even a nonterminal without rules takes up one
        // entry.
        at += static_cast<int>(g.rulesOfNt[nt].size()) + 1;
    }
    // The end of the last run is stored as one more start, because _rule reads the start after its
    // goal to bound the index, also for the last nonterminal.
    starts += " " + std::to_string(at) + ",\n};\n\n";
    t += "};\n\n" + starts;
    return t;
}

std::string descriptions(const Grammar &g, const EmitOptions &o)
{
    std::string t;
    // For the Dalvo grammar the generated source refuses to compile when the number of op lines
    // differs from the size of the opcode range. Other grammars may leave codes out, so they get
    // no such check.
    if (o.dalvo) {
        t += "static_assert(PCODELL_LAST_OPCODE - PCODELL_FIRST_OPCODE + 1 == " +
             std::to_string(g.operators.size()) + ",\n              \"every operation code has its op line in " +
             g.fileName + "\");\n\n";
    }
    t += "namespace {\n\n";
    // The array is wrapped in a struct because a function can't return a bare array. Filling it in
    // a constexpr function lets each text be placed by opcode name, whatever the order of the op
    // lines.
    t += "struct OpDescriptionTable {\n    const char *text[PCODELL_LAST_OPCODE - PCODELL_FIRST_OPCODE + 1];\n};\n\n";
    t += "constexpr OpDescriptionTable makeOpDescriptions()\n{\n    OpDescriptionTable t{};\n";
    for (const Operator &op : g.operators) {
        // Operators skipped here, like codes without an op line, keep the null pointer from the
        // value initialisation of t, so a reader of sOpDescriptions must expect null.
        if (op.kind != OperatorKind::NoCase)
            t += "    t.text[" + op.name + " - PCODELL_FIRST_OPCODE] = " + cString(op.description) + ";\n";
    }
    t += "    return t;\n}\n\n";
    t += "constexpr OpDescriptionTable sOpDescriptionTable = makeOpDescriptions();\n\n}  // namespace\n\n";
    t += "const char *const *const sOpDescriptions = sOpDescriptionTable.text;\n\n";
    return t;
}

// _rule decodes in two steps: the goal's field gives a position k in the goal's run, and the run
// gives the rule number. With runs starting at 0, 3 and 4, goal 3 and k = 2 read entry 6, the
// second rule of that goal. A null state or k = 0 yields 0, no rule.
std::string ruleAndKids(const Grammar &g)
{
    std::string t;
    t += "int _rule(const MatcherState *state, int goal)\n{\n";
    t += "    if (goal < 1 || goal > kNtCount)\n";
    t += "        selectorFatal(\"_rule\", \"Bad goal nonterminal %d\\n\", goal);\n";
    t += "    if (state == nullptr)\n        return 0;\n";
    t += "    unsigned k = matcherField(state, goal);\n";
    t += "    TQ_ASSERT(sNtRuleDecodeStart[goal] + static_cast<int>(k) < sNtRuleDecodeStart[goal + 1]);\n";
    t += "    return sNtRuleDecode[sNtRuleDecodeStart[goal] + k];\n}\n\n";

    // _kids rejects rule 0, so a caller must deal with a "no rule" answer from _rule first. It
    // writes just the kids of the rule's shape, with no end mark, and the caller's array must have
    // room for them.
    t += "void _kids(PcodellNode *p, int rule, PcodellNode **kids)\n{\n";
    t += "    if (p == nullptr)\n        selectorFatal(\"_kids\", \"Null tree\\n\", 0);\n";
    t += "    if (kids == nullptr)\n        selectorFatal(\"_kids\", \"Null kids\\n\", 0);\n";
    t += "    if (rule < 1 || rule > kRuleCount)\n        selectorFatal(\"_kids\", \"Bad rule number %d\\n\", rule);\n";
    t += "    switch (sRuleKidShape[rule]) {\n";
    // The case numbers are indexes into g.kidShapes, the same ones that ruleTables writes to
    // sRuleKidShape; both must come from the same grammar object.
    for (size_t i = 0; i < g.kidShapes.size(); ++i) {
        t += "    case " + std::to_string(i) + ":  // " + shapeComment(g.kidShapes[i]) + "\n";
        std::string code = kidsCode(g.kidShapes[i]);
        t += code.empty() ? "        break;\n" : "        " + code + "\n        break;\n";
    }
    t += "    }\n}\n\n";
    return t;
}

// The cost layouts: per layout the slot of each nonterminal (the layout's
// count for one it lacks: the slot that stays kNoCost), the slots and the
// bytes of a state; per operation code its layout.
std::string layoutTables(const Grammar &g)
{
    const Layouts layouts = costLayouts(g);
    const size_t nts = g.nonterminals.size();
    std::string t = "namespace {\n\n";
    // The slots are bytes, so a layout's count, itself used as a slot, may not exceed 255.
    t += "struct CostLayout {\n    uint8_t slots[" + std::to_string(nts + 1) + "];\n    int count;\n};\n\n";
    t += "const CostLayout sCostLayouts[" + std::to_string(layouts.lists.size()) + "] = {\n";
    for (const std::vector<int> &list : layouts.lists) {
        t += "    {{";
        for (size_t nt = 0; nt <= nts; ++nt) {
            // With two nonterminals in a layout, the others and index 0 all get slot 2. They share
            // that one cost, so recording a cost for a nonterminal the layout lacks would make all
            // the lacking ones seem derivable.
            int slot = nt == 0 ? -1 : slotIn(list, static_cast<int>(nt));
            if (slot < 0)
                slot = static_cast<int>(list.size());
            t += (nt % 24 == 23 ? "\n      " : "") + std::to_string(slot) + (nt < nts ? "," : "");
        }
        t += "}, " + std::to_string(list.size()) + "},\n";
    }
    t += "};\n\n";
    t += "// Per operation code (index: code - PCODELL_FIRST_OPCODE) its layout;\n"
         "// the codes of no operator derive nothing.\n";
    t += "struct LayoutOfCode {\n    uint16_t layout[PCODELL_LAST_OPCODE - PCODELL_FIRST_OPCODE + 1];\n};\n\n";
    t += "constexpr LayoutOfCode makeLayoutOfCode()\n{\n    LayoutOfCode t{};\n";
    // The empty layout is the default for codes without an operator. If there is none, this stays
    // -1, no default loop is emitted and each operator gets its own assignment.
    int empty = -1;
    for (size_t i = 0; i < layouts.lists.size(); ++i) {
        if (layouts.lists[i].empty())
            empty = static_cast<int>(i);
    }
    if (empty >= 0) {
        t += "    for (uint16_t &layout : t.layout)\n        layout = " + std::to_string(empty) + ";\n";
    }
    // These assignments follow the default loop in the generated function and override it, so
    // operators that have the default layout need no line.
    for (size_t op = 0; op < g.operators.size(); ++op) {
        const int layout = layouts.ofOperator[op];
        if (layout != empty)
            t += "    t.layout[" + g.operators[op].name + " - PCODELL_FIRST_OPCODE] = " + std::to_string(layout) + ";\n";
    }
    t += "    return t;\n}\n\n";
    t += "constexpr LayoutOfCode sLayoutOfCode = makeLayoutOfCode();\n\n}  // namespace\n\n";
    t += "MatcherState *makeMatcherState(int opcode)\n{\n";
    // A code outside the range takes layout 0 instead of indexing past the table.
    t += "    const bool coded = opcode >= PCODELL_FIRST_OPCODE && opcode <= PCODELL_LAST_OPCODE;\n";
    t += "    const CostLayout &layout = sCostLayouts[coded ? sLayoutOfCode.layout[opcode - PCODELL_FIRST_OPCODE] : 0];\n";
    // The costs lie directly behind the state in one allocation, one more than the layout's count.
    // The slots pointer refers to the constant layout table and isn't owned by the state.
    t += "    auto *s = reinterpret_cast<MatcherState *>(\n"
         "        newMatcherState(sizeof(MatcherState) + sizeof(int32_t) * (static_cast<size_t>(layout.count) + 1)));\n";
    t += "    s->slots = layout.slots;\n";
    t += "    int32_t *costs = matcherCosts(s);\n";
    // The bound is inclusive so that the extra slot is set as well: for a count of 2, slots 0, 1
    // and 2 all become kNoCost.
    t += "    for (int slot = 0; slot <= layout.count; ++slot)\n        costs[slot] = kNoCost;\n";
    t += "    return s;\n}\n\n";
    return t;
}

std::string labelEntry(const Grammar &g)
{
    std::string t = "namespace {\n\n";
    t += "// The kids that _label labels before running the node's labeller (0, 1 or\n"
         "// 2), or -1 for a code that the matcher has no case for.\n";
    t += "int labelledKids(int opcode)\n{\n    switch (opcode) {\n";
    for (int arity = 0; arity <= 2; ++arity) {
        bool any = false;
        for (const Operator &op : g.operators) {
            // A norules operator counts as having no kids here whatever its declared arity, so the
            // walk doesn't go below it and its subtrees get no new states.
            int kids = op.kind == OperatorKind::WithRules ? op.arity : 0;
            if (op.kind == OperatorKind::NoCase || kids != arity)
                continue;
            t += "    case " + op.name + ":\n";
            any = true;
        }
        // A group without operators emits nothing, since its return would stand there with no case
        // leading to it.
        if (any)
            t += "        return " + std::to_string(arity) + ";\n";
    }
    t += "    default:\n        return -1;\n    }\n}\n\n";

    t += "void runLabeller(PcodellNode *p)\n{\n    switch (p->opcode) {\n";
    for (const Operator &op : g.operators) {
        if (op.kind != OperatorKind::NoCase)
            t += "    case " + op.name + ":\n        labelOp_" + op.name + "(p);\n        break;\n";
    }
    t += "    default:\n        break;\n    }\n}\n\n}  // namespace\n\n";

    t += "void _label(PcodellNode *tree)\n{\n";
    t += "    // The nodes on the way down with the number of their kids labelled so\n"
         "    // far (-1: the node itself not yet): the walk keeps its own stack, so\n"
         "    // a deep tree cannot exhaust the call stack.\n";
    t += "    // Its room is kept from one tree to the next (a unit labels a tree per\n"
         "    // statement); nothing labels a tree while another is being labelled.\n";
    t += "    static std::vector<std::pair<PcodellNode *, int>> pending;\n";
    t += "    pending.clear();\n";
    t += "    pending.emplace_back(tree, -1);\n";
    t += "    while (!pending.empty()) {\n";
    t += "        PcodellNode *p = pending.back().first;\n";
    t += "        int done = pending.back().second;\n";
    t += "        if (done < 0) {\n";
    // Kids pass through this check too, so a missing kid of an operator that needs one is reported
    // here, before its opcode is read.
    t += "            if (p == nullptr)\n                selectorFatal(\"_label\", \"Null tree\\n\", 0);\n";
    t += "            if (labelledKids(p->opcode) < 0)\n";
    t += "                selectorFatal(\"_label\", \"Bad terminal %d\\n\", p->opcode);\n";
    t += "            // A node labelled before gets a new state; the old one is freed.\n";
    // The pointer is cleared before a new state is made, so the node never refers to the freed
    // one.
    t += "            freeMatcherState(p->state);\n";
    t += "            p->state = nullptr;\n";
    t += "            MatcherState *s = makeMatcherState(p->opcode);\n";
    t += "            setMatcherField(s, " + ntName(g, 1) + ", 0);\n";
    // With a prefix, MatcherState is a type of the generated namespace, while the tree node holds
    // the global type; hence the cast here and the opposite one in ruleOfState.
    t += "            p->state = reinterpret_cast<::MatcherState *>(s);\n";
    t += "            done = 0;\n";
    t += "        }\n";
    // For a node with two kids, done goes from -1 to 0, becomes 1 as left is pushed and 2 as right
    // is pushed; on the next return the labeller runs. The count is stored before the push, since
    // afterwards back() is the kid.
    t += "        if (done < labelledKids(p->opcode)) {\n";
    t += "            pending.back().second = done + 1;\n";
    t += "            pending.emplace_back(done == 0 ? p->left : p->right, -1);\n";
    t += "            continue;\n";
    t += "        }\n";
    // The labeller must come after the kids, because it adds up costs read from their states.
    t += "        runLabeller(p);\n";
    t += "        pending.pop_back();\n";
    t += "    }\n}\n\n";

    t += "// The operators without rules: their nodes derive nothing.\n";
    // runLabeller has a case for these operators too, so each needs a function, even an empty one.
    // Their costs stay at kNoCost.
    for (const Operator &op : g.operators) {
        if (op.kind == OperatorKind::NoRules)
            t += "void labelOp_" + op.name + "(PcodellNode *)\n{\n}\n\n";
    }
    return t;
}

// The record is filled by position, so the order of the entries must follow the members of
// MatcherTables. describeTree names the record before its definition and is itself an entry in it,
// so the record must already be declared at that point.
std::string tablesRecord(const EmitOptions &o)
{
    std::string t = "namespace {\n\n";
    // With a prefix, _rule takes the namespace's own state type, which doesn't fit the record's
    // function pointer, so a wrapper casts the global type. Without one, _rule goes in directly.
    if (!o.prefix.empty()) {
        t += "int ruleOfState(const ::MatcherState *state, int goal)\n{\n"
             "    return _rule(reinterpret_cast<const MatcherState *>(state), goal);\n}\n\n";
    }
    t += "std::string describeTree(const PcodellNode *tree)\n{\n"
         "    return describeUncoveredWith(kMatcherTables, tree);\n}\n\n";
    t += "}  // namespace\n\n";
    t += "const MatcherTables kMatcherTables = {\n";
    t += "    kNtCount,\n    kRuleCount,\n    _label,\n";
    t += o.prefix.empty() ? "    _rule,\n" : "    ruleOfState,\n";
    t += "    _kids,\n    sRuleKidNts,\n    sRuleTexts,\n    sNtNames,\n";
    t += "    sPreActions,\n    sInActions,\n    sPostActions,\n    sOpDescriptions,\n    describeTree,\n};\n";
    return t;
}

}  // namespace

// The order of the pieces matters in the generated source: _rule reads the decode tables, _label
// calls makeMatcherState, and the final record refers to names from nearly all the earlier pieces.
std::string tables(const Grammar &g, const EmitOptions &o)
{
    std::string t = banner(g);
    t += "#include <cstdint>\n#include <cstdlib>\n#include <string>\n#include <utility>\n#include <vector>\n\n";
    t += "#include \"" + o.prefix + "matcher.h\"\n";
    t += "#include \"cerror.h\"\n#include \"describeuncovered.h\"\n#include \"matcherstates.h\"\n#include \"selectorfatal.h\"\n"
         "#include \"tqassert.h\"\n\n";
    t += openNamespace(o);
    t += fieldsAndNames(g);
    t += ruleTables(g);
    t += descriptions(g, o);
    t += ruleAndKids(g);
    t += layoutTables(g);
    t += labelEntry(g);
    t += tablesRecord(o);
    t += closeNamespace(o);
    return t;
}

}  // namespace emit
}  // namespace matchgen
