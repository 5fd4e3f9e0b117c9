// The hold of an updating run on the file its library output replaces, and
// the library opened without waiting and read through that descriptor.
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "libraryinput.h"
#include "librarylock.h"
#include "libtestutil.h"
#include "outputfile.h"

namespace {

// True when another open file (as another run has) could lock the file or
// folder now.
bool lockIsFree(const std::string &path)
{
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        ADD_FAILURE() << "cannot open " << path;
        return false;
    }
    const bool free = flock(fd, LOCK_EX | LOCK_NB) == 0;
    close(fd);
    return free;
}

// The lowest descriptor not open now: the one the next open gets.
int nextDescriptor()
{
    const int fd = dup(0);
    close(fd);
    return fd;
}

std::string oneMemberLibrary(const std::string &member)
{
    return libraryBytes({makeObject(member, {member + "_f"})});
}

std::vector<std::string> namesOf(const Archive &archive)
{
    std::vector<std::string> names;
    for (const auto &member : archive.cMemberList)
        names.push_back(member->cFileName);
    return names;
}

} // namespace

TEST(LibraryLock, HoldsTheFileTheOutputReplaces)
{
    ScratchDir dir;
    const std::string lib = dir.path("l.lib");
    writeFile(lib, oneMemberLibrary("a"));
    symlink("l.lib", dir.path("link.lib").c_str());
    // Through its name or through a link: the file is locked and read.
    for (const std::string &name : {lib, dir.path("link.lib")}) {
        SCOPED_TRACE(name);
        {
            OutputFile library(name, "library file");
            LibraryLock lock;
            ASSERT_EQ(lock.hold(library, false), LibraryLock::Hold::Held);
            ASSERT_GE(lock.descriptor(), 0);
            EXPECT_EQ(fileIdOfDescriptor(lock.descriptor()), fileIdOf(lib));
            EXPECT_FALSE(lockIsFree(lib));
            EXPECT_TRUE(lockIsFree(dir.path(".")));
        }
        EXPECT_TRUE(lockIsFree(lib));
    }
    // No library yet: a run that makes it holds its folder; another holds
    // nothing, having nothing to read.
    for (const bool makes : {true, false}) {
        SCOPED_TRACE(makes);
        OutputFile library(dir.path("new.lib"), "library file");
        LibraryLock lock;
        ASSERT_EQ(lock.hold(library, makes), LibraryLock::Hold::Held);
        EXPECT_EQ(lock.descriptor(), -1);
        EXPECT_EQ(lockIsFree(dir.path(".")), !makes);
    }
}

TEST(LibraryLock, ANameThatLeadsElsewhereSinceItWasResolvedIsResolvedAgain)
{
    ScratchDir dir;
    const std::string lib = dir.path("l.lib");
    writeFile(lib, oneMemberLibrary("a"));
    {
        // Another run put its library in place.
        OutputFile library(lib, "library file");
        writeFile(dir.path("other"), oneMemberLibrary("b"));
        rename(dir.path("other").c_str(), lib.c_str());
        LibraryLock lock;
        EXPECT_EQ(lock.hold(library, false), LibraryLock::Hold::Moved);
        EXPECT_EQ(lock.descriptor(), -1);
        EXPECT_TRUE(lockIsFree(lib));
    }
    {
        // Another run made the library that was not there.
        OutputFile library(dir.path("new.lib"), "library file");
        writeFile(dir.path("new.lib"), oneMemberLibrary("c"));
        LibraryLock lock;
        EXPECT_EQ(lock.hold(library, true), LibraryLock::Hold::Moved);
        EXPECT_TRUE(lockIsFree(dir.path(".")));
    }
    {
        // A link into /proc/self/fd leads nowhere until the run opens the
        // folder to lock it, and then to that folder: it never holds.
        const std::string proc = dir.path("p.lib");
        symlink(("/proc/self/fd/" + std::to_string(nextDescriptor())).c_str(), proc.c_str());
        OutputFile library(proc, "library file");
        LibraryLock lock;
        EXPECT_EQ(lock.hold(library, true), LibraryLock::Hold::Moved);
        EXPECT_TRUE(lockIsFree(dir.path(".")));
        // A run that only reads it finds nothing to read.
        EXPECT_EQ(lock.hold(library, false), LibraryLock::Hold::Held);
        EXPECT_EQ(lock.descriptor(), -1);
    }
}

TEST(LibraryLock, ALibraryThatIsNoFileIsRefusedWithoutWaiting)
{
    ScratchDir dir;
    mkdir(dir.path("d.lib").c_str(), 0755);
    ASSERT_EQ(mkfifo(dir.path("f.lib").c_str(), 0644), 0);
    symlink("f.lib", dir.path("tofifo.lib").c_str());
    symlink("/dev/null", dir.path("null.lib").c_str());
    const std::string folder = " It is a folder.";
    const std::string other = " It is not a regular file.";
    const struct {
        const char *name;
        const std::string &reason;
    } cases[] = {
        {"d.lib", folder}, {"f.lib", other}, {"tofifo.lib", other}, {"null.lib", other},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        for (const bool makes : {true, false}) {
            OutputFile library(dir.path(c.name), "library file");
            LibraryLock lock;
            EXPECT_EQ(lock.hold(library, makes), LibraryLock::Hold::NotRegular);
            EXPECT_EQ(lock.refusal(), c.reason);
            EXPECT_EQ(lock.descriptor(), -1);
        }
        const LibraryInput input = openLibrary(dir.path(c.name));
        EXPECT_EQ(input.fd, -1);
        EXPECT_EQ(input.reason, c.reason);
    }
    EXPECT_TRUE(lockIsFree(dir.path(".")));
    const LibraryInput missing = openLibrary(dir.path("none.lib"));
    EXPECT_EQ(missing.fd, -1);
    EXPECT_EQ(missing.error, ENOENT);
    EXPECT_EQ(missing.reason, "");
}

TEST(LibraryInput, ReadThroughTheDescriptorAsByName)
{
    ScratchDir dir;
    const std::string path = dir.path("lib.lib");
    // Many members: the reader seeks back and forth across more than one
    // buffer of the descriptor's stream.
    std::vector<Coff> many;
    for (int i = 0; i < 400; ++i)
        many.push_back(makeObject("m" + std::to_string(i), {"f" + std::to_string(i)}));
    const std::string good = libraryBytes({makeObject("a", {"main"}), makeObject("b", {"helper", "main"})});
    const std::string big = libraryBytes(many);
    ASSERT_GT(big.size(), 2u << 16);
    const std::string cases[] = {
        "!<arch>\n", good, big, big.substr(0, big.size() - 3), big + "x", big.substr(0, 1 << 16),
        good + std::string(280, '7'), "!<ar", "",
    };
    for (const std::string &bytes : cases) {
        SCOPED_TRACE(bytes.size());
        writeFile(path, bytes);
        std::string byName, byDescriptor;
        std::vector<std::string> namesByName, namesByDescriptor;
        {
            CaptureStderr err;
            std::unique_ptr<Archive> archive = Archive::make(path);
            if (archive)
                namesByName = namesOf(*archive);
            byName = err.text() + (archive ? "read" : "refused");
        }
        {
            CaptureStderr err;
            const LibraryInput input = openLibrary(path);
            ASSERT_GE(input.fd, 0);
            std::unique_ptr<Archive> archive = readLibrary(input.fd, path);
            close(input.fd);
            if (archive) {
                namesByDescriptor = namesOf(*archive);
                EXPECT_EQ(archive->cPath, path);
            }
            byDescriptor = err.text() + (archive ? "read" : "refused");
        }
        EXPECT_EQ(byDescriptor, byName);
        EXPECT_EQ(namesByDescriptor, namesByName);
    }
}
