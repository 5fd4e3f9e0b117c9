// The reader of the linker's command line and linker command files. It hands
// every definition to the Linker through the Linker's handlers; any error
// ends the program with exit status 1, the help screen with 255.
//
// Command files (.lkr) hold LIBPATH, LKRPATH, FILES, INCLUDE, CODEPAGE,
// DATABANK, SHAREBANK, ACCESSBANK, SECTION, STACK and HEAP, with // comments;
// keywords and attribute names are upper case. Memories, SectionDesc and
// StackDesc carry the place of their directive (definedAt, './app.lkr:3'),
// and the Linker where a FILES line named each input (cNamedAt), for the
// messages about them.
//
// The numbers of START=, END=, SIZE=, MINSIZE= and FILL=, and of /n, must be
// well formed (numberFault, textutil.h): one that would read as another
// number than written is refused naming it, its line and what it would
// have read as. A name refused by its first character (an input, a FILES or
// INCLUDE operand, the /o or /m name) says why (nameStartFault, fileinfo.h).
//
// Lookup: a command file without a folder in ".", then along /k and LKRPATH;
// an object in ".", then along /l and LIBPATH; a library along the library
// path only.
#ifndef PARSER_H
#define PARSER_H

#include <cstdint>
#include <istream>
#include <string>
#include <vector>

#include "linkdefs.h"
#include "memtarg.h"

class Linker;
struct OptionTable;

class Parser {
public:
    // Reads every argument after the program name; returns only when all of
    // them and every command file were accepted.
    void parse(int argc, const char *const argv[], Linker &linker);
    // Finds, opens and reads one command file (recursive for INCLUDE, whose
    // place, "'./app.lkr:3'", its messages then name).
    void parseCommandFile(const std::string &name, Linker &linker, const std::string &includedAt = std::string());

    // Attribute lists of one directive line; the stream holds the rest of
    // the line.
    Memory parseMemory(std::istream &in, const std::string &keyword, const std::string &file, int line,
                       bool isData);
    StackDesc parseStack(std::istream &in, const std::string &file, int line);
    std::uint32_t parseHeap(std::istream &in, const std::string &file, int line);
    SectionDesc parseSection(std::istream &in, const std::string &file, int line);

    // Removes everything from the first "//" on.
    static std::string stripComment(const std::string &line);
    // The usage error, the one way out of every refusal of the command line
    // and of the command files: reports the message as an error and ends the
    // program with status 1. It prints no usage text (the help screen is
    // syntax()).
    [[noreturn]] static void usage(const std::string &message);
    // Prints the help screen and ends the program with status 255.
    [[noreturn]] static void syntax();

    const std::vector<std::string> &cmdFiles() const { return cCmdFiles; }
    const std::vector<std::string> &lkrPath() const { return cLkrPath; }

private:
    // The switches of the command line, one row each, in the order of the
    // help screen; the handlers hand their values to LINKER (none when only
    // the help lines are wanted).
    OptionTable options(Linker *linker);
    void parseLine(const std::string &text, const std::string &file, int line, Linker &linker);

    // Hands an object or library of the command line (place empty) or of a
    // FILES directive to the Linker; a refusal names the place.
    void addInputFile(const std::string &name, const std::string &place, Linker &linker);

    std::vector<std::string> cCmdFiles;
    std::vector<std::string> cLkrPath;
    // The place of the HEAP directive the Linker took, for the message
    // about a second one.
    std::string cHeapAt;
};

#endif
