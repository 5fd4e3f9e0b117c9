// Why no output of a name can be written.
#include "writablecheck.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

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

bool outputReplacesFile(const std::string &output, const std::string &input)
{
    struct stat written, read;
    return stat(output.c_str(), &written) == 0 && stat(input.c_str(), &read) == 0 &&
           written.st_dev == read.st_dev && written.st_ino == read.st_ino;
}

std::string outputTemporaryPattern(const std::string &final)
{
    const std::string suffix = ".tmpXXXXXX";
    const std::size_t slash = final.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : final.substr(0, slash);
    const std::string head = slash == std::string::npos ? std::string() : final.substr(0, slash + 1);
    std::string base = slash == std::string::npos ? final : final.substr(slash + 1);
    const std::size_t max = outputNameMax(folder);
    if (base.size() + suffix.size() > max)
        base.resize(max > suffix.size() ? max - suffix.size() : 0);
    return head + base + suffix;
}

std::string outputUnwritableReason(const std::string &target)
{
    if (target.empty())
        return "The name is empty.";
    struct stat st;
    const std::string final = outputFinalName(target);
    if (stat(final.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode))
            return "It is a folder.";
        if (!S_ISREG(st.st_mode))
            return std::string();  // a device or a pipe, written in place
    }
    if (final.back() == '/')
        return "It names a folder.";
    // The bytes go to a new file beside the target: its folder must exist
    // and take new files.
    const std::size_t slash = final.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : final.substr(0, slash);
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
