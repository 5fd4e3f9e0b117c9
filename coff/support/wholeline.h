// Lines written whole: each message goes to its file in one write(2), so the
// lines of programs that share one pipe or file (the jobs of `make -j`, a
// shell's `2>&1`) never mix within a line. A pipe takes up to 4096 bytes of
// one write in one piece; a longer line is still written by one call.
//
// What the stream held before is written first, so the order of the output
// is kept. On a stdio stream writeWhole flushes and writes to the stream's
// descriptor; on std::cout or std::cerr (or one sharing their buffer, as the
// tools' std::cerr shares std::cout's) the same through stdio's standard
// output or error; any other C++ buffer (a test's string stream) takes the
// text as it is. A library of its own (CMake target wholeline), which tqcc,
// tqcpp and tqlink link too.
#ifndef WHOLELINE_H
#define WHOLELINE_H

#include <cstdio>
#include <ostream>
#include <string>

// Writes the text (one or more complete lines) to the stream in one write;
// false when the file took not all of it (errno tells why). A stream without
// a file descriptor (a memory stream) gets the text through stdio.
bool writeWhole(std::FILE *stream, const std::string &text);

// The same for a C++ stream: on the process's standard output or standard
// error (the buffers std::cout and std::cerr had when the program started,
// which a program may share, as the tools share std::cout's for both) the
// text goes to that file in one write; any other buffer (a string stream
// that catches the messages) takes it as it is.
bool writeWhole(std::ostream &stream, const std::string &text);

#endif
