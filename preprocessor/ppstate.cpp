// Program-wide state, diagnostics and the output writer.
#include "ppstate.h"

#include "scanner.h"
#include "wholeline.h"

#include <cerrno>
#include <cstdarg>
#include <cstring>
#include <vector>

std::string yyfilename;
long error_count = 0;

namespace {

FILE *s_console = stderr;
FILE *s_error_file = nullptr;
// The host's error number for the first line the error file did not take.
int s_error_file_error = 0;
bool s_directive_line_set = false;
long s_directive_line = 0;

FILE *s_out = stdout;
std::vector<char> s_out_buf;
bool s_out_failed = false;
// The host's reason for the first failed write (0: none known).
int s_out_error = 0;
// Last character written (0 before anything was written).
unsigned char s_out_last = 0;
// The source line the output line being written stands for.
long s_out_line = 0;
bool s_boundary = false;
std::string *s_capture = nullptr;

const size_t OUT_BUF_SIZE = 1 << 16;

// One diagnostic on both streams after its place: "file:line: ", or
// "file: " where there is no line (withLine false, or line 0, which no line
// of a file has: a "#line 0"), nothing for a file without a name.
void vreport(const std::string &file, long line, const char *fmt, va_list ap, bool withLine = true)
{
    ++error_count;
    std::string prefix;
    if (withLine && line > 0)
        prefix = file + ":" + std::to_string(line) + ": ";
    else if (!file.empty())
        prefix = file + ": ";
    va_list measure;
    va_copy(measure, ap);
    const int length = std::vsnprintf(nullptr, 0, fmt, measure);
    va_end(measure);
    std::string text(length > 0 ? static_cast<size_t>(length) + 1 : 1, '\0');
    std::vsnprintf(&text[0], text.size(), fmt, ap);
    text.resize(text.size() - 1);
    // The line goes out in one write on each stream: never split by the
    // output of another program that shares the pipe or the file.
    const std::string whole = prefix + text + "\n";
    if (s_console)
        writeWhole(s_console, whole);
    if (s_error_file) {
        errno = 0;
        if (!writeWhole(s_error_file, whole) && s_error_file_error == 0)
            s_error_file_error = errno != 0 ? errno : EIO;
    }
}

bool ident_char(unsigned char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
           c >= 0x80;
}

bool operator_char(unsigned char c)
{
    return c != 0 && std::strchr("+-*/%<>=!&|^.#:", c) != nullptr;
}

// Whether two characters written side by side could form one token where the
// source had two.
bool would_join(unsigned char prev, unsigned char next)
{
    if (prev == 0)
        return false;
    if (ident_char(prev) && (ident_char(next) || next == '.' || next == '\'' || next == '"'))
        return true;
    if (prev == '.' && ident_char(next))
        return true;
    // A number's exponent takes a sign: "1e" and "+5" would make "1e+5".
    if ((prev == 'e' || prev == 'E') && (next == '+' || next == '-'))
        return true;
    return operator_char(prev) && operator_char(next);
}

void note_out_failure(int error)
{
    if (!s_out_failed)
        s_out_error = error;
    s_out_failed = true;
}

void flush_buffer()
{
    if (s_out_buf.empty())
        return;
    errno = 0;
    if (std::fwrite(s_out_buf.data(), 1, s_out_buf.size(), s_out) != s_out_buf.size())
        note_out_failure(errno);
    s_out_buf.clear();
}

} // namespace

long current_line() { return scanner_current_line(); }
void set_current_line(long line) { scanner_set_current_line(line); }

void report_message(const char *fmt, ...)
{
    va_list ap;
    va_start(ap, fmt);
    vreport(yyfilename, s_directive_line_set ? s_directive_line : current_line(), fmt, ap);
    va_end(ap);
}

void report_file_message(const char *fmt, ...)
{
    va_list ap;
    va_start(ap, fmt);
    vreport(yyfilename, 0, fmt, ap, false);
    va_end(ap);
}

void report_message_at(long line, const char *fmt, ...)
{
    va_list ap;
    va_start(ap, fmt);
    vreport(yyfilename, line, fmt, ap);
    va_end(ap);
}

void report_message_in(const std::string &file, long line, const char *fmt, ...)
{
    va_list ap;
    va_start(ap, fmt);
    vreport(file, line, fmt, ap);
    va_end(ap);
}

void set_directive_line(long line)
{
    s_directive_line_set = true;
    s_directive_line = line;
}

void clear_directive_line() { s_directive_line_set = false; }

void set_error_streams(FILE *console, FILE *error_file)
{
    s_console = console;
    s_error_file = error_file;
    s_error_file_error = 0;
}

int error_file_error() { return s_error_file_error; }

FILE *console_stream() { return s_console; }

void out_open(FILE *stream)
{
    s_out = stream;
    s_out_buf.clear();
    s_out_buf.reserve(OUT_BUF_SIZE);
    s_out_failed = false;
    s_out_error = 0;
    s_out_last = 0;
    s_out_line = 0;
    s_boundary = false;
    s_capture = nullptr;
}

void out_write(const char *text, size_t length)
{
    if (length == 0)
        return;
    if (s_capture) {
        s_capture->append(text, length);
        return;
    }
    if (s_boundary) {
        s_boundary = false;
        if (would_join(s_out_last, static_cast<unsigned char>(text[0])))
            s_out_buf.push_back(' ');
    }
    if (s_out_buf.size() + length > OUT_BUF_SIZE) {
        flush_buffer();
        if (length >= OUT_BUF_SIZE) {
            if (std::fwrite(text, 1, length, s_out) != length)
                s_out_failed = true;
            s_out_last = static_cast<unsigned char>(text[length - 1]);
            for (const char *p = text;
                 (p = static_cast<const char *>(std::memchr(p, '\n', length - static_cast<size_t>(p - text)))); ++p)
                ++s_out_line;
            return;
        }
    }
    s_out_buf.insert(s_out_buf.end(), text, text + length);
    s_out_last = static_cast<unsigned char>(text[length - 1]);
    for (const char *p = text; (p = static_cast<const char *>(std::memchr(p, '\n', length - static_cast<size_t>(p - text))));
         ++p)
        ++s_out_line;
}

void out_char(char c) { out_write(&c, 1); }

void out_token_boundary()
{
    if (s_capture)
        *s_capture += MARK_SEPARATOR;
    else
        s_boundary = true;
}

void out_capture(std::string *sink) { s_capture = sink; }

std::string *out_capture_sink() { return s_capture; }

namespace {

void write_marker(long line)
{
    s_boundary = false;
    if (s_out_last != 0 && s_out_last != '\n')
        out_char('\n');
    std::string marker = "#line " + std::to_string(line) + " \"" + marker_file_name(yyfilename) + "\"\n";
    out_write(marker);
    s_out_line = line;
}

} // namespace

void write_line_marker() { write_marker(current_line()); }

void out_sync_line(long line, bool line_start)
{
    bool at_start = s_out_last == 0 || s_out_last == '\n';
    if (line == s_out_line) {
        if (line_start && !at_start)
            write_marker(line);
        return;
    }
    const long most_breaks = 8;
    if (line > s_out_line && line - s_out_line <= most_breaks) {
        bool boundary = s_boundary;
        out_write(std::string(static_cast<size_t>(line - s_out_line), '\n'));
        s_boundary = boundary;
        return;
    }
    write_marker(line);
}

bool out_flush()
{
    flush_buffer();
    errno = 0;
    if (std::fflush(s_out) != 0)
        note_out_failure(errno);
    return !s_out_failed && !std::ferror(s_out);
}

int out_error() { return s_out_error; }

std::string marker_file_name(const std::string &name)
{
    // The compiler takes the text between the quotes as it stands, so the
    // name goes out unchanged whenever it reads back as one literal on one
    // line: every quote paired with a backslash before it, no backslash left
    // unpaired at the end, no line break.
    for (size_t i = 0; i < name.size(); ++i) {
        char c = name[i];
        if (c == '\\') {
            if (++i == name.size() || name[i] == '\n' || name[i] == '\r')
                return escape_file_name(name);
        } else if (c == '"' || c == '\n' || c == '\r') {
            return escape_file_name(name);
        }
    }
    return name;
}

std::string escape_file_name(const std::string &name)
{
    std::string text;
    text.reserve(name.size());
    for (unsigned char c : name) {
        if (c == '\\' || c == '"') {
            text += '\\';
            text += static_cast<char>(c);
        } else if (c < 0x20 || c == 0x7F) {
            char esc[8];
            std::snprintf(esc, sizeof esc, "\\%03o", c);
            text += esc;
        } else {
            text += static_cast<char>(c);
        }
    }
    return text;
}

void ppstate_reset()
{
    yyfilename.clear();
    error_count = 0;
    s_console = stderr;
    s_error_file = nullptr;
    s_directive_line_set = false;
    s_directive_line = 0;
    out_open(stdout);
}
