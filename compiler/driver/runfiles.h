// The files of one compilation: its outputs (the error file, and the object,
// or with -e the preprocessed file) and the preprocessed text of a compiling
// run, a temporary of its own.
//
// Every output goes through an OutputFile (coff/support/outputfile.h), made
// when the run checks its outputs, so the file checked is the file replaced.
// The preprocessor writes into the error file's temporary and, with -e, into
// the preprocessed file's (reserved for it); the compiler appends to the
// error file and writes the object aside. Nothing is put in place or
// removed until the run has decided: the error file stays when something
// was shown (else the old one goes), the object when the compilation
// succeeded (else the old one goes), the preprocessed file when -e
// succeeded. A run that ends through exit() in the middle (an internal
// assertion) leaves no object and the error file by its rule; one that a
// signal ends leaves every output as it was and no temporary.
#ifndef RUNFILES_H
#define RUNFILES_H

#include <memory>
#include <string>
#include <vector>

#include "outputfile.h"

// Makes the preprocessed file of a compiling run: "tqcc-BASE-XXXXXX.i" in
// the temporary folder ($TMPDIR, else /tmp), created empty and only readable
// by its owner (removed however the program ends), BASE the source's base
// name (at most 40 characters of it). Returns its name; when it cannot be
// made, an empty name, with the name tried in `tried` and why in `reason`.
std::string makePreprocessedTemporary(const std::string &base, std::string &tried, std::string &reason);

// The host's reason for the output's last failure as a sentence of its own
// ("No space left on device."), as error 1500 takes it.
std::string failureReason(const OutputFile &output);

class RunFiles {
public:
    // The outputs of the driver's file names, resolved now: the error file,
    // and the object when compiling, else the preprocessed file.
    explicit RunFiles(bool compiling);
    ~RunFiles();
    RunFiles(const RunFiles &) = delete;
    RunFiles &operator=(const RunFiles &) = delete;

    OutputFile &errorFile() { return cErrors; }
    // Null with -e.
    OutputFile *object() { return cObject.get(); }

    // The first output that cannot be written, with why (a sentence); null
    // when each can be.
    const OutputFile *unwritable(std::string &reason) const;
    // The refusal of outputs that are one file or that would replace a file
    // the run reads ("" when there is none).
    std::string refusal(const std::vector<InputFile> &inputs) const;

    // Makes what the preprocessor writes: a compiling run's preprocessed
    // temporary (base: the source's base name) and the reserved outputs.
    // False when one cannot be made, with the name tried and why.
    bool prepare(const std::string &base, std::string &tried, std::string &reason);
    // Where the preprocessor writes the text (-o) and its messages (-e).
    const std::string &preprocessorOutput() const { return cText; }
    const std::string &preprocessorErrors() const { return cErrors.writtenName(); }

    // The compiler opened the error file's temporary (appending to what the
    // preprocessor wrote): from now on its rule decides whether it stays.
    void noteErrorFileOpened() { cErrorFileOpened = true; }

    // The run stopped before its work (an option, an output that cannot be
    // written): the old object goes, as after every failed compilation, but
    // never the source.
    void removeOldObject();
    // The run was refused: nothing is put in place or removed.
    void dropAll();
    // The run failed before the compilation (the preprocessor failed, the
    // error file could not be opened): the error file stays when the
    // preprocessor wrote into it, and the old object goes.
    void runFailed();
    // -e succeeded: the preprocessed file is put in place, and the error
    // file (the preprocessor wrote nothing into it) is not. False when the
    // preprocessed file could not be put in place (its output's failureNote
    // says why).
    bool preprocessingDone();
    OutputFile &preprocessedFile() { return *cPreprocessed; }
    // The compilation ended (succeeded: no error counted and every phase
    // ran): the error file is closed and stays when something was shown,
    // the object when the compilation succeeded; the old ones go otherwise.
    // Failures to put them in place are said and counted.
    void compilationDone(bool succeeded);

private:
    bool cCompiling;
    OutputFile cErrors;
    std::unique_ptr<OutputFile> cObject;
    std::unique_ptr<OutputFile> cPreprocessed;
    std::string cText;              // the preprocessor's -o
    bool cErrorFileOpened = false;

    std::vector<const OutputFile *> outputs() const;
    // The error file: put in place when it stays, else the old one goes.
    void settleErrorFile(bool stays);
    // Whether the preprocessor wrote into the error file's temporary.
    bool preprocessorWroteErrors() const;
    // What an exit() in the middle of the run leaves.
    void endAtExit();
    friend void endArmedRunAtExit();
};

#endif
