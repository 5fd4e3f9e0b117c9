// Tokens of preprocessed C text (see ctokens.h).
#include "ctokens.h"

#include <cstdlib>
#include <cstring>

namespace {

bool ident_start(unsigned char c) { return c == '_' || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool ident_char(unsigned char c) { return ident_start(c) || (c >= '0' && c <= '9'); }
bool digit(unsigned char c) { return c >= '0' && c <= '9'; }

// A line marker at pos (the line's '#'): sets line and file, returns true.
bool read_marker(const std::string &s, size_t pos, size_t end, long &line, std::string &file)
{
    size_t i = pos + 1;
    while (i < end && (s[i] == ' ' || s[i] == '\t'))
        ++i;
    if (s.compare(i, 4, "line") == 0) {
        i += 4;
        while (i < end && (s[i] == ' ' || s[i] == '\t'))
            ++i;
    }
    if (i >= end || !digit(static_cast<unsigned char>(s[i])))
        return false;
    long n = std::strtol(s.c_str() + i, nullptr, 10);
    while (i < end && digit(static_cast<unsigned char>(s[i])))
        ++i;
    while (i < end && (s[i] == ' ' || s[i] == '\t'))
        ++i;
    // A marker without a name keeps the file of the marker before it. Flags after the name are not
    // read.
    if (i < end && s[i] == '"') {
        std::string name;
        for (++i; i < end && s[i] != '"'; ++i) {
            // A backslash gives way to the character after it, so a doubled backslash in the name
            // becomes one.
            if (s[i] == '\\' && i + 1 < end)
                ++i;
            name += s[i];
        }
        file = name;
    }
    line = n;
    return true;
}

// Length of the literal that starts with the quote at i, or 0 when no
// closing quote stands on its line.
size_t literal_length(const std::string &s, size_t i)
{
    char q = s[i];
    // The length counts both quotes, so 'a' gives 3. An escaped quote does not close the literal,
    // and a backslash at the end of the line does not carry the search into the next one.
    for (size_t j = i + 1; j < s.size() && s[j] != '\n'; ++j) {
        if (s[j] == '\\') {
            if (j + 1 < s.size() && s[j + 1] != '\n')
                ++j;
            continue;
        }
        if (s[j] == q)
            return j + 1 - i;
    }
    return 0;
}

} // namespace

std::vector<ctoken> c_tokens(const std::string &s)
{
    // The first match wins, so the three-character entries must stand before their own beginnings:
    // with "<<" ahead of "<<=", the latter would split in two.
    static const char *const puncts[] = {"...", "<<=", ">>=", "->", "++", "--", "<<", ">>", "<=", ">=", "==", "!=",
                                         "&&", "||", "*=", "/=", "%=", "+=", "-=", "&=", "^=", "|=", "##"};
    std::vector<ctoken> toks;
    std::string file;
    long line = 1;
    size_t i = 0;
    // White space leaves this set, so an indented '#' still starts a directive; a '#' after a
    // token on the same line is a token.
    bool line_start = true;
    while (i < s.size()) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        if (c == '\n') {
            ++line;
            line_start = true;
            ++i;
            continue;
        }
        if (c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f') {
            ++i;
            continue;
        }
        if (line_start && c == '#') {
            size_t end = s.find('\n', i);
            if (end == std::string::npos)
                end = s.size();
            long marked = 0;
            if (read_marker(s, i, end, marked, file))
                line = marked - 1; // the newline ending the marker counts it up
            // The newline itself is left for the loop, which counts the line and sets line_start
            // again.
            i = end;
            continue;
        }
        line_start = false;
        size_t start = i;
        size_t lit = 0;
        // With no closing quote the length is 0, and the L is then read as the start of an
        // identifier.
        if (c == 'L' && i + 1 < s.size() && (s[i + 1] == '\'' || s[i + 1] == '"'))
            lit = literal_length(s, i + 1);
        if (lit != 0) {
            i += 1 + lit;
        } else if ((c == '"' || c == '\'') && (lit = literal_length(s, i)) != 0) {
            i += lit;
        } else if (ident_start(c)) {
            while (i < s.size() && ident_char(static_cast<unsigned char>(s[i])))
                ++i;
        } else if (digit(c) || (c == '.' && i + 1 < s.size() && digit(static_cast<unsigned char>(s[i + 1])))) {
            // A preprocessing number.
            ++i;
            // A sign belongs to the number right after an e or E, so "1e+5" is one token, and so
            // is "0x1E+2", as C's preprocessing numbers demand. Looking back one character is fine
            // because the first one is already consumed.
            while (i < s.size()) {
                unsigned char d = static_cast<unsigned char>(s[i]);
                if ((d == '+' || d == '-') && (s[i - 1] == 'e' || s[i - 1] == 'E'))
                    ++i;
                else if (ident_char(d) || d == '.')
                    ++i;
                else
                    break;
            }
        } else {
            // A character that starts no listed punctuator is a token of length 1; this takes in a
            // quote that is not closed on its line.
            size_t len = 1;
            for (const char *p : puncts) {
                size_t n = std::strlen(p);
                if (s.compare(i, n, p) == 0) {
                    len = n;
                    break;
                }
            }
            i += len;
        }
        toks.push_back({s.substr(start, i - start), file, line});
    }
    return toks;
}
