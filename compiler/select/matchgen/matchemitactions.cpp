// The generated action tables: per rule its pre-, in- and post-action, each
// a small function that calls the slot's family function with the covered
// node and the slot's constant arguments; null where the slot is empty.
#include <string>

#include "matchemit.h"

namespace matchgen {
namespace emit {
namespace {

std::string wrapper(const Rule &r, const char *kind, const ActionCall &call)
{
    if (!call.present)
        return "";
    std::string args = call.arguments.find_first_not_of(" \t") == std::string::npos ? "" : ", " + call.arguments;
    return "void " + std::string(kind) + "Action" + std::to_string(r.number) + "(PcodellNode *node)\n{\n    " +
           call.function + "(node" + args + ");\n}\n\n";
}

std::string table(const Grammar &g, const char *name, const char *kind, ActionCall Rule::*slot)
{
    std::string t = "const RuleAction " + std::string(name) + "[" + std::to_string(g.ruleCount + 1) + "] = {\n";
    t += "    nullptr,";
    for (const Rule &r : g.rules) {
        std::string entry = (r.*slot).present ? std::string(kind) + "Action" + std::to_string(r.number) : "nullptr";
        t += (r.number % 8 == 0 || (r.*slot).present ? "\n    " : " ") + entry + ",";
    }
    return t + "\n};\n\n";
}

}  // namespace

std::string actions(const Grammar &g, const EmitOptions &o)
{
    std::string t = banner(g) + "#include \"" + o.prefix + "matcher.h\"\n";
    for (const std::string &h : g.includes)
        t += "#include \"" + h + "\"\n";
    t += "\n" + openNamespace(o);
    std::string wrappers;
    for (const Rule &r : g.rules) {
        wrappers += wrapper(r, "pre", r.pre);
        wrappers += wrapper(r, "in", r.in);
        wrappers += wrapper(r, "post", r.post);
    }
    if (!wrappers.empty())
        t += "namespace {\n\n" + wrappers + "}  // namespace\n\n";
    t += table(g, "sPreActions", "pre", &Rule::pre);
    t += table(g, "sInActions", "in", &Rule::in);
    t += table(g, "sPostActions", "post", &Rule::post);
    t += closeNamespace(o);
    return t;
}

}  // namespace emit
}  // namespace matchgen
