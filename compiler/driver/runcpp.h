// Running the preprocessor tqcpp as a child process.
#ifndef RUNCPP_H
#define RUNCPP_H

#include <string>
#include <vector>

#include "driveroptions.h"

// The preprocessor's path: "tqcpp" in the directory of the running compiler
// (/proc/self/exe), else the first along PATH; when neither has one, the path
// beside the compiler (whose start then fails).
std::string findPreprocessor();

// The argument vector, program path first: "--include" with each directory,
// "--define" with each definition, the source name, "-o" and the
// preprocessed file, "-e" and the error file (the files this run writes
// them to), "-d__Dalvo", "-d__" and the device's name unless compiling for
// the core family, and "-i" with TQCC_INCLUDE when it is set. Each name is
// one argument as it stands.
std::vector<std::string> buildPreprocessorArgs(const std::string &program, const DriverOptions &options,
                                               const std::string &preprocessed, const std::string &errorFile);

// "\n\tPreprocessor command line\n", "\t%s \n" per argument, "\n\n".
void showPreprocessorArgs(const std::vector<std::string> &args);

// Starts args[0] with the arguments (no shell) and waits for it. Returns its
// exit status; the error number when it cannot be started (ENOENT for a
// name without a directory, which is never looked up in the current
// directory); 128 plus the signal number when a signal ended it. A signal
// that ends the compiler meanwhile is passed on to it (signalcleanup.h).
int runPreprocessor(const std::vector<std::string> &args);

#endif
