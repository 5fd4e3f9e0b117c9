// The image that tq2hex writes: runs of bytes at HEX byte addresses, and the
// Intel HEX writer for INHX8M, INHX8S and INHX32. INHX32 (.hex) has extended
// linear address records; INHX8M (.hex) has 16-bit byte addresses; INHX8S
// writes the bytes at even addresses to .hxl and those at odd ones to .hxh,
// both at 16-bit word addresses. Records hold at most 16 bytes and never
// cross a 16-byte boundary. Data that INHX8M or INHX8S cannot address (at a
// record address of 0x10000 or above) ends the run with status 255 and
// leaves no file.
#ifndef HEX_H
#define HEX_H

#include <cstddef>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "data.h"

// Format codes of /a.
enum {
    HEX_INHX8M = 0,  // one ".hex" file, 16-bit byte addresses
    HEX_INHX8S = 1,  // ".hxl" low bytes and ".hxh" high bytes, 16-bit word addresses
    HEX_INHX32 = 2   // one ".hex" file with extended linear address records
};

// Results of Hex::writeRecords.
enum {
    HEX_WRITE_BAD_FORMAT = 0,
    HEX_WRITE_DONE = 1,
    HEX_WRITE_ABOVE_64K = 2  // INHX8M or INHX8S data at address 0x10000 or above
};

// One contiguous run of the image. The runs tq2hex makes hold an even number
// of bytes, except where the padding byte that would complete the last word
// lies at an address that another section's data occupies.
class HexRange {
public:
    HexRange() = default;
    HexRange(std::uint32_t start, const Data &data) : cStart(start), cData(data) {}

    // Runs order by start address, compared as signed 32-bit values.
    bool operator<(const HexRange &other) const
    {
        return static_cast<std::int32_t>(cStart) < static_cast<std::int32_t>(other.cStart);
    }

    std::uint32_t cStart = 0;  // HEX byte address of the first byte
    Data cData;
};

std::ostream &operator<<(std::ostream &out, const HexRange &range);

class Hex {
public:
    std::string cFileBaseName;       // output name without directory or extension
    std::string cCoffFile;           // the file converted: no output may replace it
    std::vector<std::string> cSourceFiles;  // its sources: no output may replace one
    std::vector<HexRange> cRanges;   // in the order made until written

    // Writes cFileBaseName + ".hex" (INHX8M, INHX32) or + ".hxl" and ".hxh"
    // (INHX8S) in the current directory, each complete or absent. 1 on
    // success; 0 after an error report when a file cannot be written, or
    // without one for an unknown format code. Data above 64 KB in INHX8M or
    // INHX8S is a fatal error: nothing is left behind and the program ends
    // with status 255.
    int write(int format);

    // Writes the records of the format: into out, or for INHX8S the low bytes
    // into out and the high bytes into *high. Sorts the runs first. Returns
    // one of the HEX_WRITE_ codes; after HEX_WRITE_ABOVE_64K the streams hold
    // an unfinished image.
    int writeRecords(int format, std::ostream &out, std::ostream *high);

    // Sorts cRanges by start address (equal starts keep their order).
    void sortRanges();

    // Before the data record at address (bytes, or words for INHX8S) of a
    // file: false when INHX8M or INHX8S cannot address it; for INHX32 appends
    // an extended linear address record to text when the record is the
    // file's first or its upper 16 address bits differ from the last ones
    // written.
    bool doLinearAddressRecord(std::string &text, std::uint64_t address, int format, bool first);

private:
    struct Sink;
    bool writeRun(Sink &sink, std::uint64_t address, const unsigned char *bytes, std::size_t count,
                  std::size_t stride, int format);

    std::uint64_t cLinearAddress = 0;  // address of the last extended linear address record
};

std::ostream &operator<<(std::ostream &out, const Hex &hex);

#endif
