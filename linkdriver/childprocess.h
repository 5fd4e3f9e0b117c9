// Finding, starting and waiting for a child program: an argument vector
// straight to the program (no shell: names with blanks or quotes reach it
// unchanged), the environment passed on unchanged. A program is looked for in
// the folder of the running tqlink (the real file, behind any symbolic link),
// then along PATH (never the current folder unless PATH names it); it is
// started and waited for by runChildProgram (coff/support/signalcleanup.h).
#ifndef CHILDPROCESS_H
#define CHILDPROCESS_H

#include <string>
#include <vector>

// The outcome of one child run.
struct ChildRun {
    bool started = false; // the program was found and started
    int error = 0;        // when not started: the system's error number
    int status = 0;       // when started: its exit status, or 128 plus the
                          // number of the signal that ended it
};

// The directory of the running program (from /proc/self/exe), with a
// trailing '/'; empty when the system does not say.
std::string ownDirectory();

// Where a program is looked for, in order: the directory of the running
// program, then each directory of PATH (an empty entry is the current
// directory, as for the shell). The current directory is searched only when
// PATH names it.
std::vector<std::string> programSearchDirs();

// Starts `name` from the first directory of `dirs` where it can be started,
// with `args` as its argument vector (args[0] is its program name) and the
// driver's environment (or `environment`, "NAME=value" entries, when one is
// given), and waits for it. When it starts nowhere, `error` tells why: the
// first reason other than a missing file (such as a file that may not be
// executed), else the missing file.
ChildRun runProgram(const std::string &name, const std::vector<std::string> &args,
                    const std::vector<std::string> &dirs, const std::vector<std::string> *environment = nullptr);

// The driver's environment with the variable set to the value (an entry of
// that name replaced, else one added).
std::vector<std::string> environmentWith(const std::string &name, const std::string &value);

#endif
