// Source position of a construct: the line and the file it came from.
//
// A SourcePos is passed by value. Its file name is borrowed: the scanner and
// the parser hand out currentFileName itself, so whoever keeps a position
// beyond the current token keeps a copy of the text.
#ifndef SOURCEPOS_H
#define SOURCEPOS_H

#include <cstdint>

struct SourcePos {
    int32_t line;
    const char *file;
};

inline SourcePos makeSourcePos(int32_t line, const char *file)
{
    SourcePos pos;
    pos.line = line;
    pos.file = file;
    return pos;
}

#endif
