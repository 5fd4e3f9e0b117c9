// The preprocessor's run: command line, files, predefined macros, scanning,
// exit status.
//
// The predefined macros: __LINE__, __FILE__, __DATE__ and __TIME__ (from
// SOURCE_DATE_EPOCH when it is set), __STDC__.
#ifndef TQCPP_DRIVER_H
#define TQCPP_DRIVER_H

#include <cstdio>

// The standard streams of a run (a test may supply its own).
struct tqcpp_streams {
    FILE *in;
    FILE *out;
    FILE *err;
};

// Runs the preprocessor over a command line; returns the exit status
// (0, 1, or -1).
int tqcpp_run(int argc, const char **argv, const tqcpp_streams &streams);

#endif
