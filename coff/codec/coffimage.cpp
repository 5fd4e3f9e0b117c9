// The layout of an image's parts and the bounded reading of its bytes.
#include "coffimage.h"

#include <algorithm>

// Plans where the parts of an image go in a file and reads the bytes of an existing one.
// layoutImage takes the counts in the section list and writes the file pointers back into that
// same list. ImageReader measures its stream once, then checks each read against that length.
// stringTableStart uses such a reader to walk the section headers when no symbol table marks the
// place.
ImageTables layoutImage(std::vector<ImageSection> &sections, std::uint64_t nsyms)
{
    // Totals come first because one section's relocations start only behind the raw data of all
    // sections.
    std::uint64_t rawTotal = 0;
    std::uint64_t relocTotal = 0;
    std::uint64_t lineTotal = 0;
    for (const ImageSection &s : sections) {
        if (s.stored)
            rawTotal += s.size;
        relocTotal += s.nreloc;
        lineTotal += s.nlnno;
    }
    // Two sections give 20 + 16 + 2 * 40 = 116.
    const std::uint64_t rawStart = FILHSZ + OPTHSZ + SCNHSZ * static_cast<std::uint64_t>(sections.size());
    std::uint64_t rawPtr = rawStart;
    std::uint64_t relocPtr = rawStart + rawTotal;
    std::uint64_t linePtr = relocPtr + RELSZ * relocTotal;
    const std::uint64_t symStart = linePtr + LINESZ * lineTotal;
    for (ImageSection &s : sections) {
        s.scnptr = s.size != 0 && s.stored ? rawPtr : 0;
        s.relptr = s.nreloc != 0 ? relocPtr : 0;
        s.lnnoptr = s.nlnno != 0 ? linePtr : 0;
        if (s.stored)
            rawPtr += s.size;
        relocPtr += RELSZ * s.nreloc;
        linePtr += LINESZ * s.nlnno;
    }
    ImageTables tables;
    tables.symptr = nsyms != 0 ? symStart : 0;
    tables.strings = symStart + SYMESZ * nsyms;
    return tables;
}

ImageReader::ImageReader(std::istream &in) : cIn(in)
{
    // A fail bit left by an earlier user of the stream would make the seek fail.
    cIn.clear();
    cIn.seekg(0, std::ios::end);
    const std::streamoff end = cIn.tellg();
    // A stream that cannot be measured counts as empty, so readAt refuses every read of one byte
    // or more.
    cSize = (!cIn || end < 0) ? 0 : static_cast<std::uint64_t>(end);
    cIn.clear();
}

bool ImageReader::readAt(std::uint64_t pos, void *buffer, std::uint64_t n)
{
    if (!fits(pos, n))
        return false;
    if (n == 0)
        return true;
    cIn.clear();
    cIn.seekg(static_cast<std::streamoff>(pos));
    if (!cIn)
        return false;
    cIn.read(static_cast<char *>(buffer), static_cast<std::streamsize>(n));
    // A short read can still happen after the check, so the count decides.
    return cIn.gcount() == static_cast<std::streamsize>(n);
}

bool stringTableStart(ImageReader &in, std::uint64_t base, const filehdr &fh, std::uint64_t &start)
{
    if (fh.f_nsyms != 0 || fh.f_symptr != 0) {
        start = base + fh.f_symptr + SYMESZ * static_cast<std::uint64_t>(fh.f_nsyms);
        return true;
    }
    // Only the optional header's size tells the variants apart; legacy entries take 10 and 6 bytes
    // instead of 12 and 16.
    const bool legacy = fh.f_opthdr != OPTHSZ;
    const std::uint64_t relSize = legacy ? GNU_RELSZ : RELSZ;
    const std::uint64_t lineSize = legacy ? GNU_LINESZ : LINESZ;
    const std::uint64_t headers = FILHSZ + static_cast<std::uint64_t>(fh.f_opthdr);
    std::uint64_t end = headers + SCNHSZ * static_cast<std::uint64_t>(fh.f_nscns);
    unsigned char bytes[SCNHSZ];
    for (std::uint64_t n = 0; n < fh.f_nscns; ++n) {
        if (!in.readAt(base + headers + SCNHSZ * n, bytes, SCNHSZ))
            return false;
        scnhdr h;
        decodeRecord(bytes, h);
        // A udata section has a size but no bytes in the file, so counting it would push the end
        // too far.
        if (h.s_scnptr != 0 && !isUdataScn(h))
            end = std::max<std::uint64_t>(end, std::uint64_t(h.s_scnptr) + h.s_size);
        if (h.s_relptr != 0)
            end = std::max<std::uint64_t>(end, h.s_relptr + relSize * h.s_nreloc);
        if (h.s_lnnoptr != 0)
            end = std::max<std::uint64_t>(end, h.s_lnnoptr + lineSize * h.s_nlnno);
    }
    start = base + end;
    return true;
}
