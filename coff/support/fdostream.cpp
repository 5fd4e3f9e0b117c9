// An output stream over a file descriptor.
#include "fdostream.h"

#include <algorithm>
#include <cerrno>
#include <unistd.h>

namespace {
// Bytes collect in a buffer of 65536 and reach the descriptor through flushBuffer and writeAll.
// The first error number stays in cError and stops later writes until attach clears it.
const std::size_t kBufferSize = 1 << 16;
}

FdOutputBuffer::FdOutputBuffer() : cBuffer(kBufferSize)
{
    setp(cBuffer.data(), cBuffer.data() + cBuffer.size());
}

FdOutputBuffer::~FdOutputBuffer()
{
    if (cFd >= 0)
        ::close(cFd);
}

void FdOutputBuffer::attach(int fd)
{
    if (cFd >= 0)
        ::close(cFd);
    cFd = fd;
    cError = 0;
    cWritten = 0;
    if (fd >= 0) {
        // A descriptor may arrive already moved forward, so counting starts at its offset; a pipe
        // has none, lseek gives -1 and counting starts at 0.
        const off_t at = ::lseek(fd, 0, SEEK_CUR);
        cWritten = at > 0 ? at : 0;
    }
    setp(cBuffer.data(), cBuffer.data() + cBuffer.size());
}

bool FdOutputBuffer::writeAll(const char *bytes, std::size_t size)
{
    // After one failure nothing more is written, so no later piece lands behind a gap and the
    // first error number is kept. Without a descriptor the error is EBADF.
    if (cError != 0 || cFd < 0) {
        if (cError == 0)
            cError = EBADF;
        return false;
    }
    while (size > 0) {
        const ssize_t written = ::write(cFd, bytes, size);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            cError = errno;
            return false;
        }
        // A write that takes nothing sets no errno and could repeat forever, so it counts as an
        // I/O error.
        if (written == 0) {
            cError = EIO;
            return false;
        }
        bytes += written;
        size -= static_cast<std::size_t>(written);
        cWritten += written;
    }
    return true;
}

bool FdOutputBuffer::flushBuffer()
{
    const std::size_t pending = static_cast<std::size_t>(pptr() - pbase());
    // setp only moves the pointers; the pending bytes still lie in cBuffer for writeAll. If that
    // fails they are dropped, not kept for another try.
    setp(cBuffer.data(), cBuffer.data() + cBuffer.size());
    return pending == 0 || writeAll(cBuffer.data(), pending);
}

FdOutputBuffer::int_type FdOutputBuffer::overflow(int_type c)
{
    if (!flushBuffer())
        return traits_type::eof();
    // Called with eof there is no character to store, and the result must be something other than
    // eof to mean success.
    if (traits_type::eq_int_type(c, traits_type::eof()))
        return traits_type::not_eof(c);
    *pptr() = traits_type::to_char_type(c);
    pbump(1);
    return c;
}

std::streamsize FdOutputBuffer::xsputn(const char *s, std::streamsize n)
{
    const std::size_t size = static_cast<std::size_t>(n);
    const std::size_t room = static_cast<std::size_t>(epptr() - pptr());
    // A piece that exactly fills the room is still copied; the next character then goes through
    // overflow.
    if (size <= room) {
        std::copy(s, s + size, pptr());
        pbump(static_cast<int>(size));
        return n;
    }
    // A large piece goes straight to the file after what is buffered.
    if (!flushBuffer() || !writeAll(s, size))
        return 0;
    return n;
}

FdOutputBuffer::pos_type FdOutputBuffer::seekoff(off_type off, std::ios_base::seekdir dir,
                                                  std::ios_base::openmode which)
{
    // The logical position includes what is still buffered: 100 bytes written and 20 pending give
    // 120.
    const off_type here = cWritten + (pptr() - pbase());
    if (!(which & std::ios_base::out))
        return pos_type(off_type(-1));
    if (dir == std::ios_base::cur)
        off += here;
    else if (dir == std::ios_base::end)
        return pos_type(off_type(-1));
    if (off == here)
        return pos_type(here);
    // Pending bytes belong at the old position, so they go out before the descriptor moves.
    if (!flushBuffer())
        return pos_type(off_type(-1));
    const off_t at = ::lseek(cFd, static_cast<off_t>(off), SEEK_SET);
    if (at < 0)
        return pos_type(off_type(-1));  // the stream fails; what it wrote stands
    cWritten = at;
    return pos_type(cWritten);
}

FdOutputBuffer::pos_type FdOutputBuffer::seekpos(pos_type pos, std::ios_base::openmode which)
{
    return seekoff(off_type(pos), std::ios_base::beg, which);
}

int FdOutputBuffer::sync()
{
    return flushBuffer() ? 0 : -1;
}

bool FdOutputBuffer::close()
{
    if (cFd < 0)
        return cError == 0;
    // The descriptor is given up even when flushing fails, and cFd becomes -1 whatever close
    // returns, so it is not closed twice.
    bool ok = flushBuffer();
    errno = 0;
    if (::close(cFd) != 0 && cError == 0) {
        cError = errno != 0 ? errno : EIO;
        ok = false;
    }
    cFd = -1;
    return ok && cError == 0;
}
