// Shared helpers of the COFF library tests.
#ifndef COFF_TESTUTIL_H
#define COFF_TESTUTIL_H

#include <iostream>
#include <memory>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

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

// Little-endian byte image under construction.
class Bytes {
public:
    Bytes &u8(std::size_t at, unsigned v) { grow(at + 1); cBytes[at] = static_cast<char>(v); return *this; }
    Bytes &u16(std::size_t at, unsigned v) { u8(at, v & 0xFF); return u8(at + 1, (v >> 8) & 0xFF); }
    Bytes &u32(std::size_t at, std::uint32_t v) { u16(at, v & 0xFFFF); return u16(at + 2, v >> 16); }
    Bytes &text(std::size_t at, const std::string &s) { for (std::size_t i = 0; i < s.size(); ++i) u8(at + i, static_cast<unsigned char>(s[i])); return *this; }
    Bytes &size(std::size_t n) { cBytes.resize(n, '\0'); return *this; }
    const std::string &str() const { return cBytes; }

private:
    void grow(std::size_t n) { if (cBytes.size() < n) cBytes.resize(n, '\0'); }
    std::string cBytes;
};

// Reads an image from bytes in memory (messages go to std::cerr).
inline std::unique_ptr<Coff> readImage(const std::string &bytes, const std::string &name = "t.o",
                                       std::uint64_t base = 0)
{
    std::istringstream in(bytes);
    return Coff::make(in, base, name);
}

// The bytes write() produces.
inline std::string writeImage(Coff &coff)
{
    std::ostringstream out;
    EXPECT_EQ(coff.write(out, 0), 1);
    return out.str();
}

inline std::string dump(const Coff &coff)
{
    std::ostringstream out;
    coff.print(out);
    return out.str();
}

// An object with sections of every kind, relocations, line numbers, symbols
// with every aux kind, and short, 8-character and long names.
Coff sampleObject();

// A valid little image: one section ".code" of 4 bytes with one relocation
// and one line entry, two symbols, one string.
Bytes smallImage();
// A legacy image: no optional header, 6-byte line numbers, 10-byte
// relocations, ".file" aux entries holding the name.
std::string legacyImage();

// Field-by-field comparison of two objects.
void expectSameCoff(const Coff &a, const Coff &b);

#endif
