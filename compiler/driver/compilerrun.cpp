// The compiler's run from the command line to the totals.
#include "compilerrun.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "cerror.h"
#include "driver.h"
#include "driveroptions.h"
#include "gensettings.h"
#include "ltproc.h"
#include "phases.h"
#include "runcleanup.h"
#include "runcpp.h"
#include "writablecheck.h"

namespace {

// The process status for an error count: exit statuses hold 8 bits, and a
// count of 256 must not read as success.
int statusOf(uint32_t errors)
{
    return errors > 255 ? 255 : static_cast<int>(errors);
}

bool sameFile(const char *a, const char *b)
{
    struct stat first, second;
    return stat(a, &first) == 0 && stat(b, &second) == 0 && first.st_dev == second.st_dev &&
           first.st_ino == second.st_ino;
}

// Removes the object file so that a failed run leaves none behind; never the
// source itself.
void removeObjectFile()
{
    const char *object = getObjectFileName();
    if (object[0] != '\0' && !sameFile(object, currentFileName))
        removeOutputFile(object);
}

// After a run that stops before its file names were set up: when the command
// line asked to compile a source, the object it names is removed too.
void removeRequestedObject(int argc, char **argv)
{
    DriverOptions request = scanOutputRequest(argc, argv);
    if (!request.haveSource || request.preprocessOnly || request.versionRequested)
        return;
    if (setupFileNames(request.sourceName.c_str(),
                       request.haveErrorFileName ? request.errorFileName.c_str() : nullptr,
                       request.haveObjectFileName ? request.objectFileName.c_str() : nullptr,
                       request.device) == 0)
        removeObjectFile();
}

// No output file may be the source: the error file and, when compiling,
// the object file, or with -e the preprocessed file kept under its name, are
// written or removed. (A compiling run's preprocessed file is a temporary
// of its own.)
bool outputsSpareTheSource(bool compiling)
{
    const char *outputs[] = {compiling ? nullptr : getPreprocessedFileName(), getErrorFileName(),
                             compiling ? getObjectFileName() : nullptr};
    for (const char *name : outputs) {
        if (name && sameFile(name, currentFileName)) {
            consoleLine("Error: output file '%s' is the source file\n", name);
            return false;
        }
    }
    return true;
}

// A device or pipe such as /dev/null: written to, never removed, so any
// number of outputs may name it.
bool isDeviceOrPipe(const char *name)
{
    struct stat info;
    return stat(name, &info) == 0 && (S_ISCHR(info.st_mode) || S_ISBLK(info.st_mode) || S_ISFIFO(info.st_mode));
}

// Two names of one file: the same file on disk, or, for files not made yet,
// the same absolute name.
bool nameOneFile(const char *a, const char *b)
{
    if (isDeviceOrPipe(a) || isDeviceOrPipe(b))
        return false;
    return sameFile(a, b) || absoluteFileName(a) == absoluteFileName(b);
}

// The outputs must be distinct files: with -e the preprocessor writes the
// preprocessed file and the error file at once; when compiling, the object
// is removed after the error file is opened (which would lose the
// diagnostics). A compiling run's preprocessed file is a temporary of its
// own, which no name given can reach.
bool outputsAreDistinct(bool compiling)
{
    struct Pair {
        const char *first, *second;
        bool checked;
    } pairs[] = {{getErrorFileName(), getPreprocessedFileName(), !compiling},
                 {getErrorFileName(), getObjectFileName(), compiling}};
    for (const Pair &pair : pairs) {
        if (pair.checked && nameOneFile(pair.first, pair.second)) {
            consoleLine("Error: output files '%s' and '%s' name the same file\n", pair.first, pair.second);
            return false;
        }
    }
    return true;
}

// After preprocessing only: the preprocessor made the error file, and when
// it wrote nothing into it the file goes, as after a compilation that showed
// nothing.
void removeEmptyErrorFile()
{
    struct stat info;
    const char *name = getErrorFileName();
    if (stat(name, &info) == 0 && S_ISREG(info.st_mode) && info.st_size == 0)
        removeOutputFile(name);
}

// Error 1500 about a file of the run, raised on the way out (the run ends
// anyway, so reaching the error limit changes nothing): no line, and the
// reason when there is one.
void raiseBeforeExit(uint32_t number, const char *name, const std::string &reason = std::string())
{
    try {
        cerrorFile(number, reason.c_str(), name);
    } catch (const ErrorJump &) {
    }
}

// The sentence the system's error text gives for a failed call ("No space
// left on device."); a last resort when no reason of our own applies.
std::string systemReason(int error)
{
    std::string text = std::strerror(error);
    return text.empty() ? text : text + ".";
}

// Why an output of that name cannot be written ("" when it can): the check
// every program shares. The run writes its outputs under temporaries beside
// their names and renames them at the end, so a file of that name, or one
// another run puts there meanwhile, is replaced like any other: nothing is
// made or opened under the name to find out. Only in a folder that takes no
// new file is an existing file written in place, where its own permission
// counts. A device or pipe is taken as it is.
std::string whyUnwritable(const char *name)
{
    const std::string shared = outputUnwritableReason(name);
    if (shared.empty())
        return shared;
    // An existing file whose name the shared check refuses: its folder takes
    // no new file (every other reason rules out a file of that name).
    struct stat info;
    if (stat(name, &info) == 0 && S_ISREG(info.st_mode))
        return access(name, W_OK) == 0 ? std::string() : "It is read-only.";
    return shared;
}

// Every output the run writes must be writable before the preprocessor runs:
// an empty name, a folder, a folder that does not exist or takes no file is
// error 1500 naming the output and why, and the run ends with status 1 (an
// old object goes, as after any run that ends early).
bool outputsWritable(bool compiling)
{
    const char *outputs[] = {getErrorFileName(), compiling ? nullptr : getPreprocessedFileName(),
                             compiling ? getObjectFileName() : nullptr};
    for (const char *name : outputs) {
        const std::string reason = name != nullptr ? whyUnwritable(name) : std::string();
        if (!reason.empty()) {
            raiseBeforeExit(1500, name, reason);
            if (compiling && name != getObjectFileName())
                removeObjectFile();
            return false;
        }
    }
    return true;
}

// Parse, translate, generate: each phase only while no error was counted.
// Returns false when a phase is missing from this build.
bool runPhases()
{
    bool complete = true;
    try {
        if (getErrorCount() == 0)
            complete = runParsePhase();
        if (complete && getErrorCount() == 0)
            complete = runTranslatePhase();
        if (complete && getErrorCount() == 0)
            complete = runCodePhases();
    } catch (const ErrorJump &) {
        // A fatal diagnostic or the error limit abandons the remaining phases.
    }
    releasePhaseProducts();
    return complete;
}

// The files a compiling run writes its preprocessed text and its
// diagnostics to: names no other run uses (runcleanup.h), but the error file
// itself where no file can be made beside it.
struct RunFileNames {
    std::string preprocessed;
    std::string errorTemporary;  // empty: the error file is written in place
    const char *errorFile() const
    {
        return errorTemporary.empty() ? getErrorFileName() : errorTemporary.c_str();
    }
};

// The error file starts empty: the temporary was made so (the preprocessor
// may have written into it since), the file written in place is removed.
bool emptyErrorFile(const RunFileNames &names)
{
    if (names.errorTemporary.empty()) {
        removeOutputFile(getErrorFileName());
        return true;
    }
    return truncate(names.errorTemporary.c_str(), 0) == 0;
}

// From the preprocessed file to the totals.
int compilePreprocessed(bool quiet, const RunFileNames &names)
{
    if (!emptyErrorFile(names) || openErrorFile(names.errorFile()) != 0) {
        const int error = errno;
        const std::string reason = outputUnwritableReason(getErrorFileName());
        raiseBeforeExit(1500, getErrorFileName(), reason.empty() ? systemReason(error) : reason);
        return 1;
    }
    noteErrorFileOpened();
    scannerInput = std::fopen(names.preprocessed.c_str(), "r");
    if (!scannerInput) {
        raiseBeforeExit(1500, sourceFullPath.c_str(), systemReason(errno));
        closeErrorFile();
        return 1;
    }
    const bool parserReady = runParserInit() == 0;
    removeObjectFile();

    bool complete = parserReady ? runPhases() : false;

    // The parser's end hook only follows a successful start hook.
    if (parserReady)
        finishCompile();
    else
        closeErrorFile();
    // An error counted as the error file closed (it did not take every
    // diagnostic) leaves no object either.
    if (getErrorCount() != 0)
        removeObjectFile();
    std::fclose(scannerInput);
    scannerInput = nullptr;
    finishRunCleanup();
    if (!quiet)
        printTotals();
    int status = statusOf(getErrorCount());
    if (status == 0 && !complete)
        status = 1;
    return status;
}

int compile(int argc, char **argv, bool quiet)
{
    DriverOptions options;
    switch (readOptions(argc, argv, options)) {
    case OptionOutcome::ExitDone:
        return 0;
    case OptionOutcome::ExitError:
        removeRequestedObject(argc, argv);
        return 1;
    case OptionOutcome::Compile:
        break;
    }
    if (options.versionRequested)
        return 0;
    if (isLargeStack() && ltprocFamily(options.device) != CORE_DALVO) {
        consoleLine("multi-bank stack supported only on Dalvo core");
        removeRequestedObject(argc, argv);
        return 1;
    }
    if (!options.haveSource) {
        if (!quiet)
            printTotals();
        return statusOf(getErrorCount());
    }

    if (setupFileNames(options.sourceName.c_str(),
                       options.haveErrorFileName ? options.errorFileName.c_str() : nullptr,
                       options.haveObjectFileName ? options.objectFileName.c_str() : nullptr,
                       options.device) != 0) {
        // Only a name the host could not open either: the folder it lies in
        // does not count.
        consoleLine("Error: file name too long '%s': a file name has at most %u characters\n",
                    options.sourceName.c_str(), static_cast<unsigned>(kFileNameSize - 1));
        if (!options.preprocessOnly)
            removeObjectFile();
        return 1;
    }
    const bool compiling = !options.preprocessOnly;
    if (ltprocFamily(getProcessor()) != CORE_DALVO) {
        const char *name = ltprocName(getProcessor());
        consoleLine("Error: unsupported processor %s", name ? name : "");
        if (compiling)
            removeObjectFile();
        return -1;
    }
    if (!outputsSpareTheSource(compiling) || !outputsAreDistinct(compiling) || !outputsWritable(compiling))
        return 1;
    // With -e the preprocessed file is kept under its name; a compiling run
    // writes it, and its diagnostics, where no other run does.
    RunFileNames names{getPreprocessedFileName(), std::string()};
    if (compiling) {
        std::string base = getPreprocessedFileName();
        base.resize(base.size() - 2);  // the ".i"
        std::string tried, reason;
        names.preprocessed = makePreprocessedTemporary(base, tried, reason);
        if (names.preprocessed.empty()) {
            raiseBeforeExit(1500, tried.c_str(), reason);
            removeObjectFile();
            return 1;
        }
        names.errorTemporary = makeErrorFileTemporary(getErrorFileName());
        removeObjectFile();
        armRunCleanup(names.preprocessed.c_str(), getObjectFileName(), names.errorTemporary.c_str(),
                      getErrorFileName());
    }

    const std::string program = findPreprocessor();
    const std::vector<std::string> args =
        buildPreprocessorArgs(program, options, names.preprocessed, names.errorFile());
    if (options.showPreprocessor)
        showPreprocessorArgs(args);
    const int result = runPreprocessor(args);
    if (result != 0) {
        consoleLine("error %d spawning %s\n", result, program.c_str());
        finishRunCleanup();
        return -1;
    }
    if (options.preprocessOnly) {
        removeEmptyErrorFile();
        return 0;
    }
    const int status = compilePreprocessed(quiet, names);
    finishRunCleanup();
    return status;
}

} // namespace

int runCompiler(int argc, char **argv)
{
    const bool quiet = isQuiet(argc, argv) != 0;
    if (!quiet)
        printBanner();
    if (argc < 2) {
        printUsage();
        return 0;
    }
    int status;
    try {
        status = compile(argc, argv, quiet);
    } catch (const ErrorJump &) {
        // The error limit was reached while the options were read.
        removeRequestedObject(argc, argv);
        if (!quiet)
            printTotals();
        status = statusOf(getErrorCount());
    }
    std::fflush(stdout);
    return status;
}
