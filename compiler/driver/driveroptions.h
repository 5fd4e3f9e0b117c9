// Reading the compiler's command line.
#ifndef DRIVEROPTIONS_H
#define DRIVEROPTIONS_H

#include <cstdint>
#include <string>
#include <vector>

#include "driver.h"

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

// Reads the arguments after the program name, handing each setting to the
// module that owns it. Option errors that only warn print their message and
// leave the setting alone.
OptionOutcome readOptions(int argc, char **argv, DriverOptions &options);

// What the command line asks to write, read without applying anything: the
// source name, the "-fo="/"-fe=" values and whether only preprocessing or the
// version was asked for. Used to clean up after a run that ends early.
DriverOptions scanOutputRequest(int argc, char **argv);

// Prints the option list (usage.cpp).
void printUsage();

#endif
