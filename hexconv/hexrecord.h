// Intel HEX record lines: ':' count, 16-bit address, type, data and checksum
// in upper-case hexadecimal, ended by a line break.
#ifndef HEXRECORD_H
#define HEXRECORD_H

#include <cstddef>
#include <cstdint>
#include <string>

enum {
    HEX_RECORD_DATA = 0x00,
    HEX_RECORD_END = 0x01,
    HEX_RECORD_LINEAR = 0x04  // extended linear address: the upper 16 address bits
};

// Appends one record to the text. The data are count bytes taken every
// stride bytes from bytes (stride 2 picks the low or the high bytes of
// words); count is at most 255.
void appendHexRecord(std::string &text, unsigned type, std::uint16_t address,
                     const unsigned char *bytes, std::size_t count, std::size_t stride = 1);

// The data record of count bytes (stride as above) at the low 16 bits of address.
std::string hexDataRecord(std::uint16_t address, const unsigned char *bytes, std::size_t count,
                          std::size_t stride = 1);
// The extended linear address record that sets the upper 16 address bits.
std::string hexLinearAddressRecord(std::uint16_t upper);
// ":00000001FF\n".
std::string hexEndRecord();

#endif
