// Runs a program in a directory with its output captured.
#ifndef TQCPPDIFF_PROCESS_H
#define TQCPPDIFF_PROCESS_H

#include <string>
#include <vector>

struct process_result {
    int status = -1;       // the exit status; 128 + the signal when a signal ended it
    bool signaled = false;
    bool timed_out = false;
    std::string out;
    std::string err;
};

// Runs args[0] (looked up along PATH when it has no '/') in dir; a run
// longer than limit_seconds is killed (a guard against a hang only).
process_result run_process(const std::string &dir, const std::vector<std::string> &args, int limit_seconds);

#endif
