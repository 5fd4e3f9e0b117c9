// The temporary files of a compilation, removed however the run ends.
#include "runcleanup.h"

#include <cstdlib>
#include <string>

#include "cerror.h"
#include "driver.h"

namespace {

struct RunFiles {
    bool armed = false;
    bool handlerInstalled = false;
    std::string preprocessed;
    std::string object;
};

// Made before the exit handler is installed, so destroyed after it ran.
RunFiles &runFiles()
{
    static RunFiles files;
    return files;
}

void removeUnfinishedRun()
{
    RunFiles &files = runFiles();
    if (!files.armed)
        return;
    files.armed = false;
    closeErrorFile();
    removeOutputFile(files.preprocessed.c_str());
    removeOutputFile(files.object.c_str());
}

} // namespace

void armRunCleanup(const char *preprocessed, const char *object)
{
    RunFiles &files = runFiles();
    files.preprocessed = preprocessed != nullptr ? preprocessed : "";
    files.object = object != nullptr ? object : "";
    files.armed = true;
    if (!files.handlerInstalled && std::atexit(removeUnfinishedRun) == 0)
        files.handlerInstalled = true;
}

void finishRunCleanup()
{
    RunFiles &files = runFiles();
    if (!files.armed)
        return;
    files.armed = false;
    removeOutputFile(files.preprocessed.c_str());
}
