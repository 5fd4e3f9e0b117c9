// An output file that is complete or absent: the bytes go to a temporary file
// beside the target (named after it, shortened where the name would pass the
// folder's longest file name), which replaces the target only when
// everything was written. A failed or abandoned output leaves an existing target untouched.
// Targets that are not regular files (devices, pipes) are written in place.
//
// A program may end while outputs are still aside (a fatal report, an
// assertion, any exit, a signal that ends it: signalcleanup.h): every
// temporary that was neither put in place nor discarded is removed when the
// program ends, so nothing it began to write stays behind.
//
// unwritableReason is the one check of an output name that every tool
// makes before its work (writablecheck.h). The temporary is named by
// outputTemporaryPattern and made through createTemporary, so that a
// signal removes it; failureNote gives the host's reason (strerror) for a
// failed open, finish or commit, which every program appends to its
// message.
#ifndef OUTPUTFILE_H
#define OUTPUTFILE_H

#include <fstream>
#include <string>

class OutputFile {
public:
    explicit OutputFile(const std::string &target);
    ~OutputFile();
    OutputFile(const OutputFile &) = delete;
    OutputFile &operator=(const OutputFile &) = delete;

    // Opens the stream (binary); false when the file cannot be created.
    bool open();
    std::ofstream &stream() { return cStream; }
    // The name asked for.
    const std::string &target() const { return cTarget; }
    // Flushes and closes the stream, the file still aside; false when any of
    // it failed, in which case nothing is left behind. A program that writes
    // several outputs finishes them all before it puts any in place.
    bool finish();
    // Finishes the file (unless that was done) and puts it in place; false
    // when any of it failed, in which case nothing is left behind.
    bool commit();
    // Abandons the output.
    void discard();
    // The host's reason for the last failure of open, finish or commit (its
    // error text, as a sentence after a blank, " File name too long."), to
    // complete the program's message; empty when there was none or the host
    // gave none.
    const std::string &failureNote() const { return cFailure; }
    // Abandons every output of the program that is still aside; what the
    // program runs when it ends (an exit does it by itself).
    static void discardAll();
    // Why no output of that name can be written, so that a program refuses
    // it before it does its work: empty when the name can be tried, else a
    // sentence that completes the program's "Could not open ... for
    // writing." message: the name is empty, it is a folder, its folder does
    // not exist, is no folder or takes no new file.
    static std::string unwritableReason(const std::string &target);

private:
    std::string cTarget;     // the name asked for
    std::string cFinal;      // the file that is replaced (symbolic links resolved)
    std::string cTemporary;  // where the bytes go; empty when writing in place
    std::ofstream cStream;
    bool cOpen = false;
    bool cFinished = false;  // finish() succeeded; the file awaits commit()
    std::string cFailure;    // failureNote()

    // Keeps the host's reason for a failure that just happened.
    void noteFailure(int error);
};

#endif
