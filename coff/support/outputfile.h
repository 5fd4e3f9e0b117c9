// Every output of every program is written through OutputFile: one rule for
// all of them.
//
// - The name is resolved once, when the OutputFile is made: a symbolic link
//   is followed to the file it leads to, which is replaced beside itself
//   (the link stays); a link that leads nowhere is replaced itself. What
//   the program checks (unwritableReason, the outputs against its inputs:
//   outputcheck.h) is the file that is later replaced, whatever the name
//   comes to lead to meanwhile.
// - The bytes go to a temporary beside that file (outputTemporaryPattern,
//   made through createTemporary so that a signal removes it), which takes
//   its place only by commit(), when the run has decided to keep it. A run
//   that fails, ends or is ended by a signal before leaves the old file as
//   it was; no temporary stays behind.
// - A new file gets the mode a new file of the program gets (0666 less the
//   umask); a replaced file keeps its permission bits (read, write,
//   execute; set-user-ID and the like are not copied).
// - A target that is neither a regular file nor absent is written in place
//   when it is a device or a pipe (/dev/null, a FIFO; there is nothing to
//   replace), and refused when it is a folder. A folder that takes no new
//   file takes no output: the old file is never written in place.
//
// A program makes its OutputFile objects when it checks its outputs, before
// its work, and writes through them afterwards; it finishes every output
// before it commits any, so that a failure leaves all of them old.
#ifndef OUTPUTFILE_H
#define OUTPUTFILE_H

#include <cstdio>
#include <string>
#include <vector>

#include "fdostream.h"
#include "outputcheck.h"

class OutputFile {
public:
    // `kind` names the output in messages ("object file", "map file").
    explicit OutputFile(const std::string &target, const std::string &kind = "output file");
    ~OutputFile();
    OutputFile(const OutputFile &) = delete;
    OutputFile &operator=(const OutputFile &) = delete;

    // The name asked for, the kind and the file that is replaced.
    const std::string &target() const { return cTarget; }
    const std::string &kind() const { return cKind; }
    const std::string &finalName() const { return cFinal; }
    // A device or a pipe, written where it is.
    bool inPlace() const { return cState == Target::InPlace; }
    // The regular file that the output replaces; unknown when there is none.
    const FileId &replaced() const { return cReplaced; }

    // Why no output can be written here ("" when it can): the check every
    // program makes before its work, making and opening nothing.
    std::string unwritableReason() const;
    // True when the output would replace that file.
    bool replaces(const FileId &file) const { return file.known && cReplaced == file; }
    // True when both outputs are one file (devices and pipes excepted: any
    // number of outputs may write to /dev/null).
    bool sameFileAs(const OutputFile &other) const;

    // Makes the temporary (empty) without opening it, for another program
    // to write into: writtenName() names it (the target itself when written
    // in place). False when it cannot be made (failureNote says why).
    bool reserve();
    // Where the bytes go: the temporary, or the target written in place;
    // empty before reserve() or open().
    const std::string &writtenName() const;
    // A child program given writtenName() as the name of its output names
    // the output asked for in its messages, not the temporary:
    // announceReserved() puts every output reserved now, its temporary and
    // its name, into the environment the program's children inherit
    // (TQ_RESERVED_OUTPUTS), and nameAskedFor() gives, in the child, the
    // name the parent reserved a name for (the name itself for any other).
    // `alsoReserved`: files of the parent's own that the child writes
    // (announced under their own names). reservedByCaller() tells the child
    // that a name is one of those its parent reserved for it.
    static void announceReserved(const std::vector<std::string> &alsoReserved = {});
    static std::string nameAskedFor(const std::string &name);
    static bool reservedByCaller(const std::string &name);

    // Opens the output for writing through stream() (open) or through a C
    // stream (openStdio, which returns it; null on failure). After reserve()
    // both open what was reserved, appending to what is there when `append`
    // is set, else emptying it. False or null when it cannot be opened.
    bool open(bool append = false);
    std::ostream &stream() { return cStream; }
    std::FILE *openStdio(bool append = false);

    // Flushes and closes, the file still aside: false when any of it failed
    // (nothing is then left behind). A program that writes several outputs
    // finishes them all before it puts any in place.
    bool finish();
    // Finishes the output (unless done) and puts it in place; false when
    // any of it failed, in which case nothing is left behind and the old
    // file stays.
    bool commit();
    // Abandons the output; the old file stays.
    void discard();
    // Removes the file the output would have replaced, when it is still the
    // one found when the name was resolved (a file another run put there
    // since stays): what a run that decided to leave no output does. Devices
    // and pipes are never removed.
    void removeReplaced();

    // The host's reason for the last failure of reserve, open, finish or
    // commit, as a sentence after a blank (" No space left on device."),
    // to complete the program's message; empty when the host gave none.
    const std::string &failureNote() const { return cFailure; }

    // Abandons every output of the program that is still aside (the
    // program's end does it by itself).
    static void discardAll();
    // Why no output of that name can be written ("" when it can).
    static std::string unwritableReason(const std::string &target);

private:
    enum class Target { Absent, Regular, InPlace, Folder };
    enum class Phase { Idle, Reserved, Open, Finished };

    std::string cTarget;
    std::string cKind;
    std::string cFinal;       // resolved once
    Target cState = Target::Absent;
    FileId cReplaced;         // the regular file at cFinal when resolved
    unsigned cMode = 0;       // its permission bits
    FileId cFolder;           // the folder cFinal lies in
    std::string cBase;        // cFinal's last component

    Phase cPhase = Phase::Idle;
    std::string cTemporary;   // empty when written in place
    std::string cWritten;     // writtenName()
    FdOutputStream cStream;
    std::FILE *cStdio = nullptr;
    std::string cFailure;

    void noteFailure(int error);
    // Makes the temporary (or for a device opens nothing); the descriptor
    // in `fd` when `keepOpen`.
    bool prepare(bool keepOpen, int &fd);
    // A descriptor open for writing on what was prepared or reserved.
    int openDescriptor(bool append);
    bool closeStreams();
};

#endif
