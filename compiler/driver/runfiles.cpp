// The files of one compilation, put in place or dropped when the run has
// decided, however it ends.
#include "runfiles.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "cerror.h"
#include "driver.h"
#include "signalcleanup.h"
#include "writablecheck.h"

namespace {

// The run whose files an exit() in the middle settles.
RunFiles *sArmed = nullptr;

// Error 1500 about a file of the run, raised on the way out (the run ends
// anyway, so reaching the error limit changes nothing).
void raiseAboutFile(const std::string &name, const std::string &reason)
{
    try {
        cerrorFile(1500, reason.c_str(), name.c_str());
    } catch (const ErrorJump &) {
    }
}

} // namespace

std::string failureReason(const OutputFile &output)
{
    const std::string &note = output.failureNote();
    return !note.empty() && note[0] == ' ' ? note.substr(1) : note;
}

void endArmedRunAtExit()
{
    RunFiles *run = sArmed;
    sArmed = nullptr;
    if (run != nullptr)
        run->endAtExit();
}

std::string makePreprocessedTemporary(const std::string &base, std::string &tried, std::string &reason)
{
    const char *folder = std::getenv("TMPDIR");
    std::string directory = folder != nullptr && folder[0] != '\0' ? folder : "/tmp";
    if (directory.size() > 1 && directory.back() == '/')
        directory.pop_back();
    // The base name only helps a person tell whose file it is; a long one
    // would not fit a file name with the rest.
    tried = directory + "/tqcc-" + base.substr(0, 40) + "-XXXXXX.i";
    std::string name;
    const int fd = createTemporary(tried, 2, 0600, name);
    if (fd >= 0) {
        close(fd);
        return name;
    }
    const int error = errno;
    reason = outputUnwritableReason(tried);
    if (reason.empty())
        reason = std::string(std::strerror(error)) + ".";
    return std::string();
}

RunFiles::RunFiles(bool compiling) : cCompiling(compiling), cErrors(getErrorFileName(), "error file")
{
    if (compiling)
        cObject = std::make_unique<OutputFile>(getObjectFileName(), "object file");
    else
        cPreprocessed = std::make_unique<OutputFile>(getPreprocessedFileName(), "preprocessed file");
}

RunFiles::~RunFiles()
{
    if (sArmed == this)
        sArmed = nullptr;
    if (cCompiling && !cText.empty())
        removeTemporary(cText);
}

std::vector<const OutputFile *> RunFiles::outputs() const
{
    std::vector<const OutputFile *> all{&cErrors};
    if (cPreprocessed)
        all.push_back(cPreprocessed.get());
    if (cObject)
        all.push_back(cObject.get());
    return all;
}

const OutputFile *RunFiles::unwritable(std::string &reason) const
{
    for (const OutputFile *output : outputs()) {
        reason = output->unwritableReason();
        if (!reason.empty())
            return output;
    }
    return nullptr;
}

std::string RunFiles::refusal(const std::vector<InputFile> &inputs) const
{
    return outputsRefusal(outputs(), inputs);
}

bool RunFiles::prepare(const std::string &base, std::string &tried, std::string &reason)
{
    if (cCompiling) {
        cText = makePreprocessedTemporary(base, tried, reason);
        if (cText.empty())
            return false;
    }
    for (OutputFile *output : {&cErrors, cPreprocessed.get()}) {
        if (output != nullptr && !output->reserve()) {
            tried = output->target();
            reason = failureReason(*output);
            return false;
        }
    }
    if (cPreprocessed)
        cText = cPreprocessed->writtenName();
    // After the reservations: the program's end settles this run before
    // it drops what is still aside.
    static const bool registered = std::atexit(endArmedRunAtExit) == 0;
    (void)registered;
    sArmed = this;
    return true;
}

bool RunFiles::preprocessorWroteErrors() const
{
    struct stat info;
    return stat(cErrors.writtenName().c_str(), &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0;
}

void RunFiles::settleErrorFile(bool stays)
{
    if (stays) {
        if (!cErrors.commit())
            errorFileNotWritten(cErrors.failureNote().c_str());
        return;
    }
    cErrors.discard();
    cErrors.removeReplaced();
}

void RunFiles::removeOldObject()
{
    if (cObject && !cObject->replaces(fileIdOf(currentFileName)))
        cObject->removeReplaced();
}

void RunFiles::dropAll()
{
    sArmed = nullptr;
    cErrors.discard();
    if (cObject)
        cObject->discard();
    if (cPreprocessed)
        cPreprocessed->discard();
}

void RunFiles::runFailed()
{
    sArmed = nullptr;
    if (cPreprocessed)
        cPreprocessed->discard();
    if (cObject) {
        cObject->discard();
        removeOldObject();
    }
    settleErrorFile(preprocessorWroteErrors());
}

bool RunFiles::preprocessingDone()
{
    sArmed = nullptr;
    const bool placed = cPreprocessed->commit();
    settleErrorFile(preprocessorWroteErrors());
    return placed;
}

void RunFiles::compilationDone(bool succeeded)
{
    sArmed = nullptr;
    bool keep = cErrorFileOpened ? closeErrorFile() : preprocessorWroteErrors();
    // The error file is finished first: one that fails leaves no object.
    if (keep && !cErrors.finish()) {
        errorFileNotWritten(cErrors.failureNote().c_str());
        keep = false;
    }
    if (succeeded && getErrorCount() == 0) {
        if (!cObject->commit())
            raiseAboutFile(cObject->target(), failureReason(*cObject));
    } else {
        cObject->discard();
        removeOldObject();
    }
    settleErrorFile(keep);
}

void RunFiles::endAtExit()
{
    const bool keep = cErrorFileOpened ? closeErrorFile() : preprocessorWroteErrors();
    if (cObject) {
        cObject->discard();
        removeOldObject();
    }
    if (cPreprocessed)
        cPreprocessed->discard();
    settleErrorFile(keep);
}
