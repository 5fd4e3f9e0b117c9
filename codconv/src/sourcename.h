// The name a COD file keeps for a source file. Its name field holds 62
// characters, fewer than many absolute paths; a longer path is shortened to
// the part a debugger needs to find the file from the project's folder.
#ifndef SOURCENAME_H
#define SOURCENAME_H

#include <cstddef>
#include <string>

// The path as it stands when it has at most `room` characters. A longer path
// inside `folder` (the folder the COD file is written to, the project's
// folder) becomes its part behind that folder, when that fits; otherwise the
// longest tail that starts with a whole folder or file name and fits; a file
// name that does not fit by itself keeps its last `room` characters.
std::string codSourceName(const std::string &path, const std::string &folder, std::size_t room);

#endif
