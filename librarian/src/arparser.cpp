// The librarian's command line: [/q] command LIBRARY [MEMBER...], read by
// its option table.
#include "arparser.h"

#include <cstdlib>
#include <iostream>
#include <list>

#include "archiver.h"
#include "cmdline.h"
#include "fileinfo.h"
#include "toolmsg.h"

namespace {

// Switches are the switch character and one letter, in either case.
const OptionSpelling kSpelling{OptionMatch::Whole, SwitchCase::AnyCase};

// Why a name of that extension is refused when its first character is why,
// as a note after the message: " (a file name must begin with a letter or
// digit: A to Z, a to z, 0 to 9)".
std::string nameNote(const std::string &word, const char *ext)
{
    const std::string fault = nameStartFault(word, ext);
    return fault.empty() ? std::string() : " (" + fault + ")";
}

// The command's arguments: the library, then the members. Every one is a
// name, even one that looks like a switch ("/q"), so absolute paths work; a
// bad one is named (quoted: it may be empty).
void takeCommand(ArCommand cmd, const std::vector<std::string> &args, Archiver &client)
{
    if (args.empty())
        ArParser::usage("library filename is required");
    const std::string &library = args[0];
    if (!isLibraryFile(library))
        ArParser::usage("library filename is required, not '" + library + "'" + nameNote(library, ".lib"));
    std::list<std::string> members;
    for (std::size_t k = 1; k < args.size(); ++k) {
        const std::string &member = args[k];
        if (!isObjectFile(member))
            ArParser::usage("invalid object filename '" + member + "'" + nameNote(member, ".o"));
        members.push_back(member);
    }
    if (!client.setCommand(cmd, library, members))
        ArParser::usage("");
}

// A command's row: everything after its letter belongs to it.
OptionRow commandOption(char letter, ArCommand cmd, const char *help, Archiver *client, bool *taken)
{
    return optionRow(
        kSpelling, std::string(1, letter), OptionValue::Rest,
        [=](const OptionUse &use) {
            takeCommand(cmd, use.rest, *client);
            *taken = true;
            return OptionStep::Stop;
        },
        {help});
}

[[noreturn]] OptionStep showSyntax(const OptionUse &) { ArParser::syntax(); }

// The librarian's options, in the order of its help screen. A command is
// handed to CLIENT and sets TAKEN; the help lines need neither.
OptionTable libraryOptions(Archiver *client, bool *taken)
{
    OptionTable table;
    table.rows = {
        // Quiet was taken before the banner.
        quietOption(kSpelling, keepReading, {"  /q      : quiet mode                       "}),
        commandOption('c', ArCommand::cmdCreate, "  /c      : create library LIBRARY           ", client, taken),
        commandOption('t', ArCommand::cmdList, "  /t      : list library LIBRARY             ", client, taken),
        commandOption('d', ArCommand::cmdDelete, "  /d      : delete MEMBER from LIBRARY       ", client, taken),
        commandOption('r', ArCommand::cmdReplace, "  /r      : add or replace MEMBER in LIBRARY ", client, taken),
        commandOption('x', ArCommand::cmdExtract, "  /x      : extract MEMBER from LIBRARY      ", client, taken),
        helpOption(kSpelling, showSyntax, {"  /h, /?  : show this help screen            "}),
    };
    // Anything else before a command, a switch or not: the help screen.
    table.unknown = showSyntax;
    table.operand = [](const std::string &) -> OptionStep { ArParser::syntax(); };
    return table;
}

} // namespace

void ArParser::parse(int argc, const char *const *argv, Archiver &client)
{
    bool taken = false;
    readOptions(argc, argv, libraryOptions(&client, &taken));
    // Without a command: the help screen, unless quiet (then the run fails
    // without a word).
    if (!taken && !getQuiet())
        syntax();
}

void ArParser::usage(const std::string &message)
{
    report(MSG_ERROR, "ArParser::usage()",
           message.empty() ? "Usage:  tqlib [/q] /{ctdrx} LIBRARY [MEMBER...] " : message, false);
    finish(1);
}

void ArParser::syntax()
{
    std::cout << "Syntax:   tqlib [/q] /{ctdrxh} LIBRARY [MEMBER...]  \n";
    for (const std::string &line : optionHelp(libraryOptions(nullptr, nullptr)))
        std::cout << line << '\n';
    std::cout << '\n';
    std::cout.flush();
    std::exit(255);
}
