// The one check of an output name that every program makes before its work,
// in a library of its own: the compiler and the preprocessor, which link
// none of the COFF library, make it too.
#ifndef WRITABLECHECK_H
#define WRITABLECHECK_H

#include <cstddef>
#include <string>

// Why no output of that name can be written: empty when the name can be
// tried, else a sentence that completes the program's message about an
// output it cannot open ("Could not open ... for writing." and the like):
// the name is empty, it is a folder, its folder does not exist, is no
// folder or takes no new file, the name is longer than the folder's file
// system takes (the host's words for it). A name that leads through a symbolic link is
// judged where the link leads; a device or a pipe can be tried.
std::string outputUnwritableReason(const std::string &target);

// The longest file name (one path component) that the folder takes.
std::size_t outputNameMax(const std::string &folder);

// The file an output of that name replaces: where a symbolic link leads
// (the file is replaced beside itself, the link stays), else the name.
std::string outputFinalName(const std::string &target);

#endif
