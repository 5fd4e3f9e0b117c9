// The librarian's command line: [/q] command LIBRARY [MEMBER...].
#include "arparser.h"

#include <cstdlib>
#include <iostream>
#include <list>

#include "archiver.h"
#include "fileinfo.h"
#include "toolmsg.h"

namespace {

// The command a switch selects; false when it selects none.
bool commandOf(const std::string &arg, ArCommand &cmd)
{
    static const struct {
        char letter;
        ArCommand cmd;
    } commands[] = {
        {'c', ArCommand::cmdCreate}, {'t', ArCommand::cmdList},    {'d', ArCommand::cmdDelete},
        {'r', ArCommand::cmdReplace}, {'x', ArCommand::cmdExtract},
    };
    if (arg.size() != 2 || (arg[0] != '-' && arg[0] != '/'))
        return false;
    for (const auto &c : commands) {
        if (arg[1] == c.letter) {
            cmd = c.cmd;
            return true;
        }
    }
    return false;
}

// Why a name of that extension is refused when its first character is why,
// as a note after the message: " (a file name must begin with a letter or
// digit: A to Z, a to z, 0 to 9)".
std::string nameNote(const std::string &word, const char *ext)
{
    const std::string fault = nameStartFault(word, ext);
    return fault.empty() ? std::string() : " (" + fault + ")";
}

} // namespace

void ArParser::parse(int argc, const char *const *argv, Archiver &client)
{
    for (int i = 1; i < argc; ++i) {
        // Switch letters count in either case; nothing else is changed.
        std::string arg = argv[i];
        if (arg.size() >= 2 && (arg[0] == '-' || arg[0] == '/') && arg[1] >= 'A' && arg[1] <= 'Z')
            arg[1] = static_cast<char>(arg[1] - 'A' + 'a');

        ArCommand cmd;
        if (commandOf(arg, cmd)) {
            // Everything after the command letter belongs to the command.
            ++i;
            // A bad argument is named (quoted: it may be empty).
            if (i >= argc)
                usage("library filename is required");
            if (!isLibraryFile(argv[i]))
                usage(std::string("library filename is required, not '") + argv[i] + "'" +
                      nameNote(argv[i], ".lib"));
            const std::string library = argv[i];
            std::list<std::string> members;
            for (++i; i < argc; ++i) {
                if (!isObjectFile(argv[i]))
                    usage(std::string("invalid object filename '") + argv[i] + "'" + nameNote(argv[i], ".o"));
                members.push_back(argv[i]);
            }
            if (!client.setCommand(cmd, library, members))
                usage("");
            return;
        }
        if (arg == "-h" || arg == "/h" || arg == "/?")
            syntax();
        if (arg == "-q" || arg == "/q")
            continue;
        syntax();
    }
    // Without a command: the help screen, unless quiet (then the run fails
    // without a word).
    if (!getQuiet())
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
    std::cout << "Syntax:   tqlib [/q] /{ctdrxh} LIBRARY [MEMBER...]  \n"
                 "  /q      : quiet mode                       \n"
                 "  /c      : create library LIBRARY           \n"
                 "  /t      : list library LIBRARY             \n"
                 "  /d      : delete MEMBER from LIBRARY       \n"
                 "  /r      : add or replace MEMBER in LIBRARY \n"
                 "  /x      : extract MEMBER from LIBRARY      \n"
                 "  /h, /?  : show this help screen            \n"
                 "\n";
    std::cout.flush();
    std::exit(255);
}
