// Finding and starting child programs: search order, failed starts, exit
// statuses and argument vectors that reach the child unchanged.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "childprocess.h"

namespace {

// Gives each test a fresh scratch directory and a list of what was made in it. SetUp creates the
// root, the helpers append paths to mMade as they create them, parents before their contents, and
// TearDown walks that list backwards. The root and the strings returned by dir() end in '/', so a
// test joins a name to them by plain concatenation.
class ChildProcessTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const char *tmp = std::getenv("TMPDIR");
        // A TMPDIR that is set but empty counts as unset, so the directory never lands directly
        // under '/'.
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/tqlink-test.XXXXXX";
        std::vector<char> name(pattern.begin(), pattern.end());
        name.push_back('\0');
        // mkdtemp writes the final name over the X's in place, hence the writable copy with its
        // own terminating NUL. ASSERT leaves SetUp on failure, before mRoot is taken from a
        // directory that was not made.
        ASSERT_NE(mkdtemp(name.data()), nullptr);
        mRoot = name.data();
        // Listed first, and without the slash, so that the root is the last thing TearDown
        // removes.
        mMade.push_back(mRoot);
        mRoot += '/';
    }

    void TearDown() override
    {
        // std::remove deletes a directory only when it is empty, so children have to go before
        // parents. A listed path that never came into being, such as the record of a program that
        // did not run, merely fails to be removed.
        for (auto it = mMade.rbegin(); it != mMade.rend(); ++it)
            std::remove(it->c_str());
    }

    // A directory under the scratch root, with a trailing '/'.
    std::string dir(const std::string &name)
    {
        const std::string path = mRoot + name;
        // EXPECT instead of ASSERT, because gtest's ASSERT macros need a function that returns
        // void.
        EXPECT_EQ(mkdir(path.c_str(), 0755), 0);
        mMade.push_back(path);
        return path + '/';
    }

    // A file with the given text and mode.
    void file(const std::string &path, const std::string &text, mode_t mode)
    {
        // The temporary stream closes at the end of this statement. The text is then written out,
        // and no write handle is left open that could make the system refuse to execute the file.
        std::ofstream(path) << text;
        // chmod sets the mode exactly, whatever the umask made of the newly created file.
        chmod(path.c_str(), mode);
        mMade.push_back(path);
    }

    // A program that records its arguments after the name in "<dir>record",
    // one "[arg]" each, and ends with the status.
    void program(const std::string &dir, const std::string &name, int status)
    {
        // The script finds its directory through $0, so the record appears beside the copy that
        // actually ran. The shell's printf repeats its format for each argument: a and b give
        // "[a][b]".
        file(dir + name,
             "#!/bin/sh\nprintf '[%s]' \"$@\" > \"$(dirname \"$0\")/record\"\nexit " + std::to_string(status) +
                 "\n",
             0755);
        // Listed before it exists; the script creates it only when it runs.
        mMade.push_back(dir + "record");
    }

    // Reads a whole file; one that cannot be opened gives an empty string, so a missing record
    // shows up as a mismatch in the caller's comparison.
    static std::string slurp(const std::string &path)
    {
        std::ifstream in(path);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    std::string mRoot;
    std::vector<std::string> mMade;
};

// Two places that cannot start the tool come first: a missing directory and a file without execute
// permission. The search has to pass both. Status 3 identifies the copy in first, since the one in
// second would end with 4.
TEST_F(ChildProcessTest, FirstDirectoryWhereTheProgramStarts)
{
    const std::string missing = mRoot + "missing/";
    const std::string noExec = dir("noexec");
    const std::string first = dir("first");
    const std::string second = dir("second");
    file(noExec + "tool", "#!/bin/sh\nexit 9\n", 0644);
    program(first, "tool", 3);
    program(second, "tool", 4);

    const ChildRun run = runProgram("tool", {"tool", "a"}, {missing, noExec, first, second});
    EXPECT_TRUE(run.started);
    EXPECT_EQ(run.status, 3);
    EXPECT_EQ(slurp(first + "record"), "[a]");
}

// Checks the errno value reported when nothing starts. A candidate that exists but cannot be run
// gives EACCES, even when an earlier directory had no such file at all.
TEST_F(ChildProcessTest, FailedStartsTellWhy)
{
    const std::string empty = dir("empty");
    const std::string noExec = dir("noexec");
    const std::string asDir = dir("asdir");
    file(noExec + "tool", "#!/bin/sh\nexit 0\n", 0644);
    // A directory called tool: its mode has execute bits, yet it cannot be run as a program.
    dir("asdir/tool");
    // With this regular file used as a search directory, the lookup of "plain/tool" fails in the
    // system with ENOTDIR, which the table expects to be reported as ENOENT.
    file(empty + "plain", "", 0644);

    const struct {
        const char *what;
        std::vector<std::string> dirs;
        int error;
    } cases[] = {
        {"nowhere to look", {}, ENOENT},
        {"not found", {empty, mRoot + "missing/"}, ENOENT},
        {"a search directory that is a file counts as missing", {empty + "plain/"}, ENOENT},
        {"found but not executable", {empty, noExec}, EACCES},
        {"a directory of that name", {asDir}, EACCES},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const ChildRun run = runProgram("tool", {"tool"}, c.dirs);
        EXPECT_FALSE(run.started);
        EXPECT_EQ(run.error, c.error);
    }
}

// Status 127 is what shells return for a command not found; here it must still count as a started
// program. 255 is the largest value an exit status can carry.
TEST_F(ChildProcessTest, ExitStatusAndSignal)
{
    const std::string bin = dir("bin");
    for (int status : {0, 1, 2, 127, 255}) {
        const std::string name = "tool" + std::to_string(status);
        program(bin, name, status);
        const ChildRun run = runProgram(name, {name}, {bin});
        EXPECT_TRUE(run.started);
        EXPECT_EQ(run.status, status);
    }
    // $$ is the script's own process id, so the shell ends itself with SIGTERM, number 15. The
    // expected status is 128 + 15 = 143, not the 0 of the line after the kill.
    file(bin + "killed", "#!/bin/sh\nkill -TERM $$\nexit 0\n", 0755);
    const ChildRun run = runProgram("killed", {"killed"}, {bin});
    EXPECT_TRUE(run.started);
    EXPECT_EQ(run.status, 128 + 15);
}

// The arguments hold blanks, quotes, a variable, a wildcard and a semicolon, which a shell would
// split, expand or run. The empty one must survive as "[]", and the program's directory has a
// blank in its name too.
TEST_F(ChildProcessTest, ArgumentsReachTheChildUnchanged)
{
    const std::string bin = dir("with blank");
    program(bin, "tool", 0);
    const std::vector<std::string> args = {"tool", "a b", "\"quoted\"", "it's", "", "$HOME", "*", "x\\y", ";ls"};
    const ChildRun run = runProgram("tool", args, {bin});
    ASSERT_TRUE(run.started);
    EXPECT_EQ(slurp(bin + "record"), "[a b][\"quoted\"][it's][][$HOME][*][x\\y][;ls]");
}

TEST_F(ChildProcessTest, AnEnvironmentOfItsOwnOrTheDriversAsItIs)
{
    const std::string bin = dir("bin");
    // The form ${VAR-unset} prints "unset" only if the variable is missing, so an empty value
    // would be told apart from an absent one.
    file(bin + "tool", "#!/bin/sh\nprintf '%s' \"${TQ_TEST_VAR-unset}\" > \"$(dirname \"$0\")/record\"\n", 0755);
    mMade.push_back(bin + "record");
    ASSERT_EQ(setenv("TQ_TEST_VAR", "driver's", 1), 0);
    // The variable is already set in this process, so environmentWith has to replace its entry.
    // Adding a second one would make the count below 2; the compared prefix "TQ_TEST_VAR=" is 12
    // characters long.
    const std::vector<std::string> environment = environmentWith("TQ_TEST_VAR", "1");
    int entries = 0;
    for (const std::string &entry : environment)
        entries += entry.compare(0, 12, "TQ_TEST_VAR=") == 0 ? 1 : 0;
    EXPECT_EQ(entries, 1);
    ASSERT_TRUE(runProgram("tool", {"tool"}, {bin}, &environment).started);
    EXPECT_EQ(slurp(bin + "record"), "1");
    // Without an environment argument the child sees this process's own value, which also shows
    // that the previous run left it unchanged.
    ASSERT_TRUE(runProgram("tool", {"tool"}, {bin}).started);
    EXPECT_EQ(slurp(bin + "record"), "driver's");
    unsetenv("TQ_TEST_VAR");
}

TEST_F(ChildProcessTest, SearchDirectoriesOwnDirectoryThenPath)
{
    const char *saved = std::getenv("PATH");
    // Copied at once, because the pointer from getenv may become invalid with the setenv calls
    // below. Afterwards saved serves only to tell whether PATH was set.
    const std::string savedPath = saved ? saved : "";
    const std::string own = ownDirectory();
    ASSERT_FALSE(own.empty());
    EXPECT_EQ(own.back(), '/');

    // An empty PATH field means the current directory: "/a::/b:" has four fields, the second and
    // fourth empty, and gives "/a/", "./", "/b/", "./". A slash is added only where the field has
    // none.
    const struct {
        const char *path;
        std::vector<std::string> tail;
    } cases[] = {
        {"/usr/bin:/bin", {"/usr/bin/", "/bin/"}},
        {"/opt/x/:rel", {"/opt/x/", "rel/"}},
        {"/a::/b:", {"/a/", "./", "/b/", "./"}},
        {"", {"./"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.path);
        setenv("PATH", c.path, 1);
        std::vector<std::string> expected = {own};
        expected.insert(expected.end(), c.tail.begin(), c.tail.end());
        EXPECT_EQ(programSearchDirs(), expected);
    }
    // An unset PATH adds nothing, unlike an empty one, which still adds "./".
    unsetenv("PATH");
    EXPECT_EQ(programSearchDirs(), std::vector<std::string>{own});
    if (saved)
        setenv("PATH", savedPath.c_str(), 1);
}

} // namespace
