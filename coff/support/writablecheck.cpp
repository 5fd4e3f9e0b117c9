// The rules of output names: where a name leads, its folder, its temporary.
#include "writablecheck.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string folderOf(const std::string &path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

} // namespace

std::string outputFinalName(const std::string &target)
{
    struct stat st;
    if (lstat(target.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
        char *resolved = realpath(target.c_str(), nullptr);
        if (resolved != nullptr) {
            const std::string final = resolved;
            std::free(resolved);
            return final;
        }
    }
    return target;
}

std::size_t outputNameMax(const std::string &folder)
{
    const long max = pathconf(folder.c_str(), _PC_NAME_MAX);
    return max > 0 ? static_cast<std::size_t>(max) : 255;
}

std::string outputTemporaryPattern(const std::string &final)
{
    const std::string suffix = ".tmpXXXXXX";
    const std::size_t slash = final.rfind('/');
    const std::string folder = folderOf(final);
    const std::string head = slash == std::string::npos ? std::string() : final.substr(0, slash + 1);
    std::string base = slash == std::string::npos ? final : final.substr(slash + 1);
    std::size_t max = outputNameMax(folder);
    // The whole name must stay within what the host opens, too.
    const std::size_t pathRoom = head.size() + suffix.size() < PATH_MAX ? PATH_MAX - 1 - head.size() : 0;
    if (pathRoom < max)
        max = pathRoom;
    if (base.size() + suffix.size() > max)
        base.resize(max > suffix.size() ? max - suffix.size() : 0);
    return head + base + suffix;
}

std::string outputFolderReason(const std::string &final)
{
    // The bytes go to a new file beside the target: its folder must exist
    // and take new files.
    const std::size_t slash = final.rfind('/');
    const std::string folder = folderOf(final);
    struct stat st;
    if (stat(folder.c_str(), &st) != 0)
        return "Folder '" + folder + "' does not exist.";
    if (!S_ISDIR(st.st_mode))
        return "'" + folder + "' is not a folder.";
    if (access(folder.c_str(), W_OK | X_OK) != 0)
        return "Folder '" + folder + "' takes no new file.";
    // A name longer than the folder's file system takes: the host's words.
    const std::size_t length = final.size() - (slash == std::string::npos ? 0 : slash + 1);
    if (length > outputNameMax(folder))
        return std::string(std::strerror(ENAMETOOLONG)) + ".";
    return std::string();
}
