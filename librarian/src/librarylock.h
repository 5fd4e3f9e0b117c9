// The hold a librarian's run keeps on a library while it updates it, so that
// runs updating one library at once come out as if one ran after the other:
// each reads the library only after the run before put its own in place.
//
// The lock is an advisory one (flock) on the library file itself, taken
// before the library is read and kept until the run ends, after its result
// replaced the file. A run that waited for it finds the file replaced (the
// result is a new file renamed over the name) and takes the lock again on
// the new one. While there is no library of that name, runs that would make
// it lock the folder it goes into instead, so no lock file is ever made.
// Where the host takes no lock (a file system without them), the run goes
// on without one.
#ifndef LIBRARYLOCK_H
#define LIBRARYLOCK_H

#include <string>

class LibraryLock {
public:
    // Waits until no other run holds the library of that name, then holds it.
    explicit LibraryLock(const std::string &path);
    ~LibraryLock();
    LibraryLock(const LibraryLock &) = delete;
    LibraryLock &operator=(const LibraryLock &) = delete;

private:
    int cDescriptor = -1;  // the locked file or folder, -1 when none
};

#endif
