// Shortening source paths to the COD file's name field.
#include "sourcename.h"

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
