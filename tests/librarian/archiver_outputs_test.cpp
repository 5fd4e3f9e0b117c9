// The librarian's outputs are written where their names led when they were
// checked: a name made a symbolic link to an input (or to the library)
// between the check and the moment the run puts its output in place is
// replaced itself, and the file it leads to stays. Library names that lead
// to no file are refused by every command, without waiting.
#include <climits>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "archiver.h"
#include "libtestutil.h"
#include "toolmsg.h"

namespace {

// Stands for the standard output while it lives and runs `action` once, when
// `marker` has been written for the `nth` time: the commands' traces and
// the extracting lines are written after their outputs were checked and
// before they are put in place.
class ActOnOutput : public std::streambuf {
public:
    ActOnOutput(std::string marker, int nth, std::function<void()> action)
        : cMarker(std::move(marker)), cNth(nth), cAction(std::move(action)), cOld(std::cout.rdbuf(this))
    {
    }
    ~ActOnOutput() override { std::cout.rdbuf(cOld); }
    bool acted() const { return cActed; }

protected:
    int_type overflow(int_type c) override
    {
        if (!traits_type::eq_int_type(c, traits_type::eof())) {
            cText += traits_type::to_char_type(c);
            look();
        }
        return traits_type::not_eof(c);
    }
    std::streamsize xsputn(const char *s, std::streamsize n) override
    {
        cText.append(s, static_cast<std::size_t>(n));
        look();
        return n;
    }

private:
    std::string cMarker;
    int cNth;
    std::function<void()> cAction;
    std::streambuf *cOld;
    std::string cText;
    bool cActed = false;

    void look()
    {
        if (cActed)
            return;
        int seen = 0;
        for (std::size_t at = cText.find(cMarker); at != std::string::npos; at = cText.find(cMarker, at + 1))
            ++seen;
        if (seen >= cNth) {
            cActed = true;
            cAction();
        }
    }
};

// Makes `name` a symbolic link to `target` in one step, as another process
// could at any moment.
void relink(const std::string &target, const std::string &name)
{
    const std::string made = name + ".link";
    ASSERT_EQ(symlink(target.c_str(), made.c_str()), 0);
    ASSERT_EQ(rename(made.c_str(), name.c_str()), 0);
}

bool isRegular(const std::string &path)
{
    struct stat st;
    return lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::string linkTarget(const std::string &path)
{
    char buffer[PATH_MAX];
    const ssize_t n = readlink(path.c_str(), buffer, sizeof buffer);
    return n < 0 ? std::string() : std::string(buffer, static_cast<std::size_t>(n));
}

std::vector<std::string> membersOf(const std::string &library)
{
    std::vector<std::string> names;
    CaptureStderr err;
    if (std::unique_ptr<Archive> archive = Archive::make(library)) {
        for (const auto &member : archive->cMemberList)
            names.push_back(member->cFileName);
    }
    EXPECT_EQ(err.text(), "") << library;
    return names;
}

int runCommand(ArCommand cmd, const std::string &library, const std::list<std::string> &members)
{
    Archiver archiver;
    archiver.setCommand(cmd, library, members);
    return archiver.run();
}

// The current folder, put back when the test leaves.
class InFolder {
public:
    explicit InFolder(const std::string &folder)
    {
        char *old = getcwd(nullptr, 0);
        cOld = old != nullptr ? old : ".";
        std::free(old);
        EXPECT_EQ(chdir(folder.c_str()), 0);
    }
    ~InFolder() { EXPECT_EQ(chdir(cOld.c_str()), 0); }

private:
    std::string cOld;
};

} // namespace

TEST(ArchiverOutputs, TheLibraryIsWrittenWhereItsNameLedWhenChecked)
{
    struct Case {
        const char *what;
        ArCommand cmd;
        std::list<std::string> objects;
        int nth;  // the trace of the symbols written when the library is
                  // written (a command that reads it first traces twice)
        std::vector<std::string> members;
    } cases[] = {
        {"create", ArCommand::cmdCreate, {"p.o", "q.o"}, 1, {"p", "q"}},
        {"replace", ArCommand::cmdReplace, {"p.o", "q.o"}, 2, {"old", "p", "q"}},
        {"delete", ArCommand::cmdDelete, {"old.o"}, 2, {}},
    };
    DebugSwitch("Archive::makeSymbols", 1);
    for (const Case &c : cases) {
        // The library named as it is, or through a link to another file.
        for (const bool throughLink : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (throughLink ? " through a link" : ""));
            ScratchDir dir;
            const std::string object = imageOf(makeObject("p", {"pf"}));
            writeFile(dir.path("p.o"), object);
            writeFile(dir.path("q.o"), imageOf(makeObject("q", {"qf"})));
            const std::string library = dir.path("n.lib");
            const std::string replaced = throughLink ? dir.path("real.lib") : library;
            writeFile(replaced, libraryBytes({makeObject("old", {"of"})}));
            if (throughLink)
                relink("real.lib", library);
            std::list<std::string> objects;
            for (const std::string &name : c.objects)
                objects.push_back(dir.path(name));
            // Once the library was checked and held: its name becomes a link
            // to an object, an input of create and replace.
            ActOnOutput hook("  Symbols: ", c.nth, [&] { relink("p.o", library); });
            EXPECT_EQ(runCommand(c.cmd, library, objects), 1);
            EXPECT_TRUE(hook.acted());
            EXPECT_EQ(readFile(dir.path("p.o")), object);
            EXPECT_TRUE(isRegular(replaced));
            EXPECT_EQ(membersOf(replaced), c.members);
            if (throughLink) {
                EXPECT_EQ(linkTarget(library), "p.o");
            }
        }
    }
    DebugSwitch("Archive::makeSymbols", 0);
    EXPECT_EQ(errorCount(), 0);
}

TEST(ArchiverOutputs, AnExtractedMemberIsWrittenWhereItsNameLedWhenChecked)
{
    // Once the names were checked, the first member's name becomes a link
    // to another file, or to the library itself.
    for (const char *target : {"../p.o", "../l.lib"}) {
        SCOPED_TRACE(target);
        ScratchDir dir;
        const std::string object = imageOf(makeObject("p", {"pf"}));
        writeFile(dir.path("p.o"), object);
        const std::string library = libraryBytes({makeObject("a", {"af"}), makeObject("b", {"bf"})});
        writeFile(dir.path("l.lib"), library);
        ASSERT_EQ(mkdir(dir.path("x").c_str(), 0755), 0);
        InFolder in(dir.path("x"));
        ActOnOutput hook("Extracting member 'a'.", 1, [&] { relink(target, "a"); });
        EXPECT_EQ(runCommand(ArCommand::cmdExtract, dir.path("l.lib"), {}), 1);
        EXPECT_TRUE(hook.acted());
        EXPECT_EQ(readFile(dir.path("p.o")), object);
        EXPECT_EQ(readFile(dir.path("l.lib")), library);
        EXPECT_TRUE(isRegular("a"));
        EXPECT_EQ(readFile("a"), imageOf(makeObject("a", {"af"})));
        EXPECT_EQ(readFile("b"), imageOf(makeObject("b", {"bf"})));
    }
    EXPECT_EQ(errorCount(), 0);
}

TEST(ArchiverOutputs, ALibraryNameThatLeadsToNoFileIsRefusedByEveryCommand)
{
    ScratchDir dir;
    writeFile(dir.path("a.o"), imageOf(makeObject("a", {"af"})));
    ASSERT_EQ(mkfifo(dir.path("f.lib").c_str(), 0644), 0);
    ASSERT_EQ(mkdir(dir.path("d.lib").c_str(), 0755), 0);
    symlink("/dev/null", dir.path("null.lib").c_str());
    const struct {
        const char *name;
        const char *reason;
    } cases[] = {
        {"f.lib", " It is not a regular file."},
        {"null.lib", " It is not a regular file."},
        {"d.lib", " It is a folder."},
    };
    const ArCommand commands[] = {ArCommand::cmdCreate, ArCommand::cmdList, ArCommand::cmdDelete,
                                  ArCommand::cmdReplace, ArCommand::cmdExtract};
    InFolder in(dir.path("."));
    for (const auto &c : cases) {
        for (const ArCommand cmd : commands) {
            SCOPED_TRACE(std::string(c.name) + " command " + std::to_string(static_cast<int>(cmd)));
            CaptureStderr err;
            EXPECT_EQ(runCommand(cmd, c.name, {"a.o"}), 0);
            EXPECT_EQ(err.text(), std::string("Error - Could not open library file '") + c.name + "' for " +
                                      (cmd == ArCommand::cmdCreate ? "writing." : "reading.") + c.reason + "\n");
        }
    }
    // A link into /proc/self/fd to the descriptor the run opens next leads
    // nowhere when the run looks at it, and to the folder it opens to lock
    // it once it has: an update gives up after a bounded number of tries.
    for (const ArCommand cmd : commands) {
        SCOPED_TRACE(static_cast<int>(cmd));
        unlink("p.lib");
        const int next = dup(0);
        close(next);
        symlink(("/proc/self/fd/" + std::to_string(next)).c_str(), "p.lib");
        CaptureStderr err;
        EXPECT_EQ(runCommand(cmd, "p.lib", {"a.o"}), 0);
        EXPECT_EQ(err.text(), cmd == ArCommand::cmdCreate
                                  ? "Error - Could not open library file 'p.lib' for writing. It changed each time "
                                    "the run took hold of it.\n"
                                  : "Error - Could not open library file 'p.lib' for reading.\n");
        EXPECT_EQ(linkTarget("p.lib"), "/proc/self/fd/" + std::to_string(next));
    }
}
