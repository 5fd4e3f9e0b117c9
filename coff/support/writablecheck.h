// The rules of output names that OutputFile (outputfile.h) is built on.
//
// outputUnwritableReason says why an output cannot be written: empty, a
// folder, a missing folder, a file taken for a folder, a folder that takes no
// new file, a name longer than the folder's file system takes. It makes and
// opens no file to find out, so runs at once never fail for each other's
// files. outputFinalName: the file an output of a name replaces.
// outputTemporaryPattern: the temporary beside an output's file.
#ifndef WRITABLECHECK_H
#define WRITABLECHECK_H

#include <cstddef>
#include <string>

// Why no output of that name can be written: empty when the name can be
// tried, else a sentence that completes the program's message about an
// output it cannot open ("Could not open ... for writing." and the like):
// the name is empty, it is a folder, its folder does not exist, is no
// folder or takes no new file, the name is longer than the folder's file
// system takes (the host's words for it). A name that leads through a
// symbolic link is judged where the link leads; a device or a pipe can be
// tried. (OutputFile::unwritableReason, for a name resolved once.)
std::string outputUnwritableReason(const std::string &target);

// The reason why no new file `final` can be made beside it: its folder does
// not exist, is no folder or takes no new file, or the name is longer than
// the folder's file system takes; empty when it can.
std::string outputFolderReason(const std::string &final);

// The longest file name (one path component) that the folder takes.
std::size_t outputNameMax(const std::string &folder);

// The file an output of that name replaces: where a symbolic link leads
// (the file is replaced beside itself, the link stays), else the name.
std::string outputFinalName(const std::string &target);

// The pattern (for mkstemp) of the temporary an output is written under
// until it is complete: beside the file it replaces, "NAME.tmpXXXXXX"; where
// that would pass the longest file name the folder takes, or the longest
// path the host opens, NAME's part is shortened (the temporary only has to
// be unique, which mkstemp sees to).
std::string outputTemporaryPattern(const std::string &final);

#endif
