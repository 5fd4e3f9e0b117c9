// Catches what the code under test prints on standard output, as
// GoogleTest's CaptureStdout and GetCapturedStdout do, but in one anonymous
// memory file that the process keeps and every capture reuses. GoogleTest
// makes and removes a temporary file per capture; the fixtures that print a
// listing for every record or sequence they compare captured thousands of
// times per test, and those files were a large part of the tests' time.
//
//   captureStdout();
//   ocDump(record);
//   const std::string text = capturedStdout();
//
// Captures do not nest (as with GoogleTest's); either kind may run inside a
// capture of the other.
#ifndef STDOUT_CAPTURE_H
#define STDOUT_CAPTURE_H

#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace stdout_capture {

struct State {
    int file = -1;  // the memory file, made at the first capture
    int saved = -1; // standard output while a capture runs
};

inline State &state()
{
    static State s;
    return s;
}

[[noreturn]] inline void broken(const char *what)
{
    std::perror(what);
    std::abort();
}

} // namespace stdout_capture

inline void captureStdout()
{
    stdout_capture::State &s = stdout_capture::state();
    if (s.saved >= 0)
        stdout_capture::broken("captureStdout: a capture is running");
    if (s.file < 0) {
        s.file = memfd_create("captured-stdout", MFD_CLOEXEC);
        if (s.file < 0)
            stdout_capture::broken("captureStdout: memfd_create");
    }
    std::fflush(nullptr);
    if (ftruncate(s.file, 0) != 0 || lseek(s.file, 0, SEEK_SET) != 0)
        stdout_capture::broken("captureStdout: emptying the memory file");
    s.saved = dup(STDOUT_FILENO);
    if (s.saved < 0 || dup2(s.file, STDOUT_FILENO) < 0)
        stdout_capture::broken("captureStdout: dup");
}

inline std::string capturedStdout()
{
    stdout_capture::State &s = stdout_capture::state();
    if (s.saved < 0)
        stdout_capture::broken("capturedStdout: no capture is running");
    std::fflush(nullptr);
    if (dup2(s.saved, STDOUT_FILENO) < 0)
        stdout_capture::broken("capturedStdout: dup2");
    close(s.saved);
    s.saved = -1;
    struct stat st {};
    if (fstat(s.file, &st) != 0)
        stdout_capture::broken("capturedStdout: fstat");
    std::string text(static_cast<std::size_t>(st.st_size), '\0');
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = pread(s.file, &text[done], text.size() - done, static_cast<off_t>(done));
        if (n <= 0)
            stdout_capture::broken("capturedStdout: pread");
        done += static_cast<std::size_t>(n);
    }
    return text;
}

#endif
