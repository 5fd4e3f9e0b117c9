// Static parameters and locals against '...' and against calls of their
// function while it runs, and the calls of interrupt routines (see
// trnreentry.h).
#include "trnreentry.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "cerror.h"
#include "driver.h"
#include "lifepool.h"
#include "symtbl.h"
#include "trninternal.h"
#include "trninterrupt.h"
#include "type.h"

namespace {

struct Call {
    int callee;
    SourcePos pos;      // the first call of the callee in the caller
};

struct FunctionNode {
    SymtblEntry *function = nullptr;
    std::string objects;        // "parameter 'n', local 't'" of its definition
    std::vector<const SymtblEntry *> objectSymbols;     // the same objects
    std::vector<int> staticArguments;   // argument numbers calls pass in static objects
    std::vector<Call> calls;
    bool variadicReported = false;
};

// An error 1230 that waits for the placement of the function's objects:
// the routine's save list names sections, one of which may hold them.
struct WaitingCall {
    int function;
    const InterruptInfo *routine;
    SourcePos at;
    std::string text[4];        // the function, its objects, the way, the caller outside
    bool foreign;               // a function of another file
};

std::vector<FunctionNode> sNodes;   // in the order the file first names them
std::unordered_map<const SymtblEntry *, int> sNodeOf;
std::unordered_set<std::uint64_t> sEdges;
TextPool sFileNames;
std::vector<WaitingCall> sWaiting;
std::vector<char> sReported;        // per node: its 1230 is shown

int nodeOf(SymtblEntry *function)
{
    const auto found = sNodeOf.find(function);
    if (found != sNodeOf.end())
        return found->second;
    const int index = static_cast<int>(sNodes.size());
    sNodes.emplace_back();
    sNodes.back().function = function;
    sNodeOf.emplace(function, index);
    return index;
}

const char *nameOf(const SymtblEntry *sym)
{
    return sym != nullptr && sym->name != nullptr ? sym->name : "";
}

bool isVariadic(const SymtblEntry *function)
{
    const Type *type = function->type == VARIABLE ? function->data.var.type : nullptr;
    return isTypeFunction(type) && (type->data.func.flags & FF_VARIADIC) != 0;
}

// The strongly connected components of the call graph (Tarjan's, without
// recursion: a file may define many functions): the component of each node.
std::vector<int> components()
{
    const int count = static_cast<int>(sNodes.size());
    std::vector<int> index(count, -1), low(count, 0), component(count, -1);
    std::vector<int> stack;
    std::vector<char> onStack(count, 0);
    int next = 0, components = 0;
    struct Frame {
        int node;
        std::size_t edge;
    };
    for (int root = 0; root < count; ++root) {
        if (index[root] >= 0)
            continue;
        std::vector<Frame> walk = {{root, 0}};
        index[root] = low[root] = next++;
        stack.push_back(root);
        onStack[root] = 1;
        while (!walk.empty()) {
            Frame &top = walk.back();
            const int v = top.node;
            if (top.edge < sNodes[v].calls.size()) {
                const int w = sNodes[v].calls[top.edge++].callee;
                if (index[w] < 0) {
                    index[w] = low[w] = next++;
                    stack.push_back(w);
                    onStack[w] = 1;
                    walk.push_back({w, 0});
                } else if (onStack[w]) {
                    low[v] = std::min(low[v], index[w]);
                }
                continue;
            }
            if (low[v] == index[v]) {
                int w;
                do {
                    w = stack.back();
                    stack.pop_back();
                    onStack[w] = 0;
                    component[w] = components;
                } while (w != v);
                ++components;
            }
            walk.pop_back();
            if (!walk.empty())
                low[walk.back().node] = std::min(low[walk.back().node], low[v]);
        }
    }
    return component;
}

// The shortest way from the node back to itself inside its component: the
// first call it makes on that way, and the text "f -> g -> f".
bool cycleOf(int node, const std::vector<int> &component, Call &first, std::string &path)
{
    const int count = static_cast<int>(sNodes.size());
    std::vector<int> from(count, -2);
    std::vector<int> queue;
    for (const Call &c : sNodes[node].calls) {
        if (component[c.callee] != component[node] || from[c.callee] != -2)
            continue;
        from[c.callee] = -1;
        queue.push_back(c.callee);
    }
    for (std::size_t at = 0; at < queue.size() && from[node] == -2; ++at) {
        const int v = queue[at];
        for (const Call &c : sNodes[v].calls) {
            if (component[c.callee] != component[node] || from[c.callee] != -2)
                continue;
            from[c.callee] = v;
            queue.push_back(c.callee);
        }
    }
    if (from[node] == -2)
        return false;
    std::vector<int> way = {node};
    for (int v = node; from[v] != -1; v = from[v])
        way.push_back(from[v]);
    way.push_back(node);
    path.clear();
    for (auto it = way.rbegin(); it != way.rend(); ++it)
        path += std::string(path.empty() ? "" : " -> ") + nameOf(sNodes[*it].function);
    const int second = way[way.size() - 2];
    for (const Call &c : sNodes[node].calls)
        if (c.callee == second)
            first = c;
    return true;
}

// The nodes reachable from the given ones through the calls (the given
// ones included); from[v] is the node v was first reached from (-1 for a
// given one), origin[v] the given node it was reached from.
void reach(const std::vector<int> &roots, std::vector<int> &from, std::vector<int> &origin)
{
    const std::size_t count = sNodes.size();
    from.assign(count, -2);
    origin.assign(count, -1);
    std::vector<int> queue;
    for (int r : roots) {
        if (from[r] != -2)
            continue;
        from[r] = -1;
        origin[r] = r;
        queue.push_back(r);
    }
    for (std::size_t at = 0; at < queue.size(); ++at) {
        const int v = queue[at];
        for (const Call &c : sNodes[v].calls) {
            if (from[c.callee] != -2)
                continue;
            from[c.callee] = v;
            origin[c.callee] = origin[v];
            queue.push_back(c.callee);
        }
    }
}

bool isRoutine(const FunctionNode &node)
{
    return (node.function->defFlags & SYM_DEFINED) != 0 && node.function->interrupt != nullptr;
}

// Whether the function is defined here and may run: a static function that
// nothing names never runs (warning 2065), so its calls interrupt nothing.
bool canRun(const SymtblEntry *function)
{
    if ((function->defFlags & SYM_DEFINED) == 0)
        return false;
    return function->type != VARIABLE || function->data.var.linkage != INTERNAL || function->refCount != 0;
}

// A routine whose save list names a section may save the objects there.
bool savesSections(const InterruptInfo *info)
{
    for (const InterruptSaveItem *item = info->saved; item != nullptr; item = item->next)
        if (item->kind == SAVED_SECTION)
            return true;
    return false;
}

// The static objects of the function as the file sees them: those of its
// definition, or for a function of another file the parameters its calls
// pass in static objects ("parameter 1, parameter 2").
std::string objectsOf(const FunctionNode &node)
{
    if ((node.function->defFlags & SYM_DEFINED) != 0)
        return node.objects;
    std::vector<int> numbers = node.staticArguments;
    std::sort(numbers.begin(), numbers.end());
    numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
    std::string text;
    for (int n : numbers)
        text += std::string(text.empty() ? "" : ", ") + "parameter " + std::to_string(n);
    return text;
}

void report1230(const SourcePos &at, const std::string (&text)[4], const char *routine)
{
    DiagnosticPosition position(at);
    cerror(1230, text[0].c_str(), text[1].c_str(), routine, text[2].c_str(), text[3].c_str());
}

// The calls of interrupt routines as functions: error 1231 at each
// caller's first call of one.
void checkRoutineCalls()
{
    for (const FunctionNode &node : sNodes) {
        for (const Call &c : node.calls) {
            if (!isRoutine(sNodes[c.callee]))
                continue;
            DiagnosticPosition at(c.pos);
            cerror(1231, nameOf(sNodes[c.callee].function));
        }
    }
}

// The functions of static objects that an interrupt routine calls while
// it may have interrupted a call of them from elsewhere in the file: error
// 1230 at the routine's first call on its way to each.
void checkInterruptedCalls()
{
    const int count = static_cast<int>(sNodes.size());
    std::vector<char> &reported = sReported;
    reported.assign(count, 0);
    for (int r = 0; r < count; ++r) {
        if (!isRoutine(sNodes[r]))
            continue;
        const InterruptInfo *info = sNodes[r].function->interrupt;
        const bool sections = savesSections(info);
        const bool high = sNodes[r].function->interrupt->highPriority != 0;
        std::vector<int> inRoutine, routineOrigin;
        reach({r}, inRoutine, routineOrigin);
        // What the routine can interrupt: every function outside its own
        // calls, but a routine of higher priority and its calls.
        std::vector<int> higher, higherOrigin;
        std::vector<int> higherRoots;
        for (int v = 0; v < count; ++v)
            if (!high && v != r && isRoutine(sNodes[v]) && sNodes[v].function->interrupt->highPriority != 0)
                higherRoots.push_back(v);
        reach(higherRoots, higher, higherOrigin);
        std::vector<int> outside;
        for (int v = 0; v < count; ++v)
            if (inRoutine[v] == -2 && higher[v] == -2 && canRun(sNodes[v].function))
                outside.push_back(v);
        std::vector<int> fromOutside, outsideOrigin;
        reach(outside, fromOutside, outsideOrigin);
        for (int f = 0; f < count; ++f) {
            if (f == r || reported[f] || inRoutine[f] == -2 || fromOutside[f] == -2)
                continue;
            const std::string objects = objectsOf(sNodes[f]);
            const bool here = (sNodes[f].function->defFlags & SYM_DEFINED) != 0;
            if (objects.empty())
                continue;
            std::vector<int> way;
            for (int v = f; v != -1; v = inRoutine[v])
                way.push_back(v);
            std::string path;
            for (auto it = way.rbegin(); it != way.rend(); ++it)
                path += std::string(path.empty() ? "" : " -> ") + nameOf(sNodes[*it].function);
            SourcePos at{};
            for (const Call &c : sNodes[r].calls)
                if (c.callee == way[way.size() - 2])
                    at = c.pos;
            WaitingCall call{f, info, at, {nameOf(sNodes[f].function), objects, path,
                                           nameOf(sNodes[outsideOrigin[f]].function)}, !here};
            // Another file's function: its objects lie in a section of that
            // file, which a section of the list other than this file's may
            // be (the link checks it); which ones this file defines, the
            // placement tells.
            if (sections) {
                sWaiting.push_back(call);
                continue;
            }
            reported[f] = 1;
            report1230(call.at, call.text, nameOf(sNodes[r].function));
        }
    }
}

// Whether a section of the routine's save list holds the object, as the
// code generator placed it (a static parameter lies in its alias).
bool savedByList(const InterruptInfo *info, const SymtblEntry *object)
{
    const SymtblEntry *placed = object->alias != nullptr ? object->alias : object;
    const Type *type = placed->type == VARIABLE ? placed->data.var.type : nullptr;
    // A program-memory object is never written: nothing to keep.
    if (type != nullptr && typeLocation(type) == ROM_LOC)
        return true;
    if ((placed->flags & PLACE_SECTION_KNOWN) == 0 || placed->sectionName == nullptr)
        return false;
    for (const InterruptSaveItem *item = info->saved; item != nullptr; item = item->next)
        if (item->kind == SAVED_SECTION && std::strcmp(item->sym->name + 1, placed->sectionName) == 0)
            return true;
    return false;
}

} // namespace

void noteStaticObject(SymtblEntry *function, const SymtblEntry *object, bool parameter, SourcePos pos)
{
    if (function == nullptr)
        return;
    FunctionNode &node = sNodes[nodeOf(function)];
    if (parameter && isVariadic(function) && !node.variadicReported) {
        node.variadicReported = true;
        DiagnosticPosition at(pos);
        cerror(1226, nameOf(function), nameOf(object));
    }
    node.objects += std::string(node.objects.empty() ? "" : ", ") + (parameter ? "parameter '" : "local '") +
                    nameOf(object) + "'";
    node.objectSymbols.push_back(object);
}

void noteStaticArgument(SymtblEntry *callee, int number)
{
    if (callee != nullptr)
        sNodes[nodeOf(callee)].staticArguments.push_back(number);
}

void noteCall(SymtblEntry *caller, SymtblEntry *callee, SourcePos pos)
{
    if (caller == nullptr || callee == nullptr)
        return;
    const int from = nodeOf(caller);
    const int to = nodeOf(callee);
    if (!sEdges.insert(static_cast<std::uint64_t>(from) << 32 | static_cast<std::uint32_t>(to)).second)
        return;
    sNodes[from].calls.push_back({to, makeSourcePos(pos.line, sFileNames.copy(pos.file))});
}

void checkStaticObjectsReentered()
{
    checkRoutineCalls();
    bool any = false;
    for (const FunctionNode &node : sNodes)
        any = any || !node.objects.empty() || !node.staticArguments.empty();
    if (!any)
        return;
    checkInterruptedCalls();
    const std::vector<int> component = components();
    for (int v = 0; v < static_cast<int>(sNodes.size()); ++v) {
        const FunctionNode &node = sNodes[v];
        Call first{};
        std::string path;
        if (node.objects.empty() || !cycleOf(v, component, first, path))
            continue;
        DiagnosticPosition at(first.pos);
        cerror(1227, nameOf(node.function), path.c_str(), node.objects.c_str());
    }
}

void checkInterruptedCallsSaved(const std::unordered_set<std::string> &sectionsHere)
{
    for (const WaitingCall &call : sWaiting) {
        if (sReported[call.function])
            continue;
        if (call.foreign) {
            std::string listed;
            bool foreignSection = false;
            for (const InterruptSaveItem *item = call.routine->saved; item != nullptr; item = item->next) {
                if (item->kind != SAVED_SECTION)
                    continue;
                const char *section = item->sym->name + 1;
                foreignSection = foreignSection || sectionsHere.count(section) == 0;
                listed += std::string(listed.empty() ? "'" : ", '") + section + "'";
            }
            if (foreignSection)
                continue;
            sReported[call.function] = 1;
            DiagnosticPosition position(call.at);
            cerror(1240, nameOf(call.routine->function), call.text[0].c_str(), call.text[2].c_str(),
                   call.text[1].c_str(), listed.c_str());
            continue;
        }
        bool saved = true;
        for (const SymtblEntry *object : sNodes[call.function].objectSymbols)
            saved = saved && savedByList(call.routine, object);
        if (saved)
            continue;
        sReported[call.function] = 1;
        report1230(call.at, call.text, nameOf(call.routine->function));
    }
    sWaiting.clear();
}

const std::vector<const SymtblEntry *> &staticObjectsOf(const SymtblEntry *function)
{
    static const std::vector<const SymtblEntry *> kNone;
    const auto found = sNodeOf.find(const_cast<SymtblEntry *>(function));
    if (found == sNodeOf.end() || (function->defFlags & SYM_DEFINED) == 0)
        return kNone;
    return sNodes[found->second].objectSymbols;
}

void resetReentryChecks()
{
    sWaiting.clear();
    sReported.clear();
    sNodes.clear();
    sNodeOf.clear();
    sEdges.clear();
    sFileNames.clear();
}
