// The librarian's lock on a library it updates.
#include "librarylock.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "libraryinput.h"
#include "outputfile.h"

namespace {

// The folder a file of that name is in.
std::string folderOf(const std::string &path)
{
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// An exclusive lock on the open file; false when the host takes none. The
// wait is taken up again only when a signal interrupted it.
bool lockExclusive(int descriptor)
{
    while (flock(descriptor, LOCK_EX) != 0) {
        if (errno != EINTR)
            return false;
    }
    return true;
}

const char *notAFile(const struct stat &st)
{
    return S_ISDIR(st.st_mode) ? " It is a folder." : " It is not a regular file.";
}

} // namespace

LibraryLock::~LibraryLock()
{
    release();
}

void LibraryLock::release()
{
    if (cFile >= 0)
        close(cFile);
    if (cFolder >= 0)
        close(cFolder);
    cFile = -1;
    cFolder = -1;
}

LibraryLock::Hold LibraryLock::refuse(const std::string &reason)
{
    release();
    cRefusal = reason;
    return Hold::NotRegular;
}

LibraryLock::Hold LibraryLock::hold(const OutputFile &library, bool makes)
{
    release();
    cRefusal.clear();
    const std::string &final = library.finalName();
    if (library.inPlace())
        return refuse(" It is not a regular file.");

    if (library.replaced().known) {
        // Opened without waiting: should the name have come to lead to a
        // pipe, no writer is waited for.
        const LibraryInput input = openLibrary(final);
        if (!input.reason.empty())
            return refuse(input.reason);
        if (input.fd < 0) {
            // Gone since it was resolved: look again. A library the run may
            // not read is not held; a command that reads it says so.
            return input.error == ENOENT ? Hold::Moved : Hold::Held;
        }
        cFile = input.fd;
        if (fileIdOfDescriptor(cFile) != library.replaced()) {
            release();
            return Hold::Moved;
        }
        if (!lockExclusive(cFile))
            return Hold::Held;
        // The run that held it before may have put its library in its place.
        if (fileIdOf(final) == library.replaced())
            return Hold::Held;
        release();
        return Hold::Moved;
    }

    // No library there yet: its folder, until one is there.
    struct stat st;
    if (stat(final.c_str(), &st) == 0)
        return S_ISREG(st.st_mode) ? Hold::Moved : refuse(notAFile(st));
    if (!makes)
        return Hold::Held;
    const int folder = open(folderOf(final).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0)
        return Hold::Held;  // the command says why nothing can be written there
    if (!lockExclusive(folder)) {
        close(folder);
        return Hold::Held;
    }
    cFolder = folder;
    if (stat(final.c_str(), &st) != 0)
        return Hold::Held;
    // Something is there now: another run's library, or a name that leads
    // elsewhere each time it is looked at.
    release();
    return Hold::Moved;
}
