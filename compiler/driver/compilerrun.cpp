// The compiler's run from the command line to the totals.
#include "compilerrun.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "cerror.h"
#include "cmdline.h"
#include "driver.h"
#include "driveroptions.h"
#include "gensettings.h"
#include "ltproc.h"
#include "phases.h"
#include "linemarkers.h"
#include "runcpp.h"
#include "runfiles.h"
#include "coffwriter.h"

namespace {

// The process status for an error count: exit statuses hold 8 bits, and a
// count of 256 must not read as success.
int statusOf(uint32_t errors)
{
    return errors > 255 ? 255 : static_cast<int>(errors);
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
// left on device.").
std::string systemReason(int error)
{
    std::string text = std::strerror(error);
    return text.empty() ? text : text + ".";
}

// After a run that stops before its work (an option, a device of another
// family, a name too long): when the command line asked to compile a
// source, the object it names goes, as after every failed compilation (but
// never the source).
void removeRequestedObject(int argc, char **argv)
{
    DriverOptions request = scanOutputRequest(argc, argv);
    if (!request.haveSource || request.preprocessOnly || request.versionRequested)
        return;
    if (setupFileNames(request.sourceName.c_str(),
                       request.haveErrorFileName ? request.errorFileName.c_str() : nullptr,
                       request.haveObjectFileName ? request.objectFileName.c_str() : nullptr, request.device) == 0)
        RunFiles(true).removeOldObject();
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

// From the preprocessed text to the totals. The diagnostics go into the
// error file after what the preprocessor wrote, the object through its
// output; the run's files then settle by what the compilation came to.
int compilePreprocessed(bool quiet, RunFiles &files)
{
    std::FILE *errorStream = files.errorFile().openStdio(true);
    if (errorStream == nullptr) {
        raiseBeforeExit(1500, getErrorFileName(), failureReason(files.errorFile()));
        files.runFailed();
        return 1;
    }
    openErrorFile(errorStream);
    files.noteErrorFileOpened();
    scannerInput = std::fopen(files.preprocessorOutput().c_str(), "r");
    if (!scannerInput) {
        raiseBeforeExit(1500, sourceFullPath.c_str(), systemReason(errno));
        files.compilationDone(false);
        return 1;
    }
    const bool parserReady = runParserInit() == 0;
    setObjectOutput(files.object());
    bool complete = parserReady ? runPhases() : false;
    // The parser's end hook only follows a successful start hook.
    if (parserReady)
        runParserFinish();
    setObjectOutput(nullptr);
    std::fclose(scannerInput);
    scannerInput = nullptr;
    files.compilationDone(complete);
    if (!quiet)
        printTotals();
    int status = statusOf(getErrorCount());
    if (status == 0 && !complete)
        status = 1;
    return status;
}

// From the file names to the exit status. The outputs are made and checked
// first (each writable, no two one file, none the source); the preprocessor
// writes into the files reserved for it; then, before anything is put in
// place or removed, the outputs are checked against every file the
// preprocessor read (the line markers of its text).
int preprocessAndCompile(const DriverOptions &options, bool quiet)
{
    const bool compiling = !options.preprocessOnly;
    RunFiles files(compiling);
    std::string reason;
    if (const OutputFile *output = files.unwritable(reason)) {
        raiseBeforeExit(1500, output->target().c_str(), reason);
        if (output != files.object())
            files.removeOldObject();
        return 1;
    }
    const InputFile source = inputFile("source file", currentFileName);
    std::string refusal = files.refusal({source});
    if (!refusal.empty()) {
        consoleLine("Error: %s\n", refusal.c_str());
        return 1;
    }
    std::string base = getPreprocessedFileName();
    base.resize(base.size() - 2);  // the ".i"
    std::string tried;
    if (!files.prepare(base, tried, reason)) {
        raiseBeforeExit(1500, tried.c_str(), reason);
        files.removeOldObject();
        return 1;
    }

    const std::string program = findPreprocessor();
    const std::vector<std::string> args =
        buildPreprocessorArgs(program, options, files.preprocessorOutput(), files.preprocessorErrors());
    if (options.showPreprocessor)
        showPreprocessorArgs(args);
    // The preprocessor names the outputs asked for in its messages, not the
    // files reserved for it.
    // A compiling run's preprocessed text is its own temporary: announced
    // too, so that a preprocessor that ends early still leaves its line
    // markers, from which the run learns which files it must spare.
    OutputFile::announceReserved(compiling ? std::vector<std::string>{files.preprocessorOutput()}
                                           : std::vector<std::string>{});
    const int result = runPreprocessor(args);
    refusal = files.refusal(filesRead(source, files.preprocessorOutput()));
    if (result != 0)
        consoleLine("error %d spawning %s\n", result, program.c_str());
    if (!refusal.empty()) {
        consoleLine("Error: %s\n", refusal.c_str());
        files.dropAll();
        return result != 0 ? -1 : 1;
    }
    if (result != 0) {
        files.runFailed();
        return -1;
    }
    if (!compiling) {
        if (files.preprocessingDone())
            return 0;
        raiseBeforeExit(1500, getPreprocessedFileName(), failureReason(files.preprocessedFile()));
        return 1;
    }
    return compilePreprocessed(quiet, files);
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
            RunFiles(true).removeOldObject();
        return 1;
    }
    if (ltprocFamily(getProcessor()) != CORE_DALVO) {
        const char *name = ltprocName(getProcessor());
        consoleLine("Error: unsupported processor %s", name ? name : "");
        if (!options.preprocessOnly)
            RunFiles(true).removeOldObject();
        return -1;
    }
    return preprocessAndCompile(options, quiet);
}

} // namespace

int runCompiler(int argc, char **argv)
{
    // Only "-q" and "/q": the compiler takes no upper-case quiet switch.
    const bool quiet = readEarlySwitches(argc, argv, SwitchCase::LowerOnly).quiet;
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
