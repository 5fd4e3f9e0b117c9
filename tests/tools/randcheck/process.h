// Runs a program (argument vector, no shell) in a directory with its output
// captured, and kills it when it runs longer than a time bound (a guard
// against a compiler that hangs, far above the need).
#ifndef RANDCHECK_PROCESS_H
#define RANDCHECK_PROCESS_H

#include <string>
#include <vector>

namespace randcheck {

struct ProcessResult {
    int status = -1;            // exit status; 128 + signal when killed by one
    bool timedOut = false;
    std::string output;         // standard output and error
};

ProcessResult runProcess(const std::vector<std::string> &args, const std::string &dir, int seconds);

} // namespace randcheck

#endif
