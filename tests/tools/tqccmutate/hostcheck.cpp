#include "hostcheck.h"

#include <set>
#include <sstream>
#include <vector>

#include "mutator.h"

namespace tqccmutate {

namespace {

// Whether "long" comes among the declaration specifiers that start at
// tokens[from].
bool longFollows(const std::vector<Token> &tokens, size_t from)
{
    static const std::set<std::string> kSpecifiers = {
        "auto", "register", "static", "extern", "typedef", "const", "volatile", "signed",
        "unsigned", "int", "rom", "ram", "near", "far"};
    for (size_t i = from; i < tokens.size(); ++i) {
        if (tokens[i].text == "long")
            return true;
        if (kSpecifiers.count(tokens[i].text) == 0)
            return false;
    }
    return false;
}

} // namespace

const char *const kHostOptions[3] = {"-std=c89", "-pedantic-errors", "-fsyntax-only"};

std::string hostText(const std::string &source)
{
    std::vector<Token> tokens = tokenize(source);
    std::string text = "#define rom\n#define ram\n#define near\n#define far\n#line 1\n";
    for (size_t i = 0; i < tokens.size(); ++i) {
        const std::string &word = tokens[i].text;
        if (word == "_asm" || word == "_endasm")
            return "";
        // "short long" is the 24-bit integer (other specifiers may stand
        // between the two words): the host's long holds it.
        if (word == "short" && longFollows(tokens, i + 1)) {
            text += tokens[i].before;
            continue;
        }
        text += tokens[i].before + word;
    }
    return text;
}

std::string firstHostError(const std::string &diagnostics)
{
    std::istringstream in(diagnostics);
    std::string line, first;
    while (std::getline(in, line)) {
        if (first.empty())
            first = line;
        if (line.find("error") != std::string::npos)
            return line;
    }
    return first;
}

} // namespace tqccmutate
