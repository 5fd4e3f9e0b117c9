// The selector's harness: C text, or a tree built by the test, labelled by
// the generated matcher and reduced with the real rule actions into an open
// output-code list; the records as the sequence harness's lines, and the
// reducer's trace (-x).
//
//   Reduction r = compile("near char c; void f(void) { c = 3; }");
//   body(r, "f") == {"movlw 3", "movwf c, 0", ...}
//   r.trace: "   1:    stmt: cnst8", "   1:        cnst8: I_MOV8(obj8ram8,cnst8)", ...
//
// compile() runs the whole unit through the selector's generate step (every
// tree labelled and reduced, error 1190 for the uncovered ones, the
// temporary-data section at the end). body() gives the records of one
// function between its begin and end records. reduce(tree) labels and
// reduces one built tree as a statement of the function being compiled.
//
// StatementRowsTest compiles rows of statements as the body of f after
// fixed declarations and compares the records of f's block:
//
//   expectRows({{"a constant", "c = 3;", {"movlw 3", "movwf c, 0"}}});
#ifndef REDUCE_FIXTURE_H
#define REDUCE_FIXTURE_H

#include <algorithm>
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "cerror.h"
#include "genlayer.h"
#include "gensettings.h"
#include "matchertables.h"
#include "olayer.h"
#include "selector.h"
#include "sequence_fixture.h"
#include "source_fixture.h"
#include "gendalvotmp.h"

struct Reduction {
    std::vector<std::string> lines;     // one per record appended, then FATAL if any
    std::vector<OCode *> records;
    std::vector<std::string> trace;     // the reducer's trace lines
    std::string printed;                // everything else printed (diagnostics)
    uint32_t fatal = 0;
};

class ReduceTest : public SourceTest {
protected:
    void TearDown() override
    {
        releaseCodeGenerator();
        SourceTest::TearDown();
    }

    // Translates the text and runs its trees through the selector.
    Reduction compile(const std::string &text)
    {
        releaseCodeGenerator();
        translate(text);
        EXPECT_EQ(getErrorCount(), 0u) << text << "\n" << output;
        open();
        return run([&] { selectorGenerate(unit); });
    }

    // The same, with edit(unit) changing the translated trees first: for
    // trees the translator does not build.
    template <typename Edit> Reduction compileEdited(const std::string &text, Edit edit)
    {
        releaseCodeGenerator();
        translate(text);
        EXPECT_EQ(getErrorCount(), 0u) << text << "\n" << output;
        edit(unit);
        open();
        return run([&] { selectorGenerate(unit); });
    }

    // Labels and reduces one tree for `stmt` (its temporaries freed after).
    Reduction reduce(PcodellNode *tree)
    {
        if (!ocIsOpen()) {
            open();
            createTempDataSymbol();
        }
        return run([&] {
            kMatcherTables.label(tree);
            reduceTree(tree, kGoalStmt);
        });
    }

    // The lines between function f's begin and end records.
    static std::vector<std::string> body(const Reduction &r, const std::string &f)
    {
        std::vector<std::string> lines;
        bool inside = false;
        for (std::size_t i = 0; i < r.records.size(); ++i) {
            const OCode *record = r.records[i];
            if (record->type == OC_BFUNCT && record->data.funct != nullptr && f == record->data.funct->name) {
                inside = true;
                continue;
            }
            if (inside && record->type == OC_EFUNCT)
                return lines;
            if (inside)
                lines.push_back(r.lines[i]);
        }
        ADD_FAILURE() << "no function " << f << " among the records:\n" << showLines(r.lines);
        return lines;
    }

    // The lines of function f's body block (between its OC_BBLOCK and
    // OC_EBLOCK records): the statements' code; the whole body when it has
    // no block.
    static std::vector<std::string> blockOf(const Reduction &r, const std::string &f = "f")
    {
        const std::vector<std::string> all = body(r, f);
        auto begin = std::find(all.begin(), all.end(), "OC_BBLOCK");
        auto end = std::find(all.begin(), all.end(), "OC_EBLOCK");
        if (begin == all.end() || end == all.end())
            return all;
        return std::vector<std::string>(begin + 1, end);
    }

private:
    void open()
    {
        ASSERT_EQ(setupFileNames("f.c", nullptr, nullptr, dalvoDevice()), 0);
        ocOpen();
    }

    template <typename Call> Reduction run(Call call)
    {
        setTreeTrace(1);
        Capture c = runSequence(call);
        setTreeTrace(0);
        Reduction r;
        r.lines = c.lines;
        r.records = c.records;
        r.fatal = c.fatal;
        std::istringstream in(c.printed);
        for (std::string line; std::getline(in, line);) {
            // Trace lines: "%4d:" then four blanks per level and a rule text.
            if (line.size() > 9 && line[4] == ':' && line.compare(5, 4, "    ") == 0)
                r.trace.push_back(line);
            else
                r.printed += line + "\n";
        }
        return r;
    }
};

// Statements compiled as the body of `void f(void)` after the declarations
// `decls`; a test may set other declarations before its rows.
class StatementRowsTest : public ReduceTest {
protected:
    explicit StatementRowsTest(std::string declarations = "") : decls(std::move(declarations)) {}

    Reduction compileBody(const std::string &body)
    {
        return compile(decls + "void f(void)\n{\n" + body + "\n}\n");
    }

    // The records of f's block; the unit compiles without a diagnostic.
    std::vector<std::string> statements(const std::string &body)
    {
        const Reduction r = compileBody(body);
        EXPECT_EQ(getErrorCount(), 0u) << r.printed;
        return blockOf(r);
    }

    struct Row {
        const char *what;
        const char *body;
        std::vector<std::string> code;     // the records of f's block
    };
    void expectRows(const std::vector<Row> &rows)
    {
        for (const Row &row : rows) {
            const std::vector<std::string> code = statements(row.body);
            EXPECT_EQ(code, row.code) << row.what << "\n" << row.body << "\n" << showLines(code);
        }
    }

    std::string decls;
};

#endif
