// The Intel HEX writer.
#include "hex.h"

#include <algorithm>
#include <cerrno>
#include <memory>

#include "hexrecord.h"
#include "textutil.h"
#include "toolmsg.h"
#include "tqassert.h"

namespace {

// Records are collected in memory and handed to the stream in blocks.
constexpr std::size_t FLUSH_SIZE = 1 << 16;

} // namespace

// One output file while its records are written.
struct Hex::Sink {
    explicit Sink(std::ostream &stream) : out(stream) {}
    void flush()
    {
        out.write(text.data(), static_cast<std::streamsize>(text.size()));
        text.clear();
    }
    std::ostream &out;
    std::string text;
    bool first = true;  // no record written yet
};

std::ostream &operator<<(std::ostream &out, const HexRange &range)
{
    return out << "HexRange: cStart=" << hexString(range.cStart, 2) << ", cData=" << range.cData;
}

std::ostream &operator<<(std::ostream &out, const Hex &hex)
{
    out << "Hex: cFileBaseName=" << hex.cFileBaseName << ", cRanges:\n";
    for (const HexRange &range : hex.cRanges)
        out << range;
    return out;
}

void Hex::sortRanges()
{
    std::stable_sort(cRanges.begin(), cRanges.end());
}

bool Hex::doLinearAddressRecord(std::string &text, std::uint64_t address, int format, bool first)
{
    if (format == HEX_INHX8M || format == HEX_INHX8S)
        return address < 0x10000;
    if (format == HEX_INHX32) {
        // The image builder never makes a run beyond the 32-bit address space.
        TQ_ASSERT(address <= 0xFFFFFFFFu);
        if (first || (address >> 16) != (cLinearAddress >> 16)) {
            cLinearAddress = address;
            text += hexLinearAddressRecord(static_cast<std::uint16_t>(address >> 16));
        }
    }
    return true;
}

bool Hex::writeRun(Sink &sink, std::uint64_t address, const unsigned char *bytes,
                   std::size_t count, std::size_t stride, int format)
{
    while (count > 0) {
        if (!doLinearAddressRecord(sink.text, address, format, sink.first))
            return false;
        sink.first = false;
        // A record never crosses a 16-unit boundary of the address.
        std::size_t n = 16 - static_cast<std::size_t>(address % 16);
        if (n > count)
            n = count;
        appendHexRecord(sink.text, HEX_RECORD_DATA, static_cast<std::uint16_t>(address & 0xFFFF),
                        bytes, n, stride);
        address += n;
        bytes += n * stride;
        count -= n;
        if (sink.text.size() >= FLUSH_SIZE)
            sink.flush();
    }
    return true;
}

int Hex::writeRecords(int format, std::ostream &out, std::ostream *high)
{
    if (format != HEX_INHX8M && format != HEX_INHX8S && format != HEX_INHX32)
        return HEX_WRITE_BAD_FORMAT;
    sortRanges();
    if (format != HEX_INHX8S) {
        Sink sink(out);
        for (const HexRange &range : cRanges) {
            if (!writeRun(sink, range.cStart, range.cData.ptr(), range.cData.size(), 1, format)) {
                sink.flush();
                return HEX_WRITE_ABOVE_64K;
            }
        }
        sink.text += hexEndRecord();
        sink.flush();
        return HEX_WRITE_DONE;
    }

    TQ_ASSERT(high != nullptr);
    Sink sinks[2] = {Sink(out), Sink(*high)};
    for (const HexRange &range : cRanges) {
        const std::uint32_t size = range.cData.size();
        // File 0 takes the bytes at even byte addresses, file 1 those at odd
        // ones, each at the word address of its byte. A run that starts at an
        // odd address or has an odd length gives the two files different
        // records.
        for (unsigned half = 0; half < 2; ++half) {
            const std::uint32_t first = (range.cStart & 1u) == half ? 0 : 1;
            if (first >= size)
                continue;
            const std::uint64_t word = (static_cast<std::uint64_t>(range.cStart) + first) / 2;
            const std::size_t count = (size - first + 1) / 2;
            if (!writeRun(sinks[half], word, range.cData.ptr() + first, count, 2, format)) {
                sinks[0].flush();
                sinks[1].flush();
                return HEX_WRITE_ABOVE_64K;
            }
        }
    }
    for (Sink &sink : sinks) {
        sink.text += hexEndRecord();
        sink.flush();
    }
    return HEX_WRITE_DONE;
}

int Hex::write(int format)
{
    Files files;
    return checkOutputs(format, files) && writeFiles(format, files);
}

int Hex::checkOutputs(int format, Files &files)
{
    files.clear();
    for (const std::string &name : hexFileNames(cFileBaseName, format))
        files.push_back(std::make_unique<OutputFile>(name, "hex file"));
    if (files.empty())
        return 0;
    for (const auto &file : files) {
        const std::string reason = file->unwritableReason();
        if (!reason.empty()) {
            report(MSG_ERROR, "Hex::write()", "Could not open hex file '" + file->target() + "' for writing. " + reason,
                   false);
            return 0;
        }
    }
    // An input named like an output (app.hex, converted in its own
    // directory) would be replaced by what is made from it; so would a
    // source file the executable was made from.
    std::vector<InputFile> inputs;
    if (!cCoffFile.empty())
        inputs.push_back(inputFile("Coff file", cCoffFile));
    for (const std::string &source : cSourceFiles)
        inputs.push_back(inputFile("source file", source, "Coff file '" + cCoffFile + "'"));
    std::vector<const OutputFile *> outputs;
    for (const auto &file : files)
        outputs.push_back(file.get());
    const std::string refusal = outputsRefusal(outputs, inputs);
    if (!refusal.empty()) {
        report(MSG_ERROR, "Hex::write()", refusal, false);
        return 0;
    }
    return 1;
}

int Hex::writeFiles(int format, Files &files)
{
    // Each file is written under a temporary name and put in place only when
    // all of them are complete; an abandoned file is removed.
    for (const auto &file : files) {
        if (!file->open()) {
            report(MSG_ERROR, "Hex::write()",
                   "Could not open hex file '" + file->target() + "' for writing." + file->failureNote(), false);
            return 0;
        }
    }

    // A write that fails leaves the host's reason in errno; the stream
    // takes no more after it.
    errno = 0;
    const int result = writeRecords(format, files[0]->stream(),
                                    files.size() > 1 ? &files[1]->stream() : nullptr);
    const int recordsError = errno;
    if (result == HEX_WRITE_ABOVE_64K) {
        for (auto &file : files)
            file->discard();
        // The first byte the format cannot address, and the executable it
        // comes from (the ranges are sorted by now).
        const std::uint64_t limit = format == HEX_INHX8S ? 0x20000 : 0x10000;
        std::string where;
        for (const HexRange &range : cRanges) {
            const std::uint64_t end = static_cast<std::uint64_t>(range.cStart) + range.cData.size();
            if (end > limit && !cCoffFile.empty()) {
                const std::uint64_t first = range.cStart > limit ? range.cStart : limit;
                where = " Coff file '" + cCoffFile + "' has data at byte address " +
                        hexString(static_cast<std::uint32_t>(first), 4) + ".";
                break;
            }
        }
        report(MSG_ERROR, "Hex::doLinearAddressRecord()",
               "Selected hex format does not support byte addresses above 64kb; use INHX32 format!" + where, true);
    }
    TQ_ASSERT(result == HEX_WRITE_DONE);

    for (std::size_t k = 0; k < files.size(); ++k) {
        errno = 0;
        files[k]->stream().flush();
        if (!files[k]->stream()) {
            const std::string reason = hostReason(errno != 0 ? errno : recordsError);
            report(MSG_ERROR, "Hex::write()",
                   "Could not write hex file '" + files[k]->target() + "'." + (reason.empty() ? "" : " " + reason),
                   false);
            return 0;
        }
    }
    for (std::size_t k = 0; k < files.size(); ++k) {
        if (!files[k]->commit()) {
            report(MSG_ERROR, "Hex::write()",
                   "Could not write hex file '" + files[k]->target() + "'." + files[k]->failureNote(), false);
            return 0;
        }
    }
    return 1;
}
