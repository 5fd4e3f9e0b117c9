// Finding, showing and starting the preprocessor.
#include "runcpp.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "driver.h"
#include "ltproc.h"
#include "signalcleanup.h"

namespace {

// Finds the preprocessor, builds its argument vector, prints that vector and runs it. The program
// path goes in as the first argument, and the run starts whatever stands there, so the vector
// alone links the steps and nothing is kept between calls. The search never fails by itself: it
// can return a path that does not exist or a bare name, and the run then reports the error number.
const char *const kPreprocessorName = "tqcpp";

bool isExecutableFile(const std::string &path)
{
    // stat follows symbolic links, so a link to a program passes; the regular-file test keeps out
    // directories, whose execute bit only means they can be searched.
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && access(path.c_str(), X_OK) == 0;
}

// The running program's own path, or empty when the system does not say.
std::string ownExecutable()
{
    std::vector<char> buffer(4096);
    for (;;) {
        ssize_t length = readlink("/proc/self/exe", buffer.data(), buffer.size());
        if (length < 0)
            return std::string();
        // readlink cuts a long path silently and adds no terminator, so a result that fills the
        // buffer may be incomplete. Only a shorter one is accepted; otherwise the buffer doubles
        // from 4096 up to 1 MiB.
        if (static_cast<std::size_t>(length) < buffer.size())
            return std::string(buffer.data(), static_cast<std::size_t>(length));
        if (buffer.size() >= (1u << 20))
            return std::string();
        buffer.resize(buffer.size() * 2);
    }
}

std::string besideCompiler()
{
    const std::string self = ownExecutable();
    if (self.empty())
        return std::string();
    // The first call only asks for the size, the second fills the buffer. The name is appended
    // without a separator, so the directory must end in a slash.
    std::size_t size = getProgramDirectory(nullptr, self.c_str(), 0);
    std::vector<char> directory(size);
    getProgramDirectory(directory.data(), self.c_str(), directory.size());
    return std::string(directory.data()) + kPreprocessorName;
}

std::string alongPath()
{
    const char *path = std::getenv("PATH");
    if (!path)
        return std::string();
    std::string entries = path;
    std::size_t start = 0;
    for (;;) {
        std::size_t end = entries.find(':', start);
        std::string directory = entries.substr(start, end == std::string::npos ? std::string::npos : end - start);
        // An empty entry means the current directory: "/usr/bin::/opt/" tries /usr/bin/tqcpp,
        // ./tqcpp and /opt/tqcpp. The "./" also gives the result the slash that runPreprocessor
        // insists on.
        if (directory.empty())
            directory = ".";
        std::string candidate = directory + (directory.back() == '/' ? "" : "/") + kPreprocessorName;
        if (isExecutableFile(candidate))
            return candidate;
        if (end == std::string::npos)
            return std::string();
        start = end + 1;
    }
}

} // namespace

std::string findPreprocessor()
{
    const std::string beside = besideCompiler();
    if (!beside.empty() && isExecutableFile(beside))
        return beside;
    const std::string found = alongPath();
    if (!found.empty())
        return found;
    // The bare name is left only when the compiler's own path is unknown too; runPreprocessor
    // answers it with ENOENT.
    return beside.empty() ? std::string(kPreprocessorName) : beside;
}

std::vector<std::string> buildPreprocessorArgs(const std::string &program, const DriverOptions &options,
                                               const std::string &preprocessed, const std::string &errorFile)
{
    std::vector<std::string> args;
    args.push_back(program);
    for (const std::string &directory : options.includes) {
        args.push_back("--include");
        args.push_back(directory);
    }
    for (const std::string &definition : options.defines) {
        args.push_back("--define");
        args.push_back(definition);
    }
    args.push_back(currentFileName);
    args.push_back("-o");
    args.push_back(preprocessed);
    args.push_back("-e");
    args.push_back(errorFile);
    args.push_back("-d__Dalvo");
    if (!isGenericCore()) {
        const char *name = ltprocName(getProcessor());
        args.push_back(std::string("-d__") + (name ? name : ""));
    }
    if (const char *include = std::getenv("TQCC_INCLUDE")) {
        args.push_back("-i");
        args.push_back(include);
    }
    return args;
}

void showPreprocessorArgs(const std::vector<std::string> &args)
{
    std::printf("\n\tPreprocessor command line\n");
    for (const std::string &arg : args)
        std::printf("\t%s \n", arg.c_str());
    std::printf("\n\n");
    std::fflush(stdout);
}

int runPreprocessor(const std::vector<std::string> &args)
{
    // The pointers refer into the strings of args, which must stay unchanged until the child has
    // been started.
    std::vector<char *> argv;
    for (const std::string &arg : args)
        argv.push_back(const_cast<char *>(arg.c_str()));
    argv.push_back(nullptr);

    // A name without a directory would be started from the current
    // directory, which is never searched unless PATH names it: such a name
    // means the preprocessor was found nowhere.
    if (args.empty() || args[0].find('/') == std::string::npos)
        return ENOENT;

    // Text still buffered here would otherwise appear after the child's own output.
    std::fflush(stdout);
    std::fflush(stderr);
    // A signal that ends the compiler ends the preprocessor first.
    int status = 0;
    const int failure = runChildProgram(argv[0], argv.data(), status);
    if (failure != 0)
        return failure;
    if (WIFEXITED(status))
        return WEXITSTATUS(status);
    // Signal 9, for example, gives 137.
    if (WIFSIGNALED(status))
        return 128 + WTERMSIG(status);
    return 1;
}
