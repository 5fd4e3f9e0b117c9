// One run of the compiler: options, file names, the preprocessor, the phases
// and the totals.
#ifndef COMPILERRUN_H
#define COMPILERRUN_H

// Returns the process exit status: the error count (at most 255), 0 after
// help, version or preprocessing only, 1 when an option stops the run, an
// output would overwrite the source, the error or preprocessed file cannot
// be opened, or a phase is missing from this build; -1 when the device's core
// family is not supported or the preprocessor fails.
int runCompiler(int argc, char **argv);

#endif
