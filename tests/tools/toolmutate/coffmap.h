// The fields of a COFF image and the members of a library, found in the
// bytes as a reader finds them, for damaging one of them at a time.
#ifndef TOOLMUTATE_COFFMAP_H
#define TOOLMUTATE_COFFMAP_H

#include <cstdint>
#include <string>
#include <vector>

namespace toolmutate {

// A little-endian field of 1, 2 or 4 bytes at an offset of the file, named
// after the record it belongs to ("symbol[5].n_numaux").
struct Field {
    std::string name;
    std::size_t offset = 0;
    int width = 0;
};

// The parts of one COFF image inside a file that begins at base.
struct ImageMap {
    std::vector<Field> fields;
    std::vector<Field> lineAddresses;  // the l_paddr fields, with their section's s_size below
    std::vector<std::uint32_t> lineSectionSizes;
    std::vector<Field> numauxFields;   // the n_numaux field of every symbol entry
    std::size_t symbolCount = 0;
    std::size_t strings = 0;           // start of the string table's text
    std::size_t stringsEnd = 0;
    std::size_t end = 0;               // where the image's parts end
};

// The fields of the image at base; the parts that lie outside the bytes are
// left out.
ImageMap mapImage(const std::string &bytes, std::size_t base);

// A member of a library: its header and its image.
struct Member {
    std::size_t header = 0;
    std::size_t image = 0;
    std::size_t size = 0;  // the image's bytes, as the header's size field tells
};

// The members of a library, as far as their headers can be followed.
std::vector<Member> mapLibrary(const std::string &bytes);

// A section header of an image at the start of a file, as the readers take
// it: where it lies, its name field, address, size and kind (scnKind).
struct SectionHeader {
    std::size_t at = 0;
    std::string nameField;  // the 8 bytes of the name (inline, or zeroes and a string offset)
    std::uint32_t paddr = 0;
    std::uint32_t size = 0;
    int kind = 0;
};

// The section headers that lie in the bytes.
std::vector<SectionHeader> sectionHeaders(const std::string &bytes);

std::uint32_t getField(const std::string &bytes, const Field &field);
void putField(std::string &bytes, const Field &field, std::uint32_t value);

} // namespace toolmutate

#endif
