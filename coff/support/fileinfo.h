// Path helpers (DirInfo, FileInfo) and the file-name predicates of the tools'
// command lines.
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

// A path split into drive, directory, name and extension. Both '/' and '\'
// separate directories; a path whose second character is ':' starts with a
// drive.
class FileInfo {
public:
    explicit FileInfo(const std::string &path);

    std::string path() const { return cDrive + cDir; }   // drive and directory
    std::string name() const { return cName + cExt; }    // name and extension
    std::string baseName() const { return cName; }       // without directory and extension
    std::string ext() const { return cExt; }             // extension with its dot
    bool hasPath() const { return !cDir.empty(); }       // a drive alone does not count
    bool hasName() const { return !cName.empty(); }
    // The file where it is: directory, '/' and name; without a directory the
    // drive (if any) and the name.
    std::string fullName() const;
    bool pathExists() const;
    bool fileExists() const;
    void print(std::ostream &out) const;

private:
    std::string cDrive;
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

#endif
