// The verdict of tqccmutate on one compilation of a mutant.
#ifndef TQCCMUTATE_VERDICT_H
#define TQCCMUTATE_VERDICT_H

#include <string>
#include <vector>

namespace tqccmutate {

// What a compilation of <base>.c left: its exit status (128 + the signal
// when a signal ended it), whether the hang guard stopped it, its output and
// the names of the files in its directory afterwards.
struct Outcome {
    int status = 0;
    bool timedOut = false;
    std::string out;
    std::string err;
    std::vector<std::string> files;
};

// The faults of the outcome, empty when it is sound: no hang, no signal, no
// internal error or assertion or sanitizer report, exit status 0 exactly
// when no error was printed (warnings and messages aside), an object after
// success and none after failure, and no other file left than the source,
// the object and the error file.
std::vector<std::string> judge(const Outcome &outcome, const std::string &base);

} // namespace tqccmutate

#endif
