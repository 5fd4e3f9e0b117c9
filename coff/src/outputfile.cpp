// Complete-or-absent output files.
#include "outputfile.h"

#include "writablecheck.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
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

// The pattern of the temporary for mkstemp: the final name and a suffix, in
// the same folder; where that would pass the longest file name the folder
// takes, the final name's part is shortened (the temporary only has to be
// unique, which mkstemp sees to).
std::string temporaryPattern(const std::string &final)
{
    const std::string suffix = ".tmpXXXXXX";
    const std::size_t slash = final.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : final.substr(0, slash);
    const std::string head = slash == std::string::npos ? std::string() : final.substr(0, slash + 1);
    std::string base = slash == std::string::npos ? final : final.substr(slash + 1);
    const std::size_t max = outputNameMax(folder);
    if (base.size() + suffix.size() > max)
        base.resize(max > suffix.size() ? max - suffix.size() : 0);
    return head + base + suffix;
}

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
        const mode_t mask = umask(0);
        umask(mask);
        mode = 0666 & ~mask;
    }
    const std::string pattern = temporaryPattern(cFinal);
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    const int fd = mkstemp(name.data());
    if (fd < 0) {
        noteFailure(errno);
        return false;
    }
    fchmod(fd, mode);
    close(fd);
    cTemporary = name.data();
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
    if (std::rename(cTemporary.c_str(), cFinal.c_str()) != 0) {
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
        std::remove(cTemporary.c_str());
        cTemporary.clear();
    }
    unwatch(this);
}

std::string OutputFile::unwritableReason(const std::string &target)
{
    return outputUnwritableReason(target);
}
