// Interrupt routines and the static objects of the functions they share
// with other code. A function that keeps its parameters or locals in static
// objects (parameters declared 'static', or -Ol+) has one set of them for
// every call: a routine that calls it while the code it interrupted is
// inside a call of it overwrites the values that call still needs, unless
// the routine's save= list saves the sections that hold them. The compiler
// sees this where the routine, the function and the other caller are of one
// file (error 1230); the link sees it across files, from the groups of the
// compile records (compilerecord.h): which functions each function calls or
// jumps to, which objects it keeps, which sections a routine saves.
//
// What a routine can interrupt is every function outside its own calls but
// a routine of higher priority and its calls (as the compiler takes it);
// the code of an input without a record counts as code outside every
// routine, calling what its relocations call or jump to. The calls are followed across files as far as the
// records reach (a routine -> f of one file -> g of another), never into
// a routine, which only its vector enters. Calls through pointers are not
// seen.
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "compilerecord.h"
#include "linkagree.h"
#include "linkview.h"

namespace {

struct Node {
    SymbolAt at;
    std::vector<int> calls;
    std::vector<SymbolAt> keeps;
    std::set<std::string> saves;    // section names
    bool grouped = false;           // its file's record tells its calls
    bool unrecorded = false;        // the code of an input without a record
    int routine = 0;                // kIsrHigh, kIsrLow, or 0 for none
};

class CallGraph {
public:
    explicit CallGraph(const LinkView &view);

    std::vector<Node> nodes;

    // The nodes the given ones reach through the calls (the given ones
    // included), never entering a routine that is not given; from[v] is
    // the node v was first reached from (-1 for a given one, -2 unreached).
    // The `later` ones are given once the others' reach is complete, so a
    // node reached from both is reached from the first.
    std::vector<int> reach(const std::vector<int> &roots, const std::vector<int> &later = {}) const;

private:
    int nodeOf(const SymbolAt &at);
    std::map<std::pair<std::size_t, std::uint32_t>, int> cIndex;
};

bool isJump(std::uint16_t type)
{
    return type == RELOCT_CALL || type == RELOCT_GOTO || type == RELOCT_BRA || type == RELOCT_CONDBRA;
}

CallGraph::CallGraph(const LinkView &view)
{
    for (std::size_t b = 0; b < view.inputs(); ++b) {
        const CompileRecord &record = view.record(b);
        if (!record.present) {
            // Code of another tool, one node: what it calls runs outside
            // the routines.
            const Coff &input = view.input(b);
            const int code = static_cast<int>(nodes.size());
            nodes.emplace_back();
            nodes.back().at = {b, 0};
            nodes.back().unrecorded = true;
            for (const std::string &section : view.codeSections(b)) {
                for (const reloc &rel : input.cReloc.at(section)) {
                    SymbolAt def;
                    if (!isJump(rel.r_type) || !view.definition({b, rel.r_symndx}, def) || def.input == b ||
                        view.sectionKind(def) != SCN_CODE)
                        continue;
                    const int to = nodeOf(def);
                    nodes[static_cast<std::size_t>(code)].calls.push_back(to);
                }
            }
            continue;
        }
        for (const auto &routine : record.routines)
            nodes[static_cast<std::size_t>(nodeOf({b, routine.first}))].routine = routine.second;
        for (const CompileRecord::Function &function : record.functions) {
            const int from = nodeOf({b, function.index});
            nodes[static_cast<std::size_t>(from)].grouped = true;
            for (const std::uint32_t callee : function.calls) {
                SymbolAt def;
                if (!view.definition({b, callee}, def) || view.sectionKind(def) != SCN_CODE)
                    continue;
                const int to = nodeOf(def);
                nodes[static_cast<std::size_t>(from)].calls.push_back(to);
            }
            Node &node = nodes[static_cast<std::size_t>(from)];
            for (const std::uint32_t object : function.keeps)
                node.keeps.push_back({b, object});
            for (const std::uint32_t section : function.saves)
                node.saves.insert(view.symbolName({b, section}).substr(1));
        }
    }
}

int CallGraph::nodeOf(const SymbolAt &at)
{
    const auto found = cIndex.emplace(std::make_pair(at.input, at.index), static_cast<int>(nodes.size()));
    if (found.second) {
        nodes.emplace_back();
        nodes.back().at = at;
    }
    return found.first->second;
}

std::vector<int> CallGraph::reach(const std::vector<int> &roots, const std::vector<int> &later) const
{
    std::vector<int> from(nodes.size(), -2);
    std::vector<int> queue;
    std::size_t at = 0;
    for (const std::vector<int> *given : {&roots, &later}) {
        for (const int r : *given) {
            if (from[static_cast<std::size_t>(r)] != -2)
                continue;
            from[static_cast<std::size_t>(r)] = -1;
            queue.push_back(r);
        }
        for (; at < queue.size(); ++at) {
            const int v = queue[at];
            for (const int w : nodes[static_cast<std::size_t>(v)].calls) {
                if (from[static_cast<std::size_t>(w)] != -2 || nodes[static_cast<std::size_t>(w)].routine != 0)
                    continue;
                from[static_cast<std::size_t>(w)] = v;
                queue.push_back(w);
            }
        }
    }
    return from;
}

// The section that holds a defined symbol of an input.
std::string sectionOf(const LinkView &view, const SymbolAt &at)
{
    const Coff &input = view.input(at.input);
    const auto found = input.cScnNum.find(view.symbol(at).n_scnum);
    return found == input.cScnNum.end() ? std::string() : found->second;
}

std::string listed(const std::vector<std::string> &names)
{
    std::string text;
    for (std::size_t i = 0; i < names.size(); ++i)
        text += (i == 0 ? "" : i + 1 == names.size() ? " and " : ", ") + names[i];
    return text;
}

} // namespace

int checkRoutineShares(const LinkView &view, std::string &error)
{
    const CallGraph graph(view);
    const std::vector<Node> &nodes = graph.nodes;
    const int count = static_cast<int>(nodes.size());
    std::vector<int> high;
    for (int v = 0; v < count; ++v) {
        if (nodes[static_cast<std::size_t>(v)].routine == compilerecord::kIsrHigh)
            high.push_back(v);
    }
    for (int r = 0; r < count; ++r) {
        const Node &routine = nodes[static_cast<std::size_t>(r)];
        if (routine.routine == 0)
            continue;
        const std::vector<int> inRoutine = graph.reach({r});
        const std::vector<int> higher =
            routine.routine == compilerecord::kIsrLow ? graph.reach(high) : std::vector<int>(nodes.size(), -2);
        // What the routine can interrupt, and what that code calls.
        std::vector<int> outside;
        for (int v = 0; v < count; ++v) {
            const Node &node = nodes[static_cast<std::size_t>(v)];
            if ((node.grouped || node.unrecorded) && inRoutine[static_cast<std::size_t>(v)] == -2 &&
                higher[static_cast<std::size_t>(v)] == -2)
                outside.push_back(v);
        }
        // The code that no other code outside calls first (main, code of
        // another tool), so that a message names the way from it.
        std::vector<char> called(nodes.size(), 0);
        for (const int v : outside) {
            for (const int w : nodes[static_cast<std::size_t>(v)].calls)
                called[static_cast<std::size_t>(w)] = 1;
        }
        std::vector<int> entries, others;
        for (const int v : outside)
            (called[static_cast<std::size_t>(v)] ? others : entries).push_back(v);
        const std::vector<int> fromOutside = graph.reach(entries, others);
        for (int f = 0; f < count; ++f) {
            const Node &function = nodes[static_cast<std::size_t>(f)];
            if (f == r || function.keeps.empty() || inRoutine[static_cast<std::size_t>(f)] == -2 ||
                fromOutside[static_cast<std::size_t>(f)] == -2)
                continue;
            std::vector<std::string> objects, unsaved;
            std::set<std::string> sections;
            for (const SymbolAt &object : function.keeps) {
                const std::string section = sectionOf(view, object);
                objects.push_back("'" + view.symbolName(object) + "'");
                if (routine.saves.count(section) == 0 && sections.insert(section).second)
                    unsaved.push_back(section);
            }
            if (unsaved.empty())
                continue;
            // The way from the routine, and the code outside that calls it.
            const std::string name = view.symbolName(function.at);
            std::string way;
            for (int v = f; v >= 0; v = inRoutine[static_cast<std::size_t>(v)])
                way = view.symbolName(nodes[static_cast<std::size_t>(v)].at) + (way.empty() ? "" : " -> ") + way;
            // The chain from f back to the code it was reached from; named
            // is its outermost function of a file with a record, or that
            // code when there is none.
            std::vector<int> chain;
            for (int v = fromOutside[static_cast<std::size_t>(f)]; v >= 0; v = fromOutside[static_cast<std::size_t>(v)])
                chain.push_back(v);
            if (chain.empty())
                continue;   // f itself is outside the routine: not so, as it is in its calls
            std::size_t named = chain.size() - 1;
            while (named > 0 && nodes[static_cast<std::size_t>(chain[named])].unrecorded)
                --named;
            std::string otherWay;
            for (std::size_t i = 0; i < named; ++i)
                otherWay = view.symbolName(nodes[static_cast<std::size_t>(chain[i])].at) + " -> " + otherWay;
            const Node &other = nodes[static_cast<std::size_t>(chain[named])];
            const std::string caller =
                (other.unrecorded ? "code of file '" + view.fileName(other.at.input) + "'"
                                  : "'" + view.symbolName(other.at) + "' of file '" + view.fileName(other.at.input) +
                                        "'") +
                " calls it too" +
                (named == 0 ? "" : " (" + view.symbolName(other.at) + " -> " + otherWay + name + ")");
            std::vector<std::string> quoted;
            for (const std::string &section : unsaved)
                quoted.push_back("section(\"" + section + "\")");
            error = "interrupt routine '" + view.symbolName(routine.at) + "' of file '" +
                    view.fileName(routine.at.input) + "' calls '" + name + "' of file '" +
                    view.fileName(function.at.input) + "' (" + way + "), which keeps " + listed(objects) +
                    " in static objects, and " + caller + ": the routine may interrupt that call and overwrite its values. Save " +
                    (unsaved.size() == 1 ? "the section that holds them" : "the sections that hold them") +
                    " in the routine's save= list (" + listed(quoted) + "), or declare the parameters and locals of '" +
                    name + "' 'auto'.";
            return 0;
        }
    }
    return 1;
}
