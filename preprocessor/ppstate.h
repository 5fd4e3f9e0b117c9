// Program-wide state of the preprocessor: the current file name and line, the
// diagnostic counter, the output and error streams, and the one diagnostic
// printer every module uses.
#ifndef TQCPP_PPSTATE_H
#define TQCPP_PPSTATE_H

#include <cstdio>
#include <string>

// Name of the file being read, as diagnostics and line markers show it; empty
// while the standard input is read.
extern std::string yyfilename;
// Number of diagnostics printed so far.
extern long error_count;

// The line being read in the current file. The scanner counts the lines it
// has consumed, so this is the line of the next character to be scanned.
long current_line();
void set_current_line(long line);

// A request to end the run with the given status; thrown from deep inside the
// scanner (an "#error" directive, the end of the input inside a macro
// argument, a scanner that cannot get memory) and caught by the driver.
struct pp_exit {
    int status;
};

// printf-style diagnostic: "file:line: message\n" on the standard error and,
// when open, in the error file. Counts towards the exit status.
void report_message(const char *fmt, ...) __attribute__((format(printf, 1, 2)));
// The same, reported at the given line instead of the current one.
void report_message_at(long line, const char *fmt, ...) __attribute__((format(printf, 2, 3)));
// The same, at the given file name and line.
void report_message_in(const std::string &file, long line, const char *fmt, ...)
    __attribute__((format(printf, 3, 4)));

// The same about a file of the run (the input, the output or the error file
// that cannot be opened or written) rather than a line: "file: message\n",
// or the message alone while reading the standard input.
void report_file_message(const char *fmt, ...) __attribute__((format(printf, 1, 2)));

// While a directive is being handled, its diagnostics name the line on which
// the directive started (the handler may already have read the line's end).
void set_directive_line(long line);
void clear_directive_line();

// The error file (none when null) and the stream diagnostics print to besides
// it (the standard error, or a stream a test supplies).
void set_error_streams(FILE *console, FILE *error_file);
// The host's error number for the first diagnostic that the error file did
// not take whole (0: every one was written).
int error_file_error();
FILE *console_stream();

// Output of the preprocessed text. Everything written goes through these, so
// the writer knows whether it stands at the start of an output line.
void out_open(FILE *stream);
void out_write(const char *text, size_t length);
inline void out_write(const std::string &text) { out_write(text.data(), text.size()); }
void out_char(char c);
// While a sink is set, everything written is appended to it instead of
// going out (a macro argument being macro-replaced on its own); a token
// boundary is then kept as a separator byte.
void out_capture(std::string *sink);
std::string *out_capture_sink();

// Marks a boundary where two pieces of text meet that were separate tokens in
// the source (an argument inserted into a macro body, the edges of a macro
// expansion): if the next character written would otherwise join the last one
// into a different token, a blank is written between them.
void out_token_boundary();
// Writes "#line N \"file\"\n", always at the start of an output line.
void write_line_marker();
// Makes the next text written stand on the output line of the given source
// line of the current file: by line breaks when a few are missing, else by
// a line marker. With line_start, it also begins an output line.
void out_sync_line(long line, bool line_start = false);
// Flushes the buffered output; returns false when writing failed.
bool out_flush();
// The host's error number for the first write of the output that failed
// (0 when none failed or the host gave none).
int out_error();

// A file name as the body of a C string literal: backslashes and double quotes
// escaped, control characters as octal escapes.
std::string escape_file_name(const std::string &name);
// A file name as a line marker carries it: unchanged, unless it would not read
// back as one string literal on one line (then escaped as above).
std::string marker_file_name(const std::string &name);

// Resets every piece of program-wide state for a new run.
void ppstate_reset();

#endif
