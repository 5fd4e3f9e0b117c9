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
