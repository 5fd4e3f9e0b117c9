// Shortening source paths to the COD file's name field, and the names the
// listing opens a source file by.
#include "sourcename.h"

#include <climits>
#include <cstdlib>
#include <unistd.h>

namespace {

// The name by which the host opens a file of that absolute name: the name
// itself, or where it passes the longest name the host opens (a source in a
// folder deeper than that, which tqcc records whole) the part behind the
// current folder when the file lies below it.
std::string openableName(const std::string &name)
{
    if (name.size() < PATH_MAX || name[0] != '/')
        return name;
    std::string folder;
    if (char *current = getcwd(nullptr, 0)) {
        folder = current;
        std::free(current);
    }
    if (folder.empty() || folder.back() != '/')
        folder += '/';
    if (name.size() > folder.size() && name.compare(0, folder.size(), folder) == 0)
        return name.substr(folder.size());
    return name;
}

} // namespace

std::vector<std::string> sourceNamesTried(const std::string &name)
{
    std::vector<std::string> names{openableName(name)};
    std::string slashed = names.front();
    for (char &c : slashed) {
        if (c == '\\')
            c = '/';
    }
    if (slashed != names.front())
        names.push_back(slashed);
    return names;
}

std::string codSourceName(const std::string &path, const std::string &folder, std::size_t room)
{
    if (path.size() <= room)
        return path;
    if (!folder.empty()) {
        std::string prefix = folder;
        if (prefix.back() != '/')
            prefix += '/';
        if (path.size() > prefix.size() && path.compare(0, prefix.size(), prefix) == 0 &&
            path.size() - prefix.size() <= room)
            return path.substr(prefix.size());
    }
    for (std::size_t slash = path.find('/'); slash != std::string::npos; slash = path.find('/', slash + 1)) {
        const std::size_t rest = path.size() - slash - 1;
        if (rest != 0 && rest <= room)
            return path.substr(slash + 1);
    }
    return path.substr(path.size() - room);
}
