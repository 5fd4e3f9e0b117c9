// Running a program (see process.h).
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

// Starts a child with its input empty and its two output streams sent to files in the working
// directory, polls until it ends or the time runs out, then reads the files back and deletes them.
// With files instead of pipes, the child cannot block on a full pipe while the parent only waits.
extern char **environ;

namespace {

std::string contents(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace

process_result run_process(const std::string &dir, const std::vector<std::string> &args, int limit_seconds)
{
    process_result result;
    std::string out_path = dir + "/.stdout";
    std::string err_path = dir + "/.stderr";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The actions run in this order, so the output files are opened after the change of directory;
    // dir must therefore be absolute.
    posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // The pointers borrow the strings of args, which must hold at least the program's name.
    std::vector<char *> argv;
    for (const std::string &a : args)
        argv.push_back(const_cast<char *>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid;
    int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        result.err = "cannot start " + args[0];
        return result;
    }
    int status = 0;
    const timespec tick = {0, 2 * 1000 * 1000};
    long ticks = 0;
    for (;;) {
        pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid)
            break;
        if (done < 0)
            return result;
        // A tick is 2 ms, so 500 make a second: a limit of 10 allows 5000 ticks, somewhat more in
        // real time as sleeps overrun.
        if (++ticks >= 500L * limit_seconds) {
            kill(pid, SIGKILL);
            // Waits without WNOHANG to reap the killed child and get its final status.
            waitpid(pid, &status, 0);
            result.timed_out = true;
            break;
        }
        nanosleep(&tick, nullptr);
    }
    if (WIFSIGNALED(status)) {
        result.signaled = true;
        result.status = 128 + WTERMSIG(status);
    } else {
        result.status = WEXITSTATUS(status);
    }
    result.out = contents(out_path);
    result.err = contents(err_path);
    std::remove(out_path.c_str());
    std::remove(err_path.c_str());
    return result;
}
