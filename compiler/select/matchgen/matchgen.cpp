// matchgen: turns the instruction-selection grammar into the tree matcher's
// C++ sources at build time.
//
//   matchgen GRAMMAR OUTDIR [--prefix NAME] [--free] [--label-files N]
//
// --prefix NAME  names the files NAMEmatcher.h ... and puts everything in the
//                namespace NAME (a test grammar beside the real one);
// --free         a grammar other than the Dalvo one: the operation codes of
//                pcodell.h need no op line each.
//
// A fault in the grammar is reported as "file:line: message" on the standard
// error and ends the run with status 1, leaving the outputs as they were. A
// file whose text is unchanged is not rewritten, so the build recompiles only
// what the change touched.
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "matchemit.h"
#include "matchgrammar.h"

namespace {

constexpr std::streamsize kMaxGrammarBytes = 16 * 1024 * 1024;

int usage()
{
    std::cerr << "usage: matchgen GRAMMAR OUTDIR [--prefix NAME] [--free] [--label-files N]\n";
    return 1;
}

bool readFile(const std::string &name, std::string &text)
{
    std::ifstream in(name, std::ios::binary);
    if (!in) {
        std::cerr << "matchgen: cannot open " << name << "\n";
        return false;
    }
    std::ostringstream all;
    char buffer[65536];
    std::streamsize total = 0;
    while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
        total += in.gcount();
        if (total > kMaxGrammarBytes) {
            std::cerr << "matchgen: " << name << " is larger than " << kMaxGrammarBytes << " bytes\n";
            return false;
        }
        all.write(buffer, in.gcount());
    }
    if (in.bad()) {
        std::cerr << "matchgen: cannot read " << name << "\n";
        return false;
    }
    text = all.str();
    return true;
}

// Writes the file through a temporary name unless it already holds the text.
bool writeIfChanged(const std::string &name, const std::string &text)
{
    std::string old;
    {
        std::ifstream in(name, std::ios::binary);
        if (in) {
            std::ostringstream all;
            all << in.rdbuf();
            old = all.str();
            if (old == text)
                return true;
        }
    }
    std::string temp = name + ".tmp";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out << text;
        out.close();
        if (!out) {
            std::cerr << "matchgen: cannot write " << temp << "\n";
            std::remove(temp.c_str());
            return false;
        }
    }
    if (std::rename(temp.c_str(), name.c_str()) != 0) {
        std::cerr << "matchgen: cannot rename " << temp << " to " << name << "\n";
        std::remove(temp.c_str());
        return false;
    }
    return true;
}

bool isIdentifier(const std::string &s)
{
    if (s.empty() || std::isdigit(static_cast<unsigned char>(s[0])))
        return false;
    for (char c : s) {
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_')
            return false;
    }
    return true;
}

}  // namespace

int main(int argc, char **argv)
{
    std::vector<std::string> args(argv + 1, argv + argc);
    std::vector<std::string> positional;
    matchgen::EmitOptions options;
    bool free = false;
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--prefix" && i + 1 < args.size()) {
            options.prefix = args[++i];
            if (!isIdentifier(options.prefix)) {
                std::cerr << "matchgen: the prefix must be an identifier\n";
                return 1;
            }
        } else if (args[i] == "--free") {
            free = true;
        } else if (args[i] == "--label-files" && i + 1 < args.size()) {
            options.labelFiles = std::atoi(args[++i].c_str());
            if (options.labelFiles < 1 || options.labelFiles > 64)
                return usage();
        } else if (!args[i].empty() && args[i][0] == '-') {
            return usage();
        } else {
            positional.push_back(args[i]);
        }
    }
    if (positional.size() != 2)
        return usage();
    options.dalvo = !free;

    const std::string &grammarFile = positional[0];
    std::string text;
    if (!readFile(grammarFile, text))
        return 1;
    std::string shortName = grammarFile.substr(grammarFile.find_last_of('/') + 1);

    matchgen::Grammar grammar;
    std::vector<std::string> errors;
    bool ok = matchgen::parseGrammar(text, shortName, grammar, errors) && matchgen::checkGrammar(grammar, errors);
    if (!ok) {
        for (const std::string &e : errors)
            std::cerr << e << "\n";
        std::cerr << "matchgen: " << grammarFile << ": " << errors.size() << " fault(s); nothing generated\n";
        return 1;
    }

    for (const matchgen::OutputFile &f : matchgen::emitMatcher(grammar, options)) {
        if (!writeIfChanged(positional[1] + "/" + f.name, f.text))
            return 1;
    }

    int actions = 0;
    for (const matchgen::Rule &r : grammar.rules)
        actions += r.pre.present + r.in.present + r.post.present;
    std::cout << "matchgen: " << shortName << ": " << grammar.ruleCount << " rules, " << grammar.nonterminals.size()
              << " nonterminals, " << actions << " actions\n";
    return 0;
}
