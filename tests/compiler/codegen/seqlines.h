// Small builders of expected lines for the golden tables of the code
// generator's sequences, and the message of a broken internal assertion.
#ifndef SEQLINES_H
#define SEQLINES_H

#include <initializer_list>
#include <string>
#include <vector>

namespace seqlines {

using Lines = std::vector<std::string>;

inline Lines cat(std::initializer_list<Lines> parts)
{
    Lines all;
    for (const Lines &part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

inline Lines times(int n, const Lines &lines)
{
    Lines all;
    for (int i = 0; i < n; ++i)
        all.insert(all.end(), lines.begin(), lines.end());
    return all;
}

// The two lines of MOVFF from,to.
inline Lines movff(const std::string &from, const std::string &to) { return {"movff " + from, "word2 " + to}; }

// CALL routine (both words).
inline Lines call(const std::string &routine) { return {"call " + routine + ", 0", "word2 " + routine}; }

inline std::string num(int n) { return std::to_string(n); }

// The operand text of byte i of x: "x", "x + 1", ...
inline std::string at(const std::string &x, int i) { return i == 0 ? x : x + " + " + std::to_string(i); }

// The four MOVFF of a 4-byte value (a long or a float), byte 0 first, from
// from + fromOffset to to + toOffset.
inline Lines copy4(const std::string &from, const std::string &to, int fromOffset = 0, int toOffset = 0)
{
    Lines lines;
    for (int i = 0; i < 4; ++i) {
        const Lines one = movff(at(from, fromOffset + i), at(to, toOffset + i));
        lines.insert(lines.end(), one.begin(), one.end());
    }
    return lines;
}

// The lines of a followed by those of b.
inline Lines operator+(Lines a, const Lines &b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The regular expression that matches exactly the internal assertion message
// of expr in the source file module ("gendalvoptr.cpp").
inline std::string assertionOf(const std::string &expr, const std::string &module)
{
    const auto quoted = [](const std::string &text) {
        std::string pattern;
        for (char c : text) {
            if (std::string("\\^$.|?*+()[]{}").find(c) != std::string::npos)
                pattern += '\\';
            pattern += c;
        }
        return pattern;
    };
    return "Assertion failed: " + quoted(expr) + ", module " + quoted(module) + ", line [0-9]+";
}

} // namespace seqlines

#endif
