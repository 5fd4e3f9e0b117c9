/*
 * Turns what one compilation left behind into a list of fault texts. A hang ends the check at
 * once; otherwise the exit status, the output lines and the file names are gone through in turn,
 * and faults add up. The output lines also settle whether an error was printed, which is then held
 * against the exit status.
 */
#include "verdict.h"

#include <sstream>

namespace tqccmutate {

namespace {

bool contains(const std::string &text, const char *part) { return text.find(part) != std::string::npos; }

// The system's own texts of 152 and 153 (a multiply defined variable or
// function) begin with "-internal-": they are diagnostics of the input.
bool isInputInternal(const std::string &line)
{
    return contains(line, "Fatal [152] -internal- objVariable() - variable '") ||
           contains(line, "Fatal [153] -internal- objFunctionBegin() - function '");
}

// A line that reports nothing wrong with the input.
bool isWarningOrMessage(const std::string &line)
{
    return contains(line, ":Warning [") || contains(line, ":Message [");
}

} // namespace

std::vector<std::string> judge(const Outcome &outcome, const std::string &base)
{
    std::vector<std::string> faults;
    if (outcome.timedOut) {
        faults.push_back("stopped by the hang guard");
        return faults;
    }
    // 255 counts as a plain failing status, not as signal 127; 139 is reported as signal 11.
    if (outcome.status >= 128 && outcome.status != 255)
        faults.push_back("ended by signal " + std::to_string(outcome.status - 128));
    bool errorPrinted = false;
    // The line break keeps an unfinished last line of out from running into the first of err.
    std::istringstream lines(outcome.out + "\n" + outcome.err);
    std::string line;
    while (std::getline(lines, line)) {
        if (line.empty())
            continue;
        if (contains(line, "-internal-") && !isInputInternal(line))
            faults.push_back("internal error: " + line);
        if (contains(line, "Assertion") || contains(line, "Sanitizer") || contains(line, "runtime error") ||
            contains(line, "LeakSanitizer"))
            faults.push_back("failure of the compiler: " + line);
        // Whatever is not marked as a warning or message counts as an error, so even one stray
        // line makes status 0 a fault.
        if (!isWarningOrMessage(line))
            errorPrinted = true;
    }
    if (outcome.status == 0 && errorPrinted)
        faults.push_back("exit status 0 after an error");
    if (outcome.status != 0 && !errorPrinted)
        faults.push_back("exit status " + std::to_string(outcome.status) + " without an error");
    bool object = false;
    for (const std::string &file : outcome.files) {
        // Names are compared whole: with base t, t.o.tmp is left behind, while a missing t.err is
        // no fault.
        if (file == base + ".o")
            object = true;
        else if (file != base + ".c" && file != base + ".err")
            faults.push_back("left behind: " + file);
    }
    if (outcome.status == 0 && !object)
        faults.push_back("no object after success");
    if (outcome.status != 0 && object)
        faults.push_back("an object after failure");
    return faults;
}

} // namespace tqccmutate
