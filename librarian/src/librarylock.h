// The hold a librarian's run keeps on a library while it updates it, so that
// runs updating one library at once come out as if one ran after the other:
// each reads the library only after the run before put its own in place.
//
// What is held is the file that the run's library output (an OutputFile,
// which resolves the name once) replaces: where a symbolic link leads, not
// the link. The lock is an advisory one (flock), taken on that file before
// it is read and kept until the run ends, after its result replaced the
// file; the run reads the library through the descriptor it locked. While
// there is no library there, runs that would make it lock the folder it
// goes into instead, so no lock file is ever made. Where the host takes no
// lock (a file system without them), the run goes on without one.
//
// hold() never loops (but for a wait that a signal interrupted, taken up
// again): it tells when the name no longer leads to the file the output was
// resolved to, because another run put its library there while this one
// waited. The caller then resolves the name again and holds anew, a bounded
// number of times (kHoldAttempts): each new try follows another run's
// result put in place, or a name that changes under the run (a link into
// /proc/self), which the bound ends.
#ifndef LIBRARYLOCK_H
#define LIBRARYLOCK_H

#include <string>

class OutputFile;

class LibraryLock {
public:
    enum class Hold {
        Held,        // held (or the host takes no lock): go on
        Moved,       // the name leads elsewhere now: resolve it again
        NotRegular,  // it leads to something that is no file (a folder, a
                     // device, a pipe): refuse the library
    };

    // How many times a run resolves its library's name and holds it before
    // it gives up.
    static const int kHoldAttempts = 1000;

    LibraryLock() = default;
    ~LibraryLock();
    LibraryLock(const LibraryLock &) = delete;
    LibraryLock &operator=(const LibraryLock &) = delete;

    // Waits until no other run holds the file `library` replaces, then
    // holds it. While there is none, a run that `makes` the library holds
    // its folder; another holds nothing (it has nothing to read). Anything
    // held before is let go first.
    Hold hold(const OutputFile &library, bool makes);

    // The library file held, open for reading: -1 when there is none (no
    // library yet, or one that the run may not read).
    int descriptor() const { return cFile; }
    // After NotRegular, why: " It is a folder." or " It is not a regular
    // file.", to complete the message that the library cannot be opened.
    const std::string &refusal() const { return cRefusal; }

private:
    int cFile = -1;    // the library file, -1 when none
    int cFolder = -1;  // the locked folder while there is no library, -1 when none
    std::string cRefusal;

    Hold refuse(const std::string &reason);

    void release();
};

#endif
