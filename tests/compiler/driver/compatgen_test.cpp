// Type compatibility and composite types against the host's C compiler: a
// few hundred cases of compatgen (tests/tools/compatgen: declaration pairs
// and triples of one name, pointer operators on pointers to two types, and
// one case in three a name declared at file scope and in blocks, whose
// composite type holds in its own scope only, with uses that hang on it),
// all judged by the host in one run in C89 mode and compiled here in
// process, in tqcc's typings in turn (the defaults, -Oi+, -k). A case the
// host accepts must compile without a word (but the warning on a call
// without a prototype that a scope case draws on purpose); one it refuses
// must draw a numbered diagnostic at the line where the host reports it.
// Cases that meet the dialect's own rules (float and double one type, the
// memory keywords) are counted apart. `compatgen --count N` runs thousands
// for a deeper look.
#include <unistd.h>

#include <cstdlib>
#include <iostream>
#include <sstream>

#include "cases.h"
#include "compile_fixture.h"
#include "judge.h"

namespace {

// The host's C compiler along PATH, or "" when there is none.
std::string hostCompilerOnPath()
{
    const char *path = std::getenv("PATH");
    std::istringstream dirs(path != nullptr ? path : "");
    std::string dir;
    while (std::getline(dirs, dir, ':')) {
        const std::string candidate = (dir.empty() ? "." : dir) + "/gcc";
        if (access(candidate.c_str(), X_OK) == 0)
            return candidate;
    }
    return "";
}

// tqcc's answer as compatgen reads it: each diagnostic's number and line; a
// line that reads as none counts as a diagnostic without a number.
std::vector<compatgen::TqccDiagnostic> answerOf(const Compilation &c)
{
    std::vector<compatgen::TqccDiagnostic> answer;
    for (const Diagnostic &d : c.diagnostics)
        answer.push_back({d.number, d.line});
    for (size_t i = 0; i < c.otherLines.size(); ++i)
        answer.push_back({0, 0});
    return answer;
}

class CompatibilityAgainstHost : public CompileTest {};

TEST_F(CompatibilityAgainstHost, GeneratedCasesAgree)
{
    const std::string host = hostCompilerOnPath();
    if (host.empty())
        GTEST_SKIP() << "no host C compiler (gcc) to judge the cases";
    const uint64_t seed = 76;
    // 360 cases of the first two kinds, as many as before the scope cases.
    const long count = 540;
    std::vector<compatgen::Case> cases;
    for (long n = 0; n < count; ++n)
        cases.push_back(compatgen::makeCase(seed, n));
    std::string problem;
    const std::vector<compatgen::HostVerdict> verdicts = compatgen::hostVerdicts(host, cases, path(""), problem);
    ASSERT_EQ(verdicts.size(), cases.size()) << problem;

    compatgen::Tally tally;
    for (size_t i = 0; i < cases.size(); ++i) {
        const compatgen::Case &c = cases[i];
        static const char *const kModes[] = {"", "-Oi+", "-k"};
        typing.promote = c.number % 3 == 1;
        typing.unsignedChar = c.number % 3 == 2;
        const Compilation result = compile(c.text);
        const compatgen::Outcome outcome = compatgen::compare(c, verdicts[i], answerOf(result));
        tally.add(c, verdicts[i], outcome);
        if (outcome != compatgen::Outcome::Agree && outcome != compatgen::Outcome::Dialect)
            ADD_FAILURE() << "case " << c.number << " (seed " << seed << ", " << c.kind << ", options '"
                          << kModes[c.number % 3] << "'; " << c.how << "): " << compatgen::outcomeText(outcome)
                          << "\n  host: "
                          << (verdicts[i].refused
                                  ? "line " + std::to_string(verdicts[i].line) + ": " + verdicts[i].message
                                  : std::string("accepts"))
                          << "\n  tqcc: " << (result.output.empty() ? "(nothing)\n" : result.output)
                          << "--- source\n"
                          << c.text;
    }
    typing = Typing();
    std::cout << "compatgen (seed " << seed << "): " << tally.summary() << "\n";
    // The cases reach both verdicts in numbers.
    EXPECT_GT(tally.compatible, count / 5);
    EXPECT_GT(tally.incompatible, count / 5);
}

} // namespace
