// Reading a COFF file back into the compiler's object model, for inspection
// and tests. Every part is checked against the file's size before anything
// is allocated for it.
#include <cstdio>
#include <new>

#include "coffwriter.h"

namespace {

class Reader {
public:
    explicit Reader(std::FILE *in) : in_(in)
    {
        if (std::fseek(in_, 0, SEEK_END) == 0) {
            const long end = std::ftell(in_);
            size_ = end > 0 ? static_cast<uint64_t>(end) : 0;
        }
    }

    bool read(uint64_t offset, void *bytes, uint64_t count)
    {
        if (offset > size_ || count > size_ - offset)
            return false;
        if (count == 0)
            return true;
        return std::fseek(in_, static_cast<long>(offset), SEEK_SET) == 0 &&
               std::fread(bytes, 1, static_cast<size_t>(count), in_) == count;
    }

    template <class Records>
    bool readRecords(uint64_t offset, uint64_t count, uint64_t size, Records &records)
    {
        records.clear();
        if (count == 0)
            return true;
        if (offset > size_ || count * size > size_ - offset)
            return false;
        std::vector<unsigned char> bytes(static_cast<size_t>(count * size));
        if (!read(offset, bytes.data(), bytes.size()))
            return false;
        for (size_t i = 0; i < count; ++i) {
            typename Records::value_type record{};
            coffDecode(bytes.data() + size * i, record);
            records.push_back(record);
        }
        return true;
    }

    uint64_t size() const { return size_; }

private:
    std::FILE *in_;
    uint64_t size_ = 0;
};

// Where the string table of a file without a symbol table lies: behind the
// last part that the section headers describe.
uint64_t endOfParts(const CoffFile &file)
{
    uint64_t end = FILHSZ + uint64_t(file.fileHeader.f_opthdr) + SCNHSZ * uint64_t(file.sections.size());
    for (const CoffFileSection &section : file.sections) {
        const scnhdr &h = section.header;
        if (h.s_scnptr != 0 && (h.s_flags & STYP_BSS) == 0 && uint64_t(h.s_scnptr) + h.s_size > end)
            end = uint64_t(h.s_scnptr) + h.s_size;
        if (h.s_relptr != 0 && h.s_relptr + RELSZ * h.s_nreloc > end)
            end = h.s_relptr + RELSZ * h.s_nreloc;
        if (h.s_lnnoptr != 0 && h.s_lnnoptr + LINESZ * h.s_nlnno > end)
            end = h.s_lnnoptr + LINESZ * h.s_nlnno;
    }
    return end;
}

// The parts of a file; the name of the one that failed, or null.
const char *readParts(Reader &in, CoffFile &file)
{
    unsigned char bytes[SCNHSZ];
    if (!in.read(0, bytes, FILHSZ))
        return "File '%s', could not read COFF file header. \n";
    filehdr &fh = file.fileHeader;
    coffDecode(bytes, fh);
    if (fh.f_magic != COFF_MAGIC)
        return "File '%s', does not appear to be a valid COFF file. \n";
    if (fh.f_opthdr == OPTHSZ) {
        if (!in.read(FILHSZ, bytes, OPTHSZ))
            return "File '%s', could not read COFF optional file header. \n";
        coffDecode(bytes, file.optHeader);
    } else {
        std::printf("File '%s', missing COFF optional file header. \n", file.name.c_str());
    }

    const uint64_t headers = FILHSZ + uint64_t(fh.f_opthdr);
    if (SCNHSZ * uint64_t(fh.f_nscns) > in.size())
        return "File '%s', could not read section header. \n";
    file.sections.resize(fh.f_nscns);
    for (size_t i = 0; i < file.sections.size(); ++i) {
        if (!in.read(headers + SCNHSZ * i, bytes, SCNHSZ))
            return "File '%s', could not read section header. \n";
        coffDecode(bytes, file.sections[i].header);
    }

    uint64_t stringTable = uint64_t(fh.f_symptr) + SYMESZ * uint64_t(fh.f_nsyms);
    if (fh.f_nsyms == 0 && fh.f_symptr == 0)
        stringTable = endOfParts(file);
    if (!in.read(stringTable, bytes, 4))
        return "File '%s', could not read COFF string table length. \n";
    const uint32_t length = uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 |
                            uint32_t(bytes[3]) << 24;
    if (length != 0) {
        if (length < 4 || length > in.size())
            return "File '%s', could not read COFF string table. \n";
        file.strings.resize(length);
        if (!in.read(stringTable, file.strings.data(), length))
            return "File '%s', could not read COFF string table. \n";
    }

    if (SYMESZ * uint64_t(fh.f_nsyms) > in.size())
        return "File '%s', could not read symbol table. \n";
    file.symbols.resize(fh.f_nsyms);
    if (!in.read(fh.f_symptr, file.symbols.data(), SYMESZ * uint64_t(fh.f_nsyms)))
        return "File '%s', could not read symbol table. \n";

    for (CoffFileSection &section : file.sections) {
        const scnhdr &h = section.header;
        if (h.s_size != 0 && h.s_scnptr != 0) {
            if (h.s_size > in.size())
                return "File '%s', could not read raw data. \n";
            section.rawData.resize(h.s_size);
            if (!in.read(h.s_scnptr, section.rawData.data(), h.s_size))
                return "File '%s', could not read raw data. \n";
        }
        if (!in.readRecords(h.s_lnnoptr, h.s_nlnno, LINESZ, section.lines))
            return "File '%s', could not read line numbers. \n";
        if (!in.readRecords(h.s_relptr, h.s_nreloc, RELSZ, section.relocs))
            return "File '%s', could not read relocation info. \n";
    }
    return nullptr;
}

} // namespace

CoffFile *coffFileRead(const char *path)
{
    std::FILE *in = std::fopen(path, "rb");
    if (in == nullptr) {
        std::printf("Could not open file '%s'. \n", path);
        return nullptr;
    }
    CoffFile *file = coffFileNew();
    if (file == nullptr) {
        std::fclose(in);
        return nullptr;
    }
    const char *failure = nullptr;
    try {
        file->name = path;
        Reader reader(in);
        failure = readParts(reader, *file);
    } catch (const std::bad_alloc &) {
        failure = "Out of memory. \n";
    }
    std::fclose(in);
    if (failure == nullptr)
        return file;
    std::printf(failure, path);
    coffFileFree(file);
    return nullptr;
}
