// What a signal that ends a program must undo first: the temporary files it
// made are removed, and the child program it waits for ends before it.
//
// SIGHUP, SIGINT, SIGPIPE and SIGTERM end every program as they would
// without a handler (the status says which signal ended it), but once the
// program made a temporary or started a child, they do so only after the
// child ended (the signal is passed on to it) and every temporary still
// registered here is removed. A signal that the program inherited as ignored
// stays ignored. The handler does only what a signal handler may (kill,
// waitpid, unlink, sigaction, raise) on names held in storage that the rest
// of the program changes only while these signals are blocked.
#ifndef SIGNALCLEANUP_H
#define SIGNALCLEANUP_H

#include <string>
#include <sys/types.h>

// Creates an empty temporary file of the mkstemps pattern (its six Xs
// replaced, the last suffixLength characters kept after them) with the given
// permission, registered so that a signal that ends the program removes it,
// and so does any other end of the program while it is still registered.
// Returns an open descriptor and the name in `name`; -1 with errno set when
// it cannot be made.
int createTemporary(const std::string &pattern, int suffixLength, mode_t mode, std::string &name);

// Renames the temporary to `final` and forgets it; false with errno set when
// the rename failed (the temporary is then still there and registered).
bool placeTemporary(const std::string &name, const std::string &final);

// Removes the temporary (when there is one of that name) and forgets it.
void removeTemporary(const std::string &name);

// The permission a new file of the program gets: 0666 less the umask.
mode_t newFileMode();

// Starts the program at `path` with the argument vector `argv` (ending with
// a null pointer) and the program's environment, and waits for it. A signal
// that ends this program while the child runs is passed on to the child,
// which ends (and removes its own temporaries) before this program removes
// its own. Returns 0 with the child's wait status in `waitStatus` (-1 when
// none could be had), or posix_spawn's error number when it did not start.
int runChildProgram(const char *path, char *const argv[], int &waitStatus);
// The same with the environment `envp` (ending with a null pointer) in place
// of the program's own.
int runChildProgram(const char *path, char *const argv[], char *const envp[], int &waitStatus);

#endif
