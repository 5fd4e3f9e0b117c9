// Differential rows made of steps, and the text substitution the tables
// build their rows with.
//
//   stepsRow("inc", "u8 R(v);", {{"R(v) = 1; R(v)++;", "u8", "R(v)"}, {"", "u8", "R(v)--"}})
//
// gives a row whose function runs each step's statements and then stores
// the step's value in a result of its own (r0, r1, ...).
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "differential.h"

namespace runtime {

// One step of a row: statements (may be empty), then `value` of type `type`
// stored in the step's own result.
struct Step {
    std::string code;
    std::string type;
    std::string value;
};

// The row of the steps; `locals` (the function's own declarations) come first.
inline CCase stepsRow(const std::string &name, const std::string &decls, const std::vector<Step> &steps,
                      const std::string &locals = "")
{
    CCase row{name, decls, locals.empty() ? "" : locals + "\n", {}};
    for (std::size_t i = 0; i < steps.size(); ++i) {
        const std::string r = "r" + std::to_string(i);
        row.body += steps[i].code + "\n";
        row.body += "R(" + r + ") = " + steps[i].value + ";\n";
        row.results.push_back({steps[i].type, r});
    }
    return row;
}

// The text with every `word` replaced by `by`.
inline std::string replaced(std::string text, const std::string &word, const std::string &by)
{
    for (std::size_t at = 0; (at = text.find(word, at)) != std::string::npos; at += by.size())
        text.replace(at, word.size(), by);
    return text;
}

} // namespace runtime
