// Child programs of the link driver.
#include "childprocess.h"

#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "signalcleanup.h"

// POSIX leaves it to the program to declare this variable; environmentWith walks it up to its null
// entry.
extern char **environ;

std::string ownDirectory()
{
    std::vector<char> buffer(4096);
    for (;;) {
        const ssize_t length = readlink("/proc/self/exe", buffer.data(), buffer.size());
        if (length < 0)
            return std::string();
        // readlink adds no terminating null and cuts a long path without an error, so a result
        // that fills the buffer may be incomplete. Only a shorter one is accepted; a path of 4096
        // bytes is read again with 8192.
        if (static_cast<std::size_t>(length) < buffer.size()) {
            const std::string self(buffer.data(), static_cast<std::size_t>(length));
            const std::size_t slash = self.rfind('/');
            return slash == std::string::npos ? std::string() : self.substr(0, slash + 1);
        }
        // Ends the doubling: a path that still fills 1 MiB counts as unknown.
        if (buffer.size() >= (1u << 20))
            return std::string();
        buffer.resize(buffer.size() * 2);
    }
}

std::vector<std::string> programSearchDirs()
{
    std::vector<std::string> dirs;
    const std::string own = ownDirectory();
    if (!own.empty())
        dirs.push_back(own);
    const char *path = std::getenv("PATH");
    if (!path)
        return dirs;
    const std::string entries = path;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = entries.find(':', start);
        // An unset PATH adds nothing, but an empty one still yields one entry, "./".
        // "/bin::/usr/lib/" gives "/bin/", "./" and "/usr/lib/": each entry ends in '/', because
        // runProgram appends the bare name.
        std::string dir = entries.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (dir.empty())
            dir = ".";
        if (dir.back() != '/')
            dir += '/';
        dirs.push_back(dir);
        if (end == std::string::npos)
            return dirs;
        start = end + 1;
    }
}

namespace {

// The child's exit status, or 128 plus the signal number that ended it; 1
// when it is gone without a status (never success).
int exitStatusOf(int waitStatus)
{
    if (WIFEXITED(waitStatus))
        return WEXITSTATUS(waitStatus);
    if (WIFSIGNALED(waitStatus))
        return 128 + WTERMSIG(waitStatus);
    return 1;
}

} // namespace

std::vector<std::string> environmentWith(const std::string &name, const std::string &value)
{
    std::vector<std::string> entries;
    // With the '=' in the prefix, setting "PATH" leaves "PATHEXT=..." alone. Every entry that
    // matches is dropped, so the name occurs once in the result.
    const std::string prefix = name + "=";
    for (char **entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
        if (std::string(*entry).compare(0, prefix.size(), prefix) != 0)
            entries.push_back(*entry);
    }
    entries.push_back(prefix + value);
    return entries;
}

ChildRun runProgram(const std::string &name, const std::vector<std::string> &args,
                    const std::vector<std::string> &dirs, const std::vector<std::string> *environment)
{
    std::vector<char *> argv;
    // The pointers borrow the caller's strings, which must stay unchanged until the child has
    // ended.
    for (const std::string &arg : args)
        argv.push_back(const_cast<char *>(arg.c_str()));
    argv.push_back(nullptr);
    std::vector<char *> envp;
    // A null pointer means the driver's own environment, while an empty vector gives the child an
    // empty one.
    if (environment != nullptr) {
        for (const std::string &entry : *environment)
            envp.push_back(const_cast<char *>(entry.c_str()));
        envp.push_back(nullptr);
    }

    // Whatever the driver wrote comes before the child's output.
    std::fflush(stdout);
    std::fflush(stderr);

    ChildRun run;
    // Stands when `dirs` is empty or no directory holds the program.
    run.error = ENOENT;
    bool telling = false;
    for (const std::string &dir : dirs) {
        const std::string path = dir + name;
        // A signal that ends the driver is passed on to the child, which
        // ends (removing its temporaries) before the driver ends by it.
        int waitStatus = 0;
        const int failure = environment != nullptr
                                ? runChildProgram(path.c_str(), argv.data(), envp.data(), waitStatus)
                                : runChildProgram(path.c_str(), argv.data(), waitStatus);
        // The first start ends the search, even if the child then fails.
        if (failure == 0) {
            run.started = true;
            run.error = 0;
            run.status = exitStatusOf(waitStatus);
            return run;
        }
        // With EACCES in one directory and ENOENT in the next, EACCES is reported, though later
        // directories are still tried.
        if (!telling && failure != ENOENT && failure != ENOTDIR) {
            run.error = failure;
            telling = true;
        }
    }
    return run;
}
