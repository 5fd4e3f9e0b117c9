// The command lines' shared rules: switch or path, quiet and verbose first,
// and the walk of a program's option table.
#include "cmdline.h"

#include <cstring>
#include <utility>

namespace {

// The letters of the shared switches, read early and in the tables alike.
constexpr char kQuiet = 'q';
constexpr char kVerbose = 'v';

} // namespace

// A dash makes any argument a switch, even "-" alone. A slash does so only when no second slash
// follows: "/q" is a switch, "/home/a.o" a path, and "/tmp" counts as a switch.
bool isSwitchArgument(const char *arg)
{
    if (arg == nullptr || arg[0] == '\0')
        return false;
    if (arg[0] == '-')
        return true;
    return arg[0] == '/' && std::strchr(arg + 1, '/') == nullptr;
}

bool isSwitchArgument(const std::string &arg)
{
    if (arg.empty())
        return false;
    if (arg[0] == '-')
        return true;
    return arg[0] == '/' && arg.find('/', 1) == std::string::npos;
}

// Only the character after the lead is lowered, so "-Fo" gives "-fo" and "-fO" stays as it is. A
// lone "-" or a path gives an empty string.
std::string switchWord(const std::string &arg)
{
    if (arg.size() < 2 || !isSwitchArgument(arg))
        return std::string();
    std::string word = arg;
    if (word[1] >= 'A' && word[1] <= 'Z')
        word[1] = static_cast<char>(word[1] - 'A' + 'a');
    return word;
}

bool isLetterSwitch(const std::string &arg, char letter, SwitchCase letterCase)
{
    // The argument must be exactly the lead and one letter, so "-quiet" does not pass for "-q".
    if (arg.size() != 2 || (arg[0] != '-' && arg[0] != '/'))
        return false;
    if (arg[1] == letter)
        return true;
    return letterCase == SwitchCase::AnyCase && letter >= 'a' && letter <= 'z' && arg[1] == letter - 'a' + 'A';
}

// Runs over the arguments without an option table, so quiet and verbose can be known before
// readOptions calls its first handler.
EarlySwitches readEarlySwitches(int argc, const char *const argv[], SwitchCase letterCase)
{
    EarlySwitches early;
    for (int i = 1; i < argc; ++i) {
        if (argv[i] == nullptr)
            continue;
        const std::string arg = argv[i];
        if (isLetterSwitch(arg, kQuiet, letterCase))
            early.quiet = true;
        else if (isLetterSwitch(arg, kVerbose, letterCase))
            early.verbose = true;
    }
    return early;
}

namespace {

// Folds A to Z only, whatever the locale.
char lowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// Whether TEXT, from POS on, starts with NAME in the row's case.
bool startsWithName(const std::string &text, std::size_t pos, const std::string &name, SwitchCase letterCase)
{
    // The subtraction is unsigned, so pos must not exceed the text's length; findOption passes 1
    // for an argument that has at least its lead character.
    if (text.size() - pos < name.size())
        return false;
    for (std::size_t k = 0; k < name.size(); ++k) {
        const char c = text[pos + k];
        if (c != name[k] && (letterCase == SwitchCase::LowerOnly || lowerAscii(c) != lowerAscii(name[k])))
            return false;
    }
    return true;
}

// The row that selects the switch ARG, the first in table order, with the
// length of the name it matched by; nullptr for none.
const OptionRow *findOption(const OptionTable &table, const std::string &arg, std::size_t &nameLength)
{
    if (!isSwitchArgument(arg))
        return nullptr;
    // The first matching row wins, not the longest name. A row that matches by prefix hides later
    // rows whose names begin with its own, so the longer names have to stand before it in the
    // table.
    for (const OptionRow &row : table.rows) {
        for (const std::string &name : row.names) {
            // An empty name would match every switch.
            if (name.empty() || !startsWithName(arg, 1, name, row.letterCase))
                continue;
            // The 1 is the lead character: a Whole row named "q" takes "-q" and passes over "-qx".
            if (row.match == OptionMatch::Whole && arg.size() != 1 + name.size())
                continue;
            nameLength = name.size();
            return &row;
        }
    }
    return nullptr;
}

} // namespace

OptionRow optionRow(const OptionSpelling &spelling, std::string name, OptionValue value, OptionHandler handle,
                    std::vector<std::string> help)
{
    OptionRow row;
    row.names = {std::move(name)};
    row.match = spelling.match;
    row.letterCase = spelling.letterCase;
    row.value = value;
    row.handle = std::move(handle);
    row.help = std::move(help);
    return row;
}

OptionRow quietOption(const OptionSpelling &spelling, OptionHandler handle, std::vector<std::string> help)
{
    return optionRow(spelling, std::string(1, kQuiet), OptionValue::None, std::move(handle), std::move(help));
}

OptionRow verboseOption(const OptionSpelling &spelling, OptionHandler handle, std::vector<std::string> help)
{
    return optionRow(spelling, std::string(1, kVerbose), OptionValue::None, std::move(handle), std::move(help));
}

OptionRow helpOption(const OptionSpelling &spelling, OptionHandler handle, std::vector<std::string> help)
{
    OptionRow row = optionRow(spelling, "h", OptionValue::None, std::move(handle), std::move(help));
    // Both names share one row, so "-h" and "-?" reach the same handler and the help text is
    // listed once.
    row.names.push_back("?");
    return row;
}

OptionStep keepReading(const OptionUse &) { return OptionStep::Continue; }

// Each operand or switch goes to one callback, whose step decides how the walk goes on. The result
// is false only when a callback asks to stop; args[0], the program's name, is passed over.
bool readOptions(const std::vector<std::string> &args, const OptionTable &table)
{
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string &arg = args[i];
        OptionStep step;
        if (!isSwitchArgument(arg)) {
            step = table.operand(arg);
        } else {
            OptionUse use;
            use.arg = arg;
            std::size_t nameLength = 0;
            const OptionRow *row = findOption(table, arg, nameLength);
            // What follows the name in the same argument: "-ofile" matched by "o" leaves "file",
            // and "-o" leaves nothing.
            const std::string attached = row != nullptr ? arg.substr(1 + nameLength) : std::string();
            // A switch without a row takes no value here and goes to table.unknown below.
            switch (row != nullptr ? row->value : OptionValue::None) {
            case OptionValue::None:
                break;
            case OptionValue::Same:
                use.value = attached;
                use.hasValue = true;
                break;
            case OptionValue::SameOrNext:
                if (!attached.empty()) {
                    use.value = attached;
                    use.hasValue = true;
                    break;
                }
                // Nothing follows the name: the value is the next argument.
                [[fallthrough]];
            case OptionValue::Next:
                // With no argument left, hasValue is not set, which lets the handler tell a
                // missing value from an empty one.
                if (i + 1 < args.size()) {
                    // Moving i onto the value keeps the loop from reading it again as an operand
                    // or a switch.
                    use.value = args[++i];
                    use.hasValue = true;
                }
                break;
            case OptionValue::Rest:
                use.rest.assign(args.begin() + static_cast<std::ptrdiff_t>(i) + 1, args.end());
                // The rest is consumed, so the loop ends after this handler and no following
                // argument is offered.
                i = args.size();
                break;
            }
            // Set after the switch statement, because a value taken from the next argument has
            // already moved i. The pointer leads into args and is good only while that vector
            // lives.
            if (i + 1 < args.size())
                use.following = &args[i + 1];
            step = row != nullptr ? row->handle(use) : table.unknown(use);
        }
        if (step == OptionStep::Stop)
            return false;
        // The bound matters when a callback asks for a following argument at the end of the line:
        // nothing is skipped.
        if (step == OptionStep::TakeFollowing && i + 1 < args.size())
            ++i;
    }
    return true;
}

bool readOptions(int argc, const char *const argv[], const OptionTable &table)
{
    std::vector<std::string> args;
    // The program's name is copied too, since the other overload starts at index 1. A null entry
    // becomes an empty string, which keeps the positions and is read as an operand.
    for (int i = 0; i < argc; ++i)
        args.push_back(argv[i] != nullptr ? argv[i] : "");
    return readOptions(args, table);
}

std::vector<std::string> optionHelp(const OptionTable &table)
{
    std::vector<std::string> lines;
    // The lines come out in table order, so the order of the rows sets both matching and the help
    // listing.
    for (const OptionRow &row : table.rows)
        lines.insert(lines.end(), row.help.begin(), row.help.end());
    return lines;
}
