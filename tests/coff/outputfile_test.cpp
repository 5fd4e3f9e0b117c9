// The one way every program writes an output: the name resolved once, the
// bytes aside until commit, the mode rule, the check that outputs are not
// inputs nor each other, and a child program writing into a reserved output.
#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "fdostream.h"
#include "outputcheck.h"
#include "outputfile.h"
#include "scratchfolder.h"
#include "writablecheck.h"

namespace outputfile_test {

using scratch::fileText;
using scratch::Folder;
using scratch::put;

// Drives OutputFile against the real file system, mostly inside a scratch folder, and then looks
// at contents, modes, links and folder listing directly, not at what OutputFile reports about
// itself. The usual path is: make the OutputFile while the old state stands, disturb that state,
// fill the output through its stream, through stdio or as a reserved name, then commit and look.
// The moment of construction matters, because name and file identity are taken there. The later
// tests compare outputs with each other and with inputs, shape a temporary's name and seek on a
// pipe.
mode_t modeOf(const std::string &path)
{
    struct stat st;
    // The mask 07777 takes in setuid, setgid and sticky, so a leftover 04000 would show against
    // 0755. A file that cannot be read for its status gives 0.
    return stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

// lstat() looks at the link itself, where stat() would tell about its target, so a dangling link
// still counts as a link.
bool isLink(const std::string &path)
{
    struct stat st;
    return lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

// The stream's state after << is not looked at: commit() has to tell of a failed write as well as
// of a failed replacement.
bool write(OutputFile &out, const std::string &text)
{
    if (!out.open())
        return false;
    out.stream() << text;
    return out.commit();
}


TEST(OutputFileRule, TheFileCheckedIsTheFileReplaced)
{
    // The name is resolved when the OutputFile is made: should it come to
    // lead elsewhere meanwhile (a symbolic link to an input, put there by
    // another process), the input stays as it was.
    Folder dir;
    const std::string input = dir / "input.c", out = dir / "out.o";
    put(input, "int main;");
    put(out, "old object");
    // Made while out.o is still a plain file of its own. The swap further down has to come after
    // this, or the test would cover writing through a link instead.
    OutputFile file(out, "object file");
    EXPECT_FALSE(file.replaces(fileIdOf(input)));
    // symlink() fails on a name that exists, so the old object goes first.
    std::remove(out.c_str());
    ASSERT_EQ(symlink(input.c_str(), out.c_str()), 0);
    EXPECT_TRUE(write(file, "new object"));
    EXPECT_EQ(fileText(input), "int main;");
    // The link itself gave way to a regular file, which is why the input it led to kept its text.
    EXPECT_FALSE(isLink(out));
    EXPECT_EQ(fileText(out), "new object");
}

TEST(OutputFileRule, ASymbolicLinkIsWrittenThroughAndStays)
{
    Folder dir;
    const std::string real = dir / "real.cof", link = dir / "link.cof", dangling = dir / "dangling.cof";
    put(real, "old");
    // A relative target is looked up from the link's own folder, so this leads to real.cof beside
    // it whatever the working directory is.
    ASSERT_EQ(symlink("real.cof", link.c_str()), 0);
    // The folder "nowhere" does not exist either, so writing through this link could not create a
    // file.
    ASSERT_EQ(symlink("nowhere/x.cof", dangling.c_str()), 0);
    OutputFile through(link);
    EXPECT_TRUE(write(through, "new"));
    EXPECT_TRUE(isLink(link));
    EXPECT_EQ(fileText(real), "new");
    // A link that leads nowhere is replaced itself.
    OutputFile nowhere(dangling);
    // An empty reason means the output can be written.
    EXPECT_EQ(nowhere.unwritableReason(), "");
    EXPECT_TRUE(write(nowhere, "made"));
    EXPECT_FALSE(isLink(dangling));
    EXPECT_EQ(fileText(dangling), "made");
}

TEST(OutputFileRule, AReplacedFileKeepsItsPermissionsANewOneTakesTheUmask)
{
    Folder dir;
    const std::string kept = dir / "kept.lib", fresh = dir / "fresh.lib", setuid = dir / "setuid.lib";
    put(kept, "old");
    // An explicit chmod() is not cut by the umask, so the starting modes are exact.
    chmod(kept.c_str(), 0640);
    put(setuid, "old");
    chmod(setuid.c_str(), 04755);
    // The umask belongs to the whole process: it is fixed for the three writes and put back before
    // the checks. A new file asks for 0666, and 0666 without 022 gives 0644.
    const mode_t mask = umask(022);
    OutputFile first(kept), second(fresh), third(setuid);
    EXPECT_TRUE(write(first, "x"));
    EXPECT_TRUE(write(second, "x"));
    EXPECT_TRUE(write(third, "x"));
    umask(mask);
    EXPECT_EQ(modeOf(kept), 0640u);
    EXPECT_EQ(modeOf(fresh), 0644u);
    EXPECT_EQ(modeOf(setuid), 0755u) << "only the permission bits are kept";
}

TEST(OutputFileRule, NothingLeftButWhatWasCommitted)
{
    Folder dir;
    const std::string out = dir / "out.hex";
    put(out, "old");
    {
        // The block ends without a commit, so the destructor has to drop the half-written
        // temporary. The checks wait until both objects are gone.
        OutputFile file(out);
        ASSERT_TRUE(file.open());
        file.stream() << "half";
    }
    {
        OutputFile file(out);
        ASSERT_TRUE(file.reserve());
        EXPECT_NE(file.writtenName(), out);
    }
    EXPECT_EQ(fileText(out), "old");
    EXPECT_EQ(dir.listing(), "out.hex\n") << "no temporary stays";
}

TEST(OutputFileRule, ReservedForAChildProgramThenAppendedOrPlacedAsItIs)
{
    Folder dir;
    const std::string err = dir / "main.err", pre = dir / "main.i";
    put(err, "an earlier run's diagnostics");
    OutputFile errors(err, "error file"), text(pre, "preprocessed file");
    ASSERT_TRUE(errors.reserve());
    ASSERT_TRUE(text.reserve());
    // The child replaces the reserved file as it writes its own outputs.
    const std::string aside = errors.writtenName() + ".child";
    put(aside, "from the preprocessor\n");
    ASSERT_EQ(std::rename(aside.c_str(), errors.writtenName().c_str()), 0);
    put(text.writtenName(), "# 1 \"main.c\"\n");
    EXPECT_EQ(fileText(err), "an earlier run's diagnostics") << "nothing in place before the commit";
    // true asks for appending: the preprocessor's line stays and the compiler's follows it. The
    // test doesn't close this FILE, so commit() must flush the buffered text before putting the
    // file in place.
    std::FILE *appended = errors.openStdio(true);
    ASSERT_NE(appended, nullptr);
    std::fputs("from the compiler\n", appended);
    EXPECT_TRUE(errors.commit());
    EXPECT_TRUE(text.commit());
    EXPECT_EQ(fileText(err), "from the preprocessor\nfrom the compiler\n");
    EXPECT_EQ(fileText(pre), "# 1 \"main.c\"\n");
    EXPECT_EQ(dir.listing(), "main.err\nmain.i\n");
}

TEST(OutputFileRule, AChildProgramNamesTheOutputItsParentReserved)
{
    // The child is given the temporary as its output's name; its messages
    // name the output asked for. Names may hold any character, a colon and
    // digits too.
    Folder dir;
    // "12:" looks like the length prefix of the announcement, and the newline would split a format
    // that goes by lines.
    const std::string err = dir / "main.err", odd = dir / "12:odd\nname.i";
    OutputFile errors(err, "error file"), text(odd, "preprocessed file");
    ASSERT_TRUE(errors.reserve());
    ASSERT_TRUE(text.reserve());
    // Comes after both reserve() calls, since it passes on the temporary names they chose. The
    // argument adds a file that has no temporary of its own.
    OutputFile::announceReserved({"/tmp/own-text.i"});
    EXPECT_EQ(OutputFile::nameAskedFor(errors.writtenName()), err);
    EXPECT_EQ(OutputFile::nameAskedFor(text.writtenName()), odd);
    EXPECT_EQ(OutputFile::nameAskedFor(err), err);
    EXPECT_EQ(OutputFile::nameAskedFor("other.i"), "other.i");
    // The parent's own file that the child writes is announced as it is.
    EXPECT_EQ(OutputFile::nameAskedFor("/tmp/own-text.i"), "/tmp/own-text.i");
    EXPECT_TRUE(OutputFile::reservedByCaller("/tmp/own-text.i"));
    EXPECT_TRUE(OutputFile::reservedByCaller(errors.writtenName()));
    EXPECT_FALSE(OutputFile::reservedByCaller(err));
    // A copy, because the name is still asked about after discard().
    const std::string reserved = errors.writtenName();
    errors.discard();
    text.discard();
    // With nothing reserved and no extra name, announcing again removes the variable, so a later
    // child inherits no stale names.
    OutputFile::announceReserved();
    EXPECT_EQ(std::getenv("TQ_RESERVED_OUTPUTS"), nullptr);
    EXPECT_EQ(OutputFile::nameAskedFor(reserved), reserved);
    EXPECT_FALSE(OutputFile::reservedByCaller(reserved));
    // A damaged announcement names nothing else.
    setenv("TQ_RESERVED_OUTPUTS", "5:a.tmp99:b", 1);
    EXPECT_EQ(OutputFile::nameAskedFor("a.tmp"), "a.tmp");
    unsetenv("TQ_RESERVED_OUTPUTS");
}

TEST(OutputFileRule, RemovingTheReplacedFileSparesOneAnotherRunPutThere)
{
    Folder dir;
    const std::string out = dir / "p.o";
    put(out, "stale");
    // The stale file exists at this point, so its identity is known and removeReplaced() may take
    // it away.
    OutputFile failed(out);
    failed.removeReplaced();
    EXPECT_NE(access(out.c_str(), F_OK), 0) << "the stale object goes";

    put(out, "stale");
    OutputFile late(out);
    const std::string other = dir / "other.o";
    put(other, "another run's object");
    // rename() brings another inode under the same name after the OutputFile was made. The name
    // alone would match, so the file has to be told by its identity.
    ASSERT_EQ(std::rename(other.c_str(), out.c_str()), 0);
    late.removeReplaced();
    EXPECT_EQ(fileText(out), "another run's object");

    OutputFile device("/dev/null");
    device.removeReplaced();
    EXPECT_EQ(access("/dev/null", F_OK), 0);
}

TEST(OutputFileRule, DevicesAreWrittenInPlaceWithTheHostsReasonOnFailure)
{
    OutputFile null("/dev/null");
    EXPECT_TRUE(null.inPlace());
    EXPECT_TRUE(write(null, "nothing"));
    struct stat st;
    ASSERT_EQ(stat("/dev/null", &st), 0);
    // Had a temporary been renamed over it, /dev/null would now be a regular file.
    EXPECT_TRUE(S_ISCHR(st.st_mode));

    // /dev/full can be opened, but writing to it fails with ENOSPC. The failure may come during <<
    // or at the last flush, and commit() has to report either.
    OutputFile full("/dev/full");
    ASSERT_TRUE(full.open());
    full.stream() << std::string(200000, 'x');
    EXPECT_FALSE(full.commit());
    EXPECT_EQ(full.failureNote(), " No space left on device.");
    std::FILE *stdio = nullptr;
    OutputFile fullStdio("/dev/full");
    ASSERT_NE(stdio = fullStdio.openStdio(), nullptr);
    // One character stays in the stdio buffer, so fputs() succeeds and the error first appears
    // when finish() flushes.
    std::fputs("x", stdio);
    EXPECT_FALSE(fullStdio.finish());
    EXPECT_EQ(fullStdio.failureNote(), " No space left on device.");
}

TEST(OutputFileRule, AFolderThatTakesNoNewFileTakesNoOutput)
{
    if (geteuid() == 0)
        GTEST_SKIP() << "as root every folder takes a new file";
    Folder dir;
    const std::string sub = dir / "ro", out = dir / "ro/app.cof";
    mkdir(sub.c_str(), 0755);
    put(out, "old");
    // Only after put(), which needs the folder writable to create the file.
    chmod(sub.c_str(), 0555);
    OutputFile file(out);
    EXPECT_EQ(file.unwritableReason(), "Folder '" + sub + "' takes no new file.");
    // The old file could still be opened for writing, but that would destroy it if the write
    // failed midway, so open() refuses.
    EXPECT_FALSE(file.open());
    // Write permission returns so that the scratch folder can be emptied.
    chmod(sub.c_str(), 0755);
    EXPECT_EQ(fileText(out), "old") << "never written in place";
}

TEST(OutputChecks, OneFileByWhatItIsNotHowItIsSpelt)
{
    Folder dir;
    char cwd[PATH_MAX];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    // Relative names are the point here, so the working directory moves, and it is moved back
    // before the folder goes.
    ASSERT_EQ(chdir(dir.path().c_str()), 0);
    put("exists.o", "x");
    ASSERT_EQ(link("exists.o", "hard.o"), 0);
    ASSERT_EQ(symlink("exists.o", "soft.o"), 0);
    struct Case {
        const char *first, *second;
        bool same;
    };
    const Case cases[] = {
        {"x.cof", "./x.cof", true},               // neither exists yet
        {"x.cof", "/proc/self/cwd/x.cof", true},
        {"x.cof", "y.cof", false},
        {"exists.o", "hard.o", true},
        {"exists.o", "soft.o", true},
        {"exists.o", "x.cof", false},
        {"/dev/null", "/dev/null", false},       // any number of outputs may write there
    };
    for (const Case &c : cases)
        EXPECT_EQ(OutputFile(c.first).sameFileAs(OutputFile(c.second)), c.same) << c.first << " " << c.second;
    ASSERT_EQ(chdir(cwd), 0);
}

TEST(OutputChecks, TheOneWording)
{
    Folder dir;
    const std::string object = dir / "p.o", source = dir / "main.c", map = dir / "x.map";
    put(object, "o");
    put(source, "c");
    ASSERT_EQ(symlink(object.c_str(), map.c_str()), 0);
    // x.map is a link to p.o: the match is found through the link, while the message keeps the
    // name that was asked for.
    OutputFile library(object, "library file"), hex(source, "Hex file"), mapFile(map, "map file"),
        coff(dir / "x.cof", "Coff file"), again(dir / "./x.cof", "map file");
    // The third argument says what the source belongs to and becomes the "of Coff file 'app.cof'"
    // part of the message.
    const std::vector<InputFile> inputs = {inputFile("object file", object),
                                           inputFile("source file", source, "Coff file 'app.cof'")};
    struct Case {
        std::vector<const OutputFile *> outputs;
        std::string refusal;
    };
    // In the second and third case the first output is fine and the second is refused, so the
    // search must go past the first. An empty string means no objection.
    const Case cases[] = {
        {{&library}, "Library file '" + object + "' would replace object file '" + object + "', which it is made from."},
        {{&coff, &hex},
         "Hex file '" + source + "' would replace source file '" + source +
             "' of Coff file 'app.cof', which it is made from."},
        {{&coff, &mapFile}, "Map file '" + map + "' would replace object file '" + object + "', which it is made from."},
        {{&coff, &again}, "Coff file '" + dir / "x.cof" + "' and map file '" + dir / "./x.cof" + "' name the same file."},
        {{&coff}, ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(outputsRefusal(c.outputs, inputs), c.refusal);
}

TEST(OutputFileRule, ATemporaryFitsWhereverTheHostTakesTheName)
{
    // Beside a name close to the longest path the host opens, the
    // temporary's name is shortened so that it can still be made.
    const std::string folder = "/" + std::string(PATH_MAX - 20, 'd');
    const std::string final = folder + "/object-file-name.o";
    const std::string pattern = outputTemporaryPattern(final);
    EXPECT_LT(pattern.size(), static_cast<std::size_t>(PATH_MAX));
    // The temporary must stay in the output's folder, as rename() cannot cross file systems.
    EXPECT_EQ(pattern.compare(0, folder.size() + 1, folder + "/"), 0);
    EXPECT_EQ(pattern.substr(pattern.size() - 10), ".tmpXXXXXX");
}

TEST(FdOutputStream, SeeksToWhereItStandsOnAPipe)
{
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    FdOutputStream out;
    out.attach(fds[1]);
    out << "abc";
    // Three bytes were written, so the stream already stands at 3 and needs no real seek, which a
    // pipe would refuse.
    out.seekp(3);
    EXPECT_TRUE(static_cast<bool>(out)) << "a pipe takes a seek to where the stream stands";
    out.seekp(0);
    EXPECT_FALSE(static_cast<bool>(out));
    // The refused seek left the stream failed; the state is cleared before closing.
    out.clear();
    // Closing flushes "abc" into the pipe. It must come before read(), which would otherwise wait
    // on an empty pipe whose write end is open.
    EXPECT_TRUE(out.close());
    char buffer[8] = {};
    EXPECT_EQ(read(fds[0], buffer, sizeof buffer), 3);
    close(fds[0]);
}

} // namespace outputfile_test
