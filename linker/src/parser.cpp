// The linker's command line and linker command files.
#include "parser.h"

#include <climits>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <sstream>

#include <sys/stat.h>

#include "cmdline.h"
#include "fileinfo.h"
#include "linker.h"
#include "textutil.h"
#include "toolmsg.h"

namespace {

// Characters of a line that a command file may hold; the reading buffer of a
// line has room for 1023 of them.
constexpr std::size_t kMaxLine = 1023;

// For an input that the file-name predicates refuse by its first character
// (an object, library or command file by its extension): why, as a note
// after the message, " (a file name must begin with a letter or digit: A to
// Z, a to z, 0 to 9)".
std::string inputNameNote(const std::string &word)
{
    for (const char *ext : {".o", ".lib", ".lkr"}) {
        const std::string fault = nameStartFault(word, ext);
        if (!fault.empty())
            return " (" + fault + ")";
    }
    return std::string();
}

// The same for an output's name ("/o", "/m"): the name refused and why.
std::string outputNameNote(const std::string &name)
{
    const std::string fault = nameStartFault(name);
    return fault.empty() ? std::string() : ", not '" + name + "' (" + fault + ")";
}

std::string where(const std::string &file, int line)
{
    return "'" + file + ":" + std::to_string(line) + "'";
}

bool isRegularFile(const std::string &path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// The attributes of one directive line: each NAME=value at most once, the
// word PROTECTED where allowed. False on any violation.
bool readAttributes(std::istream &in, const std::set<std::string> &allowed, bool protectedAllowed,
                    std::map<std::string, std::string> &values, bool &isProtected)
{
    isProtected = false;
    std::string token;
    while (in >> token) {
        if (token == "PROTECTED" && protectedAllowed) {
            if (isProtected)
                return false;
            isProtected = true;
            continue;
        }
        const std::size_t eq = token.find('=');
        if (eq == std::string::npos || eq + 1 == token.size())
            return false;
        const std::string name = token.substr(0, eq);
        if (allowed.count(name) == 0 || values.count(name) != 0)
            return false;
        values[name] = token.substr(eq + 1);
    }
    return true;
}

// A number of a directive's attribute, read by parseNumber once it is well
// formed: a typo would change a memory's bounds or a size without a word,
// so anything else ends the link naming the attribute, the line and what
// was read.
std::uint32_t attributeNumber(const std::string &attribute, const std::string &value, const std::string &place)
{
    const std::string fault = numberFault(value);
    if (!fault.empty())
        Parser::usage(attribute + "=" + value + " in " + place + " is not a valid number: " + fault + ".");
    return parseNumber(value);
}

// A FILL value: a hexadecimal pattern ("0x" and digits, four to a word), or
// one decimal word.
void checkFill(const std::string &value, const std::string &place)
{
    std::string fault;
    if (value.size() >= 2 && value[0] == '0' && (value[1] == 'x' || value[1] == 'X')) {
        // Any number of digits: each group of four is one word.
        const std::size_t bad = value.find_first_not_of("0123456789abcdefABCDEF", 2);
        if (value.size() == 2)
            fault = "it has no digits after '" + value + "'";
        else if (bad != std::string::npos)
            fault = "'" + value.substr(bad) + "' follows its digits";
    } else {
        fault = numberFault(value, 0xFFFF, true);
    }
    if (!fault.empty())
        Parser::usage("FILL=" + value + " in " + place + " is not a valid fill value: " + fault + ".");
}

// Skips white space; true when something is left on the line.
bool moreOnLine(std::istream &in)
{
    in >> std::ws;
    return in.peek() != std::char_traits<char>::eof();
}

// A Linker handler's answer: its refusal ends the run with its text.
OptionStep accepted(int ok, const std::string &error)
{
    if (!ok)
        Parser::usage(error);
    return OptionStep::Continue;
}

// The value of /k or /l: a ';' list of folders, each of them named, at
// least one.
std::vector<std::string> folders(const std::string &list, const char *letter)
{
    const std::vector<std::string> dirs = split(list, ';');
    const std::string message = std::string("-") + letter + " switch requires <pathlist>";
    if (dirs.empty())
        Parser::usage(message);
    for (const std::string &dir : dirs) {
        if (!isDirName(dir))
            Parser::usage(message);
    }
    return dirs;
}

// The value of /o or /m: an output's name.
std::string outputName(const std::string &name, const char *letter)
{
    if (name.empty() || !isFileName(name))
        Parser::usage(std::string("-") + letter + " switch requires <filename>" + outputNameNote(name));
    return name;
}

// /n: the listing's page length for tq2cod, decimal digits of a count it
// takes as an int; the link does not use it.
OptionStep pageLength(const OptionUse &use)
{
    if (use.value.empty())
        Parser::usage("-n switch requires <length>");
    const std::string fault = numberFault(use.value, INT_MAX, true);
    if (!fault.empty())
        Parser::usage("-n switch requires <length>: '" + use.value + "' is not a valid number: " + fault + ".");
    return OptionStep::Continue;
}

// /a: the HEX variant for tq2hex (names in upper case); the link does not
// use it.
OptionStep hexFormat(const OptionUse &use)
{
    if (use.value != "INHX8M" && use.value != "INHX8S" && use.value != "INHX32")
        Parser::usage("-a switch requires <hexformat>");
    return OptionStep::Continue;
}

} // namespace

std::string Parser::stripComment(const std::string &line)
{
    const std::size_t pos = line.find("//");
    return pos == std::string::npos ? line : line.substr(0, pos);
}

void Parser::usage(const std::string &message)
{
    report(MSG_ERROR, "Parser::usage()", message, false);
    finish(1);
}

void Parser::syntax()
{
    static const char *const head[] = {
        "Syntax:   tqlink { cmdfile | [objfile] | [libfile] | [option] } ...  ",
        "  'cmdfile' is the name of a linker command file.              ",
        "       All linker command files must have the extension '.lkr' ",
        "  'objfile' is the name of an assembler or compiler generated object file. ",
        "       All object files must have the extension '.o'.          ",
        "  'libfile' is the name of a librarian created library file.   ",
        "       All library files must have the extension '.lib'.       ",
        "  'option'  is a linker command line option described below.   ",
        "",
        "Linker command line options:                                   ",
    };
    for (const char *line : head)
        std::cerr << line << '\n';
    for (const std::string &line : optionHelp(Parser().options(nullptr)))
        std::cerr << line << '\n';
    std::cerr.flush();
    std::cout.flush();
    std::exit(255);
}
void Parser::parse(int argc, const char *const argv[], Linker &linker)
{
    if (argc <= 1)
        syntax();
    bool sawCommandFile = false;
    OptionTable table = options(&linker);
    table.operand = [&](const std::string &arg) {
        if (isObjectFile(arg) || isLibraryFile(arg)) {
            addInputFile(arg, std::string(), linker);
        } else if (isCommandFile(arg)) {
            sawCommandFile = true;
            parseCommandFile(arg, linker);
        } else {
            usage("unrecognized input: " + arg + inputNameNote(arg));
        }
        return OptionStep::Continue;
    };
    readOptions(argc, argv, table);
    if (!sawCommandFile)
        usage("linker command file required.");
}

OptionTable Parser::options(Linker *linker)
{
    // Only the second character selects the switch, in either case; a value
    // is what follows it, else the next argument.
    const OptionSpelling spelling{OptionMatch::Start, SwitchCase::AnyCase};
    auto set = [](void (*action)()) {
        return [action](const OptionUse &) {
            action();
            return OptionStep::Continue;
        };
    };

    OptionTable table;
    table.rows = {
        optionRow(spelling, "o", OptionValue::SameOrNext,
                  [linker](const OptionUse &use) {
                      std::string error;
                      return accepted(linker->setOutputFile(outputName(use.value, "o"), error), error);
                  },
                  {"   /o <filename>   : specify output file 'filename', default is 'a.out'  "}),
        optionRow(spelling, "m", OptionValue::SameOrNext,
                  [linker](const OptionUse &use) {
                      std::string error;
                      return accepted(linker->setMapFile(outputName(use.value, "m"), error), error);
                  },
                  {"   /m <filename>   : create map file 'filename'                          "}),
        optionRow(spelling, "l", OptionValue::SameOrNext,
                  [linker](const OptionUse &use) {
                      std::string error;
                      for (const std::string &dir : folders(use.value, "l"))
                          accepted(linker->addLibPath(dir, error), error);
                      return OptionStep::Continue;
                  },
                  {"   /l <pathlist>   : list of directories to search for library/object files"}),
        optionRow(spelling, "k", OptionValue::SameOrNext,
                  [this](const OptionUse &use) {
                      for (const std::string &dir : folders(use.value, "k"))
                          cLkrPath.push_back(dir);
                      return OptionStep::Continue;
                  },
                  {"   /k <pathlist>   : list of directories to search for linker command files"}),
        optionRow(spelling, "n", OptionValue::SameOrNext, pageLength,
                  {"   /n <length>     : number of lines per listing page (0 = no pagination)"}),
        helpOption(spelling, [](const OptionUse &) -> OptionStep { syntax(); },
                   {"   /h, /?          : show this help screen                   "}),
        optionRow(spelling, "a", OptionValue::SameOrNext, hexFormat,
                  {"   /a <hexformat>  : specify format of hex programming file  ",
                   "                     valid formats are INHX8M, INHX8S, INHX32"}),
        // For the COD converter; the link does not use it.
        optionRow(spelling, "d", OptionValue::None, keepReading,
                  {"   /d              : don't create listing file               "}),
        quietOption(spelling, set([] { setQuiet(1); }),
                    {"   /q              : quiet mode operation (display no warnings or errors)"}),
        verboseOption(spelling, set([] { setVerbose(1); }),
                      {"   /v              : verbose mode operation (display all warnings and errors)"}),
        // Not on the help screen.
        optionRow(spelling, "s", OptionValue::None,
                  [linker](const OptionUse &) {
                      std::string error;
                      return accepted(linker->setStrip(1, error), error);
                  },
                  {}),
    };
    // Named with its letter in lower case, as the switches are read.
    table.unknown = [](const OptionUse &use) -> OptionStep {
        usage("unknown switch: " + (use.arg.size() >= 2 ? switchWord(use.arg) : use.arg));
    };
    return table;
}

void Parser::addInputFile(const std::string &name, const std::string &place, Linker &linker)
{
    std::string error;
    const int ok = isObjectFile(name) ? linker.addObjectFile(name, error) : linker.addLibraryFile(name, error);
    if (!ok) {
        const auto other = linker.cNamedAt.find(name);
        usage(withPlace(error, place, other == linker.cNamedAt.end() ? std::string() : other->second));
    }
    if (!place.empty())
        linker.cNamedAt.emplace(name, place);
}

void Parser::parseCommandFile(const std::string &name, Linker &linker, const std::string &includedAt)
{
    std::string found;
    if (FileInfo(name).hasPath()) {
        if (FileInfo(name).fileExists())
            found = name;
    } else {
        std::vector<std::string> dirs;
        dirs.push_back(".");
        dirs.insert(dirs.end(), cLkrPath.begin(), cLkrPath.end());
        for (const std::string &dir : dirs) {
            std::string candidate = dir;
            if (!dir.empty() && dir.back() != '/')
                candidate += "/";
            candidate += name;
            if (FileInfo(candidate).fileExists()) {
                found = candidate;
                break;
            }
        }
    }
    if (found.empty())
        usage(withPlace("Could not find linker command file '" + name + "'.", includedAt));

    // A directory or a device is not a command file.
    std::ifstream in;
    if (isRegularFile(found))
        in.open(found, std::ios::in);
    if (!in.is_open())
        usage(withPlace("Could not open '" + found + "'", includedAt));

    for (const std::string &seen : cCmdFiles) {
        if (seen == found)
            usage(withPlace("Multliple inclusion of linker command file '" + found + "' ", includedAt));
    }
    cCmdFiles.push_back(found);

    // Line by line; a line may hold at most kMaxLine characters, so a
    // damaged file can never make the reader take unbounded memory.
    int lineNumber = 0;
    std::string text;
    std::istreambuf_iterator<char> it(in), end;
    while (it != end) {
        ++lineNumber;
        text.clear();
        bool tooLong = false;
        while (it != end && *it != '\n') {
            if (text.size() < kMaxLine)
                text += *it;
            else
                tooLong = true;
            if (tooLong)
                break;
            ++it;
        }
        if (tooLong)
            usage("Line too long in linker command file " + where(found, lineNumber));
        if (it != end)
            ++it;  // the line's new-line character
        parseLine(text, found, lineNumber, linker);
    }
    if (in.bad())
        usage(withPlace("Could not read '" + found + "'", includedAt));
}

void Parser::parseLine(const std::string &text, const std::string &file, int line, Linker &linker)
{
    std::istringstream in(stripComment(text) + " ");
    std::string keyword;
    std::string error;
    while (in >> keyword) {
        if (keyword == "LIBPATH" || keyword == "LKRPATH") {
            const bool lib = keyword == "LIBPATH";
            const std::string message = std::string("Illegal <") + (lib ? "libpath" : "lkrpath") + "> for " +
                                        keyword + " in " + where(file, line);
            std::string operand;
            if (!moreOnLine(in) || !readToken(in, operand))
                usage(message);
            const std::vector<std::string> dirs = split(operand, ';');
            if (dirs.empty())
                usage(message);
            for (const std::string &dir : dirs) {
                if (!isDirName(dir))
                    usage(message);
            }
            for (const std::string &dir : dirs) {
                if (lib) {
                    if (!linker.addLibPath(dir, error))
                        usage(error);
                } else {
                    cLkrPath.push_back(dir);
                }
            }
            continue;
        }
        if (keyword == "FILES" || keyword == "INCLUDE") {
            const bool files = keyword == "FILES";
            const std::string message = "Illegal <filename> for " + keyword + " in " + where(file, line);
            int count = 0;
            std::string operand;
            while (moreOnLine(in)) {
                // Something is left on the line, so a failed read is an
                // operand whose quote never closes (or an empty one).
                if (!readToken(in, operand))
                    usage(message);
                // An operand refused by its first character is named, and why.
                const std::string note = inputNameNote(operand);
                const std::string named = note.empty() ? message : message + ": '" + operand + "'" + note;
                if (files) {
                    if (!isObjectFile(operand) && !isLibraryFile(operand))
                        usage(named);
                    addInputFile(operand, where(file, line), linker);
                } else {
                    if (!isCommandFile(operand))
                        usage(named);
                    parseCommandFile(operand, linker, where(file, line));
                }
                ++count;
            }
            if (count == 0)
                usage(message);
            return;
        }
        if (keyword == "CODEPAGE" || keyword == "DATABANK" || keyword == "SHAREBANK" ||
            keyword == "ACCESSBANK") {
            const Memory memory = parseMemory(in, keyword, file, line, keyword != "CODEPAGE");
            int ok = 0;
            if (keyword == "CODEPAGE")
                ok = linker.addCodePage(memory, error);
            else if (keyword == "DATABANK")
                ok = linker.addDataBank(memory, error);
            else if (keyword == "SHAREBANK")
                ok = linker.addShareBank(memory, error);
            else
                ok = linker.addAccessBank(memory, error);
            if (!ok)
                usage(error);
            return;
        }
        if (keyword == "SECTION") {
            if (!linker.addSectionDesc(parseSection(in, file, line), error))
                usage(error);
            return;
        }
        if (keyword == "STACK") {
            if (!linker.setStackDesc(parseStack(in, file, line), error))
                usage(error);
            return;
        }
        if (keyword == "HEAP") {
            if (!linker.setMinHeapSize(parseHeap(in, file, line), error))
                usage(withPlace(error, where(file, line), cHeapAt));
            if (cHeapAt.empty())
                cHeapAt = where(file, line);
            return;
        }
        usage("Unrecognized input in " + where(file, line) + ": " + keyword);
    }
}

Memory Parser::parseMemory(std::istream &in, const std::string &keyword, const std::string &file, int line,
                           bool isData)
{
    const std::string message = "Invalid attributes for " + keyword + " in " + where(file, line);
    std::set<std::string> allowed = {"NAME", "START", "END"};
    if (keyword == "CODEPAGE")
        allowed.insert("FILL");
    std::map<std::string, std::string> values;
    bool isProtected = false;
    if (!readAttributes(in, allowed, true, values, isProtected) || values.count("NAME") == 0 ||
        values.count("START") == 0 || values.count("END") == 0)
        usage(message);

    const std::string &name = values["NAME"];
    const std::uint32_t start = attributeNumber("START", values["START"], where(file, line));
    const std::uint32_t end = attributeNumber("END", values["END"], where(file, line));
    if (end < start)
        usage("memory '" + name + "' ends below its start in " + where(file, line));
    if (start == 0 && end == 0xFFFFFFFFu)
        usage("memory '" + name + "' has more than 4294967295 locations in " + where(file, line));

    const bool hasFill = values.count("FILL") != 0;
    std::string fill = hasFill ? values["FILL"] : std::string();
    if (hasFill)
        checkFill(fill, where(file, line));
    if (fill.size() > 2 && (fill[1] == 'x' || fill[1] == 'X')) {
        while ((fill.size() - 2) % 4 != 0)
            fill = "0x0" + fill.substr(2);
    }
    Memory memory(name, start, end, isData ? ram : rom, isProtected, hasFill, fill);
    memory.setDefinedAt(where(file, line));
    return memory;
}

StackDesc Parser::parseStack(std::istream &in, const std::string &file, int line)
{
    std::map<std::string, std::string> values;
    bool isProtected = false;
    if (!readAttributes(in, {"SIZE", "RAM"}, false, values, isProtected) || values.count("SIZE") == 0)
        usage("Invalid attributes for STACK in " + where(file, line));
    StackDesc desc(attributeNumber("SIZE", values["SIZE"], where(file, line)),
                   values.count("RAM") ? values["RAM"] : std::string());
    desc.setDefinedAt(where(file, line));
    return desc;
}

std::uint32_t Parser::parseHeap(std::istream &in, const std::string &file, int line)
{
    std::map<std::string, std::string> values;
    bool isProtected = false;
    if (!readAttributes(in, {"MINSIZE"}, false, values, isProtected) || values.count("MINSIZE") == 0)
        usage("Invalid attributes for HEAP in " + where(file, line));
    return attributeNumber("MINSIZE", values["MINSIZE"], where(file, line));
}

SectionDesc Parser::parseSection(std::istream &in, const std::string &file, int line)
{
    std::map<std::string, std::string> values;
    bool isProtected = false;
    if (!readAttributes(in, {"NAME", "ROM", "RAM"}, false, values, isProtected) ||
        values.count("NAME") == 0 || (values.count("ROM") == 0 && values.count("RAM") == 0))
        usage("Invalid attributes for SECTION in " + where(file, line));
    SectionDesc desc(values["NAME"], values.count("ROM") ? values["ROM"] : std::string(),
                     values.count("RAM") ? values["RAM"] : std::string());
    desc.setDefinedAt(where(file, line));
    return desc;
}
