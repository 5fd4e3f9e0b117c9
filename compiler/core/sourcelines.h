// The preprocessed lines in reading order, kept for the source listing.
#ifndef SOURCELINES_H
#define SOURCELINES_H

#include <cstdint>

struct SourceLine {
    char *file;        // own copy (lines of one file share it)
    uint32_t line;
    char *text;        // own copy, without the newline
    SourceLine *next;
};

// Appends a line, copying both texts; exhausted memory is the fatal 101.
void addSourceLine(const char *text, const char *file, uint32_t line);
// The first line recorded, or null.
SourceLine *getSourceLines();
// Forgets every recorded line (the list lives for the whole run otherwise).
void freeSourceLines();

#endif
