// Data: an owning byte buffer (a section's raw bytes, the linker's tables).
#ifndef DATA_H
#define DATA_H

#include <cstdint>
#include <ostream>
#include <vector>

class Data {
public:
    Data() = default;
    // A copy of length bytes (nothing for length 0).
    Data(std::uint32_t length, const unsigned char *bytes);
    // length zero bytes.
    explicit Data(std::uint32_t length);

    Data(const Data &other) = default;
    Data &operator=(const Data &other) = default;
    Data(Data &&other) noexcept = default;
    Data &operator=(Data &&other) noexcept = default;
    ~Data() = default;

    // The bytes; null when the buffer is empty.
    unsigned char *ptr() { return cBytes.empty() ? nullptr : cBytes.data(); }
    const unsigned char *ptr() const { return cBytes.empty() ? nullptr : cBytes.data(); }
    std::uint32_t size() const { return static_cast<std::uint32_t>(cBytes.size()); }

    // Appends the other buffer's bytes behind the own ones.
    void append(const Data &other);

private:
    std::vector<unsigned char> cBytes;
};

bool operator==(const Data &a, const Data &b);
inline bool operator!=(const Data &a, const Data &b) { return !(a == b); }

// Hex dump: two lower-case digits per byte, a blank before every fourth byte,
// a line break before every 32nd, a line break at the end.
std::ostream &operator<<(std::ostream &out, const Data &data);

#endif
