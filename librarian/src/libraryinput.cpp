// Opening a library without waiting, and reading it through its descriptor.
#include "libraryinput.h"

#include <cerrno>
#include <fcntl.h>
#include <istream>
#include <streambuf>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// Most bytes one pread fetches, 65536; a seek that lands within the bytes held costs no new read.
const std::size_t kBufferSize = 1 << 16;

// A seekable input buffer over a descriptor it does not own, read with
// pread: the reader seeks to every header and image of the library.
class DescriptorBuffer : public std::streambuf {
public:
    // Three equal pointers make an empty get area, so the first read goes to underflow and fetches
    // from position 0.
    explicit DescriptorBuffer(int fd) : cFd(fd), cBuffer(kBufferSize) { setg(begin(), begin(), begin()); }

protected:
    int_type underflow() override
    {
        if (gptr() < egptr())
            return traits_type::to_int_type(*gptr());
        // The get area is used up here, so this is the position just past it: cStart 65536 with
        // 100 bytes held gives 65636.
        const off_type next = cStart + (gptr() - eback());
        ssize_t got;
        do {
            got = pread(cFd, begin(), cBuffer.size(), static_cast<off_t>(next));
        } while (got < 0 && errno == EINTR);
        cStart = next;
        // A read error and the end of the file both reach the stream as eof; cStart has already
        // moved on, so the emptied area still tells the right position.
        if (got <= 0) {
            setg(begin(), begin(), begin());
            return traits_type::eof();
        }
        setg(begin(), begin(), begin() + got);
        return traits_type::to_int_type(*gptr());
    }

    pos_type seekoff(off_type off, std::ios_base::seekdir dir, std::ios_base::openmode which) override
    {
        if ((which & std::ios_base::in) == 0)
            return pos_type(off_type(-1));
        off_type base = 0;
        if (dir == std::ios_base::cur) {
            // An offset of 0 from here, as tellg asks, lands inside the held range and keeps the
            // buffer.
            base = cStart + (gptr() - eback());
        } else if (dir == std::ios_base::end) {
            struct stat st;
            if (fstat(cFd, &st) != 0)
                return pos_type(off_type(-1));
            base = static_cast<off_type>(st.st_size);
        }
        return seekpos(pos_type(base + off), which);
    }

    pos_type seekpos(pos_type pos, std::ios_base::openmode which) override
    {
        const off_type at = off_type(pos);
        if ((which & std::ios_base::in) == 0 || at < 0)
            return pos_type(off_type(-1));
        const off_type held = egptr() - eback();
        // The upper end counts as held: the get pointer then equals egptr, and the next read
        // continues from there.
        if (at >= cStart && at <= cStart + held) {
            setg(eback(), eback() + (at - cStart), egptr());
        } else {
            // Nothing is read yet, so a position past the end is accepted and shows as eof on the
            // next read.
            cStart = at;
            setg(begin(), begin(), begin());
        }
        return pos;
    }

private:
    int cFd;
    std::vector<char> cBuffer;
    off_type cStart = 0;  // the file position of the buffer's first byte

    char *begin() { return cBuffer.data(); }
};

} // namespace

LibraryInput openLibrary(const std::string &name)
{
    LibraryInput input;
    const int fd = open(name.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        input.error = errno;
        return input;
    }
    struct stat st;
    if (fstat(fd, &st) != 0) {
        // Saved before close, which may change errno.
        input.error = errno;
        close(fd);
        return input;
    }
    // Judged on the open descriptor, so the file checked is the one read later.
    if (!S_ISREG(st.st_mode)) {
        input.reason = S_ISDIR(st.st_mode) ? " It is a folder." : " It is not a regular file.";
        close(fd);
        return input;
    }
    input.fd = fd;
    return input;
}

std::unique_ptr<Archive> readLibrary(int fd, const std::string &name)
{
    // Declared before the stream that uses it, so it is destroyed after it. Since pread ignores
    // the descriptor's own offset, reading starts at byte 0.
    DescriptorBuffer buffer(fd);
    std::istream in(&buffer);
    return Archive::make(in, name);
}
