// Where the parts of a COFF image lie: the layout every writer gives an
// image, and the bounded reading of an image's bytes that every reader
// shares (the tools' Coff and the compiler's own object model alike).
#ifndef COFFIMAGE_H
#define COFFIMAGE_H

#include <cstdint>
#include <istream>
#include <vector>

#include "coffrecords.h"

// The parts of one section as a writer lays them out. The writer gives the
// counts; layoutImage gives the file pointers (0 for a part the section
// does not store).
struct ImageSection {
    std::uint64_t size = 0;    // bytes of raw data
    bool stored = true;        // false for a udata section: its bytes are never written
    std::uint64_t nreloc = 0;
    std::uint64_t nlnno = 0;
    std::uint64_t scnptr = 0;
    std::uint64_t relptr = 0;
    std::uint64_t lnnoptr = 0;
};

// Where the symbol and string tables of a laid-out image go.
struct ImageTables {
    std::uint64_t symptr = 0;   // 0 when the image has no symbols
    std::uint64_t strings = 0;  // the string table, behind the symbol table
};

// Lays out an image of these sections and nsyms symbol-table entries in the
// order of the format, with nothing between the parts: the file header, the
// optional header, the section headers, the raw data of every section that
// stores some (a udata section and an empty one get s_scnptr 0), the
// relocation entries of all sections, their line-number entries, the symbol
// table and the string table. Positions are in 64 bits: the caller checks
// them against the format's 32.
ImageTables layoutImage(std::vector<ImageSection> &sections, std::uint64_t nsyms);

// Reads the bytes of an image from a stream and never past its end: every
// position and size is checked against the length of the stream before
// anything is read.
class ImageReader {
public:
    explicit ImageReader(std::istream &in);

    std::uint64_t fileSize() const { return cSize; }
    // n bytes at pos lie inside the stream.
    bool fits(std::uint64_t pos, std::uint64_t n) const { return pos <= cSize && n <= cSize - pos; }
    // One seek and one read of n bytes at pos; false when they are not all
    // in the stream.
    bool readAt(std::uint64_t pos, void *buffer, std::uint64_t n);

private:
    std::istream &cIn;
    std::uint64_t cSize = 0;
};

// Where the string table of the image at base starts: behind the symbol
// table, or, for an image without one (f_symptr and f_nsyms 0, as a
// stripped image is written), behind the last part its section headers
// describe (counting the shorter entries of the legacy variant). False when
// a section header lies outside the stream.
bool stringTableStart(ImageReader &in, std::uint64_t base, const filehdr &fh, std::uint64_t &start);

#endif
