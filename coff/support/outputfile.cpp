// Every output through one rule: resolved once, written aside, put in place
// when the run has decided.
#include "outputfile.h"

#include "signalcleanup.h"
#include "writablecheck.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The outputs whose temporaries exist. Allocated once and never freed: the
// program's end runs discardAll after static objects may have gone.
std::set<OutputFile *> &pendingOutputs()
{
    // Made at the first call, so it is ready even for an OutputFile used while static objects are
    // still being set up.
    static std::set<OutputFile *> *const pending = new std::set<OutputFile *>;
    return *pending;
}

void discardAtExit() { OutputFile::discardAll(); }

void watch(OutputFile *file)
{
    // The static makes atexit run once, at the first temporary, however many outputs follow.
    static const bool registered = std::atexit(discardAtExit) == 0;
    (void)registered;
    pendingOutputs().insert(file);
}

void unwatch(OutputFile *file) { pendingOutputs().erase(file); }

// "app.cof" gives ".", "/app.cof" gives "/" and "build/app.cof" gives "build". The root case is
// apart because cutting at position 0 would leave an empty text.
std::string folderOf(const std::string &path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

std::string baseOf(const std::string &path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The reservations a parent announces to its children: for each, the
// temporary and the name asked for, each as its length, a colon and its
// text (a name may hold any character but NUL).
const char *const kReservedVariable = "TQ_RESERVED_OUTPUTS";

// "a.tmp" becomes "5:a.tmp"; with the length in front, a colon or digit inside a name needs no
// escaping.
void appendField(std::string &value, const std::string &text)
{
    value += std::to_string(text.size());
    value += ':';
    value += text;
}

// The field at `at`, which moves past it; false when none is there whole.
bool readField(const std::string &value, std::size_t &at, std::string &text)
{
    const std::size_t colon = value.find(':', at);
    // At least one and at most nine digits may stand before the colon, so the length computed
    // below stays under a billion and cannot overflow.
    if (colon == std::string::npos || colon == at || colon - at > 9)
        return false;
    std::size_t length = 0;
    for (std::size_t i = at; i < colon; ++i) {
        if (value[i] < '0' || value[i] > '9')
            return false;
        length = length * 10 + static_cast<std::size_t>(value[i] - '0');
    }
    // Compared with what is left after the colon, so a cut-off value is refused instead of giving
    // a shortened name.
    if (length > value.size() - colon - 1)
        return false;
    text = value.substr(colon + 1, length);
    at = colon + 1 + length;
    return true;
}

// The name the parent reserved the file `written` for, when it announced
// one.
bool announcedTarget(const std::string &written, std::string &target)
{
    const char *announced = std::getenv(kReservedVariable);
    if (announced == nullptr)
        return false;
    const std::string value = announced;
    std::size_t at = 0;
    std::string name;
    // Fields come in pairs, the file written and then the name asked for. target is overwritten by
    // each pair passed over, so it means something only when the result is true.
    while (readField(value, at, name) && readField(value, at, target)) {
        if (name == written)
            return true;
    }
    return false;
}

} // namespace

// Looks at the target once and keeps what it finds: a regular file will be replaced, anything else
// that is no folder is written in place. Later steps decide by this state, not by a fresh look at
// the name. An empty target leaves the object without a final name, and prepare then fails.
OutputFile::OutputFile(const std::string &target, const std::string &kind) : cTarget(target), cKind(kind)
{
    if (cTarget.empty())
        return;
    cFinal = outputFinalName(cTarget);
    struct stat st;
    if (stat(cFinal.c_str(), &st) == 0) {
        if (S_ISREG(st.st_mode)) {
            cState = Target::Regular;
            cReplaced = FileId{true, st.st_dev, st.st_ino};
            // Only the read, write and execute bits pass to the replacement; set-id and sticky
            // bits do not.
            cMode = st.st_mode & 0777;
        } else if (S_ISDIR(st.st_mode)) {
            cState = Target::Folder;
        } else {
            cState = Target::InPlace;
        }
    }
    // Folder identity and last name part let sameFileAs compare outputs that do not exist yet.
    cFolder = fileIdOf(folderOf(cFinal));
    cBase = baseOf(cFinal);
}

OutputFile::~OutputFile()
{
    // An output neither committed nor discarded by now is given up: its temporary goes and the
    // target keeps its old content.
    if (cPhase != Phase::Idle)
        discard();
    unwatch(this);
}

void OutputFile::discardAll()
{
    std::set<OutputFile *> &pending = pendingOutputs();
    // discard takes the output out of the set, which ends the loop; an iterator held across the
    // call would be invalid.
    while (!pending.empty())
        (*pending.begin())->discard();
}

std::string OutputFile::unwritableReason(const std::string &target)
{
    return OutputFile(target).unwritableReason();
}

std::string outputUnwritableReason(const std::string &target)
{
    return OutputFile::unwritableReason(target);
}

// An empty text means that no objection was found. A device or pipe is accepted without asking
// about its folder, since no temporary is made there.
std::string OutputFile::unwritableReason() const
{
    if (cTarget.empty())
        return "The name is empty.";
    switch (cState) {
    case Target::Folder:
        return "It is a folder.";
    case Target::InPlace:
        return std::string();
    default:
        break;
    }
    if (cFinal.back() == '/')
        return "It names a folder.";
    return outputFolderReason(cFinal);
}

bool OutputFile::sameFileAs(const OutputFile &other) const
{
    // Outputs written in place replace nothing, so two of them may share a name, such as
    // /dev/null.
    if (cTarget.empty() || other.cTarget.empty() || cState == Target::InPlace || other.cState == Target::InPlace)
        return false;
    // If only one of the two exists they differ, because an unknown identity equals nothing. Two
    // names for one existing file, through a hard link for instance, do match.
    if (cReplaced.known || other.cReplaced.known)
        return cReplaced == other.cReplaced;
    // Neither exists: one name in one folder.
    return cFolder.known && cFolder == other.cFolder && cBase == other.cBase;
}

void OutputFile::noteFailure(int error)
{
    // The text starts with a blank and ends with a full stop so that it can be added to a message;
    // error 0 gives an empty text.
    cFailure = error != 0 ? std::string(" ") + std::strerror(error) + "." : std::string();
}

const std::string &OutputFile::writtenName() const
{
    return cWritten;
}

// Sets the environment variable that child processes inherit and that announcedTarget reads there.
// The value is built anew each time, so outputs no longer reserved drop out, and with none left
// the variable is removed.
void OutputFile::announceReserved(const std::vector<std::string> &alsoReserved)
{
    std::string value;
    // These names stand for themselves: written and asked-for name are the same, so nameAskedFor
    // returns them unchanged.
    for (const std::string &name : alsoReserved) {
        appendField(value, name);
        appendField(value, name);
    }
    for (const OutputFile *file : pendingOutputs()) {
        // Outputs opened in this process are left out, as only a reserved one waits for someone
        // else to write it.
        if (file->cPhase == Phase::Reserved && !file->cTemporary.empty()) {
            appendField(value, file->cTemporary);
            appendField(value, file->cTarget);
        }
    }
    if (value.empty())
        unsetenv(kReservedVariable);
    else
        setenv(kReservedVariable, value.c_str(), 1);
}


bool OutputFile::reservedByCaller(const std::string &name)
{
    std::string target;
    return announcedTarget(name, target);
}

std::string OutputFile::nameAskedFor(const std::string &name)
{
    std::string target;
    return announcedTarget(name, target) ? target : name;
}

// Shared start of reserve, open and openStdio: settles which file is written and, with keepOpen,
// hands its descriptor to the caller, who then owns it. It leaves cPhase alone; the caller sets
// that after success.
bool OutputFile::prepare(bool keepOpen, int &fd)
{
    fd = -1;
    cFailure.clear();
    if (cTarget.empty())
        return false;
    if (cState == Target::Folder) {
        noteFailure(EISDIR);
        return false;
    }
    if (cState == Target::InPlace) {
        cTemporary.clear();
        cWritten = cFinal;
        if (!keepOpen)
            return true;  // a pipe is opened by whoever writes it
        fd = openDescriptor(false);
        return fd >= 0;
    }
    // The replacement keeps the permissions of the file it replaces; only a new file gets the
    // default mode.
    const mode_t mode = cState == Target::Regular ? static_cast<mode_t>(cMode) : newFileMode();
    const int made = createTemporary(outputTemporaryPattern(cFinal), 0, mode, cTemporary);
    if (made < 0) {
        noteFailure(errno);
        cTemporary.clear();
        return false;
    }
    // From here on discardAll can find the temporary, so it does not outlive a normal exit.
    watch(this);
    cWritten = cTemporary;
    if (keepOpen)
        fd = made;
    else
        close(made);
    return true;
}

int OutputFile::openDescriptor(bool append)
{
    // A temporary means that the output was reserved and may already hold what another process
    // wrote: append keeps that, otherwise writing starts over. O_CLOEXEC keeps the descriptor from
    // programs started later.
    if (!cTemporary.empty()) {
        const int fd = ::open(cTemporary.c_str(), O_WRONLY | O_CLOEXEC | (append ? O_APPEND : O_TRUNC));
        if (fd < 0)
            noteFailure(errno);
        return fd;
    }
    // In place: the device or pipe found when the name was resolved. Should
    // the name have come to lead to a regular file since, it is not written
    // in place but replaced like any other.
    const int fd = ::open(cFinal.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC | (append ? O_APPEND : 0));
    if (fd < 0) {
        noteFailure(errno);
        return -1;
    }
    struct stat st;
    if (fstat(fd, &st) == 0 && !S_ISREG(st.st_mode))
        return fd;
    close(fd);
    // With the state changed, prepare takes the temporary-file path and does not come back here.
    // The descriptor was opened without O_TRUNC, so the regular file is still untouched.
    cState = Target::Absent;
    int made = -1;
    return prepare(true, made) ? made : -1;
}

// Creates the temporary but leaves writing to someone else, who finds it by writtenName. Works
// only from Idle; commit or discard ends the reservation.
bool OutputFile::reserve()
{
    if (cPhase != Phase::Idle)
        return false;
    int fd;
    if (!prepare(false, fd))
        return false;
    cPhase = Phase::Reserved;
    return true;
}

bool OutputFile::open(bool append)
{
    int fd = -1;
    // A reserved output already has its file, so it is only opened; from Idle prepare makes a new
    // one, which is empty, so append changes nothing there. In any other phase open fails.
    if (cPhase == Phase::Reserved) {
        cFailure.clear();
        fd = openDescriptor(append);
        if (fd < 0) {
            const std::string note = cFailure;
            discard();
            cFailure = note;
            return false;
        }
    } else if (cPhase != Phase::Idle || !prepare(true, fd)) {
        return false;
    }
    cStream.attach(fd);
    cPhase = Phase::Open;
    return true;
}

// The same steps as open, but the descriptor goes into a C stream. The output keeps ownership:
// finish, commit or discard closes it, so the caller must not.
std::FILE *OutputFile::openStdio(bool append)
{
    int fd = -1;
    if (cPhase == Phase::Reserved) {
        cFailure.clear();
        fd = openDescriptor(append);
    } else if (cPhase != Phase::Idle || !prepare(true, fd)) {
        return nullptr;
    }
    if (fd >= 0)
        cStdio = fdopen(fd, append ? "ab" : "wb");
    if (cStdio == nullptr) {
        // Saved first, because close and discard can change errno before the reason is noted.
        const int error = errno;
        if (fd >= 0)
            close(fd);
        discard();
        noteFailure(error);
        return nullptr;
    }
    cPhase = Phase::Open;
    return cStdio;
}

bool OutputFile::closeStreams()
{
    bool ok = true;
    int error = 0;
    if (cStdio != nullptr) {
        // Cleared so that an old errno is not reported. A write that failed earlier shows only in
        // ferror, without its number, and then EIO stands in unless fclose sets one.
        errno = 0;
        const bool failed = std::ferror(cStdio) != 0;
        if (std::fclose(cStdio) != 0 || failed) {
            ok = false;
            error = errno != 0 ? errno : EIO;
        }
        cStdio = nullptr;
    }
    // A stream that is closed but failed is checked as well, so an error is not lost because the
    // descriptor is gone.
    if (cStream.isOpen() || cStream.error() != 0 || cStream.fail()) {
        if (!cStream.close()) {
            ok = false;
            error = cStream.error() != 0 ? cStream.error() : EIO;
        }
        cStream.clear();
    }
    if (!ok)
        noteFailure(error);
    return ok;
}

bool OutputFile::finish()
{
    // A reserved output has no stream here to close, and a finished one was closed before; calling
    // again does no harm.
    if (cPhase == Phase::Reserved || cPhase == Phase::Finished)
        return true;
    if (cPhase != Phase::Open)
        return false;
    // A failed write or close ends the output: the incomplete temporary is removed and the target
    // stays as it was.
    if (!closeStreams()) {
        const std::string note = cFailure;
        discard();
        cFailure = note;
        return false;
    }
    cPhase = Phase::Finished;
    return true;
}

// Finishes first if need be, so it can be called straight after writing. Only here does a
// temporary take the target's place; a run that first finishes all its outputs learns of write
// errors before any target changes.
bool OutputFile::commit()
{
    if (cPhase == Phase::Idle || !finish())
        return false;
    cPhase = Phase::Idle;
    // Written in place: the bytes are already at their destination and nothing is left to move.
    if (cTemporary.empty())
        return true;
    if (!placeTemporary(cTemporary, cFinal)) {
        // Kept before removeTemporary, which can change errno. The output is Idle by now, so the
        // failure leaves no temporary and nothing for the destructor to discard.
        const int error = errno;
        removeTemporary(cTemporary);
        cTemporary.clear();
        unwatch(this);
        noteFailure(error);
        return false;
    }
    cTemporary.clear();
    unwatch(this);
    return true;
}

// Can be called in any phase, also twice. Streams are closed before the temporary is removed, and
// their errors are ignored because the content is dropped. What went to a device or pipe cannot be
// taken back.
void OutputFile::discard()
{
    if (cStdio != nullptr) {
        std::fclose(cStdio);
        cStdio = nullptr;
    }
    if (cStream.isOpen())
        cStream.close();
    cStream.clear();
    cPhase = Phase::Idle;
    if (!cTemporary.empty()) {
        removeTemporary(cTemporary);
        cTemporary.clear();
    }
    unwatch(this);
}

void OutputFile::removeReplaced()
{
    if (cState != Target::Regular)
        return;
    struct stat st;
    // Removes the name only while it still leads to the file found at construction. lstat does not
    // follow links, so a symbolic link put there since is left alone, as is a new file with
    // another inode.
    if (lstat(cFinal.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_dev == cReplaced.device &&
        st.st_ino == cReplaced.inode)
        unlink(cFinal.c_str());
}
