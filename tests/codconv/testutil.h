// Shared helpers of the COD converter tests: a scratch directory, captured
// streams and a builder of COFF executables in memory.
#ifndef CODCONV_TESTUTIL_H
#define CODCONV_TESTUTIL_H

#include <cstdint>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "coff.h"

// Runs each test in a fresh empty directory, removed afterwards.
class ScratchDirTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    std::string cDir;

private:
    std::string cOldDir;
};

// Collects what is written to a stream while it lives.
class Capture {
public:
    explicit Capture(std::ostream &stream) : cStream(stream), cOld(stream.rdbuf(cText.rdbuf())) {}
    ~Capture() { cStream.rdbuf(cOld); }
    std::string text() const { return cText.str(); }

private:
    std::ostream &cStream;
    std::ostringstream cText;
    std::streambuf *cOld;
};

std::string readFile(const std::string &name);
void writeFile(const std::string &name, const std::string &text);
bool fileExists(const std::string &name);
// The names of the files in the current directory, sorted.
std::vector<std::string> listDirectory(const std::string &dir = ".");
std::vector<unsigned char> bytes(std::initializer_list<unsigned> list);
// n bytes counting up from `first` (mod 256).
std::vector<unsigned char> counting(std::size_t n, unsigned first = 0);

// A COFF executable built in memory, entry by entry.
class CoffBuilder {
public:
    // A device of the tools' processor table by name, or an identifier when
    // `id` is not 0 (then the name is ignored).
    explicit CoffBuilder(const std::string &device, const std::string &fileName = "prog.cof",
                         std::uint16_t id = 0);

    // A section numbered in order of addition.
    CoffBuilder &section(const std::string &name, int kind, std::uint32_t paddr,
                         const std::vector<unsigned char> &data);
    // A line entry of a section for the ".file" entry at srcndx.
    CoffBuilder &line(const std::string &section, int srcndx, int lnno, std::uint32_t paddr);
    // A symbol entry; its index.
    int symbol(const std::string &name, std::uint32_t value, std::int16_t scnum, std::uint8_t sclass);
    // A ".file" entry with its aux entry; the index of the ".file" entry.
    int file(const std::string &source, std::uint32_t incline = 0);
    int eof();
    int list(std::uint32_t line);
    int nolist(std::uint32_t line);

    Coff &coff() { return cCoff; }

private:
    void setName(syment &s, const std::string &name);
    Coff cCoff;
    int cSections = 0;
};

#endif
