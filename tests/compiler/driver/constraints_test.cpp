// The constraint table: invalid C89 programs, one fault each, walking the
// constraint paragraphs of the language section by section, each with the
// numbered diagnostic it must draw (number and line, and nothing else) and a
// valid twin that must compile without a diagnostic. Rows for what the
// dialect allows on purpose say so and must compile silently. The rows live
// in constraints/*.rows (constraint_rows.h describes the format); every
// program is compiled in this process (compile_fixture.h).
//
// Every row holds in both typings, the dialect's and C's (-Oi+), unless it
// says "only -Oi+" or "only -Oi-"; compatibility.rows (compatible and
// composite types) runs in three: the defaults, -Oi+ and -k. A pending row
// is run and reported, not judged. The compile fixture takes the text as
// the preprocessor leaves it, so a row holds no comments or macros; a
// program takes a few milliseconds. The test prints per file how many rows
// were answered as expected, accepted silently, only warned or refused
// otherwise. Adding a case is adding a row.
#include <iostream>
#include <map>
#include <sstream>

#include "compile_fixture.h"
#include "constraint_rows.h"
#include "trnlayer.h"

namespace {

const char *severityOf(uint32_t number)
{
    if (number < 1000)
        return "Fatal";
    if (number < 2000)
        return "Error";
    if (number < 3000)
        return "Warning";
    return "Message";
}

bool matches(const ExpectedDiagnostic &want, const Diagnostic &got)
{
    if (want.number == 0)
        return got.number == 0 && got.severity == "Error" && got.text.compare(0, 12, "syntax error") == 0 &&
               got.line == want.line;
    return got.number == want.number && got.severity == severityOf(want.number) && got.line == want.line;
}

std::string expectedText(const ConstraintRow &row)
{
    std::string text;
    for (const ExpectedDiagnostic &d : row.expected) {
        if (!text.empty())
            text += ", ";
        text += (d.number == 0 ? std::string("syntax error") : std::to_string(d.number)) + " at line " +
                std::to_string(d.line);
    }
    return text;
}

// How an invalid program was answered.
enum class Answer { Expected, Silent, WarnedOnly, Wrong };

Answer judgeInvalid(const ConstraintRow &row, const Compilation &c)
{
    if (c.errors == 0 && c.warnings == 0 && c.diagnostics.empty() && c.otherLines.empty())
        return Answer::Silent;
    bool exact = c.otherLines.empty() && c.diagnostics.size() == row.expected.size();
    for (size_t i = 0; exact && i < row.expected.size(); ++i)
        exact = matches(row.expected[i], c.diagnostics[i]);
    bool wantsError = false;
    for (const ExpectedDiagnostic &d : row.expected)
        wantsError = wantsError || d.number < 2000;
    if (exact && (!wantsError || !c.object))
        return Answer::Expected;
    return c.errors == 0 ? Answer::WarnedOnly : Answer::Wrong;
}

const char *answerText(Answer answer)
{
    switch (answer) {
    case Answer::Expected:
        return "as expected";
    case Answer::Silent:
        return "accepted silently";
    case Answer::WarnedOnly:
        return "accepted with a warning only";
    case Answer::Wrong:
        return "refused with other diagnostics";
    }
    return "";
}

bool compiledCleanly(const Compilation &c)
{
    return c.errors == 0 && c.diagnostics.empty() && c.otherLines.empty() && c.object;
}

std::string shown(const Compilation &c)
{
    return c.output.empty() ? "    (nothing printed)\n" : "    " + c.output;
}

class ConstraintTable : public CompileTest {
protected:
    // Every row is compiled in both typings: the dialect's (constants typed
    // by their value, no integer promotions) and C's (-Oi+), unless the row
    // names one; with `unsignedChar` also with plain char unsigned (-k).
    void runTable(const std::string &file, bool unsignedChar = false)
    {
        std::vector<std::string> problems;
        const std::vector<ConstraintRow> rows =
            readConstraintRows(std::string(TQ_SOURCE_DIR) + "/tests/compiler/driver/constraints/" + file, file,
                               problems);
        for (const std::string &problem : problems)
            ADD_FAILURE() << problem;
        EXPECT_FALSE(rows.empty()) << file << " has no rows";

        struct Run {
            Typing typing;
            const char *label;
        };
        std::vector<Run> runs = {{Typing{false, false}, ""}, {Typing{true, false}, " with -Oi+"}};
        if (unsignedChar)
            runs.push_back({Typing{false, true}, " with -k"});
        Tally tally;
        for (const ConstraintRow &row : rows) {
            for (const Run &run : runs) {
                if (row.typing ==
                    (run.typing.promote ? ConstraintRow::Typing::DialectOnly : ConstraintRow::Typing::PromotedOnly))
                    continue;
                typing = run.typing;
                typing.staticLocals = row.staticLocals;
                judge(row, std::string(run.label) + (row.staticLocals ? " with -Ol+" : ""), tally);
            }
        }
        typing = Typing();
        std::cout << file << ": " << rows.size() << " rows, " << tally.runs << " compilations of an invalid program: "
                  << tally.answers[Answer::Expected] << " as expected, " << tally.answers[Answer::Silent]
                  << " accepted silently, " << tally.answers[Answer::WarnedOnly] << " with a warning only, "
                  << tally.answers[Answer::Wrong] << " with other diagnostics; " << tally.dialect
                  << " dialect extensions, " << tally.pending << " pending\n"
                  << tally.notes.str();
    }

private:
    struct Tally {
        int runs = 0;
        std::map<Answer, int> answers;
        int dialect = 0, pending = 0;
        std::ostringstream notes;
    };

    void judge(const ConstraintRow &row, const std::string &typing, Tally &tally)
    {
        ++tally.runs;
        const std::string name = row.where + " (" + row.paragraph + " " + row.title + ")" + typing;
        const Compilation bad = compile(row.invalid);
        const Compilation good = compile(row.valid);
        if (!compiledCleanly(good)) {
            std::string text = name + ": the valid twin does not compile cleanly\n" + shown(good);
            if (row.pending.empty())
                ADD_FAILURE() << text;
            else
                tally.notes << "  pending on " << row.pending << ": " << text;
        }
        if (!row.dialect.empty()) {
            ++tally.dialect;
            EXPECT_TRUE(compiledCleanly(bad))
                << name << ": the dialect accepts this on purpose (" << row.dialect
                << "), but it did not compile silently\n"
                << shown(bad);
            return;
        }
        const Answer answer = judgeInvalid(row, bad);
        ++tally.answers[answer];
        if (!row.pending.empty()) {
            ++tally.pending;
            tally.notes << "  pending on " << row.pending << ": " << name << ": "
                        << (answer == Answer::Expected ? "now as expected: the row can be enabled"
                                                       : answerText(answer))
                        << "\n";
            return;
        }
        if (answer != Answer::Expected)
            ADD_FAILURE() << name << ": " << answerText(answer) << "; expected " << expectedText(row) << "\n"
                          << shown(bad);
    }
};

TEST_F(ConstraintTable, LexicalElements) { runTable("lexical.rows"); }
TEST_F(ConstraintTable, Identifiers) { runTable("identifiers.rows"); }
TEST_F(ConstraintTable, Expressions) { runTable("expressions.rows"); }
TEST_F(ConstraintTable, Declarations) { runTable("declarations.rows"); }
TEST_F(ConstraintTable, Statements) { runTable("statements.rows"); }
TEST_F(ConstraintTable, ExternalDefinitions) { runTable("definitions.rows"); }
TEST_F(ConstraintTable, Directives) { runTable("directives.rows"); }
TEST_F(ConstraintTable, Limits) { runTable("limits.rows"); }

// Compatibility does not depend on the integer promotions, nor on the sign
// of plain char: its rows hold in each typing.
TEST_F(ConstraintTable, Compatibility) { runTable("compatibility.rows", true); }

} // namespace
