// One run of the compiler: options, file names, the preprocessor, the phases
// and the totals.
//
// The object <base>.o and the error file <base>.err go to the current folder
// unless -fo= or -fe= name them; the preprocessed file is <base>.i only with
// -e (else a temporary, runcleanup.h). Before the preprocessor runs, no
// output may name the source or another output, and each must be writable
// (an empty name, a folder, a missing folder: 1500 naming it and why, from
// outputUnwritableReason, without a line, status 1). A device or pipe is
// taken as it is; no file is made or opened under an output's name to find
// out, so another run making that file meanwhile changes nothing; an existing
// file is only written in place, so its own permission counts ("It is
// read-only.") in a folder that takes no new file.
#ifndef COMPILERRUN_H
#define COMPILERRUN_H

// Returns the process exit status: the error count (at most 255), 0 after
// help, version or preprocessing only, 1 when an option stops the run, an
// output would overwrite the source, the error or preprocessed file cannot
// be opened, or a phase is missing from this build; -1 when the device's core
// family is not supported or the preprocessor fails.
int runCompiler(int argc, char **argv);

#endif
