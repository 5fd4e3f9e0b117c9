// Lines written whole: one write(2) per message.
#include "wholeline.h"

#include <unistd.h>

#include <cerrno>
#include <iostream>

namespace {

// The buffers of the standard streams as the program started (the tools
// later point std::cerr at std::cout's). Taken while the program starts,
// before any code could replace them.
std::streambuf *const sStartOut = std::cout.rdbuf();
std::streambuf *const sStartErr = std::cerr.rdbuf();

// Writes all of the bytes with as few calls as the file allows: one, but for
// a file that takes part of them (a full disk, a signal) and the rest after.
bool writeAll(int fd, const char *bytes, std::size_t size)
{
    while (size > 0) {
        const ssize_t written = ::write(fd, bytes, size);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (written == 0)
            return false;
        bytes += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

} // namespace

bool writeWhole(std::FILE *stream, const std::string &text)
{
    // What stdio holds goes first; then its buffer is empty and the text
    // goes past it.
    const bool flushed = std::fflush(stream) == 0;
    const int fd = fileno(stream);
    if (fd < 0) {
        const bool written = std::fwrite(text.data(), 1, text.size(), stream) == text.size();
        return std::fflush(stream) == 0 && written && flushed;
    }
    return writeAll(fd, text.data(), text.size()) && flushed;
}

bool writeWhole(std::ostream &stream, const std::string &text)
{
    std::streambuf *const buffer = stream.rdbuf();
    std::FILE *file = buffer == sStartOut ? stdout : buffer == sStartErr ? stderr : nullptr;
    if (file == nullptr) {
        stream.write(text.data(), static_cast<std::streamsize>(text.size()));
        stream.flush();
        return static_cast<bool>(stream);
    }
    // The C++ stream's own buffer (when it has one) and then stdio's.
    stream.flush();
    std::cout.flush();
    return writeWhole(file, text);
}
