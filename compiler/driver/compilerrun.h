// One run of the compiler: options, file names, the preprocessor, the phases
// and the totals.
//
// The object <base>.o and the error file <base>.err go to the current folder
// unless -fo= or -fe= name them; the preprocessed file is <base>.i only with
// -e (else a temporary, runfiles.h). Before the preprocessor runs, each
// output must be writable (an empty name, a folder, a missing folder, a
// folder that takes no new file: 1500 naming it and why, from
// OutputFile::unwritableReason, without a line, status 1) and none may be
// another output or the source; after it, before anything is written or
// removed, none may be a file the preprocessor read (its line markers): a
// refusal names both and changes nothing. A device or pipe is taken as it
// is; no file is made or opened under an output's name to find out.
#ifndef COMPILERRUN_H
#define COMPILERRUN_H

// Returns the process exit status: the error count (at most 255), 0 after
// help, version or preprocessing only, 1 when an option stops the run, an
// output would replace a file the run reads or another output, an output
// cannot be written, or a phase is missing from this build; -1 when the
// device's core family is not supported or the preprocessor fails.
int runCompiler(int argc, char **argv);

#endif
