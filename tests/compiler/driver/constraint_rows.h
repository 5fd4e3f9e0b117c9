// The rows of the constraint table (tests/compiler/driver/constraints/*.rows):
// each an invalid C89 program with the diagnostic it must draw, and its valid
// twin that must compile without one. A file is plain text; lines that begin
// with "%%" are the table's own, every other line belongs to the program
// being read:
//
//   %# a comment, anywhere
//   %% row 6.5.2.3: a tag defined twice in one scope
//   %% expect 1167 at 2          (number and line in the program; one line
//                                 per diagnostic, "syntax" for the parsers'
//                                 free-text syntax error)
//   %% pending decl              (a fault another developer mends: run and
//                                 reported, not judged)
//   %% dialect: what the dialect allows on purpose, in place of expect:
//                                 the program must then compile silently
//   %% only -Oi+                 (the row holds in one typing only: "-Oi+",
//                                 C's constant types and promotions, or
//                                 "-Oi-", the dialect's; without this line
//                                 both programs are compiled in both)
//   %% with -Ol+                 (both programs are compiled with
//                                 parameters and locals static by default)
//   struct T { char a; } x;      (the invalid program, line 1 on)
//   struct T { long b; } y;
//   %% valid
//   struct T { char a; } x;      (the twin, line 1 on)
//   struct U { long b; } y;
#ifndef CONSTRAINT_ROWS_H
#define CONSTRAINT_ROWS_H

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

struct ExpectedDiagnostic {
    uint32_t number = 0;  // 0: the free-text syntax error
    long line = 0;
};

struct ConstraintRow {
    std::string where;      // "file.rows:LINE" of the row's first line
    std::string paragraph;  // "6.5.2.3"
    std::string title;
    std::vector<ExpectedDiagnostic> expected;
    std::string pending;    // the owner, when the row waits for a fix
    std::string dialect;    // why the dialect accepts the program
    enum class Typing { Both, DialectOnly, PromotedOnly } typing = Typing::Both;
    bool staticLocals = false;  // "with -Ol+"
    std::string invalid;
    std::string valid;
    bool hasValid = false;
};

// Reads a rows file; a line of the table's own that it cannot read goes into
// `problems` as "file:line: text".
inline std::vector<ConstraintRow> readConstraintRows(const std::string &path, const std::string &name,
                                                     std::vector<std::string> &problems)
{
    std::vector<ConstraintRow> rows;
    std::ifstream in(path);
    if (!in) {
        problems.push_back(name + ": cannot be read");
        return rows;
    }
    std::string line;
    long number = 0;
    bool inValid = false;
    auto problem = [&](const std::string &text) {
        problems.push_back(name + ":" + std::to_string(number) + ": " + text);
    };
    while (std::getline(in, line)) {
        ++number;
        if (line.compare(0, 2, "%#") == 0)
            continue;
        if (line.compare(0, 2, "%%") != 0) {
            if (rows.empty()) {
                if (line.find_first_not_of(" \t") != std::string::npos)
                    problem("program text before the first row");
                continue;
            }
            (inValid ? rows.back().valid : rows.back().invalid) += line + "\n";
            continue;
        }
        const std::string rest = line.substr(line.find_first_not_of(' ', 2) == std::string::npos
                                                 ? line.size()
                                                 : line.find_first_not_of(' ', 2));
        if (rest.compare(0, 4, "row ") == 0) {
            ConstraintRow row;
            row.where = name + ":" + std::to_string(number);
            const size_t colon = rest.find(':');
            if (colon == std::string::npos) {
                problem("a row is 'row PARAGRAPH: TITLE'");
                continue;
            }
            row.paragraph = rest.substr(4, colon - 4);
            row.title = rest.substr(rest.find_first_not_of(' ', colon + 1) == std::string::npos
                                        ? rest.size()
                                        : rest.find_first_not_of(' ', colon + 1));
            rows.push_back(row);
            inValid = false;
            continue;
        }
        if (rows.empty()) {
            problem("a table line before the first row");
            continue;
        }
        ConstraintRow &row = rows.back();
        const bool header = !inValid && row.invalid.empty();
        if (rest.compare(0, 7, "expect ") == 0 && header) {
            ExpectedDiagnostic d;
            const std::string what = rest.substr(7);
            const size_t at = what.find(" at ");
            char *end = nullptr;
            if (at != std::string::npos)
                d.line = std::strtol(what.c_str() + at + 4, &end, 10);
            if (at == std::string::npos || d.line < 1 || *end != '\0') {
                problem("an expectation is 'expect NUMBER at LINE' or 'expect syntax at LINE'");
                continue;
            }
            const std::string kind = what.substr(0, at);
            if (kind != "syntax") {
                d.number = static_cast<uint32_t>(std::strtoul(kind.c_str(), &end, 10));
                if (d.number == 0 || *end != '\0') {
                    problem("'" + kind + "' is no message number");
                    continue;
                }
            }
            row.expected.push_back(d);
        } else if (rest.compare(0, 8, "pending ") == 0 && header) {
            row.pending = rest.substr(8);
        } else if ((rest == "only -Oi+" || rest == "only -Oi-") && header) {
            row.typing = rest == "only -Oi+" ? ConstraintRow::Typing::PromotedOnly
                                             : ConstraintRow::Typing::DialectOnly;
        } else if (rest == "with -Ol+" && header) {
            row.staticLocals = true;
        } else if (rest.compare(0, 8, "dialect:") == 0 && header) {
            row.dialect = rest.substr(8);
        } else if (rest == "valid" && !inValid) {
            inValid = true;
            row.hasValid = true;
        } else {
            problem("'" + line + "' is no table line here");
        }
    }
    for (const ConstraintRow &row : rows) {
        if (row.expected.empty() == row.dialect.empty())
            problems.push_back(row.where + ": a row has expectations or a dialect note, one of them");
        if (!row.hasValid || row.valid.empty() || row.invalid.empty())
            problems.push_back(row.where + ": a row has an invalid program and its valid twin");
    }
    return rows;
}

#endif
