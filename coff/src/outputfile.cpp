// Complete-or-absent output files.
#include "outputfile.h"

#include "writablecheck.h"

#include <cstdio>
#include <cstdlib>
#include <set>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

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

bool OutputFile::open()
{
    if (cOpen || cTarget.empty())
        return false;
    struct stat st;
    mode_t mode;
    cFinal = outputFinalName(cTarget);
    if (stat(cFinal.c_str(), &st) == 0) {
        if (!S_ISREG(st.st_mode)) {
            // A device or a pipe: there is nothing to replace, write in place.
            cStream.open(cFinal, std::ios::binary | std::ios::out | std::ios::trunc);
            cOpen = cStream.is_open();
            return cOpen;
        }
        mode = st.st_mode & 07777;
    } else {
        const mode_t mask = umask(0);
        umask(mask);
        mode = 0666 & ~mask;
    }
    std::vector<char> name(cFinal.begin(), cFinal.end());
    const std::string suffix = ".tmpXXXXXX";
    name.insert(name.end(), suffix.begin(), suffix.end());
    name.push_back('\0');
    const int fd = mkstemp(name.data());
    if (fd < 0)
        return false;
    fchmod(fd, mode);
    close(fd);
    cTemporary = name.data();
    watch(this);
    cStream.open(cTemporary, std::ios::binary | std::ios::out | std::ios::trunc);
    if (!cStream.is_open()) {
        discard();
        return false;
    }
    cOpen = true;
    return true;
}

bool OutputFile::finish()
{
    if (!cOpen)
        return false;
    cStream.flush();
    const bool written = static_cast<bool>(cStream);
    cStream.close();
    cOpen = false;
    if (!written || cStream.fail()) {
        discard();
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
    if (std::rename(cTemporary.c_str(), cFinal.c_str()) != 0) {
        discard();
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
        std::remove(cTemporary.c_str());
        cTemporary.clear();
    }
    unwatch(this);
}

std::string OutputFile::unwritableReason(const std::string &target)
{
    return outputUnwritableReason(target);
}
