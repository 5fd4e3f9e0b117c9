// An output stream over a file descriptor that it owns: what OutputFile
// writes through, so that a failed write keeps the host's error number (a
// full disk says "No space left on device", not only that the stream
// failed).
#ifndef FDOSTREAM_H
#define FDOSTREAM_H

#include <ostream>
#include <streambuf>
#include <vector>

class FdOutputBuffer : public std::streambuf {
public:
    FdOutputBuffer();
    ~FdOutputBuffer() override;
    FdOutputBuffer(const FdOutputBuffer &) = delete;
    FdOutputBuffer &operator=(const FdOutputBuffer &) = delete;

    // Takes the descriptor; any earlier one is closed first.
    void attach(int fd);
    // Writes what is buffered and closes the descriptor: false when any
    // write or the close failed (error() says why).
    bool close();
    bool isOpen() const { return cFd >= 0; }
    // The host's error number of the first failure, 0 when none.
    int error() const { return cError; }

protected:
    int_type overflow(int_type c) override;
    std::streamsize xsputn(const char *s, std::streamsize n) override;
    int sync() override;
    // Seeking: to where the stream stands costs nothing (a pipe takes it
    // too); elsewhere what is buffered is written first.
    pos_type seekoff(off_type off, std::ios_base::seekdir dir, std::ios_base::openmode which) override;
    pos_type seekpos(pos_type pos, std::ios_base::openmode which) override;

private:
    int cFd = -1;
    int cError = 0;
    std::vector<char> cBuffer;
    off_type cWritten = 0;  // the file's position after what was written out

    // Writes the bytes whole, retrying after interruptions and short
    // writes; false (error kept) on failure.
    bool writeAll(const char *bytes, std::size_t size);
    bool flushBuffer();
};

class FdOutputStream : public std::ostream {
public:
    FdOutputStream() : std::ostream(&cBuffer) {}
    void attach(int fd)
    {
        clear();
        cBuffer.attach(fd);
    }
    // False when anything written or the close failed.
    bool close()
    {
        const bool closed = cBuffer.close();
        return closed && !fail();
    }
    bool isOpen() const { return cBuffer.isOpen(); }
    int error() const { return cBuffer.error(); }

private:
    FdOutputBuffer cBuffer;
};

#endif
