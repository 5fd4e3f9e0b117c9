// Archiver: the librarian's one command and its execution on an Archive:
// create, list, delete, replace (in place, or appended) and extract (under
// the member names, in the current folder). Every output is an OutputFile
// made when its name is checked, before the work, and written through
// afterwards: the file checked is the file replaced, whatever the name comes
// to lead to meanwhile. Create, delete and replace hold their library
// (LibraryLock) and read it through the descriptor they locked; list and
// extract read it through the one they opened (libraryinput.h). A library
// name that leads to no file (a folder, a device, a pipe) is refused. Create
// and replace refuse an object that the library itself is, through a
// symbolic or a hard link ("Library file 'n.lib' would replace object file
// 'p.o', which it is made from."), and take an object file as a member only
// when Coff::verify and checkCompileRecord accept it and its member name is
// one the extraction writes back (a plain file name: no ".." or '/'; a
// backslash is part of a name on this host). Extract refuses a member that
// would replace the library and two members that would be one file.
#ifndef ARCHIVER_H
#define ARCHIVER_H

#include <cstdint>
#include <list>
#include <ostream>
#include <string>

// The librarian's commands.
enum class ArCommand : std::uint8_t {
    cmdCreate = 0,
    cmdList = 1,
    cmdDelete = 2,
    cmdReplace = 3,
    cmdExtract = 4
};

class Archiver {
public:
    ArCommand cCmd = ArCommand::cmdCreate;
    std::string cArchive;              // the library file
    std::list<std::string> cMembers;   // the member arguments, in order
    std::int32_t cHasCmd = 0;          // 1 once a command has been set

    virtual ~Archiver() = default;

    // Stores the command; 1, or 0 (nothing changed) when one is already set.
    virtual int setCommand(ArCommand cmd, const std::string &archive, const std::list<std::string> &members);
    // Runs the stored command: its result, or 0 without a command.
    int run();

    int cmdCreate();
    int cmdList();
    int cmdDelete();
    int cmdReplace();
    int cmdExtract();

    void print(std::ostream &out) const;
};

std::ostream &operator<<(std::ostream &out, const Archiver &archiver);

#endif
