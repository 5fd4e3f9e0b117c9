// The librarian's commands: create, list, delete, replace and extract.
#include "archiver.h"

#include <algorithm>
#include <iostream>
#include <map>
#include <memory>
#include <set>
#include <unistd.h>
#include <vector>

#include "archive.h"
#include "coff.h"
#include "compilerecordread.h"
#include "libraryinput.h"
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

// The output files of an extraction, one for each member written, made when
// the names are checked and written through afterwards.
using MemberFiles = std::map<const Coff *, std::unique_ptr<OutputFile>>;

// Every member can be written under its own name without touching another
// file or another member's output (one member named twice is written once,
// two members of one name, or two names of one file, would overwrite each
// other); reports each name that cannot be written. `library` is the file
// the members are read from.
bool checkExtractNames(const std::list<Coff *> &members, const std::string &library, const FileId &libraryFile,
                       MemberFiles &files)
{
    std::map<std::string, const Coff *> owner;
    std::set<std::string> refused;
    for (const Coff *member : members) {
        const std::string &name = member->cFileName;
        if (refused.count(name) != 0 || files.count(member) != 0)
            continue;
        if (!Archive::isMemberName(name)) {
            // A name that is no member name at all was reported, as damage,
            // when the library was read.
            refused.insert(name);
            continue;
        }
        if (!isPlainFileName(name)) {
            report(MSG_ERROR, "Archiver::cmdExtract()",
                   "Member '" + name + "' of library '" + library +
                       "' has no plain file name and cannot be extracted.",
                   false);
            refused.insert(name);
            continue;
        }
        auto file = std::make_unique<OutputFile>(name, "Coff file");
        if (file->replaces(libraryFile)) {
            report(MSG_ERROR, "Archiver::cmdExtract()",
                   "Member '" + name + "' of library '" + library +
                       "' would replace the library itself and cannot be extracted.",
                   false);
            refused.insert(name);
        } else if (!file->unwritableReason().empty()) {
            report(MSG_ERROR, "Archiver::cmdExtract()",
                   "Could not open Coff file '" + name + "' for writing. " + file->unwritableReason(), false);
            refused.insert(name);
        } else if (owner.emplace(name, member).first->second != member) {
            report(MSG_ERROR, "Archiver::cmdExtract()",
                   "Library '" + library + "' holds more than one member named '" + name +
                       "'; they cannot be extracted.",
                   false);
            refused.insert(name);
        } else {
            for (const auto &other : files) {
                if (other.second->sameFileAs(*file)) {
                    report(MSG_ERROR, "Archiver::cmdExtract()", sameFileText(*other.second, *file), false);
                    refused.insert(name);
                    break;
                }
            }
            if (refused.count(name) == 0)
                files.emplace(member, std::move(file));
        }
    }
    return refused.empty();
}

// Writes every member aside first and puts them in place only when all are
// complete, so a failed extraction leaves no file behind.
int extract(const std::list<Coff *> &members, MemberFiles &files)
{
    std::vector<OutputFile *> written;
    for (Coff *member : members) {
        if (!getQuiet())
            std::cout << "Extracting member '" << member->cFileName << "'.\n";
        OutputFile &file = *files.at(member);
        if (std::find(written.begin(), written.end(), &file) != written.end())
            continue;
        if (!member->writeStaged(file))
            return 0;
        written.push_back(&file);
    }
    for (OutputFile *file : written) {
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

// The library can be written where its name was resolved to: checked before
// a command that writes it does its work.
bool libraryWritable(const OutputFile &library)
{
    const std::string reason = library.unwritableReason();
    if (reason.empty())
        return true;
    report(MSG_ERROR, "Archive::write()",
           "Could not open library file '" + library.target() + "' for writing. " + reason, false);
    return false;
}

// The library an updating command writes, its name resolved once (the
// output it is written through) and held by `lock` from before it is read
// until the run ends: null, after a report, when it cannot be. A create
// first checks that the library can be written there; the other commands
// read it first, so a library that is no file is refused as one to read.
// The name is resolved again only when another run put its library there
// while this one waited, at most LibraryLock::kHoldAttempts times.
std::unique_ptr<OutputFile> heldLibrary(const std::string &name, bool create, LibraryLock &lock)
{
    const char *const where = create ? "Archive::write()" : "Archive::make()";
    const std::string cannot = "Could not open library file '" + name + "' for " + (create ? "writing." : "reading.");
    for (int attempt = 0; attempt < LibraryLock::kHoldAttempts; ++attempt) {
        auto library = std::make_unique<OutputFile>(name, "library file");
        if (create && !libraryWritable(*library))
            return nullptr;
        switch (lock.hold(*library, create)) {
        case LibraryLock::Hold::Held:
            return library;
        case LibraryLock::Hold::NotRegular:
            report(MSG_ERROR, where, cannot + lock.refusal(), false);
            return nullptr;
        case LibraryLock::Hold::Moved:
            break;
        }
    }
    report(MSG_ERROR, where, cannot + " It changed each time the run took hold of it.", false);
    return nullptr;
}

// Reads the library through the descriptor opened (and, for an update,
// locked) for it, so the file opened is the file read; `read`, when given,
// is told which file that is. Without a descriptor the library could not be
// opened.
std::unique_ptr<Archive> readFrom(const std::string &name, int fd, FileId *read = nullptr)
{
    if (fd < 0) {
        report(MSG_ERROR, "Archive::make()", "Could not open library file '" + name + "' for reading.", false);
        return nullptr;
    }
    if (read != nullptr)
        *read = fileIdOfDescriptor(fd);
    return readLibrary(fd, name);
}

// Opens and reads the library of a list or an extraction, which take no
// lock.
std::unique_ptr<Archive> openAndRead(const std::string &name, FileId *read = nullptr)
{
    const LibraryInput input = openLibrary(name);
    if (input.fd < 0) {
        report(MSG_ERROR, "Archive::make()", "Could not open library file '" + name + "' for reading." + input.reason,
               false);
        return nullptr;
    }
    std::unique_ptr<Archive> archive = readFrom(name, input.fd, read);
    close(input.fd);
    return archive;
}

// No object file named as a new member may be the library itself (through a
// symbolic or a hard link): writing the library would replace the object
// it is made from. Taken once the library is held, so that it is the file
// the run replaces.
bool librarySparesItsObjects(const OutputFile &library, const std::list<std::string> &objects)
{
    std::vector<InputFile> inputs;
    for (const std::string &object : objects)
        inputs.push_back(inputFile("object file", object));
    const std::string refusal = outputsRefusal({&library}, inputs);
    if (refusal.empty())
        return true;
    report(MSG_ERROR, "Archive::write()", refusal, false);
    return false;
}

// Indexes the members and writes the library through its output.
int writeLibrary(Archive &archive, OutputFile &library)
{
    if (!archive.makeSymbols() || !nothingReported())
        return 0;
    return archive.write(library);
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

// Create, delete and replace hold their library from before they read it
// until their result is in place, so runs on one library at once take
// turns; the library is written through the output made when it was
// checked.

int Archiver::cmdCreate()
{
    LibraryLock lock;
    const std::unique_ptr<OutputFile> library = heldLibrary(cArchive, true, lock);
    if (!library || !librarySparesItsObjects(*library, cMembers))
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
    return writeLibrary(archive, *library);
}

int Archiver::cmdList()
{
    std::unique_ptr<Archive> archive = openAndRead(cArchive);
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
    LibraryLock lock;
    const std::unique_ptr<OutputFile> library = heldLibrary(cArchive, false, lock);
    if (!library)
        return 0;
    std::unique_ptr<Archive> archive = readFrom(cArchive, lock.descriptor());
    if (!archive || !libraryWritable(*library))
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
    return writeLibrary(*archive, *library);
}

int Archiver::cmdReplace()
{
    LibraryLock lock;
    const std::unique_ptr<OutputFile> library = heldLibrary(cArchive, false, lock);
    if (!library)
        return 0;
    std::unique_ptr<Archive> archive = readFrom(cArchive, lock.descriptor());
    if (!archive || !libraryWritable(*library) || !librarySparesItsObjects(*library, cMembers))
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
    return writeLibrary(*archive, *library);
}

int Archiver::cmdExtract()
{
    FileId libraryFile;
    std::unique_ptr<Archive> archive = openAndRead(cArchive, &libraryFile);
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
    MemberFiles files;
    if (!checkExtractNames(members, cArchive, libraryFile, files) || !nothingReported())
        return 0;
    return extract(members, files);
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
