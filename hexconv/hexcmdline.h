// The command line of tq2hex:
//   tq2hex [/a format] [/r range]... [/q] [/v] COFF-file
#ifndef HEXCMDLINE_H
#define HEXCMDLINE_H

#include <string>
#include <vector>

#include "addrrange.h"
#include "hex.h"

struct HexOptions {
    int format = HEX_INHX32;
    std::vector<AddrRange> ranges;  // in command-line order
    std::string coffFile;
    bool haveFile = false;          // a file named (its name may be empty)
    bool verbose = false;
    // The line printed before the message of a refused command line: for a
    // /r value, it names the value and says what is wrong with it; for an
    // unknown switch, it names the switch (before the usage text).
    std::string fault;
};

// Outcomes of parseHexCommandLine.
enum {
    HEX_CMD_OK = 0,
    HEX_CMD_USAGE,       // /r without a value, an unknown switch, no COFF file, a second one
    HEX_CMD_BAD_RANGE,   // /r value not two numbers joined by '-', or end below start
    HEX_CMD_BAD_FORMAT   // /a without a value or with an unknown one
};

// Reads the arguments after the program name (args[0]). The first failure
// stops the walk.
int parseHexCommandLine(const std::vector<std::string> &args, HexOptions &options);

// The text printed for a failed command line, line breaks included: the usage
// text followed by an empty line, or the message of a bad /r or /a value.
std::string hexCommandLineMessage(int outcome);

#endif
