// Archive: a library file in memory. A library is the signature "!<arch>\n"
// followed, for every member, by a 280-byte text header and the member's COFF
// image (its file pointers counting from the image's first byte), with no
// padding, no symbol directory and no long-name table.
//
// The librarian reads, changes and writes libraries through this class; the
// linker only reads them (make) and asks them for members (hasSymbol,
// memberFor).
//
// make(path) (or make(stream, path), over a file the caller opened) gives
// nothing, after an error report, for a library that cannot be read or is
// damaged: a cut header, a header without an image, an image
// running past the end, stray bytes, or a member that Coff::verify or
// checkCompileRecord refuses. The members are Coff objects in cMemberList,
// owned by the archive, each named (cFileName) as its header names it.
// hasSymbol and memberFor (a deep copy the caller owns) look up cSymbolMap,
// which makeSymbols rebuilds from the members' external definitions (a
// duplicate definition is reported; the first is kept). write() writes cPath
// complete or not at all (write(output) through an OutputFile made before),
// and refuses a library whose member names would not read back as they are
// (two members of one name, a name with '/').
// memberName(objectPath) is the name an object gets as a member: its base
// name, at most 255 characters. isMemberName refuses a stored name that no
// object file gives: empty, blank, ".", "..", a '/', a name field without
// its '/'.
#ifndef ARCHIVE_H
#define ARCHIVE_H

#include <cstddef>
#include <cstdint>
#include <istream>
#include <list>
#include <map>
#include <memory>
#include <ostream>
#include <string>

#include "coff.h"

class OutputFile;

// Layout of a member header.
constexpr std::size_t AR_SIGNATURE_SIZE = 8;
constexpr std::size_t AR_HEADER_SIZE = 280;
constexpr std::size_t AR_NAME_OFFSET = 0;
constexpr std::size_t AR_NAME_SIZE = 256;
constexpr std::size_t AR_DATE_OFFSET = 256;
constexpr std::size_t AR_DATE_SIZE = 12;
constexpr std::size_t AR_SIZE_OFFSET = 268;
constexpr std::size_t AR_SIZE_SIZE = 10;
constexpr std::size_t AR_END_OFFSET = 278;
// The longest member name a header holds.
constexpr std::size_t AR_MAX_NAME = 255;

extern const char AR_SIGNATURE[AR_SIGNATURE_SIZE + 1];  // "!<arch>\n"

class Archive {
public:
    // The library file's path: what make() read and write() writes.
    std::string cPath;
    // The members in file order, owned. Every member's cFileName is its
    // member name (see memberName), which is what a header stores.
    std::list<std::unique_ptr<Coff>> cMemberList;
    // Each external symbol that a member defines, with that member (not
    // owned). Rebuilt by makeSymbols; stale once cMemberList changes.
    std::map<std::string, Coff *> cSymbolMap;

    Archive() = default;
    explicit Archive(const std::string &path) : cPath(path) {}
    // Copies are deep: new members, and a map that points into them.
    Archive(const Archive &other);
    Archive &operator=(const Archive &other);
    ~Archive() = default;

    // Reads a library file; nothing (after an error report) when the file
    // cannot be read or is damaged. Duplicate definitions and member names
    // that are no member names are reported, yet the archive is returned
    // (with the first definition of each symbol), so that it can be listed.
    static std::unique_ptr<Archive> make(const std::string &path);
    // The same from a stream open on the library, which `path` names in
    // messages and as cPath.
    static std::unique_ptr<Archive> make(std::istream &in, const std::string &path);

    // Writes the library to cPath; 1, or 0 after a report. The file is
    // complete or not changed. A library whose members cannot all be named
    // back as they are (two members of one name, a name holding '/') is
    // refused and nothing is written.
    int write();
    // The same through an output made (and checked) before: the library is
    // written where that output was resolved to, whatever cPath has come to
    // lead to since.
    int write(OutputFile &file);

    // Rebuilds cSymbolMap; 1, or 0 when some external symbol is defined
    // more than once (each duplicate reported; the first one is kept).
    int makeSymbols();

    // True when some member defines the external symbol.
    bool hasSymbol(const std::string &name) const;
    // A deep copy of the member that defines the external symbol, owned by
    // the caller; nothing when no member defines it.
    std::unique_ptr<Coff> memberFor(const std::string &name) const;

    // The member name that an object file gets: its base name (directory
    // and extension removed), cut to 255 characters.
    static std::string memberName(const std::string &objectPath);

    // True for a name the librarian gives a member: the base name of an
    // object file, which starts with a letter or digit, holds no '/' (a
    // backslash is part of a name on this host) and has at most 255
    // characters. Any other stored name (empty, blank,
    // "." or "..", a field without its '/') is a damaged header, which make()
    // reports naming the library and the member.
    static bool isMemberName(const std::string &name);

    // The first member, in file order, of that name; end() when none is.
    std::list<std::unique_ptr<Coff>>::iterator findMember(const std::string &name);

    // Header fields; header points to the 280 bytes of a member header.
    static void encodeMemberName(unsigned char *header, const std::string &name);
    static void encodeDate(unsigned char *header, std::uint32_t timeStamp);
    static void encodeSize(unsigned char *header, std::uint32_t size);
    static void encodeHeaderEnd(unsigned char *header);
    static std::string decodeMemberName(const unsigned char *header);
    static std::uint32_t decodeDate(const unsigned char *header);
    static std::uint32_t decodeSize(const unsigned char *header);

    // Text dump: the symbol map and every member's COFF dump.
    void print(std::ostream &out) const;

private:
    // Fills cSymbolMap; reports duplicates only when asked.
    int indexSymbols(bool reportDuplicates);
    // True when every member name can be stored and read back as it is and
    // no two members share one; reports each name that cannot.
    bool checkMemberNames() const;
};

std::ostream &operator<<(std::ostream &out, const Archive &archive);

#endif
