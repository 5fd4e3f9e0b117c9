// The one check of an output name that every program makes before its work,
// in a library of its own: the compiler and the preprocessor, which link
// none of the COFF library, make it too.
//
// outputUnwritableReason says why an output cannot be written: empty, a
// folder, a missing folder, a file taken for a folder, a folder that takes no
// new file, a name longer than the folder's file system takes. It makes and
// opens no file to find out, so runs at once never fail for each other's
// files. outputReplacesFile: an output name that leads to an input (through a
// symbolic or a hard link: the same device and inode), which every program
// refuses naming both. outputTemporaryPattern: the temporary beside an
// output's file.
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

// True when an output of that name would replace the file `input`: both
// lead, through any symbolic links, to one existing file (a hard link of the
// input is that file too). Every program refuses such an output naming both.
bool outputReplacesFile(const std::string &output, const std::string &input);

// The pattern (for mkstemp) of the temporary an output is written under
// until it is complete: beside the file it replaces, "NAME.tmpXXXXXX"; where
// that would pass the longest file name the folder takes, NAME's part is
// shortened (the temporary only has to be unique, which mkstemp sees to).
std::string outputTemporaryPattern(const std::string &final);

#endif
