// Reading a COFF file back into the compiler's object model, for inspection
// and tests: the format's bounded reader and record decoders (coffimage.h,
// coffrecords.h), so nothing is allocated for a part before the file is
// known to hold it.
#include <fstream>
#include <cstdio>
#include <new>

#include "coffimage.h"
#include "coffwriter.h"

namespace {

// count records of size bytes at offset, decoded into records.
template <class Records>
bool readRecords(ImageReader &in, uint64_t offset, uint64_t count, uint64_t size, Records &records)
{
    records.clear();
    // With a count of zero the offset is never looked at, so a section without relocations or line
    // numbers passes whatever its pointer field holds.
    if (count == 0)
        return true;
    if (!in.fits(offset, count * size))
        return false;
    std::vector<unsigned char> bytes(static_cast<size_t>(count * size));
    if (!in.readAt(offset, bytes.data(), bytes.size()))
        return false;
    for (size_t i = 0; i < count; ++i) {
        typename Records::value_type record{};
        decodeRecord(bytes.data() + size * i, record);
        records.push_back(record);
    }
    return true;
}

// The parts of a file; the name of the one that failed, or null.
const char *readParts(ImageReader &in, CoffFile &file)
{
    // One buffer serves the file header, the optional header, each section header and the string
    // table's length, so SCNHSZ must be no smaller than FILHSZ and OPTHSZ.
    unsigned char bytes[SCNHSZ];
    if (!in.readAt(0, bytes, FILHSZ))
        return "File '%s', could not read COFF file header. \n";
    filehdr &fh = file.fileHeader;
    decodeRecord(bytes, fh);
    if (fh.f_magic != COFF_MAGIC)
        return "File '%s', does not appear to be a valid COFF file. \n";
    // Any other size only prints a notice and reading goes on, with optHeader left undecoded.
    if (fh.f_opthdr == OPTHSZ) {
        if (!in.readAt(FILHSZ, bytes, OPTHSZ))
            return "File '%s', could not read COFF optional file header. \n";
        decodeRecord(bytes, file.optHeader);
    } else {
        std::printf("File '%s', missing COFF optional file header. \n", file.name.c_str());
    }

    // The declared size is used here, not OPTHSZ, so an optional header of another length is still
    // stepped over.
    const uint64_t headers = FILHSZ + uint64_t(fh.f_opthdr);
    // This only bounds the count before the resize; a header that runs past the end is caught by
    // the reads in the loop.
    if (SCNHSZ * uint64_t(fh.f_nscns) > in.fileSize())
        return "File '%s', could not read section header. \n";
    file.sections.resize(fh.f_nscns);
    for (size_t i = 0; i < file.sections.size(); ++i) {
        if (!in.readAt(headers + SCNHSZ * i, bytes, SCNHSZ))
            return "File '%s', could not read section header. \n";
        decodeRecord(bytes, file.sections[i].header);
    }

    uint64_t stringTable = 0;
    if (!stringTableStart(in, 0, fh, stringTable))
        return "File '%s', could not read section header. \n";
    if (!in.readAt(stringTable, bytes, 4))
        return "File '%s', could not read COFF string table length. \n";
    const uint32_t length = getU32(bytes);
    // The length counts its own four bytes, because the read below starts again at stringTable. A
    // length of 4 is thus a table without strings, 1 to 3 cannot occur, and 0 leaves strings
    // empty.
    if (length != 0) {
        if (length < 4 || length > in.fileSize())
            return "File '%s', could not read COFF string table. \n";
        file.strings.resize(length);
        if (!in.readAt(stringTable, file.strings.data(), length))
            return "File '%s', could not read COFF string table. \n";
    }

    if (SYMESZ * uint64_t(fh.f_nsyms) > in.fileSize())
        return "File '%s', could not read symbol table. \n";
    // Symbols stay encoded: the table is read straight over the vector, so an element must be
    // exactly SYMESZ bytes.
    file.symbols.resize(fh.f_nsyms);
    if (!in.readAt(fh.f_symptr, file.symbols.data(), SYMESZ * uint64_t(fh.f_nsyms)))
        return "File '%s', could not read symbol table. \n";

    for (CoffFileSection &section : file.sections) {
        const scnhdr &h = section.header;
        // A section may have a size but no bytes in the file, as uninitialized data does. Its
        // rawData stays empty, so s_size must not be taken for the length of rawData.
        if (h.s_size != 0 && h.s_scnptr != 0) {
            if (!in.fits(h.s_scnptr, h.s_size))
                return "File '%s', could not read raw data. \n";
            section.rawData.resize(h.s_size);
            if (!in.readAt(h.s_scnptr, section.rawData.data(), h.s_size))
                return "File '%s', could not read raw data. \n";
        }
        if (!readRecords(in, h.s_lnnoptr, h.s_nlnno, LINESZ, section.lines))
            return "File '%s', could not read line numbers. \n";
        if (!readRecords(in, h.s_relptr, h.s_nreloc, RELSZ, section.relocs))
            return "File '%s', could not read relocation info. \n";
    }
    return nullptr;
}

} // namespace

// Returns a file that the caller owns, or null after printing the reason.
CoffFile *coffFileRead(const char *path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in.is_open()) {
        std::printf("Could not open file '%s'. \n", path);
        return nullptr;
    }
    CoffFile *file = coffFileNew();
    if (file == nullptr)
        return nullptr;
    const char *failure = nullptr;
    // Running out of memory while the tables grow ends in the common failure path, so the
    // half-filled file is freed.
    try {
        file->name = path;
        ImageReader reader(in);
        failure = readParts(reader, *file);
    } catch (const std::bad_alloc &) {
        failure = "Out of memory. \n";
    }
    if (failure == nullptr)
        return file;
    // Each failure text is a printf format with at most one %s, filled by path; printf ignores the
    // argument when the text has none.
    std::printf(failure, path);
    coffFileFree(file);
    return nullptr;
}
