// The judges of compatgen: the host's C compiler in C89 mode, run once over
// many cases in one file, and the comparison of tqcc's answer with it.
#ifndef COMPATGEN_JUDGE_H
#define COMPATGEN_JUDGE_H

#include <map>
#include <string>
#include <vector>

#include "cases.h"

namespace compatgen {

// The host's verdict on one case: refused when it reported an error on one
// of the case's lines (the first such line, counted from the case's first
// line, and its text).
struct HostVerdict {
    bool refused = false;
    long line = 0;
    std::string message;
};

// Runs the host compiler (with the dialect's words put in C89 terms and
// -std=c89 -pedantic-errors -fsyntax-only) in `dir` over all the cases in
// one file. Empty, with `problem` set, when it cannot be run.
std::vector<HostVerdict> hostVerdicts(const std::string &hostCc, const std::vector<Case> &cases,
                                      const std::string &dir, std::string &problem);

// One numbered diagnostic of tqcc (number 0: a free-text one).
struct TqccDiagnostic {
    unsigned number = 0;
    long line = 0;
};

// The diagnostics in tqcc's output for the file `name` ("x.c:LINE:Error
// [N] text"); a line that reads as none is a free-text diagnostic when it
// names the file.
std::vector<TqccDiagnostic> tqccDiagnostics(const std::string &output, const std::string &name);

enum class Outcome {
    Agree,           // both accept, or both refuse at one line
    Dialect,         // they differ where the case touches the dialect's own rules
    AcceptedSilently,  // the host refuses, tqcc says nothing
    Refused,         // the host accepts, tqcc reports something
    Unnumbered,      // the host refuses, tqcc answers without a numbered diagnostic
    OtherLine,       // both refuse, tqcc first at another line
};

const char *outcomeText(Outcome outcome);

// tqcc's answer against the host's; the case's dialect warnings are no
// part of the answer.
Outcome compare(const Case &c, const HostVerdict &host, const std::vector<TqccDiagnostic> &tqcc);

// The counts of a run, printed as one summary.
struct Tally {
    long cases = 0;
    long compatible = 0;
    long incompatible = 0;
    std::map<Outcome, long> outcomes;
    std::map<std::string, long> dialect;  // differences by the dialect's rule

    void add(const Case &c, const HostVerdict &host, Outcome outcome);
    long differences() const;
    std::string summary() const;
};

} // namespace compatgen

#endif
