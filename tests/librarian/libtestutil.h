// Shared helpers of the librarian tests: small objects, a scratch directory
// and captured messages.
#ifndef LIBRARIAN_TESTUTIL_H
#define LIBRARIAN_TESTUTIL_H

#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "archive.h"
#include "coff.h"

// Collects what is written to std::cerr while it lives.
class CaptureStderr {
public:
    CaptureStderr() : cOld(std::cerr.rdbuf(cText.rdbuf())) {}
    ~CaptureStderr() { std::cerr.rdbuf(cOld); }
    std::string text() const { return cText.str(); }

private:
    std::ostringstream cText;
    std::streambuf *cOld;
};

// A directory of its own for one test, removed with everything in it.
class ScratchDir {
public:
    ScratchDir();
    ~ScratchDir();
    ScratchDir(const ScratchDir &) = delete;
    ScratchDir &operator=(const ScratchDir &) = delete;
    // The path of a file in the directory.
    std::string path(const std::string &name) const { return cDir + "/" + name; }

private:
    std::string cDir;
};

// An object named name with one code section; it defines each external in
// defs (in order, in section 1) and refers to each one in refs. A ".file"
// symbol with its aux entry comes first; a static symbol follows the
// definitions. The image is laid out, with time stamp stamp.
Coff makeObject(const std::string &name, const std::vector<std::string> &defs,
                const std::vector<std::string> &refs = {}, std::uint32_t stamp = 1021372200);

// The bytes that Coff::write puts into a stream for the object.
std::string imageOf(Coff coff);

std::string readFile(const std::string &path);
void writeFile(const std::string &path, const std::string &bytes);

// A library file with the members in order, built byte by byte (a header
// with name, date and size fields, then the image).
std::string libraryBytes(const std::vector<Coff> &members);

#endif
