// The compiler driver's globals and settings.
//
// The driver reads the command line, derives the file names, runs the
// preprocessor and the phases. Every phase reads its settings through the
// getters below and every diagnostic prints the current source position
// (currentFileName, currentLine), so this state lives with what all phases
// share, not with the driver's own modules.
//
// Only '/' separates folders in the names the driver derives (a backslash is
// part of a name). currentFileName holds any name the host opens (4095
// characters); sourceFullPath, the absolute path the object records, has no
// limit, so a source in a folder of any depth compiles: the default object
// and error file in such a folder are named relative to it where their
// absolute name, or the temporary beside it (NAME.tmpXXXXXX), would pass
// the host's limit.
#ifndef DRIVER_H
#define DRIVER_H

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "sourcepos.h"

// Size of the buffer of the current source position's file name: the longest
// name the host opens (4095 characters; a longer one is refused by the host
// as "File name too long") and a NUL. The names it holds are the source's
// as given and those of the "#line" lines the preprocessor writes for the
// files it opened, so every file the host can read fits.
constexpr std::size_t kFileNameSize = 4096;
// The device the compiler selects before any "-p" option.
constexpr uint8_t kDefaultDevice = 141;
// The compiler's version text.
constexpr const char *kCompilerVersion = "v1.10.02";

// Current source position: the scanner counts lines, "#line" sets both, the
// tree translation sets them from each node. Every diagnostic prints them.
extern int32_t currentLine;
extern char currentFileName[kFileNameSize];
// Makes a record's or a tree's position the current one, for the diagnostics
// raised while the back end handles it (a position without a file keeps the
// current file).
void makePositionCurrent(const SourcePos &pos);
// While it lives, diagnostics show the given position (a statement's keyword,
// a declarator) instead of the current one, which the parsers have moved on
// to the end of the construct; the current position comes back afterwards. A
// position without a file changes nothing.
class DiagnosticPosition {
public:
    explicit DiagnosticPosition(SourcePos pos);
    ~DiagnosticPosition();
    DiagnosticPosition(const DiagnosticPosition &) = delete;
    DiagnosticPosition &operator=(const DiagnosticPosition &) = delete;

private:
    int32_t line_;
    std::string file_;
};
// Absolute path of the source file; the object file names its source by it.
// It has no limit of its own: a source in a folder deeper than the host's
// longest name is named whole.
extern std::string sourceFullPath;
// The opened preprocessed file, the scanner's input; null until the driver opens it.
extern std::FILE *scannerInput;

// Thrown by cerror on a fatal diagnostic or when the error count reaches the
// limit; the driver catches it at the end of its phase sequence (and around
// the option reading), so the remaining phases are abandoned and destructors run.
struct ErrorJump {
    unsigned number;  // the diagnostic that ended the phase
};

// Device code of the selected device (compiler's device set).
void setProcessor(uint8_t device);
uint8_t getProcessor();
// Compiling for the core family alone ("-p=Dalvo"). setGenericCore stores 1
// for any non-zero flag and returns what it stored.
int setGenericCore(int flag);
int isGenericCore();
// "-s": print the source listing while emitting.
void setSourceListing(int value);
int getSourceListing();
// The switch that turns all optimization off ("-O-"); non-zero = enabled.
void setOptimizerEnabled(intptr_t value);
intptr_t isOptimizerEnabled();
// The object file name ("-fo=" or derived); empty before the names are set up.
const char *getObjectFileName();
const char *getErrorFileName();
const char *getPreprocessedFileName();

// Writes the directory part of a program path: everything up to and
// including its last '/'; "./" when it has none. Returns the length written, or, when the buffer is null or smaller
// than the text and its NUL, the size needed; nothing is written then.
std::size_t getProgramDirectory(char *buffer, const char *commandName, std::size_t size);

void printBanner();
// "Errors:", "Warnings:" and "Messages:" lines as the warning level admits.
void printTotals();

// Stores the device, derives the file names from the source name, and the
// "-fe="/"-fo=" values (null when not given). Returns 0 on success; 1 when
// the source name (with ".c" added) passes the longest name the host opens,
// kFileNameSize - 1 characters (nothing printed; the other names are set).
// The core family is checked by the caller.
int setupFileNames(const char *sourceName, const char *errorFileName, const char *objectFileName,
                   uint8_t device);

// The path made absolute against the current directory, with '/' separators
// and without "." and ".." steps (resolved by name, not through the file system).
std::string absoluteFileName(const std::string &path);

// Puts every driver setting and file name back to its state at start.
void resetDriverState();

#endif
