// The rules every program's command line shares: which argument is a switch
// and which a path, the quiet and verbose switches read before the rest, and
// the option table each program reads its switches by.
#pragma once

#include <functional>
#include <string>
#include <vector>

// A switch starts with '-', or with '/' when no second '/' follows: an
// argument that starts with '/' and holds another '/' is an absolute path
// ("/usr/src/app/main.o"), while "/o", "/oout.cof" and "/q" are switches. An
// empty argument is not a switch.
bool isSwitchArgument(const char *arg);
bool isSwitchArgument(const std::string &arg);

// A switch with its letter in lower case ("/N" is "/n"); an empty text for
// an argument that is not a switch or has no letter ("-", "/").
std::string switchWord(const std::string &arg);

// Which spellings of a switch's name count: the tools take "-q", "/q", "-Q"
// and "/Q"; the compiler only the lower-case two for its quiet switch ("-Q"
// is none of its quiet switches) and its "--help-message" words exactly.
enum class SwitchCase { LowerOnly, AnyCase };

// Whether ARG is exactly the switch of that (lower-case) letter: '-' or '/'
// and the letter, nothing after it.
bool isLetterSwitch(const std::string &arg, char letter, SwitchCase letterCase);

// Quiet and verbose as every argument after the program's name asks,
// wherever it stands: read before anything is printed, so that a quiet run
// prints no banner and a verbose one counts its warnings from the start.
struct EarlySwitches {
    bool quiet = false;
    bool verbose = false;
};
EarlySwitches readEarlySwitches(int argc, const char *const argv[], SwitchCase letterCase);

// ---------------------------------------------------------------------------
// A program's option table: one row per option, read by readOptions.

// How a row's name selects a switch: the switch is the switch character and
// the name and nothing more ("/q", not "/quiet"), or the name starts what
// follows the switch character ("-quiet" is the switch q, "-oout.cof" the
// switch o with its value).
enum class OptionMatch { Whole, Start };

// Where a row's value is.
enum class OptionValue {
    None,       // none: a flag (with Start, what follows the name is ignored)
    Next,       // the next argument, whatever it looks like
    SameOrNext, // what follows the name, else the next argument, else nothing
    Same,       // what follows the name, possibly nothing
    Rest,       // every argument after the switch: the walk ends with it
};

// One switch as the walk found it, handed to its row's handler.
struct OptionUse {
    std::string arg;                        // the argument as written
    std::string value;                      // its value (Next, SameOrNext, Same)
    bool hasValue = false;                  // false when Next or SameOrNext found no argument left
    std::vector<std::string> rest;          // Rest: the arguments after the switch
    const std::string *following = nullptr; // the argument after the switch and its value, not taken
};

// Whether the walk goes on after a handler, goes on after the following
// argument too (the handler took it), or stops there.
enum class OptionStep { Continue, TakeFollowing, Stop };

using OptionHandler = std::function<OptionStep(const OptionUse &)>;

// A row: the names that select it, each after the switch character ("q";
// "h" and "?"; "-help-message"); how they select and in which case; where
// its value is; what it does; and its lines of the program's help or usage
// text (none when the text does not show it).
struct OptionRow {
    std::vector<std::string> names;
    OptionMatch match = OptionMatch::Whole;
    SwitchCase letterCase = SwitchCase::AnyCase;
    OptionValue value = OptionValue::None;
    OptionHandler handle;
    std::vector<std::string> help;
};

// How a program's names select (its match and case rules), for the rows
// that every program shares.
struct OptionSpelling {
    OptionMatch match = OptionMatch::Whole;
    SwitchCase letterCase = SwitchCase::AnyCase;
};

// A program's own row of one name, spelled by its rules.
OptionRow optionRow(const OptionSpelling &spelling, std::string name, OptionValue value, OptionHandler handle,
                    std::vector<std::string> help = {});

// The shared rows: quiet (q), verbose (v) and help (h and ?), each with no
// value, spelled by the program's rules; the program gives what the switch
// does there and its help lines.
OptionRow quietOption(const OptionSpelling &spelling, OptionHandler handle, std::vector<std::string> help = {});
OptionRow verboseOption(const OptionSpelling &spelling, OptionHandler handle, std::vector<std::string> help = {});
OptionRow helpOption(const OptionSpelling &spelling, OptionHandler handle, std::vector<std::string> help = {});

// A handler that does nothing and lets the walk go on (a switch already
// taken before the walk, such as quiet).
OptionStep keepReading(const OptionUse &use);

// A program's table: its rows, in the order of its help text; what a switch
// no row selects does (the handler gets the argument alone); and what an
// argument that is no switch does (a file's name, mostly).
struct OptionTable {
    std::vector<OptionRow> rows;
    OptionHandler unknown;
    std::function<OptionStep(const std::string &)> operand;
};

// Walks the arguments after the program's name (args[0]) in order: an
// argument that is a switch (isSwitchArgument) goes to the row that selects
// it, with its value, or to the table's unknown handler; any other to the
// operand handler. False when a handler stopped the walk.
bool readOptions(const std::vector<std::string> &args, const OptionTable &table);
bool readOptions(int argc, const char *const argv[], const OptionTable &table);

// The help lines of the rows, in table order.
std::vector<std::string> optionHelp(const OptionTable &table);
