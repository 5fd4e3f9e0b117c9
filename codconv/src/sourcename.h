// The name a COD file keeps for a source file. Its name field holds 62
// characters, fewer than many absolute paths; a longer path is shortened to
// the part a debugger needs to find the file from the project's folder.
//
// A longer path is no error: codSourceName keeps its part behind the current
// folder (where the COD file goes, the project's folder), else its longest
// tail from a whole folder name on, else the file name's last 62 characters;
// a warning names the path and what was kept.
#ifndef SOURCENAME_H
#define SOURCENAME_H

#include <cstddef>
#include <string>
#include <vector>

// The path as it stands when it has at most `room` characters. A longer path
// inside `folder` (the folder the COD file is written to, the project's
// folder) becomes its part behind that folder, when that fits; otherwise the
// longest tail that starts with a whole folder or file name and fits; a file
// name that does not fit by itself keeps its last `room` characters.
std::string codSourceName(const std::string &path, const std::string &folder, std::size_t room);

// The names by which the listing opens a source file the executable names,
// in the order it tries them: the name as recorded (where it passes the
// longest name the host opens, its part behind the current folder), then,
// for a name recorded with '\' separators on another host, the name with
// '/' in their place. The outputs are checked against each of them.
std::vector<std::string> sourceNamesTried(const std::string &name);

#endif
