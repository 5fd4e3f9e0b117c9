// Reading of one source file (see file_input.h).
#include "file_input.h"

#include <cerrno>
#include <set>
#include <sys/stat.h>
#include <utility>

namespace {
const size_t RAW_BLOCK = 1 << 16;

std::vector<opened_source> s_opened;
// The files in s_opened, by device and inode.
std::set<std::pair<dev_t, ino_t>> s_opened_ids;
}

FILE *open_source_file(const std::string &path)
{
    FILE *f = std::fopen(path.c_str(), "r");
    if (!f)
        return nullptr;
    struct stat st;
    if (fstat(fileno(f), &st) != 0)
        return f;
    if (S_ISDIR(st.st_mode)) {
        std::fclose(f);
        errno = EISDIR;
        return nullptr;
    }
    if (s_opened_ids.insert({st.st_dev, st.st_ino}).second)
        s_opened.push_back(opened_source{path, FileId{true, st.st_dev, st.st_ino}});
    return f;
}

const std::vector<opened_source> &opened_sources() { return s_opened; }

void forget_opened_sources()
{
    s_opened.clear();
    s_opened_ids.clear();
}

file_input::file_input(FILE *stream, bool owns) : m_stream(stream), m_owns(owns), m_raw(RAW_BLOCK) {}

file_input::~file_input()
{
    if (m_stream && m_owns)
        std::fclose(m_stream);
}

int file_input::raw_byte()
{
    if (m_putback_count > 0)
        return m_putback[--m_putback_count];
    if (m_raw_pos == m_raw_len) {
        if (m_eof)
            return EOF;
        m_raw_len = std::fread(m_raw.data(), 1, m_raw.size(), m_stream);
        m_raw_pos = 0;
        if (m_raw_len == 0) {
            m_eof = true;
            if (std::ferror(m_stream))
                m_read_error = true;
            return EOF;
        }
    }
    return static_cast<unsigned char>(m_raw[m_raw_pos++]);
}

// The byte-order mark that many editors write at the start of a UTF-8 file
// is no character of the source.
void file_input::skip_byte_order_mark()
{
    static const int mark[] = {0xEF, 0xBB, 0xBF};
    int seen[3];
    int n = 0;
    while (n < 3 && (seen[n] = raw_byte()) == mark[n])
        ++n;
    if (n == 3)
        return;
    // No mark: what was read is read again. The byte that differed (unless
    // the file ended there) goes back first, so it comes last.
    if (seen[n] != EOF)
        put_back(seen[n]);
    while (n > 0)
        put_back(seen[--n]);
}

// Every line end is a newline: a line feed, a carriage return followed by
// a line feed, and a carriage return alone.
int file_input::raw_char()
{
    int c = raw_byte();
    if (c != '\r')
        return c;
    int next = raw_byte();
    if (next != '\n' && next != EOF)
        put_back(next);
    return '\n';
}

void file_input::deliver(char *buf, size_t &n, int c)
{
    buf[n++] = static_cast<char>(c);
    m_last = c;
    ++m_delivered;
    if (c == '\n')
        note_line_start(m_delivered);
}

size_t file_input::fill(char *buf, size_t max)
{
    if (!m_mark_checked) {
        m_mark_checked = true;
        skip_byte_order_mark();
    }
    size_t n = 0;
    while (n < max) {
        int c = m_ended ? EOF : raw_char();
        if (c == EOF) {
            if (!m_ended && m_last != '\n') {
                m_ended = true;
                deliver(buf, n, '\n');
            }
            m_ended = true;
            break;
        }
        if (c == '?') {
            int c2 = raw_char();
            if (c2 != '?') {
                if (c2 != EOF)
                    put_back(c2);
                deliver(buf, n, '?');
                continue;
            }
            int c3 = raw_char();
            switch (c3) {
            case '=': c = '#'; break;
            case '(': c = '['; break;
            case ')': c = ']'; break;
            case '\'': c = '^'; break;
            case '!': c = '|'; break;
            case '<': c = '{'; break;
            case '>': c = '}'; break;
            case '-': c = '~'; break;
            case '/': c = '\\'; break;
            default:
                // No trigraph: the first '?' goes out, the other two are
                // read again (a trigraph or a splice may begin there).
                deliver(buf, n, '?');
                if (c3 != EOF)
                    put_back(c3);
                put_back('?');
                continue;
            }
            if (c != '\\') {
                deliver(buf, n, c);
                continue;
            }
        }
        if (c == '\\') {
            int c2 = raw_char();
            if (c2 == '\n') {
                // A splice: the next character starts a new line; it is
                // read like any (a trigraph, another splice).
                note_line_start(m_delivered);
                continue;
            }
            if (c2 != EOF)
                put_back(c2);
            deliver(buf, n, '\\');
            continue;
        }
        deliver(buf, n, c);
    }
    return n;
}

void file_input::seek_events(const std::vector<uint64_t> &events, size_t &cursor, uint64_t offset)
{
    while (cursor < events.size() && events[cursor] <= offset)
        ++cursor;
    while (cursor > 0 && events[cursor - 1] > offset)
        --cursor;
}

// Forgets line starts well behind the scanner; the scanner never steps back
// more than a character or two.
void file_input::prune()
{
    const size_t keep = 64;
    if (m_line_cursor > 4096 + keep) {
        size_t drop = m_line_cursor - keep;
        m_line_starts.erase(m_line_starts.begin(), m_line_starts.begin() + static_cast<long>(drop));
        m_line_cursor -= drop;
        m_line_dropped += drop;
    }
}

void file_input::consumed_up_to(uint64_t offset)
{
    size_t line_cursor = m_line_cursor;
    seek_events(m_line_starts, line_cursor, offset);
    // Only forward: the cursor may stand further on already.
    if (line_cursor > m_line_cursor)
        m_line_cursor = line_cursor;
    prune();
}

long file_input::line_at(uint64_t offset)
{
    seek_events(m_line_starts, m_line_cursor, offset);
    return m_line_base + static_cast<long>(m_line_dropped + m_line_cursor);
}

void file_input::set_line_at(uint64_t offset, long line)
{
    seek_events(m_line_starts, m_line_cursor, offset);
    m_line_base = line - static_cast<long>(m_line_dropped + m_line_cursor);
}
