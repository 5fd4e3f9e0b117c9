// Path splitting, existence tests and the file-name predicates.
#include "fileinfo.h"

#include <dirent.h>
#include <sys/stat.h>

namespace {

// On this host only '/' separates folders: a backslash, like a colon, is
// part of a name.
bool isSeparator(char c) { return c == '/'; }

// Compares ranges instead of calling isalnum, so the locale has no say and bytes of a UTF-8 letter
// are refused.
bool isAsciiAlnum(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

char asciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool equalsIgnoringCase(const std::string &a, const std::string &b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (asciiLower(a[i]) != asciiLower(b[i]))
            return false;
    }
    return true;
}

// A word whose file name (with extension) has at least minLength characters,
// begins with a letter or digit and has the given extension.
bool hasFileNameAndExt(const std::string &word, std::size_t minLength, const char *ext)
{
    // The minimum length is checked before name[0] is read. The length is that of the shortest
    // name allowed, one character and the extension: 3 for "a.o", 5 for "a.lib".
    FileInfo info(word);
    const std::string name = info.name();
    return name.size() >= minLength && isAsciiAlnum(name[0]) && equalsIgnoringCase(info.ext(), ext);
}

} // namespace

// Opening is the test itself, so a folder that exists but may not be read counts as missing.
bool DirInfo::dirExists() const
{
    DIR *dir = opendir(cName.c_str());
    if (dir == nullptr)
        return false;
    closedir(dir);
    return true;
}

void DirInfo::print(std::ostream &out) const
{
    out << "name()='" << cName << "' " << std::endl;
    out << "dirExists()=" << (dirExists() ? 1 : 0) << std::endl;
}

// Cuts after the last '/' and then at the last dot of what remains: "build/app.v1.cof" becomes
// "build/", "app.v1" and ".cof". Dots in folder names play no part, since only the remainder is
// searched. A name whose only dot comes first, such as ".o", is all extension: its base name is
// empty and hasName() is false.
FileInfo::FileInfo(const std::string &path)
{
    std::size_t pos = 0;
    std::size_t lastSep = std::string::npos;
    for (std::size_t i = pos; i < path.size(); ++i) {
        if (isSeparator(path[i]))
            lastSep = i;
    }
    if (lastSep != std::string::npos) {
        cDir = path.substr(pos, lastSep + 1 - pos);
        pos = lastSep + 1;
    }
    const std::string rest = path.substr(pos);
    const std::size_t dot = rest.rfind('.');
    if (dot == std::string::npos) {
        cName = rest;
    } else {
        cName = rest.substr(0, dot);
        cExt = rest.substr(dot);
    }
}

std::string FileInfo::fullName() const
{
    if (hasPath())
        return path() + "/" + name();
    return name();
}

// Without a folder part the answer is false, although the current folder is meant.
bool FileInfo::pathExists() const
{
    return hasPath() && DirInfo(path()).dirExists();
}

bool FileInfo::fileExists() const
{
    if (!hasName())
        return false;
    // stat follows symbolic links and accepts any kind of file, so a folder of that name counts as
    // existing, while a dangling link does not.
    struct stat st;
    return stat(fullName().c_str(), &st) == 0;
}

void FileInfo::print(std::ostream &out) const
{
    out << "path()='" << path() << "' " << std::endl;
    out << "name()='" << name() << "' " << std::endl;
    out << "ext()='" << ext() << "' " << std::endl;
    out << "fullName()='" << fullName() << "' " << std::endl;
    out << "hasName()=" << (hasName() ? 1 : 0) << std::endl;
    out << "hasPath()=" << (hasPath() ? 1 : 0) << std::endl;
    out << "pathExists()=" << (pathExists() ? 1 : 0) << std::endl;
    out << "fileExists()=" << (fileExists() ? 1 : 0) << std::endl;
}

bool isDirName(const std::string &word) { return !word.empty(); }

// A word ending in '/' has an empty name part and is refused, so name[0] is read only when there
// is a character.
bool isFileName(const std::string &word)
{
    const std::string name = FileInfo(word).name();
    return !name.empty() && isAsciiAlnum(name[0]);
}

// Digits only: a sign, a blank or a hex prefix makes it false. The length has no limit, so a true
// answer does not mean that the value fits an integer type.
bool isNumber(const std::string &word)
{
    if (word.empty())
        return false;
    for (char c : word) {
        if (c < '0' || c > '9')
            return false;
    }
    return true;
}

// With ".o" as the extension, "_x.o" gives the reason, while "x.o" and "_x.lib" give an empty
// text. The extension is compared only when one is passed.
std::string nameStartFault(const std::string &word, const char *ext)
{
    const FileInfo info(word);
    const std::string name = info.name();
    if (name.empty() || isAsciiAlnum(name[0]) || (ext != nullptr && !equalsIgnoringCase(info.ext(), ext)))
        return std::string();
    return "a file name must begin with a letter or digit: A to Z, a to z, 0 to 9";
}

bool isObjectFile(const std::string &word) { return hasFileNameAndExt(word, 3, ".o"); }
bool isLibraryFile(const std::string &word) { return hasFileNameAndExt(word, 5, ".lib"); }
bool isCommandFile(const std::string &word) { return hasFileNameAndExt(word, 5, ".lkr"); }
