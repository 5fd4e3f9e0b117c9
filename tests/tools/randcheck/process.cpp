// Child processes with a time bound (see process.h).
#include "process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>

// Starts a program without a shell, polls it until it ends or its time is up, then hands back its
// exit status with all it wrote. The child writes to a temporary file rather than a pipe, so it
// cannot block on a full pipe while the parent only waits.
extern char **environ;

namespace randcheck {

ProcessResult runProcess(const std::vector<std::string> &args, const std::string &dir, int seconds)
{
    ProcessResult result;
    char outName[] = "/tmp/randcheck-out.XXXXXX";
    const int out = mkstemp(outName);
    if (out < 0) {
        result.output = "cannot make a temporary file";
        return result;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out, 1);
    // Both streams share one open file and its offset, so neither overwrites the other.
    posix_spawn_file_actions_adddup2(&actions, out, 2);
    if (!dir.empty())
        posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
    std::vector<char *> argv;
    for (const std::string &arg : args)
        argv.push_back(const_cast<char *>(arg.c_str()));
    argv.push_back(nullptr);
    pid_t pid;
    // No PATH search is made: args[0] must be a path, and args must not be empty.
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0) {
        int status = 0;
        const long limit = static_cast<long>(seconds) * 100;
        long waited = 0;
        for (;;) {
            const pid_t done = waitpid(pid, &status, WNOHANG);
            if (done == pid)
                break;
            if (done < 0) {
                status = -1;
                break;
            }
            // Ticks last 10 ms, so 2 seconds allow 200 of them. After the kill, the blocking wait
            // reaps the child, and status becomes 128 + 9 = 137.
            if (waited++ >= limit) {
                kill(pid, SIGKILL);
                waitpid(pid, &status, 0);
                result.timedOut = true;
                break;
            }
            const timespec tick = {0, 10 * 1000 * 1000};
            nanosleep(&tick, nullptr);
        }
        result.status = WIFEXITED(status) ? WEXITSTATUS(status) : WIFSIGNALED(status) ? 128 + WTERMSIG(status) : -1;
    } else {
        result.output = "cannot start " + args[0] + "\n";
    }
    posix_spawn_file_actions_destroy(&actions);
    close(out);
    std::ifstream in(outName, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    result.output += text.str();
    std::remove(outName);
    return result;
}

} // namespace randcheck
