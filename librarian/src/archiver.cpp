// The librarian's commands: create, list, delete, replace and extract.
#include "archiver.h"

#include <iostream>
#include <map>
#include <memory>
#include <set>
#include <sys/stat.h>
#include <vector>

#include "archive.h"
#include "coff.h"
#include "compilerecordread.h"
#include "librarylock.h"
#include "outputfile.h"
#include "timestamp.h"
#include "toolmsg.h"

namespace {

using MemberIter = std::list<std::unique_ptr<Coff>>::iterator;

// The member that a member argument (an object file name) designates: the
// first one stored under the argument's base name.
MemberIter designated(Archive &archive, const std::string &argument)
{
    return archive.findMember(Archive::memberName(argument));
}

void reportNotAMember(const char *where, const std::string &argument, const std::string &library)
{
    report(MSG_ERROR, where, "'" + argument + "' is not a member of library '" + library + "'.", false);
}

// A stored name comes from the library file: it becomes a file name only
// when it names a file in the current directory and nothing else.
bool isPlainFileName(const std::string &name)
{
    return !name.empty() && name != "." && name.find("..") == std::string::npos &&
           name.find('/') == std::string::npos;
}

// Reads and checks an object file as a new member named after it. A member
// is stored only under a name that extraction can write it back under.
std::unique_ptr<Coff> readObject(const std::string &path)
{
    std::unique_ptr<Coff> object = Coff::make(path);
    if (!object || !object->verify() || !checkCompileRecord(*object))
        return nullptr;
    object->cFileName = Archive::memberName(path);
    if (!isPlainFileName(object->cFileName)) {
        report(MSG_ERROR, "Archiver::readObject()",
               "Object file '" + path + "' would be member '" + object->cFileName +
                   "', which has no plain file name and could not be extracted.",
               false);
        return nullptr;
    }
    return object;
}

// True when both names lead to one existing file (the same device and inode).
bool sameFile(const std::string &a, const std::string &b)
{
    struct stat sa, sb;
    return stat(a.c_str(), &sa) == 0 && stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
           sa.st_ino == sb.st_ino;
}

// Every member can be written under its own name without touching another
// file or another member's output (one member named twice is written twice,
// two members of one name would overwrite each other); reports each name
// that cannot be written.
bool checkExtractNames(const std::list<Coff *> &members, const std::string &library)
{
    std::map<std::string, const Coff *> owner;
    std::set<std::string> refused;
    for (const Coff *member : members) {
        const std::string &name = member->cFileName;
        if (refused.count(name) != 0)
            continue;
        if (!Archive::isMemberName(name)) {
            // A name that is no member name at all was reported, as damage,
            // when the library was read.
            refused.insert(name);
        } else if (!isPlainFileName(name)) {
            report(MSG_ERROR, "Archiver::cmdExtract()",
                   "Member '" + name + "' of library '" + library +
                       "' has no plain file name and cannot be extracted.",
                   false);
            refused.insert(name);
        } else if (sameFile(name, library)) {
            report(MSG_ERROR, "Archiver::cmdExtract()",
                   "Member '" + name + "' of library '" + library +
                       "' would replace the library itself and cannot be extracted.",
                   false);
            refused.insert(name);
        } else if (!OutputFile::unwritableReason(name).empty()) {
            report(MSG_ERROR, "Archiver::cmdExtract()",
                   "Could not open Coff file '" + name + "' for writing. " + OutputFile::unwritableReason(name),
                   false);
            refused.insert(name);
        } else if (owner.emplace(name, member).first->second != member) {
            report(MSG_ERROR, "Archiver::cmdExtract()",
                   "Library '" + library + "' holds more than one member named '" + name +
                       "'; they cannot be extracted.",
                   false);
            refused.insert(name);
        }
    }
    return refused.empty();
}

// Writes every member aside first and puts them in place only when all are
// complete, so a failed extraction leaves no file behind.
int extract(const std::list<Coff *> &members)
{
    std::vector<std::unique_ptr<OutputFile>> files;
    for (Coff *member : members) {
        if (!getQuiet())
            std::cout << "Extracting member '" << member->cFileName << "'.\n";
        files.push_back(std::make_unique<OutputFile>(member->cFileName));
        if (!member->writeStaged(*files.back()))
            return 0;
    }
    for (std::unique_ptr<OutputFile> &file : files) {
        if (!file->commit()) {
            report(MSG_ERROR, "Coff::write()", "Coff file '" + file->target() + "' could not be written." + file->failureNote(),
                   false);
            return 0;
        }
    }
    return 1;
}

// A command changes files only when it went through without any error: one
// reported on the way (a symbol that two members of the library read define,
// say) fails the run even when the command itself could go on, and a failed
// run writes nothing.
bool nothingReported()
{
    return errorCount() == 0;
}

// The library can be written under its name: checked before a command that
// writes it does its work.
bool libraryWritable(const std::string &path)
{
    const std::string reason = OutputFile::unwritableReason(path);
    if (reason.empty())
        return true;
    report(MSG_ERROR, "Archive::write()", "Could not open library file '" + path + "' for writing. " + reason, false);
    return false;
}

// No object file named as a new member may be the library itself (through a
// symbolic or a hard link): writing the library would replace the object
// it is made from.
bool librarySparesItsObjects(const std::string &library, const std::list<std::string> &objects)
{
    for (const std::string &object : objects) {
        if (sameFile(library, object)) {
            report(MSG_ERROR, "Archive::write()",
                   "Library file '" + library + "' would replace object file '" + object + "', which it is made from.",
                   false);
            return false;
        }
    }
    return true;
}

// Indexes the members and writes the library.
int writeLibrary(Archive &archive)
{
    if (!archive.makeSymbols() || !nothingReported())
        return 0;
    return archive.write();
}

std::string padRight(const std::string &text, std::size_t width)
{
    return text.size() >= width ? text : text + std::string(width - text.size(), ' ');
}

} // namespace

int Archiver::setCommand(ArCommand cmd, const std::string &archive, const std::list<std::string> &members)
{
    if (cHasCmd)
        return 0;
    cCmd = cmd;
    cArchive = archive;
    cMembers = members;
    cHasCmd = 1;
    return 1;
}

int Archiver::run()
{
    if (!cHasCmd)
        return 0;
    // A command that rewrites the library holds it from before it reads it
    // until its result is in place: runs on one library at once take turns.
    std::unique_ptr<LibraryLock> hold;
    if (cCmd == ArCommand::cmdCreate || cCmd == ArCommand::cmdDelete || cCmd == ArCommand::cmdReplace)
        hold = std::make_unique<LibraryLock>(cArchive);
    switch (cCmd) {
    case ArCommand::cmdCreate:
        return cmdCreate();
    case ArCommand::cmdList:
        return cmdList();
    case ArCommand::cmdDelete:
        return cmdDelete();
    case ArCommand::cmdReplace:
        return cmdReplace();
    case ArCommand::cmdExtract:
        return cmdExtract();
    }
    return 0;
}

int Archiver::cmdCreate()
{
    if (!libraryWritable(cArchive) || !librarySparesItsObjects(cArchive, cMembers))
        return 0;
    Archive archive(cArchive);
    for (const std::string &argument : cMembers) {
        std::unique_ptr<Coff> object = readObject(argument);
        if (!object)
            return 0;
        archive.cMemberList.push_back(std::move(object));
    }
    DebugSwitch trace("Archiver::cmdCreate");
    if (trace)
        std::cout << archive;
    return writeLibrary(archive);
}

int Archiver::cmdList()
{
    std::unique_ptr<Archive> archive = Archive::make(cArchive);
    if (!archive)
        return 0;
    if (getQuiet())
        return 1;
    for (const auto &member : archive->cMemberList) {
        std::cout << "Member: " << padRight("'" + member->cFileName + "'", 25)
                  << "  Size: " << padRight(std::to_string(member->size()), 6)
                  << " Date: " << calendarText(static_cast<std::time_t>(member->cFileHdr.f_timdat)) << " \n";
    }
    return 1;
}

int Archiver::cmdDelete()
{
    std::unique_ptr<Archive> archive = Archive::make(cArchive);
    if (!archive || !libraryWritable(cArchive))
        return 0;
    bool failed = false;
    for (const std::string &argument : cMembers) {
        const MemberIter found = designated(*archive, argument);
        if (found == archive->cMemberList.end()) {
            reportNotAMember("Archiver::cmdDelete()", argument, cArchive);
            failed = true;
            continue;
        }
        archive->cMemberList.erase(found);
    }
    if (failed)
        return 0;
    return writeLibrary(*archive);
}

int Archiver::cmdReplace()
{
    std::unique_ptr<Archive> archive = Archive::make(cArchive);
    if (!archive || !libraryWritable(cArchive) || !librarySparesItsObjects(cArchive, cMembers))
        return 0;
    for (const std::string &argument : cMembers) {
        std::unique_ptr<Coff> object = readObject(argument);
        if (!object)
            return 0;
        const MemberIter found = designated(*archive, argument);
        if (found != archive->cMemberList.end())
            *found = std::move(object);  // the member keeps its place
        else
            archive->cMemberList.push_back(std::move(object));
    }
    return writeLibrary(*archive);
}

int Archiver::cmdExtract()
{
    std::unique_ptr<Archive> archive = Archive::make(cArchive);
    if (!archive)
        return 0;
    std::list<Coff *> members;
    if (cMembers.empty()) {
        for (const auto &member : archive->cMemberList)
            members.push_back(member.get());
    } else {
        bool failed = false;
        for (const std::string &argument : cMembers) {
            const MemberIter found = designated(*archive, argument);
            if (found == archive->cMemberList.end()) {
                reportNotAMember("Archiver::cmdExtract()", argument, cArchive);
                failed = true;
            } else {
                members.push_back(found->get());
            }
        }
        if (failed)
            return 0;
    }
    if (!checkExtractNames(members, cArchive) || !nothingReported())
        return 0;
    return extract(members);
}

void Archiver::print(std::ostream &out) const
{
    static const char *const names[] = {"cmdCreate", "cmdList", "cmdDelete", "cmdReplace", "cmdExtract"};
    const unsigned code = static_cast<unsigned>(cCmd);
    out << "Archiver:" << std::endl;
    out << "  cCmd=" << (code < 5 ? names[code] : "undefined") << std::endl;
    out << "  cArchive=" << cArchive << std::endl;
    out << "  cMembers=" << std::endl;
    for (const std::string &member : cMembers)
        out << "    " << member << std::endl;
    out << "  cHasCmd=" << cHasCmd << std::endl;
}

std::ostream &operator<<(std::ostream &out, const Archiver &archiver)
{
    archiver.print(out);
    return out;
}
