// The temporary files of a compilation. A compiling run writes its
// preprocessed text and its error file under names no other run uses, so
// that runs compiling sources of one base name at the same time (make -j over
// folders that each hold a status.c) never read or remove each other's
// files: the preprocessed file is a temporary of its own, removed at the end
// of every run that compiles, and the error file is written beside its name
// and put in place under it when the run ends. A run that ends before its
// end (an internal assertion ends the program through exit()) leaves neither
// the preprocessed file nor an object; one that a signal ends leaves none
// of its temporaries (the files are made through signalcleanup.h) and the
// error file as it was.
//
// The preprocessed file is made by createTemporary (error 1500 naming it when it
// cannot be made); the preprocessor writes its -e output into the error
// file's temporary too. The preprocessed file goes at the end of the run, also
// when the preprocessor failed.
#ifndef RUNCLEANUP_H
#define RUNCLEANUP_H

#include <string>

// Makes the preprocessed file of a compiling run: "tqcc-BASE-XXXXXX.i" in
// the temporary folder ($TMPDIR, else /tmp), created empty and only readable
// by its owner, BASE the source's base name (at most 40 characters of it).
// Returns its name; when it cannot be made, an empty name, with the name
// tried in `tried` and why in `reason`.
std::string makePreprocessedTemporary(const std::string &base, std::string &tried, std::string &reason);

// Makes the file the error file of that name is written under until the run
// ends: "NAME.tmpXXXXXX" beside it, created empty. Empty when the error file
// is written in place: a device or a pipe, or a folder that takes no new file.
std::string makeErrorFileTemporary(const std::string &errorFile);

// From here until finishRunCleanup the run owns these files (the names are
// copied; an empty or null error temporary means the error file is written
// in place). When the program exits before, the preprocessed file and the
// object are removed, the error file is closed by its own rule (kept only
// when something was counted) and put in place as at the end.
void armRunCleanup(const char *preprocessed, const char *object, const char *errorTemporary = nullptr,
                   const char *errorFile = nullptr);

// The compiler opened the error temporary: from now on its own rule decides
// whether the file stays, even empty (an error counted before it was opened
// keeps it). Before, the temporary holds what the preprocessor wrote, and it
// stays only when that is not nothing.
void noteErrorFileOpened();

// The run ends normally: the preprocessed file is removed, the error file is
// put in place (its temporary renamed to its name when it stays, else the
// file of that name that was there when the run was armed removed; one put
// there meanwhile by another run stays), and the object stays for the run
// to keep or remove.
void finishRunCleanup();

#endif
