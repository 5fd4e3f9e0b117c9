// The temporaries a signal removes and the child it ends first.
#include "signalcleanup.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace {

const int kSignals[] = {SIGHUP, SIGINT, SIGPIPE, SIGTERM};

// The names of the temporaries that exist: a slot holds a name or nothing.
// Changed only while the signals are blocked, so the handler always finds it
// whole; never freed (the handler may run while the program ends).
char **gNames = nullptr;
std::size_t gSlots = 0;
// The child the program waits for, 0 when none.
volatile pid_t gChild = 0;
bool gInstalled = false;

// Blocks the four signals for its lifetime (or until release()).
class SignalBlock {
public:
    SignalBlock()
    {
        sigset_t set;
        sigemptyset(&set);
        for (const int signal : kSignals)
            sigaddset(&set, signal);
        sigprocmask(SIG_BLOCK, &set, &cPrevious);
        cBlocked = true;
    }
    ~SignalBlock() { release(); }
    SignalBlock(const SignalBlock &) = delete;
    SignalBlock &operator=(const SignalBlock &) = delete;
    // The mask from before.
    const sigset_t &previous() const { return cPrevious; }
    void release()
    {
        if (cBlocked)
            sigprocmask(SIG_SETMASK, &cPrevious, nullptr);
        cBlocked = false;
    }

private:
    sigset_t cPrevious;
    bool cBlocked = false;
};

extern "C" void endBySignal(int signal)
{
    const pid_t child = gChild;
    if (child > 0) {
        kill(child, signal);
        int status;
        while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
        }
    }
    for (std::size_t slot = 0; slot < gSlots; ++slot) {
        if (gNames[slot] != nullptr)
            unlink(gNames[slot]);
    }
    // Ended as the signal ends a program that does not catch it.
    struct sigaction action;
    std::memset(&action, 0, sizeof action);
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    sigaction(signal, &action, nullptr);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, signal);
    sigprocmask(SIG_UNBLOCK, &set, nullptr);
    raise(signal);
    _exit(128 + signal);
}

// With the signals blocked: the handler for each of them that the program
// did not inherit as ignored. While it runs, the others wait.
void installHandlers()
{
    if (gInstalled)
        return;
    gInstalled = true;
    struct sigaction action;
    std::memset(&action, 0, sizeof action);
    action.sa_handler = endBySignal;
    sigemptyset(&action.sa_mask);
    for (const int signal : kSignals)
        sigaddset(&action.sa_mask, signal);
    for (const int signal : kSignals) {
        struct sigaction current;
        if (sigaction(signal, nullptr, &current) == 0 && current.sa_handler == SIG_IGN)
            continue;
        sigaction(signal, &action, nullptr);
    }
}

// With the signals blocked: the name in a free slot; false when no memory.
bool remember(const std::string &name)
{
    std::size_t slot = 0;
    while (slot < gSlots && gNames[slot] != nullptr)
        ++slot;
    if (slot == gSlots) {
        const std::size_t slots = gSlots == 0 ? 8 : gSlots * 2;
        char **grown = static_cast<char **>(std::calloc(slots, sizeof(char *)));
        if (grown == nullptr)
            return false;
        for (std::size_t n = 0; n < gSlots; ++n)
            grown[n] = gNames[n];
        char **old = gNames;
        gNames = grown;
        gSlots = slots;
        std::free(old);
    }
    char *copy = static_cast<char *>(std::malloc(name.size() + 1));
    if (copy == nullptr)
        return false;
    std::memcpy(copy, name.c_str(), name.size() + 1);
    gNames[slot] = copy;
    return true;
}

// With the signals blocked: the name's slot made free.
void forget(const std::string &name)
{
    for (std::size_t slot = 0; slot < gSlots; ++slot) {
        if (gNames[slot] != nullptr && name == gNames[slot]) {
            char *old = gNames[slot];
            gNames[slot] = nullptr;
            std::free(old);
            return;
        }
    }
}

// Any end of the program: the temporaries still registered go too. A
// program that puts a temporary in place when it exits registers its own
// exit handler after it made the temporary, so that handler runs first
// (exit handlers run in the reverse order of their registration).
void removeAllAtExit()
{
    SignalBlock block;
    for (std::size_t slot = 0; slot < gSlots; ++slot) {
        if (gNames[slot] != nullptr) {
            unlink(gNames[slot]);
            char *old = gNames[slot];
            gNames[slot] = nullptr;
            std::free(old);
        }
    }
}

} // namespace

mode_t newFileMode()
{
    const mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

int createTemporary(const std::string &pattern, int suffixLength, mode_t mode, std::string &name)
{
    std::string buffer = pattern;
    SignalBlock block;
    installHandlers();
    static const bool atExit = std::atexit(removeAllAtExit) == 0;
    (void)atExit;
    const int fd = mkstemps(&buffer[0], suffixLength);
    if (fd < 0)
        return -1;
    if (!remember(buffer)) {
        close(fd);
        unlink(buffer.c_str());
        errno = ENOMEM;
        return -1;
    }
    fchmod(fd, mode);
    name = buffer;
    return fd;
}

bool placeTemporary(const std::string &name, const std::string &final)
{
    SignalBlock block;
    if (std::rename(name.c_str(), final.c_str()) != 0)
        return false;
    forget(name);
    return true;
}

void removeTemporary(const std::string &name)
{
    if (name.empty())
        return;
    SignalBlock block;
    unlink(name.c_str());
    forget(name);
}

int runChildProgram(const char *path, char *const argv[], int &waitStatus)
{
    return runChildProgram(path, argv, environ, waitStatus);
}

int runChildProgram(const char *path, char *const argv[], char *const envp[], int &waitStatus)
{
    waitStatus = -1;
    SignalBlock block;
    installHandlers();
    // The child starts with the mask the program had; it catches or takes
    // the signals by its own rule.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setsigmask(&attributes, &block.previous());
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK);
    pid_t pid = 0;
    const int failure = posix_spawn(&pid, path, nullptr, &attributes, argv, envp);
    posix_spawnattr_destroy(&attributes);
    if (failure != 0)
        return failure;
    gChild = pid;
    block.release();
    // Waits without reaping: until the child is reaped its number cannot be
    // another process's, which the handler would signal.
    siginfo_t info;
    while (waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOWAIT) != 0 && errno == EINTR) {
    }
    SignalBlock reaping;
    gChild = 0;
    int status = 0;
    pid_t reaped;
    while ((reaped = waitpid(pid, &status, 0)) < 0 && errno == EINTR) {
    }
    if (reaped == pid)
        waitStatus = status;
    return 0;
}
