// The temporary files of a compilation: the preprocessed file goes at the end
// of every run that compiles, and a run that ends before its end (an internal
// assertion ends the program through exit()) leaves neither it nor an object.
#ifndef RUNCLEANUP_H
#define RUNCLEANUP_H

// From here until finishRunCleanup the run owns these files: when the
// program exits before, both are removed and the error file is closed by its
// own rule (kept only when something was counted). The names are copied.
void armRunCleanup(const char *preprocessed, const char *object);

// The run ends normally: the preprocessed file is removed, the object stays
// for the run to keep or remove.
void finishRunCleanup();

#endif
