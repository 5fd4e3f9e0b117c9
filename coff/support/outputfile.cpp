// Complete-or-absent output files.
#include "outputfile.h"

#include "signalcleanup.h"
#include "writablecheck.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The outputs whose temporaries exist. Allocated once and never freed: the
// program's end runs discardAll after static objects may have gone.
std::set<OutputFile *> &pendingOutputs()
{
    static std::set<OutputFile *> *const pending = new std::set<OutputFile *>;
    return *pending;
}

void discardAtExit() { OutputFile::discardAll(); }

void watch(OutputFile *file)
{
    static const bool registered = std::atexit(discardAtExit) == 0;
    (void)registered;
    pendingOutputs().insert(file);
}

void unwatch(OutputFile *file) { pendingOutputs().erase(file); }

} // namespace

OutputFile::OutputFile(const std::string &target) : cTarget(target), cFinal(target) {}

void OutputFile::discardAll()
{
    std::set<OutputFile *> &pending = pendingOutputs();
    while (!pending.empty())
        (*pending.begin())->discard();
}

OutputFile::~OutputFile()
{
    if (cOpen || cFinished)
        discard();
    unwatch(this);
}

void OutputFile::noteFailure(int error)
{
    cFailure = error != 0 ? std::string(" ") + std::strerror(error) + "." : std::string();
}

bool OutputFile::open()
{
    cFailure.clear();
    if (cOpen || cTarget.empty())
        return false;
    struct stat st;
    mode_t mode;
    cFinal = outputFinalName(cTarget);
    if (stat(cFinal.c_str(), &st) == 0) {
        if (!S_ISREG(st.st_mode)) {
            // A device or a pipe: there is nothing to replace, write in place.
            errno = 0;
            cStream.open(cFinal, std::ios::binary | std::ios::out | std::ios::trunc);
            cOpen = cStream.is_open();
            if (!cOpen)
                noteFailure(errno);
            return cOpen;
        }
        mode = st.st_mode & 07777;
    } else {
        mode = newFileMode();
    }
    // A signal that ends the program removes the temporary.
    const int fd = createTemporary(outputTemporaryPattern(cFinal), 0, mode, cTemporary);
    if (fd < 0) {
        noteFailure(errno);
        return false;
    }
    close(fd);
    watch(this);
    errno = 0;
    cStream.open(cTemporary, std::ios::binary | std::ios::out | std::ios::trunc);
    if (!cStream.is_open()) {
        const int error = errno;
        discard();
        noteFailure(error);
        return false;
    }
    cOpen = true;
    return true;
}

bool OutputFile::finish()
{
    if (!cOpen)
        return false;
    errno = 0;
    cStream.flush();
    const bool written = static_cast<bool>(cStream);
    cStream.close();
    cOpen = false;
    if (!written || cStream.fail()) {
        const int error = errno;
        discard();
        noteFailure(error);
        return false;
    }
    cFinished = true;
    return true;
}

bool OutputFile::commit()
{
    if (!cFinished && !finish())
        return false;
    cFinished = false;
    if (cTemporary.empty())
        return true;
    if (!placeTemporary(cTemporary, cFinal)) {
        const int error = errno;
        discard();
        noteFailure(error);
        return false;
    }
    cTemporary.clear();
    unwatch(this);
    return true;
}

void OutputFile::discard()
{
    if (cStream.is_open())
        cStream.close();
    cOpen = false;
    cFinished = false;
    if (!cTemporary.empty()) {
        removeTemporary(cTemporary);
        cTemporary.clear();
    }
    unwatch(this);
}

std::string OutputFile::unwritableReason(const std::string &target)
{
    return outputUnwritableReason(target);
}
