// Numbered diagnostics of the compiler, the error file and the counters.
//
// Numbers below 1000 are fatal, 1000-1999 errors, 2000-2999 warnings and 3000
// and above messages. A diagnostic shows on the standard output as
//   file:line:Severity [number] text
// and in the error file as
//   Severity[number] file line : text
// when the warning level (1 to 3, default 2) admits its severity; one that
// belongs to no line (before the source is read, or about a file of the run)
// leaves out the line ("file:Severity [number] text"), and one raised before
// the source is named the file too. A fatal
// diagnostic, or the error that brings the count to the limit of 25, throws
// ErrorJump (driver.h) back to the driver.
//
// Each diagnostic is one write on the standard output and one into the error
// file (writeWhole, coff/support/wholeline.h), so compilations that share a
// pipe never split each other's lines; consoleLine prints the driver's own
// messages the same way. An error file that does not take every line is said
// on the console as the file closes ("Error: error file 'x.err' not written:
// No space left on device."), counted as an error, so no object stays, and
// the file does not stay (the driver keeps or drops it: closeErrorFile).
#ifndef CERROR_H
#define CERROR_H

#include <cstdarg>
#include <cstdint>
#include <cstdio>

struct MessageEntry {
    uint32_t number;
    const char *text;         // printf format filled by the raising code
    const char *explanation;  // null when the row has none
};

// The message table, in its fixed order; lookups take the first row with a number.
extern const MessageEntry sMessageTable[];
extern const uint32_t sMessageTableSize;

// Two rows carry the number 1134: the first about multiplication (what a
// lookup of 1134 finds), the second about division. The division check raises
// this value: it shows and counts as 1134 but prints the division text.
constexpr uint32_t kSecondRowFlag = 0x40000000u;
constexpr uint32_t MSG_DIVISION_OPERANDS = kSecondRowFlag | 1134u;

constexpr uint32_t kErrorLimit = 25;

void cerror(uint32_t number, ...);
void vcerror(uint32_t number, va_list args);
// A diagnostic about a file of the run (an output that cannot be written)
// rather than a line of the source: shown without a line, and with the
// reason, a sentence, after its text when one is given (null or "" for
// none).
void cerrorFile(uint32_t number, const char *reason, ...);
// An error that ends the compilation (1304, 1313): shown and counted even when
// its number is suppressed, since no object follows it, then ErrorJump.
[[noreturn]] void cerrorEnd(uint32_t number, ...);

// Free-text diagnostics of the parsers, the emitter, the optimizer and the
// tree translation. yyerror("Syntax error") raises 1100; any other text is
// counted as an error but never ends the phase.
void yyerror(const char *format, ...) __attribute__((format(printf, 1, 2)));
void yywarning(const char *format, ...) __attribute__((format(printf, 1, 2)));
void yymessage(const char *format, ...) __attribute__((format(printf, 1, 2)));
// A message of the compiler's own on the console, not a diagnostic (the
// driver's refusals and its notes on options), printf-style, in one write
// with whatever the console held before it: never split by the lines of
// another program that shares the console's pipe or file. The format gives
// the newline where the message has one.
void consoleLine(const char *format, ...) __attribute__((format(printf, 1, 2)));

// The error file: from now on every diagnostic shown goes into the stream
// too (the driver opened it for appending, through its output file, and
// closes it); 1 when the stream is null, else 0.
int openErrorFile(std::FILE *stream);
// Stops writing into the error file and drops the suppression table.
// Returns whether the file stays: something was shown at the current
// warning level and the file took all of it. A file that did not is said
// on the console (errorFileNotWritten) and counted, and does not stay.
bool closeErrorFile();
// "Error: error file 'NAME' not written:" and the reason (a sentence after
// a blank, " No space left on device."), NAME the error file asked for;
// counted as an error.
void errorFileNotWritten(const char *reason);

uint32_t getErrorCount();
uint32_t getWarningCount();
uint32_t getMessageCount();
uint32_t getWarningLevel();
void setWarningLevel(uint32_t level);

void suppressMessage(uint32_t number);
int isMessageSuppressed(uint32_t number);

// Copies the text of the first row with the number (NUL-terminated, cut to
// the buffer); leaves the buffer alone when no row has the number.
void getMessageText(uint32_t number, char *buffer, uint32_t size);
// "%d: %s\n" for every row numbered 500 or more.
void listMessages();
// With a number: that row's text and explanation; with 0: every row from 500 up.
void explainMessages(uint32_t number);

// "0x" and two upper-case hex digits per byte of the value's low width bytes
// (width 1 to 4), else "<NaN>". The result lives in a static buffer that the
// next call overwrites.
const char *formatHex(unsigned long value, int width);

// Puts counters, warning level, suppression table and error file back to
// their state at start (the error file's stream is left to its owner).
void resetDiagnostics();

#endif
