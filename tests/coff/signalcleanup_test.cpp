// The temporaries a signal removes, the child it ends first, and how the
// program then ends.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fstream>
#include <set>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "signalcleanup.h"

namespace {

std::string scratchFolder()
{
    std::string folder = testing::TempDir() + "signalcleanup.XXXXXX";
    if (mkdtemp(&folder[0]) == nullptr)
        return std::string();
    return folder;
}

std::set<std::string> entriesOf(const std::string &folder)
{
    std::set<std::string> names;
    if (DIR *d = opendir(folder.c_str())) {
        while (const dirent *entry = readdir(d)) {
            const std::string name = entry->d_name;
            if (name != "." && name != "..")
                names.insert(name);
        }
        closedir(d);
    }
    return names;
}

void removeFolder(const std::string &folder)
{
    for (const std::string &name : entriesOf(folder))
        unlink((folder + "/" + name).c_str());
    rmdir(folder.c_str());
}

std::string make(const std::string &pattern, int suffixLength = 0)
{
    std::string name;
    const int fd = createTemporary(pattern, suffixLength, 0644, name);
    if (fd >= 0)
        close(fd);
    return name;
}

// Temporaries in every state: one put in place, one removed, two still
// there (one of a pattern with a suffix).
void makeTemporaries(const std::string &folder)
{
    const std::string placed = make(folder + "/placed.tmpXXXXXX");
    placeTemporary(placed, folder + "/placed");
    removeTemporary(make(folder + "/removed.tmpXXXXXX"));
    make(folder + "/left.tmpXXXXXX");
    make(folder + "/tqcc-x-XXXXXX.i", 2);
}

TEST(SignalCleanup, EachSignalRemovesTheTemporariesThenEndsTheProgramAsItWould)
{
    for (const int signal : {SIGHUP, SIGINT, SIGPIPE, SIGTERM}) {
        const std::string folder = scratchFolder();
        ASSERT_FALSE(folder.empty());
        EXPECT_EXIT(
            {
                makeTemporaries(folder);
                raise(signal);
                std::exit(0);
            },
            testing::KilledBySignal(signal), "")
            << strsignal(signal);
        EXPECT_EQ(entriesOf(folder), std::set<std::string>{"placed"}) << strsignal(signal);
        removeFolder(folder);
    }
}

TEST(SignalCleanup, AnyOtherEndRemovesTheTemporariesStillThere)
{
    const std::string folder = scratchFolder();
    ASSERT_FALSE(folder.empty());
    EXPECT_EXIT(
        {
            makeTemporaries(folder);
            std::exit(3);
        },
        testing::ExitedWithCode(3), "");
    EXPECT_EQ(entriesOf(folder), std::set<std::string>{"placed"});
    removeFolder(folder);
}

TEST(SignalCleanup, TemporariesGetTheirPermissionAndUniqueNames)
{
    const std::string folder = scratchFolder();
    ASSERT_FALSE(folder.empty());
    std::string first, second;
    const int a = createTemporary(folder + "/x.tmpXXXXXX", 0, 0600, first);
    const int b = createTemporary(folder + "/x.tmpXXXXXX", 0, 0640, second);
    ASSERT_GE(a, 0);
    ASSERT_GE(b, 0);
    close(a);
    close(b);
    EXPECT_NE(first, second);
    struct stat info;
    ASSERT_EQ(stat(second.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0640u);
    // Placing fails on a folder that does not exist: the temporary stays,
    // still registered, and goes when removed.
    EXPECT_FALSE(placeTemporary(first, folder + "/nowhere/x"));
    EXPECT_EQ(stat(first.c_str(), &info), 0);
    removeTemporary(first);
    removeTemporary(second);
    EXPECT_TRUE(entriesOf(folder).empty());
    std::string none;
    EXPECT_LT(createTemporary(folder + "/nowhere/x.tmpXXXXXX", 0, 0600, none), 0);
    removeFolder(folder);
}

int runShell(const std::string &script, int &waitStatus)
{
    std::vector<std::string> args = {"sh", "-c", script};
    std::vector<char *> argv;
    for (std::string &arg : args)
        argv.push_back(&arg[0]);
    argv.push_back(nullptr);
    return runChildProgram("/bin/sh", argv.data(), waitStatus);
}

TEST(SignalCleanup, AChildProgramRunsToItsEndAndTellsHowItEnded)
{
    int status = 0;
    ASSERT_EQ(runShell("exit 3", status), 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 3);
    ASSERT_EQ(runShell("kill -HUP $$", status), 0);
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), SIGHUP);
    std::vector<char *> argv = {const_cast<char *>("none"), nullptr};
    EXPECT_EQ(runChildProgram("/nonexistent/program", argv.data(), status), ENOENT);
}

TEST(SignalCleanup, AChildProgramGetsTheEnvironmentItIsGiven)
{
    // Only what it is given: the program's own environment is not among it.
    ASSERT_EQ(setenv("TQ_TEST_OWN", "own", 1), 0);
    std::vector<char *> argv = {const_cast<char *>("sh"), const_cast<char *>("-c"),
                                const_cast<char *>("[ \"$ONLY\" = given ] && [ -z \"$TQ_TEST_OWN\" ]"), nullptr};
    std::vector<char *> envp = {const_cast<char *>("ONLY=given"), nullptr};
    int status = 0;
    ASSERT_EQ(runChildProgram("/bin/sh", argv.data(), envp.data(), status), 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    envp[0] = const_cast<char *>("ONLY=other");
    ASSERT_EQ(runChildProgram("/bin/sh", argv.data(), envp.data(), status), 0);
    EXPECT_NE(WEXITSTATUS(status), 0);
    unsetenv("TQ_TEST_OWN");
}

TEST(SignalCleanup, ASignalIsPassedToTheChildWhichEndsFirst)
{
    // The child signals the program that waits for it: the program passes
    // the signal on and waits until the child ended (its mark is written)
    // before it removes its temporary and ends by the signal.
    const std::string folder = scratchFolder();
    ASSERT_FALSE(folder.empty());
    const std::string mark = folder + "/child-ended";
    EXPECT_EXIT(
        {
            make(folder + "/left.tmpXXXXXX");
            int status = 0;
            // The shell runs its trap after the command it waits for: each
            // is short.
            runShell("trap 'echo ended > \"" + mark + "\"; exit 0' TERM; "
                     "kill -TERM $PPID; while :; do sleep 0.1; done",
                     status);
            std::exit(0);
        },
        testing::KilledBySignal(SIGTERM), "");
    EXPECT_EQ(entriesOf(folder), std::set<std::string>{"child-ended"});
    removeFolder(folder);
}

} // namespace
