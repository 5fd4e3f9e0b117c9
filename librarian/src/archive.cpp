// Archive: reading, indexing, copying, writing and dumping a library.
#include "archive.h"

#include <cerrno>
#include <fstream>
#include <iostream>
#include <set>

#include "compilerecordread.h"
#include "fileinfo.h"
#include "outputfile.h"
#include "textutil.h"
#include "toolmsg.h"

// Turns a library file into a list of owned Coff members and back. Reading walks the file from
// header to image, checks each member before keeping it, and then indexes the external
// definitions. Lookups use that index, whose pointers lead into the member list, so a change to
// the list calls for makeSymbols before the next lookup. Writing checks all the names first, then
// sends signature, headers and images through an OutputFile, and the result counts only once
// commit succeeds.
const char AR_SIGNATURE[AR_SIGNATURE_SIZE + 1] = "!<arch>\n";

namespace {

const char *const kWhereMake = "Archive::make()";
const char *const kWhereWrite = "Archive::write()";
const char *const kWhereSymbols = "Archive::makeSymbols()";

// The length of an open file; false when it cannot be told (a pipe).
bool streamLength(std::istream &in, std::uint64_t &length)
{
    // An earlier read may have left the end or failure flag set, and a seek on a failed stream
    // does nothing.
    in.clear();
    in.seekg(0, std::ios::end);
    const std::streamoff end = in.tellg();
    // A failed seek or tell must not leave the stream unusable for the caller.
    in.clear();
    if (end < 0)
        return false;
    length = static_cast<std::uint64_t>(end);
    return true;
}

// A stored name as a message shows it: bytes that print as themselves, any
// other as \xNN.
std::string shownName(const std::string &name)
{
    std::string out;
    for (const char c : name) {
        // Plain char may be signed. Without the cast a byte such as 0xE9 would be negative and
        // index before the digit table; with it the byte shows as \xe9.
        const unsigned char u = static_cast<unsigned char>(c);
        if (u >= 0x20 && u < 0x7F) {
            out += c;
        } else {
            static const char digits[] = "0123456789abcdef";
            out += "\\x";
            out += digits[u >> 4];
            out += digits[u & 15];
        }
    }
    return out;
}

// Seeks from the start of the file each time, so a caller need not care where the last read, or
// Coff::make, left the stream. A short read counts as failure.
bool readAt(std::istream &in, std::uint64_t pos, unsigned char *buffer, std::size_t n)
{
    in.clear();
    in.seekg(static_cast<std::streamoff>(pos));
    if (!in)
        return false;
    in.read(reinterpret_cast<char *>(buffer), static_cast<std::streamsize>(n));
    return in.gcount() == static_cast<std::streamsize>(n);
}

} // namespace

// ---- copies ----

Archive::Archive(const Archive &other) : cPath(other.cPath)
{
    for (const auto &member : other.cMemberList)
        cMemberList.push_back(std::make_unique<Coff>(*member));
    // The map cannot be copied, as its pointers would lead to the other archive's members. It is
    // built anew from the copies, without reporting duplicates.
    indexSymbols(false);
}

Archive &Archive::operator=(const Archive &other)
{
    if (this == &other)
        return *this;
    // The deep copy is finished before anything here changes, so an exception while copying leaves
    // this archive as it was. Moving the list keeps the Coff objects at their addresses, and the
    // moved map stays valid.
    Archive copy(other);
    cPath = std::move(copy.cPath);
    cMemberList = std::move(copy.cMemberList);
    cSymbolMap = std::move(copy.cSymbolMap);
    return *this;
}

// ---- reading ----

std::unique_ptr<Archive> Archive::make(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in.is_open()) {
        report(MSG_ERROR, kWhereMake, "Could not open library file '" + path + "' for reading.", false);
        return nullptr;
    }
    return make(in, path);
}

std::unique_ptr<Archive> Archive::make(std::istream &in, const std::string &path)
{
    auto archive = std::make_unique<Archive>(path);
    const std::string invalid = "File '" + path + "' is not a valid library file.";

    unsigned char signature[AR_SIGNATURE_SIZE];
    // A file shorter than eight bytes ends here; one with eight other bytes gets the message
    // below.
    if (!readAt(in, 0, signature, AR_SIGNATURE_SIZE)) {
        report(MSG_ERROR, kWhereMake,
               "Could not read archive magic string in library file '" + path + "'.", false);
        return nullptr;
    }
    std::uint64_t length = 0;
    if (std::string(reinterpret_cast<const char *>(signature), AR_SIGNATURE_SIZE) != AR_SIGNATURE ||
        !streamLength(in, length)) {
        report(MSG_ERROR, kWhereMake, invalid, false);
        return nullptr;
    }

    // Each member image is exactly as long as the object read from it, so
    // the next header lies behind that many bytes. Every byte of the file
    // belongs to a header or an image: a header cut short, a header with no
    // image behind it or an image that runs past the end is a damaged file.
    std::uint64_t pos = AR_SIGNATURE_SIZE;
    unsigned char header[AR_HEADER_SIZE];
    // A file that holds the signature alone skips the loop and gives an empty archive.
    while (pos < length) {
        // The loop condition keeps pos below length, so the subtraction cannot wrap. A file of 100
        // bytes has 92 left after the signature, too few for a header.
        if (length - pos < AR_HEADER_SIZE || !readAt(in, pos, header, AR_HEADER_SIZE)) {
            report(MSG_ERROR, kWhereMake, invalid, false);
            return nullptr;
        }
        // For the first member this is 8 + 280 = 288.
        const std::uint64_t imageStart = pos + AR_HEADER_SIZE;
        if (imageStart >= length) {
            report(MSG_ERROR, kWhereMake, "Library file '" + path + "' has a missing member object file.",
                   false);
            report(MSG_ERROR, kWhereMake, invalid, false);
            return nullptr;
        }
        const std::string name = decodeMemberName(header);
        // A member is checked as an object file is when it is read: the
        // linker takes members into a link as they are.
        std::unique_ptr<Coff> member = Coff::make(in, imageStart, name, path);
        if (!member || !member->verify() || !checkCompileRecord(*member)) {
            report(MSG_ERROR, kWhereMake,
                   "Could not build member '" + name + "' in library file '" + path + "'. ", false);
            report(MSG_ERROR, kWhereMake, invalid, false);
            return nullptr;
        }
        // The step to the next header comes from the object itself; the size field of the header
        // is not consulted here.
        const std::uint64_t imageSize = member->size();
        // Compared with the bytes left rather than added to imageStart first, so that nothing can
        // overflow.
        if (imageSize > length - imageStart) {
            report(MSG_ERROR, kWhereMake, invalid, false);
            return nullptr;
        }
        // The librarian never stores such a name: the header is damaged. The
        // member is kept, so that a list shows it, but the run fails.
        if (!isMemberName(name)) {
            // The member is not in the list yet, hence the + 1: members count from 1 in this
            // message.
            report(MSG_ERROR, kWhereMake,
                   "Library file '" + path + "' is damaged: the name of member " +
                       std::to_string(archive->cMemberList.size() + 1) + ", '" + shownName(name) +
                       "', is no valid file name.",
                   false);
        }
        archive->cMemberList.push_back(std::move(member));
        // Moves on by at least the header size, so the loop ends whatever the image size is.
        pos = imageStart + imageSize;
    }
    // The result is dropped on purpose: duplicates are reported, but the archive is still
    // returned.
    archive->makeSymbols();
    return archive;
}

// ---- indexing ----

int Archive::makeSymbols()
{
    const int result = indexSymbols(true);
    DebugSwitch trace("Archive::makeSymbols");
    if (trace) {
        std::cout << "  Symbols: " << std::endl;
        for (const auto &entry : cSymbolMap)
            std::cout << "    '" << entry.first << "' -> " << entry.second->cFileName << std::endl;
    }
    return result;
}

int Archive::indexSymbols(bool reportDuplicates)
{
    // Old entries may point to members that have since left the list.
    cSymbolMap.clear();
    int result = 1;
    for (const auto &member : cMemberList) {
        const Coff &coff = *member;
        for (std::size_t i = 0; i < coff.cSymbolTbl.size(); ++i) {
            // Auxiliary entries share the table with the symbols but carry no name of their own.
            // An index past the end of cAuxType is taken as a symbol.
            if (i < coff.cAuxType.size() && coff.cAuxType[i] != 0)
                continue;
            const syment sym = coff.cSymbolTbl[i].sym();
            if (!isExtDef(sym))
                continue;
            const std::string name = Coff::getName(sym, coff.cStringTbl, coff.inputName());
            // emplace leaves an existing entry alone, so the first definition in file order wins.
            // If members a and b both define one symbol, the map keeps a, entry.first leads to a
            // for the message, and the result is 0. Two definitions within one member count as
            // well.
            const auto entry = cSymbolMap.emplace(name, member.get());
            if (entry.second)
                continue;
            result = 0;
            if (reportDuplicates) {
                report(MSG_ERROR, kWhereSymbols,
                       "Symbol '" + name + "' has multiple external definitions. Library '" + cPath +
                           "', members '" + entry.first->second->cFileName + "' and '" + coff.cFileName + "'.",
                       false);
            }
        }
    }
    return result;
}

bool Archive::hasSymbol(const std::string &name) const
{
    return cSymbolMap.find(name) != cSymbolMap.end();
}

std::unique_ptr<Coff> Archive::memberFor(const std::string &name) const
{
    const auto found = cSymbolMap.find(name);
    if (found == cSymbolMap.end())
        return nullptr;
    // Follows the stored pointer, so the map must match the current member list.
    return std::make_unique<Coff>(*found->second);
}

// ---- members ----

std::string Archive::memberName(const std::string &objectPath)
{
    // The cut leaves one byte of the 256-byte name field for the closing '/'.
    return FileInfo(objectPath).baseName().substr(0, AR_MAX_NAME);
}

bool Archive::isMemberName(const std::string &name)
{
    // A name field with neither '/' nor NUL decodes to all 256 bytes and fails the length test
    // here.
    if (name.empty() || name.size() > AR_MAX_NAME)
        return false;
    const char first = name[0];
    // Plain ASCII ranges give the same answer in every locale. Names that start with a blank or a
    // dot, "." and ".." among them, fail here.
    const bool alnum =
        (first >= '0' && first <= '9') || (first >= 'a' && first <= 'z') || (first >= 'A' && first <= 'Z');
    return alnum && name.find('/') == std::string::npos;
}

std::list<std::unique_ptr<Coff>>::iterator Archive::findMember(const std::string &name)
{
    for (auto it = cMemberList.begin(); it != cMemberList.end(); ++it) {
        // The match is exact, upper and lower case being different.
        if ((*it)->cFileName == name)
            return it;
    }
    return cMemberList.end();
}

// ---- writing ----

bool Archive::checkMemberNames() const
{
    bool ok = true;
    std::set<std::string> seen;
    std::set<std::string> reported;
    for (const auto &member : cMemberList) {
        // Cut as encodeMemberName cuts it, so two names that differ only after character 255 count
        // as the same.
        const std::string name = member->cFileName.substr(0, AR_MAX_NAME);
        // Decoding stops at either character: "a/b" would read back as "a".
        if (name.find('/') != std::string::npos || name.find('\0') != std::string::npos) {
            report(MSG_ERROR, kWhereWrite,
                   "Member name '" + name + "' cannot be stored in library file '" + cPath + "'.", false);
            ok = false;
        } else if (!seen.insert(name).second && reported.insert(name).second) {
            // With three members of one name, the second gives this message and the third gives
            // none, because the name is already in the reported set.
            report(MSG_ERROR, kWhereWrite,
                   "Library file '" + cPath + "' cannot hold two members named '" + name + "'.", false);
            ok = false;
        }
    }
    return ok;
}

int Archive::write()
{
    OutputFile file(cPath, "library file");
    return write(file);
}

int Archive::write(OutputFile &file)
{
    // Comes before open, so a refused library leaves the output untouched.
    if (!checkMemberNames())
        return 0;
    if (!file.open()) {
        report(MSG_ERROR, kWhereWrite, "Could not open library file '" + cPath + "' for writing." + file.failureNote(),
               false);
        return 0;
    }
    std::ostream &out = file.stream();
    // Cleared so that the reason shown below cannot stem from an earlier, unrelated failure.
    errno = 0;
    out.write(AR_SIGNATURE, AR_SIGNATURE_SIZE);
    if (!out) {
        report(MSG_ERROR, kWhereWrite,
               "Could not write archive magic string in library file '" + cPath + "'. " + hostReason(errno), false);
        return 0;
    }
    // Counts the bytes written so far, because each member is told the offset at which its image
    // starts.
    std::uint64_t pos = AR_SIGNATURE_SIZE;
    for (const auto &member : cMemberList) {
        // Members keep the layout and time stamp with which they were read.
        const std::uint32_t size = member->size();
        // The four encoders below fill 256 + 12 + 10 + 2 bytes, the whole header.
        unsigned char header[AR_HEADER_SIZE] = {};
        encodeMemberName(header, member->cFileName);
        encodeDate(header, member->cFileHdr.f_timdat);
        encodeSize(header, size);
        encodeHeaderEnd(header);
        errno = 0;
        out.write(reinterpret_cast<const char *>(header), AR_HEADER_SIZE);
        if (!out) {
            report(MSG_ERROR, kWhereWrite,
                   "Could not write member header for '" + member->cFileName + "' in library file '" +
                       cPath + "'. " + hostReason(errno),
                   false);
            return 0;
        }
        // Must move past the header before the member is written: the first image starts at 288,
        // and the next header follows at 288 plus the image size.
        pos += AR_HEADER_SIZE;
        // A failure names the library being written, and the member in it.
        if (!member->write(out, pos, cPath + "(" + member->cFileName + ")"))
            return 0;
        pos += size;
    }
    // Each earlier return skips this call, so a half-written library never takes the place of the
    // old file.
    if (!file.commit()) {
        report(MSG_ERROR, kWhereWrite, "Could not write library file '" + cPath + "'." + file.failureNote(), false);
        return 0;
    }
    return 1;
}

// ---- dump ----

void Archive::print(std::ostream &out) const
{
    out << "Archive: " << std::endl;
    out << "  Symbols: " << std::endl;
    // Reads each member through the map, so a stale map must be rebuilt before a dump.
    for (const auto &entry : cSymbolMap)
        out << "    '" << entry.first << "' -> " << entry.second->cFileName << std::endl;
    out << std::endl;
    out << "  Members: " << std::endl;
    int index = 0;
    for (const auto &member : cMemberList) {
        // Members count from 0 here, unlike in the message about a damaged name.
        out << "    Member[" << index++ << "] = " << std::endl;
        member->print(out);
        out << std::endl;
    }
}

std::ostream &operator<<(std::ostream &out, const Archive &archive)
{
    archive.print(out);
    return out;
}
