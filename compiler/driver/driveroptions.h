// Reading the compiler's command line.
#ifndef DRIVEROPTIONS_H
#define DRIVEROPTIONS_H

#include <cstdint>
#include <string>
#include <vector>

#include "driver.h"

struct OptionTable;

struct DriverOptions {
    std::string sourceName;            // first argument that is not a switch
    bool haveSource = false;
    std::string errorFileName;         // "-fe=" value
    bool haveErrorFileName = false;
    std::string objectFileName;        // "-fo=" value
    bool haveObjectFileName = false;
    std::vector<std::string> includes; // "-i" directories, in order
    std::vector<std::string> defines;  // "-d" texts, in order
    bool preprocessOnly = false;       // "-e"
    bool showPreprocessor = false;     // "-tp"
    bool versionRequested = false;     // "-v"
    uint8_t device = kDefaultDevice;   // "-p"
};

enum class OptionOutcome {
    Compile,    // go on with the run
    ExitDone,   // help or message help printed: end with status 0
    ExitError,  // an option that stops the run ("uknown option", unknown processor): status 1
};

// The compiler's option table (cmdline.h), one row per option in the order
// of the usage text, each with its lines of that text. Letters are the first
// character after the switch character, in either case, and each option
// reads the rest of its argument; the help words and the "--help-message"
// words are whole arguments. The rows fill *OPTIONS, hand every other
// setting to the module that owns it, and set *OUTCOME when they end the
// run. With SCAN they only note what the command line asks to write and
// apply, print and end nothing (scanOutputRequest).
OptionTable driverOptions(DriverOptions *options, OptionOutcome *outcome, bool scan);

// Reads the arguments after the program name by the table. Option errors
// that only warn print their message and leave the setting alone.
OptionOutcome readOptions(int argc, char **argv, DriverOptions &options);

// What the command line asks to write, read by the same table without
// applying anything: the source name, the "-fo="/"-fe=" values and whether
// only preprocessing or the version was asked for. Used to clean up after a
// run that ends early.
DriverOptions scanOutputRequest(int argc, char **argv);

// Prints the usage text (usage.cpp).
void printUsage();

#endif
