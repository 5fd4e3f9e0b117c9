// Parameter passing across files. A function whose parameters are static
// (-Ol+, or declared static) takes its arguments in objects of its own,
// which its file defines as "#f:0", "#f:1" ... (the parameter's place in
// the list); a call from a file that sees them so stores its arguments
// there and refers to exactly those objects. Any other call passes its
// arguments on the stack. So a file that calls a function of another file
// must refer to exactly the parameter objects that the other file defines:
// none for a function that takes its arguments on the stack (-Ol+ mixed
// with files without it only there, where it changes what a call does). A
// refusal names what made each side pass as it does: the option, or a
// declaration that makes parameters 'static' or 'auto' against it. A
// call through a pointer always passes its arguments on the stack, so a
// file that takes the address of a function of another file whose
// parameters are static is refused too.
#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "compilerecord.h"
#include "linkagree.h"
#include "linkview.h"

namespace {

using Names = std::set<std::string>;

// The function of a parameter object's name "#f:N", or "" for any other name.
std::string functionOf(const std::string &name)
{
    if (name.size() < 4 || name[0] != '#')
        return "";
    const std::size_t colon = name.rfind(':');
    if (colon == std::string::npos || colon < 2 || colon + 1 == name.size())
        return "";
    for (std::size_t i = colon + 1; i < name.size(); ++i) {
        if (name[i] < '0' || name[i] > '9')
            return "";
    }
    return name.substr(1, colon - 1);
}

std::string listed(const Names &names)
{
    std::string text;
    for (const std::string &name : names)
        text += (text.empty() ? "'" : ", '") + name + "'";
    return text;
}

// "parameter 1", "parameters 1 and 2" of the parameter objects "#f:N".
std::string parameters(const Names &objects)
{
    std::vector<int> numbers;
    for (const std::string &name : objects)
        numbers.push_back(std::stoi(name.substr(name.rfind(':') + 1)) + 1);
    std::sort(numbers.begin(), numbers.end());
    std::string text = numbers.size() == 1 ? "parameter " : "parameters ";
    for (std::size_t i = 0; i < numbers.size(); ++i)
        text += (i == 0 ? "" : i + 1 == numbers.size() ? " and " : ", ") + std::to_string(numbers[i]);
    return text;
}

// Why a file passes or takes the arguments of the function as it does, as
// its record and its parameter objects show: -Ol+ (or its absence), or the
// file's own declaration of the parameters where it goes against the
// option. "" for a file without a record.
std::string causeOf(const CompileRecord &record, const std::string &function, const Names &objects)
{
    if (!record.present)
        return "";
    const bool option = record.has(compilerecord::kStaticLocals);
    if (objects.empty())
        return option ? " (compiled with -Ol+, but its declaration of '" + function + "' makes the parameters 'auto')"
                      : " (compiled without -Ol+)";
    if (option)
        return " (compiled with -Ol+)";
    return " (compiled without -Ol+, but its declaration of '" + function + "' makes " + parameters(objects) +
           " 'static')";
}

// What mends a call and a definition of which one passes in static objects
// (`objects`, of the file `record`) and the other on the stack (`other`):
// the option where it alone made the difference, else the declarations.
std::string adviceFor(const CompileRecord &record, const CompileRecord &other, const std::string &function)
{
    if (record.has(compilerecord::kStaticLocals) && other.present && !other.has(compilerecord::kStaticLocals))
        return ": compile both files with -Ol+ or both without it, or declare the parameters 'auto'.";
    return ": declare the parameters of '" + function + "' alike in both files, 'static' or 'auto' in both.";
}

// A call, a jump or a branch to the symbol.
bool isCall(std::uint16_t type)
{
    return type == RELOCT_CALL || type == RELOCT_GOTO || type == RELOCT_BRA || type == RELOCT_CONDBRA;
}

} // namespace

int checkParameterPassing(const LinkView &view, std::string &error)
{
    // Per input, the parameter objects it defines, by function.
    std::vector<std::map<std::string, Names>> defined(view.inputs());
    for (const auto &external : view.externals()) {
        const std::string function = functionOf(external.first);
        if (!function.empty())
            defined[external.second.input][function].insert(external.first);
    }

    for (std::size_t b = 0; b < view.inputs(); ++b) {
        if (!view.record(b).present)
            continue;
        const Coff &input = view.input(b);
        // The parameter objects of other files it refers to, and the
        // symbols of other files it calls or takes the address of.
        std::map<std::string, Names> passed;
        // Per entry: 1 for a symbol the relocations name, 2 for one called.
        std::vector<char> use(input.cSymbolTbl.size(), 0);
        for (std::uint32_t at = 0; at < input.cSymbolTbl.size(); ++at) {
            if (!view.isSymbol(b, at) || !isExtRef(input.cSymbolTbl[at].sym()))
                continue;
            const std::string name = view.symbolName({b, at});
            const std::string function = functionOf(name);
            if (!function.empty())
                passed[function].insert(name);
        }
        for (const auto &relocs : input.cReloc) {
            for (const reloc &rel : relocs.second) {
                if (!view.isSymbol(b, rel.r_symndx) || !isExtRef(input.cSymbolTbl[rel.r_symndx].sym()))
                    continue;
                use[rel.r_symndx] = static_cast<char>(isCall(rel.r_type) ? 2 : std::max<int>(use[rel.r_symndx], 1));
            }
        }
        std::set<std::string> used;
        std::set<std::string> called;
        for (std::uint32_t at = 0; at < use.size(); ++at) {
            if (use[at] == 0)
                continue;
            const std::string name = view.symbolName({b, at});
            used.insert(name);
            if (use[at] == 2)
                called.insert(name);
        }
        for (const auto &entry : passed)
            used.insert(entry.first);

        for (const std::string &function : used) {
            const auto definition = view.externals().find(function);
            if (definition == view.externals().end())
                continue;
            const std::size_t a = definition->second.input;
            if (a == b || !view.record(a).present)
                continue;
            static const Names kNone;
            const auto takesAt = defined[a].find(function);
            const auto givesAt = passed.find(function);
            const Names &takes = takesAt == defined[a].end() ? kNone : takesAt->second;
            const Names &gives = givesAt == passed.end() ? kNone : givesAt->second;
            if (takes == gives)
                continue;
            const std::string caller = "file '" + view.fileName(b) + "'";
            const std::string callee = "file '" + view.fileName(a) + "'";
            const std::string callerCause = causeOf(view.record(b), function, gives);
            const std::string calleeCause = causeOf(view.record(a), function, takes);
            if (gives.empty() && called.count(function) == 0) {
                error = caller + " takes the address of '" + function +
                        "', and a call through a pointer passes the arguments on the stack, but " + callee +
                        calleeCause + " defines '" + function + "' taking them in its static parameter objects " +
                        listed(takes) + ": declare the parameters 'auto'.";
            } else if (gives.empty()) {
                error = caller + callerCause + " passes the arguments of '" + function + "' on the stack, but " +
                        callee + calleeCause + " defines '" + function +
                        "' taking them in its static parameter objects " + listed(takes) +
                        adviceFor(view.record(a), view.record(b), function);
            } else if (takes.empty()) {
                error = caller + callerCause + " passes the arguments of '" + function +
                        "' in the static parameter objects " + listed(gives) + ", but " + callee + calleeCause +
                        " defines '" + function + "' taking them on the stack" +
                        adviceFor(view.record(b), view.record(a), function);
            } else {
                error = caller + " passes the arguments of '" + function + "' in the static parameter objects " +
                        listed(gives) + ", but " + callee + " defines '" + function + "' taking them in " +
                        listed(takes) + ": declare its parameters 'auto' or 'static' alike in both files.";
            }
            return 0;
        }
    }
    return 1;
}
