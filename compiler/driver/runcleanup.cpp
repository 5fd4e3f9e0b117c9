// The temporary files of a compilation, of names no other run uses, removed
// or put in place however the run ends.
#include "runcleanup.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "cerror.h"
#include "driver.h"
#include "signalcleanup.h"
#include "writablecheck.h"

namespace {

struct RunFiles {
    bool armed = false;
    bool handlerInstalled = false;
    bool errorFileOpened = false;
    std::string preprocessed;
    std::string object;
    std::string errorTemporary;  // empty: the error file is written in place
    std::string errorFile;
    // The error file that was there when the run began: what the run removes
    // when it shows nothing. A file of that name put in place meanwhile is
    // another run's, compiling a source of the same base name, and stays.
    bool earlierErrorFile = false;
    dev_t earlierDevice = 0;
    ino_t earlierInode = 0;
};

// Made before the exit handler is installed, so destroyed after it ran.
RunFiles &runFiles()
{
    static RunFiles files;
    return files;
}

bool isRegularOrAbsent(const std::string &name)
{
    struct stat info;
    if (stat(name.c_str(), &info) != 0)
        return true;
    return S_ISREG(info.st_mode);
}

// The size of the file, -1 when there is none.
long long fileSize(const std::string &name)
{
    struct stat info;
    if (stat(name.c_str(), &info) != 0)
        return -1;
    return static_cast<long long>(info.st_size);
}

// Creates the file of the template (its Xs replaced), empty, with the
// permission given, registered so that a signal that ends the program
// removes it. Returns the name, empty when it cannot be made (errno says
// why).
std::string createUnique(const std::string &pattern, int suffixLength, mode_t mode)
{
    std::string name;
    const int fd = createTemporary(pattern, suffixLength, mode, name);
    if (fd < 0)
        return std::string();
    close(fd);
    return name;
}

// Puts the error file in place: its temporary becomes the file when it
// stays (the compiler's rule kept it, or the preprocessor wrote into it);
// else the temporary goes, and the file of that name that was there when
// the run began with it, so that no earlier run's diagnostics seem to be
// this run's.
void placeErrorFile(RunFiles &files)
{
    if (files.errorTemporary.empty())
        return;
    const long long size = fileSize(files.errorTemporary);
    const bool stays = size > 0 || (size == 0 && files.errorFileOpened);
    if (stays && placeTemporary(files.errorTemporary, files.errorFile)) {
        files.errorTemporary.clear();
        return;
    }
    removeTemporary(files.errorTemporary);
    files.errorTemporary.clear();
    struct stat info;
    if (files.earlierErrorFile && lstat(files.errorFile.c_str(), &info) == 0 && info.st_dev == files.earlierDevice &&
        info.st_ino == files.earlierInode)
        removeOutputFile(files.errorFile.c_str());
}

void removeUnfinishedRun()
{
    RunFiles &files = runFiles();
    if (!files.armed)
        return;
    files.armed = false;
    closeErrorFile();
    removeTemporary(files.preprocessed);
    removeOutputFile(files.object.c_str());
    placeErrorFile(files);
}

} // namespace

std::string makePreprocessedTemporary(const std::string &base, std::string &tried, std::string &reason)
{
    const char *folder = std::getenv("TMPDIR");
    std::string directory = folder != nullptr && folder[0] != '\0' ? folder : "/tmp";
    if (directory.size() > 1 && directory.back() == '/')
        directory.pop_back();
    // The base name only helps a person tell whose file it is; a long one
    // would not fit a file name with the rest.
    tried = directory + "/tqcc-" + base.substr(0, 40) + "-XXXXXX.i";
    const std::string name = createUnique(tried, 2, 0600);
    if (name.empty()) {
        const int error = errno;
        reason = outputUnwritableReason(tried);
        if (reason.empty()) {
            reason = std::strerror(error);
            reason += ".";
        }
    }
    return name;
}

std::string makeErrorFileTemporary(const std::string &errorFile)
{
    if (errorFile.empty() || !isRegularOrAbsent(errorFile))
        return std::string();
    // A folder that takes no new file but holds a writable error file: the
    // file is written in place, as the check before the run allowed.
    return createUnique(outputTemporaryPattern(errorFile), 0, newFileMode());
}

void armRunCleanup(const char *preprocessed, const char *object, const char *errorTemporary, const char *errorFile)
{
    RunFiles &files = runFiles();
    files.preprocessed = preprocessed != nullptr ? preprocessed : "";
    files.object = object != nullptr ? object : "";
    files.errorTemporary = errorTemporary != nullptr ? errorTemporary : "";
    files.errorFile = errorFile != nullptr ? errorFile : "";
    if (files.errorFile.empty())
        files.errorTemporary.clear();
    struct stat info;
    files.earlierErrorFile = !files.errorTemporary.empty() && lstat(files.errorFile.c_str(), &info) == 0;
    files.earlierDevice = files.earlierErrorFile ? info.st_dev : 0;
    files.earlierInode = files.earlierErrorFile ? info.st_ino : 0;
    files.errorFileOpened = false;
    files.armed = true;
    if (!files.handlerInstalled && std::atexit(removeUnfinishedRun) == 0)
        files.handlerInstalled = true;
}

void noteErrorFileOpened()
{
    runFiles().errorFileOpened = true;
}

void finishRunCleanup()
{
    RunFiles &files = runFiles();
    if (!files.armed)
        return;
    files.armed = false;
    removeTemporary(files.preprocessed);
    placeErrorFile(files);
}
