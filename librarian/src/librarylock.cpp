// The librarian's lock on a library it updates.
#include "librarylock.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The folder a file of that name is in.
std::string folderOf(const std::string &path)
{
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// An exclusive lock on the open file; false when the host takes none.
bool lockExclusive(int descriptor)
{
    while (flock(descriptor, LOCK_EX) != 0) {
        if (errno != EINTR)
            return false;
    }
    return true;
}

} // namespace

LibraryLock::LibraryLock(const std::string &path)
{
    for (;;) {
        // Never waits on a pipe's writer: only a regular file is locked.
        const int file = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (file >= 0) {
            struct stat held;
            if (fstat(file, &held) != 0 || !S_ISREG(held.st_mode) || !lockExclusive(file)) {
                close(file);
                return;
            }
            // The run that held it may have put a new library in its place:
            // then the lock that counts is the new file's.
            struct stat now;
            if (stat(path.c_str(), &now) == 0 && now.st_dev == held.st_dev && now.st_ino == held.st_ino) {
                cDescriptor = file;
                return;
            }
            close(file);
            continue;
        }
        if (errno != ENOENT)
            return;  // the command reports why the library cannot be read
        // No library yet: its folder, until one is there.
        const int folder = open(folderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (folder < 0)
            return;
        if (!lockExclusive(folder)) {
            close(folder);
            return;
        }
        struct stat now;
        if (stat(path.c_str(), &now) != 0 && errno == ENOENT) {
            cDescriptor = folder;
            return;
        }
        close(folder);
    }
}

LibraryLock::~LibraryLock()
{
    if (cDescriptor >= 0)
        close(cDescriptor);
}
