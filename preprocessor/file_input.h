// Reading of one source file: a UTF-8 byte-order mark at its start skipped,
// every line end (a line feed, a carriage return with a line feed, a
// carriage return alone) made one newline, trigraphs replaced, lines ended
// by a backslash joined, a missing newline at the end supplied (so that a
// directive, a literal or a macro call cannot run into the file that
// included it). The scanner takes the characters in blocks; the reader
// remembers where every line starts, so the line of any position the
// scanner has reached can be told exactly even though the scanner reads
// ahead.
#ifndef TQCPP_FILE_INPUT_H
#define TQCPP_FILE_INPUT_H

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "outputcheck.h"

class file_input {
public:
    // With owns set, the destructor closes the stream.
    file_input(FILE *stream, bool owns);
    ~file_input();
    file_input(const file_input &) = delete;
    file_input &operator=(const file_input &) = delete;

    // Delivers up to max characters into buf; returns how many (0 at the end).
    size_t fill(char *buf, size_t max);

    // Total characters delivered so far.
    uint64_t delivered() const { return m_delivered; }

    // Line of the character at the given offset of the delivered text.
    long line_at(uint64_t offset);
    // Makes the character at the given offset lie on the given line.
    void set_line_at(uint64_t offset, long line);
    // The scanner will not ask about offsets before this one again (but for
    // a character or two put back).
    void consumed_up_to(uint64_t offset);

    // Whether reading failed with an error (not the end of the file).
    bool read_error() const { return m_read_error; }

private:
    int raw_byte();
    void skip_byte_order_mark();
    int raw_char();
    void put_back(int c) { m_putback[m_putback_count++] = c; }
    void deliver(char *buf, size_t &n, int c);
    // Position of the next character to deliver; line starts recorded here.
    void note_line_start(uint64_t offset) { m_line_starts.push_back(offset); }
    static void seek_events(const std::vector<uint64_t> &events, size_t &cursor, uint64_t offset);
    void prune();

    FILE *m_stream;
    bool m_owns;
    std::vector<char> m_raw;
    size_t m_raw_pos = 0;
    size_t m_raw_len = 0;
    bool m_eof = false;
    bool m_read_error = false;
    bool m_mark_checked = false;
    int m_putback[4];
    int m_putback_count = 0;

    uint64_t m_delivered = 0;
    int m_last = '\n';       // the character delivered last
    bool m_ended = false;    // the end of the file was met
    // Offsets of the first character of every new line (after a newline and
    // after a splice), in increasing order; entries before the cursor that
    // were dropped are counted in m_line_dropped.
    std::vector<uint64_t> m_line_starts;
    size_t m_line_cursor = 0;
    uint64_t m_line_dropped = 0;
    long m_line_base = 1;
};

// Opens a file for reading as a source; a directory or anything that cannot
// be read counts as not opened.
FILE *open_source_file(const std::string &path);

// Every file opened through open_source_file since the last
// forget_opened_sources, once each (a header read again is one file), in
// the order first opened: the name it was opened by and what it is on the
// host. The run's outputs are checked against them before they are put in
// place.
struct opened_source {
    std::string name;
    FileId id;
};
const std::vector<opened_source> &opened_sources();
void forget_opened_sources();

#endif
