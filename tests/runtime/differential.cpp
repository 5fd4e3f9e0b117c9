// The differential table's runner (see differential.h).
#include "differential.h"

#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>
#include <sstream>

#include "runtimefixture.h"

namespace runtime {
namespace {

// The target's fixed widths and this system's shift.
const char kTargetPrelude[] = "typedef signed char s8;\n"
                              "typedef unsigned char u8;\n"
                              "typedef int s16;\n"
                              "typedef unsigned int u16;\n"
                              "typedef short long s24;\n"
                              "typedef unsigned short long u24;\n"
                              "typedef long s32;\n"
                              "typedef unsigned long u32;\n"
                              "#define SHR(x, n) ((x) >> (n))\n"
                              "#define SHR8(x, n) ((x) >> (n))\n"
                              "#define SHR8A(x, n) ((x) >>= (n))\n"
                              "#define CA(t, op, v) ((t) op (v))\n"
                              "#define CAB(t, op, v) ((t) op (v))\n"
                              "#define TARGET(x, value) (x)\n";

// A result in program memory is "rom <type>" or "far rom <type>".
int sizeOfType(const std::string &type)
{
    static const std::map<std::string, int> sizes = {
        {"s8", 1}, {"u8", 1}, {"char", 1}, {"s16", 2}, {"u16", 2}, {"s24", 3},
        {"u24", 3}, {"s32", 4}, {"u32", 4}, {"float", 4},
    };
    for (const char *memory : {"rom ", "far rom "}) {
        const std::string prefix = memory;
        if (type.compare(0, prefix.size(), prefix) == 0)
            return sizeOfType(type.substr(prefix.size()));
    }
    auto at = sizes.find(type);
    return at == sizes.end() ? 0 : at->second;
}

std::string globalName(const CCase &row, const std::string &result)
{
    return row.name + "_" + result;
}

// The rows as C: each row's names through R(), its result globals, its
// declarations and its function; then main's calls come from the caller.
// `access`: data memory is near by default (-Oa+), so the rows' sections are
// access sections.
std::string rowsText(const std::vector<CCase> &table, bool access)
{
    const std::string attribute = access ? "access " : "";
    std::string text;
    for (const CCase &row : table) {
        // Each row's data in sections of its own: a section must fit one
        // bank, the whole table's data need not.
        text += "\n/* " + row.name + " */\n#pragma udata " + attribute + "udata_" + row.name + "\n#pragma idata " +
                attribute + "idata_" + row.name + "\n#define R(x) " + row.name + "_##x\n";
        for (const auto &result : row.results)
            text += result.first + " " + globalName(row, result.second) + ";\n";
        text += row.decls + "\n";
        text += "void case_" + row.name + "(void)\n{\n" + row.body + "\n}\n#undef R\n";
    }
    return text;
}

std::string calls(const std::vector<CCase> &table)
{
    std::string text;
    for (const CCase &row : table)
        text += "    case_" + row.name + "();\n";
    return text;
}

// NAME -> its printed line.
std::map<std::string, std::string> printedValues(const std::string &out)
{
    std::map<std::string, std::string> values;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);) {
        const std::size_t eq = line.find(" = ");
        if (eq != std::string::npos)
            values[line.substr(0, eq)] = line;
    }
    return values;
}

// The compiler's messages, each followed by the line of the program it names
// ("prog.c:12:Error ...").
std::string withSourceLines(const std::string &messages, const std::string &program)
{
    std::vector<std::string> lines;
    std::istringstream source(program);
    for (std::string line; std::getline(source, line);)
        lines.push_back(line);
    std::string text;
    std::istringstream in(messages);
    for (std::string message; std::getline(in, message);) {
        text += message + "\n";
        if (message.compare(0, 7, "prog.c:") != 0)
            continue;
        const std::size_t number = std::strtoul(message.c_str() + 7, nullptr, 10);
        if (number >= 1 && number <= lines.size())
            text += "    | " + lines[number - 1] + "\n";
    }
    return text;
}

std::string joined(const std::vector<std::string> &words)
{
    std::string text;
    for (const std::string &w : words)
        text += (text.empty() ? "" : " ") + w;
    return text.empty() ? "(default)" : text;
}

// Whether the options turn C's integer promotions on (the last -Oi word decides).
bool promotes(const std::vector<std::string> &options)
{
    bool on = false;
    for (const std::string &option : options) {
        if (option == "-Oi" || option == "-Oi+")
            on = true;
        else if (option == "-Oi-")
            on = false;
    }
    return on;
}

// Whether the options make data memory near by default (the last -Oa or -m
// word decides).
bool nearData(const std::vector<std::string> &options)
{
    bool near = false;
    for (const std::string &option : options) {
        if (option == "-Oa" || option == "-Oa+")
            near = true;
        else if (option == "-Oa-" || option == "-ms" || option == "-ml")
            near = false;
    }
    return near;
}

// A problem of the table itself: an unknown type, a name used twice.
std::vector<std::string> checkTable(const std::vector<CCase> &table)
{
    std::vector<std::string> problems;
    std::set<std::string> names;
    for (const CCase &row : table) {
        if (!names.insert("case " + row.name).second)
            problems.push_back("row " + row.name + " appears twice");
        for (const auto &result : row.results) {
            if (sizeOfType(result.first) == 0)
                problems.push_back("row " + row.name + ": unknown result type " + result.first);
            if (!names.insert(globalName(row, result.second)).second)
                problems.push_back("row " + row.name + ": result " + result.second + " declared twice");
        }
    }
    return problems;
}

} // namespace

std::string targetProgram(const std::vector<CCase> &table, bool access)
{
    return kTargetPrelude + rowsText(table, access) + "\nvoid main(void)\n{\n" + calls(table) + "}\n";
}

std::string hostProgram(const std::vector<CCase> &table)
{
    std::string text = "#include \"diffhost.h\"\n" + rowsText(table, false) +
                       "\nint main(int argc, char **argv)\n{\n    diffTypingFrom(argc, argv);\n" + calls(table);
    for (const CCase &row : table) {
        for (const auto &result : row.results) {
            const std::string name = globalName(row, result.second);
            text += "    diffPrint(\"" + name + "\", &" + name + ", " + std::to_string(sizeOfType(result.first)) +
                    ");\n";
        }
    }
    return text + "    return 0;\n}\n";
}

std::vector<std::string> runDifferential(const std::vector<CCase> &table,
                                         const std::vector<std::vector<std::string>> &optionSets)
{
    std::vector<std::string> problems = checkTable(table);
    if (!problems.empty())
        return problems;
    Scratch dir;

    // The host's values: one program, run with C's integer promotions for
    // the option sets that turn them on and without for the others.
    // The rows are C: the program needs nothing of the C++ run-time library
    // (no exceptions, run-time types or thread-safe statics), and linking
    // without it takes a sixth off the host's time. diffhost.h is found
    // precompiled first, made with these options (CMakeLists.txt).
    dir.write("host.cpp", hostProgram(table));
    Result host = runCommand({TQ_HOST_CXX, "-std=c++17", "-w", "-fno-exceptions", "-fno-rtti",
                              "-fno-threadsafe-statics", "-nodefaultlibs", "-I", TQ_HOST_PCH_DIR, "-I",
                              TQ_RUNTIME_SOURCE_DIR, "-o", dir.path("host"), dir.path("host.cpp"), "-lc", "-lgcc"});
    if (host.status != 0)
        return {"host compiler failed:\n" + host.out + host.err};
    std::map<bool, std::map<std::string, std::string>> expectedOf;
    for (const std::vector<std::string> &options : optionSets) {
        const bool promote = promotes(options);
        if (expectedOf.count(promote) != 0)
            continue;
        host = promote ? runCommand({dir.path("host"), "promote"}) : runCommand({dir.path("host")});
        if (host.status != 0)
            return {"host program failed:\n" + host.out + host.err};
        expectedOf[promote] = printedValues(host.out);
    }

    // Table writes go straight to program memory: a result there is read
    // back as the code left it.
    std::vector<std::string> prints = {"--direct-table-writes"};
    for (const CCase &row : table) {
        for (const auto &result : row.results)
            prints.insert(prints.end(), {"--print", globalName(row, result.second) + ":" +
                                                        std::to_string(sizeOfType(result.first))});
    }
    for (const std::vector<std::string> &options : optionSets) {
        const std::string label = joined(options);
        const std::string program = targetProgram(table, nearData(options));
        dir.write("prog.c", program);
        std::vector<std::string> args = {std::string(TQ_BIN_DIR) + "/tqcc", "-q"};
        args.insert(args.end(), options.begin(), options.end());
        args.insert(args.end(), {"-fo=" + dir.path("prog.o"), "-fe=" + dir.path("prog.err"), "prog.c"});
        const Result compiled = runCommandIn(dir.path(""), args);
        if (compiled.status != 0) {
            problems.push_back(label + ": tqcc failed (status " + std::to_string(compiled.status) + "):\n" +
                               withSourceLines(compiled.out + compiled.err, program));
            continue;
        }
        std::string message;
        if (!linkWithFixtures({dir.path("prog.o")}, dir.path("prog.cof"), message)) {
            problems.push_back(label + ": link failed:\n" + message +
                               runCommand({std::string(TQ_BIN_DIR) + "/_tqlink", "/o", dir.path("prog.cof"),
                                           fixtureDir() + "/dalvo_test.lkr", fixtureDir() + "/startup.o",
                                           fixtureDir() + "/mathlib.o", fixtureDir() + "/sfr.o", dir.path("prog.o")})
                                   .out);
            continue;
        }
        const Result run = simulate(prints, dir.path("prog.cof"));
        if (run.status != 0) {
            problems.push_back(label + ": dalvosim ended with status " + std::to_string(run.status) + ":\n" +
                               run.out + run.err);
            continue;
        }
        const std::map<std::string, std::string> actual = printedValues(run.out);
        for (const auto &want : expectedOf[promotes(options)]) {
            auto got = actual.find(want.first);
            const std::string gotLine = got == actual.end() ? "(not printed)" : got->second;
            if (gotLine != want.second)
                problems.push_back(label + ": " + want.first + ": target " + gotLine + ", host " + want.second);
        }
    }
    // TQ_DIFFERENTIAL_KEEP=<directory>: the programs, objects and
    // executables are copied there, to look into a failure.
    if (const char *keep = std::getenv("TQ_DIFFERENTIAL_KEEP"))
        runCommand({"/bin/cp", "-r", dir.path("."), keep});
    return problems;
}

std::string hex32(uint32_t v)
{
    char text[12];
    std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(v));
    return text;
}

} // namespace runtime
