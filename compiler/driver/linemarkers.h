// The files a compilation reads, as the preprocessed text tells them: the
// preprocessor marks the start of every file it reads, the source and each
// header, with a line marker `#line N "file"`, so the markers name every
// file the run read. The driver checks its outputs against them before it
// writes or removes anything.
//
// A marker is a line that begins with '#', blanks, "line", as the scanner
// takes it; its name is the text between the quotes as the scanner keeps
// it, and where that holds escapes (the preprocessor escapes a name that
// would not read back as one literal: a quote, a line break, a backslash
// at its end) also the name they stand for. One pass over the text, a
// block at a time.
#ifndef LINEMARKERS_H
#define LINEMARKERS_H

#include <string>
#include <vector>

#include "outputcheck.h"

// The names the line markers of the preprocessed text in that file give,
// each once, in the order first met; none when the file cannot be read.
std::vector<std::string> markedFileNames(const std::string &preprocessed);

// The files the run read: the source (its identity taken now), then every
// other existing file the markers of the preprocessed text name, once each
// by device and inode, as "header file '<name>' of source file '<source>'".
std::vector<InputFile> filesRead(const InputFile &source, const std::string &preprocessed);

#endif
