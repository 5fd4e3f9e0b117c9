// The library a run reads: opened once, without waiting for anything, and
// read through that one descriptor.
//
// A library is a regular file. A name that leads to anything else is refused
// when it is opened, before a byte is read: a pipe would keep the run waiting
// for a writer, a device (a terminal, /dev/zero) would feed it bytes that are
// no library or no end of them. Opening never waits (O_NONBLOCK), so a pipe
// is refused at once too. The file is then read through the descriptor that
// was opened (and, for a run that updates it, locked: librarylock.h), never
// by its name again.
#ifndef LIBRARYINPUT_H
#define LIBRARYINPUT_H

#include <memory>
#include <string>

#include "archive.h"

// A library opened for reading, or why it could not be.
struct LibraryInput {
    int fd = -1;         // the regular file, open for reading; -1 when none
    int error = 0;       // the host's reason when the name could not be opened
    std::string reason;  // "", " It is a folder." or " It is not a regular file."
};

// Opens the library of that name. On failure `fd` is -1 and `reason` or
// `error` says why; the caller owns a descriptor it gets.
LibraryInput openLibrary(const std::string &name);

// Reads the library from an open descriptor (which stays open), naming it
// `name` in its messages and as its cPath: Archive::make over the file.
std::unique_ptr<Archive> readLibrary(int fd, const std::string &name);

#endif
