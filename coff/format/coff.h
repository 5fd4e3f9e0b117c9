// Coff: one COFF image (object, library member or executable) in memory, with
// its reader, checker, layout, size and writer.
//
// The members are the interface: tools read and fill them directly. Every
// per-section map is keyed by the section name; cScnNum gives the section
// order. cSymbolTbl holds symbol and aux entries in index order, cAuxType the
// aux kind of each entry (0 for a symbol entry). cStringTbl maps each string's
// offset (the first at 4) to the string; the offsets stay contiguous.
//
// make reads by name, or from a stream at a base offset (a library member,
// whose cLibraryName it takes; cFileName stays the member's name).
// makeExecutable is what the converters read: make's reader without its fatal
// end, refusing an image without the optional header or with a section name
// the string table lacks, then verify and checkCompileRecord, then a file
// that is no executable. inputName names an image in every message: its
// file, or library(member). getName's fatal message for a string offset the
// table lacks: "Coff file 'x.o': Unable to find section name in string
// table." preWrite lays out through the codec's layoutImage; write is
// complete or absent (by name), or into a stream at an offset.
#ifndef COFF_H
#define COFF_H

#include <cstdint>
#include <istream>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "coffrecords.h"
#include "data.h"

class OutputFile;

using StringTable = std::map<std::uint32_t, std::string>;

class Coff {
public:
    std::string cFileName;
    // The library a member was read from; empty for an image read from a
    // file of its own (or made in memory).
    std::string cLibraryName;
    filehdr cFileHdr;
    opthdr cOptHdr;
    std::map<int, std::string> cScnNum;
    std::map<std::string, scnhdr> cScnHdr;
    std::map<std::string, Data> cRawData;
    std::map<std::string, std::vector<reloc>> cReloc;
    std::map<std::string, std::vector<coff_lineno>> cLineInfo;
    std::vector<SymEntry> cSymbolTbl;
    std::vector<int> cAuxType;
    StringTable cStringTbl;

    // Reads the file as one image; nothing (after an error report) on failure.
    static std::unique_ptr<Coff> make(const std::string &fileName);
    // Reads one image starting at byte base of an open stream; its file
    // pointers count from base. A library member names its library, which
    // its messages then name too.
    static std::unique_ptr<Coff> make(std::istream &in, std::uint64_t base, const std::string &name,
                                      const std::string &library = std::string());

    // Reads a linked executable as a converter takes it: the image, checked
    // as the linker and the librarian check every image they read (verify,
    // and the compile record's reading when one is appended), and refused
    // when it is not an executable (an object that was never linked has no
    // addresses to convert). A damaged image is an error, never fatal: an
    // image without the optional header, or with a section name that its
    // string table lacks, is refused as the others are. Nothing, after the
    // reports, when any of it fails.
    static std::unique_ptr<Coff> makeExecutable(const std::string &fileName);

    // The name every message about this image gives it: its file, or
    // "library(member)" for a library member.
    std::string inputName() const;

    // Checks the indexes that tie the tables together, the aux entries of
    // every symbol (none, or the one its kind gives, inside the table), the
    // names of the source files, the addresses of the line numbers and the
    // counts that the headers hold; reports every fault, 1 when there was
    // none. Every tool that takes an object in checks it so.
    int verify() const;
    // Every ".file" symbol has its aux entry; reports each one without, 1
    // when there is none.
    int checkFileSymbols() const;
    // The source files the ".file" symbols with their aux entry name, in
    // their order (a name through a missing string offset is fatal).
    std::vector<std::string> sourceFileNames() const;
    // Every line entry of a code section lies in its section: the word at its
    // address (a location of bytesPerLocation bytes) is in the raw data.
    // Reports the first entry outside; 1 when there is none.
    int checkLineNumbers(std::uint64_t bytesPerLocation) const;
    // Lays the image out: counts, file pointers, section sizes (from the raw
    // data), the time stamp, function line pointers and the magic number.
    void preWrite();
    // The number of bytes write() produces.
    std::uint32_t size() const;
    // Sets x_lnnoptr of every function aux entry from its first line entry.
    void fixupAuxFcns();
    // Writes the image to the file named cFileName; 1, or 0 after a report.
    // The file is complete or not changed.
    int write();
    // The same into an output file for cFileName that the caller made and
    // puts in place (OutputFile::commit) once all its outputs are complete;
    // 1, or 0 after a report (nothing is then left behind).
    int writeStaged(OutputFile &file);
    // Writes the image into an open stream starting at byte base; 1 or 0.
    // An image whose headers do not describe the layout being written (one
    // read from a file of another layout, or a legacy image) gets its counts
    // and file pointers laid out first; its time stamp stays. A part that
    // cannot be written is reported naming the file being written (fileName:
    // a library with the member, "lib.lib(member)"; empty: the object's own
    // name) and the host's reason ("No space left on device.").
    int write(std::ostream &out, std::uint64_t base, const std::string &fileName = std::string());
    // Text dump of the whole object.
    void print(std::ostream &out) const;

    // Names through a string table; a missing offset is fatal, and its
    // message names `owner`, the image the table belongs to, when given.
    static std::string getName(const scnhdr &hdr, const StringTable &strings,
                               const std::string &owner = std::string());
    static std::string getName(const syment &sym, const StringTable &strings,
                               const std::string &owner = std::string());
    static std::string getName(const aux_file &aux, const StringTable &strings,
                               const std::string &owner = std::string());
    // Stores a name inline (at most 8 characters) or as the smallest offset of
    // an equal string in the table; a long name the table lacks is fatal.
    static void setName(scnhdr &hdr, const StringTable &strings, const std::string &name);
    static void setName(syment &sym, const StringTable &strings, const std::string &name);

    // The offset the next string appended to the table gets.
    static std::uint32_t nextStringOffset(const StringTable &strings);
    // Appends a (non-empty) string at the next free offset and returns it.
    static std::uint32_t addString(StringTable &strings, const std::string &text);

private:
    // The reader of make: with strict, an image without the optional header
    // is refused at once and a section name the string table lacks is an
    // error of the reading (not the fatal one of getName).
    static std::unique_ptr<Coff> read(std::istream &in, std::uint64_t base, const std::string &name,
                                      const std::string &library, bool strict);

    struct Layout;
    Layout layout() const;
    bool matchesLayout(const Layout &plan) const;
    void applyLayout(const Layout &plan);
    bool reportLimits(const Layout &plan, const char *where) const;
    bool reportLimits(const char *where) const;
};

#endif
