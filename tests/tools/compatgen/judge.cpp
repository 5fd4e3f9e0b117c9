/*
 * Judges each generated case twice, by the host compiler and by tqcc, and classifies how the two
 * answers differ. hostVerdicts joins the cases into one source file, runs the host compiler once
 * and maps each reported line back to its case. tqccDiagnostics parses one tqcc output, and
 * compare sets that list against the matching verdict, both with line numbers counted from the
 * case's first line. The resulting outcome goes to a Tally, whose differences leave out what the
 * dialect explains.
 */
#include "judge.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "hostcheck.h"
#include "process.h"

namespace compatgen {

namespace {

// Counts newline characters, so a last line without one is not counted; a case's text has to end
// in a newline for the next case to start on a line of its own.
long countLines(const std::string &text)
{
    long lines = 0;
    for (char c : text)
        lines += c == '\n' ? 1 : 0;
    return lines;
}

} // namespace

std::vector<HostVerdict> hostVerdicts(const std::string &hostCc, const std::vector<Case> &cases,
                                      const std::string &dir, std::string &problem)
{
    // The cases one after the other: case i holds lines first[i] .. first[i + 1] - 1.
    std::string all;
    // Has one entry more than there are cases, as an end mark: cases of 3 and 2 lines give 1, 4,
    // 6.
    std::vector<long> first;
    for (const Case &c : cases) {
        first.push_back(countLines(all) + 1);
        all += c.text;
    }
    first.push_back(countLines(all) + 1);
    // The line numbers above come from the text before this conversion, so the mapping back holds
    // only while the conversion keeps every line break in place.
    const std::string text = tqccmutate::hostText(all);
    if (text.empty()) {
        problem = "the cases cannot be put in C89 terms";
        return {};
    }
    {
        // The inner block closes the stream, so the file is complete on disk before the compiler
        // reads it.
        std::ofstream out(dir + "/cases.c", std::ios::binary);
        out << text;
    }
    std::vector<std::string> args = {hostCc};
    for (const char *option : tqccmutate::kHostOptions)
        args.push_back(option);
    // Zero lifts the limit on errors; with one, errors in early cases could hide those in later
    // ones, which would then count as accepted.
    args.push_back("-fmax-errors=0");
    args.push_back("cases.c");
    const process_result result = run_process(dir, args, 600);
    // Status 1 is the normal result when some case has errors, so it is no failure of the run.
    if (result.signaled || result.timed_out || (result.status != 0 && result.status != 1)) {
        problem = "the host compiler ended with status " + std::to_string(result.status) + ": " +
                  tqccmutate::firstHostError(result.err);
        return {};
    }

    // Callers take an empty result as failure, so at least one case must be passed in.
    std::vector<HostVerdict> verdicts(cases.size());
    std::istringstream in(result.err + result.out);
    std::string line;
    const std::string prefix = "cases.c:";
    while (std::getline(in, line)) {
        if (line.compare(0, prefix.size(), prefix) != 0 || line.find(": error: ") == std::string::npos)
            continue;
        char *end = nullptr;
        const long at = std::strtol(line.c_str() + prefix.size(), &end, 10);
        // Skips messages that carry the file name but no line number.
        if (end == line.c_str() + prefix.size() || *end != ':')
            continue;
        // The case whose lines hold it.
        size_t i = 0;
        while (i + 1 < first.size() && first[i + 1] <= at)
            ++i;
        // Later errors in a refused case are ignored, as they may only follow from the first.
        if (i >= cases.size() || verdicts[i].refused)
            continue;
        verdicts[i].refused = true;
        verdicts[i].line = at - first[i] + 1;
        // Skips the colon and space, so the message begins with "error: ".
        verdicts[i].message = line.substr(line.find(": error: ") + 2);
    }
    return verdicts;
}

std::vector<TqccDiagnostic> tqccDiagnostics(const std::string &output, const std::string &name)
{
    std::vector<TqccDiagnostic> found;
    std::istringstream in(output);
    std::string line;
    const std::string prefix = name + ":";
    while (std::getline(in, line)) {
        if (line.compare(0, prefix.size(), prefix) != 0)
            continue;
        TqccDiagnostic d;
        char *end = nullptr;
        d.line = std::strtol(line.c_str() + prefix.size(), &end, 10);
        // From "x.c:12:Error [2058] text" this takes 2058; without a bracketed part the number
        // stays 0.
        const size_t open = line.find(" [");
        if (open != std::string::npos && line.find("] ", open) != std::string::npos)
            d.number = static_cast<unsigned>(std::strtoul(line.c_str() + open + 2, nullptr, 10));
        found.push_back(d);
    }
    return found;
}

const char *outcomeText(Outcome outcome)
{
    switch (outcome) {
    case Outcome::Agree:
        return "agree";
    case Outcome::Dialect:
        return "the dialect's own";
    case Outcome::AcceptedSilently:
        return "the host refuses, tqcc accepts silently";
    case Outcome::Refused:
        return "the host accepts, tqcc reports";
    case Outcome::Unnumbered:
        return "the host refuses, tqcc without a numbered diagnostic";
    case Outcome::OtherLine:
        return "both refuse, tqcc at another line";
    }
    return "";
}

Outcome compare(const Case &c, const HostVerdict &host, const std::vector<TqccDiagnostic> &answer)
{
    std::vector<TqccDiagnostic> tqcc;
    for (const TqccDiagnostic &d : answer) {
        if (std::find(c.dialectWarnings.begin(), c.dialectWarnings.end(), d.number) == c.dialectWarnings.end())
            tqcc.push_back(d);
    }
    Outcome outcome = Outcome::Agree;
    if (!host.refused) {
        if (!tqcc.empty())
            outcome = Outcome::Refused;
    } else if (tqcc.empty()) {
        outcome = Outcome::AcceptedSilently;
    } else if (tqcc.front().number == 0) {
        outcome = Outcome::Unnumbered;
    } else if (tqcc.front().line != host.line) {
        outcome = Outcome::OtherLine;
    }
    // A case marked with a dialect rule turns any disagreement into Dialect, whichever kind it
    // was.
    if (outcome != Outcome::Agree && !c.dialect.empty())
        return Outcome::Dialect;
    return outcome;
}

void Tally::add(const Case &c, const HostVerdict &host, Outcome outcome)
{
    ++cases;
    ++(host.refused ? incompatible : compatible);
    // Indexing the map creates a missing count at zero, so only outcomes that occurred have
    // entries.
    ++outcomes[outcome];
    if (outcome == Outcome::Dialect)
        ++dialect[c.dialect];
}

long Tally::differences() const
{
    long n = 0;
    for (const auto &entry : outcomes) {
        if (entry.first != Outcome::Agree && entry.first != Outcome::Dialect)
            n += entry.second;
    }
    return n;
}

std::string Tally::summary() const
{
    std::ostringstream text;
    text << cases << " cases (" << compatible << " that the host accepts, " << incompatible
         << " that it refuses): " << differences() << " differences";
    for (const auto &entry : outcomes) {
        if (entry.first != Outcome::Agree && entry.first != Outcome::Dialect)
            text << "; " << entry.second << " " << outcomeText(entry.first);
    }
    // The dialect's total is printed even when it is zero, followed by a count for each rule.
    long own = 0;
    for (const auto &entry : dialect)
        own += entry.second;
    text << "; " << own << " the dialect's own";
    for (const auto &entry : dialect)
        text << " (" << entry.second << ": " << entry.first << ")";
    return text.str();
}

} // namespace compatgen
