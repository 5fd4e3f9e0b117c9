// The rules every program's command line shares: which argument is a switch
// and which a path, and the quiet and verbose switches read before the rest.
#pragma once

#include <string>

// A switch starts with '-', or with '/' when no second '/' follows: an
// argument that starts with '/' and holds another '/' is an absolute path
// ("/usr/src/app/main.o"), while "/o", "/oout.cof" and "/q" are switches. An
// empty argument is not a switch.
bool isSwitchArgument(const char *arg);
bool isSwitchArgument(const std::string &arg);

// A switch with its letter in lower case ("/N" is "/n"); an empty text for
// an argument that is not a switch or has no letter ("-", "/").
std::string switchWord(const std::string &arg);

// Which spellings of a one-letter switch count: the tools take "-q", "/q",
// "-Q" and "/Q"; the compiler only the lower-case two ("-Q" is none of its
// quiet switches).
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
