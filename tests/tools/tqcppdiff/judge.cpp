// Judging a program's answers (see judge.h).
#include "judge.h"

#include "ctokens.h"
#include "driver.h"
#include "process.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Runs the host preprocessor and tqcpp on the same program and turns the two answers into a
// verdict. judge_answers writes the files, collects both results and tests them in a fixed order:
// host failure, then hang, crash and odd status of tqcpp, then the comparison that fits the host's
// answer. A program the host takes without complaint must give equal tokens; one it refuses must
// be refused by tqcpp at a matching place. judge_program adds a signature where none was set. The
// programs go into the scratch directory, which both runs use as their working directory.
const int LIMIT_SECONDS = 120;

struct place {
    std::string file;
    long line;
};

// Places of the diagnostics a run printed: lines "FILE:LINE: ..." (tqcpp) or
// "FILE:LINE:COLUMN: error: ..." (the host); with kind given, only the host's
// lines of that kind ("error", "warning" or "note").
std::vector<place> diagnostics(const std::string &err, const char *kind)
{
    std::vector<place> places;
    size_t pos = 0;
    while (pos < err.size()) {
        size_t end = err.find('\n', pos);
        // The last line may lack its newline.
        if (end == std::string::npos)
            end = err.size();
        std::string line = err.substr(pos, end - pos);
        pos = end + 1;
        size_t colon = line.find(':');
        while (colon != std::string::npos) {
            size_t digits = colon + 1;
            while (digits < line.size() && line[digits] >= '0' && line[digits] <= '9')
                ++digits;
            if (digits > colon + 1 && digits < line.size() && line[digits] == ':')
                break;
            colon = line.find(':', colon + 1);
        }
        if (colon == std::string::npos)
            continue;
        if (kind && line.find(std::string(": ") + kind + ":") == std::string::npos)
            continue;
        places.push_back(place{line.substr(0, colon), std::strtol(line.c_str() + colon + 1, nullptr, 10)});
    }
    return places;
}

bool contains(const std::string &text, const char *what) { return text.find(what) != std::string::npos; }

std::string describe(const ctoken &t) { return "'" + t.text + "' at " + t.file + ":" + std::to_string(t.line); }

// The first difference between the token streams ("" when none), and its
// signature.
std::string token_difference(const std::string &ours, const std::string &theirs, std::string &signature)
{
    // Tokens are compared by text, file and line, so blanks between them do not count but a token
    // on the wrong line does.
    std::vector<ctoken> a = c_tokens(ours);
    std::vector<ctoken> b = c_tokens(theirs);
    for (size_t i = 0; i < a.size() && i < b.size(); ++i)
        if (a[i].text != b[i].text || a[i].file != b[i].file || a[i].line != b[i].line) {
            // Leaves out the token's index and place, so that the same disagreement in different
            // programs gets the same signature. A token foo that differs only in its line gives
            // "foo|foo|line".
            signature = a[i].text + "|" + b[i].text + (a[i].file != b[i].file ? "|file" : "") +
                        (a[i].line != b[i].line ? "|line" : "");
            return "token " + std::to_string(i) + ": tqcpp " + describe(a[i]) + ", host " + describe(b[i]);
        }
    if (a.size() != b.size()) {
        // Here the shorter stream is a prefix of the longer, so the first extra token has the
        // shorter one's length as its index: with 5 and 3 tokens it is number 3, counted from 0.
        const ctoken &extra = a.size() > b.size() ? a[b.size()] : b[a.size()];
        signature = (a.size() > b.size() ? "tqcpp+" : "host+") + extra.text;
        return "token counts " + std::to_string(a.size()) + " (tqcpp) and " + std::to_string(b.size()) +
               " (host); first extra " + describe(extra);
    }
    return "";
}

// Takes over f and closes it; the caller must not use it again.
std::string read_back(FILE *f)
{
    std::fflush(f);
    std::rewind(f);
    std::ostringstream text;
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
        text.write(buf, static_cast<std::streamsize>(n));
    std::fclose(f);
    return text.str();
}

// tqcpp run in this process, in the directory dir.
process_result run_tqcpp_here(const std::string &dir, const std::vector<std::string> &args)
{
    // The working directory belongs to the whole process, so it is changed only for the run and
    // then restored. Relative names such as d/NAME then mean the same as in a separate tqcpp
    // process, and diagnostics spell them alike.
    process_result result;
    char old_dir[4096];
    if (!getcwd(old_dir, sizeof old_dir) || chdir(dir.c_str()) != 0) {
        result.err = "cannot enter " + dir;
        return result;
    }
    FILE *in = std::tmpfile();
    FILE *out = std::tmpfile();
    FILE *err = std::tmpfile();
    std::vector<const char *> argv = {"tqcpp"};
    for (const std::string &a : args)
        argv.push_back(a.c_str());
    // argv ends with a null pointer, as main's does, and the count passed leaves it out.
    argv.push_back(nullptr);
    int status = tqcpp_run(static_cast<int>(argv.size() - 1), argv.data(), tqcpp_streams{in, out, err});
    // Cuts the status to a byte as a process exit does, so a return of -1 becomes 255, which
    // judge_answers accepts as a refusal.
    result.status = status & 0xFF;
    // Only in is closed here; read_back closes the other two.
    std::fclose(in);
    result.out = read_back(out);
    result.err = read_back(err);
    // The text added to err makes a run with status 0 fail the later check that success is silent,
    // so the problem does not pass unnoticed.
    if (chdir(old_dir) != 0)
        result.err += "cannot return to " + std::string(old_dir);
    return result;
}

void write_program(const std::string &dir, const pp_program &program)
{
    // The result is not needed: the directory normally exists from the program before.
    mkdir((dir + "/d").c_str(), 0755);
    for (const source_file &f : program.files) {
        // Binary mode keeps line ends and splices exactly as generated.
        std::ofstream out(dir + "/d/" + f.name, std::ios::binary | std::ios::trunc);
        out << f.text;
    }
}

} // namespace

namespace {

judgement judge_answers(const judge_setup &setup, const pp_program &program)
{
    judgement j;
    write_program(setup.scratch, program);
    // Both preprocessors get this same relative name, since files are compared by their spelling
    // in tokens and diagnostics.
    const std::string main = "d/" + program.files[0].name;
    std::vector<std::string> host = setup.host;
    host.push_back(main);
    process_result theirs = run_process(setup.scratch, host, LIMIT_SECONDS);
    // Without a path to a tqcpp program it runs inside this process. That run has no time limit,
    // and a crash in it ends the judge too.
    process_result ours = setup.tqcpp.empty() ? run_tqcpp_here(setup.scratch, {main, "-i", "d"})
                                              : run_process(setup.scratch, {setup.tqcpp, main, "-i", "d"}, LIMIT_SECONDS);

    // Comes first because without a usable answer from the host there is nothing to measure tqcpp
    // against. Statuses 0 and 1 are its ordinary answers.
    if (theirs.signaled || theirs.timed_out || theirs.status > 1 || theirs.status < 0) {
        j.verdict = "host-failed";
        j.detail = "the host preprocessor ended with " + std::to_string(theirs.status) + ": " + theirs.err;
        return j;
    }
    std::vector<place> errors = diagnostics(theirs.err, "error");
    // An error message counts as a refusal even with status 0. After a mere warning neither
    // comparison below applies, and only the checks on how tqcpp ended can change the verdict.
    if (theirs.status != 0 || !errors.empty())
        j.host = host_answer::refused;
    else if (!diagnostics(theirs.err, "warning").empty())
        j.host = host_answer::warned;

    // Tested before signaled, so a run that exceeded its time counts as a hang even if a signal
    // ended it.
    if (ours.timed_out) {
        j.verdict = "tqcpp-hang";
        return j;
    }
    // The text is searched as well because a sanitizer may end the program with a status that
    // looks like a refusal. "ssertion" matches with a capital or a small a.
    if (ours.signaled || contains(ours.err, "Sanitizer") || contains(ours.err, "runtime error") ||
        contains(ours.err, "ssertion")) {
        j.verdict = "tqcpp-crash";
        j.detail = "status " + std::to_string(ours.status) + ": " + ours.err;
        return j;
    }
    if (ours.status != 0 && ours.status != 1 && ours.status != 255) {
        j.verdict = "tqcpp-status";
        j.detail = "status " + std::to_string(ours.status);
        return j;
    }
    // Success must be silent and a refusal must say something; either one alone is a mismatch.
    if ((ours.status == 0) != ours.err.empty()) {
        j.verdict = "tqcpp-status";
        j.detail = "status " + std::to_string(ours.status) + " with the messages: '" + ours.err + "'";
        return j;
    }
    if (j.host == host_answer::clean) {
        if (ours.status != 0) {
            j.verdict = "valid-refused";
            j.detail = ours.err;
            return j;
        }
        std::string signature;
        std::string d = token_difference(ours.out, theirs.out, signature);
        if (!d.empty()) {
            j.verdict = "tokens-differ";
            j.detail = d;
            j.signature = j.verdict + ":" + signature;
        }
        return j;
    }
    if (j.host == host_answer::refused) {
        if (ours.status == 0) {
            j.verdict = "invalid-accepted";
            j.detail = "the host says: " + theirs.err;
            return j;
        }
        // The reference keeps the temporary alive when the host refused without a line marked
        // error.
        const place &first = errors.empty() ? place{"", 0} : errors[0];
        // Where the host's first error arises in a macro's expansion, it
        // names the line of the macro's definition and then, in notes, the
        // places of the expansion: tqcpp names the place where the macro is
        // used.
        std::vector<place> notes;
        // Cuts the text from the first error up to the second, so that notes of later errors do
        // not count as places of the first. With no second error it runs to the end.
        size_t at = theirs.err.find(": error: ");
        size_t next = at == std::string::npos ? at : theirs.err.find(": error: ", at + 1);
        if (at != std::string::npos)
            for (const place &p : diagnostics(theirs.err.substr(at, next == std::string::npos ? next : next - at), "note"))
                notes.push_back(p);
        // The host places a wrong argument count at the call's closing
        // parenthesis, tqcpp at its name: a line of the call before it will do.
        bool count = contains(theirs.err, "arguments, but takes") || contains(theirs.err, "requires");
        // With no place from the host to compare, the refusal alone is enough.
        bool found = errors.empty();
        // tqcpp may refuse first where the host only warned (a definition
        // that differs, which the host takes and tqcpp does not).
        std::vector<place> ours_places = diagnostics(ours.err, nullptr);
        // Only tqcpp's first message may match a warning; a later one would not show that it
        // stopped there first.
        for (const place &w : diagnostics(theirs.err, "warning"))
            if (!ours_places.empty() && ours_places[0].file == w.file && ours_places[0].line == w.line)
                found = true;
        for (const place &p : ours_places) {
            if (p.file == first.file && (p.line == first.line || (count && p.line < first.line)))
                found = true;
            for (const place &n : notes)
                if (p.file == n.file && p.line == n.line)
                    found = true;
        }
        // A call left open at the end of a file: the host names the place of
        // the last token read.
        if (contains(theirs.err, "unterminated argument list") && contains(ours.err, "end of file in"))
            found = true;
        if (!found) {
            j.verdict = "error-elsewhere";
            size_t text = theirs.err.find(": error: ");
            if (text != std::string::npos)
                j.signature += ":" + theirs.err.substr(text, theirs.err.find('\n', text) - text);
            j.detail = "host's first error at " + first.file + ":" + std::to_string(first.line) + "; tqcpp says: " +
                       ours.err + "the host says: " + theirs.err;
        }
    }
    return j;
}

} // namespace

judgement judge_program(const judge_setup &setup, const pp_program &program)
{
    judgement j = judge_answers(setup, program);
    // Done here once because judge_answers returns from many places; those that set no signature
    // are grouped by verdict alone.
    if (j.signature.empty())
        j.signature = j.verdict;
    return j;
}
