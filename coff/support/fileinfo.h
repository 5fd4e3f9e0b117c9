// Path helpers (DirInfo, FileInfo) and the file-name predicates of the tools'
// command lines.
//
// A path is split as this host splits it: only '/' separates folders; a
// backslash or a colon is part of a name. nameStartFault is the reason a name
// is refused by its first character ("a file name must begin with a letter
// or digit: A to Z, a to z, 0 to 9"), which the linker and the librarian
// give with their message.
#ifndef FILEINFO_H
#define FILEINFO_H

#include <ostream>
#include <string>

// A directory name with an existence test.
class DirInfo {
public:
    explicit DirInfo(const std::string &name) : cName(name) {}
    std::string name() const { return cName; }
    // True when the name can be opened as a directory for listing.
    bool dirExists() const;
    void print(std::ostream &out) const;

private:
    std::string cName;
};

// A path split into directory, name and extension as this host splits it:
// only '/' separates directories. A backslash or a colon is part of a name
// ('back\slash.c' is one file in the current directory, 'c:main.o' too),
// so an output named after an input never lands in another folder or
// replaces an unrelated file.
class FileInfo {
public:
    explicit FileInfo(const std::string &path);

    std::string path() const { return cDir; }            // directory, with its last '/'
    std::string name() const { return cName + cExt; }    // name and extension
    std::string baseName() const { return cName; }       // without directory and extension
    std::string ext() const { return cExt; }             // extension with its dot
    bool hasPath() const { return !cDir.empty(); }
    bool hasName() const { return !cName.empty(); }
    // The file where it is: directory, '/' and name; without a directory the
    // name.
    std::string fullName() const;
    bool pathExists() const;
    bool fileExists() const;
    void print(std::ostream &out) const;

private:
    std::string cDir;
    std::string cName;
    std::string cExt;
};

bool isDirName(const std::string &word);
bool isFileName(const std::string &word);
bool isNumber(const std::string &word);
bool isObjectFile(const std::string &word);
bool isLibraryFile(const std::string &word);
bool isCommandFile(const std::string &word);
// Why the predicates refuse a word whose name part has the extension (any
// extension when ext is null; compared without regard to case) for the
// name's first character: "a file name must begin with a letter or digit:
// A to Z, a to z, 0 to 9" (an ASCII one: 'ö' is refused), for the programs
// to give with their message; empty when the name is empty, begins with an
// ASCII letter or digit or has another extension.
std::string nameStartFault(const std::string &word, const char *ext = nullptr);

#endif
