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
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "convertnames.h"
#include "data.h"
#include "outputfile.h"

// The format codes of /a (HEX_INHX8M, HEX_INHX8S, HEX_INHX32) and the names
// of the files are those of convertnames.h.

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

    // The output files of a format, each made (its name resolved) once.
    using Files = std::vector<std::unique_ptr<OutputFile>>;

    // Makes the files of the format (hexFileNames of cFileBaseName, in the
    // current directory) into `files` and checks them before anything is
    // written: each must be a name a file can be written under, and none
    // may be the executable or a source file it names (outputsRefusal:
    // through a symbolic or a hard link too) nor the other file. 1; 0 after
    // an error report, or without one for an unknown format code.
    int checkOutputs(int format, Files &files);
    // Writes the records through the files that checkOutputs made, each
    // complete or absent, and puts them in place when all are complete. 1
    // on success; 0 after an error report when a file cannot be written.
    // Data above 64 KB in INHX8M or INHX8S is a fatal error: nothing is
    // left behind and the program ends with status 255.
    int writeFiles(int format, Files &files);
    // checkOutputs, then writeFiles.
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
